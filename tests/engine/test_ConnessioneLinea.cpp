// The connect procedure over a serial line whose relay loses chosen replies:
// a vectors or tables read that brings no reply fails the download, the
// download bound counts one read's failures in a row only (each block, vector
// half and table a read of its own), and a lost
// identification reply never makes the ECU an unknown device, nor does a
// read answered later than the exchange after it keep the search going; after
// a dead line every kind of ECU is found again soon after it comes back.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "core/Applicazione.h"
#include "engine/FissaggioLinea.h"

#include <QtCore/QTimer>

#include "platform/PilaSeparata.h"

#include "link/ModBlckTrame.h"
#include "link/ModBlckVettori.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

namespace {

class ConnessioneSuLinea : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
    }
    // A reconnect from the link timer, as the menu asks for it, from memory as
    // at a fresh start; STOP once the search has shown 40 port messages.
    void Riconnetti() {
        ModBlck::VettoreRpm = {};
        ModBlck::VettoreTinj = {};
        for (auto* t : {&ModBlck::DatiGrezzi1B, &ModBlck::DatiGrezzi1C, &ModBlck::DatiGrezzi20, &ModBlck::DatiGrezzi1F})
            t->clear();
        ModMain::StatoConnessione = STATO_CONNESSO;
        ModMain::UscitaRichiesta = 0;
        Piattaforma::Copione::Azzera();
        ui->Azzera();
        ui->messaggiRicerca.clear();
        if (!ui->alMessaggioRicerca) PremiStopAlMessaggio(40);
        ModMain::RiconnessioneRichiesta = 1;
        MDIFrm::Timer1_Timer();
    }
    // The command byte of block n's request.
    static uint8_t ComandoBlocco(size_t n) {
        return static_cast<uint8_t>(ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta).at(3));
    }
};

} // namespace

// Every reply to one vectors or tables read swallowed: the download fails on
// every attempt and the search stops with the message for them. Swallowed
// once: the download is done again and memory holds the ECU's vectors and
// tables, never the zeros of a fresh start.
TEST_F(ConnessioneSuLinea, VettoriETabelleSenzaRispostaFallisconoIlDownload) {
    struct Caso {
        const char* nome;
        uint8_t comando;
    } casi[] = {
        {"rpm vector", CMD_READ_VET_RPM},
        {"injection-time vector", CMD_READ_VET_TINJ},
        {"gas table", CMD_READ_TGAS},
        {"histogram table", CMD_READ_TISTO},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        relay().comandoMuto = c.comando;
        Riconnetti();
        EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(826)});
        EXPECT_LT(ui->messaggiRicerca.size(), 40u);

        relay().comandoMuto = -1;
        relay().MutoUnaVolta(c.comando);
        Riconnetti();
        EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_TRUE(Messaggi().empty());
        for (const auto* t : {&ModBlck::DatiGrezzi1B, &ModBlck::DatiGrezzi1C, &ModBlck::DatiGrezzi20, &ModBlck::DatiGrezzi1F})
            EXPECT_FALSE(t->empty());
        // The vectors the map axes come from are the ECU's.
        ModBlck::VettoreGiri giri{};
        ModBlck::VettoreTempi tempi{};
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiScriviVettori(giri, tempi, 0); }),
                  ModPipe::EsitoTransazione::Fatta);
        EXPECT_NE(giri, ModBlck::VettoreGiri{});
        EXPECT_EQ(ModBlck::VettoreRpm, giri);
        EXPECT_EQ(ModBlck::VettoreTinj, tempi);
    }
}

