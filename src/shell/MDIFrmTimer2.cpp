// The display tick, the connection icon and the blocking of the main pages.
#include <optional>

#include "core/ModBlckBlocchi.h"
#include "core/ModMainLivelli.h"
#include "link/ModMainStatoLinea.h"
#include "engine/ModMainRichieste.h"
#include "injdir/FrmWizard.h"
#include "logger/FrmExpert.h"
#include "platform/PilaSeparata.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmOrigine.h"
#include "link/ModMainGenerazioneDati.h"
#include "shell/MDIFrmForme.h"

namespace MDIFrm {

namespace {

// Value k of block 1 (the live block), nothing when the block has no such value.
std::optional<int32_t> ValoreLive(size_t k) {
    // Block 1 exists only when the table holds at least two blocks, and the size is tested before
    // that block is touched. With 50 values, k = 49 is the last one readable and k = 50 gives
    // nothing.
    if (TabellaBlocchi.size() < 2 || k >= TabellaBlocchi[1].Valori.size()) return std::nullopt;
    return TabellaBlocchi[1].Valori[k];
}

// Writes Visible only when it differs.
void ImpostaVisibile(QWidget* w, bool visibile) {
    // The change is due when isHidden equals the wanted visibility: hidden and wanted, or shown
    // and unwanted. isVisible would not do, because it is also false when only a parent is hidden
    // and would cause a call on every tick.
    if (w && w->isHidden() == visibile) w->setVisible(visibile);
}

} // namespace

// The tick runs no round of events of its own: a dialog opened from one
// would keep it, and every screen update after it, until the dialog closed.
// The events run as soon as it returns, in whatever loop called it.
void MDIForm::Timer2_Timer() {
    // A member called below may run an event loop of its own, in which the timer can fire again.
    // The inner tick then leaves here instead of refreshing pages that are halfway through an
    // update.
    if (Timer2InCorso == 1) return;
    Timer2InCorso = 1;
    // Once the exit is raised the display stays frozen: the flag is never cleared again.
    if (ModMain::UscitaRichiesta == 1) return;
    // The tick supplies no generation (it may run inside an input's wait): a
    // change a page posts from here carries the one its input's mark gave it;
    // one posted with no mark is refused, never written.
    ModMain::ContestoDati contesto(ModMain::GenerazioneNessuna);

    // The icon, the dashboard and the switch view are refreshed on whatever page is current, ahead
    // of the page's own members.
    ChiamaMembro("MDIFrm.AggiornaIconaConnessione", [&] { AggiornaIconaConnessione(); });
    if (auto* f = IstanzaFRM_ZEBDashBoard)
        ChiamaMembro("FRM_ZEBDashBoard.VisulizzaBarraVariabili", [&] { f->VisulizzaBarraVariabili(); });
    if (auto* f = IstanzaFrmCommutatore)
        ChiamaMembro("FrmCommutatore.VisualizzaStatoCommutatore", [&] { f->VisualizzaStatoCommutatore(); });
    // The expert window is asked for its instance only while it is marked open, so a closed one
    // costs the tick nothing.
    if (ModMain::ExpertAperto != 0)
        ChiamaMembro("FrmExpert.AggiornaValori", [&] { FrmExpert::Istanza()->AggiornaValori(); });
    // The home page is served here and has no case in the switch below, where it falls to the
    // default.
    if (ModMain::PaginaCorrente == SCHEDA_HOME)
        if (auto* f = IstanzaFRM_ZEBMenu) ChiamaMembro("FRM_ZEBMenu.AggiornaIcone", [&] { f->AggiornaIcone(); });

    // The live map cursor: value 51 the injection-time row, 50 the rpm column.
    auto puntoMappa = [&](auto* f, const std::string& nome) {
        // Both values must be present, which takes at least 52 values in the live block. With
        // fewer, the cursor is left where it was instead of moving to an invented cell.
        const auto riga = ValoreLive(51), colonna = ValoreLive(50);
        if (riga && colonna)
            ChiamaMembro((nome + ".VisualizzaPuntoMatrice").c_str(), [&] { f->VisualizzaPuntoMatrice(*riga, *colonna); });
    };
    // Serves the three map editors. The cursor update comes first and the live point after it, and
    // an index without a form does nothing.
    auto editor = [&](int k) {
        if (auto* f = IstanzaFrmMatrix(k)) {
            const std::string nome = "FrmMatrix" + std::to_string(k);
            // The joined name is a temporary that lives until the end of this statement. The
            // pointer is good during the call but must not be kept after it.
            ChiamaMembro((nome + ".AggiornaCursMappa").c_str(), [&] { f->AggiornaCursMappa(); });
            puntoMappa(f, nome);
        }
    };
    // Same steps as the editor above, for the forms with the small grid. The two form families
    // share no common call here, hence the generic parameter of puntoMappa.
    auto carburazione = [&](int k) {
        if (auto* f = IstanzaFRM_ZEBCarburazione(k)) {
            const std::string nome = "FRM_ZEBCarburazione" + std::to_string(k);
            ChiamaMembro((nome + ".AggiornaCursMappaSmall").c_str(), [&] { f->AggiornaCursMappaSmall(); });
            puntoMappa(f, nome);
        }
    };

    // Only the current page is refreshed, so the hidden ones go stale until they are selected.
    // Each case still tests its instance, because the current page number does not prove that the
    // form exists.
    switch (ModMain::PaginaCorrente) {
    case SCHEDA_PRINCIPALE:
        if (auto* f = IstanzaFRM_ZEBMain) {
            ChiamaMembro("FRM_ZEBMain.VisualizzazioneBarreTempoInj", [&] { f->VisualizzazioneBarreTempoInj(); });
            ChiamaMembro("FRM_ZEBMain.AggiornaStatoEcu", [&] { f->AggiornaStatoEcu(); });
            ChiamaMembro("FRM_ZEBMain.AggiornaParametriObd", [&] { f->AggiornaParametriObd(); });
            ChiamaMembro("FRM_ZEBMain.AggiornaCorrezioniVarie", [&] { f->AggiornaCorrezioniVarie(); });
        }
        break;
    case SCHEDA_COMMUTAZIONE:
        if (auto* f = IstanzaFRM_ZEBCommutazione)
            ChiamaMembro("FRM_ZEBCommutazione.RealTimeMonitor", [&] { f->RealTimeMonitor(); });
        break;
    case SCHEDA_ERRORI:
        if (auto* f = IstanzaFrmError) {
            ChiamaMembro("FrmError.VisualizzaErrori", [&] { f->VisualizzaErrori(); });
            ChiamaMembro("FrmError.RichiediAggiornamentoErrori", [&] { f->RichiediAggiornamentoErrori(); });
            // The false asks for less than a full update, which engine code can request through
            // the same method with true.
            ChiamaMembro("FrmError.AggiornaVisualizzazioni", [&] { f->AggiornaVisualizzazioni(false); });
        }
        break;
    case SCHEDA_MAPPA: editor(0); break;
    case SCHEDA_MAPPA_1: editor(1); break;
    case SCHEDA_MAPPA_2: editor(2); break;
    // The argument is the index of the form and not the position of the case: pages 1 and 2 come
    // first here, and the page without a number uses form 0.
    case SCHEDA_CARBURAZIONE_1: carburazione(1); break;
    case SCHEDA_CARBURAZIONE_2: carburazione(2); break;
    case SCHEDA_CARBURAZIONE: carburazione(0); break;
    case SCHEDA_OBD:
        if (auto* f = IstanzaFrmObd) {
            ChiamaMembro("FrmObd.AggiornaVisualizzazione", [&] { f->AggiornaVisualizzazione(); });
            ChiamaMembro("FrmObd.AggiornaVisualizzazioni", [&] { f->AggiornaVisualizzazioni(); });
        }
        break;
    case SCHEDA_INIETTORI:
        if (auto* f = IstanzaFrmInjSetPopUp) {
            ChiamaMembro("FrmInjSetPopUp.AggiornaTempiInj", [&] { f->AggiornaTempiInj(); });
            ChiamaMembro("FrmInjSetPopUp.RichiediAggiornamentoBlocco3", [&] { f->RichiediAggiornamentoBlocco3(); });
        }
        break;
    case SCHEDA_SENSORI:
        if (auto* f = IstanzaFRM_ZEBSensori)
            ChiamaMembro("FRM_ZEBSensori.CaricaLivelliAttuale", [&] { f->CaricaLivelliAttuale(); });
        break;
    case SCHEDA_COMPENSAZIONI:
        if (auto* f = IstanzaFrmCompensa) {
            ChiamaMembro("FrmCompensa.VisualizzaPuntoTabella", [&] { f->VisualizzaPuntoTabella(); });
            ChiamaMembro("FrmCompensa.IndiciEsperti", [&] { f->IndiciEsperti(); });
        }
        break;
    case SCHEDA_LAMBDA:
        if (auto* f = IstanzaFRM_ZEBLambda)
            ChiamaMembro("FRM_ZEBLambda.AggiornaVisualizzazioniLambda", [&] { f->AggiornaVisualizzazioniLambda(); });
        break;
    case SCHEDA_GESTIONE:
        if (auto* f = IstanzaFRM_ZEBGestione)
            ChiamaMembro("FRM_ZEBGestione.AggiornaStatoEcu_FrmParam", [&] { f->AggiornaStatoEcu_FrmParam(); });
        break;
    case SCHEDA_AUTOTARATURA:
        if (auto* f = IstanzaFrmAutoTuning)
            ChiamaMembro("FrmAutoTuning.VisualizzaDatiTune", [&] { f->VisualizzaDatiTune(); });
        break;
    case SCHEDA_INJDIR:
        if (auto* f = IstanzaFRM_ZEBinjDir)
            if (const auto v = ValoreLive(50))
                ChiamaMembro("FRM_ZEBinjDir.VisualizzaPunto", [&] { f->VisualizzaPunto(*v); });
        break;
    case SCHEDA_ACQUISIZIONE_1:
        // The first acquisition page has only requests to handle; the three after it refresh their
        // live values first and handle requests second.
        if (auto* f = IstanzaFrmInjDirAcq1)
            ChiamaMembro("FrmInjDirAcq1.GestioneRichieste", [&] { f->GestioneRichieste(); });
        break;
    case SCHEDA_ACQUISIZIONE_2:
        if (auto* f = IstanzaFrmInjDirAcq2) {
            ChiamaMembro("FrmInjDirAcq2.AggiornaRealTime", [&] { f->AggiornaRealTime(); });
            ChiamaMembro("FrmInjDirAcq2.GestioneRichieste", [&] { f->GestioneRichieste(); });
        }
        break;
    case SCHEDA_ACQUISIZIONE_3:
        if (auto* f = IstanzaFrmInjDirAcq3) {
            ChiamaMembro("FrmInjDirAcq3.AggiornaRealTime", [&] { f->AggiornaRealTime(); });
            ChiamaMembro("FrmInjDirAcq3.GestioneRichieste", [&] { f->GestioneRichieste(); });
        }
        break;
    case SCHEDA_ACQUISIZIONE_4:
        if (auto* f = IstanzaFrmInjDirAcq4) {
            ChiamaMembro("FrmInjDirAcq4.AggiornaRealTime", [&] { f->AggiornaRealTime(); });
            ChiamaMembro("FrmInjDirAcq4.GestioneRichieste", [&] { f->GestioneRichieste(); });
        }
        break;
    // Pages with nothing live to show end here and still get the common refreshes before and after
    // the switch.
    default: break;
    }

    // Map-cell learning wizard: on any page while it runs, after the page's own members.
    if (ModMain::WizardAttivo && FrmWizard::Attivo)
        ChiamaMembro("FrmWizard.TMR_Wizard_Proc", [&] { FrmWizard::Attivo->TMR_Wizard_Proc(); });

    // The satellite map window is independent of the current page. Its instance is fetched only
    // while it is marked open, and its map is updated before its variables.
    if (ModMain::MappettaAperta == 1) {
        ChiamaMembro("FrmMappetta.AggiornamentoMappetta", [] { FrmMappetta::Istanza()->AggiornamentoMappetta(); });
        ChiamaMembro("FrmMappetta.AggiornaVariabiliMappettaSatellite",
                     [] { FrmMappetta::Istanza()->AggiornaVariabiliMappettaSatellite(); });
    }
    // The only place that reopens the tick. A return added between the exit test and this line
    // would have to clear the flag as well, or no later tick would run.
    Timer2InCorso = 0;
}

void MDIForm::AggiornaIconaConnessione() {
    if (ModMain::UscitaRichiesta == 1) return;
    auto* pannello = IstanzaFRM_ZEBConnected;
    // The counter and the animation do not advance while the panel is missing.
    if (!pannello) return;

    // Slows the icon to one redraw in six ticks: starting from 0, five calls raise the counter to
    // 5 and the sixth resets it and draws. A full search animation of five frames thus takes 30
    // ticks.
    if (ContatoreIcona < 5) {
        ++ContatoreIcona;
    } else {
        ContatoreIcona = 0;
        // Picture 6 stands for each state that is neither searching nor offline.
        int k = 6;
        if (ModMain::StatoConnessione == STATO_RICERCA) {
            // Frames run from 0 to 4. After frame 4 the counter holds 5 and wraps on the next
            // redraw. It is not reset when the search ends, so a later search goes on from the
            // frame where the last one stopped.
            if (FotogrammaIcona > 4) FotogrammaIcona = 0;
            k = FotogrammaIcona;
            ++FotogrammaIcona;
        } else if (ModMain::StatoConnessione == STATO_OFFLINE) {
            k = 5;
        }
        // k lies between 0 and 6, so the buffer must hold at least seven pictures, all created
        // before the first tick.
        pannello->IMG->setPixmap(pannello->IMG_BUFFER[k]->pixmap());
    }

    // The level marks are brought up to date on every tick, outside the slowdown above, so a
    // change of level shows at once.
    const bool exp = ModMain::LivelloExp != 0;
    ImpostaVisibile(pannello->BUT_EXP[1], exp);
    // The opposite of the line before: exactly one of the two buttons is meant to be shown at a
    // time.
    ImpostaVisibile(pannello->BUT_EXP[0], !exp);
    // This mark and the next depend on separate levels, so both, one or neither can be shown.
    ImpostaVisibile(pannello->SHP_LEV[1], ModMain::LivelloSup != 0);
    ImpostaVisibile(pannello->SHP_LEV[2], ModMain::LivelloAut != 0);
}

void MDIForm::AbilitaDisabilitaForm(bool stato) {
    // After the exit is raised the pages keep the lock state they had; neither a lock nor an
    // unlock gets through.
    if (ModMain::UscitaRichiesta == 1) return;
    // The casts give the list a single element type, which the differing form classes need. Pages
    // not named here, such as OBD, errors, sensors and lambda, are not affected; a new page that
    // must be locked has to be added to the list.
    for (QWidget* f : {static_cast<QWidget*>(IstanzaFRM_ZEBMain), static_cast<QWidget*>(IstanzaFRM_ZEBMenuTop),
                       static_cast<QWidget*>(IstanzaFRM_ZEBMenuTop2), static_cast<QWidget*>(IstanzaFRM_ZEBMenuTop3),
                       static_cast<QWidget*>(IstanzaFRM_ZEBCommutazione), static_cast<QWidget*>(IstanzaFrmCommutatore),
                       static_cast<QWidget*>(IstanzaFrmMatrix0), static_cast<QWidget*>(IstanzaFRM_ZEBCarburazione1),
                       static_cast<QWidget*>(IstanzaFrmMatrix1), static_cast<QWidget*>(IstanzaFrmMatrix2),
                       static_cast<QWidget*>(IstanzaFRM_ZEBCarburazione2),
                       static_cast<QWidget*>(IstanzaFRM_ZEBCarburazione0), static_cast<QWidget*>(IstanzaFRM_ZEBGestione)})
        BloccaInputForma(f, !stato);
}

} // namespace MDIFrm
