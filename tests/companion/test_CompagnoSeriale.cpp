// Serial mode for real: the simulated ECU runs on one end of a pseudo-terminal
// pair, the companion opens the other end as its COM device, and the program's
// transactions go through both.
#include <gtest/gtest.h>

#include "CentralinaSuPty.h"
#include "ClienteSuRelay.h"
#include "LetturaLimitata.h"
#include "RelayCorrotto.h"
#include "core/ModBlckFile.h"
#include "support/Lentezza.h"
#include "support/AtteseLinea.h"
#include "support/DizionarioProva.h"
#include "support/Ripristino.h"

#include <chrono>
#include <filesystem>

using CompagnoSeriale = ClienteSuRelay;

TEST_F(CompagnoSeriale, TransazioniAttraversoLaLineaSeriale) {
    // Replies come in pieces on the line (the ECU's two, handed on a byte at
    // a time by a relay that tells a reply the machine held past its
    // exchange: each read and write made again then): the companion reads by
    // the length byte.
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), true);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto linea(ecu.Dispositivo());
    ASSERT_FALSE(linea.Dispositivo().empty());
    linea.baud = 115200;
    linea.aByte = true;
    auto leggi = [&](size_t n) { return LettoSalvoStalli(linea, [&] { return LeggiBlocco(n); }); };
    // The ECU wait the machine meets on this line as it runs.
    const int32_t attesa = AtteseLinea::Misura(linea.Dispositivo(), base);
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" + std::to_string(attesa) + "\nCOM5=" +
                                      linea.Dispositivo() + "\nCOM6=/dev/nonexistent-tty\n");
    Avvia();

    std::string pacchetto;
    EXPECT_TRUE(LettoSalvoStalli(linea, [&] {
        return Invia(PIPE_OPEN_PORT, std::string(1, '\x05'), pacchetto) == ModPipe::EsitoTransazione::Fatta &&
               ModPipe::StatoRisposta == 1;
    }));
    EXPECT_EQ(ModPipe::PortaTrovata, 5);
    ASSERT_GE(ModBlck::ElencoFirmwareAltri.size(), 1u);
    EXPECT_EQ(pacchetto.substr(8), ModBlck::ElencoFirmwareAltri[0]);

    // The ECU wait the program sets.
    const std::string attesaProgramma{static_cast<char>(attesa & 0xFF), static_cast<char>(attesa >> 8), '\0', '\0'};
    ASSERT_EQ(Invia(PIPE_SET_ECU_WAIT, attesaProgramma), ModPipe::EsitoTransazione::Fatta);
    ASSERT_TRUE(leggi(1));
    EXPECT_EQ(ModGlobFunct::ConvertiTestoInHex(TabellaBlocchi[1].UltimaRisposta.substr(0, 5)), "42017C0C00");
    EXPECT_EQ(ModBlck::CalcolaXor(TabellaBlocchi[1].UltimaRisposta), 0);
    EXPECT_EQ(TabellaBlocchi[1].Valori[37] & 1, 1);

    ASSERT_TRUE(leggi(2));
    TabellaBlocchi[2].Valori[4] = 777;
    int32_t stato = -1;
    EXPECT_TRUE(LettoSalvoStalli(linea, [&] { return (stato = ScriviBlocco(2, CMD_WRITE_BLK2)) >= 0; }));
    EXPECT_EQ(stato, 0);
    TabellaBlocchi[2].Valori[4] = 0;
    ASSERT_TRUE(leggi(2));
    EXPECT_EQ(TabellaBlocchi[2].Valori[4], 777);
    EXPECT_EQ(ModPipe::StatoRisposta, 1);

    // A COM number whose device is missing: the port does not answer.
    std::string r;
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x06'), r), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    EXPECT_EQ(r.size(), 8u);
    // Nothing open: an ECU frame gets a reply without a frame and status 0.
    EXPECT_EQ(Invia(PIPE_ECU_FRAME, ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[1].TramaRichiesta)), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
    EXPECT_EQ(ModMain::RiconnessioneRichiesta, 1);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