// Downloads one after the other, each losing one vector half or table, never
// the same frame twice in a row though the same command comes back: each
// frame is a read of its own, as each block is, so the search goes on and the
// ECU connects with the vectors of its own.
TEST_F(ConnessioneSuLinea, OgniMetaDiVettoreEOgniTabellaUnaLetturaASe) {
    struct Perso {
        uint8_t comando;
        int32_t salta; // replies to it that pass first
    };
    struct Caso {
        const char* nome;
        std::vector<Perso> persi; // per download: the frame lost in it
    } casi[] = {
        {"the two vectors", {{CMD_READ_VET_TINJ, 0}, {CMD_READ_VET_RPM, 0}, {CMD_READ_VET_TINJ, 0}}},
        {"the halves of one vector", {{CMD_READ_VET_RPM, 0}, {CMD_READ_VET_RPM, 1}, {CMD_READ_VET_RPM, 0}}},
        {"tables", {{CMD_READ_TGAS, 0}, {CMD_READ_TRISULT, 0}, {CMD_READ_TGAS, 0}}},
    };
    // The ECU's vectors, rising axes of this test's own.
    Riconnetti();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    ModBlck::VettoreGiri giri{};
    ModBlck::VettoreTempi tempi{};
    for (size_t i = 0; i < giri.size(); ++i) giri[i] = static_cast<uint8_t>(3 + i / 6);
    for (size_t i = 0; i < tempi.size(); ++i) tempi[i] = static_cast<uint8_t>(1 + i / 8);
    ASSERT_EQ(ModBlck::LeggiScriviVettori(giri, tempi, -1), ModPipe::EsitoTransazione::Fatta);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        size_t download = 0;
        ui->alMessaggioRicerca = [&](const std::string& m) {
            // The port answered: its identification, then the download, follow.
            if (m == Voce(49) && download < c.persi.size()) {
                relay().MutoUnaVolta(c.persi[download].comando, c.persi[download].salta);
                ++download;
            }
            if (ui->messaggiRicerca.size() == 40) ModMain::LineaPersa = 1;
        };
        Riconnetti();
        EXPECT_EQ(download, c.persi.size());
        EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(ModBlck::VettoreRpm, giri);
        EXPECT_EQ(ModBlck::VettoreTinj, tempi);
        ui->alMessaggioRicerca = nullptr;
    }
}

// Blocks 13, 11 and 4, each silent once, in three downloads one after the
// other: each download gets past the read that failed before, so the fourth
// connects.
TEST_F(ConnessioneSuLinea, FallimentiDiLettureDiverseNonFermanoLaRicerca) {
    for (size_t n : {13u, 11u, 4u}) relay().MutoUnaVolta(ComandoBlocco(n));
    Riconnetti();
    EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_TRUE(Messaggi().empty());
    // The same read failing in every download still stops the search, naming it.
    relay().comandoMuto = ComandoBlocco(4);
    Riconnetti();
    EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(825) + " 4."});
}

// Block 5's reply always later than the exchange after its read, however long
// the waits: the ECU answers in order, so the identification after each failed
// download gets no reply in its wait and the port is silent for that pass. It
// is the same device answering late, not another one: the same read failing
// in three downloads still stops the search, naming the block.
TEST_F(ConnessioneSuLinea, BloccoSempreInRitardoFermaLaRicercaNominandolo) {
    relay().TrattieniSempre(ComandoBlocco(5), 2);
    Riconnetti();
    EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(825) + " 5."});
    EXPECT_LT(ui->messaggiRicerca.size(), 40u);
}

// Identification replies lost on the line, in a row or with the ECU
// identified in between (its download then losing a block once): the ECU is
// asked again and connects; no lost reply makes it unknown.
TEST_F(ConnessioneSuLinea, IdentificazionePersaNonRendeLaCentralinaSconosciuta) {
    constexpr uint8_t Identificazione = 0x21;
    struct Caso {
        const char* nome;
        std::vector<uint8_t> persi; // per attempt: the reply lost in it
    } casi[] = {
        {"three in a row", {Identificazione, Identificazione, Identificazione}},
        {"identified in between", {Identificazione, ComandoBlocco(13), Identificazione, ComandoBlocco(11), Identificazione}},
    };
    ASSERT_EQ(ComandoBlocco(0), Identificazione);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        size_t tentativo = 0;
        ui->alMessaggioRicerca = [&](const std::string& m) {
            // The port answered: its identification follows.
            if (m == Voce(49) && tentativo < c.persi.size()) relay().MutoUnaVolta(c.persi[tentativo++]);
            if (ui->messaggiRicerca.size() == 40) ModMain::LineaPersa = 1;
        };
        Riconnetti();
        EXPECT_EQ(tentativo, c.persi.size());
        EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
        EXPECT_TRUE(Messaggi().empty());
        ui->alMessaggioRicerca = nullptr;
    }
}

