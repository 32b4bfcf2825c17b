/*
 * Draws a button into an off-screen image and turns pointer, keyboard, shortcut and focus events
 * into its signals. Input handlers change StateFlags, HoverOn and PressOn, then call Ridisegna,
 * which draws faccia_ at once for a visible control and leaves a hidden one to paintEvent. A
 * resize runs region, layout and redraw in that order, since the layout reads the corner offsets
 * CreaRegione stores and the drawing reads its regions. Mouse release, space bar, access key and
 * option focus end in PassoClick, which acts only when LastButton is 1. DelayDraw holds drawing
 * off while CreaRegione resizes the control.
 */
#include "controls/PulsanteGrafico.h"

#include "controls/ModZebPulsante.h"
#include "controls/PulsanteGraficoForme.h"
#include "engine/ModMainTasti.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QShortcutEvent>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cmath>

using namespace Pulsante;

namespace {

// One bit per button, the same values PulsantiMouse adds up; other buttons give 0.
int16_t PulsanteMouse(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Left and right together give 3, so a result of exactly 1 means the left button alone, which is
// what mouseMoveEvent tests.
int16_t PulsantiMouse(Qt::MouseButtons b) {
    return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
}

// keyPressEvent indexes a four-entry table with the code minus 37, so this range and that table
// must change together.
bool Freccia(int16_t c) { return c >= 37 && c <= 40; }

QColor Qc(int32_t rgb) { return ColoreQt(rgb); }

// Fills the pixels of a line, as PuntiLinea lists them, in one colour: each
// run along a row or a column is one rectangle of the same pixels, so that a
// border costs a few fills rather than one per pixel.
void RiempiLinea(QPainter& p, const std::vector<QPoint>& pixel, const QColor& c) {
    for (size_t i = 0; i < pixel.size();) {
        size_t fine = i; // the run's last pixel
        if (i + 1 < pixel.size()) {
            const QPoint passo = pixel[i + 1] - pixel[i];
            // A diagonal step has length 2 and is left as a single pixel. For (0,0), (1,0), (2,0),
            // (3,1) the first run ends at (2,0) and (3,1) becomes a rectangle of its own.
            if (passo.manhattanLength() == 1)
                while (fine + 1 < pixel.size() && pixel[fine + 1] - pixel[fine] == passo) ++fine;
        }
        const QPoint a = pixel[i], b = pixel[fine];
        // A run may go leftwards or upwards, so the corners are put in order first; QRect takes
        // both of them as inside.
        p.fillRect(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                         QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))),
                   c);
        i = fine + 1;
    }
}

} // namespace

PulsanteGrafico::PulsanteGrafico(QWidget* contenitore) : QWidget(contenitore), ModelloPulsante(contenitore) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Not marked opaque: the mask leaves the corners to the container, and an
    // opaque masked widget that moves leaves its old corners on the screen.
    timerHover_.setInterval(50);
    // The callback ignores every argument but the window and finds the button through the
    // properties that mouseMoveEvent sets before it starts the timer.
    connect(&timerHover_, &QTimer::timeout, this,
            [this] { ModZeb::GestisciTimerPulsante(this, 0x0113, ModZeb::IdTimerPulsante, 0); });
    AmbientBackRGB = ColoreSfondoGenitore();
    TopRightX = width();
    AggiornaRisorse(QStringLiteral("Font"));
}

PulsanteGrafico::~PulsanteGrafico() { timerHover_.stop(); }

int32_t PulsanteGrafico::ColoreSfondoGenitore() const {
    const QWidget* g = parentWidget();
    // Without a parent there is no palette to sample, so the system face colour stands in.
    if (!g) return ColoreFacciaSistema;
    return RgbDaQt(g->palette().color(g->backgroundRole()));
}

QSize PulsanteGrafico::Schermo() const {
    // The screen size only feeds the gradient bands; the fixed size keeps them computable when
    // there is no primary screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) return s->size();
    return {1024, 768};
}

bool PulsanteGrafico::SottoCursore() {
    // FinestraSottoCursore, when set, takes the place of the real look-up under the pointer.
    QWidget* w = FinestraSottoCursore ? FinestraSottoCursore() : QApplication::widgetAt(QCursor::pos());
    // The window look-up the hover stands for never finds a disabled window:
    // a button disabled under a resting pointer ends its hover at the next
    // tick and shows its disabled face, not a lit one.
    return w == this && isEnabled();
}

// ---- resources, buffer, region, layout ------------------------------------------

void PulsanteGrafico::AggiornaRisorse(const QString& quale) {
    ModelloPulsante::AggiornaRisorse(quale);
    const QString q = quale.toLower();
    if (q == QLatin1String("font")) {
        // The face is drawn in pixels: points * 20 twips / 15 twips per pixel.
        fontDisegno_ = Font_;
        // Qt reports -1 points for a font sized in pixels, hence the fallback: 8.25 points make 11
        // pixels, and 12 points make 16.
        const double punti = Font_.pointSizeF() > 0 ? Font_.pointSizeF() : 8.25;
        fontDisegno_.setPixelSize(std::max(1, int(std::lround(punti * 20.0 / 15.0))));
    } else if (q == QLatin1String("picture")) {
        // Drops the scaled copy of a picture that is gone, which DisegnaImmagine would otherwise
        // find and reuse.
        if (Picture_.Vuota()) copiaImmagine_ = QImage();
    }
}

