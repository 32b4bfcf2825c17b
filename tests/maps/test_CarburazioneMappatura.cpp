// The coarse grid and a map page: midpoints, step fill, captions, errors.
#include "maps/CarburazioneMappatura.h"
#include "maps/FissaggioMappe.h"

namespace {

// Checks how a 13 x 13 text grid, with captions in row 0 and column 0, maps to a page of 23 rows
// and 24 columns. Grid cell (i, j) lands on page cell (2 * (i - 1), 2 * (j - 1)), and the odd rows
// and columns between are derived: midpoints when the last argument of CaricaGrigliaInMatrice is
// false, copies when it is true. Page column 23 has no grid column of its own and repeats column
// 22.
class CarburazioneMappaturaTest : public FissaggioMappe {};

TestiGriglia GrigliaRidotta(const std::string& valore) {
    TestiGriglia g(13, 13);
    for (int i = 1; i < 13; ++i)
        for (int j = 1; j < 13; ++j) g(i, j) = valore;
    return g;
}

} // namespace

TEST_F(CarburazioneMappaturaTest, VuotaDa128) {
    PaginaMappa p{};
    ASSERT_TRUE(::CarburazioneMappatura::CaricaGrigliaInMatrice(GrigliaRidotta(""), p, 1, false));
    for (const auto& riga : p)
        for (uint8_t v : riga) EXPECT_EQ(v, 128);
}

TEST_F(CarburazioneMappaturaTest, PuntiMediVerticali) {
    struct Caso {
        const char* sopra;
        const char* sotto;
        uint8_t medio;
    };
    // Half the difference is rounded to even and then added to the upper value, so the order
    // matters: 100/101 gives 100 + 0, while 101/100 gives 101 - 0. Likewise 100/97 gives 100 - 2
    // and 100/105 gives 100 + 2.
    for (const Caso& c : {Caso{"100", "103", 102}, Caso{"100", "101", 100}, Caso{"101", "100", 101},
                          Caso{"100", "97", 98}, Caso{"100", "105", 102}}) {
        TestiGriglia g = GrigliaRidotta("0");
        g(1, 1) = c.sopra;
        g(2, 1) = c.sotto;
        PaginaMappa p{};
        ASSERT_TRUE(::CarburazioneMappatura::CaricaGrigliaInMatrice(g, p, 1, false));
        EXPECT_EQ(p[0][0], std::stoi(c.sopra));
        EXPECT_EQ(p[1][0], c.medio) << c.sopra << "/" << c.sotto;
        EXPECT_EQ(p[2][0], std::stoi(c.sotto));
    }
}

TEST_F(CarburazioneMappaturaTest, Riga21ColonnaUltimaEBordi) {
    TestiGriglia g = GrigliaRidotta("0");
    // Row 21 rounds the mean itself, 101.5 to 102. The rule of the other midpoint rows would add
    // half of 1, rounded to 0, and give 101.
    g(11, 1) = "101"; // page row 20
    g(12, 1) = "102"; // page row 22
    // Clamping 300 to 255 first would bring the midpoint with 0 down to about 127 instead of 150.
    g(1, 11) = "300"; // page column 20
    g(1, 12) = "0";   // page column 22
    g(3, 3) = "-5";
    // Decimals are cut off, not rounded: 130.7 is stored as 130.
    g(3, 4) = "130.7";
    g(4, 4) = "-0.5";
    PaginaMappa p{};
    ASSERT_TRUE(::CarburazioneMappatura::CaricaGrigliaInMatrice(g, p, 1, false));
    EXPECT_EQ(p[21][0], 102); // rounded mean, not 101
    EXPECT_EQ(p[0][20], 255);
    EXPECT_EQ(p[0][21], 150); // midpoint before clamping
    EXPECT_EQ(p[0][22], 0);
    EXPECT_EQ(p[4][4], 0);
    EXPECT_EQ(p[4][6], 130);
    EXPECT_EQ(p[6][6], 0);
    for (int r = 0; r < 23; ++r) EXPECT_EQ(p[r][23], p[r][22]) << r;
}

