#include "engine/MDIFrmRichieste.h"

#include <algorithm>
#include <array>
#include <exception>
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

constexpr int16_t VoceFallimento = 29;
constexpr int16_t VoceMappa = 1;
constexpr int16_t VoceBlocco = 9;
constexpr int16_t VoceNomeSenzaFile = 880;
constexpr int16_t VoceNomeEFileNonScritti = 888;
constexpr int16_t VoceModificaSoglieNonInviata = 871;

// What the box says of a change whose later frame failed: the frames written
// before it put back, or not all of them.
constexpr int16_t VoceAssiRipristinati = 1048;
constexpr int16_t VoceAssiMisti = 1049;
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceMappaMista = 1051;
constexpr int16_t VoceModificaRipristinata = 1052;
constexpr int16_t VoceModificaMista = 1053;
// The result table's load put back, the gas table it cleared left cleared.
constexpr int16_t VoceRipristinataTranneAzzerate = 1062;
// What the ECU holds after the cut could not be read back (no record kept).
constexpr int16_t VoceCambioNonRiletto = 1063;
// A change found in its record at a connect: every part of it in the ECU,
// kept; a part changed since (or another ECU), left; not put back now, its
// record kept for the next connect.
constexpr int16_t VoceCambioTrovatoIntero = 1074;
constexpr int16_t VoceCambioEstraneo = 1075;
constexpr int16_t VoceCambioDaRitentare = 1076;
// The same before a request, the calibration or a firmware update, which
// then write at once.
constexpr int16_t VoceCambioDaRitentareOra = 1092;
// Not tried: a newer change of the same bytes waits to be put back first.
constexpr int16_t VoceCambioDietroAUnPiuNuovo = 1109;
// The record could not be written before a later frame: heads the change's
// box, with the folder.
constexpr int16_t VoceRegistroNonScrittoDopo = 1077;
// The change cut while the program runs on, its record kept for the next connect.
constexpr int16_t VoceCambioTenuto = 1078;
// Ends the box of a restore that wrote anything back before a request made
// from the page's values: that request was not made.
constexpr int16_t VoceRichiestaNonFatta = 1090;
// Follows a part changed since: what still held the change was put back.
constexpr int16_t VoceRestoRipristinato = 1079;
// Follows the box of a change put back or mixed that cleared acquisition tables.
constexpr int16_t VoceTabelleAzzerate = 1064;
// Every frame of the change taken, the read that checks them failed.
constexpr int16_t VoceScrittoNonRiletto = 1065;
// What cut the change, said first: a part refused by the ECU, not answered,
// not sent because another operation held the line, refused before it was
// sent (made on other data than memory's).
constexpr int16_t VoceCausaRifiutata = 1066;
constexpr int16_t VoceCausaSenzaRisposta = 1067;
constexpr int16_t VoceCausaLineaOccupata = 1069;
constexpr int16_t VoceCausaNonInviata = 1070;
// Why the read that checks the change failed, said first: refused, not
// answered, not sent because another operation held the line.
constexpr int16_t VoceVerificaRifiutata = 1071;
constexpr int16_t VoceVerificaSenzaRisposta = 1072;
constexpr int16_t VoceVerificaNonInviata = 1073;
// The read that checks the change answered twice, each time with other data.
constexpr int16_t VoceVerificaDiscorde = 1093;
// The OBD start switched the OBD function off and did not switch it on again.
constexpr int16_t VoceObdLasciatoSpento = 1094;
// Every frame taken, parts read back twice alike without some of what the
// change asked (the ECU keeps other values there): heads the box that names them.
constexpr int16_t VoceCambioNonTenuto = 1095;
// Follows the cause of a lone frame whose outcome is not known.
constexpr int16_t VoceEsitoIncerto = 1096;
// Follows the cause of a change of which nothing reached the ECU.
constexpr int16_t VoceNienteScritto = 1097;
// A change a record keeps, none of which is found in the ECU.
constexpr int16_t VoceNienteDaRiportare = 1098;
constexpr int16_t VoceForseEseguito = 1099;
// The names of the parts a change writes.
constexpr int16_t VoceNomiMappe[3] = {882, 883, 884};
constexpr int16_t VoceNomeSoglie = 885;
constexpr int16_t VoceNomeBlocco = 1010;
constexpr int16_t VoceNomeVettori = 1012;
constexpr int16_t VoceNomeTabellaRisultato = 1013;