// A capability probe's reply lost: the probe is asked again and the ECU is
// read as it is. A probe never answered is no absent capability: it is
// unknown (nothing reads or writes the block), the connect ends connected
// and says the ECU could not be read whole, naming the block; with the name
// block, which ECU this is is not known either, never "no name".
TEST_F(ConnessioneSuLinea, SondaSenzaRispostaLasciaLaCapacitaIgnota) {
    struct Caso {
        const char* nome;
        size_t blocco;
        bool sempre; // every reply to the probe lost, or only the first
    } casi[] = {
        {"name block lost once", 18, false}, {"name block never answered", 18, true},
        {"OBD block lost once", 19, false},  {"OBD block never answered", 19, true},
        {"MEM10 block never answered", 21, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const uint8_t comando = ComandoBlocco(c.blocco);
        if (c.sempre) relay().comandoMuto = comando;
        else relay().MutoUnaVolta(comando);
        Riconnetti();
        relay().comandoMuto = -1;
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        const CapacitaEcu capacita = c.blocco == 18   ? ModMain::FunzioneEstesaEcu
                                     : c.blocco == 19 ? ModMain::AbilitaNuovaObd
                                                      : ModMain::Mem10Disponibile;
        EXPECT_EQ(capacita.Valore(), c.sempre ? CapacitaEcu::Ignota : CapacitaEcu::Presente);
        std::vector<std::string> attesi;
        if (c.sempre)
            attesi.push_back(Voce(1034) + " " + std::to_string(c.blocco) + "." +
                             (c.blocco == 18 ? "\r\n\r\n" + Voce(1035) : std::string()));
        EXPECT_EQ(Messaggi(), attesi);
        for (const auto& m : Piattaforma::Copione::Messaggi())
            EXPECT_EQ(m.titolo.toStdString(), Applicazione::TitoloApplicazione) << "the boxes' one title";
        // As the connect's restore takes it: the name block is not asked
        // again, so that one that stays silent never starts the connect over.
        EXPECT_EQ(ModMain::IdentitaNota(ModMain::IdentitaCorrente(true)), !(c.sempre && c.blocco == 18));
        // As Start takes it, the line good again: the name block is asked for
        // as its probe asks, and the ECU is known without a connect.
        const ModMain::IdentitaEcu identita = ModMain::IdentitaCorrente(true, true);
        EXPECT_TRUE(ModMain::IdentitaNota(identita));
        EXPECT_NE(identita.Parti.at("NOME"), "-");
        EXPECT_NE(identita.Parti.at("NOME"), "?");
    }
}

// Another operation takes the line while the search pauses before asking the
// ECU it found for its identification, and holds it until the search has
// begun a step: each step the search begins meanwhile is refused unsent,
// never taken for a port or an ECU that did not answer. It is done again once
// the line is free, on the same port and without asking the port again, and
// the ECU connects.
TEST_F(ConnessioneSuLinea, PassoRifiutatoRifattoALineaLibera) {
    const std::string lettura = ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[3].TramaRichiesta);
    // The other operation's read is answered once a step of the search has
    // been refused, whatever the machine's stalls meanwhile: the longest line
    // wait, not the line's measured one, which only the test's own events
    // (the step refused, the release) would have to outlast.
    ImpostaAttesaLinea(Lentezza::AttesaEcuLineaMassimaMs);
    relay().TrattieniUnaVolta(ComandoBlocco(3), 0);
    const uint32_t rifiutate = ModPipe::TransazioniRifiutate;
    QTimer rifiuto;
    QObject::connect(&rifiuto, &QTimer::timeout, [&] {
        if (ModPipe::TransazioniRifiutate > rifiutate) relay().Rilascia();
    });
    rifiuto.start(1);
    auto esitoAltra = ModPipe::EsitoTransazione::RifiutataNonInviata;
    bool presa = false;
    // On the other stack, as soon as the search gives the line up; gone with this scope.
    QTimer altra;
    altra.setSingleShot(true);
    QObject::connect(&altra, &QTimer::timeout, [&] {
        while ((esitoAltra = ModBlck::InviaTramaEcu(lettura)) == ModPipe::EsitoTransazione::RifiutataNonInviata)
            Piattaforma::CediEventi();
    });
    ui->alMessaggioRicerca = [&](const std::string& m) {
        if (m == Voce(49) && !presa) {
            presa = true;
            altra.start(0);
        }
        if (ui->messaggiRicerca.size() == 40) ModMain::LineaPersa = 1;
    };
    Riconnetti();
    EXPECT_EQ(esitoAltra, ModPipe::EsitoTransazione::Fatta);
    EXPECT_GT(ModPipe::TransazioniRifiutate, rifiutate);
    EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_EQ(std::count(ui->messaggiRicerca.begin(), ui->messaggiRicerca.end(), Voce(49)), 1);
    EXPECT_TRUE(Messaggi().empty());
}

