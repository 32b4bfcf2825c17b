/*
 * Runs a small step machine that averages the current map cell over a run of timer ticks and, on
 * the user's answer, posts that cell or zeros into the threshold table. Avvia builds the window
 * and sets WizardAttivo; from then on TMR_Wizard_Proc does the work, one step per call: 150 waits
 * for a start, 151 samples, 152 waits for the answer and 200 holds a failure message. The buttons
 * just set flags that a later call reads. Closing the window passes through closeEvent, which
 * clears WizardAttivo and drops the mark.
 */
#include "injdir/FrmWizard.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "injdir/InjDirRegole.h"
#include "link/ModMappeDati.h"
#include "maps/ModMainMappe.h"

namespace {

// A block or index absent from TabellaBlocchi gives nullopt, so the caller chooses the fallback;
// step 150 chooses values that fail its start test.
std::optional<int32_t> WizValore(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size() || k >= TabellaBlocchi[blocco].Valori.size()) return std::nullopt;
    return TabellaBlocchi[blocco].Valori[k];
}

PulsanteGrafico* WizPulsante(QWidget* padre, const char* nome, const char* testo) {
    ModZebPagina::AspettoPulsante a;
    a.punti = 9;
    a.testo = QString::fromUtf8(testo);
    return ModZebPagina::NuovoPulsante(padre, QString::fromLatin1(nome), a);
}

} // namespace

FrmWizard::FrmWizard(QWidget* proprietario) : QWidget(proprietario, Qt::Window) {
    setObjectName(QStringLiteral("FrmWizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 64));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    resize(420, 315);
    TXT_Istruzioni = ModZebPagina::NuovaEtichetta(this, QStringLiteral("TXT_Istruzioni"), 0xFFFFFF, 10, false,
                                                  Qt::AlignLeft | Qt::AlignTop);
    TXT_Istruzioni->setWordWrap(true);
    TXT_Istruzioni->setText(QStringLiteral("***"));
    TXT_Istruzioni->setGeometry(16, 16, 388, 190);
    Prog_Bar = new QProgressBar(this);
    Prog_Bar->setObjectName(QStringLiteral("Prog_Bar"));
    Prog_Bar->setRange(0, 100);
    Prog_Bar->setValue(0);
    Prog_Bar->setGeometry(16, 214, 388, 20);
    CMD_Si = WizPulsante(this, "CMD_Si", "S\xc3\xac");
    CMD_No = WizPulsante(this, "CMD_No", "No");
    CMD_Ex = WizPulsante(this, "CMD_Ex", "Esci");
    CMD_Si->setGeometry(16, 254, 120, 36);
    CMD_No->setGeometry(150, 254, 120, 36);
    CMD_Ex->setGeometry(284, 254, 120, 36);
    connect(CMD_Si, &PulsanteGrafico::Click, this, &FrmWizard::CMD_Si_Click);
    connect(CMD_No, &PulsanteGrafico::Click, this, &FrmWizard::CMD_No_Click);
    connect(CMD_Ex, &PulsanteGrafico::Click, this, &FrmWizard::CMD_Ex_Click);
    // Both return zero-based indices and are called once per tick in step 151, so a replacement
    // has to be in place before sampling starts and must not be empty.
    IndiceCarico = [] { return ModMain::CalcolaIndiceCaricoMappaObd(); };
    IndiceGiri = [] { return ModMain::CalcolaIndiceRpmMappaObd(); };
}

// An earlier wizard is closed first because its closeEvent zeroes WizardAttivo, which would undo
// the -1 set for the new one. PassoWizard is set before Form_Load, which picks the title and first
// text by it.
FrmWizard* FrmWizard::Avvia(QWidget* proprietario) {
    if (Attivo) Attivo->close();
    auto* w = new FrmWizard(proprietario);
    w->PassoWizard = 150;
    w->Form_Load();
    w->show();
    Attivo = w;
    ModMain::WizardAttivo = -1;
    return w;
}

void FrmWizard::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    ModMain::ImpostaFinestraInPrimoPiano(this, true);
    resize(width(), 4725 / 15);
    OffsetLingua = 0;
    PremutoSi = PremutoNo = PremutoEsci = false;
    MarcaScelta.Togli();
    NumeroCampioni = CellaCarico = CellaGiri = 0;
    if (ModMain::FinestraPrincipale) {
        setWindowIcon(ModMain::FinestraPrincipale->windowIcon());
        setWindowTitle(ModMain::FinestraPrincipale->windowTitle());
    }
    // Has to come before the Voce calls below, which add OffsetLingua to their number.
    CercaOffsetLingua();
    if (PassoWizard == 150) {
        setWindowTitle(Voce(27));
        TXT_Istruzioni->setText(Voce(1));
    }
    CMD_Si->Caption(Voce(2));
    CMD_Ex->Caption(Voce(3));
    CMD_No->Caption(Voce(5));
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void FrmWizard::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// The texts follow the marker: found at entry 500, OffsetLingua becomes 501 and Voce(1) reads
// entry 502. Without a marker the offset keeps its value, 0 when called from Form_Load.
void FrmWizard::CercaOffsetLingua() {
    const int16_t lingua = ModMain::Dizionario ? ModMain::Dizionario->IdLingua() : int16_t(0);
    if (const auto k = ModZebPagina::CercaMarcatore("[Frm_Wizard]", lingua)) OffsetLingua = *k + 1;
}

QString FrmWizard::Voce(int n) const { return ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + n)); }

