// The full map editor's edits (keys, buttons, undo, clipboard), its periodic
// refresh of the option controls, the live operating point and the replay of
// recorded operating points.
#include <QtWidgets/QApplication>

#include "core/ModMainLivelli.h"
#include "engine/MDIFrmMem10.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/ColoriMappa.h"
#include "maps/EditorMappa.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "maps/MappeOperazioni.h"
#include "maps/OpzioniMappa.h"
#include "engine/ServiziInterfaccia.h"
#include "platform/Dialoghi.h"

using EditorMappa::ImpostaPosizione;
using EditorMappa::ImpostaVisibile;

// The grid is read back into the page before the request is posted, so the page already holds the
// edit when the write is asked for. Callers take the undo copy before coming here, because
// afterwards the old bytes are gone.
void FrmMatrix::PostaScrittura() {
    CaricaGrigliaInMatrice(GrdInj, ModMain::PaginaMappaK(MTX), 1.0);
    ModMain::RichiediOperazione(MappeOperazioni::RichiestaScrittura(MTX), true);
}

void FrmMatrix::CaricaPagina() { CaricaMatriceInGriglia(GrdInj, ModMain::PaginaMappaK(MTX), 1.0); }

void FrmMatrix::AggiornaUndo() { MappeOperazioni::AggiornaUndo(MTX); }

// Swaps the page with its undo copy and posts the write, with the edit controls disabled until
// AbilitaTasti turns them on again. The grid still shows the old texts on return, so the caller
// has to reload it with CaricaPagina.
void FrmMatrix::ReplaceUndo() {
    for (QWidget* w : {static_cast<QWidget*>(CmdUndo), static_cast<QWidget*>(CmdUp), static_cast<QWidget*>(CmdDw),
                       static_cast<QWidget*>(GrdInj)})
        w->setEnabled(false);
    // AbilitaTasti reads this tag to decide where the focus goes, then clears it.
    EditorMappa::ImpostaTag(CmdUndo, true);
    // Only the page: the threshold table keeps what the ECU holds.
    MappeOperazioni::ReplaceUndo(MTX);
    // Posted directly and not through PostaScrittura, which would first copy the old grid texts
    // over the page just swapped in.
    ModMain::RichiediOperazione(MappeOperazioni::RichiestaScrittura(MTX), true);
}

void FrmMatrix::GrdInj_Click() {
    // The step buttons and the Enter key change cells only while TipoGriglia is 8, so a click on
    // the grid makes it the target of the edits.
    TipoGriglia = 8;
    GrdInj->setFocus();
}

void FrmMatrix::CmdUp_Click() {
    // One request at a time: an edit made while another waits is refused here, before any control
    // is disabled or the undo copy replaced.
    if (ModMain::RichiestaPendente != 0 || !EditorMappa::MappaModificabile(MTX)) return;
    for (QWidget* w : {static_cast<QWidget*>(CmdUndo), static_cast<QWidget*>(CmdUp), static_cast<QWidget*>(CmdDw),
                       static_cast<QWidget*>(GrdInj)})
        w->setEnabled(false);
    EditorMappa::ImpostaTag(CmdUp, true);
    // The copy is taken from the page, not from the grid, so it has to come before PostaScrittura
    // writes the new texts into the page.
    AggiornaUndo();
    if (TipoGriglia == 8) ModificaValoriGrigliaLibera(GrdInj, OP_SOMMA, 1.0f, 1);
    PostaScrittura();
}

void FrmMatrix::CmdDw_Click() {
    if (ModMain::RichiestaPendente != 0 || !EditorMappa::MappaModificabile(MTX)) return;
    for (QWidget* w : {static_cast<QWidget*>(CmdUndo), static_cast<QWidget*>(CmdUp), static_cast<QWidget*>(CmdDw),
                       static_cast<QWidget*>(GrdInj)})
        w->setEnabled(false);
    EditorMappa::ImpostaTag(CmdDw, true);
    AggiornaUndo();
    // The same step as CmdUp_Click with the sign reversed; a text that falls to -1 is stored as 0
    // when the grid is read back.
    if (TipoGriglia == 8) ModificaValoriGrigliaLibera(GrdInj, OP_SOMMA, -1.0f, 1);
    PostaScrittura();
}

