#pragma once
// A Qt object's children looked up by their type, as `QObject::findChild`
// and `findChildren` do, for types that declare `Q_OBJECT` themselves only.
// Those two match by the type's meta-object: a class without its own
// `Q_OBJECT` has its nearest such base's, so a look-up of it compiles and
// finds any child of that base (a mark looked up among a combo box's
// children once found the combo's model). Here such a type does not compile.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <concepts>
#include <type_traits>

namespace Piattaforma {

// Whether the class `C` declares `Q_OBJECT` itself. The macro declares
// `qt_metacall` in the class it stands in, so there `&C::qt_metacall` is a
// pointer to a member of `C`; a class that only inherits it names the base's
// member, a pointer to a member of that base (the same test the toolkit's own
// `qobject_cast` makes, without its private trait).
template <class C>
concept DichiaraQObject = std::derived_from<C, QObject> &&
                          std::is_same_v<decltype(&C::qt_metacall), int (C::*)(QMetaObject::Call, int, void**)>;

// `T` is a pointer to the class looked up, as for `findChild`.
template <class T>
concept TipoCercabile = std::is_pointer_v<T> && DichiaraQObject<std::remove_cv_t<std::remove_pointer_t<T>>>;

template <class T>
T TrovaFiglio(const QObject* genitore, const QString& nome = QString(),
              Qt::FindChildOptions opzioni = Qt::FindChildrenRecursively) {
    static_assert(TipoCercabile<T>, "the type looked up declares Q_OBJECT itself");
    return genitore->findChild<T>(nome, opzioni);
}

template <class T>
QList<T> TrovaFigli(const QObject* genitore, const QString& nome = QString(),
                    Qt::FindChildOptions opzioni = Qt::FindChildrenRecursively) {
    static_assert(TipoCercabile<T>, "the type looked up declares Q_OBJECT itself");
    return genitore->findChildren<T>(nome, opzioni);
}

template <class T>
QList<T> TrovaFigli(const QObject* genitore, Qt::FindChildOptions opzioni) {
    return TrovaFigli<T>(genitore, QString(), opzioni);
}

} // namespace Piattaforma
