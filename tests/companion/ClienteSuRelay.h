#pragma once
// A companion client on a real serial line: the standalone simulated ECU on a
// pseudo-terminal behind a relay that can delay, drop or replay replies, the
// companion on the relay as COM3.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/ClienteCompagno.h"
#include "companion/RelayCorrotto.h"

class ClienteSuRelay : public ClienteCompagno {
protected:
    // The pipe wait for an ECU wait of `attesaMs`, us: 2 s above it, as the
    // program keeps its own above the long ECU wait, so that on a loaded
    // machine only the ECU wait ends an exchange.
    static int32_t AttesaPipePer(int32_t attesaMs) { return (attesaMs + 2000) * 1000; }
    // The line with this ECU wait and the port opened, the companion's port
    // at `baud`, the ECU playing `scenario` (Key=Value lines); the relay, or
    // nullptr. The pipe wait follows the ECU wait (`AttesaPipePer`).
    RelayCorrotto* ApriLinea(int32_t attesaMs, int32_t baud = 115200, const std::vector<std::string>& scenario = {}) {
        attesaPipe = std::max(Attesa, AttesaPipePer(attesaMs));
        ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 scenario);
        if (ecu_->Dispositivo().empty()) return nullptr;
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        if (relay_->Dispositivo().empty()) return nullptr;
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=" + std::to_string(baud) + "\nAttesaEcuMs=" + std::to_string(attesaMs) +
                                          "\nCOM3=" + relay_->Dispositivo() + "\n");
        if (!ModPipe::AvviaProcessoCom(base.File("bin"))) return nullptr;
        if (Invia(PIPE_OPEN_PORT, std::string(1, '\x03')) != ModPipe::EsitoTransazione::Fatta || ModPipe::StatoRisposta != 1) return nullptr;
        return relay_.get();
    }
    void TearDown() override {
        ClienteCompagno::TearDown();
        relay_.reset();
        ecu_.reset();
    }

private:
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};
