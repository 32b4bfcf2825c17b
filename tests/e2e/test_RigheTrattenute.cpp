// Writing rows the walks with a value the ECU keeps of its own did not reach
// yet, on the real program over the serial line, the relay and the standalone
// simulated ECU (`UccisioneSimulata`): the third map's write (a byte in each
// of its five chunks), the gas-pressure compensation curve (table 9 alone),
// block 3 and 14's settings, and the OBD start (block 12's second lambda PID
// slot). In each part the row writes the ECU keeps a bound: the value before
// the change above it (so that a write back holds), the value sent below it,
// the bound what the ECU holds. Run whole, then killed at every frame's
// acknowledgement and during every check read, then the next start: as
// `UccisoOgniPunto` says, wholly before or wholly after, the box true.
//
// (The axes are left out: their vectors index the breakpoints, so no value
// lies strictly between what a breakpoint's step overwrites and what it
// writes.)
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "core/PaginaMappa.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "e2e/UccisioneSimulata.h"

namespace RigheTrattenuteProva {

using namespace UccisioneSimulata;

// Before the change, the bound the ECU keeps, as sent.
constexpr int32_t Iniziale = 40, Limite = 30, Inviato = 10;

class RigheTrattenute;

struct Caso {
    const char* nome;
    int32_t codice;
    std::vector<std::string> scenario;
    // The parts set above the bound by other means, once the program runs.
    void (*prepara)(RigheTrattenute&);
    // What the pages stage below the bound (after `Esegui`'s one step along).
    void (*ritocco)();
    std::vector<Trattenuta> parti;
    // The entry a restore says the change was put back with.
    int16_t ripristinata;
};
void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.nome;
}

class RigheTrattenute : public ::testing::TestWithParam<Caso>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Avvia(GetParam().scenario));
        ASSERT_NO_FATAL_FAILURE(GetParam().prepara(*this));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        Ritocco = GetParam().ritocco;
    }
    void TearDown() override { Ferma(); }

public:
    // Value `k` of block `n` set to `v` by other means.
    void ValoreBlocco(size_t n, size_t k, int32_t v) {
        std::vector<int32_t> b = Ecu().blocchi.at(n);
        b.at(k) = v;
        ScriviBlocco(n, b);
    }
};

// The second cell of each chunk of a map page.
std::vector<size_t> SecondeCelle() {
    std::vector<size_t> b;
    size_t inizio = 0;
    for (size_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p) b.push_back(inizio + 1);
    return b;
}

// A bound in the third map's second cell of each chunk, those cells above it.
constexpr uint8_t InizialeMappa = 210, LimiteMappa = 200, InviatoMappa = 100;
std::vector<std::string> ScenarioTerzaMappa() {
    std::vector<std::string> s;
    for (const size_t i : SecondeCelle())
        s.push_back("MinimoByte=" + std::to_string(CMD_WRITE_MAPE) + "," + std::to_string(i) + "," +
                    std::to_string(LimiteMappa));
    return s;
}
void PreparaTerzaMappa(RigheTrattenute& t) {
    std::string mappa = ModBlck::ImmagineMappa(t.Ecu().mappe[2]);
    for (const size_t i : SecondeCelle()) mappa[i] = static_cast<char>(InizialeMappa);
    size_t inizio = 0;
    for (uint16_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
        t.ScriviParte({ModBlck::GenereParte::PezzoMappa, 2, p, {}}, mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)));
}
std::vector<Trattenuta> PartiTerzaMappa() {
    std::vector<Trattenuta> parti;
    for (uint16_t p = 0; p < 5; ++p)
        parti.push_back({p + 1, {ModBlck::GenereParte::PezzoMappa, 2, p, {}},
                         [i = static_cast<int>(SecondeCelle()[p])](Immagine& in, const Immagine&) {
                             CellaMappa(in.mappe[2], i) = LimiteMappa;
                         },
                         true});
    return parti;
}

// Value `k` of block `n` kept at `Limite`.
std::function<void(Immagine&, const Immagine&)> Tieni(size_t n, size_t k) {
    return [n, k](Immagine& in, const Immagine&) { in.blocchi.at(n).at(k) = Limite; };
}

