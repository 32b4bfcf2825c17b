// The block writers over a serial line, to the standalone simulated ECU behind
// a relay that can serve an old reply again in place of the ECU's own or alter
// a check read's data, an ECU that keeps a value of its own, and a whole
// workshop session of edits carried out by the link timer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>
#include <memory>

#include "companion/ClienteSuRelay.h"
#include "core/Conversioni.h"
#include "core/ModMainCaricatori.h"
#include "engine/FissaggioLinea.h"
#include "engine/MDIFrmScritture.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModEmula.h"
#include "link/ModMappeDati.h"
#include "support/Ripristino.h"

class ScrittureSuLinea : public ClienteSuRelay {
protected:
    // The relay on the line, or nullptr when the line could not be set up.
    // The ECU wait is three times the line's measured one: no reply here is
    // lost, and one ends its exchange as soon as it is whole.
    // `scenario`: what the ECU plays (Key=Value lines).
    RelayCorrotto* ApriLinea(const std::vector<std::string>& scenario = {}) {
        ModBlck::AttesaPipe = Attesa;
        RelayCorrotto* relay = ClienteSuRelay::ApriLinea(0, 115200, scenario);
        if (relay) AttesaEcu(3 * attesaLinea);
        return relay;
    }
    // Value k of block n as the ECU holds it now.
    int32_t ValoreEcu(size_t n, size_t k) {
        BloccoParametri b = TabellaBlocchi[n];
        EXPECT_EQ(ModBlck::LeggiBloccoEcu(n, b, false), ModPipe::EsitoTransazione::Fatta);
        return b.Valori[k];
    }

    const SupportoTest::Ripristino ripristino_{ModBlck::AttesaPipe, ModBlck::ModificheBlocco3, ModBlck::TempoBlocco};

};

// An edit is written (block 3: the overlap), but its read-back, that read
// asked again and the next edit's read are answered with an older reply of
// the block. Twice alike, the read-back is what memory takes (the ECU's
// answer), and the next edit (block 3: the delay between injectors) is built
// on a read the line is in step for, so the first value the ECU holds is not
// written back to its old one.
// The same for each value the user chooses beside those the ECU keeps up
// itself: the service interval (only its bit 15 is the ECU's), the values of
// block 2 no one but the tool changes, an injector switched off (a state 3
// brought back for the 0 written is the old state, not the ECU's report).
TEST_F(ScrittureSuLinea, RispostaVecchiaNonAnnullaLaScritturaPrecedente) {
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    const SupportoTest::Ripristino ripristino(ModBlck::ModificheBlocco2, ModBlck::ModificheBlocco11,
                                              ModBlck::ModificheBlocco14, ModBlck::ModificheBlocco16);
    struct Caso {
        ModBlck::EsitoPasso (*scrivi)();
        ListaModifiche* lista;
        size_t blocco;
        uint8_t lettura, scrittura;
        size_t primo, secondo;
        // The first value as the ECU holds it at the start, then as written.
        int32_t prima = 0, scritto = 0x14;
    } const casi[] = {
        {&MDIFrm::ScriviBlocco3, &ModBlck::ModificheBlocco3, 3, 0x0E, CMD_WRITE_BLK3, 5, 41},
        {&ModEmula::ScriviEmulazione, &ModBlck::ModificheBlocco11, 11, 0x41, CMD_WRITE_BLK11, 65, 66},
        // Blocks with values the ECU moves itself between two reads.
        {&MDIFrm::ScriviBlocco16, &ModBlck::ModificheBlocco16, 16, 0x74, CMD_WRITE_BLK16, 24, 25},
        {&MDIFrm::ScriviBlocco14, &ModBlck::ModificheBlocco14, 14, 0x62, CMD_WRITE_BLK14, 7, 2},
        {&MDIFrm::ScriviBlocco2, &ModBlck::ModificheBlocco2, 2, 0x0D, CMD_WRITE_BLK2, 9, 8, 750, 1000},
        {&MDIFrm::ScriviBlocco2, &ModBlck::ModificheBlocco2, 2, 0x0D, CMD_WRITE_BLK2, 8, 5},
        {&MDIFrm::ScriviBlocco2, &ModBlck::ModificheBlocco2, 2, 0x0D, CMD_WRITE_BLK2, 5, 9},
        {&MDIFrm::ScriviBlocco3, &ModBlck::ModificheBlocco3, 3, 0x0E, CMD_WRITE_BLK3, 13, 41, 3, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << "block " << c.blocco << " value " << c.primo);
        // The ECU starts with its own first value, and the relay sees that reply.
        ASSERT_TRUE(LeggiBlocco(c.blocco));
        TabellaBlocchi[c.blocco].Valori[c.primo] = c.prima;
        ASSERT_EQ(ScriviBlocco(c.blocco, c.scrittura), 0);
        ASSERT_TRUE(LeggiBlocco(c.blocco));
        ASSERT_EQ(TabellaBlocchi[c.blocco].Valori[c.primo], c.prima);
        const std::string vecchia = TabellaBlocchi[c.blocco].UltimaRisposta;

        // The first write's own read passes; its read-back, asked twice, and the next read get the old reply.
        relay->RipetiVecchia(c.lettura, 1, 3);
        *c.lista = {{c.scritto, static_cast<int32_t>(c.primo), 0}};
        EXPECT_TRUE(c.scrivi());
        ASSERT_EQ(c.lista->size(), 1u);
        EXPECT_EQ((*c.lista)[0].IndiceValore, -1);
        EXPECT_EQ(TabellaBlocchi[c.blocco].UltimaRisposta, vecchia);

        *c.lista = {{150, static_cast<int32_t>(c.secondo), 0}};
        EXPECT_TRUE(c.scrivi());
        EXPECT_EQ(ValoreEcu(c.blocco, c.primo), c.scritto);
        EXPECT_EQ(ValoreEcu(c.blocco, c.secondo), 150);
        EXPECT_EQ(TabellaBlocchi[c.blocco].Valori[c.primo], c.scritto);
        EXPECT_EQ(TabellaBlocchi[c.blocco].Valori[c.secondo], 150);
    }
}

