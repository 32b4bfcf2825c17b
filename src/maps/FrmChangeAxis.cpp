/*
 * Runs a modal editor for two map axes, with the grid's cell texts as the state being edited.
 * Form_Load copies the working axes and index vectors, lays out the widgets, then fills lists,
 * captions and cells in that order. Typing and autoscale change only the grid text; a preset
 * choice also carries the whole grid into the axis copies and writes the result back. OK is the
 * path by which edits reach the program: it normalises the current cell, checks the grid,
 * recomputes the vectors, stores everything and posts the write. Grid row r holds axis point r -
 * 1, because row 0 is the header.
 */
#include "maps/FrmChangeAxis.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/FontComboRinviato.h"
#include "core/Domande.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "engine/MDIFrmLetture.h"
#include "engine/ModMainRichieste.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "link/ModMappeDati.h"
#include "maps/AssiModifica.h"
#include "maps/ColoriMappa.h"
#include "maps/ModBlckAssi.h"
#include "platform/Dialoghi.h"

namespace FrmChangeAxis_ {

constexpr int Larghezza = 9000; // designed size, twips
constexpr int Altezza = 7500;
constexpr int ColonnaTinj = AssiModifica::ColonnaTinj;
constexpr int ColonnaRpm = AssiModifica::ColonnaRpm;
// The injection-time axis has 23 points, in rows 1 to 23, while rpm has 24, so row 24 of the
// injection-time column belongs to no point and must be neither edited nor normalised.
constexpr int RigaRiserva = 24; // column 0 has no point 23

// Fifteen twips make one pixel, and adding 0.5 before the cast rounds positive sizes to the
// nearest pixel: 225 twips give 15, 1665 give 111.
int Px(double twips) { return static_cast<int>(twips / 15.0 + 0.5); }

} // namespace FrmChangeAxis_

using namespace FrmChangeAxis_;

// Builds and wires the widgets but leaves them empty and unplaced; Form_Load has to run before the
// dialog is shown.
FrmChangeAxis::FrmChangeAxis(QWidget* proprietario) : QDialog(proprietario) {
    setObjectName(QStringLiteral("FrmChangeAxis"));
    setModal(true);
    MSFGAssi = new GrigliaDati(this);
    MSFGAssi->setObjectName(QStringLiteral("MSFGAssi"));
    connect(MSFGAssi, &GrigliaDati::EnterCell, this, &FrmChangeAxis::MSFGAssi_EnterCell);
    connect(MSFGAssi, &GrigliaDati::LeaveCell, this, &FrmChangeAxis::MSFGAssi_LeaveCell);
    connect(MSFGAssi, &GrigliaDati::KeyPress, this, &FrmChangeAxis::MSFGAssi_KeyPress);
    connect(MSFGAssi, &GrigliaDati::KeyUp, this, &FrmChangeAxis::MSFGAssi_KeyUp);
    auto pulsante = [this](const char* nome, void (FrmChangeAxis::*azione)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        // Buttons in a QDialog are auto-default otherwise, and Enter could then click one of them
        // instead of just confirming a grid cell.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, azione);
        return b;
    };
    CmdOk = pulsante("CmdOk", &FrmChangeAxis::CmdOk_Click);
    CmdDefault = pulsante("CmdDefault", &FrmChangeAxis::CmdDefault_Click);
    CmdAnnulla = pulsante("CmdAnnulla", &FrmChangeAxis::CmdAnnulla_Click);
    CmdAutoscaleX = pulsante("CmdAutoscaleX", &FrmChangeAxis::CmdAutoscaleX_Click);
    CmdAutoscaleY = pulsante("CmdAutoscaleY", &FrmChangeAxis::CmdAutoscaleY_Click);
    Lblrpm = new QLabel(this);
    Lblrpm->setObjectName(QStringLiteral("Lblrpm"));
    lbltnj = new QLabel(this);
    lbltnj->setObjectName(QStringLiteral("lbltnj"));
    // The lambdas capture k by value, so each list reports its own position, which is also its
    // index in the vector and in the preset point tables.
    for (int k = 0; k < 12; ++k) {
        auto* r = new QComboBox(this);
        ModMain::ImpostaMembro(r, QStringLiteral("CmbRPM"), k);
        connect(r, &QComboBox::currentIndexChanged, this, [this, k] { CmbRPM_Click(k); });
        CmbRPM.push_back(r);
        auto* t = new QComboBox(this);
        ModMain::ImpostaMembro(t, QStringLiteral("CmbTINJ"), k);
        connect(t, &QComboBox::currentIndexChanged, this, [this, k] { CmbTINJ_Click(k); });
        CmbTINJ.push_back(t);
    }
}

