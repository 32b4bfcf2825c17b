// A change killed (`UccisioneSimulata`), then a byte of a part it writes moved
// by other means before the next start: an own byte of the change set back to
// what it held before, an own byte set to a third value, a byte beside the
// change in the same part; in a change committed and in one not; in a part
// the change writes once (the main map's first chunk, two cells of it the
// change's own) and in one it writes three times (the switch press's block
// 2). The next start puts back, of a change not committed, what still holds
// it and keeps what moved since, naming its part; of a committed one it keeps
// everything and names the part; and it writes nothing else.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModMappeDati.h"
#include "e2e/UccisioneSimulata.h"

namespace ByteSpostatoDopoProva {

using namespace UccisioneSimulata;
using ModBlck::GenereParte;

// The main map's cells: two the change writes in its first chunk, one beside them.
constexpr int CellaPropria = 0, AltraPropria = 1, Accanto = 2;
// Block 2's flag byte and a setting beside the switch press (value 9).
constexpr size_t ValoreBandiera = 2, ValoreAccanto = 9;

// The byte moved: an own byte back to what it held before, an own byte to a
// third value, a byte beside; or every own byte of the change's first part
// back to what it held before, once later parts went in.
enum class Mossa { PropriaComePrima, PropriaAltrove, Accanto, PrimaParteComePrima };
struct Caso {
    const char* nome;
    int32_t codice;
    bool confermato;
    Mossa mossa;
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

class ByteSpostatoDopo : public ::testing::TestWithParam<Caso>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Avvia());
        // A second cell of the main map's first chunk the change's own.
        Ritocco = [] { CellaMappa(ModMain::PaginaMappaK(0), AltraPropria) ^= 1; };
    }
    void TearDown() override { Ferma(); }

    // Where the case kills the change: the main map once its first chunk is
    // taken, the switch press once its second write is; or at the first read
    // after the commit.
    static size_t DoveUccidere(const std::vector<Evento>& eventi, const Caso& c) {
        for (size_t n = 0; n < eventi.size(); ++n) {
            const Evento& e = eventi[n];
            const int trama = c.codice == REQ_PRESS_SWITCH ? 2 : c.mossa == Mossa::PrimaParteComePrima ? 3 : 1;
            if (c.confermato ? Confermato(e.registri) : e.punto == Punto::DopoLInvio && e.trama == trama) return n;
        }
        ADD_FAILURE() << "no such point";
        return 0;
    }
};

