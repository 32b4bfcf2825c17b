#include "link/ModBlckMappe.h"

#include <algorithm>

#include "link/ModBlckCambioInTrame.h"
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

std::string TramaScrittura(uint8_t comando, const std::string& immagine, const Pezzo& p) {
    return CostruisciTrama(InizioTrama, DirezioneTrama, comando,
                           TestaPezzo(p) + immagine.substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti)));
}

// Reads one chunk and appends its bytes to `immagine`.
Esito LeggiPezzo(uint8_t comando, const Pezzo& p, std::string& immagine) {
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

Esito LeggiSoglie(std::string& dati) {
    if (const Esito r = InviaComandoEcu(CMD_READ_SOGLIE); r != Esito::Fatta) return r;
    const Esito r = DatiRisposta(16, dati);
    if (r == Esito::Fatta) SoglieEcu = dati;
    return r;
}

// The table read again after a change cut part way, into the copy in use
// and the pages' edit copy; when the read fails it counts as unread, so
// nothing writes it before it is read.
bool RileggiSoglie() {
    std::string soglie;
    if (LeggiSoglie(soglie) != Esito::Fatta) {
        ModMain::NonLette.Soglie = true;
        return false;
    }
    TabellaDaTesto(soglie, ModMain::MatSoglie);
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    return true;
}

// A threshold-table frame of the change being made, sent: on success it is
// recorded with the frame that writes back the table the ECU held.
Esito ScriviSoglieNelCambio(const std::string& trama) {
    const std::string prima = SoglieEcu;
    auto ripristina = [prima] {
        return prima.size() == 16 && ScriviComandoEcu(CMD_WRITE_SOGLIE, prima) == Esito::Fatta;
    };
    auto rileggi = [] { return RileggiSoglie(); };
    const PrimaDellaTrama giaInEcu{prima, [] { return SoglieEcu; }};
    const Esito r = ScriviTramaEcu(trama);
    if (r == Esito::Fatta)
        TramaDelCambioScritta(ripristina, "soglie", rileggi, giaInEcu);
    else
        TramaDelCambioFallita(ModPipe::EsitoIncerto(r), ripristina, "soglie", rileggi, giaInEcu);
    return r;
}

Esito LeggiPagina(uint8_t comando, PaginaMappa& pagina, TabellaSoglie* tabella, bool* paginaLetta = nullptr) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    if (paginaLetta) *paginaLetta = false;
    Esito r = ImpostaModoLinea(2);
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
    if ((r = ImpostaModoLinea(modo)) != Esito::Fatta) return r;
    MappaDaImmagine(immagine, pagina);
    if (tabella) TabellaDaTesto(soglie, *tabella);
    return Esito::Fatta;
}

// Chunk `p` of map page k read again after a change cut part way, into the
// page and into what the ECU holds of it; when the read fails the page counts
// as unread, so nothing writes it before it is read.
bool RileggiPezzo(int k, uint8_t comandoLettura, const Pezzo& p) {
    std::string dati;
    if (LeggiPezzo(comandoLettura, p, dati) != Esito::Fatta) {
        ModMain::NonLette.Mappa[static_cast<size_t>(k)] = true;
        return false;
    }
    for (PaginaMappa* m : {&ModMain::PaginaEcuK(k), &ModMain::PaginaMappaK(k)}) {
        std::string immagine = ImmagineMappa(*m);
        immagine.replace(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti), dati);
        MappaDaImmagine(immagine, *m);
    }
    return true;
}

