// A change made while the program searches reaches only the ECU memory held.
// Two simulated ECUs of different contents, A and B, take turns behind one
// relay on a serial line; the line goes dead while A is connected, the user
// changes something on a page while the search runs, and the search finds B
// (or A again), by itself or after the user picks the port. When B is found,
// every value, map and table the program reads from it is what it held
// before, and one box says the change was not written; when A is found
// again, the change is carried out and no box speaks of it.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

#include "controls/PulsanteGrafico.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "injdir/FrmInjDirAcq2.h"
#include "logger/FrmExpert.h"
#include "link/DevLister.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "core/ModMainLivelli.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckModifiche.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "obd/FrmError.h"
#include "obd/FrmMappetta.h"
#include "obd/FrmObd.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/FRM_ZEBSensori.h"
#include "shell/FRM_ZEBConnected.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FRM_ZEBLambda.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

using AvvioE2e::AttendiFinche;

namespace {

constexpr double Accelerazione = 20.0;
constexpr int16_t VoceModificaSenzaCentralina = 955;
// "Communication error: operation not completed."
constexpr int16_t VoceErroreComunicazione = 29;
// "The ECU did not answer part of the change."
constexpr int16_t VoceSenzaRisposta = 1067;

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ImmagineCentralina::Leggi;

// Another item of a combo than the one shown, chosen as the user would.
void ScegliAltro(QComboBox* c) {
    ASSERT_GT(c->count(), 1) << c->objectName().toStdString();
    const int i = c->currentIndex() == 1 ? 0 : 1;
    c->setCurrentIndex(i);
    emit c->activated(i);
}

struct Caso {
    const char* nome;
    int32_t scheda;
    // The user's change on the page shown.
    std::function<void()> modifica;
    // The change waits on the page (its pending marker): the user leaves the
    // page at once and comes back after the connect.
    bool lasciaPagina = false;
    // What the page shows afterwards, when the case checks it.
    std::function<void()> verifica = {};
};

std::vector<Caso> Casi() {
    using namespace MDIFrm;
    return {
        {"switchover temperature", SCHEDA_COMMUTAZIONE, [] { ScegliAltro(IstanzaFRM_ZEBCommutazione->CmbSwtchTemp); }},
        {"lambda sensor type", SCHEDA_LAMBDA, [] { ScegliAltro(IstanzaFRM_ZEBLambda->CmbSondaSel); }},
        {"turbo engine", SCHEDA_SENSORI, [] { ScegliAltro(IstanzaFRM_ZEBSensori->CmbTurbo); }},
        {"OBD correction mode", SCHEDA_OBD, [] { ScegliAltro(IstanzaFrmObd->CmbGestObd); }},
        {"clear errors", SCHEDA_ERRORI, [] { SupportoTest::Clic(IstanzaFrmError->CmdErrInjCanc); }},
        {"rpm-signal acquisition", SCHEDA_ACQUISIZIONE_2,
         [] { SupportoTest::Clic(IstanzaFrmInjDirAcq2->CMD_AcquisisciRPM); }},
        {"OBD setting waiting for its page", SCHEDA_OBD, [] { ScegliAltro(IstanzaFrmObd->CmbMaxValCorr); }, true},
        {"map multiplier waiting for its page", SCHEDA_MAPPA, [] { ScegliAltro(IstanzaFrmMatrix0->cmbmultiplier); },
         true},
        {"map view switch", SCHEDA_CARBURAZIONE, [] { SupportoTest::Clic(IstanzaFRM_ZEBCarburazione0->ChkSIM); }},
        {"map smoothing waiting for its page", SCHEDA_CARBURAZIONE,
         [] { IstanzaFRM_ZEBCarburazione0->ChkSpiana->click(); }, true},
        // The step's write waits in the slot; the buttons it held come back.
        {"map step up", SCHEDA_MAPPA, [] { SupportoTest::Clic(IstanzaFrmMatrix0->CmdUp); }, false,
         [] {
             for (QWidget* w : {static_cast<QWidget*>(IstanzaFrmMatrix0->CmdUp),
                                static_cast<QWidget*>(IstanzaFrmMatrix0->CmdDw),
                                static_cast<QWidget*>(IstanzaFrmMatrix0->GrdInj)})
                 EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
         }},
    };
}

// The cases run in parts, each its own test, so that they can run side by side.
constexpr int Parti = 3;

struct Variante {
    bool trovaB;        // the search finds B; otherwise A again
    bool sceltaPorta;   // the user picks the port while it searches
};

using Parametro = std::tuple<Variante, int>;

std::string NomeVariante(const ::testing::TestParamInfo<Parametro>& i) {
    const Variante& v = std::get<0>(i.param);
    return std::string(v.trovaB ? "TrovaB" : "TrovaA") + (v.sceltaPorta ? "SceltaPorta" : "DaSola") + "Parte" +
           std::to_string(std::get<1>(i.param));
}

class ModificheSenzaCentralina : public ::testing::TestWithParam<Parametro>, public DueCentraline::Banco {
public:
    // Only the relay is listed (as COM0), and the search starts there.
    void SetUp() override { Prepara(Accelerazione); }
    void TearDown() override { Chiudi(); }

