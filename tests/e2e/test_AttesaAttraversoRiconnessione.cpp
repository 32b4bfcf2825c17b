// A wait the user left open on ECU A (the switchover grid's value entry, the
// bad-bit slider waiting for the request slot, the OBD correction-map
// window's open and save dialogs) while the line is cut and an ECU is found,
// then answered. Two simulated ECUs, A and B, take turns behind one relay on
// a serial line; both are read whole by a connect before and after. B found:
// nothing of the answer reaches B, no file is written, one box tells it. A
// found again with the same data: the answer is carried out once, with no box.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "controls/PulsanteGrafico.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "controls/GrigliaDati.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/FrmEnterValue.h"
#include "obd/FrmMappetta.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/CursoreProva.h"
#include "support/GrigliaProva.h"
#include "support/TastiProva.h"
#include "support/SupportoTest.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

namespace AttesaAttraversoRiconnessione {

using AvvioE2e::AttendiFinche;

constexpr double Accelerazione = 20.0;

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

// Runs `azione` when `oggetto` is hidden.
class AlNascondere : public QObject {
public:
    AlNascondere(QObject* oggetto, std::function<void()> azione) : oggetto_(oggetto), azione_(std::move(azione)) {
        oggetto_->installEventFilter(this);
    }
    ~AlNascondere() override {
        if (oggetto_) oggetto_->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == oggetto_ && e->type() == QEvent::Hide && azione_) std::exchange(azione_, nullptr)();
        return false;
    }

private:
    QPointer<QObject> oggetto_;
    std::function<void()> azione_;
};

class Fissaggio : public ::testing::Test, public DueCentraline::Banco {
protected:
    void SetUp() override { Prepara(Accelerazione); }
    void TearDown() override { Chiudi(); }

    void Mostra(int32_t scheda) {
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
    }

    // B found: nothing of the change reached B, one box told it. A found
    // again: no box, and A, read again, differs from before by `attese` only.
    void Esito(bool trovaB, const std::string& attese) {
        Finisci();
        EXPECT_EQ(BoxNonInviata(), trovaB ? 1 : 0);
        Piattaforma::Copione::Azzera();
        Riconnetti();
        if (trovaB) {
            EXPECT_EQ(Differenze(semeB, SuLinea()), "");
        } else {
            EXPECT_EQ(Differenze(semeA, SuLinea()), attese);
        }
    }
};

// ---- The switchover page: the grid's value entry and the bad-bit slider ----

struct CasoCommutazione {
    const char* nome;
    bool trovaB;
    // The grid's value entry, confirmed once the ECU is connected (with the
    // request slot taken as it closes, or free); otherwise the slider, let go
    // while the program searches with the slot taken.
    bool griglia;
    bool slotOccupato;
};

class Commutazione : public Fissaggio, public ::testing::WithParamInterface<CasoCommutazione> {
protected:
    // Enter on the temperature of point 2 (row 0, column 3): the value entry
    // opens; the line is cut and `trovata` found while it stands; then the
    // value is set to `nuovo`.
    void ValoreAttraversoLaRicerca(CentralinaSuPty& trovata, int32_t nuovo, bool slotOccupato) {
        FRM_ZEBCommutazione* p = MDIFrm::IstanzaFRM_ZEBCommutazione;
        SupportoTest::Clic(p->CmdSwtchRitardo);
        GrigliaDati* g = p->GrdTemp;
        ASSERT_TRUE(g->isVisible());
        int fase = 0;
        std::unique_ptr<AlNascondere> chiusura;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
            if (fase == 0 && d->isVisible()) {
                relay->muto = true;
                fase = 1;
            } else if (fase == 1 && ModMain::StatoConnessione == STATO_RICERCA) {
                relay->CambiaCentralina(trovata.Dispositivo());
                relay->muto = false;
                fase = 2;
            } else if (fase == 2 && Connesso()) {
                // The slot taken the moment the entry closes: the page stages
                // the cell and the display tick posts it later.
                if (slotOccupato)
                    chiusura = std::make_unique<AlNascondere>(d, [] {
                        ModMain::RichiediOperazione(REQ_READ_BLK3, false);
                        EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_BLK3);
                    });
                d->OptTipoOper[2]->setChecked(true);
                d->TxtValue->setText(QString::number(nuovo));
                QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(d->TxtValue, &invio);
                fase = 3;
            }
        });
        utente.start(20);
        g->Row(0);
        g->Col(3);
        g->RowSel(0);
        g->ColSel(3);
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(g, &giu);
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(g, &su);
        utente.stop();
        ASSERT_EQ(fase, 3);
    }
};

