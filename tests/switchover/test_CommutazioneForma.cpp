// The switchover page against the simulated ECU: loading, the staged edits and
// requests of each handler family, refusals, the temperature-sensor grid's
// held keys and deferred writes, the spark box, the bad-bit slider, resizing,
// and pictures at two sizes in both languages (with MONDARO_SCREENSHOT_DIR).
#include "switchover/FissaggioCommutazione.h"

#include <algorithm>
#include <set>
#include <variant>

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSlider>

#include "config/FrmSelezAlim.h"
#include "controls/CursoreScritto.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Applicazione.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainOrigineDati.h"
#include "support/ClicProva.h"
#include "support/CursoreProva.h"
#include "support/GrigliaProva.h"
#include "support/TastiProva.h"
#include "support/PagineProva.h"
#include "support/SupportoTest.h"
#include "support/Lentezza.h"

namespace {

using F = FissaggioCommutazione;

// Fixture for the page tests. On top of the loaded page it adds a way to empty the request slot
// and the staged lists, a comparison of staged entries, and a held key played on the temperature
// grid. Handlers are mostly called directly, so a test sets the control first and then calls its
// handler.
class CommutazioneForma : public FissaggioCommutazione {
protected:
    // Frees the request slot and puts each list from Liste() back to ModBlck::ListaVuota(). That
    // empty state is not a list of size zero: tests below read entry 0 of a list nothing was
    // staged in and find mask 0, so emptiness is checked with ListaVuota(list), not with empty().
    // The block values and the page's selections are left as they are.
    static void Vuota() {
        ModMain::RichiestaPendente.Svuota();
        for (auto* l : Liste()) *l = ModBlck::ListaVuota();
    }
    // Each expected triple is value, value index, mask, in the order the entries were staged. A
    // mask of 0 goes with a whole value, such as 5000 at index 37; another mask names the bits
    // concerned, such as 0 with 0x10 for a cleared box.
    static void Uguale(const ListaModifiche& l, std::vector<std::array<int32_t, 3>> attese, const char* dove) {
        // A wrong size returns from this helper only, which keeps the loop from indexing past the
        // shorter list; the calling test goes on. The text in `dove` tells which case failed.
        ASSERT_EQ(l.size(), attese.size()) << dove;
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].Valore, attese[i][0]) << dove << " entry " << i;
            EXPECT_EQ(l[i].IndiceValore, attese[i][1]) << dove << " entry " << i;
            EXPECT_EQ(l[i].Maschera, attese[i][2]) << dove << " entry " << i;
        }
    }
    // Holds a key on the grid's current cell until `passi` steps have shown,
    // then lets it go (or sends `fine` instead of the release).
    void TieniTasto(int tasto, Qt::KeyboardModifiers m, int passi, QEvent::Type fine = QEvent::KeyRelease) {
        // The steps are counted while the key press is still being handled, so the end of the hold
        // has to be queued from inside that handling: the grid's dataChanged signal counts the
        // changes of the cell's text and posts the closing event at the wanted step.
        GrigliaDati* g = pagina_->GrdTemp;
        int visti = 0;
        QString ultimo = g->Text();
        auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [&] {
            if (g->Text() == ultimo) return; // a colour, not a step
            ultimo = g->Text();
            // Equality, not "at least": the closing event is posted once, while later steps still
            // raise the count. A hold that runs on after the release therefore shows up as
            // passiVisti_ greater than `passi`.
            if (++visti != passi) return;
            // Sampled just before the hold ends, so a test can tell a request posted during the
            // hold from one posted after it.
            slotDuranteTenuta_ = ModMain::RichiestaPendente;
            // Posted and not sent, so the step in progress finishes before the key is let go. The
            // event queue takes ownership of the event, which is why it is allocated with new.
            if (fine == QEvent::KeyRelease) QCoreApplication::postEvent(g, new QKeyEvent(QEvent::KeyRelease, tasto, m));
            else QCoreApplication::postEvent(g, new QFocusEvent(fine));
        });
        QKeyEvent premi(QEvent::KeyPress, tasto, m);
        QApplication::sendEvent(g, &premi);
        // The lambda refers to locals of this function, so the connection must not outlive the
        // call.
        QObject::disconnect(c);
        passiVisti_ = visti;
    }
    int passiVisti_ = 0;
    // Stays at -1 if the wanted step never came, which differs from the 0 of a free slot.
    int32_t slotDuranteTenuta_ = -1;
};

