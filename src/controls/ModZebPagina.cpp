/*
 * Gives pages their common tools for text lists, combo selection, staged edits, layout and drawn
 * controls. Colloca and ImpostaFont store a control's design place and font on the control itself,
 * and Proporzioni::Applica later reads them back and scales from them, so a control that never
 * went through either is not touched by the relayout. List pieces and combo items pass through the
 * same number conversions, which apply the locale's decimal separator on the way to the screen and
 * back. Edits go through state shared with ModMain: one request slot and one edit copy of the
 * thresholds.
 */
#include "controls/ModZebPagina.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

#include "controls/PulsanteGrafico.h"
#include "controls/PulsanteGraficoColori.h"
#include "core/Conversioni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "platform/Caratteri.h"
#include "platform/DatiOggetto.h"
#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"

namespace ModZebPagina {

namespace {

const char* const PaginaPosto = "PostoProgetto";
const char* const PaginaPunti = "PuntiProgetto";
const char* const PaginaGrassetto = "GrassettoProgetto";

int PaginaPixel(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

void PaginaApplicaPosto(QWidget* w, const QRectF& r) {
    // Each edge to its nearest pixel, so that neighbours stay adjacent.
    const int x = PaginaPixel(r.left()), y = PaginaPixel(r.top());
    // The size comes from the rounded edges, not from the rounded width. With left 100 and width
    // 100 twips the edges fall on pixels 7 and 13, giving width 6, and a neighbour starting at 200
    // also begins at 13; rounding the width alone would give 7 and overlap it.
    w->setGeometry(x, y, PaginaPixel(r.left() + r.width()) - x, PaginaPixel(r.top() + r.height()) - y);
}

void PaginaApplicaFont(QWidget* w, double punti, bool grassetto) {
    const QFont f = Piattaforma::CreaFont(QStringLiteral("Tahoma"), punti, grassetto);
    // A drawn button has a face font of its own, so it is set along with the widget's font.
    if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
    w->setFont(f);
}

char PaginaSeparatore() {
    return ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
}

} // namespace

// ---- Dictionary

std::optional<int16_t> CercaMarcatore(const std::string& marcatore, int16_t lingua) {
    const ClsLingue* d = ModMain::Dizionario;
    if (!d) return std::nullopt;
    const int16_t ultima = d->UboundVoci();
    // The test k >= 0 ends the loop when the last index is 32767: the next increment wraps to a
    // negative number, which would otherwise stay below the limit forever.
    for (int16_t k = 0; k <= ultima && k >= 0; ++k)
        if (d->VoceDizionario(lingua, k) == marcatore) return k;
    return std::nullopt;
}

std::string Voce(std::optional<int16_t> posizione, int32_t offset) {
    if (!posizione) return {};
    // Added in 32 bits so that the range can be tested before narrowing: 32760 + 10 is 32770,
    // above 32767, and yields "" instead of a wrapped index.
    const int32_t n = *posizione + offset;
    if (n < 0 || n > INT16_MAX) return {};
    return ModMain::TestoVoce(static_cast<int16_t>(n));
}

QString VoceSchermo(std::optional<int16_t> posizione, int32_t offset) {
    return ModMain::TestoLingua(Voce(posizione, offset));
}

// ---- ConfigScale.ini

std::vector<size_t> CercaSezioni(const std::vector<std::string>& righe, const std::string& sezione) {
    std::vector<size_t> r;
    for (size_t i = 0; i < righe.size(); ++i)
        if (righe[i] == sezione) r.push_back(i);
    return r;
}

std::optional<std::string> RigaDopo(const std::vector<std::string>& righe, size_t i, size_t k) {
    if (i + k >= righe.size()) return std::nullopt;
    return righe[i + k];
}

// ---- Lists

std::vector<std::string> VociLista(const std::string& lista) {
    if (lista.empty()) return {};
    return Conv::Split(lista, "|");
}

std::string ListaMultipli(int32_t passo, int32_t ultimo) {
    std::string t;
    for (int32_t k = 0; k <= ultimo; ++k) {
        if (k) t += '|';
        // Widened before multiplying, so a large step cannot overflow 32 bits. Step 96 up to 2
        // gives "0|96|192"; a negative last index gives an empty list.
        t += std::to_string(static_cast<int64_t>(k) * passo);
    }
    return t;
}

std::optional<double> NumeroVoce(const QString& testo) {
    std::string t = testo.toStdString();
    const char s = PaginaSeparatore();
    if (s != '.') {
        // With a comma as separator, a point makes the item invalid: "1,5" reads as 1.5 while
        // "1.5" is refused. This must come before the replacement below, after which the two could
        // not be told apart.
        if (t.find('.') != std::string::npos) return std::nullopt;
        for (char& c : t)
            if (c == s) c = '.';
    }
    return Conv::CDbl(t);
}

std::optional<int64_t> MillesimiVoce(const QString& testo) {
    const auto v = NumeroVoce(testo);
    if (!v) return std::nullopt;
    const double x = *v * 1000.0;
    // Up to 9.0e15 a double still holds every whole number exactly, and the cast to int64_t stays
    // in range.
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) return std::nullopt;
    const double r = std::round(x);
    // A result within a millionth of a whole number takes that number, so 5119.9999999 becomes
    // 5120. Anything further off loses its fraction: 5.1239 gives 5123.
    return static_cast<int64_t>(std::fabs(x - r) < 1e-6 ? r : std::trunc(x));
}

std::optional<std::string> TestoMillesimi(const std::string& pezzo) {
    // The piece is parsed without the locale's separator, which is used only for the result: with
    // a comma, "5120" becomes "5,12".
    const auto v = Conv::CDbl(pezzo);
    if (!v) return std::nullopt;
    return Conv::NumeroGenerale(*v / 1000.0, PaginaSeparatore());
}

void RiempiCombo(QComboBox* combo, const std::string& lista) {
    if (!combo) return;
    // Clearing and refilling can move the current index and emit its change signal, so a page
    // whose handlers write edits needs its GuardiaCaricamento up around this call.
    combo->clear();
    combo->addItems(ModMain::TestiLingua(VociLista(lista)));
}

bool RiempiComboMillesimi(QComboBox* combo, const std::string& lista) {
    if (!combo) return false;
    combo->clear();
    for (const auto& p : VociLista(lista)) {
        const auto t = TestoMillesimi(p);
        if (!t) return false;
        combo->addItem(QString::fromStdString(*t));
    }
    return true;
}

int SelezionaVoce(QComboBox* combo, const std::function<bool(int, const QString&)>& regola) {
    if (!combo) return -1;
    int scelta = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (regola(i, combo->itemText(i))) {
            scelta = i;
            break;
        }
    // Set even when nothing matched: -1 drops the earlier selection, so an old value does not stay
    // on show.
    combo->setCurrentIndex(scelta);
    return scelta;
}

int SelezionaNumero(QComboBox* combo, const std::function<bool(double)>& regola) {
    return SelezionaVoce(combo, [&](int, const QString& t) {
        const auto v = NumeroVoce(t);
        return v && regola(*v);
    });
}

void SegnaNonLetto(QComboBox* combo, bool nonLetto) {
    if (!combo) return;
    // Qt shows the placeholder only while no item is selected, hence the index of -1 that goes
    // with it. Without `nonLetto` the selection is left to the caller.
    combo->setPlaceholderText(nonLetto ? TestoNonLetto : QString());
    if (nonLetto) combo->setCurrentIndex(-1);
}

// ---- Staged edits

bool SlotLibero() { return ModMain::RichiestaPendente == 0; }

// A caller that gets false must drop its change; the reload requested here then puts the controls
// right.
bool SlotLiberoPerModifica() {
    if (SlotLibero()) return true;
    MDIFrm::RicaricaQuandoSlotLibero();
    return false;
}

void ModificaSingola(ListaModifiche& lista, int32_t valore, int32_t indice, int32_t maschera) {
    lista.assign(1, ModificaPendente{valore, indice, maschera});
}

void Posta(int32_t codice) { ModMain::RichiediOperazione(codice, true); }

TabellaSoglie& CopiaSoglie() {
    // The whole table is copied, so changes staged earlier in MatSoglieModificata and not yet in
    // MatSoglie are lost. Call it once before a group of changes, not once for each value.
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    return ModMain::MatSoglieModificata;
}

bool ByteValido(int64_t v) { return v >= 0 && v <= 255; }

void Bip() { Piattaforma::Suona(600, 100); }

// ---- Layout

void Colloca(QWidget* w, double sinistra, double alto, double larghezza, double altezza) {
    if (!w) return;
    const QRectF r(sinistra, alto, larghezza, altezza);
    // The unrounded twips are stored, so later scaling does not start from pixel-rounded geometry.
    Piattaforma::ImpostaDato(w, PaginaPosto, r);
    PaginaApplicaPosto(w, r);
}

QRectF PostoProgetto(const QWidget* w) { return w ? Piattaforma::LeggiDato(w, PaginaPosto).toRectF() : QRectF(); }

void ImpostaFont(QWidget* w, double punti, bool grassetto) {
    if (!w) return;
    Piattaforma::ImpostaDato(w, PaginaPunti, punti);
    // The weight is stored beside the points because the relayout builds a new font and would
    // otherwise lose the bold.
    Piattaforma::ImpostaDato(w, PaginaGrassetto, grassetto);
    PaginaApplicaFont(w, punti, grassetto);
}

double ScalaPagina(const QSize& pagina) {
    constexpr double larghezzaProgetto = 1001, altezzaProgetto = 425;
    // A 2002 x 510 page has ratios 2 and 1.2 and grows by 1.2; an 800 x 425 page would give about
    // 0.8 and stays at 1.
    return std::max(1.0, std::min(pagina.width() / larghezzaProgetto, pagina.height() / altezzaProgetto));
}

void ImpostaPunti(QWidget* w, double punti) {
    QFont f = w->font();
    // The stored design points are not changed here, so a later Proporzioni::Applica sets the font
    // from the design again and replaces this size.
    if (f.pointSizeF() == punti) return;
    f.setPointSizeF(punti);
    w->setFont(f);
    if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
}

bool Proporzioni::Applica(QWidget* forma) {
    if (!forma || forma->width() <= 0 || forma->height() <= 0 || larghezza_ <= 0 || altezza_ <= 0) return false;
    const double kx = forma->width() * 15.0 / larghezza_;
    const double ky = forma->height() * 15.0 / altezza_;
    // Only the width ratio is kept, the one the fonts use; a call that returns false leaves the
    // earlier factor in place.
    fattore_ = static_cast<float>(kx);
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(forma)) {
        const QVariant punti = Piattaforma::LeggiDato(w, PaginaPunti);
        if (punti.isValid()) {
            // 8 design points at a ratio of 1.2 make 9.6 and so 10. A result below 1 is not
            // applied, and the control keeps its present font.
            const double nuovi = Conv::ArrotondaPari(punti.toDouble() * kx);
            if (nuovi >= 1) PaginaApplicaFont(w, nuovi, Piattaforma::LeggiDato(w, PaginaGrassetto).toBool());
        }
        const QVariant v = Piattaforma::LeggiDato(w, PaginaPosto);
        // The font was handled first, so a control with a design font but no design place still
        // has its text scaled.
        if (!v.isValid()) continue;
        // For a combo with top 1000 and height 300 at a vertical ratio of 2, the centre moves from
        // 1150 to 2300 and the top becomes 2150, with the height still 300.
        const QRectF r = v.toRectF();
        // A combo keeps its height and its centre follows the scaled design,
        // so that it stays level with the label beside it.
        if (qobject_cast<QComboBox*>(w))
            PaginaApplicaPosto(w, QRectF(r.left() * kx, (r.top() + r.height() / 2) * ky - r.height() / 2, r.width() * kx,
                                         r.height()));
        else
            PaginaApplicaPosto(w, QRectF(r.left() * kx, r.top() * ky, r.width() * kx, r.height() * ky));
    }
    return true;
}

