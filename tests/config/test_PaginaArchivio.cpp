// The archive page offscreen: save by name (offline at once, connected
// through request 8 against the simulated ECU), open, browse, delete,
// restore of a factory file, the maker and key filters, the note preview,
// the makers file and the hidden export.
#include "FissaggioArchivio.h"

#include <filesystem>
#include <functional>

#include <QtGui/QInputMethodEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "companion/CentralinaSuPty.h"
#include "companion/ClienteTrasferimenti.h"
#include "companion/RelayCorrotto.h"
#include "config/ModBlckNomeConfigurazione.h"
#include "core/Conversioni.h"
#include "config/ModMainSalvataggio.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/MDIFrmRichieste.h"
#include "link/ModBlckTransazioni.h"
#include "platform/Charset.h"
#include "platform/TrovaFigli.h"
#include "support/AtteseLinea.h"
#include "support/ClicProva.h"
#include "support/TastiProva.h"
#include "support/RichiestaProva.h"
#include "support/Ripristino.h"
#include "support/UtenteDialoghi.h"

namespace {

namespace fs = std::filesystem;
using Archivio::Digita;
using Archivio::Premi;
using F = FRM_ZEBLoadSave;

class PaginaArchivio : public FissaggioConfig {
protected:
    void SetUp() override {
        FissaggioConfig::SetUp();
        stato_ = std::make_unique<StatoArchivio>(base.Percorso());
        RiempiMemoria(3);
        pagina = std::make_unique<FRM_ZEBLoadSave>();
        pagina->resize(1000, 425);
        pagina->Form_Load();
        pagina->show();
    }
    void TearDown() override {
        pagina.reset();
        stato_.reset();
    }
    std::string Archivio(const std::string& nome) const { return base.File("Data/" + nome); }
    static std::string M(int n) { return Archivio::TestoVoceDopo("[FrmSalvaAprifile]", n); }
    void ModalitaSalva() { Premi(*pagina, pagina->CmdSave, &F::CmdSave_Click); }
    void ModalitaApri() { Premi(*pagina, pagina->CmdApriTutto, &F::CmdApriTutto_Click); }
    void Compila(const QString& costruttore, const QString& modello, const QString& cil, const QString& id,
                 const QString& nota = {}) {
        pagina->CmbCostruttori->setEditText(costruttore);
        pagina->TxtModello->setText(modello);
        pagina->TxtCil->setText(cil);
        pagina->TxtId->setText(id);
        pagina->TXTNote->setPlainText(nota);
    }
    QStringList Elenco() const {
        QStringList r;
        for (int i = 0; i < pagina->LstFile->count(); ++i) r << pagina->LstFile->item(i)->text();
        return r;
    }
    void Seleziona(const QString& voce) {
        const auto trovati = pagina->LstFile->findItems(voce, Qt::MatchExactly);
        ASSERT_EQ(trovati.size(), 1) << voce.toStdString();
        pagina->LstFile->setCurrentItem(trovati.first());
    }
    bool ModalitaSalvaAttiva() const { return pagina->CmdSave->Value() && pagina->FrmConfigVeicolo->isVisible(); }

    SupportoTest::CartellaBase base;
    InterfacciaArchivio ui;
    std::unique_ptr<FRM_ZEBLoadSave> pagina;

private:
    std::unique_ptr<StatoArchivio> stato_;
};

TEST_F(PaginaArchivio, SalvataggioPerNomeOfflineScriveSubito) {
    ModMain::NomeConfigurazione = "AUDI_A4_4_x";
    ModalitaSalva();
    EXPECT_EQ(pagina->ModalitaArchivio, 1);
    EXPECT_TRUE(pagina->FrmConfigVeicolo->isVisible());
    EXPECT_TRUE(pagina->FrmArchivio->isVisible());
    EXPECT_FALSE(pagina->FrmReset->isVisible());
    // The fields from the current name; without block 18 the note is gone.
    EXPECT_EQ(pagina->CmbCostruttori->currentText(), "AUDI");
    EXPECT_EQ(pagina->TxtModello->text(), "A4");
    EXPECT_EQ(pagina->TxtId->text(), "x");
    EXPECT_TRUE(ModMain::NotaConfigurazione.empty());

    Compila("FIAT", "Punto", "4", "", "first line\nsecond line");
    pagina->CmdOk_Click();
    const std::string file = Archivio("FIAT_Punto_4_.qdl");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ModMain::PercorsoSalvataggio, file);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_TRUE(ModMain::SalvataggioRichiesto);
    EXPECT_EQ(Conv::Trim(ModMain::NomeConfigurazione), "FIAT_Punto_4_");
    // Offline the name goes straight into block 18, and the file holds the note.
    std::string nome, nota;
    ModBlck::LeggiNomeConfigurazione(nome, nota);
    EXPECT_EQ(nome, "FIAT_Punto_4_");
    const auto righe = FileConfigurazione::Righe(SupportoTest::LeggiFile(file));
    EXPECT_EQ(Conv::Trim(ArchivioRegole::NotaArchivio(righe)), "first line\r\nsecond line");
    ASSERT_FALSE(ui.titoli.empty());
    EXPECT_NE(ui.titoli.back().find(ModMain::TestoVoce(47)), std::string::npos); // offline caption
    EXPECT_NE(ui.titoli.back().find("FIAT_Punto_4_"), std::string::npos);
    EXPECT_FALSE(pagina->CmdSave->Value());
    EXPECT_FALSE(pagina->FrmConfigVeicolo->isVisible());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    // The link timer drops request 8 offline; the file stays as written.
    MDIFrm::GestioneOffline();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PaginaArchivio, SalvataggioRifiutatoOConfermato) {
    ModalitaSalva();
    Compila("", "Punto", "", "");
    pagina->CmdOk_Click();
    Compila("FIAT", "", "", "");
    pagina->CmdOk_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{M(1), M(2)}));
    for (const auto& e : Piattaforma::Copione::Messaggi()) EXPECT_EQ(e.icona, Piattaforma::IconaMessaggio::Critica);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ModalitaSalvaAttiva());

    // An existing file: Cancel keeps it and the mode, OK overwrites it.
    base.Scrivi("Data/FIAT_Punto__.qdl", "old");
    Piattaforma::Copione::Azzera();
    Compila("FIAT", "Punto", "", "");
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Annulla);
    pagina->CmdOk_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{M(3)}));
    EXPECT_TRUE(ModMain::PercorsoSalvataggio.empty());
    EXPECT_EQ(base.Leggi("Data/FIAT_Punto__.qdl"), "old");
    EXPECT_TRUE(ModalitaSalvaAttiva());
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Ok);
    pagina->CmdOk_Click();
    EXPECT_NE(base.Leggi("Data/FIAT_Punto__.qdl"), "old");
    EXPECT_FALSE(pagina->CmdSave->Value());
}

// A save that cannot be written offline reports entry 29 once and keeps save
// mode, with the fields as typed, so the user can try again.
TEST_F(PaginaArchivio, SalvataggioFallitoTieneLaModalita) {
    fs::create_directories(Archivio("FIAT_Punto__.qdl")); // a folder where the file should go
    ModalitaSalva();
    Compila("FIAT", "Punto", "", "");
    pagina->CmdOk_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{ModMain::TestoVoce(29)}));
    EXPECT_TRUE(ModalitaSalvaAttiva());
    EXPECT_EQ(pagina->TxtModello->text(), "Punto");
    EXPECT_TRUE(fs::is_directory(Archivio("FIAT_Punto__.qdl")));
}

