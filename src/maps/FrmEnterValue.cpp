/*
 * Asks the user for a number and one of three operations, and makes the caller wait for the
 * answer. ChiediValore reuses a single window, disables the main window and waits until CloseMe
 * becomes true. Accetta and Annulla set that flag after leaving the outcome in
 * ModMain::OperazioneInserita and ModMain::ValoreInserito, where operation 0 means cancelled. A
 * refused number does not set CloseMe, so the window stays open for another try.
 */
#include "maps/FrmEnterValue.h"

#include <algorithm>

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "core/Conversioni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainTasti.h"
#include "maps/MappeOperazioni.h"
#include "platform/Dialoghi.h"

namespace ValoreInserimento {

// Turns the text into a number and tests it against the limits of the chosen operation. Limits are
// inclusive: with MaxAdd 10, 10 passes, while 10.5 is refused with Voce 3 and Limite 10. An
// unlisted operation has no range test, so any readable number is accepted.
EsitoValore ControllaTesto(const std::string& testo, int32_t operazione, const LimitiValore& l) {
    EsitoValore e;
    const auto n = MappeOperazioni::NumeroLocale(testo);
    if (testo.empty() || !n) {
        // Voce 2 stands for text that is no number; it comes without a limit, and Accetta relies
        // on that when building the message.
        e.Voce = 2;
        return e;
    }
    auto rifiuta = [&e](int16_t voce, int32_t limite) {
        e.Voce = voce;
        e.Limite = limite;
        return e;
    };
    switch (operazione) {
    case OP_SOMMA:
        if (*n > l.MaxAdd) return rifiuta(3, l.MaxAdd);
        if (*n < l.MinAdd) return rifiuta(4, l.MinAdd);
        break;
    case OP_PERCENTUALE:
        if (*n > l.MaxPerc) return rifiuta(5, l.MaxPerc);
        if (*n < l.MinPerc) return rifiuta(6, l.MinPerc);
        break;
    case OP_IMPOSTA:
        if (*n > l.MaxAbs) return rifiuta(7, l.MaxAbs);
        if (*n < l.MinAbs) return rifiuta(8, l.MinAbs);
        break;
    default: break;
    }
    e.Accettato = true;
    e.Valore = static_cast<float>(*n);
    return e;
}

// Filters single characters, with 8 for backspace and 13 for Enter. It does not look at their
// order, so whether the whole text is a number is left to ControllaTesto.
bool CarattereAmmesso(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.' || c == 8 || c == 13;
}

} // namespace ValoreInserimento

