/*
 * Runs the OBD page: link control, live fuel-system data with the correction indicator, and two
 * panels of advanced settings. The constructor builds the controls at design coordinates, and
 * Form_Load fills texts and lists before the first layout. A click on a setting writes nothing at
 * once; it marks the control, and AggiornaVisualizzazione or AggiornaVisualizzazioni posts the
 * marked change once ModMain::RichiestaPendente is 0, at most one per pass. What the page shows is
 * redrawn from TabellaBlocchi and ModMain::MatSoglie. CaricamentoPagina is nonzero while code
 * fills the lists, and the click handlers of lists and boxes then ignore what they receive.
 */
#include "obd/FrmObd.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <climits>
#include <functional>

#include "controls/PulsanteGrafico.h"
#include "controls/ModZebPagina.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModEvoObd.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "obd/FrmCalcoloVacuum.h"
#include "obd/FrmMappetta.h"
#include "obd/LayoutPagina.h"
#include "obd/ObdConversioni.h"
#include "obd/ObdMappa.h"
#include "platform/Charset.h"

namespace {

namespace OC = ObdConversioni;

// The rectangles given to the page's own children are in this 1000 by 425 space; Form_Resize
// passes the same size to LayoutPagina::Disponi, so a control placed outside it falls outside the
// page at any window size.
const QSize ProgettoObd(1000, 425);
// Besides being shown, this text is compared against: PosizionaMediaObd hides the marker when
// LblMediaObd holds it, so labels without a value must use this constant and not a similar string.
const QString NessunValoreObd = QStringLiteral(" - - ");
// Remembered value that no block value or option byte can equal.
constexpr int32_t SentinellaObd = INT32_MIN;
// What an option byte shows while this connection has not read the threshold
// table: memory holds no value of the ECU there.
constexpr int32_t SoglieNonLette = INT32_MIN + 1;

// Byte k of the threshold table, or SoglieNonLette.
int32_t ByteSoglie(size_t k) {
    // The result is int32_t so that SoglieNonLette stays distinct from the byte values 0 to 255; a
    // zero that was read is therefore not taken for an unread table.
    const auto b = ModMain::SogliaLetta(k);
    return b ? *b : SoglieNonLette;
}

// Value k of a block as int32_t. A block or position that does not exist reads as 0, so callers
// need no bounds check, but they cannot tell a missing value from a real 0: the option bits of
// block 2, for instance, then all count as off.
int32_t ValoreObd(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return 0;
    const auto& v = TabellaBlocchi[blocco].Valori;
    return k < v.size() ? v[k] : 0;
}

// Base of the page's text labels. The parent owns the label through Qt, and Colloca receives the
// design rectangle and font size. ValoreEtichettaObd builds on it and replaces the style sheet, so
// the colours set here do not survive there.
QLabel* EtichettaObd(QWidget* padre, const char* nome, const QRect& posto, double punti = 8, bool grassetto = false) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setStyleSheet(QStringLiteral("color: #D8D8D8; background: transparent;"));
    l->setWordWrap(true);
    LayoutPagina::Colloca(l, posto, punti, grassetto);
    return l;
}

// A value box: white text on dark blue, centred.
QLabel* ValoreEtichettaObd(QWidget* padre, const char* nome, const QRect& posto, double punti = 9) {
    // Starts as a bold plain label; the calls below replace its style, centre it and give it the
    // no-value text, so the box reads as empty until the first refresh.
    auto* l = EtichettaObd(padre, nome, posto, punti, true);
    l->setStyleSheet(QStringLiteral("color: white; background-color: #000040; border: 1px solid #404080;"));
    l->setAlignment(Qt::AlignCenter);
    l->setText(NessunValoreObd);
    return l;
}

// The list starts empty: CaricaLingua, RiempiCmbSwtch or Form_Load fills it later, and until then
// its current index is -1.
QComboBox* ComboObd(QWidget* padre, const char* nome, const QRect& posto) {
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    LayoutPagina::Colloca(c, posto, 8);
    return c;
}

QCheckBox* CasellaObd(QWidget* padre, const char* nome, const QRect& posto) {
    return LayoutPagina::Casella(padre, nome, posto, 0xFFD8D8D8, 0xFFD8D8D8);
}

// Buttons are made without keyboard focus, so a click on one does not take the focus away from the
// control that has it.
PulsanteGrafico* PulsanteObd(QWidget* padre, const char* nome, const QRect& posto, double punti = 9) {
    auto* b = ModZebPagina::NuovoPulsante(padre, QString::fromLatin1(nome),
                                          {.forma = 0, .senzaGradiente = true, .senzaFocus = true});
    LayoutPagina::Colloca(b, posto, punti, true);
    return b;
}

// The style is bound to the object name because a Qt style sheet without a selector would also
// apply to the children placed inside the panel.
QFrame* PannelloObd(QWidget* padre, const char* nome, const QRect& posto) {
    auto* f = new QFrame(padre);
    f->setObjectName(QString::fromLatin1(nome));
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: transparent; }").arg(QString::fromLatin1(nome)));
    LayoutPagina::Colloca(f, posto);
    return f;
}

// An outline is a sibling created after the panel it surrounds, so it lies above it. Being
// transparent for the mouse lets the clicks reach the controls underneath; without that attribute
// the frame would swallow them.
QFrame* ContornoObd(QWidget* padre, const QString& nome, const QRect& posto, const char* colore) {
    auto* f = new QFrame(padre);
    f->setObjectName(nome);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; background: transparent; }")
                         .arg(nome, QString::fromLatin1(colore)));
    LayoutPagina::Colloca(f, posto);
    return f;
}

// The picture of the OBD link: a car with its diagnostic socket and a cable.
QPixmap DisegnaImmagineObd() {
    // Drawn once on a 400 by 200 canvas and kept as the master picture; RidisegnaImmagineObd
    // scales it to the size of PIC_OBD.
    QPixmap px(400, 200);
    px.fill(Qt::black);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 160, 255), 4));
    QPainterPath auto_;
    auto_.moveTo(40, 140);
    auto_.lineTo(60, 100);
    auto_.lineTo(130, 95);
    auto_.lineTo(170, 60);
    auto_.lineTo(260, 60);
    auto_.lineTo(300, 95);
    auto_.lineTo(360, 105);
    auto_.lineTo(365, 140);
    auto_.closeSubpath();
    p.drawPath(auto_);
    // The wheels are filled with the background colour and drawn after the body, so they cover the
    // body's lower line where they overlap it.
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(110, 145), 22, 22);
    p.drawEllipse(QPointF(300, 145), 22, 22);
    p.setPen(QPen(QColor(255, 200, 0), 3));
    p.setBrush(QColor(255, 200, 0));
    p.drawRect(QRectF(190, 100, 30, 16));
    p.setBrush(Qt::NoBrush);
    p.drawPath([] {
        QPainterPath c;
        c.moveTo(205, 116);
        c.cubicTo(205, 180, 330, 185, 380, 185);
        return c;
    }());
    p.setPen(QColor(255, 200, 0));
    p.setFont(QFont(QStringLiteral("Tahoma"), 18, QFont::Bold));
    p.drawText(QRectF(170, 20, 100, 30), Qt::AlignCenter, QStringLiteral("OBD"));
    return px;
}

// Number written in a list item. The locale separator is turned into a point before Val reads it:
// with a comma as separator, "2,5" becomes "2.5" and gives 2.5. When the separator is empty or
// already a point the text goes through unchanged.
double ValoreVoce(const QString& testo) {
    // Items are written with the locale's decimal separator.
    QString t = testo;
    const QString sep = QString::fromStdString(ModGlobFunct::SeparatoreDecimale);
    if (!sep.isEmpty() && sep != QStringLiteral(".")) t.replace(sep, QStringLiteral("."));
    return Conv::Val(t.toStdString());
}

} // namespace