TEST_F(PaginaArchivio, AperturaCaricaIlFileInMemoria) {
    ModalitaSalva();
    Compila("FIAT", "Punto", "4", "", "note");
    pagina->CmdOk_Click();
    ModMain::RichiestaPendente.Svuota();
    const auto salvato = TabellaBlocchi;
    RiempiMemoria(9);
    ASSERT_NE(TabellaBlocchi[3].Valori, salvato[3].Valori);

    ModalitaApri();
    EXPECT_EQ(pagina->ModalitaArchivio, 2);
    EXPECT_FALSE(pagina->TxtModello->isEnabled());
    EXPECT_TRUE(pagina->CmbCostr2->isVisible());
    EXPECT_FALSE(pagina->CmbCostruttori->isVisible());
    Seleziona("FIAT_Punto_4_.qdl");
    EXPECT_EQ(pagina->TxtCostrut->text(), "FIAT");
    EXPECT_EQ(pagina->TxtCil->text(), "4");
    EXPECT_EQ(pagina->TXTNote->toPlainText().trimmed(), "note");
    pagina->CmdOk_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
    EXPECT_EQ(ModMain::PercorsoCaricamento, Archivio("FIAT_Punto_4_.qdl"));
    EXPECT_EQ(ModMain::NomeConfigurazione, "FIAT_Punto_4_.qdl");
    EXPECT_FALSE(pagina->CmdApriTutto->Value());

    MDIFrm::GestioneOffline();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    for (size_t n : {2u, 3u, 15u}) {
        EXPECT_EQ(TabellaBlocchi[n].UltimaRisposta, salvato[n].UltimaRisposta) << n;
        EXPECT_EQ(TabellaBlocchi[n].Valori.at(0), salvato[n].Valori.at(0)) << n;
    }

    // Saving the opened configuration again: the fields hold its name without
    // the extension, and OK (after the question) writes that same file.
    ModalitaSalva();
    EXPECT_EQ(pagina->CmbCostruttori->currentText(), "FIAT");
    EXPECT_EQ(pagina->TxtCil->text(), "4");
    EXPECT_EQ(pagina->TxtId->text(), "");
    Piattaforma::Copione::Azzera();
    SupportoTest::Clic(pagina->CmdOk);
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{M(3)}));
    EXPECT_EQ(ModMain::PercorsoSalvataggio, Archivio("FIAT_Punto_4_.qdl"));
    EXPECT_FALSE(fs::exists(Archivio("FIAT_Punto_4_.qdl.qdl")));
    ModMain::RichiestaPendente.Svuota();

    // OK with nothing selected posts nothing and ends open mode.
    ModalitaApri();
    pagina->CmdOk_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_FALSE(pagina->FrmArchivio->isVisible());
}

// Offline, a file that lacks a map or the threshold table (sections left
// out, or a value line left empty) loads the rest; what it lacks keeps what
// memory held, and one box says which parts were not loaded.
TEST_F(PaginaArchivio, AperturaDiceCioCheIlFileNonPorta) {
    const SupportoTest::Ripristino ripristino(ModMain::NonLette);
    ModMain::NonLette = {};
    const std::string completo = Archivio("completo.qdl");
    ModMain::SalvaConfigurazioneSuFile(completo);
    const std::string testo = SupportoTest::LeggiFile(completo);
    auto senza = [&testo](std::vector<std::string> tolte, std::vector<std::string> vuote) {
        std::string r;
        const auto righe = FileConfigurazione::Righe(testo);
        for (size_t i = 0; i < righe.size(); ++i) {
            const auto& x = righe[i];
            if (std::find(tolte.begin(), tolte.end(), x) != tolte.end()) {
                ++i;
                continue;
            }
            r += x + "\r\n";
            if (std::find(vuote.begin(), vuote.end(), x) != vuote.end()) {
                r += "\r\n";
                ++i;
            }
        }
        return r;
    };
    auto mappa = [](int p) { return FileConfigurazione::SezioniMappa(p); };
    std::vector<std::string> senzaMappe = mappa(0);
    senzaMappe.push_back("[BLK_5]");
    std::vector<std::string> adattiva = mappa(1);
    struct Caso {
        const char* nome;
        std::string testo;
        std::vector<int16_t> parti; // the entries of the parts named, none for no box
    } const casi[] = {
        {"no main map, no threshold table", senza(senzaMappe, {}), {882, 885}},
        {"[MAP_3] empty", senza({}, {"[MAP_3]"}), {882}},
        {"no adaptive map, [MAPE_0] empty", senza(adattiva, {"[MAPE_0]"}), {883, 884}},
        {"every part", testo, {}},
    };
    const auto prima = std::array<PaginaMappa, 3>{ModMain::MappaPagina0, ModMain::MappaPagina1, ModMain::MappaPagina2};
    const TabellaSoglie soglie = ModMain::MatSoglie;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        base.Scrivi("Data/FIAT_Punto_4_.qdl", c.testo);
        RiempiMemoria(7);
        const auto tenute = std::array<PaginaMappa, 3>{ModMain::MappaPagina0, ModMain::MappaPagina1, ModMain::MappaPagina2};
        const TabellaSoglie soglieTenute = ModMain::MatSoglie;
        ModalitaApri();
        Seleziona("FIAT_Punto_4_.qdl");
        Piattaforma::Copione::Azzera();
        SupportoTest::Clic(pagina->CmdOk);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
        MDIFrm::GestioneOffline();

        std::vector<std::string> attesi;
        if (!c.parti.empty()) {
            std::string elenco;
            for (const int16_t v : c.parti) elenco += (elenco.empty() ? "" : ", ") + ModMain::TestoVoce(v);
            attesi.push_back(ModMain::TestoVoce(881) + "\r\n" + elenco);
        }
        EXPECT_EQ(Archivio::Messaggi(), attesi);
        const std::array<const PaginaMappa*, 3> ora = {&ModMain::MappaPagina0, &ModMain::MappaPagina1, &ModMain::MappaPagina2};
        for (int p = 0; p < 3; ++p) {
            const bool manca = std::find(c.parti.begin(), c.parti.end(), 882 + p) != c.parti.end();
            EXPECT_EQ(*ora[static_cast<size_t>(p)], manca ? tenute[static_cast<size_t>(p)] : prima[static_cast<size_t>(p)]) << p;
        }
        const bool senzaSoglie = std::find(c.parti.begin(), c.parti.end(), 885) != c.parti.end();
        EXPECT_EQ(ModMain::MatSoglie, senzaSoglie ? soglieTenute : soglie);
    }
}

// Browsing: the name and note change only after a file was chosen.
TEST_F(PaginaArchivio, SfogliaAnnullatoTieneNomeENota) {
    ModMain::FunzioneEstesaEcu = CapacitaEcu::Presente;
    ModMain::NomeConfigurazione = "AUDI_A4__";
    ModMain::NotaConfigurazione = "kept";
    ModalitaSalva();
    Piattaforma::Copione::AccodaFile(std::nullopt);
    pagina->CmdCerca_Click();
    EXPECT_EQ(ModMain::NomeConfigurazione, "AUDI_A4__");
    EXPECT_EQ(ModMain::NotaConfigurazione, "kept");
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ModalitaSalvaAttiva());

    // A name typed without extension gets the archive's, with an empty note.
    const std::string scelto = Archivio("altro.qdl");
    Piattaforma::Copione::AccodaFile(QString::fromStdString(Archivio("altro")));
    pagina->CmdCerca_Click();
    ASSERT_TRUE(fs::exists(scelto));
    EXPECT_FALSE(fs::exists(Archivio("altro")));
    EXPECT_EQ(Conv::Trim(ModMain::NomeConfigurazione), "altro");
    EXPECT_EQ(Conv::Trim(ModMain::NotaConfigurazione), "");
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_FALSE(pagina->CmdSave->Value());
    ModMain::RichiestaPendente.Svuota();

    // So does a name with dots of its own, and the open list shows it.
    ModalitaSalva();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(Archivio("FIAT_Punto-1.2_4_x")));
    pagina->CmdCerca_Click();
    EXPECT_TRUE(fs::exists(Archivio("FIAT_Punto-1.2_4_x.qdl")));
    EXPECT_FALSE(fs::exists(Archivio("FIAT_Punto-1.2_4_x")));
    ModMain::RichiestaPendente.Svuota();

    ModalitaApri();
    EXPECT_TRUE(Elenco().contains("altro.qdl"));
    EXPECT_TRUE(Elenco().contains("FIAT_Punto-1.2_4_x.qdl"));
    ModMain::NomeConfigurazione = "AUDI_A4__";
    Piattaforma::Copione::AccodaFile(std::nullopt);
    pagina->CmdCerca_Click();
    EXPECT_EQ(ModMain::NomeConfigurazione, "AUDI_A4__");
    EXPECT_TRUE(pagina->CmdApriTutto->Value());
    Piattaforma::Copione::AccodaFile(QString::fromStdString(scelto));
    pagina->CmdCerca_Click();
    EXPECT_EQ(ModMain::PercorsoCaricamento, scelto);
    EXPECT_EQ(ModMain::NomeConfigurazione, "altro.qdl");
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
    EXPECT_FALSE(pagina->CmdApriTutto->Value());
}