// With false it only asks for a repaint; with true it makes faccia_ match the control, at least 1
// x 1. A new image starts black and marks the face invalid, so the true form belongs before a
// painter is opened on faccia_.
void PulsanteGrafico::GestisciBuffer(bool crea) {
    if (!crea) {
        update();
        return;
    }
    const QSize dim(std::max(1, width()), std::max(1, height()));
    if (faccia_.size() != dim) {
        faccia_ = QImage(dim, QImage::Format_RGB32);
        faccia_.fill(Qt::black);
        facciaValida_ = false;
    }
}

void PulsanteGrafico::EseguiResize() {
    faccia_ = QImage();
    GestisciBuffer(true);
    // CreaRegione resizes the control with DelayDraw set; stopping here keeps that resize from
    // entering CreaRegione again. The buffer already has the new size by then.
    if (DelayDraw) return;
    CreaRegione();
    CalcolaLayout(false);
    Ridisegna();
}

void PulsanteGrafico::resizeEvent(QResizeEvent*) { EseguiResize(); }

void PulsanteGrafico::PreparaImmagine(int larghezza, int altezza) {
    if (Picture_.Vuota()) return;
    // Emptied before the checks, so that an icon or an empty box leaves a null copy, which
    // CreaRegione and DisegnaImmagine test for.
    copiaImmagine_ = QImage();
    if (PictureIsIcon == 1 || larghezza <= 0 || altezza <= 0) return;
    copiaImmagine_ = Picture_.immagine.convertToFormat(QImage::Format_RGB32)
                         .scaled(larghezza, altezza, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ScansionaSfondo(copiaImmagine_, nullptr, nullptr, nullptr);
}

void PulsanteGrafico::CreaRegione() {
    int W = width(), H = height();
    BottomLeftX = 0;
    TopRightX = W;
    inset1_ = inset2_ = QRegion();
    GeometriaForma g;
    if (ButtonShape_ >= 1 && ButtonShape_ <= 3) {
        // Shapes 1 to 3 have a minimum width for their height; a narrower control is widened
        // before its geometry is computed.
        const int w = LarghezzaMinimaObliqua(W, H);
        if (w != W) {
            DelayDraw = true;
            resize(w, H);
            // Read back rather than assumed, since the widget's size limits can change what resize
            // was given.
            W = width();
            DelayDraw = false;
            GestisciBuffer(true);
        }
        g = CreaGeometria(ButtonShape_, ButtonStyle_, W, H, isEnabled());
    } else if (ButtonShape_ <= 6) {
        // Also takes shape 0. Shapes 4 to 6 get their first contour painted straight into the
        // buffer, except in style 5.
        g = CreaGeometria(ButtonShape_, ButtonStyle_, W, H, isEnabled());
        if (ButtonShape_ >= 4 && ButtonStyle_ != 5) {
            GestisciBuffer(true);
            QPainter p(&faccia_);
            if (ButtonShape_ == 6) IncorniciaRegione(p, g.regione, Nero);
            else DisegnaBande(p, BandeGradiente(3, W, H, Schermo().height(), Bianco, Grigio));
        }
    } else {
        // Shapes from 7 up are cut from the picture. Without its dimensions the method leaves
        // here, before setMask, so the mask already in place stays.
        if (PictureWidth == 0 || PictureHeight == 0) return;
        // Whatever way this ends, the control must not stay with drawing held off.
        const bool ritardoPrima = DelayDraw;
        struct Ripristino {
            bool& campo;
            bool valore;
            ~Ripristino() { campo = valore; }
        } ripristino{DelayDraw, ritardoPrima};
        DelayDraw = true;
        // The control itself takes the picture's proportions, so the size must be settled before
        // the picture is scaled and scanned.
        const QSize adatta = AdattaProporzioni(W, H, PictureWidth, PictureHeight);
        if (adatta.width() < 1 || adatta.height() < 1) return;
        resize(adatta);
        W = width();
        H = height();
        GestisciBuffer(true);
        DelayDraw = false;
        PreparaImmagine(W, H);
        if (copiaImmagine_.isNull()) return;
        // QImage shares its pixels until one side writes, so a change made to this copy during the
        // scan does not reach copiaImmagine_.
        QImage scansione = copiaImmagine_;
        g = GeometriaPersonalizzata(scansione, W, H);
        QPainter p(&faccia_);
        if (ButtonShape_ == 8) DisegnaBande(p, BandeGradiente(3, W, H, Schermo().height(), Bianco, Grigio));
        else IncorniciaRegione(p, g.regione, ConvertiColore(BackColor_));
    }
    BottomLeftX = g.BottomLeftX;
    TopRightX = g.TopRightX;
    inset1_ = g.Inset1Region;
    inset2_ = g.Inset2Region;
    regioneFinestra_ = g.regione;
    // The same mask decides in mouseReleaseEvent whether a release counts as inside the button.
    setMask(regioneFinestra_);
}

void PulsanteGrafico::CalcolaLayout(bool rebuild) {
    IngressoLayout in;
    in.W = width();
    in.H = height();
    in.buttonShape = ButtonShape_;
    in.BottomLeftX = BottomLeftX;
    in.TopRightX = TopRightX;
    // A size of 0 stands for 16 pixels.
    in.PictureSizePx = PictureSizePx == 0 ? 16 : PictureSizePx;
    in.PictureWidth = PictureWidth;
    in.PictureHeight = PictureHeight;
    in.PictureAlign = PictureAlign_;
    in.CaptionAlign = CaptionAlign_;
    in.CaptionStyle = CaptionStyle_;
    in.testo = TestoVisualizzato(Caption_);
    // A hidden button with no picture (the pages are built hidden, and give
    // their buttons captions, fonts and sizes several times while they load)
    // lays its caption out once, from what the last call saw, when it is
    // drawn or asked whether its caption fits. Without a picture nothing else
    // depends on the layout.
    if (!isVisible() && Picture_.Vuota()) {
        // The font is stored with the input, because fontDisegno_ may change before CompletaLayout
        // runs.
        layoutInAttesa_ = AttesaLayout{std::move(in), fontDisegno_};
        return;
    }
    // Drops an older waiting layout, which CompletaLayout would otherwise run over this newer
    // result.
    layoutInAttesa_.reset();
    EseguiLayout(in, fontDisegno_, rebuild);
}

void PulsanteGrafico::EseguiLayout(const IngressoLayout& in, const QFont& font, bool rebuild) {
    const QFontMetrics fm(font);
    const MisuraTesto misura = [&fm](const QString& t, int w, int h) {
        // Wrapping and mnemonic flags match those of DisegnaTestoImmagine; if they differed, the
        // text would break into other lines than the ones measured. The box is held to at least 1
        // x 1.
        return fm.boundingRect(QRect(0, 0, std::max(w, 1), std::max(h, 1)),
                               Qt::TextWordWrap | Qt::TextShowMnemonic, t)
            .size();
    };
    const EsitoLayout e = Pulsante::CalcolaLayout(in, misura, rebuild);
    CaptionRect = e.CaptionRect;
    CaptionIntera_ = e.CaptionIntera;
    PictureRect = e.PictureRect;
    // The picture is scaled again only when the layout asks for it, to the size of the new
    // PictureRect.
    if (e.rebuild) PreparaImmagine(PictureRect.right - PictureRect.left, PictureRect.bottom - PictureRect.top);
}

void PulsanteGrafico::CompletaLayout() {
    if (!layoutInAttesa_) return;
    // Moved out and cleared before it is run, so that one waiting layout is carried out once.
    const AttesaLayout attesa = std::move(*layoutInAttesa_);
    layoutInAttesa_.reset();
    EseguiLayout(attesa.ingresso, attesa.font, false);
}

bool PulsanteGrafico::CaptionIntera() {
    // CaptionIntera_ is stale while a layout is waiting, so that layout is finished first.
    CompletaLayout();
    return CaptionIntera_;
}

// ---- redraw -----------------------------------------------------------------------

void PulsanteGrafico::Ridisegna() {
    // Set while CreaRegione is changing the size, when region, layout and buffer do not yet agree.
    if (DelayDraw) return;
    // A hidden button (the pages are loaded hidden) draws its face when it is
    // first painted: paintEvent redraws a face that is not valid.
    if (!isVisible()) {
        SpostaPulsante(); // the press nudge moves the control, drawn or not
        facciaValida_ = false;
        return;
    }
    // A false result asks for no repaint here; when the cause is the press nudge, SpostaPulsante
    // has already asked for one.
    if (DisegnaFaccia()) GestisciBuffer(false);
}

void PulsanteGrafico::paintEvent(QPaintEvent*) {
    // A paint ends any hold on drawing, so that later calls to Ridisegna take effect.
    DelayDraw = false;
    if (!facciaValida_) DisegnaFaccia();
    QPainter p(this);
    p.drawImage(0, 0, faccia_);
    // The frame is drawn on the widget after the copy and is not part of faccia_, so it has to be
    // repeated at each paint.
    if (!cornice_.isEmpty()) IncorniciaRegione(p, cornice_, coloreCornice_);
}

void PulsanteGrafico::DisegnaRettangolo(QPainter& p, const QRect& r, int32_t colore) {
    p.fillRect(r, Qc(colore));
    // The last colour filled is remembered as the current pen, because DisegnaBordi draws its
    // closing line with whatever pen was used last.
    ultimaPenna_ = colore;
    ultimaPennaPunteggiata_ = false;
}

void PulsanteGrafico::DisegnaBande(QPainter& p, const std::vector<Banda>& bande) {
    for (const Banda& b : bande) DisegnaRettangolo(p, b.rettangolo, b.colore);
}

void PulsanteGrafico::IncorniciaRegione(QPainter& p, const QRegion& r, int32_t colore) {
    // Filled directly and not through DisegnaRettangolo, so the remembered pen does not change.
    const QRegion bordo = BordoRegione(r);
    for (const QRect& q : bordo) p.fillRect(q, Qc(colore));
}

bool PulsanteGrafico::DisegnaFaccia() {
    // Layout and buffer come before the painter is opened, since GestisciBuffer may replace
    // faccia_ with a new image.
    CompletaLayout();
    GestisciBuffer(true);
    if (ButtonStyle_ < 0 || ButtonStyle_ > 7) return false;
    const int W = width(), H = height();
    QPainter p(&faccia_);
    const int risultatoSfondo = PreparaContorno(p);
    // Zero means the control has just been moved by the press nudge, and this drawing is given up.
    if (risultatoSfondo == 0) return false;

    const StatoStile s = StatoPerStile(W, H);
    const PianoStile piano = PianificaStile(s, StatoBordoIniziale(s), risultatoSfondo);
    const QSize schermo = Schermo();
    // The steps paint over each other: background inside the clip left by PreparaContorno, then
    // picture and caption, borders, single pixels and focus last.
    DisegnaBande(p, BandeSfondo(s, piano.faccia, piano.gradiente, piano.hover, schermo.width(), schermo.height()));
    DisegnaTestoImmagine(p, piano);
    if (piano.ellisseProgetto) {
        const QRegion clip = p.clipRegion();
        const bool clipAttivo = p.hasClipping();
        // The clip would cut the ellipse at the inset, so it is lifted for this shape and put back
        // for what follows. The box is W - 1 by H - 1 because a one-pixel outline reaches one
        // pixel further.
        p.setClipping(false);
        p.setPen(QPen(Qc(piano.coloreEllisse), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(0, 0, W - 1, H - 1));
        if (clipAttivo) p.setClipRegion(clip);
    }
    if (piano.bordi) DisegnaBordi(p, piano);
    for (const auto& [punto, colore] : piano.pixel) p.fillRect(QRect(punto, QSize(1, 1)), Qc(colore));
    if (piano.fuoco) DisegnaFuoco(p, piano);
    p.end();
    facciaValida_ = true;

    // Cleared first, so that a state without a frame does not keep the frame of the state before.
    cornice_ = QRegion();
    if (piano.risultato > 1) {
        StatoCornice sc;
        sc.buttonShape = ButtonShape_;
        sc.buttonStyle = ButtonStyle_;
        sc.premuto = s.Premuto();
        sc.hoverOn = HoverOn;
        sc.defaultLook = StateFlags & DefaultLook;
        sc.value = Value_;
        sc.coloreBordo = piano.EdgeColours[12];
        sc.HoverRGB = colori_.HoverRGB;
        sc.BackRGB = ConvertiColore(BackColor_);
        sc.ShadeRGB = colori_.ShadeRGB;
        const Cornice c = CorniceDopoCopia(sc);
        coloreCornice_ = c.colore;
        switch (c.regione) {
        case RegioneCornice::Finestra: cornice_ = regioneFinestra_; break;
        case RegioneCornice::Inset1: cornice_ = inset1_; break;
        case RegioneCornice::Inset2: cornice_ = inset2_; break;
        default: break;
        }
    }
    return true;
}

// Sets the clip for the background and returns how far the contour went: 0 when the control was
// nudged, 1 with no clip, 3 inside inset1_, 4 inside inset2_. A plain shape 0 in style 0 gives 3
// at rest and 4 when pressed or with Value_ set.
int PulsanteGrafico::PreparaContorno(QPainter& p) {
    if (SpostaPulsante()) return 0;
    int risultato = 1;
    const int W = width(), H = height();
    const bool premuto = (StateFlags & HeldDown) && (StateFlags & MouseOver);
    const int forma = ButtonShape_;
    auto taglia = [&p](const QRegion& r) {
        // An empty region would clip everything away, so it is taken as no clipping at all.
        if (r.isEmpty()) p.setClipping(false);
        else p.setClipRegion(r);
    };
    p.setClipping(false);
    // Style 5 has no contour until it is hovered, pressed or set.
    if (ButtonStyle_ == 5 && !HoverOn && !premuto && !Value_) return risultato;
    const int schermoH = Schermo().height();
    if (ButtonStyle_ == 5 && (Value_ || (forma != 6 && forma != 7))) {
        DisegnaBande(p, BandeGradiente(3, W, H, schermoH, Bianco, Grigio));
        taglia(inset2_);
        risultato = 4;
    }
    if ((premuto || Value_) && forma != 6 && forma != 7) {
        // The gradient fills inset1_, then the clip shrinks to inset2_; the background drawn later
        // leaves the ring between the two visible as the sunken edge.
        taglia(inset1_);
        DisegnaBande(p, BandeGradiente(3, W, H, schermoH, Grigio, Bianco));
        taglia(inset2_);
        risultato = 4;
    } else if (forma == 7 || (forma == 6 && HoverOn)) {
        p.setClipping(false);
        IncorniciaRegione(p, regioneFinestra_, forma == 6 ? Nero : ConvertiColore(BackColor_));
        taglia(inset1_);
        risultato = 3;
    } else if (forma != 6) {
        taglia(inset1_);
        risultato = 3;
    }
    return risultato;
}

bool PulsanteGrafico::SpostaPulsante() {
    // Only Mode_ 0 buttons move, and CustomClick_ from 1 to 8 is also the index into the table
    // below.
    if (Mode_ > 0 || CustomClick_ < 1 || CustomClick_ > 8) return false;
    static const QPoint premi[9] = {{0, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, 0}, {0, 1}, {-1, 0}};
    const bool premuto = (StateFlags & HeldDown) && (StateFlags & MouseOver);
    const QPoint v = premi[CustomClick_];
    // Nudged makes the move happen once per press. With CustomClick_ 4 the control goes one pixel
    // right and down, and true tells PreparaContorno to stop.
    if (premuto && !(StateFlags & Nudged)) {
        move(pos() + v);
        StateFlags |= Nudged;
        GestisciBuffer(false);
        return true;
    }
    if ((StateFlags & Nudged) && !premuto) {
        // The step back reads CustomClick_ again, so it must still hold the value it had at the
        // press. Returning false afterwards lets the drawing go on.
        move(pos() - v);
        StateFlags &= ~Nudged;
    }
    return false;
}

void PulsanteGrafico::DisegnaTestoImmagine(QPainter& p, const PianoStile& piano) {
    Rettangolo cap = CaptionRect, pic = PictureRect;
    const bool premuto = (StateFlags & HeldDown) && (StateFlags & MouseOver);
    // A pressed face carries its contents one pixel down, and one to the right as well for shapes
    // up to 3; style 3 keeps them still.
    if ((piano.isDown || premuto) && ButtonStyle_ != 3) {
        const int dx = ButtonShape_ <= 3 ? 1 : 0;
        cap = cap.Spostato(dx, 1);
        pic = pic.Spostato(dx, 1);
    }
    // Comes before the font is set, because DisegnaImmagine may close and reopen the painter,
    // which resets its font, pen and clip.
    if (!Value_ || ButtonShape_ < 7) DisegnaImmagine(p, pic);
    if (Caption_.isEmpty() || (ButtonShape_ > 4 && !Value_)) return;
    IngressoTesto in;
    in.CaptionRect = cap;
    in.abilitato = isEnabled();
    in.CaptionStyle = CaptionStyle_;
    in.faceColour = piano.faccia;
    in.disabledTextColour = piano.disabledText;
    in.flagNoEngrave = piano.noEngrave;
    in.GradientMode = GradientMode_;
    in.coloreTesto = piano.coloreTesto;
    const int allinea = CaptionAlign_ == 0 ? Qt::AlignLeft : CaptionAlign_ == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    const int flag = allinea | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    const QString testo = TestoVisualizzato(Caption_);
    p.setFont(fontDisegno_);
    // Passes are drawn in list order, a later one over an earlier one.
    for (const PassaggioTesto& t : PassaggiTesto(in)) {
        p.setPen(Qc(t.colore));
        p.drawText(t.rettangolo.Qt(), flag, testo);
    }
}

void PulsanteGrafico::DisegnaImmagine(QPainter& p, Rettangolo r) {
    if (Picture_.Vuota()) return;
    if (ButtonShape_ >= 7) {
        r = {0, 0, width(), height()};
        // For a picture-shaped button the pressed picture loses one pixel on each side, which
        // makes its box smaller than the cached copy.
        if ((StateFlags & HeldDown) && (StateFlags & MouseOver)) r = {1, 1, width() - 1, height() - 1};
    }
    if (r.Vuoto()) return;
    const QSize dim(r.right - r.left, r.bottom - r.top);
    // The picture to put down, with transparent background.
    QImage sorgente;
    if (PictureIsIcon == 1) {
        sorgente = Picture_.immagine.convertToFormat(QImage::Format_ARGB32).scaled(dim);
    } else {
        if (copiaImmagine_.isNull()) PreparaImmagine(dim.width(), dim.height());
        if (copiaImmagine_.isNull()) return;
        // Transparent copy: the top-left colour is the background; a box
        // smaller than the copy shrinks it, keeping its proportions.
        QSize d = copiaImmagine_.size();
        // The smaller of the two ratios is used: a 100 x 40 copy in a 50 x 30 box has 0.5 and
        // 0.75, so it becomes 50 x 20.
        if (dim.width() < d.width() || dim.height() < d.height()) {
            const double f = std::min(double(dim.width()) / d.width(), double(dim.height()) / d.height());
            d = QSize(int(d.width() * f), int(d.height() * f));
        }
        sorgente = copiaImmagine_.convertToFormat(QImage::Format_ARGB32);
        // The match is exact; a pixel even one step away from the corner colour stays opaque.
        const QRgb trasparente = sorgente.pixel(0, 0);
        for (int y = 0; y < sorgente.height(); ++y) {
            QRgb* riga = reinterpret_cast<QRgb*>(sorgente.scanLine(y));
            for (int x = 0; x < sorgente.width(); ++x)
                if (riga[x] == trasparente) riga[x] = 0;
        }
        if (d != sorgente.size()) sorgente = sorgente.scaled(d);
    }
    if (isEnabled()) {
        p.drawImage(QPoint(r.left, r.top), sorgente);
        return;
    }
    // Disabled: the picture on white, then grey where it is dark and the face
    // where it is white, mixed bit by bit in between.
    QImage temp(dim, QImage::Format_RGB32);
    temp.fill(Qt::white);
    {
        QPainter pt(&temp);
        pt.drawImage(QPoint(0, 0), sorgente);
    }
    // The pixels of faccia_ are written directly below, so its painter is closed first and opened
    // again at the end.
    p.end();
    const QRgb grigio = Qc(Grigio).rgb();
    for (int y = 0; y < dim.height(); ++y) {
        const int fy = r.top + y;
        // Direct writes are not clipped by any painter, so rows and columns outside the buffer are
        // skipped by hand.
        if (fy < 0 || fy >= faccia_.height()) continue;
        QRgb* riga = reinterpret_cast<QRgb*>(faccia_.scanLine(fy));
        const QRgb* sr = reinterpret_cast<const QRgb*>(temp.constScanLine(y));
        for (int x = 0; x < dim.width(); ++x) {
            const int fx = r.left + x;
            if (fx < 0 || fx >= faccia_.width()) continue;
            // With a face channel of C0 and a grey of 80, a light source F0 gives C0 and a dark 0F
            // gives 80 (all hexadecimal). Alpha is left out of the mix and forced to opaque.
            riga[fx] = 0xFF000000U | (((sr[x] & riga[fx]) | (~sr[x] & grigio)) & 0xFFFFFFU);
        }
    }
    p.begin(&faccia_);
}

void PulsanteGrafico::DisegnaBordi(QPainter& p, const PianoStile& piano) {
    const auto punti = PuntiBordi(ButtonShape_, width(), height(), BottomLeftX, TopRightX);
    auto traccia = [&](QPoint a, QPoint b, int32_t colore, bool punteggiata) {
        const QColor c = Qc(colore);
        const auto pixel = PuntiLinea(a, b);
        if (!punteggiata) {
            RiempiLinea(p, pixel, c);
            return;
        }
        // Dots are every second pixel of the list, counted from the start of the line.
        for (size_t i = 0; i < pixel.size(); i += 2) p.fillRect(QRect(pixel[i], QSize(1, 1)), c);
    };
    for (const Segmento& seg : SegmentiBordi()) {
        const int32_t colore = piano.EdgeColours[static_cast<size_t>(seg.slot)];
        // A negative colour means the slot has no line; it is skipped and the remembered pen stays
        // as it was.
        if (colore < 0) continue;
        ultimaPenna_ = colore;
        ultimaPennaPunteggiata_ = seg.slot >= 9 && piano.penStyle == 2;
        traccia(punti[static_cast<size_t>(seg.da)], punti[static_cast<size_t>(seg.a)], colore,
                ultimaPennaPunteggiata_);
    }
    // Takes colour and dotting from the last segment drawn; if every slot was skipped, the pen
    // left by the last filled rectangle is used.
    traccia(punti[14], punti[15], ultimaPenna_, ultimaPennaPunteggiata_);
}

void PulsanteGrafico::DisegnaFuoco(QPainter& p, const PianoStile& piano) {
    IngressoFuoco in;
    in.defaultLook = StateFlags & DefaultLook;
    in.buttonShape = ButtonShape_;
    in.buttonStyle = ButtonStyle_;
    in.W = width();
    in.H = height();
    in.BottomLeftX = BottomLeftX;
    in.TopRightX = TopRightX;
    in.colore = piano.coloreFuoco;
    in.isValue = piano.fuocoIsValue;
    in.aroundCaption = piano.fuocoIntorno;
    in.value = Value_;
    in.premuto = (StateFlags & HeldDown) && (StateFlags & MouseOver);
    in.haCaption = !Caption_.isEmpty();
    in.CaptionRect = CaptionRect;
    in.PictureRect = PictureRect;
    // The geometry is computed from the unshifted rectangles, with the pressed state handed over
    // separately.
    const GeometriaFuoco g = CalcolaFuoco(in);
    const QColor c = Qc(g.colore);
    auto linea = [&](QPoint a, QPoint b) { RiempiLinea(p, PuntiLinea(a, b), c); };
    switch (g.tipo) {
    case TipoFuoco::Spezzata:
        // Written as i + 1 < size so that an empty list does not wrap the unsigned count round.
        for (size_t i = 0; i + 1 < g.punti.size(); ++i) linea(g.punti[i], g.punti[i + 1]);
        break;
    case TipoFuoco::Continuo: {
        const Rettangolo& r = g.rettangolo;
        // Right and bottom lie outside the rectangle; one pixel is taken off when the focus goes
        // around the caption.
        const int dr = piano.fuocoIntorno || g.intorno ? 1 : 0;
        const QPoint a(r.left, r.top), b(r.right - dr, r.top), d(r.right - dr, r.bottom - dr), e(r.left, r.bottom - dr);
        linea(a, b);
        linea(b, d);
        linea(d, e);
        linea(e, a);
        break;
    }
    case TipoFuoco::Tratteggiato: {
        // Dotted focus rectangle drawn by inverting every other border pixel.
        const Rettangolo& r = g.rettangolo;
        if (r.Vuoto()) break;
        p.end();
        auto inverti = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= faccia_.width() || y >= faccia_.height()) return;
            // The parity of x + y, not a running count, picks the pixels, so the dots keep their
            // pattern around the corners.
            if ((x + y) % 2 != 0) return;
            // The mask leaves alpha alone. Inverting the same pixel twice would undo it, so no
            // pixel may be visited twice.
            faccia_.setPixel(x, y, faccia_.pixel(x, y) ^ 0x00FFFFFFU);
        };
        for (int x = r.left; x < r.right; ++x) {
            inverti(x, r.top);
            // In a rectangle one pixel high, such as top 5 and bottom 6, both edges are the same
            // row and the second pass is skipped.
            if (r.bottom - 1 != r.top) inverti(x, r.bottom - 1);
        }
        // Starts below the top row and stops above the bottom one, since the corners are already
        // inverted.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            inverti(r.left, y);
            if (r.right - 1 != r.left) inverti(r.right - 1, y);
        }
        p.begin(&faccia_);
        break;
    }
    default: break;
    }
}