// ReplaceUndo leaves undo available and the replaced page in the copy, so a second press brings
// the edit back.
void FrmMatrix::CmdUndo_Click() {
    if (ModMain::RichiestaPendente != 0 || ModMain::UndoDisponibileK(MTX) != 1 ||
        !EditorMappa::MappaModificabile(MTX))
        return;
    ReplaceUndo();
    CaricaPagina();
}

void FrmMatrix::IncollaAppunti() {
    // Like every other edit: nothing while a request waits, the undo copy
    // first, so the pasted values always reach the ECU and can be undone.
    if (ModMain::RichiestaPendente != 0) {
        Piattaforma::Suona(600, 100);
        return;
    }
    if (!EditorMappa::MappaModificabile(MTX)) return;
    // The texts are taken out, changed and written back as a whole; the paste starts at the
    // current cell and pays no heed to the extent of the selection.
    TestiGriglia t = ColoriMappa::LeggiTesti(GrdInj);
    MappeOperazioni::IncollaTesto(t, GrdInj->Row(), GrdInj->Col(), Piattaforma::LeggiAppunti().toStdString());
    ColoriMappa::ScriviTesti(GrdInj, t);
    // The grid already shows the pasted values, but the page is still the old one until
    // PostaScrittura, so this copy holds the state before the paste.
    AggiornaUndo();
    PostaScrittura();
}

// Shift 2 is Ctrl alone and key 13 is Enter. The two clipboard keys end at the check for 13, so
// only Enter goes on to the value dialog.
void FrmMatrix::GrdInj_KeyUp(int16_t KeyCode, int16_t Shift) {
    if (Shift == 2 && KeyCode == 'C') EditorMappa::CopiaSelezione(GrdInj);
    if (Shift == 2 && KeyCode == 'V') IncollaAppunti();
    if (KeyCode != 13 || TipoGriglia != 8 || ModMain::RichiestaPendente != 0) return;
    if (!EditorMappa::MappaModificabile(MTX)) return;
    // The undo copy before the dialog: after a cancel it equals the page, so Undo changes nothing.
    AggiornaUndo();
    const int32_t operazione = ModMapEditor::ChiediValore(EditorMappa::LimitiMappa(), UltimaOperazione);
    // A request posted meanwhile would drop this edit's write: the edit is not made.
    if (operazione != 0 && ModMain::RichiestaPendente == 0) {
        // The choice is kept as a zero-based index for the next time the dialog opens: OP_IMPOSTA,
        // which is 3, is kept as 2.
        UltimaOperazione = std::clamp(operazione - 1, 0, 2);
        ModificaValoriGrigliaLibera(GrdInj, operazione, ModMain::ValoreInserito, 1);
        PostaScrittura();
    } else {
        Piattaforma::Suona(600, 100);
    }
    GrdInj->setFocus();
}

void FrmMatrix::CmdChgAxis_Click() {
    if (ModMain::RichiestaPendente != 0) return;
    ModMapEditor::ApriEditorAssi();
}

void FrmMatrix::CMB_SelPage_Click(int Index) {
    // Lets the lists be set from code without opening a page.
    if (BloccaSelPagina) return;
    const int32_t scheda = MappeOperazioni::SchedaDaSelettore(CMB_SelPage[static_cast<size_t>(Index)]->currentIndex(),
                                                              ModMain::ByteVisteMappe());
    MDIFrm::Interfaccia().SelezioneScheda(scheda);
}

// Ends the wait begun by an edit: the controls come back on, and the tag the edit left moves the
// focus once and is cleared. The controls are enabled first because a disabled widget cannot take
// the focus.
void FrmMatrix::AbilitaTasti() {
    BloccaEventsMat = true;
    CmdUp->setEnabled(true);
    CmdDw->setEnabled(true);
    GrdInj->setEnabled(true);
    CmdUndo->setEnabled(ModMain::UndoDisponibileK(MTX) == 1);
    if (EditorMappa::TagUno(CmdUp)) {
        CmdUp->setFocus();
        EditorMappa::ImpostaTag(CmdUp, false);
    }
    if (EditorMappa::TagUno(CmdDw)) {
        CmdDw->setFocus();
        EditorMappa::ImpostaTag(CmdDw, false);
    }
    if (EditorMappa::TagUno(CmdUndo)) {
        CmdDw->setFocus();
        EditorMappa::ImpostaTag(CmdUndo, false);
    }
    BloccaEventsMat = false;
}


