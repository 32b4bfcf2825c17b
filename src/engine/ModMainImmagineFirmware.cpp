/*
 * Turns a firmware image, held as text lines in a file or in a built-in resource, into a flat copy
 * of the flash and takes the firmware's info text out of it. The lines are fetched first, then the
 * sector table fixes which addresses count and how large the copy is, and the S2 records are
 * decoded and copied to their offset from the first sector. The sector table, the image bytes, the
 * info address and the flag telling that the image was read whole are shared state, rewritten by a
 * load. A separate pass lists the record addresses without touching that state.
 */
#include "engine/ModMainImmagineFirmware.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainConnessione.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"
#include "platform/Risorse.h"

namespace ModCript {

// On failure `testo` is left empty, whether the decoder gave nothing or threw; only an exception
// brings up a box.
bool DecriptaRiga(const std::string& riga, std::string& testo) {
    testo.clear();
    try {
        const auto r = ModBlck::DecodificaRiga(riga, false);
        if (!r) return false;
        testo = *r;
        return true;
    } catch (const std::exception& e) {
        Piattaforma::MostraMessaggio(QStringLiteral("Err: %1\r\nPublic Function DecriptaRiga").arg(QString::fromLocal8Bit(e.what())),
                                     QString(), Piattaforma::IconaMessaggio::Critica, Piattaforma::PulsantiMessaggio::Ok);
        // A line decoded only in part is not the line: report the failure.
        testo.clear();
        return false;
    }
}

// Cuts the resource at each CR LF and decodes the pieces one by one. A CR or LF standing alone
// stays part of its line, and stopping one byte before the end keeps the look at the following
// byte in range.
void CaricaRigheRisorsa(std::vector<std::string>& righe, int16_t id, const std::string& tipo) {
    righe.clear();
    const auto byte = Piattaforma::CaricaRisorsa(id, tipo);
    if (!byte) return;
    std::string raccolta;
    for (size_t i = 0; i + 1 < byte->size(); ++i) {
        const char c = (*byte)[i];
        if (c == '\r' && (*byte)[i + 1] == '\n') {
            std::string testo;
            DecriptaRiga(raccolta, testo);
            righe.push_back(std::move(testo));
            raccolta.clear();
            // Steps over the LF too, which would otherwise open the next line.
            ++i;
        } else {
            raccolta += c;
        }
    }
}

} // namespace ModCript