// ---- Shapes and labels

QColor Colore(int32_t bgr) { return Pulsante::ColoreQt(Pulsante::ConvertiColore(bgr)); }

void ColoriPieni(QWidget* w, int32_t testo, int32_t sfondo) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Colore(testo));
    p.setColor(QPalette::Window, Colore(sfondo));
    w->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the background set
    // above would not show.
    w->setAutoFillBackground(true);
}

FormaPagina::FormaPagina(QWidget* contenitore, const QString& nome, int spessore, bool opaca)
    : QWidget(contenitore), spessore_(spessore), opaca_(opaca) {
    setObjectName(nome);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FormaPagina::ColoreBordo(int32_t bgr) {
    if (bordo_ == bgr) return;
    bordo_ = bgr;
    update();
}

void FormaPagina::ColoreRiempimento(int32_t bgr) {
    if (riempimento_ == bgr) return;
    riempimento_ = bgr;
    update();
}

void FormaPagina::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double mezzo = spessore_ / 2.0;
    // The pen is centred on the outline it follows, so the rectangle is drawn in by half the
    // thickness: a border of 4 pixels needs 2 on each side to lie wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(mezzo, mezzo, -mezzo, -mezzo);
    QPen penna(Colore(bordo_));
    penna.setWidth(spessore_);
    penna.setJoinStyle(Qt::MiterJoin);
    // A pen of width 0 still draws a one-pixel line in Qt, so a shape without border needs NoPen.
    p.setPen(spessore_ > 0 ? penna : QPen(Qt::NoPen));
    p.setBrush(opaca_ ? QBrush(Colore(riempimento_)) : QBrush(Qt::NoBrush));
    p.drawRect(r);
}

