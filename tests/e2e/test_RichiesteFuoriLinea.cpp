// What is asked while the link is offline, and what a search cut short leaves
// in memory, reaches no ECU found afterwards. Two simulated ECUs, A and B,
// take turns behind one relay on a serial line. The user's input (the link
// icon, STOP on the search panel, the logger's Open, a page's combo) is
// delivered through the program's own event filter with no test context
// around it; what B holds is read from B through the relay by a connect.
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "config/FRM_ZEBLoadSave.h"
#include "controls/PulsanteGrafico.h"
#include "config/ModBlckNomeConfigurazione.h"
#include "config/ModMainSalvataggio.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "logger/FrmLogger.h"
#include "logger/ModOscillo.h"
#include "obd/FrmObd.h"
#include "platform/Dialoghi.h"
#include "settings/FRM_ZEBSensori.h"
#include "shell/FRM_ZEBConnected.h"
#include "shell/FRM_ZEBMenu.h"
#include "shell/FRM_ZEBPortSearch.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

namespace RichiesteFuoriLineaProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Leggi;

// "A change made while no ECU was connected was not sent ..."
constexpr int16_t VoceModificaSenzaCentralina = 955;
// "The log was not opened: an ECU was connected before it could be shown ..."
constexpr int16_t VoceTracciaNonAperta = 1045;
// "Not applied: ... the last search, which stopped while it read the ECU ..."
constexpr int16_t VoceModificaRicercaInterrotta = 1046;
// "Downloaded": the search panel's text while the full bar blinks.
constexpr int16_t VoceScaricato = 56;

std::string NomeOrologio(const ::testing::TestParamInfo<double>& i) {
    return i.param == 1.0 ? "TempoReale" : "Veloce";
}

// Input the user gives: delivered with no context of the test around it, so
// that what it changes carries only what the program gives it.
void DaUtente(const std::function<void()>& azione) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    azione();
}

// Another item of a closed combo picked with an arrow key.
void ScegliAltro(QComboBox* c) {
    ASSERT_GT(c->count(), 1) << c->objectName().toStdString();
    const int prima = c->currentIndex();
    SupportoTest::Batti(c, prima > 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_NE(c->currentIndex(), prima) << c->objectName().toStdString();
}

class FuoriLinea : public ::testing::Test, public DueCentraline::Banco {
protected:
    void TearDown() override { Chiudi(); }

    static void ClicIcona() { SupportoTest::Clic(MDIFrm::IstanzaFRM_ZEBConnected->IMG); }
    // The link icon clicked while connected: the link goes offline; back once
    // the offline step has run with nothing waiting.
    static void VaiFuoriLinea() {
        DaUtente(&ClicIcona);
        ASSERT_TRUE(AttendiFinche(
            [] {
                return ModMain::StatoConnessione == STATO_OFFLINE && MDIFrm::Timer1Attivo == 0 &&
                       ModMain::RichiestaPendente == 0;
            }, Lentezza::LimiteMs()));
    }
    // Until the reconnect the icon asked has connected and the slot is empty.
    void AttendiConnessione() {
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, Lentezza::LimiteMs()));
        Finisci();
    }
};

class FuoriLineaOrologi : public FuoriLinea, public ::testing::WithParamInterface<double> {};

// A change made on B's page while offline (the link icon clicked), then the
// icon clicked again before the link timer's next tick: the reconnect comes
// first and finds B with the data memory holds. The change was made for
// memory alone: B gets nothing, one box says so.
TEST_P(FuoriLineaOrologi, ModificaFuoriLineaNonVaNellaCentralinaRitrovata) {
    Prepara(GetParam());
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    semeB = Leggi();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_SENSORI));
    ASSERT_NO_FATAL_FAILURE(VaiFuoriLinea());
    Piattaforma::Copione::Azzera();
    DaUtente([] {
        ASSERT_NO_FATAL_FAILURE(ScegliAltro(MDIFrm::IstanzaFRM_ZEBSensori->CmbTurbo));
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
        ClicIcona();
    });
    ASSERT_NO_FATAL_FAILURE(AttendiConnessione());
    EXPECT_EQ(BoxNonInviata(VoceModificaSenzaCentralina), 1);
    EXPECT_EQ(BoxNonInviata(), 0);
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(Differenze(semeB, Leggi()), "");
}