// ---- hover and input ----------------------------------------------------------------

void PulsanteGrafico::VerificaUscitaMouse(int32_t&) {
    // Polled at each timer tick; while the pointer rests on the button nothing changes, and the
    // first tick off it ends the hover.
    if (SottoCursore()) return;
    timerHover_.stop();
    // HeldDown is left as it is, so coming back with the button still down shows the pressed face
    // again.
    StateFlags &= ~MouseOver;
    HoverOn = false;
    DelayDraw = false;
    emit MouseOnButton(false);
    PressOn = false;
    Ridisegna();
}

void PulsanteGrafico::MouseDownPasso(int16_t button, int16_t shift, float x, float y) {
    // Stored for every button, because PassoClick and the double click decide by it.
    LastButton = button;
    if (button == 1) {
        // The widget keeps the mouse while the button is down (Qt's implicit grab).
        StateFlags |= HeldDown;
        PressOn = true;
        DelayDraw = false;
        // Redrawn before the signal, so that the face is already pressed when a handler of
        // MouseDown runs.
        Ridisegna();
    }
    emit MouseDown(button, shift, x, y);
}

void PulsanteGrafico::mousePressEvent(QMouseEvent* e) {
    dopoDoppioClick_ = false;
    MouseDownPasso(PulsanteMouse(e->button()), ModMain::StatoMaiuscole(e->modifiers()), float(e->position().x()),
                   float(e->position().y()));
}

