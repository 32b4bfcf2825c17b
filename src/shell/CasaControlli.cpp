/*
 * Keeps the place in twips and the font size and weight of the controls built here as data on the
 * widgets themselves. Placing a control or giving it a font writes that data; a resize reads it
 * back, multiplies it, stores the result and then sets pixels and fonts from it. The stored
 * rectangle is not rounded, so pixel rounding does not build up from one resize to the next. The
 * relayout leaves a control without such data as it is.
 */
#include "shell/CasaControlli.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "controls/PulsanteGrafico.h"
#include "controls/PulsanteGraficoColori.h"
#include "core/Conversioni.h"
#include "platform/Caratteri.h"
#include "platform/DatiOggetto.h"
#include "platform/TrovaFigli.h"

namespace Casa {

namespace {

const char* const ProprietaTwips = "PostoTwips";
const char* const ProprietaPunti = "PuntiFont";
const char* const ProprietaGrassetto = "GrassettoFont";

int Pixel(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

void ApplicaPosto(QWidget* w, const QRectF& r) {
    // Each edge to its nearest pixel, so that neighbours stay adjacent; a control
    // of any size in twips keeps at least one pixel, so that thin lines never vanish.
    const int x = Pixel(r.left()), y = Pixel(r.top());
    // The size is the distance between two rounded edges, not a rounded size. A control at 20 with
    // width 20 has its edges at pixels 1 and 3, and a neighbour starting at 40 begins at pixel 3;
    // rounding the width by itself would give 1 and leave a gap.
    int larghezza = Pixel(r.left() + r.width()) - x, altezza = Pixel(r.top() + r.height()) - y;
    if (r.width() > 0) larghezza = std::max(larghezza, 1);
    if (r.height() > 0) altezza = std::max(altezza, 1);
    w->setGeometry(x, y, larghezza, altezza);
}

void ApplicaFont(QWidget* w, const QString& nome, double punti, bool grassetto) {
    const QFont f = Piattaforma::CreaFont(nome, punti, grassetto);
    if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
    w->setFont(f);
}

} // namespace

FormaGrafica::FormaGrafica(QWidget* contenitore, Tipo tipo, int spessore, bool opaca)
    : QWidget(contenitore), tipo_(tipo), spessore_(spessore), opaca_(opaca) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int32_t FormaGrafica::ColoreBordo() const { return Pulsante::RgbDaQt(palette().color(QPalette::WindowText)); }

void FormaGrafica::ColoreBordo(int32_t bgr) {
    // Setting a palette makes the widget repaint, so an unchanged colour stops here. The palette
    // is the one store of the colour; no member holds a copy.
    if (ColoreBordo() == bgr) return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Colore(bgr));
    setPalette(p);
}

int32_t FormaGrafica::ColoreRiempimento() const { return Pulsante::RgbDaQt(palette().color(QPalette::Window)); }

void FormaGrafica::ColoreRiempimento(int32_t bgr) {
    if (ColoreRiempimento() == bgr) return;
    QPalette p = palette();
    p.setColor(QPalette::Window, Colore(bgr));
    setPalette(p);
}

void FormaGrafica::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With a 3-pixel outline on a control 2 pixels high, the inset rectangle used below would have
    // a height of 2 - 3 = -1.
    if (tipo_ == Tipo::Rettangolo && spessore_ > 0 && (width() <= spessore_ || height() <= spessore_)) {
        // Thinner than its outline (a separator line): all outline.
        p.fillRect(rect(), palette().color(QPalette::WindowText));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, tipo_ == Tipo::Cerchio);
    // A pen is centred on its path, so the inset of half its width keeps the whole outline inside
    // the widget: 2 pixels on a width of 100 put the path at 1 and 99.
    const double mezzo = spessore_ / 2.0;
    const QRectF r = QRectF(rect()).adjusted(mezzo, mezzo, -mezzo, -mezzo);
    QPen penna(palette().color(QPalette::WindowText));
    penna.setWidth(spessore_);
    penna.setJoinStyle(Qt::MiterJoin);
    // A pen of width 0 still draws a one-pixel line in Qt, so having no outline takes NoPen.
    p.setPen(spessore_ > 0 ? penna : QPen(Qt::NoPen));
    p.setBrush(opaca_ ? QBrush(palette().color(QPalette::Window)) : QBrush(Qt::NoBrush));
    if (tipo_ == Tipo::Cerchio) {
        const double lato = std::min(r.width(), r.height());
        p.drawEllipse(QRectF(r.center().x() - lato / 2, r.center().y() - lato / 2, lato, lato));
    } else {
        p.drawRect(r);
    }
}