// Checks that the blocks read in SetUp reach the controls, and that filling them counts as no user
// edit. The last part changes one value in the simulated ECU and reads it again, since the page
// shows the block table and not the ECU directly.
TEST_F(CommutazioneForma, CaricaDallaCentralina) {
    auto& p = *pagina_;
    EXPECT_FALSE(p.InCaricamento);
    EXPECT_EQ(p.CmbNumCilindri->count(), 4);
    EXPECT_EQ(p.CmbNumCilindri->currentText(), QStringLiteral("4"));
    EXPECT_EQ(p.CmbSwtchRpm->currentText(), QStringLiteral("3000"));
    EXPECT_EQ(p.CmbNumBobine->currentText(), QStringLiteral("2"));
    EXPECT_EQ(p.CmbFiloRpm->currentIndex(), 1);
    EXPECT_FALSE(p.CmbNumBobine->isHidden());
    EXPECT_TRUE(p.CmbFattorex1x2->isHidden());
    EXPECT_EQ(p.TEXT_SPARK->text(), QStringLiteral("8568"));
    EXPECT_EQ(p.CmbTipoInj->currentIndex(), 0);
    EXPECT_EQ(p.CmbSwtchForce->currentIndex(), 0); // the simulated ECU starts with no forced switchover
    EXPECT_EQ(p.SldBadBit->value(), 15);
    // The label shows a tenth of the slider's position: 15 reads 1.5, and 10 reads 1.
    EXPECT_EQ(p.LblBadBit_Val->text(), QStringLiteral("1.5"));
    // Row 0 holds the temperatures and row 1 the sensor values; column c shows point c - 1, which
    // lies at values 2(c - 1) and 2(c - 1) + 1 of block 6. Column 2 is thus values 2 and 3, 5 °C
    // and 52340.
    EXPECT_EQ(p.GrdTemp->TextMatrix(0, 1), QStringLiteral("-10"));
    // Sensor values are shown in whole thousands, so 52340 reads 52 and 1370 reads 1. The grid's
    // text alone cannot give the exact value back.
    EXPECT_EQ(p.GrdTemp->TextMatrix(1, 2), QStringLiteral("52"));
    EXPECT_EQ(p.GrdTemp->TextMatrix(1, 8), QStringLiteral("1"));
    EXPECT_EQ(p.CmbSogliaTensRpm->count(), 35);
    EXPECT_EQ(p.CmbTempZero->currentText(), QStringLiteral("2"));
    // The loader's own selections post nothing.
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(Messaggi().empty());
    ecu_->ImpostaValore(3, 37, 0);
    // Both steps are needed: the first brings the changed value into the block table, the second
    // brings the table into the lists.
    LeggiCentralina();
    p.AggiornaSelezioni();
    EXPECT_EQ(p.CmbSwtchForce->currentIndex(), -1); // 0 ms matches no item
}

// Runs one edit per handler and compares the staged entries and the request code with the table. A
// second loop repeats two of the edits under the conditions in which a handler must do nothing.
TEST_F(CommutazioneForma, ModificheERichieste) {
    auto& p = *pagina_;
    // One row: the edit, the list it should fill, the entries expected there and the request code.
    // Some edits stage two entries because one choice changes a derived value too: with 3000 rpm
    // selected, going from two coils to one also stages 1250 at index 3, about half of the 2501
    // loaded for two.
    const struct Caso {
        const char* nome;
        std::function<void()> azione;
        ListaModifiche* lista;
        std::vector<std::array<int32_t, 3>> attese;
        int32_t codice;
    } casi[] = {
        {"rpm 0", [&] { p.CmbSwtchRpm->setCurrentIndex(Indice(p.CmbSwtchRpm, "0")); p.CmbSwtchRpm_Click(); },
         &ModBlck::ModificheBlocco3, {{65535, 3, 0}, {65535, 35, 0}}, 7},
        {"coils 1", [&] { p.CmbNumBobine->setCurrentIndex(Indice(p.CmbNumBobine, "1")); p.CmbNumBobine_Click(); },
         &ModBlck::ModificheBlocco3, {{1, 0, 0}, {1250, 3, 0}}, 7},
        {"x 2", [&] { p.CmbFattorex1x2->setCurrentIndex(1); p.CmbFattorex1x2_Click(); },
         &ModBlck::ModificheBlocco3, {{2, 42, 0}, {2500, 35, 0}}, 7},
        {"spark on", [&] { p.cmb_spark->setCurrentIndex(1); p.cmb_spark_Click(); },
         &ModBlck::ModificheBlocco3, {{1, 49, 8}, {8568, 44, 0}}, 7},
        {"forced off", [&] { p.CmbSwtchForce->setCurrentIndex(0); p.CmbSwtchForce_Click(); },
         &ModBlck::ModificheBlocco3, {{1638375, 37, 0}}, 7},
        {"forced 5", [&] { p.CmbSwtchForce->setCurrentIndex(Indice(p.CmbSwtchForce, "5")); p.CmbSwtchForce_Click(); },
         &ModBlck::ModificheBlocco3, {{5000, 37, 0}}, 7},
        {"warm-up off", [&] { p.CmbTempoAutoCalda->setCurrentIndex(0); p.CmbTempoAutoCalda_Click(); },
         &ModBlck::ModificheBlocco3, {{0, 43, 0}}, 7},
        {"direction", [&] { p.CmbswitchDir->setCurrentIndex(1); p.CmbswitchDir_Click(); },
         &ModBlck::ModificheBlocco3, {{1, 33, 2}}, 7},
        {"rpm wire off", [&] { p.CmbFiloRpm->setCurrentIndex(0); p.CmbFiloRpm_Click(); },
         &ModBlck::ModificheBlocco3, {{1, 33, 1}}, 7},
        {"bit 4 of block 2", [&] { p.Check3[4]->setChecked(false); p.Check3_Click(4); },
         &ModBlck::ModificheBlocco2, {{0, 2, 0x10}}, 27},
        {"bit 2 of value 49", [&] { p.Check4[2]->setChecked(true); p.Check4_Click(2); },
         &ModBlck::ModificheBlocco3, {{1, 49, 4}}, 7},
        {"sensitivity", [&] { p.CmbSogliaTensRpm->setCurrentIndex(19); p.CmbSogliaTensRpm_Click(); },
         &ModBlck::ModificheBlocco15, {{128, 87, 0}}, 54},
        {"cycles", [&] { p.CMB_cont_cicliRPM->setCurrentIndex(Indice(p.CMB_cont_cicliRPM, "3")); p.CMB_cont_cicliRPM_Click(); },
         &ModBlck::ModificheBlocco16, {{3, 24, 0}}, 59},
        {"start-stop", [&] { p.cmbstartstop->setCurrentIndex(1); p.cmbstartstop_Click(); },
         &ModBlck::ModificheBlocco15, {{1, 5, 0x80}}, 54},
    };
    for (const auto& c : casi) {
        Vuota();
        // Sets the controls back from the block table, so a row does not start from the selection
        // the previous row left.
        p.AggiornaSelezioni();
        c.azione();
        Uguale(*c.lista, c.attese, c.nome);
        EXPECT_EQ(ModMain::RichiestaPendente, c.codice) << c.nome;
    }
    // Busy slot or loading: nothing staged, nothing posted.
    for (int modo = 0; modo < 2; ++modo) {
        Vuota();
        // In the first round request 21 holds the slot; in the second the slot is free and only
        // the loading flag stands in the way, so each condition is tested alone.
        ModMain::ImpostaRichiesta(modo == 0 ? 21 : 0);
        p.InCaricamento = modo == 1;
        p.CmbSwtchRpm->setCurrentIndex(1);
        p.CmbSwtchRpm_Click();
        p.Check2[3]->setChecked(true);
        p.Check2_Click(3);
        EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3)) << modo;
        // The waiting request must survive as it was, not be replaced by the refused one.
        EXPECT_EQ(ModMain::RichiestaPendente, modo == 0 ? 21 : 0);
        p.InCaricamento = false;
    }
    EXPECT_TRUE(Messaggi().empty());
}

