/*
 * Attaches named values to objects from outside, in one table shared by the whole process. The
 * first ImpostaDato on an object also ties the removal of its values to the object's end;
 * LeggiDato only looks up and returns an invalid QVariant when nothing was set.
 */
#include "platform/DatiOggetto.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <cstring>
#include <vector>

namespace Piattaforma {

namespace {

struct Dato {
    // Only the pointer is kept, so the name must outlive the entry, as a string literal does.
    const char* nome;
    QVariant valore;
};

// Per object, its few values. Never destroyed, so that an object that goes
// after the program's statics still finds it.
QHash<const QObject*, std::vector<Dato>>& Dati() {
    static auto* dati = new QHash<const QObject*, std::vector<Dato>>;
    return *dati;
}

} // namespace

void ImpostaDato(QObject* oggetto, const char* nome, const QVariant& valore) {
    if (!oggetto) return;
    auto& dati = Dati();
    auto voce = dati.find(oggetto);
    if (voce == dati.end()) {
        voce = dati.insert(oggetto, {});
        // Connected only when the entry is created, so once per object. Without it, a new object
        // at the same address would inherit the old values.
        QObject::connect(oggetto, &QObject::destroyed, [oggetto] { Dati().remove(oggetto); });
    }
    for (Dato& d : *voce)
        if (std::strcmp(d.nome, nome) == 0) {
            d.valore = valore;
            return;
        }
    voce->push_back({nome, valore});
}

QVariant LeggiDato(const QObject* oggetto, const char* nome) {
    const auto& dati = Dati();
    const auto voce = dati.constFind(oggetto);
    if (voce == dati.cend()) return {};
    for (const Dato& d : *voce)
        if (std::strcmp(d.nome, nome) == 0) return d.valore;
    return {};
}

} // namespace Piattaforma
