#include "link/ModBlckMappe.h"

#include <algorithm>
#include <vector>

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

using Esito = EsitoTransazione;

struct Pezzo {
    int offset;
    int quanti;
};
constexpr Pezzo Pezzi[5] = {{0, 110}, {110, 110}, {220, 110}, {330, 110}, {440, 112}};

std::string TestaPezzo(const Pezzo& p) {
    std::string d;
    d += static_cast<char>(p.offset & 0xFF);
    d += static_cast<char>((p.offset >> 8) & 0xFF);
    d += static_cast<char>(p.quanti);
    return d;
}

// Map page k's write and read commands.
constexpr uint8_t ScrittureMappa[3] = {CMD_WRITE_MAP, CMD_WRITE_ADAT, CMD_WRITE_MAPE};
constexpr ComandoDiLettura LettureMappa[3] = {CMD_READ_MAP, CMD_READ_ADAT, CMD_READ_MAPE};

std::string PezzoDi(const std::string& immagine, const Pezzo& p) {
    return immagine.substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti));
}

// Reads one chunk and appends its bytes to `immagine`.
Esito LeggiPezzo(ComandoDiLettura comando, const Pezzo& p, std::string& immagine) {
    if (const Esito r = InviaComandoEcu(comando, TestaPezzo(p)); r != Esito::Fatta) return r;
    std::string dati;
    if (const Esito r = DatiRisposta(static_cast<size_t>(p.quanti), dati); r != Esito::Fatta) return r;
    immagine += dati;
    return Esito::Fatta;
}

std::string TestoTabella(const TabellaSoglie& t) { return std::string(t.begin(), t.end()); }

void TabellaDaTesto(const std::string& s, TabellaSoglie& t) {
    for (size_t k = 0; k < t.size(); ++k) t[k] = static_cast<uint8_t>(s[k]);
}

// What the ECU holds of the threshold table: its last read (a write's
// read-back included). A change cut part way writes the table back from it.
std::string SoglieEcu;

// The table's read, taken nowhere: a check read's reply is compared first.
Esito LeggiSoglieGrezze(std::string& dati) {
    if (const Esito r = InviaComandoEcu(CMD_READ_SOGLIE); r != Esito::Fatta) return r;
    return DatiRisposta(16, dati);
}

Esito LeggiSoglie(std::string& dati) {
    const Esito r = LeggiSoglieGrezze(dati);
    if (r == Esito::Fatta) SoglieEcu = dati;
    return r;
}

// The threshold table as a part of the change being made: its frame
// overwrites the table as last read.
TramaDelCambio ParteSoglie() {
    return {GenereParte::Soglie, 0, 0, SoglieEcu.size() == 16 ? SoglieEcu : std::string()};
}

Esito LeggiPagina(ComandoDiLettura comando, PaginaMappa& pagina, TabellaSoglie* tabella, bool* paginaLetta = nullptr) {
    if (paginaLetta) *paginaLetta = false;
    ModoLineaDue modo;
    Esito r = modo.Impostato();
    if (r != Esito::Fatta) return r;
    std::string immagine;
    for (const Pezzo& p : Pezzi)
        if ((r = LeggiPezzo(comando, p, immagine)) != Esito::Fatta) return r;
    if (paginaLetta) {
        MappaDaImmagine(immagine, pagina);
        *paginaLetta = true;
    }
    std::string soglie;
    if (tabella && (r = LeggiSoglie(soglie)) != Esito::Fatta) return r;
    if ((r = modo.Fine(Esito::Fatta)) != Esito::Fatta) return r;
    MappaDaImmagine(immagine, pagina);
    if (tabella) TabellaDaTesto(soglie, *tabella);
    return Esito::Fatta;
}

