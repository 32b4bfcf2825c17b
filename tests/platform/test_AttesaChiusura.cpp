// The wait on a window's "to close" flag ends when the flag is set or the
// flag goes, and leaves nothing registered behind whichever way it ends.
#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "platform/AttesaChiusura.h"

using Piattaforma::AttendiChiusura;
using Piattaforma::FlagChiusura;

TEST(AttesaChiusura, FinisceColFlagOColSuoDistruttoreENonLasciaAttese) {
    FlagChiusura flag;
    QTimer::singleShot(0, [&] { flag = true; });
    EXPECT_TRUE(AttendiChiusura(flag));
    EXPECT_FALSE(flag.Atteso());

    auto via = std::make_unique<FlagChiusura>();
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(via->Atteso());
        via.reset();
    });
    EXPECT_FALSE(AttendiChiusura(*via));
}

// A throw from inside the wait (a handler's error caught above it) leaves no
// dead loop in the flag: a later wait on it, and its setting, are sound.
TEST(AttesaChiusura, UnLancioDaDentroNonLasciaUnCicloMortoNelFlag) {
    FlagChiusura flag;
    QTimer::singleShot(0, [] { throw std::runtime_error("handler"); });
    EXPECT_THROW(AttendiChiusura(flag), std::runtime_error);
    EXPECT_FALSE(flag.Atteso());

    QTimer::singleShot(0, [&] { flag = true; });
    EXPECT_TRUE(AttendiChiusura(flag));
    EXPECT_FALSE(flag.Atteso());
}
