// The program's start on a copy of the base folder with the real companion:
// start values and paths, what the companion receives first, the first-start
// language dialog, the one box for each settings file that cannot be read,
// and the stale companions ended through /proc.
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QRadioButton>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <optional>

#include "core/Applicazione.h"
#include "core/ClsLingue.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "core/ModBlckSetCom.h"
#include "e2e/AvvioE2e.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainImmagineFirmware.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModMainPorte.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "platform/Processi.h"
#include "shell/FRM_ZEBDashBoard.h"
#include "shell/FRM_ZEBPortSearch.h"
#include "shell/FrmLingua.h"
#include "shell/FrmPrima.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/GiornaleCompagno.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"
#include "support/UtenteDialoghi.h"

namespace {

using AvvioE2e::AttendiFinche;

// Every box's title: the caller's, or the program's where it gives none.
void TitoliDelProgramma(const std::vector<Piattaforma::Copione::Evento>& m) {
    for (const auto& e : m) EXPECT_EQ(e.titolo.toStdString(), Applicazione::TitoloApplicazione) << e.testo.toStdString();
}

// The request packets the companion received since the last call.
std::vector<PacchettoRicevuto> Giornale() {
    std::string risposta;
    EXPECT_EQ(ModPipe::InviaComandoPipe(0xE1, "", 2000000, risposta), ModPipe::EsitoTransazione::Fatta);
    return DividiGiornale(ModPipe::DatiRispostaPipe);
}

class AvvioTest : public ::testing::Test {
protected:
    void SetUp() override { Pulisci(); }
    void TearDown() override {
        ModMain::ChiudiAvvio();
        ModMain::MostraSceltaLingua = nullptr;
        ModMain::CartellaCompagno.clear();
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::UscitaRichiesta = 0;
        ModMain::RiconnessioneRichiesta = 0;
        ModMain::LineaPersa = 0;
        MDIFrm::Timer1Attivo = 0;
        Piattaforma::ImpostaAcceleratoreOrologio(1.0);
        Pulisci();
    }

    // The start from the folder's bin/ with the window's timers stopped: a
    // test ticks the link timer itself, so that no search runs inside its own
    // waits on the companion, however loaded the machine.
    static MDIFrm::MDIForm* Avvia(const SupportoTest::CartellaBase& base) {
        ModMain::Main(base.File("bin"));
        MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
        if (f) {
            f->Timer1->stop();
            f->Timer2->stop();
        }
        return f;
    }

private:
    // No box recorded and no once-only warning spent by another test.
    static void Pulisci() {
        Piattaforma::Copione::Azzera();
        ModMain::AvvisiRinviati = false;
        ModMain::AvvisoSettoriFlashMostrato = false;
        ModMain::AvvisoLinguaMostrato = false;
        // A program starts with no settings lines; a file that gives none leaves them so.
        ModMain::RigheConfigScale.clear();
    }
};

} // namespace

