// The logger page: controls, load, texts, recording and the file commands.
// The chart, the navigation and the readout are in FrmLoggerGrafico.cpp.
#include "logger/FrmLogger.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>

#include <filesystem>

#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "controls/PulsanteGraficoColori.h"
#include "core/ClsLingue.h"
#include "core/Domande.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainRichieste.h"
#include "logger/GraficoLogger.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"

namespace {

// Entries of the page's dictionary section, by position after its marker.
enum VoceLogger : int {
    // VocePagina adds these numbers to the start of the section, so they have to follow the order
    // of the dictionary's entries: an entry put in before one of them shifts its number.
    VoceMessaggioConfigurazione = 14,
    VoceBancata1 = 15,
    VoceCopiaFallita = 19,
    VoceLoggerTmpFallito = 20,
    VoceEsportazioneFallita = 21,
    VoceApri = 22,
    VoceSalva = 23,
    VoceEsporta = 24,
    VoceRegistrazioneInterrotta = 25,
};

// Asked before a trace save replaces or removes a configuration that stands
// under the trace's name without a trace.
constexpr int16_t VoceConfigurazioneDaSostituire = 916;
// A recording ended by a connect that read another ECU's data, or other data.
constexpr int16_t VoceRegistrazioneAltriDati = 1047;

using ModZebPagina::ColoriPieni;

int16_t SezioneLogger() { return ModMain::CercaSezione("[Frm_Logger]"); }

// Entry n of the page's section in the current language.
QString VocePagina(int n) { return ModMain::VoceLingua(static_cast<int16_t>(SezioneLogger() + n)); }

// The picture of a visible channel's box.
QPixmap LoggerSpunta() {
    QPixmap px(14, 14);
    px.fill(Qt::white);
    QPainter p(&px);
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawLine(3, 7, 6, 10);
    p.drawLine(6, 10, 11, 3);
    return px;
}

constexpr int32_t LoggerNavy = 0x800000; // red 0, green 0, blue 128

} // namespace

// ---- Chart picture --------------------------------------------------------

PannelloGrafico::PannelloGrafico(QWidget* contenitore) : QWidget(contenitore) {
    // Without tracking, Qt would report moves only while a mouse button is held, and the chart
    // would not follow a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
    // widget. It can, because Adatta keeps the picture as large as the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PannelloGrafico::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Immagine.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(0, 0, Immagine);
}

void PannelloGrafico::mouseMoveEvent(QMouseEvent* e) {
    // The position is handed on in units of 15 to the pixel: pixel 10 arrives as 150.
    if (MouseMove) MouseMove(static_cast<float>(e->position().x() * 15.0));
}

void PannelloGrafico::resizeEvent(QResizeEvent*) {
    // The picture takes its new size first, so that whatever the callback draws lands on a picture
    // that already fits.
    Adatta();
    if (Ridimensionato) Ridimensionato();
}

