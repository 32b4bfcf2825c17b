// The switchover temperature (block 3, then table 9, whose last value is the
// temperature + 1) on an ECU that keeps that temperature at 23 at least (a
// bound of its own), the real program over the serial line, the relay and the
// standalone simulated ECU (`UccisioneSimulata`). Sent as 20, block 3 holds
// 23: the read that checks block 3 runs right after it, so table 9 goes out
// with 24, and the box names block 3 as kept otherwise than asked. Killed at
// every point of that change: undone whole, block 3 included, from the point
// its check read believed the 23 (the record says so); committed, kept whole
// and block 3 named again.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTramaDelCambio.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/UccisioneSimulata.h"

namespace TemperaturaTrattenutaProva {

using namespace UccisioneSimulata;

// Block 3's value 2, the switchover temperature: before the change (above
// the ECU's bound, so that a write back of it holds), as sent, as the ECU keeps it.
constexpr int32_t Iniziale = 25, Inviata = 20, Tenuta = 23;

class TemperaturaTrattenuta : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Avvia({"Minimo=3,2," + std::to_string(Tenuta)}));
        std::vector<int32_t> b3 = Ecu().blocchi.at(3);
        b3.at(2) = Iniziale;
        ScriviBlocco(3, b3);
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        // The temperature chosen, as the switchover page stages it: on, and its value.
        Ritocco = [] { ModBlck::ModificheBlocco3 = {{0x04, 33, 0x04}, {Inviata, 2, 0}}; };
        BoxDellaRiga = {Testo(1095) + "\r\n" + Testo(1010) + " 3"};
    }
    void TearDown() override { Ferma(); }

    static constexpr int32_t Codice = REQ_WRITE_SWITCH_TEMP;
};

// Run whole: block 3 holds 23, table 9 went out with 24 (the ECU keeps no
// bound there, so it holds what was sent), memory holds what the ECU holds,
// one box names block 3, no record stays.
TEST_F(TemperaturaTrattenuta, LaTabellaSegueLaTemperaturaTenuta) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    ASSERT_EQ(prima.blocchi.at(3).at(2), Iniziale);
    ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, prima));
    EXPECT_EQ(Box(), BoxDellaRiga);
    const Immagine dopo = Ecu();
    EXPECT_EQ(dopo.blocchi.at(3).at(2), Tenuta);
    EXPECT_EQ(dopo.blocchi.at(9).back(), Tenuta + 1);
    EXPECT_EQ(TabellaBlocchi.at(3).Valori, dopo.blocchi.at(3));
    EXPECT_EQ(TabellaBlocchi.at(9).Valori, dopo.blocchi.at(9));
    EXPECT_EQ(u.SulDisco(), Registri{});
}

// Killed at each point of the change that leaves a record, the ECU brought
// back to what it held first before each, then the next start. Committed:
// kept whole, 1074 and block 3 named as kept otherwise (1095). Otherwise
// undone whole, block 3 included once its check read has believed the 23,
// in one box that names nothing as changed since. Killed with block 3 in and
// its check read not yet agreed (right after its acknowledgement, or during
// that read), the record still holds the 20 sent while block 3 holds 23,
// neither image: by design that value is kept and block 3 named as changed
// since (1075, 1086), what else of the change it holds put back (1079), the
// rest of the ECU as before.
TEST_F(TemperaturaTrattenuta, OgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine iniziale = Ecu();
    ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, iniziale));
    ASSERT_EQ(Box(), BoxDellaRiga);
    const std::vector<Evento> eventi = u.Eventi();
    std::string elenco;
    for (const Evento& e : eventi)
        elenco += e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]\n";
    SCOPED_TRACE("the points:\n" + elenco);
    const auto trovato = [&](Punto p, int trama) {
        return std::any_of(eventi.begin(), eventi.end(),
                           [&](const Evento& e) { return e.punto == p && e.trama == trama; });
    };
    ASSERT_TRUE(trovato(Punto::Lettura, 1) && trovato(Punto::DopoLInvio, 2) && trovato(Punto::Lettura, 2) &&
                trovato(Punto::PrimaDellaConferma, 2) && trovato(Punto::AllaFine, 2));

    // Block 3, its check read not yet agreed: the 23 it keeps stays.
    const std::vector<Trattenuta> parti = {
        {1, {ModBlck::GenereParte::Blocco, 3, 0, {}},
         [](Immagine& in, const Immagine& da) {
             EXPECT_EQ(da.blocchi.at(3).at(2), Tenuta);
             in.blocchi.at(3).at(2) = Tenuta;
         },
         true}};
    ASSERT_NO_FATAL_FAILURE(UccisoOgniPunto(u, Codice, iniziale, parti, 1052, BoxDellaRiga[0]));
}

