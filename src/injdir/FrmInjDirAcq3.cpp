/*
 * Collects averaged readings into a four-row grid and turns them into table, progress and axis
 * writes. Idle ticks feed Buffer; AggiornaRealTime shows its averages and picks the row they
 * belong to, which the store button then fills. Clicks set a flag and MarcaClic, and
 * GestioneRichieste works them off one step per call while no request is pending. A calculation or
 * a reset goes through table, progress bit and axes in that order, with a redraw between the
 * writes. ValoreBitCompensazione tells the two apart on the way: non-zero for a calculation, 0 for
 * a reset.
 */
#include "injdir/FrmInjDirAcq3.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "injdir/InjDirAcqTelaio.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckVettori.h"
#include "link/ModMappeDati.h"

using namespace InjDirAcqTelaio;
namespace A = InjDirAcqRegole;

namespace {

// Makes one centred grid box and registers it under the array name and index. The read-only state
// given here is just the first one for the editable boxes: AggiornaVisualizzazione sets it again
// from the user level.
QLineEdit* Acq3Casella(QWidget* padre, const QString& nome, int indice, bool solaLettura) {
    auto* t = new QLineEdit(padre);
    ModMain::ImpostaMembro(t, nome, indice);
    t->setReadOnly(solaLettura);
    t->setAlignment(Qt::AlignCenter);
    ModZebPagina::ImpostaFont(t, 10, true);
    return t;
}

// Rounds before formatting, so ArrotondaPari settles the last digit and not QString::number. With
// 3 decimals 1.23456 becomes 1234.56, then 1235, then "1.235", and the point is swapped for the
// configured separator.
QString Acq3Numero(double v, int decimali) {
    const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
    const double f = std::pow(10.0, decimali);
    QString t = QString::number(Conv::ArrotondaPari(v * f) / f, 'f', decimali);
    t.replace(QLatin1Char('.'), QLatin1Char(sep));
    return t;
}

} // namespace