// Visibility is worked out again on each call, so a change of page or of LivelloSup shows at the
// next refresh without any other notice.
void FrmMatrix::AggiornaCursMappa() {
    const bool paginaZero = MTX == 0;
    const bool opzioni = paginaZero && ModMain::LivelloSup != 0;
    for (QWidget* w : {static_cast<QWidget*>(cmbpercsec), static_cast<QWidget*>(cmbpercsec3),
                       static_cast<QWidget*>(cmbpercsec4), static_cast<QWidget*>(lblpercsec),
                       static_cast<QWidget*>(cmbmultiplier), static_cast<QWidget*>(labmultiplier)})
        ImpostaVisibile(w, opzioni);
    for (QFrame* s : SHP) ImpostaVisibile(s, opzioni);
    ImpostaVisibile(LAB_Tick, MTX == 1);

    // View switch.
    EditorMappa::GestisciVista(ChkSIM, MTX, ChkSIM->isChecked(), [this](bool v) { ChkSIM->setChecked(v); },
                               BloccaEventiOpzioni);

    // Multiplier and second-bank percentages.
    EditorMappa::GestisciMoltiplicatore(cmbmultiplier, UltimoMoltiplicatore, ValoriMoltiplicatore, BloccaEventiOpzioni);
    EditorMappa::GestisciPercentuale(cmbpercsec, UltimaPercSec, 13, BloccaEventiOpzioni);
    EditorMappa::GestisciPercentuale(cmbpercsec3, UltimaPercSec3, 27, BloccaEventiOpzioni);
    EditorMappa::GestisciPercentuale(cmbpercsec4, UltimaPercSec4, 28, BloccaEventiOpzioni);
}

void FrmMatrix::VisualizzaPuntoMatrice(int32_t RW, int32_t CL) {
    const int32_t riga = PuntoMatrice::LimitaRiga(RW);
    const int32_t colonna = PuntoMatrice::LimitaColonna(CL, false);
    // Column 1 and row 1 stand for all data cells: a marker's place is its index times this size,
    // so the data cells must all be equally large.
    const int W = GrdInj->columnWidth(1), H = GrdInj->rowHeight(1);
    const int X0 = GrdInj->x() + GrdInj->frameWidth() + GrdInj->columnWidth(0);
    const int Y0 = GrdInj->y() + GrdInj->frameWidth() + GrdInj->rowHeight(0) + ScartoMarcatore;
    const int passo = 5; // 75 twips
    // Two rows packed in one value: page 2 uses the high byte, the other pages the low byte for
    // the second marker. For example 0x1405 gives row 20 on page 2 and row 5 elsewhere.
    const int32_t puntSec = EditorMappa::ValoreBlocco(1, 34);
    const PaginaMappa& pagina = ModMain::PaginaMappaK(MTX);
    const int x = X0 + colonna * W;
    ImpostaPosizione(TxtMat, x, TxtMat->y());
    ImpostaPosizione(TxtMat2, x + passo, TxtMat2->y());
    if (MTX == 2) {
        const int32_t riga2 = std::min((puntSec & 0xFF00) / 256, 22);
        ImpostaVisibile(TxtMat2, false);
        ImpostaPosizione(TxtMat, TxtMat->x(), Y0 + riga2 * H);
        TxtMat->Caption(EditorMappa::TestoPunto(MTX, pagina, riga2, colonna));
    } else {
        ImpostaPosizione(TxtMat, TxtMat->x(), Y0 + riga * H);
        TxtMat->Caption(EditorMappa::TestoPunto(MTX, pagina, riga, colonna));
        const int32_t s = puntSec & 0xFF;
        // 255 means there is no second point; any other value beyond the last row is held at row
        // 22.
        if (s == 255) {
            ImpostaVisibile(TxtMat2, false);
        } else {
            const int32_t s2 = std::min(s, 22); // s is a byte
            ImpostaVisibile(TxtMat2, true);
            // The shift by passo keeps the first marker visible when both fall on the same cell.
            ImpostaPosizione(TxtMat2, TxtMat2->x(), Y0 + s2 * H + passo);
            TxtMat2->Caption(EditorMappa::TestoPunto(MTX, pagina, s2, colonna));
        }
    }
    ImpostaVisibile(TxtMat, true);
    const bool gas = EditorMappa::ValoreBlocco(2, 1) != 0;
    if (TxtMat->BackColor() != PuntoMatrice::ColoreMarcatore(gas)) TxtMat->BackColor(PuntoMatrice::ColoreMarcatore(gas));
    if (TxtMat2->BackColor() != PuntoMatrice::ColoreMarcatore2(gas)) TxtMat2->BackColor(PuntoMatrice::ColoreMarcatore2(gas));

    PuntoMatrice::IngressiPunto in;
    in.MotoreAcceso = (EditorMappa::ValoreBlocco(1, 37) & 1) != 0;
    in.Gas = gas || EditorMappa::ValoreBlocco(1, 7) > 0;
    in.Campione = EditorMappa::ValoreBlocco(1, 15);
    // Medie keeps the running averages from one call to the next, so the bar depends on earlier
    // samples as well as on this one.
    const int32_t d = PuntoMatrice::AggiornaMedie(Medie, in, false);
    const int zero = LneCorr[2]->y();
    // The height is worked out in twips, 15 to the pixel, and brought back to pixels.
    const int altezza = PuntoMatrice::AltezzaBarraCorrezione(d, PctCorr->height() * 15) / 15;
    // Negative values grow upwards and positive ones downwards, both including the zero line. With
    // the line at 50 and a height of 10, the bar covers 41 to 50 or 50 to 59.
    if (d < 0) ShpCorr->setGeometry(0, zero - altezza + 1, PctCorr->width(), altezza);
    else ShpCorr->setGeometry(0, zero, PctCorr->width(), altezza);
    GestisciB10();
}

