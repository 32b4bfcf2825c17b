// The executor, row by row, against the simulated ECU: what the ECU holds
// afterwards, the page refreshes and switches asked for, the failure texts
// shown and the emptied slot.
#include "engine/FissaggioMotore.h"

#include <filesystem>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include "engine/MDIFrmRichieste.h"
#include "engine/ModMainRegistroCambio.h"
#include "core/ModMainPercorsi.h"
#include "link/ModBlckCambioInTrame.h"
#include "support/InoltroRegistro.h"
#include "support/SupportoTest.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "support/RichiestaProva.h"
#include "support/Ripristino.h"

namespace {

class Richieste : public FissaggioMotore {
protected:
    void SetUp() override {
        FissaggioMotore::SetUp();
        Connetti();
        for (size_t n : {2u, 3u, 5u, 15u, 16u}) ASSERT_TRUE(LeggiBlocco(n)) << n;
        ModBlck::TempoBlocco = 1.0f;
        Piattaforma::Copione::Azzera();
    }
    void TearDown() override {
        ModBlck::TempoBlocco = 1.0f;
        FissaggioMotore::TearDown();
    }
    // Runs the request as the link timer would.
    void Esegui(int32_t codice) {
        ui->Azzera();
        Piattaforma::Copione::Azzera();
        ModMain::ImpostaRichiesta(codice);
        SupportoTest::EseguiRichiestaInAttesa();
    }

public:
    // Value k of block n as the simulated ECU holds it now.
    int32_t ValoreEcu(size_t n, size_t k) {
        BloccoParametri salvato = TabellaBlocchi[n];
        EXPECT_TRUE(LeggiBlocco(n));
        const int32_t v = TabellaBlocchi[n].Valori.at(k);
        TabellaBlocchi[n] = salvato;
        return v;
    }

protected:
    // The box of a change of which nothing reached the ECU, for cause `perche`.
    std::string NonScritta(int16_t perche) { return Voce(perche) + " " + Voce(1097); }
    std::vector<std::string> Testi(std::initializer_list<int16_t> voci) {
        std::vector<std::string> r;
        for (int16_t v : voci) r.push_back(Voce(v));
        return r;
    }
};

struct Riga {
    int32_t codice;
    int32_t pagina;
    std::function<void(Richieste&)> prepara;
    std::vector<std::string> aggiornamenti; // refreshes and page switches, in order
    std::vector<int16_t> voci;              // failure texts shown, in order
    std::function<void(Richieste&)> verifica;
};

TEST_F(Richieste, OgniCodiceServito) {
    const int32_t nuovoB2 = (Valore(2, 3) + 7) & 0xFF;
    const int32_t nuovoB3 = (Valore(3, 4) + 5) & 0xFF;
    const std::vector<Riga> righe = {
        {REQ_READ_BLK3, 0, [](Richieste&) { TabellaBlocchi[3].UltimaRisposta.clear(); },
         {"FrmInjSetPopUp.AggiornaSelezioni(False)"}, {},
         [](Richieste&) { EXPECT_FALSE(TabellaBlocchi[3].UltimaRisposta.empty()); }},
        {REQ_SET_LINK_PARAM_1, 0, nullptr, {}, {}, [](Richieste&) { EXPECT_EQ(ModPipe::ModoLinea, 1); }},
        {REQ_SET_LINK_PARAM_2, 0, nullptr, {}, {}, [](Richieste&) { EXPECT_EQ(ModPipe::ModoLinea, 2); }},
        {REQ_SET_LINK_PARAM_0, 0, nullptr, {}, {}, [](Richieste&) { EXPECT_EQ(ModPipe::ModoLinea, 0); }},
        {REQ_CLEAR_ECU_ERRORS, 0, nullptr, {"FrmError.VisualizzaErrori"}, {}, nullptr},
        {REQ_WRITE_BLK3, 0, [=](Richieste&) { ModBlck::ModificheBlocco3 = {ModificaPendente{nuovoB3, 4, 0}}; }, {}, {},
         [=](Richieste& t) { EXPECT_EQ(t.ValoreEcu(3, 4), nuovoB3); }},
        {REQ_WRITE_BLK2, 11, [=](Richieste&) { ModBlck::ModificheBlocco2 = {ModificaPendente{nuovoB2, 3, 0}}; },
         {"FrmError.AggiornaVisualizzazioni(True)"}, {},
         [=](Richieste& t) { EXPECT_EQ(t.ValoreEcu(2, 3), nuovoB2); }},
        {REQ_WRITE_BLK2, 24, nullptr, {"FRM_ZEBMenu.VisualizzaDatiCentralina"}, {}, nullptr},
        // The ECU record from the home page's fields: written, stored, read back, then shown.
        {REQ_WRITE_ECU_INFO, 24,
         [](Richieste&) {
             BloccoParametri r = TabellaBlocchi[5];
             r.Valori[0] = 4321;
             std::string dati;
             ModBlck::CodificaBlocco(dati, r);
             ModMain::FrameMenuCustom = ModBlck::CostruisciTrama(0x41, 0x02, CMD_WRITE_BLK5, dati);
         },
         {"FRM_ZEBMenu.VisualizzaDatiCentralina"}, {},
         [](Richieste& t) {
             EXPECT_EQ(TabellaBlocchi[5].Valori[0], 4321);
             EXPECT_EQ(t.ValoreEcu(5, 0), 4321);
         }},
        {REQ_WRITE_ECU_INFO, 0, nullptr, {}, {}, nullptr},
        {REQ_SAVE_CONFIG_FILE, 0,
         [this](Richieste&) {
             ModMain::SalvataggioRichiesto = true;
             ModMain::PercorsoSalvataggio = base.File("Data/x.qdl");
         },
         {}, {},
         [this](Richieste&) {
             EXPECT_FALSE(ModMain::SalvataggioRichiesto);
             EXPECT_TRUE(ModMain::PercorsoSalvataggio.empty());
             EXPECT_TRUE(std::filesystem::exists(base.File("Data/x.qdl")));
         }},
        {REQ_READ_ERRORS, 0, [](Richieste&) { TabellaBlocchi[4].UltimaRisposta.clear(); },
         {"FrmError.VisualizzaErrori"}, {},
         [](Richieste&) { EXPECT_FALSE(TabellaBlocchi[4].UltimaRisposta.empty()); }},
        {REQ_READ_BLK16, 0, nullptr, {"FRM_ZEBinjDir.AggiornaSelezioni"}, {}, nullptr},
        {REQ_WRITE_OPTIONS, 25, [](Richieste&) { ModMain::MatSoglieModificata[15] = 0x00; },
         {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni", "FRM_ZEBCommutazione.AggiornaSelezioni"},
         {}, nullptr},
        {REQ_SELECT_MAP2_EDITOR, 0, [](Richieste&) { ModMain::MatSoglieModificata[15] = 0x01; },
         {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni", "MDIFrm.SelezioneScheda(50)"}, {},
         [](Richieste&) { EXPECT_EQ(ModMain::MatSoglie[15], 0x01); }},
        {REQ_SELECT_MAP2_EDITOR, 0, [](Richieste&) { ModMain::MatSoglieModificata[15] = 0x00; },
         {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni", "MDIFrm.SelezioneScheda(49)"}, {}, nullptr},
        {REQ_SELECT_MAP0_EDITOR, 0, [](Richieste&) { ModMain::MatSoglieModificata[15] = 0x08; },
         {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni", "MDIFrm.SelezioneScheda(27)"}, {}, nullptr},
        {REQ_SELECT_MAP1_EDITOR, 0, [](Richieste&) { ModMain::MatSoglieModificata[15] = 0x00; },
         {"FrmObd.AzzeraRiferimenti", "FrmObd.AggiornaVisualizzazioni", "MDIFrm.SelezioneScheda(47)"}, {}, nullptr},
        {REQ_WRITE_BANK_OPTIONS, 0, nullptr, {"FrmInjSetPopUp.AggiornaSelezioni(True)"}, {}, nullptr},
        {REQ_READ_BLK10, 0, nullptr, {}, {}, nullptr},
        {REQ_RESET_HISTOGRAM, 0, nullptr, {}, {}, nullptr},
        {REQ_RESET_GAS_ACQ, 0, nullptr, {}, {}, nullptr},
        {REQ_READ_ACQ_TABLES, 0, nullptr, {}, {}, nullptr},
        {REQ_WRITE_MAP0, 0, nullptr,
         {"FrmMatrix.ColoraMatriceGradiente(0)", "FrmMatrix.CaricaMatriceInGriglia(0)",
          "FRM_ZEBCarburazione.ColoraMatriceGradiente2(0)", "FRM_ZEBCarburazione.CaricaMatriceInGriglia(0)",
          "FrmMatrix.AbilitaTasti(0)", "FRM_ZEBCarburazione.AbilitaTasti(0)"},
         {}, nullptr},
        {REQ_READ_ADAPTIVE_MAP, 48, nullptr,
         {"FRM_ZEBCarburazione.ColoraMatriceGradiente2(1)", "FRM_ZEBCarburazione.CaricaMatriceInGriglia(1)"}, {},
         nullptr},
        // The block-3 writer refreshes the page shown itself, then the row does.
        {REQ_WRITE_BLK3_BLK15, 25, nullptr,
         {"FRM_ZEBCommutazione.AggiornaSelezioni", "FRM_ZEBCommutazione.AggiornaSelezioni"}, {}, nullptr},
        {REQ_WRITE_BLK3_BLK14, 47, nullptr, {"FrmMatrix.CambiaTipoGriglia(1,47)"}, {}, nullptr},
        {REQ_WRITE_BLK15, 22, nullptr, {"FrmSeqInj.AggiornaSelezioni(True)"}, {}, nullptr},
        {REQ_WRITE_BLK16, 46, nullptr, {"FRM_ZEBinjDir.AggiornaSelezioni"}, {}, nullptr},
        {REQ_WRITE_BLK15_BLK16, 0, nullptr, {}, {}, nullptr},
        {REQ_WRITE_BLK14, 0, nullptr, {"FrmObd.AggiornaSelezioniObd", "FrmObd.Form_Resize"}, {}, nullptr},
        {REQ_WRITE_BLK12, 46, nullptr, {"FrmObd.AggiornaSelezioniObd", "FRM_ZEBinjDir.AggiornaSelezioni"}, {}, nullptr},
        {REQ_SEND_CMD_69, 0, nullptr, {}, {}, nullptr},
        {REQ_WRITE_LAMBDA_EMULATION, 0, nullptr, {"FRM_ZEBLambda.AggiornaSelezioni"}, {}, nullptr},
        // The pressure tables of the factory file that fits the ECU.
        {REQ_LOAD_GAS_PRESS_TABLE, 0, nullptr, {}, {}, nullptr},
        {REQ_LOAD_PETROL_PRESS_TABLE, 0, nullptr, {}, {}, nullptr},
        {REQ_WRITE_BLK19, 0, nullptr, {}, {}, nullptr},        // not offered by this ECU: nothing
        {REQ_READ_OBD_INFO_ERROR, 0, nullptr, {}, {}, nullptr},
        {REQ_START_OBD, 0, nullptr,
         {"FrmObd.AggiornaParametriObd", "FrmObd.AggiornaSelezioniObd", "FrmObd.AggiornaVisualizzazioneNew"}, {},
         nullptr},
        {REQ_SEND_CUSTOM_FRAME, 0, [](Richieste&) { ModMain::ComandoCustom = "4102030D4D"; }, {}, {},
         [](Richieste&) {
             EXPECT_EQ(ModMain::RispostaCustom.substr(0, 4), "4201");
             EXPECT_EQ(ModMain::RispostaCustom, ModMain::ComandoCustom);
         }},
        {REQ_MAP_DIALOG_BUSY, 0, nullptr, {}, {}, nullptr},
        {REQ_IGNORED_71, 0, nullptr, {}, {}, nullptr},
        {REQ_IGNORED_72, 0, nullptr, {}, {}, nullptr},
        {26, 0, nullptr, {}, {29}, nullptr},
        {42, 0, nullptr, {}, {29}, nullptr},
        {47, 0, nullptr, {}, {29}, nullptr},
        {50, 0, nullptr, {}, {29}, nullptr},
        {77, 0, nullptr, {}, {29}, nullptr},
        {-3, 0, nullptr, {}, {29}, nullptr},
    };
    for (const auto& r : righe) {
        SCOPED_TRACE("request " + std::to_string(r.codice) + " on page " + std::to_string(r.pagina));
        ModMain::PaginaCorrente = r.pagina;
        if (r.prepara) r.prepara(*this);
        Esegui(r.codice);
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(ui->Aggiornamenti(), r.aggiornamenti);
        std::vector<std::string> attesi;
        for (int16_t v : r.voci) attesi.push_back(Voce(v));
        EXPECT_EQ(Messaggi(), attesi);
        if (r.verifica) r.verifica(*this);
        ModMain::RiconnessioneRichiesta = 0;
    }
}

// A file to load that cannot be read (missing, a folder): refused before any
// ECU traffic, no reconnect, and one box that names the file, not the line.
TEST_F(Richieste, FileDaCaricareIlleggibileNominato) {
    std::filesystem::create_directories(base.File("Data/cartella.qdl"));
    for (const char* nome : {"Data/none.qdl", "Data/cartella.qdl"}) {
        SCOPED_TRACE(nome);
        ModMain::PercorsoCaricamento = base.File(nome);
        Esegui(REQ_LOAD_CONFIG_FILE);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(887) + "\r\n" + base.File(nome)});
        EXPECT_TRUE(ModMain::PercorsoCaricamento.empty());
        EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
        EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
    }
}

// The ECU refuses to clear its errors: the request fails with its cause and
// that nothing was written, the error page is still refreshed.
TEST_F(Richieste, CancellazioneErroriRifiutataMostraIlFallimento) {
    Manopola(11, 0xFB);
    Esegui(REQ_CLEAR_ECU_ERRORS);
    Manopola(11, 0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{NonScritta(1066)});
    EXPECT_EQ(ui->Aggiornamenti(), std::vector<std::string>{"FrmError.VisualizzaErrori"});
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
}

// A save through request 8 during which a reply came back damaged, or did not
// come at all, at every try of its read writes no file (the old one stays)
// and says so; one such reply is asked again, and the save goes on.
TEST_F(Richieste, SalvataggioConUnoScambioGuastoRifiutato) {
    struct Caso {
        const char* nome;
        uint8_t manopola;
        int32_t valore;
        bool salvato;
    } casi[] = {
        {"la prima risposta col check byte errato", 12, 1, true},
        {"nessuna risposta alla lettura della tabella dei risultati", 15, CMD_READ_TRISULT, true},
        {"ogni risposta alla prima lettura col check byte errato", 12, ModBlck::TentativiLettura, false},
        {"nessuna risposta alla prima lettura", 13, ModBlck::TentativiLettura, false},
    };
    const std::string percorso = base.File("Data/x.qdl");
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        SupportoTest::ScriviFile(percorso, "old");
        ModMain::PercorsoSalvataggio = percorso;
        Manopola(c.manopola, c.valore);
        Esegui(REQ_SAVE_CONFIG_FILE);
        EXPECT_TRUE(ModMain::PercorsoSalvataggio.empty());
        EXPECT_EQ(ModMain::UltimaRichiestaRiuscita, c.salvato);
        if (c.salvato) {
            EXPECT_TRUE(Messaggi().empty());
            EXPECT_NE(SupportoTest::LeggiFile(percorso), "old");
        } else {
            EXPECT_EQ(SupportoTest::LeggiFile(percorso), "old");
            const auto m = Messaggi();
            EXPECT_TRUE(!m.empty() && m.back() == Voce(835));
        }
    }
}

TEST_F(Richieste, PassoFallitoFermaIlCambio) {
    // The companion loses the block-3 writer's first packet (a time-out): the
    // request is one change, so the option table and block 2 are not written
    // after it (block 3 is written back as read, since its write may have
    // gone in); the failure, with its cause, is shown once after the
    // transport's own box, and the link flags are left for the next tick.
    const int32_t prima = ValoreEcu(2, 3);
    const int32_t nuovo = (Valore(2, 3) + 3) & 0xFF;
    ModBlck::ModificheBlocco2 = {ModificaPendente{nuovo, 3, 0}};
    ModMain::PaginaCorrente = 7;
    TogliRisposte();
    Manopola(2, 1);
    Esegui(REQ_WRITE_OBD_SETTINGS);
    const auto testi = Messaggi();
    ASSERT_FALSE(testi.empty());
    EXPECT_EQ(std::count(testi.begin(), testi.end(), NonScritta(1067)), 1);
    EXPECT_EQ(testi.back(), NonScritta(1067));
    EXPECT_EQ(ModMain::LineaPersa, 1);
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
    EXPECT_EQ(ValoreEcu(2, 3), prima);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].IndiceValore, -1) << "nothing staged stays";
    // The row's refresh, then every page back to what the ECU holds.
    const std::vector<std::string> aggiornamenti = ui->Aggiornamenti();
    ASSERT_GE(aggiornamenti.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(aggiornamenti.begin(), aggiornamenti.begin() + 2),
              (std::vector<std::string>{"FrmObd.AggiornaSelezioniObd", "FrmObd.AggiornaVisualizzazioni"}));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    AzzeraFlag();
}

TEST_F(Richieste, ScritturaRifiutataMostraIlFallimento) {
    // The ECU refuses block writes: each try reports the refusal and that
    // nothing was written, the ECU keeps its value and the staged change is
    // dropped, the page showing the ECU; made again once the ECU accepts, it
    // goes in.
    const int32_t prima = ValoreEcu(2, 3);
    const int32_t nuovo = (prima + 3) & 0xFF;
    Manopola(11, 0xFB);
    for (int volta = 0; volta < 2; ++volta) {
        ModBlck::ModificheBlocco2 = {ModificaPendente{nuovo, 3, 0}};
        Esegui(REQ_WRITE_BLK2);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{NonScritta(1066)});
        EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
        EXPECT_EQ(ValoreEcu(2, 3), prima);
        ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
        EXPECT_EQ(ModBlck::ModificheBlocco2[0].IndiceValore, -1) << "nothing staged stays";
        EXPECT_EQ(Valore(2, 3), prima);
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
    }
    Manopola(11, 0);
    ModBlck::ModificheBlocco2 = {ModificaPendente{nuovo, 3, 0}};
    Esegui(REQ_WRITE_BLK2);
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(ValoreEcu(2, 3), nuovo);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].IndiceValore, -1);
}