TEST_P(Commutazione, AttesaRispostaDopoLaConnessione) {
    const CasoCommutazione& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    Mostra(SCHEDA_COMMUTAZIONE);
    CentralinaSuPty& trovata = c.trovaB ? *ecuB : *ecuA;
    std::ostringstream attese;
    if (c.griglia) {
        // Block 6 value 4: the temperature of point 2, in -20..120.
        const int32_t prima = semeA.blocchi.at(6).at(4);
        const int32_t nuovo = prima <= 100 ? prima + 7 : prima - 7;
        attese << "block 6 value 4: " << prima << " -> " << nuovo << "\n";
        ASSERT_NO_FATAL_FAILURE(ValoreAttraversoLaRicerca(trovata, nuovo, c.slotOccupato));
    } else {
        // Block 3 value 47: the bad-bit limit the slider sets.
        QSlider* s = MDIFrm::IstanzaFRM_ZEBCommutazione->SldBadBit;
        const int32_t prima = semeA.blocchi.at(3).at(47);
        const int32_t nuovo = prima == s->minimum() ? prima + 1 : prima - 1;
        attese << "block 3 value 47: " << prima << " -> " << nuovo << "\n";
        Ricerca(trovata, [s, nuovo] {
            ModMain::RichiediOperazione(REQ_READ_BLK3, false);
            SupportoTest::PortaConTasti(s, nuovo);
        });
    }
    Esito(c.trovaB, attese.str());
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, Commutazione,
                         ::testing::Values(CasoCommutazione{"GrigliaSuBSlotOccupato", true, true, true},
                                           CasoCommutazione{"GrigliaSuBSlotLibero", true, true, false},
                                           CasoCommutazione{"GrigliaSuASlotOccupato", false, true, true},
                                           CasoCommutazione{"GrigliaSuASlotLibero", false, true, false},
                                           CasoCommutazione{"CursoreSuB", true, false, true},
                                           CasoCommutazione{"CursoreSuA", false, false, true}),
                         [](const ::testing::TestParamInfo<CasoCommutazione>& i) { return std::string(i.param.nome); });

// A cell of the grid stepped on A while the request slot is taken (so it
// stays staged), the line cut and B found with the slot still taken, then
// another cell stepped on B before the display tick comes: only B's step
// reaches B, A's staged cell never does. Real keys and clicks, with no
// context of the test's around them.
TEST_F(Fissaggio, CellaRimastaDiANonVaInB) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    Mostra(SCHEDA_COMMUTAZIONE);
    FRM_ZEBCommutazione* p = MDIFrm::IstanzaFRM_ZEBCommutazione;
    SupportoTest::Clic(p->CmdSwtchRitardo);
    GrigliaDati* g = p->GrdTemp;
    ASSERT_TRUE(g->isVisible());
    // One step of + on cell (0, colonna): the key let go once the cell shows it.
    auto passo = [g](int colonna) {
        SupportoTest::ClicCella(g, 0, colonna);
        const QString prima = g->TextMatrix(0, colonna);
        bool lasciato = false;
        auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
            if (lasciato || g->TextMatrix(0, colonna) == prima) return;
            lasciato = true;
            QCoreApplication::postEvent(g, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Plus, Qt::NoModifier, "+"));
        });
        SupportoTest::InviaTasto(g, QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
        QObject::disconnect(c);
        EXPECT_TRUE(lasciato) << "cell " << colonna << " never stepped";
    };

    // The line cut: while the program searches, a read takes the slot and
    // the cell stepped on A stays staged.
    relay->muto = true;
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_RICERCA; }, Lentezza::LimiteMs()));
    ModMain::RichiediOperazione(REQ_READ_BLK3, false);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_BLK3);
    passo(3);
    ASSERT_TRUE(p->TabellaInSospeso.InSospeso());
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_BLK3);
    // B found with the slot taken; the user's next step comes before the
    // display tick's next pass (a race a user can win: it is held here).
    f->Timer2->stop();
    relay->CambiaCentralina(ecuB->Dispositivo());
    relay->muto = false;
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
    passo(5);
    f->Timer2->start();
    Finisci();

    // B holds its own table with B's one step, nothing of A's.
    const std::string differenze = Differenze(semeB, SuLinea());
    EXPECT_EQ(differenze.rfind("block 6 value ", 0), 0u) << differenze;
    EXPECT_EQ(std::count(differenze.begin(), differenze.end(), '\n'), 1) << differenze;
}

// ---- The OBD correction-map window's file dialogs ----

struct CasoMappetta {
    const char* nome;
    bool trovaB;
    bool salva; // the save dialog; otherwise the open dialog
};

class Mappetta : public Fissaggio, public ::testing::WithParamInterface<CasoMappetta> {};

