// The sensors page offscreen: list selection from the stored values, the
// staged entries of each edit, the section panels, and the level-sensor
// thresholds, calibration and lamps.
#include "settings/FissaggioImpostazioni.h"
#include <algorithm>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "controls/PulsanteGrafico.h"
#include "core/ModBlckConfigScale.h"
#include "engine/ModMainConnessione.h"
#include "settings/FRM_ZEBSensori.h"
#include "settings/SensoriRegole.h"
#include "support/CursoreProva.h"
#include "support/Lentezza.h"

namespace {

// Fixture for the sensors page. The sensor definitions and the rpm unit are globals that tests
// overwrite, so they are saved before the page is built and put back afterwards; otherwise one
// test's definitions would reach the next.
class Sensori : public FissaggioImpostazioni {
protected:
    void SetUp() override {
        FissaggioImpostazioni::SetUp();
        livello_ = ModBlck::SensoriLivello;
        temperatura_ = ModBlck::SensoriTemperatura;
        unita_ = ModMain::UnitaRpm;
        // The definitions are read from the shipped lines before the page is built, so that
        // Form_Load runs with them in place.
        ModBlck::LeggiTipo_Inj_SensLevel_Lambda(ModMain::RigheConfigScale);
        f = std::make_unique<FRM_ZEBSensori>();
        f->Form_Load();
        // Drops what loading has recorded, so that Messaggi() reports only what the test itself
        // causes.
        Piattaforma::Copione::Azzera();
    }
    void TearDown() override {
        // The page goes first, so that it is never alive while the globals it was filled from are
        // being swapped.
        f.reset();
        ModBlck::SensoriLivello = livello_;
        ModBlck::SensoriTemperatura = temperatura_;
        ModMain::UnitaRpm = unita_;
        FissaggioImpostazioni::TearDown();
    }
    static void Scegli(QComboBox* c, int i) {
        // setCurrentIndex with an index past the end would leave the box without a selection, and
        // the test would then check the wrong edit. A failed ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_LT(i, c->count()) << c->objectName().toStdString();
        c->setCurrentIndex(i);
    }
    static void Lista(const ListaModifiche& l, const ListaModifiche& attesa) {
        // Order counts as well as content. The size check comes first because the loop indexes
        // both lists by the length of one.
        ASSERT_EQ(l.size(), attesa.size());
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].Valore, attesa[i].Valore) << i;
            EXPECT_EQ(l[i].IndiceValore, attesa[i].IndiceValore) << i;
            EXPECT_EQ(l[i].Maschera, attesa[i].Maschera) << i;
        }
    }
    // Level type k of the shipped definitions (1 rising, 2 falling) with thresholds 28..31.
    void Livello(int32_t codice, int32_t opzioni, std::array<int32_t, 4> soglie) {
        Imposta(3, 25, codice);
        Imposta(3, 26, opzioni);
        for (size_t i = 0; i < 4; ++i) Imposta(3, 28 + i, soglie[i]);
        // Imposta only changes the stored block; the bars and labels follow when the thresholds
        // are loaded again.
        f->CaricaSoglieLivello();
    }

    std::unique_ptr<FRM_ZEBSensori> f;

private:
    std::vector<DefinizioneSensoreLivello> livello_;
    std::vector<DefinizioneSensoreTemperatura> temperatura_;
    int32_t unita_ = 0;
};

TEST_F(Sensori, NomeDiLivelloDopoUnaDefinizioneSenzaNomeEUnErrore) {
    // Three definitions, the middle one unnamed: the third cannot keep its position.
    ModBlck::SensoriLivello.assign(3, {});
    ModBlck::SensoriLivello[0].Nome = "Primo";
    ModBlck::SensoriLivello[2].Nome = "Terzo";
    f->RiempiCmbSwtch({});
    ASSERT_EQ(f->CmbTipoLev->count(), 1);
    EXPECT_EQ(f->CmbTipoLev->itemText(0), QStringLiteral("Primo"));
    const auto m = Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("Error 002"), std::string::npos) << m[0];
    // The fill goes on with the next lists.
    EXPECT_EQ(f->CmbTipoSensTempLOW->count(), 2);
    // Unnamed definitions after the named ones are no fault.
    ModBlck::SensoriLivello[1].Nome = "Secondo";
    // A fourth, unnamed definition at the end: the three names before it keep their positions, so
    // the fill must stay silent.
    ModBlck::SensoriLivello.emplace_back();
    Piattaforma::Copione::Azzera();
    f->RiempiCmbSwtch({});
    // Three and not four: the fill empties the list before adding, so "Primo" from the first fill
    // is not doubled.
    EXPECT_EQ(f->CmbTipoLev->count(), 3);
    EXPECT_TRUE(Messaggi().empty());
}