FrmEnterValue::FrmEnterValue(QWidget* proprietario) : QWidget(proprietario, Qt::Tool) {
    setObjectName(QStringLiteral("FrmEnterValue"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(12, 12, 12, 12);
    colonna->setSpacing(8);
    TxtValue = new QLineEdit(this);
    TxtValue->setObjectName(QStringLiteral("TxtValue"));
    TxtValue->setAlignment(Qt::AlignRight);
    // Keys go to the child that has the focus, so the window sees them by filtering the events of
    // the field and of each option button.
    TxtValue->installEventFilter(this);
    colonna->addWidget(TxtValue);
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(this);
        ModMain::ImpostaMembro(o, QStringLiteral("OptTipoOper"), i);
        o->setPalette(p);
        o->installEventFilter(this);
        colonna->addWidget(o);
        OptTipoOper.push_back(o);
    }
    setMinimumWidth(280);
}

// Runs its body once per window; later calls return at once and keep the user's last text and the
// loaded level lists.
void FrmEnterValue::Form_Load() {
    if (caricata_) return;
    caricata_ = true;
    ModMain::CaricaListeLivelli(this, liste_);
    if (ModMain::FinestraPrincipale) setWindowIcon(ModMain::FinestraPrincipale->windowIcon());
    const std::string titolo = ModMain::Dizionario ? ModMain::Dizionario->VoceDizionario(0, 0) : std::string();
    setWindowTitle(ModMain::TestoLingua(titolo + ModMain::VersioneProgramma));
    CaricaLingua();
    ModMain::ValoreInserito = 0.0f;
    // Tag holds the text that Accetta puts back into the field after a refusal.
    TxtValue->setProperty("Tag", QStringLiteral("0"));
    TxtValue->setText(QStringLiteral("0"));
    ModMain::OperazioneInserita = 3;
    OptTipoOper[0]->setChecked(true);
}

void FrmEnterValue::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// The three captions are the entries right after the section heading, k + 1 to k + 3, in button
// order.
void FrmEnterValue::CaricaLingua() {
    const int16_t k = ModMain::CercaSezione("[Frm_EnterValue]");
    for (int i = 0; i < 3; ++i) OptTipoOper[static_cast<size_t>(i)]->setText(ModMain::VoceLingua(static_cast<int16_t>(k + 1 + i)));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// The values fill Limiti by position, maximum before minimum for each operation, so the order must
// not change. It also selects the first option, so a caller wanting another one must choose it
// afterwards.
void FrmEnterValue::SistemaSoglie(int32_t Max_Add, int32_t Min_Add, int32_t Max_Perc, int32_t Min_Perc,
                                  int32_t Max_Abs, int32_t Min_Abs) {
    Limiti = {Max_Add, Min_Add, Max_Perc, Min_Perc, Max_Abs, Min_Abs};
    OptTipoOper[0]->setChecked(true);
}

void FrmEnterValue::Accetta() {
    // Button i stands for operation i + 1. If none is checked it stays 0: no range is tested and
    // the earlier OperazioneInserita is kept.
    int32_t operazione = 0;
    for (int i = 0; i < 3; ++i)
        if (OptTipoOper[static_cast<size_t>(i)]->isChecked()) {
            operazione = i + 1;
            break;
        }
    const EsitoValore e = ValoreInserimento::ControllaTesto(TxtValue->text().toStdString(), operazione, Limiti);
    if (!e.Accettato) {
        // The outcome is reset to cancelled before the message appears, so no earlier operation or
        // value remains while the entry is refused.
        ModMain::OperazioneInserita = 0;
        ModMain::ValoreInserito = 0.0f;
        QString testo = ModMain::VoceLingua(e.Voce);
        if (e.Voce != 2) testo += QStringLiteral(" ") + QString::number(e.Limite);
        Piattaforma::MostraMessaggio(testo, QString());
        TxtValue->setText(TxtValue->property("Tag").toString());
        TxtValue->selectAll();
        return;
    }
    if (operazione != 0) ModMain::OperazioneInserita = operazione;
    ModMain::ValoreInserito = e.Valore;
    CloseMe = true;
}

// Operation 0 is what ChiediValore hands back for a cancelled entry. Escape, the close box and the
// program's end all come through here.
void FrmEnterValue::Annulla() {
    ModMain::OperazioneInserita = 0;
    ModMain::ValoreInserito = 0.0f;
    CloseMe = true;
}

// Enter confirms on key press in the number field but on key release on an option button.
// Returning true consumes the event; Escape is let through.
bool FrmEnterValue::eventFilter(QObject* o, QEvent* e) {
    if (o == TxtValue && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Accetta();
            return true;
        }
        if (k->key() == Qt::Key_Escape) return false;
        const QString t = k->text();
        // Movement and editing keys without a character pass; a refused character is dropped.
        if (!t.isEmpty() && t.at(0).isPrint() && !ValoreInserimento::CarattereAmmesso(t.at(0).unicode())) return true;
        return false;
    }
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        for (QRadioButton* opt : OptTipoOper)
            if (o == opt && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
                Accetta();
                return true;
            }
    }
    if (e->type() == QEvent::FocusIn && o == TxtValue) TxtValue->selectAll();
    return QWidget::eventFilter(o, e);
}

void FrmEnterValue::Form_KeyUp(int16_t KeyCode, int16_t) {
    if (KeyCode == 27) Annulla();
}

void FrmEnterValue::closeEvent(QCloseEvent* e) {
    // The close box cancels; only the caller hides the dialog, and the main
    // window's unload deletes it.
    Annulla();
    e->ignore();
}

void FrmEnterValue::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Selecting the whole number when the window becomes active lets the next digit replace it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) TxtValue->selectAll();
}