// The refusals asked of the standalone simulated ECU while it does not run (a
// loaded machine's stall between two of a case's steps) are all taken, in
// order: asked to refuse writes and then to carry them out again, it carries
// out the next write. The line goes through a relay that tells a reply the
// machine held past its exchange: the read and the write are made again then.
TEST_F(CompagnoSeriale, DiPiuRifiutiChiestiValeLUltimo) {
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto linea(ecu.Dispositivo());
    ASSERT_FALSE(linea.Dispositivo().empty());
    const int32_t attesa = AtteseLinea::Misura(linea.Dispositivo(), base);
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" + std::to_string(attesa) + "\nCOM5=" +
                                      linea.Dispositivo() + "\n");
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x05')), ModPipe::EsitoTransazione::Fatta);
    const std::string attesaProgramma{static_cast<char>(attesa & 0xFF), static_cast<char>(attesa >> 8), '\0', '\0'};
    ASSERT_EQ(Invia(PIPE_SET_ECU_WAIT, attesaProgramma), ModPipe::EsitoTransazione::Fatta);
    ASSERT_TRUE(LettoSalvoStalli(linea, [&] { return LeggiBlocco(2); }));
    ASSERT_EQ(::kill(ecu.Pid(), SIGSTOP), 0);
    ecu.RifiutaScritture(0xFD);
    ecu.RifiutaScritture(0);
    ASSERT_EQ(::kill(ecu.Pid(), SIGCONT), 0);
    int32_t stato = -1;
    EXPECT_TRUE(LettoSalvoStalli(linea, [&] { return (stato = ScriviBlocco(2, CMD_WRITE_BLK2)) >= 0; }));
    EXPECT_EQ(stato, 0);
}

// What the standalone simulated ECU plays, given on its command line with the
// keys of VirUzo.ini: an engine standing still, a reducer warm from the start
// (commanded to gas, it reports gas at once), one that stays cold (it starts
// commanded to petrol, and commanded to gas it stays on petrol), or none of
// them. Where the reducer warms on the ECU's own clock (none of them, and
// the engine standing still) the case does not follow it: the fuel it
// reports is left aside, a stall of the machine may outlast the warm-up.
TEST_F(CompagnoSeriale, ScenarioDallaRigaDiComando) {
    const struct {
        std::vector<std::string> argomenti;
        int32_t inMoto, comandato;
        int32_t carburante;     // the fuel it reports (-1: not looked at)
        int32_t dopoComandoGas; // what it reports once commanded to gas (-1: not looked at)
    } casi[] = {{{}, 1, 3, -1, -1},
                {{"Motore=fermo"}, 0, 3, -1, -1},
                {{"motore=CALDO"}, 1, 3, 3, 3},
                {{"Motore=freddo"}, 1, 0, 0, 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.argomenti.empty() ? std::string("-") : c.argomenti[0]);
        CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false, c.argomenti);
        ASSERT_FALSE(ecu.Dispositivo().empty());
        // On a relay that passes everything, which tells a reply the machine
        // held past its exchange: each read and write made again then.
        RelayCorrotto linea(ecu.Dispositivo());
        ASSERT_FALSE(linea.Dispositivo().empty());
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nAttesaEcuMs=" +
                                          std::to_string(AtteseLinea::Misura(linea.Dispositivo(), base)) + "\nCOM0=" +
                                          linea.Dispositivo() + "\n");
        auto leggi = [&](size_t n) { return LettoSalvoStalli(linea, [&] { return LeggiBlocco(n); }); };
        Avvia();
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x00')), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(ModPipe::StatoRisposta, 1);
        ASSERT_TRUE(leggi(1));
        ASSERT_TRUE(leggi(2));
        EXPECT_EQ(TabellaBlocchi[1].Valori[37] & 1, c.inMoto);
        if (!c.inMoto) {
            EXPECT_EQ(TabellaBlocchi[1].Valori[32], 0);
        }
        EXPECT_EQ(TabellaBlocchi[2].Valori[0], c.comandato);
        if (c.carburante >= 0) EXPECT_EQ(TabellaBlocchi[2].Valori[1], c.carburante);
        if (c.dopoComandoGas >= 0) {
            TabellaBlocchi[2].Valori[0] = 3;
            int32_t stato = -1;
            EXPECT_TRUE(LettoSalvoStalli(linea, [&] { return (stato = ScriviBlocco(2, CMD_WRITE_BLK2)) >= 0; }));
            EXPECT_EQ(stato, 0);
            // Past a switchover's handshake, and a live read after it.
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(leggi(2));
                ASSERT_TRUE(leggi(1));
            }
            ASSERT_TRUE(leggi(2));
            EXPECT_EQ(TabellaBlocchi[2].Valori[0], 3);
            EXPECT_EQ(TabellaBlocchi[2].Valori[1], c.dopoComandoGas);
        }
        ModPipe::TerminaProcessoCom();
    }
}