TEST_F(PaginaArchivio, EliminaERiseleziona) {
    for (const char* f : {"AUDI_A4__.qdl", "FIAT_Panda__.qdl", "FIAT_Punto__.qdl"}) base.Scrivi(std::string("Data/") + f, "x");
    ModalitaApri();
    pagina->CmdCancelFile_Click(); // nothing selected
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    pagina->CmbCostr2->setEditText("fiat");
    Seleziona("FIAT_Punto__.qdl");
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    pagina->CmdCancelFile_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{M(17) + "FIAT_Punto__.qdl?"}));
    EXPECT_TRUE(fs::exists(Archivio("FIAT_Punto__.qdl")));
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    pagina->CmdCancelFile_Click();
    EXPECT_FALSE(fs::exists(Archivio("FIAT_Punto__.qdl")));
    // Refilled with the open-mode filter; its first entry selected and shown.
    EXPECT_EQ(Elenco(), QStringList{"FIAT_Panda__.qdl"});
    EXPECT_EQ(pagina->TxtModello->text(), "Panda");
    EXPECT_TRUE(pagina->CmdApriTutto->Value());
}

TEST_F(PaginaArchivio, FiltroCostruttoreSenzaMaiuscole) {
    for (const char* f : {"AUDI_A4__.qdl", "Fiat_Panda__.qdl", "FIAT_Punto__.qdl", "fiat_500__.qdl", "FORD_Ka__.qdl"})
        base.Scrivi(std::string("Data/") + f, "x");
    ModalitaApri();
    EXPECT_EQ(Elenco().size(), 5);
    Digita(pagina->CmbCostr2->lineEdit(), "fi");
    EXPECT_EQ(pagina->CmbCostr2->currentText(), "fi");
    EXPECT_EQ(Elenco(), (QStringList{"fiat_500__.qdl", "Fiat_Panda__.qdl", "FIAT_Punto__.qdl"}));
    Digita(pagina->CmbCostr2->lineEdit(), "AT_P");
    EXPECT_EQ(pagina->CmbCostr2->currentText(), "fiATP"); // "_" is kept out
    EXPECT_TRUE(Elenco().isEmpty());
    pagina->CmbCostr2->setEditText("FIAT_P");
    EXPECT_EQ(Elenco(), (QStringList{"Fiat_Panda__.qdl", "FIAT_Punto__.qdl"}));
    // A click on an entry fills the fields without filtering the list again.
    Seleziona("FIAT_Punto__.qdl");
    EXPECT_EQ(Elenco().size(), 2);
    EXPECT_EQ(pagina->SelezioneInCorso, 0);
    pagina->CmbCostr2->setEditText({});
    EXPECT_EQ(Elenco().size(), 5);
    // In save mode the maker combo filters the same list.
    ModalitaSalva();
    pagina->CmbCostruttori->setEditText("fo");
    EXPECT_EQ(Elenco(), QStringList{"FORD_Ka__.qdl"});
}

TEST_F(PaginaArchivio, FiltroTastiNeiCampiDelNome) {
    ModalitaSalva();
    for (QWidget* w : {static_cast<QWidget*>(pagina->CmbCostruttori->lineEdit()),
                       static_cast<QWidget*>(pagina->TxtModello), static_cast<QWidget*>(pagina->TxtCil),
                       static_cast<QWidget*>(pagina->TxtId)}) {
        auto* t = qobject_cast<QLineEdit*>(w);
        t->clear();
        Digita(t, "a_b.c/d-e`f 9");
        EXPECT_EQ(t->text(), "abcde`f 9") << w->objectName().toStdString();
    }
    // A paste cannot bring them in either.
    QKeyEvent incolla(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    Piattaforma::ImpostaAppunti("../x");
    QApplication::sendEvent(pagina->TxtModello, &incolla);
    EXPECT_EQ(pagina->TxtModello->text(), "abcde`f 9");
    // The note is free text.
    pagina->TXTNote->clear();
    Digita(pagina->TXTNote, "a_b.c");
    EXPECT_EQ(pagina->TXTNote->toPlainText(), "a_b.c");
}

TEST_F(PaginaArchivio, CostruttoriDalFile) {
    fs::remove(ModMain::PercorsoCostruttori);
    ModalitaSalva();
    EXPECT_TRUE(fs::exists(ModMain::PercorsoCostruttori)); // created empty
    EXPECT_EQ(pagina->CmbCostruttori->count(), 0);
    base.Scrivi("Data/Costruttori.txt", "Fiat\r\nalfa romeo\r\n");
    ModalitaSalva(); // released
    ModalitaSalva();
    ASSERT_EQ(pagina->CmbCostruttori->count(), 3);
    EXPECT_EQ(pagina->CmbCostruttori->itemText(1), "ALFA ROMEO");
    EXPECT_EQ(pagina->CmbCostr2->itemText(0), "FIAT");
    EXPECT_EQ(pagina->CmbCostruttori->itemText(2), "");
    // A typed maker keeps its case and never joins the list.
    Digita(pagina->CmbCostruttori->lineEdit(), "Dacia");
    EXPECT_EQ(pagina->CmbCostruttori->currentText(), "Dacia");
    EXPECT_EQ(pagina->CmbCostruttori->count(), 3);
}

// A makers file over its bound is reported, read as no makers and left on
// disk as it was: it is not missing, so nothing is created in its place.
TEST_F(PaginaArchivio, CostruttoriTroppoGrandiRestanoSulDisco) {
    for (const size_t dimensione : {size_t(1) << 20, (size_t(16) << 20) + 3}) {
        std::string testo;
        while (testo.size() < dimensione) testo += "AB\r\n";
        base.Scrivi("Data/Costruttori.txt", testo);
        Piattaforma::Copione::Azzera();
        ModalitaApri();
        const auto messaggi = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(messaggi.size(), 1u) << dimensione;
        EXPECT_TRUE(messaggi[0].testo.startsWith(QString::fromStdString(ModMain::TestoVoce(ModMain::VoceFileTroppoGrande))));
        EXPECT_TRUE(messaggi[0].testo.endsWith("Costruttori.txt (> 64 KB)")) << messaggi[0].testo.toStdString();
        EXPECT_EQ(pagina->CmbCostr2->count(), 0);
        EXPECT_EQ(fs::file_size(ModMain::PercorsoCostruttori), testo.size());
        ModalitaApri(); // released
    }
}

// The shipped makers list: real makers, upper case, no empty entry.
TEST_F(PaginaArchivio, ElencoCostruttoriSpedito) {
    const auto costruttori = ArchivioRegole::DividiCostruttori(SupportoTest::LeggiFile(MONDARO_SORGENTI "/data/Data/Costruttori.txt"));
    EXPECT_GE(costruttori.size(), 40u);
    for (const auto& c : costruttori) {
        EXPECT_FALSE(c.empty());
        EXPECT_EQ(c.find('_'), std::string::npos) << c;
    }
}

TEST_F(PaginaArchivio, ModalitaPulsanti) {
    ModalitaSalva();
    Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
    EXPECT_FALSE(pagina->CmdSave->Value());
    EXPECT_TRUE(pagina->FrmReset->isVisible());
    EXPECT_FALSE(pagina->FrmArchivio->isVisible());
    EXPECT_TRUE(pagina->SHP[1]->isVisible());
    EXPECT_EQ(pagina->ModalitaArchivio, 1); // restore mode keeps the last save-or-open choice
    Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
    EXPECT_FALSE(pagina->FrmReset->isVisible());
    EXPECT_FALSE(pagina->SHP[3]->isVisible());
    ModalitaApri();
    ModalitaApri();
    EXPECT_FALSE(pagina->FrmConfigVeicolo->isVisible());
    EXPECT_FALSE(pagina->LFrmConfigVeicolo->isVisible());
}

TEST_F(PaginaArchivio, RipristinoPredefinito) {
    ui.indiceConfSistema = 1;
    Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
    EXPECT_EQ(ui.aggiornamentiCommutazione, 1);
    ASSERT_EQ(pagina->CmbAlim->count(), 4);
    EXPECT_EQ(pagina->CmbAlim->item(0)->text(), "00 Redadi Inj Custom");
    const auto scelte = pagina->CmbAlim->selectedItems();
    ASSERT_EQ(scelte.size(), 1);
    EXPECT_EQ(scelte.first()->text(), "01 Redadi Inj LPG 4 Cyl");
    EXPECT_EQ(pagina->TuTNote2->toPlainText().trimmed(), "Factory configuration");
    EXPECT_EQ(pagina->LblQuestion->text().toStdString(), Archivio::TestoVoceDopo("[Frm_SelAlim]", 3));

    ModMain::NomeConfigurazione = "x";
    pagina->CmdReset_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
    EXPECT_EQ(ModMain::PercorsoCaricamento, base.File("lng/01 Redadi Inj LPG 4 Cyl.xsi"));
    EXPECT_TRUE(ModMain::NomeConfigurazione.empty());
    EXPECT_FALSE(pagina->FrmReset->isVisible());
    MDIFrm::GestioneOffline();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    const auto righe = FileConfigurazione::Righe(base.Leggi("lng/01 Redadi Inj LPG 4 Cyl.xsi"));
    const auto sezioni = FileConfigurazione::LeggiSezioni(righe, {"[BLK_3]"});
    EXPECT_EQ(TabellaBlocchi[3].UltimaRisposta, *FileConfigurazione::TramaDaHex(sezioni.at("[BLK_3]")));

    // A system configuration past the list's end selects nothing, and then
    // the restore posts nothing.
    ui.indiceConfSistema = 5;
    Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
    EXPECT_TRUE(pagina->CmbAlim->selectedItems().isEmpty());
    pagina->CmdReset_Click();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ModMain::PercorsoCaricamento.empty());
}

