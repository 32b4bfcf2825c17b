#include "engine/ModMainRegistroCambio.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"

namespace ModMain {

namespace {

constexpr const char* ChiaveCodice = "CODICE";
constexpr const char* ChiaveOrdine = "ORDINE";
constexpr const char* PrefissoTrama = "TRAMA_";
constexpr const char* ChiaveTagliato = "TAGLIATO";
constexpr const char* ChiaveConfermato = "CONFERMATO";
constexpr const char* ChiaveNonTenute = "NON_TENUTE";

// Names of changes: the axes, the switchover temperature, the ECU's settings.
constexpr int16_t VoceNomeAssi = 1057;
constexpr int16_t VoceNomeTemperatura = 1058;
constexpr int16_t VoceNomeImpostazioni = 1059;
// The maps' own names: main, adaptive, third.
constexpr int16_t VoceNomeMappa[] = {882, 883, 884};
// The parts a restore found changed since: their head, and the words that
// name a part of a map or of the axes, a block, the threshold table and the
// result table.
constexpr int16_t VoceCambiateDopo = 1086;
constexpr int16_t VoceParte = 1087;
constexpr int16_t VoceBlocco = 1088;
constexpr int16_t VoceTabellaSoglie = 885;
constexpr int16_t VoceTabellaRisultato = 1013;

// The record the change being made keeps: the same file for each of its
// frames, whatever block 5 the ECU answers by its end.
std::string& RegistroInCorso() {
    static std::string percorso;
    return percorso;
}

// The third map as the record of the change being made names it, taken at
// its first write, before anything of the change went out: the later writes
// of the same record name it alike, whatever a write back or a failed read
// back since left in memory (none when memory did not hold it).
std::optional<std::string>& TerzaMappaDelRegistro() {
    static std::optional<std::string> terza;
    return terza;
}

// The connected ECU's identity with what tells two ECUs of one identification
// apart, as memory holds the ECU (nothing is read): the name block's last
// reply and the third map. A name block the change writes is left out (the
// change itself may leave it mixed), and so is a part memory does not hold;
// the third map stays, compared outside the chunks the change writes
// (`StessiContenuti`), so that it still tells apart a change of that map.
IdentitaEcu IdentitaDelRegistro(const std::vector<ModBlck::TramaDelCambio>& trame) {
    IdentitaEcu id = IdentitaCorrente(false);
    const auto scrive = [&trame](ModBlck::GenereParte g, uint16_t indice) {
        return std::any_of(trame.begin(), trame.end(),
                           [&](const ModBlck::TramaDelCambio& t) { return t.genere == g && t.indice == indice; });
    };
    if (TabellaBlocchi.size() > 18 && !TabellaBlocchi[18].UltimaRisposta.empty() &&
        !scrive(ModBlck::GenereParte::Blocco, 18))
        id.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex(TabellaBlocchi[18].UltimaRisposta);
    if (!NonLette.Mappa[2])
        id.Parti["MAPPA2"] = ModGlobFunct::ConvertiTestoInHex(ModBlck::ImmagineMappa(PaginaEcu2));
    return id;
}

constexpr const char* PartiContenuti[] = {"NOME", "MAPPA2"};

// An identity without its content parts: the identification and ECU record.
IdentitaEcu SenzaContenuti(IdentitaEcu id) {
    for (const char* parte : PartiContenuti) id.Parti.erase(parte);
    return id;
}

// The third map's text in an identity (two hex digits a byte) with the
// chunks that `trame` write blanked: what they hold depends on how far the
// change went.
std::string TerzaMappaFuoriDalCambio(std::string testo, const std::vector<ModBlck::TramaDelCambio>& trame) {
    for (const ModBlck::TramaDelCambio& t : trame) {
        if (t.genere != ModBlck::GenereParte::PezzoMappa || t.indice != 2) continue;
        size_t inizio = 0;
        for (size_t i = 0; i < t.pezzo; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
        const size_t da = 2 * inizio, quanti = 2 * ModBlck::LunghezzaPezzoMappa(t.pezzo);
        if (da < testo.size()) testo.replace(da, std::min(quanti, testo.size() - da), std::min(quanti, testo.size() - da), '-');
    }
    return testo;
}

// Whether no content part both identities hold differs: a part one side
// lacks tells nothing; the third map is compared outside the chunks the
// recorded change `trame` writes.
bool StessiContenuti(const IdentitaEcu& registrata, const IdentitaEcu& attuale,
                     const std::vector<ModBlck::TramaDelCambio>& trame) {
    for (const char* parte : PartiContenuti) {
        const auto r = registrata.Parti.find(parte), a = attuale.Parti.find(parte);
        if (r == registrata.Parti.end() || a == attuale.Parti.end()) continue;
        if (std::string(parte) == "MAPPA2") {
            if (TerzaMappaFuoriDalCambio(r->second, trame) != TerzaMappaFuoriDalCambio(a->second, trame)) return false;
        } else if (r->second != a->second) {
            return false;
        }
    }
    return true;
}

// The record file of an ECU of this identification that another ECU of the
// same identification (told apart by contents) keeps a record in: beside it,
// named by the contents too.
std::string PercorsoGemella(const std::string& percorso, const IdentitaEcu& conContenuti) {
    return percorso.substr(0, percorso.size() - 4) + "_" + ImprontaIdentita(conContenuti) + ".txt";
}

// What stands at `percorso`: no record, one of the connected ECU's, one of
// another ECU of the same identification, or one that cannot be read.
// Whether the change writes the ECU information (block 5), which names the
// ECU: its record goes under the identification alone (`PercorsoDelRegistro`).
bool ScriveInformazioni(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(), [](const ModBlck::TramaDelCambio& t) {
        return t.genere == ModBlck::GenereParte::Blocco && t.indice == 5;
    });
}

// Whether the ECU information as memory holds it is what a frame of `trame`
// staged there: the ECU as the change left it.
bool InformazioniDelCambio(const std::vector<ModBlck::TramaDelCambio>& trame) {
    const std::string ora = ModBlck::DatiUltimaRisposta(5);
    return !ora.empty() && std::any_of(trame.begin(), trame.end(), [&ora](const ModBlck::TramaDelCambio& t) {
        return t.genere == ModBlck::GenereParte::Blocco && t.indice == 5 && t.dopo == ora;
    });
}

// The identification alone, for the record of a change of the ECU information.
IdentitaEcu SoloIdentificazione(IdentitaEcu id) {
    std::erase_if(id.Parti, [](const auto& p) { return p.first != "ID"; });
    return id;
}

RegistroCambioTrovato::Stato StatoRegistro(const std::string& percorso, const IdentitaEcu& attuale,
                                           std::optional<CambioRegistrato>* cambio = nullptr) {
    std::error_code e;
    if (!std::filesystem::is_regular_file(percorso, e)) return RegistroCambioTrovato::Stato::Nessuno;
    const auto r = LeggiFileRegistro(percorso, false);
    const auto c = r ? CambioDaValori(r->Valori) : std::nullopt;
    if (cambio) *cambio = c;
    if (!c) return RegistroCambioTrovato::Stato::Illeggibile;
    IdentitaEcu registrata = SenzaContenuti(r->Identita);
    // A change of the ECU information names the ECU as it was before: this
    // ECU when it holds what the change staged; otherwise, under this
    // identification, another ECU's, which waits for it.
    if (ScriveInformazioni(c->trame) && !StessaCentralina(registrata, SenzaContenuti(attuale))) {
        if (!StessaCentralina(SoloIdentificazione(registrata), SoloIdentificazione(attuale)))
            return RegistroCambioTrovato::Stato::Illeggibile;
        if (!InformazioniDelCambio(c->trame)) return RegistroCambioTrovato::Stato::AltraGemella;
        registrata = SoloIdentificazione(registrata);
    }
    // Under this ECU's name, another identification: set aside as unreadable.
    if (!StessaCentralina(registrata, SenzaContenuti(attuale))) return RegistroCambioTrovato::Stato::Illeggibile;
    return StessiContenuti(r->Identita, attuale, c->trame) ? RegistroCambioTrovato::Stato::Presente
                                                           : RegistroCambioTrovato::Stato::AltraGemella;
}

// This ECU's records beside the main path (beside another ECU's record of
// its identification, or beside one of its own still waiting), whatever
// contents named them: a change that writes the name block or the third map
// and was cut leaves them other than when the record was named. Each file
// beside `percorso` whose record names this ECU, with its change.
std::vector<std::pair<std::string, CambioRegistrato>> RegistriAccanto(const std::string& percorso,
                                                                     const IdentitaEcu& attuale) {
    const std::filesystem::path radice(percorso);
    const std::string prefisso = radice.stem().string() + "_";
    std::error_code e;
    std::vector<std::string> accanto;
    for (std::filesystem::directory_iterator i(radice.parent_path(), e), fine; !e && i != fine; i.increment(e)) {
        const std::string nome = i->path().filename().string();
        if (nome.size() > prefisso.size() + 4 && nome.rfind(prefisso, 0) == 0 &&
            nome.compare(nome.size() - 4, 4, ".txt") == 0)
            accanto.push_back(i->path().string());
    }
    std::sort(accanto.begin(), accanto.end());
    std::vector<std::pair<std::string, CambioRegistrato>> trovati;
    for (const std::string& a : accanto) {
        std::optional<CambioRegistrato> cambio;
        if (StatoRegistro(a, attuale, &cambio) == RegistroCambioTrovato::Stato::Presente)
            trovati.emplace_back(a, std::move(*cambio));
    }
    return trovati;
}

// The order for a new record: after every record in the folder of `percorso`.
uint64_t OrdineSeguente(const std::string& percorso) {
    const std::filesystem::path cartella = std::filesystem::path(percorso).parent_path();
    uint64_t ultimo = 0;
    std::error_code e;
    for (std::filesystem::directory_iterator i(cartella, e), fine; !e && i != fine; i.increment(e)) {
        const std::string nome = i->path().filename().string();
        if (nome.rfind("Cambio_", 0) != 0 || nome.size() < 4 || nome.compare(nome.size() - 4, 4, ".txt") != 0) continue;
        const auto r = LeggiFileRegistro(i->path().string(), false);
        if (!r) continue;
        if (const auto c = CambioDaValori(r->Valori)) ultimo = std::max(ultimo, c->ordine);
    }
    return ultimo + 1;
}

// Where the record of a change of the connected ECU goes: named by its
// identity, or, for a change of its information (`informazioni`), by its
// identification alone, so that it is found whatever the cut left there.
std::string PercorsoDelRegistro(bool informazioni) {
    const IdentitaEcu id = IdentitaCorrente(false);
    return PercorsoRegistro(PercorsoCambioInCorso, informazioni ? SoloIdentificazione(id) : id);
}

// This ECU's records, wherever they stand: under its name, under its
// identification alone (a change of its information), or beside either.
std::vector<std::pair<std::string, CambioRegistrato>> RegistriDellaCentralina(const IdentitaEcu& identita) {
    const std::string principale = PercorsoRegistro(PercorsoCambioInCorso, IdentitaCorrente(false));
    std::vector<std::pair<std::string, CambioRegistrato>> propri = RegistriAccanto(principale, identita);
    if (std::optional<CambioRegistrato> c;
        StatoRegistro(principale, identita, &c) == RegistroCambioTrovato::Stato::Presente)
        propri.emplace_back(principale, std::move(*c));
    const std::string informazioni = PercorsoDelRegistro(true);
    for (auto& r : RegistriAccanto(informazioni, identita)) propri.push_back(std::move(r));
    if (std::optional<CambioRegistrato> c;
        StatoRegistro(informazioni, identita, &c) == RegistroCambioTrovato::Stato::Presente)
        propri.emplace_back(informazioni, std::move(*c));
    return propri;
}

// The records this run kept after a change cut while it ran: their restore
// is no restore after the program's end.
std::vector<std::string>& TenutiInQuestaEsecuzione() {
    static std::vector<std::string> tenuti;
    return tenuti;
}

// The records whose restore failed at this connect: tried again at the next.
std::vector<std::string>& NonRiportatiInQuestoCollegamento() {
    static std::vector<std::string> percorsi;
    return percorsi;
}

// The records whose change ended, or was put back and told, in this run but
// that could not be removed: never put back again, removed at the next chance.
std::vector<std::string>& FinitiNonRimossi() {
    static std::vector<std::string> percorsi;
    return percorsi;
}

// The record at `percorso` removed (or already gone), the removal synced:
// it is no longer one whose removal waits. False when it is still there.
bool TogliRegistro(const std::string& percorso) {
    if (!ModBlck::RimuoviFile(percorso)) return false;
    ModBlck::SincronizzaCartella(std::filesystem::path(percorso).parent_path().string());
    std::erase(FinitiNonRimossi(), percorso);
    return true;
}

// The path for a new change's record where `percorso` is taken by a record
// still waiting: beside it, named as another ECU's would be, so that it is
// found once that one has gone (`RegistroAccanto`), never written over it.
std::string PercorsoLibero(std::string percorso, const IdentitaEcu& conContenuti) {
    std::error_code e;
    if (!std::filesystem::exists(percorso, e)) return percorso;
    const std::string accanto = PercorsoGemella(percorso, conContenuti);
    percorso = accanto;
    for (int n = 2; std::filesystem::exists(percorso, e); ++n)
        percorso = accanto.substr(0, accanto.size() - 4) + "_" + std::to_string(n) + ".txt";
    return percorso;
}

// The folder of a record that could not be written before a frame of the
// change being made, when an earlier frame of it had gone out: the change's
// box names it, once the change is put back (`RegistroNonScrittoIn`).
std::string& CartellaNonScritta() {
    static std::string cartella;
    return cartella;
}

class Registratore final : public ModBlck::OsservatoreCambio {
public:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& cambio, const ModBlck::TramaDelCambio& trama) override {
        // A record that could not be written was named once for the change.
        if (nonScritto_) return false;
        // The record on the disk already guards this frame and those before
        // it, and says the change is open.
        auto scritta = [this](const ModBlck::TramaDelCambio& t) {
            return std::find(suDisco_.trame.begin(), suDisco_.trame.end(), t) != suDisco_.trame.end();
        };
        if (!suDisco_.confermato && scritta(trama) &&
            std::all_of(cambio.Trame().begin(), cambio.Trame().end(), scritta))
            return true;
        std::vector<ModBlck::TramaDelCambio> trame = cambio.Trame();
        trame.push_back(trama);
        // Nothing of the change has gone out yet: the box says so now. Once
        // frames have, they are put back first and the change's one box
        // names the folder, with what the ECU then holds.
        const bool primaTrama = cambio.Trame().empty();
        std::string cartella;
        nonScritto_ = !Scrivi(cambio, std::move(trame), false, primaTrama ? nullptr : &cartella);
        if (nonScritto_ && !primaTrama) CartellaNonScritta() = cartella;
        return !nonScritto_;
    }
    void TrameFinite(const ModBlck::CambioInTrame& cambio) override {
        // The commit: the frames sent are the whole change. Were it not
        // written, the record as it stands still puts the change back.
        if (RegistroInCorso().empty() || nonScritto_) return;
        std::string taciuta;
        Scrivi(cambio, cambio.Trame(), true, &taciuta);
        // What it wrote is the technician's now: no older record of this
        // ECU waiting puts it back.
        TogliDaiRegistriPiuVecchi(cambio.Trame(), suDisco_.ordine, RegistroInCorso());
    }
    void Credute(const ModBlck::CambioInTrame& cambio) override {
        // What a check believes the ECU holds, as the record's after-image.
        if (RegistroInCorso().empty() || nonScritto_) return;
        std::vector<ModBlck::TramaDelCambio> trame = cambio.Trame();
        std::string taciuta;
        Scrivi(cambio, Con(std::move(trame), cambio.Annunciate()), cambio.Confermato(), &taciuta);
    }
    void Tagliato(const ModBlck::CambioInTrame& cambio) override {
        if (RegistroInCorso().empty() || suDisco_.tagliato) return;
        ScriviTagliato(cambio);
    }
    void CambioFinito(const ModBlck::CambioInTrame& cambio) override {
        nonScritto_ = false;
        CartellaNonScritta().clear();
        if (!RegistroInCorso().empty()) {
            if (!RegistroTenuto(cambio)) {
                RimuoviRegistroCambio();
            } else {
                if (!suDisco_.tagliato) ScriviTagliato(cambio);
                TenutiInQuestaEsecuzione().push_back(std::exchange(RegistroInCorso(), {}));
            }
        }
        suDisco_ = {};
    }

private:
    // The newest frame of `trame` of each part `cambio` found kept otherwise.
    static std::vector<size_t> NonTenute(const ModBlck::CambioInTrame& cambio,
                                         const std::vector<ModBlck::TramaDelCambio>& trame) {
        std::vector<size_t> k;
        for (const ModBlck::TramaDelCambio& p : cambio.NonTenute())
            for (size_t i = trame.size(); i-- > 0;)
                if (trame[i].StessaParte(p)) {
                    k.push_back(i);
                    break;
                }
        return k;
    }
    // `trame` with the frames a writer announced and has not sent yet.
    static std::vector<ModBlck::TramaDelCambio> Con(std::vector<ModBlck::TramaDelCambio> trame,
                                                    const std::vector<ModBlck::TramaDelCambio>& annunciate) {
        for (const ModBlck::TramaDelCambio& a : annunciate)
            if (std::none_of(trame.begin(), trame.end(),
                             [&a](const ModBlck::TramaDelCambio& t) { return t.StessaParte(a); }))
                trame.push_back(a);
        return trame;
    }
    // The record written whole: the change's frames `trame` (with those its
    // writer announced), committed or open.
    bool Scrivi(const ModBlck::CambioInTrame& cambio, std::vector<ModBlck::TramaDelCambio> trame, bool confermato,
                std::string* cartella) {
        if (!confermato) trame = Con(std::move(trame), cambio.Annunciate());
        CambioRegistrato r{cambio.Codice(), std::move(trame)};
        r.confermato = confermato;
        r.ordine = RegistroInCorso().empty() ? 0 : suDisco_.ordine;
        r.nonTenute = NonTenute(cambio, r.trame);
        if (!ScriviRegistroCambio(r, cartella)) return false;
        suDisco_ = std::move(r);
        return true;
    }
    // Kept for a later try, marked cut at once, before the change's box,
    // with the frames that went out: a cut this run kept is told as such
    // whatever ends the program after. Were the mark not written, the record
    // as it stands still puts the change back.
    void ScriviTagliato(const ModBlck::CambioInTrame& cambio) {
        CambioRegistrato r{cambio.Codice(), cambio.Trame(), true};
        r.ordine = suDisco_.ordine;
        std::string taciuta;
        if (ScriviRegistroCambio(r, &taciuta)) suDisco_ = std::move(r);
    }
    bool nonScritto_ = false;
    // The record of the change being made as it stands on the disk (its
    // frames, its order, whether it says committed or cut): the one place the
    // record's state is kept; what the change itself is, `CambioInTrame` says.
    CambioRegistrato suDisco_;
};

} // namespace

