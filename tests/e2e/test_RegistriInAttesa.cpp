// The records of one ECU that wait, and the requests that come after them.
// Two records of one byte are put back newest first at the next connect,
// and when the newer's restore is refused the older waits with it; one whose
// restore is refused waits for the next connect beside an older one of other
// bytes that is put back before a request, and the request is made. What the
// technician writes while a record waits is never put back by it, and a
// restore whose write back the ECU refused holds back no request. Requests
// that rest on no part the restore wrote back are made as asked, once, after
// the restore's box; one made from a page the restore changed is not made,
// said in a box of its own, and the page shows the ECU. A "+" whose record
// cannot be written leaves the page showing the ECU, so the next "+" moves
// the cell one step. Each on a serial line, the simulated ECU behind a relay.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controls/PulsanteGrafico.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "support/InoltroRegistro.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModMappeDati.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/DueCentraline.h"
#include "e2e/ScritturaTagliata.h"

namespace RegistriInAttesaProva {

using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ScritturaTagliataComune::ByteDiversi;
using ScritturaTagliataComune::PrimaCellaSu;
using ScritturaTagliataComune::PrimaRiga;
using ScritturaTagliataComune::TemperaturaDiCommutazione;
using ScritturaTagliataComune::TemperaturaMostrata;

// What a restore's box says: put back (a map, the settings); not put back
// now, tried at the next connect (at a connect; before a request).
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceModificaRipristinata = 1052;
constexpr int16_t VoceDaRitentare = 1076;
constexpr int16_t VoceDaRitentareOra = 1092;
// Not tried: a newer record of the same bytes waits.
constexpr int16_t VoceDietroAUnPiuNuovo = 1109;
// Names in a restore's box: the switchover temperature, the ECU's settings.
constexpr int16_t VoceTemperatura = 1058;
constexpr int16_t VoceImpostazioni = 1059;
// The request made from the page was not made.
constexpr int16_t VoceRichiestaNonFatta = 1090;

class RegistriInAttesa : public ScritturaTagliataComune::Tagliata<::testing::Test> {
protected:
    // The changes the records and journals in Tune/ keep open, by name: an
    // earlier-format record's file, or "<journal>#<number>".
    std::vector<std::string> Registri() const {
        std::vector<std::string> nomi;
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(base.File("Tune"))) {
            const std::string n = std::filesystem::path(percorso).filename().string();
            if (n.rfind("Giornale_", 0) != 0) {
                nomi.push_back(n);
                continue;
            }
            if (const auto g = ModMain::LeggiGiornale(testo))
                for (const ModMain::CambioNelGiornale& c : g->cambi)
                    if (!c.procedura && !c.chiuso) nomi.push_back(ModMain::RiferimentoCambio(n, c.numero));
        }
        std::sort(nomi.begin(), nomi.end());
        return nomi;
    }
    // The connect after a change cut and kept with the ECU refusing every
    // write: its restore refused, the record waits for the next connect, and
    // until `laRichiesta` is reset the ECU takes only the writes of a request
    // the case asks (`SoloRichiesteScritte`), so that no connect the
    // machine's load makes puts it back.
    void RipristinoRifiutato() {
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        ASSERT_NO_FATAL_FAILURE(Finisci());
        laRichiesta.emplace(*ecuB);
        ASSERT_TRUE(SoloBox(MappaRipristinata({VoceDaRitentare})));
        Piattaforma::Copione::Azzera();
    }
    // The switchover temperature one step along its list, picked as the
    // technician picks it: its write asked.
    void TemperaturaScelta() {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        TemperaturaDiCommutazione(f);
    }
    // That step, and the request let end; the boxes recorded are its own.
    void TemperaturaUnPasso() {
        ASSERT_NO_FATAL_FAILURE(TemperaturaScelta());
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
    }
    // The replies to each of `comandi` passed on to the program so far.
    std::vector<int32_t> Passate(const std::vector<uint8_t>& comandi) const {
        std::vector<int32_t> n;
        for (const uint8_t c : comandi) n.push_back(relay->Passate(c));
        return n;
    }
    // The frames of the record or journal change `nome` in Tune/.
    std::vector<ModBlck::TramaDelCambio> TrameDel(const std::string& nome) const {
        if (const auto r = ModMain::DaRiferimento(nome)) {
            const auto g = ModMain::LeggiFileGiornale(base.File("Tune/" + r->first));
            EXPECT_TRUE(g) << nome;
            if (g)
                for (const ModMain::CambioNelGiornale& c : g->cambi)
                    if (c.numero == r->second) {
                        std::vector<ModBlck::TramaDelCambio> trame = c.cambio.trame;
                        for (ModBlck::TramaDelCambio& t : trame) t.viste.clear();
                        return trame;
                    }
            return {};
        }
        const auto r = ModMain::LeggiFileRegistro(base.File("Tune/" + nome), false);
        const auto c = r ? ModMain::CambioDaValori(r->Valori) : std::nullopt;
        EXPECT_TRUE(c) << nome;
        return c ? c->trame : std::vector<ModBlck::TramaDelCambio>{};
    }
    // Cells `da` to `a` (from 1) of the main map's first row one step up or
    // down, clicked as the technician does, and the write let end: no box.
    void PassoSulleCelle(int da, int a, bool su) {
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            FrmMatrix* m = MDIFrm::IstanzaFrmMatrix0;
            GrigliaDati* g = m->GrdInj;
            g->Row(1);
            g->Col(da);
            g->RowSel(1);
            g->ColSel(a);
            SupportoTest::Clic(su ? m->CmdUp : m->CmdDw);
            ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
        }
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    }
};

