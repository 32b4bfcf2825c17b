// The program started in this process again and again, as the whole-program
// tests start it once per case: the main thread's CPU time of the start-up
// call, which builds the main window and loads every page hidden
// (costruita), and to the window shown with its queued events run, the
// pages' polish and the first paint included (mostrata); medians over the
// runs. The first run of the process, which also loads the fonts and the
// style, is given apart.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BaseSpedita.h"
#include "PrincipaleQt.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/ModMainAvvio.h"

namespace {

namespace fs = std::filesystem;

double CpuFilo() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Tempi {
    double costruita = -1, mostrata = -1;
};

// CPU milliseconds of one start, to the built and to the shown window.
Tempi UnAvvio(const fs::path& base) {
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    Tempi t;
    const double t0 = CpuFilo();
    ModMain::Main((base / "bin").string());
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    if (f) {
        t.costruita = CpuFilo() - t0;
        // No link tick: the measure is the window's, and a tick that gave way
        // inside its search would be left on its stack when the window goes.
        f->Timer1->stop();
        f->Timer2->stop();
        f->showMaximized();
        QApplication::processEvents();
        t.mostrata = CpuFilo() - t0;
    }
    ModMain::ChiudiAvvio();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return t;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2.0;
}

void FinestraCostruita(benchmark::State& stato) {
    const fs::path base = fs::temp_directory_path() / ("mondaro-bench-finestra-" + std::to_string(::getpid()));
    fs::remove_all(base);
    BaseSpedita::Copia(MONDARO_DIST, MONDARO_SORGENTI "/data", base);
    std::ofstream(base / "lng/diz.con", std::ios::binary) << "1\r\n";
    // Any box answers at once: nothing but the measured build waits.
    Piattaforma::Copione::Attiva(true);
    const Tempi primo = UnAvvio(base);
    std::vector<double> costruita, mostrata;
    for (auto _ : stato) {
        const Tempi t = UnAvvio(base);
        if (t.mostrata < 0) continue;
        costruita.push_back(t.costruita);
        mostrata.push_back(t.mostrata);
    }
    fs::remove_all(base);
    if (primo.mostrata < 0 || costruita.empty()) {
        stato.SkipWithError("the main window did not come up");
        return;
    }
    // Medians, and the least: on a shared machine a run now and then pays
    // for a busy neighbour.
    stato.counters["primo_costruita_ms"] = primo.costruita;
    stato.counters["costruita_ms"] = Mediana(costruita);
    stato.counters["costruita_min_ms"] = *std::min_element(costruita.begin(), costruita.end());
    stato.counters["mostrata_ms"] = Mediana(mostrata);
    stato.counters["mostrata_min_ms"] = *std::min_element(mostrata.begin(), mostrata.end());
}

} // namespace

BENCHMARK(FinestraCostruita)->Iterations(21)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return EseguiBenchmarkQt(argc, argv); }
