// A change cut and kept, or left by a kill, its restore refused at the
// connect; then writes of the program's own before the next start: a
// configuration file loaded into the ECU, a save that writes the
// configuration's name into it, a change of the third map, a change over a
// whole frame of a change whose part the ECU kept otherwise. The next start
// puts back only the waiting change's bytes nobody wrote since, finds the ECU
// as its own though its name or third map moved, sets nothing aside as
// damaged, and leaves whatever the technician wrote. So does a record of the
// earlier format that waits through such writes, while another ECU's of the
// same identification stays that ECU's. Each on a serial line, the simulated
// ECU behind a relay.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "config/FRM_ZEBLoadSave.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModGlobFunct.h"
#include "core/PaginaMappa.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModMappeDati.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"

namespace GiornaleCambiProva {

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ScritturaTagliataComune::ByteDiversi;

// A restore's box: the map put back; not put back now, tried at the next connect.
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceDaRitentare = 1076;
// A waiting record of another ECU of the same identification; a record that
// cannot be read, set aside.
constexpr int16_t VoceAltraCentralina = 1081;
constexpr int16_t VoceDanneggiato = 1055;

// Byte `n` of a map page image is row n mod 23 of column n div 23: the
// grid's row r (from 1) holds bytes r - 1 + 23 (c - 1).
constexpr size_t ByteDellaCella(int riga, int colonna) {
    return static_cast<size_t>(riga - 1 + RighePaginaMappa * (colonna - 1));
}

class GiornaleCambi : public ScritturaTagliataComune::Tagliata<::testing::Test> {
public:
    // Cells `da` to `a` of row `riga` of map page `k` one step up or down,
    // clicked as the technician does, and the write let end: no box. Each
    // helper here that waits takes the place of its call last (`dove`) and
    // waits there for the hang watch, as the shared ones do.
    void PassoSullaMappa(int k, int riga, int da, int a, bool su, AttesaEventi::Dove dove = {}) {
        ScritturaTagliataComune::PassoSulleCelle(k, riga, da, a, su);
        ASSERT_EQ(ModMain::RichiestaPendente, k == 1 ? REQ_WRITE_MAP1 : k == 2 ? REQ_WRITE_MAP2 : REQ_WRITE_MAP0);
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci(DueCentraline::TickDiFine, dove));
        EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    }

    void TearDown() override {
        rifiutati.reset();
        Tagliata::TearDown();
    }

    // The main map's first row one step up (or down) with the ECU taking its
    // first `entrate` chunks and refusing every write after them, the
    // writing back included; then a connect, whose restore the ECU refuses
    // too. The record waits; the ECU takes writes again, with `tieni` only
    // those of the requests the technician asks until `rifiutati` is reset
    // (a connect the machine's load makes has its restore refused too). What
    // it then holds.
    Immagine TieniCambioRifiutato(uint8_t entrate, bool su = true, bool tieni = false, AttesaEventi::Dove dove = {}) {
        ScritturaTagliataComune::TagliaConRifiuto(*this, *ecuB, entrate, [su] {
            ScritturaTagliataComune::PassoSullePrimeCelle(24, su);
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
        }, dove);
        Piattaforma::Copione::Azzera();
        Riconnetti(dove);
        Finisci(DueCentraline::TickDiFine, dove);
        if (tieni) rifiutati.emplace(*ecuB);
        else ecuB->RifiutaScritture(0);
        EXPECT_TRUE(SoloBox(MappaRipristinata({VoceDaRitentare})));
        EXPECT_FALSE(SupportoTest::RegistriSulDisco(base.File("Tune")).empty()) << "the record waits";
        Piattaforma::Copione::Azzera();
        return SuLinea(dove);
    }

