// One change in several frames: a frame that fails writes back what the
// frames before it wrote, newest first, reads back each part once, and tells
// what the ECU holds; nothing more of the change goes out meanwhile.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckCambioInTrame.h"

namespace CambioInTrameProva {

using ModBlck::CambioInTrame;
using ModBlck::EsitoCambio;

struct Caso {
    const char* nome;
    int trame;          // frames of the change
    int fallisce;       // the frame that fails, 1-based (0: none)
    bool incerta;       // it went unanswered
    int ripristinoRotto; // the frame whose write back fails, 1-based (0: none)
    EsitoCambio esito;
    std::vector<std::string> giornale; // write backs and reads, in order
};

class CambioInTrameCasi : public ::testing::TestWithParam<Caso> {};

TEST_P(CambioInTrameCasi, RiportaIndietroERilegge) {
    const Caso& c = GetParam();
    std::vector<std::string> giornale;
    {
        CambioInTrame cambio;
        ASSERT_EQ(CambioInTrame::Attuale(), &cambio);
        for (int k = 1; k <= c.trame; ++k) {
            auto ripristina = [&giornale, &c, k] {
                giornale.push_back("indietro " + std::to_string(k));
                // While writing back, frames still go out.
                EXPECT_FALSE(ModBlck::CambioInterrotto());
                return k != c.ripristinoRotto;
            };
            // Frames 1 and 2 write one part, the others one each.
            const std::string parte = k <= 2 ? "a" : "p" + std::to_string(k);
            auto rileggi = [&giornale, parte] {
                giornale.push_back("rileggi " + parte);
                return true;
            };
            if (k == c.fallisce) {
                ModBlck::TramaDelCambioFallita(c.incerta, ripristina, parte, rileggi);
                break;
            }
            ModBlck::TramaDelCambioScritta(ripristina, parte, rileggi);
        }
        EXPECT_EQ(ModBlck::CambioInterrotto(), c.fallisce != 0);
        EXPECT_EQ(cambio.Esito(), c.esito);
        // A second failure (a later step of the same request) changes nothing.
        if (c.fallisce != 0) {
            ModBlck::TramaDelCambioFallita();
            EXPECT_EQ(cambio.Esito(), c.esito);
        }
    }
    EXPECT_EQ(CambioInTrame::Attuale(), nullptr);
    EXPECT_FALSE(ModBlck::CambioInterrotto());
    EXPECT_EQ(giornale, c.giornale);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, CambioInTrameCasi,
    ::testing::Values(
        Caso{"TuttoScritto", 3, 0, false, 0, EsitoCambio::Scritto, {}},
        Caso{"PrimaRifiutata", 3, 1, false, 0, EsitoCambio::NonScritto, {}},
        // Alone, a write of unknown outcome is read back, not written back.
        Caso{"PrimaSenzaRisposta", 3, 1, true, 0, EsitoCambio::NonScritto, {"rileggi a"}},
        Caso{"SecondaRifiutata", 4, 2, false, 0, EsitoCambio::Ripristinato, {"indietro 1", "rileggi a"}},
        Caso{"QuartaRifiutata", 4, 4, false, 0, EsitoCambio::Ripristinato,
             {"indietro 3", "indietro 2", "indietro 1", "rileggi a", "rileggi p3"}},
        Caso{"QuartaSenzaRisposta", 4, 4, true, 0, EsitoCambio::Ripristinato,
             {"indietro 4", "indietro 3", "indietro 2", "indietro 1", "rileggi a", "rileggi p3", "rileggi p4"}},
        // The first write back that fails stops the others: the line is not to be trusted.
        Caso{"RipristinoFallitoAMeta", 4, 4, false, 2, EsitoCambio::Misto,
             {"indietro 3", "indietro 2", "rileggi a", "rileggi p3"}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A frame whose write back is not known cannot be put back: the ECU holds part of the change.
TEST(CambioInTrame, TramaSenzaRipristinoLasciaMisto) {
    CambioInTrame cambio;
    ModBlck::TramaDelCambioScritta({}, "a", {});
    ModBlck::TramaDelCambioFallita();
    EXPECT_EQ(cambio.Esito(), EsitoCambio::Misto);
}

// A change made inside another belongs to the outer one; with none, the
// writers record nothing.
TEST(CambioInTrame, IlCambioInternoAppartieneAllEsterno) {
    int ripristini = 0;
    ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "fuori", {});
    {
        CambioInTrame esterno;
        ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "a", {});
        {
            CambioInTrame interno;
            EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
            ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "b", {});
        }
        EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
        ModBlck::TramaDelCambioFallita();
        EXPECT_EQ(esterno.Esito(), EsitoCambio::Ripristinato);
    }
    EXPECT_EQ(ripristini, 2);
}

} // namespace CambioInTrameProva