// Only builds controls and connections. Captions, list items and the first layout come from
// Form_Load, and resize events that arrive before it are ignored because caricata_ is still false.
FrmObd::FrmObd(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmObd"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    resize(ProgettoObd);

    SHP_Contorno = ContornoObd(this, QStringLiteral("SHP_Contorno"), QRect(1, 1, 998, 423), "#000040");
    // The outline numbers are sparse, so the vector is sized once for the highest index, 10; slots
    // that get no outline stay null and must be checked before use.
    SHP.assign(11, nullptr);

    // Link control, always shown.
    FRM_LINK = PannelloObd(this, "FRM_LINK", QRect(8, 8, 324, 409));
    SHP[1] = ContornoObd(this, QStringLiteral("SHP1"), QRect(6, 6, 328, 413), "#404080");
    LblAbilObd = EtichettaObd(FRM_LINK, "LblAbilObd", QRect(8, 4, 308, 18));
    CmbAbilObd = ComboObd(FRM_LINK, "CmbAbilObd", QRect(8, 22, 308, 26));
    LblGestObd = EtichettaObd(FRM_LINK, "LblGestObd", QRect(8, 52, 308, 18));
    CmbGestObd = ComboObd(FRM_LINK, "CmbGestObd", QRect(8, 70, 308, 26));
    LblTipoObd = EtichettaObd(FRM_LINK, "LblTipoObd", QRect(8, 100, 308, 18));
    CmbTipoObd = ComboObd(FRM_LINK, "CmbTipoObd", QRect(8, 118, 308, 26));
    ChkBankB2 = CasellaObd(FRM_LINK, "ChkBankB2", QRect(8, 150, 308, 22));
    CmdRunObd = PulsanteObd(FRM_LINK, "CmdRunObd", QRect(8, 178, 150, 34));
    // Start and stop share one rectangle. AggiornaParametriObd keeps at most one of them visible,
    // from the option bits of block 2.
    CmdStopObd = PulsanteObd(FRM_LINK, "CmdStopObd", QRect(8, 178, 150, 34));
    CMDAdvanced = PulsanteObd(FRM_LINK, "CMDAdvanced", QRect(166, 178, 150, 34));
    LblNumEcuObdDIDA = EtichettaObd(FRM_LINK, "LblNumEcuObdDIDA", QRect(8, 218, 308, 18));
    LblNumEcuObd = ValoreEtichettaObd(FRM_LINK, "LblNumEcuObd", QRect(8, 236, 308, 58), 8);
    LblNumEcuObd->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblNumEcuObd->setText({});
    CmdMappetta = PulsanteObd(FRM_LINK, "CmdMappetta", QRect(8, 302, 308, 32));
    LAB_ADVPAR = new QLineEdit(FRM_LINK);
    LAB_ADVPAR->setObjectName(QStringLiteral("LAB_ADVPAR"));
    LAB_ADVPAR->setReadOnly(true);
    LAB_ADVPAR->setFrame(false);
    LAB_ADVPAR->setAlignment(Qt::AlignCenter);
    LAB_ADVPAR->setStyleSheet(QStringLiteral("color: #FFD000; background: black; border: none;"));
    LayoutPagina::Colloca(LAB_ADVPAR, QRect(8, 342, 308, 24), 9, true);
    // The filter lets eventFilter see the focus arriving at this read-only box, which
    // AggiornaSelezioniObd uses as a resting place for the keyboard focus.
    LAB_ADVPAR->installEventFilter(this);

    // Live data: fuel-system status and trims.
    FRM1 = PannelloObd(this, "FRM1", QRect(340, 8, 400, 409));
    SHP[0] = ContornoObd(this, QStringLiteral("SHP0"), QRect(338, 6, 404, 413), "#404080");
    lblStatusB = EtichettaObd(FRM1, "lblStatusB", QRect(8, 4, 384, 20), 9, true);
    LblStatusB1 = EtichettaObd(FRM1, "LblStatusB1", QRect(140, 28, 120, 34));
    LblStatusB2 = EtichettaObd(FRM1, "LblStatusB2", QRect(268, 28, 120, 34));
    LblStatusB1->setAlignment(Qt::AlignCenter);
    LblStatusB2->setAlignment(Qt::AlignCenter);
    LblPidVal03_B1 = ValoreEtichettaObd(FRM1, "LblPidVal03_B1", QRect(140, 64, 120, 44), 8);
    LblPidVal03_B2 = ValoreEtichettaObd(FRM1, "LblPidVal03_B2", QRect(268, 64, 120, 44), 8);
    LblPidVal03_B1->setWordWrap(true);
    LblPidVal03_B2->setWordWrap(true);
    LblShortTerm = EtichettaObd(FRM1, "LblShortTerm", QRect(8, 116, 128, 26));
    LblLongTerm = EtichettaObd(FRM1, "LblLongTerm", QRect(8, 148, 128, 26));
    LblPidVal06 = ValoreEtichettaObd(FRM1, "LblPidVal06", QRect(140, 116, 120, 26));
    LblPidVal07 = ValoreEtichettaObd(FRM1, "LblPidVal07", QRect(140, 148, 120, 26));
    LblPidVal08 = ValoreEtichettaObd(FRM1, "LblPidVal08", QRect(268, 116, 120, 26));
    LblPidVal09 = ValoreEtichettaObd(FRM1, "LblPidVal09", QRect(268, 148, 120, 26));
    // This outline lies inside FRM1, so it appears and disappears with the panel;
    // AggiornaSelezioniObd also hides it together with the second bank's labels.
    SHP[8] = ContornoObd(FRM1, QStringLiteral("SHP8"), QRect(264, 24, 128, 154), "#606060");
    LBLPIC_OBD = EtichettaObd(FRM1, "LBLPIC_OBD", QRect(8, 184, 112, 18), 8, true);
    PIC_OBD = new QLabel(FRM1);
    PIC_OBD->setObjectName(QStringLiteral("PIC_OBD"));
    LayoutPagina::Colloca(PIC_OBD, QRect(8, 204, 112, 70));
    // Hidden holder of the full-size picture. Scaling starts from this copy each time, so repeated
    // resizing does not add up losses in the visible image.
    PIC_OBD_REP = new QLabel(this);
    PIC_OBD_REP->setObjectName(QStringLiteral("PIC_OBD_REP"));
    PIC_OBD_REP->setPixmap(DisegnaImmagineObd());
    PIC_OBD_REP->hide();
    CreaGruppoCodici();

    // Live data: the correction indicator.
    FRM2 = PannelloObd(this, "FRM2", QRect(748, 8, 244, 409));
    SHP[5] = ContornoObd(this, QStringLiteral("SHP5"), QRect(746, 6, 248, 413), "#404080");
    lblTitoloMEdia = EtichettaObd(FRM2, "lblTitoloMEdia", QRect(8, 4, 228, 20), 9, true);
    lblTitoloMEdia->setAlignment(Qt::AlignCenter);
    ShpBack.assign(2, nullptr);
    // Creation order is the stacking order: first the full track, then the band, then the marker,
    // which must stay on top to be seen over both.
    ShpBack[0] = new QFrame(FRM2);
    ShpBack[0]->setObjectName(QStringLiteral("ShpBack0"));
    ShpBack[0]->setStyleSheet(QStringLiteral("background-color: #600000; border: 1px solid #A0A0A0;"));
    LayoutPagina::Colloca(ShpBack[0], QRect(92, 34, 44, 320));
    ShpBack[1] = new QFrame(FRM2);
    ShpBack[1]->setObjectName(QStringLiteral("ShpBack1"));
    ShpBack[1]->setStyleSheet(QStringLiteral("background-color: #006000; border: none;"));
    LayoutPagina::Colloca(ShpBack[1], QRect(93, 154, 42, 80));
    ShpPuntoMediaObd = new QFrame(FRM2);
    ShpPuntoMediaObd->setObjectName(QStringLiteral("ShpPuntoMediaObd"));
    ShpPuntoMediaObd->setStyleSheet(QStringLiteral("background-color: #FFD000; border: 1px solid black;"));
    LayoutPagina::Colloca(ShpPuntoMediaObd, QRect(84, 190, 60, 8));
    // Indexes 4, 2 and 0 are the top, middle and bottom labels of the scale;
    // DisegnaBarraCorrezioneObd writes target plus span, target, and target minus span into them.
    LblObdValMedio.assign(5, nullptr);
    LblObdValMedio[4] = EtichettaObd(FRM2, "LblObdValMedio4", QRect(144, 28, 80, 20));
    LblObdValMedio[2] = EtichettaObd(FRM2, "LblObdValMedio2", QRect(144, 184, 80, 20));
    LblObdValMedio[0] = EtichettaObd(FRM2, "LblObdValMedio0", QRect(144, 340, 80, 20));
    LblMediaObd = ValoreEtichettaObd(FRM2, "LblMediaObd", QRect(60, 364, 124, 34), 12);

    // Advanced settings, two panels shown instead of the live ones.
    FRM_OBDADV_1 = PannelloObd(this, "FRM_OBDADV_1", QRect(340, 8, 322, 409));
    SHP[2] = ContornoObd(this, QStringLiteral("SHP2"), QRect(338, 6, 326, 413), "#404080");
    // Adds one label and list pair in row k, 52 units apart. Row 4 starts at 4 + 52 * 4 = 212, so
    // its list lies at 230, the same y the help button of that row is given. Rows with a help
    // button pass a width of 246, which ends the list at x 254 and leaves room for the button at
    // 260.
    auto rigaAdv = [](QWidget* f, QLabel*& l, const char* nl, QComboBox*& c, const char* nc, int k, int larghezza = 306) {
        const int y = 4 + 52 * k;
        l = EtichettaObd(f, nl, QRect(8, y, 306, 18));
        c = ComboObd(f, nc, QRect(8, y + 18, larghezza, 26));
    };
    rigaAdv(FRM_OBDADV_1, LblPeriodAcq, "LblPeriodAcq", CmbPeriodAcq, "CmbPeriodAcq", 0);
    rigaAdv(FRM_OBDADV_1, LblMaxValCorr, "LblMaxValCorr", CmbMaxValCorr, "CmbMaxValCorr", 1);
    rigaAdv(FRM_OBDADV_1, LblMinDiff, "LblMinDiff", CmbMiDiff, "CmbMiDiff", 2, 246);
    rigaAdv(FRM_OBDADV_1, LblTarget, "LblTarget", CmbTarget, "CmbTarget", 3, 246);
    rigaAdv(FRM_OBDADV_1, LblSogliaVac, "LblSogliaVac", CmbSogliaVac, "CmbSogliaVac", 4, 246);
    rigaAdv(FRM_OBDADV_1, LblSOH_RPM_ADAT, "LblSOH_RPM_ADAT", CmbSOH_RPM_ADAT, "CmbSOH_RPM_ADAT", 5, 246);
    CmdInfoSogliaVac = PulsanteObd(FRM_OBDADV_1, "CmdInfoSogliaVac", QRect(260, 4 + 52 * 4 + 18, 54, 26));
    CmdInfoSogliaRpm = PulsanteObd(FRM_OBDADV_1, "CmdInfoSogliaRpm", QRect(260, 4 + 52 * 5 + 18, 54, 26));
    CmdInfoSogliaVac->Caption(QStringLiteral("?"));
    CmdInfoSogliaRpm->Caption(QStringLiteral("?"));
    CmdInfoMinDiff = PulsanteObd(FRM_OBDADV_1, "CmdInfoMinDiff", QRect(260, 4 + 52 * 2 + 18, 54, 26));
    CmdInfoTarget = PulsanteObd(FRM_OBDADV_1, "CmdInfoTarget", QRect(260, 4 + 52 * 3 + 18, 54, 26));
    CmdInfoMinDiff->Caption(QStringLiteral("?"));
    CmdInfoTarget->Caption(QStringLiteral("?"));
    ChkAdatStat = CasellaObd(FRM_OBDADV_1, "ChkAdatStat", QRect(8, 4 + 52 * 6 + 12, 306, 24));
    // These two thresholds start hidden; AggiornaImpostazioni reveals them once a threshold table
    // that has been read holds a nonzero value for either of them.
    for (QWidget* w : std::initializer_list<QWidget*>{LblSogliaVac, CmbSogliaVac, LblSOH_RPM_ADAT, CmbSOH_RPM_ADAT,
                                                      CmdInfoSogliaVac, CmdInfoSogliaRpm})
        w->hide();

    FRM_OBDADV_2 = PannelloObd(this, "FRM_OBDADV_2", QRect(670, 8, 322, 409));
    SHP[10] = ContornoObd(this, QStringLiteral("SHP10"), QRect(668, 6, 326, 413), "#404080");
    rigaAdv(FRM_OBDADV_2, LblClosedLoopDelay, "LblClosedLoopDelay", CmbClosedLoopDelay, "CmbClosedLoopDelay", 0);
    rigaAdv(FRM_OBDADV_2, LblOreAdat, "LblOreAdat", CmbOreAdat, "CmbOreAdat", 1);
    rigaAdv(FRM_OBDADV_2, LblTempAdat, "LblTempAdat", CmbTempAdat, "CmbTempAdat", 2);
    rigaAdv(FRM_OBDADV_2, lblPIDPressRail, "lblPIDPressRail", cmbPIDPressRail, "cmbPIDPressRail", 3);
    rigaAdv(FRM_OBDADV_2, LAB_div_mappaOBD, "LAB_div_mappaOBD", CMB_div_mappaOBD, "CMB_div_mappaOBD", 4);
    // The advanced panels must start hidden while the live ones are shown: CMDAdvanced_Click
    // inverts each widget on its own, so the two groups alternate only if they begin in opposite
    // states.
    for (QWidget* w : std::initializer_list<QWidget*>{FRM_OBDADV_1, FRM_OBDADV_2, SHP[2], SHP[10]}) w->hide();
    CMDAdvanced->Caption(QStringLiteral(">>>"));

    connect(CmdRunObd, &PulsanteGrafico::Click, this, &FrmObd::CmdRunObd_Click);
    connect(CmdStopObd, &PulsanteGrafico::Click, this, &FrmObd::CmdStopObd_Click);
    connect(CMDAdvanced, &PulsanteGrafico::Click, this, &FrmObd::CMDAdvanced_Click);
    connect(CmdMappetta, &PulsanteGrafico::Click, this, &FrmObd::CmdMappetta_Click);
    // QComboBox::activated comes only from a user's choice, not from setCurrentIndex, so redrawing
    // a list from the ECU's values does not mark it as changed.
    connect(CmbAbilObd, &QComboBox::activated, this, &FrmObd::CmbAbilObd_Click);
    connect(CmbGestObd, &QComboBox::activated, this, &FrmObd::CmbGestObd_Click);
    connect(CmbTipoObd, &QComboBox::activated, this, &FrmObd::CmbTipoObd_Click);
    connect(ChkBankB2, &QCheckBox::clicked, this, &FrmObd::ChkBankB2_Click);
    // The settings share one handler. Each lambda captures its own combo pointer by value, since
    // the loop variable is gone when the signal fires.
    for (QComboBox* c : {CmbPeriodAcq, CmbSogliaVac, CmbTarget, CmbMaxValCorr, CMB_div_mappaOBD, CmbMiDiff,
                         CmbClosedLoopDelay, cmbPIDPressRail, CmbOreAdat, CmbSOH_RPM_ADAT, CmbTempAdat})
        connect(c, &QComboBox::activated, this, [this, c] { Impostazione_Click(c); });
    connect(ChkAdatStat, &QCheckBox::clicked, this, [this] { Impostazione_Click(ChkAdatStat); });
    connect(CmdInfoSogliaRpm, &PulsanteGrafico::Click, this, &FrmObd::CmdInfoSogliaRpm_Click);
    connect(CmdInfoSogliaVac, &PulsanteGrafico::Click, this, &FrmObd::CmdInfoSogliaVac_Click);
    connect(CmdInfoMinDiff, &PulsanteGrafico::Click, this, &FrmObd::CmdInfoMinDiff_Click);
    connect(CmdInfoTarget, &PulsanteGrafico::Click, this, &FrmObd::CmdInfoTarget_Click);
    // After a refused change or an offline edit, and under the box of a
    // change the ECU took otherwise, the page shows memory's values again,
    // block 19's options included.
    MDIFrm::RegistraRicarica(this, [this] {
        AggiornaSelezioniObd();
        AggiornaVisualizzazioneNew();
        AggiornaVisualizzazione();
    });
}

