// The OBD page offscreen: the selectors and live values drawn from the blocks,
// the two dispatchers (link controls, settings) with their staged lists and
// request codes, and against the simulated ECU the OBD start from the Run
// button with the live values it brings.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <memory>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Applicazione.h"
#include "core/ClsLingue.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "engine/FissaggioConnessione.h"
#include "engine/FissaggioLinea.h"
#include "engine/MDIFrmLetture.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/MDIFrmTempoReale.h"
#include "engine/ModMainOrigineDati.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/ModBlckAssi.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/FrmMappetta.h"
#include "obd/FrmObd.h"
#include "obd/ObdCodiciErrore.h"
#include "obd/ObdConversioni.h"
#include "platform/TrovaFigli.h"
#include "support/SpuntaLeggibile.h"
#include "support/ClicProva.h"
#include "support/TastiProva.h"
#include "support/RichiestaProva.h"
#include "support/Ripristino.h"

namespace {

using Voci = std::vector<std::array<int32_t, 3>>;
Voci VociLista(const ListaModifiche& l) {
    Voci r;
    for (const auto& m : l) r.push_back({m.Valore, m.IndiceValore, m.Maschera});
    return r;
}

// The shell's part for the OBD page.
class InoltroObd : public RegistratoreInterfaccia {
public:
    explicit InoltroObd(FrmObd* f) : f_(f) {}
    void FrmObd_AggiornaSelezioniObd() override { f_->AggiornaSelezioniObd(); }
    void FrmObd_AggiornaParametriObd() override { f_->AggiornaParametriObd(); }
    void FrmObd_AggiornaVisualizzazioni() override { f_->AggiornaVisualizzazioni(); }
    void FrmObd_AzzeraRiferimenti() override { f_->AzzeraRiferimenti(); }
    void SelezioneScheda(int32_t id) override {
        RegistratoreInterfaccia::SelezioneScheda(id);
        if (id != SCHEDA_OBD) return;
        f_->AzzeraRiferimenti();
        f_->AggiornaVisualizzazioni();
        f_->AggiornaSelezioniObd();
    }

private:
    FrmObd* f_;
};

class PaginaObd : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        righe_ = ModMain::RigheConfigScale;
        ModMain::CaricaFileImpostazioni(base.File("lng/ConfigScale.ini"), ModMain::RigheConfigScale);
        ModMain::PaginaCorrente = SCHEDA_OBD;
        ModMain::StatoConnessione = STATO_CONNESSO;
        for (auto& b : TabellaBlocchi) b.Valori.assign(std::max<size_t>(b.Valori.size(), 100), 0);
        ModBlck::DatiGrezzi1B.clear();
        ModEvoObd::PidPressioneRailScelto = 0;
        f = std::make_unique<FrmObd>();
        f->resize(1000, 425);
        f->Form_Load();
        ui.reset();
        ui = std::make_unique<InoltroObd>(f.get());
        Piattaforma::Copione::Attiva(true);
    }
    void TearDown() override {
        ui.reset();
        f.reset();
        ModMain::RigheConfigScale = righe_;
        ModBlck::DatiGrezzi1B.clear();
        ModEvoObd::ListaProtocolliObd.clear();
        ModEvoObd::PidPressioneRailScelto = 0;
        FissaggioLinea::TearDown();
    }
    static int32_t& V(size_t b, size_t k) { return TabellaBlocchi[b].Valori[k]; }
    // Chooses item `i` of a combo as the user does.
    static void Scegli(QComboBox* c, int i) {
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Connects to the simulated ECU playing `caso`. The page's tests run as
    // connected: the search state makes the check see the connect's own result.
    void Collega(const std::string& caso) {
        AvviaCaso(caso);
        ModMain::StatoConnessione = STATO_RICERCA;
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // On the serial line (or with the companion's simulated ECU): the ECU's
    // blocks 2 and 12 seeded with these values, the tool connected, the page
    // shown and the table read it posts on showing carried out.
    void CollegaSuLinea(const std::vector<std::pair<size_t, int32_t>>& blocco2,
                        const std::vector<std::pair<size_t, int32_t>>& blocco12, bool suLinea = true) {
        if (suLinea) {
            ASSERT_NO_FATAL_FAILURE(AvviaSuLinea());
        } else {
            ASSERT_NO_FATAL_FAILURE(AvviaCaso(""));
        }
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x00')), ModPipe::EsitoTransazione::Fatta);
        struct Semina {
            size_t n;
            uint8_t comando;
            const std::vector<std::pair<size_t, int32_t>>& valori;
        } const semine[] = {{2, CMD_WRITE_BLK2, blocco2}, {12, CMD_WRITE_BLK12, blocco12}};
        for (const auto& b : semine) {
            if (b.valori.empty()) continue;
            ASSERT_TRUE(LeggiBlocco(b.n));
            for (const auto& [k, v] : b.valori) V(b.n, k) = v;
            ASSERT_EQ(ScriviBlocco(b.n, b.comando), 0);
        }
        ModMain::StatoConnessione = STATO_RICERCA;
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        ui->SelezioneScheda(SCHEDA_OBD);
        while (ModMain::RichiestaPendente != 0) SupportoTest::EseguiRichiestaInAttesa();
    }
    // The fault set by `guasto` and cleared by `rimedio` once the write has failed.
    // `box`: the executor's, its two entries said one after the other.
    void SceltaRailNonScritta(const std::function<void()>& guasto, const std::function<void()>& rimedio, int32_t tenuto,
                              std::pair<int16_t, int16_t> box);
    // The display tick's two members, as the shell calls them.
    void Tick() {
        f->AggiornaVisualizzazione();
        f->AggiornaVisualizzazioni();
    }

    std::unique_ptr<FrmObd> f;

private:
    std::vector<std::string> righe_;
};

TEST_F(PaginaObd, SelettoriDaiBlocchi) {
    ASSERT_EQ(f->CmbAbilObd->count(), 4);
    ASSERT_EQ(f->CmbTipoObd->count(), 9);
    EXPECT_EQ(f->CmbTipoObd->itemText(0).toStdString(), "Automatic search");
    EXPECT_EQ(f->CmbTipoObd->itemText(7).toStdString(), "CAN EXT250");

    V(2, 2) = 0x0C;
    V(3, 49) = 1;
    V(12, 1) = 6;
    V(14, 0) = 2;
    V(12, 84) = 0x01;
    V(12, 21) = 8;
    f->AggiornaSelezioniObd();
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), 1);
    EXPECT_EQ(f->CmbTipoObd->currentText().toStdString(), "CAN STD500");
    EXPECT_EQ(f->CmbGestObd->currentIndex(), 2);
    EXPECT_TRUE(f->ChkBankB2->isChecked());
    EXPECT_FALSE(f->ChkBankB2->isHidden());

    V(2, 2) = 0x2C; // bit 0x20: no selection
    V(12, 1) = 10;  // a code the list does not offer
    V(14, 0) = 5;
    V(12, 84) = 0;
    f->AggiornaSelezioniObd();
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), -1);
    EXPECT_EQ(f->CmbTipoObd->currentIndex(), -1);
    EXPECT_EQ(f->CmbGestObd->currentIndex(), -1);
    EXPECT_FALSE(f->ChkBankB2->isChecked());
    EXPECT_TRUE(f->ChkBankB2->isHidden());
    EXPECT_TRUE(f->LblPidVal08->isHidden());
    // The page's own selections are not taken for the user's.
    f->AggiornaVisualizzazione();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

// Every check box of the page keeps its light label on the dark page, and
// its tick reads: dark on the box's light ground, not the label's grey.
TEST_F(PaginaObd, CaselleSpuntateSiLeggono) {
    const auto caselle = f->findChildren<QCheckBox*>();
    ASSERT_GE(caselle.size(), 7);
    for (QCheckBox* c : caselle) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_EQ(c->palette().color(QPalette::Active, QPalette::WindowText), QColor(0xD8, 0xD8, 0xD8));
        EXPECT_GT(SupportoTest::ContrastoSpunta(c), 150);
    }
}

