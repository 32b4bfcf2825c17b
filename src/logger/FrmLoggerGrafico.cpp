// The logger page's chart: full redraw of a page, time axis, live sweep,
// navigation, zooms, layout and the cursor readout. Coordinates are twips of
// the picture Pct (15 per pixel).
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <map>

#include "controls/PulsanteGrafico.h"
#include "controls/PulsanteGraficoColori.h"
#include "controls/ModZebPagina.h"
#include "core/Conversioni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "logger/FrmLogger.h"
#include "logger/GraficoLogger.h"
#include "platform/PilaSeparata.h"

namespace {

// Clamping before the division keeps a far-off coordinate from overflowing the int: the result
// stays within about ±666667 pixels. Halves round away from zero, so 3040 twips give 202.67 and
// land on pixel 203.
int GraficoPx(double twips) { return static_cast<int>(std::lround(std::clamp(twips, -1.0e7, 1.0e7) / 15.0)); }

// Lines collected per colour and drawn in one call each: one pixel wide.
class GraficoTratti {
public:
    // Equal end points are allowed and leave a single dot; the zero lines are drawn that way.
    void Linea(int32_t colore, double x1, double y1, double x2, double y2) {
        linee_[colore].emplace_back(GraficoPx(x1), GraficoPx(y1), GraficoPx(x2), GraficoPx(y2));
    }
    // The painter lives only inside this call, so none is open on the image when the caller lets
    // events run or paints by other means. Emptying the map lets the same collector take the next
    // batch.
    void Disegna(QImage& immagine) {
        if (linee_.empty()) return;
        QPainter p(&immagine);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (auto& [colore, linee] : linee_) {
            p.setPen(QPen(Pulsante::ColoreQt(colore), 0));
            p.drawLines(linee.data(), static_cast<int>(linee.size()));
        }
        linee_.clear();
    }

private:
    // Ordered by colour value, so where traces cross within one batch the higher colour number
    // ends on top, whatever the channel order.
    std::map<int32_t, std::vector<QLine>> linee_;
};

constexpr int32_t GraficoBianco = 0xFFFFFF;

// Idle means registration state 0. The redraw shows the axis marks and labels and touches the
// next-page button only then.
bool GraficoInattivo() { return ModBlck::StatoRegistrazione == 0; }

// Gives 0 past the end, so the axis can ask for sample 0 of an empty trace.
int32_t GraficoCampione(size_t k) {
    return k < ModOscillo::CampioniLog.size() ? ModOscillo::CampioniLog[k] : 0;
}

} // namespace

int32_t FrmLogger::LarghezzaGrafico() const { return Pct->width() * 15; }
int32_t FrmLogger::AltezzaGrafico() const { return Pct->height() * 15; }

// ---- Full redraw ----------------------------------------------------------------