void PannelloGrafico::Adatta() {
    // The size is kept to at least 1 x 1, because a QImage with no width or height is null and
    // cannot be painted on. A widget of 0 x 40 gets a picture of 1 x 40.
    if (Immagine.size() == size().expandedTo(QSize(1, 1))) return;
    QImage nuova(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    nuova.fill(Qt::black);
    // The old picture is copied to the top left corner: a larger panel shows black in the added
    // area and a smaller one cuts the picture, until the chart is drawn again.
    if (!Immagine.isNull()) {
        QPainter p(&nuova);
        p.drawImage(0, 0, Immagine);
    }
    Immagine = nuova;
}

// ---- Construction ---------------------------------------------------------

PulsanteGrafico* FrmLogger::CreaPulsante(const char* nome, const QString& didascalia) {
    // The button becomes a child of Frame1, so the constructor has to make Frame1 before its first
    // call here.
    auto* b = new PulsanteGrafico(Frame1);
    b->setObjectName(QString::fromLatin1(nome));
    b->DelayDrawing(true);
    b->Mode(0);
    b->ButtonStyle(2);
    b->ButtonShape(0);
    b->CaptionAlign(2);
    b->ShowFocusRect(false);
    b->Caption(didascalia);
    b->DelayDrawing(false);
    return b;
}

FrmLogger::FrmLogger(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmLogger"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(p);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    gruppoRun_ = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* w = new QRadioButton(i == 0 ? QStringLiteral("\u25CF") : QStringLiteral("\u25A0"), Frame1);
        ModMain::ImpostaMembro(w, QStringLiteral("OptRun"), i);
        gruppoRun_->addButton(w, i);
        OptRun.push_back(w);
        // A change in the group emits toggled twice, once for the button going off and once for
        // the one going on. Taking just the second gives one OptRun_Click for a change.
        connect(w, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) OptRun_Click(i);
        });
    }
    ImpostaStileRun(15);
    // This already runs OptRun_Click(1), while the buttons below are still null. It does no harm
    // because, with StatoRegistrazione other than 1, the handler returns before it touches them.
    OptRun[1]->setChecked(true);
    CmdOpen = CreaPulsante("CmdOpen", {});
    CmdSaveLogOsc = CreaPulsante("CmdSaveLogOsc", {});
    CmdEsporta = CreaPulsante("CmdEsporta", {});
    ModMain::ImpostaTag(CmdEsporta, QStringLiteral("SUP"));
    CmdPrev = CreaPulsante("CmdPrev", QStringLiteral("<<"));
    CmdNext = CreaPulsante("CmdNext", QStringLiteral(">>"));
    // CmdZin lowers the time zoom, so the page shows more time: a minus; CmdZOut a plus.
    CmdZin = CreaPulsante("CmdZin", QStringLiteral("\u2296"));
    CmdZOut = CreaPulsante("CmdZOut", QStringLiteral("\u2295"));
    CmdZoomIn = CreaPulsante("CmdZoomIn", QStringLiteral("+"));
    CmdZoomOut = CreaPulsante("CmdZoomOut", QStringLiteral("\u2212"));
    CmdUp = CreaPulsante("CmdUp", QStringLiteral("\u25B2"));
    CmdDw = CreaPulsante("CmdDw", QStringLiteral("\u25BC"));
    CmdReset = CreaPulsante("CmdReset", QStringLiteral("\u21D5"));
    connect(CmdOpen, &PulsanteGrafico::Click, this, &FrmLogger::CmdOpen_Click);
    connect(CmdSaveLogOsc, &PulsanteGrafico::Click, this, &FrmLogger::CmdSaveLogOsc_Click);
    connect(CmdEsporta, &PulsanteGrafico::Click, this, &FrmLogger::CmdEsporta_Click);
    connect(CmdPrev, &PulsanteGrafico::Click, this, &FrmLogger::CmdPrev_Click);
    connect(CmdNext, &PulsanteGrafico::Click, this, &FrmLogger::CmdNext_Click);
    connect(CmdZin, &PulsanteGrafico::Click, this, &FrmLogger::CmdZin_Click);
    connect(CmdZOut, &PulsanteGrafico::Click, this, &FrmLogger::CmdZOut_Click);
    connect(CmdZoomIn, &PulsanteGrafico::Click, this, &FrmLogger::CmdZoomIn_Click);
    connect(CmdZoomOut, &PulsanteGrafico::Click, this, &FrmLogger::CmdZoomOut_Click);
    connect(CmdUp, &PulsanteGrafico::Click, this, &FrmLogger::CmdUp_Click);
    connect(CmdDw, &PulsanteGrafico::Click, this, &FrmLogger::CmdDw_Click);
    connect(CmdReset, &PulsanteGrafico::Click, this, &FrmLogger::CmdReset_Click);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    Pct = new PannelloGrafico(this);
    Pct->setObjectName(QStringLiteral("Pct"));
    Pct->MouseMove = [this](float x) { Pct_MouseMove(x); };
    Pct->Ridimensionato = [this] { Pct_Resize(); };

    LneCursor = new QFrame(Pct);
    LneCursor->setObjectName(QStringLiteral("LneCursor"));
    LneCursor->setAutoFillBackground(true);
    {
        QPalette c = LneCursor->palette();
        c.setColor(QPalette::Window, QColor(0, 192, 0));
        LneCursor->setPalette(c);
    }
    // The line lies under the pointer much of the time; letting mouse events through to the chart
    // keeps the moves coming while the pointer is on it. The channel arrows below do the same.
    LneCursor->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The three vectors filled here share the channel number as their index, and eventFilter
    // relies on it to tell which channel was pressed. Labels have no click signal, hence the event
    // filter on the name and on the box.
    for (int c = 0; c < ModOscillo::NumeroCanali; ++c) {
        auto* f = new QLabel(QStringLiteral(">"), Pct);
        ModMain::ImpostaMembro(f, QStringLiteral("LblFreccia"), c);
        f->setFixedSize(9, 15);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        LblFreccia.push_back(f);

        auto* s = new QLabel(this);
        ModMain::ImpostaMembro(s, QStringLiteral("LblSignal"), c);
        s->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        s->setMargin(2);
        s->installEventFilter(this);
        LblSignal.push_back(s);

        auto* m = new QLabel(this);
        ModMain::ImpostaMembro(m, QStringLiteral("PctMostra"), c);
        m->setFrameShape(QFrame::Box);
        m->setAlignment(Qt::AlignCenter);
        m->installEventFilter(this);
        m->setAutoFillBackground(true);
        m->setScaledContents(true); // the tick fills the box at every size
        PctMostra.push_back(m);
    }
    auto* etichetta0 = new QLabel(Pct);
    ModMain::ImpostaMembro(etichetta0, QStringLiteral("LblRifTempo"), 0);
    LblRifTempo.push_back(etichetta0);
    ColoriPieni(etichetta0, 0x00FF00, 0);

    ScrlTime = new QScrollBar(Qt::Horizontal, Pct);
    ScrlTime->setObjectName(QStringLiteral("ScrlTime"));
    ScrlTime->setRange(0, 0);
    ScrlTime->setSingleStep(1);
    ScrlTime->setPageStep(1);
    // With tracking off, valueChanged waits until the dragged slider is let go, while sliderMoved
    // keeps coming during the drag. So ScrlTime_Scroll runs along the way and ScrlTime_Change at
    // the end.
    ScrlTime->setTracking(false);
    ScrlTime->installEventFilter(this);
    ScrlTime->hide();
    connect(ScrlTime, &QScrollBar::valueChanged, this, &FrmLogger::ScrlTime_Change);
    connect(ScrlTime, &QScrollBar::sliderMoved, this, &FrmLogger::ScrlTime_Scroll);

    LblTempoScroll = new QLabel(Pct);
    LblTempoScroll->setObjectName(QStringLiteral("LblTempoScroll"));
    ColoriPieni(LblTempoScroll, 0xFFFFFF, 0x404040);
    LblTempoScroll->setMargin(2);
    LblTempoScroll->hide();

    LblBarra = new QLabel(Pct);
    LblBarra->setObjectName(QStringLiteral("LblBarra"));
    LblBarra->setFrameShape(QFrame::Box);
    ColoriPieni(LblBarra, 0xFFFFFF, 0x404040);
    LblBarra->setFixedSize(300, 24);
    ShpBarra = new QFrame(Pct);
    ShpBarra->setObjectName(QStringLiteral("ShpBarra"));
    ShpBarra->setAutoFillBackground(true);
    {
        QPalette c = ShpBarra->palette();
        c.setColor(QPalette::Window, QColor(0, 192, 0));
        ShpBarra->setPalette(c);
    }
    LblBarra->hide();
    ShpBarra->hide();

    LblTime2 = new QLabel(this);
    LblTime2->setObjectName(QStringLiteral("LblTime2"));
    ColoriPieni(LblTime2, 0xFFFFFF, LoggerNavy);
    LblTime2->setMargin(2);
    LblObdVal = new QLabel(this);
    LblObdVal->setObjectName(QStringLiteral("LblObdVal"));
    ColoriPieni(LblObdVal, 0xFFFFFF, LoggerNavy);
    LblObdVal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblObdVal->setMargin(2);

    LstVar = new QListWidget(this);
    LstVar->setObjectName(QStringLiteral("LstVar"));
    LstVar->hide();
    // The signal also comes when the code itself moves the current row or fills the list, not just
    // from the user. Such code sets AggiornamentoLista first, and LstVar_Click then returns at
    // once.
    connect(LstVar, &QListWidget::currentRowChanged, this, [this](int) { LstVar_Click(); });

    // The sizes are set before fontProgetto_ is filled below, since it records each font's size as
    // it stands then, as the base from which the page scales.
    for (QWidget* w : std::initializer_list<QWidget*>{LblTime2, LblObdVal, Pct, Shape1, LstVar}) {
        QFont f = w->font();
        f.setPointSizeF(8.0);
        w->setFont(f);
    }
    for (auto* l : LblSignal) {
        QFont f = l->font();
        f.setPointSizeF(8.0);
        l->setFont(f);
    }
    // The fonts that grow with the page: the button bar and the channel column.
    for (auto* b : {CmdOpen, CmdSaveLogOsc, CmdEsporta, CmdPrev, CmdNext, CmdZin, CmdZOut, CmdZoomIn, CmdZoomOut, CmdUp,
                    CmdDw, CmdReset})
        fontProgetto_.emplace_back(b, b->Font().pointSizeF());
    for (QWidget* w : std::initializer_list<QWidget*>{LblTime2, LblObdVal, LstVar})
        fontProgetto_.emplace_back(w, w->font().pointSizeF());
    for (auto* l : LblSignal) fontProgetto_.emplace_back(l, l->font().pointSizeF());
}

