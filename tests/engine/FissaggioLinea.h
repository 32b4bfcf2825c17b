#pragma once
// The connect fixture over a real serial line: the standalone simulated ECU on
// a pseudo-terminal behind a relay that can lose, delay or replay replies, and
// the companion in serial mode on COM0.
#include <memory>

#include "engine/FissaggioConnessione.h"

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"

class FissaggioLinea : public FissaggioConnessione {
protected:
    // Called by a fixture's SetUp after FissaggioConnessione's.
    void AvviaSuLinea() {
        ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
        ASSERT_FALSE(ecu_->Dispositivo().empty());
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        ASSERT_FALSE(relay_->Dispositivo().empty());
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=200\nCOM0=" + relay_->Dispositivo() + "\n");
        ModBlck::AttesaPipe = static_cast<int32_t>(2'000'000 * Accelerazione);
        Avvia();
    }
    void TearDown() override {
        FissaggioConnessione::TearDown();
        relay_.reset();
        ecu_.reset();
    }
    RelayCorrotto& relay() { return *relay_; }

private:
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};
