#pragma once
// A window the handler that opened it waits on, with the timers and the link
// running meanwhile: the window sets its flag when it is to close, and the
// wait, an event loop of its own, ends then. It costs what the events cost,
// nothing on a clock.
#include <vector>

namespace Piattaforma {

// The window's "to close" flag, read and set as a bool.
class FlagChiusura {
public:
    FlagChiusura() = default;
    FlagChiusura(bool valore) : valore_(valore) {}
    // Gone with its window: a wait on it ends.
    ~FlagChiusura();
    FlagChiusura(const FlagChiusura&) = delete;
    FlagChiusura& operator=(const FlagChiusura&) = delete;
    // Set, it ends every wait on it.
    FlagChiusura& operator=(bool valore);
    operator bool() const { return valore_; }
    // Whether a wait on it is open.
    bool Atteso() const { return !attese_.empty(); }

private:
    friend bool AttendiChiusura(FlagChiusura& flag);
    struct Attesa;
    bool valore_ = false;
    std::vector<Attesa*> attese_;
};

// Runs the events until `flag` is set (true) or its window is destroyed
// (false: the flag is gone too).
bool AttendiChiusura(FlagChiusura& flag);

} // namespace Piattaforma