EsitoPasso ScriviPagina(int k, PaginaMappa& pagina, const PaginaMappa& precedente, TabellaSoglie* tabella,
                  const TabellaSoglie* tabellaPrecedente, bool forza) {
    const std::string nuova = ImmagineMappa(pagina);
    const std::string vecchia = ImmagineMappa(precedente);
    std::string tabNuova, tabVecchia;
    if (tabella) {
        tabNuova = TestoTabella(*tabella);
        tabVecchia = TestoTabella(*tabellaPrecedente);
    }
    const ComandoDiLettura comandoLettura = LettureMappa[k];

    ModoLineaDue modo;
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return EsitoPasso::Di(r);

    // Each chunk and the table are frames of the change being made: a
    // chunk's frame overwrote the same chunk of what the ECU holds of the page.
    const std::string ecu = ImmagineMappa(ModMain::PaginaEcuK(k));
    TramaDelCambio parti[5];
    bool daScrivere[5] = {};
    for (size_t i = 0; i < 5; ++i) daScrivere[i] = forza || PezzoDi(nuova, Pezzi[i]) != PezzoDi(vecchia, Pezzi[i]);
    const bool tabellaDaScrivere = tabella && (forza || tabNuova != tabVecchia);
    // More frames of this page to follow a chunk: an unanswered chunk is
    // written back even as the change's first, so that none stays in the ECU
    // without the rest.
    bool seguono[5] = {};
    for (size_t i = 0; i < 5; ++i)
        seguono[i] = std::find(daScrivere + i + 1, daScrivere + 5, true) != daScrivere + 5 || tabellaDaScrivere;
    const TramaDelCambio parteSoglie = ParteSoglie();
    // Every frame of the page told to the change before the first goes out,
    // as each will be written: one record write guards them all.
    std::vector<TramaDelCambio> annunciate;
    for (size_t i = 0; i < 5; ++i) {
        if (!daScrivere[i]) continue;
        parti[i] = {GenereParte::PezzoMappa, static_cast<uint16_t>(k), static_cast<uint16_t>(i), PezzoDi(ecu, Pezzi[i])};
        annunciate.push_back(parti[i]);
        annunciate.back().dopo = PezzoDi(nuova, Pezzi[i]);
        annunciate.back().segue = seguono[i];
    }
    if (tabellaDaScrivere) {
        annunciate.push_back(parteSoglie);
        annunciate.back().dopo = tabNuova;
    }
    const TrameAnnunciate trameDellaPagina(std::move(annunciate));
    // Each frame's read that checks it right after it, before the next goes
    // out, one rule for each chunk and the table (`VerificaScrittura`): what
    // the ECU answers twice alike is what it holds, told to the change at once
    // (`CambioCreduto`), so that a cut before the next frame finds it in the
    // record; the page, memory's copy of the ECU and the table take it. One
    // not checked leaves the change as the ECU took it: it and the parts after
    // it (not read) hold what was written.
    std::string letti[5];
    bool riletta = true;
    for (size_t i = 0; i < 5; ++i) {
        if (!daScrivere[i]) continue;
        const std::string scritti = PezzoDi(nuova, Pezzi[i]);
        if (const Esito r = ScriviTramaDelCambio(parti[i], scritti, seguono[i]); r != Esito::Fatta)
            return EsitoPasso::Di(r);
        letti[i] = scritti;
        if (!riletta) continue;
        const Verifica v = VerificaParte([&](std::string& pezzo) { return LeggiPezzo(comandoLettura, Pezzi[i], pezzo); },
                                         parti[i], scritti);
        riletta = v.riscontro != Riscontro::NonRiletto;
        if (riletta) letti[i] = v.letti;
    }
    std::string soglie = tabNuova;
    if (tabellaDaScrivere) {
        if (const Esito r = ScriviTramaDelCambio(parteSoglie, tabNuova, false); r != Esito::Fatta)
            return EsitoPasso::Di(r);
        if (riletta) {
            const Verifica v = VerificaParte(LeggiSoglieGrezze, parteSoglie, tabNuova);
            if (v.riscontro != Riscontro::NonRiletto) soglie = v.letti;
        }
    }
    std::string immagine;
    for (size_t i = 0; i < 5; ++i) immagine += daScrivere[i] ? letti[i] : PezzoDi(vecchia, Pezzi[i]);
    if (immagine != nuova) MappaDaImmagine(immagine, pagina);
    if (tabellaDaScrivere) {
        TabellaDaTesto(soglie, *tabella);
        SoglieEcu = soglie;
    }
    return EsitoPasso::Di(modo.Fine(Esito::Fatta));
}

// A write of page k that was read back: what it gave is what the ECU holds.
EsitoPasso Confermata(int k, const PaginaMappa& pagina, EsitoPasso scritta) {
    if (scritta) ModMain::PaginaEcuK(k) = pagina;
    return scritta;
}

} // namespace

std::string ImmagineMappa(const PaginaMappa& pagina) {
    std::string s(CellePaginaMappa, '\0');
    for (int n = 0; n < CellePaginaMappa; ++n) s[static_cast<size_t>(n)] = static_cast<char>(CellaMappa(pagina, n));
    return s;
}

void MappaDaImmagine(const std::string& immagine, PaginaMappa& pagina) {
    for (int n = 0; n < CellePaginaMappa && static_cast<size_t>(n) < immagine.size(); ++n)
        CellaMappa(pagina, n) = static_cast<uint8_t>(immagine[static_cast<size_t>(n)]);
}

