#include "engine/MDIFrmRichieste.h"

#include "engine/MDIFrmCambioRichiesta.h"

#include <algorithm>
#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModRetta.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/MDIFrmScritture.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckVettori.h"
#include "link/ModMappeDati.h"
#include "engine/ServiziInterfaccia.h"
#include "engine/MDIFrmInitObd.h"
#include "engine/MDIFrmLetture.h"
#include "engine/ModBlckSequenza.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainOrigineDati.h"
#include "link/ModBlckModifiche.h"
#include "link/ModEmula.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

using ModPipe::EsitoTransazione;

namespace MDIFrm {

namespace {

constexpr int16_t VoceMappa = 1;
constexpr int16_t VoceBlocco = 9;
constexpr int16_t VoceNomeSenzaFile = 880;
constexpr int16_t VoceNomeEFileNonScritti = 888;
constexpr int16_t VoceModificaSoglieNonInviata = 871;

using ModBlck::EsitoPasso;

// A step marked to show its text when it fails, unless it has told the user
// itself; returns whether it succeeded. The box is chosen by the cause the
// step carries: a transaction refused unsent (another operation held the
// line) is told as that, not as a failed write or exchange (a text of the
// step's own stays); a change cut after frames went out is told by what
// cut it and what the ECU now holds.
bool Passo(EsitoPasso esito, int16_t voce = VoceFallimento) {
    if (esito) return true;
    ModMain::UltimaRichiestaRiuscita = false;
    // The request's change ends at its first failed step: the frames its
    // earlier steps wrote are written back and read back, and nothing more
    // of it is sent.
    ModBlck::CambioFallito(esito);
    // The page that made the change shows what the ECU holds again.
    MDIFrm::RicaricaQuandoSlotLibero();
    RichiestaInCorso* richiesta = RichiestaAttuale();
    if (!richiesta) return false;
    // A change refused for its origin is told once, after the row: the steps
    // after it, refused unsent because the change has ended, add no box (a
    // busy line, a failed write) that would stand in place of that one.
    if (esito.Perche() == EsitoPasso::FuoriOrigine || richiesta->fuoriOrigine) {
        richiesta->fuoriOrigine = true;
        return false;
    }
    // One box for the change: the steps it skipped add none.
    if (std::exchange(richiesta->detta, true)) return false;
    if (CambioTagliato()) {
        // What the ECU now holds is what the technician must know, whatever
        // the failed step told.
        MostraCambioInterrotto();
        return false;
    }
    const ModBlck::CambioInTrame* c = ModBlck::CambioInTrame::Attuale();
    // A frame its record could not guard was not sent: the record's box told why.
    const bool detto = esito.Perche() == EsitoPasso::Detto || (c && c->Causa().Perche() == EsitoPasso::Detto);
    if (!detto && esito.Perche() == EsitoPasso::NonInviato &&
        (voce == VoceFallimento || voce == VoceBlocco || voce == VoceMappa))
        voce = ModMain::VoceLineaOccupata;
    if (c && c->Fase() == ModBlck::FaseCambio::PrimaInSospeso) {
        // Told when the request ends, unless a later step of it writes the
        // first frame back and the box says what the ECU then holds.
        richiesta->detta = false;
        if (!richiesta->rinviata) richiesta->rinviata = detto ? int16_t{0} : voce;
        return false;
    }
    if (detto) return false;
    // A change of which nothing reached the ECU (no table cleared either),
    // for a known cause: the cause is said, not the bare failure; a command
    // whose reply was lost may have gone in, and what the ECU holds was read
    // back.
    const std::optional<int16_t> perche = VoceCausa(esito);
    if (voce == VoceFallimento && perche && c && c->Esito() == ModBlck::EsitoCambio::NonScritto &&
        !ConAzzeramenti(c->Trame()) && !ModMain::RichiestaSenzaModifiche(c->Codice()))
        ModMain::MostraVoci({*perche, ConComandi(c->Trame()) ? VoceEsitoIncerto : VoceNienteScritto});
    else
        ModMain::MostraVoce(voce);
    return false;
}
// The same for callees that give what their transactions ended with.
bool PassoCodice(EsitoTransazione esito) { return Passo(EsitoPasso::Di(esito)); }

// A step of the layers above, which give a bool: a transaction refused
// unsent meanwhile (another operation held the line) is its cause, and a
// failure it told the user of itself (`ModMain::FallimentoSpiegato`) is told.
EsitoPasso DelServizio(const std::function<bool()>& servizio) {
    const uint32_t rifiutate = ModPipe::TransazioniRifiutate;
    ModMain::FallimentoSpiegato = false;
    if (servizio()) return EsitoPasso::Fatto;
    if (std::exchange(ModMain::FallimentoSpiegato, false)) return EsitoPasso::Detto;
    return ModPipe::TransazioniRifiutate != rifiutate ? EsitoPasso::NonInviato : EsitoPasso::NonRiuscito;
}

// Map page k (0 also for the threshold table, `soglie`) holds what the ECU
// holds before a write carries it; otherwise the step is refused, named.
bool Letta(int k, bool soglie = false) {
    if (MappaLetta(k, soglie)) return true;
    ModMain::UltimaRichiestaRiuscita = false;
    return false;
}

// As Letta, for a step the page decided on what memory held of the table or
// map: one this connection had not read is read now, and the step is not made
// (the user is told to make it again, now on the ECU's contents).
bool LettaPrima(int k, bool soglie = false) {
    const bool nonLetta = VoceParteNonLetta(k, soglie) != 0;
    if (!Letta(k, soglie)) return false;
    return !nonLetta || Passo(EsitoPasso::NonRiuscito, VoceModificaSoglieNonInviata);
}

// The main map's writer sends the threshold table with a map only when it
// differs from MappaTaratura: after a write of the table, what the ECU holds.
void SoglieNellEcu() {
    if (!ModMain::NonLette.Soglie) ModMain::MappaTaratura = ModMain::MatSoglie;
}

bool ScriviSoglie(TabellaSoglie& tabella) {
    // A change made on bytes that were not the ECU's is not sent.
    if (!LettaPrima(0, true)) return false;
    const EsitoPasso scritta = ModBlck::ScriviTabellaSoglie(tabella, ModMain::MatSoglie);
    SoglieNellEcu();
    return Passo(scritta);
}

// The four tables read whole: none of them is missing any more.
void LeggiTabelle() {
    if (PassoCodice(ModBlck::LeggiTabelleMappetta(ModBlck::DatiGrezzi1B, ModBlck::DatiGrezzi1C, ModBlck::DatiGrezzi20,
                                                  ModBlck::DatiGrezzi1F)))
        ModMain::NonLette.Tabelle = {};
}

// After a map write cut part way, the page is what the ECU holds (the chunks
// written were put back and read again), not the edit: the chunks after the
// failing one never went out. A write of which nothing went out shows the
// ECU too, once the request has ended (`EseguiRichiesta`).
EsitoPasso MappaScritta(int k, EsitoPasso scritta) {
    if (!scritta && CambioTagliato()) ModMain::PaginaMappaK(k) = ModMain::PaginaEcuK(k);
    return scritta;
}

bool ScriviMappa0(int16_t forza) {
    if (!Letta(0)) return false;
    const EsitoPasso scritta = ModBlck::ScriviMappaEcu(ModMain::MappaPagina0, ModMain::PaginaEcu0,
                                                       ModMain::MatSoglie, ModMain::MappaTaratura, forza);
    if (scritta) SoglieNellEcu();
    return Passo(MappaScritta(0, scritta));
}

int32_t Valore(size_t blocco, size_t k) {
    const auto& v = TabellaBlocchi.at(blocco).Valori;
    return k < v.size() ? v[k] : 0;
}

void ModoLinea(uint8_t modo) {
    std::string risposta;
    ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, static_cast<char>(modo)), ModBlck::AttesaPipe, risposta);
}