void FrmLogger::DisegnaGrafico() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // CediEventi in the trace loop can lead back here. The nested call only leaves a request, and
    // several requests made during one redraw collapse into a single repeat at its end.
    if (inDisegno_) {
        // A redraw asked for while one lets messages run: done once that one ends.
        ridisegnoInAttesa_ = true;
        return;
    }
    inDisegno_ = true;
    // The image must have the picture's present size before H is used, as every y below is derived
    // from that height.
    Pct->Adatta();
    const int32_t H = AltezzaGrafico();
    const bool inattivo = GraficoInattivo();
    const auto& canali = CanaliOscilloscopio;
    const auto& c = CampioniLog;

    Pct->Immagine.fill(Qt::black);
    // The button bar stays disabled while events run between batches, so its buttons cannot move
    // the view halfway through a trace. It is enabled again once the trace is complete.
    Frame1->setEnabled(false);
    for (auto* f : LblFreccia) f->hide();
    LneCursor->hide();
    // Switched on in advance; the end of the method turns it off again if the data ran out on this
    // page.
    if (inattivo) CmdNext->setEnabled(true);

    GraficoTratti tratti;
    int32_t y0[NumeroCanali];
    for (int k = 0; k < NumeroCanali; ++k) y0[k] = ZeroCanale(H, canali[k].OffsetPercento);

    // Dotted zero lines, as far as the grid reached last time.
    for (int32_t x = XInizioGrafico;; x += ColonnaGriglia) {
        // XFineGrafico still holds the previous axis here, because DisegnaAsseTempi runs only
        // afterwards. The first column is exempt from the test, so each visible channel gets at
        // least one dot.
        if (x != XInizioGrafico && x >= XFineGrafico) break;
        for (int k = 0; k < NumeroCanali; ++k)
            if (canali[k].Visibile == -1) tratti.Linea(canali[k].Colore, x, y0[k], x, y0[k]);
    }
    tratti.Disegna(Pct->Immagine);
    // Has to come before the trace: it sets XFineGrafico, the right edge at which the loop below
    // stops.
    DisegnaAsseTempi();

    size_t k = static_cast<size_t>(std::max(0, IndiceInizioVista));
    // Entry 0 is the left margin and each step then appends the x of the record it leaves, so
    // entry i belongs to record i - 1 of the page. AggiornaCursore relies on that shift. The x of
    // the last record drawn is not appended.
    XPunti.assign(1, XInizioGrafico);
    const size_t ultimo = c.empty() ? 0 : c.size() - 1;
    bool fineDati = false;
    // A record is its time at k followed by eight channel values at k + 1 to k + 8, so a start
    // index without all nine samples draws no trace.
    if (k + 8 <= ultimo && !c.empty()) {
        int32_t x = XPerTempo(c[k], TempoInizioVista, ZoomTempo, XInizioGrafico);
        for (int ch = 0; ch < NumeroCanali; ++ch)
            if (canali[ch].Visibile == -1) {
                // The first record's value is carried back to the left margin, so the trace does
                // not begin in mid-air when that record lies further right.
                const int32_t y = YPerValore(y0[ch], canali[ch].ZoomPercento, c[k + 1 + ch]);
                tratti.Linea(canali[ch].Colore, XInizioGrafico, y, x, y);
            }
        for (int n = 0;; ++n) {
            // Every ten records the collected lines go to the image, which also closes the painter
            // before events are handled.
            if (n % 10 == 0) {
                tratti.Disegna(Pct->Immagine);
                // Events run between batches of the trace, not before its
                // first: a chart with no trace yet (the page loading hidden
                // at start-up) draws without a round of the whole queue.
                if (n > 0) Piattaforma::CediEventi();
            }
            // Tested before k moves on, so when the data ends k still names the last record drawn.
            if (k + 18 > ultimo) {
                fineDati = true;
                break;
            }
            const int32_t xPrec = x;
            k += Passo;
            x = XPerTempo(c[k], TempoInizioVista, ZoomTempo, XInizioGrafico);
            XPunti.push_back(xPrec);
            // A short white mark near the bottom edge shows where each record falls.
            tratti.Linea(GraficoBianco, x, H - 50, x, H - 75);
            for (int ch = 0; ch < NumeroCanali; ++ch) {
                if (canali[ch].Visibile != -1) continue;
                const int32_t yPrec = YPerValore(y0[ch], canali[ch].ZoomPercento, c[k - Passo + 1 + ch]);
                const int32_t y = YPerValore(y0[ch], canali[ch].ZoomPercento, c[k + 1 + ch]);
                // The trace is stepped, with a record's value covering the interval that leads up
                // to it. From x 300, y 2000 to x 450, y 1800 it draws a vertical at 300 from 2000
                // to 1800, then a horizontal at 1800 from 300 to 450.
                tratti.Linea(canali[ch].Colore, xPrec, yPrec, xPrec, y);
                tratti.Linea(canali[ch].Colore, xPrec, y, x, y);
            }
            // Leaving here keeps fineDati false: the page is full, and the next-page button stays
            // on.
            if (x >= XFineGrafico) break;
        }
    } else {
        fineDati = true;
    }
    tratti.Disegna(Pct->Immagine);
    if (fineDati && inattivo) CmdNext->setEnabled(false);
    // Index of the last record drawn, or the start index when there was no complete record.
    IndiceFineVista = static_cast<int32_t>(k);
    for (int ch = 0; ch < NumeroCanali; ++ch) LblFreccia[ch]->setVisible(canali[ch].Visibile == -1);
    LneCursor->show();
    Frame1->setEnabled(true);
    Pct->update();
    // Must be cleared before the repeat below, or the repeated call would take itself for a nested
    // one and return at once.
    inDisegno_ = false;
    if (ridisegnoInAttesa_) {
        ridisegnoInAttesa_ = false;
        DisegnaGrafico();
    }
}