TEST_F(PaginaObd, ListeDaConfigScale) {
    EXPECT_EQ(f->CmbTarget->count(), 17);
    EXPECT_EQ(f->CmbOreAdat->itemText(0).toStdString(), "Unlimited");
    EXPECT_EQ(f->cmbPIDPressRail->count(), 5);
    EXPECT_EQ(f->cmbPIDPressRail->itemText(4).toStdString(), "ADDR. &H59");
    EXPECT_EQ(f->ValoriDivisoreMappa, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(f->CMB_div_mappaOBD->itemText(3).toStdString(), "8");
    // A marker on the last line, or "[MOLTIPLICATORE]" with one line after it,
    // has no list: the combos keep theirs.
    f->RiempiCmbSwtch({"[CmbTarget]"});
    EXPECT_EQ(f->CmbTarget->count(), 17);
    f->RiempiCmbSwtch({"[MOLTIPLICATORE]", "5|6"});
    EXPECT_EQ(f->ValoriDivisoreMappa, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(f->CMB_div_mappaOBD->count(), 4);
    f->RiempiCmbSwtch({"[CmbTarget]", "-1|1"});
    EXPECT_EQ(f->CmbTarget->count(), 2);
}

TEST_F(PaginaObd, ComandiDelCollegamento) {
    struct Caso {
        const char* nome;
        std::function<void()> azione;
        int32_t richiesta;
        bool attesa;
    };
    V(3, 48) = 12;
    V(3, 50) = 4;
    const Caso casi[] = {
        {"Run", [&] { f->CmdRunObd_Click(); }, REQ_START_OBD, false},
        {"Stop", [&] { f->CmdStopObd_Click(); }, REQ_WRITE_OBD_SETTINGS, true},
        {"Mode 2", [&] { Scegli(f->CmbAbilObd, 2); }, REQ_WRITE_OBD_SETTINGS, true},
        {"Management", [&] { Scegli(f->CmbGestObd, 2); }, REQ_WRITE_BLK14, true},
        {"Bank 2", [&] { f->ChkBankB2->setChecked(true); f->ChkBankB2_Click(); }, REQ_WRITE_BLK12, true},
        {"Protocol", [&] { Scegli(f->CmbTipoObd, 0); }, REQ_WRITE_BLK12, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ModMain::ImpostaRichiesta(REQ_READ_ERRORS);
        c.azione();
        f->AggiornaVisualizzazione(); // slot busy: stays pending
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ERRORS);
        ModMain::RichiestaPendente.Svuota();
        f->AggiornaVisualizzazione();
        EXPECT_EQ(ModMain::RichiestaPendente, c.richiesta);
        ModMain::RichiestaPendente.Svuota();
        f->AggiornaVisualizzazione(); // handled once
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
    }
    // The lists of the last cases.
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco12), (Voci{{11, 1, 0}}));
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco3), (Voci{{4, 50, 0}, {12, 48, 0}, {0, 49, 0x01}}));
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco2), (Voci{{0, 2, 0x04}, {0, 2, 0x20}, {1, 2, 0x08}}));

    // Stop with a combo change pending: the combo's choice is written.
    f->CmdStopObd_Click();
    Scegli(f->CmbAbilObd, 1);
    f->AggiornaVisualizzazione();
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco2), (Voci{{1, 2, 0x04}, {0, 2, 0x20}, {1, 2, 0x08}}));
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco3)[2], (std::array<int32_t, 3>{1, 49, 0x01}));
    ModMain::RichiestaPendente.Svuota();
    f->AggiornaVisualizzazione();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OBD_SETTINGS);
}

TEST_F(PaginaObd, ModoSceltoASlotOccupatoResisteAlRinfresco) {
    // OBD off in the ECU; the user picks mode 1 while another request runs.
    V(2, 2) = 0;
    V(3, 49) = 0;
    V(3, 48) = 12;
    V(3, 50) = 4;
    f->AggiornaSelezioniObd();
    ModMain::ImpostaRichiesta(REQ_READ_ERRORS);
    Scegli(f->CmbAbilObd, 1);
    f->AggiornaVisualizzazione();
    // The engine refreshes the page after its request, from the unchanged blocks.
    f->AggiornaSelezioniObd();
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), 1);
    ModMain::RichiestaPendente.Svuota();
    f->AggiornaVisualizzazione();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OBD_SETTINGS);
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco2), (Voci{{1, 2, 0x04}, {0, 2, 0x20}, {1, 2, 0x08}}));
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco3), (Voci{{4, 50, 0}, {12, 48, 0}, {1, 49, 0x01}}));
    // Written: the next refresh shows the blocks again.
    f->AggiornaSelezioniObd();
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), 0);
}

// Changes waiting together, some made on data a connect has replaced since
// (their input ran in the older generation), some on the data held: each is
// posted in its own input's generation, so a newer one is not refused with
// an older one, nor an older one written as the newer.
TEST_F(PaginaObd, ScelteDiDueGenerazioniOgnunaNellaPropria) {
    const auto ripristina = qScopeGuard([] { ModMain::AzzeraGenerazione(); });
    const uint32_t contestoDelTest = ModMain::GenerazioneContesto;
    ModMain::GenerazioneDati = 2;
    {
        const ModMain::ContestoDati vecchia(1);
        f->ChkBankB2->setChecked(true);
        f->ChkBankB2_Click();
        Scegli(f->CmbMiDiff, 1);
    }
    Scegli(f->CmbGestObd, 1);
    Scegli(f->CmbTarget, 3);
    struct Atteso {
        void (FrmObd::*tick)();
        int32_t richiesta;
        const ListaModifiche* lista;
        uint32_t generazione;
    };
    const Atteso attesi[] = {
        {&FrmObd::AggiornaVisualizzazione, REQ_WRITE_BLK14, &ModBlck::ModificheBlocco14, 2},
        {&FrmObd::AggiornaVisualizzazione, REQ_WRITE_BLK12, &ModBlck::ModificheBlocco12, 1},
        {&FrmObd::AggiornaVisualizzazioni, REQ_WRITE_OPTIONS, nullptr, 2},
        {&FrmObd::AggiornaVisualizzazioni, REQ_WRITE_BLK3, &ModBlck::ModificheBlocco3, 1},
    };
    for (const Atteso& a : attesi) {
        SCOPED_TRACE(a.richiesta);
        ModMain::RichiestaPendente.Svuota();
        (f.get()->*a.tick)();
        ASSERT_EQ(ModMain::RichiestaPendente, a.richiesta);
        EXPECT_EQ(ModMain::GenerazioneDellaRichiesta(), a.generazione);
        if (a.lista) {
            EXPECT_EQ(a.lista->Generazione, a.generazione);
        }
    }
    EXPECT_EQ(ModMain::GenerazioneContesto, contestoDelTest);
}

