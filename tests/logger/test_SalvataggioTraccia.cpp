// Saving a trace with its configuration, as the page does it: the companion
// with the simulated ECU (or the standalone one over a serial line behind a
// relay) writes the configuration through request 8. A save killed at any
// moment, then the next start and the page's open; a save the ECU refuses.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "config/FileConfigurazione.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "engine/FissaggioMotore.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModBlckModifiche.h"
#include "logger/FrmLogger.h"
#include "logger/ModOscillo.h"
#include "platform/Orologio.h"
#include "support/AtteseLinea.h"
#include "support/ClicProva.h"
#include "support/Lentezza.h"
#include "support/RichiestaProva.h"
#include "support/SupportoTest.h"

namespace {

namespace fs = std::filesystem;
namespace FCfg = FileConfigurazione;

// The program's clock slowed so that its wait for the slot lasts the shared
// bound in real time: a test's timer set a moment into the wait fires inside
// it however long the machine stalls, and a save that ended at once is told
// from one that waited by the program's clock alone.
void OrologioLento() {
    Piattaforma::ImpostaAcceleratoreOrologio(ModOscillo::AttesaSlotConfigurazioneUs / 1000.0 / Lentezza::LimiteMs());
}
using Orologio = std::chrono::steady_clock;

// The ECU's block 2 value that marks whose configuration a file is: the
// recording's number, written into the ECU before its save.
constexpr size_t ValoreSegno = 6;

// A recording: its number, then enough text that its copy takes a while.
std::string TracciaNumero(int32_t n) {
    return "0 TimerApi_uSec " + std::to_string(n) + "\r\n" + std::string(300000, static_cast<char>('a' + n % 26));
}

// The number of the recording a file holds whole, 0 without the file, -1 for anything else.
int32_t NumeroTraccia(const std::string& percorso, std::initializer_list<int32_t> attesi) {
    if (!fs::exists(percorso)) return 0;
    const std::string t = SupportoTest::LeggiFile(percorso);
    for (const int32_t n : attesi)
        if (t == TracciaNumero(n)) return n;
    return -1;
}

// A configuration file whose block 2 carries `n`, as an ECU marked `n` is saved.
std::string ConfigurazioneNumero(int32_t n) {
    BloccoParametri b = TabellaBlocchi.at(2);
    b.Valori.at(ValoreSegno) = n;
    std::string dati;
    ModBlck::CodificaBlocco(dati, b);
    const std::string trama = FCfg::Trama(static_cast<uint8_t>(dati.size() + 4), 0x0D, dati);
    return FCfg::ComponiFile("[earlier]", "", {{"[BLK_2]", trama}}, false);
}

// The mark of a whole configuration file; -1 when it is cut or has none.
int32_t NumeroConfigurazione(const std::string& percorso) {
    const std::string testo = SupportoTest::LeggiFile(percorso);
    if (FCfg::TestoTroncato(testo)) return -1;
    const auto sezioni = FCfg::LeggiSezioni(FCfg::Righe(testo), {"[BLK_2]"});
    const auto s = sezioni.find("[BLK_2]");
    if (s == sezioni.end()) return -1;
    const auto trama = FCfg::TramaDaHex(s->second);
    if (!trama) return -1;
    BloccoParametri b = TabellaBlocchi.at(2);
    ModBlck::DecodificaBlocco(*trama, b);
    return b.Valori.at(ValoreSegno);
}

enum class Linea { Simulata, Seriale, Offline };

// What one killed save left, once the next start and the page's open are done.
struct Conteggio {
    int uccisioni = 0, coppiaPrecedente = 0, coppiaNuova = 0, nuovaSenzaConfigurazione = 0, nessuna = 0, perse = 0;
};

class SalvataggioTraccia : public FissaggioMotore {
protected:
    void SetUp() override {
        FissaggioMotore::SetUp();
        canali_ = ModOscillo::CanaliOscilloscopio;
        variabili_ = ModOscillo::ListaVariabiliLogger;
        pagina = std::make_unique<FrmLogger>();
        pagina->Form_Load();
        traccia = base.File("Data/run1.vfl");
        configurazione = traccia + ".qdl";
    }
    void TearDown() override {
        pagina->Form_Unload();
        pagina.reset();
        ModBlck::PrimaDiChiamataFile = nullptr;
        ModBlck::StatoRegistrazione = 0;
        ModMain::FineSalvataggio = nullptr;
        ModMain::VoceSalvataggioNonRiuscito = ModMain::VoceSalvataggioPredefinita;
        ModOscillo::TracciaInAttesa.clear();
        ModOscillo::FileLogAperto.clear();
        ModOscillo::CampioniLog.assign(ModOscillo::Passo, 0);
        ModOscillo::CampioniObd.clear();
        ModOscillo::CanaliOscilloscopio = canali_;
        ModOscillo::ListaVariabiliLogger = variabili_;
        ModMain::ConfigurazioneLoggerInAttesa.clear();
        ModMain::LineaPersa = 0;
        FissaggioMotore::TearDown();
    }

