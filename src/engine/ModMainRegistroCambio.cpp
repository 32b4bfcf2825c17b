#include "engine/ModMainRegistroCambio.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "core/ModBlckFile.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroVecchio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "link/ModMappeDati.h"

namespace ModMain {

namespace {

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
// never while one is being entered. Each entry reads the journal whole, so
// this keeps an entry's cost bounded whatever came before. What this ECU's
// waiting earlier-format records leave out stays as it was.
void CompattaSeServe(const std::string& percorso) {
    const StatoRegistri& s = Stato();
    if (percorso.empty() || s.numero != 0 || s.numeroFuori != 0 || !DaCompattare(percorso)) return;
    const auto g = LeggiFileGiornale(percorso);
    if (!g) return;
    std::vector<std::vector<ModBlck::TramaDelCambio>> vecchi;
    for (auto& [voce, cambio] : RegistriDellaCentralina(ContenutiPerRegistri(g)))
        vecchi.push_back(std::move(cambio.trame));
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

bool GiornaliDopoAggiornamento(const std::string& idPrima) {
    const IdentitaEcu attuale = IdentitaPerGiornale();
    const std::string ora = attuale.Parti.at("ID");
    if (idPrima.empty() || idPrima == "?" || ora == "?" || ora == idPrima) return true;
    bool tutti = true;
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
        if (!nuovo) {
            // Left under the identification before the update, no connect
            // would find it: named, and tried again at the next connect.
            if (tutti) {
                const std::string cartella = std::filesystem::path(percorso).parent_path().string();
                MostraVoceEDettagli(VoceGiornaleNonSpostato, QString::fromLocal8Bit(cartella.c_str()));
            }
            tutti = false;
            continue;
        }
        for (std::string* v : {&s.giornale, &s.giornaleNoto, &s.giornaleFuori}) rinomina(*v, percorso, *nuovo);
        for (auto* elenco : {&s.tenutiInQuestaEsecuzione, &s.nonRiportati})
            for (std::string& v : *elenco) rinomina(v, percorso, *nuovo);
        for (auto& [v, tenuto] : s.finitiNonChiusi) rinomina(v, percorso, *nuovo);
    }
    return tutti;
}

void DimenticaRegistri() {
    StatoRegistri& s = Stato();
    s.tenutiInQuestaEsecuzione.clear();
    s.nonRiportati.clear();
    s.finitiNonChiusi.clear();
    s.giornaleNoto.clear();
    DimenticaGiornaliNoti();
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
    for (auto& [percorso, cambio] : RegistriDellaCentralina(ContenutiPerRegistri(CercaGiornali().giornale))) {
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
    const ContenutiDellaCentralina identita = ContenutiPerRegistri(giornali.giornale);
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