// Graphical option buttons: a button face with a red record dot or a stop
// square, pressed in while selected, no round indicator. The figure is
// `pixel` high.
void FrmLogger::ImpostaStileRun(int pixel) {
    // Setting a style sheet makes Qt work out the widget's style again, so a call with the height
    // already in use changes nothing.
    if (pixel == pixelRun_) return;
    pixelRun_ = pixel;
    // The left padding grows with the figure by integer arithmetic: a height of 15 gives 15 * 12 /
    // 15 = 12 pixels, a height of 20 gives 16.
    for (size_t i = 0; i < OptRun.size(); ++i)
        OptRun[i]->setStyleSheet(
            QStringLiteral("QRadioButton { border: 1px solid #6070a0; border-radius: 3px;"
                           " background: #e4e4f0; color: %1; font-size: %2px; padding-left: %3px; spacing: 0px; }"
                           " QRadioButton:checked { background: #9098c8; border: 2px solid #303870; }"
                           " QRadioButton:disabled { color: #808080; background: #d0d0d0; }"
                           " QRadioButton::indicator { width: 0px; height: 0px; }")
                .arg(i == 0 ? QStringLiteral("#d00000") : QStringLiteral("#202020"))
                .arg(pixel)
                .arg(pixel * 12 / 15));
}

