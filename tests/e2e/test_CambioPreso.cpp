// A change the ECU took, and the switch press's handshake, on the real
// program over a serial line to the standalone simulated ECU behind a relay.
// A change killed once committed is kept whole at the next start, whatever
// its last part holds: a byte of it set back by other means is named, never
// undone; a value the ECU kept of its own (a bound it holds) is named as
// such. Killed before its commit, in the read that checks its last part, it
// is undone but for a part that holds neither image, kept and named. The switch
// press writes block 2 three times, each a frame of its change: cut after the
// first (the program killed, or the ECU refusing the second), its flag goes
// back down.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "e2e/CambioOltreLaFine.h"
#include "e2e/CentralinaTraGliAvvii.h"
#include "e2e/ScritturaTagliata.h"

namespace CambioPreso {

using CambioOltreLaFine::Avvio;
using CambioOltreLaFine::Banco;
using CambioOltreLaFine::Cambio;
using CambioOltreLaFine::DifferenzeScritte;
using ImmagineCentralina::Immagine;
using ModBlck::GenereParte;

const Cambio Adattativa{"MappaAdattativa", "adattativa", std::vector<uint8_t>(5, CMD_WRITE_ADAT), 883, 1050};
const Cambio Assi{
    "Assi", "assi", {CMD_WRITE_VET_RPM, CMD_WRITE_VET_RPM, CMD_WRITE_VET_TINJ, CMD_WRITE_VET_TINJ}, 1057, 1048};
const Cambio Commutazione{"Commutazione", "commutazione", std::vector<uint8_t>(3, CMD_WRITE_BLK2), 1059, 1052};

// Block 2's value 2 bit 0: the switch-command flag the press raises and lowers.
int32_t Bandiera(const Immagine& i) { return i.blocchi.at(2).at(2) & 1; }

// A change whose last part has several bytes of its own, the ECU it is made
// on (the one of other contents for the axes, whose defaults the usual ECU
// already holds), and how the box names that part: the map's or the axes'
// entry, then which part of how many.
struct UltimaParte {
    Cambio cambio;
    ModBlck::TramaDelCambio parte;
    bool gemella;
    int16_t voceNome;
    const char* quale;
};
void PrintTo(const UltimaParte& u, std::ostream* os) { *os << u.cambio.nome; }

class UltimaParteRimessa : public Banco, public ::testing::WithParamInterface<UltimaParte> {};

// Killed once the change's last frame is answered and the change committed
// (its check read lost): the ECU holds the whole change. Then one byte the
// change wrote in its last part set back by other means to what it held
// before, the part's other bytes of the change still as written. The next
// start writes nothing: the change is kept whole, and the box names that
// part once, as changed since.
TEST_P(UltimaParteRimessa, IlCambioConfermatoSiTieneIntero) {
    const UltimaParte& u = GetParam();
    const Cambio& c = u.cambio;
    if (u.gemella) ASSERT_TRUE(relay->CambiaCentralina(gemella->Dispositivo()));
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const uint8_t ultimo = c.comandi.back();
    const auto n = static_cast<int32_t>(std::count(c.comandi.begin(), c.comandi.end(), ultimo));
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(c, ultimo, n, 1, registri, true));

    const std::string vecchia = CentralinaTraGliAvvii::ParteIn(prima, u.parte);
    const std::string scritta = CentralinaTraGliAvvii::ParteIn(CentralinaTraGliAvvii::Leggi(base), u.parte);
    std::vector<size_t> propri;
    for (size_t i = 0; i < scritta.size(); ++i)
        if (scritta[i] != vecchia[i]) propri.push_back(i);
    ASSERT_GE(propri.size(), 2u) << "the change's last part holds fewer than two bytes of its own";
    CentralinaTraGliAvvii::CambiaParte(base, u.parte, [&](std::string& d) { d[propri[0]] = vecchia[propri[0]]; });
    const Immagine rimessa = CentralinaTraGliAvvii::Leggi(base);
    const std::string ora = CentralinaTraGliAvvii::ParteIn(rimessa, u.parte);
    ASSERT_EQ(ora[propri[0]], vecchia[propri[0]]);
    ASSERT_EQ(ora[propri[1]], scritta[propri[1]]);

