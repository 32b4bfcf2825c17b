// The coarse view's edits (keys, buttons, undo, clipboard, map reset), its
// periodic refresh of the option controls and the live operating point.
#include "core/ModGlobFunct.h"
#include "core/Domande.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/ColoriMappa.h"
#include "maps/EditorMappa.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/MappeOperazioni.h"
#include "maps/OpzioniMappa.h"
#include "platform/Dialoghi.h"

using EditorMappa::ImpostaPosizione;
using EditorMappa::ImpostaVisibile;

// Page to grid: whatever the cells held and was not written back with ScriviIndietro is lost.
void FRM_ZEBCarburazione::Ricarica() { CaricaMatriceInGriglia(GrdSmall, ModMain::PaginaMappaK(MTX), 1.0); }

// Grid to page: this changes memory only, and Posta must follow for the ECU to get it.
void FRM_ZEBCarburazione::ScriviIndietro() { CaricaGrigliaInMatrice(GrdSmall, ModMain::PaginaMappaK(MTX), 1.0); }

// Asks for the write of the whole map MTX. The page must already hold the final values, and
// callers check first that no request is pending.
void FRM_ZEBCarburazione::Posta() { ModMain::RichiediOperazione(MappeOperazioni::RichiestaScrittura(MTX), true); }

void FRM_ZEBCarburazione::AggiornaUndo() { MappeOperazioni::AggiornaUndo(MTX); }

// Does not check the request slot or whether an undo copy exists; CmdUndo_Click does so before
// calling. The controls stay off until AbilitaTasti, so no other edit starts from them meanwhile.
// The grid is not refreshed here, which is why the caller runs Ricarica afterwards.
void FRM_ZEBCarburazione::ReplaceUndo() {
    for (QWidget* w : {static_cast<QWidget*>(CmdUndo), static_cast<QWidget*>(CmdUp), static_cast<QWidget*>(CmdDw),
                       static_cast<QWidget*>(GrdSmall)})
        w->setEnabled(false);
    EditorMappa::ImpostaTag(CmdUndo, true);
    MappeOperazioni::ReplaceUndo(MTX);
    Posta();
}

// Takes the focus so that Enter, Ctrl+C and Ctrl+V reach GrdSmall_KeyUp, and sets the 8 that Enter
// needs.
void FRM_ZEBCarburazione::GrdSmall_Click() {
    TipoGriglia = 8;
    GrdSmall->setFocus();
}

namespace FRM_ZEBCarburazioneEventi_ {

// One press of + or -: the page is shown afresh, copied for undo, changed in the selected cells,
// rebuilt from the grid and posted for writing.
void Passo(FRM_ZEBCarburazione& f, PulsanteGrafico* premuto, float passo) {
    // The slot is tested first, so the message of MappaModificabile does not appear while a
    // request is waiting.
    if (ModMain::RichiestaPendente != 0 || !EditorMappa::MappaModificabile(f.MTX)) return;
    for (QWidget* w : {static_cast<QWidget*>(f.CmdUndo), static_cast<QWidget*>(f.CmdUp), static_cast<QWidget*>(f.CmdDw),
                       static_cast<QWidget*>(f.GrdSmall)})
        w->setEnabled(false);
    // Marks which button was pressed; AbilitaTasti takes the mark off when it enables the controls
    // again.
    EditorMappa::ImpostaTag(premuto, true);
    // Both steps start from the page as it is: a grid left stale (after a map
    // reset, say) is never written back over it.
    f.CaricaMatriceInGriglia(f.GrdSmall, ModMain::PaginaMappaK(f.MTX), 1.0);
    // Must come before CaricaGrigliaInMatrice changes the page; a copy taken later would hold the
    // edited values and Undo would restore nothing.
    f.AggiornaUndo();
    f.ModificaValoriGrigliaLibera(f.GrdSmall, OP_SOMMA, passo, 1);
    f.CaricaGrigliaInMatrice(f.GrdSmall, ModMain::PaginaMappaK(f.MTX), 1.0);
    ModMain::RichiediOperazione(MappeOperazioni::RichiestaScrittura(f.MTX), true);
}

} // namespace FRM_ZEBCarburazioneEventi_

void FRM_ZEBCarburazione::CmdUp_Click() { FRM_ZEBCarburazioneEventi_::Passo(*this, CmdUp, 1.0f); }
void FRM_ZEBCarburazione::CmdDw_Click() { FRM_ZEBCarburazioneEventi_::Passo(*this, CmdDw, -1.0f); }

void FRM_ZEBCarburazione::CmdUndo_Click() {
    // The undo test stands before MappaModificabile, so with nothing to undo the click is ignored
    // without a message.
    if (ModMain::RichiestaPendente != 0 || ModMain::UndoDisponibileK(MTX) != 1 ||
        !EditorMappa::MappaModificabile(MTX))
        return;
    ReplaceUndo();
    // The restored values are in the page only until this shows them in the cells.
    Ricarica();
}