// Draws the ticks and places their labels, and finds the right edge of the chart. During recording
// the marks and labels are not shown, but the loop still runs because XFineGrafico is needed then
// too.
void FrmLogger::DisegnaAsseTempi() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    const int32_t H = AltezzaGrafico(), W = LarghezzaGrafico();
    const bool inattivo = GraficoInattivo();
    const std::string& sep = ModGlobFunct::SeparatoreDecimale;
    GraficoTratti tratti;
    int32_t f = XInizioGrafico;
    if (inattivo) tratti.Linea(GraficoBianco, f, H - 450, f, H - 330);
    // Captures f by reference, so each call centres its label on the tick the loop has reached. A
    // label that would start left of the picture is pushed back to 0.
    auto colloca = [&](QLabel* l, const std::string& testo) {
        l->setVisible(inattivo);
        l->setText(QString::fromStdString(testo));
        l->adjustSize();
        const int sinistra = GraficoPx(f) - l->width() / 2;
        l->move(std::max(0, sinistra), l->y());
    };
    colloca(LblRifTempo[0], EtichettaOrigine(TempoInizioVista, GraficoCampione(0)));
    size_t n = 0;
    for (;;) {
        f += PassoAsse;
        // XFineGrafico ends as the last tick that fits in the width. If not even the first fits,
        // it keeps its earlier value.
        if (f > W) break;
        if (inattivo) tratti.Linea(GraficoBianco, f, H - 450, f, H - 330);
        ++n;
        // A wider chart needs more labels than exist, so they are created on demand as copies of
        // label 0 and kept for later redraws. As n grows by one each time, the new label lands
        // exactly at index n.
        if (n >= LblRifTempo.size()) {
            auto* l = new QLabel(Pct);
            ModMain::ImpostaMembro(l, QStringLiteral("LblRifTempo"), static_cast<int>(n));
            l->setFont(LblRifTempo[0]->font());
            l->setPalette(LblRifTempo[0]->palette());
            l->setAutoFillBackground(true);
            l->move(0, LblRifTempo[0]->y());
            LblRifTempo.push_back(l);
        }
        colloca(LblRifTempo[n], EtichettaTick(f, XInizioGrafico, ZoomTempo, sep));
        XFineGrafico = f;
    }
    if (inattivo) tratti.Linea(GraficoBianco, XInizioGrafico, H - 330, XFineGrafico, H - 330);
    tratti.Disegna(Pct->Immagine);
}

// ---- Live sweep ------------------------------------------------------------------

