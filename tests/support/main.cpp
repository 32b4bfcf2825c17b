// Test entry: a QApplication on the offscreen platform, with every dialog in
// scripted mode so that no test can ever wait on a modal window.
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "core/Applicazione.h"
#include "link/ModMainGenerazioneDati.h"
#include "platform/Applicazione.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"
#include "AttesaEventi.h"
#include "support/Lentezza.h"
#include "support/PartiDelRun.h"
#include "support/SupportoTest.h"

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

// A run that takes its cases one at a time (a part fed by the queue its
// executable's parts share, or a list given by MONDARO_CASI): the cases it
// has started so far, in order. The watch reads them from its own thread.
namespace UnoAllaVolta {
std::mutex mutex;
std::vector<std::string> avviati;
// The cases started so far, as MONDARO_CASI takes them; empty when the run
// is not one case at a time.
std::string Elenco() {
    std::lock_guard<std::mutex> l(mutex);
    std::string r;
    for (const std::string& c : avviati) r += (r.empty() ? "" : ":") + c;
    return r;
}
// Whether the run takes its cases one at a time: once it has started one.
bool Attivo() {
    std::lock_guard<std::mutex> l(mutex);
    return !avviati.empty();
}
} // namespace UnoAllaVolta

// The command that runs again what this run ran, in the same order: the
// shard's variables (read before the first case, see ShardNonEreditato), the
// project's variables a parent test started this process with, the program,
// its own arguments, the filter and the seed the cases were shuffled with.
class ComandoDiRipetizione {
public:
    ComandoDiRipetizione(int argc, char** argv) {
        for (int i = 0; i < argc; ++i) {
            const std::string a = argv[i];
            if (i > 0 && (a.rfind("--gtest_", 0) == 0 || a.rfind("-gtest_", 0) == 0)) continue;
            argomenti_.push_back(a);
        }
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            // A part of the run (ScegliParte) is named by its filter, which
            // lists its cases, or by the cases it took one at a time, and the
            // times it records are no part of it;
            // nor are the settings folder and the pid of the process that
            // started it.
            if (v.rfind("MONDARO_PARTE=", 0) == 0 || v.rfind("MONDARO_DURATE=", 0) == 0 ||
                v.rfind("MONDARO_CODA=", 0) == 0 || v.rfind("MONDARO_CASI=", 0) == 0 ||
                v.rfind("MONDARO_REGISTRA_DURATE=", 0) == 0 || v.rfind("MONDARO_IMPOSTAZIONI_PROVA=", 0) == 0 ||
                v.rfind(std::string(SupportoTest::VarPidProva) + "=", 0) == 0)
                continue;
            if (v.rfind("MONDARO_", 0) == 0 || v.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 ||
                v.rfind("GTEST_SHARD_INDEX=", 0) == 0)
                ambiente_.push_back(v);
        }
        std::sort(ambiente_.begin(), ambiente_.end());
    }
    std::string Testo(int seme) const {
        std::string r;
        for (const auto& v : ambiente_) {
            const auto k = v.find('=');
            r += v.substr(0, k + 1) + Citato(v.substr(k + 1)) + " ";
        }
        // Cases run one at a time are named in the order they ran.
        if (UnoAllaVolta::Attivo()) r += "MONDARO_CASI=" + Citato(UnoAllaVolta::Elenco()) + " ";
        for (size_t i = 0; i < argomenti_.size(); ++i) r += (i ? " " : "") + Citato(argomenti_[i]);
        if (UnoAllaVolta::Attivo()) {
            if (GTEST_FLAG_GET(also_run_disabled_tests)) r += " --gtest_also_run_disabled_tests";
            return r;
        }
        const std::string filtro = GTEST_FLAG_GET(filter);
        if (filtro != "*") r += " " + Citato("--gtest_filter=" + filtro);
        if (GTEST_FLAG_GET(also_run_disabled_tests)) r += " --gtest_also_run_disabled_tests";
        if (GTEST_FLAG_GET(shuffle)) r += " --gtest_shuffle --gtest_random_seed=" + std::to_string(seme);
        return r;
    }

private:
    // Quoted for a POSIX shell where it holds anything but plain characters.
    static std::string Citato(const std::string& s) {
        if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=./:,@%") ==
                              std::string::npos)
            return s;
        std::string r = "'";
        for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return r + "'";
    }
    std::vector<std::string> argomenti_, ambiente_;
};