FrmLogger::~FrmLogger() {
    // Both hooks hold this page's pointer, so they must not outlive it. A page not loaded, or
    // already unloaded, leaves them alone, as they may then belong to another page.
    if (caricato_) {
        ModBlck::DrawLineeRunMode = nullptr;
        ModBlck::RegistrazioneInterrotta = nullptr;
    }
}

int16_t FrmLogger::Sezione() const { return SezioneLogger(); }

QString FrmLogger::Voce(int n) const { return VocePagina(n); }

// ---- Load, texts, levels, keys --------------------------------------------

void FrmLogger::Form_Load() {
    using namespace ModOscillo;
    ModMain::CaricaListeLivelli(this, liste_);
    // The defaults come first and the saved set-up is read over them below, so the channels hold
    // usable values before the file is looked at.
    CanaliOscilloscopio = CanaliPredefiniti();
    XPunti.assign(1, 0);
    CampioniLog.assign(Passo, 0);
    CampioniObd.clear();
    ZoomTempo = 100;
    XInizioGrafico = 150;
    TempoInizioVista = 0;
    SelezionaCanale(0);
    LeggiSetupCanali(ModMain::PercorsoOsciSetUp, CanaliOscilloscopio);
    // Traces a kill left staged in the archive are not left hidden until
    // their next open or save.
    CompletaTracceInCartella(ModMain::CartellaArchivio);
    LeggiListaVariabili(ModMain::PercorsoOsciList, ListaVariabiliLogger);
    const int32_t lingua = ModMain::Dizionario ? ModMain::Dizionario->IdLingua() : 0;
    // Clearing and filling the list can move its current row, which would call LstVar_Click and
    // give the selected channel another variable. The flag holds that off.
    AggiornamentoLista = true;
    LstVar->clear();
    std::vector<std::string> nomi;
    nomi.reserve(ListaVariabiliLogger.size());
    // Row r of the list has to stay entry r of ListaVariabiliLogger, because LstVar_Click uses the
    // row as an index into it: no sorting and no skipped names here.
    for (const auto& v : ListaVariabiliLogger) nomi.push_back(NomeInLingua(v.Nomi, lingua));
    LstVar->addItems(ModMain::TestiLingua(nomi));
    AggiornamentoLista = false;
    AssegnaVariabili(CanaliOscilloscopio, ListaVariabiliLogger, lingua);
    for (int c = 0; c < NumeroCanali; ++c) {
        // Visibile is -1 for a shown channel and 0 for a hidden one; the tick and the arrow both
        // follow from it.
        const auto& k = CanaliOscilloscopio[c];
        ColoriPieni(LblFreccia[c], k.Colore, 0);
        ColoriPieni(LblSignal[c], k.Colore, LoggerNavy);
        // With its background not filled, the arrow leaves the chart visible around the ">" sign.
        LblFreccia[c]->setAutoFillBackground(false);
        PctMostra[c]->setPixmap(k.Visibile == -1 ? LoggerSpunta() : QPixmap());
        LblFreccia[c]->setVisible(k.Visibile == -1);
        LblSignal[c]->setText(ModMain::TestoLingua(k.Nome));
    }
    // The loop has just painted the labels in their unselected colours, so the selected channel
    // has to be marked again.
    SelezionaCanale(0);
    CmdSaveLogOsc->setEnabled(false);
    CmdEsporta->setEnabled(false);
    // From here the recording calls into this page through its pointer. Form_Unload or the
    // destructor takes the hooks away again, and caricato_ tells them that there are hooks to
    // take.
    ModBlck::DrawLineeRunMode = [this] { DrawLineeRunMode(); };
    ModBlck::RegistrazioneInterrotta = [this](ModBlck::FineRegistrazione perche) { RegistrazioneInterrotta(perche); };
    caricato_ = true;
    // The texts in the language, then the layout and the chart: CaricaLingua
    // ends with the page laid out and drawn once.
    CaricaLingua();
}

void FrmLogger::Form_Unload() {
    if (caricato_) {
        // The hooks go before the recording is stopped below, so nothing that happens during the
        // stop can call back into a page being unloaded.
        ModBlck::DrawLineeRunMode = nullptr;
        ModBlck::RegistrazioneInterrotta = nullptr;
    }
    caricato_ = false;
    if (ModBlck::StatoRegistrazione == 1) ModOscillo::FermaRegistrazione();
}

void FrmLogger::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmLogger::CaricaLingua() {
    const std::pair<QWidget*, int> suggerimenti[] = {
        {CmdZoomOut, 1}, {CmdZoomIn, 2}, {CmdUp, 3},   {CmdDw, 4},     {CmdOpen, 5},  {CmdSaveLogOsc, 6}, {OptRun[0], 7},
        {OptRun[1], 8},  {CmdPrev, 9},   {CmdZin, 10},  {CmdReset, 11}, {CmdZOut, 12}, {CmdNext, 13},
    };
    for (const auto& [w, n] : suggerimenti) w->setToolTip(Voce(n));
    CmdOpen->Caption(Voce(VoceApri));
    CmdSaveLogOsc->Caption(Voce(VoceSalva));
    CmdEsporta->Caption(Voce(VoceEsporta));
    CmdEsporta->setToolTip(Voce(VoceEsporta));
    // The readout in the new language's words, whoever wrote it.
    MostraLetturaVuota();
    ScriviLetturaObd(ObdMostrati);
    // The font comes after the texts and before Form_Resize, so the layout is worked out with the
    // font the page will show. Form_Load counts on this order too, as it does no layout of its
    // own.
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
    Form_Resize();
}

