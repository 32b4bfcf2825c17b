#include "shell/MDIFrmOrigine.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include "injdir/FrmWizard.h"
#include "link/ModMainGenerazioneDati.h"
#include "logger/FrmExpert.h"
#include "obd/FrmMappetta.h"
#include "platform/Applicazione.h"
#include "shell/MDIFrm.h"

namespace MDIFrm {

namespace {

// Dynamic property: the stamp.
constexpr const char* ProprietaTimbro = "origineDati";

// The stamped form or window `o` lies in.
const QWidget* Contenitore(const QObject* o) {
    for (; o; o = o->parent())
        if (o->isWidgetType() && o->property(ProprietaTimbro).isValid()) return static_cast<const QWidget*>(o);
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

// Code started later by the event loop: a timer's or a queued call's.
bool Differito(QEvent::Type t) { return t == QEvent::Timer || t == QEvent::MetaCall; }

// Each input event runs with the stamp of the form or window it lands in (the
// current generation outside any: the main window and its menus show
// memory's data as it is), put back when its delivery ends. A timer's or a
// queued call's code runs with no context, even inside a wait an input or the
// link opened: it is no part of what runs around it, and what it posts carries
// the mark of the input that made the change, or nothing is written.
bool AttornoAllInput(Piattaforma::Applicazione& app, QObject* o, QEvent* e) {
    if (Differito(e->type())) {
        ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        return app.Consegna(o, e);
    }
    if (!Input(e->type())) return app.Consegna(o, e);
    const uint32_t timbro = TimbroDi(o);
    ModMain::ContestoDati contesto(timbro != ModMain::GenerazioneNessuna ? timbro : ModMain::GenerazioneDati);
    return app.Consegna(o, e);
}

} // namespace

void TimbraCaricamento(QWidget* forma) {
    if (forma) forma->setProperty(ProprietaTimbro, ModMain::GenerazioneDati);
}

void RinnovaFinestre() {
    if (FrmWizard::Attivo) FrmWizard::Attivo->close();
    if (ModMain::MappettaAperta == 1)
        if (FrmMappetta* f = FrmMappetta::Istanza(); f && f->isVisible()) {
            f->Form_Load();
            TimbraCaricamento(f);
        }
    if (ModMain::ExpertAperto != 0)
        if (FrmExpert* f = FrmExpert::Istanza(); f && f->isVisible()) TimbraCaricamento(f);
}

uint32_t TimbroDi(const QObject* o) {
    const QWidget* c = Contenitore(o);
    return c ? c->property(ProprietaTimbro).toUInt() : 0;
}

FiltroOrigine::FiltroOrigine(QObject* genitore) : QObject(genitore) {
    Piattaforma::AttornoAllEvento = &AttornoAllInput;
}

FiltroOrigine::~FiltroOrigine() {
    if (Piattaforma::AttornoAllEvento == &AttornoAllInput) Piattaforma::AttornoAllEvento = nullptr;
}

bool FiltroOrigine::eventFilter(QObject* o, QEvent* e) {
    // A window of its own (a dialog, a box) the program shows is loaded with
    // memory's values then; one the window system shows again (restored)
    // still holds the values it had.
    if (e->type() == QEvent::Show && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow() && w != Finestra && (!e->spontaneous() || !w->property(ProprietaTimbro).isValid()))
            TimbraCaricamento(w);
    }
    return QObject::eventFilter(o, e);
}

} // namespace MDIFrm
