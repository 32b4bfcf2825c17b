#include "engine/ModMainRichieste.h"

#include "engine/ModMainOrigineDati.h"
#include "engine/ServiziInterfaccia.h"

#include <utility>

namespace ModMain {

void RichiediOperazione(int32_t codice, bool mostraAttesa) {
    if (RichiestaPendente != 0) return;
    ImpostaRichiesta(codice);
    // Posting 0 leaves the slot empty and the overlay alone.
    if (codice == 0) return;
    if (mostraAttesa) MDIFrm::Interfaccia().FrmUpdate_AvviaTimer();
}

void ImpostaRichiesta(int32_t codice) {
    RichiestaPendente = codice;
    GenerazioneRichiesta = GenerazioneInCorso();
}

bool RichiediSalvataggio(const std::string& percorso, bool conNome) {
    if (RichiestaPendente != 0) return false;
    PercorsoSalvataggio = percorso;
    SalvataggioRichiesto = conNome;
    RichiediOperazione(REQ_SAVE_CONFIG_FILE, true);
    return true;
}

void RichiediConfigurazioneLogger(const std::string& percorso) {
    PercorsoCaricamento = ConfigurazioneLogger = percorso;
    const ContestoDati soloMemoria(GenerazioneSenzaCentralina);
    ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
}

void ConcludiSalvataggio() {
    PercorsoSalvataggio.clear();
    SalvataggioRichiesto = false;
    VoceSalvataggioNonRiuscito = VoceSalvataggioPredefinita;
    if (auto fine = std::exchange(FineSalvataggio, nullptr)) fine();
}

} // namespace ModMain
