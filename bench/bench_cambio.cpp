// What the record of a change of several frames costs the technician: "+"
// held on the coarse view of map 0 with the whole map selected, so that each
// repeat is a change of five chunks, a repeat as soon as the page takes the
// next one (the request slot free). The whole program runs in this process on
// a copy of dist/, its record written to that copy's Tune/ on this machine's
// disk. The gaps between successive requests are measured in blocks that
// take turns, with the record and without it (the change mechanism told
// nobody), "+" and "-" in turn so that the map stays in range, on two lines:
//   simulata  the shipped simulated ECU inside the companion: no line time,
//             the record's share at its largest;
//   linea     the standalone simulated ECU on a serial line (a pseudo-
//             terminal behind a relay) paced at 19200 baud, the shipped
//             adapter's speed, requests and replies byte by byte.
// Counters: the median gap with and without the record, ms, and their ratio.
// Target: the ratio within 1.10.
//   MONDARO_RIPETIZIONI=40 bench/bench_cambio   (repeats per block, default 20; 6 blocks each way)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "AttesaEventi.h"
#include "BaseSpedita.h"
#include "PrincipaleQt.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "controls/GrigliaDati.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/DevLister.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "maps/EditorMappa.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "platform/Applicazione.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"

// The relay's bound on a reply it holds back, as the tests' hang bound has it.
int32_t Lentezza::SecondiSenzaProgressi() { return 300; }

namespace {

namespace fs = std::filesystem;
using Orologio = std::chrono::steady_clock;
using AttesaEventi::AttendiFinche;

int Ripetizioni() {
    const char* s = std::getenv("MONDARO_RIPETIZIONI");
    const int n = s ? std::atoi(s) : 0;
    return n > 0 ? n : 20;
}
constexpr int Blocchi = 6;

// The program's record, or nobody, told of each frame; the frames counted.
class Conta final : public ModBlck::OsservatoreCambio {
public:
    ModBlck::OsservatoreCambio* inoltra = nullptr;
    int trame = 0;
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        ++trame;
        return !inoltra || inoltra->PrimaDellaTrama(c, t);
    }
    bool TrameFinite(const ModBlck::CambioInTrame& c) override { return !inoltra || inoltra->TrameFinite(c); }
    void Credute(const ModBlck::CambioInTrame& c) override {
        if (inoltra) inoltra->Credute(c);
    }
    void Tagliato(const ModBlck::CambioInTrame& c) override {
        if (inoltra) inoltra->Tagliato(c);
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
        if (inoltra) inoltra->CambioFinito(c);
    }
};

// `n` repeats of "+" (`su`) or "-", each as soon as the slot is free: the
// gaps between their requests, ms.
std::vector<double> Ripeti(int n, bool su) {
    FRM_ZEBCarburazione* pagina = MDIFrm::IstanzaFRM_ZEBCarburazione0;
    std::vector<Orologio::time_point> poste;
    QEventLoop ciclo;
    QTimer dito;
    QObject::connect(&dito, &QTimer::timeout, [&] {
        if (ModMain::RichiestaPendente != 0 || MDIFrm::Timer1Attivo != 0) return;
        if (static_cast<int>(poste.size()) == n) {
            ciclo.quit();
            return;
        }
        // As the key's press on the page does: the page's own data context.
        const ModMain::ContestoDati input(ModMain::GenerazioneDati);
        poste.push_back(Orologio::now());
        if (su) pagina->CmdUp_Click();
        else pagina->CmdDw_Click();
    });
    dito.start(1);
    ciclo.exec();
    std::vector<double> gap;
    for (size_t k = 1; k < poste.size(); ++k)
        gap.push_back(std::chrono::duration<double, std::milli>(poste[k] - poste[k - 1]).count());
    return gap;
}

double Mediana(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void TenutoPiu(benchmark::State& stato, bool linea) {
    const fs::path base = fs::temp_directory_path() / ("mondaro-bench-cambio-" + std::to_string(::getpid()));
    fs::remove_all(base);
    BaseSpedita::Copia(MONDARO_DIST, MONDARO_SORGENTI "/data", base);
    std::ofstream(base / "lng/diz.con", std::ios::binary) << "1\r\n";
    std::unique_ptr<CentralinaSuPty> ecu;
    std::unique_ptr<RelayCorrotto> relay;
    const std::string radice = DevLister::RadiceSysfs;
    if (linea) {
        ecu = std::make_unique<CentralinaSuPty>((base / "bin/CentralinaSimulata").string(),
                                                (base / "bin/SetCom.ini").string(), false);
        relay = std::make_unique<RelayCorrotto>(ecu->Dispositivo());
        relay->baud = 19200;
        relay->richiesteAlPasso = true;
        relay->aByte = true;
        std::ofstream(base / "bin/VirUzo.ini", std::ios::binary)
            << "Modo=seriale\nBaud=19200\nCOM0=" << relay->Dispositivo() << "\n";
        std::ofstream(base / "bin/PortCom.ini", std::ios::binary) << "0\r\n";
        fs::create_directories(base / "sys");
        DevLister::RadiceSysfs = (base / "sys").string();
    }
    // Any box answers at once.
    Piattaforma::Copione::Attiva(true);
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main((base / "bin").string());
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    std::vector<double> con, senza;
    int trame = 0, ripetizioni = 0;
    Conta conta;
    if (f) {
        f->resize(1280, 800);
        f->show();
        if (AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, 120000)) {
            MDIFrm::Finestra->SelezioneScheda(SCHEDA_CARBURAZIONE);
            if (AttendiFinche([] { return ModMain::RichiestaPendente == 0 && EditorMappa::MappaModificabile(0); },
                              60000)) {
                GrigliaDati* g = MDIFrm::IstanzaFRM_ZEBCarburazione0->GrdSmall;
                g->Row(g->FixedRows());
                g->Col(g->FixedCols());
                g->RowSel(g->Rows() - 1);
                g->ColSel(g->Cols() - 1);
                ModBlck::ImpostaOsservatoreCambio(&conta);
                for (auto _ : stato) {
                    for (int b = 0; b < 2 * Blocchi; ++b) {
                        const bool registro = b % 2 == 0;
                        conta.inoltra = registro ? &ModMain::RegistroDelCambio() : nullptr;
                        const int prima = conta.trame;
                        auto gap = Ripeti(Ripetizioni(), (b / 2) % 2 == 0);
                        trame += conta.trame - prima;
                        ripetizioni += Ripetizioni();
                        (registro ? con : senza).insert((registro ? con : senza).end(), gap.begin(), gap.end());
                    }
                }
                ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio());
            }
        }
        f->close();
        AttendiFinche([f] { return !f->isVisible(); }, 5000);
    }
    ModMain::ChiudiAvvio();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    relay.reset();
    ecu.reset();
    DevLister::RadiceSysfs = radice;
    fs::remove_all(base);
    if (con.empty() || senza.empty()) {
        stato.SkipWithError("the program did not connect, or the coarse view did not take the repeats");
        return;
    }
    stato.counters["gap_con_registro_ms"] = Mediana(con);
    stato.counters["gap_senza_registro_ms"] = Mediana(senza);
    stato.counters["rapporto"] = Mediana(con) / Mediana(senza);
    stato.counters["trame_per_ripetizione"] = static_cast<double>(trame) / ripetizioni;
}

void Simulata(benchmark::State& stato) { TenutoPiu(stato, false); }
void Linea(benchmark::State& stato) { TenutoPiu(stato, true); }

} // namespace

BENCHMARK(Simulata)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Linea)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) { return EseguiBenchmarkQt(argc, argv); }
