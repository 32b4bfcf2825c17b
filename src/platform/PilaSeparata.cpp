#include "platform/PilaSeparata.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <utility>
#include <vector>
#include <memory>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#if defined(__SANITIZE_ADDRESS__)
#define PILA_SEPARATA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PILA_SEPARATA_ASAN 1
#endif
#endif
#ifdef PILA_SEPARATA_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace Piattaforma {
namespace {

// Reserved, not committed: only the pages the work touches take memory.
constexpr size_t DimensionePila = size_t{8} << 20;

// The longest a wait gives way for at once: whatever moves its clock unseen
// is seen within it.
constexpr int MassimaCessioneMs = 100;

// The runtime keeps, per thread, the exceptions being handled and the count
// of those in flight (the C++ ABI's record). Each stack keeps its own across
// a switch: a handler left on one stack must not be ended by the other.
struct StatoEccezioni {
    void* gestite = nullptr;
    unsigned int inVolo = 0;
};

StatoEccezioni& EccezioniDelThread() { return *reinterpret_cast<StatoEccezioni*>(abi::__cxa_get_globals()); }

struct Lavoro {
    std::function<void()> funzione;
    std::exception_ptr eccezione;
    bool finito = false;
    // A caller waits for its end and takes what it threw.
    bool atteso = false;
};

// A value each stack keeps its own of: where it lives, and the other stack's copy.
struct ValorePila {
    void* valore;
    size_t dimensione;
    unsigned char altro[sizeof(uint64_t)];
};

struct StatoPila {
    ucontext_t chiamante{}; // where the work goes back to when it gives way or ends
    ucontext_t fibra{};
    char* pila = nullptr;
    bool inCorso = false; // code runs on the separate stack now
    int sulPosto = 0;
    // Rounds of events run in place and not yet returned: each has a waiting
    // handler under it.
    int ronde = 0;
    // The event loops open when the work was last taken up: one more at a
    // round of events means a loop the work opened itself.
    int cicliAllaRipresa = 0;
    // Rounds the work asked for with a loop of its own open, run in place.
    int cessioniRifiutate = 0;
    std::shared_ptr<Lavoro> corrente; // started and not ended
    StatoEccezioni eccezioniChiamante, eccezioniFibra;
    // Each value kept per stack, with the other stack's copy of it.
    std::vector<ValorePila> valori;
    // Takes the work up again from whatever loop runs the events meanwhile.
    QPointer<QTimer> ripresa;
    // How long the work that gave way last asked to be left (ms; 0: at the
    // next round).
    int cessioneMs = 0;
#ifdef PILA_SEPARATA_ASAN
    void* falsaChiamante = nullptr;
    void* falsaFibra = nullptr;
    const void* fondoChiamante = nullptr;
    size_t dimensioneChiamante = 0;
#endif
};

StatoPila& Pila() {
    static StatoPila s;
    return s;
}

// Each stack's own values put in place of the other's.
void ScambiaValori(StatoPila& s) {
    for (ValorePila& v : s.valori) {
        unsigned char qui[sizeof v.altro];
        std::memcpy(qui, v.valore, v.dimensione);
        std::memcpy(v.valore, v.altro, v.dimensione);
        std::memcpy(v.altro, qui, v.dimensione);
    }
}

void EntraNellaFibra() {
    StatoPila& s = Pila();
    ScambiaValori(s);
    s.eccezioniChiamante = EccezioniDelThread();
    EccezioniDelThread() = s.eccezioniFibra;
#ifdef PILA_SEPARATA_ASAN
    __sanitizer_start_switch_fiber(&s.falsaChiamante, s.pila, DimensionePila);
#endif
    swapcontext(&s.chiamante, &s.fibra);
#ifdef PILA_SEPARATA_ASAN
    __sanitizer_finish_switch_fiber(s.falsaChiamante, nullptr, nullptr);
#endif
}

void TornaAlChiamante() {
    StatoPila& s = Pila();
    ScambiaValori(s);
    s.eccezioniFibra = EccezioniDelThread();
    EccezioniDelThread() = s.eccezioniChiamante;
#ifdef PILA_SEPARATA_ASAN
    __sanitizer_start_switch_fiber(&s.falsaFibra, s.fondoChiamante, s.dimensioneChiamante);
#endif
    swapcontext(&s.fibra, &s.chiamante);
#ifdef PILA_SEPARATA_ASAN
    __sanitizer_finish_switch_fiber(s.falsaFibra, &s.fondoChiamante, &s.dimensioneChiamante);
#endif
}

// The separate stack's one function: it never returns, each work runs in
// turn and hands back what it threw.
void Ingresso() {
    StatoPila& s = Pila();
#ifdef PILA_SEPARATA_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &s.fondoChiamante, &s.dimensioneChiamante);
#endif
    for (;;) {
        {
            const std::shared_ptr<Lavoro> l = s.corrente;
            try {
                l->funzione();
            } catch (...) {
                l->eccezione = std::current_exception();
            }
            l->finito = true;
            s.corrente.reset();
        }
        TornaAlChiamante();
    }
}

bool PreparaPila() {
    StatoPila& s = Pila();
    if (s.pila) return true;
    const size_t pagina = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* m = ::mmap(nullptr, DimensionePila + pagina, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (m == MAP_FAILED) return false;
    // A page below the stack that faults, so that an overflow never writes over memory.
    ::mprotect(m, pagina, PROT_NONE);
    if (::getcontext(&s.fibra) != 0) {
        ::munmap(m, DimensionePila + pagina);
        return false;
    }
    s.pila = static_cast<char*>(m) + pagina;
    s.fibra.uc_stack.ss_sp = s.pila;
    s.fibra.uc_stack.ss_size = DimensionePila;
    s.fibra.uc_link = nullptr;
    ::makecontext(&s.fibra, &Ingresso, 0);
    return true;
}

// One stretch of the work, up to its next round of events or its end. A
// work no caller waits for throws here, out of the loop that took it up.
void Riprendi() {
    StatoPila& s = Pila();
    if (s.inCorso || !s.corrente) return;
    const std::shared_ptr<Lavoro> l = s.corrente;
    s.inCorso = true;
    s.cicliAllaRipresa = QThread::currentThread()->loopLevel();
    EntraNellaFibra();
    s.inCorso = false;
    if (s.corrente) {
        // Restarted only for a wait: a timer left at 0 fires at each round.
        if (s.ripresa && (s.cessioneMs > 0 || s.ripresa->interval() > 0)) s.ripresa->start(s.cessioneMs);
        return;
    }
    if (s.ripresa) s.ripresa->stop();
    if (!l->atteso && l->eccezione) std::rethrow_exception(l->eccezione);
}

// The work made current and its first stretch run; false when it cannot
// have the separate stack (it has then run in place).
bool Comincia(const std::shared_ptr<Lavoro>& l) {
    StatoPila& s = Pila();
    QCoreApplication* app = QCoreApplication::instance();
    if (s.inCorso || s.corrente || !app || !PreparaPila()) {
        l->funzione();
        return false;
    }
    s.corrente = l;
    for (ValorePila& v : s.valori) std::memcpy(v.altro, v.valore, v.dimensione);
    Riprendi();
    if (l->finito) return true;
    if (!s.ripresa) {
        s.ripresa = new QTimer(app);
        s.ripresa->setTimerType(Qt::PreciseTimer);
        QObject::connect(s.ripresa.data(), &QTimer::timeout, app, &Riprendi);
    }
    s.ripresa->start(s.cessioneMs);
    return true;
}

} // namespace

void EseguiSuPilaSeparata(const std::function<void()>& lavoro) {
    const auto l = std::make_shared<Lavoro>();
    l->funzione = lavoro;
    l->atteso = true;
    if (!Comincia(l)) return;
    // The work is taken up by its timer, which also ends a wait for events
    // while the work gives way for a while.
    while (!l->finito) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (l->eccezione) std::rethrow_exception(l->eccezione);
}

void AvviaSuPilaSeparata(std::function<void()> lavoro) {
    const auto l = std::make_shared<Lavoro>();
    l->funzione = std::move(lavoro);
    l->atteso = true; // what the first stretch throws comes out here
    if (!Comincia(l) || l->finito) {
        if (l->eccezione) std::rethrow_exception(l->eccezione);
        return;
    }
    l->atteso = false;
}

void CediEventi() { CediEventi(0); }

void CediEventi(int ms) {
    ms = std::clamp(ms, 0, MassimaCessioneMs);
    StatoPila& s = Pila();
    if (s.inCorso && s.sulPosto == 0) {
        // A loop the work opened on its own stack outside EventiSulPosto
        // would be left there, half run, while the caller's loops go on: a
        // fault of the caller's; the events then run in place, above the loop.
        if (QThread::currentThread()->loopLevel() == s.cicliAllaRipresa) {
            s.cessioneMs = ms;
            TornaAlChiamante();
            s.cessioneMs = 0;
            return;
        }
        // Checked in every build: counted, and the first since the count was
        // last taken told, so that the session goes on and a test fails.
        if (s.cessioniRifiutate++ == 0)
            std::fprintf(stderr, "The separate stack gives way with an event loop open on it: "
                                 "its events run in place\n");
    }
    if (QCoreApplication::instance()) {
        struct Ronda {
            int& n;
            explicit Ronda(int& r) : n(++r) {}
            ~Ronda() { --n; }
        } ronda(s.ronde);
        QCoreApplication::processEvents();
    }
    // In place the caller goes on after a round and a millisecond's sleep:
    // a loop that runs here may hold a timer that never lets a wait for
    // events block (the work's own, while the work cannot be taken up).
    if (ms > 0) ::usleep(1000);
}

void RiprendiCessioni() {
    StatoPila& s = Pila();
    // Only from the events' own thread: the timer lives there. Only while the
    // work stands given way: while it runs, its timer is held by the call that
    // took it up, and one started again would fire at each round of a loop the
    // work keeps open (a box of its own), with nothing to take up.
    if (!s.ripresa || s.inCorso || !s.ripresa->isActive() || s.ripresa->interval() == 0 ||
        QThread::currentThread() != s.ripresa->thread())
        return;
    s.ripresa->start(0);
}

bool SuPilaSeparata() { return Pila().inCorso; }

bool DentroUnaRonda() { return Pila().ronde > 0; }

int PrendiCessioniRifiutate() { return std::exchange(Pila().cessioniRifiutate, 0); }

namespace {

void RegistraValore(void* valore, size_t dimensione) {
    StatoPila& s = Pila();
    for (const ValorePila& v : s.valori)
        if (v.valore == valore) return;
    // Registered on the stack of the events, never while a work stands unfinished.
    ValorePila v{valore, dimensione, {}};
    std::memcpy(v.altro, valore, dimensione);
    s.valori.push_back(v);
}

} // namespace

void ValoreDiOgniPila(uint32_t* valore) { RegistraValore(valore, sizeof *valore); }
void ValoreDiOgniPila(bool* valore) { RegistraValore(valore, sizeof *valore); }
void ValoreDiOgniPila(void** valore) { RegistraValore(valore, sizeof *valore); }

EventiSulPosto::EventiSulPosto() : attivo_(Pila().inCorso) {
    if (attivo_) ++Pila().sulPosto;
}

EventiSulPosto::~EventiSulPosto() {
    if (attivo_) --Pila().sulPosto;
}

} // namespace Piattaforma
