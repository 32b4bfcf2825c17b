// A change whose record was kept (its write back refused) is put back before
// anything else is written to its ECU, and what became of the request that
// came first is told: one made from the page's values is not made when the
// restore wrote anything (the box says so, the page shows the ECU with its
// controls live), and made as asked when the restore wrote nothing; a save
// or a configuration load runs after it. A restore that fails is tried once
// per connect, and a record that cannot be removed is named at once and never
// put back again. The calibration's Start puts it back before the run writes. Each on a serial line, the simulated ECU behind a relay.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QtWidgets/QComboBox>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "calibration/FrmAutoTuning.h"
#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModMappeDati.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/FRM_ZEBLambda.h"
#include "e2e/DueCentraline.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"
#include "support/TaraturaBreve.h"

namespace RipristinoPrimaDellaRichiestaProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

// What the main map's box says: put back; not put back now.
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceDaRitentare = 1076;
// The request made from the page was not made; the record not removed.
constexpr int16_t VoceRichiestaNonFatta = 1090;
constexpr int16_t VoceRegistroNonRimosso = 1091;

class RipristinoPrimaDellaRichiesta : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

using ScritturaTagliataComune::ByteDiversi;
using ScritturaTagliataComune::PrimaCellaSu;

using CartellaProva::Immutabile;

// "+" on the maps page while a record waits. Its change still in the ECU
// (kept after a cut), the restore writes it back: the "+" is not made, a box
// after the restore's says so, the page shows what the ECU holds with "+"
// and "-" live, and
// the next "+" moves that cell one step from what the page shows. Its parts
// already as before (a record whose change the ECU no longer holds), the
// restore writes nothing: the "+" is made at once.
TEST_F(RipristinoPrimaDellaRichiesta, IlPiuSullaMappaDopoUnCambioTenuto) {
    struct Caso {
        const char* nome;
        bool riscritto;
    } const casi[] = {{"change in the ECU", true}, {"change no longer in the ECU", false}};
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
        const Immagine prima = SuLinea();
        const std::string rigaPrima = ScritturaTagliataComune::PrimaRiga();
        // What one step up on the first cell writes, and no other byte.
        Immagine unPasso;
        ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro(
            [&] {
                if (c.riscritto) {
                    unPasso = TieniCambioMappa(true);
                    return;
                }
                // A record of the last chunk as the ECU holds it, the change said
                // to have written one byte of it otherwise.
                size_t inizio = 0;
                for (size_t p = 0; p < 4; ++p) inizio += ModBlck::LunghezzaPezzoMappa(p);
                ModBlck::TramaDelCambio t{
                    ModBlck::GenereParte::PezzoMappa, 0, 4,
                    ModBlck::ImmagineMappa(prima.mappe[0]).substr(inizio, ModBlck::LunghezzaPezzoMappa(4))};
                t.dopo = t.prima;
                t.dopo[0] = static_cast<char>(static_cast<uint8_t>(t.dopo[0]) + 1);
                ASSERT_TRUE(ModMain::ScriviRegistro(PercorsoDelRegistro(), ModMain::IdentitaCorrente(false),
                                                    ModMain::RigheCambio({REQ_WRITE_MAP0, {t}, true})));
            },
            [this] {
                ecuB->RifiutaScritture(0);
                PrimaCellaSu();
                Piattaforma::Copione::Azzera();
            }));
        const std::vector<std::string> box = BoxSenzaRitenti();
        ASSERT_EQ(box.size(), c.riscritto ? 2u : 1u) << TestiBox();
        const std::string nonFatta = ModMain::VoceLingua(VoceRichiestaNonFatta).toStdString();
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
        FrmMatrix* m = MDIFrm::IstanzaFrmMatrix0;
        EXPECT_TRUE(m->CmdUp->isEnabled() && m->CmdDw->isEnabled());
        if (c.riscritto) {
            EXPECT_EQ(box, (std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata}), nonFatta}));
            EXPECT_EQ(Differenze(prima, SuLinea()), "");
            EXPECT_EQ(ScritturaTagliataComune::PrimaRiga(), rigaPrima);
            Piattaforma::Copione::Azzera();
            ASSERT_NO_FATAL_FAILURE(PrimaCellaSu());
            ASSERT_NO_FATAL_FAILURE(Finisci());
            EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
        } else {
            EXPECT_EQ(box.front().find(nonFatta), std::string::npos) << box.front();
        }
        const Immagine dopo = SuLinea();
        const std::vector<size_t> diversi = ByteDiversi(prima, dopo);
        ASSERT_EQ(diversi.size(), 1u) << "one cell one step up";
        if (c.riscritto) {
            EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0])[diversi[0]],
                      ModBlck::ImmagineMappa(unPasso.mappe[0])[diversi[0]]);
        }
        EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0]), ModBlck::ImmagineMappa(ModMain::PaginaMappaK(0)));
        EXPECT_NE(ScritturaTagliataComune::PrimaRiga(), rigaPrima);
        EXPECT_TRUE(m->CmdUp->isEnabled() && m->CmdDw->isEnabled());
        // Back to where the case began, for the next.
        Piattaforma::Copione::Azzera();
        ScritturaTagliataComune::PassoSullePrimeCelle(1, false);
        ASSERT_NO_FATAL_FAILURE(Finisci());
        ASSERT_EQ(Differenze(prima, SuLinea()), "");
    }
}