// A shard of a run (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) is chosen before
// the first case and named by GoogleTest's note ("This is test shard 3 of
// 15") as the run begins: the variables go right after that note, so that a
// test which runs this executable again for one case of its own gets that
// case, not its share of it. A run that failed names its shard (or its part,
// ScegliParte) and seed again at its end, with the command that runs the
// same cases again.
class ShardNonEreditato : public ::testing::EmptyTestEventListener {
public:
    // `parte`: "part 3 of 24" when the run is a part of its executable's
    // cases (ScegliParte), empty otherwise.
    ShardNonEreditato(const ComandoDiRipetizione& comando, std::string parte)
        : comando_(comando), parte_(std::move(parte)) {}
    // The seed the cases of the run now going are shuffled with.
    static int Seme() { return seme_.load(); }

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
        // Cases run one at a time are told of once all have run (EseguiUnoAllaVolta).
        if (u.Passed() || UnoAllaVolta::Attivo()) return;
        std::string shard = parte_.empty() ? "" : parte_ + ", ";
        if (!totale_.empty() && !indice_.empty())
            shard = "test shard " + std::to_string(std::atoi(indice_.c_str()) + 1) + " of " + totale_ + ", ";
        std::printf("Failed in %sseed %d; run it again with:\n  %s\n", shard.c_str(), Seme(),
                    comando_.Testo(Seme()).c_str());
        std::fflush(stdout);
    }
    const ComandoDiRipetizione& comando_;
    const std::string parte_;
    std::string totale_, indice_;
    static inline std::atomic<int> seme_{0};
};

// A process that starts or ends no case, passes no wait (a wait that gets
// what it waits for is progress, AttesaEventi::Soddisfatta) and whose tests
// report no progress of their own (SupportoTest::Progresso) for
// Lentezza::SecondiSenzaProgressi() is taken as hung: the running case, the
// last wait passed and the wait it is in (each file and line), and the
// command that runs it again are printed, with what the run printed so far,
// and the process ends with every process it started, its folders and
// theirs removed. However long a run takes while its cases keep coming and
// its waits keep being passed, nothing bounds its whole. A failure is no
// progress: a case whose waits each fail at their bound is ended too.
class Sentinella : public ::testing::EmptyTestEventListener {
public:
    // Everything the watch reads lives as long as the process: it watches the
    // end of the process too (after this listener is gone) and goes with it.
    explicit Sentinella(const ComandoDiRipetizione& comando) : stato_(new Stato{comando, {}, "none yet"}) {
        std::thread([s = stato_] { Veglia(*s); }).detach();
    }

private:
    struct Stato {
        const ComandoDiRipetizione& comando;
        std::mutex mutex;
        std::string caso;
    };
    void OnTestStart(const ::testing::TestInfo& t) override {
        {
            std::lock_guard<std::mutex> l(stato_->mutex);
            stato_->caso = std::string(t.test_suite_name()) + "." + t.name();
        }
        SupportoTest::Progresso();
    }
    void OnTestEnd(const ::testing::TestInfo& t) override {
        {
            std::lock_guard<std::mutex> l(stato_->mutex);
            stato_->caso = std::string("none (the last to end: ") + t.test_suite_name() + "." + t.name() + ")";
        }
        SupportoTest::Progresso();
    }
    // A place of the register as "file:line", `nessuno` when none is there.
    static std::string Luogo(const AttesaEventi::Registro::Luogo& l, const char* nessuno) {
        const char* file = l.file.load();
        return file ? std::string(file) + ":" + std::to_string(l.riga.load()) : nessuno;
    }
    static void Veglia(Stato& s) {
        const auto limite = std::chrono::seconds(Lentezza::SecondiSenzaProgressi());
        for (;;) {
            const auto ultimo = SupportoTest::UltimoProgresso();
            const auto adesso = std::chrono::steady_clock::now();
            if (adesso - ultimo < limite) {
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    limite - (adesso - ultimo) + std::chrono::milliseconds(10), std::chrono::seconds(1)));
                continue;
            }
            std::string caso;
            {
                std::lock_guard<std::mutex> l(s.mutex);
                caso = s.caso;
            }
            // What the run printed so far, unless the hung code holds the
            // stream (its lines written then would be lost either way).
            if (ftrylockfile(stdout) == 0) {
                fflush_unlocked(stdout);
                funlockfile(stdout);
            }
            const std::string m =
                "\nNo progress for " + std::to_string(limite.count()) +
                " s (no case started or ended, no wait passed, nothing reported): taken as hung, ended.\n"
                "Running: " + caso + "\nLast wait passed: " + Luogo(AttesaEventi::Registro::soddisfatta, "none yet") +
                "\nIn the wait: " + Luogo(AttesaEventi::Registro::inCorso, "none (not in a wait)") +
                "\nRun it again with:\n  " + s.comando.Testo(ShardNonEreditato::Seme()) + "\n";
            ScriviTutto(STDOUT_FILENO, m);
            // No process the hung case started outlives it: a forked child in
            // a wait of its own, its companion, a child holding the output
            // ctest waits on would keep the run from ending. Nor does a folder
            // of its own or of a test process it started.
            auto pid = SupportoTest::UccidiDiscendenti();
            pid.push_back(::getpid());
            SupportoTest::RimuoviCartelleDi(pid);
            std::_Exit(3);
        }
    }
    static void ScriviTutto(int fd, const std::string& s) {
        for (size_t fatto = 0; fatto < s.size();) {
            const ssize_t n = ::write(fd, s.data() + fatto, s.size() - fatto);
            if (n <= 0) return;
            fatto += static_cast<size_t>(n);
        }
    }
    Stato* stato_;
};

