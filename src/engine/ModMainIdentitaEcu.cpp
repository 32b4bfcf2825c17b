#include "engine/ModMainIdentitaEcu.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <QtCore/QString>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMappeDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"

using ModPipe::EsitoTransazione;

namespace ModMain {

namespace {

constexpr const char* PrefissoIdentita = "ID_";
constexpr const char* ChiaveFine = "FINE";

// FNV-1a, 64 bits: the same on every machine and in every run.
constexpr uint64_t BaseFnv = 14695981039346656037ull;
uint64_t AggiungiFnv(uint64_t h, const std::string& t) {
    for (const unsigned char c : t) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string Hex16(uint64_t h) {
    static const char cifre[] = "0123456789ABCDEF";
    std::string testo(16, '0');
    for (int i = 15; i >= 0; --i, h >>= 4) testo[static_cast<size_t>(i)] = cifre[h & 15];
    return testo;
}

// The end line's value: the number of lines before it and a hash of them,
// so that a record cut short or with any byte changed is told from a whole one.
std::string ValoreFine(size_t righe, const std::string& testo) {
    return std::to_string(righe) + " " + Hex16(AggiungiFnv(BaseFnv, testo));
}

// Tries of each read of the contents: a reply lost once on the line is no
// unknown ECU.
constexpr int TentativiLettura = 3;

std::string RispostaBlocco(size_t n) {
    const auto& r = ModBlck::BloccoDefinito(n).UltimaRisposta;
    return r.empty() ? "?" : ModGlobFunct::ConvertiTestoInHex(r);
}

// The third map as the ECU holds it now, into `id`.
IdentitaEcu LeggiMappa2(IdentitaEcu& id) {
    id.Parti["MAPPA2"] = "?";
    for (int k = 0; k < TentativiLettura && id.Parti["MAPPA2"] == "?"; ++k) {
        PaginaMappa terza{};
        if (ModBlck::LeggiMappaMape(terza) != EsitoTransazione::Fatta) continue;
        std::string byte;
        for (const auto& riga : terza) byte.append(riga.begin(), riga.end());
        id.Parti["MAPPA2"] = ModGlobFunct::ConvertiTestoInHex(byte);
    }
    return id;
}

} // namespace

IdentitaEcu IdentitaCorrente(bool contenuti, bool nomeDiNuovo) {
    IdentitaEcu id;
    id.Parti["ID"] = RispostaBlocco(0);
    id.Parti["ECU"] = RispostaBlocco(5);
    if (!contenuti) return id;
    // The contents are read from the ECU now: memory may hold an editor's
    // page, its undo copy or a name taken from a file, none of them what the
    // ECU holds. Memory is left as it is.
    // An ECU without the name block has none. One whose probe of it went
    // unanswered at the connect is, when the caller asks, asked again here
    // under the probe's rule (its reply with status 0: the block; refused: no
    // block; none: not known), so that a line good again makes the ECU known
    // without a connect; the capability itself stays as the connect left it.
    switch (FunzioneEstesaEcu.Valore()) {
    case CapacitaEcu::Assente:
        id.Parti["NOME"] = "-";
        break;
    case CapacitaEcu::Ignota:
    case CapacitaEcu::Presente: {
        const bool sondaMuta = FunzioneEstesaEcu.Valore() == CapacitaEcu::Ignota;
        id.Parti["NOME"] = "?";
        if (sondaMuta && !nomeDiNuovo) break;
        for (int k = 0; k < TentativiLettura && id.Parti["NOME"] == "?"; ++k) {
            BloccoParametri nome = ModBlck::BloccoDefinito(18);
            if (ModBlck::LeggiBloccoEcu(18, nome, true) != EsitoTransazione::Fatta || ModPipe::StatoRisposta != 1)
                continue;
            if (!sondaMuta || ModBlck::RichiestaEseguita())
                id.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex(nome.UltimaRisposta);
            else
                id.Parti["NOME"] = "-";
        }
        break;
    }
    }
    return LeggiMappa2(id);
}

std::optional<IdentitaEcu> IdentitaRiletta() {
    IdentitaEcu id;
    for (const auto& [chiave, n] : {std::pair<const char*, size_t>{"ID", 0}, {"ECU", 5}}) {
        if (n >= TabellaBlocchi.size()) return std::nullopt;
        BloccoParametri copia = TabellaBlocchi[n];
        // A reply lost on its way is asked again under the shared rule: a
        // late reply alone never stops the load this identification heads.
        const EsitoTransazione letto =
            ModBlck::LeggiConRipetizione([&, n = n] { return ModBlck::LeggiBloccoEcu(n, copia, true); });
        if (letto != EsitoTransazione::Fatta || copia.UltimaRisposta.empty()) return std::nullopt;
        // Block 0 as the connect keeps it: a boot loader's whole frame, else its data bytes.
        std::string& r = copia.UltimaRisposta;
        if (n == 0 && !FirmaBoot(r)) r = r.size() > 6 ? r.substr(5, r.size() - 6) : std::string();
        id.Parti[chiave] = ModGlobFunct::ConvertiTestoInHex(r);
    }
    return id;
}

bool IdentitaNota(const IdentitaEcu& identita) {
    return std::none_of(identita.Parti.begin(), identita.Parti.end(), [](const auto& p) { return p.second == "?"; });
}

bool StessaCentralina(const IdentitaEcu& registrata, const IdentitaEcu& attuale) {
    if (registrata.Parti.empty()) return false;
    for (const auto& [chiave, valore] : registrata.Parti) {
        const auto it = attuale.Parti.find(chiave);
        if (valore == "?" || it == attuale.Parti.end() || it->second != valore) return false;
    }
    return true;
}

bool ProgrammaInChiusura() { return UscitaRichiesta == 1 || Piattaforma::AtteseChiuse(); }

std::string ImprontaIdentita(const IdentitaEcu& identita) {
    uint64_t h = BaseFnv;
    for (const auto& [chiave, valore] : identita.Parti)
        for (const std::string* t : {&chiave, &valore}) h = AggiungiFnv(AggiungiFnv(h, *t), "\xFF");
    return Hex16(h);
}

std::string PercorsoRegistro(const std::string& radice, const IdentitaEcu& identita) {
    return radice + "_" + ImprontaIdentita(identita) + ".txt";
}

std::string ComponiRegistro(const IdentitaEcu& identita, const RigheRegistro& righe) {
    std::string testo;
    size_t n = 0;
    for (const auto& [chiave, valore] : identita.Parti) {
        testo += PrefissoIdentita + chiave + "=" + valore + "\r\n";
        ++n;
    }
    for (const auto& [chiave, valore] : righe) {
        testo += chiave + "=" + valore + "\r\n";
        ++n;
    }
    return testo + ChiaveFine + "=" + ValoreFine(n, testo) + "\r\n";
}

std::optional<Registro> LeggiRegistro(const std::string& testo) {
    Registro r;
    size_t n = 0;
    bool finito = false;
    // The lines before the end line as they were composed, for its hash.
    std::string letto;
    for (const auto& riga : ModBlck::DividiRighe(testo)) {
        if (riga.empty()) continue;
        if (finito) return std::nullopt;
        const size_t uguale = riga.find('=');
        if (uguale == std::string::npos || uguale == 0) return std::nullopt;
        const std::string chiave = riga.substr(0, uguale), valore = riga.substr(uguale + 1);
        if (chiave == ChiaveFine) {
            if (valore != ValoreFine(n, letto)) return std::nullopt;
            finito = true;
            continue;
        }
        letto += riga + "\r\n";
        if (chiave.rfind(PrefissoIdentita, 0) == 0) {
            r.Identita.Parti[chiave.substr(std::strlen(PrefissoIdentita))] = valore;
        } else {
            r.Valori[chiave] = valore;
        }
        ++n;
    }
    if (!finito || r.Identita.Parti.empty()) return std::nullopt;
    return r;
}

bool ScriviRegistro(const std::string& percorso, const IdentitaEcu& identita, const RigheRegistro& righe) {
    namespace fs = std::filesystem;
    const fs::path cartella = fs::path(percorso).parent_path();
    std::error_code e;
    // A folder made now is a name in its parent, which must outlive a power cut too.
    if (fs::create_directories(cartella, e) && !ModBlck::SincronizzaCartella(cartella.parent_path().string()))
        return false;
    return ModBlck::ScriviFileSicuro(percorso, ComponiRegistro(identita, righe));
}

namespace {

// The entry and the path the box about an unwritable record names: what
// stands at the record's own path when it is not a file (a folder, a device;
// a link is followed), else the record's folder.
std::pair<int16_t, std::string> CausaNonScrivibile(const std::string& percorso) {
    std::error_code e;
    const auto stato = std::filesystem::status(percorso, e);
    if (!e && std::filesystem::exists(stato) && !std::filesystem::is_regular_file(stato))
        return {VoceNonUnFileAlPosto, percorso};
    return {VoceCartellaNonScrivibile, std::filesystem::path(percorso).parent_path().string()};
}

} // namespace

std::string TestoCartellaNonScrivibile(const std::string& percorso) {
    const auto [voce, dove] = CausaNonScrivibile(percorso);
    return TestoVoce(voce) + "\r\n" + dove;
}

void AvvisaCartellaNonScrivibile(const std::string& percorso) {
    ++CartelleNonScrivibiliDette;
    const auto [voce, dove] = CausaNonScrivibile(percorso);
    MostraVoceEDettagli(voce, QString::fromLocal8Bit(dove.c_str()));
}

void AvvisaScritturaFermata(const std::string& percorso) {
    ++CartelleNonScrivibiliDette;
    const auto dove = CausaNonScrivibile(percorso).second;
    MostraVoceEDettagli(VoceScritturaFermata, QString::fromLocal8Bit(dove.c_str()));
}

std::string MettiDaParteRegistro(const std::string& percorso) {
    const std::string daParte = percorso + ".illeggibile";
    if (!ModBlck::RinominaFile(percorso, daParte)) return percorso;
    // Synced as every other rename of a record: after a power cut the record
    // set aside is not found again where it was, to be told once more.
    ModBlck::SincronizzaCartella(std::filesystem::path(percorso).parent_path().string());
    return daParte;
}

std::optional<Registro> LeggiFileRegistro(const std::string& percorso, bool avvisa) {
    const auto testo = ModBlck::LeggiFileIntero(percorso, ModBlck::DimensioneMassimaFile, avvisa);
    return testo ? LeggiRegistro(*testo) : std::nullopt;
}

std::optional<std::string> ByteDaHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    for (const unsigned char c : hex)
        if (!std::isxdigit(c)) return std::nullopt;
    return ModGlobFunct::ConvertiHexInTesto(hex);
}

} // namespace ModMain
