/*
 * Shows eight injector rows, each with a time offset, a link box and a mode choice, and turns the
 * user's edits into requests. Values are read from `TabellaBlocchi`: block 3 holds row count,
 * states and offsets, block 1 the live times. `AggiornaSelezioni` copies them to the controls and
 * then has `Form_Resize` fit the window to the rows shown. The edit handlers stage a change and
 * post one request, provided the request slot is free. `InAggiornamento` is shared by refresh,
 * layout and handlers, so that none of them runs inside another. `Form_Load` has to come before
 * the first refresh, because it resets what each row is thought to show.
 */
#include "settings/FrmInjSetPopUp.h"

#include <cmath>

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "controls/CursoreScritto.h"
#include "controls/MDIFrmGriglie.h"
#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "platform/Caratteri.h"
#include "platform/TrovaFigli.h"

using namespace ModZebPagina;

namespace {

// Colours are &HBBGGRR, so the high byte is blue: 0x800000 is a dark blue, not a dark red.
constexpr int32_t IniettoriNavy = 0x800000;
constexpr int32_t IniettoriArgento = 0xC0C0C0;
constexpr int32_t IniettoriCollegato = 0xC0C000;
// The popup's own background and border, so that it stands apart from the
// black page behind it.
constexpr int32_t IniettoriSfondo = 0x281818;
constexpr int32_t IniettoriBordo = 0xC0A0A0;

// One pixel is 15 twips, rounded to the nearest: 330 twips become 22 pixels.
int IniettoriPixel(double twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// Twips rectangle; tops below the caption bar.
void IniettoriPosto(QWidget* w, double sinistra, double alto, double larghezza, double altezza) {
    if (!w) return;
    w->setGeometry(IniettoriPixel(sinistra), IniettoriPixel(alto + FrmInjSetPopUp::Barra), IniettoriPixel(larghezza),
                   IniettoriPixel(altezza));
}
// Inverse of the top computed in `IniettoriPosto`. It starts from whole pixels, so the result can
// differ by a few twips from the value first passed in.
double IniettoriAlto(const QWidget* w) { return w->y() * 15.0 - FrmInjSetPopUp::Barra; }

// Gives nothing when the block or the index is outside the table. The index is unsigned, so a
// subtraction that went below zero would wrap to a huge number and be refused here too.
std::optional<int32_t> IniettoriValore(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size() || k >= TabellaBlocchi[blocco].Valori.size()) return std::nullopt;
    return TabellaBlocchi[blocco].Valori[k];
}


QLabel* IniettoriCella(QWidget* padre, int32_t sfondo, int32_t testo) {
    auto* l = new QLabel(padre);
    l->setAlignment(Qt::AlignCenter);
    ColoriPieni(l, testo, sfondo);
    return l;
}

} // namespace

