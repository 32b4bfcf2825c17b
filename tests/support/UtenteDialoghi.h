#pragma once
// The real dialogs, worked as a user works them: scripted mode is off for the
// object's life, and each dialog that opens gets the next step, run once the
// dialog's own loop turns (a step may type, press keys or click). A dialog
// that opens with no step left is counted and every open dialog is closed;
// so are they all should a step lead nowhere (a guard against a hang, far
// beyond any run's need): no test ever waits on a window.
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <functional>
#include <vector>

#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"
#include "support/Lentezza.h"

namespace SupportoTest {

class UtenteDialoghi : public QObject {
public:
    using Passo = std::function<void(QDialog*)>;

    explicit UtenteDialoghi(std::vector<Passo> passi = {}) : passi_(std::move(passi)) {
        Piattaforma::Copione::Attiva(false);
        QCoreApplication::instance()->installEventFilter(this);
        guardia_.setSingleShot(true);
        QObject::connect(&guardia_, &QTimer::timeout, [this] {
            ++inattesi;
            ChiudiTutti();
        });
        guardia_.start(Lentezza::LimiteMs());
    }
    ~UtenteDialoghi() override {
        QCoreApplication::instance()->removeEventFilter(this);
        Piattaforma::Copione::Attiva(true);
    }
    UtenteDialoghi(const UtenteDialoghi&) = delete;
    UtenteDialoghi& operator=(const UtenteDialoghi&) = delete;

    void Aggiungi(Passo p) { passi_.push_back(std::move(p)); }
    size_t Rimasti() const { return passi_.size() - fatti_; }
    int inattesi = 0; // dialogs that opened with no step left

    // Keys typed where the dialog's keyboard goes, as a keyboard sends them.
    static void Digita(QDialog* d, const QString& testo) {
        for (const QChar c : testo) QTest::keyClick(d->windowHandle(), c.toLatin1());
    }
    static void Premi(QDialog* d, Qt::Key tasto) { QTest::keyClick(d->windowHandle(), tasto); }
    // A click on a message box's button.
    static void Clicca(QDialog* d, QMessageBox::StandardButton pulsante) {
        auto* box = qobject_cast<QMessageBox*>(d);
        QAbstractButton* b = box ? box->button(pulsante) : nullptr;
        if (!b) {
            d->reject(); // the step expected another box: closed, and the test's checks say so
            return;
        }
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // What a dialog shows of its own: its title, the captions of its labels
    // and buttons (sorted, without their mnemonics), the titles of the column
    // headers it shows, the entries its lists show (a file dialog's side
    // list and files), the entries of its own context menu and the tooltips
    // of its tool buttons (both sorted, without mnemonics).
    struct Facciata {
        QString titolo;
        QStringList etichette;
        QStringList pulsanti;
        QStringList intestazioni;
        QStringList voci;
        QStringList menu;
        QStringList suggerimenti;
    };
    static Facciata Leggi(QDialog* d) {
        Facciata f;
        f.titolo = d->windowTitle();
        const auto senzaMnemonico = [](QString t) { return t.remove(QLatin1Char('&')); };
        for (auto* l : Piattaforma::TrovaFigli<QLabel*>(d))
            if (l->isVisible() && !l->text().isEmpty()) f.etichette << senzaMnemonico(l->text());
        for (auto* b : Piattaforma::TrovaFigli<QPushButton*>(d))
            if (b->isVisible() && !b->text().isEmpty()) f.pulsanti << senzaMnemonico(b->text());
        for (auto* h : Piattaforma::TrovaFigli<QHeaderView*>(d))
            if (h->isVisible() && h->model())
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i)) f.intestazioni << h->model()->headerData(i, h->orientation()).toString();
        for (auto* v : Piattaforma::TrovaFigli<QAbstractItemView*>(d)) {
            if (!v->isVisible() || !v->model() || qobject_cast<QHeaderView*>(v)) continue;
            for (int r = 0; r < v->model()->rowCount(v->rootIndex()); ++r)
                f.voci << v->model()->index(r, 0, v->rootIndex()).data().toString();
        }
        for (auto* a : Piattaforma::TrovaFigli<QAction*>(d, Qt::FindDirectChildrenOnly))
            if (!a->text().isEmpty()) f.menu << senzaMnemonico(a->text());
        for (auto* b : Piattaforma::TrovaFigli<QToolButton*>(d))
            if (b->isVisible() && !b->toolTip().isEmpty()) f.suggerimenti << b->toolTip();
        f.etichette.sort();
        f.pulsanti.sort();
        f.menu.sort();
        f.suggerimenti.sort();
        return f;
    }

    // A step for a dialog still open, once the present step is over (the
    // file dialog after its question was answered).
    static void Poi(QDialog* d, Passo p) {
        const QPointer<QDialog> dialogo(d);
        QMetaObject::invokeMethod(
            d, [dialogo, p = std::move(p)] { if (dialogo) p(dialogo); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* d = qobject_cast<QDialog*>(o);
        if (!d || e->type() != QEvent::Show || !d->isWindow()) return false;
        const QPointer<QDialog> dialogo(d);
        if (fatti_ >= passi_.size()) {
            ++inattesi;
            QMetaObject::invokeMethod(this, &UtenteDialoghi::ChiudiTutti, Qt::QueuedConnection);
            return false;
        }
        const size_t k = fatti_++;
        QMetaObject::invokeMethod(
            d, [this, dialogo, k] { if (dialogo) passi_[k](dialogo); }, Qt::QueuedConnection);
        return false;
    }

private:
    static void ChiudiTutti() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }

    QTimer guardia_;
    std::vector<Passo> passi_;
    size_t fatti_ = 0;
};

} // namespace SupportoTest