// Block 2 read with block 3's whole read frame (a SetCom.ini the connect
// refuses): block 3's reply is never taken for block 2's, so a change of one
// of block 2's settings writes nothing, and the ECU keeps its block 2.
TEST_F(ScrittureSuLinea, LaRispostaDiUnAltroBloccoNonEntraNelBlocco) {
    using ModPipe::EsitoTransazione;
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    const SupportoTest::Ripristino ripristino(ModBlck::ModificheBlocco2, TabellaBlocchi);
    ASSERT_TRUE(LeggiBlocco(2));
    const BloccoParametri prima = TabellaBlocchi[2];
    TabellaBlocchi[2].TramaRichiesta = TabellaBlocchi[3].TramaRichiesta;

    BloccoParametri letto = TabellaBlocchi[2];
    EXPECT_EQ(ModBlck::LeggiBloccoEcu(2, letto, true), EsitoTransazione::SenzaRisposta);
    EXPECT_EQ(letto.UltimaRisposta, prima.UltimaRisposta);
    EXPECT_EQ(letto.Valori, prima.Valori);
    // The service interval one step along.
    ModBlck::ModificheBlocco2 = {{prima.Valori[9] ^ 1, 9, 0}};
    EXPECT_FALSE(MDIFrm::ScriviBlocco2());
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK2), 0);
    TabellaBlocchi[2].TramaRichiesta = prima.TramaRichiesta;
    BloccoParametri dopo = prima;
    ASSERT_EQ(ModBlck::LeggiBloccoEcu(2, dopo, false), EsitoTransazione::Fatta);
    EXPECT_EQ(dopo.Valori, prima.Valori);
}

