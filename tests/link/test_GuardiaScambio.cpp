// The tests' chained hook before each exchange with the ECU
// (support/GuardiaScambio.h): guards standing at once each run, the newest
// first, then the hook that stood before them; one that ends, before or
// after a newer one, takes out only itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/ModPipe.h"
#include "support/GuardiaScambio.h"

namespace {

std::string corse;
void Propria() { corse += "p"; }

TEST(GuardiaScambio, OgniGuardiaDallaPiuNuovaPoiLAggancioDiPrima) {
    corse.clear();
    ModPipe::PrimaDelloScambioEcu = &Propria;
    {
        std::optional<SupportoTest::GuardiaScambio> a(std::in_place, [] { corse += "a"; });
        {
            SupportoTest::GuardiaScambio b([] { corse += "b"; });
            std::optional<SupportoTest::GuardiaScambio> c(std::in_place, [] { corse += "c"; });
            ModPipe::PrimaDelloScambioEcu();
            EXPECT_EQ(corse, "cbap");
            // The oldest ends first, then the newest: the one between still runs.
            a.reset();
            corse.clear();
            ModPipe::PrimaDelloScambioEcu();
            EXPECT_EQ(corse, "cbp");
            c.reset();
            corse.clear();
            ModPipe::PrimaDelloScambioEcu();
            EXPECT_EQ(corse, "bp");
        }
    }
    // Every guard gone: the hook that stood before them stands again.
    EXPECT_EQ(ModPipe::PrimaDelloScambioEcu, &Propria);
    ModPipe::PrimaDelloScambioEcu = nullptr;
}

} // namespace
