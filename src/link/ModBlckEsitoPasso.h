#pragma once
// What a step of a request ended with, carried unchanged from the pipe to the
// box that tells it: done, or why it failed. It tests true only when done
// and never turns into a bool by itself, so a caller that flattens it says so.
#include <cstdint>

#include "link/ModPipe.h"

namespace ModBlck {

class EsitoPasso {
public:
    enum class Causa : uint8_t {
        Fatto,
        // The ECU answered with a status other than 0.
        RifiutatoDallaCentralina,
        // No reply to the request, none within the wait, or one cut short.
        SenzaRisposta,
        // Refused before sending: another operation held the line.
        NonInviato,
        // Refused before sending: made on other data than memory holds.
        FuoriOrigine,
        // Failed, and the step told the technician why itself.
        Detto,
        // Failed with no exchange to blame (no such block, values the program
        // refused, a file that cannot be read).
        NonRiuscito,
        // A read answered twice, each time with other data: the line is not
        // to be trusted with it.
        Discordi,
    };
    using enum Causa;

    constexpr EsitoPasso(Causa causa = Fatto) : causa_(causa) {}
    // What a transaction's end means for the step.
    static constexpr EsitoPasso Di(ModPipe::EsitoTransazione r) {
        using E = ModPipe::EsitoTransazione;
        switch (r) {
        case E::Fatta: return Fatto;
        case E::RifiutataDallaCentralina: return RifiutatoDallaCentralina;
        case E::RifiutataNonInviata: return NonInviato;
        case E::RifiutataFuoriOrigine: return FuoriOrigine;
        case E::Scaduta:
        case E::SenzaRisposta:
        case E::RispostaCorta: return SenzaRisposta;
        }
        return SenzaRisposta;
    }

    constexpr Causa Perche() const { return causa_; }
    constexpr explicit operator bool() const { return causa_ == Fatto; }
    constexpr bool operator==(const EsitoPasso&) const = default;

private:
    Causa causa_;
};

} // namespace ModBlck
