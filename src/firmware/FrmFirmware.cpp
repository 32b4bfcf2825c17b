/*
 * Runs the firmware page: it compares the release in the ECU with the one in the image file, lets
 * another image be chosen, and starts programming. The ECU's release is the last reply of the
 * first entry of TabellaBlocchi; CaricaVersioneCentralina compares it with the image's and sets
 * texts and buttons. CmdOk_Click hands a Vista to FirmwareProgrammazione::Programma, which reports
 * stage and bar back to the page while the handler waits for its result code. Update, Cancel and a
 * successful run leave a value in ModMain::AggiornamentoFirmware for the rest of the program.
 * Form_Load must run before texts are used, because it finds the page's dictionary section.
 */
#include "firmware/FrmFirmware.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>

#include "core/Conversioni.h"
#include "controls/ModZebPagina.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainImmagineFirmware.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "config/ModMainFirmware.h"
#include "firmware/FirmwareConversioni.h"
#include "firmware/FirmwareProgrammazione.h"
#include "platform/Caratteri.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "platform/Processi.h"

namespace FrmFirmwareLocale {

// Design size of the page, twips.
constexpr double LarghezzaProgetto = 12120;
// Positions are in twips, 15 to the pixel, so the design page of 12120 by 7005 is 808 by 467
// pixels.
constexpr double AltezzaProgetto = 7005;
// Shared by the stage label, the bar's upper limit and the width reported to the sequence, so that
// a full bar ends where the label ends.
constexpr int32_t LarghezzaEtichettaBarra = 10800;

// Entries relative to the page's dictionary section: OffsetLingua is added before the lookup. With
// an offset of 500, VoceAnnulla would read entry 503.
enum : int16_t {
    VoceAggiorna = 1, VoceProgramma = 2, VoceAnnulla = 3, VoceRelEcu = 4, VoceRelFile = 5, VocePerAggiornare = 14,
    VoceDataPiuRecente = 22, VoceAggiornato = 23, VoceDaAggiornare = 26, VoceNonCompatibile = 30, VoceLettura = 31,
    VoceScegli = 29, VoceSceltaDaRifare = 24,
};
// This entry and the next two are absolute numbers, passed to VoceLingua without OffsetLingua;
// adding the offset would fetch an unrelated text.
constexpr int16_t VoceImmaginePiuVecchia = 41;
constexpr int16_t VoceSoloFirmwareProposto = 952;
// The ECU stopped answering the reads before programming: nothing programmed, and how to try again.
constexpr int16_t VoceCentralinaMuta = 1061;

// The label belongs to `padre`, which deletes it. Word wrap is on because translated texts differ
// in length while the rectangles are fixed.
QLabel* Etichetta(QWidget* padre, const char* nome, QRgb colore, Qt::Alignment allineamento) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nome));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(colore));
    l->setPalette(p);
    l->setAlignment(allineamento);
    l->setWordWrap(true);
    return l;
}

PulsanteGrafico* NuovoPulsante(QWidget* padre, const char* nome) {
    return ModZebPagina::NuovoPulsante(padre, QString::fromLatin1(nome),
                                       {.forma = 3, .senzaGradiente = true, .senzaFocus = true});
}

} // namespace FrmFirmwareLocale

using namespace FrmFirmwareLocale;

// What the programming sequence shows, on this page.
class FrmFirmware::Vista final : public FirmwareProgrammazione::VistaProgrammazione {
public:
    // Keeps a reference to the page, so it must not outlive it; both users create it on the stack
    // for the length of one call.
    explicit Vista(FrmFirmware& f) : f_(f) {}
    void Fase(const std::string& testo) override { f_.LblBackBar->setText(ModMain::TestoLingua(testo)); }
    void Barra(int32_t larghezza, bool visibile) override { f_.ImpostaBarra(larghezza, visibile); }
    // Replaces the base class's 6000 with this page's real label width, so that widths the
    // sequence derives from it fit the bar drawn here.
    int32_t LarghezzaEtichetta() override { return LarghezzaEtichettaBarra; }
    void AvvisoImmagineVuota(const std::string& testo) override {
        Piattaforma::MostraMessaggio(ModMain::TestoLingua(testo), f_.windowTitle(),
                                     Piattaforma::IconaMessaggio::Esclamazione, Piattaforma::PulsantiMessaggio::Ok);
    }

private:
    FrmFirmware& f_;
};

