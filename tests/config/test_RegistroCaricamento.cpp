// The record of a configuration load into the ECU, over a serial line (the
// standalone simulated ECU behind the relay, the companion in serial mode):
// a load whose record cannot be written writes nothing, a damaged record is
// set aside with a box that does not name it as a file to load, and a load
// cut short is told once.
#include <filesystem>

#include "config/ModMainCaricamentoInterrotto.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/FissaggioLinea.h"
#include "engine/ModMainIdentitaEcu.h"
#include "link/ModBlckTrame.h"
#include "support/RichiestaProva.h"
#include "support/SupportoTest.h"

namespace {

namespace fs = std::filesystem;

// The shell's forwarding of the connect-time note.
class InterfacciaCaricamento : public RegistratoreInterfaccia {
public:
    void CaricamentoNonFinito() override { ModMain::CaricamentoNonFinito(); }
};

class RegistroCaricamentoSuLinea : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioLinea::SetUp();
        ui.reset();
        ui = std::make_unique<InterfacciaCaricamento>();
        ui->testoChiudiObd = Voce(34);
        ASSERT_NO_FATAL_FAILURE(AvviaSuLinea({"Motore=fermo"}));
        ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_HOME));
        file = base.File("Data/a.qdl");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(file));
    }
    // A whole configuration load (request 18) through the executor.
    static void Carica(const std::string& file) {
        ModMain::PercorsoCaricamento = file;
        ModMain::ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RiconnessioneRichiesta = 0;
    }
    // The link timer's reconnect, as at the next start.
    void Riconnessione() {
        ModMain::RiconnessioneRichiesta = 1;
        ModMain::StatoConnessione = STATO_CONNESSO;
        MDIFrm::Timer1Attivo = 0;
        MDIFrm::Timer1_Timer();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    static std::vector<std::string> Messaggi() {
        std::vector<std::string> m;
        for (const auto& e : Piattaforma::Copione::Messaggi()) m.push_back(e.testo.toStdString());
        return m;
    }
    // The ECU writes a load sends that passed the relay so far.
    int32_t Scritture() {
        int32_t n = 0;
        for (const uint8_t c : {CMD_WRITE_BLK2, CMD_WRITE_BLK3, CMD_WRITE_SOGLIE, CMD_WRITE_MAP, CMD_WRITE_ADAT,
                                CMD_WRITE_MAPE, CMD_WRITE_BLK15, CMD_STORE_BLK5})
            n += relay().Passate(c);
        return n;
    }
    // The record of the ECU connected.
    static std::string Registro() {
        return ModMain::PercorsoRegistro(ModMain::PercorsoCaricamentoInCorso, ModMain::IdentitaCorrente(false));
    }
    std::string file;
};

TEST_F(RegistroCaricamentoSuLinea, SenzaRegistroNessunaScrittura) {
    // Tune/ cannot take the record (a file where the folder should be, as a
    // full or read-only folder refuses it; or a folder where the record
    // should be): the load writes nothing to the ECU, fails, and one box
    // names the folder to make writable, or the folder in the record's way;
    // no box says the load was cut short.
    enum class Caso { TuneNonCartella, CartellaAlRegistro };
    for (const auto caso : {Caso::TuneNonCartella, Caso::CartellaAlRegistro}) {
        SCOPED_TRACE(static_cast<int>(caso));
        fs::remove_all(base.File("Tune"));
        if (caso == Caso::TuneNonCartella) {
            SupportoTest::ScriviFile(base.File("Tune"), "not a folder");
        } else {
            fs::create_directories(Registro());
        }
        const int32_t prima = Scritture();
        Piattaforma::Copione::Azzera();
        Carica(file);
        EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
        EXPECT_EQ(Scritture(), prima);
        const std::string atteso = caso == Caso::TuneNonCartella
                                       ? ModMain::TestoVoce(ModMain::VoceCartellaNonScrivibile) + "\r\n" +
                                             fs::path(Registro()).parent_path().string()
                                       : ModMain::TestoVoce(ModMain::VoceNonUnFileAlPosto) + "\r\n" + Registro();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{atteso});
        fs::remove_all(base.File("Tune"));
    }
    // With the folder back, the same load goes through and leaves no record.
    fs::create_directories(base.File("Tune"));
    Piattaforma::Copione::Azzera();
    Carica(file);
    EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_GT(Scritture(), 0);
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_FALSE(fs::exists(Registro()));
}

