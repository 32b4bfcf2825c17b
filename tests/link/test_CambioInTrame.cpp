// A change in several frames, the parts it does not need an ECU for: a frame
// described as data survives its text form whole, and a line that does not
// describe a part of the ECU as it is laid out is refused; each stack has its
// own change, one made inside another belongs to it, and a record hears of
// the outer one's end only.
#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "platform/PilaSeparata.h"
#include "support/Ripristino.h"

namespace CambioInTrameProva {

using ModBlck::CambioInTrame;
using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;

// Bytes 0, 1, 2... as long as asked.
std::string Byte(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 + 0xF0);
    return s;
}

class DescrizioneTrama : public ::testing::Test {
protected:
    void SetUp() override {
        // Blocks 0-3 with block 3 laid out as two bytes and a word: four data bytes.
        TabellaBlocchi.assign(4, BloccoParametri{});
        TabellaBlocchi[3].CodiciTipo = {"UB", "UB", "UW"};
        TabellaBlocchi[3].Offset = {6, 7, 8};
        TabellaBlocchi[3].Scale = {1, 1, 1};
        TabellaBlocchi[3].Valori = {0, 0, 0};
    }
    SupportoTest::Ripristino ripristino_{TabellaBlocchi};
};

TEST_F(DescrizioneTrama, OgniGenereTornaUgualeDalTesto) {
    const TramaDelCambio trame[] = {
        {GenereParte::Blocco, 3, 0, Byte(4)},
        {GenereParte::Blocco, 3, 0, {}}, // a handshake's block: nothing to write back
        {GenereParte::PezzoMappa, 0, 0, Byte(110)},
        {GenereParte::PezzoMappa, 2, 4, Byte(112)},
        {GenereParte::MezzoVettore, 0, 1, Byte(64)},
        {GenereParte::MezzoVettore, 1, 0, Byte(90)},
        {GenereParte::Soglie, 0, 0, Byte(16)},
        {GenereParte::TabellaRisultato, 0, 0, Byte(120)},
        {GenereParte::Azzeramento, 1, 0, {}},
    };
    for (const TramaDelCambio& t : trame) {
        const std::string testo = ModBlck::TestoDellaTrama(t);
        SCOPED_TRACE(testo);
        EXPECT_EQ(testo.find('\n'), std::string::npos);
        const auto letta = ModBlck::TramaDaTesto(testo);
        ASSERT_TRUE(letta);
        EXPECT_EQ(*letta, t);
        EXPECT_FALSE(ModBlck::TramaDellaParte(t, t.prima).empty() && t.genere != GenereParte::Azzeramento);
    }
    // The fields in any order, as one line of a record may hold them.
    const auto t = ModBlck::TramaDaTesto("prima=00112233 pezzo=0 indice=3 genere=blocco");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->prima, std::string("\x00\x11\x22\x33", 4));
}