FrmInjDirAcq3::FrmInjDirAcq3(QWidget* contenitore) : QWidget(contenitore), proporzioni_(Larghezza, Altezza) {
    setObjectName(QStringLiteral("FrmInjDirAcq3"));
    // The page built last is the one others reach through Istanza.
    Istanza = this;
    SHP_Contorno_AcqBen_3 = Sfondo(this, "SHP_Contorno_AcqBen_3");
    LAB_AcqBenz1 = NuovaEtichettaAcq(this, "LAB_AcqBenz1", 0xFFFF80, 11, true);
    Posto(LAB_AcqBenz1, 30, 16, 460, 24);
    Shp_Semaforo_4 = NuovoSemaforo(this, "Shp_Semaforo_4");
    Posto(Shp_Semaforo_4, 500, 12, 30, 30);
    // Columns are lCol + 8 apart and rows hRiga apart: the columns start at x 230, 334 and 438,
    // the rows at y 80, 114, 148 and 182. The monitor row sits below them at 80 + 4 * 34 + 14 =
    // 230.
    const double xTitoli = 30, xCol = 230, lCol = 96, yRiga = 80, hRiga = 34;
    for (int c = 0; c < 3; ++c) {
        auto* l = NuovaEtichettaAcq(this, "", 0xFFFFFF, 9, true);
        // GRD_AcqBenz_Fix holds both kinds of title: 0 to 2 are the column heads, 3 to 6 the row
        // names added in the next loop.
        ModMain::ImpostaMembro(l, QStringLiteral("GRD_AcqBenz_Fix"), c);
        l->setAlignment(Qt::AlignCenter);
        Posto(l, xCol + c * (lCol + 8), 52, lCol, 24);
        GRD_AcqBenz_Fix[static_cast<size_t>(c)] = l;
    }
    for (int r = 0; r < 4; ++r) {
        auto* l = NuovaEtichettaAcq(this, "", 0xFFFFFF, 9);
        ModMain::ImpostaMembro(l, QStringLiteral("GRD_AcqBenz_Fix"), 3 + r);
        Posto(l, xTitoli, yRiga + r * hRiga + 4, 180, 26);
        GRD_AcqBenz_Fix[static_cast<size_t>(3 + r)] = l;
        const auto i = static_cast<size_t>(r);
        GRD_AcqBenz_EditableVolts[i] = Acq3Casella(this, QStringLiteral("GRD_AcqBenz_EditableVolts"), r, false);
        GRD_AcqBenz_EditableBar[i] = Acq3Casella(this, QStringLiteral("GRD_AcqBenz_EditableBar"), r, false);
        GRD_AcqBenz_EditableTinj[i] = Acq3Casella(this, QStringLiteral("GRD_AcqBenz_EditableTinj"), r, false);
        Posto(GRD_AcqBenz_EditableVolts[i], xCol, yRiga + r * hRiga, lCol, 28);
        Posto(GRD_AcqBenz_EditableBar[i], xCol + lCol + 8, yRiga + r * hRiga, lCol, 28);
        Posto(GRD_AcqBenz_EditableTinj[i], xCol + 2 * (lCol + 8), yRiga + r * hRiga, lCol, 28);
    }
    for (int c = 0; c < 3; ++c) {
        auto* t = Acq3Casella(this, QStringLiteral("GRD_AcqBenz_Monitor"), c, true);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, QColor(0, 0, 64));
        p.setColor(QPalette::Text, QColor(0x80, 0xFF, 0xFF));
        t->setPalette(p);
        Posto(t, xCol + c * (lCol + 8), yRiga + 4 * hRiga + 14, lCol, 28);
        GRD_AcqBenz_Monitor[static_cast<size_t>(c)] = t;
    }
    IMG_Arrow = NuovaEtichettaAcq(this, "IMG_Arrow", 0xFFFF, 14, true);
    IMG_Arrow->setText(QStringLiteral("\u25B6"));
    Posto(IMG_Arrow, xCol - 26, yRiga, 22, 28);
    // Stays hidden until the averages fall in a region; after that AggiornaRealTime moves it up
    // and down, keeping its x.
    IMG_Arrow->hide();
    LAB_AcqBenz_Auto_Istruzioni = NuovaEtichettaAcq(this, "LAB_AcqBenz_Auto_Istruzioni", 0xFFFFFF, 10);
    Posto(LAB_AcqBenz_Auto_Istruzioni, 580, 52, 390, 280);
    CMD_AcqBenz_Spazio = NuovoPulsante(this, "CMD_AcqBenz_Spazio");
    CMD_AcqBenz_Man_Calcola = NuovoPulsante(this, "CMD_AcqBenz_Man_Calcola");
    CMD_ResetPresBen = NuovoPulsante(this, "CMD_ResetPresBen");
    Posto(CMD_AcqBenz_Spazio, 30, 360, 220, 36);
    Posto(CMD_AcqBenz_Man_Calcola, 270, 360, 220, 36);
    Posto(CMD_ResetPresBen, 760, 360, 200, 36);
    connect(CMD_AcqBenz_Spazio, &PulsanteGrafico::Click, this, &FrmInjDirAcq3::CMD_AcqBenz_Spazio_Click);
    connect(CMD_AcqBenz_Man_Calcola, &PulsanteGrafico::Click, this, &FrmInjDirAcq3::CMD_AcqBenz_Man_Calcola_Click);
    connect(CMD_ResetPresBen, &PulsanteGrafico::Click, this, &FrmInjDirAcq3::CMD_ResetPresBen_Click);
    // After a refused change or an offline edit, and under the box of a
    // change the ECU took otherwise, the page shows the progress word as
    // memory holds it; the samples in the grid stay as taken or typed.
    MDIFrm::RegistraRicarica(this, [this] { AggiornaVisualizzazione(); });
}