// A trace saved on A (A's configuration beside it) opened on the logger page
// while offline after B was connected, and the link icon clicked again
// before the next tick: B, found again with the data memory holds, gets
// nothing of A's configuration; the trace is not opened, one box says so,
// and it does not open by itself at the next offline step either.
TEST_P(FuoriLineaOrologi, TracciaApertaFuoriLineaNonCaricaLaSuaConfigurazioneInB) {
    Prepara(GetParam());
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    const std::string traccia = base.File("Data/suA.vfl");
    base.Scrivi("Data/suA.vfl", ModOscillo::IntestazioneRegistrazione(0, "-", {}));
    // A's configuration, saved from A as a trace's save asks for it.
    ASSERT_TRUE(ModMain::RichiediSalvataggio(ModOscillo::ConfigurazioneTraccia(traccia), false));
    Finisci();
    ASSERT_TRUE(std::filesystem::exists(ModOscillo::ConfigurazioneTraccia(traccia)));
    Metti(*ecuB);
    Riconnetti();
    ASSERT_EQ(Differenze(semeB, Leggi()), "");

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_LOGGER));
    ASSERT_NO_FATAL_FAILURE(VaiFuoriLinea());
    Piattaforma::Copione::Azzera();
    const std::vector<int32_t> campioni = ModOscillo::CampioniLog;
    DaUtente([&traccia] {
        Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
        SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->CmdOpen);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_LOAD_CONFIG_FILE);
        ClicIcona();
    });
    ASSERT_NO_FATAL_FAILURE(AttendiConnessione());
    EXPECT_EQ(BoxNonInviata(VoceTracciaNonAperta), 1);
    EXPECT_EQ(BoxNonInviata(VoceModificaSenzaCentralina), 0);
    EXPECT_EQ(BoxNonInviata(), 0);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    EXPECT_EQ(ModOscillo::CampioniLog, campioni);

    // Offline again: nothing of that trace shows.
    ASSERT_NO_FATAL_FAILURE(VaiFuoriLinea());
    Lascia(4);
    EXPECT_EQ(ModOscillo::CampioniLog, campioni);
    DaUtente(&ClicIcona);
    ASSERT_NO_FATAL_FAILURE(AttendiConnessione());
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(Differenze(semeB, Leggi()), "");
}

// A trace saved on A, A's configuration named "techA" beside it, opened on
// the logger page while offline after B was connected: the pages take the
// trace's configuration, and the caption and the home page name it, with its
// note, never B's.
TEST_F(FuoriLinea, TracciaApertaFuoriLineaMostraIlNomeDeiSuoiDati) {
    Prepara(20.0);
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    const std::string traccia = base.File("Data/techA.vfl");
    base.Scrivi("Data/techA.vfl", ModOscillo::IntestazioneRegistrazione(0, "-", {}));
    ModMain::NomeConfigurazione = "techA";
    ModMain::NotaConfigurazione = "bench A";
    ModBlck::ImpostaNomeConfigurazione(ModMain::NomeConfigurazione, ModMain::NotaConfigurazione);
    ASSERT_TRUE(ModMain::RichiediSalvataggio(ModOscillo::ConfigurazioneTraccia(traccia), true));
    Finisci();
    ASSERT_TRUE(std::filesystem::exists(ModOscillo::ConfigurazioneTraccia(traccia)));
    Metti(*ecuB);
    Riconnetti();
    const std::string nomeB = ModMain::NomeConfigurazione;
    ASSERT_EQ(nomeB.find("techA"), std::string::npos);
    ASSERT_NE(MDIFrm::Finestra->windowTitle().toStdString().find(nomeB), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_LOGGER));
    ASSERT_NO_FATAL_FAILURE(VaiFuoriLinea());
    Piattaforma::Copione::Azzera();
    DaUtente([&traccia] {
        Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
        SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->CmdOpen);
    });
    ASSERT_TRUE(AttendiFinche(
        [] {
            return ModMain::ApriLoggerRichiesto == 0 && ModMain::RichiestaPendente == 0 &&
                   ModMain::StatoConnessione == STATO_OFFLINE && MDIFrm::Timer1Attivo == 0;
        }, Lentezza::LimiteMs()));
    ASSERT_EQ(ModOscillo::FileLogAperto, traccia);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty()) << TestiBox();
    EXPECT_EQ(ModMain::NomeConfigurazione, "techA");
    EXPECT_EQ(ModMain::NotaConfigurazione, "bench A");
    const std::string titolo = MDIFrm::Finestra->windowTitle().toStdString();
    EXPECT_NE(titolo.find("techA"), std::string::npos) << titolo;
    if (!nomeB.empty()) {
        EXPECT_EQ(titolo.find(nomeB), std::string::npos) << titolo;
    }
    DaUtente([] { MDIFrm::Finestra->SelezioneScheda(SCHEDA_HOME); });
    Lascia(2);
    const QLabel* casa = MDIFrm::IstanzaFRM_ZEBMenu->LblAmmore;
    EXPECT_TRUE(casa->isVisible());
    const std::string testoCasa = casa->text().toStdString();
    EXPECT_NE(testoCasa.find("techA"), std::string::npos) << testoCasa;
    EXPECT_NE(testoCasa.find("bench A"), std::string::npos) << testoCasa;
    if (!nomeB.empty()) {
        EXPECT_EQ(testoCasa.find(nomeB), std::string::npos) << testoCasa;
    }
}