// An ECU that stops answering on the line: status 0 once the ECU wait has passed.
TEST_F(CompagnoSeriale, CentralinaCheNonRisponde) {
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto linea(ecu.Dispositivo());
    ASSERT_FALSE(linea.Dispositivo().empty());
    // An ECU wait the machine's replies meet: the unanswered frame costs it once.
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nAttesaEcuMs=" + std::to_string(AtteseLinea::Misura(linea.Dispositivo(), base)) +
                                      "\nCOM2=" + linea.Dispositivo() + "\n");
    Avvia();
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x02')), ModPipe::EsitoTransazione::Fatta);
    ASSERT_EQ(ModPipe::StatoRisposta, 1);
    // The ECU does not answer a read (its reply lost on the line).
    linea.MutoUnaVolta(CMD_READ_LIVE);
    EXPECT_EQ(Invia(PIPE_ECU_FRAME, ModBlck::TramaComando(CMD_READ_LIVE)), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
    // The next good frame is answered again (read again while the machine held its reply).
    ASSERT_TRUE(LettoSalvoStalli(linea, [&] { return LeggiBlocco(1); }));
    EXPECT_EQ(ModPipe::StatoRisposta, 1);
}

// SetCom.ini is taken by the simulated ECU up to the program's own bound: a
// file the program reads starts the standalone simulated ECU and the
// companion's; one past that bound starts neither, and the program says why
// in its own box on the file.
TEST_F(CompagnoSeriale, SetComFinoAlLimiteDelProgramma) {
    const std::string setcom = base.Leggi("bin/SetCom.ini") + "\r\n";
    struct Caso {
        const char* nome;
        size_t dimensione;
        bool letto;
    } casi[] = {
        {"1 MiB e un byte", (size_t(1) << 20) + 1, true},
        {"oltre il limite del programma", static_cast<size_t>(ModBlck::DimensioneMassimaFile) + 1, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::string testo = setcom + ";";
        testo.resize(c.dimensione, 'x');
        base.Scrivi("bin/SetCom.ini", testo);
        CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
        EXPECT_EQ(ecu.Dispositivo().empty(), !c.letto);

        // The program's reader refuses it with its box, or takes it quietly.
        Piattaforma::Copione::Azzera();
        ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
        const auto avvisi = Piattaforma::Copione::Messaggi();
        EXPECT_EQ(avvisi.size(), c.letto ? 0u : 1u);

        if (!c.letto) continue;
        base.Scrivi("bin/VirUzo.ini", "Modo=simulata\n");
        Avvia();
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 1);
        EXPECT_TRUE(LeggiBlocco(1));
    }
}