// The request being carried out: a request is one change, told in one box;
// the box of a failed first step waits for the rest of the request (its
// frame may be in the ECU, and a later step of the change, asked for, writes
// it back; 0: the step told it itself); a change refused for its origin is
// told once, after the row.
struct RichiestaInCorso {
    bool detta = false;
    std::optional<int16_t> rinviata;
    bool fuoriOrigine = false;
};
// The one `EseguiRichiesta` runs; a step's failure is told through it.
RichiestaInCorso* richiesta = nullptr;
// Makes `r` the request being run for the scope.
class InCorso {
public:
    explicit InCorso(RichiestaInCorso& r) : precedente_(std::exchange(richiesta, &r)) {}
    ~InCorso() { richiesta = precedente_; }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;

private:
    RichiestaInCorso* precedente_;
};

using ModBlck::EsitoPasso;

// The sentence that says what cut a change, none when the step told it.
std::optional<int16_t> VoceCausa(EsitoPasso causa) {
    switch (causa.Perche()) {
    case EsitoPasso::RifiutatoDallaCentralina: return VoceCausaRifiutata;
    case EsitoPasso::SenzaRisposta: return VoceCausaSenzaRisposta;
    case EsitoPasso::NonInviato: return VoceCausaLineaOccupata;
    case EsitoPasso::FuoriOrigine: return VoceCausaNonInviata;
    case EsitoPasso::Fatto:
    case EsitoPasso::Detto:
    case EsitoPasso::NonRiuscito:
    case EsitoPasso::Discordi: return std::nullopt;
    }
    return std::nullopt;
}

// Whether `trame` clear a table the ECU fills again itself.
bool ConAzzeramenti(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(),
                       [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Azzeramento; });
}
// Whether `trame` send a command that stays done (no image to put back).
bool ConComandi(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(),
                       [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Comando; });
}
// Whether `trame` switch the OBD function off for the OBD start.
bool ConObdSpento(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(), [](const ModBlck::TramaDelCambio& t) {
        return t.genere == ModBlck::GenereParte::Comando && t.indice == CMD_WRITE_BLK2;
    });
}

// The box of the request's change cut part way. While the program ends, a
// change the ECU holds in part, or whose state could not be read, keeps its
// record: the box says it will be put back at the next connect.
void MostraCambioInterrotto() {
    const ModBlck::CambioInTrame& c = *ModBlck::CambioInTrame::Attuale();
    const bool tenuto = ModMain::RegistroCambioInCorso() && ModMain::RegistroTenuto(c);
    // A record that could not be written stopped it: named first, with its folder.
    std::string testa;
    if (const std::string cartella = ModMain::RegistroNonScrittoIn(); !cartella.empty())
        testa = ModMain::TestoVoce(VoceRegistroNonScrittoDopo) + "\r\n" + cartella + "\r\n\r\n";
    ModMain::MostraVoci(VociCambioInterrotto(c.Codice(), c.Esito(), c.Causa(), ConAzzeramenti(c.Trame()), tenuto,
                                             ObdLasciatoSpento() && c.Codice() == REQ_START_OBD),
                        testa);
}

// What a change whose frames the ECU all took and whose check read failed
// for `causa` says: why it failed, then that nothing was put back.
std::vector<int16_t> VociCambioNonRiletto(EsitoPasso causa) {
    const int16_t perche = causa.Perche() == EsitoPasso::RifiutatoDallaCentralina ? VoceVerificaRifiutata
                           : causa.Perche() == EsitoPasso::NonInviato          ? VoceVerificaNonInviata
                           : causa.Perche() == EsitoPasso::Discordi            ? VoceVerificaDiscorde
                                                                                : VoceVerificaSenzaRisposta;
    return {perche, VoceScrittoNonRiletto};
}
void MostraCambioNonRiletto(EsitoPasso causa) { ModMain::MostraVoci(VociCambioNonRiletto(causa)); }