TEST_F(PaginaArchivio, TestiInItaliano) {
    ModMain::Dizionario->IdLingua(1);
    pagina->CaricaLingua();
    EXPECT_EQ(pagina->CmdSave->Caption(), ModMain::TestoLingua(Archivio::TestoVoceDopo("[FrmMisc]", 4)));
    EXPECT_NE(pagina->CmdSave->Caption(), "Save configuration");
    for (QLabel* l : {pagina->LblCostruttore, pagina->LblModello, pagina->LblCil, pagina->LblId, pagina->LblNote,
                      pagina->LFrmConfigVeicolo, pagina->lFrmArchivio, pagina->LblStar[2], pagina->LblQuestion})
        EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
    for (PulsanteGrafico* b : {pagina->CmdApriTutto, pagina->CmdRipristinaTutto, pagina->CmdOk, pagina->CmdCerca,
                               pagina->CmdCancelFile, pagina->CmdReset})
        EXPECT_FALSE(b->Caption().isEmpty()) << b->objectName().toStdString();
}

// Every control inside the page at the page sizes of the smallest (1024 x 640)
// and a large (1400 x 900) main window. With MONDARO_SCREENSHOT set to a
// folder, each mode is also grabbed there in both languages.
TEST_F(PaginaArchivio, DisposizioneSenzaTagli) {
    for (const char* f : {"AUDI_A4_4_.qdl", "FIAT_Punto_4_7.qdl", "OPEL_Astra_4_.qdl"}) base.Scrivi(std::string("Data/") + f, "[NOTE]\r\nnew injectors\r\n[FW]\r\n");
    const char* cartella = std::getenv("MONDARO_SCREENSHOT");
    for (int lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(lingua));
        pagina->CaricaLingua();
        for (const QSize s : {QSize(1000, 425), QSize(1377, 685)}) {
            pagina->resize(s);
            for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(pagina.get())) {
                if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || !w->parentWidget()) continue;
                EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->objectName().toStdString();
            }
            if (!cartella) continue;
            const QString nome = QStringLiteral("%1/archivio_%2x%3_%4_").arg(cartella).arg(s.width()).arg(s.height()).arg(lingua);
            pagina->grab().save(nome + "0.png");
            ModalitaSalva();
            pagina->CmbCostruttori->setEditText("FIAT");
            pagina->TxtModello->setText("Punto");
            pagina->grab().save(nome + "salva.png");
            ModalitaApri();
            Seleziona("FIAT_Punto_4_7.qdl");
            pagina->grab().save(nome + "apri.png");
            ui.indiceConfSistema = 1;
            Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
            pagina->grab().save(nome + "ripristina.png");
            Premi(*pagina, pagina->CmdRipristinaTutto, &F::CmdRipristinaTutto_Click);
        }
    }
}

// The export button, once shown, stands inside the right-hand outline, clear
// of its border, of the frames and of their titles, at both page sizes and in
// both languages.
TEST_F(PaginaArchivio, EsportazioneLiberaDaCorniciETitoli) {
    pagina->Form_KeyUp('X', 7);
    ASSERT_TRUE(pagina->CmdExport->isVisible());
    for (int lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(lingua));
        pagina->CaricaLingua();
        for (const QSize s : {QSize(1000, 425), QSize(1377, 685)}) {
            pagina->resize(s);
            const QRect r = pagina->CmdExport->geometry();
            const std::string dove = std::to_string(s.width()) + ", language " + std::to_string(lingua);
            EXPECT_TRUE(pagina->SHP[3]->geometry().adjusted(2, 2, -2, -2).contains(r)) << dove;
            for (QWidget* w : {static_cast<QWidget*>(pagina->LFrmConfigVeicolo), static_cast<QWidget*>(pagina->lFrmArchivio),
                               static_cast<QWidget*>(pagina->FrmConfigVeicolo), static_cast<QWidget*>(pagina->FrmArchivio),
                               static_cast<QWidget*>(pagina->FrmReset)})
                EXPECT_FALSE(r.intersects(w->geometry())) << dove << ", " << w->objectName().toStdString();
        }
    }
    pagina->Form_KeyUp('X', 7);
}

TEST_F(PaginaArchivio, EsportazioneNascostaMostrataEScritta) {
    EXPECT_FALSE(pagina->CmdExport->isVisible());
    pagina->Form_KeyUp('X', 7);
    EXPECT_TRUE(pagina->CmdExport->isVisible());
    const QRect r = pagina->CmdExport->geometry();
    EXPECT_TRUE(pagina->rect().contains(r));
    EXPECT_GT(r.left(), pagina->width() / 2);
    EXPECT_LT(r.top(), 20);

    const std::string p = base.File("export.txt");
    Piattaforma::Copione::AccodaFile(std::nullopt); // cancelled: nothing written
    pagina->CmdExport->click();
    EXPECT_FALSE(fs::exists(p));
    Piattaforma::Copione::AccodaFile(QString::fromStdString(p));
    pagina->CmdExport->click();
    EXPECT_EQ(SupportoTest::LeggiFile(p), ModMain::ComponiEsportazione(TabellaBlocchi, ModMain::MatSoglie));

    pagina->Form_KeyUp('X', 7);
    EXPECT_FALSE(pagina->CmdExport->isVisible());
    pagina->Form_KeyUp('X', 7);
    pagina->Form_KeyUp('Y', 7);
    EXPECT_FALSE(pagina->CmdExport->isVisible());
}