FrmInjDirAcq3::~FrmInjDirAcq3() {
    // Cleared only if it still points here, so destroying an older page does not unhook a newer
    // one.
    if (Istanza == this) Istanza = nullptr;
}

// Drops the steps left waiting from an earlier load, then sets texts, scale and settings. Loading
// also empties the grid, through CaricaLingua.
void FrmInjDirAcq3::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    ScritturaBitPendente = CalcoloAssiPendente = VistaDaAggiornare = false;
    ValoreBitCompensazione = 0;
    ProssimoCampione = 0;
    OffsetWizard = 0;
    RigaCorrente = -1;
    CaricaLingua();
    caricata_ = true;
    Form_Resize();
    CaricaDatiWizard();
}

void FrmInjDirAcq3::Form_Unload() { caricata_ = false; }
void FrmInjDirAcq3::Form_Resize() { proporzioni_.Applica(this); }
void FrmInjDirAcq3::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}
void FrmInjDirAcq3::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmInjDirAcq3::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The averages start again from the samples of this visit only.
    Buffer.Riavvia();
    // A next time of 0 lets the first idle tick take a sample without waiting out the interval.
    ProssimoCampione = 0;
}

void FrmInjDirAcq3::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmInjDirAcq3::CaricaLingua() {
    OffsetWizard = Sezione(OffsetWizard);
    const int32_t T = OffsetWizard;
    LAB_AcqBenz1->setText(Testo(T, 12));
    CMD_AcqBenz_Man_Calcola->Caption(Testo(T, 18));
    CMD_AcqBenz_Spazio->Caption(Testo(T, 17));
    CMD_ResetPresBen->Caption(Testo(T, 13));
    for (int k = 0; k < 4; ++k) GRD_AcqBenz_Fix[static_cast<size_t>(3 + k)]->setText(Testo(T, 19 + k));
    for (int k = 0; k < 3; ++k) GRD_AcqBenz_Fix[static_cast<size_t>(k)]->setText(Testo(T, 23 + k));
    for (auto* t : GRD_AcqBenz_Monitor) t->clear();
    LAB_AcqBenz_Auto_Istruzioni->clear();
    // Reloading the language therefore discards the samples stored or typed so far.
    SvuotaGriglia();
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

void FrmInjDirAcq3::SvuotaGriglia() {
    for (size_t r = 0; r < 4; ++r)
        for (auto* t : {GRD_AcqBenz_EditableVolts[r], GRD_AcqBenz_EditableBar[r], GRD_AcqBenz_EditableTinj[r]}) t->clear();
}

void FrmInjDirAcq3::CaricaDatiWizard() {
    Impostazioni = A::LeggiImpostazioniAcquisizione(ModMain::RigheConfigScale);
    // The buffer length comes from the settings just read, so this has to follow them.
    Buffer.Dimensiona(Impostazioni.ultimoCampione);
}

std::vector<ModInjDirCalc::PuntoAcquisito> FrmInjDirAcq3::PuntiAcquisiti() const {
    std::vector<ModInjDirCalc::PuntoAcquisito> punti;
    for (size_t r = 0; r < 4; ++r) {
        // The pressure box alone decides whether a row counts. The volts box is not tested here:
        // its text goes through NumeroVoce even when it is empty.
        if (GRD_AcqBenz_EditableBar[r]->text().isEmpty()) continue;
        punti.push_back({ModZebPagina::NumeroVoce(GRD_AcqBenz_EditableBar[r]->text()),
                         ModZebPagina::NumeroVoce(GRD_AcqBenz_EditableVolts[r]->text())});
    }
    return punti;
}

void FrmInjDirAcq3::Campiona() {
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    // Limits the sampling rate: ticks that come before the interval is over leave the buffer
    // alone.
    if (adesso <= ProssimoCampione) return;
    ProssimoCampione = ModGlobFunct::LeggiMicrosecondi() + Impostazioni.intervallo;
    // The pressure sample is worked out from three values of block 12. Values that are missing
    // enter as 0, so they pull the averages down instead of skipping the sample.
    Buffer.Aggiungi(A::CampionePressione(Valore(12, 20).value_or(0), Valore(12, 46).value_or(0), Valore(12, 47).value_or(0)),
                    A::CampioneTensione(Valore(1, 55).value_or(0)), Valore(1, 15).value_or(0), Valore(1, 48).value_or(0),
                    Valore(1, 32).value_or(0));
}

void FrmInjDirAcq3::AggiornaRealTime() {
    const auto m = Buffer.Medie();
    MediaPressBenz = m[0];
    MediaTensione = m[1];
    MediaTinj = m[2];
    MediaMap = m[3];
    MediaRpm = m[4];
    // The monitor columns follow the grid, volts first and pressure second, while the averages
    // come with pressure first. Keep the two orders apart when changing either.
    GRD_AcqBenz_Monitor[0]->setText(Acq3Numero(MediaTensione, 3));
    GRD_AcqBenz_Monitor[1]->setText(Acq3Numero(MediaPressBenz, 1));
    GRD_AcqBenz_Monitor[2]->setText(Acq3Numero(MediaTinj, 2));
    // Bit 0x40 of block 3 value 33 selects which set of region limits applies; a missing word
    // selects the normal set.
    const bool turbo = (Valore(3, 33).value_or(0) & 0x40) != 0;
    RigaCorrente = A::RigaRegione(MediaMap, MediaRpm, turbo ? Impostazioni.turbo : Impostazioni.normale);
    // A negative row means the averages lie in no region. RigaCorrente keeps that value, and the
    // store button then does nothing.
    if (RigaCorrente < 0) {
        // isHidden looks at the label's own flag, so the test also holds while the page itself is
        // not on screen.
        if (!IMG_Arrow->isHidden()) IMG_Arrow->hide();
        return;
    }
    if (IMG_Arrow->isHidden()) IMG_Arrow->show();
    // The y is taken from the row's box as it stands now, so the arrow still meets the row after
    // the page has been rescaled.
    IMG_Arrow->move(IMG_Arrow->x(), GRD_AcqBenz_EditableVolts[static_cast<size_t>(RigaCorrente)]->y());
}

// Builds the injection-time axis from the largest time in the grid. Empty boxes are skipped; one
// that cannot be read as a number refuses the whole calculation. With times 3.10, 5.25, an empty
// box and 4.00, the maximum passed on is 5.25. The working axis is replaced only on success.
bool FrmInjDirAcq3::CalcoloTinjAuto() {
    double massimo = 0;
    for (auto* t : GRD_AcqBenz_EditableTinj) {
        if (t->text().isEmpty()) continue;
        const auto v = ModZebPagina::NumeroVoce(t->text());
        if (!v) return false;
        massimo = std::max(massimo, *v);
    }
    const auto asse = A::CalcoloTinjAuto(massimo, Impostazioni);
    if (!asse) return false; // the axis stays as it was
    ModMain::AsseTinjLavoro = *asse;
    return true;
}

bool FrmInjDirAcq3::CalcolaAssi() {
    bool daVettori = false;
    // A non-zero value means a calculation has just been written, so the axis comes from the grid.
    // If that gives no axis, the working one is used as it stands. After a reset the value is 0
    // and the vectors come from the default configuration.
    if (ValoreBitCompensazione != 0) {
        CalcoloTinjAuto();
    } else {
        // Without the file's vectors those in memory are converted.
        ModMain::CaricaVettoriRpmTinj(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModBlck::CercaConfigurazionePredefinita());
        daVettori = true;
    }
    return MDIFrm::Interfaccia().CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                                    ModMain::AsseTinjLavoro, daVettori);
}


