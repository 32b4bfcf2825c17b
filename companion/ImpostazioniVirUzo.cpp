#include "ImpostazioniVirUzo.h"

#include <cstdio>
#include <sys/stat.h>

#include "LetturaLimitata.h"

#include "../src/link/NumeriCom.h"
#include "../src/link/RigheVirUzo.h"

namespace {

bool Intero(const std::string& s, int32_t& v) {
    try {
        size_t fine = 0;
        const long x = std::stol(s, &fine);
        if (fine != s.size()) return false;
        v = static_cast<int32_t>(x);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

ImpostazioniVirUzo LeggiImpostazioniVirUzo(const std::string& percorso) {
    ImpostazioniVirUzo imp;
    bool troppoGrande = false;
    const auto testo = Simulazione::LeggiFileLimitato(percorso, Simulazione::DimensioneMassimaImpostazioni, &troppoGrande);
    // No window here: the program reports the same file in its own box.
    if (troppoGrande) std::fprintf(stderr, "VirUzo: %s too large, not read\n", percorso.c_str());
    // A missing file means the defaults; one that is there but unreadable means no settings at all.
    struct stat st {};
    if (!testo && ::stat(percorso.c_str(), &st) == 0) {
        imp.leggibile = false;
        return imp;
    }
    // A missing file keeps the simulated ECU, as shipped.
    if (!testo) return imp;
    imp.modo = RigheVirUzo::ModoScelto(*testo);
    RigheVirUzo::PerOgniVoce(*testo, [&imp](const std::string& chiave, const std::string& valore) {
        int32_t n = 0;
        if (chiave == "modo") return;
        if (chiave == "baud" && Intero(valore, n) && n > 0) imp.baud = n;
        else if (chiave == "comsimulata" && Intero(valore, n)) imp.comSimulata = n;
        else if (chiave == "attesaecums" && Intero(valore, n) && n > 0) imp.attesaEcuMs = n;
        else if (chiave.rfind("com", 0) == 0 && Intero(chiave.substr(3), n)) imp.dispositivi[n] = valore;
        else imp.scenario.Leggi(chiave, valore);
    });
    return imp;
}

std::string DispositivoDiCom(const ImpostazioniVirUzo& imp, int32_t com) {
    const auto d = imp.dispositivi.find(com);
    if (d != imp.dispositivi.end()) return d->second;
    const std::string nome = NumeriCom::NomeDaNumero(com);
    if (nome.empty()) return {};
    const std::string percorso = "/dev/" + nome;
    // A device the file numbers itself answers only to that number.
    for (const auto& [n, p] : imp.dispositivi)
        if (p == percorso && n != 0) return {};
    return percorso;
}
