#include <gtest/gtest.h>

#include <filesystem>

#include "BaseSpedita.h"
#include "support/SupportoTest.h"

namespace fs = std::filesystem;

// The private copy of a run-time tree: each file in its place and whole
// (the tree given with or without a closing separator), a symbolic link
// kept as one, and nothing written in the copy reaching the tree, whether
// the file was copied or is a program shared with it.
TEST(BaseSpedita, LaCopiaNonScriveMaiNellAlbero) {
    SupportoTest::CartellaBase cartella(false);
    const fs::path albero = cartella.File("albero");
    fs::create_directories(albero / "bin" / "fw");
    SupportoTest::ScriviFile((albero / "bin" / "programma").string(), "eseguibile");
    fs::permissions(albero / "bin" / "programma", fs::perms::owner_all);
    SupportoTest::ScriviFile((albero / "bin" / "fw" / "immagine.frh").string(), "dati");
    fs::create_symlink("programma", albero / "bin" / "collegamento");

    for (const std::string& origine : {albero.string(), albero.string() + "/"}) {
        SCOPED_TRACE(origine);
        const fs::path copia = cartella.File(origine.back() == '/' ? "copia2" : "copia1");
        BaseSpedita::CopiaAlbero(origine, copia);
        EXPECT_EQ(SupportoTest::LeggiFile((copia / "bin" / "programma").string()), "eseguibile");
        EXPECT_EQ(SupportoTest::LeggiFile((copia / "bin" / "fw" / "immagine.frh").string()), "dati");
        ASSERT_TRUE(fs::is_symlink(copia / "bin" / "collegamento"));
        EXPECT_EQ(fs::read_symlink(copia / "bin" / "collegamento"), "programma");

        SupportoTest::ScriviFile((copia / "bin" / "fw" / "immagine.frh").string(), "cambiata");
        fs::remove(copia / "bin" / "programma");
        EXPECT_EQ(SupportoTest::LeggiFile((albero / "bin" / "fw" / "immagine.frh").string()), "dati");
        EXPECT_EQ(SupportoTest::LeggiFile((albero / "bin" / "programma").string()), "eseguibile");
    }
}