TEST_F(PaginaObd, ImpostazioniScritteUnaPerTick) {
    struct Caso {
        const char* nome;
        std::function<void()> scelta;
        int32_t richiesta;
        std::function<void()> verifica;
    };
    ModMain::MatSoglie[3] = 0x55;
    const Caso casi[] = {
        {"AdatStat", [&] { f->ChkAdatStat->setChecked(true); f->Impostazione_Click(f->ChkAdatStat); }, REQ_WRITE_BLK2,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco2), (Voci{{1, 2, 0x08}, {0, 2, 0x20}})); }},
        {"PeriodAcq", [&] { Scegli(f->CmbPeriodAcq, 3); }, REQ_WRITE_OPTIONS,
         [] { EXPECT_EQ(ModMain::MatSoglieModificata[12], 5); EXPECT_EQ(ModMain::MatSoglieModificata[3], 0x55); }},
        {"SogliaVac", [&] { Scegli(f->CmbSogliaVac, 4); }, REQ_WRITE_OPTIONS,
         [] { EXPECT_EQ(ModMain::MatSoglieModificata[11], 4); }},
        {"Target", [&] { Scegli(f->CmbTarget, 3); }, REQ_WRITE_OPTIONS,
         [] { EXPECT_EQ(ModMain::MatSoglieModificata[13], 251); }},
        {"MaxValCorr", [&] { Scegli(f->CmbMaxValCorr, 2); }, REQ_WRITE_BLK3,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco3), (Voci{{10, 48, 0}})); }},
        {"DivMappa", [&] { Scegli(f->CMB_div_mappaOBD, 2); }, REQ_WRITE_BLK16,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco16), (Voci{{2, 25, 0}})); }},
        {"MiDiff", [&] { Scegli(f->CmbMiDiff, 1); }, REQ_WRITE_BLK3,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco3), (Voci{{2, 50, 0}})); }},
        {"ClosedLoop", [&] { Scegli(f->CmbClosedLoopDelay, 3); }, REQ_WRITE_BLK14,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco14), (Voci{{3000, 2, 0}})); }},
        {"PidRail", [&] { Scegli(f->cmbPIDPressRail, 3); }, REQ_WRITE_BLK12,
         [] {
             EXPECT_EQ(VociLista(ModBlck::ModificheBlocco12), (Voci{{0x23, 23, 0}}));
             EXPECT_EQ(ModEvoObd::PidPressioneRailScelto, 0x23);
         }},
        {"OreAdat first", [&] { Scegli(f->CmbOreAdat, 0); }, REQ_WRITE_BLK14,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco14), (Voci{{0xFFFF, 3, 0}, {0xFFFF, 4, 0}})); }},
        {"OreAdat", [&] { Scegli(f->CmbOreAdat, 3); }, REQ_WRITE_BLK14,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco14), (Voci{{5, 3, 0}, {0xFFFF, 4, 0}})); }},
        {"SohRpm", [&] { Scegli(f->CmbSOH_RPM_ADAT, 2); }, REQ_WRITE_OPTIONS,
         [] { EXPECT_EQ(ModMain::MatSoglieModificata[5], 2); }},
        {"TempAdat", [&] { Scegli(f->CmbTempAdat, 1); }, REQ_WRITE_BLK14,
         [] { EXPECT_EQ(VociLista(ModBlck::ModificheBlocco14), (Voci{{30, 7, 0}})); }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The periodic read of the acquisition tables is not due.
        f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
        c.scelta();
        f->AggiornaVisualizzazioni();
        EXPECT_EQ(ModMain::RichiestaPendente, c.richiesta);
        c.verifica();
        EXPECT_EQ(f->RicaricaPagina, -1);
        // The next free tick reloads the page instead of handling anything.
        ModMain::RichiestaPendente.Svuota();
        f->AggiornaVisualizzazioni();
        EXPECT_EQ(f->RicaricaPagina, 0);
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
    }

    // Two changes in one tick: the first in the fixed order first; the reload
    // that follows keeps the second choice, which is written on a later tick.
    f->ProssimaLetturaTabelle = 0;
    Scegli(f->CmbTempAdat, 2);
    Scegli(f->CmbMiDiff, 2);
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    ModMain::RichiestaPendente.Svuota();
    f->AggiornaVisualizzazioni(); // reload; its refresh posts the due acquisition read
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    EXPECT_EQ(f->CmbTempAdat->currentIndex(), 2);
    EXPECT_EQ(f->RicaricaPagina, 0); // a read does not reload the page
    ModMain::RichiestaPendente.Svuota();
    f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12; // the sped-up clock must not bring it due again
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK14);
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco14), (Voci{{40, 7, 0}}));
}

TEST_F(PaginaObd, ImpostazioniRidisegnateDaiBlocchi) {
    ModMain::MatSoglie[12] = 4;   // first item >= 4 of 1|2|3|5...
    ModMain::MatSoglie[13] = 200; // -56: first item >= -56
    V(3, 48) = 11;
    V(14, 3) = 0xFFFF;
    V(14, 2) = 1200;
    V(14, 7) = 45; // no item equals it
    V(12, 23) = 0x10;
    ModEvoObd::PidPressioneRailScelto = 0x22;
    f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(f->CmbPeriodAcq->currentText().toStdString(), "5");
    EXPECT_EQ(f->CmbTarget->currentIndex(), 0);
    EXPECT_EQ(f->CmbMaxValCorr->currentText().toStdString(), "12");
    EXPECT_EQ(f->CmbOreAdat->currentIndex(), 0);
    EXPECT_EQ(f->CmbClosedLoopDelay->currentText().toStdString(), "2");
    EXPECT_EQ(f->CmbTempAdat->currentIndex(), -1);
    EXPECT_EQ(f->cmbPIDPressRail->currentIndex(), -1);
    EXPECT_EQ(ModEvoObd::PidPressioneRailScelto, 0);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // A stored target of 125 is drawn after the remembered values are reset.
    ModMain::MatSoglie[13] = 125;
    f->AggiornaVisualizzazioni();
    f->CmbTarget->setCurrentIndex(0);
    f->AzzeraRiferimenti();
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(f->CmbTarget->currentIndex(), -1); // no item >= 125
    ModMain::MatSoglie[13] = 0;
    f->AzzeraRiferimenti();
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(f->CmbTarget->currentText().toStdString(), "0");

    // The threshold info buttons follow the petrol acquisition table.
    std::string tabella(127, '\0');
    ModBlck::DatiGrezzi1B = tabella;
    f->AggiornaVisualizzazioni();
    EXPECT_FALSE(f->CmdInfoTarget->isEnabled());
    for (size_t i = 6; i < 16; ++i) tabella[i] = 3;
    ModBlck::DatiGrezzi1B = tabella;
    f->AggiornaVisualizzazioni();
    EXPECT_TRUE(f->CmdInfoTarget->isEnabled());
    EXPECT_TRUE(f->CmdInfoMinDiff->isEnabled());
}

TEST_F(PaginaObd, ValoriViviECorrezione) {
    f->AggiornaParametriObd();
    EXPECT_EQ(f->LblPidVal06->text().toStdString(), " - - ");
    EXPECT_EQ(f->LblNumEcuObd->text().toStdString(), "OBD off - - ");
    EXPECT_FALSE(f->CmdRunObd->isHidden());
    EXPECT_TRUE(f->CmdStopObd->isHidden());
    V(2, 2) = 0x20;
    f->AggiornaParametriObd();
    EXPECT_TRUE(f->CmdRunObd->isHidden());
    EXPECT_TRUE(f->CmdStopObd->isHidden());

    V(2, 2) = 0x0C;
    V(12, 0) = 1;
    V(12, 1) = 6;
    V(12, 14) = 7;
    V(12, 15) = 0xE8;
    V(12, 17) = 10;
    V(12, 18) = 3;
    V(12, 19) = 6;
    V(12, 26) = 0x02;
    V(12, 27) = 0x03;
    V(12, 30) = 200;
    V(12, 32) = 250;
    f->AggiornaParametriObd();
    EXPECT_EQ(f->LblNumEcuObd->text().toStdString(), "NUM ECU: 1\r\nINIT: CAN STD500\r\nADR: 07E8000A");
    EXPECT_EQ(f->LblPidVal03_B1->text().toStdString(), "Closed loop");
    EXPECT_EQ(f->LblPidVal03_B2->text().toStdString(), "Open loop - not ready");
    EXPECT_EQ(f->LblPidVal06->text().toStdString(), "56.2");
    EXPECT_EQ(f->LblPidVal07->text().toStdString(), " - - ");
    EXPECT_EQ(f->LblMediaObd->text().toStdString(), "-6");
    EXPECT_TRUE(f->CmdRunObd->isHidden());
    EXPECT_FALSE(f->CmdStopObd->isHidden());

    // The marker: S x (average - C) from the centre of the window, which stands for C.
    V(3, 48) = 10;
    V(3, 50) = 4;
    ModMain::MatSoglie[13] = 0xFE; // C = -2
    f->AggiornaParametriObd();
    const QRect w = f->ShpBack[0]->geometry();
    const QRect m = f->ShpPuntoMediaObd->geometry();
    const double s = w.height() / 20.0;
    EXPECT_NEAR(m.center().y(), w.top() + w.height() / 2.0 + 4 * s, 2.0);
    EXPECT_EQ(f->LblObdValMedio[4]->text().toStdString(), "8");
    EXPECT_EQ(f->LblObdValMedio[0]->text().toStdString(), "-12");
    EXPECT_EQ(f->LblObdValMedio[2]->text().toStdString(), "-2");

    // A window width of 0 keeps the band where it was, but the scale reads C, C, C.
    const QRect banda = f->ShpBack[1]->geometry();
    V(3, 48) = 0;
    ModMain::MatSoglie[13] = 5;
    f->AggiornaParametriObd();
    EXPECT_EQ(f->ShpBack[1]->geometry(), banda);
    for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(f->LblObdValMedio[i]->text().toStdString(), "5") << i;
}

