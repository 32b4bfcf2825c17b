#pragma once
// A test executable's run split into parts that take about as long each, one
// process a part, run side by side (tests/support/main.cpp, MONDARO_PARTE).
// The cases' lengths differ a hundredfold, so they are dealt out by the times
// an earlier run measured (a file of "Suite.Case<TAB>ms" lines, written by
// scripts/durate.sh) rather than in turn.
#include <map>
#include <string>
#include <vector>

namespace PartiDelRun {

// Whether the case `nome` ("Suite.Case") is one GoogleTest's filter `filtro`
// selects: patterns split by ':', '*' and '?' as wildcards, the patterns
// after a '-' taken out.
bool NelFiltro(const std::string& nome, const std::string& filtro);

// The times (ms) of a durations file; none when there is no such file. Lines
// beginning with '#' and lines without a time are skipped.
std::map<std::string, double> LeggiDurate(const std::string& percorso);

// `casi` dealt into `n` parts: the longest first, each to the part with the
// least time so far (the first of those on a tie). A case the file does not
// know (added since it was written) counts the mean of those it knows; with
// none known, every case counts the same. The same cases and times give the
// same parts in every process, each case in exactly one of them.
std::vector<std::vector<std::string>> Dividi(const std::vector<std::string>& casi,
                                             const std::map<std::string, double>& durate, int n);

} // namespace PartiDelRun