// Creates every control once, without data. Texts come from `Form_Load` and `CaricaLingua`,
// positions from `Form_Resize`, values from `AggiornaSelezioni`.
FrmInjSetPopUp::FrmInjSetPopUp(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmInjSetPopUp"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Colore(IniettoriSfondo));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    LblTitolo = NuovaEtichetta(this, QStringLiteral("LblTitolo"), 0xFFFFFF, 8.25, true);
    ColoriPieni(LblTitolo, 0xFFFFFF, IniettoriNavy);
    LblTitolo->setWordWrap(false);
    LblTitolo->setIndent(4);
    CmdChiudi = new PulsanteGrafico(this);
    CmdChiudi->setObjectName(QStringLiteral("CmdChiudi"));
    CmdChiudi->Caption(QStringLiteral("X"));
    CmdChiudi->BackColor(0xC0A0A0);
    ImpostaFont(CmdChiudi, 8.25, true);
    // Closing by the button is mode 0, which hides the popup and keeps the object. The cancel
    // result has no use here.
    connect(CmdChiudi, &PulsanteGrafico::Click, this, [this] {
        int cancella = 0;
        Form_QueryUnload(cancella, 0);
    });

    ImgFlag = new FormaPagina(this, QStringLiteral("ImgFlag"), 0, true);
    ImgFlag->ColoreRiempimento(0x808000);
    ImgFlag->hide();

    // Each entry holds the address of a member pointer, so the loop below both creates the label
    // and stores it in the member.
    struct Intestazione {
        QLabel** etichetta;
        const char* nome;
    } intestazioni[] = {{&LblInjNum, "LblInjNum"}, {&LblTimeB, "LblTimeB"}, {&LblTimeG, "LblTimeG"},
                        {&LblEnricht, "LblEnricht"}, {&LblInjSet, "LblInjSet"}};
    for (const auto& h : intestazioni) {
        *h.etichetta = IniettoriCella(this, IniettoriNavy, 0xFFFFFF);
        (*h.etichetta)->setObjectName(QString::fromLatin1(h.nome));
        (*h.etichetta)->setWordWrap(true);
    }
    // Every row exists from the start: the form's load numbers and fills them.
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<size_t>(i);
        LblInj[k] = IniettoriCella(this, IniettoriArgento, 0);
        ModMain::ImpostaMembro(LblInj[k], QStringLiteral("LblInj"), i);
        LblTimeBenz[k] = IniettoriCella(this, IniettoriArgento, 0);
        ModMain::ImpostaMembro(LblTimeBenz[k], QStringLiteral("LblTimeBenz"), i);
        LblTimeGas[k] = IniettoriCella(this, IniettoriArgento, 0);
        ModMain::ImpostaMembro(LblTimeGas[k], QStringLiteral("LblTimeGas"), i);
        LblTimeCor[k] = IniettoriCella(this, IniettoriArgento, 0);
        ModMain::ImpostaMembro(LblTimeCor[k], QStringLiteral("LblTimeCor"), i);
        HScrTime[k] = new QScrollBar(Qt::Horizontal, this);
        ModMain::ImpostaMembro(HScrTime[k], QStringLiteral("HScrTime"), i);
        HScrTime[k]->setRange(-30, 30);
        HScrTime[k]->setPageStep(5);
        // Without tracking, a drag reports its value only when the bar is released, so the
        // positions passed on the way are not reported as changes.
        HScrTime[k]->setTracking(false);
        ChkBank[k] = new QCheckBox(this);
        ModMain::ImpostaMembro(ChkBank[k], QStringLiteral("ChkBank"), i);
        CmdDefaultTime[k] = new PulsanteGrafico(this);
        ModMain::ImpostaMembro(CmdDefaultTime[k], QStringLiteral("CmdDefaultTime"), i);
        CmdDefaultTime[k]->Caption(QStringLiteral("0"));
        CmdDefaultTime[k]->BackColor(0xC0A0A0);
        CmbSelecT[k] = new QComboBox(this);
        ModMain::ImpostaMembro(CmbSelecT[k], QStringLiteral("CmbSelecT"), i);
        LblStatoInj[k] = IniettoriCella(this, 0x00FF00, 0);
        ModMain::ImpostaMembro(LblStatoInj[k], QStringLiteral("LblStatoInj"), i);
        LblStatoInj[k]->hide();
        // The first callback writes a settled move and says whether anything was staged. The
        // second gives the offset memory holds. Offsets lie in reverse order in block 3: row 0 is
        // value 24, row 7 is value 17.
        new CursoreScritto(HScrTime[k], {[this, i](int) { return HScrTime_Change(i); },
                                         [this, k]() -> std::optional<int> {
                                             // A value the bar cannot hold leaves it where it is.
                                             const auto v = IniettoriValore(3, 24 - k);
                                             if (!v || *v < HScrTime[k]->minimum() || *v > HScrTime[k]->maximum())
                                                 return std::nullopt;
                                             return *v;
                                         }});
        // `clicked` and the combo box's `activated` fire for user actions only. The states and
        // indexes set by `AggiornaSelezioni` therefore never come back as edits.
        connect(ChkBank[k], &QCheckBox::clicked, this, [this, i](bool) { ChkBank_Click(i); });
        connect(CmdDefaultTime[k], &PulsanteGrafico::Click, this, [this, i] { CmdDefaultTime_Click(i); });
        connect(CmbSelecT[k], &QComboBox::activated, this, [this, i](int) { CmbSelecT_Click(i); });
    }

    FrmPilotaggioInj = new QGroupBox(this);
    FrmPilotaggioInj->setObjectName(QStringLiteral("FrmPilotaggioInj"));
    ColoriPieni(FrmPilotaggioInj, 0xFFFFFF, 0x404040);
    struct Servizio {
        QLabel** etichetta;
        QLineEdit** testo;
        const char* nome;
        const char* nomeTesto;
    } servizi[] = {{&LblMinTimePPG, &TxtMinTimePPG, "MinTimePPG", "TxtMinTimePPG"},
                   {&LblPwmOff, &TxtPwmOff, "PwmOff", "TxtPwmOff"},
                   {&LblPwmOn, &TxtPwmOn, "PwmOn", "TxtPwmOn"}};
    int r = 0;
    for (const auto& s : servizi) {
        *s.etichetta = new QLabel(QString::fromLatin1(s.nome), FrmPilotaggioInj);
        (*s.etichetta)->setObjectName(QStringLiteral("Lbl") + QString::fromLatin1(s.nome));
        *s.testo = new QLineEdit(FrmPilotaggioInj);
        (*s.testo)->setObjectName(QString::fromLatin1(s.nomeTesto));
        (*s.testo)->setReadOnly(true); // nothing reads them back
        (*s.etichetta)->setGeometry(10, 12 + r * 30, 100, 24);
        (*s.testo)->setGeometry(115, 12 + r * 30, 90, 24);
        ++r;
    }
    FrmPilotaggioInj->resize(220, 110);
    FrmPilotaggioInj->hide();
    // Provisional size only; `Form_Resize` replaces it once the form is loaded.
    resize(Larghezza / 15, (6000 + Barra) / 15);
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaSelezioni(true); });
}

