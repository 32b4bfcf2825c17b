// The lambda page's map editor (held keys, value-entry dialog, highlight),
// threshold boxes and live view.
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "controls/GrigliaDati.h"
#include "core/Conversioni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckDatiLive.h"
#include "maps/FrmEnterValue.h"
#include "platform/Dialoghi.h"
#include "switchover/FRM_ZEBLambda.h"
#include "switchover/LambdaRegole.h"

using namespace ModZebPagina;
namespace L = LambdaRegole;

namespace {

char LambdaEventiSep() { return ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0]; }

// An empty or unreadable text counts as 0, so callers that must tell the two apart use NumeroVoce
// directly.
double LambdaEventiNumero(const QString& t) { return NumeroVoce(t).value_or(0.0); }

QString LambdaEventiTesto(double v) { return QString::fromStdString(L::TestoNumero(v, LambdaEventiSep())); }

std::optional<int32_t> LambdaEventiValore(size_t b, size_t k) {
    if (b >= TabellaBlocchi.size() || k >= TabellaBlocchi[b].Valori.size()) return std::nullopt;
    return TabellaBlocchi[b].Valori[k];
}

} // namespace

// ---- Highlight

void FRM_ZEBLambda::EvidenziaCella(GrigliaDati* g) {
    if (ColoreInCorso) return;
    // The selected rectangle on the map, the current cell on an axis.
    const bool mappa = g == GrdEmul;
    // A selection can be dragged either way, so the corners are sorted first: Row 3 with RowSel 1
    // paints rows 1 to 3.
    const int r0 = mappa ? std::min(g->Row(), g->RowSel()) : g->Row();
    const int r1 = mappa ? std::max(g->Row(), g->RowSel()) : g->Row();
    const int c0 = mappa ? std::min(g->Col(), g->ColSel()) : g->Col();
    const int c1 = mappa ? std::max(g->Col(), g->ColSel()) : g->Col();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            g->CellBackColor(r, c, 0x00FFFF);
            g->CellForeColor(r, c, 0);
        }
}

void FRM_ZEBLambda::RipristinaColoriGriglia(GrigliaDati* g) {
    if (ColoreInCorso) return;
    // While the flag is up, cell signals that lead back here or to EvidenziaCella return at once,
    // so the repaint cannot set off another one.
    ColoreInCorso = true;
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c) {
            g->CellBackColor(r, c, 0xFFFFFF);
            g->CellForeColor(r, c, 0);
        }
    ColoreInCorso = false;
}

// ---- Map editor

void FRM_ZEBLambda::Griglia_KeyDown(int griglia, int16_t KeyCode, int16_t Shift) {
    // TastoPremuto also bars re-entry: the editing loop below is still running while the key
    // repeats, and a second KeyDown would start a loop inside it.
    if (!SlotLibero() || KeyCode == 16 || TastoPremuto || !L::TastoPasso(KeyCode)) return;
    if (griglia == 2) {
        // Returns only when the loop has ended, so one long press gives one write with the final
        // values, not one per step.
        ModificaCelleEmulazione(KeyCode, Shift);
        StadiaMappa();
        PostaEmulazione();
        return;
    }
    GrigliaDati* g = griglia == 0 ? GrdRpm : GrdBar;
    ModificaAsse(g, griglia == 0, KeyCode, Shift);
    // The whole axis is staged, not just the changed point: rpm in words 0 to 11, pressure from
    // word 12. The texts in the grid are the source.
    ListaModifiche l;
    if (griglia == 0)
        for (int c = 0; c < L::Colonne; ++c)
            l.push_back({static_cast<int32_t>(Conv::ArrotondaPari(LambdaEventiNumero(GrdRpm->TextMatrix(0, c)))), c, 0});
    else
        for (int r = 0; r < L::Righe; ++r)
            l.push_back({static_cast<int32_t>(Conv::ArrotondaPari(LambdaEventiNumero(GrdBar->TextMatrix(r, 0)))), 12 + r, 0});
    ModBlck::ModificheBlocco11 = std::move(l);
    PostaEmulazione();
}