namespace {

// Used both to measure the text and to draw it. The two must agree, or the font chosen as fitting
// could wrap differently on screen.
int FlagEtichetta(const QLabel* l) { return static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0); }

} // namespace

QFont FontMostrato(const QLabel* l) {
    // Etichetta has no Q_OBJECT, so dynamic_cast is what tells it from a plain QLabel. A null
    // label gives a default font.
    if (!l || !dynamic_cast<const Etichetta*>(l) || l->text().isEmpty()) return l ? l->font() : QFont();
    return Piattaforma::FontCheEntra(l->font(), l->text(), l->contentsRect().size(), FlagEtichetta(l));
}

void Etichetta::paintEvent(QPaintEvent* e) {
    const QFont font = FontMostrato(this);
    // When the text fits, QLabel paints itself as usual. The path below draws the text alone, with
    // the label's own palette, role and enabled state so that only the size differs.
    if (font == this->font()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setFont(font);
    style()->drawItemText(&p, contentsRect(), FlagEtichetta(this), palette(), isEnabled(), text(), foregroundRole());
}

QLabel* NuovaEtichetta(QWidget* contenitore, const QString& nome, int32_t colore, double punti, bool grassetto,
                       Qt::Alignment allineamento, bool intera) {
    QLabel* l = intera ? new Etichetta(contenitore) : new QLabel(contenitore);
    l->setObjectName(nome);
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Colore(colore));
    l->setPalette(p);
    l->setAlignment(allineamento);
    l->setWordWrap(true);
    // Goes through ImpostaFont rather than setFont, so the label's text follows the page's
    // relayout.
    ImpostaFont(l, punti, grassetto);
    return l;
}

