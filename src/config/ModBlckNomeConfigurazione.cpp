/*
 * Converts the configuration's name and note between text and the 120 values of block 18. Reading
 * goes from the block's values through TestoDaValori to trimmed strings. Writing first brings both
 * texts to fixed width with FormaNome and FormaNota, then either queues them as changes for a
 * connected ECU or updates the block in memory. The fixed widths matter, because the note is found
 * only by its offset after the name.
 */
#include "config/ModBlckNomeConfigurazione.h"

#include <algorithm>
#include <optional>

#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"

namespace ModBlck {

namespace {

// Index into TabellaBlocchi; the table's size is checked before each use.
constexpr size_t NomeCfgBlocco = 18;

// Works on bytes: "abc" with n = 5 gives "abc" and two blanks.
std::string NomeCfgTagliaOCompleta(const std::string& s, size_t n) {
    std::string r = s.substr(0, std::min(s.size(), n));
    r.resize(n, ' ');
    return r;
}

} // namespace

// Both bounds are inclusive, and one missing value voids the whole text, not just its character.
// Trimming comes last, so blanks or defaults inside the text keep their position.
std::optional<std::string> TestoDaValori(const std::vector<int32_t>& valori, size_t da, size_t a,
                                         const std::vector<int32_t>& ammessi, int32_t predefinito) {
    std::string t;
    for (size_t k = da; k <= a; ++k) {
        if (k >= valori.size()) return std::nullopt;
        const int32_t v = valori[k];
        const bool ammesso = std::find(ammessi.begin(), ammessi.end(), v) != ammessi.end();
        const int32_t c = ammesso ? v : predefinito;
        if (c < 0 || c > 255) return std::nullopt;
        t += static_cast<char>(c);
    }
    return Conv::Trim(t);
}

// Removes one extension at most: " Prova.QDL " gives "Prova", while "a.qdl.qdl" gives "a.qdl". A
// name that is only the extension becomes empty.
std::string NomeSenzaEstensione(const std::string& nome) {
    std::string n = Conv::Trim(nome);
    const std::string estensione = "." + ModMain::EstensioneArchivio;
    if (n.size() >= estensione.size() &&
        Conv::UCase(n.substr(n.size() - estensione.size())) == Conv::UCase(estensione))
        n.resize(n.size() - estensione.size());
    return n;
}

// The extension goes before the cut: 38 characters plus ".qdl" would otherwise be cut at 40 and
// keep ".q".
std::string FormaNome(const std::string& nome) { return NomeCfgTagliaOCompleta(NomeSenzaEstensione(nome), LunghezzaNome); }

std::string FormaNota(const std::string& nota) { return NomeCfgTagliaOCompleta(Conv::Trim(nota), LunghezzaNota); }

void LeggiNomeConfigurazione(std::string& nome, std::string& nota) {
    nome.clear();
    nota.clear();
    if (TabellaBlocchi.size() <= NomeCfgBlocco) return;
    const auto& valori = TabellaBlocchi[NomeCfgBlocco].Valori;
    const auto n = TestoDaValori(valori, 0, LunghezzaNome - 1, CaratteriEcu, CarattereDefault);
    const auto t = TestoDaValori(valori, LunghezzaNome, LunghezzaNome + LunghezzaNota - 1, CaratteriAscii,
                                 CarattereDefault);
    // Both or neither: an unreadable note also leaves the name empty.
    if (!n || !t) return;
    nome = *n;
    nota = *t;
}

void ImpostaNomeConfigurazione(const std::string& nome, std::string& nota) {
    ModMain::NomeConfigurazione = FormaNome(nome);
    const std::string testo = ModMain::NomeConfigurazione + FormaNota(nota);
    // While connected, `nota` keeps the caller's text; only the offline path below rewrites it.
    if (ModMain::StatoConnessione != STATO_OFFLINE) {
        ListaModifiche lista(testo.size());
        for (size_t k = 0; k < testo.size(); ++k)
            lista.Imposta(k, {static_cast<uint8_t>(testo[k]), static_cast<int32_t>(k), 0});
        ModificheBlocco18 = std::move(lista);
        return;
    }
    // Done before the table check, so the caller gets the stored form even when block 18 is
    // absent.
    nota = testo.substr(LunghezzaNome);
    if (TabellaBlocchi.size() <= NomeCfgBlocco) return;
    BloccoParametri& b = TabellaBlocchi[NomeCfgBlocco];
    // Stops at the shorter of the two; the cast keeps codes above 127 positive.
    for (size_t k = 0; k < testo.size() && k < b.Valori.size(); ++k) b.Valori[k] = static_cast<uint8_t>(testo[k]);
    std::string dati;
    // Encodes from the values just written, so it must follow the loop.
    CodificaBlocco(dati, b);
    // The length byte stays 0x7C (120 data bytes) whatever the definition encodes.
    std::string r{'\x42', '\x01', '\x7C', static_cast<char>(ComandoRispostaBlocco18), '\x00'};
    r += dati;
    // The XOR covers header and data, so it is computed once both are in place and appended last.
    r += static_cast<char>(CalcolaXor(r));
    b.UltimaRisposta = r;
}

} // namespace ModBlck