    // One case from A connected: the line goes dead, the change is made while
    // the program searches, the ECU `trovata` comes on the line.
    void Esegui(const Caso& c, CentralinaSuPty& trovata) {
        MDIFrm::Finestra->SelezioneScheda(c.scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
        // The user waits a while before the ECU comes: the change waits where
        // it waits.
        Ricerca(
            trovata,
            [&c] {
                c.modifica();
                if (c.lasciaPagina) MDIFrm::Finestra->SelezioneScheda(SCHEDA_HOME);
            },
            800, [] {
                if (!Var().sceltaPorta) return;
                QComboBox* porte = MDIFrm::IstanzaFRM_ZEBConnected->CMB_Seriali;
                porte->setCurrentIndex(0);
                emit porte->activated(0);
            });
        if (c.lasciaPagina) MDIFrm::Finestra->SelezioneScheda(c.scheda);
        // Whatever was to follow has had its time.
        Lascia(15);
        // B: the change made on A's values is refused, told once. A again,
        // with the same data: the change is the user's on this ECU, carried
        // out (unless the connect that found it lost a read: then it is
        // refused as on B).
        EXPECT_EQ(BoxNonInviata(), Var().trovaB || !trovataIntera ? 1 : 0);
        EXPECT_EQ(BoxNonInviata(VoceModificaSenzaCentralina), 0);
        if (c.verifica) c.verifica();
    }
    static const Variante& Var() { return std::get<0>(GetParam()); }
};

TEST_P(ModificheSenzaCentralina, NessunaModificaArrivaAllaCentralinaTrovata) {
    // B first: its contents as it holds them; then A, whose differ.
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ASSERT_TRUE(Piattaforma::Copione::Messaggi().empty());

    CentralinaSuPty& trovata = Var().trovaB ? *ecuB : *ecuA;
    const Immagine& seme = Var().trovaB ? semeB : semeA;
    const std::vector<Caso> casi = Casi();
    for (size_t k = 0; k < casi.size(); ++k) {
        if (static_cast<int>(k % Parti) != std::get<1>(GetParam())) continue;
        const Caso& c = casi[k];
        SCOPED_TRACE(c.nome);
        Esegui(c, trovata);
        // What the ECU found holds now, read again by a connect.
        Piattaforma::Copione::Azzera();
        Riconnetti();
        if (Var().trovaB) {
            EXPECT_EQ(Differenze(seme, SuLinea()), "");
            Metti(*ecuA);
            Riconnetti();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, ModificheSenzaCentralina,
                         ::testing::Combine(::testing::Values(Variante{true, false}, Variante{true, true},
                                                              Variante{false, false}, Variante{false, true}),
                                            ::testing::Range(0, Parti)),
                         NomeVariante);

} // namespace

namespace {

// What the user left open or armed on A's values, across a reconnect that
// finds another ECU or A again: one fixture, no parameter.
class OrigineDati : public ModificheSenzaCentralina {
public:
    // B connected first, then A: the seeds of both as they hold them.
    void AvviaSuA() {
        ASSERT_NO_FATAL_FAILURE(Banco::AvviaSuA(prepara));
        ASSERT_NE(semeA.rpm, semeB.rpm);
    }
    void Mostra(int32_t scheda) {
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
    }

    // The refused change told once, `mostra` checking what the page shows
    // then, and B, read again, as it was.
    void NienteInB(const std::function<void()>& mostra = {}) {
        Finisci();
        EXPECT_EQ(BoxNonInviata(), 1);
        if (mostra) mostra();
        Piattaforma::Copione::Azzera();
        Riconnetti();
        EXPECT_EQ(Differenze(semeB, SuLinea()), "");
    }
    // Request `codice`, staged already, carried out on the ECU connected.
    void Scrivi(int32_t codice) {
        ModMain::RichiediOperazione(codice, false);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
    }

    // Enter on map 0's cell (3, 3): the value dialog opens.
    static void InvioSuCella() {
        auto* griglia = MDIFrm::IstanzaFrmMatrix0->GrdInj;
        griglia->Row(3);
        griglia->Col(3);
        griglia->RowSel(3);
        griglia->ColSel(3);
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(griglia, &giu);
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(griglia, &su);
    }

    // One change of a kind made on B's page `scheda`; `cambia`: it changes a
    // value the ECU holds (the clear changes none).
    struct ModificaSuB {
        const char* nome;
        int32_t scheda;
        std::function<void(int n)> fai;
        bool cambia = true;
    };
    // `volte` changes of the kinds given, one after another, each on its page
    // shown: each one written (its value in B, read back) with no box at all.
    // A change of a value waits for its write (memory holds what the ECU
    // answered to it), then for the link at rest a few ticks; the clear,
    // which changes nothing memory holds, waits the full while.
    // A reply the machine's load held past the line's wait shows the
    // communication error, or the change's "the ECU did not answer", and
    // nothing else: such boxes are left aside, and a change they left
    // unwritten (or a clear, which shows nothing) is made again.
    void ScriviSuB(const std::vector<ModificaSuB>& tipi, int volte) {
        const QString perso = ModMain::VoceLingua(VoceErroreComunicazione);
        const QString senzaRisposta = ModMain::VoceLingua(VoceSenzaRisposta);
        const auto soloPerso = [&] {
            const auto& b = Piattaforma::Copione::Messaggi();
            return std::all_of(b.begin(), b.end(), [&](const auto& m) {
                return m.testo == perso || m.testo.startsWith(senzaRisposta);
            });
        };
        for (int n = 0; n < volte; ++n) {
            const ModificaSuB& m = tipi[static_cast<size_t>(n) % tipi.size()];
            SCOPED_TRACE(std::string(m.nome) + " #" + std::to_string(n));
            for (int prova = 0;; ++prova) {
                Piattaforma::Copione::Azzera();
                Mostra(m.scheda);
                Finisci(4);
                const Immagine prima = Leggi();
                m.fai(n);
                bool scritta = true;
                if (m.cambia) {
                    // A box ends the wait: the change was refused, never to be written.
                    AttendiFinche(
                        [&prima] { return Differenze(prima, Leggi()) != "" || !Piattaforma::Copione::Messaggi().empty(); },
                        Lentezza::LimiteMs());
                    Finisci(4);
                    scritta = Differenze(prima, Leggi()) != "";
                } else {
                    Finisci();
                }
                const bool perse = !Piattaforma::Copione::Messaggi().empty() && soloPerso();
                if (perse && prova < 4 && (!m.cambia || !scritta)) continue;
                EXPECT_TRUE(scritta) << "never written";
                break;
            }
            EXPECT_TRUE(soloPerso()) << Piattaforma::Copione::Messaggi().front().testo.toStdString();
        }
    }
    // The kinds of change made on B after the reconnect: the switchover
    // temperature, the OBD correction mode, an option of the errors page (the
    // two columns in turn), the clear of the errors.
    static std::vector<ModificaSuB> ModificheDiB() {
        using namespace MDIFrm;
        return {
            {"switchover temperature", SCHEDA_COMMUTAZIONE,
             [](int) { ScegliAltro(IstanzaFRM_ZEBCommutazione->CmbSwtchTemp); }},
            {"OBD correction mode", SCHEDA_OBD, [](int) { ScegliAltro(IstanzaFrmObd->CmbGestObd); }},
            {"errors page option", SCHEDA_ERRORI,
             [](int n) { IstanzaFrmError->GrdErr_Click(1, (n / 4) % 2 == 0 ? 7 : 8); }},
            {"clear errors", SCHEDA_ERRORI, [](int) { SupportoTest::Clic(IstanzaFrmError->CmdErrInjCanc); }, false},
        };
    }

    std::function<void()> prepara;
};

// The axes editor and the value dialog opened on A's map page, left open
// while the line is lost and B is found, then confirmed: nothing of A
// reaches B, one box says so, and the map page shows B's axes.
TEST_F(OrigineDati, DialoghiApertiSuANonScrivonoInB) {
    AvviaSuA();
    Mostra(SCHEDA_MAPPA);
    ModMain::LivelloExp = -1;
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_MAPPA);
    Lascia(4);

    // The axes editor: the user's OK comes once B is connected.
    std::array<uint8_t, ColonnePaginaMappa> assiB{};
    bool confermato = false;
    ModMapEditor::EseguiEditorAssi = [&](FrmChangeAxis& d) {
        d.show();
        Ricerca(*ecuB);
        assiB = ModMain::AsseRpmLavoro;
        SupportoTest::Clic(d.CmdOk);
        confermato = true;
    };
    SupportoTest::Clic(MDIFrm::IstanzaFrmMatrix0->CmdChgAxis);
    ModMapEditor::EseguiEditorAssi = nullptr;
    ASSERT_TRUE(confermato);
    NienteInB([&assiB] { EXPECT_EQ(ModMain::AsseRpmLavoro, assiB); });

    // The value dialog, on A again.
    Metti(*ecuA);
    Riconnetti();
    Mostra(SCHEDA_MAPPA);
    int fase = 0;
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, [&] {
        FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
        if (fase == 0 && d->isVisible()) {
            relay->muto = true;
            fase = 1;
        } else if (fase == 1 && ModMain::StatoConnessione == STATO_RICERCA) {
            relay->CambiaCentralina(ecuB->Dispositivo());
            relay->muto = false;
            fase = 2;
        } else if (fase == 2 && Connesso()) {
            d->OptTipoOper[2]->setChecked(true);
            d->TxtValue->setText(QStringLiteral("200"));
            QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d->TxtValue, &invio);
            fase = 3;
        }
    });
    utente.start(20);
    InvioSuCella();
    utente.stop();
    ASSERT_EQ(fase, 3);
    NienteInB();
}

// The value dialog (one window, shown again for each edit) confirmed on A,
// then opened again on B and confirmed before any display tick: the edit is
// B's own, written into B with no box.
TEST_F(OrigineDati, DialogoRiapertoSuBScriveInB) {
    AvviaSuA();
    ModMain::LivelloExp = -1;
    auto valore = [this](const char* testo) {
        Mostra(SCHEDA_MAPPA);
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_MAPPA);
        Lascia(4);
        Finisci();
        bool confermato = false;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
            if (confermato || !d->isVisible()) return;
            d->OptTipoOper[2]->setChecked(true);
            d->TxtValue->setText(QString::fromLatin1(testo));
            QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d->TxtValue, &invio);
            confermato = true;
        });
        utente.start(20);
        // No display tick between the dialog shown and the user's OK.
        f->Timer2->stop();
        // Enter is ignored while a request waits in the slot: pressed again, as a user would.
        for (int prova = 0; prova < 50 && !confermato; ++prova) {
            AttendiFinche([] { return ModMain::RichiestaPendente == 0; }, Lentezza::LimiteMs());
            InvioSuCella();
        }
        utente.stop();
        f->Timer2->start();
        ASSERT_TRUE(confermato);
        Finisci();
    };
    valore("100");
    Metti(*ecuB);
    Riconnetti();
    semeB = SuLinea();
    valore("200");
    EXPECT_EQ(BoxNonInviata(), 0);
    Riconnetti();
    EXPECT_NE(Differenze(semeB, SuLinea()), "");
}

