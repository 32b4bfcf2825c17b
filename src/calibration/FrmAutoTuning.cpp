/*
 * Builds the calibration page and acts as the view that the calibration run in ModTaratura reports
 * to. The constructor lays out the widgets in design twips; Form_Load then fills in texts and
 * colours, registers the page as the view and scales it. The buttons carry out no calibration step
 * themselves: they set flags in ModMain and ModTaratura, such as AvvioTaratura, StopTaratura and
 * OkTaratura. In the other direction the view methods move the bars, slide, prompt, lamp and
 * button states. StatoConnessione decides what the page may touch: while it is STATO_TARATURA,
 * neither a language reload nor a new selection of the page overwrites the run's prompt.
 */
#include "calibration/FrmAutoTuning.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "controls/ModZebBarre.h"
#include "controls/PowerIndicatore.h"
#include "controls/PulsanteGrafico.h"
#include "controls/SlideIndicatore.h"
#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainSchermo.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModBlckSequenza.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"

using namespace ModZebPagina;

namespace FrmAutoTuningLocale {

// Design size of the page, twips.
constexpr double LarghezzaProgetto = 12000;
// The Colloca coordinates of widgets placed directly on the page refer to this 12000 by 7200 area.
// The gauges, for example, end at 7140 + 4620 = 11760, which leaves the same 240 margin as on the
// left.
constexpr double AltezzaProgetto = 7200;

// The lamp: a round shape, solid or only outlined.
class Lampada final : public QWidget {
public:
    explicit Lampada(QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("ShpLampa"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // A plain field: whoever changes it must also call update(), or the old shape stays on screen.
    bool piena = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        const QColor giallo(0xFF, 0xD0, 0x00);
        g.setPen(QPen(giallo, 2));
        g.setBrush(piena ? QBrush(giallo) : Qt::NoBrush);
        // The largest circle that fits, less two pixels on each side so that the two-pixel outline
        // is not clipped. A 40 by 30 widget gives a side of 26, drawn from x 7 and y 2.
        const int lato = std::min(width(), height()) - 4;
        g.drawEllipse(QRect((width() - lato) / 2, (height() - lato) / 2, lato, lato));
    }
};

PulsanteGrafico* TaraturaPulsante(QWidget* padre, const char* nome) {
    ModZebPagina::AspettoPulsante a;
    a.forma = 3;
    a.punti = 9;
    a.senzaGradiente = true;
    a.senzaFocus = true;
    return ModZebPagina::NuovoPulsante(padre, QString::fromLatin1(nome), a);
}

// QProgressBar ignores a setValue outside its range, so massimo also decides which later values
// are accepted. The explicit zero replaces Qt's initial value, which lies below the minimum.
QProgressBar* NuovaBarra(QWidget* padre, const char* nome, int massimo) {
    auto* b = new QProgressBar(padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setRange(0, massimo);
    b->setValue(0);
    b->setTextVisible(false);
    return b;
}

QWidget* NuovaCornice(QWidget* padre, const char* nome) {
    auto* f = new QWidget(padre);
    f->setObjectName(QString::fromLatin1(nome));
    f->setAttribute(Qt::WA_StyledBackground);
    // The selector with the object name limits the border to the frame itself; without it the
    // labels and bars inside would inherit the border too. The name set above must therefore stay
    // equal to the one used here.
    f->setStyleSheet(QStringLiteral("#%1 { border: 2px solid #000040; }").arg(QString::fromLatin1(nome)));
    return f;
}

QString Schermo(const std::string& t) { return ModMain::TestoLingua(t); }

} // namespace FrmAutoTuningLocale

using namespace FrmAutoTuningLocale;

FrmAutoTuning::FrmAutoTuning(QWidget* contenitore)
    : QWidget(contenitore), proporzioni_(LarghezzaProgetto, AltezzaProgetto) {
    setObjectName(QStringLiteral("FrmAutoTuning"));
    // A child widget does not paint its own background by default, so the black palette colour
    // below would have no effect without this.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    // Left: step, progress, prompt and lamp, slide, status frame. Right: the gauges.
    LblCalStep_ = NuovaEtichetta(this, QStringLiteral("LblCalStep"), 0xFFFFFF, 11, true);
    Colloca(LblCalStep_, 240, 120, 6600, 420);
    PRG_Avanzamento_ = NuovaBarra(this, "PRG_Avanzamento", 6);
    Colloca(PRG_Avanzamento_, 240, 600, 6600, 300);
    // The prompt's longest texts take more lines than its box holds at the
    // design font: they are drawn smaller rather than cut. Its box is placed
    // with the slide's visibility (SLD_UgelliVisibile).
    LblCalMsg_ = NuovaEtichetta(this, QStringLiteral("LblCalMsg"), 0x00FFFF, 11, true, Qt::AlignLeft | Qt::AlignTop, true);
    LblCalMsg_->setWordWrap(true);
    auto* lampada = new Lampada(this);
    ShpLampa = lampada;
    Colloca(ShpLampa, 6360, 1140, 480, 480);
    ShpLampa->setVisible(false);
    SLD_Ugelli_ = new SlideIndicatore(this);
    SLD_Ugelli_->setObjectName(QStringLiteral("SLD_Ugelli"));
    Colloca(SLD_Ugelli_, 240, 2950, 6600, 1230);
    // Gives the prompt its first box, since the constructor places it nowhere else. LblCalMsg_ and
    // SLD_Ugelli_ must both exist by now.
    SLD_UgelliVisibile(true);

    FrmCalStatus = NuovaCornice(this, "FrmCalStatus");
    Colloca(FrmCalStatus, 240, 4320, 6600, 2760);
    LAB_STATUS = NuovaEtichetta(FrmCalStatus, QStringLiteral("LAB_STATUS"), 0xFFFFFF, 9, true);
    Colloca(LAB_STATUS, 120, 60, 6360, 300);
    FrmStatoTara_ = NuovaCornice(FrmCalStatus, "FrmStatoTara");
    Colloca(FrmStatoTara_, 120, 400, 6360, 900);
    LblTaraTbenz = NuovaEtichetta(FrmStatoTara_, QStringLiteral("LblTaraTbenz"), 0xFFFFFF, 9);
    Colloca(LblTaraTbenz, 90, 60, 2400, 360);
    ShpTaraTbenz = NuovaBarra(FrmStatoTara_, "ShpTaraTbenz", 100);
    Colloca(ShpTaraTbenz, 2580, 90, 3660, 300);
    LblTaraTGas = NuovaEtichetta(FrmStatoTara_, QStringLiteral("LblTaraTGas"), 0xFFFFFF, 9);
    Colloca(LblTaraTGas, 90, 480, 2400, 360);
    ShpTaraTgas = NuovaBarra(FrmStatoTara_, "ShpTaraTgas", 100);
    Colloca(ShpTaraTgas, 2580, 510, 3660, 300);
    FrmStatoTara_->setVisible(false);
    LBL_Iniettore = NuovaEtichetta(FrmCalStatus, QStringLiteral("LBL_Iniettore"), 0xFFFFFF, 9);
    Colloca(LBL_Iniettore, 120, 1440, 2400, 360);
    CmbTipoInj = new QComboBox(FrmCalStatus);
    CmbTipoInj->setObjectName(QStringLiteral("CmbTipoInj"));
    Colloca(CmbTipoInj, 2580, 1410, 3900, 360);
    ImpostaFont(CmbTipoInj, 9);
    CmbTipoInj->setEnabled(false);
    CmdCalStart = TaraturaPulsante(FrmCalStatus, "CmdCalStart");
    CmdCalOk = TaraturaPulsante(FrmCalStatus, "CmdCalOk");
    CmdCalCancel = TaraturaPulsante(FrmCalStatus, "CmdCalCancel");
    // The buttons start at 120, 2300 and 4480; the last ends at 6480, which leaves 120 free in the
    // frame's 6600.
    int32_t x = 120;
    for (auto* b : {CmdCalStart, CmdCalOk, CmdCalCancel}) {
        Colloca(b, x, 2010, 2000, 600);
        x += 2180;
    }
    connect(CmdCalStart, &PulsanteGrafico::Click, this, &FrmAutoTuning::CmdCalStart_Click);
    connect(CmdCalOk, &PulsanteGrafico::Click, this, &FrmAutoTuning::CmdCalOk_Click);
    connect(CmdCalCancel, &PulsanteGrafico::Click, this, &FrmAutoTuning::CmdCalCancel_Click);

    PI_RPM = new PowerIndicatore(this);
    PI_RPM->setObjectName(QStringLiteral("PI_RPM"));
    PI_TRID = new PowerIndicatore(this);
    PI_TRID->setObjectName(QStringLiteral("PI_TRID"));
    PI_Press = new PowerIndicatore(this);
    PI_Press->setObjectName(QStringLiteral("PI_Press"));
    // The gauges start at 120, 1920 and 3720, with 170 between one and the next.
    int32_t y = 120;
    for (auto* g : {PI_RPM, PI_TRID, PI_Press}) {
        Colloca(g, 7140, y, 4620, 1630);
        y += 1800;
    }
}

FrmAutoTuning::~FrmAutoTuning() {
    // Withdraws the registration only if it is still this page's, so that destroying an old page
    // does not unregister one that has taken its place. It also covers a page destroyed without
    // Form_Unload, which would leave a dangling view.
    if (&ModTaratura::Vista() == this) ModTaratura::RegistraVista(nullptr);
}

void FrmAutoTuning::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    CaricaLingua();
    CmbTipoInj->clear();
    // Nameless types are added too, so that a position in the list equals the index in
    // TipiIniettori. PresettaLaFinestra and CmbTipoInjIndice depend on that match.
    for (const auto& t : ModBlck::TipiIniettori) CmbTipoInj->addItem(Schermo(t.Nome));