// The main map's read lost at connect leaves the threshold table unread: an
// option write reads it first and never sends the zeros memory held, nor the
// change made on them (the user is told to make it again); while it cannot be
// read the write is refused with the message naming the table.
TEST_F(ConnessioneSuLinea, TabellaSoglieNonLettaNonVieneScritta) {
    struct Caso {
        const char* nome;
        bool sempre;
    } casi[] = {{"read lost once", false}, {"never readable", true}};
    // A table of the ECU's own, unlike the one it starts with.
    const TabellaSoglie propria = {0x3C, 0x10, 0x0B, 0x11, 0x01, 0x03, 0x10, 0x18,
                                   0x28, 0x1E, 0x05, 0x04, 0x02, 0x02, 0x0F, 0x0C};
    TabellaSoglie scritta = propria, copia{};
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    ASSERT_TRUE(ModBlck::ScriviTabellaSoglie(scritta, copia));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = TabellaSoglie{};
        relay().MutoUnaVolta(CMD_READ_MAP);
        Riconnetti();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        PaginaMappa p{};
        TabellaSoglie prima{};
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaEcu(p, prima); }), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(prima, propria);
        if (c.sempre) relay().comandoMuto = CMD_READ_SOGLIE;

        // An option page changes one bit of the table it shows (zeros) and posts the write.
        ModMain::MatSoglieModificata[15] ^= 0x01;
        ModMain::RichiediOperazione(REQ_WRITE_OPTIONS, false);
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);

        relay().comandoMuto = -1;
        TabellaSoglie ecu{};
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaEcu(p, ecu); }), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ecu, prima);
        if (c.sempre) {
            EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(843)});
        } else {
            EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(871)});
            EXPECT_EQ(ModMain::MatSoglie, ecu);
            EXPECT_EQ(ModMain::MatSoglieModificata, ecu);
        }
    }
}