// Picks an injector type by name and follows its definition lines into the two lists. The expected
// numbers are read from the file's own lines, so the test holds for other figures as long as the
// seven stay different.
TEST_F(CommutazioneForma, TipoIniettoreScriveLeRigheDellaDefinizione) {
    auto& p = *pagina_;
    // The second type of the shipped file, whose seven value lines all differ:
    // line k counts from the section header (line 0, the name is line 1).
    const auto& righe = ModMain::RigheConfigScale;
    const auto sezione = std::find(righe.begin(), righe.end(), std::string("[InjType_002]"));
    ASSERT_LE(sezione + 8, righe.end());
    // std::stoi reads the leading number and ignores what follows it on the line; a line that does
    // not start with a number throws.
    auto riga = [&](int k) { return std::stoi(*(sezione + k)); };
    std::set<int32_t> diverse;
    for (int k = 2; k <= 8; ++k) diverse.insert(riga(k));
    // With two equal lines a mix-up of their targets would go unnoticed, so the data is checked
    // before it is used.
    ASSERT_EQ(diverse.size(), 7u);
    Vuota();
    p.CmbTipoInj->setCurrentIndex(Indice(p.CmbTipoInj, QString::fromStdString(*(sezione + 1))));
    p.CmbTipoInj_Click();
    Uguale(ModBlck::ModificheBlocco3, {{2, 4, 0}, {riga(2), 6, 0}, {riga(4), 7, 0}, {riga(3), 8, 0}, {riga(6), 36, 0}},
           "block 3");
    Uguale(ModBlck::ModificheBlocco15, {{riga(8), 0, 0}}, "block 15");
    // One request covers both blocks, so both lists must be filled by the time it is posted.
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3_BLK15);
}

// Choosing the switchover temperature also shifts the whole temperature table in the block table
// at once, without waiting for an answer from the ECU.
TEST_F(CommutazioneForma, TemperaturaDiCommutazioneSpostaLaTabella) {
    auto& p = *pagina_;
    Vuota();
    p.CmbSwtchTemp->setCurrentIndex(Indice(p.CmbSwtchTemp, "40"));
    p.CmbSwtchTemp_Click();
    Uguale(ModBlck::ModificheBlocco3, {{4, 33, 4}, {40, 2, 0}}, "temperature");
    EXPECT_EQ(ModMain::RichiestaPendente, 16);
    // Point 2 was at 20 °C: every temperature rises by 20, the sensor values stay.
    EXPECT_EQ(TabellaBlocchi[6].Valori[0], 10);
    // Point k has its temperature at value 2k and its sensor value at 2k + 1, so point 2 is values
    // 4 and 5. It goes from 20 to 40, and point 0 from -10 to 10 by the same shift.
    EXPECT_EQ(TabellaBlocchi[6].Valori[4], 40);
    EXPECT_EQ(TabellaBlocchi[6].Valori[5], 30000);
}

