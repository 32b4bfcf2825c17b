#include "shell/MDIFrmOrigine.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include "injdir/FrmWizard.h"
#include "link/ModMainGenerazioneDati.h"
#include "logger/FrmExpert.h"
#include "obd/FrmMappetta.h"
#include "platform/Applicazione.h"
#include "shell/MDIFrm.h"

namespace MDIFrm {

namespace {

// The stamped forms and windows. Every event a control receives looks its
// stamp up through the control's parents, so a hash rather than a property.
QHash<const QObject*, uint32_t>& Timbri() {
    static QHash<const QObject*, uint32_t> timbri;
    return timbri;
}

void Timbra(QWidget* w, uint32_t generazione) {
    auto& timbri = Timbri();
    if (!timbri.contains(w)) QObject::connect(w, &QObject::destroyed, [w] { Timbri().remove(w); });
    timbri.insert(w, generazione);
}

// Every event a control receives but a posted one runs with the stamp of the
// form or window the control lies in (the current generation outside any:
// the main window and its bars show memory's data as it is), put back when
// its delivery ends: a change takes its generation from the place it was
// made, whatever input carried it. A queued call or a deferred delete to a
// control, and every event to any other object (a timer, the event loop's
// own), runs with no context, even inside a wait an input or the link
// opened: it is no part of what runs around it, and what it posts carries
// the mark of the input that made the change, or nothing is written.
bool NelLuogoDellEvento(Piattaforma::Applicazione& app, QObject* o, QEvent* e) {
    uint32_t generazione = ModMain::GenerazioneNessuna;
    if (o->isWidgetType() && !Piattaforma::PostataDaCodice(e)) {
        const uint32_t timbro = TimbroDi(o);
        generazione = timbro != ModMain::GenerazioneNessuna ? timbro : ModMain::GenerazioneDati;
    }
    ModMain::ContestoDati contesto(generazione);
    return app.Consegna(o, e);
}

} // namespace

void TimbraCaricamento(QWidget* forma) {
    if (forma) Timbra(forma, ModMain::GenerazioneDati);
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
    const auto& timbri = Timbri();
    for (; o; o = o->parent())
        if (const auto t = timbri.constFind(o); t != timbri.cend()) return *t;
    return ModMain::GenerazioneNessuna;
}

FiltroOrigine::FiltroOrigine(QObject* genitore) : QObject(genitore) {
    Piattaforma::AttornoAllEvento = &NelLuogoDellEvento;
}

FiltroOrigine::~FiltroOrigine() {
    if (Piattaforma::AttornoAllEvento == &NelLuogoDellEvento) Piattaforma::AttornoAllEvento = nullptr;
}

bool FiltroOrigine::eventFilter(QObject* o, QEvent* e) {
    // A window of its own (a dialog, a box) the program shows is loaded with
    // memory's values then; one the window system shows again (restored)
    // still holds the values it had. A pop-up (an open list, a menu) shows
    // its control's data: it takes the stamp that control has when it opens,
    // so that a pick made in it after a connect found another ECU is refused.
    if (e->type() == QEvent::Show && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        if (w->isWindow() && w != Finestra && (!e->spontaneous() || !Timbri().contains(w))) {
            const uint32_t controllo =
                w->windowType() == Qt::Popup && w->parentWidget() ? TimbroDi(w->parentWidget()) : 0;
            if (controllo != ModMain::GenerazioneNessuna)
                Timbra(w, controllo);
            else
                TimbraCaricamento(w);
        }
    }
    return QObject::eventFilter(o, e);
}

} // namespace MDIFrm