FrmFirmware::FrmFirmware(QWidget* contenitore) : QWidget(contenitore) {
    setObjectName(QStringLiteral("FrmFirmware"));
    // A child QWidget does not paint its palette's window colour unless this is set; without it
    // the black set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);

    SHP_Contorno = new QFrame(this);
    SHP_Contorno->setObjectName(QStringLiteral("SHP_Contorno"));
    // The frame spans almost the whole page, so mouse events must pass through it.
    SHP_Contorno->setAttribute(Qt::WA_TransparentForMouseEvents);
    SHP_Contorno->setStyleSheet(QStringLiteral("#SHP_Contorno { border: 3px solid #000040; background: transparent; }"));
    Colloca(SHP_Contorno, 60, 0, 12000, 7005);

    const QRgb grigio = qRgb(0xC0, 0xC0, 0xC0), bianco = qRgb(0xFF, 0xFF, 0xFF), giallo = qRgb(0xFF, 0xE0, 0x60);
    LblRelEcu = Etichetta(this, "LblRelEcu", grigio, Qt::AlignRight | Qt::AlignVCenter);
    LblRelEcu_Val = Etichetta(this, "LblRelEcu_Val", bianco, Qt::AlignLeft | Qt::AlignVCenter);
    LblRelFle = Etichetta(this, "LblRelFle", grigio, Qt::AlignRight | Qt::AlignVCenter);
    LblRelFle_Val = Etichetta(this, "LblRelFle_Val", bianco, Qt::AlignLeft | Qt::AlignVCenter);
    LblMsg = Etichetta(this, "LblMsg", giallo, Qt::AlignHCenter | Qt::AlignVCenter);
    LblLoadMessage = Etichetta(this, "LblLoadMessage", bianco, Qt::AlignHCenter | Qt::AlignTop);
    // This label has the same rectangle as LblMsg. The opaque black background lets it hide the
    // message while an image is being read.
    LblLoadMessage->setAutoFillBackground(true);
    QPalette pl = LblLoadMessage->palette();
    pl.setColor(QPalette::Window, Qt::black);
    LblLoadMessage->setPalette(pl);
    LblBackBar = Etichetta(this, "LblBackBar", bianco, Qt::AlignLeft | Qt::AlignVCenter);
    ShpBarUpDate = new QFrame(this);
    ShpBarUpDate->setObjectName(QStringLiteral("ShpBarUpDate"));
    ShpBarUpDate->setStyleSheet(QStringLiteral("#ShpBarUpDate { background: #2060E0; border: 1px solid #A0C0FF; }"));
    ShpBarUpDate->setVisible(false);

    Colloca(LblRelEcu, 360, 600, 4440, 450);
    Colloca(LblRelEcu_Val, 5040, 600, 3720, 450);
    Colloca(LblRelFle, 360, 1200, 4440, 450);
    Colloca(LblRelFle_Val, 5040, 1200, 3720, 450);
    Colloca(LblMsg, 600, 1950, 10920, 2100);
    Colloca(LblLoadMessage, 600, 1950, 10920, 2100);
    Colloca(LblBackBar, 660, 4200, LarghezzaEtichettaBarra, 420);
    // Sets the font size of the entry just added, so it must directly follow the Colloca call of
    // LblBackBar.
    posti_.back().punti = 10;

    CmdSelect = NuovoPulsante(this, "CmdSelect");
    CmdUpdate = NuovoPulsante(this, "CmdUpdate");
    CmdOk = NuovoPulsante(this, "CmdOk");
    CmdCancel = NuovoPulsante(this, "CmdCancel");
    // The chooser beside the image's release; the three steps of an update centred below.
    Colloca(CmdSelect, 8880, 1140, 2640, 570);
    // Three buttons of 2520 with gaps of 240 start at 2040, 4800 and 7560. The last ends at 10080,
    // which leaves 2040 on the right as on the left of the 12120 page.
    int32_t x = 2040;
    for (auto* b : {CmdUpdate, CmdOk, CmdCancel}) {
        Colloca(b, x, 5700, 2520, 660);
        x += 2760;
    }
    // Colloca records every control with size 0, meaning that its font is left alone. This pass
    // gives sizes to the texts and buttons; the outline frame keeps 0.
    for (auto& q : posti_) {
        if (q.w == LblRelEcu || q.w == LblRelFle || q.w == LblRelEcu_Val || q.w == LblRelFle_Val) q.punti = 12;
        if (q.w == LblMsg || q.w == LblLoadMessage) q.punti = 12;
        if (qobject_cast<PulsanteGrafico*>(q.w)) q.punti = 11;
    }

    connect(CmdSelect, &PulsanteGrafico::Click, this, &FrmFirmware::CmdSelect_Click);
    connect(CmdUpdate, &PulsanteGrafico::Click, this, &FrmFirmware::CmdUpdate_Click);
    connect(CmdOk, &PulsanteGrafico::Click, this, &FrmFirmware::CmdOk_Click);
    connect(CmdCancel, &PulsanteGrafico::Click, this, &FrmFirmware::CmdCancel_Click);
    // Must come last: it places what posti_ holds, so a control added later would have no geometry
    // until the next resize.
    ApplicaPosti();
}