// First an accepted cylinder change with the engine stopped, then the same handler and two others
// with the engine running. A refusal has to leave the slot empty, put the list back and tell the
// user.
TEST_F(CommutazioneForma, CilindriERifiuti) {
    auto& p = *pagina_;
    Vuota();
    p.CmbNumCilindri->setCurrentIndex(Indice(p.CmbNumCilindri, "3"));
    p.CmbNumCilindri_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 13);
    EXPECT_EQ(ModBlck::CambioConfigIniettori.Tipo, 2);
    EXPECT_EQ(ModBlck::CambioConfigIniettori.Valore, 3);
    EXPECT_EQ(ModBlck::CambioConfigIniettori.Modo, 3);
    EXPECT_EQ(ModBlck::TabellaCilindri[1], 3);
    EXPECT_EQ(ModBlck::TabellaCilindri[13], 0);
    // Entry 14 carries the value read from block 3 while entry 13 is zero, so the table is not
    // simply blanked.
    EXPECT_EQ(ModBlck::TabellaCilindri[14], TabellaBlocchi[3].Valori[14]);

    // Engine running: the cylinder change and the rpm source are refused and put back.
    // These boxes are titled with the main window's caption.
    QWidget principale;
    principale.setWindowTitle(QStringLiteral("Caption of the main window"));
    ModMain::FinestraPrincipale = &principale;
    Imposta(1, 37, 1);
    Imposta(2, 0, 3);
    Vuota();
    p.CmbNumCilindri->setCurrentIndex(0);
    p.CmbNumCilindri_Click();
    p.CmbFiloRpm->setCurrentIndex(0);
    p.CmbFiloRpm_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The list returns to 4, the count held in the block, and not to the 3 picked earlier in this
    // test.
    EXPECT_EQ(p.CmbNumCilindri->currentText(), QStringLiteral("4"));
    EXPECT_EQ(p.CmbFiloRpm->currentIndex(), 1);
    // The messages are kept in the order shown: the cylinder refusal first, then the one for the
    // rpm source.
    ASSERT_EQ(Messaggi().size(), 2u);
    EXPECT_EQ(Messaggi()[0], ModMain::TestoVoce(17));
    EXPECT_EQ(Messaggi()[1], ModMain::TestoVoce(16));
    // Injector type while running: No puts the list back.
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    p.CmbTipoInj->setCurrentIndex(2);
    p.CmbTipoInj_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(p.CmbTipoInj->currentIndex(), 0);
    const auto riquadri = Piattaforma::Copione::Messaggi();
    // The two refusals and the injector question, all three checked for the main window's caption.
    ASSERT_EQ(riquadri.size(), 3u);
    for (const auto& m : riquadri) EXPECT_EQ(m.titolo, principale.windowTitle()) << m.testo.toStdString();
    ModMain::FinestraPrincipale = nullptr;
}

// Plays the whole path from the fuel-type list to a staged factory file, once with Load and once
// with Cancel. The dialog is driven through a hook, so the test presses its buttons without a
// user.
TEST_F(CommutazioneForma, TipoAlimentazioneConFileDiFabbrica) {
    auto& p = *pagina_;
    // Yes, OK, then the fuel-type dialog: Load stages the chosen factory file for request 18.
    SupportoTest::CartellaBase base(false);
    base.Scrivi("lng/01 Factory LPG.xsi", "[FW]\r\n");
    const std::string basePrima = ModMain::PercorsoBase;
    ModMain::PercorsoBase = base.Percorso();
    for (const bool carica : {true, false}) {
        SCOPED_TRACE(carica);
        Vuota();
        // A known name beforehand shows the difference between the rounds: Load clears it, Cancel
        // keeps it.
        ModMain::NomeConfigurazione = "prima";
        ModMain::EseguiFrmSelezAlim = [carica](FrmSelezAlim& d) {
            EXPECT_GT(d.CmbAlim->count(), 0);
            if (carica) d.Command1_Click();
            else d.CmdAnnulla_Click();
        };
        // Answers are queued before the handler runs and used in order: Yes for the fuel question,
        // OK for the configuration question.
        Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
        Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Ok);
        p.CmbTipoAlim_Click();
        ModMain::EseguiFrmSelezAlim = nullptr;
        // The two questions give no title: the program's one.
        const auto domande = Piattaforma::Copione::Messaggi();
        // A minimum and not an exact count, as this loop does not reset the message script between
        // its two rounds.
        ASSERT_GE(domande.size(), 2u);
        for (const auto& m : domande) EXPECT_EQ(m.titolo.toStdString(), Applicazione::TitoloApplicazione);
        if (carica) {
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
            EXPECT_EQ(ModMain::PercorsoCaricamento, base.File("lng/01 Factory LPG.xsi"));
            EXPECT_TRUE(ModMain::NomeConfigurazione.empty());
        } else {
            EXPECT_EQ(ModMain::RichiestaPendente, 0);
            // The Load round left a path here, so this also shows that it is not carried over into
            // a cancelled choice.
            EXPECT_TRUE(ModMain::PercorsoCaricamento.empty());
            EXPECT_EQ(ModMain::NomeConfigurazione, "prima");
        }
    }
    ModMain::PercorsoCaricamento.clear();
    ModMain::PercorsoBase = basePrima;
}