    // The archive page in save mode, `file` picked in its browse dialog: the
    // save from the ECU, which writes the configuration's new name into it.
    void SalvaConNome(const std::string& file, AttesaEventi::Dove dove = {}) {
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO, dove));
        ASSERT_NO_FATAL_FAILURE(SceltaNellArchivio(true, file, dove));
        EXPECT_TRUE(Box().empty()) << TestiBox();
        ASSERT_TRUE(std::filesystem::exists(file));
    }

    // The archive page in open mode, `file` picked in its browse dialog: the
    // file loaded into the ECU, and the connect the load asks for once it
    // has ended.
    void Carica(const std::string& file, AttesaEventi::Dove dove = {}) {
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO, dove));
        ASSERT_NO_FATAL_FAILURE(SceltaNellArchivio(false, file, dove));
    }

    // Nothing of this ECU waits, and no record or journal is left in Tune/.
    void NienteInAttesa() {
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
        std::string rimasti;
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune")))
            rimasti += percorso + ":\n" + testo + "\n";
        EXPECT_EQ(rimasti, "");
    }

    // Whether any box shown says entry `voce`.
    static bool Dice(int16_t voce) {
        const std::string t = ModMain::VoceLingua(voce).toStdString();
        for (const std::string& b : Box())
            if (b.find(t) != std::string::npos) return true;
        return false;
    }

    std::optional<ScritturaTagliataComune::SoloRichiesteScritte> rifiutati;
};

// What the ECU takes back from a configuration file it has written: the
// maps, the threshold table and the vectors.
std::string MappeESoglie(const Immagine& i) {
    std::string s;
    for (const PaginaMappa& m : i.mappe) s += ModBlck::ImmagineMappa(m);
    s.append(i.soglie.begin(), i.soglie.end());
    s.append(i.rpm.begin(), i.rpm.end());
    s.append(i.tinj.begin(), i.tinj.end());
    return s;
}

// What the technician changes between the save and the load, committed, so
// that the load writes it back to what the file holds.
struct DopoIlSalvataggio {
    const char* nome;
    void (*cambia)(GiornaleCambi&);
    friend void PrintTo(const DopoIlSalvataggio& d, std::ostream* os) { *os << d.nome; }
};

class Caricamento : public GiornaleCambi, public ::testing::WithParamInterface<DopoIlSalvataggio> {};

// The first row's "+" cut after its first chunk, its restore refused at the
// connect; the configuration saved (without a new name), so that the file's
// first chunk holds the cut change's after-image; a change committed (the
// main map's first cell one step up, or the third map's first row); then
// that file loaded from the archive page. The start the load asks for, and
// the one after, leave the ECU holding the file: the load wrote every byte of
// the chunks the cut change wrote, so nothing of that change is left to put
// back, no box says the map was put back, and the ECU is not taken for
// another one.
TEST_P(Caricamento, UnCaricamentoDopoUnTaglioRestaInCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioRifiutato(1);
    const std::vector<size_t> entrate = ByteDiversi(prima, tagliata);
    ASSERT_EQ(entrate, (std::vector<size_t>{ByteDellaCella(1, 1), ByteDellaCella(1, 2), ByteDellaCella(1, 3),
                                            ByteDellaCella(1, 4), ByteDellaCella(1, 5)}))
        << "the first chunk's cells of the first row";

    const std::string file = base.File("Data/dopoIlTaglio.qdl");
    {
        const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
        ASSERT_TRUE(ModMain::RichiediSalvataggio(file, false));
    }
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(Box().empty()) << TestiBox();
    ASSERT_TRUE(std::filesystem::exists(file));

    ASSERT_NO_FATAL_FAILURE(GetParam().cambia(*this));
    ASSERT_FALSE(MappeESoglie(SuLinea()) == MappeESoglie(tagliata)) << "the ECU no longer as the file";

    ASSERT_NO_FATAL_FAILURE(Carica(file));
    // Nothing put back over the load, left mixed or named as changed since;
    // no record set aside, none taken for another ECU's.
    for (const int16_t v : {VoceMappaRipristinata, int16_t{1051}, int16_t{1075}, int16_t{1079}, int16_t{1086},
                            VoceDanneggiato, VoceAltraCentralina})
        EXPECT_FALSE(Dice(v)) << "entry " << v << " in:\n" << TestiBox();
    const Immagine caricata = SuLinea();
    EXPECT_EQ(ModBlck::ImmagineMappa(caricata.mappe[0]), ModBlck::ImmagineMappa(tagliata.mappe[0]))
        << "the main map as the file holds it";
    EXPECT_TRUE(MappeESoglie(caricata) == MappeESoglie(tagliata)) << Differenze(tagliata, caricata);

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(Box().empty()) << TestiBox();
    EXPECT_TRUE(MappeESoglie(SuLinea()) == MappeESoglie(tagliata));
    NienteInAttesa();
}

