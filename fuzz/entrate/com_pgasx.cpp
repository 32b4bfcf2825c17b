// The "[COM_PGASX]" line of a configuration file on any content: block 9
// reloaded from it, then its axis moved onto a pressure as the calibration
// does after its run.
#include "Entrate.h"
#include "calibration/ModTaratura.h"
#include "calibration/MDIFrmTaratura.h"
#include "core/ModBlckBlocchi.h"

namespace {

// Block 9's layout: 57 pairs of words after the frame's five leading bytes.
BloccoParametri BloccoProva() {
    BloccoParametri b;
    b.Tipo = 9;
    for (int k = 0; k < 114; ++k) {
        b.CodiciTipo.push_back(k % 2 ? "SW" : "UW");
        b.Offset.push_back(6 + 2 * k);
        b.Scale.push_back(0);
        b.Valori.push_back(0);
    }
    return b;
}

int EntrataComPGasX(const uint8_t* dati, size_t lunghezza) {
    static const BloccoParametri prova = BloccoProva();
    // The pressure comes from the input's first two bytes.
    const int32_t pressione = lunghezza >= 2 ? dati[0] | dati[1] << 8 : 800;
    BloccoParametri blocco = prova;
    const std::string percorso = Fuzz::ScriviIngresso("configurazione.qdl", dati, lunghezza);
    if (ModTaratura::LeggiComPGasXDaFile(percorso, blocco))
        ModTaratura::CentraAsseCompensazione(blocco.Valori, pressione);
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(com_pgasx, EntrataComPGasX);