// A test's body stands for the user's input on the data memory holds: a
// change it makes directly carries the current generation, the one a connect
// in the test gives too. What the program runs with no context (the display
// tick, a timer) sets none itself, and a test of a change made with none says so.
class ContestoDelTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { ModMain::GenerazioneContesto = ModMain::GenerazioneMemoria; }
    void OnTestEnd(const ::testing::TestInfo&) override { ModMain::GenerazioneContesto = ModMain::GenerazioneNessuna; }
};

// What this process runs of the cases the filter selects.
struct Parte {
    // "part 3 of 24" when the run is a part of its executable's cases,
    // empty otherwise.
    std::string nome;
    // Cases run one at a time, each by a run of its own, in this order: the
    // whole selection, the longest first, when the part takes its cases from
    // a queue (`coda`, the folder its executable's parts share); the list
    // MONDARO_CASI gives otherwise.
    bool unoAllaVolta = false;
    std::string coda;
    std::vector<std::string> casi;
    // The cases dealt to this part: those it runs from the queue when a
    // case's mark cannot be written.
    std::set<std::string> proprie;
};

// The run this process is a part of, as "<pid>-<start>" of the process that
// started it (ctest starts every part of a run itself): a queue is the
// run's own, and a later run with the same folder takes every case afresh.
// Parts started by different processes have a queue each, and each runs
// every case: slower, but none is lost.
std::string GiroDelPadre() {
    const pid_t padre = ::getppid();
    std::string stat = SupportoTest::LeggiFile("/proc/" + std::to_string(padre) + "/stat");
    std::string inizio = "0";
    // Field 22, the start time, counted from the state (field 3) after the name's ')'.
    if (const size_t k = stat.rfind(')'); k != std::string::npos) {
        std::istringstream campi(stat.substr(k + 1));
        std::string campo;
        for (int i = 3; i <= 22 && campi >> campo; ++i)
            if (i == 22) inizio = campo;
    }
    return std::to_string(padre) + "-" + inizio;
}

// The cases the filter selects, as "Suite.Case", in the order GoogleTest
// registered them.
std::vector<std::string> CasiSelezionati() {
    const std::string filtro = GTEST_FLAG_GET(filter);
    const bool ancheDisattivati = GTEST_FLAG_GET(also_run_disabled_tests);
    const auto& unita = *::testing::UnitTest::GetInstance();
    std::vector<std::string> casi;
    for (int i = 0; i < unita.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& s = *unita.GetTestSuite(i);
        for (int j = 0; j < s.total_test_count(); ++j) {
            const ::testing::TestInfo& t = *s.GetTestInfo(j);
            const bool disattivato = PartiDelRun::NelFiltro(t.test_suite_name(), "DISABLED_*:*/DISABLED_*") ||
                                     PartiDelRun::NelFiltro(t.name(), "DISABLED_*:*/DISABLED_*");
            const std::string nome = std::string(t.test_suite_name()) + "." + t.name();
            if ((ancheDisattivati || !disattivato) && PartiDelRun::NelFiltro(nome, filtro)) casi.push_back(nome);
        }
    }
    return casi;
}