namespace ModMapEditor {

namespace FrmEnterValue_ {
// A QPointer turns null when the window is deleted, so the next request builds a new one instead
// of using a dead pointer.
QPointer<FrmEnterValue> istanza;
} // namespace FrmEnterValue_

// Nothing to do while no window exists, because Form_Load reads the captions when one is created.
void CaricaLinguaFrmEnterValue() {
    if (FrmEnterValue_::istanza) FrmEnterValue_::istanza->CaricaLingua();
}

FrmEnterValue* IstanzaFrmEnterValue() {
    QPointer<FrmEnterValue>& istanza = FrmEnterValue_::istanza;
    if (!istanza) {
        // A window of its own (a child window would be disabled with the main
        // window), kept above it and unloaded with it.
        istanza = new FrmEnterValue(nullptr);
        // Gone with the main window at once: a dialog waiting for its deletion
        // is never shown again for a main window loaded later.
        if (QWidget* principale = ModMain::FinestraPrincipale.data())
            QObject::connect(principale, &QObject::destroyed, istanza.data(), [] {
                if (FrmEnterValue* d = FrmEnterValue_::istanza.data()) {
                    FrmEnterValue_::istanza = nullptr;
                    d->hide();
                    d->deleteLater();
                }
            });
        istanza->Form_Load();
    }
    return istanza;
}

// Returns the chosen operation, or 0 if the entry was cancelled or the wait was cut short; the
// number itself is left in ModMain::ValoreInserito. The call blocks until then.
int32_t ChiediValore(const LimitiValore& l, int32_t opzione) {
    if (Piattaforma::AtteseChiuse()) return 0;
    FrmEnterValue* d = IstanzaFrmEnterValue();
    // The program's end cancels the entry; it counts as open until this returns.
    const QPointer<FrmEnterValue> aperto(d);
    const Piattaforma::AttesaUtente attesa([aperto] { if (aperto) aperto->Annulla(); });
    // Cleared before the wait, since the previous entry left it true and the wait would end at
    // once.
    d->CloseMe = false;
    d->SistemaSoglie(l.MaxAdd, l.MinAdd, l.MaxPerc, l.MinPerc, l.MaxAbs, l.MinAbs);
    QWidget* principale = ModMain::FinestraPrincipale.data();
    // Disabling the main window makes this tool window behave as modal. It is enabled again after
    // the wait on every path, if it still exists.
    if (principale) principale->setEnabled(false);
    if (principale && !d->isVisible()) {
        d->adjustSize();
        d->move(principale->geometry().center() - QPoint(d->width() / 2, d->height() / 2));
    }
    d->show();
    // Native window handles exist only once the windows have been created, so the link to the main
    // window is made after show.
    if (principale && principale->windowHandle() && d->windowHandle())
        d->windowHandle()->setTransientParent(principale->windowHandle());
    d->raise();
    d->activateWindow();
    // An option outside the range goes to the nearest button: -1 selects the first, 5 the third.
    // This must follow SistemaSoglie, which resets the choice to the first.
    const int indice = std::clamp(opzione, 0, 2);
    d->OptTipoOper[static_cast<size_t>(indice)]->setChecked(true);
    d->OptTipoOper[static_cast<size_t>(indice)]->setFocus();
    d->TxtValue->setFocus();
    d->TxtValue->selectAll();
    // The main window may be unloaded during the wait (and the dialog with it).
    const QPointer<FrmEnterValue> dialogo(d);
    const QPointer<QWidget> finestra(principale);
    const bool chiuso = Piattaforma::AttendiChiusura(d->CloseMe);
    if (finestra) finestra->setEnabled(true);
    // The wait ended without an answer or the window is gone, so a value left from before must not
    // pass for a new one.
    if (!chiuso || !dialogo) {
        ModMain::OperazioneInserita = 0;
        ModMain::ValoreInserito = 0.0f;
        return 0;
    }
    // Holds the window for 0.2 seconds after the answer; the guarded pointer is tested again
    // before hiding it.
    ModGlobFunct::AttendiMicrosecondi(200000);
    if (dialogo) dialogo->hide();
    return ModMain::OperazioneInserita;
}

} // namespace ModMapEditor