// Requests that do not rest on the page's values run once the restore has
// ended, as asked: a save writes its file; a configuration load, saved
// before a change made whole, takes the ECU back to the file.
TEST_F(RipristinoPrimaDellaRichiesta, SalvataggioECaricamentoDopoIlRipristino) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const std::string salvata = base.File("Data/primaDelCambio.cfg");
    {
        const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
        ASSERT_TRUE(ModMain::RichiediSalvataggio(salvata, false));
    }
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(std::filesystem::exists(salvata));
    ASSERT_TRUE(Box().empty()) << TestiBox();

    // The save, with a record waiting.
    const std::string file = base.File("Data/dopoIlRipristino.cfg");
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro([this] { TieniCambioMappa(true); },
                                                 [&] {
                                                     ecuB->RifiutaScritture(0);
                                                     const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
                                                     ASSERT_TRUE(ModMain::RichiediSalvataggio(file, false));
                                                 }));
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Differenze(prima, SuLinea()), "");

    // The load of the file saved first, over a change made whole, with a
    // record waiting.
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(PrimaCellaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_TRUE(Box().empty()) << TestiBox();
    const Immagine cambiata = SuLinea();
    ASSERT_NE(Differenze(prima, cambiata), "");
    const auto carica = [&] {
        const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
        ModMain::PercorsoCaricamento = salvata;
        ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
    };
    ASSERT_NO_FATAL_FAILURE(RichiestaSulRegistro([this] { TieniCambioMappa(true); },
                                                 [&] {
                                                     ecuB->RifiutaScritture(0);
                                                     carica();
                                                 }));
    const std::vector<std::string> box = Box();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.front(), MappaRipristinata({VoceMappaRipristinata})) << TestiBox();
    // A load a reply held past the line's wait cut after the restore says
    // so, and is made again.
    const std::string tagliato = ModMain::VoceLingua(ModMain::VoceCaricamentoInterrotto).toStdString();
    const auto cortato = [&tagliato] {
        const std::vector<std::string> b = Box();
        return std::find(b.begin(), b.end(), tagliato) != b.end();
    };
    for (int prova = 0; prova < 5 && cortato(); ++prova) {
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(ConLaLineaFerma(carica));
    }
    EXPECT_EQ(ByteDiversi(prima, SuLinea()), std::vector<size_t>{}) << "the map as the file holds it";
}

