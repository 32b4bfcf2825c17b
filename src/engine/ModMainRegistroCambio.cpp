#include "engine/ModMainRegistroCambio.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainIdentitaEcu.h"

namespace ModMain {

namespace {

constexpr const char* ChiaveCodice = "CODICE";
constexpr const char* PrefissoTrama = "TRAMA_";

// The record the change being written keeps: the same file for each of its
// frames, whatever block 5 the ECU answers by its end.
std::string& RegistroInCorso() {
    static std::string percorso;
    return percorso;
}

} // namespace

std::vector<std::pair<std::string, std::string>> RigheCambio(const CambioRegistrato& cambio) {
    std::vector<std::pair<std::string, std::string>> righe = {{ChiaveCodice, std::to_string(cambio.codice)}};
    for (size_t k = 0; k < cambio.trame.size(); ++k)
        righe.emplace_back(PrefissoTrama + std::to_string(k + 1), ModGlobFunct::ConvertiTestoInHex(cambio.trame[k]));
    return righe;
}

std::optional<CambioRegistrato> CambioDaValori(const std::map<std::string, std::string>& valori) {
    CambioRegistrato c;
    const auto codice = valori.find(ChiaveCodice);
    if (codice == valori.end() || codice->second.empty() || codice->second.size() > 9 ||
        codice->second.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    c.codice = std::stoi(codice->second);
    size_t trame = 0;
    for (const auto& [chiave, valore] : valori) trame += chiave.rfind(PrefissoTrama, 0) == 0;
    for (size_t k = 1; k <= trame; ++k) {
        const auto t = valori.find(PrefissoTrama + std::to_string(k));
        if (t == valori.end()) return std::nullopt;
        auto byte = ByteDaHex(t->second);
        if (!byte) return std::nullopt;
        c.trame.push_back(std::move(*byte));
    }
    return c;
}

bool ScriviRegistroCambio(const CambioRegistrato& cambio) {
    const IdentitaEcu identita = IdentitaCorrente(false);
    std::string& percorso = RegistroInCorso();
    if (percorso.empty()) percorso = PercorsoRegistro(PercorsoCambioInCorso, identita);
    if (ScriviRegistro(percorso, identita, RigheCambio(cambio))) return true;
    AvvisaCartellaNonScrivibile(percorso);
    return false;
}

void RimuoviRegistroCambio(const std::string& percorso) {
    const std::string registro = percorso.empty() ? std::exchange(RegistroInCorso(), {}) : percorso;
    if (registro.empty()) return;
    if (ModBlck::RimuoviFile(registro))
        ModBlck::SincronizzaCartella(std::filesystem::path(registro).parent_path().string());
}

void LasciaRegistroCambio() { RegistroInCorso().clear(); }

RegistroCambioTrovato TrovaRegistroCambio() {
    RegistroCambioTrovato t;
    const IdentitaEcu identita = IdentitaCorrente(false);
    t.percorso = PercorsoRegistro(PercorsoCambioInCorso, identita);
    std::error_code e;
    if (!std::filesystem::is_regular_file(t.percorso, e)) return t;
    const auto r = LeggiFileRegistro(t.percorso, false);
    if (r && !StessaCentralina(r->Identita, identita)) return t;
    const auto cambio = r ? CambioDaValori(r->Valori) : std::nullopt;
    t.stato = cambio ? RegistroCambioTrovato::Stato::Presente : RegistroCambioTrovato::Stato::Illeggibile;
    if (cambio) t.cambio = *cambio;
    return t;
}

} // namespace ModMain
