#pragma once
// A window closed as the window system closes it (its close box, the task
// bar): through the toolkit's own entry for a window system's close, which,
// unlike QWidget::close(), drops the close of a window a modal dialog
// blocks, as the toolkit does with the user's click. The entry is exported
// by QtGui but declared only in its platform headers, which are not
// installed; declared here as QtGui defines it.
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    template <typename Consegna> static bool handleCloseEvent(QWindow* finestra);
};

namespace ChiusuraDiSistema {

// The close of `finestra` asked by the window system, delivered at once.
inline void Chiudi(QWidget* finestra) {
    if (QWindow* w = finestra->windowHandle())
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(w);
}

} // namespace ChiusuraDiSistema