// A write the ECU refused: the pages shown are loaded again from memory once
// the slot is empty, on the slot's notice, which runs once the link tick that
// carried the request out has ended: neither inside the executor nor in a
// round of events the tick lets run after the slot emptied (a page called
// there), and no timer looks for it. Asked once, it reloads once.
TEST_F(Richieste, RifiutoRicaricaLePagineDopoIlTick) {
    QWidget pagina;
    std::vector<int32_t> ricariche; // the tick's flag at each reload
    MDIFrm::RegistraRicarica(&pagina, [&ricariche] { ricariche.push_back(MDIFrm::Timer1Attivo); });
    pagina.show();
    ModBlck::ModificheBlocco2 = {ModificaPendente{(ValoreEcu(2, 3) + 3) & 0xFF, 3, 0}};
    Manopola(11, 0xFB);
    bool rondaNelTick = false;
    ui->allaChiamata = [&rondaNelTick](const std::string& c) {
        if (c != "MDIFrm.ImpostaPuntatoreAttesa(False)" || ModMain::RichiestaPendente != 0) return;
        rondaNelTick = true;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    Piattaforma::Copione::Azzera();
    ModMain::ImpostaRichiesta(REQ_WRITE_BLK2);
    MDIFrm::Timer1_Timer();
    ui->allaChiamata = nullptr;
    // Nothing here may run events before the checks (the knob's exchange
    // with the companion does): the notice is due in the next round.
    EXPECT_EQ(Messaggi(), std::vector<std::string>{NonScritta(1066)});
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(rondaNelTick);
    EXPECT_TRUE(ricariche.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ricariche, std::vector<int32_t>{0});
    Manopola(11, 0);
    ModMain::ImpostaRichiesta(REQ_READ_BLK3);
    ModMain::RichiestaPendente.Svuota();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ricariche.size(), 1u);
}

