#include "engine/ModMainRegistroVecchio.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMappeDati.h"

namespace ModMain {

namespace {

constexpr const char* ChiaveCodice = "CODICE";
constexpr const char* ChiaveOrdine = "ORDINE";
constexpr const char* PrefissoTrama = "TRAMA_";
constexpr const char* ChiaveTagliato = "TAGLIATO";
constexpr const char* ChiaveConfermato = "CONFERMATO";
constexpr const char* ChiaveNonTenute = "NON_TENUTE";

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

// The name block's data in a reply to its read, as an earlier-format record
// keeps the block (the reply's hex): laid out as a write lays them, as the
// journal keeps the block. Nothing when a value lies outside the reply.
std::optional<std::string> DatiDelNome(const std::string& hexRisposta) {
    const auto risposta = ByteDaHex(hexRisposta);
    if (!risposta) return std::nullopt;
    BloccoParametri nome = ModBlck::BloccoDefinito(18);
    for (size_t k = 0; k < nome.Valori.size(); ++k) {
        const auto v = ModBlck::DecodificaValore(*risposta, nome, k);
        if (!v) return std::nullopt;
        nome.Valori[k] = ModBlck::ValoreDopoDecodifica(nome.Tipo, k, *v);
    }
    std::string dati;
    ModBlck::CodificaBlocco(dati, nome);
    if (dati.empty()) return std::nullopt;
    return dati;
}

// Whether the contents an earlier-format record names (`registrata`) are
// those this ECU's journal says the ECU held as it began (`inizio`, in the
// journal's terms): the third map outside the chunks the recorded change
// `trame` writes, the name block unless the change writes it (the record
// then leaves it out). A part the record holds and the journal does not
// makes no match: only what the journal knows vouches for the record.
// Such a record is never written any more, so it was made before every
// write the journal holds, and the journal begins with the first write the
// program makes to the ECU while the record waits (a save, a change) and
// stays while it waits: what the ECU held as the journal began, outside the
// record's own parts, is what it held when the record was made. The
// program's own writes since (a save's name, a change of the third map)
// therefore never make the record another ECU's; another ECU of this
// identification, told apart by those contents, matches neither memory nor
// that journal.
bool ContenutiDallInizioDelGiornale(const IdentitaEcu& registrata, const IdentitaEcu& inizio,
                                    const std::vector<ModBlck::TramaDelCambio>& trame) {
    for (const char* parte : PartiContenuti) {
        const auto r = registrata.Parti.find(parte);
        if (r == registrata.Parti.end()) continue;
        const auto g = inizio.Parti.find(parte);
        if (g == inizio.Parti.end()) return false;
        if (std::string(parte) == "MAPPA2") {
            if (TerzaMappaFuoriDalCambio(r->second, trame) != TerzaMappaFuoriDalCambio(g->second, trame)) return false;
        } else {
            const auto dati = DatiDelNome(r->second);
            if (!dati || ModGlobFunct::ConvertiTestoInHex(*dati) != g->second) return false;
        }
    }
    return true;
}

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

// This ECU's records beside the main path (beside another ECU's record of
// its identification, or beside one of its own still waiting), whatever
// contents named them: a change that writes the name block or the third map
// and was cut leaves them other than when the record was named. Each file
// beside `percorso` whose record names this ECU, with its change.
std::vector<std::pair<std::string, CambioRegistrato>> RegistriAccanto(const std::string& percorso,
                                                                     const ContenutiDellaCentralina& attuale) {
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

// Where the record of a change of the connected ECU goes: named by its
// identity, or, for a change of its information (`informazioni`), by its
// identification alone, so that it is found whatever the cut left there.
std::string PercorsoDelRegistro(bool informazioni) {
    const IdentitaEcu id = IdentitaCorrente(false);
    return PercorsoRegistro(PercorsoCambioInCorso, informazioni ? SoloIdentificazione(id) : id);
}

} // namespace

ContenutiDellaCentralina ContenutiPerRegistri(const std::optional<Giornale>& proprio) {
    return {IdentitaDelRegistro({}), proprio ? std::optional<IdentitaEcu>(proprio->identita) : std::nullopt};
}

std::string PercorsoGemella(const std::string& percorso, const IdentitaEcu& conContenuti) {
    return percorso.substr(0, percorso.size() - 4) + "_" + ImprontaIdentita(conContenuti) + ".txt";
}

RegistroCambioTrovato::Stato StatoRegistro(const std::string& percorso, const ContenutiDellaCentralina& contenuti,
                                           std::optional<CambioRegistrato>* cambio) {
    const IdentitaEcu& attuale = contenuti.memoria;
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
    const bool questa = StessiContenuti(r->Identita, attuale, c->trame) ||
                        (contenuti.inizioGiornale &&
                         ContenutiDallInizioDelGiornale(r->Identita, *contenuti.inizioGiornale, c->trame));
    return questa ? RegistroCambioTrovato::Stato::Presente : RegistroCambioTrovato::Stato::AltraGemella;
}

std::vector<std::pair<std::string, CambioRegistrato>> RegistriDellaCentralina(const ContenutiDellaCentralina& identita) {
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

std::vector<std::pair<std::string, CambioRegistrato>> RegistriVecchi(const std::optional<Giornale>& giornale) {
    std::vector<std::pair<std::string, CambioRegistrato>> vecchi =
        RegistriDellaCentralina(ContenutiPerRegistri(giornale));
    if (giornale)
        for (auto& [percorso, cambio] : vecchi) TogliScrittiDopo(cambio.trame, *giornale, 0);
    return vecchi;
}

bool RegistroVecchioInAttesa(const std::optional<Giornale>& giornale) { return !RegistriVecchi(giornale).empty(); }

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

} // namespace ModMain
