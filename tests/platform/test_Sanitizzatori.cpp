// With the sanitizer build option, a memory fault and undefined behaviour each
// end the process with a report, so that no test passes over them.
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace {

#ifdef MONDARO_SANITIZZATORI
constexpr bool Sanitizzatori = true;
#else
constexpr bool Sanitizzatori = false;
#endif

// Kept out of the optimiser's sight so that the faults happen at run time.
volatile int32_t Passo = 1;
volatile int32_t Esito = 0;

int32_t LeggiOltre() {
    const auto v = std::make_unique<int32_t[]>(4);
    return v[3 + Passo];
}

int32_t SommaOltre() {
    int32_t x = INT32_MAX;
    x += Passo;
    return x;
}

TEST(Sanitizzatori, FermanoGuastiDiMemoriaEComportamentiIndefiniti) {
    if (!Sanitizzatori) GTEST_SKIP() << "built without the sanitizer option";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Esito = LeggiOltre(), "AddressSanitizer: heap-buffer-overflow");
    EXPECT_DEATH(Esito = SommaOltre(), "runtime error: signed integer overflow");
}

} // namespace
