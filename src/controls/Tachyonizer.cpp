/*
 * Draws a round gauge whose needle angle and colour follow a value clamped into a range. Angolo
 * maps values to whole degrees and PuntoArco maps degrees to points, and both needle and ticks go
 * through the latter. UserControl_Resize rebuilds the geometry in a fixed order: circle and
 * captions, fonts, ticks, scale labels beside the ticks, then the needle through PlottaVal. A new
 * value needs just PlottaVal, while Aggiorna_Parametri_Visuali copies the look properties onto the
 * figures. Captions scale by the ratio to the last size; the circle, ticks and needle are computed
 * afresh from the present size.
 */
#include "controls/Tachyonizer.h"

#include <cmath>
#include <limits>

#include <QtGui/QPainter>

#include "controls/PulsanteGraficoColori.h"
#include "core/Conversioni.h"

using Indicatori::Etichetta;
using Indicatori::Figura;
using Indicatori::FormaFigura;

namespace {

// The arc's angles are in whole degrees; pi is taken as 3.14159.
constexpr double PiGreco = 3.14159;
// Six steps of 42 make the 252 degree sweep used in Angolo, from -36 to 216. The three numbers
// must change together, or the needle no longer meets the ticks.
constexpr int32_t AngoloIniziale = -36;
constexpr int32_t PassoTacche = 42;

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined in C++. A NaN gives 0.
int32_t Saturato32(double v) {
    if (!(v == v)) return 0;
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// Half-even rounding to a 16-bit whole number, held at its limits.
int32_t Intero16(double v) {
    const double r = Conv::ArrotondaPari(v);
    if (r < -32768) return -32768;
    if (r > 32767) return 32767;
    return static_cast<int32_t>(r);
}

int32_t Lungo(double v) { return Saturato32(Conv::ArrotondaPari(v)); }

// The caller keeps the unrounded base and applies this result: 15.75 points is shown as 16.
float PuntiApplicati(float base) { return static_cast<float>(Conv::ArrotondaPari(base)); }

} // namespace

// The minimum gives -36 and the maximum 216; with 0 to 100, value 50 gives 126 - 36 = 90. An empty
// range returns the start angle to avoid dividing by zero. The value is not clamped here, so a
// threshold outside the range gets an angle outside the sweep.
int32_t Tachyonizer::Angolo(double valore, int32_t minimo, int32_t massimo) {
    if (massimo == minimo) return AngoloIniziale;
    // The range is taken in double because the difference of two 32-bit limits may not fit in 32
    // bits. Rounding down means the needle moves on only when a whole degree is complete.
    const double quota = (valore - minimo) * 252.0 / (static_cast<double>(massimo) - minimo);
    return Saturato32(std::floor(quota) + AngoloIniziale);
}

// Angle 0 points left, 90 up and 180 right, because both offsets are subtracted and y grows
// downwards. So -36 lies at the lower left and 216 at the lower right. Each offset is held to 16
// bits, which caps it at 32767 twips, about 2184 pixels.
QPoint Tachyonizer::PuntoArco(int32_t cx, int32_t cy, int32_t raggio, int32_t gradi) {
    const double rad = gradi * PiGreco / 180.0;
    return QPoint(cx - Intero16(raggio * std::cos(rad)), cy - Intero16(raggio * std::sin(rad)));
}

int32_t Tachyonizer::PassoScala(int32_t minimo, int32_t massimo) {
    return Lungo((static_cast<double>(massimo) - minimo) / UltimaTacca);
}

// The third threshold is tested first, so it wins when both are passed. Whole degrees are
// compared, and the needle must be strictly beyond: with 0 to 1000 and a threshold of 500 (90
// degrees), 503 is still at 90 and keeps the first colour, while 504 reaches 91 and changes it.
int32_t Tachyonizer::ColoreAgo(int32_t a, int32_t a2, int32_t a3, int32_t c1, int32_t c2, int32_t c3) {
    if (a > a3) return c3;
    if (a > a2) return c2;
    return c1;
}

Tachyonizer::Tachyonizer(QWidget* parent) : QWidget(parent) {
    resize(LarghezzaDisegno / Indicatori::TwipsPerPixel, AltezzaDisegno / Indicatori::TwipsPerPixel);

    // Design look of the constituents.
    SHAPE_CENTER_.Forma = FormaFigura::Ovale;
    SHAPE_CENTER_.SpessoreBordo = 10;
    SHAPE_CENTER_.Riempita = false;
    // Zero width and height put the hub on a single point, so its size comes from the border of 10
    // and does not grow with the gauge.
    SHAPE_CENTER_.R = Indicatori::Rettangolo{LarghezzaDisegno / 2.0f, AltezzaDisegno / 2.0f, 0, 0};
    SHP_CIRCLE_.Forma = FormaFigura::Cerchio;
    SHP_CIRCLE_.SpessoreBordo = 3;
    SHP_CIRCLE_.R = Indicatori::Rettangolo{0, 0, LarghezzaDisegno, AltezzaDisegno};
    for (auto& e : LAB_SCALE_) {
        e.Caption = "000";
        e.NomeFont = QStringLiteral("Tahoma");
        e.DimensioneFont = 15.75f;
        e.Allineamento = Qt::AlignHCenter;
        e.Ritaglia = false;
    }
    // Position and size are given as fractions of the design surface and stored in twips;
    // UserControl_Resize then scales them by ratio.
    auto designa = [](Etichetta& e, float l, float t, float w, float h, float punti, bool grassetto) {
        e.R = Indicatori::Rettangolo{l * LarghezzaDisegno, t * AltezzaDisegno, w * LarghezzaDisegno, h * AltezzaDisegno};
        e.NomeFont = QStringLiteral("Tahoma");
        e.DimensioneFont = punti;
        e.Grassetto = grassetto;
        e.Allineamento = Qt::AlignHCenter;
    };
    designa(LAB_VALUE_, 0.355f, 0.61f, 0.2725f, 0.13f, 32.25f, true);
    LAB_VALUE_.Caption = "0000";
    designa(LAB_1_, 0.37f, 0.79f, 0.26f, 0.0575f, 14.25f, true);
    designa(LAB_2_, 0.37f, 0.85f, 0.26f, 0.0575f, 14.25f, true);

    // Creation: the properties hold their defaults already.
    LarghezzaPrecedente_ = LarghezzaTwips();
    AltezzaPrecedente_ = AltezzaTwips();
    BaseFontScala_ = LAB_SCALE_[0].DimensioneFont;
    BaseFontDida_ = LAB_1_.DimensioneFont;
    BaseFontValore_ = LAB_VALUE_.DimensioneFont;
    // Must run before the first layout, which reads the circle's border width and fits the scale
    // labels to the captions and fonts set here.
    Aggiorna_Parametri_Visuali();
    // The container's first sizing lays everything out.
    UserControl_Resize();
}

void Tachyonizer::Aggiorna_Parametri_Visuali() {
    for (auto& l : LINE_SCALA_) {
        l.Spessore = TK_Bordo_Scala_;
        l.Colore = TK_Colore_Scala_;
    }
    SHP_CIRCLE_.Visibile = TK_Cerchio_Visible_;
    SHP_CIRCLE_.Riempita = !TK_Cerchio_Trasparente_;
    SHP_CIRCLE_.SpessoreBordo = TK_Cerchio_SpessoreBordo_;
    SHP_CIRCLE_.ColoreBordo = TK_Cerchio_ColoreBordo_;
    SHP_CIRCLE_.ColoreRiempimento = TK_Cerchio_ColoreInterno_;
    SfondoOpaco_ = !TK_Tachione_Trasparente_;
    ColoreSfondo_ = TK_Tachione_ColoreSfondo_;
    LINE_MAIN_.Spessore = TK_Indicatore_Spessore_;

    const int32_t passo = PassoScala(TK_ValMin_, TK_ValMax_);
    for (size_t k = 0; k < LAB_SCALE_.size(); ++k) {
        auto& e = LAB_SCALE_[k];
        e.ColoreTesto = TK_ScalFont_Colore_;
        e.NomeFont = TK_ScalFont_Nome_;
        e.Grassetto = TK_ScalFont_Bold_;
        // Captions are multiples of the rounded step counted from zero: with a step of 20, label 3
        // reads 60. The product is made in 64 bits so that a large step cannot overflow.
        e.Caption = Conv::CStr(static_cast<int64_t>(passo) * static_cast<int64_t>(k));
        Indicatori::AdattaAlTesto(e);
    }
    for (Etichetta* e : {&LAB_1_, &LAB_2_}) {
        e->ColoreTesto = TK_CommFont_Colore_;
        e->NomeFont = TK_CommFont_Nome_;
        e->Grassetto = TK_CommFont_Bold_;
    }
    LAB_VALUE_.ColoreTesto = TK_MainFont_Colore_;
    LAB_VALUE_.NomeFont = TK_MainFont_Nome_;
    LAB_VALUE_.Grassetto = TK_MainFont_Bold_;
    LAB_1_.Caption = TK_Dida1_;
    LAB_2_.Caption = TK_Dida2_;
    LAB_VALUE_.Caption = TK_ValCha_;
    update();
}

// Scale labels are fitted again because another face changes the room their text takes. The names
// are not stored in the font properties, so the next Aggiorna_Parametri_Visuali replaces them.
void Tachyonizer::TA_AggiornaCharset(int32_t MyCharset, const QString& MyFont) {
    auto applica = [&](Etichetta& e) {
        e.Charset = MyCharset;
        e.NomeFont = MyFont;
    };
    for (auto& e : LAB_SCALE_) {
        applica(e);
        Indicatori::AdattaAlTesto(e);
    }
    applica(LAB_VALUE_);
    applica(LAB_1_);
    applica(LAB_2_);
    update();
}

// The limits are compared in double, which keeps large whole numbers exact where float would turn
// 16777217 into 16777216. The text in LAB_VALUE_ is not touched: it comes from TK_ValCha alone.
void Tachyonizer::TK_ValOre(float v) {
    if (static_cast<double>(v) < TK_ValMin_) {
        TK_ValOre_ = static_cast<float>(TK_ValMin_);
    } else if (static_cast<double>(v) > TK_ValMax_) {
        TK_ValOre_ = static_cast<float>(TK_ValMax_);
    } else {
        TK_ValOre_ = v;
    }
    PlottaVal();
}

// The property is stored even when the label already shows the text, since
// Aggiorna_Parametri_Visuali later copies it back onto the label.
void Tachyonizer::TK_ValCha(const std::string& v) {
    TK_ValCha_ = v;
    if (LAB_VALUE_.Caption != v) {
        LAB_VALUE_.Caption = v;
        update();
    }
}

void Tachyonizer::TK_Dida1(const std::string& v) {
    TK_Dida1_ = v;
    if (LAB_1_.Caption != v) {
        LAB_1_.Caption = v;
        update();
    }
}

void Tachyonizer::TK_Dida2(const std::string& v) {
    TK_Dida2_ = v;
    if (LAB_2_.Caption != v) {
        LAB_2_.Caption = v;
        update();
    }
}

void Tachyonizer::UserControl_Resize() {
    const int32_t w = LarghezzaTwips();
    const int32_t h = AltezzaTwips();
    // A gauge squeezed to nothing keeps its layout, so that it can grow back
    // from the last real size.
    if (w <= 0 || h <= 0 || LarghezzaPrecedente_ <= 0 || AltezzaPrecedente_ <= 0) return;
    const float rw = static_cast<float>(w) / static_cast<float>(LarghezzaPrecedente_);
    const float rh = static_cast<float>(h) / static_cast<float>(AltezzaPrecedente_);

    // The circle is moved in by half its border and made smaller by a whole one, to keep the line
    // inside the widget. The half is a whole-number division: a border of 3 pixels shifts it by 15
    // twips and takes 45 off each dimension.
    const int32_t bordo = SHP_CIRCLE_.SpessoreBordo;
    SHP_CIRCLE_.R = Indicatori::Rettangolo{static_cast<float>(Indicatori::TwipsPerPixel * (bordo / 2)),
                                           static_cast<float>(Indicatori::TwipsPerPixel * (bordo / 2)),
                                           static_cast<float>(w - Indicatori::TwipsPerPixel * bordo),
                                           static_cast<float>(h - Indicatori::TwipsPerPixel * bordo)};
    SHAPE_CENTER_.R = Indicatori::Rettangolo{static_cast<float>(w) / 2, static_cast<float>(h) / 2, 0, 0};
    Indicatori::ScalaRettangolo(LAB_VALUE_.R, rw, rh);
    Indicatori::ScalaRettangolo(LAB_1_.R, rw, rh);
    Indicatori::ScalaRettangolo(LAB_2_.R, rw, rh);

    LarghezzaPrecedente_ = w;
    AltezzaPrecedente_ = h;

    // Fonts follow the width ratio, and the unrounded bases carry it on, so repeated resizing does
    // not pile up rounding errors.
    BaseFontScala_ *= rw;
    BaseFontDida_ *= rw;
    BaseFontValore_ *= rw;
    LAB_1_.DimensioneFont = PuntiApplicati(BaseFontDida_);
    LAB_2_.DimensioneFont = PuntiApplicati(BaseFontDida_);
    LAB_VALUE_.DimensioneFont = PuntiApplicati(BaseFontValore_);
    // Labels are fitted after the new font size and before RiposizionaScala, which places them by
    // their width and height.
    for (auto& e : LAB_SCALE_) {
        e.DimensioneFont = PuntiApplicati(BaseFontScala_);
        Indicatori::AdattaAlTesto(e);
    }

    const int32_t cx = Lungo(w / 2.0);
    const int32_t cy = Lungo(h / 2.0);
    // Radii depend on the height alone. At 3000 twips the ticks run from 1000 to 1100 and the
    // needle, set in PlottaVal, ends at 900, short of them.
    const int32_t rInterno = Lungo(h / 3.0);
    const int32_t rEsterno = Lungo(h / 3.0 + h / 30.0);
    // The seven ticks stand at -36, 6, ... 216 degrees whatever the range.
    for (size_t k = 0; k < LINE_SCALA_.size(); ++k) {
        const int32_t a = AngoloIniziale + PassoTacche * static_cast<int32_t>(k);
        const QPoint p1 = PuntoArco(cx, cy, rInterno, a);
        const QPoint p2 = PuntoArco(cx, cy, rEsterno, a);
        auto& l = LINE_SCALA_[k];
        l.X1 = p1.x();
        l.Y1 = p1.y();
        l.X2 = p2.x();
        l.Y2 = p2.y();
        l.Colore = TK_Colore_Scala_;
        l.Spessore = TK_Bordo_Scala_;
    }
    RiposizionaScala();
    PlottaVal();
}

// Each label sits outside the outer end of its tick, mostly 15 twips (one pixel) away. The first
// three end left of it, the fourth is centred above and the rest start to its right. With the tick
// at x 1000 and a label 300 wide, case 0 gives left 685. The ticks must therefore be computed
// first.
void Tachyonizer::RiposizionaScala() {
    for (size_t k = 0; k < LAB_SCALE_.size(); ++k) {
        Indicatori::Rettangolo& r = LAB_SCALE_[k].R;
        const float x2 = static_cast<float>(LINE_SCALA_[k].X2);
        const float y2 = static_cast<float>(LINE_SCALA_[k].Y2);
        const float W = r.Width;
        const float H = r.Height;
        switch (k) {
        case 0: r.Left = x2 - W - 15; r.Top = y2 + 15; break;
        case 1: r.Left = x2 - W - 15; r.Top = y2 - H / 2; break;
        case 2: r.Left = x2 - W - 15; r.Top = y2 - H - 15; break;
        case 3: r.Left = x2 - W / 2; r.Top = y2 - H - 15; break;
        case 4: r.Left = x2 + 15; r.Top = y2 - H - 15; break;
        case 5: r.Left = x2 + 15; r.Top = y2 - H / 2; break;
        default: r.Left = x2 + 15; r.Top = y2 + 15; break;
        }
    }
    update();
}

void Tachyonizer::PlottaVal() {
    const int32_t w = LarghezzaTwips();
    const int32_t h = AltezzaTwips();
    const int32_t cx = Lungo(w / 2.0);
    const int32_t cy = Lungo(h / 2.0);
    RaggioEsterno_ = Lungo(h / 3.0 - h / 30.0);
    // A zero inner radius makes the needle start at the centre itself.
    RaggioInterno_ = 0;
    const int32_t a = Angolo(TK_ValOre_, TK_ValMin_, TK_ValMax_);
    // Thresholds go through the same conversion as the value, so the colour changes in step with
    // the drawn angle. They are computed on each call because they depend on the range.
    const int32_t a2 = Angolo(TK_Val2ND_, TK_ValMin_, TK_ValMax_);
    const int32_t a3 = Angolo(TK_Val3RD_, TK_ValMin_, TK_ValMax_);
    const QPoint p1 = PuntoArco(cx, cy, RaggioInterno_, a);
    const QPoint p2 = PuntoArco(cx, cy, RaggioEsterno_, a);
    LINE_MAIN_.X1 = p1.x();
    LINE_MAIN_.Y1 = p1.y();
    LINE_MAIN_.X2 = p2.x();
    LINE_MAIN_.Y2 = p2.y();
    const int32_t colore = ColoreAgo(a, a2, a3, TK_Colore1_, TK_Colore2_, TK_Colore3_);
    // Needle and hub change colour together here.
    if (colore != LINE_MAIN_.Colore) {
        LINE_MAIN_.Colore = colore;
        SHAPE_CENTER_.ColoreBordo = colore;
    }
    update();
}

void Tachyonizer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

void Tachyonizer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without the opaque background nothing is filled, and what lies behind the widget can show
    // around the gauge.
    if (SfondoOpaco_) p.fillRect(rect(), Pulsante::ColoreQt(ColoreSfondo_));
    // Back to front.
    Indicatori::DisegnaFigura(p, SHP_CIRCLE_);
    for (auto it = LINE_SCALA_.rbegin(); it != LINE_SCALA_.rend(); ++it) Indicatori::DisegnaLinea(p, *it);
    Indicatori::DisegnaEtichetta(p, LAB_2_);
    Indicatori::DisegnaEtichetta(p, LAB_1_);
    Indicatori::DisegnaEtichetta(p, LAB_VALUE_);
    for (auto it = LAB_SCALE_.rbegin(); it != LAB_SCALE_.rend(); ++it) Indicatori::DisegnaEtichetta(p, *it);
    // The needle is drawn over the captions and the hub last, covering the needle's inner end.
    Indicatori::DisegnaLinea(p, LINE_MAIN_);
    Indicatori::DisegnaFigura(p, SHAPE_CENTER_);
}