// Only records the design rectangle in twips; the widget moves when ApplicaPosti runs. A control
// that is not recorded here does not follow the page's size.
void FrmFirmware::Colloca(QWidget* w, int32_t sinistra, int32_t alto, int32_t larghezza, int32_t altezza) {
    posti_.push_back({w, sinistra, alto, larghezza, altezza, 0});
}

void FrmFirmware::ApplicaPosti() {
    // Every control scaled by the ratio of the page's size to its design size;
    // fonts by the width ratio.
    const double rx = width() > 0 ? width() / (LarghezzaProgetto / 15.0) : 1.0;
    // A page without width or height yet counts as design size, which keeps the ratios from
    // becoming zero.
    const double ry = height() > 0 ? height() / (AltezzaProgetto / 15.0) : 1.0;
    for (const auto& q : posti_) {
        const int x0 = static_cast<int>(q.x / 15.0 * rx), y0 = static_cast<int>(q.y / 15.0 * ry);
        // Right and bottom edges are scaled as positions and the size is their difference, so
        // controls sharing a design edge still meet after truncation. On a page 1616 pixels wide
        // (ratio 2) LblRelEcu runs from 360 / 15 * 2 = 48 to 4800 / 15 * 2 = 640, a width of 592.
        const int x1 = static_cast<int>((q.x + q.l) / 15.0 * rx), y1 = static_cast<int>((q.y + q.a) / 15.0 * ry);
        q.w->setGeometry(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
        if (q.punti > 0) {
            // The height limits the font too: on a page twice as wide but of design height the
            // factor is min(2, 1.4) = 1.4, so 12 points become 16.8 before rounding. The size
            // never drops below 6.
            const double punti = std::max(6.0, Conv::ArrotondaPari(q.punti * std::min(rx, ry * 1.4)));
            const bool grassetto = q.w == LblRelEcu_Val || q.w == LblRelFle_Val || q.w == LblMsg;
            const QFont f = Piattaforma::CreaFont(QStringLiteral("Tahoma"), punti, grassetto);
            // Buttons get the font through their own Font call as well as through
            // QWidget::setFont.
            if (auto* b = qobject_cast<PulsanteGrafico*>(q.w)) b->Font(f);
            q.w->setFont(f);
        }
    }
    // The bar is not in posti_ because its width changes with progress; it is laid out again here
    // from the last width requested.
    ImpostaBarra(larghezzaBarra_, ShpBarUpDate->isVisible());
}

// Keeps the requested width in twips, not pixels, so that a resize during programming can redraw
// the same progress at the new scale.
void FrmFirmware::ImpostaBarra(int32_t larghezzaTwip, bool visibile) {
    larghezzaBarra_ = larghezzaTwip;
    const double rx = width() > 0 ? width() / (LarghezzaProgetto / 15.0) : 1.0;
    const double ry = height() > 0 ? height() / (AltezzaProgetto / 15.0) : 1.0;
    // Progress beyond the label's width is cut to it, and at least one pixel is drawn. At ratio 2
    // a width of 5400 gives 720 pixels, and 10800 or more gives 1440.
    const int l = std::max(1, static_cast<int>(std::min(larghezzaTwip, LarghezzaEtichettaBarra) / 15.0 * rx));
    ShpBarUpDate->setGeometry(static_cast<int>(660 / 15.0 * rx), static_cast<int>(4740 / 15.0 * ry), l,
                              std::max(4, static_cast<int>(330 / 15.0 * ry)));
    ShpBarUpDate->setVisible(visibile);
}

void FrmFirmware::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Form_Resize();
}