void FRM_ZEBLambda::ModificaAsse(GrigliaDati* g, bool rpm, int16_t KeyCode, int16_t Shift) {
    TastoPremuto = true;
    const int n = rpm ? L::Colonne : L::Righe;
    // The key steps the current cell, so that cell's own neighbours bound it,
    // not those of the selection's far corner: the axis written stays rising.
    const int k = std::clamp(rpm ? g->Col() : g->Row(), 0, n - 1);
    auto cella = [&](int i) { return rpm ? g->TextMatrix(0, i) : g->TextMatrix(i, 0); };
    // A point between 2000 and 3000 can move only within those two. The ends have no neighbour on
    // one side, so the first is bounded by 0 and the last by 6000 for rpm or 5000 for pressure.
    const int32_t massimo = k + 1 < n ? static_cast<int32_t>(LambdaEventiNumero(cella(k + 1))) : (rpm ? 6000 : 5000);
    const int32_t minimo = k > 0 ? static_cast<int32_t>(LambdaEventiNumero(cella(k - 1))) : 0;
    int32_t v = static_cast<int32_t>(Conv::ArrotondaPari(LambdaEventiNumero(g->Text())));
    QPointer<FRM_ZEBLambda> io(this);
    while (io && TastoPremuto) {
        v = L::PassoAsse(v, KeyCode, Shift, rpm ? 100 : 10, rpm ? 1000 : 100, minimo, massimo);
        g->Text(QString::number(v));
        // The step comes before the wait, so even a brief tap moves the value once; a held key
        // then moves it about four times a second. Events have to be handled during this wait, as
        // the loop ends through a handler clearing TastoPremuto.
        ModGlobFunct::AttendiMicrosecondi(250000);
    }
}

void FRM_ZEBLambda::ModificaCelleEmulazione(int16_t KeyCode, int16_t Shift) {
    TastoPremuto = true;
    const bool codice = ModoCodice();
    const int posizione = CmbSondaSel->currentIndex();
    // The rectangle is fixed before the loop, so the cells being stepped stay the same for the
    // whole press.
    const int r0 = std::min(GrdEmul->Row(), GrdEmul->RowSel()), r1 = std::max(GrdEmul->Row(), GrdEmul->RowSel());
    const int c0 = std::min(GrdEmul->Col(), GrdEmul->ColSel()), c1 = std::max(GrdEmul->Col(), GrdEmul->ColSel());
    QPointer<FRM_ZEBLambda> io(this);
    while (io && TastoPremuto) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                // Each cell steps from its own displayed value, so differing cells in the
                // selection are not levelled to one figure.
                const double v = L::PassoCella(LambdaEventiNumero(GrdEmul->TextMatrix(r, c)), codice, KeyCode, Shift, posizione);
                GrdEmul->TextMatrix(r, c, codice ? QString::number(static_cast<int>(v)) : LambdaEventiTesto(v));
            }
        ModGlobFunct::AttendiMicrosecondi(150000);
    }
}

// Stages all 48 cells from the grid's texts, replacing what was staged before. Mode decides
// whether a text is read as a code or as volts.
void FRM_ZEBLambda::StadiaMappa() {
    const bool codice = ModoCodice();
    ListaModifiche l;
    for (int c = 0; c < L::Colonne; ++c)
        for (int r = 0; r < L::Righe; ++r)
            l.push_back({L::CodiceCella(LambdaEventiNumero(GrdEmul->TextMatrix(r, c)), codice), L::IndiceMappa(r, c), 0});
    ModBlck::ModificheBlocco11 = std::move(l);
}

