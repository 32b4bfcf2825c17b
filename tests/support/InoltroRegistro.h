#pragma once
// An observer of the change being made that passes everything on to the
// program's record (`ModMain::RegistroDelCambio`): a case that hooks a step of
// it derives from this one and calls the base for the rest, so that the record
// on the disk is the program's own (its frames, commit and beliefs).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModPipe.h"
#include "support/GuardiaScambio.h"
#include "support/SupportoTest.h"

namespace SupportoTest {

class InoltroRegistro : public ModBlck::OsservatoreCambio {
public:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        return ModMain::RegistroDelCambio().PrimaDellaTrama(c, t);
    }
    bool TrameFinite(const ModBlck::CambioInTrame& c) override { return ModMain::RegistroDelCambio().TrameFinite(c); }
    void Credute(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().Credute(c); }
    void Tagliato(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().Tagliato(c); }
    void CambioFinito(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().CambioFinito(c); }
    bool Vista(const ModBlck::CambioInTrame& c, size_t k, const std::string& v) override {
        return ModMain::RegistroDelCambio().Vista(c, k, v);
    }
    bool PrimaDellaTramaFuori(const ModBlck::TramaDelCambio& t) override {
        return ModMain::RegistroDelCambio().PrimaDellaTramaFuori(t);
    }
    void TramaFuoriScritta(ModPipe::EsitoTransazione e) override { ModMain::RegistroDelCambio().TramaFuoriScritta(e); }
    std::optional<std::vector<ModBlck::TramaDelCambio>> DaRiportare(const ModBlck::CambioInTrame& c) override {
        return ModMain::RegistroDelCambio().DaRiportare(c);
    }
};

// The same, made the change's observer for its life, and told of each
// exchange with the ECU about to start (before the program's own hook runs):
// a case that stops a change at a point of its own. One at a time.
class InoltroConScambi : public InoltroRegistro {
public:
    InoltroConScambi() { ModBlck::ImpostaOsservatoreCambio(this); }
    ~InoltroConScambi() override { ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio()); }
    InoltroConScambi(const InoltroConScambi&) = delete;
    InoltroConScambi& operator=(const InoltroConScambi&) = delete;

    // An exchange with the ECU is about to start.
    virtual void AlloScambio() = 0;

private:
    GuardiaScambio guardia_{[this] { AlloScambio(); }};
};

// The change records and journals in `cartella` (Tune/), by path, as they
// stand on the disk.
inline std::map<std::string, std::string> RegistriSulDisco(const std::string& cartella) {
    std::map<std::string, std::string> r;
    std::error_code e;
    for (std::filesystem::directory_iterator i(cartella, e), fine; !e && i != fine; i.increment(e))
        if (i->path().filename().string().rfind("Cambio_", 0) == 0 ||
            i->path().filename().string().rfind("Giornale_", 0) == 0)
            r[i->path().string()] = LeggiFile(i->path().string());
    return r;
}

// The changes the records and journals `registri` (path, text) keep open:
// each earlier-format record's, and each journal's change neither ended nor
// a procedure's write.
inline std::vector<ModMain::CambioRegistrato> CambiAperti(const std::map<std::string, std::string>& registri) {
    std::vector<ModMain::CambioRegistrato> cambi;
    for (const auto& [percorso, testo] : registri) {
        if (std::filesystem::path(percorso).filename().string().rfind("Giornale_", 0) == 0) {
            if (const auto g = ModMain::LeggiGiornale(testo))
                for (const ModMain::CambioNelGiornale& c : g->cambi)
                    if (!c.procedura && !c.chiuso) cambi.push_back(c.cambio);
        } else if (const auto r = ModMain::LeggiRegistro(testo)) {
            if (auto c = ModMain::CambioDaValori(r->Valori)) cambi.push_back(std::move(*c));
        }
    }
    return cambi;
}

} // namespace SupportoTest
