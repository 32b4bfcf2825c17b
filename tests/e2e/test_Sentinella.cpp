// The test processes' own machinery, run on this executable as a child:
// a process that makes no progress is ended with what it printed so far, one
// that keeps making progress is never ended however long it runs, and a
// failed run prints the command that runs the same cases again in the same
// order. The child's cases are disabled: they run only when asked for.
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AttesaEventi.h"
#include "link/ModPipe.h"
#include "platform/Terminazione.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/DueCentraline.h"
#include "e2e/ProcessoFiglio.h"

namespace {

using ProcessoFiglio::EseguiQuesto;

// The cases a run started, in order.
std::vector<std::string> CasiAvviati(const std::string& uscita) {
    std::vector<std::string> r;
    static const std::regex riga(R"(\[ RUN      \] (\S+))");
    for (std::sregex_iterator i(uscita.begin(), uscita.end(), riga), fine; i != fine; ++i) r.push_back((*i)[1]);
    return r;
}

const char* const VarFallisce = "MONDARO_SENTINELLA_FALLISCE";

// `comando` run by a shell whose environment lacks the variables `tolte`.
ProcessoFiglio::Esito DaShell(const std::string& comando, std::initializer_list<const char*> tolte) {
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : tolte) env.remove(QString::fromLatin1(v));
    sh.setProcessEnvironment(env);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(comando)});
    return ProcessoFiglio::Segui(sh);
}

// The run-time folder whose companion the child's case starts.
const char* const VarCartella = "MONDARO_SENTINELLA_CARTELLA";
// Set: the child's case first takes SIGTERM for a program's end, as the
// program's window does while it stands; "lasciata": and gives it up, as the
// window does as it closes.
const char* const VarTerminazione = "MONDARO_SENTINELLA_TERMINAZIONE";

// A hang bound, seconds, that this machine's start of a child outlasts no more
// than a case's own steps do: twice the whole run of a child with one case
// that does nothing, measured once, and at least `minimo`.
int LimiteFiglio(int minimo) {
    static const double avvio = [] {
        QElapsedTimer t;
        t.start();
        EseguiQuesto({QStringLiteral("--gtest_filter=Sei/SentinellaRapida.DISABLED_Caso/0"),
                      QStringLiteral("--gtest_also_run_disabled_tests")},
                     {});
        return static_cast<double>(t.elapsed()) / 1000.0;
    }();
    return std::max(minimo, static_cast<int>(std::ceil(2 * avvio)));
}

// The child's cases `filtro`, disabled ones included, with the hang bound
// `secondi` and the variables `variabili`. A run that the machine's stalls
// kept from its first case until the bound ran out ("Running: none yet"), or
// that `avviato` finds ended before the case's own steps were done, says
// nothing of the watch: it is run again with twice the bound, which is left
// in `secondi`.
ProcessoFiglio::Esito ConLimite(const std::string& filtro, int& secondi,
                                std::vector<std::pair<QString, QString>> variabili = {},
                                const std::function<bool(const std::string&)>& avviato = {}) {
    variabili.push_back({QStringLiteral("MONDARO_SENZA_PROGRESSI_S"), {}});
    for (int prova = 0;; ++prova, secondi *= 2) {
        variabili.back().second = QString::number(secondi);
        auto e = EseguiQuesto({QString::fromStdString("--gtest_filter=" + filtro),
                               QStringLiteral("--gtest_also_run_disabled_tests")},
                              variabili);
        const bool presto = e.uscita.find("Running: none yet\n") != std::string::npos ||
                            (avviato && !avviato(e.uscita));
        if (!presto || prova == 4) return e;
    }
}

// The pids a child of DISABLED_BloccatoConFigli printed: its plain fork, its
// SupportoTest::Biforca child and that child's companion.
std::vector<int> Figli(const std::string& uscita) {
    std::vector<int> r;
    for (const std::string& riga : ProcessoFiglio::Righe(uscita, "children: ")) {
        std::istringstream in(riga);
        for (int p; in >> p;) r.push_back(p);
    }
    return r;
}

// The number after `prima` in the child's line that begins with `riga`, -1 when none.
int Numero(const std::string& uscita, const std::string& riga, const std::string& prima) {
    for (const std::string& r : ProcessoFiglio::Righe(uscita, riga)) {
        const size_t k = r.find(prima);
        if (k != std::string::npos) return std::atoi(r.c_str() + k + prima.size());
    }
    return -1;
}

// The folders of the process `pid` in the temporary folder (SupportoTest::CartellaBase's).
std::vector<std::string> CartelleDi(int pid) {
    std::vector<std::string> r;
    const std::string prefisso = SupportoTest::PrefissoCartelle + std::to_string(pid) + "-";
    for (const auto& voce : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (voce.path().filename().string().rfind(prefisso, 0) == 0) r.push_back(voce.path().string());
    return r;
}

// The place the watch's line `riga` ("Last wait passed: ", "In the wait: ")
// names, as "<file's name>:<line>" (none: the line's text), "" without that line.
std::string LuogoDetto(const std::string& uscita, const std::string& riga) {
    const auto r = ProcessoFiglio::Righe(uscita, riga);
    if (r.size() != 1) return {};
    return std::filesystem::path(r[0]).filename().string();
}
std::string Qui(int riga) { return "test_Sentinella.cpp:" + std::to_string(riga); }

} // namespace