namespace ModMain {

namespace {

constexpr const char* MarcatoreIndirizzoInfo = "[AdrFrmwarEcu]";

int Cifra(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two digits from position `i`, high one first: "7F" gives 7 * 16 + 15 = 127. Nothing when fewer
// than two characters remain.
std::optional<uint8_t> ByteEsadecimale(const std::string& t, size_t i) {
    if (i + 2 > t.size()) return std::nullopt;
    const int a = Cifra(t[i]), b = Cifra(t[i + 1]);
    if (a < 0 || b < 0) return std::nullopt;
    return static_cast<uint8_t>(a * 16 + b);
}

} // namespace

// Eight digits at most, so that no bit is shifted out of the 32. From "80000000" up the result is
// negative ("FFFFFFFF" gives -1), which callers must rule out before using it as an address.
std::optional<int32_t> ValoreEsadecimale(const std::string& testo) {
    if (testo.empty() || testo.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (const char c : testo) {
        const int d = Cifra(c);
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<uint32_t>(d);
    }
    return static_cast<int32_t>(v);
}

// A file at `percorso` takes precedence over the built-in image. A resource that cannot be loaded
// gives an empty list, not nothing.
std::optional<std::vector<std::string>> RigheImmagineFirmware(const std::string& percorso) {
    if (ModGlobFunct::EsisteFile(percorso)) {
        if (ModBlck::VerificaFileCodificato(percorso)) return ModBlck::LeggiFileCodificato(percorso);
        return ModBlck::LeggiFileTesto(percorso);
    }
    // The hardware variant decides only for a path that is neither of the two known ones; those
    // name their image themselves.
    int16_t id = VarianteHardware == 1 ? RisorsaFirmwareVecchioHw : RisorsaFirmwareNuovoHw;
    if (percorso == PercorsoFirmwareVecchioHw) id = RisorsaFirmwareVecchioHw;
    else if (percorso == PercorsoFirmwareNuovoHw) id = RisorsaFirmwareNuovoHw;
    std::vector<std::string> righe;
    ModCript::CaricaRigheRisorsa(righe, id, "FW");
    return righe;
}

// Example: "S205010000AA4F" has count 5, address 010000, one data byte AA and checksum 4F, since
// 05+01+00+00+AA = B0 and its complement is 4F. On failure `dati` is empty and `indirizzo`
// unchanged.
bool DecodificaRecordS2(const std::string& riga, int32_t& indirizzo, std::vector<uint8_t>& dati) {
    dati.clear();
    // Twelve characters are the shortest record, one without data, so `b` has at least five bytes
    // and the fixed indexes below are valid.
    if (riga.size() < 12 || riga.size() % 2 != 0 || riga.compare(0, 2, "S2") != 0) return false;
    uint32_t somma = 0;
    std::vector<uint8_t> b;
    for (size_t i = 2; i < riga.size(); i += 2) {
        const auto v = ByteEsadecimale(riga, i);
        if (!v) return false;
        b.push_back(*v);
    }
    // b: count, three address bytes, data, checksum.
    if (b[0] != b.size() - 1) return false;
    for (size_t i = 0; i + 1 < b.size(); ++i) somma += b[i];
    if (static_cast<uint8_t>(~somma & 0xFF) != b.back()) return false;
    indirizzo = static_cast<int32_t>(b[1] << 16 | b[2] << 8 | b[3]);
    dati.assign(b.begin() + 4, b.end() - 1);
    return true;
}

// A missing file is no error: table and length stay as they were. On a bad line the rows stored
// before it remain.
bool LeggiSettoriFlash(const std::string& percorso, TabellaSettoriFlash& settori, int32_t& lunghezza) {
    if (!ModGlobFunct::EsisteFile(percorso)) return true;
    const auto byte = ModBlck::LeggiFileIntero(percorso);
    if (!byte) return false;
    size_t r = 0;
    for (size_t p = 0; p < byte->size();) {
        size_t q = byte->find('\n', p);
        if (q == std::string::npos) q = byte->size();
        std::string riga = byte->substr(p, q - p);
        p = q + 1;
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        if (riga.empty()) continue;
        Piattaforma::CediEventi();
        // The start is read from the first nine characters and the end from the last nine, each an
        // H and eight digits; what lies between is not checked.
        if (r >= settori.size() || riga.size() < 9 || riga[0] != 'H' || riga[riga.size() - 9] != 'H') return false;
        const auto inizio = ValoreEsadecimale(riga.substr(1, 8));
        const auto fine = ValoreEsadecimale(riga.substr(riga.size() - 8));
        if (!inizio || !fine) return false;
        if (*inizio < 0 || *inizio > IndirizzoFlashMassimo || *fine < 0 || *fine > IndirizzoFlashMassimo) {
            // The flag keeps the box to one showing; later refusals are silent.
            if (!AvvisoSettoriFlashMostrato) {
                AvvisoSettoriFlashMostrato = true;
                ModMain::MostraVoceEDettagli(
                    VoceSettoreFuoriFlash,
                    QStringLiteral("%1\r\n%2 (H00000000 - H%3)")
                        .arg(QString::fromLocal8Bit(percorso.c_str()), QString::fromLatin1(riga.c_str()),
                             QString::number(IndirizzoFlashMassimo, 16).toUpper().rightJustified(8, QLatin1Char('0'))));
            }
            return false;
        }
        settori[r] = {*inizio, *fine};
        // Offset of the last byte, not a count: sectors 10000-1FFFF and 20000-3FFFF give 2FFFF,
        // for a buffer of 30000 bytes (all hex).
        lunghezza = settori[r].Fine - settori[0].Inizio;
        ++r;
    }
    return true;
}

// `superiore` is the highest index, hence the added one. Outside the range the buffer is left
// alone. With `mantieni` the bytes present survive and only added ones become 0xFF.
void DimensionaDatiFirmware(int32_t superiore, bool mantieni) {
    if (superiore < 0 || superiore > IndirizzoFlashMassimo) return;
    const size_t n = static_cast<size_t>(superiore) + 1;
    if (mantieni) DatiFirmware.resize(n, 0xFF);
    else DatiFirmware.assign(n, 0xFF);
}

bool IndirizzoInSettore(int32_t indirizzo, const TabellaSettoriFlash& settori) {
    for (const auto& s : settori) {
        // A row with either bound at 0 counts as unused.
        if (s.Inizio == 0 || s.Fine == 0) continue;
        if (s.Inizio <= indirizzo && indirizzo <= s.Fine) return true;
    }
    return false;
}

std::string LeggiInfoFirmwareImmagine(const std::string& percorso) {
    // Cleared first and set only after the last check, so that every early return leaves the image
    // marked as not read.
    ImmagineFirmwareLetta = false;
    const auto righe = RigheImmagineFirmware(percorso);
    if (!righe) return InfoFirmwareAssente;
    if (!LeggiSettoriFlash(PercorsoFlash, SettoriFlash, LunghezzaImmagine)) return InfoFirmwareAssente;
    // The whole span of the sectors, erased (0xFF), then the records copied in.
    if (LunghezzaImmagine < 0) return InfoFirmwareAssente;
    DimensionaDatiFirmware(LunghezzaImmagine, false);
    const int64_t base = SettoriFlash[0].Inizio;
    // Bytes already filled by a record: two records for one address make the
    // image contradictory, and which one the flash should hold is unknown.
    std::vector<bool> riempito(DatiFirmware.size(), false);
    for (size_t i = 0; i < righe->size(); ++i) {
        const std::string& riga = (*righe)[i];
        if (riga.compare(0, 2, "S2") == 0) {
            int32_t indirizzo = 0;
            std::vector<uint8_t> dati;
            if (!DecodificaRecordS2(riga, indirizzo, dati)) return InfoFirmwareAssente;
            // Only the record's first address is tested against the sectors; the bounds check
            // below covers its tail.
            if (!IndirizzoInSettore(indirizzo, SettoriFlash)) continue;
            const int64_t scostamento = indirizzo - base;
            if (scostamento < 0 || scostamento + static_cast<int64_t>(dati.size()) > static_cast<int64_t>(DatiFirmware.size()))
                return InfoFirmwareAssente;
            const auto da = riempito.begin() + scostamento, a = da + static_cast<int64_t>(dati.size());
            // Checked before copying, so an overlap of even one byte rejects the image.
            if (std::find(da, a, true) != a) return InfoFirmwareAssente;
            std::fill(da, a, true);
            std::copy(dati.begin(), dati.end(), DatiFirmware.begin() + scostamento);
        } else if (riga == MarcatoreIndirizzoInfo && i + 1 < righe->size()) {
            // The address stands on the line after the marker. Without a marker the value already
            // held is used.
            IndirizzoInfoFirmware = (*righe)[i + 1];
        }
    }
    const auto indirizzoInfo = ValoreEsadecimale(IndirizzoInfoFirmware);
    if (!indirizzoInfo) return InfoFirmwareAssente;
    const int64_t scostamento = *indirizzoInfo - base;
    if (scostamento < 0 || scostamento + static_cast<int64_t>(LunghezzaInfoFirmware) > static_cast<int64_t>(DatiFirmware.size()))
        return InfoFirmwareAssente;
    ImmagineFirmwareLetta = true;
    return std::string(DatiFirmware.begin() + scostamento, DatiFirmware.begin() + scostamento + LunghezzaInfoFirmware);
}

// The list always has at least one element: a single empty string stands for no records,
// unreadable lines or an S2 line too short to hold an address. Checksums are not verified here.
std::vector<std::string> ElencoIndirizziS2(const std::string& percorso) {
    std::vector<std::string> elenco{std::string()};
    const auto righe = RigheImmagineFirmware(percorso);
    if (!righe) return elenco;
    for (const std::string& riga : *righe) {
        if (riga.compare(0, 2, "S2") != 0) continue;
        if (riga.size() < 10) return {std::string()};
        // Characters 4 to 9, after "S2" and the count: "010000" in "S205010000AA4F".
        const std::string a = riga.substr(4, 6);
        if (elenco[0].empty()) elenco[0] = a;
        else elenco.push_back(a);
    }
    return elenco;
}

} // namespace ModMain