// The management page's injection-time threshold picked while the program
// searches arms its hysteresis check; B, found, holds a hysteresis out of
// that rule for its own threshold: B's block 15 is not touched.
TEST_F(OrigineDati, VerificaRinviataNonCorreggeB) {
    // B's own threshold (byte 9 = 10: 2,560) under its hysteresis of 4,800.
    prepara = [this] {
        ModMain::MatSoglieModificata = ModMain::MatSoglie;
        ModMain::MatSoglieModificata[9] = 10;
        Scrivi(REQ_WRITE_OPTIONS);
        ModBlck::ModificheBlocco15 = {ModificaPendente{4800, 76, 0}};
        Scrivi(REQ_WRITE_BLK15);
        Riconnetti();
        ASSERT_EQ(ModMain::MatSoglie[9], 10);
        ASSERT_EQ(TabellaBlocchi[15].Valori[76], 4800);
    };
    AvviaSuA();
    Mostra(SCHEDA_GESTIONE);
    Ricerca(*ecuB, [] { ScegliAltro(MDIFrm::IstanzaFRM_ZEBGestione->cmbTempoInjBenQDL); });
    NienteInB();
}

// A short glitch on A, a switchover edit and a save made while it searches:
// A found again with the same data, the edit is written and the save done,
// with no box; the name shown is the ECU's.
TEST_F(OrigineDati, StessaCentralinaDopoUnaInterruzione) {
    AvviaSuA();
    Mostra(SCHEDA_COMMUTAZIONE);
    const std::string file = base.File("Data/dopo_interruzione.cfg");
    // Each glitch made again while the connect that finds A loses a read to
    // the machine's load (it rightly refuses then, and a save that loses one
    // says so): the case is about a connect that reads A whole and a step
    // that gets its replies, which shows no box at all.
    auto interruzione = [this](const std::function<void()>& azione) {
        for (int prova = 0; prova < 5; ++prova) {
            Piattaforma::Copione::Azzera();
            Ricerca(*ecuA, azione);
            Finisci();
            if (trovataIntera && Piattaforma::Copione::Messaggi().empty()) return;
        }
        ADD_FAILURE() << "no connect read A whole and wrote without a box; the last boxes:\n" << TestiBox();
    };
    interruzione([] {
        ScegliAltro(MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchTemp);
        EXPECT_NE(ModMain::RichiestaPendente, 0);
    });
    interruzione([&file] { EXPECT_TRUE(ModMain::RichiediSalvataggio(file, false)); });
    EXPECT_TRUE(std::filesystem::exists(file));
    Riconnetti();
    const Immagine dopo = SuLinea();
    EXPECT_NE(Differenze(semeA, dopo), "");
    EXPECT_NE(dopo.blocchi.at(3), semeA.blocchi.at(3));
    std::string nome, nota;
    MDIFrm::Interfaccia().LeggiNomeConfigurazione(nome, nota);
    EXPECT_EQ(ModMain::NomeConfigurazione, nome);
}

