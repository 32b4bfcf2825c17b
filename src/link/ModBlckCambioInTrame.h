#pragma once
// One change for the technician that goes to the ECU in several frames (two
// vectors in halves, map chunks, blocks written for one pick, a table in
// parts). While a `CambioInTrame` lives, every frame of it is written by one
// call, `ScriviTramaDelCambio`, which sends the frame, judges its outcome and
// records it by its description (`TramaDelCambio`: the part it writes and
// what it overwrote). The first frame that fails ends the change: it is
// undone as a change found in a record at a later connect is, by the same
// code (`RiportaIndietroLetto`), from the frames its record holds when there
// is one (`OsservatoreCambio::DaRiportare`), and no later frame of the change
// is sent (`ScriviTramaEcu` refuses it). What the ECU then holds, as the
// reading back found it, is one `EsitoCambio`. A record of the change may
// follow it through `OsservatoreCambio`.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/ModBlckEsitoPasso.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModPipe.h"

namespace ModBlck {

using EsitoTransazione = ModPipe::EsitoTransazione;

// Where a change being made stands.
enum class FaseCambio : uint8_t {
    // Frames go out; none has failed.
    InCorso,
    // The change's first frame went unanswered and the ECU may hold it; no
    // later frame has been asked for yet: what to tell waits for the rest.
    PrimaInSospeso,
    // A frame failed: the frames written are being written back.
    Ripristino,
    // A frame failed and what the ECU holds has been judged: nothing more
    // of the change is sent.
    Chiuso,
    // A check reply its record could not enter stopped it: nothing more of
    // it is sent, and it is undone before anything else goes out, or once
    // its row ends.
    Fermato,
};

class CambioInTrame {
public:
    // The change now made on this stack, for request `codice` (0: none
    // named); one made inside another belongs to the outer one.
    explicit CambioInTrame(int32_t codice = 0);
    ~CambioInTrame();
    CambioInTrame(const CambioInTrame&) = delete;
    CambioInTrame& operator=(const CambioInTrame&) = delete;

    // The change being made on this stack, nullptr when none is.
    static CambioInTrame* Attuale();

    // A frame of the change the ECU took.
    void Scritta(const TramaDelCambio& trama);
    // A frame of the change failed with `r`. An unanswered one
    // (`ModPipe::EsitoIncerto`) may be in the ECU and is put back with the
    // rest; as the change's first it is read back only, and written back
    // once a later frame of the change is asked for, or at once when the
    // writer knows that more frames follow (`seguono`): the ECU took it and
    // the rest must not stay without it. A change whose frames so far only
    // cleared tables is not written (a clear stays done). Ends the change
    // once; later calls change nothing.
    void Fallita(const TramaDelCambio& trama, EsitoTransazione r, bool seguono);
    // A step of the change failed with no frame of its own (a read a write
    // is built on, the link mode), for `causa`: ends the change as a failed
    // frame does.
    void Fallito(EsitoPasso causa);
    // A read that checks frames the ECU took failed for `causa` (unanswered,
    // refused): nothing is written back for it, and a change that ends whole
    // ends `ScrittoNonRiletto`.
    void NonRiletta(EsitoPasso causa);
    // Asked before a frame is sent: true when the change has failed, so
    // that nothing more of it may be sent but what writes it back; a first
    // frame left pending is written back and read back now.
    bool RiportaIndietroSeFallito();

    FaseCambio Fase() const { return fase_; }
    EsitoCambio Esito() const { return esito_; }
    int32_t Codice() const { return codice_; }
    // The frames recorded, oldest first: those the ECU took, and any whose
    // outcome is not known.
    const std::vector<TramaDelCambio>& Trame() const { return trame_; }
    // Why the change's first frame or step failed (Fatto: none did), and why
    // the read that left it unchecked failed.
    EsitoPasso Causa() const { return causa_; }
    EsitoPasso CausaVerifica() const { return causaVerifica_; }
    // Put back in part, or not read back: a part that can be written back
    // may still hold what the change wrote, so a later try may put it back.
    bool DaRitentare() const { return ripristino_.daRitentare; }
    // The parts so read back, in the order they were found.
    const std::vector<TramaDelCambio>& NonTenute() const { return nonTenute_; }
    // What the undo of a failed change did (what it wrote back, the parts it
    // found changed since and left as they are); empty until it ran.
    const RipristinoDaRegistro& Ripristino() const { return ripristino_; }
    // Whether more frames may follow those written now: until the change is
    // committed, always.
    bool Seguono() const { return !compiuto_; }
    // The request's row has ended with every frame it sent taken and every
    // read that checks them done (each runs right after the frame it checks,
    // so what the row computed after a write came from what the ECU holds):
    // the change is committed, with what those reads believed as its frames'
    // after-images and the parts the ECU kept otherwise marked. The record is
    // told at once (`OsservatoreCambio::TrameFinite`), before anything is
    // shown or sent; a committed change is never undone, whatever ends the
    // program after. A commit the record could not enter is none: the change
    // is undone at once, as one cut before its commit (`ConfermaNonScritta`).
    // Nothing when the change failed (its frames are being put back) or sent
    // no frame; one stopped (`Fermato`) is undone now. The executor commits
    // at the row's end; a row whose work ends before it waits for the
    // technician (the OBD start's window) commits there, with nothing more of
    // it to send.
    void Compiuto();
    bool Confermato() const { return compiuto_; }
    bool ConfermaNonScritta() const { return confermaNonScritta_; }
    // Parts a restore has just written back: the request was made on what
    // its page showed of them before. No frame of the change is sent to one
    // of them (refused unsent, `RifiutataFuoriOrigine`, as a change made on
    // other values than the ECU holds), and the change says so (`Vietata`).
    void Vieta(std::vector<TramaDelCambio> parti) { vietate_ = std::move(parti); }
    bool Vieta(const TramaDelCambio& parte);
    bool Vietata() const { return vietata_; }