// The ECU keeps a bound of its own in both parts: the temperature at 23 and
// table 9's last value at 30 (sent as 24). Run whole, the box names both
// blocks. Killed at every point: committed, kept whole, both named again;
// otherwise undone whole, but for a part acknowledged whose check read had
// not yet agreed (its record still holds what was sent, the ECU its own
// value): that value kept and its part named, the rest put back.
class AmbeTrattenute : public TemperaturaTrattenuta {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Avvia({"Minimo=3,2," + std::to_string(Tenuta), "Minimo=9,115,30"}));
        const Immagine ecu = Ecu();
        std::vector<int32_t> b3 = ecu.blocchi.at(3), b9 = ecu.blocchi.at(9);
        b3.at(2) = Iniziale;
        ScriviBlocco(3, b3);
        // Above the bound, so that a write back of it holds.
        b9.at(115) = 40;
        ScriviBlocco(9, b9);
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        Ritocco = [] { ModBlck::ModificheBlocco3 = {{0x04, 33, 0x04}, {Inviata, 2, 0}}; };
        BoxDellaRiga = {Testo(1095) + "\r\n" + Testo(1010) + " 3\r\n" + Testo(1010) + " 9"};
    }
};

TEST_F(AmbeTrattenute, OgniPuntoUccisoLasciaLaCentralinaComePrimaOComeIlCambio) {
    Uccisore u(base.File("Tune"), *ecuB);
    const Immagine iniziale = Ecu();
    ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, iniziale));
    ASSERT_EQ(Box(), BoxDellaRiga);
    {
        const Immagine intero = Ecu();
        ASSERT_EQ(intero.blocchi.at(3).at(2), Tenuta);
        ASSERT_EQ(intero.blocchi.at(9).at(115), 30);
        EXPECT_EQ(TabellaBlocchi.at(9).Valori, intero.blocchi.at(9));
    }
    // A part acknowledged, its check read not yet agreed: the value the ECU
    // kept stays, the part's other bytes of the change put back.
    const auto tieni = [](size_t blocco, size_t valore) {
        return [blocco, valore](Immagine& in, const Immagine& da) {
            in.blocchi.at(blocco).at(valore) = da.blocchi.at(blocco).at(valore);
        };
    };
    const std::vector<Trattenuta> parti = {{1, {ModBlck::GenereParte::Blocco, 3, 0, {}}, tieni(3, 2), true},
                                           {2, {ModBlck::GenereParte::Blocco, 9, 0, {}}, tieni(9, 115), true}};
    ASSERT_NO_FATAL_FAILURE(UccisoOgniPunto(u, Codice, iniziale, parti, 1052, BoxDellaRiga[0]));
}

} // namespace TemperaturaTrattenutaProva