int16_t VoceNomeCambio(int32_t codice) {
    switch (codice) {
    case REQ_WRITE_MAP_AXES: return VoceNomeAssi;
    case REQ_WRITE_MAP0:
    case REQ_WRITE_MAP0_LINE:
    case REQ_WRITE_MAP0_RESET_ACQ: return VoceNomeMappa[0];
    case REQ_WRITE_MAP1: return VoceNomeMappa[1];
    case REQ_WRITE_MAP2: return VoceNomeMappa[2];
    case REQ_WRITE_SWITCH_TEMP: return VoceNomeTemperatura;
    default: return VoceNomeImpostazioni;
    }
}

std::string ElencoCambiateDopo(const std::vector<ModBlck::TramaDelCambio>& parti) {
    using ModBlck::GenereParte;
    std::string elenco;
    for (const ModBlck::TramaDelCambio& p : parti) {
        const auto numero = [](const char* tra, int n) { return std::string(tra) + std::to_string(n); };
        std::string nome;
        switch (p.genere) {
        case GenereParte::PezzoMappa:
            if (p.indice < std::size(VoceNomeMappa))
                nome = TestoVoce(VoceNomeMappa[p.indice]) + ", " + TestoVoce(VoceParte) + numero(" ", p.pezzo + 1) + "/5";
            break;
        case GenereParte::Blocco:
            nome = TestoVoce(VoceNomeImpostazioni) + ", " + TestoVoce(VoceBlocco) + numero(" ", p.indice);
            break;
        case GenereParte::MezzoVettore:
            nome = TestoVoce(VoceNomeAssi) + ", " + TestoVoce(VoceParte) + numero(" ", 2 * p.indice + p.pezzo + 1) + "/4";
            break;
        case GenereParte::Soglie: nome = TestoVoce(VoceTabellaSoglie); break;
        case GenereParte::TabellaRisultato: nome = TestoVoce(VoceTabellaRisultato); break;
        case GenereParte::Azzeramento:
        case GenereParte::Comando: break;
        }
        if (!nome.empty()) elenco += "\r\n" + nome;
    }
    return elenco.empty() ? elenco : TestoVoce(VoceCambiateDopo) + elenco;
}