void PulsanteGrafico::mouseMoveEvent(QMouseEvent* e) {
    const int16_t pulsanti = PulsantiMouse(e->buttons());
    // HoverOn lets the entry steps run once per hover; later moves only emit MouseMove.
    if (!HoverOn && SottoCursore()) {
        StateFlags |= MouseOver;
        emit MouseOnButton(true);
        // Both properties must be in place before the timer starts, since GestisciTimerPulsante
        // reads the button and the identifier from them.
        setProperty("lv_ClassID", QVariant::fromValue(static_cast<QObject*>(this)));
        setProperty("lv_TimerID", ModZeb::IdTimerPulsante);
        timerHover_.start();
        HoverOn = true;
        DelayDraw = false;
        if (pulsanti == 1) PressOn = true;
        Ridisegna();
    }
    emit MouseMove(pulsanti, ModMain::StatoMaiuscole(e->modifiers()), float(e->position().x()), float(e->position().y()));
}

void PulsanteGrafico::mouseReleaseEvent(QMouseEvent* e) {
    const int16_t button = PulsanteMouse(e->button());
    PressOn = false;
    if (button == 1) {
        StateFlags &= ~HeldDown;
        DelayDraw = false;
        // With Mode_ above 0 the face is not redrawn here, as PassoClick may be about to flip
        // Value_.
        if (Mode_ == 0) Ridisegna();
    }
    emit MouseUp(button, ModMain::StatoMaiuscole(e->modifiers()), float(e->position().x()), float(e->position().y()));
    // Set after the signal and before PassoClick, which accepts only a release of the left button.
    LastButton = button;
    // The surface reports a click when the button is released over the
    // control; the release that ends a double click reports none.
    const QPoint punto = e->position().toPoint();
    // An empty mask means that none is set, and then the rectangle alone decides.
    const bool dentro = rect().contains(punto) && (mask().isEmpty() || mask().contains(punto));
    if (dopoDoppioClick_) {
        dopoDoppioClick_ = false;
        return;
    }
    if (dentro) PassoClick();
}

