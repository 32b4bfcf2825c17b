// bin/CodiciOp.dat, the operator access-code table, on any content.
#include "Entrate.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainPercorsi.h"

namespace {

int EntrataCodiciOperatore(const uint8_t* dati, size_t lunghezza) {
    ModMain::PercorsoBase = Fuzz::CartellaLavoro();
    Fuzz::ScriviIngresso("bin/CodiciOp.dat", dati, lunghezza);
    ModMain::CaricaDatiCustom();
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(codici_operatore, EntrataCodiciOperatore);