TEST_F(RegistroCaricamentoSuLinea, RegistroDanneggiatoMessoDaParte) {
    // A record of this ECU that is not whole (random bytes, cut in half, one
    // digit of its hash changed): the connect sets it aside and says that a
    // load may not have finished with its file unknown, naming where the
    // record now is; nothing is written, and the next connect says nothing.
    const std::string registro = Registro();
    const std::string intero = ModMain::ComponiRegistro(ModMain::IdentitaCorrente(false),
                                                        {{"FILE", ModGlobFunct::ConvertiTestoInHex(file)}});
    std::string cifra = intero;
    const size_t fine = cifra.find("FINE=");
    ASSERT_NE(fine, std::string::npos);
    const size_t hash = cifra.find(' ', fine) + 1;
    cifra[hash] = cifra[hash] == '0' ? '1' : '0';
    for (const std::string& testo : {std::string("\x01\xF3\x7Fgarbage\r\n\x02", 12), intero.substr(0, intero.size() / 2),
                                     cifra}) {
        SCOPED_TRACE(testo.size());
        fs::create_directories(base.File("Tune"));
        SupportoTest::ScriviFile(registro, testo);
        const int32_t prima = Scritture();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnessione());
        EXPECT_EQ(Messaggi(), std::vector<std::string>{ModMain::TestoVoce(ModMain::VoceRegistroCaricamentoDanneggiato) +
                                                        "\r\n" + registro + ".illeggibile"});
        EXPECT_FALSE(fs::exists(registro));
        EXPECT_EQ(SupportoTest::LeggiFile(registro + ".illeggibile"), testo);
        EXPECT_EQ(Scritture(), prima);
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnessione());
        EXPECT_TRUE(Messaggi().empty());
        fs::remove(registro + ".illeggibile");
    }
}

TEST_F(RegistroCaricamentoSuLinea, CaricamentoInterrottoDettoUnaVolta) {
    // A load whose reply to a map chunk's write is lost: box 985 says so, and
    // the reconnect that follows in the same run adds no second box for it.
    // A whole record of this ECU left by another run is named (986).
    relay().MutoUnaVolta(CMD_WRITE_MAP, 2);
    Piattaforma::Copione::Azzera();
    Carica(file);
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{ModMain::TestoVoce(ModMain::VoceCaricamentoInterrotto)});
    ASSERT_TRUE(fs::is_regular_file(Registro()));
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnessione());
    EXPECT_TRUE(Messaggi().empty());
}

TEST_F(RegistroCaricamentoSuLinea, PrimaScritturaRifiutataNonLasciaNulla) {
    // The ECU refuses the file's first write: none of the file is in it, so
    // the box says so, not that the load was cut part way, and no record is
    // left for a next start to call it unfinished. Refused after one write
    // was taken, part of the file is in the ECU: 985, the record kept.
    for (const uint8_t ammesse : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(ammesse));
        fs::remove(Registro());
        ModMain::DimenticaCaricamentiDetti();
        ecu().RifiutaScritture(0xFD, ammesse, 1);
        Piattaforma::Copione::Azzera();
        Carica(file);
        EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
        const std::string atteso = ammesse == 0 ? ModMain::TestoVoce(1066) + " " + ModMain::TestoVoce(1097)
                                                : ModMain::TestoVoce(ModMain::VoceCaricamentoInterrotto);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{atteso});
        EXPECT_EQ(fs::is_regular_file(Registro()), ammesse != 0);
    }
    // The next start names no unfinished load for the refused one.
    fs::remove(Registro());
    ModMain::DimenticaCaricamentiDetti();
    ecu().RifiutaScritture(0xFD, 0, 1);
    Carica(file);
    ModMain::DimenticaCaricamentiDetti();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnessione());
    EXPECT_TRUE(Messaggi().empty());
}

} // namespace