// MONDARO_PARTE=k/n: this process runs the k-th of n parts of the cases the
// filter selects, dealt out by the times in the file MONDARO_DURATE names
// (support/PartiDelRun.h), so that the parts, run side by side, take about as
// long each. The part's cases become the filter: the command that runs it
// again names them.
// With MONDARO_CODA=<folder> as well, the parts started together share the
// cases instead: each takes the next case not yet taken, the longest first
// by the same times, until none is left (a file for each case taken, in a
// folder inside <folder> for the executable, n and the run, GiroDelPadre).
// A case's time moves by half from one run to the next with what runs
// beside it, so parts dealt by earlier times end far apart; parts that take
// their cases as they go end within the last cases' times.
// MONDARO_CASI=<Suite.Case>:...: the cases listed, one at a time, in that
// order (the command a part that took its cases from the queue prints).
// The variables go before the first case, so that a case which starts this
// executable again for one case of its own gets that case.
Parte ScegliParte() {
    const char* p = std::getenv("MONDARO_PARTE");
    const char* d = std::getenv("MONDARO_DURATE");
    const char* q = std::getenv("MONDARO_CODA");
    const char* l = std::getenv("MONDARO_CASI");
    const std::string parte = p ? p : "", durate = d ? d : "", radice = q ? q : "", elenco = l ? l : "";
    for (const char* v : {"MONDARO_PARTE", "MONDARO_DURATE", "MONDARO_CODA", "MONDARO_CASI"}) unsetenv(v);
    Parte r;
    if (l) {
        r.unoAllaVolta = true;
        for (size_t i = 0; i <= elenco.size();) {
            const size_t k = std::min(elenco.find(':', i), elenco.size());
            if (k > i) r.casi.push_back(elenco.substr(i, k - i));
            i = k + 1;
        }
        return r;
    }
    if (parte.empty()) return r;
    int k = 0, n = 0;
    if (std::sscanf(parte.c_str(), "%d/%d", &k, &n) != 2 || n < 1 || k < 1 || k > n) {
        std::fprintf(stderr, "MONDARO_PARTE=%s: not a part k/n\n", parte.c_str());
        std::exit(2);
    }
    r.nome = "part " + std::to_string(k) + " of " + std::to_string(n);
    const auto casi = CasiSelezionati();
    const auto tempi = PartiDelRun::LeggiDurate(durate);
    const char* fonte = durate.empty() ? "no file given" : durate.c_str();
    const auto parti = PartiDelRun::Dividi(casi, tempi, n);
    const auto& mia = parti[static_cast<size_t>(k - 1)];
    if (!radice.empty()) {
        const std::string cartella =
            radice + "/" + program_invocation_short_name + "-" + std::to_string(n) + "-" + GiroDelPadre();
        for (const std::string& c : {radice, cartella})
            if (::mkdir(c.c_str(), 0755) != 0 && errno != EEXIST) break;
        // A folder that takes no mark would leave every case to every part.
        const std::string prova = cartella + "/.prova-" + std::to_string(::getpid());
        const int fd = ::open(prova.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(prova.c_str());
            r.unoAllaVolta = true;
            r.coda = cartella;
            r.casi = PartiDelRun::Dividi(casi, tempi, 1)[0];
            r.proprie.insert(mia.begin(), mia.end());
            std::printf("Part %d of %d: the %zu cases taken one at a time, the longest first by %zu times measured "
                        "before (%s), from the queue the parts share (%s)\n",
                        k, n, casi.size(), tempi.size(), fonte, cartella.c_str());
            std::fflush(stdout);
            return r;
        }
        std::printf("Part %d of %d: no queue in %s (%s): the part's own cases\n", k, n, cartella.c_str(),
                    std::strerror(errno));
    }
    std::string nuovo;
    for (const std::string& c : mia) nuovo += (nuovo.empty() ? "" : ":") + c;
    // No case at all: a filter that selects none.
    GTEST_FLAG_SET(filter, nuovo.empty() ? "-*" : nuovo);
    std::printf("Part %d of %d: %zu of %zu cases, dealt out by %zu times measured before (%s)\n", k, n, mia.size(),
                casi.size(), tempi.size(), fonte);
    std::fflush(stdout);
    return r;
}