// The fuel-type question: No writes the fuel bit alone, so only an explicit
// No does; Esc, the close box, the program's end and Cancel write nothing and
// ask nothing more; Enter goes on to the configuration question.
TEST_F(CommutazioneForma, TipoAlimentazioneSenzaRispostaNonScrive) {
    auto& p = *pagina_;
    using Piattaforma::Copione::Gesto;
    using R = Piattaforma::RispostaMessaggio;
    // An answer is either a button or a gesture such as Esc; `domande` is the number of message
    // boxes the handler should show before it stops.
    struct Caso {
        const char* come;
        std::variant<R, Gesto> risposta;
        int32_t richiesta;
        size_t domande;
    };
    const Caso casi[] = {
        {"Esc", Gesto::Esc, 0, 1},
        {"close box", Gesto::Chiusura, 0, 1},
        {"program's end", Gesto::FineDelProgramma, 0, 1},
        {"Cancel", R::Annulla, 0, 1},
        {"Enter", Gesto::Invio, 0, 2},
        {"No", R::No, REQ_WRITE_BLK3, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.come);
        Vuota();
        // The count of boxes below is exact for each case, and the second queued answer stays
        // unused wherever only one question is asked, so the script starts afresh each time.
        Piattaforma::Copione::Azzera();
        std::visit([](auto r) { Piattaforma::Copione::AccodaRisposta(r); }, c.risposta);
        // The configuration question (after Enter) answered by Esc.
        Piattaforma::Copione::AccodaRisposta(Gesto::Esc);
        int dialoghi = 0;
        ModMain::EseguiFrmSelezAlim = [&](FrmSelezAlim&) { ++dialoghi; };
        // Switches between items 0 and 1, so the handler meets a changed selection whatever the
        // previous case left.
        p.CmbTipoAlim->setCurrentIndex(1 - p.CmbTipoAlim->currentIndex());
        p.CmbTipoAlim_Click();
        ModMain::EseguiFrmSelezAlim = nullptr;
        Piattaforma::AmmettiAttese();
        EXPECT_EQ(ModMain::RichiestaPendente, c.richiesta);
        // An emptied list still holds an entry, which makes entry 0 readable in the cases that
        // write nothing; its mask is then 0 instead of 0x20.
        ASSERT_FALSE(ModBlck::ModificheBlocco3.empty());
        EXPECT_EQ(ModBlck::ModificheBlocco3[0].Maschera, c.richiesta == 0 ? 0 : 0x20);
        EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), c.domande);
        EXPECT_EQ(dialoghi, 0);
    }
    Vuota();
}

// Feeds handlers with choices they cannot turn into a value. Each must stage nothing, leave the
// slot empty and, where a list had a valid item, show that item again.
TEST_F(CommutazioneForma, VociNonValideNonScrivonoNulla) {
    auto& p = *pagina_;
    // An injector name no definition carries: both lists stay as they were.
    Vuota();
    p.CmbTipoInj->addItem(QStringLiteral("Unknown"));
    p.CmbTipoInj->setCurrentIndex(p.CmbTipoInj->count() - 1);
    p.CmbTipoInj_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco15));
    EXPECT_EQ(p.CmbTipoInj->currentIndex(), 0);
    // Items that are no numbers, and an rpm list without a selection.
    struct {
        // The handlers share one signature, so a pointer to member lets a single loop run them
        // all, each with the list it reads.
        QComboBox* c;
        void (FRM_ZEBCommutazione::*gestore)();
    } liste[] = {{p.CmbSwtchIsteresi, &FRM_ZEBCommutazione::CmbSwtchIsteresi_Click},
                 {p.CmbSwtchForce, &FRM_ZEBCommutazione::CmbSwtchForce_Click},
                 {p.CmbTempoAutoCalda, &FRM_ZEBCommutazione::CmbTempoAutoCalda_Click},
                 {p.CmbSwtchTemp, &FRM_ZEBCommutazione::CmbSwtchTemp_Click},
                 {p.CmbSwtchRpm, &FRM_ZEBCommutazione::CmbSwtchRpm_Click}};
    // One of the handlers, the one for the switchover temperature, shifts this table when it
    // accepts a value; an unchanged first temperature shows that "abc" moved nothing.
    const int32_t prima = TabellaBlocchi[6].Valori[0];
    for (auto& l : liste) {
        Vuota();
        const QString scelto = l.c->currentText();
        l.c->addItem(QStringLiteral("abc"));
        l.c->setCurrentIndex(l.c->count() - 1);
        (p.*l.gestore)();
        EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3)) << l.c->objectName().toStdString();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(l.c->currentText(), scelto) << l.c->objectName().toStdString();
    }
    EXPECT_EQ(TabellaBlocchi[6].Valori[0], prima);
    Vuota();
    // The coil handler also stages a value derived from the rpm selection, so without a selection
    // it must not stage the coil count alone either.
    p.CmbSwtchRpm->setCurrentIndex(-1);
    p.CmbNumBobine_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