    std::vector<int32_t> scritte;
    for (const uint8_t k : c.comandi) scritte.push_back(relay->Passate(k));
    const Avvio avvio = Esegui("avvio");
    ASSERT_EQ(avvio.voci.size(), std::size(CambioOltreLaFine::VociScritte)) << avvio.testo;
    const std::string nome = avvio.voci.at(u.voceNome) + ", " + avvio.voci.at(1087) + " " + u.quale;
    EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, c, 1074) + CambiateDopo(avvio, nome)})
        << avvio.testo;
    for (size_t k = 0; k < c.comandi.size(); ++k)
        EXPECT_EQ(relay->Passate(c.comandi[k]), scritte[k]) << "written over a change found whole";
    EXPECT_EQ(DifferenzeScritte(rimessa, CentralinaTraGliAvvii::Leggi(base)), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    TreCambi, UltimaParteRimessa,
    ::testing::Values(UltimaParte{CambioOltreLaFine::Mappa, {GenereParte::PezzoMappa, 0, 4, {}}, false, 882, "5/5"},
                      UltimaParte{Adattativa, {GenereParte::PezzoMappa, 1, 4, {}}, false, 883, "5/5"},
                      UltimaParte{Assi, {GenereParte::MezzoVettore, 1, 1, {}}, true, 1057, "4/4"}),
    [](const ::testing::TestParamInfo<UltimaParte>& i) { return std::string(i.param.cambio.nome); });

// The ECU keeps a bound of its own on table 9's value 115 (the switchover
// temperature's index plus one): written 21, it holds 24.
class TabellaTrattenuta : public Banco, public ::testing::WithParamInterface<int> {
protected:
    TabellaTrattenuta() { scenario = {"Minimo=9,115,24"}; }
};

// The switchover temperature (block 3, then table 9), the ECU keeping its
// bound in table 9, the program killed while it waits for the read that
// checks table 9 (its reply held back), before the commit, or once
// committed, while the box that names the part the ECU kept otherwise (1095)
// stands. Killed before the commit, the next start puts block 3 back and
// keeps table 9, which holds neither what it held nor what was sent, naming
// it. Killed after, it writes nothing, keeps the change whole and names table
// 9 as the ECU's own value, once.
TEST_P(TabellaTrattenuta, IlProssimoAvvioTieneIlCambioSoloSeConfermato) {
    const struct {
        const char* nome;
        std::function<Avvio()> uccidi;
        bool sottoIlBox;
    } casi[] = {
        {"killed during the check read",
         [this] {
             relay->TrattieniDopo(CMD_READ_BLK9, CMD_WRITE_BLK9);
             const Avvio a =
                 Esegui(CambioOltreLaFine::Temperatura.ruolo, "", [this] { return relay->Trattenute() > 0; });
             // The reply held dropped: the line taken up again, the ECU as it is.
             EXPECT_TRUE(relay->CambiaCentralina(ecu->Dispositivo()));
             return a;
         },
         false},
        {"killed while box 1095 stands", [this] { return Esegui(CambioOltreLaFine::Temperatura.ruolo, "lascia"); },
         true},
    };
    const auto& k = casi[GetParam()];
    SCOPED_TRACE(k.nome);
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const Avvio ucciso = k.uccidi();
    ASSERT_TRUE(ucciso.ucciso) << ucciso.testo;
    ASSERT_EQ(Registri().size(), 1u) << ucciso.testo;
    ASSERT_EQ(ucciso.voci.size(), std::size(CambioOltreLaFine::VociScritte)) << ucciso.testo;
    EXPECT_EQ(ucciso.aperte, k.sottoIlBox ? std::vector<std::string>{ucciso.voci.at(1095) + "|" +
                                                                     ucciso.voci.at(1010) + " 9"}
                                          : std::vector<std::string>{})
        << ucciso.testo;
    const Immagine cambiata = CentralinaTraGliAvvii::Leggi(base);
    ASSERT_EQ(cambiata.blocchi.at(9).back(), 24) << "the ECU kept what was written in table 9";

    const int32_t blocco3 = relay->Passate(CMD_WRITE_BLK3), tabella9 = relay->Passate(CMD_WRITE_BLK9);
    const Avvio avvio = Esegui("avvio");
    ASSERT_EQ(avvio.voci.size(), std::size(CambioOltreLaFine::VociScritte)) << avvio.testo;
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK9), tabella9) << "table 9 written over";
    EXPECT_EQ(Registri(), std::vector<std::string>{});
    if (k.sottoIlBox) {
        EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, CambioOltreLaFine::Temperatura, 1074) +
                                                          "||" + avvio.voci.at(1095) + "|" + avvio.voci.at(1010) +
                                                          " 9"})
            << avvio.testo;
        EXPECT_EQ(relay->Passate(CMD_WRITE_BLK3), blocco3) << "written over a change found whole";
        EXPECT_EQ(DifferenzeScritte(cambiata, CentralinaTraGliAvvii::Leggi(base)), "");
        return;
    }
    EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, CambioOltreLaFine::Temperatura, 1075) +
                                                      " " + avvio.voci.at(1079) +
                                                      CambiateDopo(avvio, NomeBlocco(avvio, 9))})
        << avvio.testo;
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK3), blocco3 + 1) << "block 3 written back once";
    Immagine atteso = prima;
    atteso.blocchi.at(9) = cambiata.blocchi.at(9);
    atteso.risposte.at(9) = cambiata.risposte.at(9);
    EXPECT_EQ(DifferenzeScritte(atteso, CentralinaTraGliAvvii::Leggi(base)), "");
}

