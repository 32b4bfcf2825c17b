#pragma once
// The message boxes a case answers, noted as each is shown: the program
// keeps dozens of hidden windows, and going through them all on every tick
// of a case's timer cost a child more than anything else while it waited.
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <algorithm>
#include <vector>

namespace SupportoTest {

// The message boxes shown while it lives, noted as each is shown (those
// already open when it begins with them).
class MessaggiMostrati : public QObject {
public:
    MessaggiMostrati() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) Nota(box);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~MessaggiMostrati() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Those open now, in the order they were shown; the list keeps them
    // while they stay open.
    std::vector<QPointer<QMessageBox>> Aperti() {
        std::erase_if(noti_, [](const QPointer<QMessageBox>& b) { return !b || !b->isVisible(); });
        return noti_;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(o); box && box->isWindow()) Nota(box);
        return false;
    }

private:
    void Nota(QMessageBox* box) {
        if (std::find(noti_.begin(), noti_.end(), box) == noti_.end()) noti_.emplace_back(box);
    }
    std::vector<QPointer<QMessageBox>> noti_;
};

} // namespace SupportoTest