// A case that failed after the relays on its line saw stalls of the machine
// it did not plan (Lentezza::StalliDelCaso) may have lost a reply to the
// load rather than to the program: it runs again, up to `Corse` runs in all,
// each with the line's waits at least twice the longest stall met so far
// (no more than the line's longest wait). The last run's result is the
// case's; a run that failed and met none ends the case's runs failed.
class RipetizioneSalvoStalli : public ::testing::EmptyTestEventListener {
public:
    static constexpr int Corse = 4;
    // Runs the cases GoogleTest's filter selects (one run of RUN_ALL_TESTS),
    // then each that failed after stalls again; 0 when every case passed in
    // the end.
    int Esegui() {
        Inizia();
        if (RUN_ALL_TESTS() == 0) return 0;
        // A failure outside any case (the environment's or a suite's set-up)
        // has no case to run again, and a run of other cases would not show it.
        if (falliti_ > 0 || daRipetere_.empty() || FuoriDaiCasi()) return 1;
        const std::vector<std::pair<std::string, Lentezza::StalliDelCaso::Visti>> daRipetere = daRipetere_;
        for (const auto& [caso, primi] : daRipetere) {
            Lentezza::StalliDelCaso::Visti visti = primi;
            bool passato = false;
            double piuLungo = 0;
            for (int corsa = 2; corsa <= Corse && !passato; ++corsa) {
                piuLungo = std::max(piuLungo, visti.piuLungoMs);
                Lentezza::PavimentoLineaMs =
                    std::min(static_cast<int32_t>(2 * piuLungo), Lentezza::AttesaEcuLineaMassimaMs);
                std::printf("%s failed after %d stalls of the machine it did not plan, the longest %.0f ms: run %d "
                            "of at most %d, with the line's waits at least %d ms\n",
                            caso.c_str(), visti.numero, visti.piuLungoMs, corsa, Corse,
                            Lentezza::PavimentoLineaMs.load());
                std::fflush(stdout);
                GTEST_FLAG_SET(filter, caso);
                Inizia();
                passato = RUN_ALL_TESTS() == 0;
                if (!passato && (falliti_ > 0 || daRipetere_.empty())) break;
                if (!passato) visti = daRipetere_.front().second;
            }
            Lentezza::PavimentoLineaMs = 0;
            Annota(caso, primi, passato);
            if (!passato) return 1;
            std::printf("%s passed when run again\n", caso.c_str());
            std::fflush(stdout);
        }
        return 0;
    }
    // The file each case run again is told to, a line each (test.sh lists
    // them at its end: a passing executable's output is not shown); read
    // once, so that a child of a case tells nothing.
    RipetizioneSalvoStalli() {
        if (const char* f = std::getenv("MONDARO_CASI_RIPETUTI")) file_ = f;
        unsetenv("MONDARO_CASI_RIPETUTI");
    }

private:
    static bool FuoriDaiCasi() {
        const ::testing::UnitTest& u = *::testing::UnitTest::GetInstance();
        if (u.ad_hoc_test_result().Failed()) return true;
        for (int i = 0; i < u.total_test_suite_count(); ++i)
            if (u.GetTestSuite(i)->ad_hoc_test_result().Failed()) return true;
        return false;
    }
    // One line, written whole at the file's end: parts running at once share the file.
    void Annota(const std::string& caso, const Lentezza::StalliDelCaso::Visti& visti, bool passato) const {
        if (file_.empty()) return;
        const std::string riga = std::string(program_invocation_short_name) + ": " + caso + " failed after " +
                                 std::to_string(visti.numero) + " stalls of the machine (the longest " +
                                 std::to_string(static_cast<int>(visti.piuLungoMs)) + " ms); " +
                                 (passato ? "passed when run again\n" : "failed in every run\n");
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t n = ::write(fd, riga.data(), riga.size());
        ::close(fd);
    }
    void Inizia() {
        falliti_ = 0;
        daRipetere_.clear();
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        Lentezza::StalliDelCaso::Letti(true);
        Lentezza::StalliDelCaso::GiroMs = -1;
    }
    void OnTestEnd(const ::testing::TestInfo& t) override {
        if (!t.result()->Failed()) return;
        const Lentezza::StalliDelCaso::Visti visti = Lentezza::StalliDelCaso::Letti(true);
        if (visti.numero > 0)
            daRipetere_.emplace_back(std::string(t.test_suite_name()) + "." + t.name(), visti);
        else
            ++falliti_;
    }
    std::string file_;
    int falliti_ = 0;
    std::vector<std::pair<std::string, Lentezza::StalliDelCaso::Visti>> daRipetere_;
};