// Chunk `pezzo` of the main map as `i` holds it.
std::string Pezzo(const Immagine& i, size_t pezzo) {
    size_t inizio = 0;
    for (size_t p = 0; p < pezzo; ++p) inizio += ModBlck::LunghezzaPezzoMappa(p);
    return ModBlck::ImmagineMappa(i.mappe[0]).substr(inizio, ModBlck::LunghezzaPezzoMappa(pezzo));
}

// Request `codice` posted on the data memory holds, as its page posts it.
void Posta(int32_t codice) {
    const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
    ModMain::RichiediOperazione(codice, true);
    ASSERT_EQ(ModMain::RichiestaPendente, codice);
}

// A change of the first row cut and kept, then, its restore refused at the
// next connect, a second change of the same bytes cut and kept beside it:
// at the connect after, with every write taken, the newer is put back first
// (to what the older had written), then the older (to what was there before
// both), each in its box, and no record is left. Put back oldest first, the
// older would find bytes holding neither of its images and keep them.
TEST_F(RegistriInAttesa, DueCambiDelloStessoBytePortatiIndietroDalPiuNuovo) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine primo = TieniCambioMappa(true);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());
    ASSERT_EQ(Registri().size(), 1u);

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine secondo = TieniAccanto();
    ASSERT_NE(Pezzo(secondo, 0), Pezzo(primo, 0)) << "the same bytes changed again";
    ASSERT_NE(Pezzo(primo, 0), Pezzo(prima, 0));
    ASSERT_EQ(Registri().size(), 2u) << "the second record beside the first";

    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), (std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata}),
                                               MappaRipristinata({VoceMappaRipristinata})}))
        << TestiBox();
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// The first row's "+" cut after its first two chunks and kept, its restore
// refused at the next connect (its record then keeps only the chunks sent),
// then three changes on that row: the first cell one step up and down again
// (back to what the cut change had left there), and the cells of the chunks
// the cut change never sent one step up (to what it meant them to hold). At
// the next connect only the cells the cut change wrote that nobody wrote
// since go back; the technician's cells keep what the technician wrote.
TEST_F(RegistriInAttesa, IlTecnicoScriveMentreUnRegistroAttende) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioMappa(true);
    // The first n cells, those of the chunks that went in.
    const std::vector<size_t> entrate = ByteDiversi(prima, tagliata);
    const int n = static_cast<int>(entrate.size());
    ASSERT_GT(n, 1);
    ASSERT_LT(n, 24);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());
    ASSERT_EQ(Registri().size(), 1u);
    EXPECT_EQ(TrameDel(Registri()[0]).size(), 2u) << "the record cut down to the chunks sent";

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(1, 1, true));
    ASSERT_EQ(ByteDiversi(tagliata, SuLinea()), std::vector<size_t>{entrate[0]});
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(1, 1, false));
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(n + 1, 24, true));
    const Immagine tecnico = SuLinea();
    ASSERT_EQ(ByteDiversi(tagliata, tecnico).size(), static_cast<size_t>(24 - n));

    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    // Only the cut change's cells nobody wrote since put back.
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (int k = 1; k < n; ++k) atteso[entrate[k]] = ModBlck::ImmagineMappa(prima.mappe[0])[entrate[k]];
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// The first row's "+" cut and kept, its restore refused (the record cut down
// to the chunks sent); then the technician's cells written, some over those
// chunks, some elsewhere on the row; then the row's "+" cut and kept again
// over the same chunks. The next start puts the newer back first, then what
// of the older nobody wrote since: the technician's cells keep what the
// technician wrote, no record is left, and a start after it finds nothing.
TEST_F(RegistriInAttesa, UnTaglioDopoIlTecnicoSopraUnRegistroCheAttende) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioMappa(true);
    const std::vector<size_t> entrate = ByteDiversi(prima, tagliata);
    const int n = static_cast<int>(entrate.size());
    ASSERT_GT(n, 3);
    ASSERT_LT(n, 24);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(1, 2, true));
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(n + 1, 24, true));
    const Immagine tecnico = SuLinea();
    ASSERT_EQ(ByteDiversi(tagliata, tecnico).size(), static_cast<size_t>(2 + 24 - n));

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine nuova = TieniAccanto();
    ASSERT_EQ(ByteDiversi(tecnico, nuova), entrate) << "the newer cut over the same chunks";
    ASSERT_EQ(Registri().size(), 2u);

    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(BoxSenzaRitenti(), (std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata}),
                                               MappaRipristinata({VoceMappaRipristinata})}))
        << TestiBox();
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (int k = 2; k < n; ++k) atteso[entrate[k]] = ModBlck::ImmagineMappa(prima.mappe[0])[entrate[k]];
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
    EXPECT_EQ(Registri(), std::vector<std::string>{});

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
}

