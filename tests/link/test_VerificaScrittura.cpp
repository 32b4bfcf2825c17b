// The one rule for the read that checks frames the ECU took, on scripted
// replies: a reply other than written is asked again, two alike are what the
// ECU holds, two that disagree check nothing; and which values of a block
// the ECU may keep otherwise without telling.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "support/Ripristino.h"

namespace VerificaScritturaProva {

using ModBlck::EsitoCambio;
using ModBlck::EsitoPasso;
using ModBlck::GenereParte;
using ModBlck::Riscontro;
using ModBlck::TramaDelCambio;
using Esito = ModPipe::EsitoTransazione;

struct Risposta {
    Esito esito;
    std::string dati;
};

// What the map chunk's frame overwrote and wrote: its own bytes are 1 and 2.
const std::string Prima = "abcd";
const std::string Scritti = "aXYd";

TEST(VerificaScrittura, DueRisposteUgualiSonoLaCentralina) {
    const Esito persa = Esito::SenzaRisposta;
    const struct {
        const char* nome;
        std::vector<Risposta> risposte;
        Riscontro riscontro;
        std::string letti;
        size_t lette;
        // The change after it: whole, or whole and not checked for `causa`;
        // the part told as not kept.
        EsitoCambio esito;
        EsitoPasso::Causa causa;
        bool nonTenuta;
    } casi[] = {
        {"as written", {{Esito::Fatta, Scritti}}, Riscontro::Conforme, Scritti, 1, EsitoCambio::Scritto,
         EsitoPasso::Fatto, false},
        {"other once, then as written", {{Esito::Fatta, "aXZd"}, {Esito::Fatta, Scritti}}, Riscontro::Conforme, Scritti,
         2, EsitoCambio::Scritto, EsitoPasso::Fatto, false},
        {"other twice alike, in a byte the change wrote", {{Esito::Fatta, "aXZd"}, {Esito::Fatta, "aXZd"}},
         Riscontro::Diverso, "aXZd", 2, EsitoCambio::Scritto, EsitoPasso::Fatto, true},
        {"other twice alike, only where the change wrote nothing", {{Esito::Fatta, "aXYe"}, {Esito::Fatta, "aXYe"}},
         Riscontro::Diverso, "aXYe", 2, EsitoCambio::Scritto, EsitoPasso::Fatto, true},
        {"other twice, unlike", {{Esito::Fatta, "aXZd"}, {Esito::Fatta, "aXWd"}}, Riscontro::NonRiletto, "", 2,
         EsitoCambio::ScrittoNonRiletto, EsitoPasso::Discordi, false},
        {"other, then refused", {{Esito::Fatta, "aXZd"}, {Esito::RifiutataDallaCentralina, ""}}, Riscontro::NonRiletto,
         "", 2, EsitoCambio::ScrittoNonRiletto, EsitoPasso::RifiutatoDallaCentralina, false},
        {"lost once, then as written", {{persa, ""}, {Esito::Fatta, Scritti}}, Riscontro::Conforme, Scritti, 2,
         EsitoCambio::Scritto, EsitoPasso::Fatto, false},
        {"lost on every try", {{persa, ""}, {persa, ""}, {persa, ""}}, Riscontro::NonRiletto, "",
         static_cast<size_t>(ModBlck::TentativiLettura), EsitoCambio::ScrittoNonRiletto, EsitoPasso::SenzaRisposta,
         false},
        {"refused", {{Esito::RifiutataDallaCentralina, ""}}, Riscontro::NonRiletto, "", 1,
         EsitoCambio::ScrittoNonRiletto, EsitoPasso::RifiutatoDallaCentralina, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const TramaDelCambio parte{GenereParte::PezzoMappa, 0, 2, Prima};
        ModBlck::CambioInTrame cambio;
        size_t lette = 0;
        const ModBlck::Verifica v = ModBlck::VerificaParte(
            [&](std::string& letti) {
                const Risposta& r = c.risposte.at(std::min(lette++, c.risposte.size() - 1));
                letti += r.dati;
                return r.esito;
            },
            parte, Scritti);
        EXPECT_EQ(v.riscontro, c.riscontro);
        EXPECT_EQ(v.letti, c.letti);
        EXPECT_EQ(v.esito == Esito::Fatta, c.riscontro != Riscontro::NonRiletto);
        EXPECT_EQ(lette, c.lette);
        EXPECT_EQ(cambio.Esito(), c.esito);
        EXPECT_EQ(cambio.CausaVerifica().Perche(), c.causa);
        EXPECT_EQ(cambio.NonTenute().size(), c.nonTenuta ? 1u : 0u);
        if (c.nonTenuta) EXPECT_TRUE(cambio.NonTenute().front().StessaParte(parte));
        // Nothing is ever written back for what a check read found.
        EXPECT_EQ(cambio.Fase(), ModBlck::FaseCambio::InCorso);
    }
}

// Whether a block read back holds what was written: values, not bytes; any
// value written counts, changed or not, but a value the ECU keeps up itself
// (block 2 value 1, the fuel state it reports) never does.
TEST(VerificaScrittura, BloccoTenutoGuardaOgniValoreScritto) {
    const SupportoTest::Ripristino ripristino(TabellaBlocchi);
    // Block 2 laid out as two bytes and a word: four data bytes.
    TabellaBlocchi.assign(3, BloccoParametri{});
    TabellaBlocchi[2].CodiciTipo = {"UB", "UB", "UW"};
    TabellaBlocchi[2].Offset = {6, 7, 8};
    TabellaBlocchi[2].Scale = {1, 1, 1};
    TabellaBlocchi[2].Valori = {0, 0, 0};
    // The reply frame to its read: 42 01 L 0D status, the data, a check byte.
    auto risposta = [](const std::string& dati) { return std::string("\x42\x01\x07\x0D\x00", 5) + dati + '\0'; };
    const struct {
        const char* nome;
        std::string dati, letti;
        bool tenuto;
    } casi[] = {
        {"as written", std::string("\x01\x02\x13\x04", 4), std::string("\x01\x02\x13\x04", 4), true},
        {"another value where the change wrote nothing", std::string("\x01\x02\x13\x04", 4),
         std::string("\x09\x02\x13\x04", 4), false},
        {"another byte of a word the change wrote", std::string("\x01\x02\x13\x04", 4),
         std::string("\x01\x02\x13\x05", 4), false},
        {"another value the change wrote", std::string("\x05\x02\x03\x04", 4), std::string("\x06\x02\x03\x04", 4),
         false},
        {"the ECU's own value, written and answered otherwise", std::string("\x01\x07\x03\x04", 4),
         std::string("\x01\x08\x03\x04", 4), true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ModBlck::RiletturaTieneIlCambio(2, c.dati, risposta(c.letti)), c.tenuto);
    }
}

} // namespace VerificaScritturaProva