void FrmLogger::DrawLineeRunMode() {
    using namespace GraficoLogger;
    using namespace ModBlck;
    using namespace ModOscillo;
    // Two neighbouring records are needed for a segment, so nothing is drawn until the ring is
    // marked full.
    if (!AnelloPieno || IndiceAnello < 0) return;
    const int32_t ultimo = UltimoIndiceAnello;
    // The two slots just before IndiceAnello, wrapping at the ring's start. With a last index of
    // 99, position 5 gives slots 4 and 3, position 1 gives 0 and 99, and position 0 gives 99 and
    // 98.
    const int32_t cur = IndiceAnello == 0 ? ultimo : IndiceAnello - 1;
    const int32_t prev = IndiceAnello == 0 ? ultimo - 1 : (IndiceAnello == 1 ? ultimo : IndiceAnello - 2);
    if (static_cast<size_t>(std::max(cur, prev)) >= AnelloMem1.size()) return;
    Pct->Adatta();
    const int32_t W = LarghezzaGrafico(), H = AltezzaGrafico();
    // Past the right edge the sweep starts again at the left. The point lists are cut to the
    // finished sweep's count but not emptied: its picture is still visible to the right of the new
    // sweep, and the cursor can go on reading it until its points are overwritten.
    if (XTracciaLive > W) {
        XTracciaLive = XGrigliaLive = XInizioGrafico;
        XPunti.resize(static_cast<size_t>(NumeroPuntiLive));
        IndiciAnelloPunti.resize(static_cast<size_t>(NumeroPuntiLive));
        NumeroPuntiLive = 0;
    }
    const BloccoParametri& bc = AnelloMem1[static_cast<size_t>(cur)];
    const BloccoParametri& bp = AnelloMem1[static_cast<size_t>(prev)];
    // One millisecond is one twip, the same scale as a page at time zoom 100. From x 3000, two
    // records 40 ms apart lead to 3040.
    const int32_t xNuovo = Intero(static_cast<double>(XTracciaLive) + (static_cast<double>(bc.TempoMs) - bp.TempoMs));
    // The next column has to be blanked before the new segment is drawn, otherwise it would wipe
    // that segment out.
    if (xNuovo > XGrigliaLive) PlottaPuntiniRunTime(static_cast<float>(xNuovo));
    GraficoTratti tratti;
    tratti.Linea(0xFFFFFF, xNuovo, H - 50, xNuovo, H - 75);
    if (XPunti.size() < static_cast<size_t>(NumeroPuntiLive + 1)) {
        XPunti.resize(static_cast<size_t>(NumeroPuntiLive + 1));
        IndiciAnelloPunti.resize(static_cast<size_t>(NumeroPuntiLive + 1));
    }
    XPunti[static_cast<size_t>(NumeroPuntiLive)] = xNuovo;
    IndiciAnelloPunti[static_cast<size_t>(NumeroPuntiLive)] = cur;
    ++NumeroPuntiLive;
    for (int ch = 0; ch < NumeroCanali; ++ch) {
        const auto& k = CanaliOscilloscopio[ch];
        // Hidden channels and those without a variable are skipped, and so is a variable that
        // either record is too short to hold.
        if (k.Visibile != -1 || k.IdVariabile < 0) continue;
        const auto id = static_cast<size_t>(k.IdVariabile);
        if (id >= bc.Valori.size() || id >= bp.Valori.size()) continue;
        const int32_t y0 = ZeroCanale(H, k.OffsetPercento);
        const int32_t y = YPerValore(y0, k.ZoomPercento, bc.Valori[id]);
        const int32_t yPrec = YPerValore(y0, k.ZoomPercento, bp.Valori[id]);
        // Same stepped shape as the full redraw: the new value runs back to the previous x, where
        // a vertical joins it to the old value.
        tratti.Linea(k.Colore, xNuovo, y, XTracciaLive, y);
        tratti.Linea(k.Colore, XTracciaLive, y, XTracciaLive, yPrec);
    }
    tratti.Disegna(Pct->Immagine);
    Pct->update();
    // Moved only after the channels are drawn, since their segments start from the old position.
    XTracciaLive = xNuovo;
    (void)W;
}

// Blanks one grid column ahead of the sweep over the full height, puts the zero-line dots back at
// its left edge and moves the grid position on by a column. It works from XGrigliaLive and ignores
// its argument.
void FrmLogger::PlottaPuntiniRunTime(float) {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    const int32_t H = AltezzaGrafico();
    {
        // The inner block ends this painter before Disegna opens its own; Qt allows one active
        // painter per image.
        QPainter p(&Pct->Immagine);
        const int x1 = GraficoPx(XGrigliaLive), x2 = GraficoPx(XGrigliaLive + ColonnaGriglia);
        p.fillRect(QRect(QPoint(x1, 0), QPoint(x2, GraficoPx(H))), Qt::black);
    }
    GraficoTratti tratti;
    for (const auto& k : CanaliOscilloscopio)
        if (k.Visibile == -1) {
            const int32_t y0 = ZeroCanale(H, k.OffsetPercento);
            tratti.Linea(k.Colore, XGrigliaLive, y0, XGrigliaLive, y0);
        }
    tratti.Disegna(Pct->Immagine);
    XGrigliaLive += ColonnaGriglia;
}

// ---- Navigation -------------------------------------------------------------------

void FrmLogger::DopoNavigazione() {
    using namespace GraficoLogger;
    // The redraw comes first because it rebuilds XPunti, from which the cursor readout finds its
    // record. The scroll bar follows with one unit for 90 samples.
    DisegnaGrafico();
    AggiornaCursore(XCursore);
    ImpostaScroll(ModOscillo::IndiceInizioVista / 90);
}

void FrmLogger::CmdNext_Click() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // Time and index must change together: the redraw reads records from the index but places them
    // relative to the time.
    const auto p = PaginaSuccessiva(CampioniLog, TempoInizioVista, XFineGrafico, ZoomTempo);
    TempoInizioVista = p.Tempo;
    IndiceInizioVista = p.Indice;
    DopoNavigazione();
}

