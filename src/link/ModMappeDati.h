#pragma once
// The map data the whole program shares: the three map pages with their
// one-level undo copies, the 16-byte threshold and option table with its edit
// and undo copies, and the working axes of the map pages.
#include <array>
#include <cstdint>
#include <optional>

#include "core/PaginaMappa.h"

// The ECU's 16 threshold and option bytes, index 0..15.
using TabellaSoglie = std::array<uint8_t, 16>;

namespace ModMain {

inline PaginaMappa MappaPagina0{}; // main map
inline PaginaMappa MappaPagina1{}; // adaptive map
inline PaginaMappa MappaPagina2{}; // third map
// Undo copies: each page as it was before its last edit or undo, what the
// editors' Undo brings back.
inline PaginaMappa UndoPagina0{};
inline PaginaMappa UndoPagina1{};
inline PaginaMappa UndoPagina2{};
// What the ECU holds of each page: the page as memory last took it from the
// ECU (a read, a write's read-back) or from a file. The map writers send only
// what differs from it, and a change refused puts the page back to it.
inline PaginaMappa PaginaEcu0{};
inline PaginaMappa PaginaEcu1{};
inline PaginaMappa PaginaEcu2{};
// 1 once an edit or an undo of the page has made its undo copy worth restoring.
inline uint8_t UndoDisponibile0 = 0;
inline uint8_t UndoDisponibile1 = 0;
inline uint8_t UndoDisponibile2 = 0;

inline TabellaSoglie MatSoglie{};           // the copy in use
inline TabellaSoglie MatSoglieModificata{}; // the copy the settings pages edit
inline TabellaSoglie MappaTaratura{};       // undo copy, the previous table of the main-map writer

// Working axes of the map pages: rpm x 64, injection time x 0.128 ms.
inline std::array<uint8_t, ColonnePaginaMappa> AsseRpmLavoro{};
inline std::array<uint8_t, RighePaginaMappa> AsseTinjLavoro{};

// Map page k (0, 1, 2), its undo copy and its undo-available byte.
inline PaginaMappa& PaginaMappaK(int k) { return k == 1 ? MappaPagina1 : k == 2 ? MappaPagina2 : MappaPagina0; }
inline PaginaMappa& UndoPaginaK(int k) { return k == 1 ? UndoPagina1 : k == 2 ? UndoPagina2 : UndoPagina0; }
inline uint8_t& UndoDisponibileK(int k) { return k == 1 ? UndoDisponibile1 : k == 2 ? UndoDisponibile2 : UndoDisponibile0; }
inline PaginaMappa& PaginaEcuK(int k) { return k == 1 ? PaginaEcu1 : k == 2 ? PaginaEcu2 : PaginaEcu0; }

// Page k was just replaced from the ECU or a file: it is what the ECU holds,
// its undo copy becomes the page and there is nothing to undo.
inline void AllineaUndoPagina(int k) {
    PaginaEcuK(k) = UndoPaginaK(k) = PaginaMappaK(k);
    UndoDisponibileK(k) = 0;
}

// The parts whose read failed in the download of this connection, until a
// read of them works or a file is loaded into memory. The connect sets a map,
// the threshold table and the vectors it could not read to zeros, so nothing
// of an ECU connected before stays; an OBD correction-map table it could not
// read keeps the copy memory held. None of them is written to the ECU nor
// saved to a file.
struct PartiNonLette {
    std::array<bool, 3> Mappa{};   // map pages 0, 1, 2
    bool Soglie = false;           // the threshold table
    bool Vettori = false;          // the breakpoint vectors
    std::array<bool, 4> Tabelle{}; // petrol, gas, result and histogram tables of the OBD correction map
};
inline PartiNonLette NonLette;

// What a page shows of the threshold table and of the working rpm axis goes
// through these two: nothing while this connection has not read the part, so
// the page shows no value (never what memory held), and the ECU's value
// again once the part has been read.
inline std::optional<uint8_t> SogliaLetta(size_t k) {
    if (NonLette.Soglie || k >= MatSoglie.size()) return std::nullopt;
    return MatSoglie[k];
}
// Breakpoint k of the working rpm axis, in rpm.
inline std::optional<int32_t> GiriAsseLetti(size_t k) {
    if (NonLette.Vettori || k >= AsseRpmLavoro.size()) return std::nullopt;
    return static_cast<int32_t>(AsseRpmLavoro[k]) * 64;
}
// The working rpm axis (x 64 rpm), or null while the vectors are not read.
inline const uint8_t* AsseRpmLetto() { return NonLette.Vettori ? nullptr : AsseRpmLavoro.data(); }

// Byte 15 of the threshold table where its view bits choose which view of a
// map page opens: 0 (the full editors) while the table is not the ECU's.
inline uint8_t ByteVisteMappe() { return SogliaLetta(15).value_or(0); }

} // namespace ModMain
