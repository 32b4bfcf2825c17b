#pragma once
// How much slower this build runs than the plain build (MONDARO_LENTEZZA,
// set once in CMakeLists.txt, where the tests' shards and bound scale by it
// too). A test's wait on another process (the companion's start and
// replies, the program's own start, a search that downloads an ECU) and a
// bound on how long such a thing takes are set for the plain build on a
// loaded 2-core machine and scaled by it: the sanitizers' build runs every
// process, the companion and the simulated ECU included, two to three times
// slower. The sanitized twins of the unit executables share the plain
// build's test objects and factor: their companion is the plain one.
#include <cstdint>

namespace Lentezza {

inline constexpr int32_t Fattore = MONDARO_LENTEZZA;

} // namespace Lentezza
