/*
 * Stores each control's design rectangle and font on the control itself and later scales them to
 * the current size of the form. Colloca records the values and applies them unscaled; Disponi
 * reads them back, so a control must have passed through Colloca to take part. Casella builds a
 * check box and places it the same way. No table is kept here: the properties on the controls are
 * the only state.
 */
#include "obd/LayoutPagina.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>
#include <cmath>

#include "controls/FontComboRinviato.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "platform/Caratteri.h"
#include "platform/DatiOggetto.h"
#include "platform/TrovaFigli.h"

namespace LayoutPagina {

namespace {
constexpr const char* ProprietaPosto = "PostoProgetto";
constexpr const char* ProprietaPunti = "PuntiProgetto";
constexpr const char* ProprietaGrassetto = "GrassettoProgetto";

// Reads the bold flag from the control, so the flag must be stored first, as Colloca does. A
// PulsanteGrafico also gets the font through its own Font method.
void ApplicaFontPagina(QWidget* w, double punti) {
    const QFont f = Piattaforma::CreaFont("Tahoma", punti, Piattaforma::LeggiDato(w, ProprietaGrassetto).toBool());
    if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
    w->setFont(f);
}

} // namespace

void Colloca(QWidget* controllo, const QRect& posto, double punti, bool grassetto) {
    Piattaforma::ImpostaDato(controllo, ProprietaPosto, posto);
    // With 0 points no size is stored, and Disponi then leaves the font alone too.
    if (punti > 0) {
        Piattaforma::ImpostaDato(controllo, ProprietaPunti, punti);
        Piattaforma::ImpostaDato(controllo, ProprietaGrassetto, grassetto);
        ApplicaFontPagina(controllo, punti);
    }
    controllo->setGeometry(posto);
}

double FattoreLarghezza(const QWidget* forma, const QSize& progetto) {
    return progetto.width() > 0 ? static_cast<double>(forma->width()) / progetto.width() : 1.0;
}

void Disponi(QWidget* forma, const QSize& progetto, double puntiFissi) {
    // Avoids dividing by zero and keeps a form without a size from squashing its controls to
    // nothing.
    if (progetto.width() <= 0 || progetto.height() <= 0 || forma->width() <= 0 || forma->height() <= 0) return;
    const double wr = FattoreLarghezza(forma, progetto);
    const double hr = static_cast<double>(forma->height()) / progetto.height();
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(forma)) {
        const QVariant p = Piattaforma::LeggiDato(w, ProprietaPosto);
        if (!p.isValid()) continue;
        const double punti = Piattaforma::LeggiDato(w, ProprietaPunti).toDouble();
        // At 1.5 times the design width, 8 points become 12. The font is set before the height is
        // worked out, since a combo box's height depends on it.
        if (punti > 0) ApplicaFontPagina(w, puntiFissi > 0 ? puntiFissi : std::max(1.0, Conv::ArrotondaPari(punti * wr)));
        const QRect r = p.toRect();
        int altezza = static_cast<int>(std::lround(r.height() * hr));
        // A combo box ignores the height ratio: it keeps its design height unless the font needs
        // more.
        if (qobject_cast<QComboBox*>(w))
            altezza = std::max(r.height(), FontComboRinviato::AltezzaSuggerita(w));
        w->setGeometry(static_cast<int>(std::lround(r.x() * wr)), static_cast<int>(std::lround(r.y() * hr)),
                       static_cast<int>(std::lround(r.width() * wr)), altezza);
    }
}

QCheckBox* Casella(QWidget* padre, const char* nome, const QRect& posto, QRgb colore, QRgb disabilitato) {
    auto* c = new QCheckBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    // The label only: a style sheet's colour would be the tick's too.
    QPalette p = c->palette();
    p.setColor(QPalette::WindowText, QColor(colore));
    // Must follow the line above, which sets the colour for all groups, the disabled one included.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(disabilitato));
    c->setPalette(p);
    Colloca(c, posto, 8);
    return c;
}

} // namespace LayoutPagina
