// Every request of the table that may change the ECU, killed at every point of
// its change (`UccisioneSimulata`): before a frame's record is written, with a
// frame's record written and the frame not sent, with the frame taken by the
// ECU and nothing after it, at each read that checks the frames, before and
// after the commit. The next start must leave the ECU as it was before the
// change (not committed) or as the change left it (committed), in one box
// that says so and names no part the change never wrote, and no record may
// stay.
#include <gtest/gtest.h>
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
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

class OgniTramaUccisa : public ::testing::TestWithParam<Caso>, public UccisioneSimulata::Banco {
protected:
    // The reducer held cold: a walk that outlasts its warm-up on a slow
    // machine would run on gas from there (the injector selection by another
    // path), the ECU moving under it by its clock alone.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia({"Contenuto=altro", "Motore=freddo"})); }
    void TearDown() override { Ferma(); }
};

TEST_P(OgniTramaUccisa, OgniPuntoLasciaLaCentralinaComePrimaOComeIlCambio) {
    if (GetParam().obdAcceso) ASSERT_NO_FATAL_FAILURE(AccendiObd());
    OgniPunto(GetParam().codice);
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

// Rows of one frame, two, five, and the OBD start's three (its OBD off among
// them), killed also in the middle of each append to the journal, its last
// line torn: the torn line is taken as never written, and the next start
// leaves the ECU as before the change or as the change left it, told so.
class AccodamentoStrappato : public OgniTramaUccisa {};

TEST_P(AccodamentoStrappato, OgniPuntoLasciaLaCentralinaComePrimaOComeIlCambio) {
    if (GetParam().obdAcceso) ASSERT_NO_FATAL_FAILURE(AccendiObd());
    strappaGiornali = true;
    OgniPunto(GetParam().codice);
}

INSTANTIATE_TEST_SUITE_P(Righe, AccodamentoStrappato,
                         ::testing::Values(Caso{REQ_WRITE_TEMP_TABLE, false, "REQ_WRITE_TEMP_TABLE"},
                                           Caso{REQ_WRITE_SWITCH_TEMP, false, "REQ_WRITE_SWITCH_TEMP"},
                                           Caso{REQ_WRITE_MAP0, false, "REQ_WRITE_MAP0"},
                                           Caso{REQ_START_OBD, true, "REQ_START_OBD_ObdAcceso"}),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace OgniTramaUccisaProva

namespace OgniTramaUccisaProva {

class ErroriCancellati : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia()); }
    void TearDown() override { Ferma(); }
};

// The error list cleared, the program killed once the ECU took the clearing
// and before the commit: the errors are gone and stay gone (a clearing is
// never put back). The next start's box must not say that the ECU holds what
// it held before the change.
TEST_F(ErroriCancellati, LaCancellazioneEntrataNonEDettaAssente) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    ASSERT_NE(prima.blocchi.at(4), std::vector<int32_t>(prima.blocchi.at(4).size(), 0)) << "no error to clear";
    // Its third point: the clearing's frame taken by the ECU (the errors
    // cannot be listed again, so no run whole counts the points first).
    constexpr int DopoLaCancellazione = 2;
    const Evento e = Uccidi(u, REQ_CLEAR_ECU_ERRORS, DopoLaCancellazione, prima);
    ASSERT_EQ(e.Nome(), std::string(NomePunto(Punto::DopoLInvio)) + " 1");
    ASSERT_FALSE(Confermato(e.registri));
    ASSERT_NE(Ecu().blocchi.at(4), prima.blocchi.at(4)) << "the clearing did not reach the ECU";
    ASSERT_NO_FATAL_FAILURE(Riavvia(u, e.registri));
    const std::vector<std::string> box = Box();
    ASSERT_EQ(box.size(), 1u) << TestiBox();
    EXPECT_EQ(box[0].find(Testo(1098)), std::string::npos) << box[0];
}

} // namespace OgniTramaUccisaProva

namespace OgniTramaUccisaProva {

class ObdSottoLaFinestra : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia()); }
    void TearDown() override { Ferma(); }
};

// The OBD start run whole, the program killed while its window says how the
// start ended and waits for the technician to close it: the start's change
// was committed before that wait, so the next start keeps it whole, writes
// nothing and says so.
TEST_F(ObdSottoLaFinestra, IlProssimoAvvioTieneLaPartenza) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    Registri sottoLaFinestra;
    SottoLaFinestraObd = [&] {
        if (sottoLaFinestra.empty()) sottoLaFinestra = u.SulDisco();
    };
    EseguiIntero(u, REQ_START_OBD, prima);
    SottoLaFinestraObd = nullptr;
    EXPECT_EQ(Box(), std::vector<std::string>{}) << "the start failed in this staging";
    ASSERT_FALSE(sottoLaFinestra.empty()) << "no record while the window stood";
    EXPECT_TRUE(Confermato(sottoLaFinestra)) << "the start waited for the technician before its commit";
    const Immagine partita = Ecu();
    ASSERT_NO_FATAL_FAILURE(Riavvia(u, sottoLaFinestra));
    EXPECT_EQ(Box(), std::vector<std::string>{Testa(REQ_START_OBD) + Testo(1074)});
    EXPECT_EQ(DifferenzeCambio(partita, Ecu()), "") << "the start was undone";
    EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
}

} // namespace OgniTramaUccisaProva
