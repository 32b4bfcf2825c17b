// The whole start on a copy of the base folder with the real companion and
// the simulated ECU: the link reaches STATO_CONNESSO, the close box runs the
// exit sequence and the companion is gone afterwards; every list a page fills
// from the simulated ECU shows one of its items.
#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <algorithm>
#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "maps/ModBlckAssi.h"
#include "obd/FrmObd.h"
#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/ClicProva.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "ConfigurazioneSimulata.h"
#include "support/Lentezza.h"

using AvvioE2e::AttendiFinche;
using AvvioE2e::Vivo;

TEST(AvvioConnesso, SiConnetteAllaCentralinaSimulataEChiudeInOrdine) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "1\r\n");

    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    const int32_t pid = ModPipe::PidProcessoCom();
    ASSERT_NE(pid, 0);
    f->resize(1280, 800);
    f->show();

    EXPECT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()))
        << ModMain::StatoConnessione;
    // The caption in the language chosen earlier (Italian, language 1).
    EXPECT_EQ(ModMain::Dizionario->IdLingua(), 1);
    EXPECT_TRUE(f->windowTitle().startsWith("Mondaro VX9 Redadi")) << f->windowTitle().toStdString();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    // The working axes come from the simulated ECU's index vectors.
    std::array<uint8_t, 128> giri{};
    std::array<uint8_t, 180> tempi{};
    const std::string vr = Simulazione::VettoreRpmIniziale(), vt = Simulazione::VettoreTinjIniziale();
    ASSERT_EQ(vr.size(), giri.size());
    ASSERT_EQ(vt.size(), tempi.size());
    std::copy(vr.begin(), vr.end(), giri.begin());
    std::copy(vt.begin(), vt.end(), tempi.begin());
    ModBlck::AsseGiri asseGiri{};
    ModBlck::AsseTempi asseTempi{};
    ASSERT_EQ(ModBlck::ConvertiVettoriAssi(giri, tempi, asseGiri, asseTempi, true), 0);
    EXPECT_EQ(ModMain::AsseRpmLavoro, asseGiri);
    EXPECT_EQ(ModMain::AsseTinjLavoro, asseTempi);
    EXPECT_NE(asseGiri, ModBlck::AsseGiri{}) << "the simulated ECU's axis, not one of zeros";

    // The close box only raises the exit flag; the link timer unloads the window.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(ModMain::UscitaRichiesta, 1);
    EXPECT_TRUE(AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs()));
    EXPECT_TRUE(AttendiFinche([pid] { return !Vivo(pid); }, Lentezza::LimiteMs()));

    AvvioE2e::Chiudi();
}

// The simulated ECU holds what a real one would: on every settings page, each
// list the page sets from an ECU value shows one of its items, none is left
// blank because the value is not in the list.
TEST(AvvioConnesso, LeListeMostranoIValoriDellaCentralinaSimulata) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1280, 800);
    f->show();
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
    const SupportoTest::Ripristino livelli{ModMain::LivelloExp, ModMain::LivelloSup};
    ModMain::LivelloExp = ModMain::LivelloSup = -1;
    const struct {
        const char* nome;
        int32_t id;
    } pagine[] = {{"switchover", SCHEDA_COMMUTAZIONE}, {"sensors", SCHEDA_SENSORI},   {"management", SCHEDA_GESTIONE},
                  {"injectors", SCHEDA_INIETTORI},     {"injection sequence", SCHEDA_SEQINJ},
                  {"lambda", SCHEDA_LAMBDA},           {"compensation", SCHEDA_COMPENSAZIONI},
                  {"OBD", SCHEDA_OBD},                 {"errors", SCHEDA_ERRORI},     {"direct injection", SCHEDA_INJDIR}};
    for (const auto& pagina : pagine) {
        f->SelezioneScheda(pagina.id);
        // The OBD page's advanced settings, as the user opens them.
        if (pagina.id == SCHEDA_OBD) SupportoTest::Clic(MDIFrm::IstanzaFrmObd->CMDAdvanced);
        // A display tick, the reads it may ask for carried out by the link
        // (the slot empty and the tick that ran them over), and another
        // tick: the page shows the ECU's values.
        f->Timer2_Timer();
        EXPECT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && MDIFrm::Timer1Attivo == 0; }, Lentezza::LimiteMs()))
            << pagina.nome;
        f->Timer2_Timer();
        for (QComboBox* c : Piattaforma::TrovaFigli<QComboBox*>(f)) {
            if (!c->isVisible() || c->isEditable() || c->count() == 0 || c->objectName().isEmpty()) continue;
            EXPECT_GE(c->currentIndex(), 0) << pagina.nome << ": " << c->objectName().toStdString() << " blank";
        }
    }
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ModMain::UscitaRichiesta = 1;
    AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs());
    AvvioE2e::Chiudi();
}