// ---- Frame ----

void FrmObd::Form_Load() {
    // A global hook that points at the map code only while this page is loaded; Form_Unload sets
    // it back to null.
    ModMain::AggiornaPassoCarico = ObdMappa::AggiornaPassoCarico;
    ModMain::CaricaListeLivelli(this, liste_);
    AggiornaLivelliVisualizzazione();
    RicaricaPagina = 0;
    // Must come before RiempiCmbSwtch: it sets primaOreAdat_, which becomes the first item of
    // CmbOreAdat.
    CaricaLingua();
    // Forgets the values drawn last, so the next AggiornaImpostazioni redraws its settings even if
    // the blocks have not changed since the page was last loaded.
    AzzeraRiferimenti();
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    // Drops changes still marked from an earlier load, so reopening the page cannot post an old
    // choice.
    for (QWidget* c : ControlliConSegno()) Segna(c, false);
    TXT_Errore->clear();
    LST_Selettivo->clear();
    // The protocol list: name and code pairs of the line after "[init obd]".
    ModEvoObd::ListaProtocolliObd.clear();
    const auto& righe = ModMain::RigheConfigScale;
    // Only the first "[init obd]" counts. Without that section, or with nothing after it, the
    // protocol list stays empty and CmbTipoObd has no items.
    for (size_t i = 0; i < righe.size(); ++i)
        if (righe[i] == "[init obd]") {
            if (const auto riga = OC::RigaDopo(righe, i)) ModEvoObd::ListaProtocolliObd = OC::ProtocolliDaRiga(*riga);
            break;
        }
    // Items are added in the order of ListaProtocolliObd, and CmbTipoObd_Click uses the item index
    // to look up the code there, so list and combo must be rebuilt together.
    CmbTipoObd->clear();
    const int16_t m = ModMain::CercaSezione("[Frm_MapObd]");
    for (const auto& v : ModEvoObd::ListaProtocolliObd)
        CmbTipoObd->addItem(v.Codice == 11 ? ModMain::VoceLingua(m + 8) : ModMain::TestoLingua(v.Nome));
    CaricamentoPagina = 0;
    // Setting the due time to the current time makes the next information read due straight away
    // instead of after a full interval.
    ProssimaLetturaInfo = ModGlobFunct::LeggiMicrosecondi();
    // Set before the explicit Form_Resize call, which would otherwise return at its first line and
    // leave the page without its first layout.
    caricata_ = true;
    Form_Resize();
}