INSTANTIATE_TEST_SUITE_P(
    GiornaleCambi, Caricamento,
    ::testing::Values(DopoIlSalvataggio{"MappaPrincipale",
                                        [](GiornaleCambi& t) {
                                            ASSERT_NO_FATAL_FAILURE(t.Mostra(SCHEDA_MAPPA));
                                            ASSERT_NO_FATAL_FAILURE(t.PassoSullaMappa(0, 1, 1, 1, true));
                                        }},
                      DopoIlSalvataggio{"TerzaMappa",
                                        [](GiornaleCambi& t) {
                                            ASSERT_NO_FATAL_FAILURE(t.Mostra(SCHEDA_MAPPA_2));
                                            ASSERT_NO_FATAL_FAILURE(t.PassoSullaMappa(2, 1, 1, 24, true));
                                        }}),
    [](const ::testing::TestParamInfo<DopoIlSalvataggio>& i) { return std::string(i.param.nome); });

// Two changes of the ECU cut and kept, their restores refused at a connect:
// the main map's first row (its first two chunks in) and the switchover
// temperature (block 3 in, the compensation table and every write back
// refused). The configuration then saved (the file holds what both left
// there), the third map's first row one step up, committed, and the file
// loaded back: the load writes every byte either change wrote. The start the
// load asks for, and the one after, put nothing back over the load and say
// nothing of either change; the ECU holds the file, nothing is left in Tune/.
TEST_F(GiornaleCambi, DueCambiInAttesaPoiUnCaricamento) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    // Every write refused at the next connect: the map's restore too.
    ASSERT_NO_FATAL_FAILURE(TieniCambioRifiutato(2, true, true));

    // The temperature's first write taken, every write after refused: no
    // connect puts either change back.
    rifiutati.reset();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    ASSERT_NO_FATAL_FAILURE(SoloLaRichiesta(*ecuB, 1, [this] {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        ScritturaTagliataComune::TemperaturaDiCommutazione(f);
        Piattaforma::Copione::Azzera();
    }));
    ASSERT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(NellOrdine({Ripristinata(1058, {VoceDaRitentare}), MappaRipristinata({VoceDaRitentare})}))
        << TestiBox();
    // The technician's writes taken from now on, and only those.
    laRichiesta.reset();
    rifiutati.emplace(*ecuB);
    const Immagine tagliata = SuLinea();
    ASSERT_NE(ByteDiversi(prima, tagliata), std::vector<size_t>{});
    ASSERT_NE(tagliata.blocchi.at(3), prima.blocchi.at(3)) << "the temperature's block in the ECU";

    const std::string file = base.File("Data/dueInAttesa.qdl");
    Piattaforma::Copione::Azzera();
    {
        const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
        ASSERT_TRUE(ModMain::RichiediSalvataggio(file, false));
    }
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA_2));
    ASSERT_NO_FATAL_FAILURE(PassoSullaMappa(2, 1, 1, 24, true));

    ASSERT_NO_FATAL_FAILURE(Carica(file));
    // A load a reply held past the line's wait cut says so: loaded again.
    for (int prova = 0; prova < 5 && Dice(ModMain::VoceCaricamentoInterrotto); ++prova) {
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Carica(file));
    }
    for (const int16_t v : {VoceMappaRipristinata, int16_t{1051}, int16_t{1052}, int16_t{1075}, int16_t{1079},
                            int16_t{1086}, VoceDanneggiato, VoceAltraCentralina})
        EXPECT_FALSE(Dice(v)) << "entry " << v << " in:\n" << TestiBox();
    const Immagine caricata = SuLinea();
    EXPECT_TRUE(MappeESoglie(caricata) == MappeESoglie(tagliata)) << Differenze(tagliata, caricata);
    EXPECT_EQ(caricata.blocchi.at(3), tagliata.blocchi.at(3));

    Piattaforma::Copione::Azzera();
    rifiutati.reset();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    EXPECT_EQ(Differenze(caricata, SuLinea()), "") << "put back over the load";
    NienteInAttesa();
}