void FrmInjSetPopUp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Activate();
}

// Ignored until `Form_Load` has run. `Form_Resize` itself resizes the window, and the event this
// causes ends at its `InAggiornamento` test instead of recursing.
void FrmInjSetPopUp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

// With all three low bits of `Shift` set, X opens the service view and a second X closes it,
// because `TastoXPremuto` is then already 1. Any other key with the same modifiers closes it too.
// The key goes on to the common handler in every case.
void FrmInjSetPopUp::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    if (Shift == 7) {
        if (KeyCode == 'X' && ModMain::TastoXPremuto == 0) {
            ModMain::TastoXPremuto = 1;
            MostraParametriInj(true);
        } else {
            ModMain::TastoXPremuto = 0;
            MostraParametriInj(false);
        }
    }
    ModMain::GestisciTasto(KeyCode, Shift);
}

// Prepares texts, colours and combo entries but shows no values. `CaricaLingua` must come before
// the combo loop, which uses the two mode texts it stores.
void FrmInjSetPopUp::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    CaricaLingua();
    LblTitolo->setText(ModMain::TestoLingua(ModMain::TestoVoce(0) + ModMain::VersioneProgramma));
    for (int i = 0; i < 8; ++i) {
        const auto k = static_cast<size_t>(i);
        LblInj[k]->setText(QString::number(i + 1));
        CmbSelecT[k]->setEnabled(true);
        // -1 and an empty offset match no real value, so the next `AggiornaSelezioni` sets each
        // row whose value it can read, even if that value has not changed since the last load.
        SelezioneMostrata[k] = -1;
        OffsetMostrato[k].reset();
    }
    // Rows 1 to 4 get black digits on blue, red, green and yellow. Rows 5 to 8 get white digits on
    // the popup's own background.
    const int32_t colori[4] = {0xFF0000, 0x0000FF, 0x00FF00, 0x00FFFF};
    for (size_t i = 0; i < 8; ++i) ColoriPieni(LblInj[i], i < 4 ? 0 : 0xFFFFFF, i < 4 ? colori[i] : IniettoriSfondo);
    for (QComboBox* c : CmbSelecT) {
        c->clear();
        // The order matters: `CmbSelecT_Click` and `AggiornaSelezioni` go by position, 0 for the
        // first text and 1 for the second.
        c->addItem(ModMain::TestoLingua(VoceSelezione0));
        c->addItem(ModMain::TestoLingua(VoceSelezione1));
        c->setCurrentIndex(-1);
    }
    // Zero lets the first `RichiediAggiornamentoBlocco3` read at once instead of waiting out an
    // old interval.
    ProssimaLetturaBlocco3 = 0;
    caricata_ = true;
    Form_Resize();
}

