#pragma once
// The request vocabulary between the screens and the link engine: the request
// codes, the single-slot mailbox and the poster. A screen stages its change
// (pending edits, a prepared frame, a path) and posts one code; the link timer
// carries it out on its next tick.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/CapacitaEcu.h"
#include "link/ModMainGenerazioneDati.h"

// Request codes held in RichiestaPendente. The executor serves exactly these;
// every other non-zero value (1, 3, 26, 42-47, 50, above 76, negative) is
// treated as a failure. Each code says what it is where it is defined:
// `Lettura` only reads the ECU (or does nothing) and carries no change;
// `Modifica` changes the ECU from the values a page shows and carries the
// generation it was asked on; `Propria` changes the ECU by what it carries
// itself (a file, a typed frame) or rests on no page's values (a switch
// press, a clear, an acquisition, a command), and carries the generation
// too; `Procedura` writes under a record of its own, or none, outside a
// change (a configuration load, the save).
#define ELENCO_RICHIESTE(X) \
    X(REQ_READ_BLK3,                   2, Lettura ) \
    X(REQ_CLEAR_ECU_ERRORS,            4, Propria ) \
    X(REQ_SET_LINK_PARAM_1,            5, Modifica) \
    X(REQ_SET_LINK_PARAM_0,            6, Modifica) \
    X(REQ_WRITE_BLK3,                  7, Modifica) \
    X(REQ_SAVE_CONFIG_FILE,            8, Procedura) \
    X(REQ_LOAD_CONFIG_PARAMS,          9, Procedura) \
    X(REQ_SET_LINK_PARAM_2,           10, Modifica) \
    X(REQ_WRITE_MAP0,                 11, Modifica) \
    X(REQ_PRESS_SWITCH,               12, Propria ) \
    X(REQ_SET_INJECTORS,              13, Modifica) \
    X(REQ_WRITE_TEMP_TABLE,           14, Modifica) \
    X(REQ_WRITE_COMP_TABLES,          15, Modifica) \
    X(REQ_WRITE_SWITCH_TEMP,          16, Modifica) \
    X(REQ_LOAD_CONFIG_MAPS,           17, Procedura) \
    X(REQ_LOAD_CONFIG_FILE,           18, Procedura) \
    X(REQ_WRITE_ECU_INFO,             19, Modifica) \
    X(REQ_START_OBD,                  20, Propria ) \
    X(REQ_WRITE_BLK12,                21, Modifica) \
    X(REQ_READ_ERRORS,                22, Lettura ) \
    X(REQ_WRITE_MAP_AXES,             23, Modifica) \
    X(REQ_WRITE_MAP0_LINE,            24, Modifica) \
    X(REQ_WRITE_BLK3_OPTIONS,         25, Modifica) \
    X(REQ_WRITE_BLK2,                 27, Modifica) \
    X(REQ_WRITE_OPTIONS,              28, Modifica) \
    X(REQ_READ_BLK10,                 29, Lettura ) \
    X(REQ_RESET_HISTOGRAM,            30, Propria ) \
    X(REQ_RESET_PETROL_ACQ,           31, Propria ) \
    X(REQ_RESET_GAS_ACQ,              32, Propria ) \
    X(REQ_READ_ACQ_TABLES,            33, Lettura ) \
    X(REQ_WRITE_MAP0_RESET_ACQ,       34, Modifica) \
    X(REQ_WRITE_BLK3_OPTIONS_BLK2,    35, Modifica) \
    X(REQ_WRITE_OBD_SETTINGS,         36, Modifica) \
    X(REQ_WRITE_OPTIONS_BLK2,         37, Modifica) \
    X(REQ_LOAD_RESULT_TABLE,          38, Propria ) \
    X(REQ_WRITE_BANK_OPTIONS,         39, Modifica) \
    X(REQ_WRITE_LAMBDA_EMULATION,     40, Modifica) \
    X(REQ_WRITE_LAMBDA_PROBE,         41, Modifica) \
    X(REQ_MAP_DIALOG_BUSY,            48, Lettura ) \
    X(REQ_WRITE_BLK14,                49, Modifica) \
    X(REQ_SELECT_MAP2_EDITOR,         51, Modifica) \
    X(REQ_SEND_CMD_69,                52, Propria ) \
    X(REQ_LOAD_CONFIG_COMP,           53, Procedura) \
    X(REQ_WRITE_BLK15,                54, Modifica) \
    X(REQ_WRITE_BLK3_BLK14,           55, Modifica) \
    X(REQ_ACQUIRE_INJ_SEQUENCE,       56, Propria ) \
    X(REQ_WRITE_BLK3_BLK15,           57, Modifica) \
    X(REQ_SELECT_MAP0_EDITOR,         58, Modifica) \
    X(REQ_WRITE_BLK16,                59, Modifica) \
    X(REQ_READ_BLK16,                 60, Lettura ) \
    X(REQ_READ_ADAPTIVE_MAP,          61, Lettura ) \
    X(REQ_WRITE_MAP2,                 62, Modifica) \
    X(REQ_WRITE_MAP1,                 63, Modifica) \
    X(REQ_SELECT_MAP1_EDITOR,         64, Modifica) \
    X(REQ_WRITE_BLK19,                65, Modifica) \
    X(REQ_READ_OBD_INFO_ERROR,        66, Lettura ) \
    X(REQ_WRITE_BLK12_BLK19,          67, Modifica) \
    X(REQ_ACQUIRE_INJ_SEQUENCE_DI,    68, Propria ) \
    X(REQ_APPLY_SEQUENCE_NORMAL,      69, Modifica) \
    X(REQ_APPLY_SEQUENCE_ANTICIPATED, 70, Modifica) \
    X(REQ_IGNORED_71,                 71, Lettura ) \
    X(REQ_IGNORED_72,                 72, Lettura ) \
    X(REQ_WRITE_BLK15_BLK16,          73, Modifica) \
    X(REQ_LOAD_PETROL_PRESS_TABLE,    74, Propria ) \
    X(REQ_SEND_CUSTOM_FRAME,          75, Propria ) \
    X(REQ_LOAD_GAS_PRESS_TABLE,       76, Propria )