// The name of part `t` in a box.
std::string NomeParte(const ModBlck::TramaDelCambio& t) {
    using ModBlck::GenereParte;
    switch (t.genere) {
    case GenereParte::PezzoMappa:
        if (t.indice < 3) return ModMain::TestoVoce(VoceNomiMappe[t.indice]);
        break;
    case GenereParte::Soglie: return ModMain::TestoVoce(VoceNomeSoglie);
    case GenereParte::MezzoVettore: return ModMain::TestoVoce(VoceNomeVettori);
    case GenereParte::TabellaRisultato: return ModMain::TestoVoce(VoceNomeTabellaRisultato);
    case GenereParte::Blocco:
    case GenereParte::Azzeramento:
    case GenereParte::Comando: break;
    }
    return ModMain::TestoVoce(VoceNomeBlocco) + " " + std::to_string(t.indice);
}

// The parts `parti` the ECU keeps otherwise than a change asked, under the
// head that says so: one a line, a map or the vectors once.
std::string TestoNonTenute(const std::vector<ModBlck::TramaDelCambio>& parti) {
    std::vector<std::string> nomi;
    for (const ModBlck::TramaDelCambio& t : parti)
        if (std::string n = NomeParte(t); std::find(nomi.begin(), nomi.end(), n) == nomi.end()) nomi.push_back(std::move(n));
    std::string testo = ModMain::TestoVoce(VoceCambioNonTenuto);
    for (const std::string& n : nomi) testo += "\r\n" + n;
    return testo;
}

// The box of a change the ECU took whole that keeps other values than were
// asked in some parts: it names them, then, when a read that checks the
// change failed, says that too.
void MostraCambioNonTenuto(const ModBlck::CambioInTrame& c) {
    std::string testa = TestoNonTenute(c.NonTenute());
    std::vector<int16_t> voci;
    if (c.Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto) {
        testa += "\r\n\r\n";
        voci = VociCambioNonRiletto(c.CausaVerifica());
    }
    ModMain::MostraVoci(voci, testa);
}

// Whether the request's change was cut after some of its frames went out.
bool CambioTagliato() {
    const ModBlck::CambioInTrame* c = ModBlck::CambioInTrame::Attuale();
    if (!c) return false;
    switch (c->Esito()) {
    case ModBlck::EsitoCambio::Ripristinato:
    case ModBlck::EsitoCambio::RipristinatoTranneAzzerate:
    case ModBlck::EsitoCambio::Misto:
    case ModBlck::EsitoCambio::NonRiletto: return true;
    case ModBlck::EsitoCambio::Scritto:
    case ModBlck::EsitoCambio::ScrittoNonRiletto:
    case ModBlck::EsitoCambio::NonScritto:
    case ModBlck::EsitoCambio::TrovatoIntero: return false;
    }
    return false;
}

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

// Requests whose writes are not put back when a later step fails, as their
// row says (`Procedura`): a configuration load keeps its own record of what
// it wrote; a save sends one frame (the name) and its box tells what a
// failed file leaves in the ECU.
bool SenzaRipristino(int32_t codice) {
    return ModMain::TipoDellaRichiesta(codice) == ModMain::TipoRichiesta::Procedura;
}

