// The connect procedure over a serial line whose relay loses chosen replies:
// a vectors or tables read that brings no reply fails the download, the
// download bound counts one read's failures in a row only, and a lost
// identification reply never makes the ECU an unknown device.
#include <memory>

#include "engine/FissaggioLinea.h"

#include "link/ModBlckTrame.h"
#include "link/ModBlckVettori.h"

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
        ASSERT_EQ(ModBlck::LeggiScriviVettori(giri, tempi, 0), 0);
        EXPECT_NE(giri, ModBlck::VettoreGiri{});
        EXPECT_EQ(ModBlck::VettoreRpm, giri);
        EXPECT_EQ(ModBlck::VettoreTinj, tempi);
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
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), 0);
    ASSERT_TRUE(ModBlck::ScriviTabellaSoglie(scritta, copia));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = TabellaSoglie{};
        relay().MutoUnaVolta(CMD_READ_MAP);
        Riconnetti();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        PaginaMappa p{};
        TabellaSoglie prima{};
        ASSERT_EQ(ModBlck::LeggiMappaEcu(p, prima), 0);
        ASSERT_EQ(prima, propria);
        if (c.sempre) relay().comandoMuto = CMD_READ_SOGLIE;

        // An option page changes one bit of the table it shows (zeros) and posts the write.
        ModMain::MatSoglieModificata[15] ^= 0x01;
        ModMain::RichiediOperazione(REQ_WRITE_OPTIONS, false);
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);

        relay().comandoMuto = -1;
        TabellaSoglie ecu{};
        ASSERT_EQ(ModBlck::LeggiMappaEcu(p, ecu), 0);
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