// Whichever way text reaches the name fields, a save by name writes a file of
// the archive folder: a name from block 18 and a maker of the makers file are
// shown as they are and refused when they lead out of Data/; an input
// method's commit is filtered as typing is; a paste brings nothing in.
TEST_F(PaginaArchivio, NomeSempreNellArchivio) {
    ModMain::NomeConfigurazione = "../x_M_4_y";
    ModalitaSalva();
    EXPECT_EQ(pagina->CmbCostruttori->currentText().toStdString(), "../x");
    pagina->CmdOk_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{ModMain::TestoVoce(850)}));
    EXPECT_FALSE(fs::exists(base.File("x_M_4_y.qdl")));
    EXPECT_TRUE(ModMain::PercorsoSalvataggio.empty());
    EXPECT_TRUE(ModalitaSalvaAttiva());

    ModalitaSalva();
    ModalitaSalva();
    const std::vector<QLineEdit*> campi{pagina->CmbCostruttori->lineEdit(), pagina->TxtModello, pagina->TxtCil,
                                        pagina->TxtId};
    for (QLineEdit* t : campi) {
        t->clear();
        QInputMethodEvent e;
        e.setCommitString(QStringLiteral("../a_b.c"));
        QApplication::sendEvent(t, &e);
        EXPECT_EQ(t->text().toStdString(), "abc") << t->objectName().toStdString();
    }

    // Ctrl+V with the text on the clipboard: the note, which has no filter,
    // takes it, so the paste is real; the name fields take nothing.
    auto appunti = [](const QString& testo) {
        Piattaforma::Copione::Attiva(false);
        Piattaforma::ImpostaAppunti(testo);
        Piattaforma::Copione::Attiva(true);
    };
    appunti(QStringLiteral("../a_b.c"));
    const QString ctrlV(QChar(22));
    pagina->TXTNote->clear();
    SupportoTest::Batti(pagina->TXTNote, Qt::Key_V, Qt::ControlModifier, ctrlV);
    EXPECT_EQ(pagina->TXTNote->toPlainText().toStdString(), "../a_b.c");
    for (QLineEdit* t : campi) {
        t->clear();
        SupportoTest::Batti(t, Qt::Key_V, Qt::ControlModifier, ctrlV);
        SupportoTest::Batti(t, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(t->text().toStdString(), "") << t->objectName().toStdString();
    }
    appunti({});

    // A maker of the makers file passes as written; a path out of Data/ is
    // refused with the text that says the name cannot be used (in the
    // language shown), nothing written, save mode kept.
    base.Scrivi("Data/Costruttori.txt", "../OUT\r\n/ETC/X\r\nA_B\r\n");
    ModalitaSalva();
    ModalitaSalva();
    for (int16_t lingua : {1, 0}) {
        ModMain::Dizionario->IdLingua(lingua);
        for (int costruttore : {0, 1}) {
            Piattaforma::Copione::Azzera();
            pagina->CmbCostruttori->setCurrentIndex(costruttore);
            pagina->TxtModello->setText("M");
            pagina->TxtCil->clear();
            pagina->TxtId->clear();
            pagina->CmdOk_Click();
            const std::string voce = ModMain::TestoVoce(850);
            EXPECT_FALSE(voce.empty());
            EXPECT_EQ(Archivio::Messaggi(),
                      (std::vector<std::string>{Piattaforma::TestoDaCharset(voce, ModMain::CharsetCorrente()).toStdString()}))
                << lingua << costruttore;
            EXPECT_TRUE(ModMain::PercorsoSalvataggio.empty());
            EXPECT_TRUE(ModalitaSalvaAttiva());
        }
    }
    EXPECT_EQ(pagina->CmbCostruttori->itemText(0).toStdString(), "../OUT");
    EXPECT_FALSE(fs::exists(base.File("OUT_M__.qdl")));
    EXPECT_FALSE(fs::exists(Archivio("ETC/X_M__.qdl")));
    pagina->CmbCostruttori->setCurrentIndex(2);
    pagina->CmdOk_Click();
    EXPECT_TRUE(fs::exists(Archivio("A_B_M__.qdl")));
}

// Only typed characters are filtered: a maker picked from the makers list
// keeps its hyphen when the user types after it, and a click on an archive
// entry shows its fields as the name holds them, so saving it again asks
// before overwriting. Real keys and clicks.
// Save as... with the real dialog, worked by keys: a name with dots of its
// own is saved with the archive's extension, and the dialog asks before
// replacing that file. No keeps the user in the dialog, and Esc then leaves
// the file and save mode as they were; Yes replaces it.
TEST_F(PaginaArchivio, SalvaConNomeChiedePrimaDiSostituire) {
    using SupportoTest::UtenteDialoghi;
    const std::string proprio = "[NOTE]\r\nmine\r\n[END]\r\n";
    base.Scrivi("Data/FIAT_Punto-1.2_4_x.qdl", proprio);
    QStringList domande;
    QDialog* dialogo = nullptr;
    const auto nome = [&](QDialog* d) {
        dialogo = d;
        UtenteDialoghi::Digita(d, QStringLiteral("FIAT_Punto-1.2_4_x"));
        UtenteDialoghi::Premi(d, Qt::Key_Return);
    };
    const auto domanda = [&](QMessageBox::StandardButton risposta) {
        return [&, risposta](QDialog* box) {
            domande << qobject_cast<QMessageBox*>(box)->text();
            UtenteDialoghi::Clicca(box, risposta);
            if (risposta == QMessageBox::No)
                UtenteDialoghi::Poi(dialogo, [](QDialog* d) { UtenteDialoghi::Premi(d, Qt::Key_Escape); });
        };
    };
    ModalitaSalva();
    {
        UtenteDialoghi utente({nome, domanda(QMessageBox::No)});
        SupportoTest::Clic(pagina->CmdCerca);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
    }
    ASSERT_EQ(domande.size(), 1);
    EXPECT_TRUE(domande[0].startsWith("FIAT_Punto-1.2_4_x.qdl ")) << domande[0].toStdString();
    EXPECT_EQ(base.Leggi("Data/FIAT_Punto-1.2_4_x.qdl"), proprio);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(ModalitaSalvaAttiva());

    {
        UtenteDialoghi utente({nome, domanda(QMessageBox::Yes)});
        SupportoTest::Clic(pagina->CmdCerca);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
    }
    EXPECT_EQ(domande.size(), 2);
    EXPECT_EQ(ModMain::PercorsoSalvataggio, Archivio("FIAT_Punto-1.2_4_x.qdl"));
    EXPECT_NE(base.Leggi("Data/FIAT_Punto-1.2_4_x.qdl"), proprio);
    EXPECT_FALSE(fs::exists(Archivio("FIAT_Punto-1.2_4_x")));
    EXPECT_FALSE(ModalitaSalvaAttiva());
}

TEST_F(PaginaArchivio, NomiDallElencoComeSono) {
    base.Scrivi("Data/Costruttori.txt", "AUDI\r\nMERCEDES-BENZ\r\nOPEL");
    ModalitaSalva();
    QComboBox* costruttori = pagina->CmbCostruttori;
    for (int i = 0; i < costruttori->count() && costruttori->currentText() != "MERCEDES-BENZ"; ++i)
        SupportoTest::Batti(costruttori, Qt::Key_Down);
    ASSERT_EQ(costruttori->currentText().toStdString(), "MERCEDES-BENZ");
    Digita(costruttori->lineEdit(), "2");
    EXPECT_EQ(costruttori->currentText().toStdString(), "MERCEDES-BENZ2");
    Digita(pagina->TxtModello, "C.200");
    EXPECT_EQ(pagina->TxtModello->text().toStdString(), "C200");
    pagina->CmdOk_Click();
    EXPECT_TRUE(fs::exists(Archivio("MERCEDES-BENZ2_C200__.qdl")));

    const QString nome = QStringLiteral("FIAT_Punto-1.2_4_a.b.qdl");
    base.Scrivi("Data/" + nome.toStdString(), "[NOTE]\r\nblue\r\n[END]\r\n");
    auto clicNellElenco = [&] {
        const auto trovati = pagina->LstFile->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(trovati.size(), 1);
        QWidget* v = pagina->LstFile->viewport();
        const QPointF p = pagina->LstFile->visualItemRect(trovati.first()).center();
        QMouseEvent giu(QEvent::MouseButtonPress, p, v->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &giu);
        QMouseEvent su(QEvent::MouseButtonRelease, p, v->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &su);
    };
    struct Caso {
        const char* modo;
        std::function<void()> entra;
        QLineEdit* costruttore;
    };
    const Caso casi[] = {{"open", [&] { ModalitaApri(); }, pagina->TxtCostrut},
                         {"save", [&] { ModalitaSalva(); }, costruttori->lineEdit()}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modo);
        c.entra();
        clicNellElenco();
        EXPECT_EQ(c.costruttore->text().toStdString(), "FIAT");
        EXPECT_EQ(pagina->TxtModello->text().toStdString(), "Punto-1.2");
        EXPECT_EQ(pagina->TxtCil->text().toStdString(), "4");
        EXPECT_EQ(pagina->TxtId->text().toStdString(), "a.b");
    }
    // Still in save mode: OK asks before overwriting the chosen file.
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Annulla);
    const auto prima = fs::directory_iterator(base.File("Data"));
    const size_t file = static_cast<size_t>(std::distance(prima, fs::directory_iterator{}));
    pagina->CmdOk_Click();
    EXPECT_EQ(Archivio::Messaggi(), (std::vector<std::string>{M(3)}));
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(base.File("Data")), fs::directory_iterator{})),
              file);
    EXPECT_TRUE(ModalitaSalvaAttiva());
}

