// The index vectors and the working axes converted both ways, with refusals.
#include "maps/FissaggioMappe.h"
#include "maps/ModBlckAssi.h"

#include <QtWidgets/QWidget>

#include "core/ModMainSchermo.h"

namespace {

// Checks the conversion between index vectors, which give each rpm or injection-time entry its map
// column or row, and axes, which hold the first entry of each column or row. The last argument of
// ConvertiVettoriAssi sets the direction: true fills the axes from the vectors, false the vectors
// from the axes. It returns 0 or a state naming the side that broke a rule, while
// CalcolaVettoriAssi turns that state into a bool and a message. The helpers below build valid
// vectors, which the refusal tests on vectors then damage in one place.
class Assi : public FissaggioMappe {};

// Column k starts at entry 4 * k, so column 23 starts at 92 and holds through 127.
std::array<uint8_t, 128> VettoreRpmRegolare() {
    std::array<uint8_t, 128> v{};
    for (int i = 0; i < 128; ++i) v[i] = static_cast<uint8_t>(std::min(i / 4, 23));
    return v;
}

// Row k starts at entry 5 * k, so row 22, the last of the 23, starts at 110 and holds through 179.
std::array<uint8_t, 180> VettoreTinjRegolare() {
    std::array<uint8_t, 180> v{};
    for (int i = 0; i < 180; ++i) v[i] = static_cast<uint8_t>(std::min(i / 5, 22));
    return v;
}

} // namespace

TEST_F(Assi, AndataERitornoRegolari) {
    auto rpm = VettoreRpmRegolare();
    auto tinj = VettoreTinjRegolare();
    ModBlck::AsseGiri asseRpm{};
    ModBlck::AsseTempi asseTinj{};
    ASSERT_EQ(ModBlck::ConvertiVettoriAssi(rpm, tinj, asseRpm, asseTinj, true), 0);
    for (int k = 0; k < 24; ++k) EXPECT_EQ(asseRpm[k], 4 * k);
    for (int k = 0; k < 23; ++k) EXPECT_EQ(asseTinj[k], 5 * k);
    // Start from zeroed vectors, so a match can only come from the conversion back.
    std::array<uint8_t, 128> rpm2{};
    std::array<uint8_t, 180> tinj2{};
    ASSERT_EQ(ModBlck::ConvertiVettoriAssi(rpm2, tinj2, asseRpm, asseTinj, false), 0);
    EXPECT_EQ(rpm2, rpm);
    EXPECT_EQ(tinj2, tinj);
    EXPECT_EQ(rpm2[92], 23);
    EXPECT_EQ(rpm2[127], 23);
}

TEST_F(Assi, RifiutiLascianoTuttoComEra) {
    struct Caso {
        const char* nome;
        int posizione; // entry changed in the rpm (or, above 1000, tinj) vector
        uint8_t valore;
        // 1 when the rpm vector is refused, 2 when the tinj vector is.
        int32_t stato;
    };
    // The regular rpm vector rises at 4, 8, ...; its entry 3 is 0.
    for (const Caso& c : {Caso{"inizia da 1", 0, 1, 1}, Caso{"salto", 4, 2, 1}, Caso{"discesa", 8, 0, 1},
                          Caso{"24 righe tempo", 1178, 23, 2}, Caso{"tempo da 1", 1000, 1, 2}}) {
        auto rpm = VettoreRpmRegolare();
        auto tinj = VettoreTinjRegolare();
        if (c.posizione >= 1000) tinj[c.posizione - 1000] = c.valore;
        else rpm[c.posizione] = c.valore;
        // Makes the start at 1 the only broken rule; with entry 0 alone changed, the vector would
        // also fall from 1 to 0.
        if (c.posizione == 0) rpm[1] = rpm[2] = rpm[3] = 1; // 1, 1, 1, 1, 1, ...
        ModBlck::AsseGiri asseRpm{};
        // A successful conversion would put 20 at rpm point 5 and 25 at tinj point 5, so a 9 left
        // there means no write. Both axes are checked in every case: a bad tinj vector must leave
        // the rpm axis alone too, although the rpm vector is valid.
        asseRpm.fill(9);
        ModBlck::AsseTempi asseTinj{};
        asseTinj.fill(9);
        EXPECT_EQ(ModBlck::ConvertiVettoriAssi(rpm, tinj, asseRpm, asseTinj, true), c.stato) << c.nome;
        EXPECT_EQ(asseRpm[5], 9) << c.nome;
        EXPECT_EQ(asseTinj[5], 9) << c.nome;
    }
    // An rpm vector reaching column 24 before its last entry.
    auto rpm = VettoreRpmRegolare();
    // Valid columns are 0 to 23. The step from 23 to 24 is a rise by one, so only the range rule
    // can refuse it.
    rpm[126] = 24;
    auto tinj = VettoreTinjRegolare();
    ModBlck::AsseGiri asseRpm{};
    ModBlck::AsseTempi asseTinj{};
    EXPECT_EQ(ModBlck::ConvertiVettoriAssi(rpm, tinj, asseRpm, asseTinj, true), 1);
}

