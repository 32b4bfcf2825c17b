#pragma once
// The change a request makes, around the row that carries it out: before the
// row, every record a cut left for this ECU put back and the request's
// change opened on what its page showed, with no frame to a part the restore
// wrote back; after it, the commit, then the one box that tells what
// happened and the pages shown as the ECU holds them. The row's steps tell
// their failures through `RichiestaAttuale` and the boxes here.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/MDIFrmRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckEsitoPasso.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"

namespace MDIFrm {

// The bare failure of a step, and what follows the cause of a lone frame of
// unknown outcome, or of a change of which nothing reached the ECU.
inline constexpr int16_t VoceFallimento = 29;
inline constexpr int16_t VoceEsitoIncerto = 1096;
inline constexpr int16_t VoceNienteScritto = 1097;
// The OBD start switched the OBD function off and did not switch it on again.
inline constexpr int16_t VoceObdLasciatoSpento = 1094;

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
// The one the executor runs now, nullptr outside it.
RichiestaInCorso* RichiestaAttuale();

// The sentence that says what cut a change, none when the step told it.
std::optional<int16_t> VoceCausa(ModBlck::EsitoPasso causa);
// Whether `trame` clear a table the ECU fills again itself; send a command
// that stays done (no image to put back).
bool ConAzzeramenti(const std::vector<ModBlck::TramaDelCambio>& trame);
bool ConComandi(const std::vector<ModBlck::TramaDelCambio>& trame);
// Whether the request's change was cut after some of its frames went out.
bool CambioTagliato();
// The box of the request's change cut part way (what cut it, what the ECU
// holds; while the program ends, that the next connect puts it back).
void MostraCambioInterrotto();

// The working axes drawn again from the vectors memory holds of the ECU
// (unless this connection could not read them), and shown on every map page
// (the row executor's).
void AssiDaiVettori();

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
    static ValoriDellePagine Ora();
    void Rimetti() const;
};

// The change of request `codice`, asked on data of generation `generazione`,
// for the life of the object (the executor's whole run of the request): made
// in the request's context, one request at a time.
class CambioDellaRichiesta {
public:
    // The restores before the request, the request made on what its page
    // showed, its change opened (none for a procedure) with the parts a
    // restore wrote back vetoed, and the request's context set: a change
    // asked on another generation is refused before anything is sent.
    CambioDellaRichiesta(int32_t codice, uint32_t generazione);
    ~CambioDellaRichiesta();
    CambioDellaRichiesta(const CambioDellaRichiesta&) = delete;
    CambioDellaRichiesta& operator=(const CambioDellaRichiesta&) = delete;

    // Refused for its origin: the row is not run.
    bool FuoriOrigine() const { return questa_.fuoriOrigine; }
    // The row has ended, the reads that check its frames included: the
    // frames the ECU took are the whole change, committed with what those
    // reads believed before anything is shown or sent, so that nothing after
    // (a box, a kill) undoes it.
    void Compiuto();
    // An error no step handled ended the row: the change put back as after a
    // failed frame, told once.
    void Errore();
    // The one box of what happened (unless a step told it), and every page
    // shown as the ECU holds it where the change was refused or nothing of
    // it went in. True when the slot must be emptied whatever the row asked.
    bool Concludi();

private:
    int32_t codice_;
    uint32_t generazione_;
    ValoriDellePagine pagine_;
    std::vector<ModBlck::TramaDelCambio> riscritte_;
    bool suPagineRiscritte_ = false;
    std::optional<TabellaSoglie> soglieRiscritte_;
    RichiestaInCorso questa_;
    RichiestaInCorso* precedente_ = nullptr;
    // Declared before the change, so ended after it: the box of the change's
    // end (its journal entry not written) lets the window's close through too.
    std::optional<ScritturaCambio> scrittura_;
    std::optional<ModBlck::CambioInTrame> cambio_;
    std::optional<ModMain::ContestoDati> contesto_;
};

} // namespace MDIFrm
