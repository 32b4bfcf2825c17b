/*
 * Builds and runs the popup that shows which injector each output channel drives, and lets the
 * user reassign, reset or acquire that sequence. AggiornaSelezioni is the way in for data: it
 * copies the sequence values held in memory to the controls. The handlers are the way out: they
 * stage changes in ModificheBlocco15 where there are values to write, then post a request through
 * Posta. Form_Load has to come before the first refresh, because it fills the phase-shift list and
 * sets the language offset that the refresh and the messages read. While the popup is shown the
 * surrounding forms are disabled, and attivo_ records that they still have to be released.
 */
#include "settings/FrmSeqInj.h"

#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModBlckSequenza.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "platform/Dialoghi.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/SeqInjRegole.h"

using namespace ModZebPagina;

namespace {

constexpr double SeqBarra = 300;       // caption bar, twips
// Sizes are in twips and are divided by 15 for pixels: 4455 + 300 + 90 = 4845 twips gives 323
// pixels.
constexpr double SeqAltezza = 4455 + SeqBarra + 90;
constexpr double SeqPunti = 8.25;
constexpr int32_t SeqTesto = 0xFFFFFF;
// The popup's own background and border, so that it stands apart from the
// black page behind it.
constexpr int32_t SeqSfondo = 0x281818;
constexpr int32_t SeqBordo = 0xC0A0A0;

// Positions are given relative to the area under the caption bar, so y = 120 lands at 420 twips in
// the widget.
void SeqPosto(QWidget* w, double x, double y, double l, double a) { Colloca(w, x, y + SeqBarra, l, a); }

// Returns void, as Posta does, so a handler can show a message and leave in a single return
// statement.
void SeqMessaggio(const QString& testo) {
    Piattaforma::MostraMessaggio(testo, {});
}

PulsanteGrafico* SeqPulsante(QWidget* padre, const char* nome) {
    return NuovoPulsante(padre, QString::fromLatin1(nome), {.punti = SeqPunti});
}

} // namespace

