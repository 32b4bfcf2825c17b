// The map-cell learning wizard fed fixed map indexes: the start conditions,
// 101 samples and their rounded means, the staged threshold bytes and
// request 28, the failure band and closing without a write.
#include "injdir/FissaggioInjDir.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QLabel>
#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>

#include "controls/PulsanteGrafico.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRichieste.h"
#include "injdir/FrmWizard.h"
#include "platform/Dialoghi.h"
#include "support/Lentezza.h"
#include "support/UtenteDialoghi.h"

namespace {

class Wizard : public FissaggioImpostazioni {
protected:
    void SetUp() override {
        FissaggioImpostazioni::SetUp();
        unita_ = ModMain::UnitaRpm;
        ModMain::UnitaRpm = 128;
        for (uint8_t k = 0; k < 16; ++k) ModMain::MatSoglie[k] = static_cast<uint8_t>(100 + k);
        w_ = new FrmWizard();
        w_->setAttribute(Qt::WA_DeleteOnClose, false);
        w_->PassoWizard = 150;
        w_->Form_Load();
        ModMain::WizardAttivo = -1;
        w_->IndiceCarico = [this] { return carico_; };
        w_->IndiceGiri = [this] { return giri_; };
    }
    void TearDown() override {
        delete w_.data();
        ModMain::UnitaRpm = unita_;
        ModMain::WizardAttivo = 0;
        FissaggioImpostazioni::TearDown();
    }
    void Motore(int32_t carburante, int32_t giri, int32_t corsa) {
        Imposta(2, 1, carburante);
        Imposta(1, 32, giri);
        Imposta(1, 37, corsa);
    }
    void Campiona(int n) {
        for (int i = 0; i < n; ++i) w_->TMR_Wizard_Proc();
    }
    QPointer<FrmWizard> w_;
    int32_t carico_ = 3, giri_ = 2;
    int32_t unita_ = 0;
};

TEST_F(Wizard, CondizioniNonValideRestaAlPasso150) {
    const struct {
        int32_t carburante, giri, corsa;
    } casi[] = {{1, 2000, 1}, {0, 0, 1}, {0, 2000, 0}};
    for (const auto& c : casi) {
        Motore(c.carburante, c.giri, c.corsa);
        w_->CMD_Si_Click();
        w_->TMR_Wizard_Proc();
        EXPECT_EQ(w_->PassoWizard, 150);
        EXPECT_TRUE(w_->TXT_Istruzioni->text().startsWith(QString::fromStdString(Voce("[Frm_Wizard]", 7))));
        EXPECT_TRUE(w_->TXT_Istruzioni->text().endsWith(QString::fromStdString(Voce("[Frm_Wizard]", 2))));
    }
}

TEST_F(Wizard, CentoUnCampioniPoiSiScriveIByte) {
    Motore(0, 2000, 1);
    w_->CMD_Si_Click();
    w_->TMR_Wizard_Proc();
    ASSERT_EQ(w_->PassoWizard, 151);
    Campiona(100);
    EXPECT_EQ(w_->PassoWizard, 151);
    EXPECT_EQ(w_->Prog_Bar->value(), 99);
    Campiona(1);
    EXPECT_EQ(w_->Prog_Bar->value(), 100);
    ASSERT_EQ(w_->PassoWizard, 152);
    EXPECT_EQ(w_->CellaCarico, 4);
    EXPECT_EQ(w_->CellaGiri, 3);
    EXPECT_TRUE(w_->TXT_Istruzioni->text().contains(QStringLiteral(": 0.64")));
    EXPECT_TRUE(w_->TXT_Istruzioni->text().contains(QStringLiteral(": 2048")));
    // Yes waits for the free slot, then stages bytes 11 and 5 and posts 28.
    w_->CMD_Si_Click();
    ModMain::ImpostaRichiesta(13);
    w_->TMR_Wizard_Proc();
    EXPECT_EQ(ModMain::MatSoglieModificata[11], 0);
    ModMain::RichiestaPendente.Svuota();
    w_->TMR_Wizard_Proc();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OPTIONS);
    EXPECT_EQ(ModMain::MatSoglieModificata[11], 4);
    EXPECT_EQ(ModMain::MatSoglieModificata[5], 3);
    EXPECT_EQ(ModMain::MatSoglieModificata[0], 100);
    EXPECT_EQ(ModMain::MatSoglieModificata[15], 115);
    EXPECT_EQ(ModMain::WizardAttivo, 0);
}

