#pragma once
// The waits of a test whose ECU answers over a serial line. The standalone
// simulated ECU is a process of its own (behind a relay, a thread of the
// test), answering in real time: on a loaded machine a reply may take several
// times the shipped ECU wait (150 ms). The program's ECU wait is set to one a
// loaded 2-core machine meets, and every other wait is derived from it as the
// program derives its own: the long wait, the companion's (until the program
// sends its wait) and the pipe wait around both. So the only replies missing
// are those a test takes away, each of which costs the wait.
#include <cstdint>

#include "core/ModBlckSetCom.h"
#include "link/ModBlckTransazioni.h"

namespace AtteseLinea {

// The ECU wait and the long wait's multiplier on a line: the calibration's
// line fixture's, which holds with the relay, the simulated ECU and the
// companion each a process or thread of their own on a loaded 2-core machine.
inline constexpr int32_t EcuMs = 1000;
inline constexpr int32_t Moltiplicatore = 3;

// Sets the program's ECU waits to `ecuMs` (long: x `Moltiplicatore`) and its
// pipe wait 2 s above the long one; returns the ECU wait (ms) the companion
// keeps until the program sends its own, for `AttesaEcuMs=` in VirUzo.ini.
inline int64_t Imposta(int32_t ecuMs = EcuMs) {
    ModBlck::AttesaGlobale = ecuMs * 1000;
    ModBlck::MoltiplicatoreAttesa = Moltiplicatore;
    ModBlck::AttesaPipe = static_cast<int32_t>((ModBlck::AttesaEcuMs(true) + 2000) * 1000);
    return ModBlck::AttesaEcuMs(false);
}

} // namespace AtteseLinea