// After Ctrl+Shift+Alt+X has shown the export button, any other key with the
// three modifiers hides it and clears the latch; the modifiers' own releases
// are no other key. Real key events through the application.
TEST_F(PaginaArchivio, EsportazioneNascostaDaOgniAltroTasto) {
    const auto tre = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    QApplication::setActiveWindow(pagina.get());
    pagina->setFocus();
    // Sent to the focused widget, through the application.
    auto invia = [&](QEvent::Type tipo, int tasto) {
        QKeyEvent e(tipo, tasto, tre);
        QWidget* w = QApplication::focusWidget();
        QApplication::sendEvent(w ? w : pagina.get(), &e);
    };
    auto premi = [&](int tasto) {
        invia(QEvent::KeyPress, tasto);
        invia(QEvent::KeyRelease, tasto);
    };
    for (const int tasto : {Qt::Key_F5, Qt::Key_Space, Qt::Key_Return, Qt::Key_Left, Qt::Key_Period, Qt::Key_Y}) {
        premi(Qt::Key_X);
        ASSERT_TRUE(pagina->CmdExport->isVisible());
        EXPECT_EQ(ModMain::TastoXPremuto, 1);
        for (const int modificatore : {Qt::Key_Alt, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta})
            invia(QEvent::KeyRelease, modificatore);
        EXPECT_TRUE(pagina->CmdExport->isVisible()) << tasto;
        premi(tasto);
        EXPECT_FALSE(pagina->CmdExport->isVisible()) << tasto;
        EXPECT_EQ(ModMain::TastoXPremuto, 0) << tasto;
    }
}

// No slot of the page runs once its destruction has begun: the maker combo,
// focused, holding a typed maker its list has, emits "activated" when the
// focus leaves it as the page goes; its slot would refill the archive list.
TEST_F(PaginaArchivio, NessunoSlotSullaPaginaInDistruzione) {
    base.Scrivi("Data/FIAT_Punto__.qdl", "x");
    ModalitaSalva();
    pagina->activateWindow();
    QApplication::setActiveWindow(pagina.get());
    pagina->CmbCostruttori->setFocus();
    pagina->CmbCostruttori->setEditText("FIAT");
    ASSERT_NE(pagina->CmbCostruttori->currentText(), pagina->CmbCostruttori->itemText(pagina->CmbCostruttori->currentIndex()));
    int righe = 0;
    QObject::connect(pagina->LstFile->model(), &QAbstractItemModel::rowsInserted, [&righe] { ++righe; });
    pagina.reset();
    EXPECT_EQ(righe, 0);
}

// Connected, the save goes through request 8: the executor writes the name
// into the simulated ECU's block 18, reads the whole ECU and writes the file.
class PaginaArchivioEcu : public ClienteTrasferimenti {
protected:
    void SetUp() override {
        ClienteTrasferimenti::SetUp();
        stato_ = std::make_unique<StatoArchivio>(base.Percorso());
        ModMain::FunzioneEstesaEcu = CapacitaEcu::Presente;
        ModMain::StatoConnessione = STATO_CONNESSO;
        for (size_t n : {2u, 3u, 5u, 15u, 18u}) ASSERT_TRUE(LeggiBlocco(n)) << n;
        lista18_ = ModBlck::ModificheBlocco18;
    }
    void TearDown() override {
        ModBlck::ModificheBlocco18 = lista18_;
        stato_.reset();
        ClienteTrasferimenti::TearDown();
        relay_.reset();
        ecu_.reset();
    }
    InterfacciaArchivio ui;

    // The companion started again in serial mode, on a line to the standalone
    // simulated ECU behind a relay that can lose a reply; the blocks read again.
    RelayCorrotto* ApriLinea() {
        ModPipe::TerminaProcessoCom();
        ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
        if (ecu_->Dispositivo().empty()) return nullptr;
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        if (relay_->Dispositivo().empty()) return nullptr;
        // The waits restored by ClienteTrasferimenti's tear-down.
        attesaLineaMs_ = AtteseLinea::MisuraPerProgramma(relay_->Dispositivo(), base);
        const int64_t attesa = AtteseLinea::Imposta(attesaLineaMs_);
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" + std::to_string(attesa) + "\nCOM3=" +
                                          relay_->Dispositivo() + "\n");
        if (!ModPipe::AvviaProcessoCom(base.File("bin"))) return nullptr;
        if (!ConRisposta([this] {
                return Invia(PIPE_OPEN_PORT, std::string(1, '\x03')) == ModPipe::EsitoTransazione::Fatta &&
                       ModPipe::StatoRisposta == 1;
            }))
            return nullptr;
        for (size_t n : {2u, 3u, 5u, 15u, 18u})
            if (!ConRisposta([this, n] { return LeggiBlocco(n); })) return nullptr;
        return relay_.get();
    }
    // An exchange of the case's own whose reply must come (the port's
    // opening, the name written before a save, block 18 read to see what the
    // ECU holds; never one of the request's, whose lost replies the case
    // chooses): one that brings none, the machine having stalled past the
    // line's wait, has the line measured again and is made once more, with
    // the longer wait that gives, for the companion and the program, from
    // then on. A reconnect its lost reply asked for is the case's exchange's,
    // not the program's: taken back. `fai` says whether the reply came.
    bool ConRisposta(const std::function<bool()>& fai) {
        const uint8_t riconnessione = ModMain::RiconnessioneRichiesta;
        bool venuta = fai();
        if (!venuta) {
            const int32_t rimisurata = 2 * AtteseLinea::MisuraDiNuovo();
            if (rimisurata > attesaLineaMs_) {
                attesaLineaMs_ = rimisurata;
                EXPECT_EQ(ModBlck::ImpostaAttesaEcu(AtteseLinea::Imposta(rimisurata)), ModPipe::EsitoTransazione::Fatta);
            }
            venuta = fai();
        }
        ModMain::RiconnessioneRichiesta = riconnessione;
        return venuta;
    }
    // Name and note of block 18 as the ECU holds them now.
    std::pair<std::string, std::string> NomeEcu() {
        std::pair<std::string, std::string> r;
        EXPECT_TRUE(ConRisposta([this] { return LeggiBlocco(18); }));
        ModBlck::LeggiNomeConfigurazione(r.first, r.second);
        return r;
    }
    // Writes this name and note into the ECU's block 18. Written again, the
    // same values, when the first write's reply did not come.
    void ScriviNomeEcu(const std::string& nome, const std::string& nota) {
        auto& v = TabellaBlocchi[18].Valori;
        for (size_t k = 0; k < 120; ++k) {
            const std::string& testo = k < 40 ? nome : nota;
            const size_t i = k < 40 ? k : k - 40;
            v.at(k) = i < testo.size() ? static_cast<uint8_t>(testo[i]) : ' ';
        }
        int32_t stato = -1;
        ASSERT_TRUE(ConRisposta([&] { return (stato = ScriviBlocco(18, CMD_WRITE_BLK18)) >= 0; }));
        ASSERT_EQ(stato, 0);
    }

    // The ECU's own name and note written into it, and the page shown; the
    // name and note returned.
    std::pair<std::string, std::string> NomeProprioEPagina(FRM_ZEBLoadSave& pagina) {
        const std::pair<std::string, std::string> proprio{"RENAULT_Clio_4_b", "tuned on 3 May"};
        ScriviNomeEcu(proprio.first, proprio.second);
        pagina.resize(1000, 425);
        pagina.Form_Load();
        pagina.show();
        return proprio;
    }
    // Save mode entered and the name OPEL_Astra_4_ typed, with this note.
    static void DigitaSalvataggioOpel(FRM_ZEBLoadSave& pagina, const std::string& nota) {
        Premi(pagina, pagina.CmdSave, &F::CmdSave_Click);
        pagina.CmbCostruttori->setEditText(QString());
        for (QLineEdit* t : {pagina.TxtModello, pagina.TxtCil, pagina.TxtId}) t->clear();
        pagina.TXTNote->clear();
        Digita(pagina.CmbCostruttori->lineEdit(), "OPEL");
        Digita(pagina.TxtModello, "Astra");
        Digita(pagina.TxtCil, "4");
        Digita(pagina.TXTNote, QString::fromStdString(nota));
    }

    // `nome` picked in the whole archive list and opened: request 18 carried out.
    static void ApriDallArchivio(FRM_ZEBLoadSave& pagina, const QString& nome) {
        Premi(pagina, pagina.CmdApriTutto, &F::CmdApriTutto_Click);
        const auto voce = pagina.LstFile->findItems(nome, Qt::MatchExactly);
        ASSERT_EQ(voce.size(), 1);
        Piattaforma::Copione::Azzera();
        pagina.LstFile->setCurrentItem(voce.first());
        pagina.CmdOk_Click();
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
        ModMain::RiconnessioneRichiesta = 0;
        SupportoTest::EseguiRichiestaInAttesa();
    }