void CaricaConfigurazione() {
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

// The working axes drawn again from the vectors memory holds of the ECU
// (unless this connection could not read them), and shown on every map page.
void AssiDaiVettori() {
    if (!ModMain::NonLette.Vettori)
        Interfaccia().CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                         ModMain::AsseTinjLavoro, true);
    CaricaAssi();
}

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
            } else if (ObdLasciatoSpento() && richiesta && !std::exchange(richiesta->detta, true)) {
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
            Passo(EsitoPasso::Di(r), VoceBlocco);
            if (!nonInviata) {
                AssiDaiVettori();
                break;
            }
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

// Changes being written now, on either stack: the close reads it on the main one.
int cambiInScrittura = 0;

// Memory's copies of what the pages show and stage for a request: the maps,
// the option table and its edit copy, the vectors and the working axes. A
// restore's read backs set them to the ECU's; a request made from what its
// page showed runs on them as they were.
struct ValoriDellePagine {
    std::array<PaginaMappa, 3> mappe{};
    TabellaSoglie soglie{}, soglieModificate{};
    ModBlck::VettoreGiri giri{};
    ModBlck::VettoreTempi tempi{};
    decltype(ModMain::AsseRpmLavoro) asseGiri{};
    decltype(ModMain::AsseTinjLavoro) asseTempi{};
    static ValoriDellePagine Ora() {
        ValoriDellePagine v;
        for (int k = 0; k < 3; ++k) v.mappe[static_cast<size_t>(k)] = ModMain::PaginaMappaK(k);
        v.soglie = ModMain::MatSoglie;
        v.soglieModificate = ModMain::MatSoglieModificata;
        v.giri = ModBlck::VettoreRpm;
        v.tempi = ModBlck::VettoreTinj;
        v.asseGiri = ModMain::AsseRpmLavoro;
        v.asseTempi = ModMain::AsseTinjLavoro;
        return v;
    }
    void Rimetti() const {
        for (int k = 0; k < 3; ++k) ModMain::PaginaMappaK(k) = mappe[static_cast<size_t>(k)];
        ModMain::MatSoglie = soglie;
        ModMain::MatSoglieModificata = soglieModificate;
        ModBlck::VettoreRpm = giri;
        ModBlck::VettoreTinj = tempi;
        ModMain::AsseRpmLavoro = asseGiri;
        ModMain::AsseTinjLavoro = asseTempi;
    }
};

} // namespace

ScritturaCambio::ScritturaCambio() { ++cambiInScrittura; }
ScritturaCambio::~ScritturaCambio() { --cambiInScrittura; }
bool CambioInScrittura() { return cambiInScrittura > 0; }