// ---- The child's cases --------------------------------------------------------

// Prints a line without flushing it, says so on the standard error (which
// is written at once), then never ends.
TEST(SentinellaFiglio, DISABLED_Bloccato) {
    std::printf("before the hang\n");
    std::fputs("printed, not flushed\n", stderr);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Leaves a child of each kind a case may start, prints their pids, then never
// ends where nothing waits: a plain fork, which nothing but the watch ends,
// and a child of SupportoTest::Biforca with the companion it starts. Its own
// base folder stands meanwhile. Prints its pid, and the line of the last wait
// it passes, the read of its child's report.
TEST(SentinellaFiglio, DISABLED_BloccatoConFigli) {
    if (const char* t = std::getenv(VarTerminazione)) {
        Piattaforma::AllaTerminazione([] {});
        if (std::string(t) == "lasciata") Piattaforma::AllaTerminazione({});
    }
    const SupportoTest::CartellaBase propria(false);
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t grezzo = ::fork();
    if (grezzo == 0)
        for (;;) ::pause();
    const pid_t figlio = SupportoTest::Biforca();
    if (figlio == 0) {
        ::close(tubo[0]);
        const char* cartella = std::getenv(VarCartella);
        int32_t compagno = 0;
        if (cartella && ModPipe::AvviaProcessoCom(std::string(cartella) + "/bin")) compagno = ModPipe::PidProcessoCom();
        if (::write(tubo[1], &compagno, sizeof compagno) != sizeof compagno) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(tubo[1]);
    int32_t compagno = 0;
    const int rigaLettura = __LINE__ + 1;
    ASSERT_EQ(SupportoTest::LeggiDalTubo(tubo[0], &compagno, sizeof compagno), static_cast<ssize_t>(sizeof compagno));
    std::printf("process: %d, last wait at line %d\n", static_cast<int>(::getpid()), rigaLettura);
    std::printf("children: %d %d %d\n", static_cast<int>(grezzo), static_cast<int>(figlio), static_cast<int>(compagno));
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Passes a wait, then stays in the next one: an event that runs in it opens
// an event loop nobody ends, as a modal window nobody answers. Prints the
// lines of both waits from inside the second, which it never leaves.
TEST(SentinellaFiglio, DISABLED_BloccatoInUnaAttesa) {
    const int passata = __LINE__ + 1;
    ASSERT_TRUE(AttesaEventi::AttendiFinche([] { return true; }, Lentezza::LimiteMs()));
    const int ferma = __LINE__ + 7;
    QTimer::singleShot(0, [=] {
        std::printf("waits at lines %d %d\n", passata, ferma);
        std::fflush(stdout);
        QEventLoop modale;
        modale.exec();
    });
    AttesaEventi::AttendiFinche([] { return false; }, Lentezza::LimiteMs());
}

class SentinellaAiuto : public ::testing::TestWithParam<int> {};

// Stays in a wait of a shared helper, as DISABLED_BloccatoInUnaAttesa does in
// its own: in Lascia's, called by the case or, after a wait that passes, by
// Finisci. Prints the line of the case's call from inside that wait.
TEST_P(SentinellaAiuto, DISABLED_Bloccato) {
    DueCentraline::Banco banco;
    // The link idle and connected: Finisci's first wait passes at once.
    ModMain::StatoConnessione = STATO_CONNESSO;
    const struct {
        int riga;
        std::function<void()> chiama;
    } aiuti[] = {
        {__LINE__, [&] { banco.Lascia(1); }},
        {__LINE__, [&] { banco.Finisci(); }},
    };
    const auto& aiuto = aiuti[GetParam()];
    QTimer::singleShot(0, [riga = aiuto.riga] {
        std::printf("helper called at line %d\n", riga);
        std::fflush(stdout);
        QEventLoop modale;
        modale.exec();
    });
    aiuto.chiama();
}

INSTANTIATE_TEST_SUITE_P(Due, SentinellaAiuto, ::testing::Range(0, 2));

// Waits for what never comes, four times in a row, each wait failing at its
// bound: failures, no progress. Prints the line of the waits.
TEST(SentinellaFiglio, DISABLED_OgniAttesaFallisce) {
    std::printf("waits at line %d\n", __LINE__ + 3);
    std::fflush(stdout);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(AttesaEventi::AttendiFinche([] { return false; }, Lentezza::LimiteMs())) << "as it should";
}

// Goes through slow steps, each a third of the hang bound, four of each kind
// of wait in a row (each kind alone outlasting the bound), and reports no
// progress by hand: each wait that gets what it waits for is progress.
TEST(SentinellaFiglio, DISABLED_AttesePassoPasso) {
    const auto passo = std::chrono::milliseconds(Lentezza::SecondiSenzaProgressi() * 1000 / 3);
    const int passoMs = static_cast<int>(passo.count());
    constexpr int Passi = 4;
    // A child of this process that ends, or writes a byte, after a step.
    auto figlioDopoUnPasso = [passo](int tubo) {
        const pid_t f = SupportoTest::Biforca();
        if (f == 0) {
            std::this_thread::sleep_for(passo);
            const char c = 'x';
            if (tubo >= 0 && ::write(tubo, &c, 1) != 1) ::_exit(1);
            ::_exit(0);
        }
        return f;
    };
    struct Attesa {
        const char* nome;
        // How often it runs: one that takes all four steps in one wait runs once.
        int volte;
        std::function<void()> passa;
    };
    const Attesa attese[] = {
        {"a condition in the event loop", Passi,
         [&] {
             bool fatto = false;
             QTimer::singleShot(passoMs, [&fatto] { fatto = true; });
             ASSERT_TRUE(AttesaEventi::AttendiFinche([&fatto] { return fatto; }, Lentezza::LimiteMs()));
         }},
        {"a process's end", Passi,
         [&] {
             const pid_t f = figlioDopoUnPasso(-1);
             ASSERT_GT(f, 0);
             ASSERT_TRUE(SupportoTest::AttendiFineProcesso(f));
             ::waitpid(f, nullptr, 0);
         }},
        {"a child's report on a pipe", Passi,
         [&] {
             int tubo[2];
             ASSERT_EQ(::pipe(tubo), 0);
             const pid_t f = figlioDopoUnPasso(tubo[1]);
             ::close(tubo[1]);
             char c = 0;
             EXPECT_EQ(SupportoTest::LeggiDalTubo(tubo[0], &c, 1), 1);
             ::close(tubo[0]);
             ::waitpid(f, nullptr, 0);
         }},
        {"a count another thread makes grow", 1,
         [&] {
             // Each growth is progress.
             std::atomic<int> conteggio{0};
             std::thread filo([&] {
                 for (int i = 0; i < Passi; ++i) {
                     std::this_thread::sleep_for(passo);
                     ++conteggio;
                 }
             });
             EXPECT_TRUE(SupportoTest::FinoAProgresso([&] { return int64_t{conteggio.load()}; },
                                                      [&] { return conteggio.load() < Passi; }));
             filo.join();
         }},
        {"a process's output", 1,
         [&] {
             // Each line is progress.
             QProcess p;
             p.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("for i in 1 2 3 4; do sleep %1; echo $i; done")
                                                .arg(static_cast<double>(passoMs) / 1000.0)});
             EXPECT_EQ(ProcessoFiglio::Segui(p).uscita, "1\n2\n3\n4\n");
         }},
    };
    for (const Attesa& a : attese) {
        SCOPED_TRACE(a.nome);
        for (int i = 0; i < a.volte; ++i) ASSERT_NO_FATAL_FAILURE(a.passa());
    }
}

class SentinellaLenta : public ::testing::TestWithParam<int> {};

// Each case a third of the hang bound: nine of them three times it.
TEST_P(SentinellaLenta, DISABLED_Dorme) {
    std::this_thread::sleep_for(std::chrono::seconds(Lentezza::SecondiSenzaProgressi()) / 3);
}

INSTANTIATE_TEST_SUITE_P(Nove, SentinellaLenta, ::testing::Range(0, 9));

class SentinellaRapida : public ::testing::TestWithParam<int> {};

// Fails only where the variable says so.
TEST_P(SentinellaRapida, DISABLED_Caso) { EXPECT_EQ(std::getenv(VarFallisce), nullptr); }

INSTANTIATE_TEST_SUITE_P(Sei, SentinellaRapida, ::testing::Range(0, 6));

// "file;n;ms": the child's case below writes a line to the file for each of
// its runs, the floor of the line's waits it ran with; its first `n` runs
// fail, each having met a stall of the machine of `ms` (0: none).
const char* const VarStalli = "MONDARO_SENTINELLA_STALLI";
TEST(SentinellaFiglio, DISABLED_FallisceDopoUnoStallo) {
    const char* v = std::getenv(VarStalli);
    ASSERT_NE(v, nullptr);
    std::istringstream in(v);
    std::string file, n, ms;
    std::getline(in, file, ';');
    std::getline(in, n, ';');
    std::getline(in, ms, ';');
    std::istringstream righe(SupportoTest::LeggiFile(file));
    int corse = 0;
    for (std::string r; std::getline(righe, r);) ++corse;
    std::FILE* f = std::fopen(file.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%d\n", Lentezza::PavimentoLineaMs.load());
    std::fclose(f);
    if (corse >= std::stoi(n)) return;
    if (std::stoi(ms) > 0) Lentezza::StalliDelCaso::Aggiungi(2, std::stoi(ms));
    ADD_FAILURE() << "run " << corse + 1;
}
// A suite whose set-up fails, outside any of its cases.
class SentinellaSuiteGuasta : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ADD_FAILURE() << "the suite's set-up"; }
};
TEST_F(SentinellaSuiteGuasta, DISABLED_Caso) {}