    // The page's open of the trace, with the box it shows, if any.
    std::vector<std::string> Apri() {
        Piattaforma::Copione::Azzera();
        ModMain::RichiestaPendente.Svuota();
        ModMain::ApriLoggerRichiesto = 0;
        ModMain::PercorsoCaricamento.clear();
        Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
        SupportoTest::Clic(pagina->CmdOpen);
        return Messaggi();
    }
    // The page's Save pressed on a stopped recording, `nome` chosen in the dialog.
    void Salva(const std::string& nome) {
        ModBlck::StatoRegistrazione = 2;
        pagina->CmdSaveLogOsc->setEnabled(true); // as a stopped recording leaves it
        Piattaforma::Copione::AccodaFile(QString::fromStdString(nome));
        SupportoTest::Clic(pagina->CmdSaveLogOsc);
    }
    static std::string VoceLogger(int n) {
        return ModMain::VoceLingua(static_cast<int16_t>(ModMain::CercaSezione("[Frm_Logger]") + n)).toStdString();
    }

    // One save of recording `nuova` in a child process that has its own
    // companion: killed before its file call number `primaDi` (counted from
    // 1; 0 for none), or `dopo` after the save starts when that is not 0.
    // Returns whether the page would have shown the trace saved (the save's
    // copy returned) and whether the whole save, request 8 included, ended
    // before the kill, with the file calls it announced and how long it took.
    struct Salvataggio {
        bool mostrato = false, riuscito = false;
        int chiamate = 0;
        Orologio::duration durata{};
    };
    Salvataggio SalvaInFiglio(Linea linea, int32_t nuova, int primaDi, Orologio::duration dopo) {
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0) return {};
        const pid_t figlio = SupportoTest::Biforca();
        if (figlio == 0) {
            ::close(tubo[0]);
            auto manda = [&](const void* p, size_t n) {
                if (::write(tubo[1], p, n) != static_cast<ssize_t>(n)) ::_exit(1);
            };
            int32_t compagno = 0;
            ModMain::StatoConnessione = linea == Linea::Offline ? STATO_OFFLINE : STATO_CONNESSO;
            if (linea != Linea::Offline) {
                if (!ModPipe::AvviaProcessoCom(base.File("bin"))) ::_exit(2);
                compagno = ModPipe::PidProcessoCom();
            }
            manda(&compagno, sizeof compagno);
            if (linea != Linea::Offline) {
                // The companion just started, and the port's open comes: the
                // shared long wait, not the program's pipe wait, which a
                // loaded machine's start of the companion may outlast.
                std::string r;
                if (ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), Lentezza::AttesaPipeUs, r) != ModPipe::EsitoTransazione::Fatta ||
                    ModPipe::StatoRisposta != 1)
                    ::_exit(3);
                // The ECU carries this recording's mark, through the page writers' request.
                ModBlck::ModificheBlocco2 = {ModificaPendente{nuova, static_cast<int32_t>(ValoreSegno), 0}};
                ModMain::ImpostaRichiesta(REQ_WRITE_BLK2);
                SupportoTest::EseguiRichiestaInAttesa();
                if (!ModMain::UltimaRichiestaRiuscita) ::_exit(4);
            }
            int n = 0;
            ModBlck::PrimaDiChiamataFile = [&](std::string_view, const std::string&) {
                manda("c", 1);
                if (++n == primaDi) ::raise(SIGKILL);
            };
            manda("S", 1);
            bool ok = ModOscillo::SalvaTraccia(traccia);
            if (ok) manda("R", 1);
            if (ok && ModMain::RichiestaPendente == REQ_SAVE_CONFIG_FILE) {
                SupportoTest::EseguiRichiestaInAttesa();
                ok = ModMain::UltimaRichiestaRiuscita;
            }
            manda(ok ? "F" : "X", 1);
            for (;;) ::pause();
        }
        ::close(tubo[1]);
        Salvataggio s;
        int32_t compagno = 0;
        bool avviato = SupportoTest::LeggiDalTubo(tubo[0], &compagno, sizeof compagno) == sizeof compagno;
        char c = 0;
        while (avviato && (avviato = SupportoTest::LeggiDalTubo(tubo[0], &c, 1) == 1) && c != 'S') {}
        const auto inizio = Orologio::now();
        if (avviato && dopo.count() > 0) {
            std::this_thread::sleep_for(dopo);
            ::kill(figlio, SIGKILL);
        }
        // Until the report, or the end of the pipe at the kill.
        while (avviato && SupportoTest::LeggiDalTubo(tubo[0], &c, 1) == 1) {
            if (c == 'c') ++s.chiamate;
            if (c == 'R') s.mostrato = true;
            if (c == 'F' || c == 'X') {
                s.riuscito = c == 'F';
                s.durata = Orologio::now() - inizio;
                break;
            }
        }
        ::kill(figlio, SIGKILL);
        int stato = 0;
        ::waitpid(figlio, &stato, 0);
        ::close(tubo[0]);
        // Its own end before the save: 2 no companion, 3 the port not
        // opened, 4 the recording's mark not written.
        EXPECT_TRUE(avviato) << "the child did not reach its save: "
                             << (WIFEXITED(stato) ? "it ended with " + std::to_string(WEXITSTATUS(stato)) : "killed");
        EXPECT_NE(c, 'X') << "a save not killed failed";
        // Its companion ends at the end of its pipe; the next one must find the line free.
        if (compagno > 0 && !SupportoTest::AttendiFineProcesso(compagno)) {
            ::kill(compagno, SIGKILL);
            SupportoTest::AttendiFineProcesso(compagno);
        }
        return s;
    }

    // Kills before each file call of the save and at random moments of it, 30
    // times each, after a previous pair (recording 1 with its configuration)
    // or none, every other time. After each kill: the next start's sweep,
    // then the page's open, which shows the trace with its own configuration
    // or with the box that it has none.
    void UccidiSalvataggi(Linea linea) {
        const bool connesso = linea != Linea::Offline;
        ModMain::StatoConnessione = STATO_OFFLINE; // the next start, before any reconnection
        int32_t nuova = 1;
        auto prepara = [&](bool coppiaPrecedente) {
            for (const auto& p : {traccia, configurazione, ModOscillo::PercorsoTracciaNuova(traccia)}) fs::remove(p);
            if (coppiaPrecedente) {
                SupportoTest::ScriviFile(traccia, TracciaNumero(1));
                SupportoTest::ScriviFile(configurazione, ConfigurazioneNumero(1));
            }
            SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(++nuova));
        };
        // Whole saves first: the file calls each kind makes and how long one lasts.
        int chiamate[2] = {};
        Orologio::duration durata{};
        for (const bool coppia : {true, false}) {
            prepara(coppia);
            const Salvataggio s = SalvaInFiglio(linea, nuova, 0, {});
            EXPECT_TRUE(s.riuscito);
            chiamate[coppia] = s.chiamate;
            durata = std::max(durata, s.durata);
            EXPECT_EQ(NumeroTraccia(traccia, {nuova}), nuova);
            EXPECT_EQ(fs::exists(configurazione) ? NumeroConfigurazione(configurazione) : 0, connesso ? nuova : 0);
        }
        EXPECT_GE(chiamate[false], 3);

        Conteggio conto;
        std::mt19937 caso(2026);
        for (int k = 0; k < 60; ++k) {
            const bool coppia = k % 2 == 0, aCaso = k >= 30;
            SCOPED_TRACE(testing::Message() << (aCaso ? "random kill " : "kill before file call ") << k);
            prepara(coppia);
            // Before each call of the save in turn, and once past its last.
            const int primaDi = aCaso ? 0 : 1 + (k / 2) % (chiamate[coppia] + 1);
            const auto dopo = aCaso ? std::chrono::duration_cast<Orologio::duration>(
                                          durata * std::uniform_real_distribution<double>(0.0, 1.1)(caso))
                                    : Orologio::duration{};
            const Salvataggio s = SalvaInFiglio(linea, nuova, primaDi, aCaso ? std::max(dopo, Orologio::duration(1)) : dopo);
            ++conto.uccisioni;
            // The new recording must stay once the page showed it saved, or
            // once it stood whole under the trace's names.
            const bool fatto = s.mostrato || fs::exists(ModOscillo::PercorsoTracciaNuova(traccia)) ||
                               NumeroTraccia(traccia, {nuova}) == nuova;

            ModMain::RimuoviTemporaneiBase();
            // The logger page's load at start puts a staged trace in place;
            // every other round of kills the open is left to do it.
            if ((aCaso ? k / 2 : k / 2 / (chiamate[coppia] + 1)) % 2 == 0) {
                pagina->Form_Unload();
                pagina->Form_Load();
                EXPECT_FALSE(fs::exists(ModOscillo::PercorsoTracciaNuova(traccia)));
            }
            const auto messaggi = Apri();
            EXPECT_FALSE(fs::exists(ModOscillo::PercorsoTracciaNuova(traccia)));
            const int32_t t = NumeroTraccia(traccia, {1, nuova});
            EXPECT_TRUE(t == nuova || t == (coppia ? 1 : 0)) << t;
            if (fs::exists(configurazione)) {
                // Opened with its own configuration.
                EXPECT_EQ(NumeroConfigurazione(configurazione), t);
                EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
                EXPECT_EQ(ModMain::PercorsoCaricamento, configurazione);
                EXPECT_TRUE(messaggi.empty());
                (t == 1 ? conto.coppiaPrecedente : conto.coppiaNuova)++;
            } else if (t != 0) {
                // Opened with the box that it has none.
                EXPECT_EQ(t, nuova);
                EXPECT_EQ(messaggi, std::vector<std::string>{VoceLogger(14)});
                EXPECT_EQ(ModMain::ApriLoggerRichiesto, 1);
                ++conto.nuovaSenzaConfigurazione;
            } else {
                ++conto.nessuna;
            }
            if (fatto && t != nuova) ++conto.perse;
            EXPECT_FALSE(fatto && t != nuova) << "the saved recording is gone";
            ModMain::RichiestaPendente.Svuota();
        }
        std::printf("%s: %d kills; previous pair %d, new pair %d, new trace without configuration %d, "
                    "no trace (no previous pair, save not done) %d; recordings lost %d\n",
                    linea == Linea::Simulata ? "simulated ECU" : linea == Linea::Seriale ? "serial line" : "offline",
                    conto.uccisioni, conto.coppiaPrecedente, conto.coppiaNuova, conto.nuovaSenzaConfigurazione,
                    conto.nessuna, conto.perse);
        EXPECT_EQ(conto.perse, 0);
        // A kill past the save's last call leaves the new pair; one during request 8, the new trace alone.
        EXPECT_EQ(conto.coppiaNuova > 0, connesso);
        EXPECT_GT(conto.nuovaSenzaConfigurazione, 0);
    }

    std::unique_ptr<FrmLogger> pagina;
    std::string traccia, configurazione;

