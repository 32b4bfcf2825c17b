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

// `avvia` made, then made again while `tagliato` says the boxes it showed
// are only those of a restore cut (at most four times more). Whether it was
// made again.
template <class Avvia, class Tagliato> bool FinoAlRipristino(Avvia&& avvia, Tagliato&& tagliato) {
    avvia();
    bool ritentato = false;
    for (int k = 0; k < 4 && !::testing::Test::HasFatalFailure() && tagliato(); ++k) {
        ritentato = true;
        avvia();
    }
    return ritentato;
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