void FrmLogger::CmdPrev_Click() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    const auto p = PaginaPrecedente(CampioniLog, TempoInizioVista, XFineGrafico, ZoomTempo);
    TempoInizioVista = p.Tempo;
    IndiceInizioVista = p.Indice;
    DopoNavigazione();
}

void FrmLogger::ScrlTime_Scroll(int valore) {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // One scroll unit is 90 samples, so position 12 points at sample 1080. Index and position are
    // stored even when out of range, as ScrlTime_Change compares against them; only the time label
    // is skipped.
    IndiceScroll = valore * 90;
    ValoreScrollPrecedente = valore;
    if (IndiceScroll < 0 || static_cast<size_t>(IndiceScroll) >= CampioniLog.size()) return;
    LblTempoScroll->setText(QString::fromStdString(TestoScroll(CampioniLog[static_cast<size_t>(IndiceScroll)])));
    LblTempoScroll->adjustSize();
    LblTempoScroll->move(Pct->width() - LblTempoScroll->width(), ScrlTime->geometry().bottom() + 1);
    LblTempoScroll->show();
    LblTempoScroll->raise();
}

// Besides showing the time, this stores the present position as the previous one, so a following
// change to another value is taken as a page step.
void FrmLogger::ScrlTime_KeyDown() { ScrlTime_Scroll(ScrlTime->value()); }

void FrmLogger::ScrlTime_KeyUp() { LblTempoScroll->hide(); }

void FrmLogger::ScrlTime_Change(int valore) {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // Keeps the setValue below from starting a second round. A change that arrives while the
    // redraw lets events run is dropped as well.
    if (AggiornamentoScroll) return;
    AggiornamentoScroll = true;
    LblTempoScroll->hide();
    // A value already announced by ScrlTime_Scroll is a jump to that place; a different one is a
    // step of one page in its direction. After a scroll to 12, a change to 12 opens sample 1080,
    // while 13 opens the next page.
    if (valore == ValoreScrollPrecedente) {
        if (IndiceScroll >= 0 && static_cast<size_t>(IndiceScroll) + 1 < CampioniLog.size()) {
            TempoInizioVista = CampioniLog[static_cast<size_t>(IndiceScroll)];
            IndiceInizioVista = IndiceScroll;
            DisegnaGrafico();
            AggiornaCursore(XCursore);
        }
    } else {
        const bool avanti = valore > ValoreScrollPrecedente;
        const auto p = avanti ? PaginaSuccessiva(CampioniLog, TempoInizioVista, XFineGrafico, ZoomTempo)
                              : PaginaPrecedente(CampioniLog, TempoInizioVista, XFineGrafico, ZoomTempo);
        TempoInizioVista = p.Tempo;
        IndiceInizioVista = p.Indice;
        DisegnaGrafico();
        AggiornaCursore(XCursore);
        // The page reached need not match the requested value, so the bar is set to the real
        // position. It is then read back because the scroll bar limits values to its range.
        ScrlTime->setValue(IndiceInizioVista / 90);
        ValoreScrollPrecedente = ScrlTime->value();
    }
    AggiornamentoScroll = false;
}

void FrmLogger::CmdZin_Click() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    ZoomTempo = ZoomTempoIn(ZoomTempo);
    // In the readout's formula a twip is worth 100 / ZoomTempo milliseconds: 1 ms at 100, 2 at 50
    // and 10 at 10. This button's limit is therefore the page with the most time on it.
    if (ZoomTempo == 10) CmdZin->setEnabled(false);
    CmdZOut->setEnabled(true);
    DisegnaGrafico();
    AggiornaCursore(XCursore);
}

void FrmLogger::CmdZOut_Click() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    const int32_t prima = ZoomTempo;
    ZoomTempo = ZoomTempoOut(ZoomTempo);
    // Only the step from 50 to 100 turns the button off, hence the value saved beforehand.
    if (prima == 50 && ZoomTempo == 100) CmdZOut->setEnabled(false);
    CmdZin->setEnabled(true);
    DisegnaGrafico();
    AggiornaCursore(XCursore);
}

