// Test entry: a QApplication on the offscreen platform, with every dialog in
// scripted mode so that no test can ever wait on a modal window.
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

#include "core/Applicazione.h"
#include "link/ModMainGenerazioneDati.h"
#include "platform/Applicazione.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"

namespace {

// A test that leaves real dialogs on fails, and the next test starts scripted
// all the same: a later test would otherwise wait on a real modal window or
// find its beeps unrecorded.
class DialoghiCopiati : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_TRUE(Piattaforma::Copione::Attivo()) << "the test left the real dialogs on";
        if (!Piattaforma::Copione::Attivo()) Piattaforma::Copione::Attiva(true);
    }
};

// The link's stack gave way with an event loop of its own open: a fault the
// program survives (the events run in place) and a test must not.
class PilaSeparataIntegra : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_EQ(Piattaforma::PrendiCessioniRifiutate(), 0)
            << "the separate stack gave way with an event loop of its own open";
    }
};

// A shard of a run (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) is chosen before
// the first case and named by GoogleTest's note ("This is test shard 3 of
// 15") as the run begins: the variables go right after that note, so that a
// test which runs this executable again for one case of its own gets that
// case, not its share of it. A run that failed names its shard and seed
// again at its end, as the command that runs that shard alone.
class ShardNonEreditato : public ::testing::EmptyTestEventListener {
public:
    explicit ShardNonEreditato(const char* programma) : programma_(programma) {}

private:
    void OnTestProgramStart(const ::testing::UnitTest&) override {
        if (const char* n = std::getenv("GTEST_TOTAL_SHARDS")) totale_ = n;
        if (const char* i = std::getenv("GTEST_SHARD_INDEX")) indice_ = i;
    }
    // Called after the printer's, which writes the shard's note. The seed is
    // the run's own only here: GoogleTest moves to the next one as each run
    // of the cases ends.
    void OnTestIterationStart(const ::testing::UnitTest& u, int) override {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        seme_ = u.random_seed();
    }
    void OnTestProgramEnd(const ::testing::UnitTest& u) override {
        if (u.Passed()) return;
        std::string shard;
        if (!totale_.empty() && !indice_.empty())
            shard = "test shard " + std::to_string(std::atoi(indice_.c_str()) + 1) + " of " + totale_ + ", ";
        std::printf("Failed in %sseed %d; run it again with:\n  %s%s --gtest_shuffle --gtest_random_seed=%d\n",
                    shard.c_str(), seme_,
                    shard.empty() ? "" : ("GTEST_TOTAL_SHARDS=" + totale_ + " GTEST_SHARD_INDEX=" + indice_ + " ").c_str(),
                    programma_.c_str(), seme_);
        std::fflush(stdout);
    }
    std::string programma_, totale_, indice_;
    int seme_ = 0;
};

// A test's body stands for the user's input on the data memory holds: a
// change it makes directly carries the current generation, the one a connect
// in the test gives too. What the program runs with no context (the display
// tick, a timer) sets none itself, and a test of a change made with none says so.
class ContestoDelTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ModMain::GenerazioneContesto = ModMain::GenerazioneMemoria; }
    void OnTestEnd(const ::testing::TestInfo&) override { ModMain::GenerazioneContesto = ModMain::GenerazioneNessuna; }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The toolkit keeps its file dialogs' state (view, folders visited) in
    // the user's settings: each run has settings of its own, so that no run
    // finds what another left or writes the user's.
    QTemporaryDir impostazioni;
    if (impostazioni.isValid()) setenv("XDG_CONFIG_HOME", impostazioni.path().toLocal8Bit().constData(), 1);
    Piattaforma::Applicazione app(argc, argv);
    Piattaforma::Copione::Attiva(true);
    // The boxes' one title, as the program's start sets it.
    Piattaforma::ImpostaTitoloPredefinito(QString::fromLatin1(Applicazione::TitoloApplicazione));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialoghiCopiati);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PilaSeparataIntegra);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShardNonEreditato(argv[0]));
    ::testing::UnitTest::GetInstance()->listeners().Append(new ContestoDelTest);
    return RUN_ALL_TESTS();
}