void FRM_ZEBCarburazione::IncollaAppunti() {
    // Like every other edit: nothing while a request waits, the undo copy first.
    if (ModMain::RichiestaPendente != 0) {
        Piattaforma::Suona(600, 100);
        return;
    }
    if (!EditorMappa::MappaModificabile(MTX)) return;
    // The whole grid goes back into the page below, not just the pasted cells, so the others must
    // first show the page's present values.
    Ricarica();
    TestiGriglia t = ColoriMappa::LeggiTesti(GrdSmall);
    // The text is pasted from the current cell onwards, into the copy of the texts; the grid shows
    // it only after ScriviTesti.
    MappeOperazioni::IncollaTesto(t, GrdSmall->Row(), GrdSmall->Col(), Piattaforma::LeggiAppunti().toStdString());
    ColoriMappa::ScriviTesti(GrdSmall, t);
    // The page is still unchanged here, because the paste has touched only the grid.
    AggiornaUndo();
    ScriviIndietro();
    Posta();
}

void FRM_ZEBCarburazione::GrdSmall_KeyUp(int16_t KeyCode, int16_t Shift) {
    // Shift 2 is the Ctrl key alone. Copying is allowed even while a request waits, since it
    // changes nothing.
    if (Shift == 2 && KeyCode == 'C') EditorMappa::CopiaSelezione(GrdSmall);
    if (Shift == 2 && KeyCode == 'V') IncollaAppunti();
    // Only Enter (13) goes on from here, so a Ctrl+V handled above ends at this line.
    if (KeyCode != 13 || TipoGriglia != 8 || ModMain::RichiestaPendente != 0) return;
    if (!EditorMappa::MappaModificabile(MTX)) return;
    // The undo copy before the dialog: after a cancel it equals the page, so Undo changes nothing.
    AggiornaUndo();
    const int32_t operazione = ModMapEditor::ChiediValore(EditorMappa::LimitiMappa(), UltimaOperazione);
    // The page may have changed while the dialog was open, so the edit is applied to its present
    // values. After a cancel this does no harm.
    Ricarica();
    // A request posted meanwhile would drop this edit's write: the edit is not made.
    if (operazione == 0 || ModMain::RichiestaPendente != 0) {
        Piattaforma::Suona(600, 100);
    } else {
        // The dialog answers 0 for a cancel and counts operations from 1, while the remembered
        // choice counts from 0: operation 3 is kept as 2 and offered first next time.
        UltimaOperazione = std::clamp(operazione - 1, 0, 2);
        ModificaValoriGrigliaLibera(GrdSmall, operazione, ModMain::ValoreInserito, 1);
        ScriviIndietro();
        // Shows what the page really holds after the write back, in place of the texts left by the
        // edit.
        Ricarica();
        Posta();
    }
    if (ModMain::PaginaCorrente == SCHEDA_CARBURAZIONE) GrdSmall->setFocus();
}

void FRM_ZEBCarburazione::CmdResetMap_Click() {
    if (Piattaforma::MostraMessaggio(ModMain::VoceLingua(63), QString(), Piattaforma::IconaMessaggio::Nessuna,
                                     Domande::AzzeramentoMappa) != Piattaforma::RispostaMessaggio::Si)
        return;
    // The function is registered by the main window; calling it while empty would throw, so the
    // choice then stays an empty text.
    const std::string scelta = ModMapEditor::ConfigurazioneSistemaScelta ? ModMapEditor::ConfigurazioneSistemaScelta() : "";
    const std::string percorso = ModMain::PercorsoBase + "/lng/" + scelta + ModMain::EstensioneConfigurazione;
    // An empty choice would leave a path made of the folder and the extension alone. Either case
    // ends without a message and without a request.
    if (scelta.empty() || !ModGlobFunct::EsisteFile(percorso)) return;
    // The request carries only its code, so the path has to be in place before it is posted.
    ModMain::PercorsoCaricamento = percorso;
    ModMain::RichiediOperazione(REQ_LOAD_CONFIG_MAPS, true);
}

void FRM_ZEBCarburazione::CmdChgAxis_Click() {
    if (ModMain::RichiestaPendente != 0) return;
    ModMapEditor::ApriEditorAssi();
}

// The tab is selected again to have the page redrawn with the new setting; nothing is recoloured
// here.
void FRM_ZEBCarburazione::ChkGradiente_Click() { MDIFrm::Interfaccia().SelezioneScheda(ModMain::PaginaCorrente); }