// Only a reply to block 3's own request becomes block 3: an ECU that did not
// answer, or a late reply to another request, leaves it as it was.
void LeggiBlocco3() { ModBlck::LeggiBloccoEcu(3, TabellaBlocchi.at(3), true); }

// Map form and carburetion view of map page k after a map write or read.
void RicaricaMappa(int k) {
    auto& ui = Interfaccia();
    ui.FrmMatrix_ColoraMatriceGradiente(k);
    ui.FrmMatrix_CaricaMatriceInGriglia(k);
    ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(k);
    ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(k);
    ui.FrmMatrix_AbilitaTasti(k);
    ui.FRM_ZEBCarburazione_AbilitaTasti(k);
}

// Body of 28 (and of 25, 51, 58, 64): the edited option table written and read back.
void ScriviOpzioni() {
    ScriviSoglie(ModMain::MatSoglieModificata);
    auto& ui = Interfaccia();
    ui.FrmObd_AzzeraRiferimenti();
    ui.FrmObd_AggiornaVisualizzazioni();
    switch (ModMain::PaginaCorrente) {
    case SCHEDA_COMMUTAZIONE: ui.FRM_ZEBCommutazione_AggiornaSelezioni(); break;
    case SCHEDA_GESTIONE: ui.FRM_ZEBGestione_AggiornaSelezioni(); break;
    case SCHEDA_OBD: ui.FrmObd_AggiornaSelezioniObd(); break;
    default: break;
    }
}