// ---- The machinery, seen from outside ------------------------------------------

TEST(Sentinella, ProcessoSenzaProgressiFinitoConCioCheAvevaStampato) {
    int secondi = LimiteFiglio(2);
    const auto e = ConLimite("SentinellaFiglio.DISABLED_Bloccato", secondi, {}, [](const std::string& u) {
        return u.find("printed, not flushed\n") != std::string::npos;
    });
    EXPECT_TRUE(e.normale) << e.uscita;
    EXPECT_EQ(e.codice, 3) << e.uscita;
    EXPECT_NE(e.uscita.find("before the hang\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("No progress for " + std::to_string(secondi) + " s"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("Running: SentinellaFiglio.DISABLED_Bloccato\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("MONDARO_SENZA_PROGRESSI_S=" + std::to_string(secondi) + " "), std::string::npos)
        << e.uscita;
}

// No process a test process started outlives it: ended by its watch, it
// ends every one (a plain fork included); killed from outside, the child
// SupportoTest::Biforca made and the companion that child started end with
// it. Either way none holds the output a run of the suite waits on.
TEST(Sentinella, NessunFiglioSopravviveAlProcesso) {
    SupportoTest::CartellaBase base;
    const std::vector<std::pair<QString, QString>> cartella = {
        {QString::fromLatin1(VarCartella), QString::fromStdString(base.Percorso())}};
    // The child with its three children started, its output so far in
    // `uscita` once they are there (or it has ended); `terminazione`: the
    // program's own SIGTERM handling taken first (`VarTerminazione`).
    auto avvia = [&](QProcess& p, std::string& uscita, const char* terminazione) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(cartella[0].first, cartella[0].second);
        if (terminazione) env.insert(QString::fromLatin1(VarTerminazione), QString::fromLatin1(terminazione));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SentinellaFiglio.DISABLED_BloccatoConFigli"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForStarted(Lentezza::LimiteMs()));
        EXPECT_TRUE(AttesaEventi::AttendiFinche(
            [&] {
                uscita += p.readAll().toStdString();
                return Figli(uscita).size() == 3 || p.state() == QProcess::NotRunning;
            },
            Lentezza::LimiteMs()));
    };
    auto finiti = [](const std::vector<int>& pid, const std::string& uscita) {
        for (const int p : pid) EXPECT_TRUE(p > 0 && SupportoTest::AttendiFineProcesso(p)) << p << "\n" << uscita;
    };
    {
        SCOPED_TRACE("ended by its watch");
        int secondi = LimiteFiglio(2);
        const auto e = ConLimite("SentinellaFiglio.DISABLED_BloccatoConFigli", secondi, cartella,
                                 [&](const std::string& u) { return Figli(u).size() == 3; });
        EXPECT_EQ(e.codice, 3) << e.uscita;
        ASSERT_EQ(Figli(e.uscita).size(), 3u) << e.uscita;
        finiti(Figli(e.uscita), e.uscita);
        // Where it was: past its last wait, in none.
        EXPECT_EQ(LuogoDetto(e.uscita, "Last wait passed: "), Qui(Numero(e.uscita, "process: ", "line "))) << e.uscita;
        EXPECT_EQ(LuogoDetto(e.uscita, "In the wait: "), "none (not in a wait)") << e.uscita;
        // Its folder gone with it.
        EXPECT_EQ(CartelleDi(Numero(e.uscita, "process: ", "")), std::vector<std::string>{}) << e.uscita;
    }
    // As a run's end or ctest's time-out ends it, once its children are
    // there; also while the program's own end on SIGTERM stands (its window
    // open), and after it came and went.
    const struct {
        const char* nome;
        const char* terminazione;
    } modi[] = {
        {"ended by SIGTERM", nullptr},
        {"ended by SIGTERM while the program's handler stands", "stante"},
        {"ended by SIGTERM, the program's handler given up", "lasciata"},
    };
    for (const auto& modo : modi) {
        SCOPED_TRACE(modo.nome);
        std::string uscita;
        QProcess p;
        avvia(p, uscita, modo.terminazione);
        if (::testing::Test::HasFatalFailure()) return;
        const int pid = static_cast<int>(p.processId());
        p.terminate();
        EXPECT_TRUE(p.waitForFinished(Lentezza::LimiteMs()));
        uscita += p.readAll().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << uscita;
        const auto figli = Figli(uscita);
        ASSERT_EQ(figli.size(), 3u) << uscita;
        // The plain fork, which only its parent's end of its own ends.
        const bool grezzoFinito = SupportoTest::AttendiFineProcesso(figli[0]);
        if (!grezzoFinito) ::kill(figli[0], SIGKILL);
        EXPECT_TRUE(grezzoFinito) << uscita;
        finiti({figli[1], figli[2]}, uscita);
        EXPECT_EQ(CartelleDi(pid), std::vector<std::string>{}) << uscita;
    }
    {
        SCOPED_TRACE("killed from outside");
        // Killed (SIGKILL) once its children are there; its own watch has
        // the whole bound, far away.
        std::string uscita;
        QProcess p;
        avvia(p, uscita, nullptr);
        if (::testing::Test::HasFatalFailure()) return;
        const int processo = static_cast<int>(p.processId());
        ProcessoFiglio::Uccidi(p);
        const auto pid = Figli(uscita);
        ASSERT_EQ(pid.size(), 3u) << uscita;
        // The plain fork has nothing that ends it with its parent: ended here.
        ::kill(pid[0], SIGKILL);
        finiti({pid[1], pid[2]}, uscita);
        // Nor could it remove its folder: the case that killed it did.
        EXPECT_EQ(CartelleDi(processo), std::vector<std::string>{}) << uscita;
    }
}

