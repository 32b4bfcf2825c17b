// The block writers over a serial line, to the standalone simulated ECU behind
// a relay that can serve an old reply again in place of the ECU's own.
#include <gtest/gtest.h>

#include <memory>

#include "companion/ClienteSuRelay.h"
#include "engine/MDIFrmScritture.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModEmula.h"
#include "support/Ripristino.h"

class ScrittureSuLinea : public ClienteSuRelay {
protected:
    static constexpr int32_t AttesaEcuMs = 1500;

    // The relay on the line, or nullptr when the line could not be set up.
    RelayCorrotto* ApriLinea() {
        ModBlck::AttesaPipe = Attesa;
        return ClienteSuRelay::ApriLinea(AttesaEcuMs);
    }
    // Value k of block n as the ECU holds it now.
    int32_t ValoreEcu(size_t n, size_t k) {
        BloccoParametri b = TabellaBlocchi[n];
        EXPECT_EQ(ModBlck::LeggiBloccoEcu(n, b, false), 0);
        return b.Valori[k];
    }

    const SupportoTest::Ripristino ripristino_{ModBlck::AttesaPipe, ModBlck::ModificheBlocco3, ModBlck::TempoBlocco};

};

// An edit is written (block 3: the overlap), but its read-back and the next
// edit's read are answered with an older reply of the block. The first write
// fails (its list kept) instead of being taken as done, and the next edit
// (block 3: the delay between injectors) is built on a read the line is in
// step for, so the first value the ECU holds is not written back to its old one.
TEST_F(ScrittureSuLinea, RispostaVecchiaNonAnnullaLaScritturaPrecedente) {
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    const SupportoTest::Ripristino ripristino(ModBlck::ModificheBlocco11);
    struct Caso {
        bool (*scrivi)();
        ListaModifiche* lista;
        size_t blocco;
        uint8_t lettura, scrittura;
        size_t primo, secondo;
    } const casi[] = {
        {&MDIFrm::ScriviBlocco3, &ModBlck::ModificheBlocco3, 3, 0x0E, CMD_WRITE_BLK3, 5, 41},
        {&ModEmula::ScriviEmulazione, &ModBlck::ModificheBlocco11, 11, 0x41, CMD_WRITE_BLK11, 65, 66},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.blocco);
        // The ECU starts with 0 in the first value, and the relay sees that reply.
        ASSERT_TRUE(LeggiBlocco(c.blocco));
        TabellaBlocchi[c.blocco].Valori[c.primo] = 0;
        ASSERT_EQ(ScriviBlocco(c.blocco, c.scrittura), 0);
        ASSERT_TRUE(LeggiBlocco(c.blocco));
        ASSERT_EQ(TabellaBlocchi[c.blocco].Valori[c.primo], 0);
        const std::string vecchia = TabellaBlocchi[c.blocco].UltimaRisposta;

        // The first write's own read passes; its read-back and the next read get the old reply.
        relay->RipetiVecchia(c.lettura, 1, 2);
        *c.lista = {{0x14, static_cast<int32_t>(c.primo), 0}};
        EXPECT_FALSE(c.scrivi());
        ASSERT_EQ(c.lista->size(), 1u);
        EXPECT_EQ((*c.lista)[0].IndiceValore, static_cast<int32_t>(c.primo));
        EXPECT_EQ(TabellaBlocchi[c.blocco].UltimaRisposta, vecchia);

        *c.lista = {{150, static_cast<int32_t>(c.secondo), 0}};
        EXPECT_TRUE(c.scrivi());
        EXPECT_EQ(ValoreEcu(c.blocco, c.primo), 0x14);
        EXPECT_EQ(ValoreEcu(c.blocco, c.secondo), 150);
        EXPECT_EQ(TabellaBlocchi[c.blocco].Valori[c.primo], 0x14);
        EXPECT_EQ(TabellaBlocchi[c.blocco].Valori[c.secondo], 150);
    }
}
