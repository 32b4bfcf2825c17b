/*
 * Cuts packets from the input by their length prefix, so each call must start at a packet's first
 * byte.
 */
#include "RichiestaPipe.h"

std::optional<RichiestaPipe> LeggiRichiestaPipe(const LettoreEsatto& leggi) {
    std::string testa;
    if (!leggi(testa, 2) || testa.size() != 2) return std::nullopt;
    // Low byte first, these two bytes included: 0A 00 gives 10, so 8 more are read.
    const size_t lunghezza = static_cast<uint8_t>(testa[0]) + 256u * static_cast<uint8_t>(testa[1]);
    std::string resto;
    if (lunghezza > 2 && (!leggi(resto, lunghezza - 2) || resto.size() != lunghezza - 2)) return std::nullopt;
    RichiestaPipe r;
    r.pacchetto = testa + resto;
    r.codice = r.pacchetto.size() >= 3 ? static_cast<uint8_t>(r.pacchetto[2]) : 0;
    r.numero = r.pacchetto.size() >= 5 ? static_cast<uint8_t>(r.pacchetto[4]) : 0;
    // The size test matters: substr(8) throws on a packet under eight bytes.
    r.dati = r.pacchetto.size() > 8 ? r.pacchetto.substr(8) : std::string();
    return r;
}