// A restore refused for good (every write back refused at the connect): its
// box once; then three changes on other pages are made as asked, with no box
// and nothing more tried; the next connect puts the change back.
TEST_F(RipristinoPrimaDellaRichiesta, RipristinoRifiutatoUnaVoltaPerCollegamento) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const Immagine mista = TieniCambioMappa(true);
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    // Until the case's own connect the ECU takes only the writes of the
    // changes asked: a connect the machine's load makes refuses the restore again.
    laRichiesta.emplace(*ecuB);
    EXPECT_TRUE(SoloBox(MappaRipristinata({VoceDaRitentare})));

    struct Cambio {
        const char* nome;
        int32_t scheda;
        std::function<void()> fai;
        std::function<std::string()> mostrato;
    } const cambi[] = {
        {"switchover temperature", SCHEDA_COMMUTAZIONE, [this] { ScritturaTagliataComune::TemperaturaDiCommutazione(f); },
         &ScritturaTagliataComune::TemperaturaMostrata},
        {"lambda probe", SCHEDA_LAMBDA,
         [this] {
             QComboBox* c = MDIFrm::IstanzaFRM_ZEBLambda->CmbSondaSel;
             ASSERT_TRUE(c->isVisible() && c->isEnabled());
             ASSERT_TRUE(SceltaLista::Scegli(f, c, SceltaLista::Modo::Freccia,
                                             SceltaLista::PassoVerso(c, c->currentIndex(), 0)));
         },
         [] { return MDIFrm::IstanzaFRM_ZEBLambda->CmbSondaSel->currentText().toStdString(); }},
        {"axes", SCHEDA_MAPPA, &ScritturaTagliataComune::AssiPredefiniti, &ScritturaTagliataComune::Intestazioni},
    };
    for (const Cambio& c : cambi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(Mostra(c.scheda));
        const Immagine primaDelCambio = SuLinea();
        const std::string mostratoPrima = c.mostrato();
        // Set aside until the next connect: no request tries it (the ECU
        // would refuse it, its box as a connect's).
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa()) << "the refused restore tried again before the next connect";
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            ASSERT_NO_FATAL_FAILURE(c.fai());
        }
        // The axes' question, answered as it was asked.
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
        const Immagine dopo = SuLinea();
        EXPECT_NE(c.mostrato(), mostratoPrima);
        EXPECT_NE(Differenze(primaDelCambio, dopo), "");
        EXPECT_EQ(Differenze(ImmagineCentralina::Leggi(), dopo), "") << "memory holds what the ECU holds";
        EXPECT_EQ(ModBlck::ImmagineMappa(dopo.mappe[0]), ModBlck::ImmagineMappa(mista.mappe[0]))
            << "nothing of the kept change put back";
    }

    Piattaforma::Copione::Azzera();
    laRichiesta.reset();
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    EXPECT_EQ(BoxSenzaRitenti(), std::vector<std::string>{MappaRipristinata({VoceMappaRipristinata})}) << TestiBox();
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), ModBlck::ImmagineMappa(prima.mappe[0]));
}

// The record's folder made read-only once the change is put back: the
// folder is named at once, after the restore's box, and the "+" asked on the
// page the restore changed is not made. Writable again, the next "+" is made
// as asked: the record goes, and nothing is put back again.
TEST_F(RipristinoPrimaDellaRichiesta, CartellaDelRegistroInSolaLettura) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    const std::string tune = base.File("Tune");
    std::string giornale;
    bool bloccata = false;
    RichiestaSulRegistro(
        [&] {
            TieniCambioMappa(true);
            giornale = ModMain::GiornaleDellaCentralina();
            ASSERT_TRUE(std::filesystem::exists(giornale));
        },
        [&] {
            ecuB->RifiutaScritture(0);
            Piattaforma::Copione::Azzera();
            bloccata = Immutabile(tune, true);
            if (bloccata) PrimaCellaSu();
        });
    Immutabile(tune, false);
    if (!bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    const std::vector<std::string> box = Box();
    ASSERT_EQ(box.size(), 3u) << TestiBox();
    EXPECT_EQ(box[0], MappaRipristinata({VoceMappaRipristinata}));
    EXPECT_NE(box[1].find(ModMain::VoceLingua(VoceRegistroNonRimosso).toStdString()), std::string::npos) << box[1];
    EXPECT_NE(box[1].find(tune), std::string::npos) << box[1];
    EXPECT_EQ(box[2], ModMain::VoceLingua(VoceRichiestaNonFatta).toStdString());
    EXPECT_EQ(Differenze(prima, SuLinea()), "");

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(PrimaCellaSu());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    EXPECT_EQ(ByteDiversi(prima, SuLinea()).size(), 1u) << "the \"+\" made";
    EXPECT_FALSE(std::filesystem::exists(giornale));
}

