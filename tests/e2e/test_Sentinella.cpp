// The test processes' own machinery, run on this executable as a child:
// a process that makes no progress is ended with what it printed so far, one
// that keeps making progress is never ended however long it runs, and a
// failed run prints the command that runs the same cases again in the same
// order. The child's cases are disabled: they run only when asked for.
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

} // namespace

// ---- The child's cases --------------------------------------------------------

// Prints a line without flushing it, then never ends.
TEST(SentinellaFiglio, DISABLED_Bloccato) {
    std::printf("before the hang\n");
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
    const auto e = EseguiQuesto({QStringLiteral("--gtest_filter=SentinellaFiglio.DISABLED_Bloccato"),
                                 QStringLiteral("--gtest_also_run_disabled_tests")},
                                {{QStringLiteral("MONDARO_SENZA_PROGRESSI_S"), QStringLiteral("2")}});
    EXPECT_TRUE(e.normale) << e.uscita;
    EXPECT_EQ(e.codice, 3) << e.uscita;
    EXPECT_NE(e.uscita.find("before the hang\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("No progress for 2 s"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("Running: SentinellaFiglio.DISABLED_Bloccato\n"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("MONDARO_SENZA_PROGRESSI_S=2 "), std::string::npos) << e.uscita;
}

TEST(Sentinella, ProcessoLentoCheProcedeNonFinito) {
    const auto e = EseguiQuesto({QStringLiteral("--gtest_filter=Nove/SentinellaLenta.*"),
                                 QStringLiteral("--gtest_also_run_disabled_tests")},
                                {{QStringLiteral("MONDARO_SENZA_PROGRESSI_S"), QStringLiteral("3")}});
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
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {VarFallisce, "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(v));
    sh.setProcessEnvironment(env);
    sh.setProcessChannelMode(QProcess::MergedChannels);
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(comando)});
    const auto di_nuovo = ProcessoFiglio::Segui(sh);
    EXPECT_EQ(di_nuovo.codice, 1) << di_nuovo.uscita;
    EXPECT_EQ(CasiAvviati(di_nuovo.uscita), casi) << comando << "\n" << di_nuovo.uscita;
    EXPECT_NE(di_nuovo.uscita.find(nota + comando + "\n"), std::string::npos) << di_nuovo.uscita;
}