TEST_F(AvvioTest, ValoriDiPartenzaPercorsiEPrimiPacchetti) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "1\r\n");
    std::filesystem::remove_all(base.File("Data"));
    ModMain::LivelloExp = -1;
    ModMain::CodiceOperatoreAccettato = -1;
    ModMain::SceltaSeqInj = 0;
    ModMain::ConfigEstesa = 0;
    ModMain::PassiCompensazione = {};
    ModMain::WizardAttivo = -1;

    ASSERT_NE(Avvia(base), nullptr);

    // The companion saw the hello with our own name, then the initialise command.
    const auto g = Giornale();
    ASSERT_GE(g.size(), 2u);
    EXPECT_EQ(g[0].codice, PIPE_HOST_NAME);
    const std::string percorso = Piattaforma::PercorsoProgramma();
    EXPECT_EQ(g[0].dati, percorso.substr(percorso.find_last_of('/') + 1));
    EXPECT_EQ(g[1].codice, PIPE_INIT);
    EXPECT_EQ(g[1].dati, std::string(1, '\0'));
    EXPECT_EQ(g.size(), 2u);

    EXPECT_EQ(ModMain::PercorsoBase, base.Percorso());
    EXPECT_EQ(ModMain::PercorsoSetCom, base.Percorso() + "/bin/SetCom.ini");
    EXPECT_EQ(ModMain::PercorsoPortCom, base.Percorso() + "/bin/PortCom.ini");
    EXPECT_EQ(ModMain::PercorsoConfigScale, base.Percorso() + "/lng/ConfigScale.ini");
    EXPECT_EQ(ModMain::CartellaArchivio, base.Percorso() + "/Data/");
    EXPECT_TRUE(std::filesystem::is_directory(base.File("Data"))); // created when missing
    EXPECT_EQ(ModMain::FileFirmwareScelto, ModMain::PercorsoFirmwareNuovoHw);

    EXPECT_EQ(ModMain::VersioneProgramma, " 1.75.10 - 31/07/2018");
    EXPECT_EQ(ModMain::LivelloExp, 0);
    EXPECT_EQ(ModMain::CodiceOperatoreAccettato, 0);
    EXPECT_EQ(ModMain::FunzioneEstesaEcu.Valore(), CapacitaEcu::Presente);
    EXPECT_EQ(ModMain::SceltaSeqInj, 7); // 3 at start, then the sequence popup's load reads ConfigScale.ini
    EXPECT_EQ(ModMain::ConfigEstesa, -1);
    EXPECT_EQ(ModMain::PassiCompensazione, (std::array<int32_t, 5>{4, 4, 4, 4, 1}));
    EXPECT_EQ(ModMain::WizardAttivo, 0);
    EXPECT_EQ(ModMain::PrimoAvvio, 1);
    EXPECT_EQ(ModMain::PaginaCorrente, SCHEDA_HOME);
    EXPECT_EQ(ModMain::FirmaHardware[1], std::string("\x42\x01\x04\x21\x14\x72", 6));
    const std::string& firma = ModMain::FirmaHardware[0];
    ASSERT_EQ(firma.size(), 68u);
    EXPECT_EQ(firma.substr(0, 5), std::string("\x42\x01\x42\x21\x00", 5));
    uint8_t x = 0;
    for (size_t i = 0; i + 1 < firma.size(); ++i) x ^= static_cast<uint8_t>(firma[i]);
    EXPECT_EQ(x, static_cast<uint8_t>(firma.back()));

    EXPECT_GT(ModBlck::AttesaPipe, 0);
    EXPECT_EQ(ModMain::Dizionario->VoceDizionario(1, 0), "Mondaro VX9 Redadi");
    ASSERT_EQ(ModMain::TabellaCodiciOperatore().size(), 65535u);
    EXPECT_TRUE(ModMain::TabellaCodiciOperatore()[0].has_value());
}

// A missing or short SetCom.ini: start-up goes on with the tables as the file
// left them, the waits take the shipped values, and the link timer's link
// loss, offline ticks and exit run without touching blocks that do not exist.
TEST_F(AvvioTest, SetComMancanteOCortoNonFermaNeLaPartenzaNeIlTimer) {
    const std::string corto =
        "[MSG]\r\n0\r\nIDENT\r\n4102032161\r\n0\r\n\r\n\r\nUB,6,1\r\n"
        "[MSG]\r\n1\r\nLIVE\r\n4102030C4D\r\n1\r\n\r\n\r\nUB,6,1;UW,7,1\r\n";
    for (const bool manca : {true, false}) {
        SCOPED_TRACE(manca ? "mancante" : "corto");
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "0\r\n");
        if (manca) std::filesystem::remove(base.File("bin/SetCom.ini"));
        else base.Scrivi("bin/SetCom.ini", corto);
        ModBlck::AttesaPipe = ModBlck::AttesaGlobale = ModBlck::MoltiplicatoreAttesa = 0;
        ASSERT_NE(Avvia(base), nullptr);
        EXPECT_EQ(TabellaBlocchi.size(), manca ? 1u : 2u);
        EXPECT_EQ(ModBlck::AttesaPipe, ModBlck::AttesaPipePredefinita);
        EXPECT_EQ(ModBlck::AttesaGlobale, ModBlck::AttesaGlobalePredefinita);
        EXPECT_EQ(ModBlck::MoltiplicatoreAttesa, ModBlck::MoltiplicatoreAttesaPredefinito);
        // The first transaction waits its time: the companion answers.
        std::string r;
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, '\x02'), ModBlck::AttesaPipe, r), ModPipe::EsitoTransazione::Fatta);

        // The first link loss (with the first-start load of the default configuration), then exit.
        ModMain::RiconnessioneRichiesta = 0;
        ModMain::StatoConnessione = STATO_CONNESSO;
        ModMain::LineaPersa = 1;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(MDIFrm::Timer1_Timer());
            EXPECT_NO_THROW(ModMain::FinestraAvviata()->Timer2_Timer());
        }
        EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);
        for (const auto& m : Piattaforma::Copione::Messaggi()) ADD_FAILURE() << m.testo.toStdString();
        ModMain::UscitaRichiesta = 1;
        EXPECT_NO_THROW(MDIFrm::Timer1_Timer());
        EXPECT_EQ(ModMain::StatoConnessione, STATO_USCITA);
        ModMain::ChiudiAvvio();
        ModMain::UscitaRichiesta = 0;
        MDIFrm::Timer1Attivo = 0;
    }
}

