#pragma once
// The request slot as a test found it, put back through its setter when the
// guard goes.
#include <cstdint>

#include "engine/ModMainRichieste.h"

namespace SupportoTest {

class SlotSalvato {
public:
    SlotSalvato() = default;
    ~SlotSalvato() { ModMain::RichiestaPendente.Imposta(codice_, generazione_); }
    SlotSalvato(const SlotSalvato&) = delete;
    SlotSalvato& operator=(const SlotSalvato&) = delete;

private:
    const int32_t codice_ = ModMain::RichiestaPendente.Codice();
    const uint32_t generazione_ = ModMain::RichiestaPendente.Generazione();
};

} // namespace SupportoTest
