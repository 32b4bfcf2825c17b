// What the boxes around a configuration load say, at the real program on a
// serial line, the simulated ECU behind a relay. A load killed part way over
// a change that waits (one frame of it known gone in, the next not): at the
// next start the change's box says what the ECU holds where the load took
// its bytes, never that the ECU holds what it held before. A load with Tune/
// read-only: one box names the folder, no communication error is said, and
// the title still names the configuration the ECU holds. Tune/ made
// read-only once the load's first writes went in: the box says the writing
// stopped part way, never that nothing was written, and the next start does
// as the boxes said.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/FRM_ZEBLoadSave.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCambioRichiesta.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTramaDelCambio.h"
#include "platform/Charset.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/FotoDelBox.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/UccisioneSimulata.h"

namespace BoxDelCaricamentoProva {

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ModBlck::GenereParte;

// Every file Tune/ holds, by path.
std::map<std::string, std::string> FileDi(const std::string& cartella) {
    std::map<std::string, std::string> f;
    std::error_code e;
    for (std::filesystem::directory_iterator i(cartella, e), fine; !e && i != fine; i.increment(e))
        if (i->is_regular_file(e)) f[i->path().string()] = SupportoTest::LeggiFile(i->path().string());
    return f;
}

using Tagliata = ScritturaTagliataComune::Tagliata<::testing::Test>;

// What the cases share, over the fixture `Base` (a `DueCentraline::Banco`).
template <class Base>
class Caricamenti : public Base {
public:
    // On the archive page shown, open mode, `file` picked in its browse
    // dialog: the file loaded into the ECU.
    void Carica(const std::string& file) { ASSERT_NO_FATAL_FAILURE(this->SceltaNellArchivio(false, file)); }
    // The configuration as the ECU holds it saved to `file` (its name kept)
    // by the program's save, the link held idle: a read whose reply the
    // machine's load held past the line's wait is asked again, as the save
    // before a firmware update asks it (the archive page's save asks each
    // read once, and a save of the whole ECU has some forty). The connect
    // that lost reply asks for made.
    void Salva(const std::string& file) {
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Base::Connesso(); },
                                            Lentezza::LimiteMs()));
        MDIFrm::Timer1Attivo = 1;
        const ModMain::EsitoSalvataggioEcu esito = ModMain::SalvaConfigurazioneDaEcuEsito(file, 3);
        MDIFrm::Timer1Attivo = 0;
        ASSERT_EQ(esito, ModMain::EsitoSalvataggioEcu::Salvato);
        ASSERT_NO_FATAL_FAILURE(this->ConnessoPerIntero());
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    static std::string Testo(int16_t v) { return ModMain::VoceLingua(v).toStdString(); }
    // The main map's first row one step up, its first two chunks taken and
    // the rest refused with every write back, its restore refused at the
    // connect: the change waits in the journal for the next connect. Until
    // `rifiutati` is reset the ECU refuses every restore a connect the
    // machine's load makes tries again (`SoloRichiesteScritte`).
    void CambioInAttesa() {
        ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::TagliaConRifiuto(*this, *this->ecuB, 2, [] {
            ScritturaTagliataComune::PassoSullePrimeCelle(24, true);
            ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
        }));
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(this->Riconnetti());
        ASSERT_NO_FATAL_FAILURE(this->Finisci());
        rifiutati.emplace(*this->ecuB);
        ASSERT_TRUE(Tagliata::SoloBox(Tagliata::MappaRipristinata({1076})));
        Piattaforma::Copione::Azzera();
    }
    std::optional<ScritturaTagliataComune::SoloRichiesteScritte> rifiutati;
};

class BoxDelCaricamento : public Caricamenti<Tagliata> {
public:
    void SetUp() override {
        Tagliata::SetUp();
        if (HasFatalFailure()) return;
        // ECU B held cold however long the case runs: its reducer let warm
        // (38 s into its life) would run the engine on gas, and a load then
        // presses the switch to petrol first.
        ecuB = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 std::vector<std::string>{"Contenuto=altro", "Motore=freddo"},
                                                 AttesaEventi::Dove{});
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo()));
        FotoDelBox::Lingua(base);
    }
    void TearDown() override {
        ModBlck::PrimaDiChiamataFile = nullptr;
        rifiutati.reset();
        Tagliata::TearDown();
    }
};

