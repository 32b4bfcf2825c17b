// The companion's reader of request packets on any byte stream, the pipe
// delivering it in pieces: every packet is the stream's next bytes, as long as
// its length bytes say, and its payload the bytes after its header.
#include <cstdlib>

#include "Entrate.h"
#include "RichiestaPipe.h"

namespace {

int EntrataRichiestePipe(const uint8_t* dati, size_t lunghezza) {
    const std::string flusso(reinterpret_cast<const char*>(dati), lunghezza);
    size_t letti = 0;
    const LettoreEsatto leggi = [&](std::string& out, size_t n) {
        if (flusso.size() - letti < n) return false;
        out = flusso.substr(letti, n);
        letti += n;
        return true;
    };
    for (size_t inizio = 0; const auto r = LeggiRichiestaPipe(leggi); inizio = letti) {
        const size_t dichiarata = static_cast<uint8_t>(flusso[inizio]) | static_cast<uint8_t>(flusso[inizio + 1]) << 8;
        if (r->pacchetto.size() != std::max<size_t>(dichiarata, 2) || flusso.compare(inizio, r->pacchetto.size(), r->pacchetto) != 0)
            std::abort();
        if (r->dati != (r->pacchetto.size() > 8 ? r->pacchetto.substr(8) : std::string())) std::abort();
    }
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(richieste_pipe, EntrataRichiestePipe);