TEST_F(PaginaObd, RunAvviaObdEMostraIValoriDellAuto) {
    ASSERT_NO_FATAL_FAILURE(Collega("ObdProtocollo=6\r\n"));
    ModMain::RichiestaPendente.Svuota(); // the page's periodic read posted while the page was reselected
    TabellaBlocchi[12].Valori[1] = 6;
    f->AggiornaSelezioniObd();
    f->CmdRunObd_Click();
    f->AggiornaVisualizzazione();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_START_OBD);
    SupportoTest::EseguiRichiestaInAttesa();
    ModMain::RichiestaPendente.Svuota();
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), 3);
    // A few polling cycles bring block 12 with the car's values.
    for (int i = 0; i < 12; ++i) MDIFrm::LeggiTempoReale();
    Tick();
    EXPECT_NE(f->LblPidVal06->text().toStdString(), " - - ");
    EXPECT_NE(f->LblPidVal03_B1->text().toStdString(), " - - ");
    EXPECT_EQ(f->LblNumEcuObd->text().toStdString().substr(0, 10), "NUM ECU: 1");
    EXPECT_FALSE(f->CmdStopObd->isHidden());

    // Stop switches OBD off in the ECU (once the periodic table read, if it came due, is out of the slot).
    ModMain::RichiestaPendente.Svuota();
    f->CmdStopObd_Click();
    f->AggiornaVisualizzazione();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OBD_SETTINGS);
    SupportoTest::EseguiRichiestaInAttesa();
    ModMain::RichiestaPendente.Svuota();
    ASSERT_TRUE(LeggiBlocco(2));
    EXPECT_EQ(Valore(2, 2) & 0x2C, 0);
    EXPECT_EQ(f->CmbAbilObd->currentIndex(), 0);
}

TEST_F(PaginaObd, CodiciErroreEOpzioniSpia) {
    ModMain::AbilitaNuovaObd = CapacitaEcu::Presente;
    V(12, 84) = 0x80;
    V(12, 25) = 0;
    V(19, 0) = 0x01;
    V(19, 2) = 0x0171;
    f->AggiornaVisualizzazioneNew();
    ASSERT_EQ(f->LST_Selettivo->count(), 1);
    EXPECT_EQ(f->LST_Selettivo->item(0)->text().toStdString(), "P0171");
    // State 6: both boxes enabled, neither ticked.
    EXPECT_TRUE(f->CHK_AbilitaCancellazioneSelettiva->isEnabled());
    EXPECT_FALSE(f->CHK_AbilitaCancellazioneSelettiva->isChecked());
    EXPECT_TRUE(f->CHK_SpegniSpiaPermanente->isEnabled());

    auto tick = [&] {
        ModMain::RichiestaPendente.Svuota();
        f->RicaricaPagina = 0;
        f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
        f->ProssimaLetturaInfo = ModGlobFunct::LeggiMicrosecondi() + 1e12;
        f->AggiornaVisualizzazioni();
    };
    f->CHK_AbilitaCancellazioneSelettiva->setChecked(true);
    f->Impostazione_Click(f->CHK_AbilitaCancellazioneSelettiva);
    tick();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12_BLK19);
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco12), (Voci{{1, 25, 0}}));
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco19), (Voci{{1, 0, 0x01}}));

    // Key-off refused while block 3 value 33 has bit 0x01.
    V(3, 33) = 0x01;
    f->CHK_SpegniSpiaKeyOff->setChecked(true);
    f->Impostazione_Click(f->CHK_SpegniSpiaKeyOff);
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::Attiva(true);
    tick();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(Messaggi(), (std::vector<std::string>{"MIL off at key-off needs the rpm wire."}));
    EXPECT_EQ(f->RicaricaPagina, -1);

    // Adding the same code twice, removing with nothing selected.
    f->TXT_Errore->setText(QStringLiteral("P0171"));
    f->CHK_AggiungiErrore_Click();
    EXPECT_FALSE(f->CHK_AggiungiErrore->isEnabled());
    tick();
    EXPECT_TRUE(f->CHK_AggiungiErrore->isEnabled());
    f->LST_Selettivo->clearSelection();
    f->CHK_TogliErrore_Click();
    tick();
    EXPECT_EQ(Messaggi().size(), 3u);
    EXPECT_EQ(Messaggi()[1], "The code is already in the list.");
    EXPECT_EQ(Messaggi()[2], "Select the code to remove.");
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The lock refused while the ECU holds it locked and the authorised level is off.
    V(15, 5) = 0x80;
    f->chkbloccaOBD->setChecked(true);
    f->Impostazione_Click(f->chkbloccaOBD);
    tick();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    ASSERT_EQ(Messaggi().size(), 4u);
    EXPECT_EQ(f->RicaricaPagina, -1);
    // The page's boxes carry the product title of their own: of the language
    // shown, the lock's of language 0.
    const auto riquadri = Piattaforma::Copione::Messaggi();
    for (size_t k = 0; k < riquadri.size(); ++k)
        EXPECT_EQ(riquadri[k].titolo.toStdString(), k < 3 ? Voce(0) : ModMain::Dizionario->VoceDizionario(0, 0)) << k;
    EXPECT_NE(riquadri[0].titolo.toStdString(), Applicazione::TitoloApplicazione);
    V(15, 5) = 0;

    // The one-shot MIL switch-off, then the periodic read of block 20.
    V(2, 2) = 0x04;
    f->AggiornaVisualizzazioneNew();
    f->CHK_SpegniSpiaOneShot->setEnabled(true);
    f->CHK_SpegniSpiaOneShot_Click();
    tick();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK2);
    EXPECT_EQ(VociLista(ModBlck::ModificheBlocco2), (Voci{{0x40, 2, 0x40}}));
    ModMain::RichiestaPendente.Svuota();
    f->RicaricaPagina = 0;
    f->ProssimaLetturaInfo = 0;
    f->AggiornaVisualizzazioni();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_OBD_INFO_ERROR);
    EXPECT_EQ(f->RicaricaPagina, 0);

    // The indicator: on gas, the car's codes reported with the MIL switched off.
    V(2, 1) = 3;
    V(12, 0) = 1;
    V(20, 0) = 0x0F;
    V(20, 1) = 1;
    V(20, 2) = 0x0420;
    f->AggiornaVisualizzazione();
    EXPECT_EQ(f->ColoreStatusOBDInfo(), ObdCodiciErrore::Ciano);
    EXPECT_EQ(f->TagStatusOBDInfo(), "Trouble codes, MIL switched off:\r\nP0420\r\n");
    EXPECT_TRUE(f->CMD_StatusOBDInfo->isEnabled());
    ModMain::AbilitaNuovaObd = CapacitaEcu::Assente;
    f->AggiornaVisualizzazione();
    EXPECT_EQ(f->ColoreStatusOBDInfo(), ObdCodiciErrore::Grigio);
    EXPECT_FALSE(f->CMD_StatusOBDInfo->isEnabled());
}

