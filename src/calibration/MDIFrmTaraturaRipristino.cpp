/*
 * Keeps a file per ECU with the contents that a calibration run overwrites, so that they can be
 * compared or put back later, even after the program has been closed. The earlier contents sit in
 * shared copies, the run's own contents in CorsaTaratura and the clearings in AzzeramentiTaratura;
 * the writer turns these into lines and the loader fills them again from a file. During a run the
 * intended contents are noted in the file before they are sent and confirmed in memory afterwards.
 * Identity and copies of blocks 2, 3 and 9 must be in place before a record can be written. The
 * rest compares ECU contents with the copies and tells the user about waiting records.
 */
#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "core/Applicazione.h"
#include "core/Conversioni.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModRetta.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

namespace ModTaratura {

namespace {

std::string RegistroHex(const std::string& byte) { return ModGlobFunct::ConvertiTestoInHex(byte); }

// The parts a run changes, by record key, in the order the record lists them.
const std::vector<std::string> ChiaviParti = {"B2", "B3", "B9", "B15", "MAPPA", "SOGLIE", "VRPM", "VTINJ", "T20"};
// "<key>_CORSA": the run's contents of that part, hex, separated by ";".
constexpr const char* SuffissoCorsa = "_CORSA";
constexpr char SeparatoreCorsa = ';';
// "FORMATO": 2 for a record that notes what the run wrote, 1 for one of the
// earlier version rewritten with a choice; earlier records have no such line.
constexpr const char* ChiaveFormato = "FORMATO";
// Written only when a choice has been made. The loader accepts just the deferred value here; the
// closed one goes into the separate ".chiuso" file.
constexpr const char* ChiaveScelta = "SCELTA";

// Bytes from a record's hex text of exactly `n` bytes (any length when 0).
std::optional<std::string> RegistroByte(const std::map<std::string, std::string>& valori, const std::string& chiave, size_t n) {
    const auto it = valori.find(chiave);
    if (it == valori.end()) return std::nullopt;
    auto b = ModMain::ByteDaHex(it->second);
    // Empty bytes count as unusable, because an empty part means "no copy" to PrimaParte and its
    // callers.
    if (!b || b->empty() || (n != 0 && b->size() != n)) return std::nullopt;
    return b;
}

// The record of the ECU `identita` names: one file per ECU, so that copies
// waiting for their own ECU are never replaced by another ECU's run.
std::string PercorsoRegistro(const ModMain::IdentitaEcu& identita) {
    return ModMain::PercorsoRegistro(ModMain::PercorsoRipristinoTaratura, identita);
}

} // namespace

// Blocks 2, 3 and 9 are the minimum for a record, and the loader rejects a file lacking one of
// them. Block 15 is optional on both sides, so it is not tested here.
bool CopiePresenti() {
    return CopiaPresente(CopiaBlocco2Taratura) && CopiaPresente(CopiaBlocco3Taratura) &&
           CopiaPresente(CopiaBlocco9Taratura);
}

// Returns a part as it was before the run, in the raw bytes the record stores. An empty string
// means that no copy is held, or that the key is unknown; callers use this to leave the part out.
std::string PrimaParte(const std::string& chiave) {
    const std::pair<const char*, const BloccoParametri*> blocchi[] = {
        {"B2", &CopiaBlocco2Taratura}, {"B3", &CopiaBlocco3Taratura}, {"B9", &CopiaBlocco9Taratura}, {"B15", &CopiaBlocco15Taratura}};
    for (const auto& [k, copia] : blocchi)
        if (chiave == k) return CopiaPresente(*copia) ? copia->UltimaRisposta : std::string();
    // The copy of table 20 counts only once the closing phase has begun; until then its variable
    // is not consulted.
    if (chiave == "T20") return ChiusuraIniziata ? CopiaTabella20Taratura : std::string();
    // The map, the thresholds and the two vectors hang on one flag, so they enter a record
    // together or not at all.
    if (!MappaTarataScritta) return {};
    if (chiave == "MAPPA") {
        std::string mappa;
        // Rows are joined one after the other; the loader cuts them apart again at every
        // ColonnePaginaMappa bytes, so the two orders must stay the same.
        for (const auto& riga : CopiaMappaTaratura) mappa.append(riga.begin(), riga.end());
        return mappa;
    }
    if (chiave == "SOGLIE") return std::string(CopiaSoglieTaratura.begin(), CopiaSoglieTaratura.end());
    if (chiave == "VRPM") return std::string(CopiaVettoreRpmTaratura.begin(), CopiaVettoreRpmTaratura.end());
    if (chiave == "VTINJ") return std::string(CopiaVettoreTinjTaratura.begin(), CopiaVettoreTinjTaratura.end());
    return {};
}

namespace {

// Builds the record's lines from the shared state as it stands at the call. That is why functions
// which change the choice set SceltaRegistroTaratura first and write afterwards.
ModMain::RigheRegistro RigheRegistroTaratura() {
    ModMain::RigheRegistro righe = {{ChiaveFormato, RegistroFormatoPrecedente ? "1" : "2"}};
    if (!SceltaRegistroTaratura.empty()) righe.emplace_back(ChiaveScelta, SceltaRegistroTaratura);
    for (const std::string& chiave : ChiaviParti) {
        const std::string prima = PrimaParte(chiave);
        // Skipping the part also skips its "_CORSA" line, which the loader would treat as damage
        // without the part itself.
        if (prima.empty()) continue;
        righe.emplace_back(chiave, RegistroHex(prima));
        const auto corsa = CorsaTaratura.find(chiave);
        if (corsa == CorsaTaratura.end() || corsa->second.empty()) continue;
        std::string elenco;
        // The separator goes in front of each content but the first, so two contents give
        // "first;second" with no empty piece at the end.
        for (const auto& c : corsa->second) elenco += (elenco.empty() ? "" : std::string(1, SeparatoreCorsa)) + RegistroHex(c);
        righe.emplace_back(chiave + SuffissoCorsa, elenco);
    }
    // "1" stands for sent with no confirmed answer, "2" for carried out; the loader refuses other
    // values.
    for (const auto& [chiave, stato] : AzzeramentiTaratura)
        righe.emplace_back(chiave, stato == StatoAzzeramento::Eseguito ? "2" : "1");
    return righe;
}

} // namespace

// Without the three required copies this returns false and leaves an existing file alone.
bool ScriviRegistroTaratura() {
    return CopiePresenti() &&
           ModMain::ScriviRegistro(PercorsoRegistro(IdentitaTaratura), IdentitaTaratura, RigheRegistroTaratura());
}

// Decides whether the ECU's contents are the earlier ones, the run's, or something else. A run cut
// short may leave some frames written and others not, so each frame may match a different source.
// With prima {1,2,3,4}, a run content {5,6,7,8} and two units per frame, {5,6,3,4} belongs to the
// run, while {5,2,3,4} counts as changed because its first frame matches neither.
StatoParte ConfrontaParte(const std::vector<int32_t>& prima, const std::vector<std::vector<int32_t>>& corsa,
                          const std::vector<int32_t>& attuale, size_t perTrama) {
    if (attuale.size() != prima.size()) return StatoParte::Cambiata;
    if (attuale == prima) return StatoParte::ComePrima;
    // Zero means that everything travels in one frame. The step cannot become 0: an empty attuale
    // has already returned, either by size or as equal to an empty prima.
    const size_t passo = perTrama == 0 ? attuale.size() : perTrama;
    for (size_t i = 0; i < attuale.size(); i += passo) {
        const size_t fine = std::min(attuale.size(), i + passo);
        auto uguale = [&](const std::vector<int32_t>& v) {
            // The size test comes first so that a run content of another length is never read past
            // its end.
            return v.size() == attuale.size() && std::equal(attuale.begin() + static_cast<std::ptrdiff_t>(i),
                                                            attuale.begin() + static_cast<std::ptrdiff_t>(fine),
                                                            v.begin() + static_cast<std::ptrdiff_t>(i));
        };
        if (!uguale(prima) && std::none_of(corsa.begin(), corsa.end(), uguale)) return StatoParte::Cambiata;
    }
    return StatoParte::DellaCorsa;
}

// Turns stored bytes into the units that ConfrontaParte compares: decoded values for a block,
// single bytes for the other parts. Both sides of a comparison must pass through here.
std::vector<int32_t> UnitaParte(const std::string& chiave, const std::string& contenuto) {
    if (chiave.size() > 1 && chiave[0] == 'B') {
        const size_t n = std::stoul(chiave.substr(1));
        BloccoParametri b = ModBlck::BloccoDefinito(n);
        // Starting from zeros, a value that decoding leaves untouched is the same on both sides
        // and cannot show up as a difference.
        std::fill(b.Valori.begin(), b.Valori.end(), 0);
        ModBlck::DecodificaBlocco(contenuto, b);
        // Block 2's fuel state: the ECU moves it, the restore commands petrol.
        if (n == 2)
            for (size_t k = 0; k < 2 && k < b.Valori.size(); ++k) b.Valori[k] = 0;
        return b.Valori;
    }
    // Table 20's reply: 42 01 7D 20 00, one byte, the 120 table bytes, XOR.
    const std::string byte = chiave == "T20" && contenuto.size() >= 126 ? contenuto.substr(6, 120) : contenuto;
    // Where char is signed, bytes from 0x80 up become negative numbers; equality still holds
    // because both sides are converted in the same way.
    return std::vector<int32_t>(byte.begin(), byte.end());
}

StatoParte StatoDellaParte(const std::string& chiave, const std::string& attuale) {
    const std::vector<int32_t> prima = UnitaParte(chiave, PrimaParte(chiave));
    // Units per frame: a block's values, the threshold table and table 20
    // travel in one frame, each vector in two halves; the map byte by byte.
    const size_t perTrama = chiave == "VRPM" || chiave == "VTINJ" ? prima.size() / 2 : chiave == "MAPPA" ? 1 : 0;
    std::vector<std::vector<int32_t>> corsa;
    // The lookup by [] adds an empty entry for a part the run has not touched. That is harmless to
    // the record, since empty lists are not written.
    for (const auto& c : CorsaTaratura[chiave]) corsa.push_back(UnitaParte(chiave, c));
    return ConfrontaParte(prima, corsa, UnitaParte(chiave, attuale), perTrama);
}

namespace {

// A failed write also raises RegistroMancatoInCorsa, which is not lowered here, so a later success
// does not hide the earlier failure.
bool RegistroInCorsa() {
    if (ScriviRegistroTaratura()) return true;
    RegistroMancatoInCorsa = true;
    return false;
}

} // namespace

// To be called before the contents are sent: the file must already name them if the connection or
// the program stops halfway. On false the record could not be saved. Outside a run there is
// nothing to note and the answer is true.
bool NotaScritturaTaratura(const std::vector<std::pair<std::string, std::string>>& contenuti) {
    if (!CorsaTarataInAtto) return true;
    bool cambiato = false;
    for (const auto& [chiave, contenuto] : contenuti) {
        // With no earlier copy there is nothing to restore or compare, so the part is not tracked.
        if (PrimaParte(chiave).empty()) continue;
        auto& corsa = CorsaTaratura[chiave];
        // Sending the latest content again adds nothing new, and the file need not be rewritten.
        if (!corsa.empty() && corsa.back() == contenuto) continue;
        // What the ECU holds until this write lands, and what it brings.
        std::vector<std::string> nuova;
        // At most two contents remain: after A, noting B gives {A, B}, and noting C gives {B, C}.
        // For the first write the list is just the new content, as the state before it is the copy
        // itself.
        if (!corsa.empty()) nuova.push_back(corsa.back());
        nuova.push_back(contenuto);
        corsa = std::move(nuova);
        cambiato = true;
    }
    // One file write covers the whole batch, and only if some list has changed.
    return !cambiato || RegistroInCorsa();
}

// Once the write has landed, the list shrinks to the content now in the ECU. Only memory changes:
// the file still names that content beside the older one, and the next saved change brings it up
// to date.
void NotaScrittaTaratura(const std::vector<std::pair<std::string, std::string>>& contenuti) {
    if (!CorsaTarataInAtto) return;
    for (const auto& [chiave, contenuto] : contenuti)
        if (!PrimaParte(chiave).empty()) CorsaTaratura[chiave] = {contenuto};
}

// A reading that matches neither the copy nor the run, frame by frame, is adopted as the run's
// content, so that later comparisons recognise it. Readings already explained change nothing and
// return true without touching the file.
bool NotaLetturaTaratura(const std::string& chiave, const std::string& contenuto) {
    if (!CorsaTarataInAtto || PrimaParte(chiave).empty() || StatoDellaParte(chiave, contenuto) != StatoParte::Cambiata) return true;
    CorsaTaratura[chiave] = {contenuto};
    return RegistroInCorsa();
}

// Sends a clearing command and tracks how far it got. During a run "sent" is saved before the
// command leaves, and if that fails the command is not sent at all. The result tells whether the
// transaction went through, not whether the state reached "carried out".
bool AzzeramentoTaratura(const std::string& chiave, ModPipe::EsitoTransazione (*invia)()) {
    const auto prima = AzzeramentiTaratura.find(chiave);
    // A clearing already carried out keeps that state when repeated; going back to "sent" would
    // lose what is known.
    const bool eseguito = prima != AzzeramentiTaratura.end() && prima->second == StatoAzzeramento::Eseguito;
    if (CorsaTarataInAtto && !eseguito) {
        AzzeramentiTaratura[chiave] = StatoAzzeramento::Inviato;
        if (!RegistroInCorsa()) return false;
    }
    const bool fatta = invia() == ModPipe::EsitoTransazione::Fatta;
    // Answered: cleared. Otherwise it stays "sent": it may have been.
    if (eseguito || !fatta || ModPipe::StatoRisposta != 1) return fatta;
    AzzeramentiTaratura[chiave] = StatoAzzeramento::Eseguito;
    // A record left saying "sent" still tells the truth.
    if (CorsaTarataInAtto) ScriviRegistroTaratura();
    return true;
}

std::string PercorsoRegistroTaratura() { return PercorsoRegistro(IdentitaTaratura); }

bool RimuoviRegistroTaratura() {
    if (IdentitaTaratura.Parti.empty()) return true;
    const std::string percorso = PercorsoRegistro(IdentitaTaratura);
    std::error_code e;
    // Something else standing at its path (a folder) is no record left behind.
    return ModBlck::RimuoviFile(percorso) || !std::filesystem::is_regular_file(percorso, e);
}

// The choice is set before writing because the lines are built from it. If the write fails the
// former value returns, so memory does not claim a deferral that was never saved.
bool RinviaRegistroTaratura() {
    const std::string prima = SceltaRegistroTaratura;
    SceltaRegistroTaratura = SceltaRinviata;
    if (ScriviRegistroTaratura()) return true;
    SceltaRegistroTaratura = prima;
    return false;
}

// Retires the record: its contents go to a ".chiuso" file beside it, then the original is removed
// and the copies in memory are dropped. On false both the original and the copies are still there.
bool ChiudiRegistroTaratura() {
    if (IdentitaTaratura.Parti.empty()) return false;
    const std::string percorso = PercorsoRegistro(IdentitaTaratura);
    SceltaRegistroTaratura = SceltaChiusa;
    // Written whole beside it first: the record goes only once the choice is kept.
    const bool scritta = CopiePresenti() &&
                         ModMain::ScriviRegistro(percorso + ".chiuso", IdentitaTaratura, RigheRegistroTaratura());
    // Cleared whether or not the write succeeded, so a later ordinary record does not carry the
    // closed choice, which the loader would refuse.
    SceltaRegistroTaratura.clear();
    if (!scritta) return false;
    ModBlck::RimuoviFile(percorso);
    ScartaCopieTaratura();
    return true;
}

// Reads into local variables and replaces the shared state only after every check has passed, so a
// missing or damaged record leaves the current copies as they were. The path is filled in whatever
// the result, which lets the caller name the file.
EsitoRegistro CaricaRegistroTaratura(const ModMain::IdentitaEcu& identita, std::string& percorso) {
    percorso = PercorsoRegistro(identita);
    std::error_code e;
    if (!std::filesystem::is_regular_file(percorso, e)) return EsitoRegistro::Assente;
    const auto registro = ModMain::LeggiFileRegistro(percorso);
    // The identity stored inside must also match the ECU at hand; finding the file under the
    // expected name is not enough.
    if (!registro || !ModMain::StessaCentralina(registro->Identita, identita)) return EsitoRegistro::Danneggiato;
    const auto& v = registro->Valori;
    // Each copy is the block's record as step 2 read it: this program's
    // layout, the stored reply decoded again.
    auto blocco = [&](const char* chiave, size_t n, BloccoParametri& copia) {
        if (n >= TabellaBlocchi.size()) return false;
        const auto risposta = RegistroByte(v, chiave, 0);
        if (!risposta) return false;
        BloccoParametri b = TabellaBlocchi[n];
        b.UltimaRisposta = *risposta;
        ModBlck::DecodificaBlocco(*risposta, b);
        copia = std::move(b);
        return true;
    };
    BloccoParametri b2, b3, b9, b15;
    if (!blocco("B2", 2, b2) || !blocco("B3", 3, b3) || !blocco("B9", 9, b9)) return EsitoRegistro::Danneggiato;
    // Block 15 may be missing, but if its line exists it must be readable. When it is missing, the
    // default b15 still replaces the former copy below.
    if (v.count("B15") && !blocco("B15", 15, b15)) return EsitoRegistro::Danneggiato;
    bool mappa = false, chiusura = false;
    PaginaMappa pagina{};
    TabellaSoglie soglie{};
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    std::string tabella20;
    // The map brings three companions with it: if one is missing or has the wrong length the whole
    // record is refused, since PrimaParte offers all four under one flag.
    if (v.count("MAPPA")) {
        const auto m = RegistroByte(v, "MAPPA", RighePaginaMappa * ColonnePaginaMappa);
        const auto s = RegistroByte(v, "SOGLIE", soglie.size());
        const auto r = RegistroByte(v, "VRPM", rpm.size());
        const auto t = RegistroByte(v, "VTINJ", tinj.size());
        if (!m || !s || !r || !t) return EsitoRegistro::Danneggiato;
        for (size_t i = 0; i < RighePaginaMappa; ++i)
            std::copy_n(m->begin() + static_cast<std::ptrdiff_t>(i * ColonnePaginaMappa), ColonnePaginaMappa, pagina[i].begin());
        std::copy(s->begin(), s->end(), soglie.begin());
        std::copy(r->begin(), r->end(), rpm.begin());
        std::copy(t->begin(), t->end(), tinj.begin());
        mappa = true;
    }
    if (v.count("T20")) {
        const auto t = RegistroByte(v, "T20", 0);
        if (!t) return EsitoRegistro::Danneggiato;
        tabella20 = *t;
        chiusura = true;
    }
    std::map<std::string, std::vector<std::string>> corsa;
    for (const std::string& chiave : ChiaviParti) {
        const auto it = v.find(chiave + SuffissoCorsa);
        if (it == v.end()) continue;
        // Run contents without the earlier contents could not be compared or undone, so they make
        // the record damaged.
        if (!v.count(chiave)) return EsitoRegistro::Danneggiato;
        for (const auto& hex : Conv::Split(it->second, std::string(1, SeparatoreCorsa))) {
            const auto c = ModMain::ByteDaHex(hex);
            // An empty piece between separators fails too, because an empty content is never
            // written.
            if (!c || c->empty()) return EsitoRegistro::Danneggiato;
            corsa[chiave].push_back(*c);
        }
    }
    std::map<std::string, StatoAzzeramento> azzeramenti;
    for (const std::string& chiave : {AzzeramentoTabellaGas, AzzeramentoIstogramma, AzzeramentoErrori}) {
        const auto it = v.find(chiave);
        if (it == v.end()) continue;
        if (it->second != "1" && it->second != "2") return EsitoRegistro::Danneggiato;
        azzeramenti[chiave] = it->second == "2" ? StatoAzzeramento::Eseguito : StatoAzzeramento::Inviato;
    }
    // With no format line the record counts as the earlier kind when it holds neither run contents
    // nor clearings. An explicit line overrides this guess.
    bool precedente = corsa.empty() && azzeramenti.empty();
    if (const auto f = v.find(ChiaveFormato); f != v.end()) {
        if (f->second != "1" && f->second != "2") return EsitoRegistro::Danneggiato;
        precedente = f->second == "1";
    }
    std::string scelta;
    if (const auto s = v.find(ChiaveScelta); s != v.end()) {
        if (s->second != SceltaRinviata) return EsitoRegistro::Danneggiato;
        scelta = s->second;
    }
    // From here on nothing can be refused; the shared state is replaced as a whole so that parts
    // of two records never mix.
    CorsaTaratura = std::move(corsa);
    AzzeramentiTaratura = std::move(azzeramenti);
    CopiaBlocco2Taratura = std::move(b2);
    CopiaBlocco3Taratura = std::move(b3);
    CopiaBlocco9Taratura = std::move(b9);
    CopiaBlocco15Taratura = std::move(b15);
    MappaTarataScritta = mappa;
    CopiaMappaTaratura = pagina;
    CopiaSoglieTaratura = soglie;
    CopiaVettoreRpmTaratura = rpm;
    CopiaVettoreTinjTaratura = tinj;
    // The line record lives only in the program: the curve follows the map.
    CopiaRettaTaratura = ModRetta::RettaCorrezione;
    ChiusuraIniziata = chiusura;
    CopiaTabella20Taratura = tabella20;
    IdentitaTaratura = registro->Identita;
    RegistroFormatoPrecedente = precedente;
    SceltaRegistroTaratura = scelta;
    return EsitoRegistro::Letto;
}

// Tests only that a file exists; whether it can be read is found out by loading it.
bool RegistroInAttesa(const ModMain::IdentitaEcu& identita) {
    std::error_code e;
    return std::filesystem::is_regular_file(PercorsoRegistro(identita), e);
}

// Tells the user about records whose ECU part equals the connected one, whatever the rest of their
// identity says. An unknown ECU, missing or "?", ends the search, as it would match unrelated
// records.
void AvvisaRegistriInAttesa(const ModMain::IdentitaEcu& attuale) {
    const auto ecu = attuale.Parti.find("ECU");
    if (ecu == attuale.Parti.end() || ecu->second == "?") return;
    // Named once per program run: they keep waiting, the box need not repeat.
    static std::set<std::string> avvisati;
    const std::filesystem::path base(ModMain::PercorsoRipristinoTaratura);
    const std::string prefisso = base.filename().string() + "_";
    std::string elenco;
    std::error_code e;
    // With the error code a missing folder gives an empty loop instead of an exception.
    for (const auto& f : std::filesystem::directory_iterator(base.parent_path(), e)) {
        const std::string nome = f.path().filename().string();
        // The extension test also leaves out closed records, whose names end in ".chiuso".
        if (nome.rfind(prefisso, 0) != 0 || f.path().extension() != ".txt" || !f.is_regular_file(e)) continue;
        const std::string percorso = f.path().string();
        if (avvisati.count(percorso)) continue;
        // Silent about the others: one too big or damaged is named when its own ECU connects.
        const auto registro = ModMain::LeggiFileRegistro(percorso, false);
        if (!registro) continue;
        const auto parte = registro->Identita.Parti.find("ECU");
        if (parte == registro->Identita.Parti.end() || parte->second != ecu->second) continue;
        // Only files actually listed are marked, so an unreadable one is looked at again on the
        // next call.
        avvisati.insert(percorso);
        elenco += "\r\n" + percorso;
    }
    if (!elenco.empty()) MostraTestoTaratura(ModMain::TestoVoce(VoceCopieInAttesa) + elenco, true);
}

void MostraTestoTaratura(const std::string& testo, bool problema) {
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()),
                                 QString::fromLatin1(Applicazione::TitoloApplicazione),
                                 problema ? Piattaforma::IconaMessaggio::Esclamazione
                                          : Piattaforma::IconaMessaggio::Informazione,
                                 Piattaforma::PulsantiMessaggio::Ok);
}

// Takes dictionary entry numbers, turns each into its text and leaves the layout to
// TestoRipristinoRighe.
std::string TestoRipristino(const std::vector<int16_t>& nonRipristinati) {
    std::vector<std::string> righe;
    for (const int16_t v : nonRipristinati) righe.push_back(ModMain::TestoVoce(v));
    return TestoRipristinoRighe(righe);
}

// An empty list means that everything was restored and gives the success text alone; otherwise
// each line follows the heading as a "- " item.
std::string TestoRipristinoRighe(const std::vector<std::string>& righe) {
    if (righe.empty()) return ModMain::TestoVoce(VoceRipristinoCompleto);
    std::string testo = ModMain::TestoVoce(VoceRipristinoIncompleto);
    for (const auto& r : righe) testo += "\r\n- " + r;
    return testo;
}

} // namespace ModTaratura
