#include "engine/ModMainRegistroCambio.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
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
// The words that name a part of a map or of the axes, a block, the threshold
// table and the result table.
constexpr int16_t VoceParte = 1087;
constexpr int16_t VoceBlocco = 1088;
constexpr int16_t VoceTabellaSoglie = 885;
constexpr int16_t VoceTabellaRisultato = 1013;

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

// What an earlier-format record's contents are held against: memory's (the
// connected ECU as read, `IdentitaDelRegistro`) and, when this ECU has a
// journal, what it says the ECU held as it began.
struct ContenutiDellaCentralina {
    IdentitaEcu memoria;
    std::optional<IdentitaEcu> inizioGiornale;
};
ContenutiDellaCentralina Contenuti(const std::optional<Giornale>& proprio) {
    return {IdentitaDelRegistro({}), proprio ? std::optional<IdentitaEcu>(proprio->identita) : std::nullopt};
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

RegistroCambioTrovato::Stato StatoRegistro(const std::string& percorso, const ContenutiDellaCentralina& contenuti,
                                           std::optional<CambioRegistrato>* cambio = nullptr) {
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

// This ECU's records, wherever they stand: under its name, under its
// identification alone (a change of its information), or beside either.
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

// The state of the records in one place: the change being made (its
// journal and its number there; what the journal holds of it is read from
// the journal), and what this run knows of the records beyond what the disk
// holds. Records and changes of a journal are named alike
// (`RiferimentoCambio` for a journal's).
struct StatoRegistri {
    std::string giornale;
    uint64_t numero = 0;
    // Its journal could not take an entry: named once, nothing more of the
    // change entered.
    bool nonScritto = false;
    // The folder its box names when that happened after frames went out.
    std::string cartellaNonScritta;
    // The connected ECU's journal as known for the data memory holds: found
    // by its contents once (memory is then the ECU), it stays the ECU's
    // while the program's own writes move what memory and the ECU hold
    // apart (a load writes the ECU before memory reads it back).
    std::string giornaleNoto;
    uint32_t generazioneNota = 0;
    // The journal a write outside any change was entered in, and its number.
    std::string giornaleFuori;
    uint64_t numeroFuori = 0;
    // Writes outside a change that may have gone in since the run that
    // makes them began (`ScrittureFuoriDaCapo`).
    uint32_t fuoriForseEntrate = 0;
    // Kept after a change cut while this run ran whose journal could not
    // take the cut's mark: no restore after the program's end.
    std::vector<std::string> tenutiInQuestaEsecuzione;
    // Whose restore failed at this connect: tried again at the next.
    std::vector<std::string> nonRiportati;
    // Ended, or put back and told, in this run, but not closed on the disk:
    // never put back again, closed at the next chance; with whether it was
    // kept (its frames stand) or undone.
    std::vector<std::pair<std::string, bool>> finitiNonChiusi;
};

StatoRegistri& Stato() {
    static StatoRegistri stato;
    return stato;
}

bool Tra(const std::vector<std::string>& elenco, const std::string& voce) {
    return std::find(elenco.begin(), elenco.end(), voce) != elenco.end();
}

bool FinitoNonChiuso(const std::string& voce) {
    const auto& f = Stato().finitiNonChiusi;
    return std::any_of(f.begin(), f.end(), [&voce](const auto& x) { return x.first == voce; });
}

// The record at `percorso` removed (or already gone), the removal synced.
// False when it is still there.
bool TogliRegistro(const std::string& percorso) {
    if (!ModBlck::RimuoviFile(percorso)) return false;
    ModBlck::SincronizzaCartella(std::filesystem::path(percorso).parent_path().string());
    return true;
}

// `percorso` is the connected ECU's journal for the data memory holds now.
void Conosciuto(const std::string& percorso) {
    Stato().giornaleNoto = percorso;
    Stato().generazioneNota = GenerazioneDati;
}

// The change being made as its journal holds it: its frames, its marks and
// the parts the ECU kept otherwise (nothing before its first entry).
CambioRegistrato CambioSulDisco() {
    const StatoRegistri& s = Stato();
    if (s.numero == 0) return {};
    const std::optional<Giornale> g = LeggiFileGiornale(s.giornale);
    if (!g) return {};
    const auto c = std::find_if(g->cambi.begin(), g->cambi.end(),
                                [&s](const CambioNelGiornale& x) { return x.numero == s.numero && !x.procedura; });
    return c == g->cambi.end() ? CambioRegistrato{} : c->cambio;
}

// The journals of the connected ECU's identification, read: this ECU's
// (the one it is as the program's own writes left it), others readable, and
// those that cannot be read.
struct GiornaliTrovati {
    std::string proprio;
    std::optional<Giornale> giornale;
    std::vector<std::pair<std::string, Giornale>> altri;
    std::vector<std::string> illeggibili;
};
GiornaliTrovati CercaGiornali() {
    GiornaliTrovati t;
    StatoRegistri& s = Stato();
    std::error_code e;
    const bool noto = !s.giornaleNoto.empty() && s.generazioneNota == GenerazioneDati &&
                      std::filesystem::is_regular_file(s.giornaleNoto, e);
    const IdentitaEcu attuale = IdentitaPerGiornale();
    for (const std::string& percorso : GiornaliDellIdentificazione()) {
        auto g = LeggiFileGiornale(percorso);
        if (!g) {
            t.illeggibili.push_back(percorso);
        } else if (!t.giornale &&
                   (noto ? percorso == s.giornaleNoto : CentralinaDelGiornale(IdentitaAttesa(*g), attuale))) {
            t.proprio = percorso;
            t.giornale = std::move(g);
        } else {
            t.altri.emplace_back(percorso, std::move(*g));
        }
    }
    if (t.giornale) Conosciuto(t.proprio);
    return t;
}

// This ECU's earlier-format records, each with the bytes its journal's
// writes took out of it (every entry there came after them).
std::vector<std::pair<std::string, CambioRegistrato>> RegistriVecchi(const std::optional<Giornale>& giornale) {
    std::vector<std::pair<std::string, CambioRegistrato>> vecchi = RegistriDellaCentralina(Contenuti(giornale));
    if (giornale)
        for (auto& [percorso, cambio] : vecchi) TogliScrittiDopo(cambio.trame, *giornale, 0);
    return vecchi;
}

// Whether anything of this ECU waits to be undone besides the journal
// `giornale`'s own changes (this ECU's, when it has one): an earlier-format
// record.
bool RegistroVecchioInAttesa(const std::optional<Giornale>& giornale) { return !RegistriVecchi(giornale).empty(); }

// The journal goes once nothing in it is left to undo and no earlier-format
// record of its ECU waits for what it says was written after it.
void ChiudiSeVuoto(const std::string& percorso) {
    if (percorso.empty()) return;
    const auto g = LeggiFileGiornale(percorso);
    if (!g) return;
    if (std::any_of(g->cambi.begin(), g->cambi.end(), [](const CambioNelGiornale& c) { return Aperto(c); })) return;
    for (const auto& [voce, tenuto] : Stato().finitiNonChiusi)
        if (const auto r = DaRiferimento(voce); r && r->first == percorso) return;
    if (percorso == Stato().giornale && Stato().numero != 0) return;
    if (RegistroVecchioInAttesa(g)) return;
    if (TogliRegistro(percorso) && Stato().giornaleNoto == percorso) Stato().giornaleNoto.clear();
}

// The changes of the journal at `percorso` left to undo whose every own
// byte a standing write after them took: nothing of them is left to put
// back, and each is entered as ended. One with a frame that holds no image
// to judge (a clear, a command, a handshake's part) stays.
void ChiudiCambiCoperti(const std::string& percorso) {
    const auto g = LeggiFileGiornale(percorso);
    if (!g) return;
    std::string righe;
    for (size_t k = 0; k < g->cambi.size(); ++k) {
        const CambioNelGiornale& c = g->cambi[k];
        if (!DaAnnullare(c) || c.numero == Stato().numero || c.cambio.trame.empty()) continue;
        std::vector<ModBlck::TramaDelCambio> trame = c.cambio.trame;
        TogliScrittiDopo(trame, *g, k + 1, true);
        // Covered: it changed bytes, and a later write took every one of them.
        bool tolto = false;
        const bool coperto = std::all_of(trame.begin(), trame.end(), [&tolto](const ModBlck::TramaDelCambio& t) {
            if (!ModBlck::Giudicabile(t)) return false;
            for (size_t i = 0; i < t.prima.size(); ++i) {
                const bool proprio = t.prima[i] != t.dopo[i] ||
                                     std::any_of(t.viste.begin(), t.viste.end(), [&](const std::string& v) {
                                         return i < v.size() && v[i] != t.prima[i];
                                     });
                if (proprio && !ModBlck::Tolto(t, i)) return false;
                tolto = tolto || proprio;
            }
            return true;
        }) && tolto;
        if (coperto) righe += RigaGiornale(VoceAnnullato(c.numero));
    }
    if (!righe.empty() && AccodaGiornale(percorso, righe)) ChiudiSeVuoto(percorso);
}

// The journal at `percorso` checkpointed once it holds enough more than an
// undo needs (`DaCompattare`): only between changes and procedure writes,
// whose entries the writer keeps in memory as it appends them. What this
// ECU's waiting earlier-format records leave out stays as it was.
void CompattaSeServe(const std::string& percorso) {
    const StatoRegistri& s = Stato();
    if (percorso.empty() || s.numero != 0 || s.numeroFuori != 0 || !DaCompattare(percorso)) return;
    const auto g = LeggiFileGiornale(percorso);
    if (!g) return;
    std::vector<std::vector<ModBlck::TramaDelCambio>> vecchi;
    for (auto& [voce, cambio] : RegistriDellaCentralina(Contenuti(g))) vecchi.push_back(std::move(cambio.trame));
    CompattaGiornale(percorso, *g, vecchi);
}

// Change `riferimento` of its journal ended: kept (its frames stand) or
// undone. False when the entry cannot be written.
bool ChiudiNelGiornale(const std::string& riferimento, bool tenuto) {
    const auto r = DaRiferimento(riferimento);
    if (!r) return false;
    if (!AccodaGiornale(r->first, RigaGiornale(tenuto ? VoceFinito(r->second) : VoceAnnullato(r->second))))
        return false;
    std::erase_if(Stato().finitiNonChiusi, [&riferimento](const auto& x) { return x.first == riferimento; });
    ChiudiSeVuoto(r->first);
    return true;
}

// The record or journal change `voce` ended in this run, and is not closed
// on the disk: never put back again in this run, and the folder is named.
void NonChiuso(const std::string& voce, bool tenuto) {
    if (!FinitoNonChiuso(voce)) Stato().finitiNonChiusi.emplace_back(voce, tenuto);
    const auto r = DaRiferimento(voce);
    const std::string cartella = std::filesystem::path(r ? r->first : voce).parent_path().string();
    MostraVoceEDettagli(VoceRegistroNonRimosso, QString::fromLocal8Bit(cartella.c_str()));
}

// The frames of `cambio` with those a writer announced and has not sent yet.
std::vector<ModBlck::TramaDelCambio> ConAnnunciate(std::vector<ModBlck::TramaDelCambio> trame,
                                                   const std::vector<ModBlck::TramaDelCambio>& annunciate) {
    for (const ModBlck::TramaDelCambio& a : annunciate)
        if (std::none_of(trame.begin(), trame.end(), [&a](const ModBlck::TramaDelCambio& t) { return t.StessaParte(a); }))
            trame.push_back(a);
    return trame;
}

// Whether the journal describes frame `a` as `b` (what replies showed aside).
bool StessaDescrizione(const ModBlck::TramaDelCambio& a, const ModBlck::TramaDelCambio& b) {
    return ModBlck::TestoDellaTrama(a) == ModBlck::TestoDellaTrama(b);
}

class Registratore final : public ModBlck::OsservatoreCambio {
public:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& cambio, const ModBlck::TramaDelCambio& trama) override {
        // A journal that could not be written was named once for the change.
        StatoRegistri& s = Stato();
        if (s.nonScritto) return false;
        std::vector<ModBlck::TramaDelCambio> trame = cambio.Trame();
        trame.push_back(trama);
        // Nothing of the change has gone out yet: the box says so now. Once
        // frames have, they are put back first and the change's one box
        // names the folder, with what the ECU then holds.
        const bool primaTrama = cambio.Trame().empty();
        std::string cartella;
        s.nonScritto = !Scrivi(cambio, ConAnnunciate(std::move(trame), cambio.Annunciate()), false, false,
                               primaTrama ? nullptr : &cartella);
        if (s.nonScritto && !primaTrama) s.cartellaNonScritta = cartella;
        return !s.nonScritto;
    }
    bool TrameFinite(const ModBlck::CambioInTrame& cambio) override {
        // The commit: the frames sent are the whole change. Not written, the
        // journal as it stands undoes the change at the next start: the
        // change is undone now, its box naming the folder.
        StatoRegistri& s = Stato();
        if (s.nonScritto) return false;
        if (s.numero == 0) return true;
        if (!NonScritto(Scrivi(cambio, cambio.Trame(), true, false, &s.cartellaNonScritta))) return false;
        // What it wrote is the technician's now: no earlier-format record
        // of this ECU puts it back, and an older change of the journal left
        // with nothing of its own that no later write took has ended.
        TogliDaiRegistriPiuVecchi(cambio.Trame(), UINT64_MAX, {});
        ChiudiCambiCoperti(s.giornale);
        return true;
    }
    void Credute(const ModBlck::CambioInTrame& cambio) override {
        // What a check believes the ECU holds, as the frame's after-image.
        // Not entered, the change's next entry (a frame, the commit) enters
        // it with what differs from the journal, or cannot be written.
        StatoRegistri& s = Stato();
        if (s.numero == 0 || s.nonScritto) return;
        std::string taciuta;
        Scrivi(cambio, ConAnnunciate(cambio.Trame(), cambio.Annunciate()), cambio.Confermato(), false, &taciuta);
    }
    bool Vista(const ModBlck::CambioInTrame&, size_t k, const std::string& valori) override {
        // Entered before the second reply is asked for: not entered, the
        // change stops there and is undone, its box naming the folder.
        StatoRegistri& s = Stato();
        if (s.nonScritto) return false;
        if (s.numero == 0 || k >= CambioSulDisco().trame.size()) return true;
        if (AccodaGiornale(s.giornale, RigaGiornale(VoceVista(s.numero, k, valori)))) return true;
        s.cartellaNonScritta = std::filesystem::path(s.giornale).parent_path().string();
        return NonScritto(false);
    }
    std::optional<std::vector<ModBlck::TramaDelCambio>> DaRiportare(const ModBlck::CambioInTrame& cambio) override {
        // The change's frames as its journal holds them, those sent only
        // (the journal may hold a frame refused, or announced and not sent),
        // each without the bytes a standing write entered after it took.
        // A journal that does not hold them as sent leaves memory's.
        StatoRegistri& s = Stato();
        if (s.numero == 0) return std::nullopt;
        const std::optional<Giornale> g = LeggiFileGiornale(s.giornale);
        if (!g) return std::nullopt;
        const auto c = std::find_if(g->cambi.begin(), g->cambi.end(),
                                    [&s](const CambioNelGiornale& x) { return x.numero == s.numero && !x.procedura; });
        const std::vector<ModBlck::TramaDelCambio>& inviate = cambio.Trame();
        if (c == g->cambi.end() || c->cambio.trame.size() < inviate.size()) return std::nullopt;
        std::vector<ModBlck::TramaDelCambio> trame(c->cambio.trame.begin(),
                                                   c->cambio.trame.begin() + static_cast<std::ptrdiff_t>(inviate.size()));
        for (size_t k = 0; k < trame.size(); ++k) {
            ModBlck::TramaDelCambio& t = trame[k];
            const ModBlck::TramaDelCambio& m = inviate[k];
            if (!t.StessaParte(m) || t.genere != m.genere || t.prima != m.prima) return std::nullopt;
            // What a check believed, or a reply showed, that the journal
            // could not take is the change's too.
            if (t.dopo != m.dopo && !m.dopo.empty() && std::find(t.viste.begin(), t.viste.end(), m.dopo) == t.viste.end())
                t.viste.push_back(m.dopo);
            for (const std::string& v : m.viste)
                if (v != t.dopo && std::find(t.viste.begin(), t.viste.end(), v) == t.viste.end()) t.viste.push_back(v);
        }
        TogliScrittiDopo(trame, *g, static_cast<size_t>(c - g->cambi.begin()) + 1);
        return trame;
    }
    void Tagliato(const ModBlck::CambioInTrame& cambio) override {
        if (Stato().numero != 0) ScriviTagliato(cambio);
    }
    void CambioFinito(const ModBlck::CambioInTrame& cambio) override {
        StatoRegistri& s = Stato();
        const std::string giornale = s.giornale;
        s.nonScritto = false;
        s.cartellaNonScritta.clear();
        if (s.numero != 0) {
            const std::string voce = RiferimentoCambio(s.giornale, s.numero);
            if (!RegistroTenuto(cambio)) {
                s.numero = 0;
                // Kept whole, or left mixed by a part no try can put back:
                // its frames stand. So does a lone frame left unanswered and
                // not read back as before: the ECU may hold it, and it is
                // the whole change. Otherwise nothing of it is in the ECU.
                const std::vector<ModBlck::TramaDelCambio>& inviate = cambio.Trame();
                const bool forseEntrata =
                    cambio.Esito() == ModBlck::EsitoCambio::NonScritto &&
                    std::any_of(inviate.begin(), inviate.end(),
                                [](const ModBlck::TramaDelCambio& t) { return !ModBlck::SenzaImmagine(t); });
                const bool tenuto = cambio.Confermato() || cambio.Esito() == ModBlck::EsitoCambio::Scritto ||
                                    cambio.Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto ||
                                    cambio.Esito() == ModBlck::EsitoCambio::Misto || forseEntrata;
                if (!ChiudiNelGiornale(voce, tenuto)) NonChiuso(voce, tenuto);
            } else {
                // The journal tells the cut once it holds its mark; a mark
                // it could not take, this run knows.
                if (!ScriviTagliato(cambio)) s.tenutiInQuestaEsecuzione.push_back(voce);
                s.numero = 0;
            }
        }
        s.numero = 0;
        s.giornale.clear();
        CompattaSeServe(giornale);
    }
    bool PrimaDellaTramaFuori(const ModBlck::TramaDelCambio& parte) override {
        // Entered only where something of this ECU waits to be undone: a
        // later undo must not write over it.
        StatoRegistri& s = Stato();
        s.giornaleFuori.clear();
        s.numeroFuori = 0;
        if (StatoConnessione != STATO_ESECUZIONE && StatoConnessione != STATO_CONNESSO &&
            StatoConnessione != STATO_TARATURA && StatoConnessione != STATO_FIRMWARE)
            return true;
        GiornaliTrovati t = CercaGiornali();
        const bool inAttesa =
            (t.giornale && std::any_of(t.giornale->cambi.begin(), t.giornale->cambi.end(),
                                       [](const CambioNelGiornale& c) { return DaAnnullare(c); })) ||
            (s.numero != 0) || RegistroVecchioInAttesa(t.giornale);
        if (!inAttesa) return true;
        std::optional<IdentitaEcu> nuova;
        std::string percorso = t.proprio;
        uint64_t numero = 1;
        if (t.giornale) {
            numero = t.giornale->cambi.empty() ? 1 : t.giornale->cambi.back().numero + 1;
        } else {
            nuova = IdentitaPerGiornale();
            percorso = PercorsoNuovoGiornale(*nuova);
        }
        const std::string voce = VoceProcedura(numero, parte, ModBlck::ScrittureDellaProcedura::Attive());
        if (!AccodaGiornale(percorso, RigaGiornale(voce), nuova ? &*nuova : nullptr)) {
            if (s.fuoriForseEntrate == 0) AvvisaCartellaNonScrivibile(percorso);
            else AvvisaScritturaFermata(percorso);
            return false;
        }
        if (nuova) Conosciuto(percorso);
        s.giornaleFuori = percorso;
        s.numeroFuori = numero;
        return true;
    }
    void TramaFuoriScritta(ModPipe::EsitoTransazione esito) override {
        // Known gone in, or known not: the ECU it expects, and what ends an
        // older change, follow.
        StatoRegistri& s = Stato();
        if (!ModPipe::EsitoSenzaEffetto(esito)) ++s.fuoriForseEntrate;
        if (s.numeroFuori != 0 && ModPipe::EsitoSenzaEffetto(esito))
            AccodaGiornale(s.giornaleFuori, RigaGiornale(VoceAnnullato(s.numeroFuori)));
        else if (s.numeroFuori != 0 && esito == ModPipe::EsitoTransazione::Fatta)
            AccodaGiornale(s.giornaleFuori, RigaGiornale(VoceEntrata(s.numeroFuori)));
        const std::string giornale = std::exchange(s.giornaleFuori, {});
        s.numeroFuori = 0;
        CompattaSeServe(giornale);
    }

private:
    // An entry of the change not written (`scritta` false): nothing more of
    // it is entered, and its box names the folder.
    static bool NonScritto(bool scritta) {
        if (!scritta) Stato().nonScritto = true;
        return scritta;
    }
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
    // The journal brought to the change as `trame` (committed, cut): the
    // entries that say what differs from what it holds, appended in one
    // synced write. The change's first entry finds this ECU's journal, or
    // begins one.
    static bool Scrivi(const ModBlck::CambioInTrame& cambio, std::vector<ModBlck::TramaDelCambio> trame,
                       bool confermato, bool tagliato, std::string* cartella) {
        StatoRegistri& s = Stato();
        const CambioRegistrato suDisco = CambioSulDisco();
        CambioRegistrato r{cambio.Codice(), std::move(trame)};
        r.confermato = confermato || suDisco.confermato;
        r.tagliato = tagliato || suDisco.tagliato;
        r.nonTenute = NonTenute(cambio, r.trame);
        std::string righe;
        std::optional<IdentitaEcu> nuova;
        std::string giornale = s.giornale;
        uint64_t numero = s.numero;
        if (numero == 0) {
            GiornaliTrovati t = CercaGiornali();
            if (t.giornale) {
                giornale = t.proprio;
                numero = t.giornale->cambi.empty() ? 1 : t.giornale->cambi.back().numero + 1;
            } else {
                nuova = IdentitaPerGiornale();
                giornale = PercorsoNuovoGiornale(*nuova);
                numero = 1;
            }
            righe += RigaGiornale(VoceInizio(numero, r.codice));
        }
        r.ordine = numero;
        const std::vector<ModBlck::TramaDelCambio>& prima = suDisco.trame;
        for (size_t k = 0; k < r.trame.size(); ++k)
            if (k >= prima.size() || !StessaDescrizione(prima[k], r.trame[k]))
                righe += RigaGiornale(VoceTrama(numero, k, r.trame[k]));
        if (r.trame.size() < prima.size()) righe += RigaGiornale(VoceInviate(numero, r.trame.size()));
        if (r.nonTenute != suDisco.nonTenute) righe += RigaGiornale(VoceNonTenute(numero, r.nonTenute));
        if (r.tagliato && !suDisco.tagliato) righe += RigaGiornale(VoceTagliato(numero));
        if (r.confermato && !suDisco.confermato) righe += RigaGiornale(VoceConfermato(numero));
        if (!righe.empty() && !AccodaGiornale(giornale, righe, nuova ? &*nuova : nullptr)) {
            if (cartella) *cartella = std::filesystem::path(giornale).parent_path().string();
            else AvvisaCartellaNonScrivibile(giornale);
            return false;
        }
        if (nuova) Conosciuto(giornale);
        s.giornale = giornale;
        s.numero = numero;
        return true;
    }
    // Kept for a later try, marked cut at once, before the change's box,
    // with the frames that went out: a cut this run kept is told as such
    // whatever ends the program after. Were the mark not written, the
    // journal as it stands still undoes the change. False then.
    static bool ScriviTagliato(const ModBlck::CambioInTrame& cambio) {
        std::string taciuta;
        return Scrivi(cambio, cambio.Trame(), false, true, &taciuta);
    }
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

std::string ElencoCambiateDopo(const std::vector<ModBlck::TramaDelCambio>& parti, int16_t testa) {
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
    return elenco.empty() ? elenco : TestoVoce(testa) + elenco;
}

ModBlck::OsservatoreCambio& RegistroDelCambio() {
    static Registratore registratore;
    return registratore;
}

bool RegistroTenuto(const ModBlck::CambioInTrame& cambio) { return cambio.DaRitentare(); }

void ScrittureFuoriDaCapo() { Stato().fuoriForseEntrate = 0; }

std::string RegistroNonScrittoIn() { return Stato().cartellaNonScritta; }

bool RegistroCambioInAttesa() {
    if (RegistroCambioInCorso()) return false;
    // Another ECU's record waits for it and holds back nothing here.
    const RegistroCambioTrovato::Stato s = TrovaRegistroCambio().stato;
    return s == RegistroCambioTrovato::Stato::Presente || s == RegistroCambioTrovato::Stato::Illeggibile;
}

void RipristinoNonRiuscito(const std::string& percorso) {
    auto& fallite = Stato().nonRiportati;
    if (!Tra(fallite, percorso)) fallite.push_back(percorso);
}

void RipristiniDelCollegamento() { Stato().nonRiportati.clear(); }

bool RegistroGiaFinito(const std::string& percorso, bool rimuovi) {
    auto& finiti = Stato().finitiNonChiusi;
    const auto f = std::find_if(finiti.begin(), finiti.end(), [&](const auto& x) { return x.first == percorso; });
    if (f == finiti.end()) return false;
    if (!rimuovi) return true;
    if (DaRiferimento(percorso)) return !ChiudiNelGiornale(percorso, f->second);
    if (!TogliRegistro(percorso)) return true;
    finiti.erase(f);
    return false;
}

bool RegistroCambioInCorso() { return Stato().numero != 0; }

std::string GiornaleDellaCentralina() {
    const GiornaliTrovati g = CercaGiornali();
    return g.giornale ? g.proprio : PercorsoNuovoGiornale(IdentitaPerGiornale());
}

void GiornaliDopoAggiornamento(const std::string& idPrima) {
    const IdentitaEcu attuale = IdentitaPerGiornale();
    const std::string ora = attuale.Parti.at("ID");
    if (idPrima.empty() || idPrima == "?" || ora == "?" || ora == idPrima) return;
    IdentitaEcu comePrima = attuale;
    comePrima.Parti["ID"] = idPrima;
    StatoRegistri& s = Stato();
    // A path, or a change's reference in it, renamed where this run holds it.
    const auto rinomina = [](std::string& voce, const std::string& da, const std::string& a) {
        if (voce == da) voce = a;
        else if (voce.size() > da.size() && voce.compare(0, da.size(), da) == 0 && voce[da.size()] == '#')
            voce = a + voce.substr(da.size());
    };
    for (const std::string& percorso : GiornaliDellIdentificazione(comePrima)) {
        const auto testo = ModBlck::LeggiFileIntero(percorso, DimensioneMassimaGiornale, false);
        const auto g = testo ? LeggiGiornale(*testo) : std::nullopt;
        if (!g || !CentralinaDelGiornale(IdentitaAttesa(*g), comePrima)) continue;
        const auto nuovo = RichiavaGiornale(percorso, *testo, *g, ora);
        if (!nuovo) continue;
        for (std::string* v : {&s.giornale, &s.giornaleNoto, &s.giornaleFuori}) rinomina(*v, percorso, *nuovo);
        for (auto* elenco : {&s.tenutiInQuestaEsecuzione, &s.nonRiportati})
            for (std::string& v : *elenco) rinomina(v, percorso, *nuovo);
        for (auto& [v, tenuto] : s.finitiNonChiusi) rinomina(v, percorso, *nuovo);
    }
}

void DimenticaRegistri() {
    StatoRegistri& s = Stato();
    s.tenutiInQuestaEsecuzione.clear();
    s.nonRiportati.clear();
    s.finitiNonChiusi.clear();
    s.giornaleNoto.clear();
    DimenticaGiornaliNoti();
}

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

bool TenutoInQuestaEsecuzione(const std::string& percorso) { return Tra(Stato().tenutiInQuestaEsecuzione, percorso); }

bool RimuoviRegistroCambio(const std::string& percorso, bool tenuto) {
    StatoRegistri& s = Stato();
    std::erase(s.tenutiInQuestaEsecuzione, percorso);
    std::erase(s.nonRiportati, percorso);
    if (DaRiferimento(percorso)) {
        if (ChiudiNelGiornale(percorso, tenuto)) return true;
    } else if (TogliRegistro(percorso)) {
        std::erase_if(s.finitiNonChiusi, [&](const auto& x) { return x.first == percorso; });
        // The journal kept only for what it wrote after this record may go too.
        if (const GiornaliTrovati g = CercaGiornali(); g.giornale) ChiudiSeVuoto(g.proprio);
        return true;
    }
    // Left as it is, it would put back at the next connect, as a change the
    // program's end cut, what has ended: it is never put back again in this
    // run, closed at the next chance, and the folder is named now.
    NonChiuso(percorso, tenuto);
    return false;
}

void TogliDaiRegistriPiuVecchi(const std::vector<ModBlck::TramaDelCambio>& scritte, uint64_t ordine,
                               const std::string& proprio) {
    for (auto& [percorso, cambio] : RegistriDellaCentralina(Contenuti(CercaGiornali().giornale))) {
        if (percorso == proprio || cambio.ordine >= ordine || RegistroGiaFinito(percorso)) continue;
        const std::vector<ModBlck::TramaDelCambio> prima = cambio.trame;
        if (!ModBlck::TogliScritti(cambio.trame, scritte)) continue;
        // A frame left with nothing of its own goes: the marks of the frames
        // the ECU kept otherwise follow the frames they name.
        std::vector<size_t> nuovi;
        for (const size_t k : cambio.nonTenute) {
            size_t j = 0, i = 0;
            for (; i < prima.size() && j < cambio.trame.size(); ++i) {
                const bool resta = cambio.trame[j].StessaParte(prima[i]) && cambio.trame[j].prima == prima[i].prima &&
                                   cambio.trame[j].dopo == prima[i].dopo;
                if (i == k) {
                    if (resta) nuovi.push_back(j);
                    break;
                }
                if (resta) ++j;
            }
        }
        cambio.nonTenute = std::move(nuovi);
        // Nothing of its change left to put back: it goes, unsaid (named
        // only when it cannot be removed).
        if (cambio.trame.empty()) RimuoviRegistroCambio(percorso);
        else RiscriviRegistroCambio(percorso, cambio);
    }
}

bool RiscriviRegistroCambio(const std::string& percorso, const CambioRegistrato& cambio) {
    if (const auto r = DaRiferimento(percorso)) {
        // Frames after those known sent never went out: the journal says so,
        // and nothing it said before is written over.
        return AccodaGiornale(r->first, RigaGiornale(VoceInviate(r->second, cambio.trame.size())) +
                                            RigaGiornale(VoceNonTenute(r->second, cambio.nonTenute)));
    }
    const auto r = LeggiFileRegistro(percorso, false);
    return r && ScriviRegistro(percorso, r->Identita, RigheCambio(cambio));
}

RegistroCambioTrovato TrovaRegistroCambio() {
    RegistroCambioTrovato t;
    StatoRegistri& s = Stato();
    // Whether a record or journal change is still to be put back at this
    // connect: not one whose restore failed at it; not one that ended in
    // this run, which is closed now if it can be.
    const auto daRiportare = [&s](const std::string& voce) {
        if (Tra(s.nonRiportati, voce)) return false;
        return !RegistroGiaFinito(voce) || (RegistroGiaFinito(voce, true), false);
    };
    GiornaliTrovati giornali = CercaGiornali();
    // A change whose every own byte a later write took (a load over it, a
    // committed change) has nothing left to put back: it has ended, unsaid.
    if (giornali.giornale && s.numero == 0) {
        const size_t voci = giornali.giornale->lunghezzaValida;
        ChiudiCambiCoperti(giornali.proprio);
        if (const auto g = LeggiFileGiornale(giornali.proprio); g && g->lunghezzaValida != voci) giornali.giornale = g;
        else if (!g) giornali = CercaGiornali();
    }
    // A journal of this identification that cannot be read: set aside and
    // named, never appended to.
    for (const std::string& p : giornali.illeggibili)
        if (!Tra(s.nonRiportati, p)) {
            t.percorso = p;
            t.stato = RegistroCambioTrovato::Stato::Illeggibile;
            return t;
        }
    const ContenutiDellaCentralina identita = Contenuti(giornali.giornale);
    const std::string principale = PercorsoRegistro(PercorsoCambioInCorso, IdentitaCorrente(false));
    // An earlier-format record under this ECU's name that names another
    // identification is no record of this one's: set aside and named like
    // one that cannot be read; so is the one beside that the record of
    // another ECU of this identification would be named by.
    const RegistroCambioTrovato::Stato stato = StatoRegistro(principale, identita);
    const std::string gemella = PercorsoGemella(principale, identita.memoria);
    for (const auto& [p, st] : {std::pair{principale, stato}, std::pair{gemella, StatoRegistro(gemella, identita)}})
        if (st == RegistroCambioTrovato::Stato::Illeggibile && daRiportare(p)) {
            t.percorso = p;
            t.stato = RegistroCambioTrovato::Stato::Illeggibile;
            return t;
        }
    // Everything of this ECU left to undo, oldest first: the earlier-format
    // records, then the journal's changes in the order they went out, each
    // without the bytes a standing write after it took.
    std::vector<std::pair<std::string, CambioRegistrato>> tutti = RegistriVecchi(giornali.giornale);
    std::sort(tutti.begin(), tutti.end(),
              [](const auto& a, const auto& b) { return std::tie(a.second.ordine, a.first) < std::tie(b.second.ordine, b.first); });
    if (giornali.giornale) {
        const Giornale& g = *giornali.giornale;
        for (size_t k = 0; k < g.cambi.size(); ++k) {
            const CambioNelGiornale& c = g.cambi[k];
            if (!Aperto(c) || (s.numero == c.numero && s.giornale == giornali.proprio)) continue;
            CambioRegistrato cambio = c.cambio;
            TogliScrittiDopo(cambio.trame, g, k + 1);
            tutti.emplace_back(RiferimentoCambio(giornali.proprio, c.numero), std::move(cambio));
        }
    }
    // The newest still to be put back at this connect. It waits behind a
    // newer one whose restore failed at this connect and that writes a byte
    // of its own: undone strictly newest first.
    for (size_t i = tutti.size(); i-- > 0;) {
        if (!daRiportare(tutti[i].first)) continue;
        t.percorso = tutti[i].first;
        t.stato = RegistroCambioTrovato::Stato::Presente;
        t.cambio = tutti[i].second;
        for (size_t j = i + 1; j < tutti.size(); ++j)
            if (Tra(s.nonRiportati, tutti[j].first) && ModBlck::ByteInComune(t.cambio.trame, tutti[j].second.trame))
                t.dietroAUnPiuNuovo = true;
        return t;
    }
    t.percorso = principale;
    if (stato == RegistroCambioTrovato::Stato::AltraGemella) t.stato = stato;
    // A journal of another ECU of this identification and ECU record, told
    // apart by its contents, with a change left to undo: it waits for it.
    const IdentitaEcu attuale = IdentitaPerGiornale();
    for (const auto& [p, g] : giornali.altri) {
        if (CentralinaDelGiornale(SenzaContenutiDelGiornale(IdentitaAttesa(g)), attuale) &&
            std::any_of(g.cambi.begin(), g.cambi.end(), [](const CambioNelGiornale& c) { return Aperto(c); })) {
            t.percorso = p;
            t.stato = RegistroCambioTrovato::Stato::AltraGemella;
        }
    }
    return t;
}

} // namespace ModMain
