// The block writers over a serial line, to the standalone simulated ECU behind
// a relay that can serve an old reply again in place of the ECU's own.
#include <gtest/gtest.h>

#include <memory>

#include "companion/CentralinaSuPty.h"
#include "companion/ClienteCompagno.h"
#include "companion/RelayCorrotto.h"
#include "engine/MDIFrmScritture.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "support/Ripristino.h"

class ScrittureSuLinea : public ClienteCompagno {
protected:
    static constexpr int32_t AttesaEcuMs = 1500;

    // The relay on the line, or nullptr when the line could not be set up.
    RelayCorrotto* ApriLinea() {
        ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
        if (ecu_->Dispositivo().empty()) return nullptr;
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        if (relay_->Dispositivo().empty()) return nullptr;
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" + std::to_string(AttesaEcuMs) +
                                          "\nCOM3=" + relay_->Dispositivo() + "\n");
        ModBlck::AttesaPipe = Attesa;
        if (!ModPipe::AvviaProcessoCom(base.File("bin"))) return nullptr;
        if (Invia(PIPE_OPEN_PORT, std::string(1, '\x03')) != 0 || ModPipe::StatoRisposta != 1) return nullptr;
        return relay_.get();
    }
    void TearDown() override {
        ClienteCompagno::TearDown();
        relay_.reset();
        ecu_.reset();
    }
    // Block 3 value k as the ECU holds it now.
    int32_t ValoreEcu(size_t k) {
        BloccoParametri b = TabellaBlocchi[3];
        EXPECT_EQ(ModBlck::LeggiBloccoEcu(3, b, false), 0);
        return b.Valori[k];
    }

    const SupportoTest::Ripristino ripristino_{ModBlck::AttesaPipe, ModBlck::ModificheBlocco3, ModBlck::TempoBlocco};

private:
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};

// An overlap edit is written, but its read-back and the next edit's read are
// answered with an older block-3 reply. The overlap write fails (its list
// kept) instead of being taken as done, and the next edit (the delay between
// injectors) is built on a read the line is in step for, so the overlap the
// ECU holds is not written back to its old value.
TEST_F(ScrittureSuLinea, RispostaVecchiaNonAnnullaLaScritturaPrecedente) {
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    constexpr size_t Sovrapposizione = 5, Ritardo = 41;
    // The ECU starts with no overlap, and the relay sees that reply.
    ASSERT_TRUE(LeggiBlocco(3));
    TabellaBlocchi[3].Valori[Sovrapposizione] = 0;
    ASSERT_EQ(ScriviBlocco(3, CMD_WRITE_BLK3), 0);
    ASSERT_TRUE(LeggiBlocco(3));
    ASSERT_EQ(TabellaBlocchi[3].Valori[Sovrapposizione], 0);
    const std::string vecchia = TabellaBlocchi[3].UltimaRisposta;

    // The overlap write's own read passes; its read-back and the next read get the old reply.
    relay->RipetiVecchia(0x0E, 1, 2);
    ModBlck::ModificheBlocco3 = {{0x14, static_cast<int32_t>(Sovrapposizione), 0}};
    EXPECT_FALSE(MDIFrm::ScriviBlocco3());
    ASSERT_EQ(ModBlck::ModificheBlocco3.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco3[0].IndiceValore, static_cast<int32_t>(Sovrapposizione));
    EXPECT_EQ(TabellaBlocchi[3].UltimaRisposta, vecchia);

    ModBlck::ModificheBlocco3 = {{150, static_cast<int32_t>(Ritardo), 0}};
    EXPECT_TRUE(MDIFrm::ScriviBlocco3());
    EXPECT_EQ(ValoreEcu(Sovrapposizione), 0x14);
    EXPECT_EQ(ValoreEcu(Ritardo), 150);
    EXPECT_EQ(TabellaBlocchi[3].Valori[Sovrapposizione], 0x14);
    EXPECT_EQ(TabellaBlocchi[3].Valori[Ritardo], 150);
}
