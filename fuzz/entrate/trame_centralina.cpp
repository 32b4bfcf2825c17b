// The standalone simulated ECU's reader of request frames on its line, on any
// byte stream arriving in pieces: every reply it gives is a whole reply frame.
#include <cstdlib>

#include "CentralinaSimulata.h"
#include "Entrate.h"

namespace {

// Byte 0: the size of the pieces the line delivers (1 to 32); the rest: the
// bytes on the line.
int EntrataTrameCentralina(const uint8_t* dati, size_t lunghezza) {
    if (lunghezza < 1) return 0;
    Simulazione::CentralinaSimulata ecu(MONDARO_SORGENTI "/data/bin/SetCom.ini");
    if (!ecu.Caricata()) std::abort();
    const size_t pezzo = dati[0] % 32 + 1;
    const std::string flusso(reinterpret_cast<const char*>(dati + 1), lunghezza - 1);
    std::string ricevuti;
    for (size_t i = 0; i < flusso.size(); i += pezzo) {
        ricevuti += flusso.substr(i, pezzo);
        for (std::string r; ecu.RispondiRicevuti(ricevuti, r);) {
            if (r.empty()) continue;
            if (r.size() < 6 || static_cast<uint8_t>(r[0]) != 0x42 || static_cast<uint8_t>(r[2]) + 2u != r.size())
                std::abort();
        }
        // Whatever waits is at most one frame's start.
        if (!ricevuti.empty() && (ricevuti[0] != '\x41' || ricevuti.size() > 257)) std::abort();
    }
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(trame_centralina, EntrataTrameCentralina);