// SetCom.ini missing, empty or a folder: start-up goes on, and the first link
// tick names the file in one box and goes offline with no search, as STOP
// would. A search would run inside the tick: STOP pressed from a timer of its
// own ends it, so that the test fails instead of waiting.
TEST_F(AvvioTest, SetComIlleggibileUnAvvisoENessunaRicerca) {
    for (const char* caso : {"mancante", "vuoto", "cartella"}) {
        SCOPED_TRACE(caso);
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "1\r\n");
        const std::string setCom = base.File("bin/SetCom.ini");
        std::filesystem::remove(setCom);
        if (caso == std::string("vuoto")) base.Scrivi("bin/SetCom.ini", "");
        if (caso == std::string("cartella")) std::filesystem::create_directories(setCom);
        Piattaforma::Copione::Azzera();
        ASSERT_NE(Avvia(base), nullptr);
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
        ASSERT_EQ(ModMain::RiconnessioneRichiesta, 1); // the load asks for the first connect

        bool cercato = false;
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, [&cercato] {
            if (!cercato && !MDIFrm::IstanzaFRM_ZEBPortSearch->isHidden()) {
                cercato = true;
                MDIFrm::IstanzaFRM_ZEBPortSearch->BUT_STOP_Click();
            }
        });
        stop.start(10);
        MDIFrm::Timer1_Timer();
        MDIFrm::Timer1_Timer();
        stop.stop();

        EXPECT_FALSE(cercato);
        EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u);
        const QString voce = Piattaforma::TestoDaCharset(ModMain::TestoVoce(ModMain::VoceSetComIlleggibile), 0);
        EXPECT_FALSE(voce.isEmpty());
        EXPECT_TRUE(m[0].testo.startsWith(voce + "\r\n")) << m[0].testo.toStdString();
        EXPECT_TRUE(m[0].testo.endsWith(QString::fromStdString(setCom)));
        TitoliDelProgramma(m);
        // The dashboard the search would have given back is there.
        EXPECT_FALSE(MDIFrm::IstanzaFRM_ZEBDashBoard->isHidden());
        ModMain::ChiudiAvvio();
        MDIFrm::Timer1Attivo = 0;
    }
}