// The main map's first row one step up, its first two chunks taken and the
// rest refused with every write back, its restore refused at the connect:
// the change waits. The configuration saved (the file holds what the change
// left), then loaded from the archive page and killed there: the load's
// write of the map's first chunk known gone in, the second entered and not
// sent. The next start finds every own byte of the waiting change taken by
// the load (the first chunk as known written, the second as maybe written),
// so nothing is written back; and the ECU holds the change's values there,
// so its box names those parts as the load's, never 1098.
TEST_F(BoxDelCaricamento, UccisoNelCaricamentoSopraUnCambioInAttesa) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa());
    const Immagine tagliata = SuLinea();
    const std::vector<size_t> entrate = ScritturaTagliataComune::ByteDiversi(prima, tagliata);
    ASSERT_FALSE(entrate.empty());
    ASSERT_LT(entrate.back(), ModBlck::LunghezzaPezzoMappa(0) + ModBlck::LunghezzaPezzoMappa(1))
        << "the change's first two chunks in the ECU";
    const std::string file = base.File("Data/dopoIlTaglio.qdl");
    ASSERT_NO_FATAL_FAILURE(Salva(file));

    // Killed as the journal enters the load's write of the map's second
    // chunk: the disk as it stands then, and no write taken from then on.
    const std::string tune = base.File("Tune");
    std::map<std::string, std::string> allaFine;
    bool ucciso = false;
    ModBlck::PrimaDiChiamataFile = [&](std::string_view chiamata, const std::string& percorso) {
        // The load's own entries, not a restore's a connect the machine's
        // load makes, or the request after it, tries of the change's chunks.
        if (ucciso || chiamata != "fsync" || MDIFrm::RichiestaAttuale() == nullptr ||
            std::filesystem::path(percorso).filename().string().rfind("Giornale_", 0) != 0)
            return;
        const auto g = ModMain::LeggiGiornale(SupportoTest::LeggiFile(percorso));
        if (!g || g->cambi.empty()) return;
        const ModMain::CambioNelGiornale& ultimo = g->cambi.back();
        if (!ultimo.procedura || ultimo.cambio.trame.empty()) return;
        const ModBlck::TramaDelCambio& t = ultimo.cambio.trame.front();
        if (t.genere != GenereParte::PezzoMappa || t.indice != 0 || t.pezzo != 1) return;
        ucciso = true;
        allaFine = FileDi(tune);
        ecuB->RifiutaScritture(0xFD, 0);
    };
    // A reply the machine's load holds past the line's wait cuts the load
    // before it gets there (it says so, and the connect after refuses the
    // change's restore): loaded again, the file holding what the ECU holds.
    for (int prova = 0; prova < 5 && !ucciso; ++prova) {
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
        ASSERT_NO_FATAL_FAILURE(Carica(file));
    }
    ModBlck::PrimaDiChiamataFile = nullptr;
    ASSERT_TRUE(ucciso) << "the load never reached the map's second chunk";
    const Immagine uccisa = SuLinea();
    ASSERT_EQ(ModBlck::ImmagineMappa(uccisa.mappe[0]), ModBlck::ImmagineMappa(tagliata.mappe[0]))
        << "the change's values in the ECU";

    // The next start, on what the kill left on the disk.
    for (const auto& [percorso, testo] : FileDi(tune)) std::filesystem::remove(percorso);
    ModMain::DimenticaRegistri();
    for (const auto& [percorso, testo] : allaFine) SupportoTest::ScriviFile(percorso, testo);
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    FotoDelBox::Fotografa(f, "caricamento_ucciso");
    rifiutati.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    const std::vector<std::string> box = BoxSenzaRitenti();
    ASSERT_FALSE(box.empty());
    const std::string attesa =
        Testo(1085) + "\r\n" + Testo(882) + "\r\n\r\n" +
        Piattaforma::TestoDaCharset(
            ModMain::ElencoCambiateDopo({{GenereParte::PezzoMappa, 0, 0, {}}, {GenereParte::PezzoMappa, 0, 1, {}}},
                                        ModMain::VoceScrittiDopo),
            ModMain::CharsetCorrente())
            .toStdString();
    EXPECT_EQ(box.front(), attesa) << TestiBox();
    for (const std::string& b : box) EXPECT_EQ(b.find(Testo(1098)), std::string::npos) << b;
    EXPECT_EQ(Differenze(uccisa, SuLinea()), "") << "written at the start";
}