void PulsanteGrafico::mouseDoubleClickEvent(QMouseEvent* e) {
    // Read by the release that follows. With Mode_ 0 a left double click emits MouseDown, MouseUp,
    // Click, DoubleClick, MouseDown, MouseUp.
    dopoDoppioClick_ = true;
    const float x = float(e->position().x()), y = float(e->position().y());
    // LastButton still holds the button of the release before, not the one in this event.
    emit DoubleClick(LastButton);
    if (LastButton == 1) {
        MouseDownPasso(1, 0, x, y);
        // Any value but 1 keeps PassoClick from acting until a button or a key sets it again.
        LastButton = -1;
    } else {
        emit MouseDown(1, 0, x, y);
    }
}

void PulsanteGrafico::PassoClick() {
    if (LastButton != 1) return;
    if (Mode_ > 0) {
        // An option already set is not switched off by clicking it, and no Click is emitted.
        if (Mode_ == 2 && Value_) return;
        // The value flips before Click is emitted, so a handler reads the new state.
        Value(!Value_);
    }
    emit Click();
}

void PulsanteGrafico::keyPressEvent(QKeyEvent* e) {
    int16_t codice = ModMain::CodiceTasto(*e);
    const int16_t shift = ModMain::StatoMaiuscole(*e);
    if (Freccia(codice)) {
        static const quint32 scansione[4] = {0x4B, 0x48, 0x4D, 0x50};
        if (QWidget* c = parentWidget()) {
            // postEvent takes ownership of the event, which is why it is allocated on the heap and
            // not deleted here.
            QCoreApplication::postEvent(c, new QKeyEvent(QEvent::KeyPress, e->key(), Qt::NoModifier,
                                                         scansione[codice - 37], quint32(codice), 0));
        }
        // A code of 0 suppresses KeyDown: the arrow belongs to the container.
        codice = 0;
    } else if (codice == 32 && !(StateFlags & HeldDown)) {
        // The pressed look needs both flags, so MouseOver is lent for the immediate redraw and
        // taken back when there is no real hover. Testing HeldDown first keeps key repeat from
        // redrawing.
        StateFlags |= MouseOver | HeldDown;
        PressOn = true;
        Ridisegna();
        if (!HoverOn) StateFlags &= ~MouseOver;
    }
    if (codice != 0) emit KeyDown(codice, shift);
    // The code is read again from the event because codice may have been set to 0 above.
    if (!e->text().isEmpty() && !Freccia(ModMain::CodiceTasto(*e))) emit KeyPress(int16_t(e->text().at(0).unicode()));
}

