#include "maps/MarcaControllo.h"

MarcaControllo::MarcaControllo(QObject* controllo) : QObject(controllo) {}

MarcaControllo* MarcaControllo::Di(const QObject* controllo) {
    return controllo ? controllo->findChild<MarcaControllo*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

MarcaControllo& MarcaControllo::DiOCrea(QObject* controllo) {
    MarcaControllo* m = Di(controllo);
    return m ? *m : *new MarcaControllo(controllo);
}