void FrmInjDirAcq3::GestioneRichieste() {
    if (ModMain::RichiestaPendente != 0) return;
    // A button pressed, or the steps it started, on data a connect has
    // replaced since (that connect told it): nothing more of them is written.
    if (MarcaClic.Scartata()) {
        // Every flag a click can leave behind is cleared together, and the mark comes off so that
        // new clicks start fresh.
        TagCalcola = TagSpazio = TagReset = ScritturaBitPendente = CalcoloAssiPendente = false;
        ValoreBitCompensazione = 0;
        MarcaClic.Togli();
        VistaDaAggiornare = true;
    }
    // The buttons' writes follow one another over several ticks: each runs in
    // the generation of the click that started them.
    MarcaClic.Prosegui([&] { PassoRichieste(); });
}

// Takes one branch per call. The redraw comes first; the waiting bit and axis steps come before a
// reset or a store, so those presses wait until the steps are done. A calculate press is the
// exception and is taken ahead of them.
void FrmInjDirAcq3::PassoRichieste() {
    const int32_t T = OffsetWizard;
    const QString aCapo = QStringLiteral("\r\n"), spazio = QStringLiteral(" ");
    auto completamento = [&] { return Testo(T, 27) + aCapo + Testo(T, 30) + spazio + Testo(T, 13); };
    if (VistaDaAggiornare) {
        VistaDaAggiornare = false;
        AggiornaVisualizzazione();
        // Nothing is left to write and the value is still non-zero: a calculation has run through.
        // Its completion text replaces the one the redraw has just set, and the value goes back to
        // 0 so that it shows once.
        if (!CalcoloAssiPendente && !ScritturaBitPendente && ValoreBitCompensazione != 0) {
            LAB_AcqBenz_Auto_Istruzioni->setText(completamento());
            ValoreBitCompensazione = 0;
        }
    } else if (TagCalcola) {
        TagCalcola = false;
        LAB_AcqBenz_Auto_Istruzioni->clear();
        std::string testo;
        if (!ModInjDirCalc::CalcolaCompensazionePressBenz(testo)) {
            LAB_AcqBenz_Auto_Istruzioni->setText(ModMain::TestoLingua(testo));
            ModZebPagina::Bip();
        } else {
            // The call returns no result; whether the curve was accepted shows only in the request
            // it leaves pending, which the next test reads.
            MDIFrm::Interfaccia().FrmCompensa_CalcoloAutomaticoCmpPressBenz();
            if (ModMain::RichiestaPendente != REQ_WRITE_COMP_TABLES) {
                // The compensation page refused the curve (or there is none):
                // no table is written, so no progress bit and no axes either.
                LAB_AcqBenz_Auto_Istruzioni->setText(Testo(T, 33));
            } else {
                ScritturaBitPendente = true;
                ValoreBitCompensazione = A::BitPressBenz;
            }
        }
    } else if (ScritturaBitPendente) {
        ScritturaBitPendente = false;
        // The result read here is that of the table write: the redraw tick in between posts
        // nothing of its own.
        if (!ModMain::UltimaRichiestaRiuscita) {
            // The table write failed: no progress bit. After a calculation no
            // axes either; a reset still brings back the default axes, which
            // do not depend on the table.
            if (ValoreBitCompensazione == 0) {
                CalcoloAssiPendente = true;
            } else {
                ValoreBitCompensazione = 0;
                // Both pending flags are clear by now, so this call sets the lamp and text again
                // from the progress word.
                AggiornaVisualizzazione();
            }
        } else {
            // The mask limits the change to this step's bit: the value sets it after a
            // calculation, and 0 clears it after a reset.
            ModBlck::ModificheBlocco16 = {ModificaPendente{ValoreBitCompensazione, 26, A::BitPressBenz}};
            ModZebPagina::Posta(REQ_WRITE_BLK16);
            CalcoloAssiPendente = true;
        }
    } else if (CalcoloAssiPendente) {
        CalcoloAssiPendente = false;
        if (CalcolaAssi()) {
            ModZebPagina::Posta(REQ_WRITE_MAP_AXES);
        } else {
            const QString fallito = Testo(T, 37);
            // A failure is added below the text already shown. A calculation emptied the label
            // when it started, so in that case the completion text is put in front.
            if (!LAB_AcqBenz_Auto_Istruzioni->text().isEmpty())
                LAB_AcqBenz_Auto_Istruzioni->setText(LAB_AcqBenz_Auto_Istruzioni->text() + QStringLiteral(".") + aCapo + fallito);
            else
                LAB_AcqBenz_Auto_Istruzioni->setText(completamento() + QStringLiteral(".") + aCapo + fallito);
        }
    } else if (TagReset) {
        TagReset = false;
        // A reset uses the same follow-up steps as a calculation. With the value at 0 they clear
        // the progress bit and take the default axes.
        ModZebPagina::Posta(REQ_LOAD_PETROL_PRESS_TABLE);
        ScritturaBitPendente = true;
        ValoreBitCompensazione = 0;
        SvuotaGriglia();
    } else if (TagSpazio) {
        TagSpazio = false;
        // Outside the four regions the press is dropped without a message, and the range test also
        // guards the array index below.
        if (RigaCorrente >= 0 && RigaCorrente <= 3) {
            const auto r = static_cast<size_t>(RigaCorrente);
            // Pressure and injection time must both be above 0; the volts are not tested. If both
            // fail, the message is the one for the injection time.
            if (MediaPressBenz > 0 && MediaTinj > 0) {
                // What is stored is the rounded text, so the calculation later works with 3
                // decimals for volts, 1 for pressure and 2 for time.
                GRD_AcqBenz_EditableVolts[r]->setText(Acq3Numero(MediaTensione, 3));
                GRD_AcqBenz_EditableBar[r]->setText(Acq3Numero(MediaPressBenz, 1));
                GRD_AcqBenz_EditableTinj[r]->setText(Acq3Numero(MediaTinj, 2));
            } else {
                LAB_AcqBenz_Auto_Istruzioni->setText(Testo(T, MediaTinj <= 0 ? 36 : 32));
                ModZebPagina::Bip();
            }
        }
    } else {
        // Samples are taken only on ticks with no other work and no request pending.
        Campiona();
    }
    if (ModMain::RichiestaPendente != 0) VistaDaAggiornare = true;
    // The mark must outlast the last waiting step, because each step runs in its generation; it
    // comes off once no flag is left.
    if (!TagCalcola && !TagSpazio && !TagReset && !ScritturaBitPendente && !CalcoloAssiPendente) MarcaClic.Togli();
}