void FrmFirmware::Form_Resize() { ApplicaPosti(); }

void FrmFirmware::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    LblLoadMessage->setVisible(false);
    operazioneInCorso_ = false;
    // Must precede the message below, which needs both OffsetLingua and the translated caption of
    // CmdUpdate.
    CaricaLingua();
    LblMsg->setText(ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + VocePerAggiornare)) + QLatin1Char(' ') +
                    CmdUpdate->Caption());
}

void FrmFirmware::Form_Unload() {}

void FrmFirmware::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// Finds the page's section again and rereads the fixed texts. LblMsg is not touched: its text
// depends on the state and is set by Form_Load, the comparison or a run.
void FrmFirmware::CaricaLingua() {
    OffsetLingua = ModMain::CercaSezione("[Frm_Firmware]");
    auto voce = [this](int16_t n) { return ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + n)); };
    CmdSelect->Caption(voce(VoceScegli));
    LblLoadMessage->setText(QStringLiteral("\r\n\r\n") + voce(VoceLettura));
    CmdUpdate->Caption(voce(VoceAggiorna));
    CmdOk->Caption(voce(VoceProgramma));
    CmdCancel->Caption(voce(VoceAnnulla));
    LblRelEcu->setText(voce(VoceRelEcu));
    LblRelFle->setText(voce(VoceRelFile));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// The last reply of the table's first block serves as the ECU's firmware identification; it is
// empty while the table has no blocks.
std::string FrmFirmware::TestoCentralina() const {
    return TabellaBlocchi.empty() ? std::string() : TabellaBlocchi[0].UltimaRisposta;
}

// The ECU counts as in its boot loader when that identification equals the boot signature of the
// current variant exactly.
bool FrmFirmware::InBoot() const {
    return TestoCentralina() == ModMain::FirmaBootVariante();
}

// `barre` drives the three menu bars together, `commutatore` the switch form on its own.
void FrmFirmware::AbilitaAltreForme(bool barre, bool commutatore) {
    auto& ui = MDIFrm::Interfaccia();
    ui.FRM_ZEBMenuTop_Abilita(barre);
    ui.FRM_ZEBMenuTop2_Abilita(barre);
    ui.FRM_ZEBMenuTop3_Abilita(barre);
    ui.FrmCommutatore_Abilita(commutatore);
}

// Shows both releases and sets message and buttons from the compatibility row. The result is
// separate from the row: it tells whether the two identifications share the same key, which
// CmdSelect_Click requires to accept a file. The page is changed even when the result is false, so
// a caller that refuses the image must call again with the previous one.
bool FrmFirmware::CaricaVersioneCentralina(const std::string& EcuFrw, const std::string& FileFrw) {
    using FirmwareConversioni::RigaCompatibilita;
    LblRelEcu_Val->setText(QString::fromStdString(ModMain::FormattaVersioneFirmware(EcuFrw)));
    LblRelFle_Val->setText(QString::fromStdString(ModMain::FormattaVersioneFirmware(FileFrw)));
    const auto c = FirmwareConversioni::ValutaCompatibilita(
        EcuFrw, FileFrw, ModMain::FirmaBootVariante());
    auto voce = [this](int16_t n) { return ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + n)); };
    const QString crlf = QStringLiteral("\r\n");
    switch (c.riga) {
    case RigaCompatibilita::Sconosciuta:
        LblMsg->setText(QStringLiteral("---"));
        CmdUpdate->Enabled(true);
        break;
    case RigaCompatibilita::DaAggiornare:
        LblMsg->setText(crlf + voce(VoceDaAggiornare));
        CmdUpdate->Enabled(true);
        CmdOk->Enabled(false);
        CmdCancel->Enabled(false);
        // With an update due, the menus and the switch form are locked as well, which keeps the
        // user on this page.
        AbilitaAltreForme(false, false);
        break;
    case RigaCompatibilita::ImmaginePiuVecchia:
        break;
    case RigaCompatibilita::DataPiuRecente:
        LblMsg->setText(voce(VoceDataPiuRecente) + crlf + crlf + voce(VocePerAggiornare) + QLatin1Char(' ') +
                        CmdUpdate->Caption());
        CmdUpdate->Enabled(true);
        CmdOk->Enabled(false);
        CmdCancel->Enabled(false);
        break;
    case RigaCompatibilita::Uguale:
    case RigaCompatibilita::DataPiuVecchia:
        LblMsg->setText(c.riga == RigaCompatibilita::Uguale ? crlf + voce(VoceAggiornato)
                                                             : ModMain::VoceLingua(VoceImmaginePiuVecchia));
        // Programming the same release again, or an image with an older date, is offered only when
        // LivelloSup is not zero.
        CmdUpdate->Enabled(ModMain::LivelloSup != 0);
        CmdOk->Enabled(false);
        CmdCancel->Enabled(false);
        break;
    }
    return c.stessaChiave;
}