Esito LeggiMappaEcu(PaginaMappa& pagina, TabellaSoglie& tabella, bool* paginaLetta) {
    return LeggiPagina(CMD_READ_MAP, pagina, &tabella, paginaLetta);
}
Esito LeggiMappaAdat(PaginaMappa& pagina) { return LeggiPagina(CMD_READ_ADAT, pagina, nullptr); }
Esito LeggiMappaMape(PaginaMappa& pagina) { return LeggiPagina(CMD_READ_MAPE, pagina, nullptr); }

EsitoPasso ScriviMappaEcu(PaginaMappa& pagina, const PaginaMappa& precedente, TabellaSoglie& tabella,
                    const TabellaSoglie& tabellaPrecedente, int16_t forza) {
    return Confermata(0, pagina,
                      ScriviPagina(0, pagina, precedente, &tabella, &tabellaPrecedente, forza != 0));
}

EsitoPasso ScriviMappaAdat(PaginaMappa& pagina, const PaginaMappa& precedente) {
    return Confermata(1, pagina, ScriviPagina(1, pagina, precedente, nullptr, nullptr, false));
}

EsitoPasso ScriviMappaMape(PaginaMappa& pagina, const PaginaMappa& precedente) {
    return Confermata(2, pagina, ScriviPagina(2, pagina, precedente, nullptr, nullptr, false));
}

EsitoPasso ScriviTabellaSoglie(TabellaSoglie& tabella, TabellaSoglie& copia) {
    const std::string nuova = TestoTabella(tabella);
    const TramaDelCambio parte = ParteSoglie();
    const EsitoPasso esito = EsitoPasso::Di(ScriviTramaDelCambio(parte, nuova, false));
    std::string soglie;
    if (esito) {
        // The read that checks it, under the one rule, right after it: what
        // the ECU answers twice alike is the table it holds, and both copies
        // take it; unchecked, the table stands as the ECU took it, and memory
        // holds what was written.
        const Verifica v = VerificaParte(LeggiSoglieGrezze, parte, nuova);
        const std::string& tenute = v.riscontro == Riscontro::NonRiletto ? nuova : v.letti;
        SoglieEcu = tenute;
        TabellaDaTesto(tenute, tabella);
        copia = tabella;
        return EsitoPasso::Fatto;
    }
    if (LeggiSoglie(soglie) != Esito::Fatta) {
        // A failed write leaves in memory what the ECU holds, read again: an
        // edit made in place before the write is not carried by a later one.
        // When even that read fails the table counts as unread, so nothing
        // writes it before it is read.
        ModMain::NonLette.Soglie = true;
        return esito;
    }
    TabellaDaTesto(soglie, tabella);
    copia = tabella;
    return esito;
}

uint8_t ComandoScritturaMappa(int k) { return k >= 0 && k < 3 ? ScrittureMappa[k] : 0; }

size_t LunghezzaPezzoMappa(size_t pezzo) { return pezzo < 5 ? static_cast<size_t>(Pezzi[pezzo].quanti) : 0; }

std::string TramaPezzoMappa(int k, size_t pezzo, const std::string& dati) {
    if (pezzo >= 5 || ComandoScritturaMappa(k) == 0) return {};
    return TramaComando(ComandoScritturaMappa(k), TestaPezzo(Pezzi[pezzo]) + dati);
}

Esito RileggiPezzoMappa(int k, size_t pezzo, std::string& dati) {
    dati.clear();
    if (pezzo >= 5 || k < 0 || k >= 3) return Esito::SenzaRisposta;
    const Pezzo& p = Pezzi[pezzo];
    if (const Esito r = LeggiPezzo(LettureMappa[k], p, dati); r != Esito::Fatta) {
        ModMain::NonLette.Mappa[static_cast<size_t>(k)] = true;
        return r;
    }
    for (PaginaMappa* m : {&ModMain::PaginaEcuK(k), &ModMain::PaginaMappaK(k)}) {
        std::string immagine = ImmagineMappa(*m);
        immagine.replace(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti), dati);
        MappaDaImmagine(immagine, *m);
    }
    return Esito::Fatta;
}

Esito RileggiTabellaSoglie(std::string& dati) {
    dati.clear();
    if (const Esito r = LeggiSoglie(dati); r != Esito::Fatta) {
        ModMain::NonLette.Soglie = true;
        return r;
    }
    // Every copy of the table takes what the ECU holds: the one in use, the
    // pages' edit copy and the one the main map's writer compares with.
    TabellaDaTesto(dati, ModMain::MatSoglie);
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    ModMain::MappaTaratura = ModMain::MatSoglie;
    return Esito::Fatta;
}

void CopiaMappa(const PaginaMappa& sorgente, PaginaMappa& destinazione) { destinazione = sorgente; }

} // namespace ModBlck
