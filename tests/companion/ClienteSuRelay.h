#pragma once
// A companion client on a real serial line: the standalone simulated ECU on a
// pseudo-terminal behind a relay that can delay, drop or replay replies, the
// companion on the relay as COM3.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/ClienteCompagno.h"
#include "companion/RelayCorrotto.h"
#include "support/AtteseLinea.h"

class ClienteSuRelay : public ClienteCompagno {
protected:
    // The pipe wait for an ECU wait of `attesaMs`, us: 2 s above it, as the
    // program keeps its own above the long ECU wait, so that on a loaded
    // machine only the ECU wait ends an exchange.
    static int32_t AttesaPipePer(int32_t attesaMs) { return (attesaMs + 2000) * 1000; }
    // The line with this ECU wait (0: the line's, `attesaLinea`) and the port
    // opened, the companion's port at `baud`, the ECU playing `scenario`
    // (Key=Value lines); the relay, or nullptr. The pipe wait follows the ECU
    // wait (`AttesaPipePer`). A port that does not answer within the wait is
    // opened again, once, whatever the line measured again shows (a stall of
    // the machine that outlasted the wait may be gone by the time it is
    // measured), with the longer of the two figures' waits; the figure
    // measured again, when longer, is the line's from then on.
    RelayCorrotto* ApriLinea(int32_t attesaMs = 0, int32_t baud = 115200, const std::vector<std::string>& scenario = {}) {
        if (stessaCentralina && ecu_ && relay_ && relay_->Sincronizza()) {
            // Every reply the ECU owes has come to the relay before it goes.
            relay_.reset();
        } else {
            relay_.reset();
            ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"),
                                                     false, scenario);
        }
        if (ecu_->Dispositivo().empty()) return nullptr;
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        if (relay_->Dispositivo().empty()) return nullptr;
        attesaLinea = AtteseLinea::Misura(relay_->Dispositivo(), base);
        if (attesaMs <= 0) attesaMs = attesaLinea;
        attesaPipe = std::max(Attesa, AttesaPipePer(attesaMs));
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=" + std::to_string(baud) + "\nAttesaEcuMs=" + std::to_string(attesaMs) +
                                          "\nCOM3=" + relay_->Dispositivo() + "\n");
        if (!ModPipe::AvviaProcessoCom(base.File("bin"))) return nullptr;
        auto aperta = [this] {
            return Invia(PIPE_OPEN_PORT, std::string(1, '\x03')) == ModPipe::EsitoTransazione::Fatta && ModPipe::StatoRisposta == 1;
        };
        if (primaDiAprire) primaDiAprire(*relay_);
        if (aperta()) return relay_.get();
        const int32_t rimisurata = AtteseLinea::MisuraDiNuovo();
        if (rimisurata > attesaLinea) {
            if (attesaMs == attesaLinea) attesaMs = rimisurata;
            attesaLinea = rimisurata;
        }
        ImpostaAttesaEcu(std::max(attesaMs, attesaLinea));
        const bool riaperta = aperta();
        ImpostaAttesaEcu(attesaMs);
        return riaperta ? relay_.get() : nullptr;
    }
    // The next line opened on the ECU of the line before, its replies all
    // come first (a case's steps run again on a line of their own: a fresh
    // ECU would meet a stall that comes every so many replies at the same
    // step again); a new ECU when there was none, or it does not answer.
    bool stessaCentralina = false;
    // The relay of the line opened last (nullptr: none).
    RelayCorrotto* Relay() { return relay_.get(); }
    // Run on the relay just before the port's first open (a test of that open).
    std::function<void(RelayCorrotto&)> primaDiAprire;
    // The companion's ECU wait; the pipe wait follows it.
    void AttesaEcu(int32_t ms) { ASSERT_TRUE(ImpostaAttesaEcu(ms)); }
    bool ImpostaAttesaEcu(int32_t ms) {
        attesaPipe = std::max(Attesa, AttesaPipePer(ms));
        const std::string d{static_cast<char>(ms & 0xFF), static_cast<char>((ms >> 8) & 0xFF), '\0', '\0'};
        return Invia(PIPE_SET_ECU_WAIT, d) == ModPipe::EsitoTransazione::Fatta;
    }
    // `leggi`, a read whose reply must come on a line through `relay`, made
    // again, at most five times, while the machine held a reply past the
    // companion's exchange for it (RelayCorrotto::Stalli, from the line's
    // round trip measured as the case started): the read's own, or one before
    // it the ECU then answered late. A read that failed with none held fails
    // the case. True when a reply came.
    bool LettoSalvoStalli(RelayCorrotto& relay, const std::function<bool()>& leggi) {
        for (int prova = 0; prova < 5; ++prova) {
            const int32_t stalli = relay.Stalli(Lentezza::StalliDelCaso::GiroMs.load());
            if (leggi()) return true;
            double fine = 0;
            TempoScambioCompagnoMs(&fine);
            relay.FineScambio(fine);
            // Every reply the ECU owes come, one held still included.
            const int32_t venuti = relay.StalliVenuti();
            if (venuti < 0 || venuti == stalli) {
                ADD_FAILURE() << "no reply, and the machine held none past its exchange";
                return false;
            }
        }
        return false;
    }
    // The ECU wait of a reply that must come, measured on the line as it
    // was opened (AtteseLinea::Misura): one the machine meets as it runs.
    int32_t attesaLinea = 0;
    void TearDown() override {
        ClienteCompagno::TearDown();
        relay_.reset();
        ecu_.reset();
    }

private:
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};
