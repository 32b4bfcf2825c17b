#pragma once
// An option control's change waiting to be posted: the value the user chose
// (a list's index, a switch's state) with its mark (`ModMain::ModificaInSospeso`),
// held by the control itself as a child object: it lives and goes with the
// control, and the control finds it among its children by its type.
#include <QtCore/QObject>

#include "link/ModMainGenerazioneDati.h"

class MarcaControllo : public QObject {
    Q_OBJECT

public:
    // The control's mark, or null while it has never been armed.
    static MarcaControllo* Di(const QObject* controllo);
    // The control's mark, made the first time.
    static MarcaControllo& DiOCrea(QObject* controllo);

    ModMain::ModificaInSospeso<int32_t> modifica;

private:
    explicit MarcaControllo(QObject* controllo);
};
