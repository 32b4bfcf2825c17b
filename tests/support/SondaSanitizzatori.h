#pragma once
// Faults compiled with the test support, so that a test shows the sanitizers
// of its executable catch them: the support is built with the sanitizers
// wherever the libraries under test are (the sanitizer build, and the
// sanitized twins of the unit executables), while the test sources
// themselves may be compiled without.
#include <cstdint>

namespace SondaSanitizzatori {

// True when the test support was built with the sanitizers.
bool Attivi();
// A read one past the end of a heap block.
int32_t LeggiOltre();
// A signed addition that overflows.
int32_t SommaOltre();

} // namespace SondaSanitizzatori