// A step that throws after a frame of the change went out (the OBD page's
// refresh once block 3 is written, before block 14): the request ends with
// one box, and block 3 is written back as after a failed frame; the ECU and
// memory hold it as before, and the box says so.
TEST_F(Richieste, ErroreDopoUnaTramaRiportaIndietroIlCambio) {
    const int32_t prima = ValoreEcu(3, 34);
    const int32_t pagina = ModMain::PaginaCorrente;
    ModMain::PaginaCorrente = SCHEDA_OBD;
    ModBlck::ModificheBlocco3 = {ModificaPendente{(prima + 1) & 0xFF, 34, 0}};
    ModBlck::ModificheBlocco14 = {ModificaPendente{1, 2, 0}};
    ui->allaChiamata = [](const std::string& c) {
        if (c == "FrmObd.AggiornaSelezioniObd") throw std::runtime_error("page refresh");
    };
    Esegui(REQ_WRITE_BLK3_BLK14);
    ui->allaChiamata = nullptr;
    ModMain::PaginaCorrente = pagina;
    EXPECT_EQ(ValoreEcu(3, 34), prima);
    EXPECT_EQ(TabellaBlocchi[3].Valori.at(34), prima);
    EXPECT_EQ(Messaggi(), Testi({1052}));
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

// The main map's write followed by the acquisition resets, the result
// table's clear refused after the map's chunk and the gas table's reset went
// in: the chunk is put back, and the box says that the map is as before and
// that the table cleared stays cleared (the ECU holds it so).
TEST_F(Richieste, AzzeramentoDettoDoveEScritto) {
    SupportoTest::Ripristino memoria(ModMain::MappaPagina0, ModMain::PaginaEcu0, ModMain::MappaTaratura,
                                     ModBlck::DatiGrezzi1C);
    PaginaMappa ecu{};
    ASSERT_EQ(ModBlck::LeggiMappaEcu(ecu, ModMain::MatSoglie), ModPipe::EsitoTransazione::Fatta);
    ModMain::PaginaEcu0 = ecu;
    ModMain::MappaPagina0 = ecu;
    ModMain::MappaTaratura = ModMain::MatSoglie;
    CellaMappa(ModMain::MappaPagina0, 3) ^= 0x11; // a cell of the first chunk
    std::string gas, b, r, i;
    ASSERT_EQ(ModBlck::LeggiTabelleMappetta(b, gas, r, i), ModPipe::EsitoTransazione::Fatta);
    ASSERT_NE(gas.substr(6, 120), std::string(120, '\0'));
    // The chunk and the gas table's reset carried out, the result table's clear refused once.
    Manopola(11, 0xFB | 2 << 8 | 1 << 16);
    Esegui(REQ_WRITE_MAP0_RESET_ACQ);
    Manopola(11, 0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(1066) + " " + Voce(1050) + " " + Voce(1064)});
    PaginaMappa dopo{};
    TabellaSoglie soglie{};
    ASSERT_EQ(ModBlck::LeggiMappaEcu(dopo, soglie), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(dopo, ecu);
    EXPECT_EQ(ModMain::MappaPagina0, ecu);
    ASSERT_EQ(ModBlck::LeggiTabelleMappetta(b, gas, r, i), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(gas.substr(6, 120), std::string(120, '\0'));
}

// The injector selection whose handshake the ECU took (block 3's states and
// data) and whose bank table it then refused: block 3 is no data to write
// back, so the change is told as left in part, with block 3 and the table as
// the ECU now holds them in memory, for the page to show.
TEST_F(Richieste, SelezioneTagliataAllaTabellaDettaInParte) {
    SupportoTest::Ripristino memoria(ModBlck::CambioConfigIniettori);
    ASSERT_EQ(ValoreEcu(2, 1), 0) << "on petrol: the selection writes block 3 once";
    const TabellaSoglie tabellaEcu = [] {
        PaginaMappa p{};
        TabellaSoglie t{};
        EXPECT_EQ(ModBlck::LeggiMappaEcu(p, t), ModPipe::EsitoTransazione::Fatta);
        return t;
    }();
    ModMain::MatSoglie = tabellaEcu;
    ModMain::MatSoglie[14] = 0x0F;
    // Injector 2 switched the other way: off (0) when on (1), on when off.
    const int32_t statoPrima = ValoreEcu(3, 16 - 2);
    ASSERT_TRUE(statoPrima == 0 || statoPrima == 1) << statoPrima;
    const int32_t statoNuovo = 1 - statoPrima;
    ModBlck::CambioConfigIniettori = {1, 2, static_cast<int16_t>(statoNuovo == 1 ? 3 : 0)};
    Manopola(11, 0xFB | 1 << 8 | 1 << 16);
    Esegui(REQ_SET_INJECTORS);
    Manopola(11, 0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(1066) + " " + Voce(1053)});
    EXPECT_EQ(ValoreEcu(3, 16 - 2), statoNuovo);
    EXPECT_EQ(TabellaBlocchi[3].Valori.at(16 - 2), statoNuovo);
    EXPECT_EQ(ModMain::MatSoglie, tabellaEcu);
    EXPECT_TRUE(ui->Chiamato("FrmInjSetPopUp.AggiornaSelezioni(True)"));
}

// Requests run while another operation holds the line: every transaction they
// begin is refused unsent. The axes write, a block write and a map write whose
// map must be read first each say so in their own box (never the time-out's
// text, a failed exchange's or a map not read), nothing reaches the ECU, and
// the change waits to be asked again.
TEST_F(Richieste, LineaOccupataDettaComeTale) {
    // Axes that pass the conversion, so that the write is tried.
    struct AssiValidi : RegistratoreInterfaccia {
        bool CalcolaVettoriAssi(std::array<uint8_t, 128>&, std::array<uint8_t, 180>&, std::array<uint8_t, 24>&,
                                std::array<uint8_t, 23>&, bool) override {
            return true;
        }
    };
    ui.reset();
    ui = std::make_unique<AssiValidi>();
    ui->testoChiudiObd = Voce(34);
    ModBlck::VettoreGiri ecuRpm{};
    ModBlck::VettoreTempi ecuTinj{};
    ASSERT_EQ(ModBlck::LeggiScriviVettori(ecuRpm, ecuTinj, 0), ModPipe::EsitoTransazione::Fatta);
    const int32_t prima = ValoreEcu(2, 3);
    const int32_t nuovo = (prima + 3) & 0xFF;
    SupportoTest::Ripristino nonLette(ModMain::NonLette);
    PaginaMappa adattativa{};
    ASSERT_EQ(ModBlck::LeggiMappaAdat(adattativa), ModPipe::EsitoTransazione::Fatta);
    // The adaptive map's write first reads the map this connection did not read.
    for (const int32_t codice : {REQ_WRITE_MAP_AXES, REQ_WRITE_BLK2, REQ_WRITE_MAP1}) {
        SCOPED_TRACE(codice);
        for (size_t i = 0; i < ModBlck::VettoreRpm.size(); ++i) ModBlck::VettoreRpm[i] = static_cast<uint8_t>(ecuRpm[i] ^ 1);
        ModBlck::VettoreTinj = ecuTinj;
        ModBlck::ModificheBlocco2 = {ModificaPendente{nuovo, 3, 0}};
        ModMain::NonLette.Mappa[1] = true;
        ConLineaOccupata([&] { Esegui(codice); });
        EXPECT_EQ(Messaggi(), Testi({ModMain::VoceLineaOccupata}));
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        ModBlck::VettoreGiri rpm{};
        ModBlck::VettoreTempi tinj{};
        ASSERT_EQ(ModBlck::LeggiScriviVettori(rpm, tinj, 0), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(rpm, ecuRpm);
        EXPECT_EQ(ValoreEcu(2, 3), prima);
        PaginaMappa mappa{};
        ASSERT_EQ(ModBlck::LeggiMappaAdat(mappa), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(mappa, adattativa);
    }
    ASSERT_EQ(ModBlck::ModificheBlocco2.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco2[0].Valore, nuovo);
}

TEST_F(Richieste, SondaLambdaSpegneLEmulazioneSoloSeServe) {
    struct Caso {
        int32_t bit, sonda;
        bool scritto;
    };
    for (const Caso c : {Caso{0x10, 0, true}, Caso{0x10, 1, false}, Caso{0x00, 0, false}}) {
        TabellaBlocchi[2].Valori[2] = (TabellaBlocchi[2].Valori[2] & ~0x10) | c.bit;
        ASSERT_EQ(ScriviBlocco(2, CMD_WRITE_BLK2), 0);
        ModBlck::ModificheBlocco3 = {ModificaPendente{c.sonda, 38, 0}};
        Esegui(REQ_WRITE_LAMBDA_PROBE);
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(ValoreEcu(2, 2) & 0x10, c.scritto ? 0 : c.bit) << c.bit << " " << c.sonda;
        EXPECT_EQ(ui->Aggiornamenti(), (std::vector<std::string>{"FRM_ZEBLambda.AggiornaSelezioni"}));
    }
}

TEST_F(Richieste, AssiNonCrescentiNonVengonoScritti) {
    // The axis check refuses (its own message is its business): nothing is
    // sent, the ECU keeps its vectors, the six grids still reload their axes.
    ModBlck::VettoreGiri ecuRpm{};
    ModBlck::VettoreTempi ecuTinj{};
    ASSERT_EQ(ModBlck::LeggiScriviVettori(ecuRpm, ecuTinj, 0), ModPipe::EsitoTransazione::Fatta);
    ModBlck::VettoreRpm.fill(0x5A);
    ModBlck::VettoreTinj.fill(0xA5);
    Esegui(REQ_WRITE_MAP_AXES);
    ModBlck::VettoreGiri dopoRpm{};
    ModBlck::VettoreTempi dopoTinj{};
    ASSERT_EQ(ModBlck::LeggiScriviVettori(dopoRpm, dopoTinj, 0), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(dopoRpm, ecuRpm);
    EXPECT_EQ(dopoTinj, ecuTinj);
    EXPECT_EQ(ModBlck::VettoreRpm[0], 0x5A);
    EXPECT_EQ(ui->Aggiornamenti(),
              (std::vector<std::string>{"FrmMatrix.CaricaAssiInMatrice(0)", "FRM_ZEBCarburazione.CaricaAssiInMatrice(0)",
                                        "FrmMatrix.CaricaAssiInMatrice(1)", "FRM_ZEBCarburazione.CaricaAssiInMatrice(1)",
                                        "FrmMatrix.CaricaAssiInMatrice(2)", "FRM_ZEBCarburazione.CaricaAssiInMatrice(2)"}));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(Richieste, ErroreInUnPassoAvvisaUnaVoltaESvuota) {
    // A page member failing at run time: the remaining steps are skipped, the
    // user sees the failure text once, the slot is emptied.
    ui->lanciaSu = "FrmError.VisualizzaErrori";
    Esegui(REQ_READ_ERRORS);
    EXPECT_EQ(Messaggi(), Testi({29}));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // An error before any traffic leaves the staged list for the user to retry.
    ui->lanciaSu.clear();
    ModBlck::ModificheBlocco3 = {ModificaPendente{1, 4, 0}};
    auto tabella = TabellaBlocchi;
    TabellaBlocchi.resize(3);
    Esegui(REQ_READ_BLK3);
    TabellaBlocchi = tabella;
    EXPECT_EQ(Messaggi(), Testi({29}));
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(ModBlck::ModificheBlocco3[0].IndiceValore, 4);
}

// Block 3 takes only a reply to its own read: one the ECU left unanswered
// leaves the block as it was.
TEST_F(Richieste, Blocco3SenzaRispostaRestaComEra) {
    const BloccoParametri prima = TabellaBlocchi[3];
    ASSERT_FALSE(prima.UltimaRisposta.empty());
    Manopola(13, 1); // the next ECU frame goes unanswered
    Esegui(REQ_READ_BLK3);
    EXPECT_EQ(TabellaBlocchi[3].UltimaRisposta, prima.UltimaRisposta);
    EXPECT_EQ(TabellaBlocchi[3].Valori, prima.Valori);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(Richieste, AcquisizioneConcatenaLaScritturaDelBlocco15) {
    ModMain::PaginaCorrente = 22;
    ModMain::RichiediOperazione(REQ_ACQUIRE_INJ_SEQUENCE, false);
    MDIFrm::Timer1_Timer();
    if (Messaggi().empty()) {
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK15);
        EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        MDIFrm::Timer1_Timer();
        EXPECT_TRUE(ui->Chiamato("FrmSeqInj.AggiornaSelezioni(True)"));
    } else {
        // The acquisition failed: its text once, and nothing chained.
        EXPECT_EQ(Messaggi(), Testi({29}));
    }
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

} // namespace

namespace {

TEST_F(Richieste, SequenzaApplicataSenzaBitDopoUnaScritturaFallita) {
    // Block 16 carries the wizard's progress bit: after a failed block-12
    // write it is not written, and the request reports the failure; nothing
    // of it stays staged, and made again it goes in.
    ASSERT_TRUE(LeggiBlocco(12));
    const int32_t prima = ValoreEcu(16, 26);
    const auto prepara = [] {
        ModBlck::ModificheBlocco16 = {ModificaPendente{2, 26, 2}};
        ModBlck::ModificheBlocco12.clear();
        for (int32_t i = 0; i < 24; ++i) ModBlck::ModificheBlocco12.push_back(ModificaPendente{90, 60 + i, 0});
    };
    prepara();
    Manopola(13, 1); // the block-15 read goes unanswered
    Esegui(REQ_APPLY_SEQUENCE_ANTICIPATED);
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(ValoreEcu(16, 26), prima);
    AzzeraFlag();
    prepara();
    Esegui(REQ_APPLY_SEQUENCE_ANTICIPATED);
    EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(ValoreEcu(16, 26) & 2, 2);
    EXPECT_EQ(ValoreEcu(12, 83), 90);
}

} // namespace

namespace {

// The row's end commits a change's record before the read that checks its
// last frame: the option table's write, whose check read the ECU refuses,
// shows its box with the record on the disk committed, so that a cut while
// the read or the box stands finds the change whole.
TEST_F(Richieste, LaFineDellaRigaCompletaIlRegistro) {
    SupportoTest::CartellaBase base;
    const SupportoTest::Ripristino percorso(ModMain::PercorsoCambioInCorso, ModMain::MatSoglieModificata);
    ModMain::PercorsoCambioInCorso = base.File("Tune/Cambio");
    std::filesystem::create_directories(base.File("Tune"));
    // The record as the program keeps it; every read refused once the frame is guarded.
    struct Registro : SupportoTest::InoltroRegistro {
        std::function<void()> rifiutaLetture;
        bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
            const bool guardata = InoltroRegistro::PrimaDellaTrama(c, t);
            rifiutaLetture();
            return guardata;
        }
    } registro;
    registro.rifiutaLetture = [this] { Manopola(21, 100); };
    ModBlck::ImpostaOsservatoreCambio(&registro);
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    ModMain::MatSoglieModificata[3] ^= 0x01;
    // Whether the record on the disk is committed while the box stands.
    std::vector<std::optional<bool>> confermato;
    ui->Azzera();
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        std::optional<bool> s;
        for (const ModMain::CambioRegistrato& c :
             SupportoTest::CambiAperti(SupportoTest::RegistriSulDisco(base.File("Tune"))))
            if (!c.trame.empty()) s = c.confermato;
        confermato.push_back(s);
    });
    ModMain::ImpostaRichiesta(REQ_WRITE_OPTIONS);
    SupportoTest::EseguiRichiestaInAttesa();
    Manopola(21, 0);
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(1071) + " " + Voce(1065)});
    EXPECT_EQ(confermato, std::vector<std::optional<bool>>{true});
    EXPECT_EQ(SupportoTest::RegistriSulDisco(base.File("Tune")), (std::map<std::string, std::string>{}))
        << "the record goes with the change";
}

} // namespace