// The OBD map window and the expert window, left open beside the pages while
// the line is lost and B is found, are loaded again from B: the changes made
// afterwards on B's pages are written into B, with no box.
void FinestreAperteSuB(OrigineDati& t) {
    t.AvviaSuA();
    t.Mostra(SCHEDA_OBD);
    SupportoTest::Clic(MDIFrm::IstanzaFrmObd->CmdMappetta);
    FrmMappetta* mappetta = FrmMappetta::Istanza();
    ASSERT_TRUE(mappetta->isVisible());
    FrmExpert* esperto = FrmExpert::Istanza();
    esperto->show();
    t.Metti(*t.ecuB);
    t.Riconnetti();
    ASSERT_TRUE(mappetta->isVisible());
    ASSERT_TRUE(esperto->isVisible());
    t.ScriviSuB(OrigineDati::ModificheDiB(), 20);
    t.Riconnetti();
    EXPECT_NE(Differenze(t.semeB, t.SuLinea()), "");
    esperto->close();
    mappetta->close();
}

TEST_F(OrigineDati, FinestreAperteNonFermanoLeModificheSuB) { FinestreAperteSuB(*this); }

TEST_F(OrigineDati, FinestreAperteNonFermanoLeModificheSuBTempoReale) {
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    FinestreAperteSuB(*this);
}

