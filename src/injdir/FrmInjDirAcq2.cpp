/*
 * Runs a timed search, one step per call of GestioneRichieste. The clicks just set marks; a later
 * call with no request pending turns a mark into writes and moves StatoRicercaSoglia on: 0 idle, 1
 * save the present threshold, 2 write the top of the list, 3 dwell, 4 judge the engine speed, 5
 * found, 6 not found. CaricaDatiWizard has to fill Impostazioni and Soglie first, as the search
 * walks that list. A step that leaves a request pending also asks for a redraw, which comes before
 * the next step.
 */
#include "injdir/FrmInjDirAcq2.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "controls/PulsanteGrafico.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "injdir/InjDirAcqTelaio.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"

using namespace InjDirAcqTelaio;
namespace A = InjDirAcqRegole;

FrmInjDirAcq2::FrmInjDirAcq2(QWidget* contenitore) : QWidget(contenitore), proporzioni_(Larghezza, Altezza) {
    setObjectName(QStringLiteral("FrmInjDirAcq2"));
    SHP_Contorno_2_RPM = Sfondo(this, "SHP_Contorno_2_RPM");
    CMD_AcquisisciRPM = NuovoPulsante(this, "CMD_AcquisisciRPM");
    Posto(CMD_AcquisisciRPM, 40, 30, 240, 36);
    Shp_Semaforo_3 = NuovoSemaforo(this, "Shp_Semaforo_3");
    Posto(Shp_Semaforo_3, 300, 32, 32, 32);
    LAB_RPM1 = NuovaEtichettaAcq(this, "LAB_RPM1", 0xFFFFFF, 11);
    Posto(LAB_RPM1, 40, 100, 160, 26);
    LAB_RPM2 = NuovaEtichettaAcq(this, "LAB_RPM2", 0xFFFF80, 14, true);
    Posto(LAB_RPM2, 210, 96, 140, 30);
    SLD_AcquisisciRPM = new QSlider(Qt::Horizontal, this);
    SLD_AcquisisciRPM->setObjectName(QStringLiteral("SLD_AcquisisciRPM"));
    SLD_AcquisisciRPM->setEnabled(false); // it only shows the list position
    Posto(SLD_AcquisisciRPM, 40, 150, 420, 30);
    LAB_RPMIstruzioni = NuovaEtichettaAcq(this, "LAB_RPMIstruzioni", 0xFFFFFF, 10);
    Posto(LAB_RPMIstruzioni, 500, 30, 460, 300);
    CMD_ResetRPM = NuovoPulsante(this, "CMD_ResetRPM");
    Posto(CMD_ResetRPM, 760, 360, 200, 36);
    // The handlers set a mark and nothing more, so no write starts inside a click.
    connect(CMD_AcquisisciRPM, &PulsanteGrafico::Click, this, &FrmInjDirAcq2::CMD_AcquisisciRPM_Click);
    connect(CMD_ResetRPM, &PulsanteGrafico::Click, this, &FrmInjDirAcq2::CMD_ResetRPM_Click);
    // After a refused change or an offline edit, and under the box of a
    // change the ECU took otherwise, the page shows the progress word and
    // the threshold as memory holds them; a search under way keeps its step.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaVisualizzazione(); });
}

// Puts the search back to idle, with -1 for an index, a saved threshold or an rpm not yet known.
// caricata_ is set just before the first scaling; from then on resizeEvent may rescale the page
// too.
void FrmInjDirAcq2::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    StatoRicercaSoglia = 0;
    IndiceSoglia = SogliaSalvata = RpmRilevati = -1;
    ScadenzaAttesa = 0;
    VistaDaAggiornare = false;
    CaricaLingua();
    caricata_ = true;
    Form_Resize();
    CaricaDatiWizard();
}

