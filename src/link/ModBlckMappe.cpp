#include "link/ModBlckMappe.h"

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

struct Pezzo {
    int offset;
    int quanti;
};
constexpr Pezzo Pezzi[5] = {{0, 110}, {110, 110}, {220, 110}, {330, 110}, {440, 112}};

// A reply that is refused or shorter than what it must carry counts as a bad reply.
constexpr int32_t RispostaIncompleta = 3;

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
int32_t LeggiPezzo(uint8_t comando, const Pezzo& p, std::string& immagine) {
    const int32_t r = InviaComandoEcu(comando, TestaPezzo(p));
    if (r != 0) return r;
    std::string dati;
    if (!DatiRispostaValidi(static_cast<size_t>(p.quanti), dati)) return RispostaIncompleta;
    immagine += dati;
    return 0;
}

std::string TestoTabella(const TabellaSoglie& t) { return std::string(t.begin(), t.end()); }

void TabellaDaTesto(const std::string& s, TabellaSoglie& t) {
    for (size_t k = 0; k < t.size(); ++k) t[k] = static_cast<uint8_t>(s[k]);
}

// What the ECU holds of the threshold table: its last read (a write's
// read-back included). A change cut part way writes the table back from it.
std::string SoglieEcu;

int32_t LeggiSoglie(std::string& dati) {
    const int32_t r = InviaComandoEcu(CMD_READ_SOGLIE);
    if (r != 0) return r;
    if (!DatiRispostaValidi(16, dati)) return RispostaIncompleta;
    SoglieEcu = dati;
    return 0;
}

// The table read again after a change cut part way, into the copy in use
// and the pages' edit copy; when the read fails it counts as unread, so
// nothing writes it before it is read.
bool RileggiSoglie() {
    std::string soglie;
    if (LeggiSoglie(soglie) != 0) {
        ModMain::NonLette.Soglie = true;
        return false;
    }
    TabellaDaTesto(soglie, ModMain::MatSoglie);
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    return true;
}

// A threshold-table frame of the change being made, sent: on success it is
// recorded with the frame that writes back the table the ECU held.
int32_t ScriviSoglieNelCambio(const std::string& trama) {
    const std::string prima = SoglieEcu;
    auto ripristina = [prima] {
        return prima.size() == 16 && ScriviComandoEcu(CMD_WRITE_SOGLIE, prima) == 0;
    };
    auto rileggi = [] { return RileggiSoglie(); };
    const int32_t r = ScriviTramaEcu(trama);
    if (r == 0) TramaDelCambioScritta(ripristina, "soglie", rileggi);
    else
        TramaDelCambioFallita(r != ModPipe::TransazioneRifiutata && !RispostaDellaRichiesta(trama), ripristina,
                              "soglie", rileggi);
    return r;
}

int32_t LeggiPagina(uint8_t comando, PaginaMappa& pagina, TabellaSoglie* tabella, bool* paginaLetta = nullptr) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    if (paginaLetta) *paginaLetta = false;
    int32_t r = ImpostaModoLinea(2);
    if (r != 0) return r;
    std::string immagine;
    for (const Pezzo& p : Pezzi)
        if ((r = LeggiPezzo(comando, p, immagine)) != 0) return r;
    if (paginaLetta) {
        MappaDaImmagine(immagine, pagina);
        *paginaLetta = true;
    }
    std::string soglie;
    if (tabella && (r = LeggiSoglie(soglie)) != 0) return r;
    if ((r = ImpostaModoLinea(modo)) != 0) return r;
    MappaDaImmagine(immagine, pagina);
    if (tabella) TabellaDaTesto(soglie, *tabella);
    return 0;
}

// Chunk `p` of map page k read again after a change cut part way, into the
// page and into what the ECU holds of it; when the read fails the page counts
// as unread, so nothing writes it before it is read.
bool RileggiPezzo(int k, uint8_t comandoLettura, const Pezzo& p) {
    std::string dati;
    if (LeggiPezzo(comandoLettura, p, dati) != 0) {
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
    if (ImpostaModoLinea(2) != 0) return fine();

    // Each chunk and the table are frames of the change being made: a
    // chunk's frame overwrote the same chunk of what the ECU holds of the page.
    const std::string ecu = ImmagineMappa(ModMain::PaginaEcuK(k));
    bool scritto[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        const std::string trama = TramaScrittura(comandoScrittura, nuova, Pezzi[i]);
        if (!forza && trama == TramaScrittura(comandoScrittura, vecchia, Pezzi[i])) continue;
        scritto[i] = true;
        const std::string ripristino = TramaScrittura(comandoScrittura, ecu, Pezzi[i]);
        auto ripristina = [ripristino] { return ScriviTramaEcu(ripristino) == 0; };
        const Pezzo p = Pezzi[i];
        auto rileggi = [k, comandoLettura, p] { return RileggiPezzo(k, comandoLettura, p); };
        const std::string parte = "mappa " + std::to_string(k) + " pezzo " + std::to_string(i);
        if (const int32_t r = ScriviTramaEcu(trama); r != 0) {
            TramaDelCambioFallita(r != ModPipe::TransazioneRifiutata && !RispostaDellaRichiesta(trama), ripristina,
                                  parte, rileggi);
            return fine();
        }
        TramaDelCambioScritta(ripristina, parte, rileggi);
    }
    bool tabellaScritta = false;
    if (tabella) {
        const std::string trama = CostruisciTrama(InizioTrama, DirezioneTrama, CMD_WRITE_SOGLIE, tabNuova);
        if (forza || trama != CostruisciTrama(InizioTrama, DirezioneTrama, CMD_WRITE_SOGLIE, tabVecchia)) {
            tabellaScritta = true;
            if (ScriviSoglieNelCambio(trama) != 0) return fine();
        }
    }

    std::string verifica;
    for (size_t i = 0; i < 5; ++i) {
        if (scritto[i]) {
            if (LeggiPezzo(comandoLettura, Pezzi[i], verifica) != 0) return fine();
        } else {
            verifica += vecchia.substr(static_cast<size_t>(Pezzi[i].offset), static_cast<size_t>(Pezzi[i].quanti));
        }
    }
    std::string soglie;
    if (tabellaScritta && LeggiSoglie(soglie) != 0) return fine();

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

int32_t LeggiMappaEcu(PaginaMappa& pagina, TabellaSoglie& tabella, bool* paginaLetta) {
    return LeggiPagina(CMD_READ_MAP, pagina, &tabella, paginaLetta);
}
int32_t LeggiMappaAdat(PaginaMappa& pagina) { return LeggiPagina(CMD_READ_ADAT, pagina, nullptr); }
int32_t LeggiMappaMape(PaginaMappa& pagina) { return LeggiPagina(CMD_READ_MAPE, pagina, nullptr); }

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
    const bool scritta =
        ScriviSoglieNelCambio(CostruisciTrama(InizioTrama, DirezioneTrama, CMD_WRITE_SOGLIE, TestoTabella(tabella))) == 0;
    // A failed write (refused, unanswered, or not read back) leaves in memory
    // what the ECU holds, read again: an edit made in place before the write
    // is not carried by a later one. When even that read fails the table
    // counts as unread, so nothing writes it before it is read.
    bool letta = LeggiSoglie(soglie) == 0;
    // A read-back that failed is tried once more: the write may be in the ECU.
    if (!letta && scritta) letta = LeggiSoglie(soglie) == 0;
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
