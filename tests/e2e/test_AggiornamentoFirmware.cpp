// The firmware update through the whole program: the real start, the real
// companion with the simulated ECU standing still, an image newer than the
// ECU's firmware. The firmware page opens by itself after connecting, the
// update is asked for and programmed with the pointer, and the program
// reconnects to the new firmware with the menu bars usable again and every
// button of the page drawn as its state says.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <utility>

#include "controls/PulsanteGrafico.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "firmware/FrmFirmware.h"
#include "immaginifw/ImmagineFirmwareScrittura.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/FRM_ZEBMenuTop.h"
#include "shell/ModMainAvvio.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "support/Lentezza.h"

using AvvioE2e::AttendiFinche;

namespace {

// A user's click: the pointer moves onto the button's middle and stays there.
void ClicColPuntatore(PulsanteGrafico* b) {
    const QPoint centro = b->rect().center();
    QCursor::setPos(b->mapToGlobal(centro));
    QTest::mouseMove(b, centro);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, centro);
}

// The colour most of a drawn button's outline shows in a grab of its page.
QRgb ColorePrevalente(const QImage& pagina, const PulsanteGrafico* b) {
    std::map<QRgb, int> conta;
    for (const QRect& r : b->RegioneFinestra().translated(b->pos()))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ++conta[pagina.pixel(x, y)];
    QRgb prevalente = 0;
    int massimo = -1;
    for (const auto& [colore, n] : conta)
        if (n > massimo) prevalente = colore, massimo = n;
    return prevalente;
}

struct PuntatoreRipristinato {
    QPoint prima = QCursor::pos();
    ~PuntatoreRipristinato() { QCursor::setPos(prima); }
};

} // namespace

TEST(AggiornamentoFirmware, DallaPaginaAperteDaSolaAlNuovoFirmware) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    base.Scrivi("bin/VirUzo.ini", "Modo=simulata\r\nComSimulata=0\r\nMotore=fermo\r\n");
    auto d = ImmagineFirmwareScrittura::ImmagineNuovoHw();
    d.revisione = 3;
    base.Scrivi("bin/fw/QDLPower_NewHw.frh", ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));
    // The fixed pauses (13 s of blinking after the restart) run 20 times faster.
    constexpr double Accelerazione = 20.0;
    Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);

    const PuntatoreRipristinato puntatore;
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();

    EXPECT_TRUE(AttendiFinche([] { return ModMain::PaginaCorrente == SCHEDA_FIRMWARE; }, Lentezza::LimiteMs()));
    FrmFirmware* p = MDIFrm::IstanzaFrmFirmware;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->CmdUpdate->Enabled());
    EXPECT_FALSE(MDIFrm::IstanzaFRM_ZEBMenuTop->isEnabled());

    ClicColPuntatore(p->CmdUpdate);
    EXPECT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_FIRMWARE; }, Lentezza::LimiteMs()));
    ASSERT_TRUE(p->CmdOk->Enabled());
    ClicColPuntatore(p->CmdOk);
    EXPECT_EQ(ModMain::AggiornamentoFirmware, 2);
    // The version check follows the connect on the link's next step.
    EXPECT_TRUE(AttendiFinche(
        [] {
            return ModMain::StatoConnessione == STATO_CONNESSO && !TabellaBlocchi.empty() &&
                   ModMain::LeggiRevisioneFw(TabellaBlocchi[0].UltimaRisposta) == 3 && !ModMain::FirmwareDaAggiornare;
        }, Lentezza::LimiteMs()));
    EXPECT_TRUE(MDIFrm::IstanzaFRM_ZEBMenuTop->isEnabled());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    // Program and Cancel, disabled, show one face whether the pointer rests on
    // one of them or not: not lit, not black. The pointer has stayed on
    // Program since its click.
    ASSERT_FALSE(p->CmdOk->Enabled());
    ASSERT_FALSE(p->CmdCancel->Enabled());
    // The pixels only tell once the hover timer has let the button go; the
    // program is closed below either way.
    const bool lasciato = AttendiFinche([p] { return !p->CmdOk->TimerHoverAttivo(); }, Lentezza::LimiteMs());
    EXPECT_TRUE(lasciato) << "the hover timer of Program still runs";
    if (lasciato) {
        const QImage pagina = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb programma = ColorePrevalente(pagina, p->CmdOk);
        EXPECT_EQ(programma, ColorePrevalente(pagina, p->CmdCancel));
        EXPECT_NE(programma, qRgb(0, 0, 0));
        EXPECT_NE(ColorePrevalente(pagina, p->CmdUpdate), qRgb(0, 0, 0));
    }

    EXPECT_FALSE(f->close());
    EXPECT_TRUE(AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs()));
    AvvioE2e::Chiudi();
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
}