// Whether this part takes `caso` from its queue: it marks it taken unless
// another part has. A mark that cannot be written for another reason (a full
// disk) leaves the case to the part it was dealt to: none is lost, and none
// runs in more than that part and the one that marked it.
bool PresoDallaCoda(const Parte& parte, const std::string& caso) {
    std::string nome = caso;
    std::replace(nome.begin(), nome.end(), '/', '@');
    const int fd = ::open((parte.coda + "/" + nome).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EEXIST && parte.proprie.count(caso) > 0;
}

// The part's cases one at a time, each a run of its own (GoogleTest's filter
// set to it); fails when any failed, and then names them and the command
// that runs the same cases again in the same order.
int EseguiUnoAllaVolta(const Parte& parte, const ComandoDiRipetizione& comando, RipetizioneSalvoStalli& corse) {
    std::vector<std::string> falliti;
    size_t presi = 0;
    for (const std::string& caso : parte.casi) {
        if (!parte.coda.empty() && !PresoDallaCoda(parte, caso)) continue;
        ++presi;
        {
            std::lock_guard<std::mutex> l(UnoAllaVolta::mutex);
            UnoAllaVolta::avviati.push_back(caso);
        }
        GTEST_FLAG_SET(filter, caso);
        if (corse.Esegui() != 0) falliti.push_back(caso);
    }
    if (!parte.coda.empty())
        std::printf("The %s took %zu of %zu cases from the queue\n", parte.nome.c_str(), presi, parte.casi.size());
    if (!falliti.empty()) {
        std::printf("%zu of %zu cases run one at a time failed:\n", falliti.size(), presi);
        for (const std::string& c : falliti) std::printf("  %s\n", c.c_str());
        std::printf("Failed in %s%scases run one at a time; run them again with:\n  %s\n", parte.nome.c_str(),
                    parte.nome.empty() ? "" : ", ", comando.Testo(ShardNonEreditato::Seme()).c_str());
    }
    std::fflush(stdout);
    return falliti.empty() ? 0 : 1;
}

// With MONDARO_REGISTRA_DURATE, each case's time as "Suite.Case<TAB>ms" in
// that file, a line as each ends (scripts/durate.sh gathers them into the
// folders' durations files). The variable goes at once: a child of a case
// records nothing.
class RegistroDurate : public ::testing::EmptyTestEventListener {
public:
    RegistroDurate() {
        if (const char* f = std::getenv("MONDARO_REGISTRA_DURATE")) file_ = std::fopen(f, "w");
        unsetenv("MONDARO_REGISTRA_DURATE");
    }

private:
    void OnTestEnd(const ::testing::TestInfo& t) override {
        if (!file_) return;
        std::fprintf(file_, "%s.%s\t%lld\n", t.test_suite_name(), t.name(),
                     static_cast<long long>(t.result()->elapsed_time()));
        std::fflush(file_);
    }
    std::FILE* file_ = nullptr;
};

// A test process started by another (a case's child) ends when that one does,
// however it ends; one that finds it gone already does not start. Every test
// process names itself to those it starts.
void FinisceColPadre() {
    if (const char* v = std::getenv(SupportoTest::VarPidProva)) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char stato = SupportoTest::StatoProcesso(std::atoi(v));
        if (stato == 0 || stato == 'Z') ::raise(SIGKILL);
    }
    setenv(SupportoTest::VarPidProva, std::to_string(::getpid()).c_str(), 1);
}