void PulsanteGrafico::keyReleaseEvent(QKeyEvent* e) {
    // Repeated releases from a held key would otherwise each produce a click.
    if (e->isAutoRepeat()) return;
    int16_t codice = ModMain::CodiceTasto(*e);
    const int16_t shift = ModMain::StatoMaiuscole(*e);
    PressOn = false;
    if (codice == 32) {
        // A release counts as a click only if HeldDown is still set.
        if (StateFlags & HeldDown) {
            StateFlags &= ~HeldDown;
            LastButton = 1;
            if (Mode_ == 0) {
                Ridisegna();
            } else {
                // With Mode_ above 0 KeyUp goes out before Click, and the code is cleared so that
                // it is not sent twice. With Mode_ 0 Click comes first and KeyUp follows at the
                // end.
                emit KeyUp(codice, shift);
                codice = 0;
            }
            PassoClick();
        }
    } else if (Freccia(codice)) {
        codice = 0;
        // An arrow released on an option that is not set selects it, without a KeyUp.
        if (Mode_ == 2 && !Value_) {
            LastButton = 1;
            PassoClick();
        }
    } else if (codice == 16) {
        codice = 0;
    }
    if (codice != 0) emit KeyUp(codice, shift);
}

void PulsanteGrafico::AccessKeyPress(int16_t codice) {
    // Enter and Escape act on plain buttons only; they never flip a button with a value.
    if ((codice == 13 || codice == 27) && Mode_ > 0) return;
    if (codice != 13 && codice != 27 && !(StateFlags & DefaultLook)) Ridisegna();
    LastButton = 1;
    PassoClick();
}

