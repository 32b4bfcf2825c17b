#pragma once
// Map pages and the threshold table between the ECU and the program. A page
// travels as its 552-byte image in five chunks (110, 110, 110, 110, 112 bytes
// at offsets 0, 110, 220, 330, 440); the writers send only the chunks that
// differ from the previous copy and then take those chunks from the ECU's
// read-back, once it holds what was written. Results: the readers give
// Fatta or what the first transaction that failed ended with; the writers
// give what their step ended with (`EsitoPasso`, the cause carried).
#include <cstdint>
#include <optional>
#include <string>

#include "core/PaginaMappa.h"
#include "link/ModBlckEsitoPasso.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

namespace ModBlck {

using EsitoTransazione = ModPipe::EsitoTransazione;

// Main map and threshold table, under link mode 2 (`ModoLineaDue`). On
// failure the page and the table keep their contents; but when `paginaLetta` is given it tells
// whether the page's five chunks came whole, and the page then holds them
// even if the table's read after them failed.
EsitoTransazione LeggiMappaEcu(PaginaMappa& pagina, TabellaSoglie& tabella, bool* paginaLetta = nullptr);
EsitoTransazione LeggiMappaAdat(PaginaMappa& pagina);
EsitoTransazione LeggiMappaMape(PaginaMappa& pagina);

// `pagina` is sent against `precedente` and, on success, overwritten with the
// read-back, which becomes what the ECU holds of that map
// (`ModMain::PaginaEcuK`); `forza` non-zero sends every chunk and the table.
// Each chunk and the table are frames of the change being made
// (`ScriviTramaDelCambio`). Each is read back under the one rule for check
// reads (`VerificaParte`): what the ECU answers twice alike is what the page
// and the table take, a difference alone writes nothing back; a part not
// checked holds what was written. Under link mode 2 (`ModoLineaDue`).
EsitoPasso ScriviMappaEcu(PaginaMappa& pagina, const PaginaMappa& precedente, TabellaSoglie& tabella,
                    const TabellaSoglie& tabellaPrecedente, int16_t forza);
EsitoPasso ScriviMappaAdat(PaginaMappa& pagina, const PaginaMappa& precedente);
EsitoPasso ScriviMappaMape(PaginaMappa& pagina, const PaginaMappa& precedente);

// Writes the table, reads it back into `tabella` under the one rule for check
// reads (`VerificaParte`: the 16 bytes the ECU answers twice alike, or what
// was written when the read checked nothing), then copies it into `copia`
// (which may be the same table). No link-mode change. A write that fails
// leaves both holding the table read from the ECU after it; when that read
// fails too, `ModMain::NonLette.Soglie` is raised (read before use).
EsitoPasso ScriviTabellaSoglie(TabellaSoglie& tabella, TabellaSoglie& copia);

void CopiaMappa(const PaginaMappa& sorgente, PaginaMappa& destinazione);

// The parts of a map change (`TramaDelCambio`): page k's write command (0
// for no page k), the length of chunk `pezzo` (0 beyond the fifth), the frame
// that writes `dati` to it; the chunk read again into page k and into what
// the ECU holds of it, and the threshold table into the copy in use, the
// edit copy and the main map writer's copy, each counted unread when the read
// fails (`ModMain::NonLette`).
uint8_t ComandoScritturaMappa(int k);
size_t LunghezzaPezzoMappa(size_t pezzo);
std::string TramaPezzoMappa(int k, size_t pezzo, const std::string& dati);
EsitoTransazione RileggiPezzoMappa(int k, size_t pezzo, std::string& dati);
EsitoTransazione RileggiTabellaSoglie(std::string& dati);

// Image byte order of a page (column by column) and back.
std::string ImmagineMappa(const PaginaMappa& pagina);
void MappaDaImmagine(const std::string& immagine, PaginaMappa& pagina);

} // namespace ModBlck