private:
    std::unique_ptr<StatoArchivio> stato_;
    ListaModifiche lista18_;
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
    // The ECU wait of the line `ApriLinea` opened, ms (0: none opened).
    int32_t attesaLineaMs_ = 0;
};

TEST_F(PaginaArchivioEcu, SalvataggioPerNomeConRichiesta8) {
    FRM_ZEBLoadSave pagina;
    pagina.resize(1000, 425);
    pagina.Form_Load();
    Premi(pagina, pagina.CmdSave, &F::CmdSave_Click);
    pagina.CmbCostruttori->setEditText("OPEL");
    pagina.TxtModello->setText("Astra");
    pagina.TxtCil->setText("4");
    pagina.TXTNote->setPlainText("service 2026");
    pagina.CmdOk_Click();
    const std::string file = base.File("Data/OPEL_Astra_4_.qdl");
    EXPECT_FALSE(fs::exists(file)); // written by the request, not by the page
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_FALSE(pagina.CmdSave->Value());
    ASSERT_FALSE(ui.titoli.empty());
    EXPECT_EQ(ui.titoli.back().find(ModMain::TestoVoce(47)), std::string::npos); // online caption

    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ArchivioRegole::NotaArchivio(FileConfigurazione::Righe(SupportoTest::LeggiFile(file))).substr(0, 12),
              "service 2026");
    ASSERT_TRUE(LeggiBlocco(18));
    std::string nome, nota;
    ModBlck::LeggiNomeConfigurazione(nome, nota);
    EXPECT_EQ(nome, "OPEL_Astra_4_");

    // Opened again, the file is written into the ECU by request 18, which
    // then asks for a reconnect.
    ASSERT_NO_FATAL_FAILURE(ApriDallArchivio(pagina, "OPEL_Astra_4_.qdl"));
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    EXPECT_EQ(ModMain::RiconnessioneRichiesta, 1);
    EXPECT_TRUE(ModMain::PercorsoCaricamento.empty());
}

// A file of the archive too large to read, picked and opened, connected and
// offline: one box each time it is opened, the one about the file, and
// nothing asked of the ECU or loaded after it.
TEST_F(PaginaArchivioEcu, FileTroppoGrandeUnAvvisoAdOgniApertura) {
    const std::string file = base.File("Data/BIG_One_4_.qdl");
    SupportoTest::ScriviFile(file, "[NOTE]\r\n");
    fs::resize_file(file, uintmax_t(100) << 20);
    FRM_ZEBLoadSave pagina;
    pagina.resize(1000, 425);
    pagina.Form_Load();
    pagina.show();
    const auto blocchi = TabellaBlocchi;
    for (const int32_t stato : {STATO_CONNESSO, STATO_OFFLINE}) {
        ModMain::StatoConnessione = stato;
        for (int volta = 1; volta <= 2; ++volta) {
            SCOPED_TRACE(std::to_string(stato) + ", opening " + std::to_string(volta));
            Premi(pagina, pagina.CmdApriTutto, &F::CmdApriTutto_Click);
            const auto voce = pagina.LstFile->findItems("BIG_One_4_.qdl", Qt::MatchExactly);
            ASSERT_EQ(voce.size(), 1);
            Piattaforma::Copione::Azzera();
            pagina.LstFile->setCurrentItem(voce.first());
            SupportoTest::Clic(pagina.CmdOk);
            ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
            Giornale();
            ModMain::RiconnessioneRichiesta = 0;
            if (stato == STATO_OFFLINE) MDIFrm::GestioneOffline();
            else SupportoTest::EseguiRichiestaInAttesa();
            const auto messaggi = Piattaforma::Copione::Messaggi();
            ASSERT_EQ(messaggi.size(), 1u);
            EXPECT_TRUE(messaggi[0].testo.startsWith(QString::fromStdString(ModMain::TestoVoce(ModMain::VoceFileTroppoGrande))));
            EXPECT_TRUE(messaggi[0].testo.contains("BIG_One_4_.qdl"));
            EXPECT_TRUE(Trame(Giornale()).empty());
            EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
            EXPECT_EQ(ModMain::RichiestaPendente, 0);
            if (stato == STATO_CONNESSO) {
                EXPECT_TRUE(ModMain::PercorsoCaricamento.empty());
                EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
            }
            EXPECT_EQ(TabellaBlocchi[3].UltimaRisposta, blocchi[3].UltimaRisposta);
        }
    }
}

// A file whose name-and-note section is damaged, opened from the archive:
// one box that names the file and the section, no failure of the line, and
// nothing sent to the ECU.
TEST_F(PaginaArchivioEcu, FileDanneggiatoNominatoNelSuoAvviso) {
    const std::string file = base.File("Data/FIAT_Punto_4_x.qdl");
    ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(file));
    auto righe = FileConfigurazione::Righe(SupportoTest::LeggiFile(file));
    auto& valore = *(std::find(righe.begin(), righe.end(), "[BLK_DINST]") + 1);
    valore[20] = valore[20] == '0' ? '1' : '0'; // one data byte changed, the XOR left as it was
    std::string testo;
    for (const auto& r : righe) testo += r + "\r\n";
    SupportoTest::ScriviFile(file, testo);
    FRM_ZEBLoadSave pagina;
    pagina.resize(1000, 425);
    pagina.Form_Load();
    pagina.show();
    Premi(pagina, pagina.CmdApriTutto, &F::CmdApriTutto_Click);
    const auto voce = pagina.LstFile->findItems("FIAT_Punto_4_x.qdl", Qt::MatchExactly);
    ASSERT_EQ(voce.size(), 1);
    pagina.LstFile->setCurrentItem(voce.first());
    Piattaforma::Copione::Azzera();
    Giornale();
    SupportoTest::Clic(pagina.CmdOk);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
    ModMain::RiconnessioneRichiesta = 0;
    SupportoTest::EseguiRichiestaInAttesa();
    const auto messaggi = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(messaggi[0].testo.toStdString(), ModMain::TestoVoce(886) + "\r\n" + file + "\r\n[BLK_DINST]");
    EXPECT_TRUE(Trame(Giornale()).empty());
    EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
}