// The configuration saved, then loaded from the archive page with the reply
// to the load's read of the identification (block 0), then of the ECU
// record (block 5), lost once on its way, as a late reply under load is:
// the read is asked again, and the load goes through, with no box and no
// record of it left. A reply the machine's load holds past the line's wait
// may cut the load later, once its writes began (its box says so): past the
// identification all the same.
TEST_F(BoxDelCaricamento, UnaLetturaPersaPrimaDelCaricamento) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    const std::string file = base.File("Data/identita.qdl");
    ASSERT_NO_FATAL_FAILURE(Salva(file));
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
    const std::string tagliato = Testo(ModMain::VoceCaricamentoInterrotto);
    for (const size_t n : {size_t{0}, size_t{5}}) {
        SCOPED_TRACE("block " + std::to_string(n));
        const uint8_t comando =
            static_cast<uint8_t>(ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi.at(n).TramaRichiesta).at(3));
        const int32_t passate = relay->Passate(comando);
        // Asked with the link held idle: the load's reads are the next to reach the line.
        ASSERT_NO_FATAL_FAILURE(ConLaLineaFerma([&] {
            Piattaforma::Copione::Azzera();
            relay->MutoUnaVolta(comando);
            ASSERT_NO_FATAL_FAILURE(ChiediNellArchivio(false, file));
        }));
        EXPECT_GT(relay->Passate(comando), passate) << "the read asked again";
        const std::vector<std::string> box = Tagliata::Box();
        if (box == std::vector<std::string>{tagliato}) {
            ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
            continue;
        }
        EXPECT_TRUE(box.empty()) << Tagliata::TestiBox();
        EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
        for (const auto& [percorso, testo] : FileDi(base.File("Tune")))
            EXPECT_EQ(std::filesystem::path(percorso).filename().string().rfind("Caricamento_", 0), std::string::npos)
                << percorso;
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
    }
}

// The main map's first row waiting as above, the configuration saved, then
// loaded with Tune/ made read-only once two of the load's writes went in
// (each entered, then known taken): the next is not sent. The box names the
// folder and says the writing stopped part way with what went in kept,
// never that nothing was written; the load's own box follows (985). The
// next start does as they say: the load named as not finished (986), the
// waiting change put back, nothing of the load undone.
TEST_F(BoxDelCaricamento, CartellaBloccataAMetaCaricamento) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa());
    const std::string file = base.File("Data/dopoIlTaglio.qdl");
    ASSERT_NO_FATAL_FAILURE(Salva(file));

    const std::string tune = base.File("Tune");
    if (!CartellaProva::Immutabile(tune, true)) GTEST_SKIP() << "this file system cannot make a folder immutable";
    CartellaProva::Immutabile(tune, false);
    const struct Sblocca {
        std::string cartella;
        ~Sblocca() { CartellaProva::Immutabile(cartella, false); }
    } sblocca{tune};
    // The load's writes are those numbered after the journal's last entry as
    // the load's first append finds it (a restore a connect the machine's
    // load makes, or the request after it, tries is not the load's).
    std::optional<uint64_t> primaDelCaricamento;
    bool bloccata = false;
    ModBlck::PrimaDiChiamataFile = [&](std::string_view chiamata, const std::string& percorso) {
        if (bloccata || chiamata != "open" || MDIFrm::RichiestaAttuale() == nullptr ||
            std::filesystem::path(percorso).filename().string().rfind("Giornale_", 0) != 0)
            return;
        const auto g = ModMain::LeggiGiornale(SupportoTest::LeggiFile(percorso));
        if (!g) return;
        if (!primaDelCaricamento) primaDelCaricamento = g->cambi.empty() ? 0 : g->cambi.back().numero;
        const auto entrate = std::count_if(g->cambi.begin(), g->cambi.end(), [&](const ModMain::CambioNelGiornale& c) {
            return c.numero > *primaDelCaricamento && c.procedura && c.entrata;
        });
        if (entrate < 2) return;
        bloccata = true;
        CartellaProva::Immutabile(tune, true);
    };
    // A load that a reply held past the line's wait cut before two of its
    // writes went in (it says so) is made again, its writes counted anew.
    for (int prova = 0; prova < 5 && !bloccata; ++prova) {
        primaDelCaricamento.reset();
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
        FotoDelBox::Fotografa(f, "caricamento_cartella_bloccata");
        ASSERT_NO_FATAL_FAILURE(Carica(file));
    }
    ModBlck::PrimaDiChiamataFile = nullptr;
    CartellaProva::Immutabile(tune, false);
    ASSERT_TRUE(bloccata) << "the load never had two writes taken";
    const std::vector<std::string> box = BoxSenzaRitenti();
    ASSERT_EQ(box.size(), 2u) << TestiBox();
    EXPECT_EQ(box[0], Testo(ModMain::VoceScritturaFermata) + "\r\n" + tune) << TestiBox();
    EXPECT_EQ(box[1], Testo(ModMain::VoceCaricamentoInterrotto)) << TestiBox();
    for (const std::string& b : box) EXPECT_EQ(b.find(Testo(ModMain::VoceCartellaNonScrivibile)), std::string::npos) << b;
    const Immagine caricata = SuLinea();

    // The next start, knowing nothing this run kept: the load named as not
    // finished, the waiting change put back, what the load wrote left as it is.
    ModMain::DimenticaRegistri();
    ModMain::DimenticaCaricamentiDetti();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    FotoDelBox::Fotografa(f, "caricamento_cartella_bloccata_avvio");
    rifiutati.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    const std::vector<std::string> dopo = BoxSenzaRitenti();
    EXPECT_EQ(std::count(dopo.begin(), dopo.end(), Tagliata::MappaRipristinata({1050})), 1) << TestiBox();
    EXPECT_EQ(std::count(dopo.begin(), dopo.end(), Testo(ModMain::VoceCaricamentoNonFinito) + "\r\n" + file), 1)
        << TestiBox();
    EXPECT_EQ(dopo.size(), 2u) << TestiBox();
    // The ECU as the load left it, with the change's map as before it.
    Immagine attesa = caricata;
    attesa.mappe[0] = prima.mappe[0];
    EXPECT_EQ(Differenze(attesa, SuLinea()), "");
}