void FrmLogger::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    if (KeyCode == ModMain::TastoEsc && LstVar->isVisible()) LstVar->hide();
    // Esc is passed on even when it has just closed the list.
    ModMain::GestisciTasto(KeyCode, Shift);
}

bool FrmLogger::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A press on a name or a box is used up here by returning true, so the label itself does
        // not see it. Other presses fall through to the base class.
        for (int c = 0; c < ModOscillo::NumeroCanali; ++c) {
            if (o == LblSignal[c]) {
                LblSignal_MouseDown(c, m->button());
                return true;
            }
            if (o == PctMostra[c]) {
                PctMostra_Click(c);
                return true;
            }
        }
    }
    if (o == ScrlTime) {
        // The filter sees the key before the scroll bar does, so ScrlTime_KeyDown runs ahead of
        // the change of value the key causes. The event is not used up, and the bar still moves.
        if (e->type() == QEvent::KeyPress) ScrlTime_KeyDown();
        if (e->type() == QEvent::KeyRelease) ScrlTime_KeyUp();
    }
    return QWidget::eventFilter(o, e);
}

// ---- Channel set-up ---------------------------------------------------------

void FrmLogger::SalvaSetupCanali() {
    // Form_Load reads this same file back. The handlers below call this right after changing a
    // channel, so the change is on disk before the slower loading or drawing starts.
    ModOscillo::ScriviSetupCanali(ModMain::PercorsoOsciSetUp, ModOscillo::CanaliOscilloscopio);
}

void FrmLogger::LblSignal_MouseDown(int indice, Qt::MouseButton pulsante) {
    // Either button selects the channel; the right one also opens the list, and LstVar_Click then
    // applies the choice to the channel selected here.
    SelezionaCanale(static_cast<int16_t>(indice));
    if (pulsante != Qt::RightButton) return;
    // The row of the channel's present variable is marked before the list is shown. Without the
    // flag, setCurrentRow would count as a choice, write the set-up and load the trace again.
    AggiornamentoLista = true;
    const QString nome = ModMain::TestoLingua(ModOscillo::CanaliOscilloscopio[indice].Nome);
    // Rows are matched by the text shown, not by IdVariabile: if two rows read the same, the last
    // one is marked, and with no match the current row stays where it was.
    for (int r = 0; r < LstVar->count(); ++r)
        if (LstVar->item(r)->text() == nome) LstVar->setCurrentRow(r);
    AggiornamentoLista = false;
    LstVar->move(LstVar->x(), LblSignal[indice]->y());
    LstVar->show();
    LstVar->raise();
}

void FrmLogger::LstVar_Click() {
    using namespace ModOscillo;
    if (AggiornamentoLista) return;
    const int r = LstVar->currentRow();
    // Qt gives row -1 when no row is current.
    if (r < 0 || static_cast<size_t>(r) >= ListaVariabiliLogger.size()) return;
    // The flag stays up until the end of the method, because CediEventi and the loading both let
    // queued events run: another change of row in the meantime is dropped instead of starting a
    // second load inside this one.
    AggiornamentoLista = true;
    const auto& v = ListaVariabiliLogger[static_cast<size_t>(r)];
    auto& s = CanaliOscilloscopio[CanaleSelezionato];
    s.IdVariabile = v.IdVariabile;
    s.Scala = v.Scala;
    s.Unita = v.Unita;
    s.Nome = NomeInLingua(v.Nomi, ModMain::Dizionario ? ModMain::Dizionario->IdLingua() : 0);
    LblSignal[CanaleSelezionato]->setText(ModMain::TestoLingua(s.Nome));
    LstVar->hide();
    // Lets the list disappear and the new name show before the loading keeps the program busy.
    Piattaforma::CediEventi();
    SalvaSetupCanali();
    MostraBarra(true);
    // The log is read again from FileLogAperto, as the samples in memory were loaded for the
    // channel's former variable.
    CaricaTraccia();
    MostraBarra(false);
    DisegnaGrafico();
    AggiornamentoLista = false;
}

void FrmLogger::PctMostra_Click(int i) {
    auto& c = ModOscillo::CanaliOscilloscopio[i];
    // A value other than -1 counts as hidden, so the first click on it shows the channel.
    c.Visibile = c.Visibile == -1 ? 0 : -1;
    if (c.Visibile == -1) {
        PctMostra[i]->setPixmap(LoggerSpunta());
        LblFreccia[i]->show();
        // The zoom follows the name: a channel at 100 reads as its name and " [x100]". Hiding
        // clears just the label; the name stays in the channel and comes back from there.
        LblSignal[i]->setText(ModMain::TestoLingua(c.Nome + " [x" + std::to_string(c.ZoomPercento) + "]"));
    } else {
        PctMostra[i]->setPixmap(QPixmap());
        LblFreccia[i]->hide();
        LblSignal[i]->clear();
    }
    SalvaSetupCanali();
    DisegnaGrafico();
}