INSTANTIATE_TEST_SUITE_P(DueUccisioni, TabellaTrattenuta, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "NellaVerifica" : "SottoIlBox");
                         });

class CommutazioneUccisa : public Banco {};

// The switch press killed once its first write (the flag raised) has been
// answered, the ECU silent from there: the next start writes block 2 back
// with the flag down, as it was before the press, and says so.
TEST_F(CommutazioneUccisa, IlProssimoAvvioAbbassaLaBandiera) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    ASSERT_EQ(Bandiera(prima), 0);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Commutazione, CMD_WRITE_BLK2, 1, 1, registri));
    ASSERT_EQ(Bandiera(CentralinaTraGliAvvii::Leggi(base)), 1) << "the flag never went up";

    const int32_t scritte = relay->Passate(CMD_WRITE_BLK2);
    const Avvio avvio = Esegui("avvio");
    ASSERT_EQ(avvio.voci.size(), std::size(CambioOltreLaFine::VociScritte)) << avvio.testo;
    EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, Commutazione, 1052)}) << avvio.testo;
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK2), scritte + 1) << "block 2 written back once";
    const Immagine dopo = CentralinaTraGliAvvii::Leggi(base);
    EXPECT_EQ(Bandiera(dopo), 0);
    // Judged with the blocks laid out as the program reads them: what the ECU
    // keeps up itself (the fuel it reports once its reducer is warm, its
    // counters) is left aside, however long the starts took.
    CentralinaTraGliAvvii::ConSetCom(base, [&] {
        EXPECT_TRUE(ModBlck::RisposteConcordi(2, prima.risposte.at(2), dopo.risposte.at(2)))
            << ImmagineCentralina::Differenze(prima, dopo);
    });
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

class TagliatoSottoIlBox : public Banco {};

// A change a live cut kept (the ECU refusing its second frame and the writing
// back), the program killed while the change's box still stands: its record
// already says the cut kept it, and the next start puts it back under that
// head (1085), not as a change the program's end cut.
TEST_F(TagliatoSottoIlBox, IlProssimoAvvioLoDiceTenutoPrima) {
    const CambioOltreLaFine::Cambio& c = CambioOltreLaFine::Temperatura;
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    ecu->RifiutaScritture(0xFD, 1);
    const Avvio ucciso = Esegui(c.ruolo, "lascia");
    ecu->RifiutaScritture(0);
    ASSERT_TRUE(ucciso.ucciso) << ucciso.testo;
    ASSERT_EQ(ucciso.voci.size(), std::size(CambioOltreLaFine::VociScritte)) << ucciso.testo;
    EXPECT_EQ(ucciso.aperte, std::vector<std::string>{ucciso.voci.at(1066) + " " + ucciso.voci.at(1078)})
        << ucciso.testo;
    ASSERT_EQ(Registri().size(), 1u) << ucciso.testo;
    ASSERT_NO_FATAL_FAILURE(Ripristinato(c, prima, 1085));
}

class CommutazioneRifiutata : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

// The ECU refuses the press's second write (the target), once: the first
// (the flag raised) is written back, the box says the ECU refused part of the
// change and that what was written was put back, and block 2 holds what it
// held before the press.
TEST_F(CommutazioneRifiutata, LaPrimaScritturaTornaIndietro) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    const Immagine prima = SuLinea();
    ASSERT_EQ(Bandiera(prima), 0);
    const int32_t scritte = relay->Passate(CMD_WRITE_BLK2);
    Taglia(2, 1, [] { ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::PremiCommutatore()); });
    EXPECT_EQ(Box(), Voce({1066, 1052}));
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK2), scritte + 3) << "the flag raised, the target refused, the flag put back";
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Bandiera(dopo), 0);
    EXPECT_TRUE(ModBlck::RisposteConcordi(2, prima.risposte.at(2), dopo.risposte.at(2)))
        << ImmagineCentralina::Differenze(prima, dopo);
}

} // namespace CambioPreso