// The box keeps two texts to fall back on: the value shown on entry, and the last valid text while
// typing. Enter on a bad text and leaving the box go back to the first, any other key to the
// second.
TEST_F(CommutazioneForma, TestoSpark) {
    auto& p = *pagina_;
    Vuota();
    p.TEXT_SPARK_GotFocus();
    // A pasted text that is no number: Enter writes nothing and the box shows its value again.
    p.TEXT_SPARK->setText(QStringLiteral("12a"));
    p.TEXT_SPARK_KeyUp(13);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(p.TEXT_SPARK->text(), QStringLiteral("8568"));
    // A key leaving a non-number is undone.
    p.TestoSparkValido = "12";
    p.TEXT_SPARK->setText(QStringLiteral("12a"));
    p.TEXT_SPARK_KeyUp('A');
    EXPECT_EQ(p.TEXT_SPARK->text(), QStringLiteral("12"));
    // Leaving without Enter restores the value shown on entry.
    p.TEXT_SPARK_LostFocus();
    EXPECT_EQ(p.TEXT_SPARK->text(), QStringLiteral("8568"));
    // Begins a new entry, since leaving the box ended the previous one.
    p.TEXT_SPARK_GotFocus();
    p.TEXT_SPARK->setText(QStringLiteral("40000"));
    p.TEXT_SPARK_KeyUp(13);
    // 40000 is above the limit, so 32000 is staged in its place.
    Uguale(ModBlck::ModificheBlocco3, {{32000, 44, 0}}, "spark");
    EXPECT_EQ(ModMain::RichiestaPendente, 7);
}

// The slider moved while a request holds the slot: its value is written once
// the slot is empty, as let go, and after the write it shows what the ECU holds.
TEST_F(CommutazioneForma, SliderScrittoASlotLibero) {
    auto& p = *pagina_;
    Vuota();
    ModMain::ImpostaRichiesta(21);
    SupportoTest::PortaConTasti(p.SldBadBit, 10);
    // The label follows the slider at once, although the value itself is still waiting.
    EXPECT_EQ(p.LblBadBit_Val->text(), QStringLiteral("1"));
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_EQ(ModMain::RichiestaPendente, 21);
    ASSERT_TRUE(CursoreScritto::Di(p.SldBadBit)->InSospeso());
    ModMain::RichiestaPendente.Svuota();
    // No handler is called here: the post has to come out of the running event loop, so the test
    // waits for it up to a limit.
    ASSERT_TRUE(AttesaEventi::AttendiFinche([] { return ModMain::RichiestaPendente != 0; }, Lentezza::LimiteMs()));
    Uguale(ModBlck::ModificheBlocco3, {{10, 47, 0}}, "bad bit");
    EXPECT_EQ(ModMain::RichiestaPendente, 7);
    EXPECT_FALSE(CursoreScritto::Di(p.SldBadBit)->InSospeso());
}

// A held key changes the cell step by step but leads to a single write after the release. The
// resulting frame is then given to the simulated ECU, to check what arrives there and not only
// what the grid shows.
TEST_F(CommutazioneForma, TastoTenutoUnaScritturaELaCentralinaHaLaTabella) {
    auto& p = *pagina_;
    Vuota();
    p.GrdTemp->Row(1);
    p.GrdTemp->Col(3); // 30,000: shows 30
    TieniTasto(Qt::Key_Plus, Qt::NoModifier, 3);
    // Exactly three: no further step follows the release.
    EXPECT_EQ(passiVisti_, 3);
    EXPECT_EQ(slotDuranteTenuta_, 0); // nothing posted while the key was held
    EXPECT_FALSE(p.TastoInRipetizione);
    EXPECT_EQ(p.GrdTemp->TextMatrix(1, 3), QStringLiteral("33"));
    EXPECT_EQ(ModMain::RichiestaPendente, 14);
    ASSERT_FALSE(ModBlck::FrameTabellaTemp.empty());
    ecu_->Rispondi(ModBlck::FrameTabellaTemp);
    // Row 1, column 3 is point 2, so its sensor value is value 5. Three steps of one thousand take
    // it from 30000 to 33000.
    EXPECT_EQ(ecu_->Valore(6, 5), 33000);
    // The points not touched keep their exact values (52,340, not 52,000).
    EXPECT_EQ(ecu_->Valore(6, 3), 52340);
    EXPECT_EQ(ecu_->Valore(6, 15), 1370); // the block's scale of 10
    EXPECT_EQ(ecu_->Valore(6, 0), -10);
}

// The hold ends by loss of focus instead of a release, and with the slot taken. The table must
// still be written, but only after the slot is free.
TEST_F(CommutazioneForma, TastoTenutoFinisceSenzaFuocoEAttendeLoSlot) {
    auto& p = *pagina_;
    Vuota();
    ModMain::ImpostaRichiesta(21);
    p.GrdTemp->Row(0);
    p.GrdTemp->Col(8); // 95 °C
    TieniTasto(Qt::Key_Plus, Qt::ShiftModifier, 2, QEvent::FocusOut);
    EXPECT_EQ(passiVisti_, 2);
    EXPECT_FALSE(p.TastoInRipetizione);
    // With Shift a step is 10 degrees, so two steps take 95 to 115.
    EXPECT_EQ(p.GrdTemp->TextMatrix(0, 8), QStringLiteral("115"));
    // The slot was taken: the write waits for it instead of being lost.
    EXPECT_EQ(ModMain::RichiestaPendente, 21);
    EXPECT_TRUE(p.TabellaInSospeso.InSospeso());
    ModMain::RichiestaPendente.Svuota();
    // The page's periodic routine, called by hand here, is what posts the waiting table.
    p.RealTimeMonitor();
    EXPECT_EQ(ModMain::RichiestaPendente, 14);
    EXPECT_FALSE(p.TabellaInSospeso.InSospeso());
    ecu_->Rispondi(ModBlck::FrameTabellaTemp);
    EXPECT_EQ(ecu_->Valore(6, 14), 115);
}