TEST_F(PaginaObd, AiutoSoglie) {
    // Not enough acquired cells, then enough: the target suggestion.
    std::string r(127, '\0');
    for (size_t i = 0; i < 10; ++i) r[10 + i] = 3;
    ModBlck::DatiGrezzi1B = r;
    f->CmdInfoTarget_Click();
    ASSERT_NE(f->CalcoloVacuum(), nullptr);
    EXPECT_EQ(f->CalcoloVacuum()->LblMessaggio->text().toStdString(),
              "Not enough data: drive on petrol to fill the acquisition table, then retry.");
    EXPECT_TRUE(f->CalcoloVacuum()->LblPercVac->isHidden());
    r[20] = static_cast<char>(-6 & 0xFF);
    r[21] = 9;
    ModBlck::DatiGrezzi1B = r;
    f->CmdInfoTarget_Click();
    EXPECT_EQ(f->CalcoloVacuum()->LblMessaggio->text().toStdString(), "Target\r\n\r\nSuggested value: 2");

    // The same dialog switches to the live load-threshold help.
    ModMain::UnitaRpm = 64;
    V(1, 48) = 192; // row 2: item 3 of the load list
    f->CmdInfoSogliaVac_Click();
    EXPECT_FALSE(f->CalcoloVacuum()->LblPercVac->isHidden());
    f->CalcoloVacuum()->Timer1_Timer();
    EXPECT_EQ(f->CalcoloVacuum()->LblPercVac->text().toStdString(), "19 %");
    f->CmdInfoSogliaRpm_Click();
    for (int i = 0; i < 24; ++i) ModMain::AsseRpmLavoro[static_cast<size_t>(i)] = static_cast<uint8_t>(8 * (i + 1));
    V(1, 37) = 0;
    V(1, 32) = 1024; // column 1: item 2 of the rpm list
    f->CalcoloVacuum()->Timer1_Timer();
    EXPECT_EQ(f->CalcoloVacuum()->LblPercVac->text().toStdString(), "1024 Rpm");
    if (const QByteArray cartella = qgetenv("MONDARO_SCREENSHOT_DIR"); !cartella.isEmpty())
        f->CalcoloVacuum()->grab().save(QString::fromUtf8(cartella) + QStringLiteral("/soglie.png"));
    f->CalcoloVacuum()->CmdEsc_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f->CalcoloVacuum(), nullptr);
    ModMain::AsseRpmLavoro = {};
    ModMain::UnitaRpm = 0;
}

TEST_F(PaginaObd, MappaObdCaricataNellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(Collega("ObdProtocollo=6\r\n"));
    ModMain::RichiestaPendente.Svuota();
    ModMain::CartellaArchivio = base.File("Data");
    auto esegui = [&] {
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RichiestaPendente.Svuota();
    };
    f->CmdMappetta_Click();
    FrmMappetta* m = FrmMappetta::Istanza();
    ASSERT_EQ(ModMain::MappettaAperta, 1);
    m->Timer1->stop();

    // A map file with a table whose first cells are 5, -3.
    std::string risposta{'\x42', '\x01', '\x7D', '\x20', '\x00', '\x00'};
    for (int k = 0; k < 120; ++k) risposta += static_cast<char>(k == 0 ? 5 : k == 1 ? 0xFD : 0);
    uint8_t x = 0;
    for (char c : risposta) x ^= static_cast<uint8_t>(c);
    risposta += static_cast<char>(x);
    const std::string file = base.File("Data/auto.tun");
    SupportoTest::ScriviFile(file, "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(risposta) + "\r\n");
    m->CmdMappaOpen_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
    m->Timer1_Timer();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_RESULT_TABLE);
    esegui();
    m->AggiornaVariabiliMappettaSatellite(); // posts the table read
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    esegui();
    m->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(m->GrdMappetta->TextMatrix(1, 1).toStdString(), "5");
    EXPECT_EQ(m->GrdMappetta->TextMatrix(1, 2).toStdString(), "-3");

    // A malformed table line sends nothing and says so; an empty one (a file
    // saved before any table was read) sends nothing and shows nothing.
    struct Caso {
        const char* nome;
        const char* testo;
        bool messaggio;
    };
    for (const Caso& c : {Caso{"rotta", "[TRisult]\r\n42017D20\r\n", true},
                          Caso{"vuota", "[TBenz]\r\n00\r\n[TRisult]\r\n\r\n[TIsto]\r\n00\r\n", false}}) {
        SCOPED_TRACE(c.nome);
        const std::string file = base.File(std::string("Data/") + c.nome + ".tun");
        SupportoTest::ScriviFile(file, c.testo);
        // The table read the window posts every 2 s (due again when the steps
        // above took that long) goes out first: the file's tick finds the slot free.
        if (ModMain::RichiestaPendente == REQ_READ_ACQ_TABLES) esegui();
        ASSERT_EQ(ModMain::RichiestaPendente, 0);
        Giornale();
        Piattaforma::Copione::Azzera();
        m->CmdMappaOpen_Click();
        Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
        m->Timer1_Timer();
        if (ModMain::RichiestaPendente != 0) esegui();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        for (const auto& p : Giornale()) EXPECT_NE(p.codice, PIPE_ECU_FRAME);
        EXPECT_EQ(Piattaforma::Copione::Messaggi().empty(), !c.messaggio);
    }
    // A file chosen while another request took the slot waits for it; the
    // window closed meanwhile says the file was not loaded, and sends nothing.
    if (ModMain::RichiestaPendente == REQ_READ_ACQ_TABLES) esegui();
    ASSERT_EQ(ModMain::RichiestaPendente, 0);
    Piattaforma::Copione::Azzera();
    Giornale();
    m->CmdMappaOpen_Click();
    Piattaforma::Copione::ImpostaFinestraAperta(
        [] { ModMain::RichiestaPendente.Imposta(REQ_READ_ACQ_TABLES, ModMain::GenerazioneNessuna); });
    Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
    m->Timer1_Timer();
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    ModMain::RichiestaPendente.Svuota();
    m->close();
    EXPECT_EQ(ModMain::MappettaAperta, 0);
    const auto box = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_TRUE(box[0].testo.startsWith(ModMain::VoceLingua(VoceCaricamentoNonFatto))) << box[0].testo.toStdString();
    EXPECT_TRUE(box[0].testo.contains(QString::fromStdString(file))) << box[0].testo.toStdString();
    for (const auto& p : Giornale()) EXPECT_NE(p.codice, PIPE_ECU_FRAME);
}

TEST_F(PaginaObd, OpzioniSpiaECodiciDellAutoNellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(Collega("ObdProtocollo=6\r\nObdDtc=0301,0420\r\n"));
    ASSERT_TRUE(ModMain::AbilitaNuovaObd.Confermata());
    auto esegui = [&](int32_t atteso) {
        ASSERT_EQ(ModMain::RichiestaPendente, atteso);
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RichiestaPendente.Svuota();
    };
    // OBD on, with a car ECU chosen.
    ModMain::RichiestaPendente.Svuota();
    TabellaBlocchi[12].Valori[1] = 6;
    ModMain::ImpostaRichiesta(REQ_START_OBD);
    esegui(REQ_START_OBD);
    ASSERT_TRUE(LeggiBlocco(12));
    ASSERT_TRUE(LeggiBlocco(19));
    f->AggiornaVisualizzazioneNew();
    ASSERT_TRUE(f->CHK_AbilitaCancellazioneSelettiva->isEnabled());

    auto scegli = [&](QCheckBox* c, int32_t richiesta) {
        c->setChecked(true);
        f->Impostazione_Click(c);
        f->RicaricaPagina = 0;
        f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
        f->ProssimaLetturaInfo = ModGlobFunct::LeggiMicrosecondi() + 1e12;
        f->AggiornaVisualizzazioni();
        esegui(richiesta);
        ASSERT_TRUE(LeggiBlocco(12));
        ASSERT_TRUE(LeggiBlocco(19));
        f->AggiornaVisualizzazioneNew();
    };
    // Selective erase on a car ECU that reports bit 0x80: block 12 value 25 first, then block 19.
    scegli(f->CHK_AbilitaCancellazioneSelettiva, REQ_WRITE_BLK12_BLK19);
    EXPECT_EQ(Valore(12, 25), 1);
    EXPECT_EQ(Valore(19, 0) & 0x01, 0x01);
    EXPECT_TRUE(f->CHK_AbilitaCancellazioneSelettiva->isChecked());
    scegli(f->CHK_SpegniSpiaKeyOn, REQ_WRITE_BLK19);
    EXPECT_EQ(Valore(19, 0) & 0x10, 0x10);

    // The car ECU's codes, read with block 20, shown by the indicator.
    Manopola(24, 20 << 24 | 0 << 16 | 0x0F);
    f->ProssimaLetturaInfo = 0;
    f->AggiornaVisualizzazioni();
    esegui(REQ_READ_OBD_INFO_ERROR);
    ASSERT_TRUE(LeggiBlocco(2));
    ASSERT_TRUE(LeggiBlocco(12));
    TabellaBlocchi[2].Valori[1] = 3; // running on gas
    f->AggiornaVisualizzazione();
    EXPECT_EQ(f->TagStatusOBDInfo(), "Trouble codes, MIL switched off:\r\nP0301\r\nP0420\r\n");
    EXPECT_EQ(f->ColoreStatusOBDInfo(), ObdCodiciErrore::Ciano);
    f->CMD_StatusOBDInfo_Click();
    ASSERT_FALSE(Messaggi().empty());
    EXPECT_EQ(Messaggi().back(), "Trouble codes, MIL switched off:\r\nP0301\r\nP0420\r\n");
}