namespace {

// The restore of the newest record left for the connected ECU, told in one
// box. `richiesta`: the restore comes before a request (or the calibration,
// a firmware update) that writes as soon as it has ended, so a restore that
// fails says that it is tried again at the next connect without the advice
// that nothing is written before then. Every page shows what the ECU then
// holds. The parts it sent a write back to (none when no record of this
// ECU's was read, or nothing needed writing).
std::vector<ModBlck::TramaDelCambio> RiportaRegistroTrovato(bool richiesta) {
    const ModMain::RegistroCambioTrovato trovato = ModMain::TrovaRegistroCambio();
    switch (trovato.stato) {
    case ModMain::RegistroCambioTrovato::Stato::Nessuno: return {};
    case ModMain::RegistroCambioTrovato::Stato::AltraGemella:
        // Nothing of it is read or written here: it waits for its ECU.
        ModMain::MostraVoce(ModMain::VoceRegistroDiUnaGemella);
        return {};
    case ModMain::RegistroCambioTrovato::Stato::Illeggibile: {
        const std::string daParte = ModMain::MettiDaParteRegistro(trovato.percorso);
        ModMain::MostraVoceEDettagli(ModMain::VoceRegistroCambioDanneggiato, QString::fromLocal8Bit(daParte.c_str()));
        // Not moved: named once for this connect.
        if (daParte == trovato.percorso) ModMain::RipristinoNonRiuscito(trovato.percorso);
        return {};
    }
    case ModMain::RegistroCambioTrovato::Stato::Presente: break;
    }
    const ModMain::CambioRegistrato& cambio = trovato.cambio;
    // What cut it the box's head says: a cut whose box said the record was
    // kept (the record says so, whatever ended the program after), or the
    // program's end while the change was being written.
    const int16_t voceTesta = cambio.tagliato || ModMain::TenutoInQuestaEsecuzione(trovato.percorso)
                                  ? ModMain::VoceCambioTenutoPrima
                                  : ModMain::VoceCambioDopoLaFine;
    const std::string testa = ModMain::TestoVoce(voceTesta) + "\r\n" +
                              ModMain::TestoVoce(ModMain::VoceNomeCambio(cambio.codice)) + "\r\n\r\n";
    // A newer change of the same bytes still waits: undone before it, this
    // one would take the newer's values for bytes changed since, and the
    // newer's undo would then write this one's back. Nothing read or written.
    if (trovato.dietroAUnPiuNuovo) {
        ModMain::MostraVoci({VoceCambioDietroAUnPiuNuovo}, testa);
        ModMain::RipristinoNonRiuscito(trovato.percorso);
        return {};
    }
    // A close asked meanwhile lets it end and tell what it did.
    const ScritturaCambio scrittura;
    // Nothing is read or written unless the line mode is set: the record
    // waits for the next connect.
    ModBlck::RipristinoDaRegistro r;
    r.daRitentare = true;
    {
        const ModBlck::ModoLineaDue modo;
        if (modo.Impostato() == ModPipe::EsitoTransazione::Fatta)
            r = ModBlck::RiportaIndietroLetto(cambio.trame, cambio.confermato, cambio.tagliato);
    }
    // The page shown shows what the ECU now holds; the maps' axes are drawn
    // from the vectors read back.
    MDIFrm::RicaricaQuandoSlotLibero();
    if (std::any_of(cambio.trame.begin(), cambio.trame.end(),
                    [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::MezzoVettore; }))
        AssiDaiVettori();
    const std::vector<int16_t> voci =
        VociRipristinoDaRegistro(cambio.codice, r, ConAzzeramenti(r.fatte), ConObdSpento(r.fatte), richiesta);
    std::string coda = ModMain::ElencoCambiateDopo(r.cambiateDopo);
    // Found whole, parts its checks found kept otherwise than asked and
    // still holding what they found: named here, whatever ended the program
    // before its own box. One holding something else since is named once,
    // as changed since.
    if (r.esito == ModBlck::EsitoCambio::TrovatoIntero) {
        std::vector<ModBlck::TramaDelCambio> parti;
        for (const size_t k : cambio.nonTenute)
            if (std::none_of(r.cambiateDopo.begin(), r.cambiateDopo.end(),
                             [&](const ModBlck::TramaDelCambio& t) { return t.StessaParte(cambio.trame.at(k)); }))
                parti.push_back(cambio.trame.at(k));
        if (!parti.empty()) coda = TestoNonTenute(parti) + (coda.empty() ? "" : "\r\n\r\n" + coda);
    }
    ModMain::MostraVoci(voci, testa, coda);
    // Committed: what it wrote is the technician's, and no older record of
    // this ECU puts it back.
    if (r.esito == ModBlck::EsitoCambio::TrovatoIntero)
        ModMain::TogliDaiRegistriPiuVecchi(cambio.trame, cambio.ordine, trovato.percorso);
    // Told: the record goes once nothing of the change can be put back any
    // more; otherwise the next connect tries again, and until then every
    // change is made as asked. It keeps only the frames known sent: those
    // after them never went out, and their parts may be written since.
    if (!r.daRitentare) {
        ModMain::RimuoviRegistroCambio(trovato.percorso);
    } else {
        if (r.inviate > 0 && r.inviate < cambio.trame.size()) {
            ModMain::CambioRegistrato inviato = cambio;
            inviato.trame.resize(r.inviate);
            std::erase_if(inviato.nonTenute, [&](size_t k) { return k >= r.inviate; });
            ModMain::RiscriviRegistroCambio(trovato.percorso, inviato);
        }
        ModMain::RipristinoNonRiuscito(trovato.percorso);
    }
    return r.riscritte;
}

// Every record this ECU keeps put back, newest first, each told in its box:
// one whose restore fails waits for the next connect and holds back neither
// the older ones nor what comes after. The parts a write back was sent to.
std::vector<ModBlck::TramaDelCambio> RiportaRegistri(bool richiesta) {
    std::vector<ModBlck::TramaDelCambio> riscritte;
    // Each pass removes a record or sets it aside for this connect; the bound
    // only guards against a folder that changes under it.
    for (int n = 0; n < 64 && ModMain::RegistroCambioInAttesa(); ++n) {
        const std::vector<ModBlck::TramaDelCambio> fatte = RiportaRegistroTrovato(richiesta);
        riscritte.insert(riscritte.end(), fatte.begin(), fatte.end());
    }
    return riscritte;
}

} // namespace