void FrmInjDirAcq2::Form_Unload() { caricata_ = false; }
void FrmInjDirAcq2::Form_Resize() { proporzioni_.Applica(this); }
void FrmInjDirAcq2::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize that arrives before Form_Load or after Form_Unload is ignored.
    if (caricata_) Form_Resize();
}
void FrmInjDirAcq2::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }
void FrmInjDirAcq2::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmInjDirAcq2::CaricaLingua() {
    // The section base is kept in the member because the search steps and the redraw look up their
    // texts from it as well.
    PosizioneSezione = Sezione(PosizioneSezione);
    const int32_t T = PosizioneSezione;
    LAB_RPM1->setText(Testo(T, 11));
    CMD_AcquisisciRPM->Caption(Testo(T, 10));
    CMD_ResetRPM->Caption(Testo(T, 13));
    LAB_RPM2->clear();
    LAB_RPMIstruzioni->clear();
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FrmInjDirAcq2::CaricaDatiWizard() {
    Impostazioni = A::LeggiImpostazioniSoglia(ModMain::RigheConfigScale);
    // An empty separator has no first character to use, so the point stands in.
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    Soglie = CommutazioneRegole::CostruisciSensibilita(ModMain::RigheConfigScale, sep);
}

void FrmInjDirAcq2::AggiornaRealTime() {
    // When the value is missing the label keeps the last rpm shown.
    if (const auto v = Valore(1, 32)) LAB_RPM2->setText(QString::number(*v));
}

int32_t FrmInjDirAcq2::SogliaPredefinita() {
    int32_t v = 0;
    // A failed read gives 0, whatever the call left in v.
    if (!ModMain::LeggiBloccoDaFile(15, ModBlck::CercaConfigurazionePredefinita(), "[BLK_6]", 87, v)) v = 0;
    return v;
}

// Replaces the whole list of block 15 changes with this one. That is sound only while no earlier
// request waits, which GestioneRichieste ensures by returning early.
void FrmInjDirAcq2::ScriviSoglia(int32_t valore, bool attesa) {
    ModBlck::ModificheBlocco15 = {ModificaPendente{valore, 87, 0}};
    ModMain::RichiediOperazione(REQ_WRITE_BLK15, attesa);
}


void FrmInjDirAcq2::GestioneRichieste() {
    if (ModMain::RichiestaPendente != 0) return;
    // Read once, before the step, so a dwell that starts with a write also counts the time spent
    // on that write.
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    // A search a connect to another ECU refused ends where it stood.
    if (StatoRicercaSoglia >= 1 && StatoRicercaSoglia <= 4 && !RicercaAvviata.Segnata()) {
        // At state 0 the redraw offers the acquire button again, provided the progress bit is
        // clear.
        StatoRicercaSoglia = 0;
        VistaDaAggiornare = true;
    }
    // A press runs in its own generation; the search's steps, over several
    // ticks, in the one of the press that started it.
    const ModMain::MarcaModifica& marca = TagReset.Segnata()        ? TagReset
                                          : TagAcquisisci.Segnata() ? TagAcquisisci
                                                                    : RicercaAvviata;
    marca.Prosegui([&] { PassoRichieste(adesso); });
}

// One branch runs per call, in this order: redraw, reset, acquire, empty list, search state. A
// reset pressed during a search therefore comes before the search's next step.
void FrmInjDirAcq2::PassoRichieste(double adesso) {
    if (VistaDaAggiornare) {
        VistaDaAggiornare = false;
        AggiornaVisualizzazione();
    } else if (TagReset.Segnata()) {
        TagReset.Togli();
        // The third field is a mask: value 0 under BitSoglia clears the progress bit. Both change
        // lists must be filled before the one request that sends them.
        ModBlck::ModificheBlocco16 = {ModificaPendente{0, 26, A::BitSoglia}};
        ModBlck::ModificheBlocco15 = {ModificaPendente{SogliaPredefinita(), 87, 0}};
        ModZebPagina::Posta(REQ_WRITE_BLK15_BLK16);
        // Also ends a search under way; its mark comes off at the end of this step.
        StatoRicercaSoglia = 0;
    } else if (TagAcquisisci.Segnata()) {
        // The search gets its own mark before the press loses its mark, because its later steps
        // run under RicercaAvviata.
        if (!RicercaAvviata.Segnata()) RicercaAvviata.Segna();
        TagAcquisisci.Togli();
        CMD_AcquisisciRPM->Enabled(false);
        LAB_RPMIstruzioni->setText(Testo(PosizioneSezione, 26));
        StatoRicercaSoglia = 1;
    } else if (UltimoIndice() < 0 && StatoRicercaSoglia >= 1 && StatoRicercaSoglia <= 4) {
        StatoRicercaSoglia = 6; // no list to search
    } else {
        switch (StatoRicercaSoglia) {
        case 1:
            // -1 stands for a threshold that could not be read; state 4 then falls back on the
            // default from the file.
            SogliaSalvata = Valore(15, 87).value_or(-1);
            StatoRicercaSoglia = 2;
            break;
        case 2:
            // The index is at least 0 here, since the branch above took the empty list. With 8
            // entries the search starts at index 7 and can go down to 0.
            IndiceSoglia = UltimoIndice();
            ScriviSoglia(Soglie.codici[static_cast<size_t>(IndiceSoglia)], true);
            // The first dwell in 64 bits: settings whose product passes 32 bits stay exact.
            ScadenzaAttesa = adesso + static_cast<double>(A::AttesaIniziale(Impostazioni));
            StatoRicercaSoglia = 3;
            break;
        case 4:
            if (RpmRilevati != 0) {
                // From here IndiceSoglia is no longer the entry that gave the engine speed but the
                // one worked out from it and the configured percentage.
                IndiceSoglia = A::IndiceRisultato(Impostazioni.percentuale, IndiceSoglia, UltimoIndice());
                ModBlck::ModificheBlocco15 = {ModificaPendente{Soglie.codici[static_cast<size_t>(IndiceSoglia)], 87, 0}};
                ModBlck::ModificheBlocco16 = {ModificaPendente{A::BitSoglia, 26, A::BitSoglia}};
                // One request carries both the threshold and its progress bit.
                ModZebPagina::Posta(REQ_WRITE_BLK15_BLK16);
                StatoRicercaSoglia = 5;
            } else if (--IndiceSoglia < 0) {
                // The decrement in the test has gone past the bottom: entry 0 gave no engine speed
                // either. The threshold from before the search is written back, and state 6 shows
                // the failure text.
                IndiceSoglia = -1;
                if (SogliaSalvata < 0) SogliaSalvata = SogliaPredefinita();
                ScriviSoglia(SogliaSalvata, true);
                StatoRicercaSoglia = 6;
            } else {
                // The next entry down, for example 6 after 7. The slider moves at once, without
                // waiting for the redraw, and this dwell uses attesa instead of the initial wait.
                ScriviSoglia(Soglie.codici[static_cast<size_t>(IndiceSoglia)], false);
                SLD_AcquisisciRPM->setValue(IndiceSoglia);
                ScadenzaAttesa = adesso + Impostazioni.attesa;
                StatoRicercaSoglia = 3;
            }
            break;
        default:
            // States 0, 5 and 6 also land here and do nothing.
            if (StatoRicercaSoglia == 3 && adesso > ScadenzaAttesa) {
                // A missing rpm counts as 0, so the search goes on to the next entry down.
                RpmRilevati = Valore(1, 32).value_or(0);
                StatoRicercaSoglia = 4;
            }
            break;
        }
    }
    if (StatoRicercaSoglia == 0 || StatoRicercaSoglia >= 5) RicercaAvviata.Togli();
    // The redraw happens after the request has ended, because GestioneRichieste does nothing while
    // one is pending.
    if (ModMain::RichiestaPendente != 0) VistaDaAggiornare = true;
}

// The lamp follows the progress bit in memory, not the search state. With the bit set, acquire is
// off until a reset clears it. With the bit clear, states 1 to 4 leave the text and buttons as the
// search set them.
void FrmInjDirAcq2::AggiornaVisualizzazione() {
    const int32_t T = PosizioneSezione;
    const auto spazio = QStringLiteral(" ");
    if (StatoWizard() & A::BitSoglia) {
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_3, 2);
        CMD_AcquisisciRPM->Enabled(false);
        CMD_ResetRPM->Enabled(true);
        if (StatoRicercaSoglia == 5) {
            const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
            const double volt = A::VoltSoglia(Valore(15, 87).value_or(0), Soglie.fattore, Soglie.passo);
            QString v = QString::number(volt, 'f', 1);
            v.replace(QLatin1Char('.'), QLatin1Char(sep));
            LAB_RPMIstruzioni->setText(Testo(T, 27) + QStringLiteral("\r\n") + Testo(T, 28) + spazio + v +
                                       QStringLiteral(" V\r\n") + Testo(T, 30) + spazio + Testo(T, 13));
        } else {
            LAB_RPMIstruzioni->setText(Testo(T, 16) + spazio + Testo(T, 13));
        }
    } else {
        ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_3, 0);
        if (StatoRicercaSoglia == 0 || StatoRicercaSoglia == 6) {
            LAB_RPMIstruzioni->setText(StatoRicercaSoglia == 0 ? Testo(T, 9) + spazio + Testo(T, 10) : Testo(T, 29));
            CMD_AcquisisciRPM->Enabled(true);
            CMD_ResetRPM->Enabled(false);
        }
    }
    // An empty list has last index -1; the range is then 0 to 0.
    const int ultimo = std::max(UltimoIndice(), 0);
    if (SLD_AcquisisciRPM->maximum() != ultimo) SLD_AcquisisciRPM->setMaximum(ultimo);
    if (SLD_AcquisisciRPM->minimum() != 0) SLD_AcquisisciRPM->setMinimum(0);
    if (const auto w = Valore(15, 87))
        for (size_t i = 0; i < Soglie.codici.size(); ++i)
            if (Soglie.codici[i] == *w) {
                // The first matching entry wins if codes repeat; a threshold that is not in the
                // list leaves the slider where it was.
                if (SLD_AcquisisciRPM->value() != static_cast<int>(i)) SLD_AcquisisciRPM->setValue(static_cast<int>(i));
                break;
            }
}