void FrmInjSetPopUp::Form_Unload() { caricata_ = false; }

void FrmInjSetPopUp::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(Colore(IniettoriBordo), 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the line, so an inset of 1 keeps the whole border
    // inside the widget.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void FrmInjSetPopUp::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmInjSetPopUp::CaricaLingua() {
    const auto m = CercaMarcatore("[Frm_InjSet]");
    LblInjNum->setText(VoceSchermo(m, 1));
    LblTimeG->setText(VoceSchermo(m, 2));
    LblTimeB->setText(VoceSchermo(m, 3));
    LblEnricht->setText(VoceSchermo(m, 4));
    LblInjSet->setText(VoceSchermo(m, 5));
    // The two mode texts are only stored here; `Form_Load` puts them into the boxes.
    VoceSelezione0 = Voce(m, 6);
    VoceSelezione1 = Voce(m, 7);
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// Lays everything out in twips from the grid font size, then shrinks the window to the rows and
// columns not hidden. It returns at once while a refresh or another layout is running.
void FrmInjSetPopUp::Form_Resize() {
    if (InAggiornamento) return;
    GuardiaCaricamento guardia(InAggiornamento);
    // The design width at the smallest grid font, wider with a larger one.
    const int punti = MDIFrm::DimensioneCarattereGriglie;
    // Fonts up to 9 points keep the design width; 12 points make it a third wider.
    const double W = Larghezza * std::max(punti, 9) / 9.0;
    double H = 6000;
    const double g = Conv::ArrotondaPari(W * 8 / 1000);
    // Column widths in thousandths of W. They add up to 900, and the rest goes to the gaps and the
    // two side margins.
    const double larghezze[5] = {50, 100, 100, 470, 180};
    QLabel* intestazioni[5] = {LblInjNum, LblTimeB, LblTimeG, LblEnricht, LblInjSet};
    // With H at 6000 a row is 600 high and the headings start at 180. The first row then starts at
    // 855, and the others follow every 675.
    const double altezza = H * 100 / 1000, alto = H * 30 / 1000;
    double sinistra = g + 450;
    double sx[5], lx[5];
    for (int c = 0; c < 5; ++c) {
        sx[c] = sinistra;
        lx[c] = W * larghezze[c] / 1000;
        IniettoriPosto(intestazioni[c], sx[c], alto, lx[c], altezza);
        sinistra += lx[c] + g;
    }
    const double E = lx[3];
    const double g2 = Conv::ArrotondaPari(E * 10 / 1000);
    // The offset column is split again in thousandths: 190 + 600 + 60 + 120 = 970, and three gaps
    // of about 10 fill the remainder. A change to one share has to be taken from another.
    const double lCor = E * 190 / 1000, lBar = E * 600 / 1000, lChk = E * 60 / 1000, lDef = E * 120 / 1000;
    const double xCor = sx[3], xBar = xCor + lCor + g2, xChk = xBar + lBar + g2, xDef = xChk + lChk + g2;
    double riga = alto + altezza + 75;
    for (size_t i = 0; i < 8; ++i) {
        IniettoriPosto(LblInj[i], sx[0], riga, lx[0], altezza);
        IniettoriPosto(LblTimeBenz[i], sx[1], riga, lx[1], altezza);
        IniettoriPosto(LblTimeGas[i], sx[2], riga, lx[2], altezza);
        IniettoriPosto(LblTimeCor[i], xCor, riga, lCor, altezza);
        IniettoriPosto(HScrTime[i], xBar, riga, lBar, altezza);
        IniettoriPosto(ChkBank[i], xChk + lChk / 4, riga, lChk * 3 / 4, altezza);
        IniettoriPosto(CmdDefaultTime[i], xDef, riga, lDef, altezza);
        // The box keeps a fixed height of 330 and is centred in its row, here 135 below the row's
        // top.
        IniettoriPosto(CmbSelecT[i], sx[4], riga + (altezza - 330) / 2, lx[4], 330);
        // The state labels stand in the left margin, beside their rows.
        IniettoriPosto(LblStatoInj[i], 60, riga + 150, 300, 300);
        riga += altezza + 75;
    }
    FrmPilotaggioInj->move(IniettoriPixel(225), IniettoriPixel(225 + Barra));
    // Must follow the row loop, since it reads the positions just given to the number labels.
    PosizionaIndicatoreBanco();
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(this)) {
        // The title, the close button and the service panel with its contents have fixed pixel
        // sizes, so they keep their own fonts.
        if (w == LblTitolo || w == CmdChiudi || w->parent() == FrmPilotaggioInj || w == FrmPilotaggioInj) continue;
        QFont f = w->font();
        f.setPointSize(punti);
        if (auto* b = qobject_cast<PulsanteGrafico*>(w)) b->Font(f);
        w->setFont(f);
    }
    // Height: the bottom of the last row shown, plus 750.
    int ultima = -1;
    // Stops at the first hidden row, which works because rows are shown from the top without gaps.
    // `isHidden` looks at the label's own flag, so the count also holds while the popup itself is
    // not on screen.
    for (int i = 0; i < 8 && !LblInj[static_cast<size_t>(i)]->isHidden(); ++i) ultima = i;
    if (ultima >= 0) {
        const QLabel* l = LblInj[static_cast<size_t>(ultima)];
        // With four rows the last one starts at 2880, so the height becomes about 2880 + 600 + 750
        // = 4230 twips, before the caption bar. With no row shown, H stays 6000.
        H = IniettoriAlto(l) + l->height() * 15.0 + 300 + 450;
    }
    // Width: without the mode column (below display level 2) the form ends
    // after the offset block, with the same right margin.
    double larghezza = W;
    if (LblInjSet->isHidden()) larghezza = sx[3] + lx[3] + (W - sx[4] - lx[4]);
    resize(IniettoriPixel(larghezza), IniettoriPixel(H + Barra));
    LblTitolo->setGeometry(0, 0, width() - 22, IniettoriPixel(Barra));
    CmdChiudi->setGeometry(width() - 21, 1, 20, IniettoriPixel(Barra) - 2);
}

