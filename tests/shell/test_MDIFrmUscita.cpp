// The exit sequence: a close request only raises the exit flag, the unload by
// code closes for good, a firmware update refuses both.
#include "FissaggioShell.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <csignal>
#include <fstream>
#include <unistd.h>

#include "core/ModGlobFunct.h"
#include "core/Domande.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ServiziInterfaccia.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "shell/MDIFrmIstanze.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "link/ModBlckModifiche.h"
#include "link/ModPipe.h"
#include "shell/ModMainAvvio.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

using Uscita = FissaggioShell;

TEST_F(Uscita, LaChiusuraAlzaSoloIlFlagEFermaIlDisplay) {
    f->show();
    f->Timer2->start();
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
    EXPECT_FALSE(f->Timer2->isActive());
    EXPECT_NE(MDIFrm::IstanzaFRM_ZEBMain, nullptr);

    // The same through the call the side menu and Esc make.
    ModMain::UscitaRichiesta = 0;
    f->Timer2->start();
    int16_t cancel = 0;
    f->MDIForm_QueryUnload(cancel, 0);
    EXPECT_NE(cancel, 0);
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
    EXPECT_FALSE(f->Timer2->isActive());
}

TEST_F(Uscita, DuranteLAggiornamentoFirmwareNonSiChiude) {
    const DizionarioSpedito dizionario;
    f->show();
    f->Timer2->start();
    ModMain::StatoConnessione = STATO_FIRMWARE;
    for (const int16_t modo : {int16_t{0}, int16_t{1}, int16_t{3}}) {
        int16_t cancel = 0;
        f->MDIForm_QueryUnload(cancel, modo);
        EXPECT_NE(cancel, 0) << modo;
    }
    EXPECT_FALSE(f->close());
    f->ScaricaDaCodice();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    EXPECT_TRUE(f->Timer2->isActive());
    EXPECT_NE(MDIFrm::IstanzaFRM_ZEBMain, nullptr);
    // The user's closes (query mode 0 and the window's close) are told why,
    // by a box that does not wait: in firmware mode, Cancel leaves it; while
    // the update runs, it must end first. Closes by code say nothing.
    auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 2u);
    for (const auto& e : m) {
        EXPECT_TRUE(e.testo.startsWith("The ECU is in firmware mode")) << e.testo.toStdString();
        EXPECT_TRUE(e.senzaAttesa);
    }
    Piattaforma::Copione::Azzera();
    const SupportoTest::Ripristino inCorso(ModMain::ProgrammazioneFirmwareInCorso);
    ModMain::ProgrammazioneFirmwareInCorso = true;
    EXPECT_FALSE(f->close());
    m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo, ModMain::VoceLingua(1025));
    EXPECT_TRUE(m[0].testo.startsWith("The firmware update is running")) << m[0].testo.toStdString();
}

// The window closed while the update waits for the ECU (the events run
// inside its waits): the box that says why stands beside the update, which
// goes on under it; a second close brings the same box to the front.
TEST_F(Uscita, LaChiusuraDuranteLAggiornamentoNonLoFerma) {
    const DizionarioSpedito dizionario;
    f->show();
    ModMain::StatoConnessione = STATO_FIRMWARE;
    const SupportoTest::Ripristino inCorso(ModMain::ProgrammazioneFirmwareInCorso);
    ModMain::ProgrammazioneFirmwareInCorso = true;
    auto aperti = [] {
        std::vector<QMessageBox*> b;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) b.push_back(box);
        return b;
    };
    Piattaforma::Copione::Attiva(false);
    // A box that held the update would be closed here, at the shared bound,
    // so that the test fails rather than hangs.
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&] {
        for (QMessageBox* b : aperti()) b->done(0);
    });
    guardia.start(Lentezza::LimiteMs());
    QTimer::singleShot(0, f.get(), [&] { f->close(); });
    QTimer::singleShot(0, f.get(), [&] { f->close(); });
    // The update's waits: rounds of events until both closes have come, and
    // some more while the box stands.
    int giriConIlBox = 0;
    for (int giro = 0; giro < 200 && giriConIlBox < 20; ++giro) {
        ModGlobFunct::AttendiMicrosecondi(1000);
        if (aperti().size() == 1) ++giriConIlBox;
    }
    guardia.stop();
    const auto box = aperti();
    EXPECT_EQ(giriConIlBox, 20);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_TRUE(box[0]->text().startsWith("The firmware update is running")) << box[0]->text().toStdString();
    EXPECT_FALSE(box[0]->isModal());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    for (QMessageBox* b : box) b->close();
    Piattaforma::Copione::Attiva(true);
}