// Creates the controls with their fixed positions and connects them. Texts in the user's language
// come later from CaricaLingua. The caption bar and its close button get no position here, since
// they depend on the width that AggiornaSelezioni chooses.
FrmSeqInj::FrmSeqInj(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmSeqInj"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Colore(SeqSfondo));
    p.setColor(QPalette::WindowText, Colore(SeqTesto));
    setPalette(p);

    LblTitolo = NuovaEtichetta(this, QStringLiteral("LblTitolo"), 0xFFFFFF, SeqPunti, true);
    LblTitolo->setAutoFillBackground(true);
    {
        // The caption bar needs a palette of its own; with the inherited one it would blend into
        // the popup's background.
        QPalette t = LblTitolo->palette();
        t.setColor(QPalette::Window, QColor(0, 0, 128));
        LblTitolo->setPalette(t);
    }
    LblTitolo->setWordWrap(false);
    LblTitolo->setIndent(4);
    CmdChiudi = SeqPulsante(this, "CmdChiudi");
    CmdChiudi->Caption(QStringLiteral("X"));

    chkanticipato = new QCheckBox(this);
    chkanticipato->setObjectName(QStringLiteral("chkanticipato"));
    chkanticipato->setPalette(p);
    ImpostaFont(chkanticipato, SeqPunti);
    SeqPosto(chkanticipato, 240, 120, 3555, 615);
    LAB_PhaseShifter = NuovaEtichetta(this, QStringLiteral("LAB_PhaseShifter"), SeqTesto, SeqPunti);
    SeqPosto(LAB_PhaseShifter, 240, 780, 2685, 405);
    CMB_PhaseShifter = new QComboBox(this);
    CMB_PhaseShifter->setObjectName(QStringLiteral("CMB_PhaseShifter"));
    ImpostaFont(CMB_PhaseShifter, SeqPunti);
    SeqPosto(CMB_PhaseShifter, 3000, 780, 795, 390);
    LblSequenza = NuovaEtichetta(this, QStringLiteral("LblSequenza"), SeqTesto, SeqPunti, false,
                                 Qt::AlignLeft | Qt::AlignTop);
    SeqPosto(LblSequenza, 180, 1260, 3615, 675);
    LblOutGas = NuovaEtichetta(this, QStringLiteral("LblOutGas"), SeqTesto, SeqPunti, false, Qt::AlignLeft | Qt::AlignTop);
    SeqPosto(LblOutGas, 180, 2040, 3615, 675);
    CmdAcquire = SeqPulsante(this, "CmdAcquire");
    SeqPosto(CmdAcquire, 180, 2820, 3615, 735);
    CmdResetSeq = SeqPulsante(this, "CmdResetSeq");
    SeqPosto(CmdResetSeq, 180, 3660, 3615, 735);

    auto* forma = new FormaPagina(this, QStringLiteral("Shape2"), 1, false);
    forma->ColoreBordo(0x806040);
    Shape2 = forma;
    SeqPosto(Shape2, 3960, 60, 2175, 4395);
    LblOutGasTitolo = NuovaEtichetta(this, QStringLiteral("LblOutGasTitolo"), 0xFFFF80, SeqPunti, true,
                                     Qt::AlignHCenter | Qt::AlignVCenter);
    SeqPosto(LblOutGasTitolo, 4080, 120, 1935, 345);
    // Eight rows are always created, 480 twips (32 pixels) apart; AggiornaSelezioni hides those
    // beyond the cylinder count. Row index 0 is shown as CH1.
    for (int i = 0; i < 8; ++i) {
        auto* l = NuovaEtichetta(this, {}, SeqTesto, SeqPunti);
        ModMain::ImpostaMembro(l, QStringLiteral("LblNOut"), i);
        l->setText(QStringLiteral("CH%1").arg(i + 1));
        SeqPosto(l, 4020, 653 + 480 * i, 615, 315);
        LblNOut[static_cast<size_t>(i)] = l;
        auto* c = new QComboBox(this);
        ModMain::ImpostaMembro(c, QStringLiteral("CmbNInj"), i);
        ImpostaFont(c, SeqPunti);
        // Qt shows the placeholder when the current index is -1, which is how the refresh displays
        // a value that has no list entry.
        c->setPlaceholderText(QStringLiteral(" - - "));
        SeqPosto(c, 4740, 600 + 480 * i, 1215, 360);
        CmbNInj[static_cast<size_t>(i)] = c;
        // The activated signal comes from a user's choice and not from setCurrentIndex, so
        // refilling the lists does not stage a write.
        connect(c, &QComboBox::activated, this, [this, i](int) { CmbNInj_Click(i); });
    }
    // Puts the frame beneath its sibling widgets, so it cannot cover the labels and lists that lie
    // inside it.
    Shape2->lower();

    connect(chkanticipato, &QCheckBox::clicked, this, [this](bool) { chkanticipato_Click(); });
    connect(CMB_PhaseShifter, &QComboBox::activated, this, [this](int) { CMB_PhaseShifter_Click(); });
    connect(CmdAcquire, &PulsanteGrafico::Click, this, &FrmSeqInj::CmdAcquire_Click);
    connect(CmdResetSeq, &PulsanteGrafico::Click, this, &FrmSeqInj::CmdResetSeq_Click);
    // The close button takes the window-close path with mode 0; the cancel result has no use here
    // and is dropped.
    connect(CmdChiudi, &PulsanteGrafico::Click, this, [this] {
        int cancella = 0;
        Form_QueryUnload(cancella, 0);
    });
    resize(LarghezzaRidotta / 15, static_cast<int>(SeqAltezza / 15));
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaSelezioni(true); });
}

void FrmSeqInj::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Activate();
}

void FrmSeqInj::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmSeqInj::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(Colore(SeqBordo), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is two pixels wide and centred on the rectangle's edge, so the rectangle is drawn
    // one pixel inside to keep the whole border visible.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// Reads the level lists first, which AggiornaLivelliVisualizzazione later applies, then the texts.
// In the scale configuration the first line after the marker holds the phase-shift list and the
// second the largest shift; if the second is not usable, SceltaSeqInj keeps its value.
void FrmSeqInj::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    LblTitolo->setText(ModMain::TestoLingua(ModMain::TestoVoce(0) + ModMain::VersioneProgramma));
    CaricaLingua();
    const auto& righe = ModMain::RigheConfigScale;
    for (const size_t i : CercaSezioni(righe, "[PhaseShifter]")) {
        ModGlobFunct::RiempiComboDaLista(RigaDopo(righe, i, 1).value_or(""), CMB_PhaseShifter, 0,
                                         ModMain::CharsetCorrente());
        // The largest shift tried by the recognition: a whole number of at least 1.
        if (const auto s = RigaDopo(righe, i, 2)) {
            const auto v = Conv::CLng(Conv::Trim(*s));
            if (v && *v >= 1) ModMain::SceltaSeqInj = *v;
        }
    }
}