TEST_F(CarburazioneMappaturaTest, SpianaCopiaIPunti) {
    TestiGriglia g = GrigliaRidotta("0");
    g(1, 1) = "7";
    g(12, 12) = "9";
    g(6, 6) = "4";
    PaginaMappa p{};
    ASSERT_TRUE(::CarburazioneMappatura::CaricaGrigliaInMatrice(g, p, 1, true));
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) EXPECT_EQ(p[r][c], 7);
    // Grid cell (6, 6) fills the 2 x 2 block that starts at page cell (10, 10).
    for (auto [r, c] : {std::pair{10, 10}, {10, 11}, {11, 10}, {11, 11}}) EXPECT_EQ(p[r][c], 4);
    EXPECT_EQ(p[2][2], 0);
    // Row 22 is the last page row, so this block is only one row high. Row 21 above it belongs to
    // grid row 11, which holds 0.
    for (auto [r, c] : {std::pair{22, 22}, {22, 23}}) EXPECT_EQ(p[r][c], 9);
    EXPECT_EQ(p[21][22], 0);
}

TEST_F(CarburazioneMappaturaTest, TestoNonNumericoLasciaLaPagina) {
    // A single blank is refused, unlike an empty cell, which gives 128. 1E10 is refused as well,
    // not clamped to 255 as 300 is.
    for (const char* cattivo : {"abc", " ", "1E10"}) {
        TestiGriglia g = GrigliaRidotta("5");
        g(4, 7) = cattivo;
        PaginaMappa p{};
        p[3][3] = 77;
        EXPECT_FALSE(::CarburazioneMappatura::CaricaGrigliaInMatrice(g, p, 1, false)) << cattivo;
        EXPECT_EQ(p[3][3], 77);
        // The bad cell belongs to page row 6, so a 5 here would mean that earlier cells were
        // written before the error was found.
        EXPECT_EQ(p[0][0], 0);
    }
}

TEST_F(CarburazioneMappaturaTest, AndataERitorno) {
    PaginaMappa p{};
    for (int r = 0; r < 23; ++r)
        for (int c = 0; c < 24; ++c) p[r][c] = static_cast<uint8_t>(r * 10 + c);
    p[1][1] = 200; // not a midpoint: recomputed
    TestiGriglia g(13, 13);
    ::CarburazioneMappatura::CaricaMatriceInGriglia(g, p, 1);
    EXPECT_EQ(g(1, 1), "0");
    EXPECT_EQ(g(2, 3), "24");
    EXPECT_EQ(g(0, 0), "");
    PaginaMappa q = p;
    ASSERT_TRUE(::CarburazioneMappatura::CaricaGrigliaInMatrice(g, q, 1, false));
    for (int r = 0; r < 23; r += 2)
        for (int c = 0; c < 23; c += 2) EXPECT_EQ(q[r][c], p[r][c]);
    // Derived again from its neighbours 1 above and 21 below, so the 200 does not survive the trip
    // through the grid.
    EXPECT_EQ(q[1][1], 11);
}

TEST_F(CarburazioneMappaturaTest, Didascalie) {
    ModGlobFunct::SeparatoreDecimale = ",";
    ModBlck::AsseGiri rpm{};
    ModBlck::AsseTempi tinj{};
    rpm[1] = 39;  // 2496 rpm -> 2500
    rpm[0] = 99;  // never shown
    // The last rpm caption takes point 23, not 22: 125 * 64 = 8000.
    rpm[23] = 125;
    tinj[1] = 20; // 2.56 ms -> 2.5
    // 178 * 0.128 = 22.784 ms, shown to the nearest quarter as 22,75 with the decimal separator
    // set above.
    tinj[22] = 178;
    TestiGriglia g(13, 13);
    ::CarburazioneMappatura::CaricaAssiInMatrice(g, rpm, tinj);
    EXPECT_EQ(g(0, 1), "2500");
    EXPECT_EQ(g(0, 12), "8000");
    EXPECT_EQ(g(1, 0), "2,5");
    EXPECT_EQ(g(12, 0), "22,75");
}

TEST_F(CarburazioneMappaturaTest, SpianaInterpolazione) {
    MatriceInteri m{};
    m[0][0] = 7;
    m[22][2] = 5;
    ::CarburazioneMappatura::SpianaInterpolazionedellaMappa(m);
    // Counting over the whole matrix shows that the 7 fills its own 2 x 2 block and spreads no
    // further.
    int sette = 0;
    for (const auto& riga : m)
        for (int32_t v : riga) sette += v == 7;
    EXPECT_EQ(sette, 4);
    EXPECT_EQ(m[1][1], 7);
    EXPECT_EQ(m[22][3], 5);
    EXPECT_EQ(m[21][2], 0); // row 22 is not copied upwards
}