TEST_F(Uscita, LoScaricamentoDaCodiceScaricaTutteLeForme) {
    ASSERT_EQ(ModPipe::PidProcessoCom(), 0); // no companion: no pipe traffic, the forms go all the same
    f->show();
    f->Timer1->start();
    f->Timer2->start();
    QPointer<QWidget> principale = MDIFrm::IstanzaFRM_ZEBMain;
    ModMain::UscitaRichiesta = 1;
    f->ScaricaDaCodice();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_FALSE(f->Timer2->isActive());
    for (void* p : {static_cast<void*>(MDIFrm::IstanzaFRM_ZEBMain), static_cast<void*>(MDIFrm::IstanzaFrmUpdate),
                    static_cast<void*>(MDIFrm::IstanzaFrmMatrix2), static_cast<void*>(MDIFrm::IstanzaFRM_ZEBCarburazione2),
                    static_cast<void*>(MDIFrm::IstanzaFRM_ZEBConnected), static_cast<void*>(MDIFrm::IstanzaFrmObd)})
        EXPECT_EQ(p, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(principale.isNull());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty()); // no box shown
    // The engine's way up no longer reaches the gone window.
    MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_HOME);
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(false);
}

// The program ends while a handler waits for the user's answer: the box
// answers as its cancel would, never Yes, and the pages the handler goes on
// in stay until the window goes; a box asked afterwards is not shown.
TEST_F(Uscita, LUscitaDuranteUnAttesaNonLiberaLePagineSottoAlGestore) {
    ASSERT_EQ(ModPipe::PidProcessoCom(), 0);
    f->show();
    const QPointer<QWidget> pagina = MDIFrm::IstanzaFRM_ZEBMain;
    bool vivaNellAttesa = false;
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        ModMain::UscitaRichiesta = 1;
        f->ScaricaDaCodice();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vivaNellAttesa = !pagina.isNull();
    });
    EXPECT_EQ(Piattaforma::MostraMessaggio("?", {}, Piattaforma::IconaMessaggio::Domanda, Domande::Uscita),
              Piattaforma::RispostaMessaggio::No);
    EXPECT_TRUE(vivaNellAttesa);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Piattaforma::MostraMessaggio("!", {}, Piattaforma::IconaMessaggio::Nessuna, Domande::ConfigurazioneSistema),
              Piattaforma::RispostaMessaggio::Annulla);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pagina.isNull());
    f.reset();
    EXPECT_TRUE(pagina.isNull());
}

// The program ends while a handler waits in some other way than for the
// user (a reply, a pause): the page it goes on in stays through the wait's
// later rounds, until the window goes.
TEST_F(Uscita, LUscitaDuranteUnaPausaNonLiberaLePagineSottoAlGestore) {
    ASSERT_EQ(ModPipe::PidProcessoCom(), 0);
    f->show();
    const QPointer<QWidget> pagina = MDIFrm::IstanzaFRM_ZEBMain;
    bool uscita = false;
    QTimer::singleShot(0, f.get(), [&] {
        ModMain::UscitaRichiesta = 1;
        f->ScaricaDaCodice();
        uscita = true;
    });
    bool vivaNellAttesa = true;
    for (int giri = 0; giri < 3 || !uscita; ++giri) {
        ModGlobFunct::AttendiMicrosecondi(1000);
        vivaNellAttesa = vivaNellAttesa && !pagina.isNull();
    }
    EXPECT_TRUE(vivaNellAttesa);
    EXPECT_FALSE(f->isVisible());
    f.reset();
    EXPECT_TRUE(pagina.isNull());
}

// A companion that has died gets no quit packet at the close: no box at all.
TEST_F(Uscita, CompagnoMortoNonRiceveIlQuit) {
    SupportoTest::CartellaBase base;
    const std::string cartella = ModMain::CartellaCompagno;
    ModMain::CartellaCompagno = base.File("bin");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin")));
    EXPECT_TRUE(ModMain::ProcessoComAttivo());
    const pid_t pid = ModPipe::PidProcessoCom();
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(SupportoTest::AttendiFineProcesso(pid));
    EXPECT_FALSE(ModMain::ProcessoComAttivo());
    f->show();
    ModMain::UscitaRichiesta = 1;
    f->ScaricaDaCodice();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ModPipe::TerminaProcessoCom();
    ModMain::CartellaCompagno = cartella;
}

// The window registers the page refresh of offline edits while it is loaded.
TEST_F(Uscita, LaFinestraRegistraLAggiornamentoDopoLeModifiche) {
    ASSERT_TRUE(ModBlck::AggiornaSchedaDopoModifiche);
    // The map reset reads the factory configuration chosen on the switchover page.
    ASSERT_TRUE(ModMapEditor::ConfigurazioneSistemaScelta);
    const int i = MDIFrm::IstanzaFRM_ZEBCommutazione->CmbConfSistema->currentIndex();
    if (i >= 0 && static_cast<size_t>(i) < ModMain::ConfigurazioniPredefinite.size())
        EXPECT_EQ(ModMapEditor::ConfigurazioneSistemaScelta(), ModMain::ConfigurazioniPredefinite[static_cast<size_t>(i)].Nome);
    else
        EXPECT_EQ(ModMapEditor::ConfigurazioneSistemaScelta(), "");
    ModMain::UscitaRichiesta = 1;
    f->ScaricaDaCodice();
    EXPECT_FALSE(ModBlck::AggiornaSchedaDopoModifiche);
    EXPECT_FALSE(ModMapEditor::ConfigurazioneSistemaScelta);
}