// A block written, every try of the read that checks it unanswered: the
// write stands as the ECU took it, the change is told as written and not
// read back, and memory holds what was written, its last reply too, so that
// the page and what a later change records as overwritten agree with it.
TEST_F(ScrittureSuLinea, VerificaPersaLasciaLaMemoriaComeScritta) {
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    ASSERT_TRUE(LeggiBlocco(3));
    const int32_t primo = TabellaBlocchi[3].Valori[5];
    const std::string vecchia = TabellaBlocchi[3].UltimaRisposta;
    // The write's own read once (the line in step), then every check read lost.
    ModBlck::LineaInPasso = true;
    for (int n = 0; n < ModBlck::TentativiLettura; ++n) relay->MutoUnaVolta(0x0E, 1);
    ModBlck::ModificheBlocco3 = {{primo ^ 1, 5, 0}};
    {
        ModBlck::CambioInTrame cambio;
        EXPECT_TRUE(MDIFrm::ScriviBlocco3());
        EXPECT_EQ(cambio.Esito(), ModBlck::EsitoCambio::ScrittoNonRiletto);
        EXPECT_EQ(cambio.CausaVerifica().Perche(), ModBlck::EsitoPasso::SenzaRisposta);
    }
    EXPECT_EQ(TabellaBlocchi[3].Valori[5], primo ^ 1);
    EXPECT_NE(TabellaBlocchi[3].UltimaRisposta, vecchia);
    BloccoParametri dallaRisposta = TabellaBlocchi[3];
    ModBlck::DecodificaBlocco(TabellaBlocchi[3].UltimaRisposta, dallaRisposta);
    EXPECT_EQ(dallaRisposta.Valori, TabellaBlocchi[3].Valori);
    EXPECT_EQ(ValoreEcu(3, 5), primo ^ 1);
}

// The ignition coils (block 3 value 0) written as 2, the ECU keeping 4 (a
// bound of its own): the read that checks the write runs right after it, so
// the rpm factor the writer then works out is the coils' the ECU holds, and
// the rpm shown from the ECU's period are the engine's, not half of them.
TEST_F(ScrittureSuLinea, BobineTenuteDallaCentralinaDannoIGiri) {
    using ModPipe::EsitoTransazione;
    ASSERT_NE(ApriLinea({"Minimo=3,0,4"}), nullptr);
    const SupportoTest::Ripristino ripristino{ModMain::BloccoAppoggio};
    ASSERT_TRUE(LeggiBlocco(3));
    ASSERT_EQ(TabellaBlocchi[3].Valori[0], 4);
    const int32_t cilindri = TabellaBlocchi[3].Valori[1];
    ModBlck::ModificheBlocco3 = {{2, 0, 0}};
    {
        ModBlck::CambioInTrame cambio;
        EXPECT_TRUE(MDIFrm::ScriviBlocco3());
        EXPECT_EQ(cambio.NonTenute().size(), 1u);
    }
    EXPECT_EQ(ValoreEcu(3, 0), 4);
    EXPECT_EQ(TabellaBlocchi[3].Valori[0], 4);
    const float fattore = ModBlck::CalcolaFattoreGiriTempo(cilindri, 4);
    EXPECT_EQ(ModBlck::TempoBlocco, fattore);
    // A live reply as the polling shows it: its period taken with that factor.
    BloccoParametri live = TabellaBlocchi[1];
    ASSERT_EQ(ModBlck::LeggiBloccoEcu(1, live, true), EsitoTransazione::Fatta);
    const int32_t periodo = live.Valori.at(32);
    ASSERT_TRUE(periodo > 0 && (live.Valori.at(37) & 1)) << "the engine is not running";
    ModBlck::PassoDatiLive(live);
    EXPECT_EQ(live.Valori[32], static_cast<int32_t>(Conv::ArrotondaPari(fattore)) / periodo);
}

