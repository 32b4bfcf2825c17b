#include "platform/AttesaChiusura.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include "platform/PilaSeparata.h"

namespace Piattaforma {

// One wait on a flag: registered with it for as long as it lasts, whichever
// way it ends (the flag set, its window gone, a throw from inside the loop).
struct FlagChiusura::Attesa {
    explicit Attesa(FlagChiusura& f) : flag(&f) { flag->attese_.push_back(this); }
    ~Attesa() {
        if (!distrutta) std::erase(flag->attese_, this);
    }
    Attesa(const Attesa&) = delete;
    Attesa& operator=(const Attesa&) = delete;

    FlagChiusura* flag;
    QEventLoop ciclo;
    bool distrutta = false;
};

FlagChiusura::~FlagChiusura() {
    for (Attesa* a : attese_) {
        a->distrutta = true;
        a->ciclo.quit();
    }
}

FlagChiusura& FlagChiusura::operator=(bool valore) {
    valore_ = valore;
    if (valore)
        for (Attesa* a : attese_) a->ciclo.quit();
    return *this;
}

bool AttendiChiusura(FlagChiusura& flag) {
    if (flag) return true;
    // Opened by work on the link's stack, the loop runs above that work.
    const EventiSulPosto sulPosto;
    FlagChiusura::Attesa attesa(flag);
    while (!attesa.distrutta && !flag) {
        if (attesa.ciclo.exec() >= 0 || attesa.distrutta || flag) continue;
        // Once the application has been told to quit, every loop opened
        // returns at once: the events run a round at a time instead.
        CediEventi();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !attesa.distrutta;
}

} // namespace Piattaforma