// Runs on every tick of a live step, so a button already in the wanted state is left alone.
void FrmWizard::Abilita(bool si, bool no, bool esci) {
    if (CMD_Si->isEnabled() != si) CMD_Si->Enabled(si);
    if (CMD_No->isEnabled() != no) CMD_No->Enabled(no);
    if (CMD_Ex->isEnabled() != esci) CMD_Ex->Enabled(esci);
}

// close() reaches Form_QueryUnload, which takes the mark off, so a write that depends on the mark
// must be posted before this call. Qt deletes a WA_DeleteOnClose window later, from the event
// loop, so the step that called here can still return normally.
void FrmWizard::Scarica() {
    ModMain::WizardAttivo = 0;
    close();
}

void FrmWizard::Form_QueryUnload() {
    ModMain::WizardAttivo = 0;
    MarcaScelta.Togli();
}

void FrmWizard::closeEvent(QCloseEvent* e) {
    Form_QueryUnload();
    QWidget::closeEvent(e);
}

void FrmWizard::TMR_Wizard_Proc() {
    const QString aCapo = QStringLiteral("\r\n");
    switch (PassoWizard) {
    case 150: {
        Abilita(true, false, true);
        // Exit is tested before Yes, so it wins if both were pressed between two ticks.
        if (PremutoEsci) return Scarica();
        if (!PremutoSi) return;
        PremutoSi = false;
        // Starting the sampling posts nothing, so this press's mark goes now; the answer in step
        // 152 sets its own.
        MarcaScelta.Togli();
        // The fallbacks (1 here, 0 for the next two) make a missing value refuse the start. The
        // step then stays at 150 and another Yes tries again.
        const bool benzina = WizValore(2, 1).value_or(1) == 0;
        const bool giri = WizValore(1, 32).value_or(0) != 0;
        const bool inMoto = (WizValore(1, 37).value_or(0) & 1) != 0;
        if (benzina && giri && inMoto) {
            NumeroCampioni = CellaCarico = CellaGiri = 0;
            PassoWizard = 151;
        } else {
            TXT_Istruzioni->setText(Voce(6) + aCapo + aCapo + Voce(1));
        }
        return;
    }
    case 151: {
        Abilita(false, false, false);
        if (TXT_Istruzioni->text() != Voce(12)) TXT_Istruzioni->setText(Voce(12));
        Prog_Bar->setValue(std::clamp(NumeroCampioni, 0, 100));
        // Until the last sample these two fields hold sums, afterwards the cell itself. The +1
        // makes them one-based: load indices 0 to 14 add 1 to 15.
        CellaCarico += IndiceCarico() + 1;
        CellaGiri += IndiceGiri() + 1;
        NumeroCampioni += 1;
        // The count is tested after the increment, so sampling ends on the 101st sample; the
        // divisor 101 below must match it.
        if (NumeroCampioni <= 100) return;
        CellaCarico = InjDirRegole::MediaCella(CellaCarico, 101);
        CellaGiri = InjDirRegole::MediaCella(CellaGiri, 101);
        // One-based means could reach 15 and 8, but 14 and 7 are the highest accepted, so an
        // engine held in the last load or rpm cell ends in step 200.
        if (CellaCarico < 1 || CellaCarico > 14 || CellaGiri < 1 || CellaGiri > 7) {
            TXT_Istruzioni->setText(Voce(28));
            PassoWizard = 200;
            return;
        }
        const char sep = ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
        // The upper bounds of the learned cell: load steps of UnitaRpm, rpm steps of 512.
        const double carico = Conv::ArrotondaPari((CellaCarico + 1) * static_cast<double>(ModMain::UnitaRpm) / 1000.0 * 100.0) / 100.0;
        const QString L = QString::fromStdString(Conv::NumeroGenerale(carico, sep));
        // A CellaGiri of 3 is shown as 4 * 512 = 2048.
        const QString R = QString::number((CellaGiri + 1) * 512);
        TXT_Istruzioni->setText(Voce(11) + aCapo + aCapo + Voce(25) + QStringLiteral(": ") + L + aCapo + Voce(26) +
                                QStringLiteral(": ") + R + aCapo + aCapo + Voce(9));
        CMD_Si->Caption(Voce(4));
        PassoWizard = 152;
        return;
    }
    case 152: {
        Abilita(true, true, false);
        // While another request is pending the press flag stays set, so the answer waits for a
        // later tick and is not lost.
        if (!(PremutoSi || PremutoNo) || ModMain::RichiestaPendente != 0) return;
        const bool si = PremutoSi;
        PremutoSi = PremutoNo = false;
        // An answer whose mark a connect to other data dropped (that connect
        // told it) writes nothing; the wizard ends all the same.
        MarcaScelta.Posta([&] {
            auto& tabella = ModZebPagina::CopiaSoglie();
            // No writes 0 to both bytes, replacing whatever cell was there. A confirmed cell is at
            // least 1 after the range test, so 0 stays distinct from it.
            tabella[11] = static_cast<uint8_t>(si ? CellaCarico : 0);
            tabella[5] = static_cast<uint8_t>(si ? CellaGiri : 0);
            ModZebPagina::Posta(REQ_WRITE_OPTIONS);
        });
        return Scarica();
    }
    case 200:
        Abilita(false, false, true);
        if (PremutoEsci) Scarica();
        return;
    default: return;
    }
}
