// With the sanitizers (the sanitizer build, or a unit executable's sanitized
// twin), a memory fault and undefined behaviour each end the process with a
// report, so that no test passes over them.
#include <cstdint>
#include <gtest/gtest.h>

#include "support/SondaSanitizzatori.h"

namespace {

volatile int32_t Esito = 0;

TEST(Sanitizzatori, FermanoGuastiDiMemoriaEComportamentiIndefiniti) {
    if (!SondaSanitizzatori::Attivi()) GTEST_SKIP() << "built without the sanitizers";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Esito = SondaSanitizzatori::LeggiOltre(), "AddressSanitizer: heap-buffer-overflow");
    EXPECT_DEATH(Esito = SondaSanitizzatori::SommaOltre(), "runtime error: signed integer overflow");
}

} // namespace
