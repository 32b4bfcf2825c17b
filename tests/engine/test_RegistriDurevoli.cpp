// The records that outlive an interruption, through the real writer: each
// reaches the disk (file, then its folder's names) before the writer returns,
// and a record that cannot be read is set aside once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ModBlckFile.h"
#include "engine/ModMainIdentitaEcu.h"
#include "support/SupportoTest.h"
#include "engine/ChiamateFile.h"

namespace {

namespace fs = std::filesystem;

class RegistriDurevoli : public ::testing::Test {
protected:
    void TearDown() override { ModBlck::PrimaDiChiamataFile = nullptr; }
    SupportoTest::CartellaBase base;
};

TEST_F(RegistriDurevoli, IlRegistroRaggiungeIlDiscoPrimaDelRitorno) {
    // A record in a folder made for it, then written again over itself: the
    // temporary's bytes are synced before the rename, the folder's names
    // after it, and a new folder's own name in its parent as well.
    ModMain::IdentitaEcu id;
    id.Parti["ECU"] = "0102";
    const std::string cartella = base.File("Tune");
    const std::string percorso = cartella + "/Registro_1.txt";
    const std::string temporaneo = cartella + "/.Registro_1.txt.tmp";
    fs::remove_all(cartella);
    struct Caso {
        const char* nome;
        std::vector<std::string> attese;
    } casi[] = {
        {"new folder",
         {"fsync " + base.Percorso(), "open " + temporaneo, "write " + temporaneo, "fsync " + temporaneo,
          "rename " + percorso, "fsync " + cartella}},
        {"over itself",
         {"open " + temporaneo, "write " + temporaneo, "fsync " + temporaneo, "rename " + percorso, "fsync " + cartella}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ChiamateFile([&] { EXPECT_TRUE(ModMain::ScriviRegistro(percorso, id, {{"FILE", "41"}})); }), c.attese);
        const auto letto = ModMain::LeggiFileRegistro(percorso, false);
        ASSERT_TRUE(letto.has_value());
        EXPECT_EQ(letto->Identita, id);
    }
}

TEST_F(RegistriDurevoli, UnRegistroIlleggibileMessoDaParteUnaVolta) {
    // Set aside beside itself, replacing one set aside before; the path it
    // has now is what a box names. One that cannot be moved keeps its own.
    const std::string percorso = base.File("Tune/Registro_2.txt");
    fs::create_directories(base.File("Tune"));
    SupportoTest::ScriviFile(percorso + ".illeggibile", "older");
    SupportoTest::ScriviFile(percorso, "FINE=0 damaged");
    EXPECT_EQ(ModMain::MettiDaParteRegistro(percorso), percorso + ".illeggibile");
    EXPECT_FALSE(fs::exists(percorso));
    EXPECT_EQ(SupportoTest::LeggiFile(percorso + ".illeggibile"), "FINE=0 damaged");
    EXPECT_EQ(ModMain::MettiDaParteRegistro(percorso), percorso);
}

} // namespace
