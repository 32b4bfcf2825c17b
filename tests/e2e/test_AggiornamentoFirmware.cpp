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
#include <map>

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
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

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

    EXPECT_TRUE(AttendiFinche([] { return ModMain::PaginaCorrente == SCHEDA_FIRMWARE; }, 20000));
    FrmFirmware* p = MDIFrm::IstanzaFrmFirmware;
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->CmdUpdate->Enabled());
    EXPECT_FALSE(MDIFrm::IstanzaFRM_ZEBMenuTop->isEnabled());

    ClicColPuntatore(p->CmdUpdate);
    EXPECT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_FIRMWARE; }, 5000));
    ASSERT_TRUE(p->CmdOk->Enabled());
    ClicColPuntatore(p->CmdOk);
    EXPECT_EQ(ModMain::AggiornamentoFirmware, 2);
    // The version check follows the connect on the link's next step.
    EXPECT_TRUE(AttendiFinche(
        [] {
            return ModMain::StatoConnessione == STATO_CONNESSO && !TabellaBlocchi.empty() &&
                   ModMain::LeggiRevisioneFw(TabellaBlocchi[0].UltimaRisposta) == 3 && !ModMain::FirmwareDaAggiornare;
        },
        20000));
    EXPECT_TRUE(MDIFrm::IstanzaFRM_ZEBMenuTop->isEnabled());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    // Program and Cancel, disabled, show one face whether the pointer rests on
    // one of them or not: not lit, not black. The pointer has stayed on
    // Program since its click.
    ASSERT_FALSE(p->CmdOk->Enabled());
    ASSERT_FALSE(p->CmdCancel->Enabled());
    // The pixels only tell once the hover timer has let the button go; the
    // program is closed below either way.
    const bool lasciato = AttendiFinche([p] { return !p->CmdOk->TimerHoverAttivo(); }, 10000);
    EXPECT_TRUE(lasciato) << "the hover timer of Program still runs";
    if (lasciato) {
        const QImage pagina = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb programma = ColorePrevalente(pagina, p->CmdOk);
        EXPECT_EQ(programma, ColorePrevalente(pagina, p->CmdCancel));
        EXPECT_NE(programma, qRgb(0, 0, 0));
        EXPECT_NE(ColorePrevalente(pagina, p->CmdUpdate), qRgb(0, 0, 0));
    }

    EXPECT_FALSE(f->close());
    EXPECT_TRUE(AttendiFinche([f] { return !f->isVisible(); }, 5000));
    AvvioE2e::Chiudi();
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
}