ModBlck::OsservatoreCambio& RegistroDelCambio() {
    static Registratore registratore;
    return registratore;
}

bool RegistroTenuto(const ModBlck::CambioInTrame& cambio) { return cambio.DaRitentare(); }

std::string RegistroNonScrittoIn() { return CartellaNonScritta(); }

bool RegistroCambioInAttesa() {
    if (RegistroCambioInCorso()) return false;
    // Another ECU's record waits for it and holds back nothing here.
    const RegistroCambioTrovato::Stato s = TrovaRegistroCambio().stato;
    return s == RegistroCambioTrovato::Stato::Presente || s == RegistroCambioTrovato::Stato::Illeggibile;
}

void RipristinoNonRiuscito(const std::string& percorso) {
    auto& fallite = NonRiportatiInQuestoCollegamento();
    if (std::find(fallite.begin(), fallite.end(), percorso) == fallite.end()) fallite.push_back(percorso);
}

void RipristiniDelCollegamento() { NonRiportatiInQuestoCollegamento().clear(); }

bool RegistroGiaFinito(const std::string& percorso, bool rimuovi) {
    const auto& finiti = FinitiNonRimossi();
    if (std::find(finiti.begin(), finiti.end(), percorso) == finiti.end()) return false;
    return !rimuovi || !TogliRegistro(percorso);
}