void FRM_ZEBCarburazione::CMB_SelPage_Click(QComboBox* selettore) {
    // Set while CambiaTipoGriglia moves the selectors; without this test its own changes would
    // select a tab again.
    if (BloccaSelPagina) return;
    MDIFrm::Interfaccia().SelezioneScheda(
        MappeOperazioni::SchedaDaSelettore(selettore->currentIndex(), ModMain::ByteVisteMappe()));
}

// The counterpart of Passo and ReplaceUndo, which switch these controls off. Undo comes back only
// if this map has an undo copy.
void FRM_ZEBCarburazione::AbilitaTasti() {
    CmdUp->setEnabled(true);
    CmdDw->setEnabled(true);
    GrdSmall->setEnabled(true);
    CmdUndo->setEnabled(ModMain::UndoDisponibileK(MTX) == 1);
    for (QWidget* w : {static_cast<QWidget*>(CmdUp), static_cast<QWidget*>(CmdDw), static_cast<QWidget*>(CmdUndo)})
        if (EditorMappa::TagUno(w)) EditorMappa::ImpostaTag(w, false);
    // A disabled control loses the focus, so it is given back here for the keys to work; a hidden
    // grid must not take it from another page.
    if (GrdSmall->isEnabled() && GrdSmall->isVisible()) GrdSmall->setFocus();
}


// One refresh tick of the options. They share one request slot and are tried in order: view
// switch, ChkSpiana, multiplier, percentage. A change that finds the slot taken stays armed and is
// tried again on a later tick.
void FRM_ZEBCarburazione::AggiornaCursMappaSmall() {
    // The two combos with their labels and frames belong to map 0, and LAB_Tick to map 1. Map 2
    // shows neither.
    const bool paginaZero = MTX == 0;
    for (QWidget* w : {static_cast<QWidget*>(cmbpercsec), static_cast<QWidget*>(lblpercsec),
                       static_cast<QWidget*>(cmbmultiplier), static_cast<QWidget*>(labmultiplier),
                       static_cast<QWidget*>(SHP_Carb[4]), static_cast<QWidget*>(SHP_Carb[0])})
        ImpostaVisibile(w, paginaZero);
    ImpostaVisibile(LAB_Tick, MTX == 1);

    EditorMappa::GestisciVista(ChkSIM, MTX, ChkSIM->Value(), [this](bool v) { ChkSIM->Value(v); }, BloccaEventiOpzioni);

    if (!EditorMappa::Armato(ChkSpiana)) {
        // As the view switch: it follows memory only with the slot empty.
        const bool spiana = (EditorMappa::ValoreBlocco(15, 5) & 0x40) != 0;
        if (ModMain::RichiestaPendente == 0 && ChkSpiana->isChecked() != spiana) {
            // setChecked raises stateChanged, which would arm the box and send the value just read
            // back to the ECU.
            BloccaEventiOpzioni = -1;
            ChkSpiana->setChecked(spiana);
            BloccaEventiOpzioni = 0;
        }
    } else if (ModMain::RichiestaPendente == 0) {
        EditorMappa::PostaArmato(ChkSpiana, [](int32_t spiana) {
            // Value 5 of block 15 with mask 0x40, the bit read above: only that bit is meant to
            // change. The value is the one staged at the click, turned into 1 or 0. The list is
            // filled before the request that uses it.
            ModBlck::ModificheBlocco15 = {ModificaPendente{spiana != 0 ? 1 : 0, 5, 0x40}};
            ModMain::RichiediOperazione(REQ_WRITE_BLK15, true);
        });
    }

    // May be unset, in which case the step is skipped.
    if (ModMain::AggiornaPassoCarico) ModMain::AggiornaPassoCarico();

    EditorMappa::GestisciMoltiplicatore(cmbmultiplier, UltimoMoltiplicatore, ValoriMoltiplicatore, BloccaEventiOpzioni);
    EditorMappa::GestisciPercentuale(cmbpercsec, UltimaPercSec, 13, BloccaEventiOpzioni);
}