void FrmSeqInj::Form_Unload() {}

void FrmSeqInj::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmSeqInj::CaricaLingua() {
    // The offset is kept in SeqOffsetLingua because the refresh and the click handlers look up
    // their texts long after loading. A marker that is not found leaves the earlier offset in
    // place.
    if (const auto p = CercaMarcatore("[FrmSeqInj]")) SeqOffsetLingua = *p;
    const auto p = CercaMarcatore("[FrmSeqInj]");
    LblOutGasTitolo->setText(VoceSchermo(p, 1));
    CmdAcquire->Caption(VoceSchermo(p, 3));
    CmdResetSeq->Caption(VoceSchermo(p, 8));
    chkanticipato->setText(VoceSchermo(p, 9));
    LAB_PhaseShifter->setText(VoceSchermo(p, 22));
    STR_IMPOSSIBILE = Voce(p, 17);
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// With Tutto the channel lists are rebuilt and their visibility and enabling set again, so a
// change of cylinder count or display level needs it; without it only selections, texts and size
// are renewed. The guard works on caricamento_, which the two list handlers test before acting.
void FrmSeqInj::AggiornaSelezioni(bool Tutto) {
    ModZebPagina::GuardiaCaricamento guardia(caricamento_);
    const auto offset = std::optional<int16_t>(static_cast<int16_t>(SeqOffsetLingua));
    const int32_t n = ModBlck::NumeroCilindri();

    // Phase-shift list: the first item not below the shift in use.
    std::vector<std::optional<double>> voci;
    // One entry is pushed per item, readable as a number or not, so that a position in voci is
    // also an index in the list.
    for (int i = 0; i < CMB_PhaseShifter->count(); ++i) voci.push_back(NumeroVoce(CMB_PhaseShifter->itemText(i)));
    CMB_PhaseShifter->setCurrentIndex(SeqInjRegole::IndicePhaseShifter(voci, ModMain::PhaseShifterCorrente));

    // Width: the channel panel only at display level 2.
    const bool sup = ModMain::LivelloSup != 0;
    resize((sup ? LarghezzaEstesa : LarghezzaRidotta) / 15, static_cast<int>(SeqAltezza / 15));
    // Leaves 22 pixels at the right for the close button, which is 20 wide, and follows the width
    // just set.
    LblTitolo->setGeometry(0, 0, width() - 22, static_cast<int>(SeqBarra / 15));
    CmdChiudi->setGeometry(width() - 21, 1, 20, static_cast<int>(SeqBarra / 15) - 2);

    for (int j = 0; j < 8; ++j) {
        QComboBox* c = CmbNInj[static_cast<size_t>(j)];
        if (Tutto) {
            c->clear();
            // With four cylinders the lists offer 1 to 4 and the rows CH1 to CH4 are visible.
            for (int k = 1; k <= n && k <= 8; ++k) c->addItem(QString::number(k));
            c->setVisible(j < n);
            c->setEnabled(sup);
        }
        LblNOut[static_cast<size_t>(j)]->setVisible(j < n);
        // Channel j is stored at position 6 + j as an injector index counted from zero: a stored 2
        // selects the item "3". With four cylinders a stored 5 falls outside the list.
        const int32_t v = ModBlck::ValoreSequenza(6 + static_cast<size_t>(j));
        // An output past the list (or negative) shows " - - ".
        c->setCurrentIndex(v >= 0 && v <= c->count() - 1 ? v : -1);
    }
    const SeqInjRegole::Righe righe = SeqInjRegole::CostruisciRighe();
    const int32_t m = ModGlobFunct::CalcolaTabellaSeqInj();
    std::string uscite = righe.canali + "\n" + righe.uscite;
    // The count is added only when positive; a result of 3 appends " (3)" to the outputs line.
    if (m > 0) uscite += " (" + std::to_string(m) + ")";
    LblOutGas->setText(QString::fromStdString(uscite));

    const bool normale = ModBlck::AssegnazioneNormale();
    const QString stato = VoceSchermo(offset, ModBlck::OffsetStatoSequenza());
    LblSequenza->setText(VoceSchermo(offset, 2) + QStringLiteral(" ") + stato + QStringLiteral("\n") +
                         QString::fromStdString(righe.ordine));
    // The callback is optional; when set, it receives the same state text as the label, with the
    // assignment type appended.
    if (ImpostaStatoCommutazione)
        ImpostaStatoCommutazione(stato + (normale ? QStringLiteral(" - NORM.") : QStringLiteral(" - ANTICIP.")));
    chkanticipato->setChecked(!normale);
    SonoAnticipato();
}

// Takes the answer from the assignment in memory, not from the check box, and brings the box into
// line with it as a side effect.
bool FrmSeqInj::SonoAnticipato() {
    const bool normale = ModBlck::AssegnazioneNormale();
    chkanticipato->setChecked(!normale);
    return !normale;
}

// The box is an indicator: a click changes no data, and the refresh sets the tick back to what the
// assignment says.
void FrmSeqInj::chkanticipato_Click() { AggiornaSelezioni(true); }

// The code names only the operation, so a handler that writes must have staged its values before
// calling this.
void FrmSeqInj::Posta(int32_t codice) { ModMain::RichiediOperazione(codice, true); }

// Stages one channel's new injector and posts the write of block 15. Nothing is staged during a
// refresh, while the request slot is taken or when the list has no selection.
void FrmSeqInj::CmbNInj_Click(int Index) {
    if (caricamento_ || !SlotLibero() || Index < 0 || Index > 7) return;
    QComboBox* scelto = CmbNInj[static_cast<size_t>(Index)];
    if (scelto->currentIndex() < 0) return;
    bool doppio = false;
    // Compares each pair of rows once. isHidden is used because it tells whether a row itself was
    // hidden, as the rows beyond the cylinder count are.
    for (int a = 0; a < 8 && !doppio; ++a)
        for (int b = a + 1; b < 8 && !doppio; ++b) {
            const QComboBox *x = CmbNInj[static_cast<size_t>(a)], *y = CmbNInj[static_cast<size_t>(b)];
            if (x->isHidden() || y->isHidden()) continue;
            doppio = x->currentIndex() == y->currentIndex();
        }
    // A duplicate only brings a warning and the write still goes on: swapping two channels one row
    // at a time passes through such a state.
    if (doppio) {
        const auto p = std::optional<int16_t>(static_cast<int16_t>(SeqOffsetLingua));
        SeqMessaggio(ModMain::TestoLingua(Voce(p, 18) + "\r\n\r\n" + Voce(p, 19)));
    }
    // The list index is already the stored form: choosing "3" on CH2 stages value 2 at position 7.
    ModificaSingola(ModBlck::ModificheBlocco15, scelto->currentIndex(), 6 + Index, 0);
    Posta(REQ_WRITE_BLK15);
}

// Checks run from the slot to the injectors, the power options and the engine conditions, and each
// failure ends the attempt with its message. The last message, about block 3 settings, only
// informs.
void FrmSeqInj::CmdAcquire_Click() {
    if (!SlotLibero()) return;
    const auto p = std::optional<int16_t>(static_cast<int16_t>(SeqOffsetLingua));
    if (!SeqInjRegole::IniettoriAttivi()) return SeqMessaggio(VoceSchermo(p, 12));
    // The power options live in the threshold table: one this connection has
    // not read is read by the request, which then asks for the button again.
    const auto byte15 = ModMain::SogliaLetta(15);
    if (!byte15) return Posta(REQ_ACQUIRE_INJ_SEQUENCE);
    // An active power option stops the acquisition only when both levels are 0; with either one
    // raised the handler goes on to the engine check.
    if (const auto o = SeqInjRegole::OpzioneAttiva(*byte15);
        o && ModMain::LivelloSup == 0 && ModMain::LivelloAut == 0) {
        QString gruppo, opzione;
        // The option's names are read from the management page; if that page has no instance, the
        // message appears with both names blank.
        if (const FRM_ZEBGestione* g = FRM_ZEBGestione::Istanza) {
            gruppo = (o->alta ? g->FrmAltiRPM : g->FrmBassiRPM)->text();
            // The option's own caption: the button of a chosen option only reads "X".
            opzione = (o->alta ? g->laboptionHigh : g->laboptionLow)[static_cast<size_t>(o->indice)]->text();
        }
        return SeqMessaggio(VoceSchermo(p, 13) + QStringLiteral("\r\n\r\n- ") + gruppo + QStringLiteral(": ") + opzione);
    }
    if (!SeqInjRegole::CondizioniMotore()) return SeqMessaggio(VoceSchermo(p, 4));

    QString elenco;
    const TestiCommutazione t = LeggiCommutazione ? LeggiCommutazione() : TestiCommutazione{};
    // Gives 0 when block 3 or the value is absent, so that setting is left out of the notice.
    auto valore3 = [](size_t k) {
        return TabellaBlocchi.size() > 3 && k < TabellaBlocchi[3].Valori.size() ? TabellaBlocchi[3].Valori[k] : 0;
    };
    // Tests bit 1 alone: a value of 6 adds the line, a value of 5 does not.
    if (valore3(33) & 0x02) elenco += t.LblDirSwtich + QStringLiteral(": ") + t.CmbswitchDir0 + QStringLiteral("\r\n");
    if (valore3(41) != 0) elenco += t.LBLTempoSeqInj + QStringLiteral(": 0\r\n");
    if (valore3(5) != 0) elenco += t.LblSwitchSovra + QStringLiteral(": 0\r\n");
    if (!elenco.isEmpty()) SeqMessaggio(VoceSchermo(p, 16) + QStringLiteral("\r\n\r\n") + elenco);
    Posta(REQ_ACQUIRE_INJ_SEQUENCE);
}

// Restores the straight assignment, CH1 to injector 1 up to CH8 to injector 8, under the same
// engine conditions as the acquisition.
void FrmSeqInj::CmdResetSeq_Click() {
    if (!SlotLibero()) return;
    if (!SeqInjRegole::CondizioniMotore()) {
        const auto p = std::optional<int16_t>(static_cast<int16_t>(SeqOffsetLingua));
        return SeqMessaggio(VoceSchermo(p, 4));
    }
    // Clearing first keeps earlier staged edits out of this write. All eight positions, 6 to 13,
    // are staged whatever the cylinder count.
    ModBlck::ModificheBlocco15.clear();
    for (int32_t i = 0; i < 8; ++i) ModBlck::ModificheBlocco15.push_back({i, 6 + i, 0});
    Posta(REQ_WRITE_BLK15);
}

// Changes only the shift held in memory; no request is posted.
void FrmSeqInj::CMB_PhaseShifter_Click() {
    if (caricamento_ || CMB_PhaseShifter->currentIndex() < 0) return;
    const auto v = NumeroVoce(CMB_PhaseShifter->currentText());
    // The limit keeps the value within the 32-bit range before the cast, and the negated
    // comparison also rejects a NaN, for which a plain "too large" test would be false.
    if (!v || !(std::abs(*v) < 2.0e9)) return;
    ModMain::PhaseShifterCorrente = static_cast<int32_t>(Conv::Fix(*v));
}

void FrmSeqInj::Form_Activate() {
    raise(); // over the management page
    LblTitolo->setText(ModMain::TestoLingua(ModMain::TestoVoce(0) + ModMain::VersioneProgramma));
    // Set before the other forms are disabled, so that any later hide finds the flag and enables
    // them again.
    attivo_ = true;
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(false);
    AnteprimaTasti::TieniTastiera(this);
}

// Covers a popup hidden by something other than its close button. After Form_QueryUnload the flag
// is already down, so the forms are not enabled a second time from here.
void FrmSeqInj::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!attivo_) return;
    attivo_ = false;
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(true);
}

// Clears attivo_ first because hide() below runs hideEvent at once. Mode 0 returns to the
// management page and hides the popup instead of destroying it, hence Cancel = 1; other modes only
// enable the surrounding forms.
void FrmSeqInj::Form_QueryUnload(int& Cancel, int UnloadMode) {
    attivo_ = false;
    if (UnloadMode == 0) {
        ModGlobFunct::AttendiMicrosecondi(10'000);
        MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_GESTIONE);
        Cancel = 1;
        hide();
    }
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(true);
}