// The update on a serial line, of a later build of the ECU's release, so that
// the ECU's configuration is saved before programming. A reply to one read
// of the save lost on its way (under load one comes past the ECU's wait) is
// asked for again, and the update goes through with no box. The ECU falling
// silent during the save: nothing is programmed, and a box says the ECU
// stopped answering and how to try again, which works once it answers; with
// an image chosen with Select file too, which Cancel's reconnect does not
// keep: the box says to choose it again, and so the chosen one is programmed.
TEST(AggiornamentoFirmware, SalvataggioPrimaDellaProgrammazioneSuLinea) {
    constexpr int16_t VoceCentralinaMuta = 1061;
    SupportoTest::CartellaBase base;
    std::string radice;
    base.Scrivi("lng/diz.con", "0\r\n");
    AvvioE2e::PreparaLineaSeriale(base, radice);
    ASSERT_FALSE(HasFatalFailure());
    // A short image of the ECU's release built on `giorno`, read at the next connect.
    auto immagine = [&base](uint8_t giorno) {
        auto d = ImmagineFirmwareScrittura::ImmagineNuovoHw();
        d.lunghezzaCodice = 130;
        d.giorno = giorno;
        base.Scrivi("bin/fw/QDLPower_NewHw.frh", ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));
    };
    immagine(0x15);
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                        std::vector<std::string>{"Motore=fermo"});
    RelayCorrotto relay(ecu.Dispositivo());
    ASSERT_FALSE(relay.Dispositivo().empty());
    AvvioE2e::ScriviCompagnoSeriale(base, relay.Dispositivo());
    Piattaforma::ImpostaAcceleratoreOrologio(20.0);

    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    auto connessa = [] { return ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0; };
    ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_FIRMWARE);
    FrmFirmware* p = MDIFrm::IstanzaFrmFirmware;
    ASSERT_NE(p, nullptr);
    const int16_t P = p->OffsetLingua;
    auto voce = [P](int16_t n) { return ModMain::TestoVoce(static_cast<int16_t>(P + n)); };
    // Update, then Program with the ECU in firmware mode.
    auto programma = [&] {
        ASSERT_TRUE(AttendiFinche([p] { return p->CmdUpdate->Enabled(); }, Lentezza::LimiteMs()));
        SupportoTest::Clic(p->CmdUpdate);
        ASSERT_TRUE(AttendiFinche(
            [p] { return ModMain::StatoConnessione == STATO_FIRMWARE && p->CmdOk->Enabled(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
        SupportoTest::Clic(p->CmdOk);
    };

    // The fourth chunk's reply of the third map lost, once and twice in a
    // row; the first one's come once the read is given up and the next
    // request has reached the ECU, the line then owing that read.
    uint8_t giorno = 0x15;
    const std::pair<const char*, std::function<void()>> guasti[] = {
        {"lost", [&relay] { relay.MutoUnaVolta(CMD_READ_MAPE, 3); }},
        // The read asked again lost too: the last of its tries is answered.
        {"lost twice",
         [&relay] {
             relay.MutoUnaVolta(CMD_READ_MAPE, 3);
             relay.MutoUnaVolta(CMD_READ_MAPE, 3);
         }},
        {"late", [&relay] { relay.TrattieniUnaVolta(CMD_READ_MAPE); }},
    };
    for (const auto& [nome, guasto] : guasti) {
        SCOPED_TRACE(nome);
        guasto();
        ASSERT_NO_FATAL_FAILURE(programma());
        EXPECT_EQ(p->LblMsg->text().toStdString().substr(0, 2 + voce(21).size()), "\r\n" + voce(21));
        EXPECT_EQ(ModMain::AggiornamentoFirmware, 2);
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
        // A later build still for the next update.
        immagine(++giorno);
        ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));
    }

    // The ECU falls silent after the third chunk: the save stops with the
    // page's text and the box, nothing is programmed and the release stands.
    const std::string release = p->LblRelEcu_Val->text().toStdString();
    relay.SpegniDopo(CMD_READ_MAPE, 3);
    ASSERT_NO_FATAL_FAILURE(programma());
    EXPECT_EQ(p->LblMsg->text().toStdString(), "\r\n" + voce(15) + "\r\n" + voce(16));
    const auto riquadri = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(riquadri.size(), 1u);
    EXPECT_EQ(riquadri[0].testo.toStdString(), ModMain::TestoVoce(VoceCentralinaMuta));
    EXPECT_EQ(riquadri[0].icona, Piattaforma::IconaMessaggio::Esclamazione);
    EXPECT_NE(ModMain::AggiornamentoFirmware, 2);
    EXPECT_TRUE(p->CmdCancel->Enabled());
    EXPECT_EQ(p->LblRelEcu_Val->text().toStdString(), release);

    // The box's advice, the ECU answering again: Cancel, Update and Program.
    relay.spenta = false;
    SupportoTest::Clic(p->CmdCancel);
    ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));
    ASSERT_NO_FATAL_FAILURE(programma());
    EXPECT_EQ(p->LblMsg->text().toStdString().substr(0, 2 + voce(21).size()), "\r\n" + voce(21));
    EXPECT_EQ(ModMain::AggiornamentoFirmware, 2);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));

    // A later build beside the program, chosen with Select file; the ECU falls
    // silent again during the save. The box adds that the chosen file is to be
    // chosen again after Cancel, and that advice programs it.
    {
        auto d = ImmagineFirmwareScrittura::ImmagineNuovoHw();
        d.lunghezzaCodice = 130;
        d.giorno = ++giorno;
        base.Scrivi("bin/Scelta.frh", ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));
    }
    const std::string scelta = base.File("bin/Scelta.frh");
    auto scegli = [&] {
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_FIRMWARE);
        Piattaforma::Copione::AccodaFile(QString::fromStdString(scelta));
        SupportoTest::Clic(p->CmdSelect);
        ASSERT_EQ(ModMain::FileFirmwareScelto, scelta);
    };
    ASSERT_NO_FATAL_FAILURE(scegli());
    const int16_t giornoScelto = ModMain::LeggiGiornoFw(ModMain::FirmwareFile);
    ASSERT_NE(giornoScelto, ModMain::LeggiGiornoFw(TabellaBlocchi[0].UltimaRisposta));
    relay.SpegniDopo(CMD_READ_MAPE, 3);
    ASSERT_NO_FATAL_FAILURE(programma());
    const auto sceltaMuta = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(sceltaMuta.size(), 1u);
    EXPECT_EQ(sceltaMuta[0].testo.toStdString(), ModMain::TestoVoce(VoceCentralinaMuta) + "\r\n\r\n" + voce(24));
    relay.spenta = false;
    SupportoTest::Clic(p->CmdCancel);
    ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));
    ASSERT_NO_FATAL_FAILURE(scegli());
    ASSERT_NO_FATAL_FAILURE(programma());
    EXPECT_EQ(p->LblMsg->text().toStdString().substr(0, 2 + voce(21).size()), "\r\n" + voce(21));
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_TRUE(AttendiFinche(connessa, Lentezza::LimiteMs()));
    EXPECT_EQ(ModMain::LeggiGiornoFw(TabellaBlocchi[0].UltimaRisposta), giornoScelto);

    AvvioE2e::ChiudiLineaSeriale(f, radice);
}