bool RegistroCambioInCorso() { return !RegistroInCorso().empty(); }

std::vector<std::pair<std::string, std::string>> RigheCambio(const CambioRegistrato& cambio) {
    std::vector<std::pair<std::string, std::string>> righe = {{ChiaveCodice, std::to_string(cambio.codice)}};
    if (cambio.ordine != 0) righe.emplace_back(ChiaveOrdine, std::to_string(cambio.ordine));
    for (size_t k = 0; k < cambio.trame.size(); ++k)
        righe.emplace_back(PrefissoTrama + std::to_string(k + 1), ModBlck::TestoDellaTrama(cambio.trame[k]));
    if (cambio.tagliato) righe.emplace_back(ChiaveTagliato, "1");
    if (cambio.confermato) righe.emplace_back(ChiaveConfermato, "1");
    if (!cambio.nonTenute.empty()) {
        std::string numeri;
        for (const size_t k : cambio.nonTenute) numeri += (numeri.empty() ? "" : ",") + std::to_string(k + 1);
        righe.emplace_back(ChiaveNonTenute, numeri);
    }
    return righe;
}

std::optional<CambioRegistrato> CambioDaValori(const std::map<std::string, std::string>& valori) {
    CambioRegistrato c;
    const auto codice = valori.find(ChiaveCodice);
    if (codice == valori.end() || codice->second.empty() || codice->second.size() > 9 ||
        codice->second.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    c.codice = std::stoi(codice->second);
    if (const auto ordine = valori.find(ChiaveOrdine); ordine != valori.end()) {
        const std::string& n = ordine->second;
        if (n.empty() || n.size() > 18 || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        c.ordine = std::stoull(n);
    }
    for (const auto& [chiave, segno] :
         {std::pair{ChiaveTagliato, &c.tagliato}, std::pair{ChiaveConfermato, &c.confermato}})
        if (const auto v = valori.find(chiave); v != valori.end()) {
            if (v->second != "1") return std::nullopt;
            *segno = true;
        }
    size_t trame = 0;
    for (const auto& [chiave, valore] : valori) trame += chiave.rfind(PrefissoTrama, 0) == 0;
    for (size_t k = 1; k <= trame; ++k) {
        const auto riga = valori.find(PrefissoTrama + std::to_string(k));
        if (riga == valori.end()) return std::nullopt;
        auto trama = ModBlck::TramaDaTesto(riga->second);
        if (!trama) return std::nullopt;
        c.trame.push_back(std::move(*trama));
    }
    if (const auto v = valori.find(ChiaveNonTenute); v != valori.end()) {
        std::string numero;
        for (size_t i = 0; i <= v->second.size(); ++i) {
            if (i < v->second.size() && v->second[i] != ',') {
                numero += v->second[i];
                continue;
            }
            if (numero.empty() || numero.size() > 9 || numero.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const size_t k = std::stoul(numero);
            if (k == 0 || k > c.trame.size()) return std::nullopt;
            c.nonTenute.push_back(k - 1);
            numero.clear();
        }
    }
    return c;
}

bool ScriviRegistroCambio(CambioRegistrato& cambio, std::string* cartella) {
    IdentitaEcu identita = IdentitaDelRegistro(cambio.trame);
    std::string& percorso = RegistroInCorso();
    const bool primo = percorso.empty();
    std::optional<std::string>& terza = TerzaMappaDelRegistro();
    if (!primo) {
        if (terza) identita.Parti["MAPPA2"] = *terza;
        else identita.Parti.erase("MAPPA2");
    }
    if (primo) {
        const auto m = identita.Parti.find("MAPPA2");
        terza = m != identita.Parti.end() ? std::optional<std::string>(m->second) : std::nullopt;
        // Never over the record another ECU of this identification keeps:
        // told apart by every content memory holds, as the connect tells it,
        // the parts this change writes included (they still hold what they
        // held before it).
        const IdentitaEcu intera = IdentitaDelRegistro({});
        percorso = PercorsoDelRegistro(ScriveInformazioni(cambio.trame));
        if (StatoRegistro(percorso, intera) == RegistroCambioTrovato::Stato::AltraGemella)
            percorso = PercorsoGemella(percorso, intera);
        // A record of this ECU still waits there (its restore failed at this
        // connect, or it could not be removed): kept, this one goes beside.
        percorso = PercorsoLibero(percorso, intera);
    }
    // Newer than every record in the folder: undone before them.
    if (cambio.ordine == 0) cambio.ordine = OrdineSeguente(percorso);
    if (ScriviRegistro(percorso, identita, RigheCambio(cambio))) return true;
    if (cartella) *cartella = std::filesystem::path(percorso).parent_path().string();
    else AvvisaCartellaNonScrivibile(percorso);
    // None written for this change: none to keep or remove.
    if (primo) percorso.clear();
    return false;
}

bool TenutoInQuestaEsecuzione(const std::string& percorso) {
    const auto& t = TenutiInQuestaEsecuzione();
    return std::find(t.begin(), t.end(), percorso) != t.end();
}

bool RimuoviRegistroCambio(const std::string& percorso) {
    const std::string registro = percorso.empty() ? std::exchange(RegistroInCorso(), {}) : percorso;
    if (registro.empty()) return true;
    std::erase(TenutiInQuestaEsecuzione(), registro);
    std::erase(NonRiportatiInQuestoCollegamento(), registro);
    if (TogliRegistro(registro)) return true;
    // Left where it is, it would put back at the next connect, as a change
    // the program's end cut, what has ended: it is never put back again in
    // this run, removed at the next chance, and the folder is named now.
    if (!RegistroGiaFinito(registro)) FinitiNonRimossi().push_back(registro);
    const std::string cartella = std::filesystem::path(registro).parent_path().string();
    MostraVoceEDettagli(VoceRegistroNonRimosso, QString::fromLocal8Bit(cartella.c_str()));
    return false;
}

void TogliDaiRegistriPiuVecchi(const std::vector<ModBlck::TramaDelCambio>& scritte, uint64_t ordine,
                               const std::string& proprio) {
    for (auto& [percorso, cambio] : RegistriDellaCentralina(IdentitaDelRegistro({}))) {
        if (percorso == proprio || cambio.ordine >= ordine || RegistroGiaFinito(percorso)) continue;
        if (!ModBlck::TogliScritti(cambio.trame, scritte)) continue;
        // Nothing of its change left to put back: it goes, unsaid (named
        // only when it cannot be removed).
        if (cambio.trame.empty()) RimuoviRegistroCambio(percorso);
        else RiscriviRegistroCambio(percorso, cambio);
    }
}

bool RiscriviRegistroCambio(const std::string& percorso, const CambioRegistrato& cambio) {
    const auto r = LeggiFileRegistro(percorso, false);
    return r && ScriviRegistro(percorso, r->Identita, RigheCambio(cambio));
}

RegistroCambioTrovato TrovaRegistroCambio() {
    RegistroCambioTrovato t;
    const IdentitaEcu identita = IdentitaDelRegistro({});
    const std::string principale = PercorsoRegistro(PercorsoCambioInCorso, IdentitaCorrente(false));
    // Whether the record at `percorso` is still to be put back at this
    // connect: not one whose restore failed at it; not one that ended in
    // this run, which goes now if it can.
    const auto daRiportare = [](const std::string& percorso) {
        const auto& fallite = NonRiportatiInQuestoCollegamento();
        if (std::find(fallite.begin(), fallite.end(), percorso) != fallite.end()) return false;
        return !RegistroGiaFinito(percorso) || (RegistroGiaFinito(percorso, true), false);
    };
    // A record under this ECU's name that names another identification is
    // no record of this one's: set aside and named like one that cannot be
    // read, never left for this ECU's next change to overwrite unsaid; so is
    // the one beside that the record of another ECU of this identification
    // would be named by. One of another ECU of this identification waits for
    // it; this ECU's own are then beside it, and stay there once that one
    // has gone.
    const RegistroCambioTrovato::Stato stato = StatoRegistro(principale, identita);
    const std::string gemella = PercorsoGemella(principale, identita);
    for (const auto& [p, s] : {std::pair{principale, stato}, std::pair{gemella, StatoRegistro(gemella, identita)}})
        if (s == RegistroCambioTrovato::Stato::Illeggibile && daRiportare(p)) {
            t.percorso = p;
            t.stato = RegistroCambioTrovato::Stato::Illeggibile;
            return t;
        }
    // Of this ECU's records, the newest still to be put back at this connect.
    std::vector<std::pair<std::string, CambioRegistrato>> propri = RegistriDellaCentralina(identita);
    // Those whose restore failed at this connect: an older one that shares
    // bytes with one of them waits behind it.
    const auto& fallite = NonRiportatiInQuestoCollegamento();
    std::vector<std::pair<std::string, CambioRegistrato>> inAttesa;
    for (const auto& r : propri)
        if (std::find(fallite.begin(), fallite.end(), r.first) != fallite.end()) inAttesa.push_back(r);
    std::erase_if(propri, [&](const auto& r) { return !daRiportare(r.first); });
    const auto nuovo = std::max_element(propri.begin(), propri.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second.ordine, a.first) < std::tie(b.second.ordine, b.first);
    });
    if (nuovo != propri.end()) {
        t.percorso = nuovo->first;
        t.stato = RegistroCambioTrovato::Stato::Presente;
        t.cambio = std::move(nuovo->second);
        t.dietroAUnPiuNuovo = std::any_of(inAttesa.begin(), inAttesa.end(), [&t](const auto& r) {
            return r.second.ordine > t.cambio.ordine && ModBlck::ByteInComune(t.cambio.trame, r.second.trame);
        });
        return t;
    }
    t.percorso = principale;
    if (stato == RegistroCambioTrovato::Stato::AltraGemella) t.stato = stato;
    return t;
}

} // namespace ModMain