namespace TemperaturaTrattenutaProva {

// Killed between block 3's two check reads: the first reply showed the 23
// the ECU keeps, the second not yet asked for. What a reply showed is in the
// record before the second read goes out, so the next start takes the 23 for
// the change's and undoes the change whole: block 3 as before, one box that
// names nothing as changed since.
TEST_F(TemperaturaTrattenuta, UccisoTraLeDueLettureDiVerificaLoRiportaIndietroIntero) {
    class TraLeDueLetture : public Uccisore {
    public:
        TraLeDueLetture(std::string cartella, CentralinaSuPty& ecu) : Uccisore(cartella, ecu), ecu_(ecu) {}
        bool Vista(const ModBlck::CambioInTrame& c, size_t k, const std::string& v) override {
            const bool entrata = Uccisore::Vista(c, k, v);
            if (!registri.empty()) return entrata;
            // The kill: the disk as it stands, nothing more written to the ECU.
            registri = SulDisco();
            ecu_.RifiutaScritture(0xFD);
            return entrata;
        }
        Registri registri;

    private:
        CentralinaSuPty& ecu_;
    };
    TraLeDueLetture u(base.File("Tune"), *ecuB);
    const Immagine prima = Ecu();
    ASSERT_EQ(prima.blocchi.at(3).at(2), Iniziale);
    ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, prima));
    ASSERT_FALSE(u.registri.empty()) << "no reply showed the kept value";
    ASSERT_EQ(Ecu().blocchi.at(3).at(2), Tenuta);
    ASSERT_NO_FATAL_FAILURE(Riavvia(u, u.registri));
    EXPECT_EQ(Box(), std::vector<std::string>{Testa(Codice) + Testo(1052)});
    EXPECT_EQ(DifferenzeCambio(prima, Ecu()), "");
    EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
}

} // namespace TemperaturaTrattenutaProva

namespace TemperaturaTrattenutaProva {

// Where the journal's folder is made immutable (where the file system can)
// before the observer enters what comes there: block 3's first check reply
// (the 23 the ECU keeps), or the commit.
enum class Dove : uint8_t { Vista, Conferma };
struct Bloccata {
    const char* nome;
    Dove dove;
    int16_t testa;
};

class CartellaBloccata : public Uccisore {
public:
    CartellaBloccata(const std::string& cartella, CentralinaSuPty& ecu, RelayCorrotto& relay, const Bloccata& b)
        : Uccisore(cartella, ecu), cartella_(cartella), relay_(relay), b_(b) {}
    ~CartellaBloccata() override { Sblocca(); }
    void Sblocca() { CartellaProva::Immutabile(cartella_, false); }
    bool bloccata = false;
    // Block 3's reads through the relay when a check reply could not be
    // entered, and when the change's undo began.
    int32_t letteAllaVista = -1, letteAlRipristino = -1;

    bool TrameFinite(const ModBlck::CambioInTrame& c) override {
        return Bloccando(Dove::Conferma, [&] { return SupportoTest::InoltroRegistro::TrameFinite(c); });
    }
    bool Vista(const ModBlck::CambioInTrame& c, size_t k, const std::string& v) override {
        const bool entrata = Bloccando(Dove::Vista, [&] { return SupportoTest::InoltroRegistro::Vista(c, k, v); });
        if (!entrata && letteAllaVista < 0) letteAllaVista = relay_.Passate(CMD_READ_BLK3);
        return entrata;
    }
    std::optional<std::vector<ModBlck::TramaDelCambio>> DaRiportare(const ModBlck::CambioInTrame& c) override {
        if (letteAlRipristino < 0) letteAlRipristino = relay_.Passate(CMD_READ_BLK3);
        return SupportoTest::InoltroRegistro::DaRiportare(c);
    }

private:
    template <class F> bool Bloccando(Dove dove, F&& entra) {
        if (dove != b_.dove || bloccata) return entra();
        bloccata = CartellaProva::Immutabile(cartella_, true);
        return entra();
    }
    std::string cartella_;
    RelayCorrotto& relay_;
    Bloccata b_;
};

// The writes through the relay that could change what the row writes.
int32_t ScritteDelCambio(const RelayCorrotto& relay) {
    return relay.Passate(CMD_WRITE_BLK3) + relay.Passate(CMD_WRITE_BLK9);
}

// An entry whose loss would change what the next start does cannot be
// entered: the change is not committed (no second check read is asked for
// without the first reply) but undone at once, the 23 taken for the
// change's, and one box names the folder and says the ECU holds its
// settings as before, the page showing them; the change's end cannot be
// entered either (1091). The next start, the folder writable again, finds
// the ECU as that box said, writes nothing and says there is nothing to put
// back.
TEST_F(TemperaturaTrattenuta, VoceNonScrittaIlCambioAnnullatoSubito) {
    const Bloccata casi[] = {{"the commit", Dove::Conferma, 1116}, {"the first check reply", Dove::Vista, 1077}};
    const Immagine prima = Ecu();
    ASSERT_EQ(prima.blocchi.at(3).at(2), Iniziale);
    for (const Bloccata& b : casi) {
        SCOPED_TRACE(b.nome);
        ASSERT_NO_FATAL_FAILURE(Riporta(prima));
        CartellaBloccata u(base.File("Tune"), *ecuB, *relay, b);
        ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, prima));
        const Registri registri = u.SulDisco();
        u.Sblocca();
        if (!u.bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
        if (b.dove == Dove::Vista) {
            ASSERT_GE(u.letteAllaVista, 0) << "no check reply went unentered";
            EXPECT_EQ(u.letteAlRipristino, u.letteAllaVista) << "block 3 read again before the change was undone";
        }
        EXPECT_EQ(Box(), (std::vector<std::string>{
                             Testo(b.testa) + "\r\n" + base.File("Tune") + "\r\n\r\n" + Testo(1052),
                             Testo(1091) + "\r\n" + base.File("Tune")}));
        EXPECT_EQ(DifferenzeCambio(prima, Ecu()), "");
        EXPECT_EQ(TabellaBlocchi.at(3).Valori, prima.blocchi.at(3)) << "the page does not show the ECU";
        EXPECT_EQ(TabellaBlocchi.at(9).Valori, prima.blocchi.at(9)) << "the page does not show the ECU";
        const int32_t scritte = ScritteDelCambio(*relay);
        ASSERT_NO_FATAL_FAILURE(Riavvia(u, registri));
        EXPECT_EQ(ScritteDelCambio(*relay), scritte) << "the next start wrote";
        EXPECT_EQ(Box(), std::vector<std::string>{Testa(Codice) + Testo(1098)});
        EXPECT_EQ(DifferenzeCambio(prima, Ecu()), "");
        EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
    }
}

} // namespace TemperaturaTrattenutaProva