// A hang inside a wait (an event of it that never returns, as a modal window
// nobody answers): the watch names the last wait passed and the one it is in.
TEST(Sentinella, FermoInUnaAttesaNominaLeAttese) {
    int secondi = LimiteFiglio(2);
    const auto e = ConLimite("SentinellaFiglio.DISABLED_BloccatoInUnaAttesa", secondi, {},
                             [](const std::string& u) { return u.find("waits at lines") != std::string::npos; });
    EXPECT_EQ(e.codice, 3) << e.uscita;
    const auto righe = ProcessoFiglio::Righe(e.uscita, "waits at lines ");
    ASSERT_EQ(righe.size(), 1u) << e.uscita;
    int passata = 0, ferma = 0;
    std::istringstream(righe[0]) >> passata >> ferma;
    EXPECT_EQ(LuogoDetto(e.uscita, "Last wait passed: "), Qui(passata)) << e.uscita;
    EXPECT_EQ(LuogoDetto(e.uscita, "In the wait: "), Qui(ferma)) << e.uscita;
}

// A hang in a wait of a shared helper names the case's call of the helper,
// not the helper's own line: as the wait it is in and, where the helper passed
// a wait before (Finisci's first), as the last wait passed.
TEST(Sentinella, AttesaDiUnAiutoNominaIlCaso) {
    const struct {
        int caso;
        bool passata;
    } casi[] = {{0, false}, {1, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        int secondi = LimiteFiglio(2);
        const auto e = ConLimite("Due/SentinellaAiuto.DISABLED_Bloccato/" + std::to_string(c.caso), secondi, {},
                                 [](const std::string& u) { return u.find("helper called at line") != std::string::npos; });
        EXPECT_EQ(e.codice, 3) << e.uscita;
        const std::string caso = Qui(Numero(e.uscita, "helper called at line ", ""));
        EXPECT_EQ(LuogoDetto(e.uscita, "In the wait: "), caso) << e.uscita;
        EXPECT_EQ(LuogoDetto(e.uscita, "Last wait passed: "), c.passata ? caso : "none yet") << e.uscita;
    }
}

// A case whose waits each fail at their bound makes no progress, however
// many failures it reports: the watch ends it, named, no wait of it passed.
// The watch comes at its bound, inside one of the waits or, where the
// machine's load holds either back, between two: it names that wait or none.
TEST(Sentinella, CasoCheSoloFallisceFinito) {
    int secondi = LimiteFiglio(2);
    const auto e = ConLimite("SentinellaFiglio.DISABLED_OgniAttesaFallisce", secondi, {},
                             [](const std::string& u) { return u.find("waits at line") != std::string::npos; });
    EXPECT_EQ(e.codice, 3) << e.uscita;
    EXPECT_NE(e.uscita.find("Running: SentinellaFiglio.DISABLED_OgniAttesaFallisce\n"), std::string::npos)
        << e.uscita;
    EXPECT_EQ(LuogoDetto(e.uscita, "Last wait passed: "), "none yet") << e.uscita;
    const std::string attesa = LuogoDetto(e.uscita, "In the wait: ");
    EXPECT_TRUE(attesa == Qui(Numero(e.uscita, "waits at line ", "")) || attesa == "none (not in a wait)")
        << e.uscita;
}

// Slow steps of every kind of wait, no progress reported by hand, under a
// hang bound shorter than each kind's run: never taken as hung.
TEST(Sentinella, AttesePassateSonoProgressi) {
    int secondi = LimiteFiglio(3);
    const auto e = ConLimite("SentinellaFiglio.DISABLED_AttesePassoPasso", secondi);
    EXPECT_EQ(e.codice, 0) << e.uscita;
    EXPECT_NE(e.uscita.find("[  PASSED  ] 1 test"), std::string::npos) << e.uscita;
}

// The folders of a test process killed where it could not remove them
// (SIGKILL) go at the next start of a test process; folders of a process
// still there, and folders of other names, stay.
TEST(Sentinella, CartelleDiProcessiFinitiTolteAlProssimoAvvio) {
    const pid_t morto = ::fork();
    if (morto == 0) ::_exit(0);
    ASSERT_GT(morto, 0);
    ::waitpid(morto, nullptr, 0);
    const std::string m = std::to_string(morto), vivo = std::to_string(::getpid());
    const struct {
        std::string nome;
        bool tolta;
    } casi[] = {
        {"mondaro-test-" + m + "-123", true},
        {"mondaro-test-" + m + "-impostazioni-AbC123", true},
        {"mondaro-test-" + vivo + "-123", false},
        {"mondaro-test-" + m, false},
        {"mondaro-testa-" + m + "-123", false},
        {"altro-mondaro-test-" + m + "-123", false},
    };
    const auto tmp = std::filesystem::temp_directory_path();
    for (const auto& c : casi) {
        std::filesystem::create_directories(tmp / c.nome / "bin");
        SupportoTest::ScriviFile((tmp / c.nome / "bin" / "file").string(), "x");
    }
    const auto e = EseguiQuesto({QStringLiteral("--gtest_filter=Sei/SentinellaRapida.DISABLED_Caso/0"),
                                 QStringLiteral("--gtest_also_run_disabled_tests")},
                                {});
    EXPECT_EQ(e.codice, 0) << e.uscita;
    for (const auto& c : casi) {
        EXPECT_EQ(std::filesystem::exists(tmp / c.nome), !c.tolta) << c.nome;
        std::error_code ec;
        std::filesystem::remove_all(tmp / c.nome, ec);
    }
}

TEST(Sentinella, ProcessoLentoCheProcedeNonFinito) {
    int secondi = LimiteFiglio(3);
    const auto e = ConLimite("Nove/SentinellaLenta.*", secondi);
    EXPECT_TRUE(e.normale) << e.uscita;
    EXPECT_EQ(e.codice, 0) << e.uscita;
    EXPECT_EQ(CasiAvviati(e.uscita).size(), 9u) << e.uscita;
    EXPECT_NE(e.uscita.find("[  PASSED  ] 9 tests"), std::string::npos) << e.uscita;
}

// A child started with a filter, a shard of it, a shuffle and a variable of
// the project's: the command its failure prints runs the same cases, in the
// same order, with the same result.
TEST(Sentinella, ComandoStampatoRipeteGliStessiCasi) {
    const auto e = EseguiQuesto({QStringLiteral("--gtest_filter=Sei/SentinellaRapida.*"),
                                 QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_shuffle"),
                                 QStringLiteral("--gtest_random_seed=5")},
                                {{QString::fromLatin1(VarFallisce), QStringLiteral("1")},
                                 {QStringLiteral("GTEST_TOTAL_SHARDS"), QStringLiteral("2")},
                                 {QStringLiteral("GTEST_SHARD_INDEX"), QStringLiteral("1")}});
    EXPECT_EQ(e.codice, 1) << e.uscita;
    const auto casi = CasiAvviati(e.uscita);
    EXPECT_EQ(casi.size(), 3u) << e.uscita;
    const std::string nota = "Failed in test shard 2 of 2, seed 5; run it again with:\n  ";
    const size_t k = e.uscita.find(nota);
    ASSERT_NE(k, std::string::npos) << e.uscita;
    const std::string comando = e.uscita.substr(k + nota.size(), e.uscita.find('\n', k + nota.size()) - k - nota.size());
    EXPECT_NE(comando.find(std::string(VarFallisce) + "=1 "), std::string::npos) << comando;

    // Run as printed, from a shell that has none of those variables.
    const auto di_nuovo = DaShell(comando, {VarFallisce, "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER"});
    EXPECT_EQ(di_nuovo.codice, 1) << di_nuovo.uscita;
    EXPECT_EQ(CasiAvviati(di_nuovo.uscita), casi) << comando << "\n" << di_nuovo.uscita;
    EXPECT_NE(di_nuovo.uscita.find(nota + comando + "\n"), std::string::npos) << di_nuovo.uscita;
}

// A run split into parts by a durations file (tests/support/PartiDelRun.h):
// each part runs the cases the times deal it, together each case the filter
// selects once; each records its cases' times; a part that failed prints a
// command that runs its cases again, in the same order, with no part asked for.
TEST(Sentinella, PartiDelRunDateDalleDurate) {
    SupportoTest::CartellaBase base(false);
    const std::string caso = "Sei/SentinellaRapida.DISABLED_Caso/";
    // Cases 4 and 5 are not in the file: each counts the mean of the others.
    base.Scrivi("durate.tsv", "# times\n" + caso + "0\t9000\n" + caso + "1\t5000\n" + caso + "2\t1000\n" + caso +
                                  "3\t1000\n");
    const std::vector<std::set<std::string>> attese = {
        {caso + "0"}, {caso + "1", caso + "2", caso + "3"}, {caso + "4", caso + "5"}};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE("part " + std::to_string(k));
        const QString registro = QString::fromStdString(base.File("registro.tsv"));
        std::vector<std::pair<QString, QString>> variabili = {
            {QStringLiteral("MONDARO_PARTE"), QStringLiteral("%1/3").arg(k)},
            {QStringLiteral("MONDARO_DURATE"), QString::fromStdString(base.File("durate.tsv"))},
            {QStringLiteral("MONDARO_REGISTRA_DURATE"), registro}};
        if (k == 2) variabili.push_back({QString::fromLatin1(VarFallisce), QStringLiteral("1")});
        const auto e = EseguiQuesto({QStringLiteral("--gtest_filter=Sei/SentinellaRapida.*"),
                                     QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_shuffle"),
                                     QStringLiteral("--gtest_random_seed=5")},
                                    variabili);
        const auto casi = CasiAvviati(e.uscita);
        EXPECT_EQ(std::set<std::string>(casi.begin(), casi.end()), attese[static_cast<size_t>(k - 1)]) << e.uscita;
        EXPECT_EQ(casi.size(), attese[static_cast<size_t>(k - 1)].size()) << e.uscita;
        std::set<std::string> registrati;
        std::istringstream righe(SupportoTest::LeggiFile(registro.toStdString()));
        for (std::string r; std::getline(righe, r);) registrati.insert(r.substr(0, r.find('\t')));
        EXPECT_EQ(registrati, attese[static_cast<size_t>(k - 1)]);
        if (k != 2) {
            EXPECT_EQ(e.codice, 0) << e.uscita;
            continue;
        }
        EXPECT_EQ(e.codice, 1) << e.uscita;
        const std::string nota = "Failed in part 2 of 3, seed 5; run it again with:\n  ";
        const size_t i = e.uscita.find(nota);
        ASSERT_NE(i, std::string::npos) << e.uscita;
        const std::string comando = e.uscita.substr(i + nota.size(), e.uscita.find('\n', i + nota.size()) - i - nota.size());
        EXPECT_EQ(comando.find("MONDARO_PARTE"), std::string::npos) << comando;
        const auto di_nuovo = DaShell(comando, {VarFallisce, "GTEST_FILTER"});
        EXPECT_EQ(di_nuovo.codice, 1) << di_nuovo.uscita;
        EXPECT_EQ(CasiAvviati(di_nuovo.uscita), casi) << comando << "\n" << di_nuovo.uscita;
        EXPECT_NE(di_nuovo.uscita.find("run it again with:\n  " + comando + "\n"), std::string::npos) << di_nuovo.uscita;
    }
}