void CambioNonFinito() {
    // A connect tries again what the one before could not put back.
    ModMain::RipristiniDelCollegamento();
    const bool riportati = ModMain::RegistroCambioInAttesa();
    RiportaRegistri(false);
    // None of this ECU's: another ECU's record that waits for it is told.
    if (!riportati && ModMain::TrovaRegistroCambio().stato == ModMain::RegistroCambioTrovato::Stato::AltraGemella)
        RiportaRegistroTrovato(false);
}

std::vector<ModBlck::TramaDelCambio> RipristinoPrimaDiScrivere(int32_t richiesta) {
    const bool connessa = ModMain::StatoConnessione == STATO_ESECUZIONE ||
                          ModMain::StatoConnessione == STATO_CONNESSO || ModMain::StatoConnessione == STATO_TARATURA;
    if (!connessa || ModMain::RichiestaSenzaModifiche(richiesta)) return {};
    return RiportaRegistri(true);
}

std::vector<int16_t> VociRipristinoDaRegistro(int32_t codice, const ModBlck::RipristinoDaRegistro& r, bool azzerate,
                                              bool obdSpento, bool richiesta) {
    using ModBlck::EsitoCambio;
    if (r.esito == EsitoCambio::TrovatoIntero) return {VoceCambioTrovatoIntero};
    std::vector<int16_t> voci;
    if (r.estranee) voci.push_back(VoceCambioEstraneo);
    if (r.daRitentare) {
        // Before a request, what is asked is written now: no advice that
        // nothing is written before the next connect.
        voci.push_back(richiesta ? VoceCambioDaRitentareOra : VoceCambioDaRitentare);
        return voci;
    }
    // Nothing of the change was found in the ECU (it never went in, or a
    // restore cut since had put it back): said, unless a part changed since
    // says what there is to know.
    if (r.nienteEntrato) {
        if (r.forse) voci.push_back(VoceForseEseguito);
        else if (!r.estranee) voci.push_back(VoceNienteDaRiportare);
        return voci;
    }
    // What still held the change was put back (when anything did): said as a
    // cut says it, unless a part changed since says it itself and nothing is
    // left mixed.
    if (r.estranee && r.esito != EsitoCambio::Misto) {
        if (r.riscritto) voci.push_back(VoceRestoRipristinato);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
    } else {
        const std::vector<int16_t> resto =
            VociCambioInterrotto(codice, r.esito, ModBlck::EsitoPasso::NonRiuscito, azzerate, false, obdSpento);
        voci.insert(voci.end(), resto.begin(), resto.end());
    }
    // Its last step sent left nothing to read back: it may have been done.
    if (r.forse) voci.push_back(VoceForseEseguito);
    return voci;
}

std::vector<int16_t> VociCambioInterrotto(int32_t codice, ModBlck::EsitoCambio esito, ModBlck::EsitoPasso causa,
                                          bool azzerate, bool tenuto, bool obdSpento) {
    using ModBlck::EsitoCambio;
    std::vector<int16_t> voci;
    if (const auto perche = VoceCausa(causa)) voci.push_back(*perche);
    if (tenuto) {
        // Nothing the technician could do now is advised, only that the next
        // connect puts the change back: the program ends, or runs on with
        // the ECU holding part of the change, or not read.
        voci.push_back(ModMain::UscitaRichiesta == 1 ? ModMain::VoceCambioAlProssimoCollegamento : VoceCambioTenuto);
        if (azzerate && esito == EsitoCambio::Misto) voci.push_back(VoceTabelleAzzerate);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
        return voci;
    }
    if (esito == EsitoCambio::NonRiletto) {
        voci.push_back(VoceCambioNonRiletto);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
        return voci;
    }
    const bool misto = esito == EsitoCambio::Misto;
    switch (codice) {
    case REQ_WRITE_MAP_AXES: voci.push_back(misto ? VoceAssiMisti : VoceAssiRipristinati); break;
    case REQ_WRITE_MAP0:
    case REQ_WRITE_MAP1:
    case REQ_WRITE_MAP2:
    case REQ_WRITE_MAP0_LINE:
    case REQ_WRITE_MAP0_RESET_ACQ:
        voci.push_back(misto ? VoceMappaMista : VoceMappaRipristinata);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
        break;
    default:
        // The OBD start that switched the OBD function off says that it stays
        // off: its settings are not as before.
        if (!misto && obdSpento) break;
        if (!misto) {
            // The result table's load tells its own; any other change its
            // settings put back, then the tables it cleared.
            if (azzerate && codice == REQ_LOAD_RESULT_TABLE) {
                voci.push_back(VoceRipristinataTranneAzzerate);
                break;
            }
            voci.push_back(VoceModificaRipristinata);
            if (azzerate) voci.push_back(VoceTabelleAzzerate);
            break;
        }
        voci.push_back(VoceModificaMista);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
    }
    if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
    return voci;
}

