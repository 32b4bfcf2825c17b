// A change's mark posts through one call: taken off first, the posting run in
// the generation of the input that marked it; a mark not set or dropped by a
// connect posts nothing.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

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

// A staged value exists only under its mark: staged with none (never marked,
// marked with no context, taken off, or dropped by a connect) it is not
// held, and a mark with no value staged posts nothing either.
TEST_F(Marca, ValoreSoloSottoIlSuoSegno) {
    GenerazioneDati = 4;
    struct Caso {
        const char* nome;
        void (*prepara)(ModificaInSospeso<int>&);
    };
    const std::vector<Caso> casi = {
        {"never marked", [](ModificaInSospeso<int>&) {}},
        {"marked with no context",
         [](ModificaInSospeso<int>& m) {
             const ContestoDati nessuno(GenerazioneNessuna);
             m.Segna();
         }},
        {"taken off",
         [](ModificaInSospeso<int>& m) {
             const ContestoDati input(4);
             m.Segna();
             m.Togli();
         }},
        {"dropped by a connect",
         [](ModificaInSospeso<int>& m) {
             const ContestoDati input(3);
             m.Segna();
             EXPECT_NE(MarcaModifica::ScartaDiAltreGenerazioni(), 0u);
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        ModificaInSospeso<int> m;
        caso.prepara(m);
        EXPECT_FALSE(m.Imposta(7));
        EXPECT_EQ(m.Prepara(), nullptr);
        EXPECT_EQ(m.Valore(), nullptr);
        EXPECT_FALSE(m.InSospeso());
        bool eseguita = false;
        EXPECT_FALSE(m.Posta([&](int) { eseguita = true; }));
        EXPECT_FALSE(eseguita);
        EXPECT_FALSE(m.Segnata());
        EXPECT_FALSE(m.Scartata());
    }

    // Marked, nothing staged yet (a move begun): nothing to post, the mark goes.
    ModificaInSospeso<int> iniziata;
    {
        const ContestoDati input(4);
        iniziata.Segna();
    }
    EXPECT_TRUE(iniziata.Segnata());
    EXPECT_FALSE(iniziata.InSospeso());
    bool eseguita = false;
    EXPECT_FALSE(iniziata.Posta([&](int) { eseguita = true; }));
    EXPECT_FALSE(eseguita);
    EXPECT_FALSE(iniziata.Segnata());
}

// A connect that drops the mark drops the value staged under it: not seen,
// not posted, and the next input starts from nothing, not from the cells of
// the other data.
TEST_F(Marca, SegnoScartatoScartaIlValore) {
    GenerazioneDati = 3;
    ModificaInSospeso<std::map<int, int>> celle;
    {
        const ContestoDati input(3);
        celle.Segna();
        (*celle.Prepara())[5] = 50;
    }
    ASSERT_TRUE(celle.InSospeso());
    GenerazioneDati = 4;
    EXPECT_EQ(MarcaModifica::ScartaDiAltreGenerazioni(), 3u);
    EXPECT_TRUE(celle.Scartata());
    EXPECT_FALSE(celle.InSospeso());
    EXPECT_EQ(celle.Valore(), nullptr);

    const ContestoDati input(4);
    celle.Segna();
    ASSERT_NE(celle.Prepara(), nullptr);
    EXPECT_TRUE(celle.Prepara()->empty());
    (*celle.Prepara())[6] = 60;
    std::map<int, int> postate;
    uint32_t generazione = GenerazioneNessuna;
    {
        const ContestoDati nessuno(GenerazioneNessuna);
        EXPECT_TRUE(celle.Posta([&](std::map<int, int> v) {
            postate = std::move(v);
            generazione = GenerazioneInCorso();
        }));
    }
    EXPECT_EQ(postate, (std::map<int, int>{{6, 60}}));
    EXPECT_EQ(generazione, 4u);
}

// Posting hands the value over under its mark's generation and takes both off
// first: the input may stage a new change meanwhile, which stays. Marked again
// by the same change's input, the value staged stays and goes on being filled.
TEST_F(Marca, PostaConsegnaIlValoreSottoIlSegno) {
    GenerazioneDati = 4;
    ModificaInSospeso<std::map<int, int>> celle;
    {
        const ContestoDati input(4);
        celle.Segna();
        (*celle.Prepara())[1] = 10;
        celle.Segna();
        (*celle.Prepara())[2] = 20;
    }
    const ContestoDati nessuno(GenerazioneNessuna);
    ASSERT_NE(celle.Valore(), nullptr);
    EXPECT_EQ(*celle.Valore(), (std::map<int, int>{{1, 10}, {2, 20}}));
    bool vuotaDurante = false;
    EXPECT_TRUE(celle.Posta([&](const std::map<int, int>& v) {
        EXPECT_EQ(v.size(), 2u);
        EXPECT_EQ(GenerazioneInCorso(), 4u);
        vuotaDurante = !celle.InSospeso() && !celle.Segnata();
        const ContestoDati input(4);
        celle.Segna();
        celle.Imposta({{3, 30}});
    }));
    EXPECT_TRUE(vuotaDurante);
    ASSERT_TRUE(celle.InSospeso());
    EXPECT_EQ(*celle.Valore(), (std::map<int, int>{{3, 30}}));
}