// A switchover edit made while the program searches, refused when B is found
// (one box); afterwards the changes the display tick posts on B's pages are
// B's own: written, with no box.
void ModificheDelTickDopoUnRifiuto(OrigineDati& t) {
    t.AvviaSuA();
    t.Mostra(SCHEDA_COMMUTAZIONE);
    t.Ricerca(*t.ecuB, [] { ScegliAltro(MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchTemp); });
    t.Finisci();
    EXPECT_EQ(t.BoxNonInviata(), 1);
    EXPECT_EQ(Differenze(t.semeB, t.SuLinea()), "");
    // Only those the display tick posts: the OBD page's marks, the errors
    // page's option and clear.
    std::vector<OrigineDati::ModificaSuB> tipi = OrigineDati::ModificheDiB();
    tipi.erase(tipi.begin());
    tipi.push_back({"OBD maximum correction", SCHEDA_OBD, [](int) { ScegliAltro(MDIFrm::IstanzaFrmObd->CmbMaxValCorr); }});
    t.ScriviSuB(tipi, 10);
}

TEST_F(OrigineDati, DopoUnRifiutoLeModificheDelTickSonoScritte) { ModificheDelTickDopoUnRifiuto(*this); }

TEST_F(OrigineDati, DopoUnRifiutoLeModificheDelTickSonoScritteTempoReale) {
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    ModificheDelTickDopoUnRifiuto(*this);
}

} // namespace
