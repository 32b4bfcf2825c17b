/*
 * Lets GoogleTest show a transaction result as a word instead of raw bytes or a number.
 */
#pragma once
// A transaction's result printed by name in the tests' failure messages.
#include <ostream>

#include "link/ModPipe.h"

namespace ModPipe {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the enum's namespace. A
// value that matches no case leaves the switch and prints as its number.
inline void PrintTo(EsitoTransazione e, std::ostream* o) {
    switch (e) {
    case EsitoTransazione::Fatta: *o << "Fatta"; return;
    case EsitoTransazione::RifiutataDallaCentralina: *o << "RifiutataDallaCentralina"; return;
    case EsitoTransazione::RifiutataNonInviata: *o << "RifiutataNonInviata"; return;
    case EsitoTransazione::RifiutataFuoriOrigine: *o << "RifiutataFuoriOrigine"; return;
    case EsitoTransazione::Scaduta: *o << "Scaduta"; return;
    case EsitoTransazione::SenzaRisposta: *o << "SenzaRisposta"; return;
    case EsitoTransazione::RispostaCorta: *o << "RispostaCorta"; return;
    }
    *o << static_cast<int>(e);
}

} // namespace ModPipe
