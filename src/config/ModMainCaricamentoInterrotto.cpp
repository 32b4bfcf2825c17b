#include "config/ModMainCaricamentoInterrotto.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <QtCore/QString>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainIdentitaEcu.h"

namespace ModMain {

namespace {

// Identification and ECU record only: the load itself writes the name block
// and the maps.
std::string PercorsoRegistro() {
    return PercorsoCaricamentoInCorso + "_" + ImprontaIdentita(IdentitaCorrente(false)) + ".txt";
}

} // namespace

bool RegistraCaricamento(const std::string& percorso) {
    const std::string registro = PercorsoRegistro();
    std::error_code e;
    std::filesystem::create_directories(std::filesystem::path(registro).parent_path(), e);
    return ModBlck::ScriviFileSicuro(
        registro, ComponiRegistro(IdentitaCorrente(false), {{"FILE", ModGlobFunct::ConvertiTestoInHex(percorso)}}));
}

void RimuoviRegistroCaricamento() { ModBlck::RimuoviFile(PercorsoRegistro()); }

void CaricamentoNonFinito() {
    static std::set<std::string> mostrati;
    const std::string registro = PercorsoRegistro();
    std::error_code e;
    if (!std::filesystem::is_regular_file(registro, e) || mostrati.count(registro)) return;
    mostrati.insert(registro);
    const auto testo = ModBlck::LeggiFileIntero(registro);
    const auto r = testo ? LeggiRegistro(*testo) : std::nullopt;
    std::string file;
    if (r && StessaCentralina(r->Identita, IdentitaCorrente(false)) && r->Valori.count("FILE")) {
        file = ByteDaHex(r->Valori.at("FILE")).value_or(std::string());
    }
    // A record that cannot be read still tells that a load did not finish: it names itself then.
    MostraVoceEDettagli(VoceCaricamentoNonFinito, QString::fromLocal8Bit((file.empty() ? registro : file).c_str()));
}

} // namespace ModMain