void FrmFirmware::CaricaAdrFlash(const std::string& percorso, std::vector<std::string>& indirizzi) {
    indirizzi = ModMain::ElencoIndirizziS2(percorso);
}

bool FrmFirmware::EraseAllFlash() {
    Vista v(*this);
    return FirmwareProgrammazione::EraseAllFlash(v, OffsetLingua);
}

std::string FrmFirmware::WriteMemoryToTab(int32_t indirizzo) { return FirmwareProgrammazione::WriteMemoryToTab(indirizzo); }

// Cancel and Ok share one flag, because both belong to the step after Update: confirm the
// programming or give it up.
void FrmFirmware::ImpostaPulsanti(bool cmdCancelCmdOk, bool cmdUpdate) {
    CmdCancel->Enabled(cmdCancelCmdOk);
    CmdOk->Enabled(cmdCancelCmdOk);
    CmdUpdate->Enabled(cmdUpdate);
}

// Reading the chosen file replaces the image in the buffer before it is known to match the ECU.
// FileFirmwareScelto therefore changes only on acceptance, and until then still names the image to
// go back to.
void FrmFirmware::CmdSelect_Click() {
    operazioneInCorso_ = true;
    CmdSelect->Enabled(false);
    const auto scelto = Piattaforma::ScegliFileDaAprire(
        CmdSelect->Caption(), QString::fromStdString(Piattaforma::CartellaProgramma()), QStringLiteral("Firmware (*.frh)"));
    LblLoadMessage->setVisible(true);
    LblLoadMessage->raise();
    if (scelto) {
        const std::string file = scelto->toStdString();
        // The length test comes first because substr would throw on a name shorter than four
        // characters. The comparison ignores case, so "a.frh" passes.
        const bool estensione = file.size() >= 4 && Conv::UCase(file.substr(file.size() - 4)) == ".FRH";
        if (estensione && ModGlobFunct::EsisteFile(file)) {
            ModMain::FirmwareFile = ModMain::LeggiInfoFirmwareImmagine(file);
            if (CaricaVersioneCentralina(TestoCentralina(), ModMain::FirmwareFile)) {
                LblLoadMessage->setVisible(false);
                CmdSelect->Enabled(true);
                // Overrides what the comparison has just set: an image picked by hand with a
                // matching key can be programmed even when its release is the same or older.
                CmdUpdate->Enabled(true);
                operazioneInCorso_ = false;
                ModMain::FileFirmwareScelto = file;
                return;
            }
        }
    }
    // Refused: the previous image back in the buffer.
    Piattaforma::Suona(600, 100);
    // A chooser closed without a file also gets the beep and the reload, but no box, as nothing
    // was refused.
    if (scelto) {
        // In the boot state the ECU names no family to match: say why nothing but its own image goes.
        QString testo = ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + VoceNonCompatibile));
        if (InBoot()) testo += QStringLiteral("\r\n") + ModMain::VoceLingua(VoceSoloFirmwareProposto);
        Piattaforma::MostraMessaggio(testo, {}, Piattaforma::IconaMessaggio::Nessuna,
                                     Piattaforma::PulsantiMessaggio::Ok);
    }
    ModMain::FirmwareFile = ModMain::LeggiInfoFirmwareImmagine(ModMain::FileFirmwareScelto);
    // Puts back the labels and buttons that the refused image had changed.
    CaricaVersioneCentralina(TestoCentralina(), ModMain::FirmwareFile);
    LblLoadMessage->setVisible(false);
    CmdSelect->Enabled(true);
    operazioneInCorso_ = false;
}

// Only leaves the request; nothing is sent to the ECU from here. Programming starts from
// CmdOk_Click.
void FrmFirmware::CmdUpdate_Click() { ModMain::AggiornamentoFirmware = 1; }

