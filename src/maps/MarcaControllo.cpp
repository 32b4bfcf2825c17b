/*
 * Looks up a control's mark among its direct children and, on first demand, creates it with the
 * control as its parent and owner.
 */
#include "maps/MarcaControllo.h"

#include "platform/TrovaFigli.h"

MarcaControllo::MarcaControllo(QObject* controllo) : QObject(controllo) {}

MarcaControllo* MarcaControllo::Di(const QObject* controllo) {
    return controllo ? Piattaforma::TrovaFiglio<MarcaControllo*>(controllo, QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

MarcaControllo& MarcaControllo::DiOCrea(QObject* controllo) {
    MarcaControllo* m = Di(controllo);
    return m ? *m : *new MarcaControllo(controllo);
}