private:
    ModOscillo::InsiemeCanali canali_;
    std::vector<VariabileOscilloscopio> variabili_;
};

} // namespace

TEST_F(SalvataggioTraccia, UccisoConCentralinaSimulataLasciaUnaCoppiaEIlSalvato) { UccidiSalvataggi(Linea::Simulata); }

// Over a serial line whose relay holds every reply back a little, so that the
// ECU's save lasts as it does on a slow line.
TEST_F(SalvataggioTraccia, UccisoSuLineaSerialeLasciaUnaCoppiaEIlSalvato) {
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto relay(ecu.Dispositivo());
    ASSERT_FALSE(relay.Dispositivo().empty());
    relay.ritardoMs = 2;
    // The program's waits and the companion's from the line's measured one
    // (the child takes them over), put back afterwards.
    struct Attese {
        int32_t globale = ModBlck::AttesaGlobale, moltiplicatore = ModBlck::MoltiplicatoreAttesa,
                pipe = ModBlck::AttesaPipe;
        ~Attese() {
            ModBlck::AttesaGlobale = globale;
            ModBlck::MoltiplicatoreAttesa = moltiplicatore;
            ModBlck::AttesaPipe = pipe;
        }
    } attese;
    const int64_t attesa = AtteseLinea::Imposta(AtteseLinea::MisuraPerProgramma(relay.Dispositivo(), base));
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=19200\nAttesaEcuMs=" + std::to_string(attesa) + "\nCOM0=" +
                                      relay.Dispositivo() + "\n");
    UccidiSalvataggi(Linea::Seriale);
}

