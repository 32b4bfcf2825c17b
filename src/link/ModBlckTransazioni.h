#pragma once
// The small steps every transfer is made of: one ECU frame through the
// companion, the link mode, the ECU wait, a block read. Each gives what its
// transaction ended with (`ModPipe::EsitoTransazione`), or the first of its
// transactions that did not end `Fatta`.
#include <cstdint>
#include <functional>
#include <string>

#include "core/ModBlckBlocchi.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckEsitoPasso.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModPipe.h"

namespace ModBlck {

using EsitoTransazione = ModPipe::EsitoTransazione;

struct TramaDelCambio;
enum class StrettaDiMano : uint8_t;
enum class ScritturaFuoriDalCambio : uint8_t;

// ECU exchanges (through InviaTramaEcu) whose reply was missing, damaged or
// not to their request's command; a procedure that may rely on no doubtful
// exchange compares the count before and after.
inline uint32_t ScambiFalliti = 0;
// The request frame of the last such exchange.
inline std::string UltimaRichiestaFallita;
// False from such an exchange, or from a write read back unlike what was
// written, until the line is seen in step again (a write read back as
// written, or two reads of a block in a row that agree): until then a late
// reply to an earlier request may answer a later one of the same command.
inline bool LineaInPasso = true;

// Sends a whole frame with PIPE_ECU_FRAME and the time-out AttesaPipe; the
// ECU's reply frame is left in ModPipe::DatiRispostaPipe. Fatta when a
// well-formed reply to this request came back, whatever its status (the
// ECU's answer, which the writers and the reads that need data judge:
// `RichiestaEseguita`, `DatiRisposta`); SenzaRisposta when the companion
// answered with none (`RispostaDellaRichiesta`). A transaction refused
// unsent counts as no failed exchange. The way of reads and of commands that
// change nothing: bytes that are not one whole frame whose command the table
// names as a read (`TramaDiLettura`: its frames come from SetCom.ini and from
// the technician too, so the compiler cannot hold them all) are refused by
// the pipe's gate before anything is sent (RifiutataFuoriOrigine, as a
// change that names no origin); a frame that changes the ECU goes only
// through a call that says what it is.
EsitoTransazione InviaTramaEcu(const std::string& trama);
// A command code that changes nothing in the ECU, checked where the code is
// written: one that changes the ECU does not compile as one.
class ComandoDiLettura {
public:
    consteval ComandoDiLettura(uint8_t codice) : codice_(codice) {
        if (ComandoCheCambiaLaCentralina(codice)) throw "a command that changes the ECU goes through a call that names it";
    }
    constexpr uint8_t Codice() const { return codice_; }

private:
    uint8_t codice_;
};
// The frames of the firmware update, which runs under its own record and
// through its own boot states, with the pipe's transaction as it is (its
// caller judges the reply): a read as every read; of the frames that change
// the ECU, only the boot loader's programming (enter, erase, write, restart:
// `EffettoComando::Programma`) and the ECU information written back (block
// 5's write, as the update saved it before), each one whole frame. Any other
// is refused unsent (RifiutataFuoriOrigine).
EsitoTransazione InviaTramaAggiornamento(const std::string& trama, int32_t attesaUs, std::string& risposta);
// The same with the frame 0x41 0x02 `comando` `dati`.
EsitoTransazione InviaComandoEcu(ComandoDiLettura comando, const std::string& dati = {});
// PIPE_SET_MODE with one byte.
EsitoTransazione ImpostaModoLinea(uint8_t modo);
// Link mode 2 for the scope that holds it, and the mode found before put back
// on every way out, by one rule: when the work failed, that failure is the
// outcome and the mode is put back once; when it succeeded, a put-back that
// fails is the outcome, and is tried once more. The put-back happens at
// `Fine` or, if never called (an early return, an exception), at the end of
// the scope, as after a failure. A work that succeeded is told as failed when
// the mode could not be put back, even if the second try did.
class ModoLineaDue {
public:
    ModoLineaDue();
    ~ModoLineaDue();
    ModoLineaDue(const ModoLineaDue&) = delete;
    ModoLineaDue& operator=(const ModoLineaDue&) = delete;
    // What setting mode 2 ended with: nothing of the work is to be sent unless Fatta.
    EsitoTransazione Impostato() const { return impostato_; }
    // The mode put back now; the work's outcome `r`, or the put-back's
    // failure when `r` is Fatta.
    EsitoTransazione Fine(EsitoTransazione r);
    bool Fine(bool riuscita);

private:
    uint8_t modo_;
    EsitoTransazione impostato_;
    bool finito_ = false;
};
// PIPE_SET_ECU_WAIT: milliseconds as low byte, next byte, 0, 0. The companion
// takes 16 bits, so a longer wait is sent as 65,535 ms rather than wrapped.
EsitoTransazione ImpostaAttesaEcu(int64_t ms);
// The normal ECU wait (AttesaGlobale / 1000) or the long one (x MoltiplicatoreAttesa),
// in ms, rounded half to even.
int64_t AttesaEcuMs(bool lunga);

// The data of the last ECU reply (from position 6): Fatta when its status is
// 0 and it carries at least `quanti` data bytes (the first `quanti` go to
// `dati`); RifiutataDallaCentralina for another status, RispostaCorta for
// fewer bytes, SenzaRisposta with no reply frame at all.
EsitoTransazione DatiRisposta(size_t quanti, std::string& dati);

// True when the last ECU exchange brought back a reply frame.
bool TramaRispostaPresente();
// True when the last ECU reply is a frame whose status byte is 0: the ECU
// carried the request out. Any other status is the ECU's refusal.
bool RichiestaEseguita();
// Commands that change the ECU, whose reply the caller judges, its status
// included (the acquisition's reply tells its outcome); none is data of a
// change to put back. The acquisition and command 0x69 are frames of the
// change being made (`ScriviComandoDelCambio`); a frame the technician typed
// is not.
enum class ComandoCheCambia : uint8_t {
    AvvioAcquisizione, // the injection sequence's acquisition started (0x5C)
    Comando69,         // command 0x69
    TramaManuale,      // a frame the technician typed whose command changes the ECU
};
EsitoTransazione InviaComandoCheCambia(ComandoCheCambia perche, const std::string& trama);
// The same within `attesaUs`, the companion's reply packet in `risposta` as it
// came: nothing of the ECU's reply checked, no failed exchange counted, for a
// caller that judges the whole exchange itself.
EsitoTransazione InviaComandoCheCambia(ComandoCheCambia perche, const std::string& trama, int32_t attesaUs,
                                       std::string& risposta);

// The one way a frame that writes reaches the ECU: refused unsent for a
// change made on other data than memory's (`RifiutataFuoriOrigine`) or for a
// change one frame of which failed (`RifiutataNonInviata`, the failed change
// put back first: `RiportaIndietroSeFallito`); otherwise sent like
// InviaTramaEcu, and RifiutataDallaCentralina when the ECU answered with a
// status other than 0, so that a refused write is never taken as done. Only
// the calls that say what a write is make a `PermessoDiScrittura`: a frame of
// a change (`ScriviTramaDelCambio`, a handshake's `ScriviStrettaDiMano`, a
// command's `ScriviComandoDelCambio`), a procedure with its own record
// (`ScriviFuoriDalCambio`), a write back (`RiscriviPrima`), a
// command whose reply the caller judges (`InviaComandoCheCambia`) and the
// firmware update's frames (`InviaTramaAggiornamento`); a write by any other
// path does not compile, or is refused unsent by the pipe's gate.
class ScritturaDelCambio;
class PermessoDiScrittura {
    PermessoDiScrittura() = default;
    // Every frame of a change: `ScriviTramaDelCambio`, the handshakes, the commands.
    friend class ScritturaDelCambio;
    friend EsitoTransazione ScriviFuoriDalCambio(ScritturaFuoriDalCambio, const std::string&);
    friend EsitoTransazione RiscriviPrima(const TramaDelCambio&);
    friend EsitoTransazione InviaComandoCheCambia(ComandoCheCambia, const std::string&);
    friend EsitoTransazione InviaComandoCheCambia(ComandoCheCambia, const std::string&, int32_t, std::string&);
    friend EsitoTransazione InviaTramaAggiornamento(const std::string&, int32_t, std::string&);
};
EsitoTransazione ScriviTramaEcu(const std::string& trama, PermessoDiScrittura);
// The gate passed as by `ScriviTramaEcu`, then the frame sent; Fatta on a
// reply to it whatever its status, which the caller judges.
EsitoTransazione InviaTramaCheCambia(const std::string& trama, PermessoDiScrittura);
// The frame 0x41 0x02 `comando` `dati`; a block's write frame of its values.
std::string TramaComando(uint8_t comando, const std::string& dati = {});
std::string TramaDiBlocco(const BloccoParametri& blocco, uint8_t comando);
// True when the last ECU exchange brought back a well-formed reply frame
// (42 01, length byte, XOR) to this request frame's command: no reply, a
// damaged one, or a late reply to an earlier request is no reply to this one.
bool RispostaDellaRichiesta(const std::string& richiesta);

// The shared rule for a read whose reply was lost on its way (late under
// load, missed by the line): it is asked again, `TentativiLettura` times in
// all, while the companion answers with no reply to it (`SenzaRisposta`) and
// neither is the link lost nor the program ending (`NienteDaRichiedere`); a
// refusal, a short reply or a time-out ends it at once. What the last try
// ended with: `SenzaRisposta` then says that every try was lost.
inline constexpr int TentativiLettura = 3;
bool NienteDaRichiedere();
EsitoTransazione LeggiConRipetizione(const std::function<EsitoTransazione()>& leggi,
                                     int tentativi = TentativiLettura);

// Sends block n's request frame (SenzaRisposta when the ECU sent no reply to
// it back, or SetCom.ini defines no block n). With `memorizza` the reply
// becomes the block's last reply; the reply is decoded into `blocco` either way.
EsitoTransazione LeggiBloccoEcu(size_t n, BloccoParametri& blocco, bool memorizza);
// The read a write is built on: block n decoded into `blocco`, not stored.
// While the line is not known in step the block is read again until two
// replies in a row agree (at most three reads; SenzaRisposta when none do:
// late replies, none of them known to answer this read). A reply with a
// status other than 0 is the ECU's refusal, never a block.
EsitoTransazione LeggiBloccoPerScrittura(size_t n, BloccoParametri& blocco);
// Whether two replies to block n's read, `prima` then `dopo`, hold the same
// block, leaving aside the values the ECU keeps up itself (reported states,
// counters, live values, acquisition results) and the check byte that covers
// them; an injector state may have gone from 2 to 3 between them.
bool RisposteConcordi(size_t n, const std::string& prima, const std::string& dopo);
// Whether a reply to block n's read holds `dati`, the data bytes a write of
// the block sent (in value order), leaving aside the same values (an injector
// state written as 2 may come back as 3).
bool RiletturaConforme(size_t n, const std::string& dati, const std::string& risposta);
// Block n's data as a write lays them (value order, `CodificaBlocco`),
// `lunghezza` bytes, taken from a reply to its read; `maschera` gets, for
// each byte, the bits never judged: those the ECU keeps up itself, a
// reported state, an "SL" value and a value the reply does not reach
// (0xFF). The masked bits of the data are 0.
std::string DatiScrittiDaRisposta(size_t n, const std::string& risposta, size_t lunghezza, std::string& maschera);
// Block n's data as its last reply holds it, laid out as its write lays them
// (`CodificaBlocco`); empty when the block has no last reply.
std::string DatiUltimaRisposta(size_t n);
// Block n's last reply with `dati` (laid out as the write) in the places its
// values come from, its XOR made good; empty when the block has no last reply.
std::string RispostaConDatiScritti(size_t n, const std::string& dati);
// Whether a reply to block n's read holds every value of `dati` (the data
// bytes a write sent, in value order), leaving aside the values the ECU keeps
// up itself and the states it reports: false when the ECU keeps another value
// than was written anywhere else, in a value the write changed or not.
bool RiletturaTieneIlCambio(size_t n, const std::string& dati, const std::string& risposta);
// The read that checks a write of `dati` over `prima` (data bytes in value
// order) to block n, under the one rule (`VerificaScrittura`): a reply is
// compared with what was written, and two with each other, leaving aside what
// the ECU keeps itself (`RiletturaConforme`, `RisposteConcordi`). The reply
// taken becomes block n's last reply and values; a block read back twice
// alike without a value written is told to the change as not kept
// (`CambioCreduto`).
// Nothing checked: the write stands as the ECU took it, and memory holds what
// was written, its last reply too.
Verifica RileggiBloccoScritto(size_t n, const std::string& prima, const std::string& dati);
// After a block write whose outcome is not known (no answer to it, or a
// read-back that does not hold it): block n read again the way a write's own
// read is (`LeggiBloccoPerScrittura`), its values taken into memory when the
// read succeeds, so that memory holds what the ECU holds. False when the read
// failed.
bool RileggiDopoScritturaIncerta(size_t n);
// Set by the last `ScriviBloccoDaModifiche` when it failed with its outcome
// unknown and the block could not be read again: the ECU may hold the write
// while memory holds the values read before it.
inline bool ScritturaForseInEcu = false;
// A block write from a pending list, under link mode 2 (`ModoLineaDue`):
// block n read fresh, the list applied, the block written as a frame of the
// change being made (`ScriviTramaDelCambio`) and read back. When the write fails, memory goes back to the values read
// before it (a refused write) or takes them from a new read (a write of
// unknown outcome): a write that failed leaves no value in memory that the
// ECU does not hold. `indiciStretti`: an entry beyond the block's values
// is a fault (nothing written) instead of being skipped. The list is emptied
// on success and kept on a failure; a list made on other data than memory's
// is dropped (`FuoriOrigine`). What the step ended with, its cause carried.
EsitoPasso ScriviBloccoDaModifiche(size_t n, ListaModifiche& lista, bool indiciStretti = false);

} // namespace ModBlck