// Choices made on the link selectors while the request slot is busy each
// reach the ECU once, in the order made, whatever the page handles first:
// the management mode behind Stop or an OBD-mode change, bank 2 and the
// protocol, which share block 12's list. Real keys and clicks; the ECU's
// words read back.
TEST_F(PaginaObd, SceltePendentiTutteNellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(Collega("ObdProtocollo=6\r\n"));
    ASSERT_TRUE(LeggiBlocco(12));
    ASSERT_TRUE(LeggiBlocco(14));
    ASSERT_EQ(Valore(14, 0), 0);
    ASSERT_EQ(Valore(12, 21), 0);
    V(12, 84) |= 0x01; // the car offers PID 08: bank 2 is shown
    f->AggiornaSelezioniObd();
    ASSERT_FALSE(f->ChkBankB2->isHidden());
    const int32_t protocollo = ModEvoObd::ListaProtocolliObd.at(static_cast<size_t>(f->CmbTipoObd->currentIndex()) + 1).Codice;
    ASSERT_NE(protocollo, Valore(12, 1));

    struct Caso {
        const char* nome;
        std::function<void()> scelte;
        std::vector<int32_t> richieste;
        std::function<void()> verifica;
    };
    const Caso casi[] = {
        {"management, then Stop",
         [&] {
             SupportoTest::Batti(f->CmbGestObd, Qt::Key_Down);
             SupportoTest::Batti(f->CmbGestObd, Qt::Key_Down);
             SupportoTest::Clic(f->CmdStopObd);
         },
         {REQ_WRITE_OBD_SETTINGS, REQ_WRITE_BLK14},
         [&] {
             ASSERT_TRUE(LeggiBlocco(14));
             EXPECT_EQ(Valore(14, 0), 2);
         }},
        {"management, then OBD mode",
         [&] {
             SupportoTest::Batti(f->CmbGestObd, Qt::Key_Up);
             SupportoTest::Batti(f->CmbAbilObd, Qt::Key_Down);
         },
         {REQ_WRITE_OBD_SETTINGS, REQ_WRITE_BLK14},
         [&] {
             ASSERT_TRUE(LeggiBlocco(14));
             EXPECT_EQ(Valore(14, 0), 1);
             ASSERT_TRUE(LeggiBlocco(2));
             EXPECT_EQ(Valore(2, 2) & 0x2C, 0x0C);
         }},
        {"bank 2, then protocol",
         [&] {
             SupportoTest::Batti(f->ChkBankB2, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             SupportoTest::Batti(f->CmbTipoObd, Qt::Key_Down);
         },
         {REQ_WRITE_BLK12, REQ_WRITE_BLK12},
         [&] {
             ASSERT_TRUE(LeggiBlocco(12));
             EXPECT_EQ(Valore(12, 21), 8);
             EXPECT_EQ(Valore(12, 22), 9);
             EXPECT_EQ(Valore(12, 1), protocollo);
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ModMain::ImpostaRichiesta(REQ_READ_ERRORS); // the slot is busy while the user chooses
        c.scelte();
        f->AggiornaVisualizzazione();
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_ERRORS);
        ModMain::RichiestaPendente.Svuota();
        // The display ticks, each request carried out by the engine, until nothing is pending.
        std::vector<int32_t> eseguite;
        for (int giro = 0; giro < 10; ++giro) {
            f->AggiornaVisualizzazione();
            if (ModMain::RichiestaPendente == 0) break;
            eseguite.push_back(ModMain::RichiestaPendente);
            SupportoTest::EseguiRichiestaInAttesa();
            ModMain::RichiestaPendente.Svuota();
        }
        EXPECT_EQ(eseguite, c.richieste);
        c.verifica();
    }
}

// On a serial line, the engine running with OBD on and a car behind it, so
// that no two reads of block 12 are alike: a protocol choice whose write the
// line leaves unacknowledged is told with the executor's message, its cause
// named, and the two choices after it, made with the keyboard, each reach the ECU.
TEST_F(PaginaObd, ProtocolloScrittoDopoUnoScambioPerso) {
    ASSERT_NO_FATAL_FAILURE(CollegaSuLinea({{2, 0x0C}}, {{1, 5}, {18, 3}, {19, 6}}));
    ASSERT_EQ(Valore(12, 1), 5);

    // The next protocol in the list, chosen with the keyboard and carried out
    // as the display tick and the engine do; the protocol chosen.
    auto prossimo = [&] {
        SupportoTest::Batti(f->CmbTipoObd, Qt::Key_Down);
        const int32_t scelto = ModEvoObd::ListaProtocolliObd.at(static_cast<size_t>(f->CmbTipoObd->currentIndex())).Codice;
        f->AggiornaVisualizzazione();
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
        SupportoTest::EseguiRichiestaInAttesa();
        return scelto;
    };
    relay().MutoUnaVolta(CMD_WRITE_BLK12);
    prossimo();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(1067) + " " + Voce(1096)});
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        Piattaforma::Copione::Azzera();
        const int32_t scelto = prossimo();
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
        ASSERT_TRUE(LeggiBlocco(12));
        EXPECT_EQ(Valore(12, 1), scelto);
    }
}

// A rail-pressure address chosen on the page whose write fails, on an ECU
// that holds ADDR. &H22: after the executor's box the page's reload shows
// the address the ECU holds, memory holds it (and so does the OBD start's copy
// of the choice), and the next block-12 write, for another setting, does not
// carry the address that failed.
void PaginaObd::SceltaRailNonScritta(const std::function<void()>& guasto, const std::function<void()>& rimedio,
                                     int32_t tenuto, std::pair<int16_t, int16_t> box) {
    ASSERT_EQ(f->cmbPIDPressRail->currentText().toStdString(), "ADDR. &H22");
    f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
    Piattaforma::Copione::Azzera();
    guasto();
    Scegli(f->cmbPIDPressRail, 3); // ADDR. &H23
    f->AggiornaVisualizzazioni();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
    SupportoTest::EseguiRichiestaInAttesa();
    rimedio();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(box.first) + " " + Voce(box.second)});
    f->AggiornaVisualizzazioni(); // the reload after the request
    EXPECT_EQ(Valore(12, 23), tenuto);
    EXPECT_EQ(f->cmbPIDPressRail->currentIndex(), tenuto == 0x22 ? 2 : 3);
    EXPECT_EQ(ModEvoObd::PidPressioneRailScelto, tenuto);

    // Another block-12 setting written next (the timed read the reload
    // posted carried out first): the address stays the ECU's.
    while (ModMain::RichiestaPendente != 0) SupportoTest::EseguiRichiestaInAttesa();
    Piattaforma::Copione::Azzera();
    SupportoTest::Batti(f->CmbTipoObd, Qt::Key_Down);
    f->AggiornaVisualizzazione();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK12);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_TRUE(Messaggi().empty());
    ASSERT_TRUE(LeggiBlocco(12));
    EXPECT_EQ(Valore(12, 23), tenuto);
}

