#pragma once
// The buttons of a message box and the answers it gives when nobody picks
// one, checked when the program is compiled. Standard library only, so that
// the check can be tried on its own.

// The one catalogue of the program's questions (`platform/Domande.h`): the
// only place a box with a choice can be made.
namespace Domande {
struct Catalogo;
}
// The box tests' own questions, which try the box with answers no question
// of the program has.
namespace SupportoTest {
struct DomandeDiProva;
}

namespace Piattaforma {

enum class PulsantiMessaggio { Ok, OkAnnulla, InterrompiRiprovaIgnora, SiNoAnnulla, SiNo, RiprovaAnnulla };
// Numbered as the original toolkit numbered its answers.
enum class RispostaMessaggio { Ok = 1, Annulla = 2, Interrompi = 3, Riprova = 4, Ignora = 5, Si = 6, No = 7 };

// True when `r` is the answer of one of the buttons `p` shows.
constexpr bool RispostaTraIPulsanti(PulsantiMessaggio p, RispostaMessaggio r) {
    using P = PulsantiMessaggio;
    using R = RispostaMessaggio;
    switch (p) {
    case P::Ok: return r == R::Ok;
    case P::OkAnnulla: return r == R::Ok || r == R::Annulla;
    case P::InterrompiRiprovaIgnora: return r == R::Interrompi || r == R::Riprova || r == R::Ignora;
    case P::SiNoAnnulla: return r == R::Si || r == R::No || r == R::Annulla;
    case P::SiNo: return r == R::Si || r == R::No;
    case P::RiprovaAnnulla: return r == R::Riprova || r == R::Annulla;
    }
    return false;
}

// A box's buttons with its two answers of its own:
// - `Sicura`: the answer that writes nothing to an ECU and leaves every file
//   and record as it is. Esc, the close box and the program's end give it,
//   and so does a box asked for while the program ends.
// - `Predefinita`: the button Enter presses. For a question that confirms
//   what the user has just asked for (a load, a reset, quitting) it is the
//   confirming button; a question the program raises by itself (a record
//   found at a connect or at Start) has its safe answer here too.
// A box with a choice names both, among its buttons, and is made only in the
// catalogue of questions, whose test pins every one; a box with OK alone is
// made from its buttons anywhere. Anything else does not compile: no question
// leaves its answer to the toolkit's choice of an escape button, and none
// escapes the catalogue.
class Domanda {
public:
    // OK alone: a box that asks nothing.
    consteval Domanda(PulsantiMessaggio pulsanti)
        : pulsanti_(pulsanti), sicura_(RispostaMessaggio::Ok), predefinita_(RispostaMessaggio::Ok) {
        if (pulsanti != PulsantiMessaggio::Ok) Rifiuta("a box with a choice names its safe answer and its default");
    }

    constexpr PulsantiMessaggio Pulsanti() const { return pulsanti_; }
    constexpr RispostaMessaggio Sicura() const { return sicura_; }
    constexpr RispostaMessaggio Predefinita() const { return predefinita_; }

private:
    friend struct Domande::Catalogo;
    friend struct SupportoTest::DomandeDiProva;
    consteval Domanda(PulsantiMessaggio pulsanti, RispostaMessaggio sicura, RispostaMessaggio predefinita)
        : pulsanti_(pulsanti), sicura_(sicura), predefinita_(predefinita) {
        if (!RispostaTraIPulsanti(pulsanti, sicura)) Rifiuta("the safe answer is none of the box's buttons");
        if (!RispostaTraIPulsanti(pulsanti, predefinita)) Rifiuta("the default is none of the box's buttons");
    }

    // Not constant: reached while compiling, it stops the compiler with the reason.
    static void Rifiuta(const char*) {}

    PulsantiMessaggio pulsanti_;
    RispostaMessaggio sicura_;
    RispostaMessaggio predefinita_;
};

} // namespace Piattaforma
