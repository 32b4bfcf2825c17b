/*
 * Builds and reads the text form of a saved configuration, in which a section title on one line is
 * followed by its value, a frame in hex, on the next. On the way out, ComponiFile walks the fixed
 * list from Sezioni and writes each frame it is given. On the way in, text from LeggiFile is cut
 * by Righe, paired by LeggiSezioni and turned back into bytes by TramaDaHex, after which DatiTrama
 * strips the framing. TestoTroncato works on the raw text, because the final line ending matters
 * to it and Righe discards it.
 */
#include "config/FileConfigurazione.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTrameSalvate.h"

namespace FileConfigurazione {

namespace {

const char* const FileCfgCrLf = "\r\n";

// An empty string passes, so callers must rule out length zero themselves. The cast matters
// because isxdigit is undefined for negative char values.
bool FileCfgHex(const std::string& s) {
    for (const char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

// p must be 0, 1 or 2, as it indexes the table unchecked; 1 gives [ADAT_0] to [ADAT_4].
std::vector<std::string> SezioniMappa(int p) {
    static const char* const radici[] = {"[MAP_", "[ADAT_", "[MAPE_"};
    std::vector<std::string> r;
    for (int c = 0; c < 5; ++c) r.push_back(std::string(radici[p]) + std::to_string(c) + "]");
    return r;
}

// The order here is the order in the file: 35 sections, or 45 when estesa adds the ADAT and MAPE
// groups.
std::vector<std::string> Sezioni(bool estesa) {
    std::vector<std::string> r = {SezioneFw, "[COLL]", "[BLK_1]", "[BLK_2]", "[BLK_3]", "[BLK_5]", "[BLK_6]", "[BLK_8]"};
    for (int p = 0; p < (estesa ? 3 : 1); ++p)
        for (const auto& s : SezioniMappa(p)) r.push_back(s);
    for (const char* s : {"[RIT_COM]", "[COM_TGASX]", "[COM_TRIDX]", "[COM_PGASX]", "[COM_PBENX]", "[COM_SMAG]",
                          "[EMULA_LAMBDA]", "[TBenz]", "[TGas]", "[TRisult]", "[TIsto]", "[OBD_DATA]",
                          "[OBD_DATA_DAT2]", "[ERROR_ECU]", "[FREEZE_FRAME]", "[VET_RPM_0]", "[VET_RPM_1]",
                          "[VET_TINJ_0]", "[VET_TINJ_1]", "[BLK_DINST]", "[OBD_ERR]", "[OBD_INFO_ERR]"})
        r.push_back(s);
    return r;
}

// Five header bytes, the data, then a check byte computed over everything before it. The length
// byte is the caller's and is not derived from dati.
std::string Trama(uint8_t lunghezza, uint8_t comando, const std::string& dati) {
    std::string t{'\x42', '\x01', static_cast<char>(lunghezza), static_cast<char>(comando), '\x00'};
    t += dati;
    t += static_cast<char>(ModBlck::CalcolaXor(t));
    return t;
}

// Six bytes is a frame without data, which yields an empty string rather than nothing. The check
// byte is dropped without being verified.
std::optional<std::string> DatiTrama(const std::string& trama) {
    if (trama.size() < 6) return std::nullopt;
    return trama.substr(5, trama.size() - 6);
}

std::string ComponiFile(const std::string& info, const std::string& nota, const Trame& trame, bool estesa) {
    std::string f = SezioneInfo + FileCfgCrLf + info + FileCfgCrLf + SezioneNota + FileCfgCrLf + nota + FileCfgCrLf;
    for (const auto& s : Sezioni(estesa)) {
        const auto t = trame.find(s);
        // A section without a frame still gets an empty value line, which keeps titles and values
        // in step for the reader.
        f += s + FileCfgCrLf + (t == trame.end() ? std::string() : ModGlobFunct::ConvertiTestoInHex(t->second)) +
             FileCfgCrLf;
    }
    return f;
}

std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> r;
    std::string riga;
    for (size_t i = 0; i < testo.size(); ++i) {
        const char c = testo[i];
        if (c == '\r' || c == '\n') {
            r.push_back(std::move(riga));
            riga.clear();
            // CR LF counts as one ending, while a lone CR or LF also ends a line.
            if (c == '\r' && i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
        } else {
            riga.push_back(c);
        }
    }
    // Only an unterminated last line is added here, so a closing line ending creates no extra
    // empty line.
    if (!riga.empty()) r.push_back(std::move(riga));
    return r;
}

std::map<std::string, std::string> LeggiSezioni(const std::vector<std::string>& righe,
                                                const std::vector<std::string>& nomi) {
    const auto nota = ModMain::RigheNota(righe);
    std::map<std::string, std::string> r;
    for (size_t i = 0; i + 1 < righe.size(); ++i) {
        // The note is free text and may contain a line that looks like a title.
        if (nota[i]) continue;
        for (const auto& n : nomi)
            if (righe[i] == n) {
                r[n] = righe[i + 1];
                // Skipping the value keeps it from being taken for a title. If a section is
                // repeated, the last one wins.
                ++i;
                break;
            }
    }
    return r;
}

std::optional<std::string> TramaDaHex(const std::string& valore) {
    // Twelve digits are the six bytes of the shortest frame DatiTrama accepts.
    if (valore.size() < 12 || valore.size() % 2 != 0 || !FileCfgHex(valore)) return std::nullopt;
    return ModGlobFunct::ConvertiHexInTesto(valore);
}

// The result is an index into TabellaBlocchi, not the digit in the title: [BLK_6] is 15.
std::optional<size_t> BloccoSezione(const std::string& sezione) {
    static const std::map<std::string, size_t> blocchi = {
        {"[COLL]", 5},          {"[BLK_1]", 1},         {"[BLK_2]", 2},          {"[BLK_3]", 3},
        {"[BLK_6]", 15},        {"[BLK_8]", 16},        {"[RIT_COM]", 6},        {"[COM_TGASX]", 8},
        {"[COM_TRIDX]", 7},     {"[COM_PGASX]", 9},     {"[COM_PBENX]", 17},     {"[COM_SMAG]", 13},
        {"[EMULA_LAMBDA]", 11}, {"[OBD_DATA]", 12},     {"[OBD_DATA_DAT2]", 14}, {"[ERROR_ECU]", 4},
        {"[FREEZE_FRAME]", 10}, {"[BLK_DINST]", 18},    {"[OBD_ERR]", 19},       {"[OBD_INFO_ERR]", 20},
    };
    const auto b = blocchi.find(sezione);
    if (b == blocchi.end()) return std::nullopt;
    return b->second;
}

std::optional<RispostaSezione> RispostaAttesa(const std::string& sezione) {
    // This must precede the block lookup, which does know [BLK_1].
    if (sezione == SezioneFw || sezione == "[BLK_1]") return std::nullopt; // never loaded
    if (const auto n = BloccoSezione(sezione)) {
        if (*n >= TabellaBlocchi.size()) return std::nullopt;
        const auto comando = ModBlck::ComandoLetturaBlocco(TabellaBlocchi[*n]);
        if (!comando) return std::nullopt;
        return RispostaSezione{*comando, ModBlck::DatiRispostaBlocco(TabellaBlocchi[*n])};
    }
    if (sezione == "[BLK_5]") return RispostaSezione{CMD_READ_SOGLIE, 16};
    // Same order as the prefixes in SezioniMappa, since p indexes both.
    const uint8_t letture[] = {CMD_READ_MAP, CMD_READ_ADAT, CMD_READ_MAPE};
    for (int p = 0; p < 3; ++p) {
        const auto nomi = SezioniMappa(p);
        for (size_t c = 0; c < nomi.size(); ++c)
            if (nomi[c] == sezione) return RispostaSezione{letture[p], CellePezzo(c)};
    }
    if (sezione == "[VET_RPM_0]" || sezione == "[VET_RPM_1]") return RispostaSezione{CMD_READ_VET_RPM, 64};
    if (sezione == "[VET_TINJ_0]" || sezione == "[VET_TINJ_1]") return RispostaSezione{CMD_READ_VET_TINJ, 90};
    return std::nullopt;
}

bool TestoTroncato(const std::string& testo) {
    const auto righe = Righe(testo);
    if (righe.empty()) return false;
    const std::string& ultima = righe.back();
    std::vector<std::string> nomi = Sezioni(true);
    nomi.push_back(SezioneInfo);
    nomi.push_back(SezioneNota);
    // A title as last line has lost its value. A section saved empty does not trip this, because
    // its blank value line comes last instead.
    if (std::find(nomi.begin(), nomi.end(), ultima) != nomi.end()) return true;
    if (testo.back() == '\r' || testo.back() == '\n') return false;
    // The text now ends in mid-line, so "[COM_T" is recognised as the start of [COM_TGASX].
    for (const auto& n : nomi)
        if (n.rfind(ultima, 0) == 0) return true;
    // Unterminated hex counts as cut off unless it has whole bytes and forms an intact frame;
    // other text is accepted.
    return FileCfgHex(ultima) && !(ultima.size() % 2 == 0 &&
                                   ModBlck::TramaRispostaIntegra(ModGlobFunct::ConvertiHexInTesto(ultima)));
}

std::optional<std::string> LeggiFile(const std::string& percorso, bool avvisa) {
    std::error_code e;
    // The error_code overload reports failure without throwing, so a missing path or a folder
    // gives nothing.
    if (!std::filesystem::is_regular_file(percorso, e)) return std::nullopt;
    return ModBlck::LeggiFileIntero(percorso, ModBlck::DimensioneMassimaFile, avvisa);
}

bool ScriviFileSicuro(const std::string& percorso, const std::string& contenuto) {
    return ModBlck::ScriviFileSicuro(percorso, contenuto);
}

std::string RigaInfo() {
    // The title stays empty while no dictionary is loaded.
    const std::string titolo = ModMain::Dizionario ? ModMain::Dizionario->VoceDizionario(0, 0) : std::string();
    const QString adesso = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return titolo + ModMain::VersioneProgramma + " " + ", file created " + adesso.toLatin1().toStdString();
}

// Works on a copy and flattens bytes 19 to 25 to 0 or 1, so 0, 5, 255 becomes 0, 1, 1, while byte
// 26 is forced to 1. At exactly 27 bytes, byte 26 would be the closing check byte, so such a frame
// is returned unchanged.
std::string NormalizzaBlocco3(std::string trama) {
    if (trama.size() <= 27) return trama;
    trama[26] = 1;
    for (size_t i = 19; i <= 25; ++i)
        if (trama[i] != 0) trama[i] = 1;
    return trama;
}

} // namespace FileConfigurazione