// Draws the flag behind the second group of rows, chosen by the row count: rows 4 to 6 of six, 5
// to 7 of seven, 5 to 8 of eight. Any other count, or one that cannot be read, hides it.
void FrmInjSetPopUp::PosizionaIndicatoreBanco() {
    const int32_t n = IniettoriValore(3, 1).value_or(0);
    int primo = -1, ultimo = -1;
    if (n == 6) primo = 3, ultimo = 5;
    else if (n == 7) primo = 4, ultimo = 6;
    else if (n == 8) primo = 4, ultimo = 7;
    if (primo < 0) {
        ImgFlag->hide();
    } else {
        const double alto = IniettoriAlto(LblInj[static_cast<size_t>(primo)]) - 60;
        const double fondo = IniettoriAlto(LblInj[static_cast<size_t>(ultimo)]) + LblInj[static_cast<size_t>(ultimo)]->height() * 15.0;
        // Starts 45 twips from the left edge and ends 45 before the number labels, so it stays
        // within the left margin.
        IniettoriPosto(ImgFlag, 45, alto, LblInj[0]->x() * 15.0 - 90, fondo - alto);
        ImgFlag->show();
    }
    // Keeps the flag beneath its siblings, so that it cannot cover the state labels in the same
    // margin.
    ImgFlag->lower();
}