void FRM_ZEBLambda::Griglia_KeyUp(int griglia, int16_t KeyCode, int16_t) {
    // Comes before the tests, so that any key coming up ends the loop, whichever grid it belongs
    // to.
    TastoPremuto = false;
    if (griglia != 2 || KeyCode != 13 || !SlotLibero()) return;
    int32_t operazione = 0;
    {
        // Held while the dialog is open: the focus leaves the map, and the flag keeps eventFilter
        // from wiping the highlight of the cells about to change.
        GuardiaCaricamento guardia(InCaricamento);
        operazione = ModMapEditor::ChiediValore(LimitiValore{255, -255, 100, -100, 127, -127}, 0);
    }
    if (operazione != 0) {
        const bool codice = ModoCodice();
        const int posizione = CmbSondaSel->currentIndex();
        const int r0 = std::min(GrdEmul->Row(), GrdEmul->RowSel()), r1 = std::max(GrdEmul->Row(), GrdEmul->RowSel());
        const int c0 = std::min(GrdEmul->Col(), GrdEmul->ColSel()), c1 = std::max(GrdEmul->Col(), GrdEmul->ColSel());
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                // The dialog gives the operation as its result and the number through
                // ModMain::ValoreInserito; the two are applied to each selected cell on its own
                // value.
                const double v = L::ApplicaValore(LambdaEventiNumero(GrdEmul->TextMatrix(r, c)), codice, operazione,
                                                  ModMain::ValoreInserito, posizione);
                GrdEmul->TextMatrix(r, c, codice ? QString::number(static_cast<int>(v)) : LambdaEventiTesto(v));
            }
        StadiaMappa();
        PostaEmulazione();
    } else {
        Bip();
    }
    // The focus goes back to the map whether or not a value was entered, so the next key acts on
    // the same selection.
    GrdEmul->setFocus();
}

// ---- Thresholds

void FRM_ZEBLambda::Soglia_Change(int indice) {
    // Yellow marks typing that is not yet confirmed. Texts set by a reload are skipped.
    if (InCaricamento) return;
    QPalette p = TxtSoglia[static_cast<size_t>(indice)]->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 0));
    p.setColor(QPalette::Text, Qt::black);
    TxtSoglia[static_cast<size_t>(indice)]->setPalette(p);
}

void FRM_ZEBLambda::Soglia_GotFocus(int indice) {
    // Remembers the value to fall back on if the typing is abandoned or is no number.
    ValoreSogliaMemorizzato = LambdaEventiNumero(TxtSoglia[static_cast<size_t>(indice)]->text());
}

void FRM_ZEBLambda::Soglia_LostFocus(int indice) {
    QLineEdit* t = TxtSoglia[static_cast<size_t>(indice)];
    {
        GuardiaCaricamento guardia(InCaricamento);
        // Leaving the box discards unconfirmed typing. After a confirmed edit the remembered value
        // is already the new one, so that edit stays.
        t->setText(LambdaEventiTesto(ValoreSogliaMemorizzato));
    }
    QPalette p = t->palette();
    p.setColor(QPalette::Base, QColor(192, 192, 192));
    p.setColor(QPalette::Text, Qt::black);
    t->setPalette(p);
}

