// Compiled on its own by the build's test of the question boxes: CASO 0 is a
// box the program may show and must compile; every other case is a question
// that names no safe answer (or names one that is none of its buttons), or is
// made outside the catalogue of questions, and must not compile. This file
// stands in for the catalogue, the one class that may make a box with a choice.
#include "platform/Domanda.h"

using namespace Piattaforma;
using P = PulsantiMessaggio;
using R = RispostaMessaggio;

int Mostra(Domanda d = P::Ok) { return static_cast<int>(d.Sicura()); }

namespace Domande {
struct Catalogo {
#if CASO == 0
    static int Prova() { return Mostra({P::SiNo, R::No, R::Si}) + Mostra({P::SiNoAnnulla, R::Annulla, R::Annulla}); }
#elif CASO == 2
    // A safe answer that is none of the buttons.
    static int Prova() { return Mostra({P::SiNo, R::Annulla, R::Si}); }
#elif CASO == 3
    // A default that is none of the buttons.
    static int Prova() { return Mostra({P::OkAnnulla, R::Annulla, R::Si}); }
#endif
};
} // namespace Domande

#if CASO == 0
int Prova() { return Mostra() + Mostra(P::Ok) + Domande::Catalogo::Prova(); }
#elif CASO == 1
// Buttons with a choice and nothing named.
int Prova() { return Mostra(P::SiNo); }
#elif CASO == 4
// Buttons chosen while the program runs: no check possible, refused.
int Prova(P p) { return Mostra(p); }
#elif CASO == 5
// A sound question made outside the catalogue, where its test would not see it.
int Prova() { return Mostra({P::SiNo, R::No, R::Si}); }
#endif