// A kill right after a change's commit: the technician's cells committed
// over the first chunk of a cut row whose restore was refused, the journal
// then as a kill right after the commit leaves it (the change's end never
// entered). The next start finds the newer whole and puts the older back
// without the bytes the newer wrote: the technician's cells keep what the
// technician wrote.
TEST_F(RegistriInAttesa, UccisoTraConfermaERegistroPiuVecchio) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine tagliata = TieniCambioMappa(true);
    const std::vector<size_t> entrate = ByteDiversi(prima, tagliata);
    const int n = static_cast<int>(entrate.size());
    ASSERT_GT(n, 2);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());
    ASSERT_EQ(Registri().size(), 1u);
    const auto riferimento = ModMain::DaRiferimento(Registri()[0]);
    ASSERT_TRUE(riferimento);
    const std::string giornale = base.File("Tune/" + riferimento->first);

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(PassoSulleCelle(1, 2, true));
    const Immagine tecnico = SuLinea();
    std::string testo = SupportoTest::LeggiFile(giornale);
    const size_t fine = testo.rfind("\nF ");
    ASSERT_NE(fine, std::string::npos) << testo;
    ASSERT_NE(testo.rfind("\nK "), std::string::npos) << testo;
    testo.resize(fine + 1);
    SupportoTest::ScriviFile(giornale, testo);
    // A new process knows nothing of this run's.
    ModMain::DimenticaRegistri();

    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(BoxSenzaRitenti(), (std::vector<std::string>{ModMain::VoceLingua(1054).toStdString() + "\r\n" +
                                                   ModMain::VoceLingua(882).toStdString() + "\r\n\r\n" +
                                                   ModMain::VoceLingua(1074).toStdString(),
                                               MappaRipristinata({VoceMappaRipristinata})}))
        << TestiBox();
    std::string atteso = ModBlck::ImmagineMappa(tecnico.mappe[0]);
    for (int k = 2; k < n; ++k) atteso[entrate[k]] = ModBlck::ImmagineMappa(prima.mappe[0])[entrate[k]];
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), atteso);
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// A record that holds a chunk its change never sent (as a writer announces
// its chunks before the first goes out), its restore refused: the record is
// cut down to the chunk that went in. That chunk then written by other means
// (another tool) to what the change meant it to hold: at the next connect the
// chunk that went in is put back, that one is left as the other tool wrote it.
TEST_F(RegistriInAttesa, UnRipristinoRifiutatoTieneSoloLeTrameInviate) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::PrimaRigaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(Box().empty()) << TestiBox();
    const Immagine cambiata = SuLinea();
    // Chunk 0 as the row's "+" left it, and chunk 4 one step further, never sent.
    const ModBlck::TramaDelCambio entrato{ModBlck::GenereParte::PezzoMappa, 0, 0, Pezzo(prima, 0),
                                          Pezzo(cambiata, 0), true};
    ModBlck::TramaDelCambio annunciato{ModBlck::GenereParte::PezzoMappa, 0, 4, Pezzo(cambiata, 4),
                                       Pezzo(cambiata, 4), true};
    for (size_t i = 0; i < annunciato.dopo.size(); ++i)
        if (annunciato.dopo[i] != Pezzo(prima, 4)[i]) annunciato.dopo[i] = static_cast<char>(annunciato.dopo[i] + 1);
    ASSERT_NE(annunciato.prima, annunciato.dopo);
    ModMain::CambioRegistrato r{REQ_WRITE_MAP0, {entrato, annunciato}, true};
    r.ordine = 1;
    ASSERT_TRUE(ModMain::ScriviRegistro(PercorsoDelRegistro(), ModMain::IdentitaCorrente(false), ModMain::RigheCambio(r)));

    laRichiesta.emplace(*ecuB);
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_TRUE(SoloBox(MappaRipristinata({VoceDaRitentare})));
    ASSERT_EQ(Registri().size(), 1u);
    EXPECT_EQ(TrameDel(Registri()[0]), std::vector<ModBlck::TramaDelCambio>{entrato}) << "cut down to the chunk sent";

    // Chunk 4 written by another tool, the link held idle; from then on the
    // ECU takes every write, and a connect the machine's load makes may be
    // the one that puts the record back.
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                        Lentezza::LimiteMs()));
    MDIFrm::Timer1Attivo = 1;
    laRichiesta.reset();
    const ModPipe::EsitoTransazione altro = ModBlck::ScriviFuoriDalCambio(
        ModBlck::ScritturaFuoriDalCambio::Configurazione, ModBlck::TramaDellaParte(annunciato, annunciato.dopo));
    Piattaforma::Copione::Azzera();
    MDIFrm::Timer1Attivo = 0;
    ASSERT_EQ(altro, ModPipe::EsitoTransazione::Fatta);

    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Pezzo(dopo, 0), Pezzo(prima, 0)) << "the chunk that went in put back";
    EXPECT_EQ(Pezzo(dopo, 4), annunciato.dopo) << "the chunk never sent left as the other tool wrote it";
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// Two changes of the same bytes cut and kept, the older's restore refused
// before the newer was made; at the next connect the newer's write back is
// refused: the older is not tried (undone first, it would take the newer's
// values for bytes changed since, and the newer's undo would then write the
// older's back), its box says it waits. At the connect after, both are put
// back, newest first: the ECU as before both, no record left.
TEST_F(RegistriInAttesa, UnRegistroRifiutatoTrattieneIlPiuVecchioDegliStessiByte) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    TieniCambioMappa(true);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    TieniAccanto();
    ASSERT_EQ(Registri().size(), 2u);

    // Every write the ECU gets refused, the newer's write back first (a
    // connect the machine's load makes says the same again).
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_TRUE(NellOrdine({MappaRipristinata({VoceDaRitentare}), MappaRipristinata({VoceDietroAUnPiuNuovo})}))
        << TestiBox();
    EXPECT_EQ(Registri().size(), 2u);

    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), (std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata}),
                                               MappaRipristinata({VoceMappaRipristinata})}))
        << TestiBox();
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// Two records of the same bytes refused in turn: at the first connect the
// newer's write back (the older waits behind it), at the second the older's,
// once the newer is put back. At the third the older goes back too: the ECU
// as before both, no record left.
TEST_F(RegistriInAttesa, DueRegistriRifiutatiATurnoPoiRiportati) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    TieniCambioMappa(true);
    ASSERT_NO_FATAL_FAILURE(RipristinoRifiutato());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine nuova = TieniAccanto();
    ASSERT_EQ(Registri().size(), 2u);

    // Every write refused (a connect the machine's load makes says the same again).
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(NellOrdine({MappaRipristinata({VoceDaRitentare}), MappaRipristinata({VoceDietroAUnPiuNuovo})}))
        << TestiBox();
    EXPECT_EQ(Differenze(nuova, SuLinea()), "");

    // The newer's two chunks written back, then the older's refused, and
    // every write after.
    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ecuB->RifiutaScritture(0xFD, 2, 0);
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    const std::vector<std::string> b = Box();
    EXPECT_GE(std::count(b.begin(), b.end(), MappaRipristinata({VoceDaRitentare})), 1) << TestiBox();
    EXPECT_EQ(Registri().size(), 1u);

    Piattaforma::Copione::Azzera();
    ecuB->RifiutaScritture(0);
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// A change of the first row kept (its first two chunks in the ECU), then
// "+" on that row with the restore's first write back (the second chunk's)
// refused: nothing was put back, so the "+" is made as asked on what the page
// shows (every cell of the row one step up from what the ECU holds, the
// second chunk's too), after the restore's box alone; having written every
// cell the kept change wrote, it leaves nothing of that record.
TEST_F(RegistriInAttesa, UnaRiscritturaRifiutataNonFermaIlPiu) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    Immagine tenuta;
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro([&] { tenuta = TieniCambioMappa(true); },
                                                 [this] {
                                                     ecuB->RifiutaScritture(0xFD, 0, 1);
                                                     ScritturaTagliataComune::PrimaRigaSu();
                                                     Piattaforma::Copione::Azzera();
                                                 }));
    EXPECT_EQ(Box(), std::vector<std::string>{MappaRipristinata({VoceDaRitentareOra})}) << TestiBox();
    const Immagine dopo = SuLinea();
    const std::vector<size_t> diversi = ByteDiversi(tenuta, dopo);
    EXPECT_EQ(diversi.size(), 24u);
    for (const size_t i : diversi)
        EXPECT_EQ(static_cast<uint8_t>(ModBlck::ImmagineMappa(dopo.mappe[0])[i]),
                  static_cast<uint8_t>(ModBlck::ImmagineMappa(tenuta.mappe[0])[i]) + 1)
            << "byte " << i << " one step up";
    // Every cell the kept change wrote is the technician's now: nothing of
    // it left to put back, its record goes.
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// Two records of the ECU waiting (each of a chunk of the main map, which the
// ECU holds as the record's change left it), the newer one's write back
// refused: before the next request the newer is tried first and says that
// it is tried again at the next connect, the older is put back, and the
// request (the switchover temperature, which writes neither chunk) is made as
// asked. The next connect puts the newer back.
TEST_F(RegistriInAttesa, UnRegistroAccantoAUnoRifiutato) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::PrimaRigaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(Box().empty()) << TestiBox();
    const Immagine cambiata = SuLinea();
    // Chunk 0 by the older change, chunk 4 by the newer: each record as a
    // cut keeps it, its frame followed by more, the older where the first
    // record goes and the newer beside it.
    const std::string vecchio = PercorsoDelRegistro();
    const std::string nuovo = vecchio.substr(0, vecchio.size() - 4) + "_accanto.txt";
    const auto scrivi = [&] {
        for (const auto& [percorso, pezzo, ordine] : {std::tuple{vecchio, uint16_t{0}, uint64_t{1}},
                                                      std::tuple{nuovo, uint16_t{4}, uint64_t{2}}}) {
            const ModBlck::TramaDelCambio t{ModBlck::GenereParte::PezzoMappa, 0, pezzo, Pezzo(prima, pezzo),
                                            Pezzo(cambiata, pezzo), true};
            ASSERT_NE(t.prima, t.dopo);
            ModMain::CambioRegistrato r{REQ_WRITE_MAP0, {t}, true};
            r.ordine = ordine;
            ASSERT_TRUE(ModMain::ScriviRegistro(percorso, ModMain::IdentitaCorrente(false), ModMain::RigheCambio(r)));
        }
    };
    std::string temperatura;
    std::optional<ScritturaTagliataComune::RifiutaDopoLaRichiesta> poi;
    // The records written with every write refused; set aside by a connect
    // the machine's load made, they go, a connect forgets them, and they are
    // written again.
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
        [&] {
            ecuB->RifiutaScritture(0xFD, 0, 0);
            ASSERT_NO_FATAL_FAILURE(scrivi());
            ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
            temperatura = TemperaturaMostrata();
        },
        [&] {
            // The first write the ECU gets refused: the newer's write back, if
            // it comes first; once the request has ended, every write, so that
            // no connect the machine's load makes puts the newer back.
            ecuB->RifiutaScritture(0xFD, 0, 1);
            poi.emplace(*ecuB);
            TemperaturaScelta();
            Piattaforma::Copione::Azzera();
        },
        [&] {
            std::filesystem::remove(vecchio);
            std::filesystem::remove(nuovo);
            ASSERT_NO_FATAL_FAILURE(Riconnetti());
            ASSERT_NO_FATAL_FAILURE(Finisci());
        }));
    std::vector<std::string> box = Box();
    // A connect the machine's load makes after the request tries the newer
    // again, refused, and says so.
    while (box.size() > 2 && box.back() == MappaRipristinata({VoceDaRitentare})) box.pop_back();
    EXPECT_EQ(box, (std::vector<std::string>{MappaRipristinata({VoceDaRitentareOra}),
                                             MappaRipristinata({VoceMappaRipristinata})}))
        << TestiBox();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Pezzo(dopo, 0), Pezzo(prima, 0)) << "the older put back";
    EXPECT_EQ(Pezzo(dopo, 4), Pezzo(cambiata, 4)) << "the newer not";
    EXPECT_NE(dopo.blocchi.at(3), cambiata.blocchi.at(3)) << "the request made";
    EXPECT_NE(TemperaturaMostrata(), temperatura);
    EXPECT_EQ(Registri(), std::vector<std::string>{std::filesystem::path(nuovo).filename().string()});

    Piattaforma::Copione::Azzera();
    poi.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(Pezzo(SuLinea(), 4), Pezzo(prima, 4));
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// A map change kept (its record waiting), then a request that rests on no
// part the restore writes back: the restore's box alone, the request's
// frames each reached the ECU the times one such request sends them, and
// the ECU holds the map as before the kept change.
TEST_F(RegistriInAttesa, RichiesteSenzaPartiRiscritteFatteComeChieste) {
    struct Caso {
        const char* nome;
        int32_t scheda;
        std::function<void()> fai;
        // The commands of the request's frames and how many of each one request sends.
        std::vector<std::pair<uint8_t, int32_t>> trame;
    } const casi[] = {
        // Block 2 with the switch flag, with the fuel asked, then without the flag.
        {"switch press", SCHEDA_MAPPA, [] { Posta(REQ_PRESS_SWITCH); }, {{CMD_WRITE_BLK2, 3}}},
        {"error clearing", SCHEDA_MAPPA, [] { Posta(REQ_CLEAR_ECU_ERRORS); }, {{CMD_CLEAR_ERRORS, 1}}},
        {"petrol pressure table", SCHEDA_MAPPA, [] { Posta(REQ_LOAD_PETROL_PRESS_TABLE); }, {{CMD_WRITE_BLK17, 1}}},
        // Block 3, then the gas-pressure compensation table.
        {"switchover temperature", SCHEDA_COMMUTAZIONE, [this] { TemperaturaScelta(); },
         {{CMD_WRITE_BLK3, 1}, {CMD_WRITE_BLK9, 1}}},
    };
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
        const Immagine prima = SuLinea();
        std::vector<uint8_t> comandi;
        std::vector<int32_t> attese;
        for (const auto& [comando, volte] : c.trame) {
            comandi.push_back(comando);
            attese.push_back(volte);
        }
        std::vector<int32_t> inizio;
        // A request a reply held past the line's wait cut after its restore
        // ("the ECU did not answer") sent other frames than one request
        // does: the whole is made again.
        const std::string senzaRisposta = ModMain::VoceLingua(1067).toStdString();
        const auto tagliata = [&senzaRisposta] {
            for (const std::string& b : Box())
                if (b.rfind(senzaRisposta, 0) == 0) return true;
            return false;
        };
        for (int prova = 0; prova == 0 || (tagliata() && prova < 5); ++prova)
            ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
                [&] {
                    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
                    TieniCambioMappa(true);
                    ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
                },
                [&] {
                    ecuB->RifiutaScritture(0);
                    inizio = Passate(comandi);
                    c.fai();
                    Piattaforma::Copione::Azzera();
                }));
        EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})})
            << TestiBox();
        std::vector<int32_t> inviate = Passate(comandi);
        for (size_t k = 0; k < inviate.size(); ++k) inviate[k] -= inizio[k];
        EXPECT_EQ(inviate, attese);
        EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), ModBlck::ImmagineMappa(prima.mappe[0]));
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
    }
}

