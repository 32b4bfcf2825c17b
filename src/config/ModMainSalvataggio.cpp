/*
 * Turns the configuration held in memory into section-to-frame text, hands it to
 * FileConfigurazione to compose and write, and builds a separate plain-text export of the
 * parameter blocks. Saving and the snapshot of the ECU's configuration both go through
 * TrameDaMemoria, which reads the shared block table, map pages, raw tables and axis vectors and
 * leaves out what NonLette marks as unread. They differ in the map copies they take and in how
 * they treat an unread part: a save goes on without it, the snapshot gives up. A save must first
 * bring pages and vectors up to date, because the frames are cut from them.
 */
#include "config/ModMainSalvataggio.h"

#include "config/FileConfigurazione.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"

namespace ModMain {

namespace {

constexpr int VoceErroreSalvataggio = 29;

// An index past the end of the table gives an empty reply instead of an out-of-range access.
std::string SalvaRisposta(size_t n) { return n < TabellaBlocchi.size() ? TabellaBlocchi[n].UltimaRisposta : std::string(); }

// One character per cell in cell order; the string has its full length from the start, so zero
// cells stay in it as data.
std::string SalvaImmagine(const PaginaMappa& p) {
    std::string s(CellePaginaMappa, '\0');
    for (int n = 0; n < CellePaginaMappa; ++n) s[static_cast<size_t>(n)] = static_cast<char>(CellaMappa(p, n));
    return s;
}

} // namespace

std::map<std::string, std::string> TrameDaMemoria(bool copieEcu) {
    using namespace FileConfigurazione;
    Trame t;
    // Block 0's reply is wrapped in a new frame here, while the replies of the blocks below go in
    // unchanged.
    t[SezioneFw] = Trama(0x2A, CMD_READ_MEM1, SalvaRisposta(0));
    // The number is the index in TabellaBlocchi and does not follow the section's name: "[BLK_6]"
    // is entry 15. "[BLK_5]" is absent because it is built from MatSoglie below.
    const std::pair<const char*, size_t> blocchi[] = {
        {"[COLL]", 5},      {"[BLK_1]", 1},     {"[BLK_2]", 2},         {"[BLK_3]", 3},           {"[BLK_6]", 15},
        {"[BLK_8]", 16},    {"[RIT_COM]", 6},   {"[COM_TGASX]", 8},     {"[COM_TRIDX]", 7},       {"[COM_PGASX]", 9},
        {"[COM_PBENX]", 17}, {"[COM_SMAG]", 13}, {"[EMULA_LAMBDA]", 11}, {"[OBD_DATA]", 12},       {"[OBD_DATA_DAT2]", 14},
        {"[ERROR_ECU]", 4}, {"[FREEZE_FRAME]", 10}, {"[BLK_DINST]", 18}, {"[OBD_ERR]", 19},       {"[OBD_INFO_ERR]", 20},
    };
    for (const auto& [s, n] : blocchi) t[s] = SalvaRisposta(n);
    // A part whose read failed holds no data: its sections stay empty.
    if (!NonLette.Soglie) t["[BLK_5]"] = Trama(0x14, CMD_READ_SOGLIE, std::string(MatSoglie.begin(), MatSoglie.end()));
    const PaginaMappa* pagine[] = {copieEcu ? &UndoPagina0 : &MappaPagina0, copieEcu ? &UndoPagina1 : &MappaPagina1,
                                   copieEcu ? &UndoPagina2 : &MappaPagina2};
    // Pages, commands, section names and unread flags share the index p, so their orders must stay
    // the same.
    const uint8_t comandi[] = {CMD_READ_MAP, CMD_READ_ADAT, CMD_READ_MAPE};
    for (int p = 0; p < 3; ++p) {
        if (NonLette.Mappa[static_cast<size_t>(p)]) continue;
        const std::string immagine = SalvaImmagine(*pagine[p]);
        const auto nomi = SezioniMappa(p);
        // Pieces start every 110 cells, so c = 2 begins at cell 220. The length given to the frame
        // is the piece's cell count plus 4, as 0x14 is for the 16 threshold bytes.
        for (size_t c = 0; c < 5; ++c)
            t[nomi[c]] = Trama(static_cast<uint8_t>(CellePezzo(c) + 4), comandi[p], immagine.substr(110 * c, CellePezzo(c)));
    }
    // The order must match the flags in NonLette.Tabelle; these raw tables are stored without a
    // new frame.
    const std::pair<const char*, const std::string*> tabelle[] = {{"[TBenz]", &ModBlck::DatiGrezzi1B},
                                                                  {"[TGas]", &ModBlck::DatiGrezzi1C},
                                                                  {"[TRisult]", &ModBlck::DatiGrezzi20},
                                                                  {"[TIsto]", &ModBlck::DatiGrezzi1F}};
    for (size_t k = 0; k < 4; ++k)
        if (!NonLette.Tabelle[k]) t[tabelle[k].first] = *tabelle[k].second;
    // Leaves before the vector sections, so a section added after this point would also be lost
    // whenever the vectors were not read.
    if (NonLette.Vettori) return t;
    const std::string rpm(ModBlck::VettoreRpm.begin(), ModBlck::VettoreRpm.end());
    const std::string tinj(ModBlck::VettoreTinj.begin(), ModBlck::VettoreTinj.end());
    // Both halves carry the same command and the same fixed length, so only the section name tells
    // them apart.
    t["[VET_RPM_0]"] = Trama(0x44, CMD_READ_VET_RPM, rpm.substr(0, rpm.size() / 2));
    t["[VET_RPM_1]"] = Trama(0x44, CMD_READ_VET_RPM, rpm.substr(rpm.size() / 2));
    t["[VET_TINJ_0]"] = Trama(0x5E, CMD_READ_VET_TINJ, tinj.substr(0, tinj.size() / 2));
    t["[VET_TINJ_1]"] = Trama(0x5E, CMD_READ_VET_TINJ, tinj.substr(tinj.size() / 2));
    return t;
}

// One unread flag is enough to return nothing, which keeps a partial configuration from passing
// for the ECU's. Only the flags are tested: an empty block reply does not stop it.
std::optional<std::string> ConfigurazioneEcuDaMemoria() {
    const PartiNonLette& n = NonLette;
    for (bool b : n.Mappa)
        if (b) return std::nullopt;
    for (bool b : n.Tabelle)
        if (b) return std::nullopt;
    if (n.Soglie || n.Vettori) return std::nullopt;
    return FileConfigurazione::ComponiFile(FileConfigurazione::RigaInfo(), NotaConfigurazione, TrameDaMemoria(true),
                                           ConfigEstesa);
}

bool SalvaConfigurazioneSuFile(const std::string& percorso) {
    // The full editor shown gives its grid to its page. The carburetion view
    // does not: its grid holds every second point only, and writing it back
    // would rebuild the points in between, changing the map by a plain save.
    switch (PaginaCorrente) {
    case SCHEDA_MAPPA: MDIFrm::Interfaccia().FrmMatrix_CaricaGrigliaInMatrice(0); break;
    case SCHEDA_MAPPA_1: MDIFrm::Interfaccia().FrmMatrix_CaricaGrigliaInMatrice(1); break;
    case SCHEDA_MAPPA_2: MDIFrm::Interfaccia().FrmMatrix_CaricaGrigliaInMatrice(2); break;
    default: break;
    }
    // A refusal shows its own message and leaves the vectors as they were.
    MDIFrm::Interfaccia().CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, AsseRpmLavoro, AsseTinjLavoro, false);
    // Composed only after the grid and the vectors are settled, since TrameDaMemoria reads both;
    // its default argument takes the edited maps, not the undo copies.
    const std::string testo =
        FileConfigurazione::ComponiFile(FileConfigurazione::RigaInfo(), NotaConfigurazione, TrameDaMemoria(), ConfigEstesa);
    if (FileConfigurazione::ScriviFileSicuro(percorso, testo)) return true;
    MostraVoce(VoceErroreSalvataggio);
    return false;
}