// Open (or Save) pressed on A, its file dialog left open while the line is
// cut and an ECU is found, then the file (or the name) picked.
TEST_P(Mappetta, DialogoFileRispostoDopoLaConnessione) {
    const CasoMappetta& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    // A file whose result table is A's with every cell changed: a load shows
    // in whichever ECU takes it.
    std::string trama = semeA.tabelle[2];
    ASSERT_EQ(trama.size(), 127u);
    for (size_t k = 6; k < 126; ++k) trama[k] = static_cast<char>(trama[k] ^ 0x11);
    const std::string caricata = base.File("Data/tabella.tun");
    base.Scrivi("Data/tabella.tun", "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(trama) + "\r\n");
    const std::string salvata = base.File("Data/salvata.tun");

    FrmMappetta* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(ApriMappetta(w));
    bool cercata = false, trovata = false;
    // The dialog stands open while the line is cut and the ECU is found (a box
    // the connect shows opens inside it); the user's answer comes after.
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        if (std::exchange(cercata, true)) return;
        Ricerca(c.trovaB ? *ecuB : *ecuA);
        trovata = true;
    });
    Piattaforma::Copione::AccodaFile(QString::fromStdString(c.salva ? salvata : caricata));
    SupportoTest::Clic(c.salva ? w->CmdMappaSave : w->CmdMappaOpen);
    ASSERT_TRUE(AttendiFinche([&] { return trovata; }, Lentezza::LimiteMs()));
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    // What was picked on A waits in the window until the window's own timer
    // finds the slot free, which the display's reads of its tables (every
    // tick on this fast clock) may keep taking for a while on a loaded
    // machine; the slot found empty says nothing of it. The user closes the
    // window once the window has posted it: a window closed before that
    // drops it.
    if (!c.trovaB)
        EXPECT_TRUE(AttendiFinche(
            [&] {
                return c.salva ? std::filesystem::exists(salvata)
                               : ModMain::LeggiTag(w->CmdMappaOpen) == QStringLiteral("0") &&
                                     ModMain::PercorsoCaricamento == caricata;
            },
            Lentezza::LimiteMs()))
            << "the window never posted what was picked";
    Finisci();
    // One dialog for one press: the window's timer, running while its dialog
    // stands, asks nothing again.
    const auto& eventi = Piattaforma::Copione::Eventi();
    EXPECT_EQ(std::count_if(eventi.begin(), eventi.end(),
                            [](const auto& e) {
                                return e.tipo == Piattaforma::Copione::Tipo::Apri ||
                                       e.tipo == Piattaforma::Copione::Tipo::Salva;
                            }),
              1);
    EXPECT_EQ(BoxNonInviata(), c.trovaB ? 1 : 0);
    w->close();
    Piattaforma::Copione::Azzera();
    Riconnetti();
    const Immagine dopo = SuLinea();
    if (c.trovaB) {
        EXPECT_EQ(Differenze(semeB, dopo), "");
        EXPECT_FALSE(std::filesystem::exists(salvata));
        return;
    }
    if (c.salva) {
        // A's configuration under the name picked, A untouched.
        EXPECT_EQ(Differenze(semeA, dopo), "");
        ASSERT_TRUE(std::filesystem::exists(salvata));
        const std::string testo = base.Leggi("Data/salvata.tun");
        EXPECT_NE(testo.find("[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(semeA.tabelle[2]) + "\r\n"),
                  std::string::npos);
        // Every block A and B hold differently is saved as A holds it, but
        // for the values the ECU keeps up itself (block 2 reports the fuel in
        // use, which the ECU switches once its reducer is warm).
        int confrontati = 0;
        for (const auto& [n, risposta] : semeA.risposte) {
            const std::string sezione = "[BLK_" + std::to_string(n) + "]\r\n";
            const size_t dove = testo.find(sezione);
            if (dove == std::string::npos || ModBlck::RisposteConcordi(n, risposta, semeB.risposte.at(n))) continue;
            const size_t inizio = dove + sezione.size();
            const std::string salvato =
                ModGlobFunct::ConvertiHexInTesto(testo.substr(inizio, testo.find("\r\n", inizio) - inizio));
            EXPECT_TRUE(ModBlck::RisposteConcordi(n, risposta, salvato))
                << "block " << n << "\n " << ModGlobFunct::ConvertiTestoInHex(salvato) << "\n "
                << ModGlobFunct::ConvertiTestoInHex(risposta);
            ++confrontati;
        }
        EXPECT_GT(confrontati, 0);
    } else {
        // The file's table in A, once: the load's block-2 bits and table clears with it.
        EXPECT_EQ(dopo.tabelle[2].substr(6, 120), trama.substr(6, 120));
        EXPECT_NE(Differenze(semeA, dopo).find("OBD table 2\n"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(salvata));
    }
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, Mappetta,
                         ::testing::Values(CasoMappetta{"ApriSuB", true, false}, CasoMappetta{"SalvaSuB", true, true},
                                           CasoMappetta{"ApriSuA", false, false},
                                           CasoMappetta{"SalvaSuA", false, true}),
                         [](const ::testing::TestParamInfo<CasoMappetta>& i) { return std::string(i.param.nome); });

} // namespace AttesaAttraversoRiconnessione