// A test process ended by a signal it can take (SIGTERM from test.sh's end
// or from ctest's time-out, Ctrl-C, a hang-up) leaves nothing behind: a
// thread of its own ends every process it started and removes its folders
// and theirs (SupportoTest::RimuoviCartelleDi), then the signal ends the
// process as it would have. The handler only wakes that thread; in a forked
// child, where that thread is not, the signal ends the child at once.
class FineSuSegnale {
public:
    static void Installa() {
        if (::pipe2(tubo_, O_CLOEXEC) != 0) return;
        proprio_ = ::getpid();
        std::thread([] {
            unsigned char segnale = 0;
            for (ssize_t n; (n = ::read(tubo_[0], &segnale, 1)) != 1;)
                if (n == 0 || errno != EINTR) return;
            auto pid = SupportoTest::UccidiDiscendenti();
            pid.push_back(::getpid());
            SupportoTest::RimuoviCartelleDi(pid);
            std::signal(segnale, SIG_DFL);
            ::raise(segnale);
            std::_Exit(128 + segnale);
        }).detach();
        struct sigaction a {};
        a.sa_handler = AlSegnale;
        sigemptyset(&a.sa_mask);
        a.sa_flags = SA_RESTART;
        for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &a, nullptr);
    }

private:
    static void AlSegnale(int segnale) {
        if (::getpid() != proprio_) {
            std::signal(segnale, SIG_DFL);
            ::raise(segnale);
            return;
        }
        const auto s = static_cast<unsigned char>(segnale);
        [[maybe_unused]] const ssize_t n = ::write(tubo_[1], &s, 1);
    }
    static inline int tubo_[2] = {-1, -1};
    static inline pid_t proprio_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    FinisceColPadre();
    FineSuSegnale::Installa();
    // The folders of test processes killed before they could remove them.
    SupportoTest::RimuoviCartelleOrfane();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The toolkit keeps its file dialogs' state (view, folders visited) in
    // the user's settings: each run has settings of its own, so that no run
    // finds what another left or writes the user's. A child of a case (a
    // start in a process of its own, which the case may kill) makes its
    // folder inside its parent's, which goes whole when the parent ends (a
    // folder named by a parent already gone: one of its own). Named as the
    // base folders are, it goes with them when the process is ended.
    const char* padre = std::getenv("MONDARO_IMPOSTAZIONI_PROVA");
    std::unique_ptr<QTemporaryDir> impostazioni;
    if (padre && *padre)
        impostazioni = std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(padre) + QStringLiteral("/figlio-XXXXXX"));
    if (!impostazioni || !impostazioni->isValid())
        impostazioni = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') +
                                                       QLatin1String(SupportoTest::PrefissoCartelle) +
                                                       QString::number(::getpid()) + QStringLiteral("-impostazioni-XXXXXX"));
    if (impostazioni->isValid()) {
        setenv("XDG_CONFIG_HOME", impostazioni->path().toLocal8Bit().constData(), 1);
        setenv("MONDARO_IMPOSTAZIONI_PROVA", impostazioni->path().toLocal8Bit().constData(), 1);
    }
    // Before the toolkit and GoogleTest take their own arguments out.
    // Both read by the watch until the process is gone: never freed.
    const auto& comando = *new ComandoDiRipetizione(argc, argv);
    SupportoTest::Progresso();
    auto* sentinella = new Sentinella(comando);
    Piattaforma::Applicazione app(argc, argv);
    Piattaforma::Copione::Attiva(true);
    // The boxes' one title, as the program's start sets it.
    Piattaforma::ImpostaTitoloPredefinito(QString::fromLatin1(Applicazione::TitoloApplicazione));
    ::testing::InitGoogleTest(&argc, argv);
    const Parte parte = ScegliParte();
    ::testing::UnitTest::GetInstance()->listeners().Append(new DialoghiCopiati);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PilaSeparataIntegra);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ShardNonEreditato(comando, parte.nome));
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegistroDurate);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ContestoDelTest);
    ::testing::UnitTest::GetInstance()->listeners().Append(sentinella);
    Lentezza::StalliDelCaso::CasoFallito = [] { return ::testing::Test::HasFailure(); };
    auto* corse = new RipetizioneSalvoStalli;
    ::testing::UnitTest::GetInstance()->listeners().Append(corse);
    return parte.unoAllaVolta ? EseguiUnoAllaVolta(parte, comando, *corse) : corse->Esegui();
}
