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
std::string PercorsoRegistroCaricamento() {
    return PercorsoRegistro(PercorsoCaricamentoInCorso, IdentitaCorrente(false));
}

} // namespace

bool RegistraCaricamento(const std::string& percorso) {
    return ScriviRegistro(PercorsoRegistroCaricamento(), IdentitaCorrente(false),
                          {{"FILE", ModGlobFunct::ConvertiTestoInHex(percorso)}});
}

void RimuoviRegistroCaricamento() { ModBlck::RimuoviFile(PercorsoRegistroCaricamento()); }

void CaricamentoNonFinito() {
    static std::set<std::string> mostrati;
    const std::string registro = PercorsoRegistroCaricamento();
    std::error_code e;
    if (!std::filesystem::is_regular_file(registro, e) || mostrati.count(registro)) return;
    mostrati.insert(registro);
    const auto r = LeggiFileRegistro(registro);
    std::string file;
    if (r && StessaCentralina(r->Identita, IdentitaCorrente(false)) && r->Valori.count("FILE")) {
        file = ByteDaHex(r->Valori.at("FILE")).value_or(std::string());
    }
    // A record that cannot be read still tells that a load did not finish: it names itself then.
    MostraVoceEDettagli(VoceCaricamentoNonFinito, QString::fromLocal8Bit((file.empty() ? registro : file).c_str()));
}

} // namespace ModMain
