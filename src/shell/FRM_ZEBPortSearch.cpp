/*
 * Shows a panel with a message, a bar that runs in a loop and a stop button. The constructor
 * places the controls in twips and starts the timer; Form_Load then sets colours and texts,
 * records the current size and so enables Form_Resize. From then on each resize scales the stored
 * rectangles by the ratio of the new size to the last one. The stop button reports back only
 * through ModMain::LineaPersa.
 */
#include "shell/FRM_ZEBPortSearch.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "controls/ModZebBarre.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Caratteri.h"
#include "platform/DatiOggetto.h"
#include "shell/MDIFrm.h"

namespace {

// Key of the rectangle in twips kept with each placed control. Form_Resize scales from it and not
// from the pixel geometry, so pixel rounding does not build up over many resizes.
constexpr const char* ProprietaPostoTwips = "PostoTwips";
// Design size, twips.
constexpr double LarghezzaProgetto = 11000;
constexpr double AltezzaProgetto = 1650;

void CollocaInTwips(QWidget* w, const QRectF& twips) {
    Piattaforma::ImpostaDato(w, ProprietaPostoTwips, twips);
    w->setGeometry(MDIFrm::Pixel(twips.x()), MDIFrm::Pixel(twips.y()), MDIFrm::Pixel(twips.width()),
                   MDIFrm::Pixel(twips.height()));
}

QFrame* Forma(QWidget* contenitore, const QString& nome, const QRectF& twips) {
    auto* f = new QFrame(contenitore);
    f->setObjectName(nome);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    CollocaInTwips(f, twips);
    return f;
}

void ColoreBordo(QFrame* f, const char* rgb) {
    f->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; background: transparent; }").arg(QLatin1String(rgb)));
}

// Fixed at 15 twips per pixel, which is 96 dpi: 100 pixels give 1500 twips.
int32_t TwipsDaPixel(int pixel) { return pixel * 15; }

} // namespace

FRM_ZEBPortSearch::FRM_ZEBPortSearch(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FRM_ZEBPortSearch"));
    setAutoFillBackground(true);
    resize(MDIFrm::Pixel(LarghezzaProgetto), MDIFrm::Pixel(AltezzaProgetto));

    SHP_Contorno = Forma(this, QStringLiteral("SHP_Contorno"), QRectF(0, 0, LarghezzaProgetto, AltezzaProgetto));
    SHP_Evidenz = Forma(this, QStringLiteral("SHP_Evidenz"), QRectF(60, 60, LarghezzaProgetto - 120, AltezzaProgetto - 120));
    SHP_ABB = Forma(this, QStringLiteral("SHP_ABB"), QRectF(210, 810, 8130, 420));
    ColoreBordo(SHP_ABB, "rgb(0, 64, 192)");

    LAB_MSG = new QLabel(this);
    LAB_MSG->setObjectName(QStringLiteral("LAB_MSG"));
    QPalette pl = LAB_MSG->palette();
    pl.setColor(QPalette::WindowText, Qt::white);
    LAB_MSG->setPalette(pl);
    LAB_MSG->setFont(Piattaforma::CreaFont(QStringLiteral("Tahoma"), 10, true));
    CollocaInTwips(LAB_MSG, QRectF(240, 240, 8070, 450));

    auto* barra = new QProgressBar(this);
    ModMain::ImpostaMembro(barra, QStringLiteral("PRG"), 0);
    barra->setRange(0, 100);
    barra->setValue(0);
    barra->setTextVisible(false);
    CollocaInTwips(barra, QRectF(240, 840, 8070, 360));
    PRG.push_back(barra);

    BUT_STOP = new PulsanteGrafico(this);
    BUT_STOP->setObjectName(QStringLiteral("BUT_STOP"));
    CollocaInTwips(BUT_STOP, QRectF(8700, 540, 2000, 600));
    connect(BUT_STOP, &PulsanteGrafico::Click, this, [this] { BUT_STOP_Click(); });

    TMR = new QTimer(this);
    TMR->setInterval(100);
    connect(TMR, &QTimer::timeout, this, [this] { TMR_Timer(); });
    TMR->start();
}

void FRM_ZEBPortSearch::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    FattoreScala = 1.0f;
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    ColoreBordo(SHP_Evidenz, "rgb(0, 0, 64)");
    ColoreBordo(SHP_Contorno, "rgb(0, 0, 64)");
    // Starting size for the first resize ratio; it has to be recorded before caricata_ lets
    // Form_Resize through.
    LarghezzaRicordata = TwipsDaPixel(width());
    AltezzaRicordata = TwipsDaPixel(height());
    // Colours &HBBGGRR: bar (0, 64, 192), background (0, 128, 255).
    ModZeb::ImpostaColoreBarra(PRG[0], 0xC04000);
    ModZeb::ImpostaColoreSfondoBarra(PRG[0], 0xFF8000);
    BUT_STOP->Caption(ModMain::VoceLingua(50));
    LAB_MSG->setText(ModMain::VoceLingua(48));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
    caricata_ = true;
}

void FRM_ZEBPortSearch::Form_Unload() {
    caricata_ = false;
    TMR->stop();
}

void FRM_ZEBPortSearch::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FRM_ZEBPortSearch::Form_Resize() {
    // Resizes before Form_Load or after Form_Unload leave the layout alone, and a remembered size
    // of zero would make the divisions below fail.
    if (!caricata_ || LarghezzaRicordata <= 0 || AltezzaRicordata <= 0) return;
    const int32_t l = TwipsDaPixel(width()), a = TwipsDaPixel(height());
    // The factors are relative to the last layout, not to the design size: going from 9000 to
    // 12000 twips gives 1.333, and a control at 240 moves to 320.
    const double kx = static_cast<double>(l) / LarghezzaRicordata;
    const double ky = static_cast<double>(a) / AltezzaRicordata;
    FattoreScala = static_cast<float>(kx);
    for (QWidget* c : ModMain::ControlliForma(this)) {
        const QFont f = c->font();
        // The family becomes Tahoma again while size and style are kept; the size does not follow
        // the scale. A font set in pixels reports a point size of -1, hence the fallback to 8.25.
        c->setFont(Piattaforma::CreaFont(QStringLiteral("Tahoma"), f.pointSizeF() > 0 ? f.pointSizeF() : 8.25, f.bold(),
                                         f.italic(), f.underline()));
        const QVariant v = Piattaforma::LeggiDato(c, ProprietaPostoTwips);
        // A control that was not placed through CollocaInTwips has no stored rectangle and keeps
        // its geometry.
        if (!v.isValid()) continue;
        const QRectF r = v.toRectF();
        CollocaInTwips(c, QRectF(r.x() * kx, r.y() * ky, r.width() * kx, r.height() * ky));
    }
    // Must change together with the rectangles, which the loop has just rewritten for this size.
    // With the old size left here, the next resize would apply the same factor a second time.
    LarghezzaRicordata = l;
    AltezzaRicordata = a;
}

void FRM_ZEBPortSearch::TMR_Timer() {
    QProgressBar* b = PRG[0];
    // One step per tick: 0 to 100 takes 100 ticks, about ten seconds, and the tick after that
    // returns to 0. The bar shows activity, not measured progress.
    if (b->maximum() > b->value()) b->setValue(b->value() + 1);
    else b->setValue(b->minimum());
}

// Only raises the flag: the panel stays open and the timer keeps running until Form_Unload.
void FRM_ZEBPortSearch::BUT_STOP_Click() { ModMain::LineaPersa = 1; }

void FRM_ZEBPortSearch::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FRM_ZEBPortSearch::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }
