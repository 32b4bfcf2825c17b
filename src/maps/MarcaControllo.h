#pragma once
// The mark of an option control's change (`ModMain::MarcaModifica`), held by
// the control itself as a child object: it lives and goes with the control,
// and the control finds it among its children by its type.
#include <QtCore/QObject>

#include "link/ModMainGenerazioneDati.h"

class MarcaControllo : public QObject {
    Q_OBJECT

public:
    // The control's mark, or null while it has never been armed.
    static MarcaControllo* Di(const QObject* controllo);
    // The control's mark, made the first time.
    static MarcaControllo& DiOCrea(QObject* controllo);

    ModMain::MarcaModifica marca;

private:
    explicit MarcaControllo(QObject* controllo);
};