// The bytes of the journals in `tune`, together.
uintmax_t BytesDeiGiornali(const std::string& tune) {
    uintmax_t n = 0;
    for (const auto& f : std::filesystem::directory_iterator(tune)) {
        const std::string nome = f.path().filename().string();
        if (nome.rfind("Giornale_", 0) == 0 && f.path().extension() == ".txt") n += f.file_size();
    }
    return n;
}

// The first row's "+" cut after its first two chunks, its restore refused at
// the connect; then the fifth row one step up and down, committed, again and
// again: some three times as many writes as the journal is let grow to
// before its checkpoint. The journal never grows past it, whatever the
// number of changes, and the next start still puts back the cut change's
// cells, keeping the technician's.
TEST_F(GiornaleCambi, IlGiornaleRestaPiccoloDietroUnCambioInAttesa) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioRifiutato(2, true, true);
    ASSERT_EQ(ByteDiversi(prima, tagliata).size(), 10u) << "the first two chunks' cells of the first row";

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const std::string tune = base.File("Tune");
    const uintmax_t inizio = BytesDeiGiornali(tune);
    uintmax_t massimo = inizio, perCambio = 0;
    for (int i = 0; i == 0 || uintmax_t(i) * perCambio < 3 * uintmax_t(ModMain::SogliaCompattazione); ++i) {
        SCOPED_TRACE(i);
        const uintmax_t primaDelCambio = BytesDeiGiornali(tune);
        ASSERT_NO_FATAL_FAILURE(PassoSullaMappa(0, 5, 1, 24, i % 2 == 0));
        const uintmax_t dopo = BytesDeiGiornali(tune);
        if (i == 0) {
            // What one change appends.
            ASSERT_GT(dopo, primaDelCambio);
            perCambio = dopo - primaDelCambio;
        }
        massimo = std::max(massimo, dopo);
    }
    EXPECT_LE(massimo, uintmax_t(ModMain::SogliaCompattazione)) << "from " << inizio << " bytes";
    const Immagine tecnico = SuLinea();

    Piattaforma::Copione::Azzera();
    rifiutati.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (int c = 1; c <= 10; ++c) atteso[ByteDellaCella(1, c)] = ModBlck::ImmagineMappa(prima.mappe[0])[ByteDellaCella(1, c)];
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
    NienteInAttesa();
}

// What moves, while a record waits, the contents that tell two ECUs of one
// identification apart.
struct Contenuto {
    const char* nome;
    void (*cambia)(GiornaleCambi&);
    friend void PrintTo(const Contenuto& c, std::ostream* os) { *os << c.nome; }
};

class ContenutiCambiati : public GiornaleCambi, public ::testing::WithParamInterface<Contenuto> {};

// The first row's "+" cut after its first two chunks, its restore refused at
// the connect; then the name block or the third map written by the program
// (a save from the archive page under a new name, a committed "+" on the
// third map); then "+" on the second row, over every chunk. The next start
// finds the record as this ECU's (nothing tells of another ECU), puts back
// the cut change's cells, which nobody wrote since, and keeps the
// technician's.
TEST_P(ContenutiCambiati, IlRegistroRestaDellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioRifiutato(2);
    const std::vector<size_t> entrate = ByteDiversi(prima, tagliata);
    ASSERT_EQ(entrate.size(), 10u) << "the first two chunks' cells of the first row";

    ASSERT_NO_FATAL_FAILURE(GetParam().cambia(*this));
    const Immagine cambiata = SuLinea();
    ASSERT_EQ(ModBlck::ImmagineMappa(cambiata.mappe[0]), ModBlck::ImmagineMappa(tagliata.mappe[0]));

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(PassoSullaMappa(0, 2, 1, 24, true));
    const Immagine tecnico = SuLinea();
    std::vector<size_t> seconda;
    for (int c = 1; c <= 24; ++c) seconda.push_back(ByteDellaCella(2, c));
    ASSERT_EQ(ByteDiversi(cambiata, tecnico), seconda);

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(Box(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(BoxNonInviata(VoceAltraCentralina), 0);
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (const size_t i : entrate) atteso[i] = ModBlck::ImmagineMappa(prima.mappe[0])[i];
    const Immagine dopo = SuLinea();
    EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0]), atteso);
    EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[2]), ModBlck::ImmagineMappa(cambiata.mappe[2]));
    EXPECT_EQ(dopo.blocchi.at(18), cambiata.blocchi.at(18));
    NienteInAttesa();
}