// ---- Rows

void FrmInjSetPopUp::AggiornaSelezioni(bool Tutte) {
    {
        // The guard lives only in this inner block. It has to be released before `Form_Resize`
        // below, which would otherwise return without doing anything.
        GuardiaCaricamento guardia(InAggiornamento);
        for (size_t i = 0; i < 8; ++i) {
            // The bar is set only when memory's value differs from the last one taken over, so
            // repeated refreshes with the same value leave it alone. A value that cannot be read
            // changes nothing.
            if (const auto v = IniettoriValore(3, 24 - i); v && (!OffsetMostrato[i] || *OffsetMostrato[i] != *v)) {
                OffsetMostrato[i] = *v;
                // A value the bar cannot hold leaves it where it is (the number still shows it).
                if (*v >= HScrTime[i]->minimum() && *v <= HScrTime[i]->maximum()) HScrTime[i]->setValue(*v);
            }
            // States lie at values 16 down to 9. State 0 selects the second entry and is
            // remembered as 2; other states select the first and are remembered as 0. State 4 is
            // the exception and leaves the box as it was.
            if (const auto s = IniettoriValore(3, 16 - i)) {
                if (*s == 0 && SelezioneMostrata[i] != 2) {
                    SelezioneMostrata[i] = 2;
                    CmbSelecT[i]->setCurrentIndex(1);
                } else if (*s != 0 && *s != 4 && SelezioneMostrata[i] != 0) {
                    SelezioneMostrata[i] = 0;
                    CmbSelecT[i]->setCurrentIndex(0);
                }
            }
        }
        if (Tutte) {
            TxtMinTimePPG->setText(QString::number(IniettoriValore(3, 6).value_or(0)));
            TxtPwmOff->setText(QString::number(IniettoriValore(3, 7).value_or(0)));
            TxtPwmOn->setText(QString::number(IniettoriValore(3, 8).value_or(0)));
        }
        ModBlck::ApplicaMascheraCilindri();
        // A threshold table this connection did not read gives no bank link:
        // each box shows neither state.
        const auto banchi = ModMain::SogliaLetta(14);
        for (size_t k = 0; k < 8; ++k) {
            // With the table read, the boxes have two states only, and box k follows bit k: a mask
            // of 0x05 ticks rows 1 and 3.
            ChkBank[k]->setTristate(!banchi);
            ChkBank[k]->setCheckState(!banchi                 ? Qt::PartiallyChecked
                                      : ((*banchi >> k) & 1) ? Qt::Checked
                                                             : Qt::Unchecked);
        }
        const bool sup = ModMain::LivelloSup != 0;
        // `Form_Resize` looks at whether this heading is hidden to decide if the window ends
        // before the mode column.
        LblInjSet->setVisible(sup);
        const int32_t n = IniettoriValore(3, 1).value_or(0);
        for (size_t i = 0; i < 8; ++i) {
            const bool mostra = static_cast<int32_t>(i) < n;
            CmbSelecT[i]->setVisible(mostra && sup);
            for (QWidget* w : {static_cast<QWidget*>(CmdDefaultTime[i]), static_cast<QWidget*>(HScrTime[i]),
                               static_cast<QWidget*>(ChkBank[i]), static_cast<QWidget*>(LblInj[i]),
                               static_cast<QWidget*>(LblTimeBenz[i]), static_cast<QWidget*>(LblTimeGas[i]),
                               static_cast<QWidget*>(LblTimeCor[i])})
                w->setVisible(mostra);
            if (ChkBank[i]->isChecked()) ColoriPieni(LblTimeCor[i], 0xFFFFFF, IniettoriCollegato);
            else ColoriPieni(LblTimeCor[i], Pulsante::ColoreTestoSistema, Pulsante::ColoreFacciaSistema);
        }
        PosizionaIndicatoreBanco();
    }
    // The height follows the rows now shown.
    Form_Resize();
}