// The ECU refuses the write (its status byte): it keeps ADDR. &H22, and so
// do memory and the page.
TEST_F(PaginaObd, IndirizzoRifiutatoNonRestaSullaPagina) {
    ASSERT_NO_FATAL_FAILURE(CollegaSuLinea({}, {{1, 5}, {23, 0x22}}, false));
    // Refused: nothing written (1066, 1097).
    SceltaRailNonScritta([this] { Manopola(11, 0xFB); }, [this] { Manopola(11, 0); }, 0x22, {1066, 1097});
}

// On the serial line the ECU takes the write but its answer is lost: the
// block read again shows ADDR. &H23, which the ECU now holds.
TEST_F(PaginaObd, IndirizzoDallaRispostaPersaQuelloDellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(CollegaSuLinea({}, {{1, 5}, {23, 0x22}}));
    // Not answered: what was read back shown (1067, 1096).
    SceltaRailNonScritta([this] { relay().MutoUnaVolta(CMD_WRITE_BLK12); }, [] {}, 0x23, {1067, 1096});
}

// The trouble-code group's status indicator and key-on lamp say what they
// are at every display level, size and language: the indicator carries its
// state's caption whole (the inactive MIL control while it has no text of
// its own), and the lamp sits beside the key-on option it reports on, clear
// of every other control.
TEST_F(PaginaObd, IndicatoreELampadaDelGruppoSpia) {
    const int16_t exp0 = ModMain::LivelloExp, sup0 = ModMain::LivelloSup;
    const char* inattivo[] = {"MIL control not active", "Controllo spia non attivo"};
    struct Livello {
        const char* nome;
        int16_t exp, sup;
    };
    const Livello livelli[] = {{"user", 0, 0}, {"expert", -1, 0}, {"supervisor", -1, -1}};
    for (int lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(lingua));
        f->CaricaLingua();
        for (const QSize dimensione : {QSize(1001, 425), QSize(1377, 745)}) {
            f->resize(dimensione);
            f->show();
            for (const auto& l : livelli) {
                SCOPED_TRACE(std::to_string(lingua) + " " + std::to_string(dimensione.width()) + " " + l.nome);
                ModMain::LivelloExp = l.exp;
                ModMain::LivelloSup = l.sup;
                f->AggiornaLivelliVisualizzazione();
                f->AggiornaVisualizzazione();
                QCoreApplication::processEvents();
                PulsanteGrafico* indicatore = f->CMD_StatusOBDInfo;
                EXPECT_TRUE(indicatore->isVisible());
                EXPECT_EQ(indicatore->Caption().toStdString(), inattivo[lingua]);
                EXPECT_TRUE(indicatore->CaptionIntera());

                const QWidget* lampada = f->SHP_StatusOBDKeyOn;
                const QCheckBox* keyOn = f->CHK_SpegniSpiaKeyOn;
                ASSERT_TRUE(lampada->isVisible());
                const QRect g = lampada->geometry();
                const QRect c = keyOn->geometry();
                EXPECT_GE(g.center().y(), c.top());
                EXPECT_LE(g.center().y(), c.bottom());
                const int testo = c.left() + keyOn->sizeHint().width();
                EXPECT_GT(g.left(), testo);
                for (const QWidget* w : Piattaforma::TrovaFigli<QWidget*>(lampada->parentWidget(), Qt::FindDirectChildrenOnly)) {
                    if (w != lampada && w->isVisible()) {
                        EXPECT_FALSE(w->geometry().intersects(g)) << w->objectName().toStdString();
                    }
                }
            }
        }
    }
    ModMain::Dizionario->IdLingua(0);
    ModMain::LivelloExp = exp0;
    ModMain::LivelloSup = sup0;
}

TEST_F(PaginaObd, CodiceAggiuntoETolteNellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(Collega("ObdProtocollo=6\r\nObdDtc=0301\r\n"));
    ASSERT_TRUE(ModMain::AbilitaNuovaObd.Confermata());
    ModMain::RichiestaPendente.Svuota();
    auto esegui = [&] {
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK19);
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RichiestaPendente.Svuota();
        ASSERT_TRUE(LeggiBlocco(19));
        f->AggiornaVisualizzazioneNew();
    };
    f->AggiornaVisualizzazioneNew();
    f->TXT_Errore->setText(QStringLiteral("p0171"));
    f->CHK_AggiungiErrore_Click();
    f->ProssimaLetturaTabelle = ModGlobFunct::LeggiMicrosecondi() + 1e12;
    f->AggiornaVisualizzazioni();
    esegui();
    EXPECT_EQ(Valore(19, 2), 0x0171);
    ASSERT_EQ(f->LST_Selettivo->count(), 1);
    f->LST_Selettivo->setCurrentRow(0);
    f->CHK_TogliErrore_Click();
    f->RicaricaPagina = 0;
    f->AggiornaVisualizzazioni();
    esegui();
    EXPECT_EQ(Valore(19, 2), 0);
    EXPECT_EQ(f->LST_Selettivo->count(), 0);
}

} // namespace

namespace {

// With MONDARO_SCREENSHOT_DIR set: the page at the sizes it gets in a
// 1024 x 640 and a 1400 x 900 main window, in English and Italian, with the
// live panels and with the advanced ones.
TEST_F(PaginaObd, Fotografie) {
    const QByteArray cartella = qgetenv("MONDARO_SCREENSHOT_DIR");
    if (cartella.isEmpty()) GTEST_SKIP() << "MONDARO_SCREENSHOT_DIR not set";
    V(2, 2) = 0x0C;
    V(3, 49) = 0;
    V(3, 48) = 10;
    V(3, 50) = 4;
    V(12, 0) = 1;
    V(12, 1) = 6;
    V(12, 14) = 0;
    V(12, 15) = 0;
    V(12, 16) = 7;
    V(12, 17) = 0xE8;
    V(12, 18) = 3;
    for (size_t k : {19u, 20u}) V(12, k) = static_cast<int32_t>(k - 13);
    V(12, 84) = 0x01;
    V(12, 21) = 8;
    V(12, 22) = 9;
    V(12, 26) = 0x02;
    V(12, 27) = 0x04;
    V(12, 30) = 134;
    V(12, 34) = 125;
    V(12, 38) = 131;
    V(12, 42) = 128;
    V(12, 32) = 3;
    V(12, 23) = 0x23;
    ModMain::MatSoglie[12] = 5;
    for (int lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(lingua));
        f->CaricaLingua();
        f->RiempiCmbSwtch(ModMain::RigheConfigScale);
        for (bool avanzate : {false, true}) {
            if (avanzate != !f->FRM_OBDADV_1->isHidden()) f->CMDAdvanced_Click();
            for (const QSize s : {QSize(1001, 425), QSize(1377, 745)}) {
                f->resize(s);
                f->show();
                f->AzzeraRiferimenti();
                f->AggiornaSelezioniObd();
                f->AggiornaVisualizzazioni();
                ModMain::RichiestaPendente.Svuota();
                f->AggiornaParametriObd();
                QCoreApplication::processEvents();
                f->grab().save(QString::fromUtf8(cartella) +
                               QStringLiteral("/obd_%1_%2_%3.png").arg(lingua).arg(avanzate).arg(s.width()));
            }
        }
    }
    ModMain::Dizionario->IdLingua(0);
}

} // namespace

namespace {

// The OBD page connected over a serial line to the standalone simulated ECU,
// whose relay can lose the download's read of the main map and threshold table.
class PaginaObdSuLinea : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
        ModMain::CaricaFileImpostazioni(base.File("lng/ConfigScale.ini"), ModMain::RigheConfigScale);
        f = std::make_unique<FrmObd>();
        f->resize(1000, 425);
        f->Form_Load();
        ui.reset();
        ui = std::make_unique<InoltroObd>(f.get());
    }
    void TearDown() override {
        ui.reset();
        f.reset();
        ModEvoObd::ListaProtocolliObd.clear();
        ModEvoObd::PidPressioneRailScelto = 0;
        FissaggioLinea::TearDown();
    }

    std::unique_ptr<FrmObd> f;
    const SupportoTest::Ripristino ripristino_{ModMain::RigheConfigScale, ModMain::NonLette, ModMain::MatSoglieModificata,
                                               ModMain::MappaTaratura, ModBlck::DatiGrezzi1B, ModBlck::DatiGrezzi1C,
                                               ModBlck::DatiGrezzi20, ModBlck::DatiGrezzi1F, ModBlck::VettoreRpm,
                                               ModBlck::VettoreTinj};
};

} // namespace