// The program's own writes of what tells two ECUs apart: a save (the name
// block), a committed change of the third map.
std::vector<Contenuto> ScrittureDeiContenuti() {
    return {Contenuto{"Salvataggio",
                      [](GiornaleCambi& t) {
                          const Immagine prima = t.SuLinea();
                          t.SalvaConNome(t.base.File("Data/NUOVO_NOME.qdl"));
                          EXPECT_NE(t.SuLinea().blocchi.at(18), prima.blocchi.at(18)) << "the name written";
                      }},
            Contenuto{"TerzaMappa", [](GiornaleCambi& t) {
                          const Immagine prima = t.SuLinea();
                          ASSERT_NO_FATAL_FAILURE(t.Mostra(SCHEDA_MAPPA_2));
                          ASSERT_NO_FATAL_FAILURE(t.PassoSullaMappa(2, 1, 1, 24, true));
                          EXPECT_NE(ModBlck::ImmagineMappa(t.SuLinea().mappe[2]), ModBlck::ImmagineMappa(prima.mappe[2]));
                      }}};
}

INSTANTIATE_TEST_SUITE_P(
    GiornaleCambi, ContenutiCambiati,
    ::testing::ValuesIn(ScrittureDeiContenuti()),
    [](const ::testing::TestParamInfo<Contenuto>& i) { return std::string(i.param.nome); });

class RegistroDiPrima : public GiornaleCambi, public ::testing::WithParamInterface<Contenuto> {
protected:
    // Chunk `pezzo` of the main map as `i` holds it.
    static std::string PezzoPrincipale(const Immagine& i, uint16_t pezzo) {
        size_t inizio = 0;
        for (uint16_t k = 0; k < pezzo; ++k) inizio += ModBlck::LunghezzaPezzoMappa(k);
        return ModBlck::ImmagineMappa(i.mappe[0]).substr(inizio, ModBlck::LunghezzaPezzoMappa(pezzo));
    }
    // What ECU A holds, read through the relay while the program's link is
    // held idle on B; the relay back on B after.
    Immagine SuA(AttesaEventi::Dove dove = {}) {
        Immagine i;
        EXPECT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                            Lentezza::LimiteMs(), dove));
        MDIFrm::Timer1Attivo = 1;
        if (relay->CambiaCentralina(ecuA->Dispositivo(), dove)) {
            bool ok = false;
            i = ImmagineCentralina::LeggiSuLinea(ok, dove);
            EXPECT_TRUE(ok) << "ECU A could not be read whole through the relay";
        } else {
            ADD_FAILURE() << "the relay never went to ECU A";
        }
        EXPECT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo(), dove));
        MDIFrm::Timer1Attivo = 0;
        return i;
    }
    // `dati` written into chunk 0 of the main map of the ECU on the line by
    // other means (another tool), the link held idle.
    static void ScriviPrimoPezzo(const std::string& dati, AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                            Lentezza::LimiteMs(), dove));
        MDIFrm::Timer1Attivo = 1;
        ModBlck::ImpostaOsservatoreCambio(nullptr);
        const ModPipe::EsitoTransazione esito = ModBlck::ScriviFuoriDalCambio(
            ModBlck::ScritturaFuoriDalCambio::Configurazione,
            ModBlck::TramaDellaParte({ModBlck::GenereParte::PezzoMappa, 0, 0, {}}, dati));
        ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio());
        MDIFrm::Timer1Attivo = 0;
        ASSERT_EQ(esito, ModPipe::EsitoTransazione::Fatta);
    }
    // An ECU's identity as an earlier version named its change's record: the
    // identification and ECU record, the name block's reply and the third map.
    static ModMain::IdentitaEcu IdentitaDiPrima(const std::string& risposta18, const PaginaMappa& terza) {
        ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
        id.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex(risposta18);
        id.Parti["MAPPA2"] = ModGlobFunct::ConvertiTestoInHex(ModBlck::ImmagineMappa(terza));
        return id;
    }
};

