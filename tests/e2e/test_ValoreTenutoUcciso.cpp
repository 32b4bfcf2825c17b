// The read that checks table 9, the last part of a change (the compensation
// tables' change with table 9 alone), answered twice alike with other data
// than the ECU holds, killed at every point of it (`UccisioneSimulata`):
// before, during and after that read and while the box that names it stands.
// The next start must leave the ECU as before the change (not committed) or as
// the change left it (committed); a committed change's box may name table 9,
// which the ECU keeps otherwise than the record may say.
//
// (A bound the ECU keeps in a part, cut before the read that checks it, reads
// as neither image: the program cannot tell it from a change made since by
// other means, and keeps it, named. test_CambioPreso covers the bound from the
// check read on.)
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "e2e/UccisioneSimulata.h"

namespace ValoreTenutoUccisoProva {

using namespace UccisioneSimulata;

struct Caso {
    const char* nome;
    bool minimo;   // the ECU's bound on table 9's first value
    bool alterata; // the check read of table 9 answered twice with its first value other than held
    bool soloTabella9;
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

class ValoreTenutoUcciso : public ::testing::TestWithParam<Caso>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        const Caso& c = GetParam();
        ASSERT_NO_FATAL_FAILURE(
            Avvia(c.minimo ? std::vector<std::string>{"Minimo=9,0,498"} : std::vector<std::string>{}));
        // Table 9 as the page prepares it: its first value (500 as the ECU
        // starts) one step along, or below the ECU's bound.
        Ritocco = [c] {
            BloccoParametri b = TabellaBlocchi.at(9);
            b.Valori.at(0) = c.minimo ? 495 : b.Valori.at(0) ^ 1;
            ModBlck::FrameComPGasX = ModBlck::TramaDiBlocco(b, CMD_WRITE_BLK9);
            if (c.soloTabella9) ModBlck::TabellaCompensazioneSel = 2;
        };
        if (c.alterata)
            PrimaDellaRichiesta = [this] {
                // The low byte of value 0 of the reply's data (its offset counts from the frame's first byte).
                const auto byte = static_cast<size_t>(TabellaBlocchi.at(9).Offset.at(0) - 6);
                relay->AlteraDopo(CMD_READ_BLK9, CMD_WRITE_BLK9, 0, byte, {0x02, 0x02});
            };
        // A check read the kill came before alters nothing after.
        DopoLaRichiesta = [this] { relay->AlteraDopo(0, 0, 0, 0, {}); };
    }
    void TearDown() override { Ferma(); }
};

TEST_P(ValoreTenutoUcciso, OgniPuntoLasciaLaCentralinaComePrimaOComeIlCambio) {
    // The change whole names table 9, which the ECU keeps otherwise than asked.
    BoxDellaRiga = {Testo(1095) + "\r\n" + Testo(1010) + " 9"};
    // Found whole, table 9 holds what was written, not what the check read
    // believed: named once, as changed since.
    OgniPunto(REQ_WRITE_COMP_TABLES, ModMain::ElencoCambiateDopo({{ModBlck::GenereParte::Blocco, 9, 0, {}}}));
}

INSTANTIATE_TEST_SUITE_P(Casi, ValoreTenutoUcciso,
                         ::testing::Values(Caso{"RiletturaAlterataInFondo", false, true, true}),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace ValoreTenutoUccisoProva
