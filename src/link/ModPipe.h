#pragma once
// The only path to the companion process VirUzo: two pipes on its standard
// input and output, one request packet and one reply packet per transaction.
//   request  len-lo len-hi code 0 number 0 0 0 payload...
//   reply    len-hi len-lo code status number mode port st5 payload...
// Both lengths count the whole packet. The number (1-255, in turn) is the
// transaction's; the companion gives it back in its reply, so a reply that
// comes after its transaction's wait ran out is skipped by the transaction
// waiting then. A reply numbered 0 (a companion that gives none back) is taken.
#include <cstdint>
#include <string>

#include "link/ComandiPipe.h"

namespace ModBlck {
class PermessoDiScrittura;
}

namespace ModPipe {

// Payload of the last reply (the ECU's reply frame after PIPE_ECU_FRAME).
inline std::string DatiRispostaPipe;
// Reply code of the last reply; -1 after one that failed the length check.
inline int32_t CodiceRispostaPipe = 0;
// Status bytes 3-7 of the last reply that passed the length check.
inline int32_t StatoRisposta = 0;   // 1 while the companion reports the ECU link good
inline int32_t StatoRisposta2 = 0;  // the transaction's number given back
inline int32_t ModoLinea = 0;       // the companion's current link mode
// Called before each exchange of an ECU frame (read or write), before the
// frame is judged or sent, when set: a hook for an observer of the exchanges
// (the program sets none).
inline void (*PrimaDelloScambioEcu)() = nullptr;
// When set, an ECU frame goes to this first: `risposta` gets the ECU's reply
// frame (empty when it gave none), and the transaction ends as one whose
// reply packet carried it, the line's mode and port as they stand; false
// when it could not answer, and the frame goes to the companion. A test's
// reader of the whole ECU takes a way beside the line with it; the program
// sets none.
inline bool (*ScambioEcuSostituito)(const std::string& trama, std::string& risposta) = nullptr;
inline int32_t PortaTrovata = 0;
inline int32_t StatoRisposta5 = 0;

// Starts <program folder>/VirUzo on the two pipes.
void AvviaProcessoCom();
// The same from a given folder (tests start the companion of a base-folder copy).
// False when it could not be started (the box has been shown).
bool AvviaProcessoCom(const std::string& cartellaProgramma);
// Closes the pipes and reaps the companion (which ends on end of input).
void TerminaProcessoCom();
// Process id of the running companion, 0 when none.
int32_t PidProcessoCom();

// What one transaction ends with. Every step built on transactions gives the
// result of the first one that did not end `Fatta`, unchanged, so that the
// caller that chooses what to tell the user chooses from what happened.
enum class EsitoTransazione : uint8_t {
    // Answered: the pipe's reply passed its checks and, for an ECU frame, it
    // is a well-formed reply to this request (status 0 where a step checks it).
    Fatta,
    // The ECU answered this request with a status other than 0.
    RifiutataDallaCentralina,
    // Refused at once because another transaction held the pipe: nothing was
    // sent, no exchange failed, nothing about the line or the ECU follows.
    RifiutataNonInviata,
    // Refused before anything was sent: a change made on other data than
    // memory holds (or with none), or bytes the pipe's gate does not let
    // through (not one whole request frame; on the read path, a command the
    // table does not name as a read).
    RifiutataFuoriOrigine,
    // Not sent, or no reply from the companion within the wait (a companion
    // gone included): the link-lost flags are raised.
    Scaduta,
    // The companion answered, but with no well-formed reply to this request:
    // a damaged packet, the ECU silent, or a late reply to an earlier request.
    SenzaRisposta,
    // The reply to this request carries fewer bytes than the request asks for.
    RispostaCorta,
};

// A transaction that may have reached the ECU with no word of it: not sent
// or not answered within the wait, or answered with no reply to this request.
inline bool EsitoIncerto(EsitoTransazione r) {
    return r == EsitoTransazione::Scaduta || r == EsitoTransazione::SenzaRisposta;
}
// A transaction refused before anything was sent: nothing reached the ECU.
inline bool RifiutataPrimaDellInvio(EsitoTransazione r) {
    return r == EsitoTransazione::RifiutataNonInviata || r == EsitoTransazione::RifiutataFuoriOrigine;
}
// A transaction that changed nothing in the ECU: refused by it, or before it was sent.
inline bool EsitoSenzaEffetto(EsitoTransazione r) {
    return r == EsitoTransazione::RifiutataDallaCentralina || RifiutataPrimaDellInvio(r);
}

// Writes one request packet: Fatta, or Scaduta when it could not be written
// ("WritePipe_Err: " box). An ECU frame is judged by the gate as
// `InviaComandoPipe` judges it.
EsitoTransazione WritePipe(int32_t codice, uint8_t h1, uint8_t h2, uint8_t h3, uint8_t h4, uint8_t h5,
                           const std::string& dati);

// Transactions refused so far because another held the pipe
// (`RifiutataNonInviata`): a procedure that folds its steps into one outcome
// tells a refusal among them from a failed exchange by this count.
inline uint32_t TransazioniRifiutate = 0;

// One transaction: Fatta; SenzaRisposta for a reply packet whose length or
// code is wrong, RispostaCorta for one without what its code carries (checks
// 1, 2 and 3 of AnalizzaRispostaPipe); Scaduta when not sent, or with no
// reply within `attesaUs` microseconds (a reply numbered for an earlier
// transaction is skipped, and the wait goes on); RifiutataNonInviata. `risposta`
// receives the whole reply packet (empty after Scaduta and
// RifiutataNonInviata). A time-out, or a companion not running, leaves
// `StatoRisposta` 0: no reply, no link. A companion found dead (its pipe
// broken or hung up, a reply it cut short included) is reported by one box; until it is started again every
// transaction ends Scaduta without a box. A refusal shows no box and leaves
// the flags and the last reply's values alone.
// The gate of every frame to the ECU: a PIPE_ECU_FRAME that is not one whole
// request frame whose command the table names as a read (`TramaDiLettura`:
// bytes joined to a frame or put before it, a frame cut short or with a
// wrong length or check byte, a command that changes the ECU or one the
// table does not name), whatever file, window or code it comes from, is
// refused before anything is sent (RifiutataFuoriOrigine, no box, nothing
// counted); a frame that changes the ECU goes only through
// `InviaTramaCheCambiaPipe`.
EsitoTransazione InviaComandoPipe(int32_t codice, const std::string& dati, int32_t attesaUs, std::string& risposta);
// The same transaction for an ECU frame that changes the ECU, reached only
// with the permission the link's named writes make (`ModBlck::PermessoDiScrittura`);
// the same gate refuses it unsent unless it is one whole request frame (`TramaIntera`).
EsitoTransazione InviaTramaCheCambiaPipe(const std::string& trama, int32_t attesaUs, std::string& risposta,
                                         const ModBlck::PermessoDiScrittura&);

// Checks and splits one reply packet: 0 good, 1 length wrong, 2 code above 17,
// 3 payload wrong for its code. Takes the status bytes when the length is right.
int32_t AnalizzaRispostaPipe(const std::string& risposta, int32_t& codice, std::string& dati);

} // namespace ModPipe