void FrmFirmware::CmdCancel_Click() {
    MDIFrm::Interfaccia().FRM_ZEBMenuTop_Abilita(true);
    MDIFrm::Interfaccia().FrmCommutatore_Abilita(true);
    ShpBarUpDate->setVisible(false);
    LblBackBar->clear();
    ModMain::AggiornamentoFirmware = 2;
}

// Programma runs inside this handler, so the page is locked first and unlocked according to the
// result. After success the other forms open again; after a failure only Cancel is enabled, along
// with the chooser if it was before, so that the way on goes through Cancel.
void FrmFirmware::CmdOk_Click() {
    operazioneInCorso_ = true;
    ImpostaBarra(45, true);
    // The image chooser too: a new choice would reload the buffer being written.
    const bool selezione = CmdSelect->Enabled();
    for (auto* b : {CmdOk, CmdUpdate, CmdCancel, CmdSelect}) b->Enabled(false);
    AbilitaAltreForme(false, false);

    Vista v(*this);
    const int32_t esito = FirmwareProgrammazione::Programma(v, OffsetLingua);

    ShpBarUpDate->setVisible(false);
    LblBackBar->clear();
    std::string messaggio = FirmwareProgrammazione::MessaggioEsito(esito, OffsetLingua);
    QString ripristino;
    // Only these two results come from a run that reached the reload of the configuration; after
    // others UltimoRipristino would say nothing about this run.
    if (esito == FirmwareProgrammazione::ESITO_OK || esito == FirmwareProgrammazione::ESITO_RECORD_ECU)
        ripristino = FirmwareProgrammazione::MessaggioRipristino(FirmwareProgrammazione::UltimoRipristino,
                                                                 FirmwareProgrammazione::UltimaConfigurazioneRipristino);
    // The recovery text is appended already converted, since its file path is in the system's
    // characters; passing it through TestoLingua with the message could garble the path.
    LblMsg->setText(ModMain::TestoLingua(messaggio) + ripristino);
    // What a recovery left in the ECU stays until the technician has read it:
    // the reconnect that follows replaces the label.
    if (!ripristino.isEmpty())
        Piattaforma::MostraMessaggio(ripristino.mid(2), QString(),
                                     FirmwareProgrammazione::UltimoRipristino == FirmwareProgrammazione::RIPRISTINO_SALVATA
                                         ? Piattaforma::IconaMessaggio::Informazione
                                         : Piattaforma::IconaMessaggio::Esclamazione,
                                     Piattaforma::PulsantiMessaggio::Ok);
    CmdSelect->Enabled(selezione);
    if (esito == FirmwareProgrammazione::ESITO_OK) {
        AbilitaAltreForme(true, true);
        // The same value Cancel leaves, so a finished update continues along the same way as an
        // abandoned one.
        ModMain::AggiornamentoFirmware = 2;
    } else {
        CmdCancel->Enabled(true);
        // From programming mode on the flash may be erased or half written, so the release read
        // earlier must no longer be shown.
        if (FirmwareProgrammazione::FirmwareIncerto(esito)) LblRelEcu_Val->setText(QStringLiteral("---"));
        // The page's text tells the save failed; the box why, and the way on.
        // Cancel's reconnect offers the image shipped for the ECU found again:
        // one chosen with Select file must be chosen again before Update.
        if (esito == FirmwareProgrammazione::ESITO_CENTRALINA_MUTA) {
            const std::string& spedita = ModMain::VarianteHardware == 1 ? ModMain::PercorsoFirmwareVecchioHw
                                                                        : ModMain::PercorsoFirmwareNuovoHw;
            QString testo = ModMain::VoceLingua(VoceCentralinaMuta);
            if (ModMain::FileFirmwareScelto != spedita)
                testo += QStringLiteral("\r\n\r\n") +
                         ModMain::VoceLingua(static_cast<int16_t>(OffsetLingua + VoceSceltaDaRifare));
            Piattaforma::MostraMessaggio(testo, {}, Piattaforma::IconaMessaggio::Esclamazione,
                                         Piattaforma::PulsantiMessaggio::Ok);
        }
    }
    operazioneInCorso_ = false;
}

// Key releases are ignored while an image is being chosen or programmed, so that a shortcut cannot
// start something else in the middle of it.
void FrmFirmware::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    if (!operazioneInCorso_) ModMain::GestisciTasto(KeyCode, Shift);
}
