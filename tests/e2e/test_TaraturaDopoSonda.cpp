// Start on the calibration page after a connect whose probe of the name block
// was never answered, in the whole program on a serial line. The connect
// says the ECU was not read whole (with the boxes' one title); Start says
// which ECU this is could not be read, and to check the connection and press
// Start again. Followed with the line good again, with no connect between:
// the name block is asked for again and the run starts on the ECU known.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/PulsanteGrafico.h"
#include "calibration/FrmAutoTuning.h"
#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/Applicazione.h"
#include "core/ModMainDizionario.h"
#include "engine/CapacitaEcu.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainIdentitaEcu.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "support/TaraturaBreve.h"
#include "e2e/AvvioE2e.h"
#include "support/Lentezza.h"

namespace TaraturaDopoSonda {

using AvvioE2e::AttendiFinche;

// Block 18's read, its probe's too.
constexpr uint8_t LetturaBlocco18 = 0x51;
constexpr int16_t VoceLetturaIncompleta = 1034;
constexpr int16_t VoceIdentitaIncompleta = 1035;

// Connected, the link idle, no calibration asked or running.
bool Fermo() {
    return ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0 && ModMain::AvvioTaratura == 0;
}

TEST(TaraturaDopoSonda, AvvioDiNuovoALineaBuonaAvviaLaTaratura) {
    SupportoTest::CartellaBase base;
    std::string radice;
    base.Scrivi("lng/diz.con", "0\r\n");
    AvvioE2e::PreparaLineaSeriale(base, radice);
    ASSERT_FALSE(HasFatalFailure());
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                        std::vector<std::string>{"Motore=caldo"});
    RelayCorrotto relay(ecu.Dispositivo());
    ASSERT_FALSE(relay.Dispositivo().empty());
    AvvioE2e::ScriviCompagnoSeriale(base, relay.Dispositivo());
    base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());
    Piattaforma::ImpostaAcceleratoreOrologio(20.0);
    ModTaratura::PassoTaratura = 0;
    ModTaratura::StopTaratura = 0;

    relay.comandoMuto = LetturaBlocco18;
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    ASSERT_TRUE(AttendiFinche(&Fermo, Lentezza::LimiteMs()));
    const auto connessione = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(connessione.size(), 1u);
    EXPECT_EQ(connessione[0].testo.toStdString(), ModMain::TestoVoce(VoceLetturaIncompleta) + " 18.\r\n\r\n" +
                                                      ModMain::TestoVoce(VoceIdentitaIncompleta));
    EXPECT_EQ(connessione[0].titolo.toStdString(), Applicazione::TitoloApplicazione);

    MDIFrm::Finestra->SelezioneScheda(SCHEDA_AUTOTARATURA);
    FrmAutoTuning* pagina = MDIFrm::IstanzaFrmAutoTuning;
    ASSERT_NE(pagina, nullptr);
    // Still silent: no run, and the page says why and what to do.
    SupportoTest::Clic(pagina->CmdCalStart);
    ASSERT_TRUE(AttendiFinche(&Fermo, Lentezza::LimiteMs()));
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    const std::string rifiuto = ModMain::TestoVoce(ModTaratura::VoceIdentitaNonLetta);
    EXPECT_EQ(pagina->LblCalMsg_->text().toStdString().rfind(rifiuto, 0), 0u) << pagina->LblCalMsg_->text().toStdString();

    // The advice followed: the line good again, Start pressed again.
    relay.comandoMuto = -1;
    SupportoTest::Clic(pagina->CmdCalStart);
    // The run starts: step 1 asks for the injector type.
    ASSERT_TRUE(AttendiFinche([pagina] { return ModTaratura::PassoTaratura == 1 && pagina->CmdCalOk->Enabled(); }, Lentezza::LimiteMs()))
        << pagina->LblCalMsg_->text().toStdString();
    EXPECT_EQ(ModMain::FunzioneEstesaEcu.Valore(), CapacitaEcu::Ignota) << "no connect came between";
    SupportoTest::Clic(pagina->CmdCalOk);
    // Past step 2, which takes the ECU's identity for the run's record.
    ASSERT_TRUE(AttendiFinche([] { return ModTaratura::PassoTaratura >= 3; }, Lentezza::LimiteMs()))
        << pagina->LblCalMsg_->text().toStdString();
    EXPECT_TRUE(ModMain::IdentitaNota(ModTaratura::IdentitaTaratura));
    EXPECT_NE(ModTaratura::IdentitaTaratura.Parti.at("NOME"), "-");
    // Cancelled: the run ends and gives back what it wrote.
    ModTaratura::StopTaratura = -1;
    EXPECT_TRUE(AttendiFinche(&Fermo, Lentezza::LimiteMs()))
        << "state " << ModMain::StatoConnessione << ", tick " << MDIFrm::Timer1Attivo << ", start "
        << int(ModMain::AvvioTaratura) << ", step " << ModTaratura::PassoTaratura << ": "
        << pagina->LblCalMsg_->text().toStdString();
    AvvioE2e::ChiudiLineaSeriale(f, radice);
    ModTaratura::PassoTaratura = 0;
    ModTaratura::StopTaratura = 0;
}

} // namespace TaraturaDopoSonda