// What a record that lost or changed a byte would hold: none of it reaches
// the ECU as a write back.
TEST_F(DescrizioneTrama, UnaRigaCheNonDescriveUnaParteERifiutata) {
    const std::string buona = ModBlck::TestoDellaTrama({GenereParte::PezzoMappa, 1, 3, Byte(110)});
    ASSERT_TRUE(ModBlck::TramaDaTesto(buona));
    const char* righe[] = {
        "",
        "genere=pezzo-mappa indice=1 pezzo=3",                    // no bytes field
        "genere=pezzo indice=1 pezzo=3 prima=",                   // no such kind
        "genere=pezzo-mappa indice=3 pezzo=0 prima=",             // no page 3
        "genere=pezzo-mappa indice=0 pezzo=5 prima=",             // no chunk 5
        "genere=pezzo-mappa indice=0 pezzo=0 prima=0011",         // not a chunk's length
        "genere=mezzo-vettore indice=0 pezzo=0 prima=0G",         // not hex
        "genere=mezzo-vettore indice=0 pezzo=0 prima=001",        // half a byte
        "genere=blocco indice=3 pezzo=0 prima=001122",            // block 3 holds four bytes
        "genere=blocco indice=1 pezzo=0 prima=",                  // block 1 is never written
        "genere=blocco indice=9 pezzo=0 prima=",                  // SetCom.ini has no block 9 here
        "genere=azzeramento indice=1 pezzo=0 prima=00",           // a clear overwrote nothing to keep
        "genere=azzeramento indice=4 pezzo=0 prima=",             // four tables
        "genere=soglie indice=0 pezzo=0 prima= genere=soglie",    // a field twice
        "genere=soglie indice=0 pezzo=0 prima= altro=1",          // a field of no frame
        "genere=soglie indice=-1 pezzo=0 prima=",
        "genere=soglie indice=0 pezzo=0 prima=00 extra",
    };
    for (const char* r : righe) EXPECT_FALSE(ModBlck::TramaDaTesto(r)) << r;
    // Nothing of an invalid description is sent.
    EXPECT_EQ(ModBlck::RiscriviPrima({GenereParte::PezzoMappa, 0, 0, Byte(3)}),
              ModPipe::EsitoTransazione::RifiutataNonInviata);
    EXPECT_EQ(ModBlck::RiscriviPrima({GenereParte::Azzeramento, 0, 0, {}}),
              ModPipe::EsitoTransazione::RifiutataNonInviata);
}

// The record hears of a change's end once, the outer one's, with the request
// it was made for; a change made inside another is the outer one.
TEST(CambioInTrame, IlCambioInternoAppartieneAllEsterno) {
    struct Ascolto : ModBlck::OsservatoreCambio {
        std::vector<int32_t> finiti;
        void CambioFinito(const CambioInTrame& c) override { finiti.push_back(c.Codice()); }
    } ascolto;
    ModBlck::ImpostaOsservatoreCambio(&ascolto);
    {
        CambioInTrame esterno(7);
        {
            CambioInTrame interno(8);
            EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
        }
        EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
        EXPECT_TRUE(ascolto.finiti.empty());
        // A step failed before any frame went out: nothing of it to put back.
        ModBlck::CambioFallito(ModBlck::EsitoPasso::SenzaRisposta);
        EXPECT_EQ(esterno.Esito(), ModBlck::EsitoCambio::NonScritto);
        EXPECT_EQ(esterno.Fase(), ModBlck::FaseCambio::Chiuso);
        EXPECT_TRUE(ModBlck::RiportaIndietroSeFallito());
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    EXPECT_EQ(ascolto.finiti, std::vector<int32_t>{7});
    EXPECT_EQ(CambioInTrame::Attuale(), nullptr);
    EXPECT_FALSE(ModBlck::RiportaIndietroSeFallito());
}

// The link tick's work and the user's events run on two stacks beside each
// other: a change failed on one neither takes the other's frames nor
// refuses them.
TEST(CambioInTrame, OgniPilaHaIlSuo) {
    bool visto = false, altroCambio = true, interrotto = true;
    QTimer::singleShot(0, [&] {
        altroCambio = CambioInTrame::Attuale() != nullptr;
        interrotto = ModBlck::RiportaIndietroSeFallito();
        visto = true;
    });
    Piattaforma::EseguiSuPilaSeparata([&] {
        CambioInTrame cambio;
        ModBlck::CambioFallito(ModBlck::EsitoPasso::RifiutatoDallaCentralina);
        for (int giri = 0; !visto && giri < 1000; ++giri) Piattaforma::CediEventi();
        EXPECT_EQ(CambioInTrame::Attuale(), &cambio);
        EXPECT_TRUE(ModBlck::RiportaIndietroSeFallito());
    });
    ASSERT_TRUE(visto);
    EXPECT_FALSE(altroCambio);
    EXPECT_FALSE(interrotto);
}

} // namespace CambioInTrameProva