// The order matters: the copies come first because the later steps read them, the grid gets its
// size before any text, and the lists get their items before CaricaComboAssi selects among them.
void FrmChangeAxis::Form_Load() {
    if (ModMain::FinestraPrincipale) setWindowIcon(ModMain::FinestraPrincipale->windowIcon());
    InCaricamento = false;
    AsseRpm = ModMain::AsseRpmLavoro;
    AsseTinj = ModMain::AsseTinjLavoro;
    VettRpm = ModBlck::VettoreRpm;
    VettTinj = ModBlck::VettoreTinj;
    PredisponiPuntatori();
    InizializzaGrafica();
    RiempiLeCombo();
    CaricaLingua();
    InizializzaDati();
    CaricaComboAssi();
}

void FrmChangeAxis::PredisponiPuntatori() {}

// Places everything in twips and converts with Px at the end. The unit b is (9000 - 675) / 5 =
// 1665 twips, the width of a button; the grid is two units wide, 3330 twips or 222 pixels.
void FrmChangeAxis::InizializzaGrafica() {
    const double b = (Larghezza - 675) / 5.0;
    const double altezzaOk = b / 3.0;
    // While the grid is disabled MSFGAssi_EnterCell does not redirect the current cell, so the
    // setup can touch the reserved cell. The last line of this method enables it again.
    MSFGAssi->setEnabled(false);
    MSFGAssi->Rows(25);
    MSFGAssi->Cols(2);
    MSFGAssi->FixedRows(1);
    MSFGAssi->FixedCols(0);
    const double sinistraGriglia = b + 450, larghezzaGriglia = 2 * b, altezzaGriglia = Altezza - 675;
    MSFGAssi->setGeometry(Px(sinistraGriglia), Px(225), Px(larghezzaGriglia), Px(altezzaGriglia));
    MSFGAssi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MSFGAssi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame is taken off both sides, in twips, plus 15 spare: with a 1-pixel frame each column
    // gets (3330 - 15 - 30) / 2 = 1642 twips, and the two fit without a scroll bar.
    for (int c = 0; c < 2; ++c) MSFGAssi->ColWidth(c, static_cast<int32_t>((larghezzaGriglia - 15 - 2 * 15 * MSFGAssi->frameWidth()) / 2));
    // Dividing by 26 for 25 rows leaves slack: 6825 / 26 gives 262 twips, so the rows take 6550
    // and the last one stays visible although scrolling is off.
    for (int r = 0; r < 25; ++r) MSFGAssi->RowHeight(r, static_cast<int32_t>(altezzaGriglia / 26));
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 2; ++c) MSFGAssi->CellAlignment(r, c, 4);
    // Marks the first and last point of each axis: rows 1 and 23 for injection time, 1 and 24 for
    // rpm.
    for (auto [r, c] : {std::pair{1, ColonnaTinj}, {23, ColonnaTinj}, {1, ColonnaRpm}, {24, ColonnaRpm}})
        MSFGAssi->CellBackColor(r, c, 0x00FF00);
    MSFGAssi->CellBackColor(RigaRiserva, ColonnaTinj, ColoriMappa::ColoreFacciaSistema);

    CmdOk->setGeometry(Px(225), Px(225), Px(b), Px(altezzaOk));
    CmdDefault->setGeometry(Px(225), Px(225 + altezzaOk + 225), Px(b), Px(altezzaOk));
    CmdAnnulla->setGeometry(Px(225), Px(225 + 2 * (altezzaOk + 225)), Px(b), Px(altezzaOk));
    const double fondo = 225 + altezzaGriglia - 225;
    CmdAutoscaleX->setGeometry(Px(225), Px(fondo - 1.5 * altezzaOk), Px(b), Px(1.5 * altezzaOk));
    CmdAutoscaleY->setGeometry(Px(225), Px(fondo - 3 * altezzaOk - 225), Px(b), Px(1.5 * altezzaOk));

    const bool sup = ModMain::LivelloSup != 0;
    // With a nonzero LivelloSup the lists stand to the right of the grid, since both are shown;
    // otherwise they take the grid's own place, because just one of the two is visible.
    const double x = sup ? sinistraGriglia + larghezzaGriglia : sinistraGriglia;
    // The suggested height is in pixels, so it is turned into twips here to go through Px like the
    // other sizes.
    const int altezzaLista = FontComboRinviato::AltezzaSuggerita(CmbRPM[0]) * 15;
    Lblrpm->setGeometry(Px(x + 225), Px(225), Px(b - 225), Px(altezzaLista));
    lbltnj->setGeometry(Px(x + b + 225), Px(225), Px(b - 225), Px(altezzaLista));
    // Half a button height, 555 / 2 = 277 twips in whole numbers, plus a gap of 225 puts the lists
    // 502 twips apart.
    const int h = static_cast<int>(std::lround(altezzaOk)) / 2;
    for (int k = 0; k < 12; ++k) {
        const double alto = 225 + altezzaLista + 225 + k * (h + 225);
        CmbRPM[static_cast<size_t>(k)]->setGeometry(Px(x + 225), Px(alto), Px(b - 225), Px(altezzaLista));
        CmbTINJ[static_cast<size_t>(k)]->setGeometry(Px(x + b + 225), Px(alto), Px(b - 225), Px(altezzaLista));
    }
    // The width follows the right-hand list column even when the lists are hidden. Without
    // LivelloSup that column ends at 5445 twips, exactly the grid's right edge, so the same sum
    // fits both layouts.
    const int larghezza = CmbTINJ[0]->x() + CmbTINJ[0]->width() + Px(450);
    const int fondoListe = CmbTINJ[11]->y() + CmbTINJ[11]->height() + Px(225);
    // The height never falls below the designed 500 pixels, but grows when a taller font pushes
    // the last list further down.
    setFixedSize(larghezza, std::max(Px(Altezza), fondoListe));

    // Map 0 edited in the coarse view: the presets lead, the grid is for the second level.
    const bool ridotta = (ModMain::MatSoglie[15] & 0x08) != 0;
    // Bit 0x08 set shows the presets alone, clear shows the grid alone, and a nonzero LivelloSup
    // shows both in either case. The autoscale buttons go with the grid, as they work on its
    // cells.
    const bool griglia = !ridotta || sup;
    const bool preset = ridotta || sup;
    for (QWidget* w : {static_cast<QWidget*>(MSFGAssi), static_cast<QWidget*>(CmdAutoscaleX),
                       static_cast<QWidget*>(CmdAutoscaleY)})
        w->setVisible(griglia);
    for (size_t k = 0; k < 12; ++k) {
        CmbRPM[k]->setVisible(preset);
        CmbTINJ[k]->setVisible(preset);
    }
    Lblrpm->setVisible(preset);
    lbltnj->setVisible(preset);
    MSFGAssi->setEnabled(true);
}