PulsanteGrafico* NuovoPulsante(QWidget* contenitore, const QString& nome, const AspettoPulsante& aspetto, int indice) {
    auto* b = new PulsanteGrafico(contenitore);
    if (indice >= 0) ModMain::ImpostaMembro(b, nome, indice);
    else b->setObjectName(nome);
    // The order of the setters matters: shape, colours and hover locks act on each other.
    b->DelayDrawing(true);
    // Drawing is held back from here until the matching DelayDrawing(false) at the end; a setter
    // added to this function belongs between the two.
    b->Mode(aspetto.modo);
    b->ButtonStyle(2);
    if (aspetto.forma) b->ButtonShape(*aspetto.forma);
    b->CaptionAlign(2);
    // A font callback replaces `punti` entirely: no design font is stored here, so
    // Proporzioni::Applica leaves the button's font alone unless the callback calls ImpostaFont.
    if (aspetto.font) aspetto.font(b);
    else if (aspetto.punti > 0) ImpostaFont(b, aspetto.punti, true);
    if (aspetto.colori) {
        b->ForeColor(0);
        b->BackColor(aspetto.fondo);
    }
    // The hover text takes the face colour, so text and face look swapped against the dark
    // background; `fondo` is used here even when `colori` is off.
    if (aspetto.riflesso) {
        b->HoverForeColor(aspetto.fondo);
        b->HoverBackColor(0xC00000);
        b->HoverColorLocks(3);
    }
    // A false flag makes no call at all: it keeps the button's own setting and does not switch the
    // gradient or focus rectangle on.
    if (aspetto.senzaGradiente) b->GradientMode(0);
    if (aspetto.senzaFocus) b->ShowFocusRect(false);
    if (aspetto.valore) b->Value(*aspetto.valore);
    if (aspetto.allineamentoFigura) b->PictureAlign(*aspetto.allineamentoFigura);
    if (aspetto.testo) b->Caption(*aspetto.testo);
    b->DelayDrawing(false);
    return b;
}

} // namespace ModZebPagina