namespace TemperaturaTrattenutaProva {

// Killed as the second of block 3's check reads goes out, the first reply
// having shown the 23 the ECU keeps: that reply is in the journal before the
// read is sent, so the next start takes the 23 for the change's and undoes
// the change whole, in one box that names nothing as changed since.
TEST_F(TemperaturaTrattenuta, UccisoAllaSecondaLetturaDiVerificaLoRiportaIndietroIntero) {
    class AllaSecondaLettura : public Uccisore {
    public:
        AllaSecondaLettura(std::string cartella, CentralinaSuPty& ecu, RelayCorrotto& relay)
            : Uccisore(cartella, ecu), ecu_(ecu), relay_(relay) {}
        void AlloScambio() override {
            Uccisore::AlloScambio();
            // The exchange after the first read of block 3 since its frame.
            if (lette_ < 0 || !registri.empty() || relay_.Passate(CMD_READ_BLK3) != lette_ + 1) return;
            registri = SulDisco();
            ecu_.RifiutaScritture(0xFD);
        }
        Registri registri;

    private:
        bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
            if (lette_ < 0 && t.genere == ModBlck::GenereParte::Blocco && t.indice == 3)
                lette_ = relay_.Passate(CMD_READ_BLK3);
            return SupportoTest::InoltroRegistro::PrimaDellaTrama(c, t);
        }
        CentralinaSuPty& ecu_;
        RelayCorrotto& relay_;
        int32_t lette_ = -1;
    };
    AllaSecondaLettura u(base.File("Tune"), *ecuB, *relay);
    const Immagine prima = Ecu();
    ASSERT_NO_FATAL_FAILURE(EseguiIntero(u, Codice, prima));
    ASSERT_FALSE(u.registri.empty()) << "no read followed block 3's first check read";
    ASSERT_EQ(Ecu().blocchi.at(3).at(2), Tenuta);
    ASSERT_NO_FATAL_FAILURE(Riavvia(u, u.registri));
    EXPECT_EQ(Box(), std::vector<std::string>{Testa(Codice) + Testo(1052)});
    EXPECT_EQ(DifferenzeCambio(prima, Ecu()), "");
    EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
}

} // namespace TemperaturaTrattenutaProva