    // The read that checks part `parte` found the ECU holding `tenuti`, laid
    // out as the part's frames are: the newest frame of that part takes it
    // as its after-image (what the ECU took); `nonTenuta`: other values than
    // were written, which the change marks (`NonTenute`). The record is told
    // at once, before anything more of the change goes out.
    void Creduta(const TramaDelCambio& parte, const std::string& tenuti, bool nonTenuta = false);
    // A reply of the read that checks part `parte` showed `valori` (laid out
    // as the part's frames are), other than was written, before a second
    // reply was asked for: the record is told at once, so that a kill before
    // the second reply still knows the value for the change's. False: the
    // record could not enter it, so no second reply may be asked for; the
    // change stops (`Fermato`), the value taken for the change's by its undo.
    bool Vista(const TramaDelCambio& parte, const std::string& valori);
    // The frames a writer has said it is about to send, in order, each as it
    // will be written, none of them recorded yet (`TrameAnnunciate`).
    const std::vector<TramaDelCambio>& Annunciate() const { return annunciate_; }

private:
    void Chiudi();
    bool SoloAzzeramenti() const;
    std::vector<TramaDelCambio> trame_;
    CambioInTrame* esterno_ = nullptr;
    int32_t codice_ = 0;
    FaseCambio fase_ = FaseCambio::InCorso;
    EsitoCambio esito_ = EsitoCambio::Scritto;
    EsitoPasso causa_;
    EsitoPasso causaVerifica_;
    RipristinoDaRegistro ripristino_;
    // The newest frame recorded failed unanswered: the ECU may not hold it.
    bool ultimaIncerta_ = false;
    bool compiuto_ = false;
    bool confermaNonScritta_ = false;
    std::vector<TramaDelCambio> annunciate_;
    std::vector<TramaDelCambio> nonTenute_;
    std::vector<TramaDelCambio> vietate_;
    bool vietata_ = false;
    friend class TrameAnnunciate;
};

// While one lives, the change being made on this stack knows the frames its
// writer is about to send (what each overwrites and writes, whether more
// follow): a record may guard them all with the one write before the first
// (a map page's chunks and its table), a frame not yet sent counting as the
// part it overwrote. Each leaves the list once recorded as taken or failed.
class TrameAnnunciate {
public:
    explicit TrameAnnunciate(std::vector<TramaDelCambio> trame);
    ~TrameAnnunciate();
    TrameAnnunciate(const TrameAnnunciate&) = delete;
    TrameAnnunciate& operator=(const TrameAnnunciate&) = delete;

private:
    CambioInTrame* cambio_;
};

// What a record of the change being made is told; the default tells nobody.
// Runs on the stack that makes the change, inside the change, never for a
// change made inside another.
class OsservatoreCambio {
public:
    virtual ~OsservatoreCambio() = default;
    // Frame `trama` of `cambio` passed the gate and is about to be sent:
    // nothing of it has gone out yet. `cambio.Trame()` holds the frames
    // recorded before it; were the frame carried out and the program ended
    // now, undoing `cambio.Trame()` and `trama` (`RiportaIndietroLetto`)
    // leaves the ECU as before the change. False: what
    // must guard the frame could not be made, and the observer told the
    // technician why; the frame is not sent (`RifiutataNonInviata`) and the
    // change fails there, its frames before it put back, told as a step that
    // told its own failure (`EsitoPasso::Detto`).
    virtual bool PrimaDellaTrama(const CambioInTrame& cambio, const TramaDelCambio& trama);
    // Every frame of `cambio` has been sent and taken (`CambioInTrame::Compiuto`):
    // its frames so far are the whole change, committed. False: the commit
    // could not be entered and the observer kept why; the change is then not
    // committed, and is undone at once.
    virtual bool TrameFinite(const CambioInTrame& cambio);
    // The after-image of a frame of `cambio` became what a read that checks
    // it believes the ECU holds (`CambioInTrame::Creduta`).
    virtual void Credute(const CambioInTrame& cambio);
    // A check reply showed `valori` in frame `k` of `cambio` (`CambioInTrame::Vista`).
    // False: it could not be entered, and the observer kept why.
    virtual bool Vista(const CambioInTrame& cambio, size_t k, const std::string& valori);
    // A frame written outside any change (a procedure's, a save's, a typed
    // one) is about to go out: `parte` the part it writes and its data
    // (`ParteScrittaDa`; a command's part when it writes none). False: what
    // must guard it could not be made, the observer told why, and the frame
    // is not sent. `Scritta` follows with what the frame ended with.
    virtual bool PrimaDellaTramaFuori(const TramaDelCambio& parte);
    virtual void TramaFuoriScritta(ModPipe::EsitoTransazione esito);
    // `cambio` failed and is about to be undone: its frames sent, oldest
    // first, as its record holds them (each after-image as its checks
    // believed it, the values its check replies showed, the bytes a later
    // standing write took out), so that the undo now and one at a later
    // connect are the same. Nothing: no record holds them, and the change's
    // own frames are undone.
    virtual std::optional<std::vector<TramaDelCambio>> DaRiportare(const CambioInTrame& cambio);
    // `cambio` was cut and what it wrote could not all be put back, or read
    // back (`DaRitentare`): known before its box is shown.
    virtual void Tagliato(const CambioInTrame& cambio);
    // `cambio` has ended (its object goes): whole (`Esito()` Scritto or
    // ScrittoNonRiletto), not written, put back, or left mixed or unread;
    // by then the request's one box has been shown (a close asked meanwhile
    // waits for it: `ModMain::UscitaRichiesta` may be set).
    virtual void CambioFinito(const CambioInTrame& cambio);
};
// The one observer (nullptr: the default); not owned, kept until replaced.
void ImpostaOsservatoreCambio(OsservatoreCambio* osservatore);

// The one call that writes a frame of the change being made: the frame that
// writes `dati` to `parte` (`TramaDellaParte`; a command's data for a
// `Comando` part), with `parte.prima` what it overwrites; the frame is
// recorded with `dati` as what it wrote (`dopo`). The gate
// (`ScriviTramaEcu`'s refusals, nothing sent and nothing recorded), then the
// observer, then the frame; its outcome is recorded: taken (`Scritta`) or
// failed (`Fallita`, `seguono` when the writer sends more frames of the
// change after it). With no change being made it only writes.
EsitoTransazione ScriviTramaDelCambio(const TramaDelCambio& parte, const std::string& dati, bool seguono);

// The handshakes: protocol exchanges, each frame of them a frame of the
// change being made, written by the same call as any other. The switch
// press writes block 2 three times (its flag raised, the target, the flag
// lowered), each recorded with what it overwrote (`prima`, block 2 as just
// read, laid out as the write) so that a cut puts it back. The injector or
// cylinder selection changes block 3's data with its states, and the ECU
// information is staged then stored: those cannot be written back, and are
// recorded as parts without a before-image (block 3, block 5, the store
// command), so that a later frame that fails tells the change as mixed,
// with the part read back. `seguono`: more frames of the handshake follow.
enum class StrettaDiMano : uint8_t {
    Commutazione,      // the switch press, on block 2
    SelezioneCilindri, // the injector or cylinder selection, on block 3
    Blocco5,           // the ECU information staged, then stored
};
EsitoTransazione ScriviStrettaDiMano(StrettaDiMano stretta, const std::string& trama, const std::string& prima = {},
                                     bool seguono = false);
// A command that changes the ECU with no image to put back (the error list
// cleared, the acquisition started, command 0x69), the whole frame
// `trama`, as a frame of the change being made: recorded as a `Comando`
// part; a status other than 0 is the ECU's refusal, unless the caller judges
// it (`statoDelChiamante`: taken once the ECU answered, whatever its status).
EsitoTransazione ScriviComandoDelCambio(const std::string& trama, bool statoDelChiamante = false);

// Writes of procedures that keep their own record and run outside a change;
// each passes the gate.
enum class ScritturaFuoriDalCambio : uint8_t {
    Taratura,       // the calibration's writes and restores
    Configurazione, // a configuration file loaded into the ECU
};
EsitoTransazione ScriviFuoriDalCambio(ScritturaFuoriDalCambio perche, const std::string& trama);

// A write frame `trama` sent outside any change by `invia`, the observer
// told before and after (`PrimaDellaTramaFuori`): every write the program
// makes to the ECU passes an observer.
EsitoTransazione ScriviFuoriDaUnCambio(const std::string& trama, const std::function<EsitoTransazione()>& invia);

// Whose a write outside a change is. The technician's: a request, a load's
// data, a save's name, a procedure's result. A procedure's own: its working
// writes, and a restore of a state it saved before it began (the
// calibration's restore, the end of a firmware update), which takes nothing
// from a waiting change: that change is undone after it. While one lives on
// this stack, the writes outside a change are a procedure's own (`proprie`)
// or, inside one, its result (`proprie` false); the kind before comes back
// at its end. The observer asks `Attive` as a write is about to go.
class ScrittureDellaProcedura {
public:
    explicit ScrittureDellaProcedura(bool proprie = true);
    ~ScrittureDellaProcedura();
    ScrittureDellaProcedura(const ScrittureDellaProcedura&) = delete;
    ScrittureDellaProcedura& operator=(const ScrittureDellaProcedura&) = delete;
    static bool Attive();

private:
    bool precedente_;
};

// Refusals of a frame that would write, before anything is sent: a change
// made on other data than memory's (RifiutataFuoriOrigine, which the step's
// result carries to its box), or a frame of a change that failed
// (RifiutataNonInviata, the change put back as far as it waits to be).
// Fatta when the frame may go.
EsitoTransazione CancelloDiScrittura();

// What the read that checks frames the ECU took found.
enum class Riscontro : uint8_t {
    // The reply holds what was written: the first one, or the second after
    // one that did not (the line's fault, not the ECU's).
    Conforme,
    // Two replies alike, and other than what was written: what the ECU holds.
    Diverso,
    // Nothing checked: the read unanswered, refused or short under the shared
    // rule, or two replies that disagree (a line not to be trusted).
    NonRiletto,
};
struct Verifica {
    Riscontro riscontro = Riscontro::NonRiletto;
    // Fatta unless nothing was checked: then what the read ended with, or
    // SenzaRisposta for two replies that disagree.
    EsitoTransazione esito = EsitoTransazione::SenzaRisposta;
    // The reply taken (Conforme, Diverso): what memory takes.
    std::string letti;
    // Nothing checked because two replies disagreed.
    bool discordi = false;
};

// The one rule for the read that checks frames the ECU took. `leggi` reads
// once into its argument, asked again under the shared rule for a lost reply
// (`LeggiConRipetizione`); `conforme` says whether a reply holds what was
// written, `concordi` whether two replies hold the same. A reply other than
// written is asked again: what the ECU answers twice alike is what it holds,
// and is taken as it is; nothing is written back for a difference alone.
// Nothing checked (unanswered, refused, two replies that disagree) leaves the
// change as the ECU took it, not failed: nothing is written back for it
// (`CambioNonRiletto`), and the writer keeps in memory what it wrote.
// `vista`, when given, is told a first reply other than written before the
// second is asked for; when it returns false (the reply could not be
// recorded) the second is not asked for, and nothing was checked
// (`RifiutataNonInviata`).
Verifica VerificaScrittura(const std::function<EsitoTransazione(std::string&)>& leggi,
                           const std::function<bool(const std::string&)>& conforme,
                           const std::function<bool(const std::string&, const std::string&)>& concordi,
                           const std::function<bool(const std::string&)>& vista = {});
// The rule for part `parte` read back byte for byte (a map chunk, the
// threshold table, a vector half) after its frame wrote `scritti` there: a
// part read back twice alike other than written, in any byte, is told to the
// change as a part not kept, and what it holds becomes its after-image
// (`CambioCreduto`).
Verifica VerificaParte(const std::function<EsitoTransazione(std::string&)>& leggi, const TramaDelCambio& parte,
                       const std::string& scritti);
// The same rule for a read that compares nothing (its reply is the ECU's
// own): what it ended with.
EsitoTransazione LetturaDiVerifica(const std::function<EsitoTransazione()>& leggi);

// For the change being made, if any (the executor and the writers call these):
// a step failed with no frame of its own, for `causa`; a read checking taken
// frames failed, for `causa`.
void CambioFallito(EsitoPasso causa);
void CambioNonRiletto(EsitoPasso causa);
// Part `parte` checked, the ECU holding `tenuti`, other than written when
// `nonTenuta` (`CambioInTrame::Creduta`).
void CambioCreduto(const TramaDelCambio& parte, const std::string& tenuti, bool nonTenuta);
// A check reply showed `valori` in part `parte` (`CambioInTrame::Vista`);
// false when its record could not enter it.
bool CambioVisto(const TramaDelCambio& parte, const std::string& valori);
// Asked by a writer before it reads what it will write: true when a change is
// being made and has failed (a first frame left pending is put back now).
bool RiportaIndietroSeFallito();

} // namespace ModBlck
