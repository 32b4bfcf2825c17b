// What a window the user is to answer costs while it stands open: the whole
// program runs in this process on a copy of dist/, connected to the simulated
// ECU, on the page the window opens from. Its CPU time (user + system, every
// thread) is measured over the same stretch with the page alone and with the
// window open: the map value entry on the first map page, and the access-code
// screen on the home page. The counters give each as a share of one core.
// Target: the window open within 0.5% of a core of the page alone.
//   MONDARO_SECONDI_ATTESA=60 bench/bench_attesa   (default 20 s per stretch)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include "AttesaEventi.h"
#include "BaseSpedita.h"
#include "PrincipaleQt.h"
#include "core/ModMainCodiceOperatore.h"
#include "link/ModMainStatoLinea.h"
#include "maps/EditorMappa.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmEnterValue.h"
#include "core/FrmOPEnterSecret.h"
#include "engine/ModMainRichieste.h"
#include "platform/Applicazione.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"

namespace {

namespace fs = std::filesystem;

double CpuSecondi() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

using AttesaEventi::AttendiFinche;

int SecondiPerTratto() {
    const char* s = std::getenv("MONDARO_SECONDI_ATTESA");
    const int n = s ? std::atoi(s) : 0;
    return n > 0 ? n : 20;
}

// A place that waits for the user: its page, when it can open, how it opens
// from a handler (which then stays parked in the wait), whether it stands
// open, and how the user closes it.
struct Luogo {
    int32_t scheda;
    std::function<bool()> pronto;
    std::function<void()> apri;
    std::function<bool()> aperto;
    std::function<void()> chiudi;
};

// CPU share of one core over `secondi` from 2 s after `inizio` runs, the
// events running; `fine` runs once the stretch is measured.
double Quota(int secondi, const std::function<void()>& inizio, const std::function<void()>& fine) {
    double cpu0 = 0, quota = -1;
    QElapsedTimer t;
    QEventLoop ciclo;
    QTimer::singleShot(0, inizio);
    QTimer::singleShot(2000, [&] {
        cpu0 = CpuSecondi();
        t.start();
    });
    QTimer::singleShot(2000 + 1000 * secondi, [&] {
        quota = (CpuSecondi() - cpu0) / (static_cast<double>(t.nsecsElapsed()) * 1e-9);
        fine();
        ciclo.quit();
    });
    ciclo.exec();
    return quota;
}

void FinestraAperta(benchmark::State& stato, const Luogo& luogo) {
    const fs::path base = fs::temp_directory_path() / ("mondaro-bench-attesa-" + std::to_string(::getpid()));
    fs::remove_all(base);
    BaseSpedita::Copia(MONDARO_DIST, MONDARO_SORGENTI "/data", base);
    std::ofstream(base / "lng/diz.con", std::ios::binary) << "1\r\n";
    // Any box answers at once: nothing but the measured window waits.
    Piattaforma::Copione::Attiva(true);
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main((base / "bin").string());
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    const int secondi = SecondiPerTratto();
    double pagina = -1, aperta = -1;
    if (f) {
        f->resize(1280, 800);
        f->show();
        if (AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, 60000)) {
            MDIFrm::Finestra->SelezioneScheda(luogo.scheda);
            if (AttendiFinche(luogo.pronto, 30000)) {
                for (auto _ : stato) {
                    pagina = Quota(secondi, [] {}, [] {});
                    bool visto = false;
                    aperta = Quota(secondi, luogo.apri, [&] {
                        visto = luogo.aperto();
                        luogo.chiudi();
                    });
                    if (!visto) aperta = -1;
                }
            }
        }
        f->close();
        AttendiFinche([f] { return !f->isVisible(); }, 5000);
    }
    ModMain::ChiudiAvvio();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove_all(base);
    if (pagina < 0 || aperta < 0) {
        stato.SkipWithError("the program did not connect, or the window did not open");
        return;
    }
    stato.counters["pagina_core_pct"] = 100.0 * pagina;
    stato.counters["aperta_core_pct"] = 100.0 * aperta;
    stato.counters["differenza_core_pct"] = 100.0 * (aperta - pagina);
}

bool SlotVuoto() { return ModMain::RichiestaPendente == 0; }

void ValoreMappa(benchmark::State& stato) {
    FinestraAperta(stato, {SCHEDA_CARBURAZIONE, [] { return SlotVuoto() && EditorMappa::MappaModificabile(0); },
                           [] { MDIFrm::IstanzaFRM_ZEBCarburazione0->GrdSmall_KeyUp(13, 0); },
                           [] {
                               FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
                               return d->isVisible() && !d->CloseMe;
                           },
                           [] { ModMapEditor::IstanzaFrmEnterValue()->Annulla(); }});
}

void CodiceOperatore(benchmark::State& stato) {
    FinestraAperta(stato, {SCHEDA_HOME, &SlotVuoto, [] { ModMain::ApriCodiceOperatore(); },
                           [] {
                               FrmOPEnterSecret* s = ModMain::IstanzaFrmOPEnterSecret;
                               return s && s->isVisible() && !s->CloseMe;
                           },
                           [] {
                               if (FrmOPEnterSecret* s = ModMain::IstanzaFrmOPEnterSecret) s->CloseMe = true;
                           }});
}

} // namespace

BENCHMARK(ValoreMappa)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(CodiceOperatore)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) { return EseguiBenchmarkQt(argc, argv); }