TEST_F(Sensori, SelezioneDaiValori) {
    // Each section name is followed by one line of items split at the bars. Pressures and times
    // are given in thousandths and shown in units, so 500 appears as 0.5. The minimum temperature
    // list gets an off item in front, which puts 10 at index 3.
    f->RiempiCmbSwtch({"[Pressione di fine gas bar]", "500|800|1000", "[Tempo di fine gas ms]", "1000|2500",
                       "[CmbMinTempGas]", "-10|0|10", "[Tipo sensore pressione]", "A|B|C"});
    struct Caso {
        int32_t pressione, tempo, opzioni15, minima, mappa;
        int attesoPressione, attesoTempo, attesoMinima, attesoMappa;
    };
    const Caso casi[] = {
        {800, 2500, 0x00, 5, 1, 1, 1, 0, 1},     // bit clear: the off item whatever value 3 holds
        {700, 1000, 0x02, 5, 5, 1, 0, -1, -1},   // the first item not below; 5 not listed; 5 is no item
        {1200, 2600, 0x02, 10, -1, -1, -1, 3, -1},
    };
    for (const auto& c : casi) {
        Imposta(3, 39, c.pressione);
        Imposta(3, 40, c.tempo);
        Imposta(15, 5, c.opzioni15);
        Imposta(15, 3, c.minima);
        Imposta(3, 46, c.mappa);
        // The same page serves all the cases, so a value that matches nothing must actively set
        // -1; keeping the previous case's selection would fail here.
        f->AggiornaSelezioni();
        EXPECT_EQ(f->CmbSwtchBar->currentIndex(), c.attesoPressione) << c.pressione;
        EXPECT_EQ(f->CmbSwtchDelayPress->currentIndex(), c.attesoTempo) << c.tempo;
        EXPECT_EQ(f->CmbMinTempGas->currentIndex(), c.attesoMinima) << c.minima;
        EXPECT_EQ(f->CmbTipoSensMap->currentIndex(), c.attesoMappa) << c.mappa;
    }
    EXPECT_EQ(f->CmbSwtchBar->itemText(0), "0.5");
    EXPECT_EQ(f->CmbSwtchDelayPress->itemText(1), "2.5");
}

TEST_F(Sensori, SensoriDiTemperatura) {
    // The third field is the code compared with block 3 value 45. Only the first two definitions
    // appear in the reduced list, so C can be selected in the full list alone.
    ModBlck::SensoriTemperatura = {{"A", 0, 3}, {"B", 1, 7}, {"C", 2, 9}};
    f->RiempiCmbSwtch({});
    f->CmbTipoSensTempLOW->setCurrentIndex(0);
    struct Caso {
        int32_t codice;
        int completo, ridotto;
    };
    // The order of the cases matters. Code 9 has no reduced entry and leaves that list where it
    // was: at 0 the first time, at 1 after code 7. Code 5 is unknown and clears both lists.
    for (const Caso& c : {Caso{9, 2, 0}, Caso{7, 1, 1}, Caso{9, 2, 1}, Caso{5, -1, -1}}) {
        Imposta(3, 45, c.codice);
        f->AggiornaSelezioni();
        EXPECT_EQ(f->CmbTipoSensTemp->currentIndex(), c.completo) << c.codice;
        EXPECT_EQ(f->CmbTipoSensTempLOW->currentIndex(), c.ridotto) << c.codice;
    }
    f->CmbTipoSensTempLOW->setCurrentIndex(1);
    f->CmbTipoSensTempLOW_Click();
    // What is staged is the definition's code, 7 for B, and not the list index 1.
    Lista(ModBlck::ModificheBlocco3, {{7, 45, 0}});
}