// A read that checks a write answered with one data byte flipped, its check
// byte made good (the relay). Once, the read is asked again and memory takes
// the truth; twice alike, memory takes what the ECU answered. Either way the
// step is done and nothing is written back: the ECU keeps what was written.
// The threshold table; a map chunk outside a change, as the calibration
// writes; the injector selection's block 3, the state the ECU reports its
// own; the axes' vectors, which read back what they wrote.
TEST_F(ScrittureSuLinea, LetturaDiVerificaCredutaDueVolte) {
    using ModBlck::EsitoPasso;
    using ModPipe::EsitoTransazione;
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    const SupportoTest::Ripristino ripristino(ModMain::MappaPagina0, ModMain::PaginaEcu0, ModMain::MatSoglie,
                                              ModMain::MatSoglieModificata, ModMain::MappaTaratura, ModMain::NonLette,
                                              ModBlck::CambioConfigIniettori, ModBlck::VettoreRpm,
                                              ModBlck::VettoreTinj, ModBlck::VettoreRpmEcu, ModBlck::VettoreTinjEcu);
    auto testo = [](const auto& a) { return std::string(a.begin(), a.end()); };
    // The main map and the table as the ECU holds them, and memory made so.
    PaginaMappa mappa{};
    TabellaSoglie soglie{};
    auto ecuMappa = [&] {
        EXPECT_EQ(ModBlck::LeggiMappaEcu(mappa, soglie), EsitoTransazione::Fatta);
        ModMain::MappaPagina0 = ModMain::PaginaEcu0 = mappa;
        ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = soglie;
    };
    auto ecuVettori = [&] {
        ModBlck::VettoreGiri rpm{};
        ModBlck::VettoreTempi tinj{};
        EXPECT_EQ(ModBlck::LeggiScriviVettori(rpm, tinj, 0), EsitoTransazione::Fatta);
        return testo(rpm) + testo(tinj);
    };
    // Injector 0 (block-3 value 16) on, to be switched off: one block-3 frame,
    // no state for the ECU to move on.
    const size_t statoIniettore = static_cast<size_t>(TabellaBlocchi.at(3).Offset.at(16) - 6);
    struct Caso {
        const char* nome;
        uint8_t lettura, scrittura;
        size_t byte;
        // Memory as the ECU holds it, and the edit made.
        std::function<void()> prepara;
        std::function<EsitoPasso()> scrivi;
        // Each copy memory keeps of the part, and the part as the ECU holds
        // it (read after memory's), laid out alike, the flipped byte at `posizione`.
        std::function<std::vector<std::string>()> memoria;
        std::function<std::string()> ecu;
        size_t posizione;
    } const casi[] = {
        {"threshold table", CMD_READ_SOGLIE, CMD_WRITE_SOGLIE, 2,
         [&] {
             ecuMappa();
             ModMain::MatSoglieModificata[3] ^= 0x10;
         },
         [] { return ModBlck::ScriviTabellaSoglie(ModMain::MatSoglieModificata, ModMain::MatSoglie); },
         [&] { return std::vector{testo(ModMain::MatSoglie), testo(ModMain::MatSoglieModificata)}; },
         [&] {
             ecuMappa();
             return testo(soglie);
         },
         2},
        {"map chunk outside a change", CMD_READ_MAP, CMD_WRITE_MAP, 7,
         [&] {
             ecuMappa();
             CellaMappa(ModMain::MappaPagina0, 250) ^= 0x04;
         },
         [] {
             return ModBlck::ScriviMappaEcu(ModMain::MappaPagina0, ModMain::PaginaEcu0, ModMain::MatSoglie,
                                            ModMain::MappaTaratura, 0);
         },
         [&] { return std::vector{ModBlck::ImmagineMappa(ModMain::MappaPagina0), ModBlck::ImmagineMappa(ModMain::PaginaEcu0)}; },
         [&] {
             ecuMappa();
             return ModBlck::ImmagineMappa(mappa);
         },
         220 + 7},
        {"injector selection", CMD_READ_BLK3, CMD_WRITE_BLK3, statoIniettore,
         [&] {
             ASSERT_TRUE(LeggiBlocco(3));
             TabellaBlocchi[3].Valori[16] = 3;
             ASSERT_EQ(ScriviBlocco(3, CMD_WRITE_BLK3), 0);
             TabellaBlocchi.at(1).Valori.at(37) = 0;
             ModBlck::CambioConfigIniettori = {1, 0, 0};
         },
         [] { return ModBlck::ScriviSelezioneCilindri(); },
         [] {
             const std::string& r = TabellaBlocchi[3].UltimaRisposta;
             return std::vector{r.substr(0, r.size() - 1)};
         },
         [] {
             BloccoParametri b = TabellaBlocchi[3];
             EXPECT_EQ(ModBlck::LeggiBloccoEcu(3, b, true), EsitoTransazione::Fatta);
             return b.UltimaRisposta.substr(0, b.UltimaRisposta.size() - 1);
         },
         statoIniettore + 5},
        {"axes", CMD_READ_VET_RPM, CMD_WRITE_VET_RPM, 3,
         [&] {
             const std::string v = ecuVettori();
             std::copy(v.begin(), v.begin() + 128, ModBlck::VettoreRpmEcu.begin());
             std::copy(v.begin() + 128, v.end(), ModBlck::VettoreTinjEcu.begin());
             ModBlck::VettoreRpm = ModBlck::VettoreRpmEcu;
             ModBlck::VettoreTinj = ModBlck::VettoreTinjEcu;
             ModBlck::VettoreRpm[3] ^= 0x02;
             ModBlck::VettoreTinj[100] ^= 0x02;
         },
         [] {
             return EsitoPasso::Di(ModBlck::LeggiScriviVettori(ModBlck::VettoreRpm, ModBlck::VettoreTinj, -1));
         },
         [&] {
             return std::vector{testo(ModBlck::VettoreRpm) + testo(ModBlck::VettoreTinj),
                                testo(ModBlck::VettoreRpmEcu) + testo(ModBlck::VettoreTinjEcu)};
         },
         ecuVettori, 3},
    };
    for (const auto& c : casi) {
        for (const auto& maschere : {std::vector<uint8_t>{0x01}, std::vector<uint8_t>{0x01, 0x01}}) {
            SCOPED_TRACE(testing::Message() << c.nome << ", altered " << maschere.size() << " times");
            ASSERT_NO_FATAL_FAILURE(c.prepara());
            relay->AlteraDopo(c.lettura, c.scrittura, 0, c.byte, maschere);
            EXPECT_EQ(c.scrivi(), EsitoPasso::Fatto);
            const std::vector<std::string> memoria = c.memoria();
            // The ECU keeps what was written; every copy memory keeps of the
            // part holds it, but where two replies alike said otherwise.
            std::string atteso = c.ecu();
            ASSERT_GT(atteso.size(), c.posizione);
            if (maschere.size() == 2) atteso[c.posizione] ^= 0x01;
            for (const std::string& copia : memoria) EXPECT_EQ(copia, atteso);
        }
    }
}