// Row and column count points of the full map, while the grid shows every second one, so one index
// is half a cell: column 4 starts the third data column and column 5 lies halfway across it.
void FRM_ZEBCarburazione::VisualizzaPuntoMatrice(int32_t riga, int32_t colonna) {
    riga = PuntoMatrice::LimitaRiga(riga);
    colonna = PuntoMatrice::LimitaColonna(colonna, true);
    const int W = static_cast<int>(std::lround(GrdSmall->columnWidth(0) / 2.0));
    const int H = static_cast<int>(std::lround(GrdSmall->rowHeight(0) / 2.0));
    // The left edge of the first data column in the form's coordinates: the markers are children
    // of the form and not of the grid. Y0 is the same for the rows.
    const int X0 = GrdSmall->x() + GrdSmall->frameWidth() + GrdSmall->columnWidth(0);
    const int Y0 = GrdSmall->y() + GrdSmall->frameWidth() + GrdSmall->rowHeight(0);
    // Moves the two markers apart, one up and left and the other down and right, so that neither
    // hides the other when they share a point.
    const int scarto = 2; // 30 twips
    // Two rows packed in one value: the low byte is the second marker's row for maps 0 and 1, the
    // high byte the row for map 2. 0x0512 gives 18 and 5.
    const int32_t puntSec = EditorMappa::ValoreBlocco(1, 34);
    const PaginaMappa& pagina = ModMain::PaginaMappaK(MTX);
    // Only the column is set here; the row depends on the map and follows below.
    ImpostaPosizione(TxtMat, X0 + colonna * W - scarto, TxtMat->y());
    ImpostaPosizione(TxtMat2, X0 + colonna * W + scarto, TxtMat2->y());
    if (MTX == 2) {
        // Map 2 ignores the row passed in. The limit 22 is the last point shown, as 12 rows of
        // every second point are 0, 2 and so on to 22; a high byte of 25 is drawn at 22.
        const int32_t riga2 = std::min((puntSec & 0xFF00) / 256, 22);
        ImpostaVisibile(TxtMat2, false);
        ImpostaPosizione(TxtMat, TxtMat->x(), Y0 + riga2 * H + scarto);
        TxtMat->Caption(EditorMappa::TestoPunto(MTX, pagina, riga2, colonna));
    } else {
        ImpostaPosizione(TxtMat, TxtMat->x(), Y0 + riga * H - scarto);
        TxtMat->Caption(EditorMappa::TestoPunto(MTX, pagina, riga, colonna));
        const int32_t s = puntSec & 0xFF;
        // 255 means there is no second row, so it must be tested before the limit, which would
        // turn it into 22.
        if (s == 255) {
            ImpostaVisibile(TxtMat2, false);
        } else {
            const int32_t s2 = std::min(s, 22);
            ImpostaVisibile(TxtMat2, true);
            ImpostaPosizione(TxtMat2, TxtMat2->x(), Y0 + s2 * H + scarto);
            TxtMat2->Caption(EditorMappa::TestoPunto(MTX, pagina, s2, colonna));
        }
    }
    ImpostaVisibile(TxtMat, true);
    TxtMat->raise();
    TxtMat2->raise();
    const bool gas = EditorMappa::ValoreBlocco(2, 1) != 0;
    // The colour is set only when it differs, to avoid a repaint at every live point.
    if (TxtMat->BackColor() != PuntoMatrice::ColoreMarcatore(gas)) TxtMat->BackColor(PuntoMatrice::ColoreMarcatore(gas));
    if (TxtMat2->BackColor() != PuntoMatrice::ColoreMarcatore2(gas)) TxtMat2->BackColor(PuntoMatrice::ColoreMarcatore2(gas));

    for (QProgressBar* b : {PROG_BEN, PROG_GAS}) b->setProperty("Tag", QStringLiteral("0"));
    PuntoMatrice::IngressiPunto in;
    in.MotoreAcceso = (EditorMappa::ValoreBlocco(1, 37) & 1) != 0;
    // Wider than the test for the marker colours: a value above 0 at place 7 of block 1 counts as
    // gas here too.
    in.Gas = gas || EditorMappa::ValoreBlocco(1, 7) > 0;
    in.Campione = EditorMappa::ValoreBlocco(1, 15);
    // Taken before AggiornaMedie changes them: a bar may move only if the other fuel's average
    // existed before this sample. -1 means there is none yet.
    const int32_t primaGas = Medie.MediaTempoGas, primaBenzina = Medie.MediaTempoBenzina;
    const int32_t d = PuntoMatrice::AggiornaMedie(Medie, in, true);
    // The bar that moves: gas while on gas, petrol while on petrol, both only
    // with a reference average.
    if (in.MotoreAcceso) {
        if (in.Gas && primaBenzina != -1) PROG_GAS->setProperty("Tag", QStringLiteral("1"));
        if (!in.Gas && primaGas != -1) PROG_BEN->setProperty("Tag", QStringLiteral("1"));
    }
    const int32_t v = PuntoMatrice::ValoreBarra(d, PROG_BEN->minimum(), PROG_BEN->maximum());
    for (QProgressBar* b : {PROG_BEN, PROG_GAS}) {
        const bool attiva = b->property("Tag").toString() == QStringLiteral("1");
        // At most one bar is active, as the two conditions above exclude each other; the other
        // rests in the middle.
        b->setValue(attiva ? v : 128);
        // The label gives the distance from the middle: a bar at 140 gives the number 12. With no
        // active bar it keeps its last text.
        if (attiva) LAB_PLUSMINUS->setText(QString::fromLatin1(PuntoMatrice::SegnoDeviazione(v)) + QString::number(v - 128));
    }
}