// The shipped sensor definitions: the two standard sensors read the same in
// the full list and in the reduced one, whichever list the level shows.
TEST_F(Sensori, SensoriStandardConLoStessoNome) {
    f->RiempiCmbSwtch(ModMain::RigheConfigScale);
    const auto& righe = ModMain::RigheConfigScale;
    const char* const sezioni[2] = {"[SensTemp_00]", "[SensTemp_01]"};
    for (int i = 0; i < 2; ++i) {
        // The sensor's name is the line straight after its section header, hence the check below
        // that a line follows before it is read.
        const auto r = std::find(righe.begin(), righe.end(), sezioni[i]);
        ASSERT_TRUE(r != righe.end() && r + 1 != righe.end()) << sezioni[i];
        EXPECT_EQ(*(r + 1), f->CmbTipoSensTempLOW->itemText(i).toStdString()) << sezioni[i];
    }
}

TEST_F(Sensori, ModificheDeiBlocchi) {
    f->RiempiCmbSwtch({"[Pressione di fine gas bar]", "500|800|1000", "[Tempo di fine gas ms]", "1000|2500",
                       "[CmbMinTempGas]", "-10|0|10", "[Tipo sensore pressione]", "A|B|C", "[CmbDeltaMinTempGas]",
                       "2|3"});
    struct Caso {
        std::function<void()> scegli;
        ListaModifiche* lista;
        ListaModifiche attesa;
        int32_t richiesta;
    };
    // The slot decides which block is written, the mask which bits. The off item of the minimum
    // temperature stages the first listed temperature, -10, and clears bit 2 of value 5; item 3
    // stages 10 and sets it. A level type brings its options and six default values along, eight
    // entries in all.
    const Caso casi[] = {
        {[&] { Scegli(f->CmbTurbo, 1); f->CmbTurbo_Click(); }, &ModBlck::ModificheBlocco3, {{1, 33, 0x40}}, REQ_WRITE_BLK3},
        {[&] { Scegli(f->CmbFineGas, 0); f->CmbFineGas_Click(); }, &ModBlck::ModificheBlocco3, {{0, 33, 0x80}}, REQ_WRITE_BLK3},
        {[&] { Scegli(f->CmbSwtchBar, 0); f->CmbSwtchBar_Click(); }, &ModBlck::ModificheBlocco3, {{500, 39, 0}}, REQ_WRITE_BLK3},
        {[&] { Scegli(f->CmbSwtchDelayPress, 1); f->CmbSwtchDelayPress_Click(); }, &ModBlck::ModificheBlocco3, {{2500, 40, 0}}, REQ_WRITE_BLK3},
        {[&] { Scegli(f->CmbTipoSensMap, 2); f->CmbTipoSensMap_Click(); }, &ModBlck::ModificheBlocco3, {{2, 46, 0}}, REQ_WRITE_BLK3},
        {[&] { Scegli(f->CmbMinTempGas, 0); f->CmbMinTempGas_Click(); }, &ModBlck::ModificheBlocco15, {{-10, 3, 0}, {0, 5, 2}}, REQ_WRITE_BLK15},
        {[&] { Scegli(f->CmbMinTempGas, 3); f->CmbMinTempGas_Click(); }, &ModBlck::ModificheBlocco15, {{10, 3, 0}, {1, 5, 2}}, REQ_WRITE_BLK15},
        {[&] { Scegli(f->CmbDeltaMinTempGas, 1); f->CmbDeltaMinTempGas_Click(); }, &ModBlck::ModificheBlocco15, {{3, 4, 0}}, REQ_WRITE_BLK15},
        {[&] { Scegli(f->CmbTipoLev, 1); f->CmbTipoLev_Click(); }, &ModBlck::ModificheBlocco3,
         {{1, 25, 0}, {0, 26, 0}, {40, 27, 0}, {180, 28, 0}, {330, 29, 0}, {480, 30, 0}, {640, 31, 0}, {900, 32, 0}}, REQ_WRITE_BLK3},
    };
    for (const auto& c : casi) {
        // A request left over from the previous case would make the page drop this edit.
        ModMain::RichiestaPendente.Svuota();
        *c.lista = {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
        // The list holds three stale entries at this point, so a match with the expected list
        // proves that an edit replaces the contents and does not append to them.
        c.scegli();
        Lista(*c.lista, c.attesa);
        EXPECT_EQ(ModMain::RichiestaPendente, c.richiesta);
    }
    // Slot taken or loading: nothing staged.
    for (bool caricamento : {false, true}) {
        ModBlck::ModificheBlocco3 = ModBlck::ListaVuota();
        // The pending request is for block 15 while the edits concern block 3: any occupied slot
        // blocks staging, not just one for the same block. The other pass relies on the loading
        // flag.
        ModMain::ImpostaRichiesta(caricamento ? 0 : REQ_WRITE_BLK15);
        f->AggiornamentoInCorso = caricamento;
        Scegli(f->CmbTurbo, 1);
        f->CmbTurbo_Click();
        f->CmbTipoLev_Click();
        EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    }
}

TEST_F(Sensori, UnitaRpmSegueIlBlocco3) {
    ModMain::UnitaRpm = 64;
    Scegli(f->CmbTurbo, 1);
    f->CmbTurbo_Click();
    EXPECT_EQ(ModMain::UnitaRpm, 64); // not before the write: a failed write must not change it
    Imposta(3, 33, 0x40);             // the write went through and the page is reloaded
    f->AggiornaSelezioni();
    // Bit 0x40 of value 33 selects 128, and clearing it brings back 64. The unit is taken from the
    // stored block on reload, never from the list selection.
    EXPECT_EQ(ModMain::UnitaRpm, 128);
    EXPECT_EQ(f->CmbTurbo->currentIndex(), 1);
    Imposta(3, 33, 0);
    f->AggiornaSelezioni();
    EXPECT_EQ(ModMain::UnitaRpm, 64);
}

TEST_F(Sensori, PannelliDelleSezioni) {
    auto clic = [&](int i) {
        // The click handler is called directly, so the button's state is flipped first; the
        // handler reads the new state to tell opening from closing.
        f->CMD_SENSORI[static_cast<size_t>(i)]->Value(!f->CMD_SENSORI[static_cast<size_t>(i)]->Value());
        f->CMD_SENSORI_Click(i);
    };
    clic(1);
    EXPECT_FALSE(f->FrmTemp->isHidden());
    EXPECT_TRUE(f->FrmLevel->isHidden());
    EXPECT_EQ(f->CMD_SENSORI[1]->Caption(), "<<<");
    EXPECT_EQ(f->LblTitolo->text().toStdString(), Voce("[Frm_Config]", 55));
    clic(0); // another section: switches and releases the first
    EXPECT_FALSE(f->FrmLevel->isHidden());
    EXPECT_TRUE(f->FrmTemp->isHidden());
    EXPECT_FALSE(f->CMD_SENSORI[1]->Value());
    EXPECT_EQ(f->CMD_SENSORI[1]->Caption(), ">>>");
    clic(0); // the open one again: everything closes
    EXPECT_TRUE(f->FrmLevel->isHidden());
    EXPECT_TRUE(f->LblTitolo->isHidden());
    EXPECT_TRUE(f->SHP[0]->isHidden());
    EXPECT_EQ(f->CMD_SENSORI[0]->Caption(), ">>>");
}

TEST_F(Sensori, SoglieEChiaviDelLivello) {
    Livello(1, 0x00, {200, 400, 600, 800}); // rising
    // For a rising sensor row r shows value 31 - r, so the highest threshold is on top: row 0 is
    // value 31, 800, and 800 * 5 / 1024 gives 3.91 volts.
    EXPECT_EQ(f->HScrLevel[0]->value(), 800);
    EXPECT_EQ(f->HScrLevel[3]->value(), 200);
    EXPECT_EQ(f->LblLevelVal[0]->text(), "3.91 (v)");
    EXPECT_EQ(f->LblLevelVal[3]->text(), "0.98 (v)");
    EXPECT_EQ(f->CmdMassimo->Caption().toStdString(), Voce("[FrmLevel]", 6));
    Livello(2, 0x20, {200, 400, 600, 800}); // falling
    // For a falling sensor the order turns round and row r shows value 28 + r, so row 0 is value
    // 28, 200.
    EXPECT_EQ(f->HScrLevel[0]->value(), 200);
    EXPECT_EQ(f->HScrLevel[3]->value(), 800);
    EXPECT_EQ(f->CmdMassimo->Caption().toStdString(), Voce("[FrmLevel]", 7));
    // A threshold outside 0..1023: the label shows it, the bar stays.
    Imposta(3, 28, 2000);
    f->CaricaSoglieLivello();
    EXPECT_EQ(f->HScrLevel[0]->value(), 200);
    EXPECT_EQ(f->LblLevelVal[0]->text(), "9.77 (v)");
}

TEST_F(Sensori, SogliaTrascinataOltreLaVicina) {
    Livello(1, 0x00, {200, 400, 600, 800});
    SupportoTest::PortaConTasti(f->HScrLevel[1], 850); // row 1 (value 30) past row 0 (800)
    // The bar stops at its neighbour's 800, and the staged value is the limited one, not the 850
    // asked for.
    EXPECT_EQ(f->HScrLevel[1]->value(), 800);
    Lista(ModBlck::ModificheBlocco3, {{800, 30, 0}});
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    // The flag masks the page's own changes to the bars. Left set after the correction, it would
    // make the page ignore every later drag.
    EXPECT_FALSE(f->SoglieInAggiornamento);

    // Slot taken: nothing staged (a pending block-3 write keeps its list) and the bar goes back.
    ModBlck::ModificheBlocco3 = {{1, 33, 0x40}};
    // The request from the first drag is still pending, which is what takes the slot here. Row 2
    // is value 29, stored as 400, and the bar returns to that.
    SupportoTest::PortaConTasti(f->HScrLevel[2], 500);
    EXPECT_EQ(f->HScrLevel[2]->value(), 400);
    Lista(ModBlck::ModificheBlocco3, {{1, 33, 0x40}});
}

// A threshold bar's arrow held for several steps: one write, of where it was
// let go. The write leaving the ECU's threshold as it was, the bar shows that
// threshold again once the request has gone.
TEST_F(Sensori, FrecciaTenutaUnaScritturaETornaSeNonScritta) {
    Livello(1, 0x00, {200, 400, 600, 800}); // rising: row 2 is value 29, 400
    f->show();
    QScrollBar* b = f->HScrLevel[2];
    ASSERT_EQ(b->value(), 400);
    SupportoTest::TieniFreccia(b, 3);
    // Three steps are the minimum; the held arrow may repeat more often, so the staged entry is
    // compared with the bar's actual position and not with a fixed number.
    ASSERT_GE(b->value(), 403);
    Lista(ModBlck::ModificheBlocco3, {{b->value(), 29, 0}});
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    ModMain::RichiestaPendente.Svuota(); // carried out, the block still holding 400
    // The bar is put back later, from the event loop, so the test has to wait for it; an immediate
    // check would still see the released position.
    EXPECT_TRUE(AttesaEventi::AttendiFinche([b] { return b->value() == 400; }, Lentezza::LimiteMs())) << b->value();
}

TEST_F(Sensori, TipoSconosciutoNonScriveNulla) {
    Livello(77, 0x00, {200, 400, 600, 800});
    // No definition has code 77, so the direction of the rows is unknown. The flag stays set after
    // loading, and that keeps the bars from staging anything.
    EXPECT_TRUE(f->SoglieInAggiornamento);
    const int prima = f->HScrLevel[1]->value();
    SupportoTest::PortaConTasti(f->HScrLevel[1], 300);
    EXPECT_EQ(f->HScrLevel[1]->value(), prima);
    f->CmdLevDef_Click();
    f->CmdMassimo_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The type changed to an unknown code since the last load: still nothing.
    Livello(1, 0x00, {200, 400, 600, 800});
    // Only the stored code changes and the thresholds are not reloaded, so the bars still look
    // valid. The refusal must come from the code looked up at the moment of the edit.
    Imposta(3, 25, 77);
    ASSERT_EQ(f->HScrLevel[1]->value(), 600);
    SupportoTest::PortaConTasti(f->HScrLevel[1], 500);
    EXPECT_EQ(f->HScrLevel[1]->value(), 600);
    f->CmdLevDef_Click();
    EXPECT_TRUE(ListaVuota(ModBlck::ModificheBlocco3));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(Sensori, TaraturaDallaLettura) {
    struct Caso {
        bool massimo;
        std::array<int32_t, 6> valori; // block 3 values 27..32
        int32_t lettura;
        std::array<int32_t, 6> attesi;
    };
    // For the maximum, value 28 is fixed and a quarter of the distance to the reading is the step:
    // (900 - 100) / 4 is 200, giving 300, 500 and 700. For the minimum, value 31 is fixed and the
    // steps go down from 900 to 700, 500 and 300. Values 27 and 32 pass through.
    const Caso casi[] = {
        {true, {0, 100, 200, 300, 400, 999}, 900, {0, 100, 300, 500, 700, 999}},
        {true, {0, 100, 200, 300, 400, 999}, 102, {0, 100, 100, 100, 100, 999}}, // s = 0.5 rounds to 0
        {true, {0, 100, 200, 300, 400, 999}, 80, {0, 100, 200, 300, 400, 999}},  // unchanged, written anyway
        {false, {0, 100, 200, 300, 900, 999}, 100, {0, 300, 500, 700, 900, 999}},
    };
    Livello(1, 0x00, {100, 200, 300, 400});
    for (const auto& c : casi) {
        ModMain::RichiestaPendente.Svuota();
        // The bars are not reloaded, so the results can only come from the stored block, not from
        // the positions on screen.
        for (size_t i = 0; i < 6; ++i) Imposta(3, 27 + i, c.valori[i]);
        Imposta(1, 41, c.lettura);
        c.massimo ? f->CmdMassimo_Click() : f->CmdMinimo_Click();
        ListaModifiche attesa;
        // All six values are expected each time, including those the calibration leaves alone, so
        // the write covers 27 to 32 as a whole.
        for (int32_t i = 0; i < 6; ++i) attesa.push_back({c.attesi[static_cast<size_t>(i)], 27 + i, 0});
        Lista(ModBlck::ModificheBlocco3, attesa);
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    }
    ModMain::RichiestaPendente.Svuota();
    f->CmdLevDef_Click();
    // The same six defaults that choosing this level type stages, but without the type code and
    // the options.
    Lista(ModBlck::ModificheBlocco3, {{40, 27, 0}, {180, 28, 0}, {330, 29, 0}, {480, 30, 0}, {640, 31, 0}, {900, 32, 0}});
}

TEST_F(Sensori, LampadeELetture) {
    struct Caso {
        int32_t opzioni, lettura;
        std::array<bool, 4> righe;
        bool riserva;
    };
    // A rising row lights when the reading is above its threshold: 500 lights rows 2 and 3, at 400
    // and 200. A falling row lights below it: 500 lights the rows at 600 and 800. The reserve lamp
    // is on when no row is lit, and a reading equal to the threshold, 200, does not light the row.
    const Caso casi[] = {
        {0x00, 500, {false, false, true, true}, false},
        {0x00, 150, {false, false, false, false}, true},
        {0x00, 200, {false, false, false, false}, true},
        {0x20, 500, {false, false, true, true}, false},
        {0x20, 900, {false, false, false, false}, true},
    };
    for (const auto& c : casi) {
        // Type and option bit are set together, since type 2 is the falling one and 0x20 marks the
        // same direction in the options.
        Livello(c.opzioni ? 2 : 1, c.opzioni, {200, 400, 600, 800});
        Imposta(1, 41, c.lettura);
        f->CaricaLivelliAttuale();
        for (size_t r = 0; r < 4; ++r)
            EXPECT_EQ(f->LblLevelVal[r]->palette().color(QPalette::Window),
                      ModZebPagina::Colore(c.righe[r] ? FRM_ZEBSensori::LampadaAccesa : FRM_ZEBSensori::LampadaSpenta))
                << c.lettura << " row " << r;
        EXPECT_EQ(f->ShpRiserva->ColoreRiempimento(),
                  c.riserva ? FRM_ZEBSensori::RiservaAccesa : FRM_ZEBSensori::RiservaSpenta);
    }
    // With value 37 at 0 the filtered reading shows dashes although value 40 holds 512; the
    // unfiltered one, from value 41, is shown regardless: 1023 * 5 / 1024 is 4.995.
    Imposta(1, 37, 0);
    Imposta(1, 40, 512);
    Imposta(1, 41, 1023);
    f->CaricaLivelliAttuale();
    EXPECT_EQ(f->LblSensValFiltrato->text(), "- - -");
    EXPECT_EQ(f->LblSensValNoFiltrato->text(), "4.995");
    Imposta(1, 37, 1);
    f->CaricaLivelliAttuale();
    EXPECT_EQ(f->LblSensValFiltrato->text(), "2.5");
}

} // namespace