// A workshop session on a serial line, as the pages stage their edits and the
// link timer carries them out between its polling cycles: the engine runs,
// OBD is on with a car behind it, and the ECU keeps its own values moving
// (block 12's live values, block 16's counter, the count behind block 14's
// adaptation hours). No edit fails, and the ECU ends up holding every value
// written.
namespace {

class SessioneSuLinea : public FissaggioLinea {
protected:
    // The line's wait three times the measured one, as for the block writers
    // above: no reply is taken away here, and a stall of the machine past the
    // wait would fail an edit for want of a reply, not for what it checks.
    void SetUp() override {
        FissaggioConnessione::SetUp();
        multiploAttesaLinea = 3;
        AvviaSuLinea();
    }
    // A block of the ECU changed through the line before the tool connects:
    // contents of this test's own.
    void Semina(size_t n, uint8_t comando, const std::vector<std::pair<size_t, int32_t>>& valori) {
        ASSERT_TRUE(LeggiBlocco(n));
        for (const auto& [k, v] : valori) TabellaBlocchi[n].Valori.at(k) = v;
        ASSERT_EQ(ScriviBlocco(n, comando), 0);
    }
    void Collega() {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x00')), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(ModPipe::StatoRisposta, 1);
        // OBD on, the car's ECU chosen by an earlier OBD start; the ECU's own
        // count behind the adaptation hours, its counter of block 16.
        ASSERT_NO_FATAL_FAILURE(Semina(2, CMD_WRITE_BLK2, {{2, 0x0C}}));
        ASSERT_NO_FATAL_FAILURE(Semina(12, CMD_WRITE_BLK12, {{1, 6}, {18, 3}, {19, 6}, {21, 8}}));
        ASSERT_NO_FATAL_FAILURE(Semina(14, CMD_WRITE_BLK14, {{3, 40}, {4, 17}}));
        ASSERT_NO_FATAL_FAILURE(Semina(16, CMD_WRITE_BLK16, {{8, 321}, {24, 3}}));
        ModMain::StatoConnessione = STATO_RICERCA;
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // The link timer's ticks until the request posted is carried out, then a
    // few polling cycles; true when every step of it succeeded.
    bool Esegui(int32_t codice) {
        ModMain::RichiediOperazione(codice, true);
        for (int tick = 0; tick < 10 && ModMain::RichiestaPendente != 0; ++tick) MDIFrm::Timer1_Timer();
        const bool riuscita = ModMain::RichiestaPendente == 0 && ModMain::UltimaRichiestaRiuscita;
        for (int tick = 0; tick < 7; ++tick) MDIFrm::Timer1_Timer();
        return riuscita;
    }
};

} // namespace

TEST_F(SessioneSuLinea, TrentaModificheSenzaScrittureFallite) {
    ASSERT_NO_FATAL_FAILURE(Collega());
    const SupportoTest::Ripristino ripristino(ModBlck::ModificheBlocco11);
    struct Atteso {
        size_t blocco, indice;
        int32_t valore;
    };
    struct Modifica {
        const char* nome;
        int32_t pagina, richiesta;
        ListaModifiche* lista;
        ListaModifiche voci;
        std::vector<Atteso> attesi;
    };
    auto& b2 = ModBlck::ModificheBlocco2;
    auto& b3 = ModBlck::ModificheBlocco3;
    auto& b11 = ModBlck::ModificheBlocco11;
    auto& b12 = ModBlck::ModificheBlocco12;
    auto& b14 = ModBlck::ModificheBlocco14;
    auto& b15 = ModBlck::ModificheBlocco15;
    auto& b16 = ModBlck::ModificheBlocco16;
    const Modifica sessione[] = {
        {"overlap", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK3, &b3, {{150, 5, 0}}, {{3, 5, 150}}},
        {"delay between injectors", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK3, &b3, {{80, 41, 0}}, {{3, 41, 80}}},
        {"deceleration hysteresis", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK3, &b3, {{250, 34, 0}}, {{3, 34, 250}}},
        {"warm-up time", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK3, &b3, {{30, 43, 0}}, {{3, 43, 30}}},
        {"switchover rpm cycles", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK16, &b16, {{6, 24, 0}}, {{16, 24, 6}}},
        {"rpm-signal sensitivity", SCHEDA_COMMUTAZIONE, REQ_WRITE_BLK15, &b15, {{37, 87, 0}}, {{15, 87, 37}}},
        {"gas dead time", SCHEDA_GESTIONE, REQ_WRITE_BLK15, &b15, {{640, 0, 0}}, {{15, 0, 640}}},
        {"maximum duty", SCHEDA_GESTIONE, REQ_WRITE_BLK15, &b15, {{4800, 1, 0}, {1, 5, 0x01}}, {{15, 1, 4800}}},
        {"maximum-power hysteresis", SCHEDA_GESTIONE, REQ_WRITE_BLK15, &b15, {{300, 75, 0}}, {{15, 75, 300}}},
        {"de-contribution factor", SCHEDA_GESTIONE, REQ_WRITE_BLK16, &b16, {{12, 7, 0}}, {{16, 7, 12}}},
        {"pressure reference exit", SCHEDA_GESTIONE, REQ_WRITE_BLK16, &b16, {{420, 12, 0}}, {{16, 12, 420}}},
        {"end-of-gas pressure", SCHEDA_SENSORI, REQ_WRITE_BLK3, &b3, {{800, 39, 0}}, {{3, 39, 800}}},
        {"end-of-gas time", SCHEDA_SENSORI, REQ_WRITE_BLK3, &b3, {{1500, 40, 0}}, {{3, 40, 1500}}},
        {"minimum gas temperature", SCHEDA_SENSORI, REQ_WRITE_BLK15, &b15, {{-10, 3, 0}, {1, 5, 0x02}}, {{15, 3, -10}}},
        {"OBD protocol", SCHEDA_OBD, REQ_WRITE_BLK12, &b12, {{4, 1, 0}}, {{12, 1, 4}}},
        {"rail-pressure PID", SCHEDA_OBD, REQ_WRITE_BLK12, &b12, {{0x22, 23, 0}}, {{12, 23, 0x22}}},
        {"closed-loop delay", SCHEDA_OBD, REQ_WRITE_BLK14, &b14, {{3000, 2, 0}}, {{14, 2, 3000}}},
        {"adaptation hours", SCHEDA_OBD, REQ_WRITE_BLK14, &b14, {{120, 3, 0}, {0xFFFF, 4, 0}}, {{14, 3, 120}}},
        {"adaptation temperature", SCHEDA_OBD, REQ_WRITE_BLK14, &b14, {{40, 7, 0}}, {{14, 7, 40}}},
        {"management mode", SCHEDA_OBD, REQ_WRITE_BLK14, &b14, {{2, 0, 0}}, {{14, 0, 2}}},
        {"correction window", SCHEDA_OBD, REQ_WRITE_BLK3, &b3, {{6, 48, 0}}, {{3, 48, 6}}},
        {"OBD map divisor", SCHEDA_OBD, REQ_WRITE_BLK16, &b16, {{4, 25, 0}}, {{16, 25, 4}}},
        {"static map off", SCHEDA_OBD, REQ_WRITE_BLK2, &b2, {{0, 2, 0x08}, {0, 2, 0x20}}, {}},
        {"trigger threshold", SCHEDA_INJDIR, REQ_WRITE_BLK16, &b16, {{35, 0, 0}}, {{16, 0, 35}}},
        {"contribution on", SCHEDA_INJDIR, REQ_WRITE_BLK16, &b16, {{1, 1, 0x01}}, {}},
        {"counter reset", SCHEDA_INJDIR, REQ_WRITE_BLK16, &b16, {{0, 8, 0}}, {}},
        {"gas time cap", SCHEDA_INJDIR, REQ_WRITE_BLK16, &b16, {{12000, 23, 0}}, {{16, 23, 12000}}},
        {"emulation delay", SCHEDA_LAMBDA, REQ_WRITE_LAMBDA_EMULATION, &b11, {{3000, 64, 0}}, {{11, 64, 3000}}},
        {"emulation threshold", SCHEDA_LAMBDA, REQ_WRITE_LAMBDA_EMULATION, &b11, {{45, 65, 0}}, {{11, 65, 45}}},
        {"gas hours reset", SCHEDA_ERRORI, REQ_WRITE_BLK2, &b2, {{65535, 3, 0}}, {{2, 3, 0}}},
        {"service interval", SCHEDA_ERRORI, REQ_WRITE_BLK2, &b2, {{400 + 0x8000, 9, 0}}, {{2, 9, 400}}},
        {"error option", SCHEDA_ERRORI, REQ_WRITE_BLK15, &b15, {{3, 15 + 5, 0}}, {{15, 15 + 5, 3}}},
    };
    int fallite = 0;
    for (const auto& m : sessione) {
        SCOPED_TRACE(m.nome);
        ModMain::PaginaCorrente = m.pagina;
        *m.lista = m.voci;
        Piattaforma::Copione::Azzera();
        const bool riuscita = Esegui(m.richiesta);
        if (!riuscita || !Messaggi().empty()) ++fallite;
        EXPECT_TRUE(riuscita);
        EXPECT_THAT(Messaggi(), testing::IsEmpty());
        EXPECT_EQ(m.lista->size(), 1u);
    }
    EXPECT_EQ(fallite, 0);

    // What the ECU holds now: every value as last written; the counter of
    // block 16 started again from 0.
    std::map<std::pair<size_t, size_t>, int32_t> attesi;
    for (const auto& m : sessione)
        for (const auto& v : m.attesi) attesi[{v.blocco, v.indice}] = v.valore;
    for (const auto& [chiave, atteso] : attesi) {
        SCOPED_TRACE(testing::Message() << "block " << chiave.first << " value " << chiave.second);
        ASSERT_TRUE(LeggiBlocco(chiave.first));
        EXPECT_EQ(TabellaBlocchi[chiave.first].Valori[chiave.second], atteso);
    }
    ASSERT_TRUE(LeggiBlocco(2));
    EXPECT_EQ(Valore(2, 2) & 0x2C, 0x04);
    ASSERT_TRUE(LeggiBlocco(16));
    EXPECT_EQ(Valore(16, 1) & 0x01, 0x01);
    EXPECT_LT(Valore(16, 8), 100);
}
