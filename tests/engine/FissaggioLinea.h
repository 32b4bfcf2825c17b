#pragma once
// The connect fixture over a real serial line: the standalone simulated ECU on
// a pseudo-terminal behind a relay that can lose, delay or replay replies, and
// the companion in serial mode on COM0.
#include <memory>

#include "engine/FissaggioConnessione.h"
#include "link/ModBlckMappe.h"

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
    CentralinaSuPty& ecu() { return *ecu_; }

    // The ECU's threshold table, written over the line: a table of the test's own.
    void ScriviSoglieEcu(TabellaSoglie tabella) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), 0);
        const TabellaSoglie scritta = tabella;
        TabellaSoglie letta{};
        ASSERT_TRUE(ModBlck::ScriviTabellaSoglie(tabella, letta));
        ASSERT_EQ(letta, scritta);
    }
    // The ECU's breakpoint vectors, written over the line.
    void ScriviVettoriEcu(ModBlck::VettoreGiri giri, ModBlck::VettoreTempi tempi) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), 0);
        ASSERT_EQ(ModBlck::LeggiScriviVettori(giri, tempi, -1), 0);
    }
    // A connect from memory as it stands, the page `scheda` shown.
    void ConnettiSuPagina(int32_t scheda) {
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::PaginaCorrente = scheda;
        Piattaforma::Copione::Azzera();
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }

private:
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};
