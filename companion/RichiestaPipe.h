#pragma once
// One request packet as the companion reads it from its request pipe:
//   len-lo len-hi code h1..h5 payload
// h2 (byte 4) is the program's number of the transaction, given back in byte
// 4 of its reply.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct RichiestaPipe {
    std::string pacchetto; // the whole packet as it came
    uint8_t codice = 0;    // 0 when the packet is too short to carry one
    uint8_t numero = 0;    // byte 4; 0 when the packet is too short to carry one
    std::string dati;      // what follows the eight header bytes
};

// Reads exactly n bytes into the string; false when the input ends first.
using LettoreEsatto = std::function<bool(std::string&, size_t)>;

// The next request packet: its length (a length under 2 means the two length
// bytes alone), then the rest. Nothing when the input ends first.
std::optional<RichiestaPipe> LeggiRichiestaPipe(const LettoreEsatto& leggi);