// A VirUzo.ini that is there but cannot be read, or whose Modo line is
// missing or damaged, chooses no ECU: the companion opens neither the
// simulated ECU nor a port and ends, and the program reports it as a missing
// companion (the time-out, then the exit), after a box that names the file.
// The shipped file set to serial mode and damaged: cut before its Modo line,
// one bit flipped in it, saved again as UTF-16; intact, it searches the port.
TEST_F(CompagnoSeriale, VirUzoIniIlleggibileNonScegliePoiLaSimulata) {
    std::string riempimento = ";";
    riempimento.resize(Simulazione::DimensioneMassimaImpostazioni, 'x');
    std::string seriale = base.Leggi("bin/VirUzo.ini");
    const size_t modo = seriale.find("\nModo=simulata") + 1;
    ASSERT_NE(modo, 0u);
    seriale.replace(modo, 13, "Modo=seriale");
    std::string bitCambiato = seriale;
    bitCambiato[modo + 8] ^= 0x01; // Modo=serhale
    std::string utf16 = "\xFF\xFE";
    for (const char c : seriale) {
        utf16 += c;
        utf16 += '\0';
    }
    // The boxes' texts, in English.
    const SupportoTest::Ripristino ripristino(ModMain::Dizionario);
    ClsLingue dizionario;
    SupportoTest::CaricaDizionario(dizionario, base.File("lng/diz.diz"), base.File("lng/diz.con"));
    struct Caso {
        const char* nome;
        bool cartella;
        std::string testo;
        int16_t voce; // the box naming the file (0: none, the companion runs)
    } casi[] = {
        {"oltre 1 MiB", false, "Modo=seriale\nAttesaEcuMs=100\n" + riempimento + "\n", ModMain::VoceFileTroppoGrande},
        {"una cartella", true, "", ModMain::VoceCompagnoSenzaImpostazioni},
        {"tagliato prima di Modo", false, seriale.substr(0, modo), ModMain::VoceCompagnoSenzaModo},
        {"un bit cambiato in Modo", false, bitCambiato, ModMain::VoceCompagnoSenzaModo},
        {"salvato in UTF-16", false, utf16, ModMain::VoceCompagnoSenzaModo},
        {"seriale intatto", false, seriale, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::filesystem::remove_all(base.File("bin/VirUzo.ini"));
        if (c.cartella) std::filesystem::create_directory(base.File("bin/VirUzo.ini"));
        else base.Scrivi("bin/VirUzo.ini", c.testo);
        Piattaforma::Copione::Azzera();
        AzzeraFlag();
        ModPipe::StatoRisposta = 0;
        Avvia();
        std::string r;
        EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0'), r),
                  c.voce ? ModPipe::EsitoTransazione::Scaduta : ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 0);
        EXPECT_EQ(ModMain::UscitaRichiesta, c.voce ? 1 : 0);
        const auto m = Piattaforma::Copione::Messaggi();
        if (c.voce == 0) {
            EXPECT_TRUE(m.empty());
            // No simulated ECU behind it: no frame is answered.
            EXPECT_FALSE(LeggiBlocco(1));
        } else {
            EXPECT_EQ(m.size(), 2u);
            if (m.size() == 2u) {
                EXPECT_TRUE(m[0].testo.startsWith(QString::fromLatin1(ModMain::TestoVoce(c.voce))));
                EXPECT_TRUE(m[0].testo.contains(QString::fromStdString(base.File("bin/VirUzo.ini"))));
                EXPECT_EQ(m[1].testo, "Error 007 - Time Out");
            }
        }
        ModPipe::TerminaProcessoCom();
    }
}

// The standalone simulated ECU never outlives its starter: started by a
// process that has already ended (a subshell gone before it runs), it does
// not start.
TEST_F(CompagnoSeriale, CentralinaDaSolaNonSopravviveAChiLaAvvia) {
    const std::string filePid = base.File("pid-centralina");
    // The inner shell, a script of its own (nothing of it expanded by the
    // outer one), waits until the outer one has ended, that is until its own
    // parent is no longer the outer shell (given as $1: a process id ended
    // may be taken by another process), then becomes the simulated ECU.
    base.Scrivi("interna.sh", "while [ \"$(cut -d ' ' -f 4 /proc/$$/stat)\" = \"$1\" ]; do sleep 0.01; done\n"
                              "echo $$ > '" + filePid + "'\nexec '" + base.File("bin/CentralinaSimulata") +
                              "' --setcom '" + base.File("bin/SetCom.ini") + "'\n");
    const std::string esterna = "sh '" + base.File("interna.sh") + "' $$ &";
    int uscita[2];
    ASSERT_EQ(::pipe2(uscita, O_CLOEXEC), 0);
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    posix_spawn_file_actions_adddup2(&a, uscita[1], STDOUT_FILENO);
    std::string sh = "/bin/sh", opzione = "-c", comando = esterna;
    char* argv[] = {sh.data(), opzione.data(), comando.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", &a, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&a);
    ::close(uscita[1]);
    ::waitpid(pid, nullptr, 0);
    // Its output ends when it does; one that starts prints its terminal and goes on.
    std::string letto;
    bool finita = false;
    const auto limite = std::chrono::steady_clock::now() + Lentezza::Limite();
    while (!finita && std::chrono::steady_clock::now() < limite) {
        pollfd p{uscita[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(uscita[0], buf, sizeof buf);
        if (n > 0) letto.append(buf, static_cast<size_t>(n));
        else finita = true;
    }
    ::close(uscita[0]);
    EXPECT_TRUE(finita);
    EXPECT_EQ(letto, "");
    if (!finita) {
        const pid_t centralina = std::atoi(base.Leggi("pid-centralina").c_str());
        if (centralina > 1) ::kill(centralina, SIGTERM);
    }
}