TEST_F(SalvataggioTraccia, UccisoOfflineLasciaLaTracciaPrecedenteOIlSalvato) { UccidiSalvataggi(Linea::Offline); }

// The ECU refuses the reads of the save: the trace is saved, the previous
// configuration is gone, and the box says so; it opens with the box that it
// has no configuration. A later save that is no trace's says its own text.
TEST_F(SalvataggioTraccia, RifiutoDellaCentralinaDiceCheLaTracciaStaSenzaConfigurazione) {
    Connetti();
    SupportoTest::ScriviFile(traccia, TracciaNumero(3));
    SupportoTest::ScriviFile(configurazione, ConfigurazioneNumero(3));
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(8));
    Manopola(21, 1); // the next data read refused
    ModBlck::StatoRegistrazione = 2;
    pagina->CmdSaveLogOsc->setEnabled(true); // as a stopped recording leaves it
    Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
    SupportoTest::Clic(pagina->CmdSaveLogOsc);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModOscillo::VoceTracciaSenzaConfigurazione)});
    EXPECT_EQ(NumeroTraccia(traccia, {3, 8}), 8);
    EXPECT_FALSE(fs::exists(configurazione));
    EXPECT_EQ(Apri(), std::vector<std::string>{VoceLogger(14)});
    EXPECT_EQ(ModOscillo::FileLogAperto, traccia);

    const std::string archivio = base.File("Data/archivio.qdl");
    SupportoTest::ScriviFile(archivio, "old");
    Piattaforma::Copione::Azzera();
    ModMain::RichiestaPendente.Svuota();
    ModMain::PercorsoSalvataggio = archivio;
    Manopola(21, 1);
    ModMain::RichiediOperazione(REQ_SAVE_CONFIG_FILE, false);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModMain::VoceSalvataggioPredefinita)});
    EXPECT_EQ(SupportoTest::LeggiFile(archivio), "old");
}

