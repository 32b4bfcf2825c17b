// Every request of the table that may change the ECU, killed at every point of
// its change (`UccisioneSimulata`): before a frame's record is written, with a
// frame's record written and the frame not sent, with the frame taken by the
// ECU and nothing after it, at each read that checks the frames, before and
// after the commit. The next start must leave the ECU as it was before the
// change (not committed) or as the change left it (committed), in one box
// that says so and names no part the change never wrote, and no record may
// stay.
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

#include "engine/ModMainRichieste.h"
#include "e2e/OgniRiga.h"
#include "e2e/UccisioneSimulata.h"

namespace OgniTramaUccisaProva {

using namespace UccisioneSimulata;

// A request walked, and whether the ECU has its OBD function on before it.
struct Caso {
    int32_t codice;
    bool obdAcceso;
    const char* nome;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class OgniTramaUccisa : public ::testing::TestWithParam<Caso>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia()); }
    void TearDown() override { Ferma(); }
};

TEST_P(OgniTramaUccisa, OgniPuntoLasciaLaCentralinaComePrimaOComeIlCambio) {
    const Caso caso = GetParam();
    const int32_t codice = caso.codice;
    if (caso.obdAcceso) ASSERT_NO_FATAL_FAILURE(AccendiObd());
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine iniziale = Ecu();
    std::vector<Evento> eventi;
    const std::vector<size_t> punti = Punti(u, codice, iniziale, eventi);
    ASSERT_FALSE(eventi.empty()) << "no frame of a change in this staging";
    std::string elenco;
    for (const Evento& e : eventi) elenco += e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]\n";
    SCOPED_TRACE("the points of request " + std::to_string(codice) + ":\n" + elenco);

    for (const size_t n : punti) {
        SCOPED_TRACE("killed " + eventi[n].Nome() + " [" + Forma(eventi[n].registri) + " in " +
                     std::to_string(eventi[n].entrate) + "]");
        ASSERT_NO_FATAL_FAILURE(Riporta(iniziale));
        const Immagine prima = Ecu();
        const Evento e = Uccidi(u, codice, static_cast<int>(n), prima);
        ASSERT_EQ(e.Nome() + Forma(e.registri), eventi[n].Nome() + Forma(eventi[n].registri))
            << "the run took another way";
        const Immagine uccisa = Ecu();
        ASSERT_NO_FATAL_FAILURE(Riavvia(u, e.registri));
        const std::vector<std::string> box = Box();
        const Immagine dopo = Ecu();
        if (std::getenv("MONDARO_MOSTRA_UCCISIONI")) {
            std::cout << "  killed " << e.Nome() << " [" << Forma(e.registri) << "]: " << ::testing::PrintToString(box)
                      << "\n";
            for (const auto& [percorso, testo] : e.registri) std::cout << testo << "\n";
            std::cout << "kill left:\n" << DifferenzeCambio(prima, uccisa) << "restore left:\n" << DifferenzeCambio(prima, dopo);
        }
        EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
        const std::string testa = Testa(CodiceDi(e.registri));
        if (Confermato(e.registri)) {
            EXPECT_EQ(box, std::vector<std::string>{testa + Testo(1074)});
            EXPECT_EQ(DifferenzeCambio(uccisa, dopo), "") << "a committed change undone";
            continue;
        }
        // The OBD function a start switched off stays off; nothing else of it.
        Immagine atteso = ConAzzerate(prima, uccisa);
        const bool obdSpento = (prima.blocchi.at(2).at(2) & 0x04) && !(uccisa.blocchi.at(2).at(2) & 0x04);
        if (obdSpento) {
            atteso.blocchi.at(2) = uccisa.blocchi.at(2);
            atteso.risposte.at(2) = uccisa.risposte.at(2);
        }
        EXPECT_EQ(DifferenzeCambio(atteso, dopo), "") << "not as before the change; the kill had left:\n"
                                                      << DifferenzeCambio(prima, uccisa);
        ASSERT_EQ(box.size(), 1u) << TestiBox();
        EXPECT_EQ(box[0].rfind(testa, 0), 0u) << box[0];
        const auto dice = [&box](int16_t v) { return box[0].find(Testo(v)) != std::string::npos; };
        // Nothing changed since: no part named, nothing left to try again.
        for (const int16_t v : {1075, 1076, 1086}) EXPECT_FALSE(dice(v)) << "entry " << v << " in: " << box[0];
        // The result table's load told only for that load; tables told
        // cleared where a clear reached the ECU, and only there.
        if (codice != REQ_LOAD_RESULT_TABLE) EXPECT_FALSE(dice(1062)) << box[0];
        const bool azzerata = AzzeramentoEntrato(e.registri, e.entrate);
        EXPECT_EQ(dice(1062) || dice(1064), azzerata) << box[0];
        // The OBD function left off is said, and nothing claims the ECU as before.
        if (obdSpento) {
            EXPECT_TRUE(dice(1094)) << box[0];
            EXPECT_FALSE(dice(1098)) << box[0];
            continue;
        }
        // What the kill left tells whether anything of the change was there to
        // put back (the switch press's target is a value the ECU reports
        // itself, which the images leave aside).
        if (codice == REQ_PRESS_SWITCH) continue;
        EXPECT_EQ(dice(1098), !azzerata && DifferenzeCambio(atteso, uccisa).empty()) << box[0];
    }
}

std::vector<Caso> Casi() {
    std::vector<Caso> r;
    for (const OgniRiga::Riga& riga : OgniRiga::Righe)
        if (OgniRiga::DaPercorrere(riga.codice) && riga.codice != REQ_SEND_CUSTOM_FRAME &&
            riga.codice != REQ_SET_LINK_PARAM_0 && riga.codice != REQ_SET_LINK_PARAM_1 &&
            riga.codice != REQ_SET_LINK_PARAM_2)
            r.push_back({riga.codice, false, riga.nome});
    // The OBD start on an ECU whose OBD function is on: switched off first.
    r.push_back({REQ_START_OBD, true, "REQ_START_OBD_ObdAcceso"});
    return r;
}

INSTANTIATE_TEST_SUITE_P(Righe, OgniTramaUccisa, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace OgniTramaUccisaProva
