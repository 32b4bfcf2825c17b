// The records that outlive an interruption, through the real writer: each
// reaches the disk (file, then its folder's names) before the writer returns,
// and a record that cannot be read is set aside once.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/ClsLingue.h"
#include "core/ModBlckFile.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainIdentitaEcu.h"
#include "platform/Dialoghi.h"
#include "support/DizionarioProva.h"
#include "support/Ripristino.h"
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
    const std::string temporaneo = cartella + "/.Registro_1.txt." + std::to_string(::getpid()) + ".tmp";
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
    // Set aside beside itself, replacing one set aside before, the rename
    // synced to the disk; the path it has now is what a box names. One that
    // cannot be moved keeps its own.
    const std::string percorso = base.File("Tune/Registro_2.txt");
    fs::create_directories(base.File("Tune"));
    SupportoTest::ScriviFile(percorso + ".illeggibile", "older");
    SupportoTest::ScriviFile(percorso, "FINE=0 damaged");
    std::string daParte;
    EXPECT_EQ(ChiamateFile([&] { daParte = ModMain::MettiDaParteRegistro(percorso); }),
              (std::vector<std::string>{"rename " + percorso + ".illeggibile", "fsync " + base.File("Tune")}));
    EXPECT_EQ(daParte, percorso + ".illeggibile");
    EXPECT_FALSE(fs::exists(percorso));
    EXPECT_EQ(SupportoTest::LeggiFile(percorso + ".illeggibile"), "FINE=0 damaged");
    EXPECT_EQ(ModMain::MettiDaParteRegistro(percorso), percorso);
}

TEST_F(RegistriDurevoli, IlBoxNominaCioCheImpedisceIlRegistro) {
    // A folder standing at the record's own path is named, and said not to
    // be a file; a record whose folder cannot be made (a file stands there)
    // names its folder, as before.
    const SupportoTest::Ripristino dizionarioPrima(ModMain::Dizionario);
    ClsLingue dizionario;
    SupportoTest::CaricaDizionario(dizionario, base.File("lng/diz.diz"), base.File("lng/diz.con"));
    ModMain::IdentitaEcu id;
    id.Parti["ECU"] = "0102";
    const std::string cartellaAlPosto = base.File("Tune/Registro_3.txt");
    const std::string fileAlPosto = base.File("Data/Nessuna");
    fs::create_directories(cartellaAlPosto);
    SupportoTest::ScriviFile(fileAlPosto, "a file, not a folder");
    struct Caso {
        std::string percorso;
        int16_t voce;
        std::string nominato;
    } casi[] = {
        {cartellaAlPosto, ModMain::VoceNonUnFileAlPosto, cartellaAlPosto},
        {fileAlPosto + "/Registro_4.txt", ModMain::VoceCartellaNonScrivibile, fileAlPosto},
    };
    ASSERT_NE(ModMain::TestoVoce(ModMain::VoceNonUnFileAlPosto), ModMain::TestoVoce(ModMain::VoceCartellaNonScrivibile));
    for (const auto& c : casi) {
        SCOPED_TRACE(c.percorso);
        EXPECT_FALSE(ModMain::ScriviRegistro(c.percorso, id, {{"FILE", "41"}}));
        const std::string atteso = ModMain::TestoVoce(c.voce) + "\r\n" + c.nominato;
        EXPECT_EQ(ModMain::TestoCartellaNonScrivibile(c.percorso), atteso);
        Piattaforma::Copione::Azzera();
        ModMain::AvvisaCartellaNonScrivibile(c.percorso);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].testo.toStdString(), atteso);
    }
    Piattaforma::Copione::Azzera();
}

} // namespace