bool ScriviPagina(int k, uint8_t comandoScrittura, uint8_t comandoLettura, PaginaMappa& pagina,
                  const PaginaMappa& precedente, TabellaSoglie* tabella, const TabellaSoglie* tabellaPrecedente,
                  bool forza) {
    const std::string nuova = ImmagineMappa(pagina);
    const std::string vecchia = ImmagineMappa(precedente);
    std::string tabNuova, tabVecchia;
    if (tabella) {
        tabNuova = TestoTabella(*tabella);
        tabVecchia = TestoTabella(*tabellaPrecedente);
    }

    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    bool esito = false;
    auto fine = [&] {
        ImpostaModoLinea(modo);
        return esito;
    };
    if (ImpostaModoLinea(2) != Esito::Fatta) return fine();

    // Each chunk and the table are frames of the change being made: a
    // chunk's frame overwrote the same chunk of what the ECU holds of the page.
    const std::string ecu = ImmagineMappa(ModMain::PaginaEcuK(k));
    bool daScrivere[5] = {};
    for (size_t i = 0; i < 5; ++i)
        daScrivere[i] = forza || TramaScrittura(comandoScrittura, nuova, Pezzi[i]) !=
                                     TramaScrittura(comandoScrittura, vecchia, Pezzi[i]);
    const bool tabellaDaScrivere = tabella && (forza || tabNuova != tabVecchia);
    bool scritto[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        const std::string trama = TramaScrittura(comandoScrittura, nuova, Pezzi[i]);
        if (!daScrivere[i]) continue;
        scritto[i] = true;
        const std::string ripristino = TramaScrittura(comandoScrittura, ecu, Pezzi[i]);
        auto ripristina = [ripristino] { return ScriviTramaEcu(ripristino) == Esito::Fatta; };
        const Pezzo p = Pezzi[i];
        auto rileggi = [k, comandoLettura, p] { return RileggiPezzo(k, comandoLettura, p); };
        const std::string parte = "mappa " + std::to_string(k) + " pezzo " + std::to_string(i);
        const PrimaDellaTrama prima{ecu.substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti)), [k, p] {
                                        return ImmagineMappa(ModMain::PaginaEcuK(k))
                                            .substr(static_cast<size_t>(p.offset), static_cast<size_t>(p.quanti));
                                    }};
        if (const Esito r = ScriviTramaEcu(trama); r != Esito::Fatta) {
            // Unanswered, it may be in the ECU. With more frames of this
            // page to follow it is written back even as the change's first,
            // so that no chunk stays in the ECU without the rest.
            const bool seguono = std::find(daScrivere + i + 1, daScrivere + 5, true) != daScrivere + 5 ||
                                 tabellaDaScrivere;
            if (ModPipe::EsitoIncerto(r) && seguono) {
                TramaDelCambioScritta(ripristina, parte, rileggi, prima);
                TramaDelCambioFallita();
            } else {
                TramaDelCambioFallita(ModPipe::EsitoIncerto(r), ripristina, parte, rileggi, prima);
            }
            return fine();
        }
        TramaDelCambioScritta(ripristina, parte, rileggi, prima);
    }
    bool tabellaScritta = false;
    if (tabella) {
        const std::string trama = CostruisciTrama(InizioTrama, DirezioneTrama, CMD_WRITE_SOGLIE, tabNuova);
        if (tabellaDaScrivere) {
            tabellaScritta = true;
            if (ScriviSoglieNelCambio(trama) != Esito::Fatta) return fine();
        }
    }

    std::string verifica;
    for (size_t i = 0; i < 5; ++i) {
        if (scritto[i]) {
            if (LeggiPezzo(comandoLettura, Pezzi[i], verifica) != Esito::Fatta) return fine();
        } else {
            verifica += vecchia.substr(static_cast<size_t>(Pezzi[i].offset), static_cast<size_t>(Pezzi[i].quanti));
        }
    }
    std::string soglie;
    if (tabellaScritta && LeggiSoglie(soglie) != Esito::Fatta) return fine();

    MappaDaImmagine(verifica, pagina);
    if (tabellaScritta) TabellaDaTesto(soglie, *tabella);
    esito = true;
    return fine();
}

// A write of page k that was read back: what it gave is what the ECU holds.
bool Confermata(int k, const PaginaMappa& pagina, bool scritta) {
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

bool ScriviMappaEcu(PaginaMappa& pagina, const PaginaMappa& precedente, TabellaSoglie& tabella,
                    const TabellaSoglie& tabellaPrecedente, int16_t forza) {
    return Confermata(0, pagina,
                      ScriviPagina(0, CMD_WRITE_MAP, CMD_READ_MAP, pagina, precedente, &tabella, &tabellaPrecedente, forza != 0));
}

bool ScriviMappaAdat(PaginaMappa& pagina, const PaginaMappa& precedente) {
    return Confermata(1, pagina, ScriviPagina(1, CMD_WRITE_ADAT, CMD_READ_ADAT, pagina, precedente, nullptr, nullptr, false));
}

bool ScriviMappaMape(PaginaMappa& pagina, const PaginaMappa& precedente) {
    return Confermata(2, pagina, ScriviPagina(2, CMD_WRITE_MAPE, CMD_READ_MAPE, pagina, precedente, nullptr, nullptr, false));
}

bool ScriviTabellaSoglie(TabellaSoglie& tabella, TabellaSoglie& copia) {
    std::string soglie;
    const bool scritta = ScriviSoglieNelCambio(CostruisciTrama(InizioTrama, DirezioneTrama, CMD_WRITE_SOGLIE,
                                                               TestoTabella(tabella))) == Esito::Fatta;
    // A failed write (refused, unanswered, or not read back) leaves in memory
    // what the ECU holds, read again: an edit made in place before the write
    // is not carried by a later one. When even that read fails the table
    // counts as unread, so nothing writes it before it is read.
    bool letta = LeggiSoglie(soglie) == Esito::Fatta;
    // A read-back that failed is tried once more: the write may be in the ECU.
    if (!letta && scritta) letta = LeggiSoglie(soglie) == Esito::Fatta;
    if (!letta) {
        ModMain::NonLette.Soglie = true;
        return false;
    }
    TabellaDaTesto(soglie, tabella);
    copia = tabella;
    return scritta;
}

void CopiaMappa(const PaginaMappa& sorgente, PaginaMappa& destinazione) { destinazione = sorgente; }

} // namespace ModBlck
