#pragma once
// A start that puts a change back from its record, as the whole-program cases
// make it (a process of its own, or a connect as a start makes it). A reply
// the machine's load held past the line's wait may cut that restore: the start
// says it could not put the change back now (1076) and keeps the record, and
// the next start tries again, finding nothing of the change left where the
// cut restore's writes went in (1098).
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace RipristinoRitentato {

// `avvia` made again while `tagliato` says the boxes the last one showed are
// only those of a restore cut, `volte` times at most, and never past a fatal
// failure. Whether it was made again.
template <class Avvia, class Tagliato> bool DiNuovoFinche(Avvia&& avvia, Tagliato&& tagliato, int volte = 4) {
    bool ritentato = false;
    for (int k = 0; k < volte && !::testing::Test::HasFatalFailure() && tagliato(); ++k) {
        ritentato = true;
        avvia();
    }
    return ritentato;
}

// `avvia` made, then again as `DiNuovoFinche` says.
template <class Avvia, class Tagliato> bool FinoAlRipristino(Avvia&& avvia, Tagliato&& tagliato) {
    avvia();
    return DiNuovoFinche(avvia, tagliato);
}

// The boxes of the last start are the one box `atteso`, or, after a start
// whose restore was cut (`ritentato`), the one box `dopoIlTaglio`: what is
// said once the cut restore's writes put back what they did (that nothing of
// the change was left to put back, where they put back all of it).
inline bool BoxDelRipristino(const std::vector<std::string>& box, const std::string& atteso,
                             const std::string& dopoIlTaglio, bool ritentato) {
    return box == std::vector<std::string>{atteso} || (ritentato && box == std::vector<std::string>{dopoIlTaglio});
}

} // namespace RipristinoRitentato
