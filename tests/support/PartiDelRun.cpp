/*
 * Matches case names against a filter with a backtracking wildcard matcher, reads measured times
 * into a map, and deals cases into parts greedily by those times. The functions share no state, so
 * a caller passes the map that the durations reader returns on to the dealing step.
 */
#include "support/PartiDelRun.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace PartiDelRun {

namespace {

// `testo` against one pattern, '*' standing for any run of characters and
// '?' for one: the last '*' seen takes one character more at each mismatch.
bool Combacia(const std::string& testo, const std::string& modello) {
    size_t t = 0, m = 0, stella = std::string::npos, dopoStella = 0;
    while (t < testo.size()) {
        if (m < modello.size() && (modello[m] == '?' || modello[m] == testo[t])) {
            ++t;
            ++m;
        } else if (m < modello.size() && modello[m] == '*') {
            stella = m++;
            dopoStella = t;
        } else if (stella != std::string::npos) {
            // For "axbb" against "a*b", the star first takes nothing, then "x", then "xb", and the
            // final "b" matches.
            m = stella + 1;
            t = ++dopoStella;
        } else {
            return false;
        }
    }
    while (m < modello.size() && modello[m] == '*') ++m;
    return m == modello.size();
}

bool InUnoDi(const std::string& nome, const std::string& modelli) {
    size_t inizio = 0;
    for (;;) {
        const size_t fine = modelli.find(':', inizio);
        // For the last pattern `fine` is npos, so the length stays huge and substr stops at the
        // end of the string.
        if (Combacia(nome, modelli.substr(inizio, fine - inizio))) return true;
        if (fine == std::string::npos) return false;
        inizio = fine + 1;
    }
}

} // namespace

bool NelFiltro(const std::string& nome, const std::string& filtro) {
    const size_t meno = filtro.find('-');
    const std::string positivi = meno == std::string::npos ? filtro : filtro.substr(0, meno);
    // A filter such as "-A.*" has nothing before the '-', which means all cases but those taken
    // out.
    if (!InUnoDi(nome, positivi.empty() ? "*" : positivi)) return false;
    return meno == std::string::npos || !InUnoDi(nome, filtro.substr(meno + 1));
}

std::map<std::string, double> LeggiDurate(const std::string& percorso) {
    std::map<std::string, double> durate;
    std::ifstream in(percorso);
    std::string riga;
    while (std::getline(in, riga)) {
        const size_t tab = riga.find('\t');
        if (riga.empty() || riga[0] == '#' || tab == std::string::npos) continue;
        char* fine = nullptr;
        const double ms = std::strtod(riga.c_str() + tab + 1, &fine);
        // strtod leaves `fine` at its start when it finds no number. A name listed twice keeps its
        // last valid time.
        if (fine != riga.c_str() + tab + 1 && ms >= 0) durate[riga.substr(0, tab)] = ms;
    }
    return durate;
}

std::vector<std::vector<std::string>> Dividi(const std::vector<std::string>& casi,
                                             const std::map<std::string, double>& durate, int n) {
    // At least one part, so min_element below always has an element to point to.
    std::vector<std::vector<std::string>> parti(static_cast<size_t>(std::max(n, 1)));
    double somma = 0;
    int noti = 0;
    for (const std::string& c : casi)
        if (const auto d = durate.find(c); d != durate.end()) {
            somma += d->second;
            ++noti;
        }
    // The 1 avoids a division by zero and gives unknown cases equal weight.
    const double media = noti ? somma / noti : 1;
    std::vector<std::pair<double, std::string>> ordine;
    for (const std::string& c : casi) {
        const auto d = durate.find(c);
        ordine.emplace_back(d != durate.end() ? d->second : media, c);
    }
    // The longest first; among equal times by name, so that every process
    // deals them alike.
    std::sort(ordine.begin(), ordine.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<double> tempo(parti.size(), 0);
    for (const auto& [ms, c] : ordine) {
        // Times 5, 4 and 3 in two parts: 5 goes to the first, 4 to the second, then 3 to the
        // second (4 < 5), giving 5 and 7.
        const size_t k = static_cast<size_t>(std::min_element(tempo.begin(), tempo.end()) - tempo.begin());
        parti[k].push_back(c);
        tempo[k] += ms;
    }
    return parti;
}

} // namespace PartiDelRun
