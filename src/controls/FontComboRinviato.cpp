#include "controls/FontComboRinviato.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "platform/TrovaFigli.h"

namespace {

const char* const ProprietaFontRinviato = "FontComboRinviato";

// True while a held-back change is handed on: the filter lets it through.
bool consegnaFontInCorso = false;

void ConsegnaFontCombo(QComboBox* c) {
    c->setProperty(ProprietaFontRinviato, QVariant());
    consegnaFontInCorso = true;
    QEvent e(QEvent::FontChange);
    QCoreApplication::sendEvent(c, &e);
    consegnaFontInCorso = false;
}

class FiltroFontCombo : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        const QEvent::Type tipo = evento->type();
        if ((tipo != QEvent::FontChange && tipo != QEvent::Show) || consegnaFontInCorso) return false;
        auto* c = qobject_cast<QComboBox*>(oggetto);
        if (!c) return false;
        if (tipo == QEvent::Show) {
            if (c->property(ProprietaFontRinviato).isValid()) ConsegnaFontCombo(c);
            return false;
        }
        // Once the list exists a change costs little and goes through as usual.
        if (c->isVisible() || Piattaforma::TrovaFiglio<QAbstractItemView*>(c)) return false;
        c->setProperty(ProprietaFontRinviato, true);
        return true;
    }
};

QPointer<FiltroFontCombo> filtroFontCombo;

// Only the font, of all a combo holds, sets the height of its hint, besides
// its style: the program's, or the one a style sheet of a page above it gives.
bool ComboSemplice(const QComboBox& c) {
    if (c.isEditable() || !c.hasFrame() || c.sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon)
        return false;
    for (int i = 0; i < c.count(); ++i)
        if (!c.itemIcon(i).isNull()) return false;
    return true;
}

// The style comes from a style sheet of a widget above the combo, none of its own.
bool StileDaFoglioSopra(const QComboBox& c) {
    return c.styleSheet().isEmpty() && c.parentWidget() && c.style() != QApplication::style() &&
           c.style()->inherits("QStyleSheetStyle");
}

// The hint's height of a plain combo with font `f`, measured once per font on
// a combo that is built with it and never shown (its own change is held back
// too, and its hint was never read before).
int AltezzaComboSemplice(const QFont& f) {
    static QHash<QString, int> altezze;
    const QString chiave = f.key();
    if (const auto a = altezze.constFind(chiave); a != altezze.cend()) return *a;
    QComboBox campione;
    campione.setFont(f);
    const int altezza = campione.sizeHint().height();
    altezze.insert(chiave, altezza);
    return altezza;
}

// The same for a plain combo under a style sheet, whose rules may pick it by
// its name, its properties, its state or the widgets above it: measured on a
// hidden sibling that has all of these, built for the one reading and
// polished, as the combo is by the time it is shown (its rules are read again
// then).
int AltezzaComboSottoFoglio(const QComboBox& c) {
    QComboBox campione(c.parentWidget());
    campione.setObjectName(c.objectName());
    for (const QByteArray& nome : c.dynamicPropertyNames())
        if (nome != ProprietaFontRinviato) campione.setProperty(nome.constData(), c.property(nome.constData()));
    campione.setEnabled(c.isEnabledTo(c.parentWidget()));
    campione.setLayoutDirection(c.layoutDirection());
    campione.setFont(c.font());
    campione.ensurePolished();
    return campione.sizeHint().height();
}

} // namespace

namespace FontComboRinviato {

void Installa() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || filtroFontCombo) return;
    filtroFontCombo = new FiltroFontCombo(app);
    app->installEventFilter(filtroFontCombo);
}

int AltezzaSuggerita(QWidget* w) {
    if (!w) return 0;
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->property(ProprietaFontRinviato).isValid()) {
        if (ComboSemplice(*c)) {
            if (c->style() == QApplication::style()) return AltezzaComboSemplice(c->font());
            if (StileDaFoglioSopra(*c)) return AltezzaComboSottoFoglio(*c);
        }
        ConsegnaFontCombo(c);
    }
    return w->sizeHint().height();
}

} // namespace FontComboRinviato