enum CodiceRichiesta : int32_t {
#define VOCE_RICHIESTA(nome, codice, tipo) nome = codice,
    ELENCO_RICHIESTE(VOCE_RICHIESTA)
#undef VOCE_RICHIESTA
};

namespace ModMain {

// What request `codice` is, as its row says (a code not listed is taken as
// a change made from a page's values).
enum class TipoRichiesta : uint8_t { Lettura, Modifica, Propria, Procedura };
constexpr TipoRichiesta TipoDellaRichiesta(int32_t codice) {
    constexpr TipoRichiesta Lettura = TipoRichiesta::Lettura, Modifica = TipoRichiesta::Modifica,
                            Propria = TipoRichiesta::Propria, Procedura = TipoRichiesta::Procedura;
    switch (codice) {
#define TIPO_RICHIESTA(nome, valore, tipo) \
    case valore: return tipo;
        ELENCO_RICHIESTE(TIPO_RICHIESTA)
#undef TIPO_RICHIESTA
    }
    return Modifica;
}
// Whether request `codice` only reads the ECU or does nothing.
constexpr bool RichiestaSenzaModifiche(int32_t codice) { return TipoDellaRichiesta(codice) == TipoRichiesta::Lettura; }
// Whether request `codice` changes the ECU from the values a page showed when
// it was asked: values a restore since has put back make it no change the
// technician asked for, where it would write them.
constexpr bool RichiestaSuValoriMostrati(int32_t codice) {
    return TipoDellaRichiesta(codice) == TipoRichiesta::Modifica;
}

// The mailbox: empty (code 0), or the code of the one request waiting or
// being carried out, with the generation of the data it was asked on. Pages
// read it as a code and refuse edits while it is not 0. `Imposta` is its one
// setter: an emptying is told from there (`AvvisoSlot`), so that what waits
// for the slot is told instead of looking at it.
class SlotRichiesta {
public:
    SlotRichiesta() = default;
    SlotRichiesta(const SlotRichiesta&) = delete;
    SlotRichiesta& operator=(const SlotRichiesta&) = delete;

    operator int32_t() const { return codice_; }
    int32_t Codice() const { return codice_; }
    // The generation the request was asked on; `GenerazioneNessuna` while
    // the slot is empty or was filled with no context.
    uint32_t Generazione() const { return generazione_; }
    // Which filling of the slot this is, 0 while it is empty: a poster tells
    // its own request from a later one with the same code.
    uint64_t Occupazione() const { return occupazione_; }