// Connected over a serial line, a save by name typed and clicked on the page:
// a reply of the save lost once is asked again and the save goes on; when
// every try loses it the save is refused and the ECU keeps the name of its
// own file; when the file cannot be written after the new name
// went out, the box says that the ECU may carry it. When the name write's
// answer is lost the save stops there, the file (an earlier one of that name
// too) left as it was; the ECU took the name, and the box says that it may
// carry it, also when block 18 cannot be read after it. With every reply good the ECU gets the new name and the file is
// written.
TEST_F(PaginaArchivioEcu, SalvataggioRifiutatoNonLasciaIlNuovoNomeNellaCentralina) {
    RelayCorrotto* relay = ApriLinea();
    ASSERT_NE(relay, nullptr);
    FRM_ZEBLoadSave pagina;
    pagina.resize(1000, 425);
    pagina.Form_Load();
    pagina.show();
    const std::string file = base.File("Data/OPEL_Astra_4_.qdl");
    const std::pair<std::string, std::string> proprio{"RENAULT_Clio_4_b", "tuned on 3 May"};
    const std::pair<std::string, std::string> nuovo{"OPEL_Astra_4_", "service 2026"};
    // The next `volte` replies to `comando` lost.
    const auto Perdi = [relay](uint8_t comando, int volte) {
        for (int k = 0; k < volte; ++k) relay->MutoUnaVolta(comando);
    };
    struct Caso {
        const char* nome;
        std::function<void()> guasto;
        int16_t voce; // the box, 0 for none
        bool nomeNuovo, scritto;
        bool precedente = false; // an earlier file of that name, replaced when the user says so
    } const casi[] = {
        {"a main-map reply lost at every try", [&] { Perdi(CMD_READ_MAP, ModBlck::TentativiLettura); }, 835, false, false},
        {"the last vector reply lost at every try", [&] { Perdi(CMD_READ_VET_TINJ, ModBlck::TentativiLettura); }, 835,
         false, false},
        // A late reply, lost once: the read asked again, as every read is.
        {"a main-map reply lost once", [&] { Perdi(CMD_READ_MAP, 1); }, 0, true, true},
        {"the file cannot be written", [&] { fs::create_directories(file); }, 880, true, false},
        {"the name written, its answer lost", [&] { relay->MutoUnaVolta(CMD_WRITE_BLK18); }, 880, true, false},
        {"the name written, its answer lost, an earlier file", [&] { relay->MutoUnaVolta(CMD_WRITE_BLK18); }, 880,
         true, false, true},
        // Nor can block 18 be read after it: the box cannot say the name was not written.
        {"the name written, its answer and the read after it lost",
         [&] {
             relay->MutoUnaVolta(CMD_WRITE_BLK18);
             // The read the write is built on passes; the one after the write is lost.
             relay->MutoUnaVolta(static_cast<uint8_t>(ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[18].TramaRichiesta)[3]), 1);
         },
         880, true, false},
        {"every reply good", [] {}, 0, true, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ScriviNomeEcu(proprio.first, proprio.second);
        fs::remove_all(file);
        if (c.precedente) SupportoTest::ScriviFile(file, "earlier");
        DigitaSalvataggioOpel(pagina, nuovo.second);
        c.guasto();
        SupportoTest::Clic(pagina.CmdOk);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
        // Only what the save says, not the page's question before it replaces a file.
        Piattaforma::Copione::Azzera();
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RiconnessioneRichiesta = 0;

        const std::vector<std::string> voci = c.voce ? std::vector<std::string>{ModMain::TestoVoce(c.voce)}
                                                     : std::vector<std::string>{};
        EXPECT_EQ(Archivio::Messaggi(), voci);
        EXPECT_EQ(NomeEcu(), c.nomeNuovo ? nuovo : proprio);
        EXPECT_EQ(fs::is_regular_file(file), c.scritto || c.precedente);
        if (c.precedente) {
            EXPECT_EQ(SupportoTest::LeggiFile(file), "earlier");
        }
        if (c.scritto) {
            const auto sezioni = FileConfigurazione::LeggiSezioni(FileConfigurazione::Righe(SupportoTest::LeggiFile(file)),
                                                                  FileConfigurazione::Sezioni(true));
            EXPECT_EQ(sezioni.at("[BLK_DINST]"), ModGlobFunct::ConvertiTestoInHex(TabellaBlocchi[18].UltimaRisposta));
        }
    }
    fs::remove_all(file);
}

// A save by name whose block-18 write the ECU refuses: the save stops there,
// the ECU keeps its own name, an earlier file of that name is left as it was,
// and the one box says that neither the name nor the file was written.
TEST_F(PaginaArchivioEcu, NomeRifiutatoNessunFileEUnSoloAvviso) {
    FRM_ZEBLoadSave pagina;
    const auto proprio = NomeProprioEPagina(pagina);
    const std::string file = base.File("Data/OPEL_Astra_4_.qdl");
    for (const bool precedente : {false, true}) {
        SCOPED_TRACE(precedente ? "an earlier file" : "no earlier file");
        fs::remove_all(file);
        if (precedente) SupportoTest::ScriviFile(file, "earlier");
        DigitaSalvataggioOpel(pagina, "service 2026");
        SupportoTest::Clic(pagina.CmdOk); // an earlier file: replaced, the page's question answered Yes
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
        Piattaforma::Copione::Azzera();
        Manopola(11, 0xFB);
        SupportoTest::EseguiRichiestaInAttesa();
        Manopola(11, 0);
        EXPECT_EQ(Archivio::Messaggi(), std::vector<std::string>{ModMain::TestoVoce(888)});
        EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
        EXPECT_EQ(NomeEcu(), proprio);
        EXPECT_EQ(fs::exists(file), precedente);
        if (precedente) {
            EXPECT_EQ(SupportoTest::LeggiFile(file), "earlier");
        }
    }
    fs::remove_all(file);
}

// Request 8 belongs to the poster that got the slot. A save by name clicked
// while another save waits there is told to wait and changes neither that
// save's file nor the name it writes; a save by name made offline (its
// request dropped by the offline step) leaves nothing that a later save,
// connected, would carry into the ECU's block 18.
TEST_F(PaginaArchivioEcu, UnSalvataggioInAttesaTieneIlSuoFileEIlNomeDellaCentralina) {
    FRM_ZEBLoadSave pagina;
    const auto proprio = NomeProprioEPagina(pagina);
    auto salvaPerNome = [&] {
        DigitaSalvataggioOpel(pagina, "service 2026");
        Piattaforma::Copione::Azzera();
        SupportoTest::Clic(pagina.CmdOk);
    };
    const std::string archivio = base.File("Data/OPEL_Astra_4_.qdl");

    // A trace's configuration waiting in the slot.
    const std::string traccia = base.File("Data/run1.vfl.qdl");
    ASSERT_TRUE(ModMain::RichiediSalvataggio(traccia, false));
    salvaPerNome();
    EXPECT_EQ(Archivio::Messaggi(), std::vector<std::string>{ModMain::TestoVoce(865)});
    EXPECT_TRUE(pagina.CmdSave->Value()); // still in save mode, to try again
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_TRUE(fs::is_regular_file(traccia));
    EXPECT_FALSE(fs::exists(archivio));
    EXPECT_EQ(NomeEcu(), proprio);

    // Offline: the page writes the file itself and the request is dropped.
    ModMain::StatoConnessione = STATO_OFFLINE;
    salvaPerNome();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    MDIFrm::GestioneOffline();
    EXPECT_TRUE(fs::is_regular_file(archivio));
    ModMain::StatoConnessione = STATO_CONNESSO;
    fs::remove(traccia);
    ASSERT_TRUE(ModMain::RichiediSalvataggio(traccia, false));
    SupportoTest::EseguiRichiestaInAttesa();
    EXPECT_TRUE(fs::is_regular_file(traccia));
    EXPECT_EQ(NomeEcu(), proprio);
    fs::remove(traccia);
    fs::remove(archivio);
}

} // namespace
