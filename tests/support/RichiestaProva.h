#pragma once
// The request waiting in the slot, carried out as the link timer does it:
// the link busy while it runs, connected again afterwards.
#include "engine/MDIFrmRichieste.h"
#include "link/ModMainStatoLinea.h"

namespace SupportoTest {

inline void EseguiRichiestaInAttesa() {
    ModMain::StatoConnessione = STATO_ESECUZIONE;
    MDIFrm::EseguiRichiesta();
    ModMain::StatoConnessione = STATO_CONNESSO;
}

} // namespace SupportoTest