// A configuration saved from the archive under a trace's name, with no trace
// ("cfgonly.vfl.qdl"): the save dialog asks only about "cfgonly.vfl", so the
// page asks before the trace's save replaces that configuration (connected)
// or removes it (offline). No keeps it and saves nothing; Yes saves.
TEST_F(SalvataggioTraccia, ConfigurazioneSenzaTracciaSiSostituisceSoloDopoLaDomanda) {
    Connetti();
    const std::string sola = base.File("Data/cfgonly.vfl"), suaConfigurazione = sola + ".qdl";
    for (const bool connesso : {false, true})
        for (const auto risposta : {Piattaforma::RispostaMessaggio::No, Piattaforma::RispostaMessaggio::Si}) {
            const bool si = risposta == Piattaforma::RispostaMessaggio::Si;
            SCOPED_TRACE(testing::Message() << (connesso ? "connected, " : "offline, ") << (si ? "Yes" : "No"));
            ModMain::StatoConnessione = connesso ? STATO_CONNESSO : STATO_OFFLINE;
            ModMain::RichiestaPendente.Svuota();
            fs::remove(sola);
            SupportoTest::ScriviFile(suaConfigurazione, ConfigurazioneNumero(5));
            SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(8));
            Piattaforma::Copione::Azzera();
            Piattaforma::Copione::AccodaRisposta(risposta);
            Salva(sola);
            const auto domande = Piattaforma::Copione::Messaggi();
            ASSERT_EQ(domande.size(), 1u);
            EXPECT_EQ(domande[0].testo.toStdString(), Voce(916) + "\r\n\r\ncfgonly.vfl.qdl");
            EXPECT_EQ(domande[0].pulsanti, Piattaforma::PulsantiMessaggio::SiNo);
            if (!si) {
                EXPECT_FALSE(fs::exists(sola));
                EXPECT_EQ(NumeroConfigurazione(suaConfigurazione), 5);
                EXPECT_EQ(ModMain::RichiestaPendente, 0);
                continue;
            }
            EXPECT_EQ(NumeroTraccia(sola, {8}), 8);
            EXPECT_FALSE(fs::exists(suaConfigurazione));
            EXPECT_EQ(ModMain::RichiestaPendente, connesso ? REQ_SAVE_CONFIG_FILE : 0);
            if (connesso) {
                SupportoTest::EseguiRichiestaInAttesa();
                EXPECT_TRUE(fs::exists(suaConfigurazione));
                EXPECT_NE(NumeroConfigurazione(suaConfigurazione), 5);
            }
        }
    ModMain::RichiestaPendente.Svuota();
}

