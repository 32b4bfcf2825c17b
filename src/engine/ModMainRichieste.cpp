/*
 * Fills the one-request slot and stages what a save or logger load needs first. Each post passes
 * through `ImpostaRichiesta`, which stamps the code with the current data generation. A save's
 * staged values last until `ConcludiSalvataggio` resets them.
 */
#include "engine/ModMainRichieste.h"

#include "engine/AvvisoSlot.h"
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

void ImpostaRichiesta(int32_t codice) { RichiestaPendente.Imposta(codice, GenerazioneInCorso()); }

void SlotRichiesta::Imposta(int32_t codice, uint32_t generazione) {
    // Taken before `codice_` is overwritten; emptying an empty slot tells nobody.
    const bool svuotato = codice == 0 && codice_ != 0;
    codice_ = codice;
    generazione_ = codice == 0 ? GenerazioneNessuna : generazione;
    // The counter survives emptying: fillings 1, then 0, then 2.
    occupazione_ = codice == 0 ? 0 : ++ultimaOccupazione_;
    if (svuotato) AvvisoSlot::Svuotato_();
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
    // Must precede the post, which takes its generation from the context in force.
    const ContestoDati soloMemoria(GenerazioneSenzaCentralina);
    ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
}

void ConcludiSalvataggio() {
    PercorsoSalvataggio.clear();
    SalvataggioRichiesto = false;
    VoceSalvataggioNonRiuscito = VoceSalvataggioPredefinita;
    // Detached before the call and run last, so a callback can stage another save without losing
    // it.
    if (auto fine = std::exchange(FineSalvataggio, nullptr)) fine();
}

} // namespace ModMain