void PulsanteGrafico::ImpostaChiaveAccesso(const QString& tasto) {
    // The old shortcut is released before a new one is taken, or it would stay registered. An
    // identifier of 0 means there is none.
    if (idScorciatoia_ != 0) releaseShortcut(idScorciatoia_);
    idScorciatoia_ = 0;
    if (!tasto.isEmpty()) idScorciatoia_ = grabShortcut(QKeySequence::mnemonic(QLatin1Char('&') + tasto));
}

bool PulsanteGrafico::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        auto* s = static_cast<QShortcutEvent*>(e);
        // The identifier is compared so that a shortcut registered for another purpose goes on to
        // QWidget.
        if (s->shortcutId() == idScorciatoia_ && !AccessKey_.isEmpty()) {
            AccessKeyPress(int16_t(AccessKey_.at(0).toUpper().unicode()));
            return true;
        }
    }
    return QWidget::event(e);
}

void PulsanteGrafico::ScriviAbilitato(bool v) {
    // setEnabled delivers the change event before it returns, so the flag covers exactly that call
    // and changeEvent leaves out RidisegnaAbilitazione.
    abilitazioneDaModello_ = true;
    setEnabled(v);
    abilitazioneDaModello_ = false;
}

void PulsanteGrafico::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // However the enabled state changes (setEnabled on the button or on a
    // parent), the painted face follows at once, not at the next hover.
    if (e->type() == QEvent::EnabledChange && !abilitazioneDaModello_) RidisegnaAbilitazione();
}