void FrmLogger::CmdZoomIn_Click() {
    using namespace GraficoLogger;
    auto& k = ModOscillo::CanaliOscilloscopio[CanaleSelezionato];
    // The new step depends on the channel's variable as well as its present zoom. The readout may
    // be refreshed before the redraw, since a vertical zoom leaves the records' x positions as
    // they are.
    k.ZoomPercento = ZoomCanale(k.IdVariabile, k.ZoomPercento, true);
    SalvaSetupCanali();
    AggiornaCursore(XCursore);
    DisegnaGrafico();
}

void FrmLogger::CmdZoomOut_Click() {
    using namespace GraficoLogger;
    auto& k = ModOscillo::CanaliOscilloscopio[CanaleSelezionato];
    k.ZoomPercento = ZoomCanale(k.IdVariabile, k.ZoomPercento, false);
    SalvaSetupCanali();
    AggiornaCursore(XCursore);
    DisegnaGrafico();
}

void FrmLogger::CmdDw_Click() {
    using namespace GraficoLogger;
    auto& k = ModOscillo::CanaliOscilloscopio[CanaleSelezionato];
    // The offset stays between 0 and 98 percent: 97 becomes 98, and 98 stays. CmdUp_Click keeps
    // the lower end.
    if (k.OffsetPercento + 1 <= 98) ++k.OffsetPercento;
    SalvaSetupCanali();
    // The full layout is run instead of a plain redraw because it also moves the channel's arrow
    // to the new offset.
    Form_Resize();
    AggiornaCursore(XCursore);
}

void FrmLogger::CmdUp_Click() {
    using namespace GraficoLogger;
    auto& k = ModOscillo::CanaliOscilloscopio[CanaleSelezionato];
    if (k.OffsetPercento - 1 >= 0) --k.OffsetPercento;
    SalvaSetupCanali();
    Form_Resize();
    AggiornaCursore(XCursore);
}

// ---- Layout -------------------------------------------------------------------------

void FrmLogger::resizeEvent(QResizeEvent*) { Form_Resize(); }

void FrmLogger::Form_Resize() {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // A resize can arrive before the controls have been created.
    if (!Frame1) return;
    const int larghezza = width(), altezza = height();
    // The button bar and the channel column are laid out for the page of a
    // 1024 x 640 window and grow with a larger page, fonts with them.
    const double scala = ModZebPagina::ScalaPagina(size());
    const auto px = [scala](int v) { return static_cast<int>(std::lround(v * scala)); };
    // Fonts are set before the buttons are placed, as the caption widths measured below depend on
    // them. At scale 1 or less the design size is used unrounded.
    for (const auto& [w, punti] : fontProgetto_)
        ModZebPagina::ImpostaPunti(w, scala > 1 ? Conv::ArrotondaPari(punti * scala) : punti);
    ImpostaStileRun(px(15));
    // Button bar across the top.
    const int alto = px(4), hb = px(28);
    Frame1->setGeometry(0, 0, larghezza, alto + hb + px(4));
    int x = px(6);
    for (auto* r : OptRun) {
        r->setGeometry(x, alto, px(40), hb);
        x += px(42);
    }
    x += px(6);
    for (auto* b : {CmdOpen, CmdSaveLogOsc, CmdEsporta}) {
        // Wide enough for the caption in the current language, with a minimum for short words.
        const int w = std::max(px(64), b->fontMetrics().horizontalAdvance(b->Caption()) + px(20));
        b->setGeometry(x, alto, w, hb);
        x += w + px(4);
    }
    x += px(10);
    for (auto* b : {CmdPrev, CmdNext, CmdZin, CmdZOut}) {
        b->setGeometry(x, alto, px(36), hb);
        x += px(38);
    }
    x += px(10);
    for (auto* b : {CmdZoomIn, CmdZoomOut, CmdUp, CmdDw, CmdReset}) {
        b->setGeometry(x, alto, px(36), hb);
        x += px(38);
    }

    // Readout panel on the left, the chart beside it.
    const int cima = alto + hb + px(10), sinistra = px(6), panello = px(176);
    const int hObd = px(74), hTempo = px(18), lato = px(16);
    // Shares the height left over among the channels, within limits. At scale 1 a page 400 high
    // leaves 400 - 42 - 74 - 18 - 12 = 254, or 31 pixels a row; a page 600 high would give 56 and
    // is held to 40.
    const int hSegnale = std::clamp((altezza - cima - hObd - hTempo - px(12)) / NumeroCanali, px(24), px(40));
    for (int c = 0; c < NumeroCanali; ++c) {
        const int y = cima + c * hSegnale;
        LblSignal[c]->setGeometry(sinistra, y, panello - px(22), hSegnale - 2);
        PctMostra[c]->setGeometry(sinistra + panello - px(18), y + (hSegnale - lato - 2) / 2, lato, lato);
    }
    const int yTempo = cima + NumeroCanali * hSegnale + 2;
    LblTime2->setGeometry(sinistra, yTempo, panello - px(4), hTempo);
    LblObdVal->setGeometry(sinistra, yTempo + hTempo + 2, panello - px(4), hObd);
    LstVar->setGeometry(sinistra + panello, LstVar->y(), px(220),
                        std::min(px(260), std::max(px(120), altezza - cima - px(20))));

    const int pctSinistra = sinistra + panello + px(10);
    Pct->setGeometry(pctSinistra, cima, std::max(40, larghezza - pctSinistra - 8), std::max(40, altezza - cima - 12));
    Shape1->setGeometry(Pct->x() - 5, Pct->y() - 5, Pct->width() + 10, Pct->height() + 10);
    // Read after Pct has its new geometry, because the height comes from the widget itself.
    const int32_t H = AltezzaGrafico();
    LneCursor->setGeometry(GraficoPx(XCursore), 0, 1, Pct->height());
    for (int c = 0; c < NumeroCanali; ++c)
        LblFreccia[c]->move(0, GraficoPx(TopFreccia(H, CanaliOscilloscopio[c].OffsetPercento)));
    // Only the height is set here; the redraw that follows sets x, and gives labels it creates the
    // height of label 0.
    for (auto* l : LblRifTempo) l->move(l->x(), GraficoPx(H - 300));
    DisegnaGrafico();
    // The redraw has blanked the picture, so the live sweep begins again at the left margin.
    XTracciaLive = XGrigliaLive = XInizioGrafico;
    ScrlTime->setGeometry(0, 0, GraficoPx(LarghezzaGrafico() - 60), ScrlTime->sizeHint().height());
    LblTempoScroll->move(Pct->width() - LblTempoScroll->width(), ScrlTime->geometry().bottom() + 1);
}

