// The program's reader of bin/VirUzo.ini on any content: the port list it
// builds with no serial device present.
#include <cstdlib>

#include "Entrate.h"
#include "core/ModMainPercorsi.h"
#include "link/DevLister.h"
#include "link/ModMainPorte.h"
#include "platform/Dialoghi.h"

namespace {

int EntrataPorteViruzo(const uint8_t* dati, size_t lunghezza) {
    Piattaforma::Copione::Attiva(true); // the record emptied too
    ModMain::PercorsoBase = Fuzz::CartellaLavoro();
    DevLister::RadiceSysfs = Fuzz::CartellaLavoro() + "/Tune";
    Fuzz::ScriviIngresso("bin/VirUzo.ini", dati, lunghezza);
    ModMain::ElencaPorteCom(nullptr);
    // Every entry's number travels as one byte.
    for (const RecordPorta& r : ModMain::ListaPorte)
        if (r.NumeroCom < 0 || r.NumeroCom > 255) std::abort();
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(porte_viruzo, EntrataPorteViruzo);
