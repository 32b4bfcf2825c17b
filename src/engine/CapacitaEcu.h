#pragma once
// What the ECU answered to a capability probe at the connect: the block is
// there, it is not, or the probe was never answered. Nothing turns it into a
// bool by itself: each reader says what a capability never answered means
// for it (`Confermata`, `Possibile`, or a switch on `Valore`).
#include <cstdint>
#include <type_traits>

class CapacitaEcu {
public:
    enum class Stato : uint8_t { Presente, Assente, Ignota };
    using enum Stato;

    constexpr CapacitaEcu(Stato stato = Assente) : stato_(stato) {}

    constexpr Stato Valore() const { return stato_; }
    // Answered as there: an unknown one counts as not there.
    constexpr bool Confermata() const { return stato_ == Presente; }
    // There, or never answered: an unknown one counts as maybe there.
    constexpr bool Possibile() const { return stato_ != Assente; }

private:
    Stato stato_;
};
static_assert(!std::is_convertible_v<CapacitaEcu, bool> && !std::is_constructible_v<bool, CapacitaEcu> &&
              !std::is_constructible_v<CapacitaEcu, bool>);
// Nor does its state: `if (c.Valore())` would read "present" as false.
static_assert(!std::is_convertible_v<CapacitaEcu::Stato, bool> && !std::is_convertible_v<CapacitaEcu::Stato, int>);