// A dictionary that gives no language: one fixed box names it, no language is
// asked for, and the language on file is kept for the dictionary put right.
TEST_F(AvvioTest, DizionarioIlleggibileUnAvvisoFisso) {
    std::mt19937 generatore(20240611);
    std::string casuali(6000, '\0');
    for (char& c : casuali) c = static_cast<char>(generatore());
    const std::pair<const char*, std::string> casi[] = {
        {"cartella", {}}, {"vuoto", ""}, {"casuale", casuali}, {"troppo grande", {}}};
    for (const bool conLingua : {true, false}) {
        for (const auto& [nome, contenuto] : casi) {
            SCOPED_TRACE(std::string(nome) + (conLingua ? "" : ", first start"));
            SupportoTest::CartellaBase base;
            const std::string diz = base.File("lng/diz.diz");
            if (conLingua) base.Scrivi("lng/diz.con", "1\r\n");
            else std::filesystem::remove(base.File("lng/diz.con"));
            if (nome == std::string("troppo grande")) {
                std::filesystem::resize_file(diz, ModBlck::DimensioneMassimaFile + 1);
            } else if (nome == std::string("cartella")) {
                std::filesystem::remove(diz);
                std::filesystem::create_directories(diz);
            } else {
                base.Scrivi("lng/diz.diz", contenuto);
            }
            int scelte = 0;
            ModMain::MostraSceltaLingua = [&scelte](FrmLingua& d) {
                ++scelte;
                d.Option1_MouseUp(0);
            };
            Piattaforma::Copione::Azzera();
            ASSERT_NE(Avvia(base), nullptr);
            const auto m = Piattaforma::Copione::Messaggi();
            ASSERT_EQ(m.size(), 1u);
            EXPECT_TRUE(m[0].testo.startsWith("The dictionary could not be read")) << m[0].testo.toStdString();
            EXPECT_TRUE(m[0].testo.endsWith(QString::fromStdString(diz)));
            EXPECT_EQ(scelte, 0);
            EXPECT_EQ(SupportoTest::LeggiFile(base.File("lng/diz.con")), conLingua ? "1\r\n" : "-1\r\n");
            ModMain::ChiudiAvvio();
        }
    }
}

// A VirUzo.ini the companion refuses (a folder, over its bound): the box that
// names it comes before the lost companion's time-out.
TEST_F(AvvioTest, VirUzoIniIlleggibileNominatoPrimaDelTempoScaduto) {
    for (const bool cartella : {true, false}) {
        SCOPED_TRACE(cartella ? "cartella" : "troppo grande");
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "1\r\n");
        const std::string ini = base.File("bin/VirUzo.ini");
        std::filesystem::remove(ini);
        if (cartella) {
            std::filesystem::create_directories(ini);
        } else {
            std::string testo = "Modo=simulata\r\nComSimulata=3\r\n;";
            testo.resize(static_cast<size_t>(ModMain::DimensioneMassimaVirUzoIni) + 1, 'x');
            base.Scrivi("bin/VirUzo.ini", testo);
        }
        Piattaforma::Copione::Azzera();
        ASSERT_NE(Avvia(base), nullptr);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 2u);
        const int16_t voce = cartella ? ModMain::VoceCompagnoSenzaImpostazioni : ModMain::VoceFileTroppoGrande;
        EXPECT_TRUE(m[0].testo.startsWith(Piattaforma::TestoDaCharset(ModMain::TestoVoce(voce), 0) + "\r\n" +
                                          QString::fromStdString(ini)))
            << m[0].testo.toStdString();
        EXPECT_EQ(m[1].testo, "Error 007 - Time Out");
        TitoliDelProgramma(m);
        EXPECT_EQ(ModMain::UscitaRichiesta, 1);
        ModMain::ChiudiAvvio();
    }
}

// A ConfigScale.ini that gives no lines is named in one box, in the chosen
// language; one over its bound in the size box, and nothing follows it.
TEST_F(AvvioTest, ConfigScaleIlleggibileUnSoloAvviso) {
    for (const char* caso : {"troppo grande", "mancante", "vuoto", "cartella"}) {
        SCOPED_TRACE(caso);
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "1\r\n");
        const std::string file = base.File("lng/ConfigScale.ini");
        const bool grande = caso == std::string("troppo grande");
        if (grande) std::filesystem::resize_file(file, ModBlck::DimensioneMassimaFile + 1);
        else std::filesystem::remove(file);
        if (caso == std::string("vuoto")) base.Scrivi("lng/ConfigScale.ini", "");
        if (caso == std::string("cartella")) std::filesystem::create_directories(file);
        Piattaforma::Copione::Azzera();
        ASSERT_NE(Avvia(base), nullptr);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u) << m.back().testo.toStdString();
        const int16_t voce = grande ? ModMain::VoceFileTroppoGrande : ModMain::VoceImpostazioniIlleggibili;
        EXPECT_EQ(m[0].testo, Piattaforma::TestoDaCharset(ModMain::TestoVoce(voce), 0) + "\r\n" +
                                  QString::fromStdString(file) + (grande ? " (> 2 MB)" : ""));
        TitoliDelProgramma(m);
        ModMain::ChiudiAvvio();
    }
}