// A trace saved while a timed read of another window holds the request slot:
// its configuration waits for the slot and is saved with it; while the slot
// stays taken, the save says at once that the configuration was not saved.
TEST_F(SalvataggioTraccia, LaConfigurazioneAttendeLoSlotOccupato) {
    Connetti();
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(8));
    // The OBD map window's read of its tables in the slot, carried out a moment later.
    ModMain::ImpostaRichiesta(REQ_READ_ACQ_TABLES);
    OrologioLento();
    QTimer::singleShot(100, [] { SupportoTest::EseguiRichiestaInAttesa(); });
    Piattaforma::Copione::Azzera();
    Salva(traccia);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    EXPECT_TRUE(Messaggi().empty());
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(NumeroTraccia(traccia, {8}), 8);
    EXPECT_GE(NumeroConfigurazione(configurazione), 0);

    // The slot stays taken: the wait ends (its clock sped up) with the box.
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(9));
    ModMain::ImpostaRichiesta(REQ_READ_ACQ_TABLES);
    Piattaforma::ImpostaAcceleratoreOrologio(100.0);
    Piattaforma::Copione::Azzera();
    Salva(traccia);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModOscillo::VoceTracciaSenzaSlot)});
    EXPECT_EQ(NumeroTraccia(traccia, {9}), 9);
    EXPECT_FALSE(fs::exists(configurazione));
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);

    // Saved inside a tick of the link timer, which holds the slot until it
    // returns: no wait, the box at once.
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(10));
    MDIFrm::Timer1Attivo = 1;
    Piattaforma::Copione::Azzera();
    OrologioLento();
    const double inizio = ModGlobFunct::LeggiMicrosecondi();
    Salva(traccia);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    MDIFrm::Timer1Attivo = 0;
    EXPECT_LT(ModGlobFunct::LeggiMicrosecondi() - inizio, ModOscillo::AttesaSlotConfigurazioneUs);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModOscillo::VoceTracciaSenzaSlot)});
    EXPECT_EQ(NumeroTraccia(traccia, {10}), 10);
    ModMain::RichiestaPendente.Svuota();
}

// While the save waits for the slot the page takes no input: a recording
// started or a trace opened then would be covered by the saved trace the
// save shows at its end. After the save, Open and Run answer again.
TEST_F(SalvataggioTraccia, DuranteLAttesaDelloSlotLaPaginaNonRisponde) {
    Connetti();
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(8));
    ModMain::ImpostaRichiesta(REQ_READ_ACQ_TABLES);
    std::vector<bool> abilitati;
    QTimer::singleShot(20, [&] {
        for (QWidget* w : {static_cast<QWidget*>(pagina->CmdSaveLogOsc), static_cast<QWidget*>(pagina->CmdOpen),
                           static_cast<QWidget*>(pagina->OptRun[0])})
            abilitati.push_back(w->isEnabled());
        SupportoTest::Clic(pagina->OptRun[0]); // Run pressed during the wait
    });
    QTimer::singleShot(100, [] { SupportoTest::EseguiRichiestaInAttesa(); });
    OrologioLento();
    Piattaforma::Copione::Azzera();
    Salva(traccia);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    EXPECT_EQ(abilitati, (std::vector<bool>{false, false, false}));
    EXPECT_NE(ModBlck::StatoRegistrazione, 1) << "no recording started";
    EXPECT_EQ(NumeroTraccia(ModMain::PercorsoLoggerTmp, {8}), 8);
    EXPECT_EQ(ModOscillo::FileLogAperto, traccia);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_TRUE(Messaggi().empty());
    for (QWidget* w : {static_cast<QWidget*>(pagina->CmdOpen), static_cast<QWidget*>(pagina->OptRun[0])})
        EXPECT_TRUE(w->isEnabled());
    ModMain::RichiestaPendente.Svuota();
}

