// One change in several frames: a frame that fails writes back what the
// frames before it wrote, newest first, reads back each part once, and tells
// what the ECU holds; nothing more of the change goes out meanwhile.
#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckCambioInTrame.h"
#include "platform/PilaSeparata.h"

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
    // The frame whose write back the ECU carries out with its reply lost
    // (0: none), and whether reading back fails.
    int ripristinoSenzaRisposta = 0;
    bool rileggiRotto = false;
};

class CambioInTrameCasi : public ::testing::TestWithParam<Caso> {};

// A small ECU for the mechanism: each frame k writes its own byte; what the
// ECU holds of it (`ecu`), and what memory holds once read back (`memoria`).
struct Ecu {
    std::string ecu, memoria;
    explicit Ecu(int trame) : ecu(static_cast<size_t>(trame + 1), '0'), memoria(ecu) {}
    ModBlck::PrimaDellaTrama Prima(int k) {
        return {"0", [this, k] { return memoria.substr(static_cast<size_t>(k), 1); }};
    }
};

TEST_P(CambioInTrameCasi, RiportaIndietroERilegge) {
    const Caso& c = GetParam();
    std::vector<std::string> giornale;
    Ecu e(c.trame);
    {
        CambioInTrame cambio;
        ASSERT_EQ(CambioInTrame::Attuale(), &cambio);
        for (int k = 1; k <= c.trame; ++k) {
            auto ripristina = [&giornale, &c, &e, k] {
                giornale.push_back("indietro " + std::to_string(k));
                // While writing back, frames still go out.
                EXPECT_FALSE(ModBlck::CambioInterrotto());
                if (k == c.ripristinoRotto) return false;
                e.ecu[static_cast<size_t>(k)] = '0';
                return k != c.ripristinoSenzaRisposta;
            };
            // Frames 1 and 2 write one part, the others one each.
            const std::string parte = k <= 2 ? "a" : "p" + std::to_string(k);
            auto rileggi = [&giornale, &c, &e, parte] {
                giornale.push_back("rileggi " + parte);
                if (c.rileggiRotto) return false;
                e.memoria = e.ecu;
                return true;
            };
            if (k == c.fallisce) {
                // Unanswered, the ECU carried it out; refused, it did not.
                if (c.incerta) e.ecu[static_cast<size_t>(k)] = '1';
                ModBlck::TramaDelCambioFallita(c.incerta, ripristina, parte, rileggi, e.Prima(k));
                break;
            }
            e.ecu[static_cast<size_t>(k)] = '1';
            ModBlck::TramaDelCambioScritta(ripristina, parte, rileggi, e.Prima(k));
        }
        EXPECT_EQ(giornale, c.giornale);
        EXPECT_EQ(cambio.Esito(), c.esito);
        EXPECT_EQ(ModBlck::CambioInterrotto(), c.fallisce != 0);
        // A second failure (a later step of the same request) changes nothing.
        if (c.fallisce != 0) {
            const EsitoCambio esito = cambio.Esito();
            ModBlck::TramaDelCambioFallita();
            EXPECT_EQ(cambio.Esito(), esito);
        }
    }
    EXPECT_EQ(CambioInTrame::Attuale(), nullptr);
    EXPECT_FALSE(ModBlck::CambioInterrotto());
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
             {"indietro 3", "indietro 2", "rileggi a", "rileggi p3"}},
        // What the reading back finds, not the writes back's answers, tells
        // what the ECU holds.
        Caso{"RipristinoSenzaRisposta", 4, 3, false, 0, EsitoCambio::Ripristinato,
             {"indietro 2", "indietro 1", "rileggi a"}, 1},
        Caso{"RipristinoSenzaRispostaPoiFermo", 4, 3, false, 0, EsitoCambio::Misto,
             {"indietro 2", "rileggi a"}, 2},
        Caso{"RiletturaFallita", 4, 3, false, 0, EsitoCambio::NonRiletto,
             {"indietro 2", "indietro 1", "rileggi a"}, 0, true}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// A frame whose write back is not known cannot be put back: the ECU holds part of the change.
TEST(CambioInTrame, TramaSenzaRipristinoLasciaMisto) {
    CambioInTrame cambio;
    ModBlck::TramaDelCambioScritta({}, "a", [] { return true; }, {"0", [] { return std::string("1"); }});
    ModBlck::TramaDelCambioFallita();
    EXPECT_EQ(cambio.Esito(), EsitoCambio::Misto);
}

