#pragma once
// One change for the technician that goes to the ECU in several frames (two
// vectors in halves, map chunks, blocks written for one pick, a table in
// parts). While a `CambioInTrame` lives, every writer that knows what its
// frame overwrites records it here; the first frame that fails ends the
// change: what the frames before it wrote is written back, newest first, and
// read back into memory, and no later frame of the change is sent
// (`ScriviTramaEcu` refuses it). What the ECU then holds is one `EsitoCambio`.
#include <functional>
#include <string>
#include <vector>

namespace ModBlck {

enum class EsitoCambio {
    // Every frame written, or none failed yet.
    Scritto,
    // The first frame failed: nothing of the change reached the ECU.
    NonScritto,
    // A later frame failed; what the earlier ones wrote was written back: the
    // ECU holds what it held before the change.
    Ripristinato,
    // A later frame failed and writing back failed too: the ECU holds part of
    // the change.
    Misto,
};

class CambioInTrame {
public:
    // The change now made; one made inside another belongs to the outer one.
    CambioInTrame();
    ~CambioInTrame();
    CambioInTrame(const CambioInTrame&) = delete;
    CambioInTrame& operator=(const CambioInTrame&) = delete;

    // The change being made, nullptr when none is.
    static CambioInTrame* Attuale();

    // A frame of the change the ECU took. `ripristina` writes back what it
    // overwrote (false when that write fails); `rileggi` reads what the ECU
    // holds there into memory, once per `parte` whatever the number of frames
    // written to it (false when the read fails).
    void Scritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi);
    // A frame of the change failed. `incerta`: it went without an answer and
    // may have reached the ECU; after frames of the change it is then written
    // back first with `ripristina`, and read back with `rileggi` either way.
    // Ends the change (once; later calls change nothing).
    void Fallita(bool incerta = false, std::function<bool()> ripristina = {}, const std::string& parte = {},
                 std::function<bool()> rileggi = {});

    bool Fallito() const { return fallito_; }
    // True while the frames of a failed change are written back.
    bool Ripristinando() const { return ripristinando_; }
    EsitoCambio Esito() const { return esito_; }
    // After a failure: whether every part written was read back into memory.
    bool Riletto() const { return riletto_; }

private:
    struct Trama {
        std::function<bool()> ripristina;
        std::string parte;
        std::function<bool()> rileggi;
    };
    std::vector<Trama> scritte_;
    CambioInTrame* esterno_ = nullptr;
    bool fallito_ = false;
    bool ripristinando_ = false;
    bool riletto_ = true;
    EsitoCambio esito_ = EsitoCambio::Scritto;
};

// Records into the change being made, if any (the writers call these).
void TramaDelCambioScritta(std::function<bool()> ripristina, const std::string& parte, std::function<bool()> rileggi);
void TramaDelCambioFallita(bool incerta = false, std::function<bool()> ripristina = {}, const std::string& parte = {},
                           std::function<bool()> rileggi = {});
// True when a change is being made and one of its frames has failed: nothing
// more of it may be sent but what writes it back.
bool CambioInterrotto();

} // namespace ModBlck