// Two earlier-format records of this identification: ECU A's (a change of
// the main map's second chunk, named by A's third map) under the
// identification's name, and beside it this ECU's (B, on the line: a change
// of the first chunk cut by the program's end, the chunk as it left it). The
// connect's restore of B's is refused: it waits. Then the program itself
// moves what tells B from A: a save under a new name, or a committed "+" on
// the third map. The next start finds B's record as B's and puts its chunk
// back, says nothing of another ECU, and leaves A's record as it was and
// B's second chunk unwritten.
TEST_P(RegistroDiPrima, ResteDellaCentralinaELaGemellaNo) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine gemella = SuA();
    ASSERT_NE(ModBlck::ImmagineMappa(gemella.mappe[2]), ModBlck::ImmagineMappa(prima.mappe[2])) << "A told apart";

    std::string tagliato = PezzoPrincipale(prima, 0);
    for (char& c : tagliato) c = static_cast<char>(c ^ 0x04);
    ASSERT_NO_FATAL_FAILURE(ScriviPrimoPezzo(tagliato));
    std::string primaDiA = PezzoPrincipale(gemella, 1);
    for (char& c : primaDiA) c = static_cast<char>(c ^ 0x04);
    const ModMain::CambioRegistrato suoDiA{
        REQ_WRITE_MAP0, {{ModBlck::GenereParte::PezzoMappa, 0, 1, primaDiA, PezzoPrincipale(gemella, 1), true}}};
    const ModMain::CambioRegistrato suoDiB{
        REQ_WRITE_MAP0, {{ModBlck::GenereParte::PezzoMappa, 0, 0, PezzoPrincipale(prima, 0), tagliato, true}}};
    const std::string diA = PercorsoDelRegistro();
    const ModMain::IdentitaEcu identitaB = IdentitaDiPrima(TabellaBlocchi[18].UltimaRisposta, ModMain::PaginaEcu2);
    const std::string diB = diA.substr(0, diA.size() - 4) + "_" + ModMain::ImprontaIdentita(identitaB) + ".txt";
    ASSERT_TRUE(ModMain::ScriviRegistro(diA, IdentitaDiPrima(gemella.risposte.at(18), gemella.mappe[2]),
                                        ModMain::RigheCambio(suoDiA)));
    ASSERT_TRUE(ModMain::ScriviRegistro(diB, identitaB, ModMain::RigheCambio(suoDiB)));
    const std::string testoDiA = SupportoTest::LeggiFile(diA);
    ModMain::DimenticaRegistri();

    const std::string testa = ModMain::VoceLingua(1054).toStdString() + "\r\n" +
                              ModMain::VoceLingua(882).toStdString() + "\r\n\r\n";
    ecuB->RifiutaScritture(0xFD, 0, 0);
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ecuB->RifiutaScritture(0);
    ASSERT_EQ(Box(), std::vector<std::string>{testa + ModMain::VoceLingua(VoceDaRitentare).toStdString()})
        << TestiBox();
    ASSERT_TRUE(std::filesystem::exists(diB)) << "B's record waits";

    ASSERT_NO_FATAL_FAILURE(GetParam().cambia(*this));
    const Immagine cambiata = SuLinea();
    ASSERT_EQ(PezzoPrincipale(cambiata, 0), tagliato);

    // The next start: a new process knows nothing of this run's.
    ModMain::DimenticaRegistri();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(Box(), std::vector<std::string>{testa + ModMain::VoceLingua(VoceMappaRipristinata).toStdString()})
        << TestiBox();
    EXPECT_EQ(BoxNonInviata(VoceAltraCentralina), 0);
    const Immagine dopo = SuLinea();
    EXPECT_EQ(PezzoPrincipale(dopo, 0), PezzoPrincipale(prima, 0)) << "B's chunk put back";
    EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0]).substr(ModBlck::LunghezzaPezzoMappa(0)),
              ModBlck::ImmagineMappa(cambiata.mappe[0]).substr(ModBlck::LunghezzaPezzoMappa(0)))
        << "nothing else of the main map written";
    EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[2]), ModBlck::ImmagineMappa(cambiata.mappe[2]));
    EXPECT_EQ(dopo.blocchi.at(18), cambiata.blocchi.at(18));
    // A's record alone is left, as it was: no journal, nothing of B's.
    std::vector<std::string> rimasti;
    for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune"))) rimasti.push_back(percorso);
    EXPECT_EQ(rimasti, std::vector<std::string>{diA});
    EXPECT_EQ(SupportoTest::LeggiFile(diA), testoDiA);
}

