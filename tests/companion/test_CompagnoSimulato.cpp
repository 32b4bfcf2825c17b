// The program's transport against the real companion in simulated mode,
// through real pipes.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include "AttesaEventi.h"
#include "ClienteCompagno.h"
#include "link/ModBlckTransazioni.h"

namespace {
enum : uint8_t {
    RitardoPipeMs = 1,
    PacchettiPersi = 2,
    PacchettiSpezzati = 3,
    LunghezzaErrata = 4,
    EcuMuta = 10,
    EcuRifiuto = 11,
    Tardiva = 16,
    EcuValore = 24,
};
} // namespace

using CompagnoSimulato = ClienteCompagno;

namespace {
// Until bytes of the companion wait unread for the program: an event on this
// process's reading end of the pipe that is the companion's standard output.
// Bytes come: a wait satisfied (progress).
bool AttendiByteDalCompagno(AttesaEventi::Dove dove = {}) {
    struct stat uscita {};
    if (::stat(("/proc/" + std::to_string(ModPipe::PidProcessoCom()) + "/fd/1").c_str(), &uscita) != 0) return false;
    for (const auto& voce : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(voce.path().filename().c_str());
        struct stat s {};
        if (::fstat(fd, &s) != 0 || !S_ISFIFO(s.st_mode) || s.st_ino != uscita.st_ino || s.st_dev != uscita.st_dev ||
            (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY)
            continue;
        const AttesaEventi::InCorso attesa(dove);
        pollfd p{fd, POLLIN, 0};
        const bool pronti = ::poll(&p, 1, Lentezza::LimiteMs()) == 1;
        if (pronti) AttesaEventi::Soddisfatta(dove);
        return pronti;
    }
    return false;
}
} // namespace

TEST_F(CompagnoSimulato, ConnessioneLetturaEScrittura) {
    Avvia();
    std::string pacchetto;
    EXPECT_EQ(Invia(PIPE_INIT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0'), pacchetto), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::StatoRisposta, 1);
    // The open reply carries the ECU's identification frame, the one SetCom.ini lists.
    ASSERT_GE(ModBlck::ElencoFirmwareAltri.size(), 1u);
    EXPECT_EQ(pacchetto.substr(8), ModBlck::ElencoFirmwareAltri[0]);

    ASSERT_TRUE(LeggiBlocco(1));
    const std::string& r = TabellaBlocchi[1].UltimaRisposta;
    EXPECT_EQ(ModGlobFunct::ConvertiTestoInHex(r.substr(0, 5)), "42017C0C00");
    EXPECT_EQ(ModBlck::CalcolaXor(r), 0);
    ASSERT_TRUE(LeggiBlocco(3));
    // rpm = factor / period, the factor from block 3's cylinders and coils: idle around 800.
    const float fattore = ModBlck::CalcolaFattoreGiriTempo(TabellaBlocchi[3].Valori[1], TabellaBlocchi[3].Valori[0]);
    const double giri = fattore / TabellaBlocchi[1].Valori[32];
    EXPECT_GT(giri, 600);
    EXPECT_LT(giri, 3200);
    EXPECT_GT(TabellaBlocchi[1].Valori[33], TabellaBlocchi[1].Valori[48] + 900); // gas above manifold

    ASSERT_TRUE(LeggiBlocco(2));
    TabellaBlocchi[2].Valori[3] = 4321;
    TabellaBlocchi[2].Valori[6] = -250;
    EXPECT_EQ(ScriviBlocco(2, CMD_WRITE_BLK2), 0);
    TabellaBlocchi[2].Valori[3] = 0;
    TabellaBlocchi[2].Valori[6] = 0;
    ASSERT_TRUE(LeggiBlocco(2));
    EXPECT_EQ(TabellaBlocchi[2].Valori[3], 4321);
    EXPECT_EQ(TabellaBlocchi[2].Valori[6], -250);

    // Streaming of block 12 and the link mode come back in the replies.
    ASSERT_EQ(Invia(PIPE_STREAM_BLOCK, std::string("\x0C\x01", 2)), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::DatiRispostaPipe, std::string("\x0C\x01", 2));
    ASSERT_EQ(Invia(PIPE_SET_MODE, std::string(1, '\x02')), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::ModoLinea, 2);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

TEST_F(CompagnoSimulato, RispostaInDuePezzi) {
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    Manopola(PacchettiSpezzati, 1);
    ASSERT_TRUE(LeggiBlocco(1));
    EXPECT_EQ(TabellaBlocchi[1].UltimaRisposta.size(), 0x7Cu + 2);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

// A reply that arrives after its transaction timed out is not the next
// transaction's reply. The companion holds the reply until the transaction
// has given up on it, whatever its wait, and lets it out before the next one.
TEST_F(CompagnoSimulato, ByteRimastiDaUnaTransazioneScaduta) {
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    Manopola(ManopolaTrattieni, 1);
    auto trama = [](size_t n) { return ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta); };
    EXPECT_EQ(Invia(PIPE_ECU_FRAME, trama(2), 40'000), ModPipe::EsitoTransazione::Scaduta);
    RilasciaTrattenuta();
    ASSERT_TRUE(AttendiByteDalCompagno()) << "the late block-2 reply never came";
    ASSERT_EQ(Invia(PIPE_ECU_FRAME, trama(1)), ModPipe::EsitoTransazione::Fatta);
    ASSERT_GT(ModPipe::DatiRispostaPipe.size(), 3u);
    EXPECT_EQ(static_cast<uint8_t>(ModPipe::DatiRispostaPipe[3]), CMD_READ_LIVE);
}

// A reply that comes after its transaction gave up on it is never taken as
// the next transaction's, whatever the two are: the companion holds the
// reply until the next request has come (knob 16), so it comes late however
// fast the machine runs, and just before the next one's own. The next
// transaction skips it and takes its own reply within its own wait; the one
// after it takes its own too.
TEST_F(CompagnoSimulato, RispostaTardivaNonELaRispostaDellaTransazioneDopo) {
    using E = ModPipe::EsitoTransazione;
    Avvia();
    ModBlck::AttesaPipe = Attesa;
    auto trama = [](size_t n) { return ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta); };
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), E::Fatta);
    BloccoParametri blocco5 = TabellaBlocchi[5];
    ASSERT_EQ(ModBlck::LeggiBloccoEcu(5, blocco5, false), E::Fatta);
    const int32_t record = (blocco5.Valori.at(0) + 1) & 0xFFFF;
    BloccoParametri blocco2 = TabellaBlocchi[2];
    ASSERT_EQ(ModBlck::LeggiBloccoEcu(2, blocco2, false), E::Fatta);
    const std::string scrittura2 = ModBlck::TramaDiBlocco(blocco2, CMD_WRITE_BLK2);

    struct Caso {
        const char* nome;
        // The transaction whose reply comes late.
        int32_t codice;
        std::string dati;
        // Knobs between the two (they let no held reply out).
        std::function<void()> intanto;
        // The next transaction: its own outcome and reply.
        std::function<void()> dopo;
    } casi[] = {
        {"a read of the same block, changed in between", PIPE_ECU_FRAME, trama(5),
         [&] { Manopola(EcuValore, 5 << 24 | 0 << 16 | record); },
         [&] {
             BloccoParametri b = TabellaBlocchi[5];
             EXPECT_EQ(ModBlck::LeggiBloccoEcu(5, b, false), E::Fatta);
             EXPECT_EQ(b.Valori.at(0), record);
         }},
        {"a write the ECU refuses, after the same write it took", PIPE_ECU_FRAME, scrittura2,
         [&] { Manopola(EcuRifiuto, 0xFE | 0 << 8 | 1 << 16); },
         [&] {
             // Straight through the pipe: the program's read path refuses a write.
             EXPECT_EQ(Invia(PIPE_ECU_FRAME, scrittura2), E::Fatta);
             EXPECT_TRUE(ModBlck::RispostaDellaRichiesta(scrittura2));
             EXPECT_FALSE(ModBlck::RichiestaEseguita()) << "a write refused taken as done";
         }},
        {"a port with no ECU opened, after an identification", PIPE_ECU_FRAME, trama(0), [] {},
         [&] {
             EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x07')), E::Fatta);
             EXPECT_EQ(ModPipe::CodiceRispostaPipe, PIPE_OPEN_PORT);
             EXPECT_EQ(ModPipe::StatoRisposta, 0);
             EXPECT_FALSE(ModBlck::RispostaDellaRichiesta(trama(0))) << "an ECU found on a port without one";
         }},
        {"the link mode set, after an ECU frame", PIPE_ECU_FRAME, trama(1), [] {},
         [] {
             EXPECT_EQ(ModBlck::ImpostaModoLinea(2), E::Fatta);
             EXPECT_EQ(ModPipe::CodiceRispostaPipe, PIPE_SET_MODE);
             EXPECT_EQ(ModPipe::ModoLinea, 2);
         }},
        {"an ECU frame, after the link mode set", PIPE_SET_MODE, std::string(1, '\x02'), [] {},
         [] {
             BloccoParametri b = TabellaBlocchi[1];
             EXPECT_EQ(ModBlck::LeggiBloccoEcu(1, b, false), E::Fatta);
             EXPECT_EQ(ModPipe::CodiceRispostaPipe, PIPE_ECU_FRAME);
         }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), E::Fatta);
        ASSERT_EQ(ModBlck::ImpostaModoLinea(0), E::Fatta);
        Piattaforma::Copione::Azzera();
        Manopola(Tardiva, 1);
        // Its reply cannot come before the next request: any wait runs out.
        EXPECT_EQ(Invia(c.codice, c.dati, Lentezza::AttesaPipePersaUs), E::Scaduta);
        AzzeraFlag();
        c.intanto();
        c.dopo();
        EXPECT_EQ(Invia(PIPE_HOST_NAME, ""), E::Fatta);
        EXPECT_EQ(ModPipe::CodiceRispostaPipe, PIPE_HOST_NAME);
        std::vector<std::string> testi;
        for (const auto& m : Piattaforma::Copione::Messaggi()) testi.push_back(m.testo.toStdString());
        EXPECT_EQ(testi, std::vector<std::string>{"Error 007 - Time Out"});
    }
}

TEST_F(CompagnoSimulato, TempoScadutoAlzaLeFlag) {
    Avvia();
    Manopola(PacchettiPersi, 1);
    ModMain::RiconnessioneRichiesta = 1;
    ModPipe::DatiRispostaPipe = "prima";
    std::string r = "x";
    EXPECT_EQ(Invia(PIPE_INIT, std::string(1, '\0'), r, 80'000), ModPipe::EsitoTransazione::Scaduta);
    EXPECT_EQ(r, "");
    EXPECT_EQ(ModPipe::DatiRispostaPipe, "prima");
    EXPECT_EQ(ModMain::LineaPersa, 1);
    EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo, "Error 007 - Time Out");
    EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Informazione);
}

// A reply whose length announces more bytes than it has: the program waits
// for the rest until its pipe wait runs out, then takes the reply for none.
// The companion holds the reply until the transaction waits, and the wait
// goes on only once the reply's bytes are there, however slowly the
// companion answers: the outcome is the damaged reply's, never the wait's.
TEST_F(CompagnoSimulato, RispostaDiLunghezzaErrata) {
    Avvia();
    Manopola(LunghezzaErrata, 1);
    Manopola(ManopolaTrattieni, 1);
    bool venuta = false;
    // Gone with this scope: it never fires after the wait.
    QTimer inAttesa;
    inAttesa.setSingleShot(true);
    QObject::connect(&inAttesa, &QTimer::timeout, [&venuta] {
        RilasciaTrattenuta();
        venuta = AttendiByteDalCompagno();
    });
    inAttesa.start(0);
    std::string r;
    EXPECT_EQ(Invia(PIPE_SET_MODE, std::string(1, '\x02'), r, Lentezza::AttesaPipePersaUs),
              ModPipe::EsitoTransazione::SenzaRisposta);
    EXPECT_TRUE(venuta) << "the held reply never came";
    EXPECT_EQ(ModPipe::CodiceRispostaPipe, -1);
    EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo, "Error 006 - Comunication error");
    EXPECT_EQ(m[0].titolo, "Comunication  error");
    EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Critica);
    // The next transaction is clean again.
    EXPECT_EQ(Invia(PIPE_SET_MODE, std::string(1, '\x02')), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::ModoLinea, 2);
}