TEST_F(AvvioTest, PrimoAvvioMostraLaSceltaDellaLinguaPrimaDellaFinestra) {
    SupportoTest::CartellaBase base;
    std::filesystem::remove(base.File("lng/diz.con"));
    int mostrato = 0;
    ModMain::MostraSceltaLingua = [&](FrmLingua& d) {
        ++mostrato;
        EXPECT_EQ(ModMain::FinestraAvviata(), nullptr);
        EXPECT_EQ(d.Option1.size(), 2u);
        d.Option1_MouseUp(1);
    };
    Avvia(base);
    EXPECT_EQ(mostrato, 1);
    EXPECT_EQ(ModMain::Dizionario->IdLingua(), 1);
    EXPECT_EQ(SupportoTest::LeggiFile(base.File("lng/diz.con")), "1\r\n");
    EXPECT_EQ(ModMain::Dizionario->VoceDizionario(1, 0), "Mondaro VX9 Redadi");
    ModMain::ChiudiAvvio();

    // The next start finds the language and asks nothing.
    Avvia(base);
    EXPECT_EQ(mostrato, 1);
    EXPECT_EQ(ModMain::Dizionario->IdLingua(), 1);
}

// Files read before the dictionary: their boxes wait for the language chosen
// at the first start and then show their entry in it.
TEST_F(AvvioTest, AvvisiPrimaDelDizionarioNellaLinguaScelta) {
    struct Caso {
        const char* file;
        int16_t voce;
    };
    for (const Caso& c : {Caso{"bin/Flash.ini", ModMain::VoceSettoreFuoriFlash},
                          Caso{"bin/fw/QDLPower_NewHw.frh", ModMain::VoceFileTroppoGrande}}) {
        SupportoTest::CartellaBase base;
        std::filesystem::remove(base.File("lng/diz.con"));
        if (c.voce == ModMain::VoceSettoreFuoriFlash)
            base.Scrivi(c.file, "H00FF0000 - H00FF7FFF\r\nH00FF8000 - H01FFDFFF\r\n");
        else
            std::filesystem::resize_file(base.File(c.file), (uintmax_t(16) << 20) + 1);
        ModMain::AvvisoSettoriFlashMostrato = false;
        Piattaforma::Copione::Azzera();
        size_t boxPrimaDellaScelta = 99;
        ModMain::MostraSceltaLingua = [&](FrmLingua& d) {
            boxPrimaDellaScelta = Piattaforma::Copione::Messaggi().size();
            d.Option1_MouseUp(1);
        };
        Avvia(base);
        EXPECT_EQ(boxPrimaDellaScelta, 0u) << c.file;
        const auto messaggi = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(messaggi.size(), 1u) << c.file;
        const std::string voce = ModMain::Dizionario->VoceDizionario(1, c.voce);
        ASSERT_FALSE(voce.empty());
        EXPECT_TRUE(messaggi[0].testo.startsWith(Piattaforma::TestoDaCharset(voce, ModMain::CharsetCorrente())))
            << messaggi[0].testo.toStdString();
        EXPECT_TRUE(messaggi[0].testo.contains(QString::fromStdString(c.file).section('/', -1)));
        ModMain::ChiudiAvvio();
    }
}