// Every request that writes a map page or the threshold table, with that part
// unreadable since the connect and changed in memory as an edit would: the
// write is refused with the message naming the part, and not one byte of it
// changes in the ECU.
TEST_F(ConnessioneSuLinea, OgniScritturaDiMappaOTabellaNonLettaRifiutata) {
    // Maps and a table of the ECU's own.
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    std::array<PaginaMappa, 3> proprie{};
    for (size_t k = 0; k < 3; ++k)
        for (size_t r = 0; r < RighePaginaMappa; ++r)
            for (size_t c = 0; c < ColonnePaginaMappa; ++c)
                proprie[k][r][c] = static_cast<uint8_t>(30 + 11 * k + (3 * r + 5 * c) % 180);
    const TabellaSoglie propria = {0x3C, 0x10, 0x0B, 0x11, 0x01, 0x03, 0x10, 0x18,
                                   0x28, 0x1E, 0x05, 0x04, 0x02, 0x02, 0x0F, 0x0C};
    {
        std::array<PaginaMappa, 3> p = proprie;
        TabellaSoglie t = propria, copia{};
        const PaginaMappa vuota{};
        ASSERT_TRUE(ModBlck::ScriviMappaEcu(p[0], vuota, t, copia, 1));
        ASSERT_TRUE(ModBlck::ScriviMappaAdat(p[1], vuota));
        ASSERT_TRUE(ModBlck::ScriviMappaMape(p[2], vuota));
    }
    auto ecu = [this](int k, PaginaMappa& p, TabellaSoglie& t) {
        PaginaMappa p0{};
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaEcu(p0, t); }), ModPipe::EsitoTransazione::Fatta);
        p = p0;
        if (k == 1) {
            ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaAdat(p); }), ModPipe::EsitoTransazione::Fatta);
        }
        if (k == 2) {
            ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaMape(p); }), ModPipe::EsitoTransazione::Fatta);
        }
    };
    struct Caso {
        const char* nome;
        int32_t richiesta;
        uint8_t muto; // the read the ECU never answers
        int mappa;
        int16_t voce;
    } casi[] = {
        {"main map", REQ_WRITE_MAP0, CMD_READ_MAP, 0, 840},
        {"main map, acquisition reset", REQ_WRITE_MAP0_RESET_ACQ, CMD_READ_MAP, 0, 840},
        {"main map from the correction line", REQ_WRITE_MAP0_LINE, CMD_READ_MAP, 0, 840},
        {"adaptive map", REQ_WRITE_MAP1, CMD_READ_ADAT, 1, 841},
        {"third map", REQ_WRITE_MAP2, CMD_READ_MAPE, 2, 842},
        {"main map, table alone unread", REQ_WRITE_MAP0, CMD_READ_SOGLIE, 0, 843},
        {"options", REQ_WRITE_OPTIONS, CMD_READ_SOGLIE, 0, 843},
        {"block 3 and options", REQ_WRITE_BLK3_OPTIONS, CMD_READ_SOGLIE, 0, 843},
        {"view of map 0", REQ_SELECT_MAP0_EDITOR, CMD_READ_SOGLIE, 0, 843},
        {"view of map 1", REQ_SELECT_MAP1_EDITOR, CMD_READ_SOGLIE, 0, 843},
        {"view of map 2", REQ_SELECT_MAP2_EDITOR, CMD_READ_SOGLIE, 0, 843},
        {"injector selection", REQ_SET_INJECTORS, CMD_READ_SOGLIE, 0, 843},
        {"block 3, options, block 2", REQ_WRITE_BLK3_OPTIONS_BLK2, CMD_READ_SOGLIE, 0, 843},
        {"OBD settings", REQ_WRITE_OBD_SETTINGS, CMD_READ_SOGLIE, 0, 843},
        {"options and block 2", REQ_WRITE_OPTIONS_BLK2, CMD_READ_SOGLIE, 0, 843},
        {"bank options", REQ_WRITE_BANK_OPTIONS, CMD_READ_SOGLIE, 0, 843},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        relay().comandoMuto = c.muto;
        Riconnetti();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        for (auto& riga : ModMain::PaginaMappaK(c.mappa)) riga.fill(0x55);
        ModMain::MatSoglie.fill(0x66);
        ModMain::MatSoglieModificata.fill(0x77);
        // The injector page's staging: injector 1 switched off (it is off already).
        if (c.richiesta == REQ_SET_INJECTORS) ModBlck::CambioConfigIniettori = {1, 0, 0};
        Piattaforma::Copione::Azzera();
        ModMain::RichiediOperazione(c.richiesta, false);
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        const auto m = Messaggi();
        EXPECT_NE(std::find(m.begin(), m.end(), Voce(c.voce)), m.end());

        relay().comandoMuto = -1;
        PaginaMappa p{};
        TabellaSoglie t{};
        ecu(c.mappa, p, t);
        EXPECT_EQ(p, proprie[static_cast<size_t>(c.mappa)]);
        EXPECT_EQ(t, propria);
    }
}

