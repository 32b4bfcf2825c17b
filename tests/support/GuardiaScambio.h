#pragma once
// What a test runs before each exchange with the ECU, while it stands: the
// newest guard's first, then each older one's, then the hook that stood
// before the first of them. A guard may end before a newer one: it leaves
// the others standing.
#include <functional>
#include <utility>

#include "link/ModPipe.h"

namespace SupportoTest {

class GuardiaScambio {
public:
    explicit GuardiaScambio(std::function<void()> azione) : azione_(std::move(azione)), sotto_(Cima()) {
        if (!sotto_) {
            Prima() = ModPipe::PrimaDelloScambioEcu;
            ModPipe::PrimaDelloScambioEcu = &Scambio;
        }
        Cima() = this;
    }
    ~GuardiaScambio() {
        for (GuardiaScambio** g = &Cima(); *g; g = &(*g)->sotto_)
            if (*g == this) {
                *g = sotto_;
                break;
            }
        if (!Cima()) ModPipe::PrimaDelloScambioEcu = Prima();
    }
    GuardiaScambio(const GuardiaScambio&) = delete;
    GuardiaScambio& operator=(const GuardiaScambio&) = delete;

private:
    static GuardiaScambio*& Cima() {
        static GuardiaScambio* cima = nullptr;
        return cima;
    }
    static void (*&Prima())() {
        static void (*prima)() = nullptr;
        return prima;
    }
    static void Scambio() {
        for (GuardiaScambio* g = Cima(); g; g = g->sotto_) g->azione_();
        if (Prima()) Prima()();
    }
    std::function<void()> azione_;
    GuardiaScambio* sotto_;
};

} // namespace SupportoTest