std::vector<Caso> Casi() {
    using ModBlck::GenereParte;
    return {
        {"TerzaMappa", REQ_WRITE_MAP2, ScenarioTerzaMappa(), PreparaTerzaMappa,
         [] {
             for (const size_t i : SecondeCelle()) CellaMappa(ModMain::PaginaMappaK(2), static_cast<int>(i)) = InviatoMappa;
         },
         PartiTerzaMappa(), 1050},
        // Table 9's first value: 500 as the ECU starts.
        {"CurvaCompensazione", REQ_WRITE_COMP_TABLES, {"Minimo=9,0," + std::to_string(Limite)},
         [](RigheTrattenute& t) { t.ValoreBlocco(9, 0, Iniziale); },
         [] {
             BloccoParametri b = TabellaBlocchi.at(9);
             b.Valori.at(0) = Inviato;
             ModBlck::FrameComPGasX = ModBlck::TramaDiBlocco(b, CMD_WRITE_BLK9);
             ModBlck::TabellaCompensazioneSel = 2;
         },
         {{1, {GenereParte::Blocco, 9, 0, {}}, Tieni(9, 0), false}}, 1052},
        // Block 3's value 48 and block 14's value 7, each a setting a page stages.
        {"Blocchi3e14", REQ_WRITE_BLK3_BLK14,
         {"Minimo=3,48," + std::to_string(Limite), "Minimo=14,7," + std::to_string(Limite)},
         [](RigheTrattenute& t) {
             t.ValoreBlocco(3, 48, Iniziale);
             t.ValoreBlocco(14, 7, Iniziale);
         },
         [] {
             ModBlck::ModificheBlocco3 = {{Inviato, 48, 0}};
             ModBlck::ModificheBlocco14 = {{Inviato, 7, 0}};
         },
         {{1, {GenereParte::Blocco, 3, 0, {}}, Tieni(3, 48), false},
          {2, {GenereParte::Blocco, 14, 0, {}}, Tieni(14, 7), true}},
         1052},
        // The start writes 6 into block 12's value 19 (the second lambda PID
        // slot), then block 2 with the OBD function on.
        {"PartenzaObd", REQ_START_OBD, {"Minimo=12,19,7"}, [](RigheTrattenute& t) { t.ValoreBlocco(12, 19, 10); }, [] {},
         {{1, {GenereParte::Blocco, 12, 0, {}}, [](Immagine& in, const Immagine&) { in.blocchi.at(12).at(19) = 7; },
           true}},
         1052},
    };
}

TEST_P(RigheTrattenute, OgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    const Caso& c = GetParam();
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine iniziale = Ecu();
    ASSERT_NO_FATAL_FAILURE(Esegui(u, c.codice, -1, iniziale));
    const std::vector<std::string> intero = Box();
    {
        const Immagine dopo = Ecu();
        Immagine tenuta = dopo;
        for (const Trattenuta& t : c.parti) t.tieni(tenuta, iniziale);
        EXPECT_EQ(DifferenzeCambio(tenuta, dopo), "") << "a part holds what was sent";
        // The table's edit copy keeps the staging's step where the row does not write it.
        Immagine memoria = InMemoria();
        memoria.soglie = dopo.soglie;
        EXPECT_EQ(DifferenzeCambio(memoria, dopo), "") << "memory is not the ECU";
        EXPECT_EQ(u.SulDisco(), Registri{});
    }
    // Run whole, one box names the parts the ECU kept otherwise than asked.
    ASSERT_EQ(intero.size(), 1u) << TestiBox();
    ASSERT_EQ(intero[0].rfind(Testo(1095), 0), 0u) << intero[0];
    ASSERT_NO_FATAL_FAILURE(UccisoOgniPunto(u, c.codice, iniziale, c.parti, c.ripristinata, intero[0]));
}

INSTANTIATE_TEST_SUITE_P(Righe, RigheTrattenute, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace RigheTrattenuteProva