namespace {

// The ECU switched off while the search runs, then on again: a normal ECU, one
// in its boot loader, one that never answers one probe read and one whose
// block-5 (and block-6) replies always come late (after one or two more
// requests, after 10 s or 60 s off) are each found, at the shipped speed,
// within a few exchanges of coming back, by the search that was running and by a
// new one the user starts after pressing STOP, also when it was connected
// before it went off.
struct CasoSpenta {
    const char* nome;
    std::vector<std::string> scenario;
    int32_t comandoMuto; // a read the ECU never answers (-1: none; but block 18 the download needs)
    bool nuovaRicerca;   // STOP while it is off, and a new search once it is on
    bool connessa = false; // connected before it goes off
    std::vector<uint8_t> inRitardo{}; // commands whose every reply comes late:
    int32_t richiesteDiRitardo = 0;   // after this many more requests have reached the ECU
    int32_t secondiSpenta = 0; // off this long (0: until the search has shown 16 port messages)
};

class CentralinaSpentaEAccesa : public FissaggioLinea, public testing::WithParamInterface<CasoSpenta> {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        // The shared ECU wait (one a loaded machine meets) with the shipped
        // multiplier for the long one; the search keeps the wait it finds.
        moltiplicatoreLinea = ModBlck::MoltiplicatoreAttesa;
        // The shipped speed, both ways paced and the replies a byte at a time, as on a real line.
        baudLinea = 19200;
        AvviaSuLinea(GetParam().scenario);
        relay().baud = baudLinea;
        relay().richiesteAlPasso = true;
        relay().aByte = true;
    }
    // Runs one search from the link timer as the menu asks for it; `messaggio`
    // is called with the number of port messages shown so far.
    void Cerca(const std::function<void(size_t)>& messaggio) {
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::UscitaRichiesta = 0;
        ModMain::LineaPersa = 0;
        ui->Azzera();
        ui->messaggiRicerca.clear();
        ui->alMessaggioRicerca = [this, messaggio](const std::string&) {
            // Each port message is the search going on: progress for the hang watch.
            SupportoTest::Progresso();
            messaggio(ui->messaggiRicerca.size());
        };
        ModMain::RiconnessioneRichiesta = 1;
        MDIFrm::Timer1_Timer();
        ui->alMessaggioRicerca = nullptr;
    }
    // Found: connected, in its boot loader the firmware page; with a block
    // the download needs never answered in time, the search ends by itself
    // (the download fails) rather than going on until the test stops it.
    bool Trovata() const {
        const CasoSpenta& c = GetParam();
        const bool scaricabile = (c.comandoMuto < 0 || c.comandoMuto == 0x51) && c.inRitardo.empty();
        if (!scaricabile && c.scenario.empty()) return !fermata;
        return c.scenario.empty() ? ModMain::StatoConnessione == STATO_CONNESSO
                                  : ui->Chiamato("MDIFrm.SelezioneScheda(13)");
    }
    bool fermata = false; // the test stopped the search
};

} // namespace