// A block of type 3 named "A" with values 5 and -1 gives a line holding one space, "3 A", the
// reply in hex, "5" and "-1".
std::string ComponiEsportazione(const std::vector<BloccoParametri>& blocchi, const TabellaSoglie& soglie) {
    const std::string crlf = "\r\n";
    std::string s;
    for (const auto& b : blocchi) {
        s += " " + crlf;
        s += std::to_string(b.Tipo) + " " + b.Nome + crlf;
        s += ModGlobFunct::ConvertiTestoInHex(b.UltimaRisposta) + crlf;
        for (const int32_t v : b.Valori) s += std::to_string(v) + crlf;
    }
    s += " " + crlf + "# MatSoglie blocco 5" + crlf + "???" + crlf;
    for (const uint8_t v : soglie) s += std::to_string(v) + crlf;
    return s;
}

std::optional<bool> VisibilitaEsportazione(int16_t tasto, int16_t shift, int32_t& latch) {
    constexpr int16_t TastoX = 88, CtrlShiftAlt = 7;
    if (shift != CtrlShiftAlt) return std::nullopt;
    // Worked out before the latch is overwritten, since it depends on the old value: X pressed
    // three times gives shown, hidden, shown.
    const bool mostra = tasto == TastoX && latch == 0;
    latch = mostra ? 1 : 0;
    return mostra;
}

bool EsportaBlocchi(const std::string& percorso, const std::string& testo) {
    if (FileConfigurazione::ScriviFileSicuro(percorso, testo)) return true;
    MostraVoce(VoceErroreSalvataggio);
    return false;
}

} // namespace ModMain