void FrmLogger::Pct_Resize() {
    using namespace GraficoLogger;
    // Centres the progress bar on the picture. The inner bar keeps its width, and with it the
    // progress shown.
    LblBarra->move(Pct->width() / 2 - LblBarra->width() / 2, Pct->height() / 2 - LblBarra->height() / 2);
    ShpBarra->setGeometry(LblBarra->x() + 4, LblBarra->y() + 4, ShpBarra->width(), LblBarra->height() - 8);
}

// ---- Cursor readout ------------------------------------------------------------------

void FrmLogger::Pct_MouseMove(float x) {
    using namespace GraficoLogger;
    // Left of the time origin there is no trace, so the cursor stays where it was.
    if (x >= ModOscillo::XInizioGrafico) AggiornaCursore(x);
}

// The readout of an empty trace: cursor at the time origin, no OBD data.
// Shown from load until the cursor writes one.
void FrmLogger::MostraLetturaVuota() {
    using namespace GraficoLogger;
    if (LetturaScritta) return;
    LblTime2->setText(QString::fromStdString(DidascaliaTempo(0)));
    ScriviLetturaObd(DatiObd{});
}

void FrmLogger::ScriviLetturaObd(const GraficoLogger::DatiObd& obd) {
    // Entries 15-18 of the section, 8-bit: the label shows them through the language's charset.
    std::string v8[4];
    const int16_t s = Sezione();
    for (int i = 0; i < 4; ++i) v8[i] = ModMain::TestoVoce(static_cast<int16_t>(s + 15 + i));
    // Stored before the comparison, so the values are current even when the text comes out the
    // same and the label is left alone.
    ObdMostrati = obd;
    const std::string testo = GraficoLogger::RiepilogoObd(obd, v8, ModGlobFunct::SeparatoreDecimale);
    // The text contains the language's words, so a language change that alters them passes this
    // test with unchanged values.
    if (testo == TestoObdPrecedente) return;
    TestoObdPrecedente = testo;
    LblObdVal->setText(ModMain::TestoLingua(testo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void FrmLogger::AggiornaCursore(float x) {
    using namespace GraficoLogger;
    using namespace ModOscillo;
    // Kept even when no record is found below, so that the next redraw can try the same position
    // again. The early returns leave the labels with their last text.
    XCursore = x;
    LneCursor->move(GraficoPx(x), 0);
    const std::string& sep = ModGlobFunct::SeparatoreDecimale;
    DatiObd obd;
    if (ModBlck::StatoRegistrazione == 0) {
        const auto i = PuntoPagina(XPunti, x);
        if (!i) return;
        // Entry 0 of XPunti is the margin, so entry 1 is the record at the view's start and entry
        // 4 the one three records later.
        const size_t k = (*i - 1) * Passo + static_cast<size_t>(std::max(0, IndiceInizioVista));
        if (k + 8 >= CampioniLog.size()) return;
        for (int c = 0; c < NumeroCanali; ++c) {
            if (CanaliOscilloscopio[c].Visibile == -1)
                LblSignal[c]->setText(
                    ModMain::TestoLingua(DidascaliaCanale(CanaliOscilloscopio[c], CampioniLog[k + 1 + c], sep))
                        .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            else
                LblSignal[c]->clear();
        }
        // The time follows the cursor itself, not the record found. At zoom 50, 1500 twips from
        // the origin are 3000 ms; with the view starting 20000 ms after the first sample the label
        // gets 23000. A zoom of 0 counts as 100.
        const double ms = (x - XInizioGrafico) * 100.0 / (ZoomTempo ? ZoomTempo : 100) +
                          (static_cast<double>(TempoInizioVista) - CampioniLog[0]);
        LblTime2->setText(QString::fromStdString(DidascaliaTempo(Intero(ms))));
        LetturaScritta = true;
        // The OBD samples are read at the same record index as the log, and any that are missing
        // count as 0.
        auto o = [&](size_t j) { return j < CampioniObd.size() ? CampioniObd[j] : 0; };
        obd.Presenti = o(k + 7) > 0;
        obd.S1 = o(k + 1);
        obd.S2 = o(k + 2);
        obd.N1 = o(k + 3);
        obd.N2 = o(k + 4);
        obd.N3 = o(k + 5);
        obd.N4 = o(k + 6);
    } else {
        // During recording a point leads to a ring slot, and the readout shows what that slot
        // holds now.
        const auto i = PuntoLive(XPunti, x);
        if (!i || *i >= IndiciAnelloPunti.size()) return;
        const int32_t slot = IndiciAnelloPunti[*i];
        if (slot < 0 || static_cast<size_t>(slot) >= ModBlck::AnelloMem1.size()) return;
        const BloccoParametri& m = ModBlck::AnelloMem1[static_cast<size_t>(slot)];
        for (int c = 0; c < NumeroCanali; ++c) {
            const auto& k = CanaliOscilloscopio[c];
            // Unlike the idle branch, a skipped channel keeps its label text.
            if (k.Visibile != -1 || k.IdVariabile < 0 || static_cast<size_t>(k.IdVariabile) >= m.Valori.size()) continue;
            LblSignal[c]->setText(ModMain::TestoLingua(DidascaliaCanale(k, m.Valori[static_cast<size_t>(k.IdVariabile)], sep))
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        // Here the time is the record's own, counted from the start of the recording.
        LblTime2->setText(QString::fromStdString(
            DidascaliaTempo(m.TempoMs - Intero(ModBlck::InizioRegistrazione))));
        LetturaScritta = true;
        // Without an OBD entry for this slot the channels and time are already updated, and the
        // OBD text stays as it was.
        if (static_cast<size_t>(slot) >= ModBlck::AnelloObd.size()) return;
        const auto& v = ModBlck::AnelloObd[static_cast<size_t>(slot)].Valori;
        auto o = [&](size_t j) { return j < v.size() ? v[j] : 0; };
        obd.Presenti = o(0) >= 1;
        obd.S1 = o(26);
        obd.S2 = o(27);
        obd.N1 = o(30);
        obd.N2 = o(34);
        obd.N3 = o(38);
        obd.N4 = o(42);
        obd.Quinta = QuintaRigaLive(o(50), o(51));
    }
    ScriviLetturaObd(obd);
}