    SLD_Ugelli_->SL_ShpRound(false);
    SLD_Ugelli_->SL_BACK_Color(0x400000);
    SLD_Ugelli_->SL_BARRA_Color(0x800000);
    SLD_Ugelli_->SL_BORDER_Color(0x400000);
    SLD_Ugelli_->SL_OTHERFont_Bold(false);
    SLD_Ugelli_->SL_OTHERFont_Colore(0xFFFFFF);
    SLD_Ugelli_->SL_OTHERFont_Nome(QStringLiteral("Tahoma"));
    SLD_Ugelli_->SL_TITLEFont_Bold(true);
    SLD_Ugelli_->SL_TITLEFont_Colore(0xFFFFFF);
    SLD_Ugelli_->SL_TITLEFont_Nome(QStringLiteral("Tahoma"));
    SLD_Ugelli_->SL_STRVal("---");
    SLD_Ugelli_->SL_LambTy(false);
    SLD_Ugelli_->SL_ShpBkVis(true);
    SLD_Ugelli_->SL_ValMax(2500);
    SLD_Ugelli_->SL_ValMin(-2500);
    SLD_Ugelli_->SL_ValOre(0);

    // What differs between the gauges: title, first text, top of the scale and starting position.
    // The colours and fonts in the loop are common to all three.
    struct Quadrante {
        PowerIndicatore* g;
        const char* titolo;
        const char* valore;
        int32_t massimo, ore;
    };
    for (const Quadrante& q : {Quadrante{PI_RPM, "RPM", "3500", 6000, 3500}, Quadrante{PI_TRID, "TEMP.Acqua ", "", 120, 0},
                               Quadrante{PI_Press, "Gas Press.", "0", 4200, 0}}) {
        q.g->SL_BORDER_Color(0x400000);
        q.g->SL_BACK_Color(0x800000);
        q.g->SL_COLORE_1_H(0x00FF00);
        q.g->SL_COLORE_2_H(0x00FFFF);
        q.g->SL_COLORE_3_H(0x0000FF);
        q.g->SL_COLORE_1_L(0x007700);
        q.g->SL_COLORE_2_L(0x007777);
        q.g->SL_COLORE_3_L(0x000077);
        q.g->SL_COLORE_1_X(10);
        q.g->SL_COLORE_2_X(15);
        q.g->SL_STRTit(q.titolo);
        q.g->SL_STRVal(q.valore);
        q.g->SL_ValMin(0);
        q.g->SL_ValMax(q.massimo);
        q.g->SL_ValOre(static_cast<float>(q.ore));
        q.g->SL_OTHERFont_Bold(false);
        q.g->SL_OTHERFont_Colore(0xFFFFFF);
        q.g->SL_OTHERFont_Nome(QStringLiteral("WW Digital"));
        q.g->SL_TITLEFont_Bold(true);
        q.g->SL_TITLEFont_Colore(0xFFFFFF);
        q.g->SL_TITLEFont_Nome(QStringLiteral("Tahoma"));
    }
    ModZeb::ImpostaColoreBarra(PRG_Avanzamento_, 0xC0C0C0);
    ModZeb::ImpostaColoreBarra(ShpTaraTbenz, 0x0000C0);
    ModZeb::ImpostaColoreBarra(ShpTaraTgas, 0xC0C000);
    for (auto* b : {PRG_Avanzamento_, ShpTaraTbenz, ShpTaraTgas}) ModZeb::ImpostaColoreSfondoBarra(b, 0x606060);
    // Registered only after the widgets have their texts, ranges and colours, so the run cannot
    // reach a half-prepared page through the view.
    ModTaratura::RegistraVista(this);
    // From here on resizes are applied. Those that came earlier were skipped by resizeEvent, hence
    // the explicit Form_Resize that follows.
    caricata_ = true;
    Form_Resize();
}

void FrmAutoTuning::Form_Unload() {
    caricata_ = false;
    if (&ModTaratura::Vista() == this) ModTaratura::RegistraVista(nullptr);
}

void FrmAutoTuning::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

void FrmAutoTuning::Form_Resize() { proporzioni_.Applica(this); }

void FrmAutoTuning::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FrmAutoTuning::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmAutoTuning::CaricaLingua() {
    // If the marker is not found, the offset from the previous load stays in use. The entry
    // numbers below are relative to it.
    if (const auto m = CercaMarcatore("[Frm_AutoTuning]")) OffsetLinguaTune_ = *m;
    const std::optional<int16_t> b = OffsetLinguaTune_;
    CmdCalCancel->Caption(VoceSchermo(b, 38));
    CmdCalOk->Caption(VoceSchermo(b, 39));
    CmdCalStart->Caption(VoceSchermo(b, 40));
    LAB_STATUS->setText(VoceSchermo(b, 41));
    // Kept as a member because each new sample rebuilds the label from this text and the measured
    // time; the gas text below is kept for the same reason.
    TestoTBenz = Voce(b, 42);
    LblTaraTbenz->setText(Schermo(TestoTBenz));
    TestoTGas = Voce(b, 43);
    LblTaraTGas->setText(Schermo(TestoTGas));
    SLD_Ugelli_->SL_STRTit(Voce(b, 44));
    // A run in progress keeps its own message.
    if (ModMain::StatoConnessione != STATO_TARATURA) LblCalMsg(Voce(b, 4) + " <" + CmdCalStartCaption() + ">");
    SLD_Ugelli_->SL_STRLef(Voce(b, 49));
    SLD_Ugelli_->SL_STRRig(Voce(b, 50));
    // This label comes from the section of another page, so its number 19 does not count from
    // OffsetLinguaTune_.
    LBL_Iniettore->setText(VoceSchermo(CercaMarcatore("[Frm_Config]"), 19));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// Puts the page in its state at rest: the ECU's injector type shown but locked, bars and slide at
// zero, only Start enabled and the slide hidden.
void FrmAutoTuning::PresettaLaFinestra() {
    // Selecting the page again during a run leaves the runner's buttons and
    // messages alone: a reset would lose the acknowledgement of a failure and
    // let Start arm a second run.
    if (ModMain::StatoConnessione == STATO_TARATURA) return;
    const auto& tipi = ModBlck::TipiIniettori;
    // A table with fewer than four blocks reads as an empty list. The conditional yields a
    // temporary copy, which the reference keeps alive until the method ends.
    const auto& b3 = TabellaBlocchi.size() > 3 ? TabellaBlocchi[3].Valori : std::vector<int32_t>{};
    const int32_t tipoEcu = b3.size() > 4 ? b3[4] : -1;
    for (size_t i = 0; i < tipi.size(); ++i) {
        // The first named type with the ECU's Id wins. If none matches, the list keeps the
        // selection it had.
        if (tipi[i].Nome.empty() || tipi[i].Id != tipoEcu) continue;
        // The list is empty until Form_Load has filled it, so the index is checked against its
        // count.
        if (static_cast<int>(i) < CmbTipoInj->count()) CmbTipoInj->setCurrentIndex(static_cast<int>(i));
        break;
    }
    CmbTipoInj->setEnabled(false);
    ShpTaraTbenz->setValue(0);
    ShpTaraTgas->setValue(0);
    SLD_Ugelli_->SL_ValOre(0);
    LblCalMsg(ModMain::TestoVoce(static_cast<int16_t>(OffsetLinguaTune_ + 4)) + " <" + CmdCalStartCaption() + ">");
    CmdCalCancel->setEnabled(false);
    CmdCalOk->setEnabled(false);
    CmdCalStart->setEnabled(true);
    LblCalStep(ModMain::TestoVoce(44));
    PRG_Avanzamento_->setValue(0);
    SLD_UgelliVisibile(false);
}

void FrmAutoTuning::VisualizzaDatiTune() {
    const auto& b1 = TabellaBlocchi.size() > 1 ? TabellaBlocchi[1].Valori : std::vector<int32_t>{};
    // 42 is the highest index read below, so this one check covers 32 and 33 as well. With a
    // shorter block the gauges keep their last reading.
    if (b1.size() <= 42) return;
    PI_RPM->SL_ValOre(static_cast<float>(b1[32]));
    PI_RPM->SL_STRVal(ModTaratura::TestoGiriTune(b1[32]));
    PI_TRID->SL_ValOre(static_cast<float>(b1[42]));
    PI_TRID->SL_STRVal(ModTaratura::TestoTemperaturaTune(b1[42]));
    PI_Press->SL_ValOre(static_cast<float>(b1[33]));
    PI_Press->SL_STRVal(ModTaratura::TestoPressioneTune(b1[33], ModGlobFunct::SeparatoreDecimale));
}

// Arms a run and returns at once. Both refusals come before any flag or widget is changed, so a
// refused Start leaves the page as it was.
void FrmAutoTuning::CmdCalStart_Click() {
    // Only a connected, idle link can be handed to a calibration.
    if (ModMain::StatoConnessione != STATO_CONNESSO) return;
    if (MDIFrm::Interfaccia().FrmSeqInj_SonoAnticipato()) {
        Piattaforma::MostraMessaggio(Schermo(ModMain::TestoVoce(static_cast<int16_t>(OffsetLinguaTune_ + 47))),
                                     ModMain::TitoloFinestraPrincipale(), Piattaforma::IconaMessaggio::Critica,
                                     Piattaforma::PulsantiMessaggio::Ok);
        return;
    }
    // Start writes nothing: the run does, once it knows which ECU this is
    // (the option bit of an ECU switching to gas: TaraturaPasso1).
    ModMain::AvvioTaratura = 1;
    // Cancel leaves -1 here and nothing else on this page clears it, so a new run has to start
    // from zero.
    ModTaratura::StopTaratura = 0;
    ModTaratura::PassoTaratura = 0;
    ModTaratura::TBenzMin = 0;
    // Each Start sets these two parameters again, replacing whatever Parametri held for them.
    ModTaratura::Parametri.RpmMinimi = 200;
    ModTaratura::Parametri.TempTaratura = 50;
    // Disabled at once so that a second click cannot arm the run again; Cancel becomes the way
    // out.
    CmdCalStart->setEnabled(false);
    CmdCalCancel->setEnabled(true);
    SLD_Ugelli_->SL_ValOre(0);
    SLD_Ugelli_->SL_STRVal("---");
    auto& ui = MDIFrm::Interfaccia();
    // Nothing on this page enables these menus again, so that has to happen elsewhere once the run
    // is over.
    ui.FRM_ZEBMenuTop_Abilita(false);
    ui.FRM_ZEBMenuTop2_Abilita(false);
    ui.FRM_ZEBMenuTop3_Abilita(false);
    ui.FrmCommutatore_Abilita(false);
    // The argument means off: true hides the lamp until the first call with false.
    LampeggioInTaratura(true);
    SLD_UgelliVisibile(true);
}

// Only leaves a request for the run to find; the page itself stops nothing and changes no button.
void FrmAutoTuning::CmdCalCancel_Click() { ModTaratura::StopTaratura = -1; }
void FrmAutoTuning::CmdCalOk_Click() { ModTaratura::OkTaratura = -1; }

void FrmAutoTuning::LblCalStep(const std::string& testo) { LblCalStep_->setText(Schermo(testo)); }
void FrmAutoTuning::LblCalMsg(const std::string& testo) { LblCalMsg_->setText(Schermo(testo)); }
// isHidden reports only the label's own setting. isVisible would also be false whenever the page
// itself is not on screen.
bool FrmAutoTuning::LblCalMsgVisibile() { return !LblCalMsg_->isHidden(); }
void FrmAutoTuning::LblCalMsgVisibile(bool visibile) { LblCalMsg_->setVisible(visibile); }
// The fraction is dropped, so 2.9 shows as step 2. Values outside 0 to 6 leave the bar unchanged.
void FrmAutoTuning::PRG_Avanzamento(float valore) { PRG_Avanzamento_->setValue(static_cast<int>(valore)); }
float FrmAutoTuning::PRG_AvanzamentoMin() { return static_cast<float>(PRG_Avanzamento_->minimum()); }
void FrmAutoTuning::FrmStatoTara(bool visibile) { FrmStatoTara_->setVisible(visibile); }

void FrmAutoTuning::SLD_Ugelli(float valore, const std::string& testo) {
    SLD_Ugelli_->SL_STRVal(testo);
    // The text is always replaced, but the position is set only when it differs from the current
    // one.
    if (SLD_Ugelli_->SL_ValOre() != valore) SLD_Ugelli_->SL_ValOre(valore);
}

float FrmAutoTuning::SLD_UgelliValore() { return SLD_Ugelli_->SL_ValOre(); }
// With the slide shown, the prompt ends at 1050 + 1800 = 2850, just above the slide's top at 2950.
// With the slide hidden it reaches 1050 + 3130 = 4180, exactly where the slide would end.
void FrmAutoTuning::SLD_UgelliVisibile(bool visibile) {
    SLD_Ugelli_->setVisible(visibile);
    // Without the slide (at rest) the prompt takes its place as well: the
    // texts of a Start that did not start, naming parts and a record's path,
    // are the longest it shows and would be drawn too small in its own box.
    Colloca(LblCalMsg_, 240, 1050, 6000, visibile ? 1800 : 3130);
    // The new box is in design twips and needs scaling to the page's current size. Before loading
    // this is skipped, because Form_Load scales everything at its end.
    if (caricata_) Form_Resize();
}
void FrmAutoTuning::CmbTipoInjAbilitato(bool abilitato) { CmbTipoInj->setEnabled(abilitato); }
// The index in TipiIniettori, or -1 when nothing is selected.
int32_t FrmAutoTuning::CmbTipoInjIndice() { return CmbTipoInj->currentIndex(); }
void FrmAutoTuning::CmdCalStartAbilitato(bool abilitato) { CmdCalStart->setEnabled(abilitato); }
void FrmAutoTuning::CmdCalOkAbilitato(bool abilitato) { CmdCalOk->setEnabled(abilitato); }
void FrmAutoTuning::CmdCalCancelAbilitato(bool abilitato) { CmdCalCancel->setEnabled(abilitato); }
std::string FrmAutoTuning::CmdCalStartCaption() { return Voce(OffsetLinguaTune_, 40); }
std::string FrmAutoTuning::CmdCalOkCaption() { return Voce(OffsetLinguaTune_, 39); }

// Does not blink by itself: it must be called repeatedly with false, and each call changes the
// lamp only if its time has come.
void FrmAutoTuning::LampeggioInTaratura(bool spento) {
    // The cast is valid only because the constructor always stores a Lampada in ShpLampa.
    auto* l = static_cast<Lampada*>(ShpLampa);
    l->setVisible(!spento);
    if (spento) return;
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    if (adesso > ProssimoLampeggio) {
        l->piena = !l->piena;
        l->update();
        // Counted from the present reading, not from the missed deadline, so a late call causes
        // one change and no catching up. After a change at 1,000,000 the next comes at the first
        // call past 1,250,000.
        ProssimoLampeggio = adesso + 250'000;
    }
}

void FrmAutoTuning::VisualizzaTempiCampionamentoBenzina(int32_t us, bool attivo) {
    // A time beyond the scale fills the bar: a bar value of 130 is shown as 100, while the label
    // still gives the real time.
    const int32_t v = std::clamp(ModTaratura::ValoreBarraTempo(us), ShpTaraTbenz->minimum(), ShpTaraTbenz->maximum());
    ShpTaraTbenz->setValue(v);
    LblTaraTbenz->setText(Schermo(TestoTBenz + " " + ModTaratura::TestoMillisecondi(us, ModGlobFunct::SeparatoreDecimale)));
    // The brighter shade marks the samples passed as active; the darker one is the colour set at
    // loading.
    ModZeb::ImpostaColoreBarra(ShpTaraTbenz, attivo ? 0x0000FF : 0x0000C0);
}

void FrmAutoTuning::VisualizzaTempiCampionamentoGas(int32_t us, bool) {
    const int32_t v = ModTaratura::ValoreBarraTempo(us);
    // A value outside the bar's range is refused: the bar keeps its value.
    if (v >= ShpTaraTgas->minimum() && v <= ShpTaraTgas->maximum()) ShpTaraTgas->setValue(v);
    // The label is updated even when the bar refused the value, so the two can differ.
    LblTaraTGas->setText(Schermo(TestoTGas + " " + ModTaratura::TestoMillisecondi(us, ModGlobFunct::SeparatoreDecimale)));
    ModZeb::ImpostaColoreBarra(ShpTaraTgas, 0xFFFF00);
}
