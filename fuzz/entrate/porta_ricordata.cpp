// bin/PortCom.ini, the remembered port, on any content.
#include "Entrate.h"
#include "core/ModMainPercorsi.h"
#include "link/ModMainPorte.h"

namespace {

int EntrataPortaRicordata(const uint8_t* dati, size_t lunghezza) {
    ModMain::PercorsoPortCom = Fuzz::ScriviIngresso("bin/PortCom.ini", dati, lunghezza);
    ModMain::LeggiPortaRicordata();
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(porta_ricordata, EntrataPortaRicordata);