// The ECU does not answer: a good reply with StatoRisposta 0, which asks for a
// reconnect only in the connected, executing and exiting states.
TEST_F(CompagnoSimulato, StatoRispostaZeroPerOgniStatoDiLinea) {
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    Manopola(EcuMuta, 1);
    struct Caso {
        int32_t stato;
        uint8_t riconnessione;
    } casi[] = {{STATO_RICERCA, 0}, {STATO_CONNESSO, 1}, {STATO_ESECUZIONE, 1}, {STATO_OFFLINE, 0},
                {STATO_USCITA, 1},  {STATO_FIRMWARE, 0}, {STATO_TARATURA, 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.stato);
        ModMain::StatoConnessione = c.stato;
        AzzeraFlag();
        EXPECT_EQ(Invia(PIPE_ECU_FRAME, ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[1].TramaRichiesta)), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 0);
        EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
        EXPECT_EQ(ModMain::RiconnessioneRichiesta, c.riconnessione);
        EXPECT_EQ(ModMain::LineaPersa, 0);
    }
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

TEST_F(CompagnoSimulato, ScritturaRifiutata) {
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    ASSERT_TRUE(LeggiBlocco(2));
    const int32_t prima = TabellaBlocchi[2].Valori[3];
    Manopola(EcuRifiuto, 0xFE);
    TabellaBlocchi[2].Valori[3] = prima + 1;
    EXPECT_EQ(ScriviBlocco(2, CMD_WRITE_BLK2), 0xFE);
    ASSERT_TRUE(LeggiBlocco(2));
    EXPECT_EQ(TabellaBlocchi[2].Valori[3], prima);
}

TEST_F(CompagnoSimulato, PortaSenzaCentralina) {
    Avvia();
    std::string r;
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x07'), r), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    EXPECT_EQ(r.size(), 8u);
}

// Once the companion has quit, a transaction fails at once, as a time-out.
TEST_F(CompagnoSimulato, CompagnoTerminato) {
    Avvia();
    const int32_t pid = ModPipe::PidProcessoCom();
    EXPECT_EQ(Invia(PIPE_QUIT, ""), ModPipe::EsitoTransazione::Fatta);
    ASSERT_TRUE(SupportoTest::AttendiFineProcesso(pid)) << "the companion did not quit";
    const double t0 = ModGlobFunct::LeggiMicrosecondi();
    // Long before the wait is over: half a wait this long leaves a loaded
    // machine all the room it needs, and a failure that waited still misses it.
    constexpr int32_t AttesaUs = Lentezza::AttesaPipeUs;
    EXPECT_EQ(Invia(PIPE_INIT, std::string(1, '\0'), AttesaUs), ModPipe::EsitoTransazione::Scaduta);
    EXPECT_LT(ModGlobFunct::LeggiMicrosecondi() - t0, AttesaUs / 2.0);
    EXPECT_EQ(ModMain::LineaPersa, 1);
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
}