TEST_P(ByteSpostatoDopo, SiTieneCioCheESpostatoESiNominaLaSuaParte) {
    const Caso& c = GetParam();
    const bool mappa = c.codice == REQ_WRITE_MAP0;
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    std::vector<Evento> eventi;
    Punti(u, c.codice, prima, eventi);
    ASSERT_NO_FATAL_FAILURE(Riporta(prima));
    const Evento e = Uccidi(u, c.codice, static_cast<int>(DoveUccidere(eventi, c)), prima);
    ASSERT_EQ(Confermato(e.registri), c.confermato) << e.Nome();
    const Immagine uccisa = Ecu();

    // The byte moved, on the ECU and in what the next start must leave.
    Immagine atteso = c.confermato ? uccisa : prima;
    ModBlck::TramaDelCambio parte{GenereParte::Blocco, 2, 0, {}};
    if (mappa) {
        parte = {GenereParte::PezzoMappa, 0, 0, {}};
        const int cella = c.mossa == Mossa::Accanto ? Accanto : CellaPropria;
        ASSERT_NE(CellaMappa(prima.mappe[0], CellaPropria), CellaMappa(uccisa.mappe[0], CellaPropria));
        ASSERT_NE(CellaMappa(prima.mappe[0], AltraPropria), CellaMappa(uccisa.mappe[0], AltraPropria));
        ASSERT_EQ(CellaMappa(prima.mappe[0], Accanto), CellaMappa(uccisa.mappe[0], Accanto));
        PaginaMappa spostata = uccisa.mappe[0];
        CellaMappa(spostata, cella) = c.mossa == Mossa::Accanto || c.mossa == Mossa::PropriaAltrove
                                          ? CellaMappa(uccisa.mappe[0], cella) ^ 0x40
                                          : CellaMappa(prima.mappe[0], cella);
        if (c.mossa == Mossa::PrimaParteComePrima)
            CellaMappa(spostata, AltraPropria) = CellaMappa(prima.mappe[0], AltraPropria);
        CellaMappa(atteso.mappe[0], cella) = CellaMappa(spostata, cella);
        ScriviParte(parte, ModBlck::ImmagineMappa(spostata).substr(0, ModBlck::LunghezzaPezzoMappa(0)));
    } else {
        // The flag byte holds the raised flag (bit 0) beside other settings.
        const size_t valore = c.mossa == Mossa::Accanto ? ValoreAccanto : ValoreBandiera;
        std::vector<int32_t> b2 = uccisa.blocchi.at(2);
        if (!c.confermato)
            ASSERT_NE(prima.blocchi.at(2).at(ValoreBandiera), b2.at(ValoreBandiera)) << "the flag is not up";
        b2.at(valore) = c.mossa == Mossa::PropriaComePrima ? prima.blocchi.at(2).at(valore) : b2.at(valore) ^ 0x10;
        atteso.blocchi.at(2).at(valore) = b2.at(valore);
        ScriviBlocco(2, b2);
    }
    const Immagine spostata = Ecu();
    atteso.risposte.at(2) = spostata.risposte.at(2);

    ASSERT_NO_FATAL_FAILURE(Riavvia(u, e.registri));
    const std::vector<std::string> box = Box();
    EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
    const Immagine dopo = Ecu();
    // The switch press's target, a value the images leave aside (the ECU reports it).
    if (!mappa && !c.confermato) EXPECT_EQ(dopo.blocchi.at(2).at(0), prima.blocchi.at(2).at(0)) << "the target left";
    EXPECT_EQ(DifferenzeCambio(atteso, dopo), "") << "what moved since:\n" << DifferenzeCambio(uccisa, spostata);

    const std::string testa = Testa(c.codice);
    const std::string nominata = "\r\n\r\n" + ModMain::ElencoCambiateDopo({parte});
    std::string atteso1;
    if (c.confermato)
        atteso1 = testa + Testo(1074) + nominata;
    else if ((c.mossa == Mossa::PropriaComePrima || c.mossa == Mossa::PrimaParteComePrima) && mappa)
        atteso1 = testa + Testo(1050);
    else if (c.mossa == Mossa::PropriaComePrima)
        atteso1 = testa + Testo(1052);
    else
        atteso1 = testa + Testo(1075) + " " + Testo(1079) + nominata;
    // The switch press: whether a byte of its besides the moved one still
    // held the change depends on what the ECU reported when the kill came;
    // where none did, nothing was written back, and the box says no more.
    if (!mappa && !c.confermato && box == std::vector<std::string>{testa + Testo(1075) + nominata}) return;
    EXPECT_EQ(box, std::vector<std::string>{atteso1});
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ByteSpostatoDopo,
    ::testing::Values(Caso{"MappaPropriaComePrima", REQ_WRITE_MAP0, false, Mossa::PropriaComePrima},
                      Caso{"MappaPropriaAltrove", REQ_WRITE_MAP0, false, Mossa::PropriaAltrove},
                      Caso{"MappaAccanto", REQ_WRITE_MAP0, false, Mossa::Accanto},
                      Caso{"MappaPrimaParteComePrima", REQ_WRITE_MAP0, false, Mossa::PrimaParteComePrima},
                      Caso{"MappaConfermataPropriaComePrima", REQ_WRITE_MAP0, true, Mossa::PropriaComePrima},
                      Caso{"MappaConfermataPropriaAltrove", REQ_WRITE_MAP0, true, Mossa::PropriaAltrove},
                      Caso{"MappaConfermataAccanto", REQ_WRITE_MAP0, true, Mossa::Accanto},
                      Caso{"CommutazionePropriaComePrima", REQ_PRESS_SWITCH, false, Mossa::PropriaComePrima},
                      Caso{"CommutazionePropriaAltrove", REQ_PRESS_SWITCH, false, Mossa::PropriaAltrove},
                      Caso{"CommutazioneAccanto", REQ_PRESS_SWITCH, false, Mossa::Accanto},
                      Caso{"CommutazioneConfermataAccanto", REQ_PRESS_SWITCH, true, Mossa::Accanto}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace ByteSpostatoDopoProva