// Stages the offset for one row and, if that row is linked, the same value for the other ticked
// rows in use. With four rows, 1 and 3 ticked, moving row 1 to 5 stages 5 for values 24 and 22.
// Nothing is sent here; the caller posts the write.
void FrmInjSetPopUp::ModificaOffset(int Index, int32_t valore) {
    const auto k = static_cast<size_t>(Index);
    ModificaSingola(ModBlck::ModificheBlocco3, valore, 24 - Index, 0);
    if (ModMain::MatSoglie[14] != 0 && ChkBank[k]->isChecked()) {
        // The count comes from the block, so it is capped at 8 to stay within the row arrays.
        const int32_t n = std::min(IniettoriValore(3, 1).value_or(0), 8);
        for (int r = 0; r < n; ++r)
            if (r != Index && ChkBank[static_cast<size_t>(r)]->isChecked())
                ModBlck::ModificheBlocco3.push_back({valore, 24 - r, 0});
    }
}

// Returns true only if a change was staged and posted, which is the answer `CursoreScritto` gets
// from its first callback.
bool FrmInjSetPopUp::HScrTime_Change(int Index) {
    if (InAggiornamento || !SlotLibero() || Index < 0 || Index > 7) return false;
    const auto k = static_cast<size_t>(Index);
    HScrTime[k]->setEnabled(false);
    ModificaOffset(Index, HScrTime[k]->value());
    HScrTime[k]->setEnabled(true);
    Posta(REQ_WRITE_BLK3);
    return true;
}

// Writes zero by the same path as the bar, so linked rows go back to zero together. The bar itself
// is not moved here.
void FrmInjSetPopUp::CmdDefaultTime_Click(int Index) {
    if (InAggiornamento || !SlotLibero() || Index < 0 || Index > 7) return;
    ModificaOffset(Index, 0);
    Posta(REQ_WRITE_BLK3);
}

void FrmInjSetPopUp::ChkBank_Click(int Index) {
    if (InAggiornamento || !SlotLibero() || Index < 0 || Index > 7) return;
    // A reference: the mask in memory is changed first and the request is posted after it. The box
    // has already flipped when the click arrives. The row's bit is cleared, then set again if the
    // box is ticked: 0x05 with row 2 ticked becomes 0x07.
    uint8_t& banchi = ModMain::MatSoglie[14];
    banchi = static_cast<uint8_t>(banchi & ~(1u << Index));
    if (ChkBank[static_cast<size_t>(Index)]->isChecked()) banchi = static_cast<uint8_t>(banchi | (1u << Index));
    Posta(REQ_WRITE_BANK_OPTIONS);
}

void FrmInjSetPopUp::CmbSelecT_Click(int Index) {
    if (InAggiornamento || Index < 0 || Index > 7) return;
    GuardiaCaricamento guardia(InAggiornamento);
    const auto k = static_cast<size_t>(Index);
    QComboBox* c = CmbSelecT[k];
    // While a request waits or runs (the injector change among them, which
    // reads the record at several steps) the choice is ignored.
    if (!SlotLibero()) {
        // Puts back the entry that matches the last state taken from memory, or none if no state
        // has been shown yet.
        c->setCurrentIndex(SelezioneMostrata[k] == 2 ? 1 : SelezioneMostrata[k] == 0 ? 0 : -1);
        return;
    }
    auto& cambio = ModBlck::CambioConfigIniettori;
    if (c->currentIndex() == 0) {
        // The order carries the row and the new state: 3 for the first entry, 0 for the second.
        // The second is ordered only if the row is not already at 0. `SelezioneMostrata` is left
        // alone, because it follows memory in `AggiornaSelezioni`.
        cambio = {1, static_cast<uint8_t>(Index), 3};
    } else if (c->currentIndex() == 1 && IniettoriValore(3, 16 - k).value_or(0) != 0) {
        cambio = {1, static_cast<uint8_t>(Index), 0};
    }
    if (cambio.Tipo != 0) Posta(REQ_SET_INJECTORS);
    // Takes the keyboard away from the box, so that further keys do not change the choice.
    CmdDefaultTime[k]->setFocus();
}