// The threshold table's read lost at connect: the page's four settings from
// that table and the correction scale show no value instead of what memory
// held; once the table has been read they show the ECU's own.
TEST_F(PaginaObdSuLinea, ParametriAvanzatiDaTabellaNonLettaSenzaValore) {
    // A threshold table of our own in the ECU: acquisition every 20 s, vacuum
    // threshold item 4, rpm threshold item 2, target -4.
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
    ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_OBD, true));

    ui->SelezioneScheda(SCHEDA_OBD);
    f->AggiornaVisualizzazione();
    QComboBox* const combo[] = {f->CmbPeriodAcq, f->CmbSogliaVac, f->CmbSOH_RPM_ADAT, f->CmbTarget};
    for (QComboBox* c : combo) {
        EXPECT_EQ(c->currentIndex(), -1) << c->objectName().toStdString();
        EXPECT_EQ(c->placeholderText().toStdString(), " - - ") << c->objectName().toStdString();
    }
    for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(f->LblObdValMedio[i]->text().toStdString(), " - - ") << i;
    EXPECT_TRUE(f->ShpPuntoMediaObd->isHidden());

    // The table read (as a map page's opening reads it): the ECU's values.
    ModMain::RichiestaPendente.Svuota();
    ASSERT_TRUE(MDIFrm::MappaLetta(0));
    f->AggiornaVisualizzazioni();
    f->AggiornaVisualizzazione();
    EXPECT_EQ(f->CmbPeriodAcq->currentText().toStdString(), "20");
    EXPECT_EQ(f->CmbSogliaVac->currentIndex(), 4);
    EXPECT_EQ(f->CmbSOH_RPM_ADAT->currentIndex(), 2);
    EXPECT_EQ(f->CmbTarget->currentText().toStdString(), "-4");
    for (QComboBox* c : combo) EXPECT_TRUE(c->placeholderText().isEmpty()) << c->objectName().toStdString();
    const int32_t a = TabellaBlocchi[3].Valori[48];
    EXPECT_EQ(f->LblObdValMedio[2]->text().toStdString(), "-4");
    EXPECT_EQ(f->LblObdValMedio[4]->text().toStdString(), std::to_string(a - 4));
    EXPECT_EQ(f->LblObdValMedio[0]->text().toStdString(), std::to_string(-4 - a));
    EXPECT_TRUE(Messaggi().empty());
}

namespace {

// The OBD page's interface with the working axes made from the vectors, as the shell makes them.
class InoltroObdAssi : public InoltroObd {
public:
    using InoltroObd::InoltroObd;
    bool CalcolaVettoriAssi(std::array<uint8_t, 128>& r, std::array<uint8_t, 180>& t, std::array<uint8_t, 24>& ar,
                            std::array<uint8_t, 23>& at, bool v) override {
        return ModBlck::CalcolaVettoriAssi(r, t, ar, at, v);
    }
};

} // namespace

// The threshold table's read swallowed and the vectors refused at connect:
// the OBD map window draws no threshold bars and no live cell (the live
// column stands on the rpm axis while the speed reads 0), and the rpm help
// suggests nothing; once the map page's opening has read both, the bars
// stand at the ECU's thresholds and the live cell and the help follow the
// ECU's axis.
TEST_F(PaginaObdSuLinea, FinestraMappaObdSenzaTabellaNeAsse) {
    namespace OC = ObdConversioni;
    const SupportoTest::Ripristino ripristino{ModMain::MappettaAperta, ModMain::UnitaRpm, ModMain::AsseRpmLavoro,
                                              ModMain::AsseTinjLavoro};
    ui.reset(); // one interface registered at a time
    ui = std::make_unique<InoltroObdAssi>(f.get());
    // Rpm threshold item 2, vacuum threshold item 4; breakpoints every 5 and 6 steps.
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
    ModBlck::VettoreGiri giri{};
    ModBlck::VettoreTempi tempi{};
    for (size_t i = 0; i < giri.size(); ++i) giri[i] = static_cast<uint8_t>(std::min<size_t>(i / 5, 23));
    for (size_t i = 0; i < tempi.size(); ++i) tempi[i] = static_cast<uint8_t>(std::min<size_t>(i / 6, 22));
    ASSERT_NO_FATAL_FAILURE(ScriviVettoriEcu(giri, tempi));
    std::array<uint8_t, ColonnePaginaMappa> asse{};
    std::array<uint8_t, RighePaginaMappa> asseTinj{};
    ASSERT_TRUE(ModBlck::CalcolaVettoriAssi(giri, tempi, asse, asseTinj, true));
    // Live point 14 of the rpm axis with the speed at 0.
    const std::optional<int32_t> live = OC::IndiceRpmMappaObd(0x09, 0, 14, asse.data());
    ASSERT_TRUE(live);
    const int32_t colonna = *live;
    ASSERT_GT(colonna, 0) << "the live column must differ from a zero axis's";

    ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_OBD, true, true));

    FrmMappetta m;
    m.show();
    m.Timer1->stop();
    ModMain::UnitaRpm = 64;
    for (auto [k, v] : {std::pair{37, 0x09}, std::pair{32, 0}, std::pair{50, 14}, std::pair{48, 192}})
        TabellaBlocchi[1].Valori.at(static_cast<size_t>(k)) = v;
    SupportoTest::Clic(f->CmdInfoSogliaRpm);
    ASSERT_NE(f->CalcoloVacuum(), nullptr);
    auto celleGialle = [&] {
        std::vector<std::pair<int, int>> r;
        for (int i = 1; i < m.GrdMappetta->Rows(); ++i)
            for (int j = 1; j < m.GrdMappetta->Cols(); ++j)
                if (m.GrdMappetta->CellBackColor(i, j) == 0x00FFFF) r.emplace_back(i, j);
        return r;
    };

    m.AggiornaVariabiliMappettaSatellite();
    f->CalcoloVacuum()->Timer1_Timer();
    EXPECT_TRUE(m.PIC_BarraOriz->isHidden());
    EXPECT_TRUE(m.PIC_BarraVert->isHidden());
    EXPECT_TRUE(celleGialle().empty());
    EXPECT_EQ(f->CalcoloVacuum()->LblPercVac->text().toStdString(), " --- %");

    // The window's table read goes out first; the map page's opening has the next tick.
    if (ModMain::RichiestaPendente == REQ_READ_ACQ_TABLES) MDIFrm::Timer1_Timer();
    ASSERT_EQ(ModMain::RichiestaPendente, 0);
    ASSERT_NO_FATAL_FAILURE(ApriPaginaMappa(SCHEDA_OBD));
    m.AggiornaVariabiliMappettaSatellite();
    f->CalcoloVacuum()->Timer1_Timer();
    EXPECT_FALSE(m.PIC_BarraOriz->isHidden());
    EXPECT_FALSE(m.PIC_BarraVert->isHidden());
    // The bars close row 4 and column 2 of the table.
    const QRect celle = m.GrdMappetta->geometry();
    EXPECT_EQ(m.PIC_BarraOriz->y() - celle.y(), m.GrdMappetta->frameWidth() + m.GrdMappetta->rowHeight(0) * 5 - 1);
    EXPECT_EQ(m.PIC_BarraVert->x() - celle.x(), m.GrdMappetta->frameWidth() + m.GrdMappetta->columnWidth(0) * 3 - 1);
    EXPECT_EQ(celleGialle(), (std::vector<std::pair<int, int>>{{3, colonna + 1}}));
    EXPECT_EQ(f->CalcoloVacuum()->LblPercVac->text().toStdString(), std::to_string((colonna + 1) * 512) + " Rpm");
    SupportoTest::Clic(f->CalcoloVacuum()->CmdEsc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Messaggi().empty());
}