void FrmObd::Form_Unload() {
    caricata_ = false;
    ModMain::AggiornaPassoCarico = nullptr;
}

void FrmObd::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// The band and the marker are computed last because both read the geometry of the track,
// ShpBack[0], which the layout has just changed. layoutInCorso_ is true only during the layout and
// the redraw of the picture.
void FrmObd::Form_Resize() {
    if (!caricata_) return;
    layoutInCorso_ = true;
    LayoutPagina::Disponi(this, ProgettoObd);
    RidisegnaImmagineObd();
    layoutInCorso_ = false;
    DisegnaBarraCorrezioneObd();
    PosizionaMediaObd();
}

void FrmObd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FrmObd::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Activate();
}

// Zero means due now: the first pass of AggiornaVisualizzazioni that gets to the periodic read
// after the page is shown posts it without waiting the three seconds.
void FrmObd::Form_Activate() { ProssimaLetturaTabelle = 0; }

void FrmObd::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

bool FrmObd::eventFilter(QObject* oggetto, QEvent* evento) {
    // The title box never shows a text cursor.
    if (oggetto == LAB_ADVPAR && evento->type() == QEvent::FocusIn) LAB_ADVPAR->setCursorPosition(0);
    return QWidget::eventFilter(oggetto, evento);
}

void FrmObd::RidisegnaImmagineObd() {
    // A label without area, as can happen in a very small window, has nothing to draw, so the last
    // picture is kept.
    if (PIC_OBD->width() <= 0 || PIC_OBD->height() <= 0) return;
    PIC_OBD->setPixmap(PIC_OBD_REP->pixmap().scaled(PIC_OBD->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Swaps the live and advanced views. It tests isHidden, which reports the widget's own hidden
// state, and not isVisible, which would be false for all of them while the page itself is not on
// screen. The caption is chosen after the swap, from the new state.
void FrmObd::CMDAdvanced_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{FRM_OBDADV_1, FRM_OBDADV_2, SHP[10], SHP[2], FRM1, FRM2, SHP[0], SHP[5]})
        w->setVisible(w->isHidden());
    CMDAdvanced->Caption(FRM_OBDADV_1->isHidden() ? QStringLiteral(">>>") : QStringLiteral("<<<"));
}

// The map window is a single instance, so a second click brings the existing one to the front and
// does not open another.
void FrmObd::CmdMappetta_Click() {
    FrmMappetta* f = FrmMappetta::Istanza();
    f->show();
    f->raise();
    f->activateWindow();
}

// ---- Texts and lists ----

void FrmObd::CaricaLingua() {
    lblPIDPressRail->setText(ModMain::VoceLingua(ModMain::CercaSezione("[Start_InjDir]") + 3));

    const int16_t m = ModMain::CercaSezione("[Frm_MapObd]");
    // Kept one above the section's position; AggiornaParametriObd subtracts 1 again before adding
    // a text number. posTuning_ follows the same rule, so both ends must change together.
    posMapObd_ = static_cast<int16_t>(m + 1);
    auto t = [m](int n) { return ModMain::VoceLingua(static_cast<int16_t>(m + n)); };
    LblShortTerm->setText(t(17));
    LblLongTerm->setText(t(18));
    CmdRunObd->Caption(t(21));
    LblAbilObd->setText(t(24));
    LblTipoObd->setText(t(25));
    CmdStopObd->Caption(t(26));
    ChkBankB2->setText(t(29));
    LblStatusB1->setText(t(30));
    LblStatusB2->setText(t(31));
    CmbAbilObd->clear();
    // The order of the items carries meaning: the current index is handed to
    // OC::ApplicaAbilitazioneObd when writing and comes back from OC::IndiceAbilObd when
    // redrawing. Text 35 is not among the items.
    for (int n : {32, 33, 34, 36}) CmbAbilObd->addItem(t(n));
    LblGestObd->setText(t(37));
    CmbGestObd->clear();
    for (int n : {38, 39, 40}) CmbGestObd->addItem(t(n));
    lblTitoloMEdia->setText(t(41));
    LAB_ADVPAR->setText(t(42));
    LBLPIC_OBD->setText(t(43));
    LblNumEcuObdDIDA->setText(t(44));
    lblStatusB->setText(t(46));

    const int16_t u = ModMain::CercaSezione("[Frm_Tuning]");
    posTuning_ = static_cast<int16_t>(u + 1);
    auto s = [u](int n) { return ModMain::VoceLingua(static_cast<int16_t>(u + n)); };
    LblPeriodAcq->setText(s(4));
    LblMaxValCorr->setText(s(5));
    LblMinDiff->setText(s(6));
    LblTarget->setText(s(7));
    LblSogliaVac->setText(s(8));
    ChkAdatStat->setText(s(9));
    LblClosedLoopDelay->setText(s(19));
    LblOreAdat->setText(s(20));
    LblTempAdat->setText(s(26));
    LblSOH_RPM_ADAT->setText(s(28));
    CmdMappetta->Caption(s(31));
    LAB_div_mappaOBD->setText(s(32));
    // During the first load this runs before the protocol list is filled, hence the check on the
    // count; a later call replaces the text of the item already there.
    if (CmbTipoObd->count() > 0) CmbTipoObd->setItemText(0, t(8));
    CaricaLinguaCodici(m, u);
    primaOreAdat_ = ModMain::TestoVoce(static_cast<int16_t>(u + 21));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// Fills the setting lists from the configuration lines, where a section's marker is followed by
// the line with its items. CaricaLingua must have run first, because the first item of CmbOreAdat
// comes from primaOreAdat_.
void FrmObd::RiempiCmbSwtch(const std::vector<std::string>& righe) {
    const int16_t cs = ModMain::CharsetCorrente();
    struct Lista {
        const char* sezione;
        QComboBox* combo;
        bool numerica;
    } const liste[] = {
        {"[CmbPeriodAcq]", CmbPeriodAcq, true},     {"[CmbMaxValCorr]", CmbMaxValCorr, true},
        {"[CmbMiDiff]", CmbMiDiff, true},           {"[CmbSogliaVac]", CmbSogliaVac, true},
        {"[CmbTarget]", CmbTarget, true},           {"[CmbClosedLoopDelay]", CmbClosedLoopDelay, true},
        {"[CmbTempAdat]", CmbTempAdat, true},       {"[CmbSOH_RPM_ADAT]", CmbSOH_RPM_ADAT, true},
    };
    CaricamentoPagina = -1;
    for (size_t i = 0; i < righe.size(); ++i) {
        for (const auto& l : liste)
            if (righe[i] == l.sezione)
                // A marker on the last line has no list: the combo stays as it was.
                if (const auto riga = OC::RigaDopo(righe, i)) ModGlobFunct::RiempiComboDaLista(*riga, l.combo, 1, cs);
        if (righe[i] == "[CmbOreAdat]")
            if (const auto riga = OC::RigaDopo(righe, i))
                ModGlobFunct::RiempiComboDaLista(primaOreAdat_ + "|" + *riga, CmbOreAdat, 1, cs);
        if (righe[i] == "[MOLTIPLICATORE]") {
            // This section has two lines after its marker: the numbers to write, then the texts to
            // show. Item i of the combo stands for ValoriDivisoreMappa[i], so both are replaced
            // together, and only when both lines exist.
            const auto numeri = OC::RigaDopo(righe, i, 1);
            const auto testi = OC::RigaDopo(righe, i, 2);
            if (numeri && testi) {
                ValoriDivisoreMappa.clear();
                ModGlobFunct::DividiLista(*numeri, ValoriDivisoreMappa);
                ModGlobFunct::RiempiComboDaLista(*testi, CMB_div_mappaOBD, 0, cs);
            }
        }
    }
    // The item order is part of the write path: the index goes through OC::PidRailDaIndice when
    // posting and comes from OC::IndicePidRail when redrawing.
    ModGlobFunct::RiempiComboDaLista(ModMain::TestoVoce(19) + "|ADDR. &H0A|ADDR. &H22|ADDR. &H23|ADDR. &H59",
                                     cmbPIDPressRail, 0, cs);
    CaricamentoPagina = 0;
}

// ---- Link control ----

std::vector<QWidget*> FrmObd::ControlliConSegno() const {
    // Form_Load clears the marks of exactly these controls, so a new control that goes through
    // Segna belongs here too; otherwise its pending change would outlive a reload of the page.
    return {CmbAbilObd, CmbClosedLoopDelay, CmbGestObd, CmbMaxValCorr, CmbMiDiff, CmbOreAdat, cmbPIDPressRail,
            CmbPeriodAcq, CmbSogliaVac, CmbSOH_RPM_ADAT, CmbTarget, CmbTempAdat, CmbTipoObd, CMB_div_mappaOBD,
            CmdRunObd, CmdStopObd, ChkBankB2, ChkAdatStat, chkbloccaOBD, CHK_SpegniSpiaPermanente,
            CHK_AbilitaCancellazioneSelettiva, CHK_SpegniSpiaKeyOff, CHK_SpegniSpiaKeyOn, CHK_AggiungiErrore,
            CHK_TogliErrore, CHK_SpegniSpiaOneShot};
}


// A mark a connect to another ECU dropped is no change any more.
bool FrmObd::Pendente(const QWidget* c) const {
    // Two conditions must hold: the tag says the user changed the control, and the mark says the
    // change still belongs to the data it was made on. The tag alone would let a choice made for
    // one ECU be written to the next.
    if (ModMain::LeggiTag(c) != QStringLiteral("1")) return false;
    const auto m = marche_.find(c);
    return m != marche_.end() && m->second.Segnata();
}
// Sets or clears tag and mark together. A control that was never marked has no entry in marche_,
// and clearing it does not create one.
void FrmObd::Segna(QWidget* c, bool pendente) {
    ModMain::ImpostaTag(c, pendente ? QStringLiteral("1") : QStringLiteral("0"));
    if (pendente)
        marche_[c].Segna();
    else if (const auto m = marche_.find(c); m != marche_.end())
        m->second.Togli();
}
// Posts the change of c if it is pending and tells whether it was. The tag is cleared before
// posting, so one click gives one attempt, and the result is true even when the posted function
// decides to write nothing. Callers use the result to stop after the first pending control.
bool FrmObd::Invia(QWidget* c, const std::function<void()>& posta) {
    if (!Pendente(c)) return false;
    ModMain::ImpostaTag(c, QStringLiteral("0"));
    marche_.find(c)->second.Posta(posta);
    return true;
}

void FrmObd::PubblicaRichiesta(int32_t codice, bool attesa) { ModMain::RichiediOperazione(codice, attesa); }

// The click only marks the button; the start request goes out from AggiornaVisualizzazione when
// the request slot is free.
void FrmObd::CmdRunObd_Click() { Segna(CmdRunObd, true); }
void FrmObd::CmdStopObd_Click() { Segna(CmdStopObd, true); }

void FrmObd::CmbAbilObd_Click() {
    if (CaricamentoPagina != 0) return;
    Segna(CmbAbilObd, true);
}

void FrmObd::CmbGestObd_Click() {
    if (CaricamentoPagina != 0) return;
    // The value is taken at the click, because AggiornaSelezioniObd may set this list back to the
    // ECU's value before the slot is free. Indexes 1 and 2 give 1 and 2; anything else, no
    // selection included, gives 0.
    const int32_t i = CmbGestObd->currentIndex();
    sceltaGestObd_ = {{i == 1 ? 1 : i == 2 ? 2 : 0, 0, 0}};
    Segna(CmbGestObd, true);
}

void FrmObd::CmbTipoObd_Click() {
    if (CaricamentoPagina != 0) return;
    // A choice without a matching protocol entry is dropped before it is marked, so the write that
    // follows has a valid code.
    const int32_t i = CmbTipoObd->currentIndex();
    if (i < 0 || i >= static_cast<int32_t>(ModEvoObd::ListaProtocolliObd.size())) return;
    sceltaTipoObd_ = {{ModEvoObd::ListaProtocolliObd[static_cast<size_t>(i)].Codice, 1, 0}};
    Segna(CmbTipoObd, true);
}

void FrmObd::ChkBankB2_Click() {
    if (CaricamentoPagina != 0) return;
    // The write is prepared at the click from the box and the value block 12 holds at position 84
    // at that moment; a redraw of the box before posting does not alter it.
    sceltaBankB2_ = OC::ScritturaBanco2(ChkBankB2->isChecked(), ValoreObd(12, 84));
    Segna(ChkBankB2, true);
}

// Builds the changes to blocks 3, 2 and 14 from the mode list and posts them as one request. The
// argument says whether the mode in the list is a choice of the user; the stop button passes true
// only if such a choice is still pending. All three change lists are replaced, so nothing may be
// waiting in them: the callers run only while the slot is free.
void FrmObd::ApplicaAbilitazioneObd(bool sceltaAbilitazione) {
    std::optional<int32_t> ore;
    // Item 0 of the hours list is a text without a number, so with item 0 or no selection ore
    // stays empty and does not become 0 hours.
    if (CmbOreAdat->currentIndex() > 0) ore = static_cast<int32_t>(ValoreVoce(CmbOreAdat->currentText()));
    const auto s = OC::ApplicaAbilitazioneObd(sceltaAbilitazione, CmbAbilObd->currentIndex(), ValoreObd(3, 50),
                                              ValoreObd(3, 48), ore);
    ModBlck::ModificheBlocco3 = s.Blocco3;
    ModBlck::ModificheBlocco2 = s.Blocco2;
    ModBlck::ModificheBlocco14 = s.Blocco14;
    PubblicaRichiesta(REQ_WRITE_OBD_SETTINGS, true);
}

void FrmObd::AggiornaVisualizzazione() {
    if (ModMain::RichiestaPendente == 0) {
        // The chain stops at the first control that was pending, so its order is the priority:
        // start, stop, mode, management, second bank, protocol. One post per pass matters because
        // the last two share ModificheBlocco12: posting both together would overwrite the first
        // change before it was written. The rest wait with their marks for a later pass.
        Invia(CmdRunObd, [&] { PubblicaRichiesta(REQ_START_OBD, false); }) ||
            Invia(CmdStopObd, [&] { ApplicaAbilitazioneObd(Pendente(CmbAbilObd)); }) ||
            Invia(CmbAbilObd, [&] { ApplicaAbilitazioneObd(true); }) ||
            Invia(CmbGestObd, [&] {
                ModBlck::ModificheBlocco14 = sceltaGestObd_;
                PubblicaRichiesta(REQ_WRITE_BLK14, true);
            }) ||
            Invia(ChkBankB2, [&] {
                ModBlck::ModificheBlocco12 = sceltaBankB2_;
                PubblicaRichiesta(REQ_WRITE_BLK12, true);
            }) ||
            Invia(CmbTipoObd, [&] {
                ModBlck::ModificheBlocco12 = sceltaTipoObd_;
                PubblicaRichiesta(REQ_WRITE_BLK12, true);
            });
    }
    // The display is refreshed on each pass, even while a request occupies the slot.
    AggiornaParametriObd();
    AggiornaStatoObdInfo();
}

void FrmObd::AggiornaSelezioniObd() {
    // From here to the end of the function the handlers ignore what arrives, so values loaded from
    // the blocks are not marked as the user's changes.
    CaricamentoPagina = -1;
    // A mode the user picked that still waits for the request slot keeps the
    // user's choice: the write that follows takes its bits from the list.
    if (!Pendente(CmbAbilObd)) {
        CmbAbilObd->setCurrentIndex(-1);
        CmbAbilObd->setCurrentIndex(OC::IndiceAbilObd(ValoreObd(2, 2), ValoreObd(3, 49)));
    }
    // One result decides both the tick and the visibility: when the second bank is not to be
    // shown, its check box, labels and outline disappear together.
    const auto b2 = OC::Banco2(ValoreObd(12, 84), ValoreObd(12, 21));
    ChkBankB2->setChecked(b2.Spuntato);
    for (QWidget* w : std::initializer_list<QWidget*>{ChkBankB2, LblPidVal03_B2, LblStatusB2, LblPidVal08, LblPidVal09, SHP[8]})
        w->setVisible(b2.Visibile);
    CmbTipoObd->setCurrentIndex(OC::IndiceProtocollo(ModEvoObd::ListaProtocolliObd, ValoreObd(12, 1)));
    const int32_t g = ValoreObd(14, 0);
    // Only modes 0 to 2 have an item; any other value from the block clears the selection, so the
    // list does not show a wrong mode.
    CmbGestObd->setCurrentIndex(g >= 0 && g <= 2 && g < CmbGestObd->count() ? g : -1);
    // Leaves the keyboard focus on the read-only title box, so keys or the mouse wheel do not act
    // on a list that kept it.
    if (LAB_ADVPAR->isVisible()) LAB_ADVPAR->setFocus();
    CaricamentoPagina = 0;
}


// ---- Live data ----

void FrmObd::AggiornaParametriObd() {
    const int32_t indirizzo[4] = {ValoreObd(12, 14), ValoreObd(12, 15), ValoreObd(12, 16), ValoreObd(12, 17)};
    QString riepilogo = ModMain::TestoLingua(OC::TestoRiepilogo(ValoreObd(12, 0), ValoreObd(12, 1), indirizzo));
    // Bit 0x04 of this value decides whether live values and the stop button are shown; bit 0x20
    // hides the start button while 0x04 is off.
    const int32_t opzioni = ValoreObd(2, 2);
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    const int16_t m = static_cast<int16_t>(posMapObd_ - 1);
    // A label without a value loses its tooltip; one with a value keeps the tooltip it had.
    auto imposta = [](QLabel* l, const QString& t, bool suggerimento) {
        l->setText(t);
        if (suggerimento) l->setToolTip(t == NessunValoreObd ? QString() : l->toolTip());
    };
    // Live values need both the option bit and a first value of at least 1 in block 12; otherwise
    // the boxes fall back to the no-value text, and so does the summary, so old readings do not
    // stay on screen.
    if ((opzioni & 0x04) && ValoreObd(12, 0) >= 1) {
        const int32_t v18 = ValoreObd(12, 18);
        for (auto [l, valore] : {std::pair{LblPidVal03_B1, ValoreObd(12, 26)}, std::pair{LblPidVal03_B2, ValoreObd(12, 27)}}) {
            const auto off = OC::OffsetStatoCarburante(v18, valore);
            const QString t = off ? ModMain::VoceLingua(static_cast<int16_t>(m + *off)) : NessunValoreObd;
            l->setText(t);
            l->setToolTip(off ? t : QString());
        }
        // Each row pairs a label with two positions in block 12: the trim at the second position
        // is shown only if the first holds a value above 0. LblPidVal06, for example, needs
        // position 19 above 0 and then shows position 30.
        struct Trim {
            QLabel* l;
            size_t pid, valore;
        } const trim[] = {{LblPidVal06, 19, 30}, {LblPidVal07, 20, 34}, {LblPidVal08, 21, 38}, {LblPidVal09, 22, 42}};
        for (const auto& x : trim)
            imposta(x.l,
                    ValoreObd(12, x.pid) > 0 ? QString::fromStdString(OC::TestoTrim(ValoreObd(12, x.valore), sep))
                                             : NessunValoreObd,
                    true);
        // Must remain a plain integer: PosizionaMediaObd reads the number back from this label's
        // text to place the marker.
        imposta(LblMediaObd, QString::number(OC::ByteConSegno(ValoreObd(12, 32))), true);
    } else {
        for (QLabel* l : {LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09, LblPidVal03_B1, LblPidVal03_B2, LblMediaObd})
            l->setText(NessunValoreObd);
        riepilogo = ModMain::VoceLingua(static_cast<int16_t>(m + 13)) + NessunValoreObd;
    }
    // Runs after the label has been set, as it takes both the value and the no-value state from
    // its text.
    PosizionaMediaObd();
    // Compares before setting, so an unchanged summary is not laid out and painted again on each
    // pass.
    if (LblNumEcuObd->text() != riepilogo) LblNumEcuObd->setText(riepilogo);
    if (opzioni & 0x04) {
        CmdRunObd->setVisible(false);
        CmdStopObd->setVisible(true);
    } else {
        CmdRunObd->setVisible((opzioni & 0x20) == 0);
        CmdStopObd->setVisible(false);
    }
    DisegnaBarraCorrezioneObd();
}

// Sizes the band inside the track and labels its scale around the target. With a target c of 5 and
// a span a of 20 the labels read 25, 5 and -15 from top to bottom.
void FrmObd::DisegnaBarraCorrezioneObd() {
    const int32_t c = OC::ByteConSegno(ModMain::MatSoglie[13]);
    const int32_t a = ValoreObd(3, 48);
    const QRect w = ShpBack[0]->geometry();
    // A window width of 0 leaves the band as it was; the scale labels are set all the same.
    if (const auto barra = OC::CalcolaBarra(w.top(), w.height(), a, ValoreObd(3, 50))) {
        const QRect b = ShpBack[1]->geometry();
        ShpBack[1]->setGeometry(b.left(), barra->AltoBanda, b.width(), barra->AltezzaBanda);
    }
    // The scale stands on the target of the threshold table.
    const bool letta = !ModMain::NonLette.Soglie;
    LblObdValMedio[4]->setText(letta ? QString::number(c + a) : NessunValoreObd);
    LblObdValMedio[0]->setText(letta ? QString::number(c - a) : NessunValoreObd);
    LblObdValMedio[2]->setText(letta ? QString::number(c) : NessunValoreObd);
}

// Moves the marker to the height of the average on the track, using the same scale as the band. It
// is also called after a resize, so it works from the label's text and needs no new data.
void FrmObd::PosizionaMediaObd() {
    const QRect w = ShpBack[0]->geometry();
    const auto barra = OC::CalcolaBarra(w.top(), w.height(), ValoreObd(3, 48), ValoreObd(3, 50));
    // Placed against the target, which an unread threshold table does not give.
    const bool nessuno = LblMediaObd->text() == NessunValoreObd || ModMain::NonLette.Soglie;
    // Visibility is settled before the early return: without a usable scale the marker keeps its
    // last position, but it is still hidden when there is no value to show.
    ShpPuntoMediaObd->setVisible(!nessuno);
    if (!barra || nessuno) return;
    const int32_t media = LblMediaObd->text().toInt();
    const QRect p = ShpPuntoMediaObd->geometry();
    const int32_t y = OC::AltoMarcatore(w.top(), w.height(), barra->Scala, media,
                                        OC::ByteConSegno(ModMain::MatSoglie[13]), p.height());
    ShpPuntoMediaObd->setGeometry(p.left(), y, p.width(), p.height());
}

// ---- Settings ----

void FrmObd::Impostazione_Click(QWidget* controllo) {
    // While lists are being filled a change is the code's own, not the user's, and must not be
    // marked for writing.
    if (CaricamentoPagina == -1) return;
    Segna(controllo, true);
}

// The item texts parsed as numbers, one per item and in the same order, so an index into the
// result is also an index into the combo.
std::vector<double> FrmObd::ValoriVoci(const QComboBox* c) {
    std::vector<double> v;
    for (int i = 0; i < c->count(); ++i) v.push_back(ValoreVoce(c->itemText(i)));
    return v;
}

// Writes one byte of the threshold table by sending a fresh copy of the whole table with just that
// byte replaced. The mask keeps the low eight bits, so -3 is stored as 253.
void FrmObd::ScriviOpzione(size_t byte, int32_t valore) {
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    ModMain::MatSoglieModificata[byte] = static_cast<uint8_t>(valore & 0xFF);
    PubblicaRichiesta(REQ_WRITE_OPTIONS, true);
}

// An index past the last item becomes -1, no selection; with five items, 4 is kept and 5 is turned
// into -1.
void FrmObd::ImpostaIndice(QComboBox* c, int32_t indice) { c->setCurrentIndex(indice < c->count() ? indice : -1); }

// Puts in all twelve remembered values a number that neither a block value nor an option byte
// equals. It also differs from SoglieNonLette, so an unread threshold table still gets its first
// drawing.
void FrmObd::AzzeraRiferimenti() {
    ricordati_ = {SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd,
                  SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd, SentinellaObd};
}

// Posts at most one pending setting, periodic read or code action, then redraws the settings. It
// does nothing while a request is in progress, so the redraw works on settled values.
void FrmObd::AggiornaVisualizzazioni() {
    if (ModMain::RichiestaPendente != 0) return;
    // Set at the end of an earlier pass that posted a write. The slot is free again by now, so the
    // current page is selected anew, and this pass ends there.
    if (RicaricaPagina == -1) {
        RicaricaPagina = 0;
        MDIFrm::Interfaccia().SelezioneScheda(ModMain::PaginaCorrente);
        return;
    }

    auto voce = [](const QComboBox* c) { return ValoreVoce(c->currentText()); };
    auto indice = [](const QComboBox* c) { return c->currentIndex(); };
    // Handles the first pending control; false when none of them was pending.
    auto gestisci = [&]() -> bool {
        if (Invia(ChkAdatStat, [&] {
                // Each entry holds a value, a position in the block and a bit mask; a mask of 0 is
                // used where the whole value is written. Both entries here address position 2: the
                // first sets or clears bit 0x08 from the box, the second clears bit 0x20.
                ModBlck::ModificheBlocco2 = {{ChkAdatStat->isChecked() ? 1 : 0, 2, 0x08}, {0, 2, 0x20}};
                PubblicaRichiesta(REQ_WRITE_BLK2, true);
            }))
            return true;
        struct Passo {
            QWidget* c;
            std::function<void()> azione;
        };
        // These settings go ahead of the periodic read, while those in dopo come after it. The
        // steps capture locals of this function by reference, so they are valid only during this
        // call and must not be stored.
        const Passo prima[] = {
            {CmbPeriodAcq, [&] { ScriviOpzione(12, std::clamp(static_cast<int32_t>(Conv::ArrotondaPari(voce(CmbPeriodAcq))), 0, 255)); }},
            {CmbSogliaVac, [&] { ScriviOpzione(11, indice(CmbSogliaVac)); }},
            {CmbTarget, [&] { ScriviOpzione(13, OC::ByteTarget(voce(CmbTarget))); }},
            {CmbMaxValCorr, [&] {
                 ModBlck::ModificheBlocco3 = {{static_cast<int32_t>(Conv::ArrotondaPari(voce(CmbMaxValCorr))), 48, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK3, true);
             }},
            {CMB_div_mappaOBD, [&] {
                 const int32_t i = indice(CMB_div_mappaOBD);
                 // An item without its number (a short numbers line) writes nothing.
                 if (i < 0 || i >= static_cast<int32_t>(ValoriDivisoreMappa.size())) return;
                 // What is written is the number belonging to the item, not its index; position 25
                 // of block 16 is also where AggiornaImpostazioni reads it back.
                 ModBlck::ModificheBlocco16 = {{ValoriDivisoreMappa[static_cast<size_t>(i)], 25, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK16, true);
             }},
            {CmbMiDiff, [&] {
                 ModBlck::ModificheBlocco3 = {{static_cast<int32_t>(Conv::ArrotondaPari(voce(CmbMiDiff))), 50, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK3, true);
             }},
        };
        const Passo dopo[] = {
            {CmbClosedLoopDelay, [&] {
                 ModBlck::ModificheBlocco14 = {{OC::MsRitardo(voce(CmbClosedLoopDelay)), 2, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK14, true);
             }},
            {cmbPIDPressRail, [&] {
                 const int32_t pid = OC::PidRailDaIndice(indice(cmbPIDPressRail));
                 // An item without a PID writes nothing; its mark is already cleared by then, so
                 // it is not tried again on the next pass.
                 if (pid < 0) return;
                 ModBlck::ModificheBlocco12 = {{pid, 23, 0}};
                 ModEvoObd::PidPressioneRailScelto = pid;
                 PubblicaRichiesta(REQ_WRITE_BLK12, true);
             }},
            {CmbOreAdat, [&] {
                 const int32_t i = indice(CmbOreAdat);
                 if (i < 0) return;
                 // Item 0 is a text without a number and is written as 0xFFFF, the value
                 // AggiornaImpostazioni maps back to item 0. Position 4 is set to 0xFFFF along
                 // with any choice, in the same request.
                 ModBlck::ModificheBlocco14 = {{i == 0 ? 0xFFFF : static_cast<int32_t>(Conv::ArrotondaPari(voce(CmbOreAdat))), 3, 0},
                                               {0xFFFF, 4, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK14, true);
             }},
            {CmbSOH_RPM_ADAT, [&] { ScriviOpzione(5, indice(CmbSOH_RPM_ADAT)); }},
            {CmbTempAdat, [&] {
                 ModBlck::ModificheBlocco14 = {{static_cast<int32_t>(Conv::ArrotondaPari(voce(CmbTempAdat))), 7, 0}};
                 PubblicaRichiesta(REQ_WRITE_BLK14, true);
             }},
        };
        // Runs one step if its control is pending. A combo with no selection loses its mark
        // without a write, because parsing its empty text would yield a value nobody chose.
        auto esegui = [&](const Passo& p) {
            return Invia(p.c, [&] {
                if (auto* c = qobject_cast<QComboBox*>(p.c); c && c->currentIndex() < 0) return;
                p.azione();
            });
        };
        for (const auto& p : prima)
            if (esegui(p)) return true;
        // The periodic read of the acquisition tables, every 3 s.
        const double adesso = ModGlobFunct::LeggiMicrosecondi();
        // The time is in microseconds, so 3'000'000 is the three seconds. When the read is due it
        // takes the slot and ends the pass, and the settings in dopo wait for a later one.
        if (ProssimaLetturaTabelle == 0 || adesso > ProssimaLetturaTabelle) {
            PubblicaRichiesta(REQ_READ_ACQ_TABLES, false);
            ProssimaLetturaTabelle = adesso + 3'000'000;
            return true;
        }
        for (const auto& p : dopo)
            if (esegui(p)) return true;
        // Reached only when no setting was pending and no read was due, so the code controls have
        // the lowest priority.
        return GestisciCodici();
    };
    gestisci();

    // Drawn after posting: the control just posted is no longer pending, so from now on a changed
    // block value may redraw it.
    AggiornaImpostazioni();
    AggiornaPulsantiInfo();

    const int32_t r = ModMain::RichiestaPendente;
    // A request that is neither of the two periodic reads can change what the page shows, so the
    // page is selected anew once the slot is free. Counting the reads too would reload the page
    // every few seconds.
    if (r != 0 && r != REQ_READ_ACQ_TABLES && r != REQ_READ_OBD_INFO_ERROR) RicaricaPagina = -1;
}

// Redraws each setting only when its source value differs from the one drawn last, so an open list
// or a selection is not disturbed on every pass.
void FrmObd::AggiornaImpostazioni() {
    // A control the user changed and that waits for the slot keeps the choice
    // until it is written; it is redrawn from the block afterwards.
    QWidget* corrente = nullptr;
    // When the control is still pending, the remembered value is left alone, so the difference
    // remains and a later pass redraws it. The value is remembered after drawing. The result says
    // whether a redraw took place.
    auto aggiorna = [this, &corrente](int32_t& ricordato, int32_t sorgente, const std::function<void()>& mostra) {
        if (ricordato == sorgente || (corrente && Pendente(corrente))) return false;
        CaricamentoPagina = -1;
        mostra();
        ricordato = sorgente;
        CaricamentoPagina = 0;
        return true;
    };
    auto primoMaggiore = [this](QComboBox* c, double v) { ImpostaIndice(c, OC::PrimoMaggioreUguale(ValoriVoci(c), v)); };
    const auto& soglie = ModMain::MatSoglie;
    // The four settings of the threshold table show no value while it is unread.
    auto daSoglie = [&](int32_t& ricordato, QComboBox* c, int32_t byte, const std::function<void()>& mostra) {
        // corrente tells aggiorna whose pending state to check, so it must be set before each
        // call; a forgotten assignment would test the previous control instead.
        corrente = c;
        // The remembered value goes from SoglieNonLette to the byte once the table is read, which
        // triggers the redraw that removes the unread look. The reverse change marks the control
        // as unread again.
        return aggiorna(ricordato, byte, [&] {
            ModZebPagina::SegnaNonLetto(c, byte == SoglieNonLette);
            if (byte != SoglieNonLette) mostra();
        });
    };
    // The byte is itself the item index here. The selection is cleared first, so an index beyond
    // the list leaves the combo empty and not on its former item.
    auto voceDiIndice = [](QComboBox* c, uint8_t i) {
        c->setCurrentIndex(-1);
        if (i < c->count()) c->setCurrentIndex(i);
    };

    const int32_t adat = ValoreObd(2, 2) & 0x08;
    corrente = ChkAdatStat;
    aggiorna(ricordati_.AdatStat, adat, [&] { ChkAdatStat->setChecked(adat != 0); });
    daSoglie(ricordati_.PeriodAcq, CmbPeriodAcq, ByteSoglie(12), [&] { primoMaggiore(CmbPeriodAcq, soglie[12]); });
    bool soglieCambiate =
        daSoglie(ricordati_.SogliaVac, CmbSogliaVac, ByteSoglie(11), [&] { voceDiIndice(CmbSogliaVac, soglie[11]); });
    // The compound assignment evaluates its right side every time. A logical or would skip this
    // combo's update whenever the previous one had changed.
    soglieCambiate |=
        daSoglie(ricordati_.SohRpm, CmbSOH_RPM_ADAT, ByteSoglie(5), [&] { voceDiIndice(CmbSOH_RPM_ADAT, soglie[5]); });
    const int32_t target = OC::ByteConSegno(soglie[13]);
    // An unread table is passed as the marker and not as the target, because the signed value of
    // the byte in memory would look like a real setting.
    daSoglie(ricordati_.Target, CmbTarget, ModMain::NonLette.Soglie ? SoglieNonLette : target,
             [&] { primoMaggiore(CmbTarget, target); });
    const int32_t maxCorr = ValoreObd(3, 48);
    corrente = CmbMaxValCorr;
    aggiorna(ricordati_.MaxValCorr, maxCorr, [&] { primoMaggiore(CmbMaxValCorr, maxCorr); });
    const int32_t miDiff = ValoreObd(3, 50);
    corrente = CmbMiDiff;
    aggiorna(ricordati_.MiDiff, miDiff, [&] { primoMaggiore(CmbMiDiff, miDiff); });
    const int32_t div = ValoreObd(16, 25);
    corrente = CMB_div_mappaOBD;
    // Looks for the exact number and leaves the combo empty when none matches. The search is
    // limited by both the numbers and the items, since the two configuration lines may differ in
    // length.
    aggiorna(ricordati_.DivMappa, div, [&] {
        CMB_div_mappaOBD->setCurrentIndex(-1);
        for (size_t i = 0; i < ValoriDivisoreMappa.size() && static_cast<int>(i) < CMB_div_mappaOBD->count(); ++i)
            if (ValoriDivisoreMappa[i] == div) {
                CMB_div_mappaOBD->setCurrentIndex(static_cast<int>(i));
                break;
            }
    });
    const int32_t ore = ValoreObd(14, 3);
    corrente = CmbOreAdat;
    aggiorna(ricordati_.OreAdat, ore, [&] {
        if (ore == 0xFFFF) {
            ImpostaIndice(CmbOreAdat, 0);
            return;
        }
        const auto v = ValoriVoci(CmbOreAdat);
        // Starts at 1 because item 0 is a text without a number. The first item that reaches the
        // value is chosen: with items 10 and 20 after the text, 15 selects the 20, at index 2.
        for (size_t i = 1; i < v.size(); ++i)
            if (v[i] >= ore) {
                CmbOreAdat->setCurrentIndex(static_cast<int>(i));
                return;
            }
    });
    const int32_t temp = ValoreObd(14, 7);
    corrente = CmbTempAdat;
    aggiorna(ricordati_.TempAdat, temp, [&] {
        // Unlike the hours, the temperature needs an exact match; a value that is not in the list
        // leaves no selection.
        CmbTempAdat->setCurrentIndex(-1);
        const auto v = ValoriVoci(CmbTempAdat);
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == temp) {
                CmbTempAdat->setCurrentIndex(static_cast<int>(i));
                break;
            }
    });
    const int32_t pid = ValoreObd(12, 23);
    corrente = cmbPIDPressRail;
    aggiorna(ricordati_.PidRail, pid, [&] {
        const auto i = OC::IndicePidRail(pid);
        ImpostaIndice(cmbPIDPressRail, i ? *i : -1);
        // The shared choice follows the block: a PID that has no item in the list is recorded as
        // 0.
        ModEvoObd::PidPressioneRailScelto = i ? pid : 0;
    });
    const int32_t ritardo = ValoreObd(14, 2);
    corrente = CmbClosedLoopDelay;
    aggiorna(ricordati_.ClosedLoop, ritardo, [&] {
        std::vector<double> ms;
        // The items are converted with the same MsRitardo the write uses, so they are compared
        // with the block's value in the same unit.
        for (double v : ValoriVoci(CmbClosedLoopDelay)) ms.push_back(OC::MsRitardo(v));
        ImpostaIndice(CmbClosedLoopDelay, OC::PrimoMaggioreUguale(ms, ritardo));
    });
    // Shows the two threshold settings with their help buttons once either byte is nonzero. This
    // step only reveals them; a later return to zero does not hide them again here.
    if (soglieCambiate && !ModMain::NonLette.Soglie && (soglie[11] != 0 || soglie[5] != 0))
        for (QWidget* w : std::initializer_list<QWidget*>{LblSogliaVac, LblSOH_RPM_ADAT, CmbSogliaVac, CmbSOH_RPM_ADAT,
                                                          CmdInfoSogliaVac, CmdInfoSogliaRpm})
            w->setVisible(true);
}

void FrmObd::AggiornaPulsantiInfo() {
    // Compares with a private copy of the raw data, so the cells are counted and the buttons
    // restyled only when the data has changed. copiaValida_ forces the first pass through, when an
    // empty copy could equal empty data.
    if (copiaValida_ && ModBlck::DatiGrezzi1B == copiaDatiGrezzi1B_) return;
    copiaDatiGrezzi1B_ = ModBlck::DatiGrezzi1B;
    copiaValida_ = true;
    // The help needs enough samples: with 9 acquired cells both buttons stay disabled, with 10
    // they are enabled.
    const bool abilitati = OC::CelleAcquisite(copiaDatiGrezzi1B_) > 9;
    for (PulsanteGrafico* b : {CmdInfoMinDiff, CmdInfoTarget}) {
        b->BackColor(abilitati ? 0xC0C0C0 : 0x400000);
        b->setEnabled(abilitati);
    }
}

// ---- Threshold help ----

FrmCalcoloVacuum* FrmObd::CalcoloVacuum() const { return calcoloVacuum_; }

// Creates the help window at first use and returns the same one afterwards. It is given the main
// window as parent when there is one, otherwise this page, and receives the two threshold combos
// it works with.
FrmCalcoloVacuum* FrmObd::ApriCalcoloVacuum() {
    if (!calcoloVacuum_) {
        QWidget* padre = ModMain::FinestraPrincipale ? ModMain::FinestraPrincipale.data() : this;
        calcoloVacuum_ = new FrmCalcoloVacuum(padre, CmbSOH_RPM_ADAT, CmbSogliaVac);
        calcoloVacuum_->Form_Load();
    }
    return calcoloVacuum_;
}

void FrmObd::CmdInfoSogliaRpm_Click() {
    // Recovers the section position that CaricaLingua stored increased by 1, so the text numbers
    // added to it match those used there.
    const int16_t u = static_cast<int16_t>(posTuning_ - 1);
    // The first argument is 1 for the rpm threshold and 0 for the vacuum one; the title text is
    // the same, and only the second text differs.
    ApriCalcoloVacuum()->CaricaMessaggio(1, ModMain::TestoVoce(static_cast<int16_t>(u + 24)),
                                         ModMain::TestoVoce(static_cast<int16_t>(u + 29)));
}

void FrmObd::CmdInfoSogliaVac_Click() {
    const int16_t u = static_cast<int16_t>(posTuning_ - 1);
    ApriCalcoloVacuum()->CaricaMessaggio(0, ModMain::TestoVoce(static_cast<int16_t>(u + 24)),
                                         ModMain::TestoVoce(static_cast<int16_t>(u + 25)));
}

// Shared by the two help buttons. From the acquired data it works out a suggested target or
// minimum difference and shows it under the caption of that setting. With fewer than 11 samples a
// fixed message takes the place of the number.
void FrmObd::MessaggioAcquisite(bool target) {
    const int16_t u = static_cast<int16_t>(posTuning_ - 1);
    const auto a = OC::StatisticaAcquisite(ModBlck::DatiGrezzi1B);
    std::string testo;
    if (a.Numero < 11) {
        testo = ModMain::TestoVoce(static_cast<int16_t>(u + 23));
    } else {
        const int32_t v = target ? OC::SuggerimentoTarget(a) : OC::SuggerimentoMinDiff(a);
        const QLabel* etichetta = target ? LblTarget : LblMinDiff;
        // The label holds Unicode while TestoVoce returns text in the current character set, so
        // the label is converted first; joining them unconverted would garble accented or
        // non-Latin captions.
        testo = Piattaforma::TestoACharset(etichetta->text(), ModMain::CharsetCorrente()) + "\r\n\r\n" +
                ModMain::TestoVoce(static_cast<int16_t>(u + 22)) + std::to_string(v);
    }
    ApriCalcoloVacuum()->CaricaMessaggio(0, testo, std::string());
}

void FrmObd::CmdInfoMinDiff_Click() { MessaggioAcquisite(false); }
void FrmObd::CmdInfoTarget_Click() { MessaggioAcquisite(true); }