void PulsanteGrafico::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The focused button is shown as the form's default button.
    AmbientChanged(QStringLiteral("DisplayAsDefault"), true, AmbientBackRGB);
    // An option that is not set clicks itself when it gains focus, unless the group query gives a
    // nonzero answer.
    if (Mode_ == 2 && !Value_ && !GestisciGruppoOpzioni(OptionQuery)) {
        LastButton = 1;
        PassoClick();
    }
}

void PulsanteGrafico::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    AmbientChanged(QStringLiteral("DisplayAsDefault"), false, AmbientBackRGB);
}

void PulsanteGrafico::ImpostaPuntatore(int16_t puntatore) {
    static const Qt::CursorShape forme[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,     Qt::CrossCursor,    Qt::IBeamCursor,   Qt::ArrowCursor,
        Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor,   Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,   Qt::WhatsThisCursor,
        Qt::SizeAllCursor};
    // Value 99 needs a stored icon. Without one, and for 0, negative values or 16 and above, the
    // cursor set on the button is removed and the parent's shows. The limit of 16 is the length of
    // the table.
    if (puntatore == 99 && !MouseIcon_.isNull()) setCursor(QCursor(QPixmap::fromImage(MouseIcon_)));
    else if (puntatore > 0 && puntatore < 16) setCursor(forme[puntatore]);
    else unsetCursor();
}

bool PulsanteGrafico::ImpostaIconaMouse(const QImage& icona) {
    // The icon is applied now only if pointer 99 is already chosen; otherwise ImpostaPuntatore
    // uses MouseIcon_ when 99 is set. A null icon leaves the present cursor.
    if (!icona.isNull() && MousePointer_ == 99) setCursor(QCursor(QPixmap::fromImage(icona)));
    return true;
}
