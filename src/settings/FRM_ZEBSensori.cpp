/*
 * Builds and runs the sensor settings page: lists on the left choose the sensor types, and detail
 * panels that share one place on the right hold thresholds and limits. What is shown comes from
 * TabellaBlocchi blocks 1, 3 and 15; an edit is staged in ModificheBlocco3 or ModificheBlocco15
 * and followed by one write request. Two flags keep loading apart from editing:
 * AggiornamentoInCorso covers the lists, SoglieInAggiornamento the threshold bars and their
 * buttons. Form_Load must fill the lists before AggiornaSelezioni can select in them, and
 * CaricaSoglieLivello must find a known level type before the bars accept a move.
 */
#include "settings/FRM_ZEBSensori.h"

#include "maps/ModMainMappe.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include "controls/CursoreScritto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "maps/ModMainMappe.h"
#include "link/ModBlckModifiche.h"
#include "settings/SensoriRegole.h"

using namespace ModZebPagina;
namespace S = SensoriRegole;

namespace {

// The design size is in units of 1/15 pixel: 15000 / 15 = 1000 and 6375 / 15 = 425, the pixel size
// the constructor gives the page and the outer frame.
constexpr double SensoriLarghezza = 15000, SensoriAltezza = 6375;
constexpr double SensoriPunti = 8.25;
constexpr int32_t SensoriTesto = 0xFFFFFF;
// Colours are packed blue, green, red from the high byte down, so 0xFFFF80 is red 128, green 255,
// blue 255.
constexpr int32_t SensoriTitolo = 0xFFFF80;

// Takes pixels of the 1000 x 425 design and passes Colloca the 1/15 pixel units, so x = 346
// becomes 5190.
void SensoriPosto(QWidget* w, double x, double y, double l, double a) { Colloca(w, x * 15, y * 15, l * 15, a * 15); }

// Gives no value when the block or the index lies beyond what is held, so the loaders can leave a
// control as it is instead of reading past the end.
std::optional<int32_t> SensoriValore(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size() || k >= TabellaBlocchi[blocco].Valori.size()) return std::nullopt;
    return TabellaBlocchi[blocco].Valori[k];
}

QComboBox* SensoriCombo(QWidget* padre, const char* nome) {
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMaxVisibleItems(16);
    ImpostaFont(c, SensoriPunti);
    // A locked list must stay readable: dark grey text on the light face
    // instead of the style's pale grey.
    QPalette p = c->palette();
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x50, 0x50, 0x50));
    c->setPalette(p);
    return c;
}

QLabel* SensoriEtichetta(QWidget* padre, const char* nome, int32_t colore = SensoriTesto, bool grassetto = false) {
    return NuovaEtichetta(padre, QString::fromLatin1(nome), colore, SensoriPunti, grassetto);
}

PulsanteGrafico* SensoriPulsante(QWidget* padre, const QString& nome, int modo) {
    return NuovoPulsante(padre, nome, {.modo = modo, .punti = SensoriPunti});
}

QGroupBox* SensoriPannello(QWidget* padre, const char* nome) {
    auto* g = new QGroupBox(padre);
    g->setObjectName(QString::fromLatin1(nome));
    QPalette p = g->palette();
    p.setColor(QPalette::WindowText, Colore(SensoriTitolo));
    g->setPalette(p);
    ImpostaFont(g, SensoriPunti, true);
    return g;
}

// Keeps one entry per item in list order, so a position in the result is also the combo index. An
// item without a number must keep its place, or the items after it would shift.
std::vector<std::optional<double>> SensoriNumeri(const QComboBox* c) {
    std::vector<std::optional<double>> r;
    for (int i = 0; i < c->count(); ++i) r.push_back(NumeroVoce(c->itemText(i)));
    return r;
}

// Takes the first character of the configured separator and falls back to a point when none is
// set, because indexing an empty string would give no usable character.
char SensoriSeparatore() {
    return ModGlobFunct::SeparatoreDecimale.empty() ? '.' : ModGlobFunct::SeparatoreDecimale[0];
}

// The lamps are recoloured at each live refresh, so a label that already has the colour is left
// alone. The fill flag is tested too: a new label may have the right palette colour and still not
// paint it.
void SensoriColoreSfondo(QLabel* l, int32_t bgr) {
    const QColor c = Colore(bgr);
    if (l->autoFillBackground() && l->palette().color(QPalette::Window) == c) return;
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

} // namespace

