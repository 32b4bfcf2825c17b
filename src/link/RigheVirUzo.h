#pragma once
// The lines of bin/VirUzo.ini, the companion's settings, as the companion and
// the program both read them (plain C++: the companion links no Qt). A line
// is Key=Value, both sides trimmed of blanks, tabs and line ends, the key in
// any letter case; lines starting with ";" or "[", and lines without "=", say
// nothing. The Modo line chooses who answers ECU frames.
#include <string>
#include <string_view>

namespace RigheVirUzo {

enum class Modo {
    Simulata,  // the simulated ECU
    Seriale,   // a real ECU on a serial port
    NonValido, // neither: no ECU is chosen
};

inline std::string_view Pulisci(std::string_view s) {
    auto vuoto = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && vuoto(s.front())) s.remove_prefix(1);
    while (!s.empty() && vuoto(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string Minuscolo(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Calls voce(key in lower case, value) for each Key=Value line of `testo`, in order.
template <class F>
void PerOgniVoce(std::string_view testo, F&& voce) {
    while (!testo.empty()) {
        const size_t a = testo.find('\n');
        const std::string_view riga = Pulisci(testo.substr(0, a));
        testo.remove_prefix(a == std::string_view::npos ? testo.size() : a + 1);
        if (riga.empty() || riga.front() == ';' || riga.front() == '[') continue;
        const size_t uguale = riga.find('=');
        if (uguale == std::string_view::npos) continue;
        voce(Minuscolo(Pulisci(riga.substr(0, uguale))), std::string(Pulisci(riga.substr(uguale + 1))));
    }
}

// Who answers, as the text of a VirUzo.ini that is there says: its last Modo
// line, "simulata" or "seriale" in any letter case. A file without one, or
// with another value (a line cut off, a damaged byte, another encoding),
// chooses no ECU: never the simulated one in place of a car. A missing file
// is the caller's to judge (the shipped default is the simulated ECU).
inline Modo ModoScelto(std::string_view testo) {
    Modo m = Modo::NonValido;
    PerOgniVoce(testo, [&m](const std::string& chiave, const std::string& valore) {
        if (chiave != "modo") return;
        const std::string v = Minuscolo(valore);
        m = v == "simulata" ? Modo::Simulata : v == "seriale" ? Modo::Seriale : Modo::NonValido;
    });
    return m;
}

} // namespace RigheVirUzo