    // Stores `codice` asked on `generazione`; 0 empties the slot.
    void Imposta(int32_t codice, uint32_t generazione);
    void Svuota() { Imposta(0, GenerazioneNessuna); }

private:
    int32_t codice_ = 0;
    uint32_t generazione_ = GenerazioneNessuna;
    uint64_t occupazione_ = 0, ultimaOccupazione_ = 0;
};
inline SlotRichiesta RichiestaPendente;

// Stores `codice` when the slot is empty (a post into an occupied slot is
// dropped without notice; posting 0 leaves it empty) and, with `mostraAttesa`,
// starts the busy overlay's timer, which keeps the overlay up while the slot
// is occupied and 250 ms longer.
void RichiediOperazione(int32_t codice, bool mostraAttesa);
// Stores `codice` in the slot as it stands (a caller that has checked it, or
// a follow-up of its own), with the generation of the data it was asked on.
void ImpostaRichiesta(int32_t codice);

} // namespace ModMain

// What screens stage before posting, read by the executor.
namespace ModMain {

inline std::string PercorsoSalvataggio;    // request 8: the file to save
// Called once when request 8 ends, whether its file was written or not: after
// the executor's row, when the offline step drops the request, and at close
// while it still waits. Set by a poster that must act on the file once it is
// there; `ConcludiSalvataggio` calls and clears it.
inline std::function<void()> FineSalvataggio;
// The entry the executor shows when request 8 fails: by default that the
// previous file is unchanged. A poster after whose failure that is not so
// sets its own; `ConcludiSalvataggio` puts the default back.
inline constexpr int16_t VoceSalvataggioPredefinita = 835;
inline int16_t VoceSalvataggioNonRiuscito = VoceSalvataggioPredefinita;
// Also clears the file and the archive page's name flag, so that nothing of
// a save that ended (or was dropped offline) rides on a later one.
void ConcludiSalvataggio();
inline bool SalvataggioRichiesto = false;  // request 8: a save from the archive page is pending
// Posts request 8 for `percorso` (`conNome`: the archive page's new name goes
// into block 18 with it). With the slot taken it changes nothing and returns
// false, so a request already waiting keeps its own file and name.
bool RichiediSalvataggio(const std::string& percorso, bool conNome);
inline std::string PercorsoCaricamento;    // requests 9, 17, 18, 53, 38: the file to load
// The configuration saved beside a trace the logger page opens, loaded into
// memory before the trace is shown: posted (request 18) as made for memory
// alone, with the generation of no ECU, so that a connect that comes before
// the offline step carries it into no ECU. `ConfigurazioneLogger` names it
// while it waits.
inline std::string ConfigurazioneLogger;
void RichiediConfigurazioneLogger(const std::string& percorso);
inline std::string FrameMenuCustom;        // request 19: a whole CMD_WRITE_BLK5 frame
inline std::string ComandoCustom;          // request 75: hex text of the frame; then the answer
inline std::string RispostaCustom;         // request 75: the answer shown
inline int32_t PhaseShifterCorrente = 1;   // requests 56, 69, 70: phase-shifter entry of the sequence page

// Start values (set again by start-up) that the settings, configuration,
// compensation and tuning pages read.
inline int32_t SceltaSeqInj = 3;           // largest phase shift tried when the stored sequence is recognised
inline int16_t ConfigEstesa = -1;          // True: configuration files carry the adaptive and third maps
inline std::array<int32_t, 5> PassiCompensazione{4, 4, 4, 4, 1}; // strides of the five compensation tables
inline int16_t WizardAttivo = 0;           // True while the map-cell learning wizard runs

// Direct-injection acquisition wizard: false when a step of the request last
// carried out failed (the wizard records no progress bit after a failure).
inline bool UltimaRichiestaRiuscita = true;
// Raised by a step that has told the user in its own box why it failed (a
// configuration file that is damaged, unreadable or too large): the executor
// adds no failure box of its own after it. Cleared as each request starts.
inline bool FallimentoSpiegato = false;

// Capabilities found by the connect procedure.
inline CapacitaEcu FunzioneEstesaEcu;      // block 18 (configuration name)
inline CapacitaEcu AbilitaNuovaObd;        // blocks 19 and 20

} // namespace ModMain