void FrmLogger::CmdReset_Click() {
    // The offsets are spread before the set-up is saved, so that the file gets the new ones.
    ModOscillo::DistribuisciOffset(ModOscillo::CanaliOscilloscopio);
    Form_Resize();
    SalvaSetupCanali();
    DisegnaGrafico();
}

void FrmLogger::SelezionaCanale(int16_t indice) {
    // CanaleSelezionato indexes the channels and labels without further checks, here and in
    // LstVar_Click, so a number out of range must not get into it.
    if (indice < 0 || indice >= ModOscillo::NumeroCanali) return;
    const auto& prima = ModOscillo::CanaliOscilloscopio[CanaleSelezionato];
    // The former channel goes back to its own colour on navy, then the new one gets the two
    // colours swapped. Selecting the same channel again works too, as the second step overrides
    // the first.
    ColoriPieni(LblSignal[CanaleSelezionato], prima.Colore, LoggerNavy);
    CanaleSelezionato = indice;
    const auto& ora = ModOscillo::CanaliOscilloscopio[indice];
    ColoriPieni(LblSignal[indice], LoggerNavy, ora.Colore);
}

// ---- Recording ----------------------------------------------------------------

void FrmLogger::OptRun_Click(int indice) {
    if (indice == 0) {
        // A recording already running is left as it is; starting again would throw away the points
        // collected so far.
        if (ModBlck::StatoRegistrazione == 1) return;
        if (!ModOscillo::AvviaRegistrazione()) {
            Piattaforma::MostraMessaggio(Voce(VoceLoggerTmpFallito), {}, Piattaforma::IconaMessaggio::Critica);
            // The button goes back to stop without its signal, so that OptRun_Click(1) does not
            // run as if the user had ended a recording.
            const QSignalBlocker blocco(OptRun[1]);
            OptRun[1]->setChecked(true);
            return;
        }
        // The live drawing starts afresh, with one-element buffers and a count of 0, so no point
        // of an earlier recording is joined to the new one.
        XPunti.assign(1, 0);
        IndiciAnelloPunti.assign(1, 0);
        NumeroPuntiLive = 0;
        // These buttons work on a finished or loaded trace, so they stay off during a recording.
        // The vertical zoom and offset buttons remain usable on the live chart.
        for (auto* b : {CmdNext, CmdPrev, CmdZin, CmdZOut, CmdSaveLogOsc, CmdOpen, CmdEsporta}) b->setEnabled(false);
        ScrlTime->hide();
        DisegnaGrafico();
        return;
    }
    // Stop is also reported when nothing is being recorded, as when the constructor checks the
    // button. Without this test, saving would then be offered with no recording behind it.
    if (ModBlck::StatoRegistrazione != 1) return;
    ModOscillo::FermaRegistrazione();
    CmdSaveLogOsc->setEnabled(true);
    CmdOpen->setEnabled(true);
    // Export writes the samples of a loaded trace, and this recording has not been loaded yet;
    // ApriFileLogger turns the button on.
    CmdEsporta->setEnabled(false);
}

void FrmLogger::RegistrazioneInterrotta(ModBlck::FineRegistrazione perche) {
    {
        // The recording did not end by the user's hand, so the button is merely brought into line.
        // With its signal blocked, OptRun_Click does not run its own stop.
        const QSignalBlocker blocco(OptRun[1]);
        OptRun[1]->setChecked(true);
    }
    CmdSaveLogOsc->setEnabled(true);
    CmdOpen->setEnabled(true);
    CmdEsporta->setEnabled(false);
    // Not inside the decoder's step or the connect, which run in the link timer's tick.
    const bool scrittura = perche == ModBlck::FineRegistrazione::ScritturaFallita;
    // A failed write is shown as an error; the other reason, data that no longer matches, is shown
    // as a warning with a text from the general dictionary.
    const QString testo = scrittura ? Voce(VoceRegistrazioneInterrotta) : ModMain::VoceLingua(VoceRegistrazioneAltriDati);
    const auto icona = scrittura ? Piattaforma::IconaMessaggio::Critica : Piattaforma::IconaMessaggio::Esclamazione;
    // The queued call runs once control is back in the event loop. It copies the text and the
    // icon, and Qt drops it if the page is destroyed before then.
    QMetaObject::invokeMethod(
        this, [testo, icona] { Piattaforma::MostraMessaggio(testo, {}, icona); }, Qt::QueuedConnection);
}

// ---- Files ----------------------------------------------------------------------

