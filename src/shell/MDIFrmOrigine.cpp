#include "shell/MDIFrmOrigine.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <vector>

#include "link/ModMainGenerazioneDati.h"
#include "shell/MDIFrm.h"

namespace MDIFrm {

namespace {

// Dynamic properties: the stamp, the generation of the last load, and a
// change of the stamp's generation refused.
constexpr const char* ProprietaTimbro = "origineDati";
constexpr const char* ProprietaCaricata = "origineCaricata";
constexpr const char* ProprietaRifiutata = "origineRifiutata";

std::vector<QPointer<QWidget>>& Timbrate() {
    static std::vector<QPointer<QWidget>> forme;
    return forme;
}

uint32_t Numero(const QObject* o, const char* nome) { return o->property(nome).toUInt(); }

// The stamped form or window `o` lies in.
QWidget* Contenitore(const QObject* o) {
    for (; o; o = o->parent())
        if (o->isWidgetType() && o->property(ProprietaTimbro).isValid())
            return const_cast<QWidget*>(static_cast<const QWidget*>(o));
    return nullptr;
}

bool Input(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
        return true;
    default:
        return false;
    }
}

} // namespace

void TimbraCaricamento(QWidget* forma) {
    if (!forma) return;
    const uint32_t g = ModMain::GenerazioneDati;
    if (!forma->property(ProprietaTimbro).isValid()) {
        Timbrate().emplace_back(forma);
        forma->setProperty(ProprietaTimbro, g);
    }
    forma->setProperty(ProprietaCaricata, g);
}

void RinnovaTimbri() {
    if (ModMain::RichiestaPendente != 0) return;
    for (const auto& f : Timbrate())
        if (f && f->isVisible() && Numero(f, ProprietaCaricata) == ModMain::GenerazioneDati &&
            !f->property(ProprietaRifiutata).toBool())
            f->setProperty(ProprietaTimbro, ModMain::GenerazioneDati);
}

void SegnaRifiutata(uint32_t generazione) {
    for (const auto& f : Timbrate())
        if (f && f->isVisible() && Numero(f, ProprietaTimbro) == generazione) f->setProperty(ProprietaRifiutata, true);
}

uint32_t TimbroDi(const QObject* o) {
    const QWidget* c = Contenitore(o);
    return c ? Numero(c, ProprietaTimbro) : 0;
}

uint32_t TimbroSchermo() {
    uint32_t piuVecchio = 0;
    auto& forme = Timbrate();
    forme.erase(std::remove_if(forme.begin(), forme.end(), [](const QPointer<QWidget>& f) { return f.isNull(); }),
                forme.end());
    for (const auto& f : forme) {
        if (!f->isVisible()) continue;
        const uint32_t t = Numero(f, ProprietaTimbro);
        if (piuVecchio == 0 || t < piuVecchio) piuVecchio = t;
    }
    return piuVecchio;
}

FiltroOrigine::FiltroOrigine(QObject* genitore) : QObject(genitore) {
    if (auto* d = QCoreApplication::eventDispatcher())
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [] { ModMain::GenerazioneContesto = 0; });
}

bool FiltroOrigine::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        // A window of its own (a dialog, a box) holds the values it was opened
        // on: one the program shows again (a dialog kept for the next edit) is
        // loaded anew, so it drops the stamp and the refusal of its earlier
        // showing; one the window system shows again (restored) keeps both.
        if (w->isWindow() && w != Finestra) {
            TimbraCaricamento(w);
            if (!e->spontaneous()) {
                w->setProperty(ProprietaTimbro, ModMain::GenerazioneDati);
                w->setProperty(ProprietaRifiutata, false);
            }
        }
    } else if (Input(e->type())) {
        QWidget* c = Contenitore(o);
        // The user's input on values loaded from the data now in memory acts on them.
        if (c && Numero(c, ProprietaCaricata) == ModMain::GenerazioneDati && c->property(ProprietaRifiutata).toBool()) {
            c->setProperty(ProprietaRifiutata, false);
            c->setProperty(ProprietaTimbro, ModMain::GenerazioneDati);
        }
        ModMain::GenerazioneContesto = c ? Numero(c, ProprietaTimbro) : 0;
    }
    return QObject::eventFilter(o, e);
}

} // namespace MDIFrm