void EseguiRichiesta() {
    const int32_t codice = ModMain::RichiestaPendente;
    const uint32_t generazione = ModMain::GenerazioneDellaRichiesta();
    bool svuota = true;
    ModMain::UltimaRichiestaRiuscita = true;
    // A change an earlier cut left in part in this ECU, its record kept, is
    // put back before anything else is written to it. Then the request runs
    // on what its page showed (the restore's read backs set memory's copies
    // of the pages to the ECU's): one made from a page's values sends nothing
    // to a part the restore wrote back (its page showed other values than the
    // ECU now holds), and is not made, said so; once it has ended, every page
    // shows the ECU.
    const ValoriDellePagine pagine = ValoriDellePagine::Ora();
    const std::vector<ModBlck::TramaDelCambio> riscritte = RipristinoPrimaDiScrivere(codice);
    const bool suPagineRiscritte = !riscritte.empty() && ModMain::RichiestaSuValoriMostrati(codice);
    // The threshold table the restore wrote back, as its read back left it:
    // the request sends nothing to it, so memory takes it again once the
    // request has ended.
    const std::optional<TabellaSoglie> soglieRiscritte =
        std::any_of(riscritte.begin(), riscritte.end(),
                    [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Soglie; }) &&
                !ModMain::NonLette.Soglie
            ? std::optional<TabellaSoglie>(ModMain::MatSoglie)
            : std::nullopt;
    // Whatever the restore's reads left in memory's copies (it may have
    // written nothing back), the request is made on what its page showed.
    if (ModMain::RichiestaSuValoriMostrati(codice)) pagine.Rimetti();
    RichiestaInCorso questa;
    const InCorso inCorso(questa);
    // The request is one change for the technician, however many frames it
    // sends: the first that fails ends it, and what went out before is put
    // back.
    std::optional<ModBlck::CambioInTrame> cambio;
    if (!SenzaRipristino(codice)) cambio.emplace(codice);
    if (cambio && ModMain::RichiestaSuValoriMostrati(codice)) cambio->Vieta(riscritte);
    // The request runs on the data it was asked on: a change asked on the
    // data of another generation, or with none, is refused before anything
    // is sent, and every writer it reaches refuses it too. A request that
    // only reads runs with no context: it may read, never write.
    const bool lettura = ModMain::RichiestaSenzaModifiche(codice);
    std::optional<ScritturaCambio> scrittura;
    if (cambio && !lettura) scrittura.emplace();
    const bool fuoriOrigine = generazione != ModMain::GenerazioneDati && !lettura;
    ModMain::ContestoDati contesto(lettura ? ModMain::GenerazioneNessuna : generazione);
    bool errore = false;
    try {
        if (fuoriOrigine) {
            questa.fuoriOrigine = true;
            ModMain::UltimaRichiestaRiuscita = false;
        } else {
            svuota = EseguiRiga(codice);
            // The row has ended, the reads that check its frames included:
            // the frames the ECU took are the whole change, committed with
            // what those reads believed before anything is shown or sent, so
            // that nothing after (a box, a kill) undoes it.
            if (cambio) cambio->Compiuto();
        }
    } catch (...) {
        errore = true;
    }
    if (errore) {
        // An error no step handled ends the request, and with it the change:
        // what its frames wrote is put back as after a failed frame. The user
        // is told once instead of losing the action without notice: the box
        // of a first step left waiting is not shown beside it.
        questa.rinviata.reset();
        ModBlck::CambioFallito(EsitoPasso::NonRiuscito);
        // A first frame the ECU took with its reply lost was waiting for a
        // later one to show that more was meant: the error shows it.
        ModBlck::RiportaIndietroSeFallito();
        if (!CambioTagliato()) {
            ModMain::MostraVoce(VoceFallimento);
        } else {
            MDIFrm::RicaricaQuandoSlotLibero();
            if (!std::exchange(questa.detta, true)) MostraCambioInterrotto();
        }
        ModMain::UltimaRichiestaRiuscita = false;
        svuota = true;
    }
    if (const std::optional<int16_t> voce = std::exchange(questa.rinviata, std::nullopt); voce && !questa.detta) {
        questa.detta = true;
        // A lone frame of unknown outcome: what cut it is said, not the bare failure.
        const std::optional<int16_t> perche = cambio ? VoceCausa(cambio->Causa()) : std::nullopt;
        if (*voce == VoceFallimento && perche) ModMain::MostraVoci({*perche, VoceEsitoIncerto});
        else if (*voce != 0) ModMain::MostraVoce(*voce);
    }
    // Every frame taken, and parts the ECU keeps otherwise than asked: memory
    // and the page hold what it answered; one box names them.
    if (cambio && !cambio->NonTenute().empty() && !questa.detta &&
        (cambio->Esito() == ModBlck::EsitoCambio::Scritto || cambio->Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto)) {
        questa.detta = true;
        MostraCambioNonTenuto(*cambio);
    }
    // Every frame taken, a read that checks them failed: nothing was put
    // back, and what the ECU holds is not known for certain. Said once.
    if (cambio && cambio->Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto && !std::exchange(questa.detta, true)) {
        ModMain::UltimaRichiestaRiuscita = false;
        MostraCambioNonRiletto(cambio->CausaVerifica());
    }
    if (questa.fuoriOrigine) {
        ModMain::UltimaRichiestaRiuscita = false;
        svuota = true;
        if (cambio && cambio->Vietata()) {
            // Made on what a page showed of parts a restore has since put
            // back: one box says it was not made (after what the ECU holds,
            // when frames of it went out first).
            if (!std::exchange(questa.detta, true)) {
                std::vector<int16_t> voci;
                if (CambioTagliato())
                    voci = VociCambioInterrotto(codice, cambio->Esito(), cambio->Causa(),
                                                ConAzzeramenti(cambio->Trame()),
                                                ModMain::RegistroCambioInCorso() && ModMain::RegistroTenuto(*cambio));
                voci.push_back(VoceRichiestaNonFatta);
                ModMain::MostraVoci(voci);
            }
        } else {
            ModMain::RifiutaModifica(generazione);
        }
    }
    // A change made from a page's values refused, or of which nothing went
    // in, whatever stopped it (its record not written, the ECU's refusal, a
    // busy line): every page shows what the ECU holds, controls live, its
    // edits and what was staged for it dropped, so that the next step is made
    // from what the ECU holds (the pages shown reloaded once the slot is
    // empty, as the failed step asked).
    const bool nienteEntrato = cambio && ModMain::RichiestaSuValoriMostrati(codice) &&
                               cambio->Esito() == ModBlck::EsitoCambio::NonScritto &&
                               !ModMain::UltimaRichiestaRiuscita && !questa.fuoriOrigine;
    if (suPagineRiscritte) {
        if (soglieRiscritte && !ModMain::NonLette.Soglie) ModMain::MatSoglie = ModMain::MappaTaratura = *soglieRiscritte;
        ModMain::MostraLaCentralina();
    } else if (nienteEntrato) {
        ModMain::MostraLaCentralina(false);
    }
    if (codice == REQ_SAVE_CONFIG_FILE) ModMain::ConcludiSalvataggio();
    if (svuota) {
        ModMain::RichiestaPendente.Svuota();
    }
}

} // namespace MDIFrm
