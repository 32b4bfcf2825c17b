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
#include <initializer_list>
#include <regex>
#include <set>
#include <sstream>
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