// Map editor or carburetion view of a map page, by the option bit the ECU answered.
void SelezionaEditor(uint8_t bit, int32_t editor, int32_t carburazione) {
    Interfaccia().SelezioneScheda((ModMain::ByteVisteMappe() & bit) == 0 ? editor : carburazione);
}

void CaricaConfigurazione() {
    // The configuration a firmware update's finish still to be done loads,
    // loaded by hand as its box advises, is the update's write: it takes
    // nothing from a change waiting to be put back after that finish.
    std::error_code e;
    const bool copiaDellAggiornamento =
        ModMain::AggiornamentoDaFinire && !ModMain::CopiaDellAggiornamentoDaFinire.empty() &&
        std::filesystem::equivalent(ModMain::PercorsoCaricamento, ModMain::CopiaDellAggiornamentoDaFinire, e);
    const ModBlck::ScrittureDellaProcedura proprie(ModBlck::ScrittureDellaProcedura::Attive() || copiaDellAggiornamento);
    if (Passo(DelServizio([] { return Interfaccia().CaricaConfigurazioneInEcu(ModMain::PercorsoCaricamento); })))
        ModMain::RiconnessioneRichiesta = 1;
    ModMain::PercorsoCaricamento.clear();
}

void ScriviBlocchi3Opzioni2() {
    Passo(ScriviBlocco3());
    ScriviSoglie(ModMain::MatSoglie);
    Passo(ScriviBlocco2());
}

void ApplicaSequenza(bool anticipata) {
    ModBlck::CalcolaSequenzaIniezione(ModMain::PhaseShifterCorrente, anticipata);
    const bool blocco15 = Passo(ScriviBlocco15());
    const bool blocco12 = Passo(ScriviBlocco12());
    // Block 16 carries the wizard's progress bit: not recorded after a failed write.
    if (blocco15 && blocco12) Passo(ScriviBlocco16());
}

// The axes every map page shows, as memory holds them.
void CaricaAssi() {
    auto& ui = Interfaccia();
    for (int k = 0; k < 3; ++k) {
        ui.FrmMatrix_CaricaAssiInMatrice(k);
        ui.FRM_ZEBCarburazione_CaricaAssiInMatrice(k);
    }
}

} // namespace

void AssiDaiVettori() {
    if (!ModMain::NonLette.Vettori)
        Interfaccia().CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                         ModMain::AsseTinjLavoro, true);
    CaricaAssi();
}

