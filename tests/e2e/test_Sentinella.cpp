// The test processes' own machinery, run on this executable as a child:
// a process that makes no progress is ended with what it printed so far, one
// that keeps making progress is never ended however long it runs, and a
// failed run prints the command that runs the same cases again in the same
// order. The child's cases are disabled: they run only when asked for.
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

#include <algorithm>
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
#include <unistd.h>
#include <vector>

#include "link/ModPipe.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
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

} // namespace

// ---- The child's cases --------------------------------------------------------

// Prints a line without flushing it, then never ends.
TEST(SentinellaFiglio, DISABLED_Bloccato) {
    std::printf("before the hang\n");
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Leaves a child of each kind a case may start, prints their pids, then never
// ends: a plain fork, which nothing but the watch ends, and a child of
// SupportoTest::Biforca with the companion it starts.
TEST(SentinellaFiglio, DISABLED_BloccatoConFigli) {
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
    ASSERT_EQ(::read(tubo[0], &compagno, sizeof compagno), static_cast<ssize_t>(sizeof compagno));
    std::printf("children: %d %d %d\n", static_cast<int>(grezzo), static_cast<int>(figlio), static_cast<int>(compagno));
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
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

// ---- The machinery, seen from outside ------------------------------------------

TEST(Sentinella, ProcessoSenzaProgressiFinitoConCioCheAvevaStampato) {
    int secondi = LimiteFiglio(2);
    const auto e = ConLimite("SentinellaFiglio.DISABLED_Bloccato", secondi);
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
    auto figli = [](const std::string& uscita) {
        std::vector<int> r;
        for (const std::string& riga : ProcessoFiglio::Righe(uscita, "children: ")) {
            std::istringstream in(riga);
            for (int p; in >> p;) r.push_back(p);
        }
        return r;
    };
    auto finiti = [](const std::vector<int>& pid, const std::string& uscita) {
        for (const int p : pid) EXPECT_TRUE(p > 0 && SupportoTest::AttendiFineProcesso(p)) << p << "\n" << uscita;
    };
    {
        SCOPED_TRACE("ended by its watch");
        int secondi = LimiteFiglio(2);
        const auto e = ConLimite("SentinellaFiglio.DISABLED_BloccatoConFigli", secondi, cartella,
                                 [&](const std::string& u) { return figli(u).size() == 3; });
        EXPECT_EQ(e.codice, 3) << e.uscita;
        ASSERT_EQ(figli(e.uscita).size(), 3u) << e.uscita;
        finiti(figli(e.uscita), e.uscita);
    }
    {
        SCOPED_TRACE("killed from outside");
        // Killed (SIGKILL) once its children are there; its own watch has
        // the whole bound, far away.
        std::string uscita;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(cartella[0].first, cartella[0].second);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SentinellaFiglio.DISABLED_BloccatoConFigli"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(p.waitForStarted(Lentezza::LimiteMs()));
        QElapsedTimer silenzio;
        silenzio.start();
        while (figli(uscita).size() < 3 && p.state() != QProcess::NotRunning && silenzio.elapsed() < Lentezza::LimiteMs()) {
            p.waitForReadyRead(20);
            const QByteArray nuova = p.readAll();
            if (!nuova.isEmpty()) {
                uscita += nuova.toStdString();
                silenzio.restart();
                SupportoTest::Progresso();
            }
        }
        p.kill();
        p.waitForFinished(Lentezza::LimiteMs());
        const auto pid = figli(uscita);
        ASSERT_EQ(pid.size(), 3u) << uscita;
        // The plain fork has nothing that ends it with its parent: ended here.
        ::kill(pid[0], SIGKILL);
        finiti({pid[1], pid[2]}, uscita);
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