// A base folder where the language file cannot be written: the language
// picked holds for the session, its texts show, and one box says so.
TEST_F(AvvioTest, LinguaNonSalvabileValePerLaSessioneConUnAvviso) {
    SupportoTest::CartellaBase base;
    std::filesystem::remove(base.File("lng/diz.con"));
    std::filesystem::create_directories(base.File("lng/diz.con")); // cannot become a file
    Piattaforma::Copione::Azzera();
    ModMain::AvvisoLinguaMostrato = false;
    ModMain::MostraSceltaLingua = [](FrmLingua& d) { d.Option1_MouseUp(1); };
    Avvia(base);
    ASSERT_NE(ModMain::Dizionario, nullptr);
    EXPECT_EQ(ModMain::Dizionario->IdLingua(), 1);
    EXPECT_EQ(ModMain::TestoVoce(73), "Uscire dal programma?");
    EXPECT_EQ(ModMain::TestoVoce(0), "Mondaro VX9 Redadi");
    const auto& m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(), ModMain::TestoVoce(ModMain::VoceLinguaNonSalvata));
    // Another pick in the same session: no second box.
    ModMain::Dizionario->IdLingua(0);
    ModMain::AvvisaSeLinguaNonSalvata();
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    Piattaforma::Copione::Azzera();
}

// A box that comes while the splash is up, the splash clicked and the box
// left open past the splash's end: the splash, which closes and deletes
// itself on its own timer, never owns the box, and never stays over it (kept
// above the program's windows, it goes while a box is up). SetCom.ini's box
// comes at the first link tick, the trace page's files' boxes while the window
// loads.
TEST_F(AvvioTest, UnAvvisoSottoLoSplashNonCadeConLui) {
    std::mt19937 generatore(20261212);
    std::string casuali(4096, '\0');
    for (char& c : casuali) c = static_cast<char>(generatore());
    const struct {
        const char* nome;
        const char* file;
        std::optional<std::string> contenuto; // nothing: a folder; over the bound when the text is "+"
        bool alPrimoTick;
    } casi[] = {
        {"SetCom.ini mancante", "bin/SetCom.ini", std::string("-"), true},
        {"SetCom.ini vuoto", "bin/SetCom.ini", std::string(), true},
        {"SetCom.ini cartella", "bin/SetCom.ini", std::nullopt, true},
        {"SetCom.ini casuale", "bin/SetCom.ini", casuali, true},
        {"SetCom.ini UTF-16", "bin/SetCom.ini", std::string("16"), true},
        {"OsciSetUp.ini troppo grande", "lng/OsciSetUp.ini", std::string("+"), false},
        {"OsciList.ini troppo grande", "lng/OsciList.ini", std::string("+"), false},
    };
    using SupportoTest::UtenteDialoghi;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "1\r\n");
        const std::string file = base.File(c.file);
        const std::string originale = base.Leggi(c.file);
        std::filesystem::remove(file);
        if (!c.contenuto) {
            std::filesystem::create_directories(file);
        } else if (*c.contenuto == "+") {
            base.Scrivi(c.file, originale);
            std::filesystem::resize_file(file, ModBlck::DimensioneMassimaFile + 1);
        } else if (*c.contenuto == "16") {
            std::string utf16("\xff\xfe", 2);
            for (const char b : originale) utf16 += std::string{b, '\0'};
            base.Scrivi(c.file, utf16);
        } else if (*c.contenuto != "-") {
            base.Scrivi(c.file, *c.contenuto);
        }

        QPointer<FrmPrima> splash;
        const auto trovaSplash = [&splash] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = dynamic_cast<FrmPrima*>(w); s && s->isVisible()) splash = s;
            return splash != nullptr;
        };
        bool splashSopra = false, splashAncoraSopra = true, proprietarioSplash = true, boxDopoLoSplash = false,
             boxAttivo = false;
        UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* box) {
            splashSopra = trovaSplash();
            proprietarioSplash = box->parentWidget() && box->parentWidget()->window() == splash.data();
            // The user clicks the splash; its time would last a minute more.
            if (splash) {
                splash->IstanteFine = ModGlobFunct::LeggiMicrosecondi() + 60e6;
                QTest::mouseClick(splash, Qt::LeftButton);
                splash->activateWindow();
            }
            splashAncoraSopra = !AttendiFinche([&] { return !splash || !splash->isVisible(); }, Lentezza::LimiteMs());
            // The splash's time runs out with the box still open.
            if (splash) splash->IstanteFine = ModGlobFunct::LeggiMicrosecondi();
            AttendiFinche([&] { return !splash; }, Lentezza::LimiteMs());
            const QPointer<QDialog> aperto(box);
            boxDopoLoSplash = aperto && aperto->isVisible() && !splash;
            // The splash held the keyboard: once it has gone, the box does.
            boxAttivo = AttendiFinche([&] { return aperto && QApplication::activeWindow() == aperto.data(); },
                                      Lentezza::LimiteMs());
            if (aperto) UtenteDialoghi::Clicca(aperto, QMessageBox::Ok);
        });
        // The splash's four seconds stretched, so that it is still up at the first tick however slow the load.
        if (c.alPrimoTick) Piattaforma::ImpostaAcceleratoreOrologio(0.25);
        MDIFrm::MDIForm* f = Avvia(base);
        ASSERT_NE(f, nullptr);
        if (c.alPrimoTick) {
            ASSERT_TRUE(trovaSplash());
            EXPECT_TRUE(SupportoTest::Attiva(splash));
            MDIFrm::Timer1_Timer();
        }
        Piattaforma::ImpostaAcceleratoreOrologio(1.0);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        EXPECT_TRUE(splashSopra);
        EXPECT_FALSE(proprietarioSplash);
        EXPECT_FALSE(splashAncoraSopra);
        EXPECT_TRUE(boxDopoLoSplash);
        EXPECT_TRUE(boxAttivo);
        ModMain::ChiudiAvvio();
        MDIFrm::Timer1Attivo = 0;
    }
}