namespace {

// Runs the row of the code; false when the slot must keep a follow-up code.
bool EseguiRiga(int32_t codice) {
    auto& ui = Interfaccia();
    const int32_t pagina = ModMain::PaginaCorrente;
    switch (codice) {
    case REQ_READ_BLK3:
        LeggiBlocco3();
        ui.FrmInjSetPopUp_AggiornaSelezioni(false);
        break;
    case REQ_CLEAR_ECU_ERRORS:
        Passo(ModBlck::CancellaErroriEcu());
        ui.FrmError_VisualizzaErrori();
        break;
    case REQ_SET_LINK_PARAM_1: ModoLinea(1); break;
    case REQ_SET_LINK_PARAM_0: ModoLinea(0); break;
    case REQ_SET_LINK_PARAM_2: ModoLinea(2); break;
    case REQ_WRITE_BLK3: Passo(ScriviBlocco3()); break;
    case REQ_SAVE_CONFIG_FILE: {
        // The archive page's new name goes into block 18 from inside the
        // save, once every other read has succeeded. A failed name write
        // stops the save (no file); its one box says that neither the name
        // nor the file was written, or, when block 18 as the ECU now holds
        // it carries the name all the same, or could not be read after a
        // write that may have reached it, what a save refused after the
        // name went out says: the ECU may carry a name with no file.
        enum class Nome { NonInviato, Scritto, NonScritto } nome = Nome::NonInviato;
        std::function<bool()> scriviNome;
        if (ModMain::SalvataggioRichiesto) scriviNome = [&nome] {
            if (ScriviBlocco18()) {
                nome = Nome::Scritto;
                return true;
            }
            nome = ModBlck::ScritturaForseInEcu ? Nome::Scritto : Nome::NonScritto;
            if (TabellaBlocchi.size() > 18) {
                std::vector<int32_t> conNome = TabellaBlocchi[18].Valori;
                ModBlck::ApplicaModifiche(conNome, ModBlck::ModificheBlocco18);
                if (conNome == TabellaBlocchi[18].Valori) nome = Nome::Scritto;
            }
            return false;
        };
        const EsitoPasso salvato =
            DelServizio([&] { return ui.SalvaConfigurazioneDaEcu(ModMain::PercorsoSalvataggio, scriviNome); });
        Passo(salvato, nome == Nome::NonScritto ? VoceNomeEFileNonScritti
                       : nome == Nome::Scritto  ? VoceNomeSenzaFile
                                                : ModMain::VoceSalvataggioNonRiuscito);
        break;
    }
    case REQ_LOAD_CONFIG_PARAMS:
    case REQ_LOAD_CONFIG_MAPS:
    case REQ_LOAD_CONFIG_FILE:
    case REQ_LOAD_CONFIG_COMP:
        CaricaConfigurazione();
        break;
    case REQ_WRITE_MAP0:
        ScriviMappa0(0);
        RicaricaMappa(0);
        break;
    case REQ_PRESS_SWITCH: Passo(ModBlck::EseguiCommutazione()); break;
    case REQ_SET_INJECTORS:
        if (Passo(ModBlck::ScriviSelezioneCilindri()) && Letta(0, true)) {
            ModMain::MatSoglie[14] = 0;
            ScriviSoglie(ModMain::MatSoglie);
            ModBlck::TempoBlocco = ModBlck::CalcolaFattoreGiriTempo(Valore(3, 1), Valore(3, 0));
        }
        ui.FrmInjSetPopUp_AggiornaSelezioni(true);
        ui.FRM_ZEBCommutazione_AggiornaSelezioni();
        break;
    case REQ_WRITE_TEMP_TABLE: Passo(ModBlck::ScriviTabellaTemperatura()); break;
    case REQ_WRITE_COMP_TABLES:
        Passo(ModBlck::ScriviTabelleCompensazione());
        if (pagina == SCHEDA_OBD) ui.FrmObd_AggiornaSelezioniObd();
        break;
    case REQ_WRITE_SWITCH_TEMP:
        Passo(ScriviBlocco3());
        ui.PreparaScritturaComPGasX(Valore(3, 2) + 1);
        ModBlck::TabellaCompensazioneSel = 2;
        Passo(ModBlck::ScriviTabelleCompensazione());
        break;
    case REQ_WRITE_ECU_INFO:
        Passo(ScriviBlocco5(ModMain::FrameMenuCustom));
        // The panel and the fields show the record as the ECU now holds it.
        if (pagina == SCHEDA_HOME)
            ui.FRM_ZEBMenu_VisualizzaDatiCentralina(TabellaBlocchi.at(0).UltimaRisposta, ModMain::FirmwareFile);
        break;
    case REQ_START_OBD:
        // Its window tells why the start failed; a write of it that failed
        // after another went out is told, as for any change cut part way,
        // by what the ECU now holds; a start that switched the OBD function
        // off and stopped before switching it on leaves it off, and says so.
        if (!InizializzaObd()) {
            const EsitoPasso causa = ModBlck::CambioInTrame::Attuale()->Causa();
            if (CambioTagliato()) {
                Passo(causa);
            } else if (RichiestaInCorso* r = RichiestaAttuale();
                       ObdLasciatoSpento() && r && !std::exchange(r->detta, true)) {
                std::vector<int16_t> voci;
                if (const auto perche = VoceCausa(causa)) voci.push_back(*perche);
                voci.push_back(VoceObdLasciatoSpento);
                ModMain::MostraVoci(voci);
            }
        }
        ui.FrmObd_AggiornaParametriObd();
        ui.FrmObd_AggiornaSelezioniObd();
        ui.FrmObd_AggiornaVisualizzazioneNew();
        break;
    case REQ_WRITE_BLK12:
        // A refused OBD setting is told, as every other block write is: the
        // page's reload alone would put the old choice back without a word.
        Passo(ScriviBlocco12());
        ui.FrmObd_AggiornaSelezioniObd();
        if (pagina == SCHEDA_INJDIR) ui.FRM_ZEBinjDir_AggiornaSelezioni();
        break;
    case REQ_READ_ERRORS:
        ui.LeggiErroriEcu();
        ui.FrmError_VisualizzaErrori();
        break;
    case REQ_WRITE_MAP_AXES:
        // Axes edited from vectors this connection did not read are no
        // change of the ECU's: refused, named. Breakpoints that do not rise
        // are refused (with their own message): nothing is written and the
        // vectors are not rebuilt from the ECU's.
        if (ModMain::NonLette.Vettori) {
            Passo(EsitoPasso::NonRiuscito, VoceVettoriNonLetti);
        } else if (ui.CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                         ModMain::AsseTinjLavoro, false)) {
            const EsitoTransazione r = ModBlck::LeggiScriviVettori(ModBlck::VettoreRpm, ModBlck::VettoreTinj, -1);
            const bool inviata = CambioTagliato();
            const bool nonInviata = r == EsitoTransazione::RifiutataNonInviata && !inviata;
            // Refused unsent before any half went out (another operation held
            // the line): told as that; the axes edited stay for the write to
            // be asked again. Any other failure leaves the vectors and the
            // axes as the ECU holds them: as read back after what was written
            // was put back, or as they were.
            if (r != EsitoTransazione::Fatta && !nonInviata) {
                ModBlck::VettoreRpm = ModBlck::VettoreRpmEcu;
                ModBlck::VettoreTinj = ModBlck::VettoreTinjEcu;
            }
            // The maps' axes drawn from those vectors before any box says
            // what the maps show.
            if (!nonInviata) AssiDaiVettori();
            Passo(EsitoPasso::Di(r), VoceBlocco);
            if (!nonInviata) break;
        }
        CaricaAssi();
        break;
    case REQ_WRITE_MAP0_LINE:
        // Every chunk goes out: the page must be the ECU's everywhere else.
        if (!Letta(0)) break;
        ModRetta::CalcolaCurvaRetta(ModRetta::CurvaCorrezione, ModRetta::RettaCorrezione);
        ModRetta::CompattaCurvaInMappa(ModMain::MappaPagina0, ModRetta::CurvaCorrezione);
        ScriviMappa0(-1);
        ModRetta::EstraiCurvaDaMappa(ModMain::MappaPagina0, ModRetta::CurvaCorrezione);
        break;
    case REQ_WRITE_BLK3_OPTIONS:
        Passo(ScriviBlocco3());
        ScriviOpzioni();
        break;
    case REQ_WRITE_BLK2:
        Passo(ScriviBlocco2());
        if (pagina == SCHEDA_OBD) ui.FrmObd_AggiornaSelezioniObd();
        if (pagina == SCHEDA_LAMBDA) ui.FRM_ZEBLambda_AggiornaSelezioni();
        if (pagina == SCHEDA_GESTIONE) ui.FRM_ZEBGestione_AggiornaSelezioni();
        if (pagina == SCHEDA_HOME) ui.FRM_ZEBMenu_VisualizzaDatiCentralina(TabellaBlocchi.at(0).UltimaRisposta, ModMain::FirmwareFile);
        if (pagina == SCHEDA_ERRORI) ui.FrmError_AggiornaVisualizzazioni(true);
        break;
    case REQ_WRITE_OPTIONS: ScriviOpzioni(); break;
    case REQ_READ_BLK10: PassoCodice(LeggiBlocco10()); break;
    case REQ_RESET_HISTOGRAM: PassoCodice(ModBlck::AzzeraTIsto()); break;
    case REQ_RESET_PETROL_ACQ:
        PassoCodice(ModBlck::AzzeraTBenz());
        PassoCodice(ModBlck::AzzeraTIsto());
        LeggiTabelle();
        break;
    case REQ_RESET_GAS_ACQ:
        PassoCodice(ModBlck::AzzeraTGas());
        PassoCodice(ModBlck::AzzeraTRisult());
        PassoCodice(ModBlck::AzzeraTIsto());
        LeggiTabelle();
        break;
    case REQ_READ_ACQ_TABLES: LeggiTabelle(); break;
    case REQ_WRITE_MAP0_RESET_ACQ:
        ScriviMappa0(0);
        PassoCodice(ModBlck::AzzeraTGas());
        PassoCodice(ModBlck::AzzeraTRisult());
        PassoCodice(ModBlck::AzzeraTIsto());
        break;
    case REQ_WRITE_BLK3_OPTIONS_BLK2:
        ScriviBlocchi3Opzioni2();
        ui.FrmObd_AggiornaSelezioniObd();
        break;
    case REQ_WRITE_OBD_SETTINGS:
        ScriviBlocchi3Opzioni2();
        if (pagina == SCHEDA_OBD) {
            ui.FrmObd_AggiornaSelezioniObd();
            ui.FrmObd_AggiornaVisualizzazioni();
        }
        break;
    case REQ_WRITE_OPTIONS_BLK2:
        ScriviSoglie(ModMain::MatSoglie);
        Passo(ScriviBlocco2());
        ui.FrmObd_AggiornaSelezioniObd();
        break;
    case REQ_LOAD_RESULT_TABLE:
        Passo(LeggiMappeVcmRpmDafileEScarica(ModBlck::DatiGrezzi20, ModMain::PercorsoCaricamento));
        ui.FrmObd_AggiornaSelezioniObd();
        break;
    case REQ_WRITE_BANK_OPTIONS:
        ScriviSoglie(ModMain::MatSoglie);
        ui.FrmInjSetPopUp_AggiornaSelezioni(true);
        break;
    case REQ_WRITE_LAMBDA_EMULATION:
        Passo(ModEmula::ScriviEmulazione());
        ui.FRM_ZEBLambda_AggiornaSelezioni();
        break;
    case REQ_WRITE_LAMBDA_PROBE:
        Passo(ScriviBlocco3());
        // Block 2 follows when block 3 as written asks for it (block 11 changes neither).
        Passo(ModEmula::ScriviEmulazione());
        if ((Valore(2, 2) & 0x10) != 0 && Valore(3, 38) == 0) {
            ModBlck::ModificheBlocco2 = {ModificaPendente{0, 2, 0x10}};
            Passo(ScriviBlocco2());
        }
        ui.FRM_ZEBLambda_AggiornaSelezioni();
        break;
    case REQ_MAP_DIALOG_BUSY:
    case REQ_IGNORED_71:
    case REQ_IGNORED_72:
        break;
    case REQ_WRITE_BLK14:
        Passo(ScriviBlocco14());
        ui.FrmObd_AggiornaSelezioniObd();
        ui.FrmObd_Form_Resize();
        break;
    case REQ_SELECT_MAP2_EDITOR:
        ScriviOpzioni();
        SelezionaEditor(0x01, SCHEDA_MAPPA_2, SCHEDA_CARBURAZIONE_2);
        break;
    case REQ_SELECT_MAP0_EDITOR:
        ScriviOpzioni();
        SelezionaEditor(0x08, SCHEDA_MAPPA, SCHEDA_CARBURAZIONE);
        break;
    case REQ_SELECT_MAP1_EDITOR:
        ScriviOpzioni();
        SelezionaEditor(0x02, SCHEDA_MAPPA_1, SCHEDA_CARBURAZIONE_1);
        break;
    case REQ_SEND_CMD_69: Passo(ModBlck::InviaComando69()); break;
    case REQ_WRITE_BLK15:
        Passo(ScriviBlocco15());
        switch (pagina) {
        case SCHEDA_GESTIONE: ui.FRM_ZEBGestione_AggiornaSelezioni(); break;
        case SCHEDA_COMMUTAZIONE: ui.FRM_ZEBCommutazione_AggiornaSelezioni(); break;
        case SCHEDA_ERRORI: ui.FrmError_AggiornaAbilitazioni(); break;
        case SCHEDA_SEQINJ: ui.FrmSeqInj_AggiornaSelezioni(true); break;
        case SCHEDA_SENSORI: ui.FRM_ZEBSensori_AggiornaSelezioni(); break;
        default: break;
        }
        break;
    case REQ_WRITE_BLK3_BLK14:
        Passo(ScriviBlocco3(), VoceBlocco);
        Passo(ScriviBlocco14(), VoceBlocco);
        switch (pagina) {
        case SCHEDA_MAPPA: ui.FrmMatrix_CambiaTipoGriglia(0, pagina); break;
        case SCHEDA_MAPPA_1: ui.FrmMatrix_CambiaTipoGriglia(1, pagina); break;
        case SCHEDA_MAPPA_2: ui.FrmMatrix_CambiaTipoGriglia(2, pagina); break;
        case SCHEDA_CARBURAZIONE: ui.FRM_ZEBCarburazione_CambiaTipoGriglia(0, pagina); break;
        case SCHEDA_CARBURAZIONE_1: ui.FRM_ZEBCarburazione_CambiaTipoGriglia(1, pagina); break;
        case SCHEDA_CARBURAZIONE_2: ui.FRM_ZEBCarburazione_CambiaTipoGriglia(2, pagina); break;
        default: break;
        }
        break;
    case REQ_ACQUIRE_INJ_SEQUENCE:
        // The popup checked the threshold table's power options before posting:
        // a table this connection had not read is read now and nothing is sent,
        // so that the check is made again on the ECU's table.
        if (!LettaPrima(0, true)) break;
        if (Passo(ModBlck::AvviaAcquisizione(4, ModBlck::EsitoRichiesta))) {
            ModBlck::CalcolaSequenzaIniezione(ModMain::PhaseShifterCorrente, true);
            // Chained: the next tick writes block 15 as an ordinary request.
            ModMain::RichiestaPendente.Imposta(REQ_WRITE_BLK15, ModMain::GenerazioneDellaRichiesta());
            return false;
        }
        break;
    case REQ_WRITE_BLK3_BLK15:
        Passo(ScriviBlocco3(), VoceBlocco);
        Passo(ScriviBlocco15(), VoceBlocco);
        if (pagina == SCHEDA_COMMUTAZIONE) ui.FRM_ZEBCommutazione_AggiornaSelezioni();
        break;
    case REQ_WRITE_BLK16:
        Passo(ScriviBlocco16());
        if (pagina == SCHEDA_INJDIR) ui.FRM_ZEBinjDir_AggiornaSelezioni();
        break;
    case REQ_READ_BLK16:
        ui.LeggiBloccoBlk8();
        ui.FRM_ZEBinjDir_AggiornaSelezioni();
        break;
    case REQ_READ_ADAPTIVE_MAP:
        Passo(LeggiAdattativa());
        if (pagina == SCHEDA_MAPPA_1) {
            ui.FrmMatrix_ColoraMatriceGradiente(1);
            ui.FrmMatrix_CaricaMatriceInGriglia(1);
        } else if (pagina == SCHEDA_CARBURAZIONE_1) {
            ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(1);
            ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(1);
        }
        break;
    case REQ_WRITE_MAP2:
        if (Letta(2))
            Passo(MappaScritta(2, ModBlck::ScriviMappaMape(ModMain::MappaPagina2, ModMain::PaginaEcu2)),
                  VoceMappa);
        RicaricaMappa(2);
        break;
    case REQ_WRITE_MAP1:
        if (Letta(1))
            Passo(MappaScritta(1, ModBlck::ScriviMappaAdat(ModMain::MappaPagina1, ModMain::PaginaEcu1)),
                  VoceMappa);
        RicaricaMappa(1);
        break;
    case REQ_WRITE_BLK19:
        if (ModMain::AbilitaNuovaObd.Confermata()) Passo(ScriviBlocco19());
        break;
    case REQ_READ_OBD_INFO_ERROR:
        if (ModMain::AbilitaNuovaObd.Confermata()) Passo(LeggiOBDInfoError());
        break;
    case REQ_WRITE_BLK12_BLK19:
        Passo(ScriviBlocco12());
        if (ModMain::AbilitaNuovaObd.Confermata()) Passo(ScriviBlocco19());
        break;
    case REQ_ACQUIRE_INJ_SEQUENCE_DI:
        if (Passo(ModBlck::AvviaAcquisizione(4, ModBlck::EsitoRichiesta))) {
            bool ok = false;
            ModMain::TestoEsitoRisposta(ModBlck::EsitoRichiesta, ok);
            if (ok) Passo(ScriviBlocco16());
        }
        break;
    case REQ_APPLY_SEQUENCE_NORMAL: ApplicaSequenza(false); break;
    case REQ_APPLY_SEQUENCE_ANTICIPATED: ApplicaSequenza(true); break;
    case REQ_WRITE_BLK15_BLK16:
        Passo(ScriviBlocco15());
        Passo(ScriviBlocco16());
        break;
    case REQ_LOAD_PETROL_PRESS_TABLE: Passo(DelServizio([&ui] { return ui.ScriviComPBenX(); })); break;
    case REQ_SEND_CUSTOM_FRAME:
        InviaComandoCustom(ModMain::ComandoCustom);
        ModMain::RispostaCustom = ModMain::ComandoCustom;
        break;
    case REQ_LOAD_GAS_PRESS_TABLE: Passo(DelServizio([&ui] { return ui.ScriviComPGasX(); })); break;
    default:
        ModMain::MostraVoce(VoceFallimento);
        break;
    }
    return true;
}

} // namespace

void EseguiRichiesta() {
    const int32_t codice = ModMain::RichiestaPendente;
    ModMain::UltimaRichiestaRiuscita = true;
    CambioDellaRichiesta cambio(codice, ModMain::GenerazioneDellaRichiesta());
    bool svuota = true;
    try {
        // A close asked under the box of a restore made before it: the
        // request is not made, nothing is written after the close.
        if (!cambio.FuoriOrigine() && !ModMain::ProgrammaInChiusura()) {
            svuota = EseguiRiga(codice);
            cambio.Compiuto();
        }
    } catch (...) {
        // An error no step handled ends the request, and with it the change.
        cambio.Errore();
        svuota = true;
    }
    if (cambio.Concludi()) svuota = true;
    if (codice == REQ_SAVE_CONFIG_FILE) ModMain::ConcludiSalvataggio();
    if (svuota) {
        ModMain::RichiestaPendente.Svuota();
    }
}

} // namespace MDIFrm
