// The recognition of the ECU by its identification reply packet, on any
// packet, against the identifier lists of the shipped SetCom.ini: the first
// list on the port's opening reply, then the well-formed-reply check and the
// second list, as the connect procedure walks them.
#include <cstdlib>

#include "Entrate.h"
#include "core/ModBlckSetCom.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace {

int EntrataIdentificazione(const uint8_t* dati, size_t lunghezza) {
    static const bool letto = [] {
        ModBlck::LeggiSetCom(MONDARO_SORGENTI "/data/bin/SetCom.ini");
        ModMain::FirmaHardware[1] = std::string("\x42\x01\x04\x21\x00\x62", 6);
        return !ModBlck::ElencoFirmwareTipo1.empty() || !ModBlck::ElencoFirmwareAltri.empty();
    }();
    if (!letto) std::abort();
    const std::string pacchetto(reinterpret_cast<const char*>(dati), lunghezza);
    bool parziale = false;
    size_t indice = 0;
    if (MDIFrm::RiconosciPrimaLista(pacchetto, parziale, indice) == MDIFrm::EsitoPrimaLista::BootA &&
        indice >= ModBlck::ElencoFirmwareTipo1.size())
        std::abort();
    ModPipe::DatiRispostaPipe = pacchetto.size() > 8 ? pacchetto.substr(8) : std::string();
    if (ModBlck::RispostaDellaRichiesta(std::string("\x41\x02\x03\x21\x61", 5)))
        MDIFrm::RiconosciSecondaLista(pacchetto);
    ModPipe::DatiRispostaPipe.clear();
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(identificazione, EntrataIdentificazione);
