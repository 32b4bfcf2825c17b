// Compiled on its own by the build's test of the look-ups of children by
// type: CASO 0 looks up types that declare Q_OBJECT themselves and must
// compile; every other case looks up a type that only inherits it, which a
// look-up would match with any child of that base, and must not compile.
#include <QtCore/QTimer>

#include "platform/TrovaFigli.h"

using namespace Piattaforma;

// A child object's class that declares its own meta-object, as a mark held by a control does.
class Marca : public QObject {
    Q_OBJECT
};
// The same without the macro: its meta-object is QObject's.
class MarcaSenzaMacro : public QObject {};
// A timer of the program's own without the macro: its meta-object is QTimer's.
class AttesaSenzaMacro : public QTimer {};

#if CASO == 0
int Prova(const QObject* o) {
    return (TrovaFiglio<Marca*>(o, QString(), Qt::FindDirectChildrenOnly) != nullptr) +
           static_cast<int>(TrovaFigli<QObject*>(o).size() + TrovaFigli<const QTimer*>(o, Qt::FindDirectChildrenOnly).size());
}
#elif CASO == 1
// The fault once made: a control's mark looked up among its children found the list's model.
int Prova(const QObject* o) { return TrovaFiglio<MarcaSenzaMacro*>(o, QString(), Qt::FindDirectChildrenOnly) != nullptr; }
#elif CASO == 2
int Prova(const QObject* o) { return static_cast<int>(TrovaFigli<AttesaSenzaMacro*>(o).size()); }
#elif CASO == 3
int Prova(const QObject* o) { return static_cast<int>(TrovaFigli<MarcaSenzaMacro*>(o, Qt::FindDirectChildrenOnly).size()); }
#endif
