// The checks of an ECU reply a transfer makes before it takes any data (map
// chunks, the threshold table, vector halves, tables, block reads) on any
// reply frame.
#include <cstdlib>

#include "Entrate.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace {

// Byte 0: the request's command; byte 1: the data bytes asked for; the rest:
// the reply frame.
int EntrataRisposteTrasferimenti(const uint8_t* dati, size_t lunghezza) {
    if (lunghezza < 2) return 0;
    const std::string richiesta{'\x41', '\x02', '\x04', static_cast<char>(dati[0]), '\0'};
    const size_t chiesti = dati[1];
    ModPipe::DatiRispostaPipe.assign(reinterpret_cast<const char*>(dati + 2), lunghezza - 2);
    const std::string& r = ModPipe::DatiRispostaPipe;
    for (const size_t quanti : {size_t{0}, size_t{16}, size_t{64}, size_t{90}, size_t{110}, size_t{112}, chiesti}) {
        std::string letti;
        // Data taken only from a reply that holds them and its check byte.
        if (ModBlck::DatiRisposta(quanti, letti) == ModPipe::EsitoTransazione::Fatta &&
            (letti.size() != quanti || r.size() < quanti + 6 || r.compare(5, quanti, letti) != 0))
            std::abort();
    }
    if (ModBlck::RichiestaEseguita() && !ModBlck::TramaRispostaPresente()) std::abort();
    if (ModBlck::RispostaDellaRichiesta(richiesta) &&
        (r.size() < 6 || static_cast<uint8_t>(r[2]) + 2u != r.size() || r[3] != richiesta[3]))
        std::abort();
    ModPipe::DatiRispostaPipe.clear();
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(risposte_trasferimenti, EntrataRisposteTrasferimenti);