// A change made inside another belongs to the outer one; with none, the
// writers record nothing.
TEST(CambioInTrame, IlCambioInternoAppartieneAllEsterno) {
    int ripristini = 0;
    ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "fuori", {}, {});
    {
        CambioInTrame esterno;
        ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "a", [] { return true; },
                                       {"", [] { return std::string(); }});
        {
            CambioInTrame interno;
            EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
            ModBlck::TramaDelCambioScritta([&] { return ++ripristini > 0; }, "b", [] { return true; },
                                           {"", [] { return std::string(); }});
        }
        EXPECT_EQ(CambioInTrame::Attuale(), &esterno);
        ModBlck::TramaDelCambioFallita();
        EXPECT_EQ(esterno.Esito(), EsitoCambio::Ripristinato);
    }
    EXPECT_EQ(ripristini, 2);
}

// The change's first frame unanswered, carried out by the ECU: read back
// only while nothing more of the change is asked for (a single write of
// unknown outcome stays as the ECU took it); written back, and read back
// again, once a later frame of it is asked for.
TEST(CambioInTrame, PrimaIncertaRiportataQuandoSegueAltro) {
    for (const bool segue : {false, true}) {
        SCOPED_TRACE(segue ? "a later frame asked for" : "alone");
        std::vector<std::string> giornale;
        Ecu e(1);
        CambioInTrame cambio;
        e.ecu[1] = '1';
        ModBlck::TramaDelCambioFallita(
            true,
            [&] {
                giornale.push_back("indietro 1");
                e.ecu[1] = '0';
                return true;
            },
            "a",
            [&] {
                giornale.push_back("rileggi a");
                e.memoria = e.ecu;
                return true;
            },
            e.Prima(1));
        EXPECT_EQ(cambio.Esito(), EsitoCambio::NonScritto);
        EXPECT_TRUE(cambio.PrimaInSospeso());
        if (segue) EXPECT_TRUE(ModBlck::CambioInterrotto());
        const std::vector<std::string> atteso =
            segue ? std::vector<std::string>{"rileggi a", "indietro 1", "rileggi a"} : std::vector<std::string>{"rileggi a"};
        EXPECT_EQ(giornale, atteso);
        EXPECT_EQ(cambio.Esito(), segue ? EsitoCambio::Ripristinato : EsitoCambio::NonScritto);
        EXPECT_EQ(e.ecu[1], segue ? '0' : '1');
    }
}

// A cleared table is not written back and leaves no part of the change
// behind: the rest put back is told with it.
TEST(CambioInTrame, AzzerataNonContaComeMisto) {
    Ecu e(1);
    CambioInTrame cambio;
    e.ecu[1] = '1';
    ModBlck::TramaDelCambioScritta([&] { return (e.ecu[1] = '0') == '0'; }, "a",
                                   [&] { return !(e.memoria = e.ecu).empty(); }, e.Prima(1));
    ModBlck::TramaDelCambioAzzerata();
    ModBlck::TramaDelCambioFallita();
    EXPECT_EQ(cambio.Esito(), EsitoCambio::RipristinatoTranneAzzerate);
}

// The link tick's work and the user's events run on two stacks beside each
// other: a change failed on one neither takes the other's frames nor
// refuses them.
TEST(CambioInTrame, OgniPilaHaIlSuo) {
    bool visto = false, altroCambio = true, interrotto = true;
    QTimer::singleShot(0, [&] {
        altroCambio = CambioInTrame::Attuale() != nullptr;
        interrotto = ModBlck::CambioInterrotto();
        visto = true;
    });
    Piattaforma::EseguiSuPilaSeparata([&] {
        CambioInTrame cambio;
        ModBlck::TramaDelCambioFallita();
        for (int giri = 0; !visto && giri < 1000; ++giri) Piattaforma::CediEventi();
        EXPECT_EQ(CambioInTrame::Attuale(), &cambio);
        EXPECT_TRUE(ModBlck::CambioInterrotto());
    });
    ASSERT_TRUE(visto);
    EXPECT_FALSE(altroCambio);
    EXPECT_FALSE(interrotto);
}

} // namespace CambioInTrameProva