// The engine on gas, so that a load first presses the switch to petrol; a
// change waiting. The fixture on the ECU that runs so.
class CaricamentoSenzaCartella : public Caricamenti<UccisioneSimulata::Banco>, public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Prepara(1.0));
        FotoDelBox::Lingua(base);
        ecuB = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 std::vector<std::string>{"Contenuto=altro", "Motore=caldo"},
                                                 AttesaEventi::Dove{});
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo()));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
        std::vector<int32_t> b2 = Ecu().blocchi.at(2);
        b2.at(0) = 3;
        ASSERT_NO_FATAL_FAILURE(ScriviBlocco(2, b2));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return TabellaBlocchi.at(2).Valori.at(1) != 0; }, Lentezza::LimiteMs()))
            << "the engine never ran on gas";
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
        ASSERT_NO_FATAL_FAILURE(Salva(base.File("Data/altroNome.qdl")));
        ASSERT_NO_FATAL_FAILURE(CambioInAttesa());
    }
    void TearDown() override {
        rifiutati.reset();
        Ferma();
    }
};

// Tune/ read-only as a configuration file is loaded from the archive page:
// the switch press cannot be entered in the journal, nothing is sent, one
// box names the folder (no communication error after it), and the title bar
// still names the configuration the ECU holds.
TEST_F(CaricamentoSenzaCartella, UnBoxEIlTitoloResta) {
    const std::string file = base.File("Data/altroNome.qdl");
    const Immagine prima = Ecu();
    const QString titolo = f->windowTitle();
    const std::string nome = ModMain::NomeConfigurazione;
    const std::string tune = base.File("Tune");
    if (!CartellaProva::Immutabile(tune, true)) GTEST_SKIP() << "this file system cannot make a folder immutable";
    const struct Sblocca {
        std::string cartella;
        ~Sblocca() { CartellaProva::Immutabile(cartella, false); }
    } sblocca{tune};
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
    FotoDelBox::Fotografa(f, "caricamento_sola_lettura");
    ASSERT_NO_FATAL_FAILURE(Carica(file));
    CartellaProva::Immutabile(tune, false);
    const std::vector<std::string> box = Tagliata::BoxSenzaRitenti();
    ASSERT_EQ(box.size(), 1u) << Tagliata::TestiBox();
    EXPECT_NE(box[0].find(Testo(ModMain::VoceCartellaNonScrivibile)), std::string::npos) << box[0];
    EXPECT_NE(box[0].find(tune), std::string::npos) << box[0];
    // What the title and the home page name.
    EXPECT_EQ(ModMain::NomeConfigurazione, nome);
    EXPECT_EQ(f->windowTitle(), titolo);
    EXPECT_EQ(UccisioneSimulata::DifferenzeCambio(prima, Ecu()), "");
}

} // namespace BoxDelCaricamentoProva