// Clearing a list and adding the first items changes its current index, which fires the click
// handlers; InCaricamento makes them return before they overwrite grid cells.
void FrmChangeAxis::RiempiLeCombo() {
    InCaricamento = true;
    QStringList rpm, tinj;
    for (const auto& v : AssiModifica::VociRpm()) rpm << QString::fromStdString(v);
    for (const auto& v : AssiModifica::VociTinj()) tinj << QString::fromStdString(v);
    for (size_t k = 0; k < 12; ++k) {
        CmbRPM[k]->clear();
        CmbRPM[k]->addItems(rpm);
        CmbTINJ[k]->clear();
        CmbTINJ[k]->addItems(tinj);
    }
    InCaricamento = false;
}

// PrimaVoce is the entry just after the section heading, or 0 without a dictionary or with the
// heading out of range. The other methods take their messages as offsets from it, so this must run
// before any of them can show one.
void FrmChangeAxis::CaricaLingua() {
    const int16_t k = ModMain::CercaSezione("[Frm_Assi]");
    PrimaVoce = ModMain::Dizionario && k <= ModMain::Dizionario->UboundVoci() ? static_cast<int16_t>(k + 1) : 0;
    auto voce = [this](int n) { return ModMain::VoceLingua(static_cast<int16_t>(PrimaVoce + n)); };
    MSFGAssi->TextMatrix(0, ColonnaTinj, voce(0));
    lbltnj->setText(voce(0));
    MSFGAssi->TextMatrix(0, ColonnaRpm, voce(1));
    Lblrpm->setText(voce(1));
    setWindowTitle(voce(2));
    CmdOk->setText(voce(3));
    CmdDefault->setText(voce(4));
    CmdAnnulla->setText(voce(5));
    CmdAutoscaleY->setText(voce(7));
    CmdAutoscaleX->setText(voce(8));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// The texts are read first and written back whole, so the column headers set by CaricaLingua
// survive the trip through AssiModifica.
void FrmChangeAxis::InizializzaDati() {
    TestiGriglia t = ColoriMappa::LeggiTesti(MSFGAssi);
    AssiModifica::InizializzaDati(t, AsseRpm, AsseTinj);
    ColoriMappa::ScriviTesti(MSFGAssi, t);
}

// Selects in each list the entry for its axis point, as held in the axis copies and not in the
// grid. The flag keeps these selections from being taken for user choices.
void FrmChangeAxis::CaricaComboAssi() {
    InCaricamento = true;
    for (size_t k = 0; k < 12; ++k) {
        CmbRPM[k]->setCurrentIndex(AssiModifica::TrovaValoreRPM(AsseRpm[AssiModifica::PuntiRpm[k]]));
        CmbTINJ[k]->setCurrentIndex(AssiModifica::TrovaValoreTNJ(AsseTinj[AssiModifica::PuntiTinj[k]]));
    }
    InCaricamento = false;
}

void FrmChangeAxis::CaricaGrigliaInAssi() {
    AssiModifica::CaricaGrigliaInAssi(ColoriMappa::LeggiTesti(MSFGAssi), AsseRpm, AsseTinj);
}

// Lets AssiModifica work on the grid texts and both axis copies together, then shows the resulting
// texts. The callers run CaricaGrigliaInAssi first, so that the copies match the grid on entry.
void FrmChangeAxis::SpianaAssi() {
    TestiGriglia t = ColoriMappa::LeggiTesti(MSFGAssi);
    AssiModifica::SpianaAssi(t, AsseRpm, AsseTinj);
    ColoriMappa::ScriviTesti(MSFGAssi, t);
}

// Passes one cell's text through the column's check and writes it back in the column's format.
// Header cells and the reserved cell are skipped, so callers may hand over whatever cell is
// current.
void FrmChangeAxis::NormalizzaCella(int32_t r, int32_t c) {
    if (r <= 0 || (r == RigaRiserva && c == ColonnaTinj)) return;
    std::string testo = MSFGAssi->TextMatrix(r, c).toStdString();
    const float v = AssiModifica::ControllaValore(testo, c);
    MSFGAssi->TextMatrix(r, c, QString::fromStdString(AssiModifica::TestoValore(v, c)));
}

namespace FrmChangeAxis_ {

// Common path of both list columns: collects the twelve positions of one axis, lets SceltaValida
// judge the new one at k among them, and calls scrivi only if it passes.
template <typename F>
void SceltaPreset(FrmChangeAxis& f, const std::vector<QComboBox*>& liste, int k, F scrivi) {
    if (f.InCaricamento) return;
    std::array<int32_t, 12> posizioni{};
    for (size_t i = 0; i < 12; ++i) posizioni[i] = liste[i]->currentIndex();
    if (!AssiModifica::SceltaValida(posizioni, k)) {
        Piattaforma::MostraMessaggio(ModMain::VoceLingua(static_cast<int16_t>(f.PrimaVoce + 12)), {});
        // The axis copies have not been touched yet, so reloading the lists from them undoes the
        // refused choice.
        f.CaricaComboAssi();
        return;
    }
    scrivi(posizioni[static_cast<size_t>(k)]);
}

} // namespace FrmChangeAxis_

void FrmChangeAxis::CmbRPM_Click(int Index) {
    SceltaPreset(*this, CmbRPM, Index, [this, Index](int32_t pos) {
        // The cell being typed into counts as it would on leaving it.
        NormalizzaCella(MSFGAssi->Row(), MSFGAssi->Col());
        // The point's table index plus 1 gives its row, below the header.
        MSFGAssi->TextMatrix(AssiModifica::PuntiRpm[static_cast<size_t>(Index)] + 1, ColonnaRpm,
                             QString::number(AssiModifica::ValoreVoceRpm(pos)));
        CaricaGrigliaInAssi();
        SpianaAssi();
    });
}

void FrmChangeAxis::CmbTINJ_Click(int Index) {
    SceltaPreset(*this, CmbTINJ, Index, [this, Index](int32_t pos) {
        NormalizzaCella(MSFGAssi->Row(), MSFGAssi->Col());
        // The list value is divided by 1000 for the cell, so 2500 is shown as 2.5.
        MSFGAssi->TextMatrix(AssiModifica::PuntiTinj[static_cast<size_t>(Index)] + 1, ColonnaTinj,
                             QString::fromStdString(MappeOperazioni::TestoNumero(AssiModifica::ValoreVoceTinj(pos) / 1000.0)));
        // The whole grid goes into the copies, not just the chosen point, so values typed earlier
        // are taken along before SpianaAssi runs on them.
        CaricaGrigliaInAssi();
        SpianaAssi();
    });
}

// Returns true when AssiModifica reports no lines; otherwise shows them all in one message under a
// common heading. It changes neither grid nor axes.
bool FrmChangeAxis::ControllaAssi() {
    const std::vector<std::string> righe = AssiModifica::ControllaAssi(ColoriMappa::LeggiTesti(MSFGAssi));
    if (righe.empty()) return true;
    QString testo = ModMain::VoceLingua(static_cast<int16_t>(PrimaVoce + 12)) + QStringLiteral("\r\n\r\n");
    for (const auto& r : righe) testo += QString::fromStdString(r) + QStringLiteral("\r\n");
    Piattaforma::MostraMessaggio(testo, {});
    return false;
}

// A failed check returns before anything is stored and leaves the dialog open for correction. The
// current cell is normalised first because the user may still be typing in it.
void FrmChangeAxis::CmdOk_Click() {
    NormalizzaCella(MSFGAssi->Row(), MSFGAssi->Col());
    if (!ControllaAssi()) return;
    CaricaGrigliaInAssi();
    // A last rpm point of 126 is lowered to 125 before the vectors are computed, so that axis and
    // vector agree.
    if (AsseRpm[23] == 126) AsseRpm[23] = 125;
    ModBlck::CalcolaVettoriAssi(VettRpm, VettTinj, AsseRpm, AsseTinj, false);
    ModMain::AsseRpmLavoro = AsseRpm;
    ModMain::AsseTinjLavoro = AsseTinj;
    ModBlck::VettoreRpm = VettRpm;
    ModBlck::VettoreTinj = VettTinj;
    // The request carries no axis data, just its code and a flag, so the working values have to be
    // in place before it is posted.
    ModMain::RichiediOperazione(REQ_WRITE_MAP_AXES, true);
    accept();
}

// After confirmation the default vectors are loaded into the copies and the axes recomputed with
// the flag true, where CmdOk_Click passes false. The grid must be refilled before CmdOk_Click,
// which reads its values from there; if its check fails, the defaults stay on screen unsaved.
void FrmChangeAxis::CmdDefault_Click() {
    if (Piattaforma::MostraMessaggio(ModMain::VoceLingua(static_cast<int16_t>(PrimaVoce + 11)),
                                     ModMain::TitoloFinestraPrincipale(),
                                     Piattaforma::IconaMessaggio::Domanda,
                                     Domande::AssiPredefiniti) != Piattaforma::RispostaMessaggio::Si)
        return;
    ModMain::CaricaVettoriRpmTinj(VettRpm, VettTinj, ModMain::PercorsoConfigDefault);
    ModBlck::CalcolaVettoriAssi(VettRpm, VettTinj, AsseRpm, AsseTinj, true);
    InizializzaDati();
    CmdOk_Click();
}

void FrmChangeAxis::CmdAnnulla_Click() { reject(); }

// The question names the axis by its column header, set between two dictionary entries. Only the
// grid text is rescaled; the axis copies follow at the next preset choice or at OK.
void FrmChangeAxis::AdattaScala(int32_t conta, int32_t colonna) {
    const QString domanda = ModMain::VoceLingua(static_cast<int16_t>(PrimaVoce + 9)) + MSFGAssi->TextMatrix(0, colonna) +
                            ModMain::VoceLingua(static_cast<int16_t>(PrimaVoce + 10));
    if (Piattaforma::MostraMessaggio(domanda, ModMain::TitoloFinestraPrincipale(), Piattaforma::IconaMessaggio::Domanda,
                                     Domande::ScalaAsse) != Piattaforma::RispostaMessaggio::Si)
        return;
    TestiGriglia t = ColoriMappa::LeggiTesti(MSFGAssi);
    AssiModifica::AdattaScala(t, conta, colonna);
    ColoriMappa::ScriviTesti(MSFGAssi, t);
}

void FrmChangeAxis::CmdAutoscaleX_Click() {
    AdattaScala(24, ColonnaRpm);
    // The result is ignored on purpose of the flow: the check here just informs, and CmdOk_Click
    // repeats it before storing.
    ControllaAssi();
}

void FrmChangeAxis::CmdAutoscaleY_Click() {
    AdattaScala(23, ColonnaTinj);
    ControllaAssi();
}

// Steps back from the reserved cell to row 23, the last injection-time point, once setup has
// enabled the grid.
void FrmChangeAxis::MSFGAssi_EnterCell() {
    if (MSFGAssi->isEnabled() && MSFGAssi->Row() == RigaRiserva && MSFGAssi->Col() == ColonnaTinj)
        MSFGAssi->Row(RigaRiserva - 1);
}

// Edits the cell text in place, one character at a time: "12" and then 5 gives "125". Range and
// format are not looked at until NormalizzaCella runs on Enter or on leaving the cell.
void FrmChangeAxis::MSFGAssi_KeyPress(int16_t KeyAscii) {
    const int32_t r = MSFGAssi->Row(), c = MSFGAssi->Col();
    QString t = MSFGAssi->TextMatrix(r, c);
    if (KeyAscii >= '0' && KeyAscii <= '9') {
        MSFGAssi->TextMatrix(r, c, t + QChar(KeyAscii));
    } else if (KeyAscii == ',' || KeyAscii == '.') {
        // One decimal point, in the injection-time column only.
        if (c == ColonnaTinj && !t.contains(',') && !t.contains('.')) MSFGAssi->TextMatrix(r, c, t + QChar(KeyAscii));
    } else if (KeyAscii == 8) {
        // Removing the last remaining character leaves "0" rather than an empty cell: "12" becomes
        // "1", then "0".
        MSFGAssi->TextMatrix(r, c, t.size() < 2 ? QStringLiteral("0") : t.left(t.size() - 1));
    } else if (KeyAscii == 13) {
        NormalizzaCella(r, c);
        if (r + 1 < MSFGAssi->Rows()) {
            // Moving the row makes the grid report leaving the cell; the flag stops
            // MSFGAssi_LeaveCell from normalising it a second time.
            staLasciando_ = true; // already normalised
            MSFGAssi->Row(r + 1);
            staLasciando_ = false;
        }
    }
}

void FrmChangeAxis::MSFGAssi_KeyUp(int16_t KeyCode, int16_t) {
    // Here 46 is the key code of Delete, while in MSFGAssi_KeyPress the same number is the
    // character '.'. The emptied cell is normalised when it is left.
    if (KeyCode == 46) MSFGAssi->Text(QString());
}

void FrmChangeAxis::MSFGAssi_LeaveCell() {
    if (staLasciando_) return;
    NormalizzaCella(MSFGAssi->Row(), MSFGAssi->Col());
}

void FrmChangeAxis::keyReleaseEvent(QKeyEvent* e) { QDialog::keyReleaseEvent(e); }

namespace ModMapEditor {

void ApriEditorAssi() {
    // Axes this connection did not read are not the ECU's to show or change;
    // the map page's opening reads them again.
    if (ModMain::NonLette.Vettori) {
        ModMain::MostraVoce(MDIFrm::VoceVettoriNonLetti);
        return;
    }
    // The dialog lives on the stack for this one session. Its result is not read, because
    // CmdOk_Click has already stored and posted everything by the time it closes.
    FrmChangeAxis d(ModMain::FinestraPrincipale.data());
    d.Form_Load();
    if (EseguiEditorAssi)
        EseguiEditorAssi(d);
    else
        Piattaforma::EseguiDialogo(d);
}

} // namespace ModMapEditor