// May be called often: it asks for block 3 at most once every two seconds, counted in
// microseconds. A call refused because the slot is taken or the line is offline does not move the
// next due time.
void FrmInjSetPopUp::RichiediAggiornamentoBlocco3() {
    if (!SlotLibero() || ModMain::StatoConnessione == STATO_OFFLINE) return;
    if (ModGlobFunct::LeggiMicrosecondi() > ProssimaLetturaBlocco3) {
        ModMain::RichiediOperazione(REQ_READ_BLK3, false);
        ProssimaLetturaBlocco3 = ModGlobFunct::LeggiMicrosecondi() + 2'000'000;
    }
}

// ---- Live columns and service view

void FrmInjSetPopUp::AggiornaTempiInj() {
    // All four values run backwards through their blocks. Row 1 uses state 16, gas time 7, petrol
    // time 15 and offset 24; row 8 uses 9, 0, 8 and 17. A row in state 0 shows plain zeros for
    // both times, and a value that cannot be read counts as 0.
    for (size_t i = 0; i < 8; ++i) {
        const int32_t stato = IniettoriValore(3, 16 - i).value_or(0);
        LblStatoInj[i]->setText(QString::number(stato));
        if (stato != 0) {
            int32_t d1 = 2, d2 = 2;
            LblTimeGas[i]->setText(QString::fromStdString(ModGlobFunct::FormattaNumeroZeri(IniettoriValore(1, 7 - i).value_or(0), d1)));
            LblTimeBenz[i]->setText(QString::fromStdString(ModGlobFunct::FormattaNumeroZeri(IniettoriValore(1, 15 - i).value_or(0), d2)));
        } else {
            LblTimeGas[i]->setText(QStringLiteral("0"));
            LblTimeBenz[i]->setText(QStringLiteral("0"));
        }
        LblTimeCor[i]->setText(QString::number(IniettoriValore(3, 24 - i).value_or(0)));
    }
}

void FrmInjSetPopUp::MostraParametriInj(bool Visibili) {
    FrmPilotaggioInj->setVisible(Visibili);
    if (Visibili) FrmPilotaggioInj->raise();
    // The state texts are kept current by `AggiornaTempiInj` even while hidden, so showing the
    // labels is enough.
    for (QLabel* l : LblStatoInj) l->setVisible(Visibili);
}

// ---- Activation and closing

void FrmInjSetPopUp::Form_Activate() {
    raise();
    attivo_ = true;
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(false);
    AnteprimaTasti::TieniTastiera(this);
}

// Covers the ways of hiding that do not pass through `Form_QueryUnload`. The flag makes sure the
// matching call is not made twice for one activation.
void FrmInjSetPopUp::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!attivo_) return;
    attivo_ = false;
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(true);
}

void FrmInjSetPopUp::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // Cleared before `hide()`, so that the hide event finds nothing left to undo.
    attivo_ = false;
    MDIFrm::Interfaccia().AbilitaDisabilitaForm(true);
    // Mode 0 only hides the popup: `Cancel` set to 1 tells the caller not to unload it, and the
    // main window goes to the `SCHEDA_COMMUTAZIONE` tab. Other modes leave `Cancel` and the tab
    // unchanged.
    if (UnloadMode == 0) {
        Cancel = 1;
        hide();
        MDIFrm::Interfaccia().SelezioneScheda(SCHEDA_COMMUTAZIONE);
    }
}
