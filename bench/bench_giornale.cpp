// An append to a change's journal, synced, with the journal holding one change
// left to undo and a thousand (each a map row's five frames, cut and waiting:
// nothing a checkpoint may drop): it costs the same, since the writer no
// longer reads the journal it appends to. Beside it, what each append used to
// cost on top (the whole journal read and parsed), and a checkpoint of a
// journal of one waiting change behind a thousand ended ones (with and
// without writes the ECU the journal expects follows from).
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/ModMainGiornaleCambi.h"
#include "link/ModBlckMappe.h"

namespace {

using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;

double CpuProcesso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string Pezzo(size_t p, char c) { return std::string(ModBlck::LunghezzaPezzoMappa(p), c); }

// The journal's text: `aperti` changes left to undo, then `chiusi` ended;
// with `terzaMappa`, every tenth of those a write of the third map's chunk
// 1 by a procedure (a configuration load), which the ECU expected follows.
std::string Giornale(int aperti, int chiusi, bool terzaMappa = false) {
    ModMain::IdentitaEcu id;
    id.Parti["ID"] = "410507";
    id.Parti["ECU"] = "01020304";
    if (terzaMappa) {
        std::string m;
        for (size_t p = 0; p < 5; ++p) m += Pezzo(p, '\x40');
        id.Parti["MAPPA2"] = std::string(2 * m.size(), '4');
    }
    std::string t = ModMain::RigaGiornale(ModMain::VoceIdentita(id));
    for (int n = 1; n <= aperti + chiusi; ++n) {
        const uint64_t numero = static_cast<uint64_t>(n);
        if (terzaMappa && n > aperti && n % 10 == 0) {
            t += ModMain::RigaGiornale(ModMain::VoceProcedura(
                     numero, TramaDelCambio{GenereParte::PezzoMappa, 2, 1, {}, Pezzo(1, char(n)), false})) +
                 ModMain::RigaGiornale(ModMain::VoceEntrata(numero));
            continue;
        }
        t += ModMain::RigaGiornale(ModMain::VoceInizio(numero, 110));
        for (uint16_t p = 0; p < 5; ++p)
            t += ModMain::RigaGiornale(ModMain::VoceTrama(
                numero, p,
                TramaDelCambio{GenereParte::PezzoMappa, 0, p, Pezzo(p, char(n)), Pezzo(p, char(n + 1)), true}));
        t += ModMain::RigaGiornale(n <= aperti ? ModMain::VoceTagliato(numero) : ModMain::VoceFinito(numero));
    }
    return t;
}

class FileGiornale {
public:
    explicit FileGiornale(const std::string& testo) {
        cartella_ = std::filesystem::temp_directory_path() / ("mondaro-bench-giornale-" + std::to_string(getpid()));
        std::filesystem::create_directories(cartella_);
        percorso_ = (cartella_ / "Giornale_bench.txt").string();
        std::ofstream(percorso_, std::ios::binary) << testo;
        ModMain::DimenticaGiornaliNoti();
    }
    ~FileGiornale() { std::filesystem::remove_all(cartella_); }
    const std::string& Percorso() const { return percorso_; }

private:
    std::filesystem::path cartella_;
    std::string percorso_;
};

// One check reply's entry appended and synced, as a change's frame appends.
void BM_AccodaGiornale(benchmark::State& s) {
    const int cambi = static_cast<int>(s.range(0));
    const FileGiornale f(Giornale(cambi, 0));
    const std::string riga = ModMain::RigaGiornale(ModMain::VoceVista(static_cast<uint64_t>(cambi), 0, Pezzo(0, 7)));
    // The first append of a run reads the journal once; the others do not.
    if (!ModMain::AccodaGiornale(f.Percorso(), riga)) s.SkipWithError("append failed");
    double cpu = 0;
    for (auto _ : s) {
        const double c0 = CpuProcesso();
        if (!ModMain::AccodaGiornale(f.Percorso(), riga)) s.SkipWithError("append failed");
        cpu += CpuProcesso() - c0;
    }
    s.counters["cpu_us"] = benchmark::Counter(cpu * 1e6 / static_cast<double>(s.iterations()));
    s.counters["bytes"] = static_cast<double>(std::filesystem::file_size(f.Percorso()));
}
BENCHMARK(BM_AccodaGiornale)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What every append used to add: the whole journal read and parsed.
void BM_LetturaIntera(benchmark::State& s) {
    const int cambi = static_cast<int>(s.range(0));
    const FileGiornale f(Giornale(cambi, 0));
    for (auto _ : s) benchmark::DoNotOptimize(ModMain::LeggiFileGiornale(f.Percorso()));
}
BENCHMARK(BM_LetturaIntera)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One waiting change behind a thousand ended ones (some 2.7 MB): the
// checkpoint's text, as a change's end builds it.
void BM_TestoCompattato(benchmark::State& s) {
    const auto g = ModMain::LeggiGiornale(Giornale(1, 1000, s.range(0) != 0));
    if (!g) {
        s.SkipWithError("journal not read");
        return;
    }
    size_t dopo = 0;
    for (auto _ : s) {
        const auto t = ModMain::TestoCompattato(*g);
        dopo = t ? t->size() : 0;
    }
    s.counters["bytes_before"] = static_cast<double>(g->lunghezzaValida);
    s.counters["bytes_after"] = static_cast<double>(dopo);
}
// 0: nothing the ECU expected follows from but the identity; 1: every tenth
// a third map's write, so that each ended entry is tried on its own.
BENCHMARK(BM_TestoCompattato)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
