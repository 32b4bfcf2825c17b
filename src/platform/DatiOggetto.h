#pragma once
// Values the program keeps on a widget under a name (its place and font size
// as designed, which the pages scale from), as a dynamic property keeps them,
// and gone with the widget. A dynamic property is looked up among all the
// properties the widget's classes declare before its own, and each write is
// an event through the application's filters; the pages keep thousands of
// these values while they load.
#include <QtCore/QVariant>

class QObject;

namespace Piattaforma {

// Keeps `valore` on `oggetto` under `nome`, a constant of the program (names
// are compared by their text).
void ImpostaDato(QObject* oggetto, const char* nome, const QVariant& valore);
// The value kept on `oggetto` under `nome`; not valid when none was.
QVariant LeggiDato(const QObject* oggetto, const char* nome);

} // namespace Piattaforma