// The switch press rests on no page's values: after a press cut and kept
// (block 2 with the switch flag up in the ECU, the writing back refused), the
// next press puts block 2 back, its box alone, and is then made whole on what
// the ECU holds, though it writes the block the restore wrote back.
TEST_F(RegistriInAttesa, PressioneDopoUnaPressioneTenuta) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    int32_t inizio = 0;
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
        [&] {
            // The flag's write taken, the fuel's refused, and the writing back.
            ASSERT_NO_FATAL_FAILURE(
                ScritturaTagliataComune::TagliaConRifiuto(*this, *ecuB, 1, [] { Posta(REQ_PRESS_SWITCH); }));
            ASSERT_NE(SuLinea().blocchi.at(2).at(2), prima.blocchi.at(2).at(2)) << "the switch flag up";
        },
        [&] {
            ecuB->RifiutaScritture(0);
            Piattaforma::Copione::Azzera();
            inizio = relay->Passate(CMD_WRITE_BLK2);
            Posta(REQ_PRESS_SWITCH);
        }));
    EXPECT_EQ(Box(), std::vector<std::string>{Ripristinata(VoceImpostazioni, {VoceModificaRipristinata})})
        << TestiBox();
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK2) - inizio, 1 + 3) << "block 2 written back, then the press's three writes";
    EXPECT_EQ(SuLinea().blocchi.at(2).at(2), prima.blocchi.at(2).at(2)) << "the switch flag down again";
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
}

