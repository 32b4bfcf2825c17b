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
#include "support/SupportoTest.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/AvvioE2e.h"

namespace AttesaAttraversoRiconnessione {

using AvvioE2e::AttendiFinche;

constexpr double Accelerazione = 20.0;
constexpr int16_t VoceModificaAltraCentralina = 956;

// What the program reads of an ECU at a connect, but for the blocks that
// move by themselves (1 live, 10 MEM10, 12 and 20 the car's OBD data): every
// block, the maps, the threshold table, the vectors and the four OBD-map tables.
struct Immagine {
    std::map<size_t, std::string> risposte;
    std::map<size_t, std::vector<int32_t>> blocchi;
    std::array<PaginaMappa, 3> mappe{};
    TabellaSoglie soglie{};
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    std::array<std::string, 4> tabelle;
};

Immagine Leggi() {
    Immagine i;
    for (size_t n : {2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19}) {
        if (n >= TabellaBlocchi.size()) continue;
        i.risposte[n] = TabellaBlocchi[n].UltimaRisposta;
        i.blocchi[n] = TabellaBlocchi[n].Valori;
    }
    i.mappe = {ModMain::MappaPagina0, ModMain::MappaPagina1, ModMain::MappaPagina2};
    i.soglie = ModMain::MatSoglie;
    i.rpm = ModBlck::VettoreRpm;
    i.tinj = ModBlck::VettoreTinj;
    i.tabelle = {ModBlck::DatiGrezzi1B, ModBlck::DatiGrezzi1C, ModBlck::DatiGrezzi20, ModBlck::DatiGrezzi1F};
    return i;
}

// What differs from `a` in `b`, one line each; empty when nothing does.
std::string Differenze(const Immagine& a, const Immagine& b) {
    std::ostringstream s;
    for (const auto& [n, va] : a.blocchi) {
        if (ModBlck::RisposteConcordi(n, a.risposte.at(n), b.risposte.at(n))) continue;
        const auto& vb = b.blocchi.at(n);
        for (size_t k = 0; k < std::max(va.size(), vb.size()); ++k) {
            const int64_t x = k < va.size() ? va[k] : -1, y = k < vb.size() ? vb[k] : -1;
            if (x != y) s << "block " << n << " value " << k << ": " << x << " -> " << y << "\n";
        }
        if (va == vb) s << "block " << n << " reply\n";
    }
    for (size_t m = 0; m < 3; ++m)
        if (a.mappe[m] != b.mappe[m]) s << "map " << m << "\n";
    if (a.soglie != b.soglie) s << "threshold table\n";
    if (a.rpm != b.rpm || a.tinj != b.tinj) s << "vectors\n";
    for (size_t t = 0; t < 4; ++t)
        if (a.tabelle[t] != b.tabelle[t]) s << "OBD table " << t << "\n";
    return s.str();
}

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

class Fissaggio : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows a test before this one left to be deleted are gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        base.Scrivi("lng/diz.con", "0\r\n");
        AvvioE2e::PreparaLineaSeriale(base, radice_);
        if (HasFatalFailure()) return;
        const std::string programma = base.File("bin/CentralinaSimulata"), setCom = base.File("bin/SetCom.ini");
        ecuA = std::make_unique<CentralinaSuPty>(programma, setCom, false);
        ecuB = std::make_unique<CentralinaSuPty>(programma, setCom, false, std::vector<std::string>{"Contenuto=altro"});
        ASSERT_FALSE(ecuA->Dispositivo().empty());
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        relay = std::make_unique<RelayCorrotto>(ecuB->Dispositivo());
        ASSERT_FALSE(relay->Dispositivo().empty());
        AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo());
        Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);
    }
    void TearDown() override {
        Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
        AvvioE2e::ChiudiLineaSeriale(f, radice_);
        relay.reset();
        ecuA.reset();
        ecuB.reset();
    }

    static bool Connesso() {
        return ModMain::StatoConnessione == STATO_CONNESSO && ModMain::RiconnessioneRichiesta == 0 &&
               MDIFrm::Timer1Attivo == 0;
    }
    void Riconnetti() {
        ModMain::RiconnessioneRichiesta = 1;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, 60000));
    }
    void Metti(CentralinaSuPty& ecu) { ASSERT_TRUE(relay->CambiaCentralina(ecu.Dispositivo())); }
    // Until `n` more display ticks have come, however slowly this machine runs them.
    void Lascia(int n) {
        const int inizio = tick;
        EXPECT_TRUE(AttendiFinche([&] { return tick - inizio >= n; }, 60000)) << n << " display ticks";
    }
    static int BoxNonInviata() {
        const QString testo = ModMain::VoceLingua(VoceModificaAltraCentralina);
        int n = 0;
        for (const auto& m : Piattaforma::Copione::Messaggi()) n += m.testo == testo;
        return n;
    }
    // Until the slot is empty and the link idle, and a few display ticks more.
    void Finisci() {
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, 60000));
        Lascia(15);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, 60000));
    }

    // The program on B first, B read whole, then A connected and read whole.
    void AvviaSuA() {
        f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        QObject::connect(f->Timer2, &QTimer::timeout, f, [this] { ++tick; });
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, 60000));
        semeB = Leggi();
        Metti(*ecuA);
        Riconnetti();
        semeA = Leggi();
        ASSERT_NE(Differenze(semeA, semeB), "");
    }
    void Mostra(int32_t scheda) {
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, 60000));
        Piattaforma::Copione::Azzera();
    }

    // The line goes dead; `azione` runs once the program searches; a moment
    // later `trovata` comes on the line. Back once the program is connected to it.
    void Ricerca(CentralinaSuPty& trovata, const std::function<void()>& azione = {}) {
        int fase = 0;
        QElapsedTimer trascorso;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            if (fase == 0 && ModMain::StatoConnessione == STATO_RICERCA) {
                fase = 1;
                if (azione) azione();
                trascorso.start();
            } else if (fase == 1 && trascorso.elapsed() >= 300) {
                relay->CambiaCentralina(trovata.Dispositivo());
                relay->muto = false;
                fase = 2;
            }
        });
        utente.start(20);
        relay->muto = true;
        ASSERT_TRUE(AttendiFinche([&] { return fase == 2 && Connesso(); }, 120000)) << "phase " << fase;
    }

    // B found: nothing of the change reached B, one box told it. A found
    // again: no box, and A, read again, differs from before by `attese` only.
    void Esito(bool trovaB, const std::string& attese) {
        Finisci();
        EXPECT_EQ(BoxNonInviata(), trovaB ? 1 : 0);
        Piattaforma::Copione::Azzera();
        Riconnetti();
        if (trovaB) {
            EXPECT_EQ(Differenze(semeB, Leggi()), "");
        } else {
            EXPECT_EQ(Differenze(semeA, Leggi()), attese);
        }
    }

    SupportoTest::CartellaBase base;
    std::unique_ptr<CentralinaSuPty> ecuA, ecuB;
    std::unique_ptr<RelayCorrotto> relay;
    MDIFrm::MDIForm* f = nullptr;
    int tick = 0;
    Immagine semeA, semeB;

private:
    std::string radice_;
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
            s->setValue(nuovo);
            QKeyEvent lascia(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
            QApplication::sendEvent(s, &lascia);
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

    Mostra(SCHEDA_HOME);
    FrmMappetta* w = FrmMappetta::Istanza();
    w->show();
    Lascia(4);
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, 60000));
    Piattaforma::Copione::Azzera();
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
    ASSERT_TRUE(AttendiFinche([&] { return trovata; }, 120000));
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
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
    const Immagine dopo = Leggi();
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
        // Every block A and B hold differently is saved as A holds it.
        int confrontati = 0;
        for (const auto& [n, risposta] : semeA.risposte) {
            const std::string sezione = "[BLK_" + std::to_string(n) + "]\r\n";
            const size_t dove = testo.find(sezione);
            if (dove == std::string::npos || ModBlck::RisposteConcordi(n, risposta, semeB.risposte.at(n))) continue;
            const size_t inizio = dove + sezione.size();
            EXPECT_EQ(testo.substr(inizio, testo.find("\r\n", inizio) - inizio), ModGlobFunct::ConvertiTestoInHex(risposta))
                << "block " << n;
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