INSTANTIATE_TEST_SUITE_P(
    GiornaleCambi, RegistroDiPrima,
    ::testing::ValuesIn(ScrittureDeiContenuti()),
    [](const ::testing::TestParamInfo<Contenuto>& i) { return std::string(i.param.nome); });

// The cell of the first row whose byte the ECU keeps at a bound of its own
// (written below it, it holds the bound), set to the bound before the case:
// one step down leaves it as it was.
struct Trattenuto {
    const char* nome;
    int colonna;
    friend void PrintTo(const Trattenuto& t, std::ostream* os) { *os << t.nome; }
};

// Passes everything on to the program's record, and takes what the records
// in Tune/ hold as the change's third frame is about to go out, its record
// written: what a kill there leaves.
class FotoAllaTerzaTrama : public SupportoTest::InoltroRegistro {
public:
    explicit FotoAllaTerzaTrama(std::string tune) : tune_(std::move(tune)) {}
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        const bool guardata = InoltroRegistro::PrimaDellaTrama(c, t);
        if (++trame_ == 3) foto = SupportoTest::RegistriSulDisco(tune_);
        return guardata;
    }
    std::map<std::string, std::string> foto;

private:
    std::string tune_;
    int trame_ = 0;
};

class ParteTrattenuta : public GiornaleCambi, public ::testing::WithParamInterface<Trattenuto> {
protected:
    static constexpr int Soglia = 150;
    size_t Byte() const { return ByteDellaCella(1, GetParam().colonna); }
    // ECU B keeps that bound; the program started on it, the byte set to the
    // bound by another tool (nothing of the program's own), then read.
    void AvviaConLimite(AttesaEventi::Dove dove = {}) {
        ecuB = std::make_unique<CentralinaSuPty>(
            base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
            std::vector<std::string>{"Contenuto=altro", "MinimoByte=" + std::to_string(CMD_WRITE_MAP) + "," +
                                                            std::to_string(Byte()) + "," + std::to_string(Soglia)},
            dove);
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo(), dove));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra(dove));
        std::string mappa = ModBlck::ImmagineMappa(SuLinea(dove).mappe[0]);
        mappa[Byte()] = static_cast<char>(Soglia);
        const uint16_t pezzo = Byte() < ModBlck::LunghezzaPezzoMappa(0) ? 0 : 1;
        const size_t inizio = pezzo == 0 ? 0 : ModBlck::LunghezzaPezzoMappa(0);
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                            Lentezza::LimiteMs(), dove));
        MDIFrm::Timer1Attivo = 1;
        ModBlck::ImpostaOsservatoreCambio(nullptr);
        const ModPipe::EsitoTransazione altro = ModBlck::ScriviFuoriDalCambio(
            ModBlck::ScritturaFuoriDalCambio::Configurazione,
            ModBlck::TramaDellaParte({ModBlck::GenereParte::PezzoMappa, 0, pezzo, {}},
                                     mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(pezzo))));
        ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio());
        MDIFrm::Timer1Attivo = 0;
        ASSERT_EQ(altro, ModPipe::EsitoTransazione::Fatta);
        ASSERT_NO_FATAL_FAILURE(Riconnetti(dove));
        ASSERT_NO_FATAL_FAILURE(Finisci(DueCentraline::TickDiFine, dove));
    }
    // The first row one step down, the program killed as its third chunk is
    // about to go out (the ECU holds the first two, its checks done); the
    // next start's restore refused. The record waits; the ECU takes writes
    // again. What it then holds.
    Immagine UccisoAllaTerzaTrama(AttesaEventi::Dove dove = {}) {
        FotoAllaTerzaTrama foto(base.File("Tune"));
        {
            // The program's own observer back however the change ends.
            const struct Osservatore {
                explicit Osservatore(ModBlck::OsservatoreCambio* o) { ModBlck::ImpostaOsservatoreCambio(o); }
                ~Osservatore() { ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio()); }
            } osservatore(&foto);
            ecuB->RifiutaScritture(0xFD, 2, 0);
            ScritturaTagliataComune::PassoSullePrimeCelle(24, false);
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
            Finisci(DueCentraline::TickDiFine, dove);
        }
        EXPECT_FALSE(foto.foto.empty()) << "no record as the third chunk went out";
        // The next start: the records as the kill left them, and nothing of
        // this run's known (a new process).
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune")))
            std::filesystem::remove(percorso);
        for (const auto& [percorso, testo] : foto.foto) SupportoTest::ScriviFile(percorso, testo);
        ModMain::DimenticaRegistri();
        Piattaforma::Copione::Azzera();
        Riconnetti(dove);
        Finisci(DueCentraline::TickDiFine, dove);
        ecuB->RifiutaScritture(0);
        EXPECT_EQ(Box(), std::vector<std::string>{ModMain::VoceLingua(1054).toStdString() + "\r\n" +
                                                  ModMain::VoceLingua(882).toStdString() + "\r\n\r\n" +
                                                  ModMain::VoceLingua(VoceDaRitentare).toStdString()})
            << TestiBox();
        EXPECT_FALSE(SupportoTest::RegistriSulDisco(base.File("Tune")).empty()) << "the record waits";
        Piattaforma::Copione::Azzera();
        return SuLinea(dove);
    }
};

