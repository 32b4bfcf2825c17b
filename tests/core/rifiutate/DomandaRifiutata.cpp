// Compiled on its own by the build's test of the question boxes: CASO 0 is a
// box the program may show and must compile; every other case is a question
// that names no safe answer (or names one that is none of its buttons) and
// must not compile.
#include "platform/Domanda.h"

using namespace Piattaforma;
using P = PulsantiMessaggio;
using R = RispostaMessaggio;

int Mostra(Domanda d = P::Ok) { return static_cast<int>(d.Sicura()); }

#if CASO == 0
int Prova() { return Mostra() + Mostra(P::Ok) + Mostra({P::SiNo, R::No, R::Si}) + Mostra({P::SiNoAnnulla, R::Annulla, R::Annulla}); }
#elif CASO == 1
// Buttons with a choice and nothing named.
int Prova() { return Mostra(P::SiNo); }
#elif CASO == 2
// A safe answer that is none of the buttons.
int Prova() { return Mostra({P::SiNo, R::Annulla, R::Si}); }
#elif CASO == 3
// A default that is none of the buttons.
int Prova() { return Mostra({P::OkAnnulla, R::Annulla, R::Si}); }
#elif CASO == 4
// Buttons chosen while the program runs: no check possible, refused.
int Prova(P p) { return Mostra(p); }
#endif