void FrmMatrix::GestisciB10() {
    // The flag is consumed here, so one request restarts the replay once however often the point
    // is redrawn.
    if (!MDIFrm::RiavviaB10) return;
    MDIFrm::RiavviaB10 = false;
    TimerB10->stop();
    // At least 1 ms, since a Qt timer with interval 0 fires on every pass of the event loop.
    TimerB10->setInterval(std::max(MDIFrm::BufferB10.Intervallo, 1));
    FotogrammaB10 = 0;
    TimerB10->start();
}

// Shows one recorded frame per tick: R gives the column shared by its markers, NB how many of the
// four are shown, and T their rows.
void FrmMatrix::TimerB10_Timer() {
    const int k = std::clamp(FotogrammaB10, 0, 9);
    const auto& b = MDIFrm::BufferB10;
    const int colonna = std::clamp(b.R[static_cast<size_t>(k)], 0, 23);
    const int conta = b.NB[static_cast<size_t>(k)];
    const int X0 = GrdInj->x() + GrdInj->frameWidth() + GrdInj->columnWidth(0);
    const int Y0 = GrdInj->y() + GrdInj->frameWidth() + GrdInj->rowHeight(0);
    for (int i = 0; i < 4; ++i) {
        QLabel* m = PIC_Cursed[static_cast<size_t>(i)];
        if (i < conta) {
            // T holds ten frames for each marker in turn: marker 2 at frame 3 is entry 23.
            const int riga = std::clamp(b.T[static_cast<size_t>(10 * i + k)], 0, 22);
            // Markers stand side by side, each moved right by its own width, so those on the same
            // row do not cover each other.
            ImpostaPosizione(m, X0 + GrdInj->columnWidth(1) * colonna + m->width() * i, Y0 + GrdInj->rowHeight(1) * riga);
            ImpostaVisibile(m, true);
            m->raise();
        } else {
            ImpostaVisibile(m, false);
        }
    }
    // The index stops at 9, so the last point remains on screen until GestisciB10 starts again
    // from frame 0.
    if (FotogrammaB10 < 9) ++FotogrammaB10;
}
