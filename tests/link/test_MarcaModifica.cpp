// A change's mark posts through one call: taken off first, the posting run in
// the generation of the input that marked it; a mark not set or dropped by a
// connect posts nothing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "link/ModMainGenerazioneDati.h"

namespace {

using namespace ModMain;

class Marca : public ::testing::Test {
protected:
    void TearDown() override { AzzeraGenerazione(); }
};

} // namespace

TEST_F(Marca, PostaSottoLaGenerazioneDelSegnoETogliePrima) {
    GenerazioneDati = 4;
    MarcaModifica marca;
    {
        const ContestoDati input(4);
        marca.Segna();
    }
    uint32_t durante = GenerazioneNessuna;
    bool segnataDurante = true;
    {
        // The poster runs with no context of its own (a timer, the display tick).
        const ContestoDati nessuno(GenerazioneNessuna);
        EXPECT_TRUE(marca.Posta([&] {
            durante = GenerazioneInCorso();
            segnataDurante = marca.Segnata();
            // The input marks it again while the posting waits: that mark stays.
            const ContestoDati input(4);
            marca.Segna();
        }));
        EXPECT_EQ(GenerazioneContesto, GenerazioneNessuna);
    }
    EXPECT_EQ(durante, 4u);
    EXPECT_FALSE(segnataDurante) << "a connect while posting would refuse a change already on its way";
    EXPECT_TRUE(marca.Segnata());

    // A throw leaves neither the mark nor the context behind.
    const ContestoDati nessuno(GenerazioneNessuna);
    EXPECT_THROW(marca.Posta([] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_FALSE(marca.Segnata());
    EXPECT_EQ(GenerazioneContesto, GenerazioneNessuna);
}

TEST_F(Marca, SenzaSegnoOScartataNonPostaNulla) {
    GenerazioneDati = 4;
    MarcaModifica mai, scartata;
    {
        const ContestoDati input(3);
        scartata.Segna();
    }
    EXPECT_NE(MarcaModifica::ScartaDiAltreGenerazioni(), 0u);
    ASSERT_TRUE(scartata.Scartata());
    for (MarcaModifica* m : {&mai, &scartata}) {
        bool eseguita = false;
        EXPECT_FALSE(m->Posta([&] { eseguita = true; }));
        EXPECT_FALSE(eseguita);
        EXPECT_FALSE(m->Segnata());
        EXPECT_FALSE(m->Scartata());
    }
}

TEST_F(Marca, ProseguiTieneIlSegno) {
    GenerazioneDati = 4;
    MarcaModifica marca;
    const ContestoDati nessuno(GenerazioneNessuna);
    EXPECT_EQ(marca.Prosegui([] { return GenerazioneInCorso(); }), GenerazioneNessuna);
    {
        const ContestoDati input(4);
        marca.Segna();
    }
    for (int passo = 0; passo < 2; ++passo) EXPECT_EQ(marca.Prosegui([] { return GenerazioneInCorso(); }), 4u);
    EXPECT_TRUE(marca.Segnata());
    EXPECT_EQ(GenerazioneContesto, GenerazioneNessuna);
}