void FrmLogger::MostraBarra(bool visibile) {
    if (visibile) {
        Pct_Resize();
        // The full length of the bar leaves 8 pixels of the box free: a box of 300 gives 292.
        // ImpostaBarra scales by this, so it needs a MostraBarra(true) before it.
        larghezzaBarra_ = std::max(0, LblBarra->width() - 8);
        ShpBarra->resize(0, ShpBarra->height());
        // The box is raised first and the bar after it; the other way round the box would cover
        // the bar.
        LblBarra->raise();
        ShpBarra->raise();
    }
    LblBarra->setVisible(visibile);
    ShpBarra->setVisible(visibile);
}

void FrmLogger::ImpostaBarra(double frazione) {
    // A fraction outside 0 to 1 is held to the ends, so the bar cannot grow out of its box. With
    // 292 pixels, 0.5 gives 146.
    const int w = static_cast<int>(larghezzaBarra_ * std::clamp(frazione, 0.0, 1.0));
    // Many steps of a long load fall on the same pixel and are skipped, which saves a repaint for
    // each.
    if (w != ShpBarra->width()) {
        ShpBarra->resize(w, ShpBarra->height());
        // repaint draws at once, while update would wait for the event loop, which the work being
        // shown may not reach until it is over.
        ShpBarra->repaint();
    }
}

void FrmLogger::CaricaTraccia() {
    ModOscillo::Avanzamento a;
    a.Frazione = [this](double f) { ImpostaBarra(f); };
    // Queued events run during the loading, so other handlers can be called before CaricaFileLog
    // returns. LstVar_Click guards itself with AggiornamentoLista for this reason.
    a.CediMessaggi = [] { Piattaforma::CediEventi(); };
    ModOscillo::CaricaFileLog(ModOscillo::CampioniLog, ModOscillo::CampioniObd, ModOscillo::FileLogAperto,
                              ModOscillo::CanaliOscilloscopio, a);
    // One scroll step covers 90 elements of CampioniLog: 901 elements give a maximum of 900 / 90 =
    // 10. The cast comes before the subtraction, so an empty trace does not wrap round to a huge
    // unsigned number.
    ScrlTime->setMaximum(GraficoLogger::Intero((static_cast<double>(ModOscillo::CampioniLog.size()) - 1.0) / 90.0));
}

void FrmLogger::ImpostaScroll(int32_t valore) {
    // setValue emits valueChanged before it returns; the flag marks that change as the program's
    // own. The value should lie within the bar's range, since setValue clamps it while
    // ValoreScrollPrecedente takes it as passed.
    AggiornamentoScroll = true;
    ScrlTime->setValue(valore);
    AggiornamentoScroll = false;
    ValoreScrollPrecedente = valore;
}

void FrmLogger::CmdSaveLogOsc_Click() {
    using namespace ModOscillo;
    // Saving goes on only in state 2. State 1 is a recording still running, and
    // MostraTracciaDaInizio sets 0 once a trace is shown, so the same recording is not saved
    // twice.
    if (ModBlck::StatoRegistrazione != 2) return;
    const auto scelta = Piattaforma::ScegliFileDaSalvare(
        {}, QString::fromStdString(ModMain::CartellaArchivio), QStringLiteral("View Files  (*.vfl)"));
    if (!scelta || scelta->isEmpty()) return;
    const std::string nome = scelta->toStdString();
    // The dialog asked only about the trace's own name: a configuration of
    // the archive saved under it, with no trace, would be replaced by the new
    // trace's (connected) or removed (offline) without a word.
    const std::string configurazione = ConfigurazioneTraccia(nome);
    // If the trace itself exists, the file dialog has already asked about replacing it, and the
    // question is not put again.
    if (!ModGlobFunct::EsisteFile(nome) && ModGlobFunct::EsisteFile(configurazione)) {
        const QString domanda = ModMain::VoceLingua(VoceConfigurazioneDaSostituire) + QStringLiteral("\r\n\r\n") +
                                QString::fromStdString(std::filesystem::path(configurazione).filename().string());
        if (Piattaforma::MostraMessaggio(domanda, {}, Piattaforma::IconaMessaggio::Domanda,
                                         Domande::ConfigurazioneTracciaDaSostituire) != Piattaforma::RispostaMessaggio::Si)
            return;
    }
    MostraBarra(true);
    ModOscillo::Avanzamento a;
    a.Frazione = [this](double f) { ImpostaBarra(f); };
    bool senzaSlot = false, senzaConfigurazione = false;
    // The save may wait for the request slot, running queued events: the page
    // takes no input meanwhile (no second save, no recording started or trace
    // opened that the end of this save would then cover).
    const bool bloccata = testAttribute(Qt::WA_ForceDisabled);
    setEnabled(false);
    // The pointer turns null if the page is deleted while SalvaTraccia runs. After that no member
    // may be touched, so the check has to come before anything else.
    const QPointer<FrmLogger> viva(this);
    const bool copiato = SalvaTraccia(nome, a, &senzaSlot, &senzaConfigurazione);
    // The program's exit, run in the wait, may have unloaded the page.
    if (!viva) return;
    setEnabled(!bloccata);
    MostraBarra(false);
    if (!copiato) {
        // The recording stays in Logger.tmp and can be saved again.
        Piattaforma::MostraMessaggio(VocePagina(VoceCopiaFallita), {}, Piattaforma::IconaMessaggio::Critica);
        // FileLogAperto has not been changed yet, so a failed save leaves the page on the trace it
        // had.
        CmdSaveLogOsc->setEnabled(true);
        return;
    }
    // These two warnings do not undo the save: the trace has been copied and is shown below all
    // the same.
    if (senzaSlot)
        Piattaforma::MostraMessaggio(ModMain::VoceLingua(VoceTracciaSenzaSlot), {}, Piattaforma::IconaMessaggio::Esclamazione);
    if (senzaConfigurazione)
        Piattaforma::MostraMessaggio(ModMain::VoceLingua(VoceTracciaSenzaConfigurazione), {},
                                     Piattaforma::IconaMessaggio::Esclamazione);
    // CaricaTraccia reads from FileLogAperto, so the name has to be set before the trace is shown.
    // The page then shows the file just saved.
    FileLogAperto = nome;
    MostraTracciaDaInizio();
    AggiornaCursore(60.0f);
    for (auto* b : {CmdPrev, CmdZin, CmdZOut}) b->setEnabled(true);
    ScrlTime->show();
}