// The calibration's Start with a record waiting: the change is put back
// before the calibration writes anything, its box first, and the run then
// starts as asked.
TEST_F(RipristinoPrimaDellaRichiesta, TaraturaDopoIlRipristino) {
    base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());
    ModTaratura::PassoTaratura = 0;
    ModTaratura::StopTaratura = 0;
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const Immagine prima = SuLinea();
    // A reply the machine's load holds past the line's wait may cut the run
    // before its first step (it says the ECU's communication failed, and
    // ends at Cancel, as the technician ends it), after its restore put the
    // change back: the change kept again and the run started again. The ECU
    // refuses every write until Start, so that no connect the load makes
    // puts the change back before it; such a connect sets the refused
    // restore aside, cleared as a connect's restore starts, so that Start's
    // restore comes as if no connect had come between.
    // A connect that a lost reply left without the ECU's identification
    // starts no run either: it says so, and the case connects again.
    FrmAutoTuning* pagina = nullptr;
    const auto fallita = [&pagina] {
        const QString testo = pagina->LblCalMsg_->text();
        return testo.contains(QString::fromStdString(ModTaratura::VoceTune(17))) ||
               testo.contains(QString::fromStdString(ModMain::TestoVoce(ModTaratura::VoceIdentitaNonLetta)));
    };
    const auto inAttesa = [this] { return !SupportoTest::RegistriSulDisco(base.File("Tune")).empty(); };
    bool avviata = false;
    std::vector<std::string> box;
    for (int prova = 0; prova < 5 && !avviata; ++prova) {
        if (!inAttesa()) {
            ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
            ASSERT_NO_FATAL_FAILURE(TieniCambioMappa(true));
        }
        ecuB->RifiutaScritture(0xFD, 0, 0);
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_AUTOTARATURA));
        pagina = MDIFrm::IstanzaFrmAutoTuning;
        ASSERT_NE(pagina, nullptr);
        bool registro = false;
        {
            struct Ferma {
                Ferma() { MDIFrm::Timer1Attivo = 1; }
                ~Ferma() { MDIFrm::Timer1Attivo = 0; }
            } ferma;
            if (!ModMain::RegistroCambioInAttesa()) ModMain::RipristiniDelCollegamento();
            registro = ModMain::RegistroCambioInAttesa();
            if (registro) {
                ecuB->RifiutaScritture(0);
                Piattaforma::Copione::Azzera();
                SupportoTest::Clic(pagina->CmdCalStart);
            }
        }
        ASSERT_TRUE(registro) << "the record kept does not wait";
        // The run starts: step 1 asks for the injector type.
        ASSERT_TRUE(AttendiFinche(
            [&] { return (ModTaratura::PassoTaratura == 1 && pagina->CmdCalOk->Enabled()) || fallita(); },
            Lentezza::LimiteMs()))
            << pagina->LblCalMsg_->text().toStdString() << "\n" << TestiBox();
        box = Box();
        if (fallita()) {
            if (pagina->CmdCalCancel->Enabled()) SupportoTest::Clic(pagina->CmdCalCancel);
            ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione != STATO_TARATURA; }, Lentezza::LimiteMs()));
            ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
            continue;
        }
        avviata = true;
    }
    ModTaratura::StopTaratura = -1;
    EXPECT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0 &&
                                          ModMain::AvvioTaratura == 0; },
                              Lentezza::LimiteMs()));
    ModTaratura::PassoTaratura = 0;
    ModTaratura::StopTaratura = 0;
    ASSERT_TRUE(avviata) << "no run came to its first step";
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.front(), MappaRipristinata({VoceMappaRipristinata}));
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
    EXPECT_EQ(ModBlck::ImmagineMappa(SuLinea().mappe[0]), ModBlck::ImmagineMappa(prima.mappe[0]));
}

} // namespace RipristinoPrimaDellaRichiestaProva