// Yes on the learned cell pressed on A while another request holds the slot.
// A connect that finds B drops its mark (told in that connect's box): the
// write, if the tick posts it at all, carries no generation the writers take.
// Found A again: the cell is posted once, in A's generation, and no mark of
// the answer stays for a later connect to tell as refused.
TEST_F(Wizard, SiPremutoSuANonScriveInB) {
    const auto ripristina = qScopeGuard([] { ModMain::AzzeraGenerazione(); });
    for (const bool trovaB : {true, false}) {
        SCOPED_TRACE(trovaB ? "B found" : "A found again");
        w_->Form_Load();
        w_->PassoWizard = 150;
        Motore(0, 2000, 1);
        w_->CMD_Si_Click();
        w_->TMR_Wizard_Proc();
        Campiona(101);
        ASSERT_EQ(w_->PassoWizard, 152);
        ModMain::ImpostaRichiesta(13);
        w_->CMD_Si_Click();
        w_->TMR_Wizard_Proc();
        if (trovaB) {
            ++ModMain::GenerazioneDati;
            EXPECT_NE(ModMain::MarcaModifica::ScartaDiAltreGenerazioni(), 0u) << "the connect tells it";
        }
        ModMain::RichiestaPendente.Svuota();
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            w_->TMR_Wizard_Proc();
        }
        if (trovaB) {
            EXPECT_TRUE(ModMain::RichiestaPendente == 0 ||
                        ModMain::RifiutoGiaDetto(ModMain::GenerazioneDellaRichiesta()));
        } else {
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OPTIONS);
            EXPECT_EQ(ModMain::GenerazioneDellaRichiesta(), ModMain::GenerazioneDati);
        }
        ModMain::RichiestaPendente.Svuota();
        ++ModMain::GenerazioneDati;
        EXPECT_EQ(ModMain::MarcaModifica::ScartaDiAltreGenerazioni(), 0u) << "a mark left behind";
    }
}

TEST_F(Wizard, NoAzzeraIByteFasciaAltaFallisce) {
    Motore(0, 2000, 1);
    w_->CMD_Si_Click();
    w_->TMR_Wizard_Proc();
    Campiona(101);
    w_->CMD_No_Click();
    w_->TMR_Wizard_Proc();
    EXPECT_EQ(ModMain::MatSoglieModificata[11], 0);
    EXPECT_EQ(ModMain::MatSoglieModificata[5], 0);
    EXPECT_EQ(ModMain::MatSoglieModificata[6], 106);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_OPTIONS);

    // The highest band of either index is refused; only exit ends it.
    ModMain::RichiestaPendente.Svuota();
    w_->PassoWizard = 150;
    carico_ = 14;
    w_->CMD_Si_Click();
    w_->TMR_Wizard_Proc();
    Campiona(101);
    EXPECT_EQ(w_->PassoWizard, 200);
    EXPECT_EQ(w_->TXT_Istruzioni->text().toStdString(), Voce("[Frm_Wizard]", 29));
    w_->TMR_Wizard_Proc();
    EXPECT_FALSE(w_->CMD_Si->isEnabled());
    EXPECT_TRUE(w_->CMD_Ex->isEnabled());
    ModMain::WizardAttivo = -1;
    w_->CMD_Ex_Click();
    w_->TMR_Wizard_Proc();
    EXPECT_EQ(ModMain::WizardAttivo, 0);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(Wizard, ChiusuraSenzaScrittura) {
    Motore(0, 2000, 1);
    w_->CMD_Si_Click();
    w_->TMR_Wizard_Proc();
    Campiona(101);
    ASSERT_EQ(w_->PassoWizard, 152);
    w_->show();
    w_->close();
    EXPECT_EQ(ModMain::WizardAttivo, 0);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

// A box while the wizard, kept above the program's windows and deleting
// itself when it closes, holds the keyboard: the box is the wizard's, so that
// it opens above it, not under it; the wizard ending meanwhile (on its own
// tick) leaves the box open, and goes once the box has.
TEST_F(Wizard, UnAvvisoSopraLaProceduraNonCadeConLei) {
    QWidget principale;
    principale.show();
    Piattaforma::ImpostaFinestraPadre(&principale);
    w_->setAttribute(Qt::WA_DeleteOnClose, true); // as the wizard is made
    w_->show();
    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_, Lentezza::LimiteMs()));
    bool proprietarioProcedura = false, apertoDopo = false;
    {
        SupportoTest::UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* box) {
            proprietarioProcedura = box->parentWidget() == w_.data();
            w_->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QPointer<QDialog> aperto(box);
            apertoDopo = aperto && aperto->isVisible();
            if (aperto) SupportoTest::UtenteDialoghi::Clicca(aperto, QMessageBox::Ok);
        });
        EXPECT_EQ(Piattaforma::MostraMessaggio(QStringLiteral("Error 007 - Time Out"), {},
                                               Piattaforma::IconaMessaggio::Esclamazione),
                  Piattaforma::RispostaMessaggio::Ok);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
    }
    Piattaforma::ImpostaFinestraPadre(nullptr);
    EXPECT_TRUE(proprietarioProcedura);
    EXPECT_TRUE(apertoDopo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w_.isNull(); }, Lentezza::LimiteMs()));
}

TEST_F(Wizard, Immagini) {
    const char* cartella = std::getenv("MONDARO_SCREENSHOT_DIR");
    for (int16_t lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(lingua);
        w_->Form_Load();
        Motore(0, 2000, 1);
        w_->CMD_Si_Click();
        w_->TMR_Wizard_Proc();
        Campiona(101);
        EXPECT_EQ(w_->PassoWizard, 152);
        w_->show();
        if (cartella)
            w_->grab().save(QDir(QString::fromLocal8Bit(cartella)).filePath(QStringLiteral("wizard_%1.png").arg(lingua)));
        w_->PassoWizard = 150;
    }
    ModMain::Dizionario->IdLingua(0);
}

} // namespace