TEST_F(Assi, UltimaVoceContaComeSalita) {
    // The only rise to column 23 at the very last entry: the axis gets it, so
    // it converts back to the same vector.
    std::array<uint8_t, 128> rpm{};
    // Column 22 starts at entry 110 and holds through 126, which leaves entry 127 as the only
    // place for column 23.
    for (int i = 0; i < 127; ++i) rpm[i] = static_cast<uint8_t>(std::min(i / 5, 22));
    rpm[127] = 23;
    auto tinj = VettoreTinjRegolare();
    ModBlck::AsseGiri asseRpm{};
    ModBlck::AsseTempi asseTinj{};
    ASSERT_EQ(ModBlck::ConvertiVettoriAssi(rpm, tinj, asseRpm, asseTinj, true), 0);
    EXPECT_EQ(asseRpm[23], 127);
    std::array<uint8_t, 128> ritorno{};
    std::array<uint8_t, 180> tinj2{};
    ASSERT_EQ(ModBlck::ConvertiVettoriAssi(ritorno, tinj2, asseRpm, asseTinj, false), 0);
    EXPECT_EQ(ritorno, rpm);
}

TEST_F(Assi, UltimaVoceNonControllata) {
    // The last entry (127, 179) is not held to the rules: whatever it holds
    // besides a rise by one, the vectors are accepted with the axes of the
    // entries before it, and no message is shown.
    struct Caso {
        bool giri;
        uint8_t ultima;
    };
    // 24 for rpm and 23 for tinj are rises by one as well, but to a column or row that has no axis
    // point, so they are ignored like the drops and the jumps to 255.
    for (const Caso& c : {Caso{true, 0}, Caso{true, 22}, Caso{true, 24}, Caso{true, 255}, Caso{false, 0},
                          Caso{false, 21}, Caso{false, 23}, Caso{false, 255}}) {
        SCOPED_TRACE(std::string(c.giri ? "rpm " : "tinj ") + std::to_string(c.ultima));
        auto rpm = VettoreRpmRegolare();
        auto tinj = VettoreTinjRegolare();
        (c.giri ? rpm[127] : tinj[179]) = c.ultima;
        ModBlck::AsseGiri asseRpm{};
        ModBlck::AsseTempi asseTinj{};
        EXPECT_TRUE(ModBlck::CalcolaVettoriAssi(rpm, tinj, asseRpm, asseTinj, true));
        for (int k = 0; k < 24; ++k) EXPECT_EQ(asseRpm[k], 4 * k) << k;
        for (int k = 0; k < 23; ++k) EXPECT_EQ(asseTinj[k], 5 * k) << k;
    }
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

TEST_F(Assi, AssiNonValidiRifiutati) {
    struct Caso {
        const char* nome;
        bool giri;
        int punto;
        uint8_t valore;
        // 3 when the rpm axis is refused, 4 when the tinj axis is.
        int32_t stato;
    };
    // An axis must start at 0, rise strictly and stay inside its vector: 128 and 180 are one past
    // the last entries, 127 and 179. The wrong starts, 1 and 2, still lie below the next points, 4
    // and 5, so only the first rule catches them.
    for (const Caso& c : {Caso{"rpm non da 0", true, 0, 1, 3}, Caso{"rpm uguali", true, 2, 4, 3},
                          Caso{"rpm 128", true, 23, 128, 3}, Caso{"tempo uguali", false, 2, 5, 4},
                          Caso{"tempo 180", false, 22, 180, 4}, Caso{"tempo non da 0", false, 0, 2, 4}}) {
        ModBlck::AsseGiri asseRpm{};
        ModBlck::AsseTempi asseTinj{};
        for (int k = 0; k < 24; ++k) asseRpm[k] = static_cast<uint8_t>(4 * k);
        for (int k = 0; k < 23; ++k) asseTinj[k] = static_cast<uint8_t>(5 * k);
        (c.giri ? asseRpm[c.punto] : asseTinj[c.punto]) = c.valore;
        std::array<uint8_t, 128> rpm{};
        // A valid axis would write 0 at entry 0, so a 7 there shows that neither vector was
        // touched, even when only the other axis was bad.
        rpm.fill(7);
        std::array<uint8_t, 180> tinj{};
        tinj.fill(7);
        EXPECT_EQ(ModBlck::ConvertiVettoriAssi(rpm, tinj, asseRpm, asseTinj, false), c.stato) << c.nome;
        EXPECT_EQ(rpm[0], 7) << c.nome;
        EXPECT_EQ(tinj[0], 7) << c.nome;
    }
}

TEST_F(Assi, RifiutoMostraLaVoceCritica) {
    auto rpm = VettoreRpmRegolare();
    rpm[0] = 1;
    auto tinj = VettoreTinjRegolare();
    ModBlck::AsseGiri asseRpm{};
    ModBlck::AsseTempi asseTinj{};
    // Titled with the main window's present caption.
    QWidget principale;
    principale.setWindowTitle(QStringLiteral("Caption of the main window"));
    ModMain::FinestraPrincipale = &principale;
    EXPECT_FALSE(ModBlck::CalcolaVettoriAssi(rpm, tinj, asseRpm, asseTinj, true));
    // The pointer refers to a local widget and the fixture does not restore it, so it is cleared
    // before an ASSERT can leave the test early.
    ModMain::FinestraPrincipale = nullptr;
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Critica);
    EXPECT_EQ(m[0].titolo, principale.windowTitle());
    // States 1 to 4 select entries 66 to 69. State 5, which no conversion above returns, selects
    // 70.
    for (int32_t s : {1, 2, 3, 4, 5}) EXPECT_EQ(ModBlck::VoceRifiutoAssi(s), s <= 4 ? 65 + s : 70);
}