void FrmLogger::CmdOpen_Click() {
    const auto scelta =
        Piattaforma::ScegliFileDaAprire({}, QString::fromStdString(ModMain::CartellaArchivio),
                                        QStringLiteral("View Files  (*.vfl);;Text Files  (*.txt)"));
    if (!scelta || scelta->isEmpty()) return;
    const std::string nome = scelta->toStdString();
    // Qt keeps override cursors on a stack, so each way out of this method has to restore exactly
    // once, and the branch with a message does it before the box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A save that was cut short is completed first; the test for the file would otherwise miss a
    // trace that is still staged.
    ModOscillo::CompletaSalvataggioTraccia(nome);
    if (!ModGlobFunct::EsisteFile(nome)) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // Opening a trace while connected raises the link-lost flag, before the trace's own
    // configuration is asked for.
    if (ModMain::StatoConnessione != STATO_OFFLINE) ModMain::LineaPersa = 1;
    ModOscillo::FileLogAperto = nome;
    // The trace is not loaded here: the name and this flag are left for later, and ApriFileLogger
    // does the loading and the drawing.
    ModOscillo::CaricaLogInSospeso = 1;
    const std::string configurazione = ModOscillo::ConfigurazioneTraccia(nome);
    if (ModGlobFunct::EsisteFile(configurazione)) {
        // There is a single request slot, and a request posted over a pending one would replace
        // it.
        if (ModMain::RichiestaPendente == 0) {
            ModMain::RichiediConfigurazioneLogger(configurazione);
        } else {
            // The slot is taken: the link timer posts the load once it is empty,
            // and shows the trace only after it.
            ModMain::ConfigurazioneLoggerInAttesa = configurazione;
        }
    } else {
        QApplication::restoreOverrideCursor();
        Piattaforma::MostraMessaggio(Voce(VoceMessaggioConfigurazione), {}, Piattaforma::IconaMessaggio::Critica);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void FrmLogger::MostraTracciaDaInizio() {
    using namespace ModOscillo;
    MostraBarra(true);
    CaricaTraccia();
    MostraBarra(false);
    IndiceInizioVista = 0;
    IndiceFineVista = 0;
    // The first element of the log is the time at which the trace starts, so the view begins there
    // and not at 0.
    TempoInizioVista = CampioniLog.empty() ? 0 : CampioniLog[0];
    // This has to follow CaricaTraccia, which sets the maximum of the scroll bar for the new
    // trace.
    ImpostaScroll(0);
    CmdSaveLogOsc->setEnabled(false);
    // Idle before the redraw, so that the page shows its time axis at once.
    ModBlck::StatoRegistrazione = 0;
    DisegnaGrafico();
}

void FrmLogger::ApriFileLogger() {
    using namespace ModOscillo;
    MostraTracciaDaInizio();
    AggiornaCursore(static_cast<float>(XInizioGrafico));
    // Unlike the end of a save, opening a trace also makes export available.
    for (auto* b : {CmdPrev, CmdZin, CmdZOut, CmdEsporta}) b->setEnabled(true);
    ScrlTime->show();
}

void FrmLogger::CmdEsporta_Click() {
    // Lets the button finish its redraw before the dialog opens.
    Piattaforma::CediEventi();
    const auto scelta = Piattaforma::ScegliFileDaSalvare(
        {}, QString::fromStdString(ModMain::CartellaArchivio), QStringLiteral("Mod Files (*.txt)"));
    if (!scelta || scelta->isEmpty()) return;
    // The export takes the samples and channels held in memory, not the trace file, so it writes
    // the variables now assigned to the channels.
    if (!ModOscillo::EsportaCampioni(scelta->toStdString(), ModOscillo::CanaliOscilloscopio, ModOscillo::CampioniLog,
                                     ModOscillo::CampioniObd))
        Piattaforma::MostraMessaggio(Voce(VoceEsportazioneFallita), {}, Piattaforma::IconaMessaggio::Critica);
}