// Parts that share a queue (MONDARO_CODA): each takes the cases no other
// part has taken yet, the longest first by the durations file, one at a
// time; a part that failed prints a command that runs the cases it took
// again, in the same order; a later run's parts take them afresh; a queue
// that cannot be made leaves each part its own dealt cases.
TEST(Sentinella, PartiCheSiDividonoUnaCoda) {
    SupportoTest::CartellaBase base(false);
    const std::string caso = "Sei/SentinellaRapida.DISABLED_Caso/";
    // Cases 4 and 5 are not in the file: each counts the mean of the others (4000).
    base.Scrivi("durate.tsv", caso + "0\t9000\n" + caso + "1\t5000\n" + caso + "2\t1000\n" + caso + "3\t1000\n");
    const QString durate = QString::fromStdString(base.File("durate.tsv"));
    const QString coda = QString::fromStdString(base.File("coda"));
    auto parte = [&](const QString& radice, const char* filtro, bool fallisce) {
        std::vector<std::pair<QString, QString>> variabili = {{QStringLiteral("MONDARO_PARTE"), QStringLiteral("1/2")},
                                                              {QStringLiteral("MONDARO_DURATE"), durate},
                                                              {QStringLiteral("MONDARO_CODA"), radice}};
        if (fallisce) variabili.push_back({QString::fromLatin1(VarFallisce), QStringLiteral("1")});
        return EseguiQuesto({QString::fromLatin1(filtro), QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_shuffle"), QStringLiteral("--gtest_random_seed=5")},
                            variabili);
    };
    // The first part's filter selects cases 0 to 3 only: it takes them all.
    const auto primo = parte(coda, "--gtest_filter=Sei/SentinellaRapida.*-*/4:*/5", true);
    EXPECT_EQ(CasiAvviati(primo.uscita), (std::vector<std::string>{caso + "0", caso + "1", caso + "2", caso + "3"}))
        << primo.uscita;
    EXPECT_EQ(primo.codice, 1) << primo.uscita;
    const std::string nota = "Failed in part 1 of 2, cases run one at a time; run them again with:\n  ";
    const size_t i = primo.uscita.find(nota);
    ASSERT_NE(i, std::string::npos) << primo.uscita;
    const std::string comando =
        primo.uscita.substr(i + nota.size(), primo.uscita.find('\n', i + nota.size()) - i - nota.size());
    EXPECT_EQ(comando.find("MONDARO_CODA"), std::string::npos) << comando;
    const auto di_nuovo = DaShell(comando, {VarFallisce, "GTEST_FILTER"});
    EXPECT_EQ(di_nuovo.codice, 1) << di_nuovo.uscita;
    EXPECT_EQ(CasiAvviati(di_nuovo.uscita), CasiAvviati(primo.uscita)) << comando << "\n" << di_nuovo.uscita;
    EXPECT_NE(di_nuovo.uscita.find("run them again with:\n  " + comando + "\n"), std::string::npos)
        << di_nuovo.uscita;

    // The next selects all six: what is left of them.
    const auto secondo = parte(coda, "--gtest_filter=Sei/SentinellaRapida.*", false);
    EXPECT_EQ(secondo.codice, 0) << secondo.uscita;
    EXPECT_EQ(CasiAvviati(secondo.uscita), (std::vector<std::string>{caso + "4", caso + "5"})) << secondo.uscita;
    const auto terzo = parte(coda, "--gtest_filter=Sei/SentinellaRapida.*", false);
    EXPECT_EQ(terzo.codice, 0) << terzo.uscita;
    EXPECT_TRUE(CasiAvviati(terzo.uscita).empty()) << terzo.uscita;
    // A part of a later run, started by another process, takes them afresh
    // from the same folder.
    const auto nuovoGiro = DaShell("MONDARO_PARTE=1/2 MONDARO_DURATE='" + durate.toStdString() + "' MONDARO_CODA='" +
                                       coda.toStdString() + "' '" +
                                       QCoreApplication::applicationFilePath().toStdString() +
                                       "' '--gtest_filter=Sei/SentinellaRapida.*' --gtest_also_run_disabled_tests; exit $?",
                                   {VarFallisce, "GTEST_FILTER"});
    EXPECT_EQ(nuovoGiro.codice, 0) << nuovoGiro.uscita;
    EXPECT_EQ(CasiAvviati(nuovoGiro.uscita).size(), 6u) << nuovoGiro.uscita;

    // No folder can be made under a file: the part runs the cases dealt to it.
    const auto senza = parte(durate, "--gtest_filter=Sei/SentinellaRapida.*", false);
    EXPECT_EQ(senza.codice, 0) << senza.uscita;
    const auto casi = CasiAvviati(senza.uscita);
    EXPECT_EQ(std::set<std::string>(casi.begin(), casi.end()), (std::set<std::string>{caso + "0", caso + "5"}))
        << senza.uscita;
}

// A case that failed after its line met stalls of the machine it did not
// plan runs again, with the line's waits at least twice the longest stall
// (no more than the longest wait), up to four runs in all; the last run's
// result is the case's, and a line in the file MONDARO_CASI_RIPETUTI names
// tells it. One that failed and met none runs once, and fails the run; so
// does one beside a failure outside any case, which no run of it would show.
TEST(Sentinella, CasoFallitoDopoStalliCorsoDiNuovo) {
    SupportoTest::CartellaBase base(false);
    const int32_t massima = Lentezza::AttesaEcuLineaMassimaMs;
    const std::string caso = "SentinellaFiglio.DISABLED_FallisceDopoUnoStallo";
    auto ripetuto = [&](int ms, const char* esito) {
        return ": " + caso + " failed after 2 stalls of the machine (the longest " + std::to_string(ms) + " ms); " +
               esito + "\n";
    };
    const std::string passato = ripetuto(300, "passed when run again");
    const struct {
        const char* nome;
        int fallite, ms, codice;
        std::vector<std::string> pavimenti;
        std::string ripetuti, altri = {};
    } casi[] = {
        {"a stall, then passing", 1, 300, 0, {"0", "600"}, passato},
        {"two runs with stalls, then passing", 2, 300, 0, {"0", "600", "600"}, passato},
        {"a stall past the longest wait", 1, massima, 0, {"0", std::to_string(massima)},
         ripetuto(massima, "passed when run again")},
        {"stalls in every run", 9, 300, 1, {"0", "600", "600", "600"}, ripetuto(300, "failed in every run")},
        {"no stall", 9, 0, 1, {"0"}, ""},
        {"a stall beside a suite's failed set-up", 1, 300, 1, {"0"}, "", ":SentinellaSuiteGuasta.*"},
    };
    int k = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string file = base.File("corse" + std::to_string(k));
        const std::string ripetuti = base.File("ripetuti" + std::to_string(k++));
        const auto e = EseguiQuesto(
            {QString::fromStdString("--gtest_filter=" + caso + c.altri), QStringLiteral("--gtest_also_run_disabled_tests")},
            {{QString::fromLatin1(VarStalli),
              QString::fromStdString(file + ";" + std::to_string(c.fallite) + ";" + std::to_string(c.ms))},
             {QStringLiteral("MONDARO_CASI_RIPETUTI"), QString::fromStdString(ripetuti)}});
        EXPECT_EQ(e.codice, c.codice) << e.uscita;
        std::vector<std::string> pavimenti;
        std::istringstream righe(SupportoTest::LeggiFile(file));
        for (std::string r; std::getline(righe, r);) pavimenti.push_back(r);
        EXPECT_EQ(pavimenti, c.pavimenti) << e.uscita;
        EXPECT_EQ(e.uscita.find("passed when run again") != std::string::npos, c.codice == 0 && c.ms > 0)
            << e.uscita;
        const std::string scritti = SupportoTest::LeggiFile(ripetuti);
        EXPECT_EQ(scritti.substr(std::min(scritti.find(':'), scritti.size())), c.ripetuti);
    }
}

// A file with no size to go by (one of /proc) is read whole, as the run's
// identity for a queue is read from its parent's.
TEST(Sentinella, FileSenzaDimensioneLettoPerIntero) {
    const std::string stat = SupportoTest::LeggiFile("/proc/self/stat");
    EXPECT_EQ(stat.rfind(std::to_string(::getpid()) + " (", 0), 0u) << stat;
    EXPECT_EQ(stat.back(), '\n');
}