// A held-key step and the slider, both waiting for a taken slot, when a
// connect finds another ECU (the generation advances and drops their marks):
// the display timer posts neither once the slot is free. On the same data
// both are posted, as the generation they were made on.
TEST_F(CommutazioneForma, ScrittureInAttesaDiUnaCentralinaLasciataNonPostate) {
    auto& p = *pagina_;
    for (const bool altra : {true, false}) {
        SCOPED_TRACE(altra ? "another ECU" : "the same data");
        Vuota();
        // Taken before the edits, so it can be compared with the generation the posted requests
        // carry.
        const uint32_t generazione = ModMain::GenerazioneDati;
        ModMain::ImpostaRichiesta(21);
        p.GrdTemp->Row(0);
        p.GrdTemp->Col(8);
        TieniTasto(Qt::Key_Minus, Qt::NoModifier, 1);
        SupportoTest::PortaConTasti(p.SldBadBit, 12);
        ASSERT_TRUE(p.TabellaInSospeso.InSospeso());
        ASSERT_TRUE(CursoreScritto::Di(p.SldBadBit)->InSospeso());
        if (altra) {
            // The generation has to advance before the discard, which drops the marks made on
            // generations other than the current one.
            ++ModMain::GenerazioneDati;
            ModMain::MarcaModifica::ScartaDiAltreGenerazioni();
        }
        ModMain::RichiestaPendente.Svuota();
        auto* cursore = CursoreScritto::Di(p.SldBadBit);
        if (altra) {
            p.RealTimeMonitor();
            // The slider gives up its pending value by itself in the event loop, whereas the
            // table's is looked at in the RealTimeMonitor call above.
            ASSERT_TRUE(AttesaEventi::AttendiFinche([&] { return !cursore->InSospeso(); }, Lentezza::LimiteMs()));
            EXPECT_EQ(ModMain::RichiestaPendente, 0);
            EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
            EXPECT_FALSE(p.TabellaInSospeso.InSospeso());
        } else {
            ASSERT_TRUE(AttesaEventi::AttendiFinche([] { return ModMain::RichiestaPendente != 0; }, Lentezza::LimiteMs()));
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
            EXPECT_EQ(ModMain::GenerazioneDellaRichiesta(), generazione);
            // The slot holds one request at a time: the slider's has to be cleared before the
            // table's can be posted.
            ModMain::RichiestaPendente.Svuota();
            p.RealTimeMonitor();
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_TEMP_TABLE);
            EXPECT_EQ(ModMain::GenerazioneDellaRichiesta(), generazione);
        }
        ModMain::AzzeraOrigine();
    }
}

TEST_F(CommutazioneForma, CellaCliccataGiallaConTestoNero) {
    pagina_->show();
    // Opens the panel the grid lies on; a cell can be clicked only once the grid is visible.
    SupportoTest::Clic(pagina_->CmdSwtchRitardo);
    GrigliaDati* g = pagina_->GrdTemp;
    ASSERT_TRUE(g->isVisible());
    for (const int riga : {0, 1}) {
        SupportoTest::ClicCella(g, riga, 3);
        ASSERT_EQ(g->Row(), riga);
        EXPECT_TRUE(SupportoTest::CellaGialla(g, riga, 3));
    }
}

// Widens a selection from a clicked cell with Shift and the arrows. The current cell stays at row
// 0, column 3, and it alone may be yellow within the selected block.
TEST_F(CommutazioneForma, SelezioneAllargataGialloSoloLaCorrente) {
    ASSERT_TRUE(SupportoTest::Attiva(pagina_.get()));
    SupportoTest::Clic(pagina_->CmdSwtchRitardo);
    GrigliaDati* g = pagina_->GrdTemp;
    SupportoTest::ClicCella(g, 0, 3);
    SupportoTest::Batti(g, Qt::Key_Right, Qt::ShiftModifier);
    SupportoTest::Batti(g, Qt::Key_Down, Qt::ShiftModifier);
    // ColSel and RowSel give the far corner of the selection, here one column right and one row
    // down from where it began.
    ASSERT_EQ(g->ColSel(), 4);
    ASSERT_EQ(g->RowSel(), 1);
    EXPECT_EQ(SupportoTest::CelleGialle(g), SupportoTest::Rettangolo(0, 3, 0, 3));
}