// The program's exit while the save waits for the slot: the exit unloads the
// page (its window deleted later) from a tick of the link timer that runs in
// the wait. The save ends at once, touches no part of the page that is gone,
// and asks nothing more of the ECU; the trace is saved.
TEST_F(SalvataggioTraccia, UscitaDuranteLAttesaDelloSlot) {
    Connetti();
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(8));
    ModMain::ImpostaRichiesta(REQ_READ_ACQ_TABLES);
    FrmLogger* p = pagina.release();
    const QPointer<FrmLogger> viva(p);
    QTimer::singleShot(20, [p] {
        ModMain::StatoConnessione = STATO_USCITA;
        p->Form_Unload();
        p->hide();
        p->deleteLater();
    });
    Piattaforma::Copione::Azzera();
    ModBlck::StatoRegistrazione = 2;
    p->CmdSaveLogOsc->setEnabled(true);
    Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
    OrologioLento();
    const double inizio = ModGlobFunct::LeggiMicrosecondi();
    SupportoTest::Clic(p->CmdSaveLogOsc);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    EXPECT_LT(ModGlobFunct::LeggiMicrosecondi() - inizio, ModOscillo::AttesaSlotConfigurazioneUs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viva.isNull());
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(NumeroTraccia(traccia, {8}), 8);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    ModMain::RichiestaPendente.Svuota();
    ModMain::StatoConnessione = STATO_CONNESSO;
    pagina = std::make_unique<FrmLogger>();
    pagina->Form_Load();
}

// A staged trace a kill left in the archive, whole: the logger page's load at
// start puts it in place, the previous configuration gone, with or without a
// previous pair, whatever the name (dots in it, no extension, as the save
// dialog takes it typed); the recording in Logger.tmp is kept.
TEST_F(SalvataggioTraccia, TracciaPreparataSiCompletaAllAvvio) {
    const std::vector<std::pair<std::string, int>> altre = {
        {base.File("Data/other.vfl"), 3}, {base.File("Data/run.2.vfl"), 5}, {base.File("Data/noext"), 6}};
    SupportoTest::ScriviFile(traccia, TracciaNumero(1));
    SupportoTest::ScriviFile(configurazione, ConfigurazioneNumero(1));
    SupportoTest::ScriviFile(ModOscillo::PercorsoTracciaNuova(traccia), TracciaNumero(2));
    for (const auto& [t, n] : altre) SupportoTest::ScriviFile(ModOscillo::PercorsoTracciaNuova(t), TracciaNumero(n));
    SupportoTest::ScriviFile(ModMain::PercorsoLoggerTmp, TracciaNumero(4));
    FrmLogger avvio;
    avvio.Form_Load();
    EXPECT_EQ(NumeroTraccia(traccia, {1, 2}), 2);
    EXPECT_FALSE(fs::exists(configurazione));
    EXPECT_FALSE(fs::exists(ModOscillo::PercorsoTracciaNuova(traccia)));
    for (const auto& [t, n] : altre) {
        SCOPED_TRACE(t);
        EXPECT_EQ(NumeroTraccia(t, {n}), n);
        EXPECT_FALSE(fs::exists(ModOscillo::PercorsoTracciaNuova(t)));
    }
    EXPECT_EQ(NumeroTraccia(ModMain::PercorsoLoggerTmp, {4}), 4);
    avvio.Form_Unload();
    pagina->Form_Load(); // the hooks back to the fixture's page
}
