#include "config/ModMainCaricamentoInterrotto.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include <QtCore/QString>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/MDIFrmCambioRichiesta.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"

namespace ModMain {

namespace {

constexpr const char* ChiaveFile = "FILE";

// The record the load under way wrote: it is removed by this path, since the
// ECU may answer with another identification by the end (a firmware restart).
std::string& RegistroInCorso() {
    static std::string percorso;
    return percorso;
}

// Records whose load this run has already told the technician about, by
// path and contents: a record written again is another load.
std::set<std::string>& RegistriDetti() {
    static std::set<std::string> detti;
    return detti;
}
std::string ChiaveDetto(const std::string& registro) {
    return registro + '\n' + ModBlck::LeggiFileIntero(registro, ModBlck::DimensioneMassimaFile, false).value_or("");
}

// The file a whole record names; nothing when it names none.
std::optional<std::string> FileDelRegistro(const Registro& r) {
    const auto it = r.Valori.find(ChiaveFile);
    if (it == r.Valori.end()) return std::nullopt;
    auto file = ByteDaHex(it->second);
    if (!file || file->empty()) return std::nullopt;
    return file;
}

} // namespace

bool RegistraCaricamento(const std::string& percorso) {
    RegistroInCorso().clear();
    // Identification and ECU record only (the load itself writes the name
    // block and the maps), as the ECU answers them now.
    const auto identita = IdentitaRiletta();
    if (!identita) return false;
    const std::string registro = PercorsoRegistro(PercorsoCaricamentoInCorso, *identita);
    if (!ScriviRegistro(registro, *identita, {{ChiaveFile, ModGlobFunct::ConvertiTestoInHex(percorso)}})) {
        AvvisaCartellaNonScrivibile(registro);
        FallimentoSpiegato = true;
        return false;
    }
    RegistroInCorso() = registro;
    return true;
}

void RimuoviRegistroCaricamento() {
    if (!RegistroInCorso().empty()) ModBlck::RimuoviFile(RegistroInCorso());
    RegistroInCorso().clear();
}

void AvvisaCaricamentoInterrotto() {
    if (!RegistroInCorso().empty()) RegistriDetti().insert(ChiaveDetto(RegistroInCorso()));
    MostraVoce(VoceCaricamentoInterrotto);
}

bool NullaEntrato(ModPipe::EsitoTransazione r) {
    using E = ModPipe::EsitoTransazione;
    return r == E::RifiutataDallaCentralina || r == E::RifiutataNonInviata || r == E::RifiutataFuoriOrigine;
}

void AvvisaCaricamentoNonEntrato(ModPipe::EsitoTransazione r) {
    std::vector<int16_t> voci;
    if (const auto perche = MDIFrm::VoceCausa(ModBlck::EsitoPasso::Di(r))) voci.push_back(*perche);
    voci.push_back(MDIFrm::VoceNienteScritto);
    MostraVoci(voci);
}

void CaricamentoNonFinito() {
    const std::string registro = PercorsoRegistro(PercorsoCaricamentoInCorso, IdentitaCorrente(false));
    std::error_code e;
    if (!std::filesystem::is_regular_file(registro, e) || !RegistriDetti().insert(ChiaveDetto(registro)).second) return;
    const auto r = LeggiFileRegistro(registro, false);
    const auto file = r && StessaCentralina(r->Identita, IdentitaCorrente(false)) ? FileDelRegistro(*r) : std::nullopt;
    if (!file) {
        // Its file is unknown: set aside, so that it is named once, never as a file to load.
        MostraVoceEDettagli(VoceRegistroCaricamentoDanneggiato,
                            QString::fromLocal8Bit(MettiDaParteRegistro(registro).c_str()));
        return;
    }
    MostraVoceEDettagli(VoceCaricamentoNonFinito, QString::fromLocal8Bit(file->c_str()));
}

void DimenticaCaricamentiDetti() { RegistriDetti().clear(); }

void RimuoviRegistriCaricamento(const std::string& ecu, const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path radice(PercorsoCaricamentoInCorso);
    const std::string prefisso = radice.filename().string() + "_";
    std::error_code e;
    for (const auto& f : fs::directory_iterator(radice.parent_path(), e)) {
        const std::string nome = f.path().filename().string();
        if (nome.rfind(prefisso, 0) != 0 || f.path().extension() != ".txt" || !f.is_regular_file(e)) continue;
        const auto r = LeggiFileRegistro(f.path().string(), false);
        if (!r) continue;
        const auto parte = r->Identita.Parti.find("ECU");
        if (parte != r->Identita.Parti.end() && parte->second == ecu && FileDelRegistro(*r) == file)
            ModBlck::RimuoviFile(f.path().string());
    }
}

} // namespace ModMain