// Takes the page through a zero size and a larger one and back. A control must end exactly where
// it was, so no rounding or collapsed size may be carried from one step to the next.
TEST_F(CommutazioneForma, RidimensionaDalDisegno) {
    auto& p = *pagina_;
    const QRect prima = p.CmbSwtchRpm->geometry();
    p.resize(0, 0);
    p.Form_Resize();
    p.resize(1377, 685);
    p.resize(1001, 425);
    EXPECT_EQ(p.CmbSwtchRpm->geometry(), prima);
}

// Hides rows by lowering the user levels and checks that the rows below move up, then raises the
// levels again. Coming back to the exact starting positions shows that repeated calls do not add
// up their shifts.
TEST_F(CommutazioneForma, LivelliChiudonoLeRighe) {
    auto& p = *pagina_;
    ModMain::LivelloExp = ModMain::LivelloSup = 1;
    p.AggiornaLivelliVisualizzazione();
    const int filo = p.CmbFiloRpm->y(), isteresi = p.CmbSwtchIsteresi->y();
    const int anticipo = p.LblStatoAnticipoVal->y();
    ModMain::LivelloExp = ModMain::LivelloSup = 0;
    p.AggiornaLivelliVisualizzazione();
    // The row under the hidden rpm-wire row takes its place, in both panels.
    EXPECT_TRUE(p.CmbFiloRpm->isHidden());
    // The coil list and the factor list are alternatives for the same row, so the one not hidden
    // is the one that must have moved up.
    EXPECT_EQ(p.CmbNumBobine->isHidden() ? p.CmbFattorex1x2->y() : p.CmbNumBobine->y(), filo);
    EXPECT_EQ(p.CmbSwitchSovrap->y(), isteresi);
    EXPECT_LT(p.LblStatoAnticipoVal->y(), anticipo);
    ModMain::LivelloExp = ModMain::LivelloSup = 1;
    p.AggiornaLivelliVisualizzazione();
    EXPECT_EQ(p.CmbFiloRpm->y(), filo);
    EXPECT_EQ(p.LblStatoAnticipoVal->y(), anticipo);
}

// Shift, Ctrl, Alt and X toggle the options panel, but only with LivelloAut set. The same event
// object is sent three times, which works because sendEvent does not take ownership.
TEST_F(CommutazioneForma, PannelloOpzioniConTasti) {
    auto& p = *pagina_;
    ModMain::LivelloAut = 1;
    const auto mod = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    QKeyEvent x(QEvent::KeyRelease, Qt::Key_X, mod);
    QApplication::sendEvent(&p, &x);
    EXPECT_FALSE(p.Frame1->isHidden());
    QApplication::sendEvent(&p, &x);
    EXPECT_TRUE(p.Frame1->isHidden());
    // The panel is already closed here, so the third key press would open it if the level were not
    // checked.
    ModMain::LivelloAut = 0;
    QApplication::sendEvent(&p, &x);
    EXPECT_TRUE(p.Frame1->isHidden());
    EXPECT_EQ(FRM_ZEBCommutazione::TastoXPremuto, 0);
}

// Lays the page out in each language and size, and checks that the captions fit. The checks run in
// any case; pictures are saved only when the environment variable names a folder.
TEST_F(CommutazioneForma, Immagini) {
    ModMain::LivelloExp = ModMain::LivelloSup = 1;
    QWidget area;
    PagineProva::Sfondo(area);
    pagina_->setParent(&area);
    FrmSeqInj::SeqOffsetLingua = ModMain::CercaSezione("[FrmSeqInj]");
    const char* cartella = std::getenv("MONDARO_SCREENSHOT_DIR");
    const auto& lingue = PagineProva::Lingue;
    const auto& dimensioni = PagineProva::Dimensioni;
    for (const auto& l : lingue) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(l.lingua));
        pagina_->CaricaLingua();
        // The lists are refilled after the language change, and their selections are set again
        // below by AggiornaSelezioni.
        pagina_->RiempiCmbSwtch(ModMain::RigheConfigScale);
        for (const auto& d : dimensioni) {
            area.resize(d.larghezza, d.altezza);
            pagina_->setGeometry(0, 0, d.larghezza, d.altezza);
            area.show();
            pagina_->show();
            pagina_->AggiornaSelezioni();
            pagina_->AggiornaLivelliVisualizzazione();
            pagina_->CmdSwtchRitardo_Click();
            EXPECT_FALSE(pagina_->lblSwtchRpm->text().isEmpty());
            EXPECT_FALSE(pagina_->FrmRitardoCommutazione->isHidden());
            // Every caption fits its label.
            PagineProva::EtichetteEntrano(
                pagina_.get(), [](const QLabel* e) { return !e->wordWrap(); },
                std::string(l.sigla) + " " + std::to_string(d.larghezza));
            // Language and width are both part of the file name, so pictures from different rounds
            // do not overwrite one another.
            if (cartella)
                area.grab().save(QDir(QString::fromLocal8Bit(cartella))
                                     .filePath(QStringLiteral("commutazione_%1_%2.png").arg(l.sigla).arg(d.larghezza)));
        }
    }
    // A parent widget deletes its children, and `area` goes at the end of this test while the
    // fixture still owns the page; without this the page would be deleted twice.
    pagina_->setParent(nullptr);
    EXPECT_TRUE(Messaggi().empty());
}

} // namespace