// The archive page's export, asked while offline: it reads memory and writes
// nothing into an ECU, so it is no change for memory alone. The file holds
// memory's data as the page showed them, and no box shows.
TEST_F(FuoriLinea, EsportazioneFuoriLineaScriveIDatiInMemoria) {
    Prepara(20.0);
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_ARCHIVIO));
    ASSERT_NO_FATAL_FAILURE(VaiFuoriLinea());
    Piattaforma::Copione::Azzera();
    FRM_ZEBLoadSave* p = MDIFrm::IstanzaFRM_ZEBLoadSave;
    const std::string file = base.File("Data/fuoriLinea.txt");
    const std::string atteso = ModMain::ComponiEsportazione(TabellaBlocchi, ModMain::MatSoglie);
    ModMain::TastoXPremuto = 0;
    DaUtente([p, &file] {
        // Ctrl+Shift+Alt+X shows the button.
        SupportoTest::Batti(p, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        ASSERT_TRUE(p->CmdExport->isVisible());
        Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
        SupportoTest::Clic(p->CmdExport);
    });
    Lascia(4);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string scritto = base.Leggi("Data/fuoriLinea.txt");
    EXPECT_EQ(scritto.size(), atteso.size());
    EXPECT_TRUE(scritto == atteso) << "the file is not memory's data as shown when the export was asked";
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, FuoriLineaOrologi, ::testing::Values(20.0, 1.0), NomeOrologio);

// An OBD setting changed on A's page and left waiting for its page; the line
// goes dead and the search finds B, whose download is stopped (STOP on the
// search panel) while its bar blinks: memory holds B's data. The link icon
// then finds B again, with those data. The setting, made on A's values, is
// dropped when the search stops, told once, and never reaches B. At the real
// clock, so that the bar blinks for its whole second.
TEST_F(FuoriLinea, RicercaFermataDuranteIlDownloadNonLasciaValereLeModificheDiA) {
    Prepara(1.0);
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_OBD));
    DaUtente([] { ASSERT_NO_FATAL_FAILURE(ScegliAltro(MDIFrm::IstanzaFrmObd->CmbMaxValCorr)); });
    // The setting waits for its page. The page's periodic read of block 20,
    // posted before it was left, may still hold the slot on a slow machine:
    // once the tick has served it, nothing else is pending.
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_HOME);
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente != REQ_READ_OBD_INFO_ERROR; },
                              Lentezza::LimiteMs()));
    ASSERT_EQ(ModMain::RichiestaPendente, 0);

    int fase = 0;
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, [&] {
        // A timer's event: the user's clicks here run with no context around them.
        if (fase == 0 && ModMain::StatoConnessione == STATO_RICERCA) {
            relay->CambiaCentralina(ecuB->Dispositivo());
            relay->muto = false;
            fase = 1;
        } else if (fase == 1 &&
                   MDIFrm::IstanzaFRM_ZEBPortSearch->LAB_MSG->text() == ModMain::VoceLingua(VoceScaricato)) {
            SupportoTest::Clic(MDIFrm::IstanzaFRM_ZEBPortSearch->BUT_STOP);
            fase = 2;
        } else if (fase == 2 && ModMain::StatoConnessione == STATO_OFFLINE && MDIFrm::Timer1Attivo == 0) {
            ClicIcona();
            fase = 3;
        }
    });
    utente.start(20);
    relay->muto = true;
    ASSERT_TRUE(AttendiFinche([&] { return fase == 3 && ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, Lentezza::LimiteMs()))
        << "phase " << fase;
    utente.stop();
    // Back on the page the setting waited for.
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_OBD);
    Lascia(15);
    Finisci();
    EXPECT_EQ(BoxNonInviata(VoceModificaRicercaInterrotta), 1);
    EXPECT_EQ(BoxNonInviata(), 0);
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(Differenze(semeB, Leggi()), "");
}

} // namespace RichiesteFuoriLineaProva