TEST_P(CentralinaSpentaEAccesa, TrovataPocoDopoLaRiaccensione) {
    using Orologio = std::chrono::steady_clock;
    const CasoSpenta& c = GetParam();
    relay().comandoMuto = c.comandoMuto;
    // Late by the exchanges after it: out only once the search has given up
    // on it and sent more requests, however slowly the machine runs.
    for (const uint8_t comando : c.inRitardo) relay().TrattieniSempre(comando, c.richiesteDiRitardo);
    if (c.connessa) {
        Cerca([](size_t) {});
        ASSERT_TRUE(Trovata());
    }
    relay().spenta = true;
    const auto spentaAlle = Orologio::now();
    // Port messages shown with the ECU off: each open of its port goes unanswered.
    constexpr size_t Spenta = 16;
    // Found within this many port messages since the ECU came back: the port
    // answers to the first opens after it comes back (one to six in every case
    // here on an idle machine, eleven seen under load, the download's failure
    // included); a probe in vain that holds up the others runs on to the stop.
    // The companion's probes keep a wait of their own (400 ms at most),
    // which the exchanges of a slower build miss as many times more often.
    constexpr size_t Pochi = 20 * Lentezza::Fattore;
    // Never found: the search is stopped after this many.
    constexpr size_t Fermata = 2 * Pochi;
    size_t accesaA = 0; // port messages shown when it came back
    bool accesa = false, finita = false; // finita: the time off is over
    auto accendi = [&](size_t n) {
        relay().spenta = false;
        accesa = true;
        accesaA = n;
    };
    Cerca([&](size_t n) {
        if (!finita && (c.secondiSpenta > 0 ? Orologio::now() - spentaAlle >= std::chrono::seconds(c.secondiSpenta)
                                            : n == Spenta)) {
            finita = true;
            if (c.nuovaRicerca) ModMain::LineaPersa = 1;
            else accendi(n);
        } else if (accesa && n - accesaA >= Fermata) {
            fermata = true;
            ModMain::LineaPersa = 1;
        }
    });
    if (c.nuovaRicerca) {
        ASSERT_FALSE(Trovata());
        accendi(0);
        Cerca([&](size_t n) {
            if (n >= Fermata) {
                fermata = true;
                ModMain::LineaPersa = 1;
            }
        });
    }
    const size_t dopo = ui->messaggiRicerca.size() - accesaA;
    EXPECT_TRUE(Trovata()) << "not found within " << dopo << " port messages of coming back";
    // Found within a few exchanges of coming back, whatever the time off.
    EXPECT_LE(dopo, Pochi) << "port messages since it came back";
    // A normal ECU whose block 5 always comes late is reached: its download fails on that block.
    if (!c.inRitardo.empty() && c.scenario.empty()) {
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(825) + " 5."});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ricerca, CentralinaSpentaEAccesa,
    testing::Values(CasoSpenta{"normale", {}, -1, false}, CasoSpenta{"boot", {"Centralina=boot"}, -1, false},
                    CasoSpenta{"senza_blocco_18", {}, 0x51, false}, CasoSpenta{"normale_stop", {}, -1, true},
                    CasoSpenta{"boot_stop", {"Centralina=boot"}, -1, true},
                    CasoSpenta{"senza_blocco_18_stop", {}, 0x51, true},
                    CasoSpenta{"senza_blocco_18_connessa_stop", {}, 0x51, true, true},
                    CasoSpenta{"muta_30", {}, 0x30, false}, CasoSpenta{"muta_3C", {}, 0x3C, false},
                    CasoSpenta{"muta_74", {}, 0x74, false}, CasoSpenta{"muta_0F", {}, 0x0F, false},
                    CasoSpenta{"muta_5D", {}, 0x5D, false}, CasoSpenta{"muta_6E", {}, 0x6E, false},
                    CasoSpenta{"muta_7A", {}, 0x7A, false}, CasoSpenta{"muta_7C", {}, 0x7C, false},
                    CasoSpenta{"muta_80", {}, 0x80, false}, CasoSpenta{"muta_0C", {}, 0x0C, false},
                    CasoSpenta{"muta_7E", {}, 0x7E, false},
                    CasoSpenta{"boot_blocco_5_tardi_di_1", {"Centralina=boot"}, -1, false, false, {0x30}, 1, 10},
                    CasoSpenta{"boot_blocco_5_tardi_di_2", {"Centralina=boot"}, -1, false, false, {0x30}, 2, 10},
                    CasoSpenta{"boot_blocco_5_tardi_stop", {"Centralina=boot"}, -1, true, false, {0x30}, 1, 10},
                    CasoSpenta{"boot_blocco_5_tardi_spenta_60_s", {"Centralina=boot"}, -1, false, false, {0x30}, 1,
                               60},
                    CasoSpenta{"normale_blocco_5_tardi_di_1", {}, -1, false, false, {0x30}, 1, 10},
                    CasoSpenta{"normale_blocco_5_tardi_di_2", {}, -1, false, false, {0x30}, 2, 10},
                    CasoSpenta{"boot_blocco_5_tardi_di_2_spenta_60_s", {"Centralina=boot"}, -1, false, false, {0x30}, 2,
                               60},
                    CasoSpenta{"normale_blocco_5_tardi_di_1_spenta_60_s", {}, -1, false, false, {0x30}, 1, 60},
                    CasoSpenta{"normale_blocco_5_tardi_spenta_60_s", {}, -1, false, false, {0x30}, 2, 60},
                    CasoSpenta{"normale_blocchi_5_e_6_tardi", {}, -1, false, false, {0x30, 0x3C}, 1, 10}),
    [](const testing::TestParamInfo<CasoSpenta>& i) { return std::string(i.param.nome); });