// The first row one step down, the program killed as its third chunk was
// about to go out: the chunk with the bounded byte went in and its check
// found the ECU keeping that byte as it was (the record says so); the next
// start's restore refused. Then the first chunk's cells of the first row
// one step up, committed: every byte the killed change wrote in its first
// frame written since. The next start sets nothing aside as damaged and
// puts back only the second chunk's cells; the technician's first chunk
// stays as written.
TEST_P(ParteTrattenuta, UnaTramaCopertaDopo) {
    ASSERT_NO_FATAL_FAILURE(AvviaConLimite());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ASSERT_EQ(static_cast<uint8_t>(ModBlck::ImmagineMappa(prima.mappe[0])[Byte()]), Soglia);
    const Immagine uccisa = UccisoAllaTerzaTrama();
    const std::vector<size_t> entrate = ByteDiversi(prima, uccisa);
    ASSERT_EQ(entrate.size(), 9u) << "the first two chunks' cells of the first row, but the bounded one";
    ASSERT_EQ(ModBlck::ImmagineMappa(uccisa.mappe[0])[Byte()], ModBlck::ImmagineMappa(prima.mappe[0])[Byte()]);

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(PassoSullaMappa(0, 1, 1, 5, true));
    const Immagine tecnico = SuLinea();
    ASSERT_EQ(ByteDiversi(uccisa, tecnico).size(), 5u);

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_FALSE(Dice(VoceDanneggiato)) << TestiBox();
    EXPECT_EQ(Box(), std::vector<std::string>{ModMain::VoceLingua(1054).toStdString() + "\r\n" +
                                              ModMain::VoceLingua(882).toStdString() + "\r\n\r\n" +
                                              ModMain::VoceLingua(VoceMappaRipristinata).toStdString()})
        << TestiBox();
    // Only the second chunk's cells of the first row go back.
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (int c = 6; c <= 10; ++c) atteso[ByteDellaCella(1, c)] = ModBlck::ImmagineMappa(prima.mappe[0])[ByteDellaCella(1, c)];
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
    NienteInAttesa();
}

INSTANTIATE_TEST_SUITE_P(GiornaleCambi, ParteTrattenuta,
                         ::testing::Values(Trattenuto{"NellaTramaCoperta", 1}, Trattenuto{"NellaTramaDaRiportare", 6}),
                         [](const ::testing::TestParamInfo<Trattenuto>& i) { return std::string(i.param.nome); });

} // namespace GiornaleCambiProva
