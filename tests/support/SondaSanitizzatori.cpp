#include "support/SondaSanitizzatori.h"

#include <climits>
#include <memory>

namespace SondaSanitizzatori {

namespace {
// Kept out of the optimiser's sight so that the faults happen at run time.
volatile int32_t Passo = 1;
} // namespace

bool Attivi() {
#ifdef MONDARO_SANITIZZATORI
    return true;
#else
    return false;
#endif
}

int32_t LeggiOltre() {
    const auto v = std::make_unique<int32_t[]>(4);
    return v[3 + Passo];
}

int32_t SommaOltre() {
    int32_t x = INT32_MAX;
    x += Passo;
    return x;
}

} // namespace SondaSanitizzatori