TEST_F(AvvioTest, CompagniRimastiTerminatiUnoAUno) {
    // Stand-ins for companions left from an earlier run: the same program
    // file, plus one of the same name elsewhere, which is not ours.
    SupportoTest::CartellaBase cartella(false);
    std::filesystem::create_directories(cartella.File("bin"));
    std::filesystem::create_directories(cartella.File("altro"));
    std::filesystem::copy_file("/bin/sleep", cartella.File("bin/VirUzo"));
    std::filesystem::copy_file("/bin/sleep", cartella.File("altro/VirUzo"));
    QProcess a, b, estraneo;
    for (QProcess* p : {&a, &b}) p->start(QString::fromStdString(cartella.File("bin/VirUzo")), {"30"});
    estraneo.start(QString::fromStdString(cartella.File("altro/VirUzo")), {"30"});
    for (QProcess* p : {&a, &b, &estraneo}) ASSERT_TRUE(p->waitForStarted(Lentezza::LimiteMs()));

    ModMain::CartellaCompagno = cartella.File("bin");
    EXPECT_TRUE(ModMain::ProcessoComAttivo());
    Piattaforma::ImpostaAcceleratoreOrologio(20.0);
    double t0 = ModGlobFunct::LeggiMicrosecondi();
    ModMain::ChiudiProcessoCom();
    const double atteso = ModGlobFunct::LeggiMicrosecondi() - t0;
    EXPECT_GE(atteso, 6000000.0); // 3 s after each of the two
    for (QProcess* p : {&a, &b}) {
        p->waitForFinished(Lentezza::LimiteMs());
        EXPECT_EQ(p->state(), QProcess::NotRunning);
    }
    EXPECT_EQ(estraneo.state(), QProcess::Running);
    EXPECT_FALSE(ModMain::ProcessoComAttivo());

    // Nothing left: no wait at all. The clock all but stands here, so that a
    // look through /proc however slow moves it by nothing like a wait (which
    // would stand for ages: a hang, reported as such).
    Piattaforma::ImpostaAcceleratoreOrologio(1e-6);
    t0 = ModGlobFunct::LeggiMicrosecondi();
    ModMain::ChiudiProcessoCom();
    EXPECT_LT(ModGlobFunct::LeggiMicrosecondi() - t0, 1000.0);
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    estraneo.kill();
    estraneo.waitForFinished(Lentezza::LimiteMs());
}