QLabel* NuovaEtichetta(QWidget* contenitore, const QString& nome, const QString& testo, int32_t colore,
                       const QString& font, double punti, bool grassetto, Qt::Alignment allineamento) {
    auto* l = new Etichetta(testo, contenitore);
    l->setObjectName(nome);
    l->setAutoFillBackground(false); // a child label without fill shows its parent through
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Colore(colore));
    l->setPalette(p);
    l->setAlignment(allineamento | Qt::AlignTop);
    l->setWordWrap(true);
    ImpostaFont(l, font, punti, grassetto);
    return l;
}

void ImpostaFont(QWidget* w, const QString& nomeWindows, double punti, bool grassetto) {
    if (!w) return;
    Piattaforma::ImpostaDato(w, ProprietaPunti, punti);
    // The weight is kept because later size changes build the font anew from the stored data. The
    // font name is not kept: those changes use Tahoma whatever name was given here.
    Piattaforma::ImpostaDato(w, ProprietaGrassetto, grassetto);
    ApplicaFont(w, nomeWindows, punti, grassetto);
}

void MostraFontA(QWidget* w, double punti) {
    if (!w || punti <= 0) return;
    ApplicaFont(w, QStringLiteral("Tahoma"), punti, Piattaforma::LeggiDato(w, ProprietaGrassetto).toBool());
}

double PuntiFont(const QWidget* w) {
    const QVariant v = w ? Piattaforma::LeggiDato(w, ProprietaPunti) : QVariant();
    return v.isValid() ? v.toDouble() : 0.0;
}

void Colloca(QWidget* w, double sinistra, double alto, double larghezza, double altezza) {
    if (!w) return;
    const QRectF r(sinistra, alto, larghezza, altezza);
    Piattaforma::ImpostaDato(w, ProprietaTwips, r);
    ApplicaPosto(w, r);
}

QRectF PostoTwips(const QWidget* w) {
    const QVariant v = w ? Piattaforma::LeggiDato(w, ProprietaTwips) : QVariant();
    return v.isValid() ? v.toRectF() : QRectF();
}

void RidimensionaForma(QWidget* forma, int32_t& larghezzaPrecedente, int32_t& altezzaPrecedente,
                       float& fattoreFont, bool comboTieneAltezza) {
    if (larghezzaPrecedente <= 0 || altezzaPrecedente <= 0) return;
    const float rx = static_cast<float>(LarghezzaTwips(forma)) / static_cast<float>(larghezzaPrecedente);
    const float ry = static_cast<float>(AltezzaTwips(forma)) / static_cast<float>(altezzaPrecedente);
    // Fonts follow the width alone: going from 6000 to 7500 twips wide gives 1.25 even if the
    // height stays the same.
    fattoreFont = rx;
    ScalaControlli(forma, rx, ry, fattoreFont, comboTieneAltezza);
    larghezzaPrecedente = LarghezzaTwips(forma);
    altezzaPrecedente = AltezzaTwips(forma);
}

void ScalaControlli(QWidget* forma, double rx, double ry, float fattoreFont, bool comboTieneAltezza) {
    // The factors are multiplied into the stored places, so a zero or infinite one would spoil
    // them for later resizes too.
    if (!forma || !std::isfinite(rx) || !std::isfinite(ry) || rx <= 0 || ry <= 0) return;
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(forma)) {
        const double punti = PuntiFont(w);
        if (punti > 0) {
            const double nuovi = Conv::ArrotondaPari(punti * static_cast<double>(fattoreFont));
            // 10 points at 1.25 make 12.5 and round to 12, which is then the base of the next
            // resize. A result below 1 is dropped, since a stored 0 would read as no design font
            // and the text would stop scaling.
            if (nuovi >= 1) {
                Piattaforma::ImpostaDato(w, ProprietaPunti, nuovi);
                ApplicaFont(w, QStringLiteral("Tahoma"), nuovi, Piattaforma::LeggiDato(w, ProprietaGrassetto).toBool());
            }
        }
        const QVariant v = Piattaforma::LeggiDato(w, ProprietaTwips);
        if (!v.isValid()) continue;
        const QRectF r = v.toRectF();
        const bool tieni = comboTieneAltezza && qobject_cast<QComboBox*>(w);
        const QRectF n(r.left() * rx, r.top() * ry, r.width() * rx, tieni ? r.height() : r.height() * ry);
        Piattaforma::ImpostaDato(w, ProprietaTwips, n);
        ApplicaPosto(w, n);
    }
}

int32_t LarghezzaTwips(const QWidget* w) { return w ? w->width() * 15 : 0; }
int32_t AltezzaTwips(const QWidget* w) { return w ? w->height() * 15 : 0; }

} // namespace Casa