// "+" on the main map while Tune/ cannot be written: nothing is sent, the box
// names the folder, and the page shows what the ECU holds, "+" and "-" live.
// Writable again, one "+" moves the cell one step from what the ECU held: the
// refused step does not ride on it.
TEST_F(RegistriInAttesa, PiuConTuneInSolaLetturaPoiScrivibile) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const std::string rigaPrima = PrimaRiga();
    const std::string tune = base.File("Tune");
    if (!CartellaProva::Immutabile(tune, true)) GTEST_SKIP() << "this file system cannot make a folder immutable";
    // Writable again however the case ends, so that its folder can go.
    const struct Sblocca {
        std::string cartella;
        ~Sblocca() { CartellaProva::Immutabile(cartella, false); }
    } sblocca{tune};
    const int32_t mappeInviate = relay->Passate(CMD_WRITE_MAP);
    ASSERT_NO_FATAL_FAILURE(PrimaCellaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    CartellaProva::Immutabile(tune, false);
    const std::vector<std::string> box = Box();
    ASSERT_EQ(box.size(), 1u) << TestiBox();
    EXPECT_NE(box[0].find(ModMain::VoceLingua(ModMain::VoceCartellaNonScrivibile).toStdString()), std::string::npos)
        << box[0];
    EXPECT_NE(box[0].find(tune), std::string::npos) << box[0];
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), mappeInviate);
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    FrmMatrix* m = MDIFrm::IstanzaFrmMatrix0;
    EXPECT_EQ(PrimaRiga(), rigaPrima);
    EXPECT_EQ(ModBlck::ImmagineMappa(ModMain::PaginaMappaK(0)), ModBlck::ImmagineMappa(prima.mappe[0]));
    EXPECT_TRUE(m->CmdUp->isEnabled() && m->CmdDw->isEnabled());

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(PrimaCellaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(Box().empty()) << TestiBox();
    const Immagine dopo = SuLinea();
    const std::vector<size_t> diversi = ByteDiversi(prima, dopo);
    ASSERT_EQ(diversi.size(), 1u);
    const size_t i = diversi[0];
    EXPECT_EQ(static_cast<uint8_t>(ModBlck::ImmagineMappa(dopo.mappe[0])[i]),
              static_cast<uint8_t>(ModBlck::ImmagineMappa(prima.mappe[0])[i]) + 1)
        << "one step up";
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// The switchover temperature cut and kept (block 3 in the ECU, the
// compensation table refused, and the writing back), then a step further on
// the same page: block 3 is put back, the step (made on the temperature the
// page showed) is not made and a box of its own says so, and the page shows
// the ECU's temperature. The next step from there is made.
TEST_F(RegistriInAttesa, TemperaturaSullaPaginaCheIlRipristinoCambia) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    const Immagine prima = SuLinea();
    const std::string mostrata = TemperaturaMostrata();
    Immagine mista;
    std::vector<int32_t> inizio;
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
        [&] {
            ASSERT_NO_FATAL_FAILURE(
                ScritturaTagliataComune::TagliaConRifiuto(*this, *ecuB, 1, [this] { TemperaturaScelta(); }));
            mista = SuLinea();
            ASSERT_NE(mista.blocchi.at(3), prima.blocchi.at(3));
            ASSERT_NE(TemperaturaMostrata(), mostrata);
        },
        [&] {
            ecuB->RifiutaScritture(0);
            inizio = Passate({CMD_WRITE_BLK3, CMD_WRITE_BLK9});
            TemperaturaScelta();
            Piattaforma::Copione::Azzera();
        }));
    EXPECT_EQ(Box(), (std::vector<std::string>{Ripristinata(VoceTemperatura, {VoceModificaRipristinata}),
                                               ModMain::VoceLingua(VoceRichiestaNonFatta).toStdString()}))
        << TestiBox();
    EXPECT_EQ(Passate({CMD_WRITE_BLK3, CMD_WRITE_BLK9}), (std::vector<int32_t>{inizio[0] + 1, inizio[1]}))
        << "block 3 written back, nothing of the step sent";
    EXPECT_EQ(Differenze(prima, SuLinea()), "");
    EXPECT_EQ(TemperaturaMostrata(), mostrata);
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());

    ASSERT_NO_FATAL_FAILURE(TemperaturaUnPasso());
    EXPECT_TRUE(Box().empty()) << TestiBox();
    EXPECT_EQ(SuLinea().blocchi.at(3), mista.blocchi.at(3)) << "one step from the temperature before";
    EXPECT_NE(TemperaturaMostrata(), mostrata);
}

} // namespace RegistriInAttesaProva