// The controls must exist before the reload function is registered, since that function writes to
// them.
FRM_ZEBSensori::FRM_ZEBSensori(QWidget* contenitore)
    : QWidget(contenitore), proporzioni_(SensoriLarghezza, SensoriAltezza) {
    setObjectName(QStringLiteral("FRM_ZEBSensori"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    resize(static_cast<int>(SensoriLarghezza / 15), static_cast<int>(SensoriAltezza / 15));
    CostruisciControlli();
    // After a refused change or an offline edit the page shows memory's values again.
    MDIFrm::RegistraRicarica(this, [this] {
        CaricaSoglieLivello();
        AggiornaSelezioni();
    });
}

// Creates and places the controls and connects their signals, once, from the constructor. Most
// captions are still empty here; CaricaLingua and CaricaSoglieLivello set them, and RiempiCmbSwtch
// fills the lists.
void FRM_ZEBSensori::CostruisciControlli() {
    SHP_Contorno = new FormaPagina(this, QStringLiteral("SHP_Contorno"), 1, false);
    SensoriPosto(SHP_Contorno, 0, 0, 1000, 425);
    for (int i = 0; i < 2; ++i) {
        SHP[static_cast<size_t>(i)] = new FormaPagina(this, {}, 1, false);
        ModMain::ImpostaMembro(SHP[static_cast<size_t>(i)], QStringLiteral("SHP"), i);
        SHP[static_cast<size_t>(i)]->ColoreBordo(0x806040);
    }
    SensoriPosto(SHP[0], 346, 8, 646, 410);
    SensoriPosto(SHP[1], 8, 8, 330, 410);

    // Left column: caption above each list, section button beside it.
    LblTipoLev = new QLineEdit(this);
    LblTipoLev->setObjectName(QStringLiteral("LblTipoLev"));
    LblTipoLev->setReadOnly(true);
    LblTipoLev->setFrame(false);
    {
        QPalette t = LblTipoLev->palette();
        t.setColor(QPalette::Base, Qt::black);
        t.setColor(QPalette::Text, Qt::white);
        LblTipoLev->setPalette(t);
    }
    ImpostaFont(LblTipoLev, SensoriPunti);
    LBLTipoSensTempLOW = SensoriEtichetta(this, "LBLTipoSensTempLOW");
    LBLTipoSensTemp = SensoriEtichetta(this, "LBLTipoSensTemp");
    LblTipoSensMap = SensoriEtichetta(this, "LblTipoSensMap");
    LblTurbo = SensoriEtichetta(this, "LblTurbo");
    CmbTipoLev = SensoriCombo(this, "CmbTipoLev");
    CmbTipoSensTempLOW = SensoriCombo(this, "CmbTipoSensTempLOW");
    CmbTipoSensTemp = SensoriCombo(this, "CmbTipoSensTemp");
    CmbTipoSensMap = SensoriCombo(this, "CmbTipoSensMap");
    CmbTurbo = SensoriCombo(this, "CmbTurbo");
    QWidget* didascalie[5] = {LblTipoLev, LBLTipoSensTempLOW, LBLTipoSensTemp, LblTipoSensMap, LblTurbo};
    QComboBox* liste[5] = {CmbTipoLev, CmbTipoSensTempLOW, CmbTipoSensTemp, CmbTipoSensMap, CmbTurbo};
    // The two temperature lists both sit on row 1 (caption at y = 118, list at y = 144), so five
    // lists use four rows. AggiornaLivelliVisualizzazione decides which of the two is seen.
    const int riga[5] = {0, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        SensoriPosto(didascalie[i], 18, 18 + riga[i] * 100, 300, 22);
        SensoriPosto(liste[i], 18, 44 + riga[i] * 100, 240, 22);
    }
    // Button i stands beside row i, so level, temperature and pressure have one and the turbo row
    // has none. The same index picks the panel in CMD_SENSORI_Click, and the lambda copies it
    // because the loop variable is gone by the time of a click.
    for (int i = 0; i < 3; ++i) {
        auto* b = SensoriPulsante(this, {}, 1);
        ModMain::ImpostaMembro(b, QStringLiteral("CMD_SENSORI"), i);
        b->Caption(QStringLiteral(">>>"));
        SensoriPosto(b, 268, 42 + i * 100, 58, 26);
        CMD_SENSORI[static_cast<size_t>(i)] = b;
        connect(b, &PulsanteGrafico::Click, this, [this, i] { CMD_SENSORI_Click(i); });
    }

    // Detail panels, one place.
    LblTitolo = SensoriEtichetta(this, "LblTitolo", SensoriTitolo, true);
    SensoriPosto(LblTitolo, 358, 14, 620, 24);
    FrmLevel = SensoriPannello(this, "FrmLevel");
    FrmTemp = SensoriPannello(this, "FrmTemp");
    FrmPress = SensoriPannello(this, "FrmPress");
    // The three panels get the same rectangle, which works because CMD_SENSORI_Click shows at most
    // one of them.
    for (QGroupBox* g : {FrmLevel, FrmTemp, FrmPress}) SensoriPosto(g, 356, 44, 626, 368);

    // Rows run from the fullest band down to reserve. The order of the thresholds in block 3 can
    // be the reverse, so a row number is not a block index.
    const char* bande[4] = {"3/4 - 4/4", "2/4 - 3/4", "1/4 - 2/4", "R - 1/4"};
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<size_t>(k);
        LblLevel[i] = SensoriEtichetta(FrmLevel, "");
        ModMain::ImpostaMembro(LblLevel[i], QStringLiteral("LblLevel"), k);
        LblLevel[i]->setText(QString::fromLatin1(bande[k]));
        SensoriPosto(LblLevel[i], 12, 34 + k * 40, 86, 24);
        HScrLevel[i] = new QScrollBar(Qt::Horizontal, FrmLevel);
        ModMain::ImpostaMembro(HScrLevel[i], QStringLiteral("HScrLevel"), k);
        // The same range is tested in CaricaSoglieLivello and SogliaLivelloEcu; the three places
        // must change together.
        HScrLevel[i]->setRange(0, 1023);
        HScrLevel[i]->setSingleStep(1);
        HScrLevel[i]->setPageStep(20);
        // With tracking off, dragging the slider reports its value on release. Otherwise one drag
        // would try to post a write for each position it passes.
        HScrLevel[i]->setTracking(false);
        Colloca(HScrLevel[i], 102 * 15, (36 + k * 40) * 15, 330 * 15, 20 * 15);
        LblLevelVal[i] = SensoriEtichetta(FrmLevel, "", 0);
        ModMain::ImpostaMembro(LblLevelVal[i], QStringLiteral("LblLevelVal"), k);
        LblLevelVal[i]->setAlignment(Qt::AlignCenter);
        SensoriColoreSfondo(LblLevelVal[i], LampadaSpenta);
        SensoriPosto(LblLevelVal[i], 442, 34 + k * 40, 120, 24);
        // Two functions are handed over for this bar: the first tries to stage its value and
        // returns false when refused, the second reports the threshold now held in block 3.
        new CursoreScritto(HScrLevel[i], {[this, k](int) { return HScrLevel_Change(k); },
                                          [this, k] { return SogliaLivelloEcu(k); }});
    }
    // The reserve lamp stands beside the last row: y = 154 is 34 + 3 * 40, the top of the R - 1/4
    // labels.
    ShpRiserva = new FormaPagina(FrmLevel, QStringLiteral("ShpRiserva"), 1, true);
    ShpRiserva->ColoreBordo(0x000080);
    ShpRiserva->ColoreRiempimento(RiservaSpenta);
    SensoriPosto(ShpRiserva, 574, 154, 34, 24);
    LblValFisLevelNoFil = SensoriEtichetta(FrmLevel, "LblValFisLevelNoFil");
    LblSensValNoFiltrato = SensoriEtichetta(FrmLevel, "LblSensValNoFiltrato", SensoriTitolo, true);
    LblValFisLevel = SensoriEtichetta(FrmLevel, "LblValFisLevel");
    LblSensValFiltrato = SensoriEtichetta(FrmLevel, "LblSensValFiltrato", SensoriTitolo, true);
    SensoriPosto(LblValFisLevelNoFil, 12, 206, 200, 22);
    SensoriPosto(LblSensValNoFiltrato, 216, 206, 120, 22);
    SensoriPosto(LblValFisLevel, 12, 234, 200, 22);
    SensoriPosto(LblSensValFiltrato, 216, 234, 120, 22);
    // CmdMassimo and CmdMinimo get no caption from CaricaLingua, because their wording depends on
    // the stored level type; CaricaSoglieLivello sets it.
    CmdMassimo = SensoriPulsante(FrmLevel, QStringLiteral("CmdMassimo"), 0);
    CmdMinimo = SensoriPulsante(FrmLevel, QStringLiteral("CmdMinimo"), 0);
    CmdLevDef = SensoriPulsante(FrmLevel, QStringLiteral("CmdLevDef"), 0);
    SensoriPosto(CmdMassimo, 12, 290, 190, 36);
    SensoriPosto(CmdMinimo, 214, 290, 190, 36);
    SensoriPosto(CmdLevDef, 416, 290, 190, 36);

    LblMinTempGas = SensoriEtichetta(FrmTemp, "LblMinTempGas");
    LblDeltaMinTempGas = SensoriEtichetta(FrmTemp, "LblDeltaMinTempGas");
    CmbMinTempGas = SensoriCombo(FrmTemp, "CmbMinTempGas");
    CmbDeltaMinTempGas = SensoriCombo(FrmTemp, "CmbDeltaMinTempGas");
    LblFineGas = SensoriEtichetta(FrmPress, "LblFineGas");
    LblSwtchBar = SensoriEtichetta(FrmPress, "LblSwtchBar");
    LblSwtchDelayPress = SensoriEtichetta(FrmPress, "LblSwtchDelayPress");
    CmbFineGas = SensoriCombo(FrmPress, "CmbFineGas");
    CmbSwtchBar = SensoriCombo(FrmPress, "CmbSwtchBar");
    CmbSwtchDelayPress = SensoriCombo(FrmPress, "CmbSwtchDelayPress");
    {
        QLabel* lt[2] = {LblMinTempGas, LblDeltaMinTempGas};
        QComboBox* ct[2] = {CmbMinTempGas, CmbDeltaMinTempGas};
        for (int r = 0; r < 2; ++r) {
            SensoriPosto(lt[r], 12, 34 + r * 40, 340, 24);
            SensoriPosto(ct[r], 360, 35 + r * 40, 160, 22);
        }
        QLabel* lp[3] = {LblFineGas, LblSwtchBar, LblSwtchDelayPress};
        QComboBox* cp[3] = {CmbFineGas, CmbSwtchBar, CmbSwtchDelayPress};
        for (int r = 0; r < 3; ++r) {
            SensoriPosto(lp[r], 12, 34 + r * 40, 340, 24);
            SensoriPosto(cp[r], 360, 35 + r * 40, 160, 22);
        }
    }
    // The page starts with no section open, the state CMD_SENSORI_Click restores when no button is
    // pressed.
    for (QWidget* w : {static_cast<QWidget*>(FrmLevel), static_cast<QWidget*>(FrmTemp),
                       static_cast<QWidget*>(FrmPress), static_cast<QWidget*>(LblTitolo),
                       static_cast<QWidget*>(SHP[0])})
        w->hide();
    // The shapes cover the area of the controls, so they go behind them in the stacking order.
    SHP_Contorno->lower();
    for (auto* s : SHP) s->lower();

    // The full temperature list at display level 2; the reduced one otherwise.
    ModMain::ImpostaTag(CmbTipoSensTemp, QStringLiteral("SUP"));
    ModMain::ImpostaTag(LBLTipoSensTemp, QStringLiteral("SUP"));

    auto combo = [this](QComboBox* c, void (FRM_ZEBSensori::*gestore)()) {
        // The activated signal comes from a user's choice and not from setCurrentIndex, so loading
        // a selection does not run the edit handlers. It also fires when the same item is chosen
        // again.
        connect(c, &QComboBox::activated, this, [this, gestore](int) { (this->*gestore)(); });
    };
    combo(CmbTurbo, &FRM_ZEBSensori::CmbTurbo_Click);
    combo(CmbFineGas, &FRM_ZEBSensori::CmbFineGas_Click);
    combo(CmbSwtchBar, &FRM_ZEBSensori::CmbSwtchBar_Click);
    combo(CmbSwtchDelayPress, &FRM_ZEBSensori::CmbSwtchDelayPress_Click);
    combo(CmbTipoSensTemp, &FRM_ZEBSensori::CmbTipoSensTemp_Click);
    combo(CmbTipoSensTempLOW, &FRM_ZEBSensori::CmbTipoSensTempLOW_Click);
    combo(CmbTipoSensMap, &FRM_ZEBSensori::CmbTipoSensMap_Click);
    combo(CmbMinTempGas, &FRM_ZEBSensori::CmbMinTempGas_Click);
    combo(CmbDeltaMinTempGas, &FRM_ZEBSensori::CmbDeltaMinTempGas_Click);
    combo(CmbTipoLev, &FRM_ZEBSensori::CmbTipoLev_Click);
    connect(CmdMassimo, &PulsanteGrafico::Click, this, &FRM_ZEBSensori::CmdMassimo_Click);
    connect(CmdMinimo, &PulsanteGrafico::Click, this, &FRM_ZEBSensori::CmdMinimo_Click);
    connect(CmdLevDef, &PulsanteGrafico::Click, this, &FRM_ZEBSensori::CmdLevDef_Click);
}

// ---- Frame

void FRM_ZEBSensori::Form_Load() {
    // Prepares the page but selects nothing: the level lists are gathered for
    // AggiornaLivelliVisualizzazione, then texts and combo items are loaded. AggiornaSelezioni has
    // to come afterwards, since it searches the items filled in here.
    ModMain::CaricaListeLivelli(this, liste_);
    FattoreScala = 1.0f;
    SHP_Contorno->ColoreBordo(0x400000);
    CaricaLingua();
    RiempiCmbSwtch(ModMain::RigheConfigScale);
    for (auto* b : CMD_SENSORI) b->Value(false);
    // Raised just before the explicit resize; until then resizeEvent leaves the layout alone.
    caricata_ = true;
    Form_Resize();
}

// Texts, lists and staged edits stay as they are; the page just stops following size changes until
// the next Form_Load.
void FRM_ZEBSensori::Form_Unload() { caricata_ = false; }

void FRM_ZEBSensori::Form_Resize() {
    // FattoreScala is taken over only when Applica reports success, so the last good factor
    // survives otherwise.
    if (proporzioni_.Applica(this)) FattoreScala = proporzioni_.FattoreScala();
}

void FRM_ZEBSensori::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

void FRM_ZEBSensori::Form_KeyUp(int16_t KeyCode, int16_t Shift) { ModMain::GestisciTasto(KeyCode, Shift); }

void FRM_ZEBSensori::AggiornaLivelliVisualizzazione() {
    // This call comes first because the two lines below read its result. They use isHidden, which
    // reports the list's own state; isVisible would also be false while the page itself is not on
    // screen.
    ModMain::AggiornaLivelliForma(this, liste_);
    // The two temperature lists share one place: the reduced one only when the full one is hidden.
    CmbTipoSensTempLOW->setVisible(CmbTipoSensTemp->isHidden());
    LBLTipoSensTempLOW->setVisible(LBLTipoSensTemp->isHidden());
}

// Texts come from two marked sections, addressed by their offset from the marker. The button words
// and panel titles are kept as strings because the choice among them is made later, so a new
// language reaches them at the next CaricaSoglieLivello or CMD_SENSORI_Click.
void FRM_ZEBSensori::CaricaLingua() {
    const auto livello = CercaMarcatore("[FrmLevel]");
    const auto config = CercaMarcatore("[Frm_Config]");
    FrmLevel->setTitle(VoceSchermo(livello, 2));
    LblValFisLevelNoFil->setText(VoceSchermo(livello, 3));
    LblValFisLevel->setText(VoceSchermo(livello, 4));
    CmdLevDef->Caption(VoceSchermo(livello, 5));
    TestoTastoMassimo = Voce(livello, 6);
    TestoTastoMinimo = Voce(livello, 7);
    LblTurbo->setText(VoceSchermo(config, 23));
    LblFineGas->setText(VoceSchermo(config, 25));
    LblSwtchBar->setText(VoceSchermo(config, 26));
    LblSwtchDelayPress->setText(VoceSchermo(config, 27));
    LblTipoSensMap->setText(VoceSchermo(config, 32));
    LBLTipoSensTemp->setText(VoceSchermo(config, 33));
    LblTipoLev->setText(VoceSchermo(config, 35));
    LblMinTempGas->setText(VoceSchermo(config, 52));
    LblDeltaMinTempGas->setText(VoceSchermo(config, 53));
    TitoloLivello = Voce(config, 54);
    TitoloTemperatura = Voce(config, 55);
    TitoloPressione = Voce(config, 56);
    LBLTipoSensTempLOW->setText(VoceSchermo(config, 57));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// ---- Lists and loading

void FRM_ZEBSensori::RiempiCmbSwtch(const std::vector<std::string>& righe) {
    // A known marker line must be followed directly by the line with its items. If that line is
    // missing the error is shown and the scan goes on, so the other lists are still filled;
    // unknown lines are skipped.
    auto errore = [] { ModGlobFunct::MostraErrore("Error 002", "Config error", false); };
    const int16_t charset = ModMain::CharsetCorrente();
    for (size_t d = 0; d < righe.size(); ++d) {
        const std::string& r = righe[d];
        QComboBox* c = nullptr;
        int32_t divisore = 0;
        if (r == "[Pressione di fine gas bar]") c = CmbSwtchBar, divisore = 1000;
        else if (r == "[Tempo di fine gas ms]") c = CmbSwtchDelayPress, divisore = 1000;
        else if (r == "[Tipo sensore pressione]") c = CmbTipoSensMap;
        else if (r == "[CmbMinTempGas]") c = CmbMinTempGas;
        else if (r == "[CmbDeltaMinTempGas]") c = CmbDeltaMinTempGas;
        if (!c) continue;
        const auto lista = RigaDopo(righe, d, 1);
        if (!lista) {
            errore();
            continue;
        }
        ModGlobFunct::RiempiComboDaLista(*lista, c, divisore, charset);
        // The off word goes in front of the numbers, so the first temperature of the configuration
        // is item 1. The rules that turn an index into a value, or back, receive the list with
        // this extra item.
        if (c == CmbMinTempGas) CmbMinTempGas->insertItem(0, ModMain::TestoLingua(ModMain::TestoVoce(19)));
    }
    // The order matters: item 0 stands for a cleared bit and item 1 for a set one, both when
    // loading and when writing block 3 value 33.
    const std::string onOff = ModMain::TestoVoce(19) + "|" + ModMain::TestoVoce(18);
    RiempiCombo(CmbTurbo, onOff);
    RiempiCombo(CmbFineGas, onOff);
    // Level types: item k is definition k.
    if (!ModMain::RiempiComboTipoLivello(CmbTipoLev)) errore();
    CmbTipoSensTemp->clear();
    // Item i must stay definition i, because CmbTipoSensTemp_Click uses the combo index directly
    // in SensoriTemperatura.
    for (const auto& d : ModBlck::SensoriTemperatura) CmbTipoSensTemp->addItem(ModMain::TestoLingua(d.Nome));
    CmbTipoSensTempLOW->clear();
    // These two items stand for the first two temperature definitions, in that order;
    // CmbTipoSensTempLOW_Click indexes the same table with them.
    CmbTipoSensTempLOW->addItem(QStringLiteral("10K"));
    CmbTipoSensTempLOW->addItem(QStringLiteral("4K7"));
}

// Looks up the code in block 3 value 25 and returns its position in SensoriLivello, or -1 when the
// value is missing or the code unknown. The range is checked here so callers can index the table
// after testing for a negative result.
int32_t FRM_ZEBSensori::TipoLivello() const {
    const auto codice = SensoriValore(3, 25);
    if (!codice) return -1;
    const int32_t k = ModBlck::CercaIndiceSensore(static_cast<int16_t>(*codice));
    return k >= 0 && static_cast<size_t>(k) < ModBlck::SensoriLivello.size() ? k : -1;
}

// Shows what the blocks hold. The guard keeps Guardie refusing edits meanwhile, and a value that
// is not available leaves its list as it was.
void FRM_ZEBSensori::AggiornaSelezioni() {
    GuardiaCaricamento guardia(AggiornamentoInCorso);
    if (const int32_t k = TipoLivello(); k >= 0 && k < CmbTipoLev->count()) CmbTipoLev->setCurrentIndex(k);
    const auto v33 = SensoriValore(3, 33);
    if (v33) {
        // Value 33 carries two settings: 0xC0 selects item 1 in both lists and an rpm unit of 128,
        // while 0x80 gives turbo off, the other list on and a unit of 64.
        CmbTurbo->setCurrentIndex((*v33 & 0x40) ? 1 : 0);
        CmbFineGas->setCurrentIndex((*v33 & 0x80) ? 1 : 0);
        // The rpm unit follows what the ECU holds, also after a turbo write that failed.
        ModMain::UnitaRpm = (*v33 & 0x40) ? 128 : 64;
    }
    if (const auto v = SensoriValore(3, 39)) CmbSwtchBar->setCurrentIndex(S::IndiceSwtchBar(SensoriNumeri(CmbSwtchBar), *v));
    if (const auto v = SensoriValore(3, 40))
        CmbSwtchDelayPress->setCurrentIndex(S::IndiceSwtchDelay(SensoriNumeri(CmbSwtchDelayPress), *v));
    if (const auto v = SensoriValore(3, 45)) {
        // Both vectors follow the table order, which is also the item order, so the index found
        // can be used on the combo.
        std::vector<int32_t> numeri, codici;
        for (const auto& d : ModBlck::SensoriTemperatura) {
            numeri.push_back(d.Id);
            codici.push_back(d.Valore);
        }
        const int i = S::IndiceTempSens(numeri, codici, *v);
        CmbTipoSensTemp->setCurrentIndex(i < CmbTipoSensTemp->count() ? i : -1);
        if (const auto r = S::IndiceTempSensRidotto(CmbTipoSensTemp->currentIndex())) CmbTipoSensTempLOW->setCurrentIndex(*r);
    }
    // The stored value is itself the item number; one outside the list clears the selection rather
    // than showing a wrong sensor.
    if (const auto v = SensoriValore(3, 46)) CmbTipoSensMap->setCurrentIndex(*v >= 0 && *v < CmbTipoSensMap->count() ? *v : -1);
    const auto v5 = SensoriValore(15, 5), v3 = SensoriValore(15, 3);
    // The selection depends on values 5 and 3 together, so it is left alone unless both are
    // available.
    if (v5 && v3) CmbMinTempGas->setCurrentIndex(S::IndiceMinTemp(SensoriNumeri(CmbMinTempGas), *v5, *v3));
    if (const auto v = SensoriValore(15, 4)) CmbDeltaMinTempGas->setCurrentIndex(S::IndiceUguale(SensoriNumeri(CmbDeltaMinTempGas), *v));
    // Moves the focus from the lists to the read-only caption, so a following arrow key does not
    // change a selection.
    LblTipoLev->setFocus();
}

// ---- Edits

bool FRM_ZEBSensori::Guardie() const { return !AggiornamentoInCorso && SlotLiberoPerModifica(); }

// Replaces the whole staged list and then posts, so callers must first make sure the slot is free,
// or a waiting change would be overwritten. An entry is value, index in the block, mask: flag
// edits pass 0 or 1 with their bit, whole values pass mask 0.
void FRM_ZEBSensori::PostaBlocco3(ListaModifiche lista) {
    ModBlck::ModificheBlocco3 = std::move(lista);
    Posta(REQ_WRITE_BLK3);
}

// Stages just bit 0x40, since value 33 also holds the 0x80 setting of CmbFineGas. The rpm unit is
// not touched here; AggiornaSelezioni derives it from the stored value.
void FRM_ZEBSensori::CmbTurbo_Click() {
    if (!Guardie() || CmbTurbo->currentIndex() < 0) return;
    PostaBlocco3({{CmbTurbo->currentIndex() != 0 ? 1 : 0, 33, 0x40}});
}

void FRM_ZEBSensori::CmbFineGas_Click() {
    if (!Guardie() || CmbFineGas->currentIndex() < 0) return;
    PostaBlocco3({{CmbFineGas->currentIndex() != 0 ? 1 : 0, 33, 0x80}});
}

// The value is taken from the item's text, not from its index, so the configuration may change the
// list freely. A text that gives no number posts nothing.
void FRM_ZEBSensori::CmbSwtchBar_Click() {
    if (!Guardie() || CmbSwtchBar->currentIndex() < 0) return;
    if (const auto v = S::Millesimi(NumeroVoce(CmbSwtchBar->currentText()))) PostaBlocco3({{*v, 39, 0}});
}

void FRM_ZEBSensori::CmbSwtchDelayPress_Click() {
    if (!Guardie() || CmbSwtchDelayPress->currentIndex() < 0) return;
    if (const auto v = S::Millesimi(NumeroVoce(CmbSwtchDelayPress->currentText()))) PostaBlocco3({{*v, 40, 0}});
}

void FRM_ZEBSensori::CmbTipoSensTemp_Click() {
    const int i = CmbTipoSensTemp->currentIndex();
    if (!Guardie() || i < 0 || static_cast<size_t>(i) >= ModBlck::SensoriTemperatura.size()) return;
    PostaBlocco3({{ModBlck::SensoriTemperatura[static_cast<size_t>(i)].Valore, 45, 0}});
}

// Writes the same value 45 as the full list; items 0 and 1 give the Valore of the first two
// definitions.
void FRM_ZEBSensori::CmbTipoSensTempLOW_Click() {
    const int i = CmbTipoSensTempLOW->currentIndex();
    if (!Guardie() || i < 0 || static_cast<size_t>(i) >= ModBlck::SensoriTemperatura.size()) return;
    PostaBlocco3({{ModBlck::SensoriTemperatura[static_cast<size_t>(i)].Valore, 45, 0}});
}

void FRM_ZEBSensori::CmbTipoSensMap_Click() {
    if (!Guardie() || CmbTipoSensMap->currentIndex() < 0) return;
    PostaBlocco3({{CmbTipoSensMap->currentIndex(), 46, 0}});
}

// The rule gets the index along with the numbers because item 0 is a word. It returns the complete
// block 15 change list, or nothing, in which case no request is posted.
void FRM_ZEBSensori::CmbMinTempGas_Click() {
    if (!Guardie()) return;
    auto lista = S::ModificaMinTemp(SensoriNumeri(CmbMinTempGas), CmbMinTempGas->currentIndex());
    if (!lista) return;
    ModBlck::ModificheBlocco15 = std::move(*lista);
    Posta(REQ_WRITE_BLK15);
}

void FRM_ZEBSensori::CmbDeltaMinTempGas_Click() {
    if (!Guardie() || CmbDeltaMinTempGas->currentIndex() < 0) return;
    const auto v = S::Tronca(NumeroVoce(CmbDeltaMinTempGas->currentText()));
    if (!v) return;
    ModificaSingola(ModBlck::ModificheBlocco15, *v, 4, 0);
    Posta(REQ_WRITE_BLK15);
}

// Reads the clicked button's Value as its new state and releases the other two. With section 0
// open, a click on button 1 leaves just button 1 pressed and shows FrmTemp; a second click
// releases it, aperto stays -1, and panel, frame and title all hide.
void FRM_ZEBSensori::CMD_SENSORI_Click(int Index) {
    for (int i = 0; i < 3; ++i) {
        PulsanteGrafico* b = CMD_SENSORI[static_cast<size_t>(i)];
        if (i == Index) {
            b->Caption(b->Value() ? QStringLiteral("<<<") : QStringLiteral(">>>"));
        } else {
            b->Caption(QStringLiteral(">>>"));
            b->Value(false);
        }
    }
    int aperto = -1;
    for (int i = 0; i < 3 && aperto < 0; ++i)
        if (CMD_SENSORI[static_cast<size_t>(i)]->Value()) aperto = i;
    QGroupBox* pannelli[3] = {FrmLevel, FrmTemp, FrmPress};
    const std::string* titoli[3] = {&TitoloLivello, &TitoloTemperatura, &TitoloPressione};
    for (int i = 0; i < 3; ++i) pannelli[i]->setVisible(i == aperto);
    SHP[0]->setVisible(aperto >= 0);
    LblTitolo->setVisible(aperto >= 0);
    if (aperto >= 0) LblTitolo->setText(ModMain::TestoLingua(*titoli[aperto]));
}

// ---- Level sensor

void FRM_ZEBSensori::MostraSogliaRiga(int riga, int32_t valore) {
    // The row must already be 0 to 3, as it indexes the labels unchecked. The value is shown even
    // when it lies outside the bar's range.
    LblLevelVal[static_cast<size_t>(riga)]->setText(
        QString::fromStdString(S::Volt(valore, 2, SensoriSeparatore()) + " (v)"));
}

void FRM_ZEBSensori::CaricaSoglieLivello() {
    // Set by hand and not with a GuardiaCaricamento, because the early return below has to leave
    // it raised.
    SoglieInAggiornamento = true;
    const int32_t k = TipoLivello();
    if (k < 0) return; // stays raised: nothing can be moved until a known type is stored
    // Bit 0x20 of the type's definition marks a descending sensor. It reverses the rows and swaps
    // the two calibration captions, while the handlers behind the buttons stay the same.
    const bool discendente = (ModBlck::SensoriLivello[static_cast<size_t>(k)].UltimoValore & 0x20) != 0;
    CmdMassimo->Caption(ModMain::TestoLingua(discendente ? TestoTastoMinimo : TestoTastoMassimo));
    CmdMinimo->Caption(ModMain::TestoLingua(discendente ? TestoTastoMassimo : TestoTastoMinimo));
    for (int i = 0; i < 4; ++i) {
        const auto v = SensoriValore(3, 28 + static_cast<size_t>(i));
        if (!v) continue;
        // Thresholds are values 28 to 31. For an ascending type 28 goes to row 3, the reserve
        // band, and 31 to row 0; for a descending type 28 goes to row 0 and 31 to row 3.
        const int riga = discendente ? i : 3 - i;
        // setValue would clamp a value outside the range and show a position the ECU does not
        // hold, so the bar is left where it is.
        if (*v >= 0 && *v <= 1023) HScrLevel[static_cast<size_t>(riga)]->setValue(*v);
        MostraSogliaRiga(riga, *v);
    }
    SoglieInAggiornamento = false;
}

// Reads the threshold that belongs to a row from block 3, not from the bar. There is no answer for
// an unknown type, a missing value or one the bar could not show.
std::optional<int> FRM_ZEBSensori::SogliaLivelloEcu(int riga) const {
    const int32_t k = TipoLivello();
    if (k < 0) return std::nullopt;
    const bool discendente = (ModBlck::SensoriLivello[static_cast<size_t>(k)].UltimoValore & 0x20) != 0;
    const auto v = SensoriValore(3, static_cast<size_t>(S::IndiceRiga(riga, discendente)));
    if (!v || *v < 0 || *v > 1023) return std::nullopt;
    return *v;
}

// Returns true only after a request has been posted. The refusals come before anything is staged
// or moved, so false means memory and the staged list are unchanged.
bool FRM_ZEBSensori::HScrLevel_Change(int Index) {
    if (SoglieInAggiornamento || Index < 0 || Index > 3) return false;
    const int32_t k = TipoLivello();
    // A busy slot or an unknown type: nothing staged, the bar goes back.
    if (!SlotLibero() || k < 0) return false;
    // Raised because the setValue below can signal a change again; that nested call is then
    // refused instead of posting a second write.
    GuardiaCaricamento guardia(SoglieInAggiornamento);
    QScrollBar* barra = HScrLevel[static_cast<size_t>(Index)];
    barra->setEnabled(false);
    const bool discendente = (ModBlck::SensoriLivello[static_cast<size_t>(k)].UltimoValore & 0x20) != 0;
    // The rule needs all four positions, the moved one included, to keep a threshold in step with
    // its neighbours. Its result, not the raw position, goes to the bar, the staged change and the
    // label, so the three agree.
    std::array<int32_t, 4> barre{};
    for (size_t j = 0; j < 4; ++j) barre[j] = HScrLevel[j]->value();
    const int32_t v = S::LimitaSoglia(barre, Index, discendente);
    if (v != barra->value()) barra->setValue(v);
    ModificaSingola(ModBlck::ModificheBlocco3, v, S::IndiceRiga(Index, discendente), 0);
    MostraSogliaRiga(Index, v);
    // Enabled again before setFocus, because a disabled widget cannot take the focus.
    barra->setEnabled(true);
    barra->setFocus();
    Posta(REQ_WRITE_BLK3);
    return true;
}

// Restores the levels of the type stored in block 3, not of the item showing in the list. The six
// levels go to values 27 to 32; the bars show just the middle four, 28 to 31.
void FRM_ZEBSensori::CmdLevDef_Click() {
    if (SoglieInAggiornamento || !SlotLibero()) return;
    const int32_t k = TipoLivello();
    if (k < 0) return;
    const auto& d = ModBlck::SensoriLivello[static_cast<size_t>(k)];
    ListaModifiche l;
    for (int32_t i = 0; i < 6; ++i) l.push_back({d.Livelli[i], 27 + i, 0});
    PostaBlocco3(std::move(l));
}

// Passes the six levels, array position i being value 27 + i, and the unfiltered reading of block
// 1 to the rule, which returns the changes to post. The caption may show the other word when the
// type is descending.
void FRM_ZEBSensori::CmdMassimo_Click() {
    if (SoglieInAggiornamento || !SlotLibero()) return;
    std::array<int32_t, 6> valori{};
    for (size_t i = 0; i < 6; ++i) valori[i] = SensoriValore(3, 27 + i).value_or(0);
    PostaBlocco3(S::CalibraMassimo(valori, SensoriValore(1, 41).value_or(0)));
}

void FRM_ZEBSensori::CmdMinimo_Click() {
    if (SoglieInAggiornamento || !SlotLibero()) return;
    std::array<int32_t, 6> valori{};
    for (size_t i = 0; i < 6; ++i) valori[i] = SensoriValore(3, 27 + i).value_or(0);
    PostaBlocco3(S::CalibraMinimo(valori, SensoriValore(1, 41).value_or(0)));
}

// Code, options and six levels (values 25 to 32) travel in one request, so a new type is not
// paired with the thresholds of the old one. Value 26 carries the 0x20 bit that
// CaricaLivelliAttuale reads for the lamps.
void FRM_ZEBSensori::CmbTipoLev_Click() {
    const int i = CmbTipoLev->currentIndex();
    if (!Guardie() || i < 0 || static_cast<size_t>(i) >= ModBlck::SensoriLivello.size()) return;
    const auto& d = ModBlck::SensoriLivello[static_cast<size_t>(i)];
    ListaModifiche l{{d.Codice, 25, 0}, {d.UltimoValore, 26, 0}};
    for (int32_t k = 0; k < 6; ++k) l.push_back({d.Livelli[k], 27 + k, 0});
    PostaBlocco3(std::move(l));
}

// Refreshes the live voltages first and the lamps after. If a threshold, the reading or the
// options are missing, the lamps keep their last state although the voltages may already be new.
void FRM_ZEBSensori::CaricaLivelliAttuale() {
    const char sep = SensoriSeparatore();
    const auto flag = SensoriValore(1, 37), filtrato = SensoriValore(1, 40), lettura = SensoriValore(1, 41);
    // Bit 0 of value 37 tells whether the filtered reading is to be shown; when it is clear,
    // dashes replace the number.
    if (flag && filtrato)
        LblSensValFiltrato->setText((*flag & 1) ? QString::fromStdString(S::Volt(*filtrato, 3, sep)) : QStringLiteral("- - -"));
    if (lettura) LblSensValNoFiltrato->setText(QString::fromStdString(S::Volt(*lettura, 3, sep)));
    const auto opzioni = SensoriValore(3, 26);
    std::array<int32_t, 4> soglie{};
    for (size_t i = 0; i < 4; ++i) {
        const auto v = SensoriValore(3, 28 + i);
        if (!v) return;
        soglie[i] = *v;
    }
    if (!lettura || !opzioni) return;
    // Thresholds are passed in block order, 28 to 31, with the direction taken from the stored
    // options. The result is already by screen row, so the lamps need no further mapping.
    const auto l = S::LampadeLivello(soglie, *lettura, (*opzioni & 0x20) != 0);
    for (size_t r = 0; r < 4; ++r) SensoriColoreSfondo(LblLevelVal[r], l.righe[r] ? LampadaAccesa : LampadaSpenta);
    ShpRiserva->ColoreRiempimento(l.riserva ? RiservaAccesa : RiservaSpenta);
}