void FRM_ZEBLambda::Soglia_KeyUp(int indice, int16_t KeyCode) {
    QLineEdit* t = TxtSoglia[static_cast<size_t>(indice)];
    const char sep = LambdaEventiSep();
    const int p = t->cursorPosition();
    QString testo = t->text();
    // Turns the other decimal sign into the configured one: with a comma set, 0.45 becomes 0,45.
    // The length does not change, so the cursor can return to p after setText has moved it to the
    // end.
    testo.replace(sep == '.' ? QChar(',') : QChar('.'), QChar(sep));
    if (testo != t->text()) {
        t->setText(testo);
        t->setCursorPosition(p);
    }
    if (KeyCode != 13 || !SlotLibero()) return;
    const auto numero = NumeroVoce(t->text());
    if (t->text().isEmpty() || !numero) {
        Piattaforma::MostraMessaggio(ModMain::VoceLingua(2), {});
        t->setText(LambdaEventiTesto(ValoreSogliaMemorizzato));
        t->setCursorPosition(p > 0 ? p - 1 : 0);
        return;
    }
    const int posizione = CmbSondaSel->currentIndex();
    double v = L::LimitaSoglia(*numero, posizione);
    // Compares texts, not numbers, so an accepted value typed in another form is rewritten in the
    // page's own format too.
    if (LambdaEventiTesto(v) != t->text()) {
        t->setText(LambdaEventiTesto(v));
        t->setCursorPosition(p > 0 ? p - 1 : 0);
    }
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, QColor(192, 192, 192));
    t->setPalette(pal);
    const bool alta = indice % 2 == 0;
    // High and low of a pair are neighbours: box 2 goes with 3, and box 3 with 2.
    QLineEdit* compagno = TxtSoglia[static_cast<size_t>(alta ? indice + 1 : indice - 1)];
    const double w = L::RegolaCoppia(v, LambdaEventiNumero(compagno->text()), alta);
    // If the pair rule does not accept the value, the box takes over its companion's text and the
    // returned value is what gets staged.
    if (w != v) {
        t->setText(compagno->text());
        v = w;
    }
    const int32_t codice = L::CodiceSoglia(v);
    ModificaSingola(ModBlck::ModificheBlocco11, codice, 65 + indice, 0);
    {
        GuardiaCaricamento guardia(InCaricamento);
        // The text is made again from the staged code, so the box shows what the code can express
        // rather than what was typed. It may be shorter, hence the limit on the cursor.
        t->setText(QString::fromStdString(L::TestoVolt(codice, sep)));
        t->setCursorPosition(std::min(p, static_cast<int>(t->text().size())));
    }
    // Without this, Soglia_LostFocus would put the value from before the edit back into the box.
    ValoreSogliaMemorizzato = LambdaEventiNumero(t->text());
    PostaEmulazione();
}

// ---- Live view

void FRM_ZEBLambda::AggiornaVisualizzazioniLambda() {
    // With the emulation off the two outputs are not touched and keep their last text.
    if (LambdaEventiValore(2, 2).value_or(0) & 0x10) {
        int32_t d1 = 3, d2 = 3;
        // The live copy of block 1, smoothed by the decoder.
        const auto& vivi = ModMain::BloccoAppoggio.Valori;
        auto live = [&](size_t k) { return k < vivi.size() ? vivi[k] : 0; };
        TxtLambdaOut1->setText(QString::fromStdString(ModGlobFunct::FormattaNumeroZeri(live(38), d1)));
        TxtLambdaOut2->setText(QString::fromStdString(ModGlobFunct::FormattaNumeroZeri(live(39), d2)));
    }
    // An empty first rpm cell means the axes have not been filled, so there is nothing to place
    // the cursor by.
    if (GrdRpm->TextMatrix(0, 0).isEmpty()) return;
    std::vector<std::optional<double>> giri, pressioni;
    for (int c = 0; c < L::Colonne; ++c) giri.push_back(NumeroVoce(GrdRpm->TextMatrix(0, c)));
    for (int r = 0; r < L::Righe; ++r) pressioni.push_back(NumeroVoce(GrdBar->TextMatrix(r, 0)));
    const int c = L::IndiceCursore(giri, LambdaEventiValore(1, 32).value_or(0));
    const int r = L::IndiceCursore(pressioni, LambdaEventiValore(1, 48).value_or(0));
    // The cursor indices count from 1 and the grid's cells from 0.
    const QRect cella = GrdEmul->visualItemRect(GrdEmul->item(r - 1, c - 1));
    // The cell's rectangle is relative to the grid's viewport, while the cursor is a child of
    // FrmEmulation, so the corner has to be mapped.
    const QPoint origine = GrdEmul->viewport()->mapTo(FrmEmulation, cella.topLeft());
    PctGrdLambda->setGeometry(origine.x(), origine.y(), cella.width(), cella.height());
    PctGrdLambda->setVisible(true);
    PctGrdLambda->raise();
}
