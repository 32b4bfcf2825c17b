#pragma once
// One change for the technician that goes to the ECU in several frames (two
// vectors in halves, map chunks, blocks written for one pick, a table in
// parts). While a `CambioInTrame` lives, every writer that knows what its
// frame overwrites records it here; the first frame that fails ends the
// change: what the frames before it wrote is written back, newest first, and
// read back into memory, and no later frame of the change is sent
// (`ScriviTramaEcu` refuses it). What the ECU then holds, as the reading back
// found it, is one `EsitoCambio`.
#include <functional>
#include <string>
#include <vector>

namespace ModBlck {

enum class EsitoCambio {
    // Every frame written, or none failed yet.
    Scritto,
    // The first frame failed: nothing of the change reached the ECU.
    NonScritto,
    // A later frame failed; the reading back found every frame's data as the
    // ECU held it before the change.
    Ripristinato,
    // As Ripristinato, but a table the change cleared stays cleared (a clear
    // cannot be written back; the ECU fills the table again as it runs).
    RipristinatoTranneAzzerate,
    // A later frame failed and the reading back found part of the change in
    // the ECU.
    Misto,
    // A later frame failed and what the ECU holds could not be read back.
    NonRiletto,
};

// What a frame overwrote, and where memory holds the same data once read
// back: the frame's data is as before when `ora()` gives `prima` again. With
// no `ora` what it overwrote is not known, and never taken as as before.
struct PrimaDellaTrama {
    std::string prima;
    std::function<std::string()> ora;
};

// Values of a block as bytes, for `PrimaDellaTrama`.
std::string TestoValori(const std::vector<int32_t>& valori);

class CambioInTrame {
public:
    // The change now made on this stack; one made inside another belongs to
    // the outer one.
    CambioInTrame();
    ~CambioInTrame();
    CambioInTrame(const CambioInTrame&) = delete;
    CambioInTrame& operator=(const CambioInTrame&) = delete;

    // The change being made on this stack, nullptr when none is.
    static CambioInTrame* Attuale();

    // A frame of the change the ECU took. `ripristina` writes back what it
    // overwrote, `prima` (false when that write fails); `rileggi` reads what
    // the ECU holds there into memory, once per `parte` whatever the number
    // of frames written to it (false when the read fails).
    void Scritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi,
                 PrimaDellaTrama prima);
    // A frame that cleared a table the ECU fills again by itself: not written
    // back, not counted as part of the change left in the ECU.
    void Azzerata();
    // A frame of the change failed. `incerta`: it went without an answer and
    // may have reached the ECU; after frames of the change it is then written
    // back first with `ripristina`, and read back with `rileggi` either way.
    // As the change's first it is read back only, and written back when a
    // later frame of the change is asked for (`TramaSeguenteRifiutata`): the
    // ECU took it and the rest must not stay without it. Ends the change
    // (once; later calls change nothing).
    void Fallita(bool incerta = false, std::function<bool()> ripristina = {}, const std::string& parte = {},
                 std::function<bool()> rileggi = {}, PrimaDellaTrama prima = {});
    // A later frame of the failed change was asked for and is not sent.
    void TramaSeguenteRifiutata();

    bool Fallito() const { return fallito_; }
    // True while the frames of a failed change are written back.
    bool Ripristinando() const { return ripristinando_; }
    EsitoCambio Esito() const { return esito_; }
    // The change's first frame went unanswered, the ECU may hold it, and no
    // later frame has been asked for yet: what to tell waits for the rest.
    bool PrimaInSospeso() const { return primaInSospeso_; }

private:
    struct Trama {
        std::function<bool()> ripristina;
        std::string parte;
        std::function<bool()> rileggi;
        PrimaDellaTrama prima;
    };
    // Writes back the frames recorded, newest first, reads every part back
    // and judges what the ECU holds.
    void RipristinaERileggi();
    std::vector<Trama> scritte_;
    CambioInTrame* esterno_ = nullptr;
    bool fallito_ = false;
    bool ripristinando_ = false;
    bool azzerate_ = false;
    bool primaInSospeso_ = false;
    EsitoCambio esito_ = EsitoCambio::Scritto;
};

// Records into the change being made, if any (the writers call these).
void TramaDelCambioScritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi,
                           PrimaDellaTrama prima);
void TramaDelCambioAzzerata();
void TramaDelCambioFallita(bool incerta = false, std::function<bool()> ripristina = {}, const std::string& parte = {},
                           std::function<bool()> rileggi = {}, PrimaDellaTrama prima = {});
// Asked by a writer before it sends a frame: true when a change is being made
// and one of its frames has failed, so that nothing more of it may be sent
// but what writes it back. The change learns that a later frame was meant.
bool CambioInterrotto();

} // namespace ModBlck