void FrmInjDirAcq3::AggiornaVisualizzazione() {
    const int32_t T = OffsetWizard;
    const auto spazio = QStringLiteral(" ");
    // While the bit or the axes still wait, the progress word is not final, so the lamp and the
    // text are left alone.
    if (!ScritturaBitPendente && !CalcoloAssiPendente) {
        if (StatoWizard() & A::BitPressBenz) {
            ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_4, 2);
            LAB_AcqBenz_Auto_Istruzioni->setText(Testo(T, 16) + spazio + Testo(T, 13));
        } else {
            ModGlobFunct::ImpostaColoreStato(Shp_Semaforo_4, 0);
            LAB_AcqBenz_Auto_Istruzioni->setText(Testo(T, 31) + spazio + Testo(T, 17) + QStringLiteral(".") + spazio +
                                                 Testo(T, 35) + spazio + Testo(T, 18));
        }
    }
    // Either of the two user levels opens the grid for typing; without them it is filled through
    // the store button.
    const bool modificabile = ModMain::LivelloSup || ModMain::LivelloAut;
    for (size_t r = 0; r < 4; ++r)
        for (auto* t : {GRD_AcqBenz_EditableVolts[r], GRD_AcqBenz_EditableBar[r], GRD_AcqBenz_EditableTinj[r]})
            t->setReadOnly(!modificabile);
}
