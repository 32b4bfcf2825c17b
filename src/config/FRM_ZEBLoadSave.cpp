/*
 * Runs the page that saves the configuration to an archive file, opens one, restores a factory
 * file and exports the blocks as text. The mode buttons work as a group through ImpostaModalita;
 * save and open share two frames, which PreparaModalita fills according to ModalitaArchivio, while
 * restore has its own. To load or save, the page sets name, note and path in ModMain's shared
 * fields and then posts a request; offline it also writes the save itself. The maker text filters
 * the archive list, and SelezioneInCorso stops that filter while a chosen file fills the fields.
 */
#include "config/FRM_ZEBLoadSave.h"

#include <filesystem>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "config/FileConfigurazione.h"
#include "config/ModBlckNomeConfigurazione.h"
#include "config/ModMainSalvataggio.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Applicazione.h"
#include "core/Conversioni.h"
#include "core/Domande.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"
#include "platform/TrovaFigli.h"

using namespace ModZebPagina;
namespace AR = ArchivioRegole;

namespace {

// Design size of the page, twips (1000 x 425 pixels).
constexpr double ArchivioLarghezza = 15000, ArchivioAltezza = 6375;
constexpr double ArchivioPunti = 8.25;
constexpr int32_t ArchivioTesto = 0xFFFFFF;
constexpr int32_t ArchivioTitolo = 0xFFFF80;
constexpr int32_t ArchivioBordo = 0x806040;
constexpr int16_t ArchivioVoceErrore = 29;
// Says that a name cannot be used (it would put the file outside the archive).
constexpr int16_t ArchivioVoceNomeNonUsabile = 850;
// Says that a save must wait: another request still holds the slot.
constexpr int16_t ArchivioVoceSlotOccupato = 865;
// "...was made on another ECU's values: nothing was written"
constexpr int16_t ArchivioVoceAltraCentralina = 956;

// Entries after "[FrmMisc]" (F), "[FrmSalvaAprifile]" (M) and "[Frm_SelAlim]" (A).
enum : int32_t {
    ArchivioF_Salva = 4, ArchivioF_Apri = 5, ArchivioF_Ripristina = 6, ArchivioF_Reset = 12,
};
// These are offsets from the marker positions that CaricaLingua looks up, so they must keep step
// with the order of the entries in the language texts.
enum : int32_t {
    ArchivioM_Costruttore = 1, ArchivioM_Modello = 2, ArchivioM_Esiste = 3, ArchivioM_Salva = 4, ArchivioM_Apri = 5,
    ArchivioM_Veicolo = 6, ArchivioM_LblCostruttore = 7, ArchivioM_LblModello = 8, ArchivioM_LblCil = 10,
    ArchivioM_LblId = 12, ArchivioM_LblNote = 13, ArchivioM_Legenda = 14, ArchivioM_Archivio = 15,
    ArchivioM_Elimina = 17, ArchivioM_CercaSalva = 18, ArchivioM_CercaApri = 19, ArchivioM_CancelFile = 20,
    ArchivioM_NonEliminato = 21,
};
constexpr int32_t ArchivioA_Domanda = 3;

// The current language (0 before one is chosen).
int16_t ArchivioLingua() {
    // A missing dictionary and a negative language id both give 0.
    return ModMain::Dizionario ? std::max<int16_t>(0, ModMain::Dizionario->IdLingua()) : 0;
}

// Takes pixels of the 1000 x 425 design and passes on twips, 15 to the pixel: a width of 200
// becomes 3000.
void ArchivioPosto(QWidget* w, double x, double y, double l, double a) { Colloca(w, x * 15, y * 15, l * 15, a * 15); }

// Screen text to bytes of the current language's charset, the form in which the configuration's
// name and note are kept. ModMain::TestoLingua is used for the way back.
std::string ArchivioByte(const QString& testo) {
    return Piattaforma::TestoACharset(testo, ModMain::CharsetCorrente());
}

// Names on disk are in the file system's encoding; texts on screen are QStrings.
std::string ArchivioDisco(const QString& nome) { return nome.toLocal8Bit().toStdString(); }
QString ArchivioDaDisco(const std::string& nome) { return QString::fromLocal8Bit(nome); }

// A multi-line box's text with CR LF line ends, as files and block 18 keep it.
std::string ArchivioNota(const QPlainTextEdit* t) {
    // toPlainText separates lines with a lone LF, so one replacement is enough: "a", LF, "b"
    // becomes "a", CR LF, "b".
    QString s = t->toPlainText();
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ArchivioByte(s);
}

// The counterpart of ArchivioNota: CR LF goes down to LF for the box, so a note shown and read
// back gets the same line ends.
void ArchivioImpostaNota(QPlainTextEdit* t, const std::string& nota) {
    QString s = ModMain::TestoLingua(nota);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t->setPlainText(s);
}

// A preview reads without a box: a file over the bound is reported when it
// is opened, each time it is.
std::vector<std::string> ArchivioRighe(const std::string& percorso) {
    // A file that cannot be read gives no lines, which the note functions turn into an empty note.
    const auto byte = FileConfigurazione::LeggiFile(percorso, false);
    return byte ? FileConfigurazione::Righe(*byte) : std::vector<std::string>{};
}

void ArchivioColori(QWidget* w, int32_t sfondo, int32_t testo) {
    QPalette p = w->palette();
    // All three colour groups are set because a disabled box draws from its own group;
    // ColoraCaselle relies on this to colour the boxes that open mode disables.
    for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(gruppo, QPalette::Base, Colore(sfondo));
        p.setColor(gruppo, QPalette::Text, Colore(testo));
    }
    w->setPalette(p);
}

QLabel* ArchivioEtichetta(QWidget* padre, const char* nome, int32_t colore = ArchivioTesto, bool grassetto = false) {
    return NuovaEtichetta(padre, QString::fromLatin1(nome), colore, ArchivioPunti, grassetto);
}

// The three mode buttons are built with modo 1 and get the larger 10 point font; the action
// buttons use 0 and the page's 8.25 points.
PulsanteGrafico* ArchivioPulsante(QWidget* padre, const char* nome, int modo) {
    AspettoPulsante a;
    a.modo = modo;
    a.punti = modo == 1 ? 10 : ArchivioPunti;
    return NuovoPulsante(padre, QString::fromLatin1(nome), a);
}

QFrame* ArchivioCornice(QWidget* padre, const char* nome) {
    auto* f = new QFrame(padre);
    f->setObjectName(QString::fromLatin1(nome));
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Plain);
    QPalette p = f->palette();
    // A plain box frame draws its line in the WindowText colour, so this sets the border and not a
    // text.
    p.setColor(QPalette::WindowText, Colore(ArchivioBordo));
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    // Without the automatic fill the black Window colour would not be painted and the page would
    // show through.
    f->setAutoFillBackground(true);
    return f;
}

QLineEdit* ArchivioCasella(QWidget* padre, const char* nome) {
    auto* t = new QLineEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    ImpostaFont(t, ArchivioPunti);
    return t;
}

QComboBox* ArchivioCombo(QWidget* padre, const char* nome) {
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nome));
    c->setEditable(true);
    // A typed maker serves the file name only: it never joins the list, and
    // nothing completes it (the filter takes the text as typed).
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    c->setMaxVisibleItems(16);
    ImpostaFont(c, ArchivioPunti);
    return c;
}

QListWidget* ArchivioLista(QWidget* padre, const char* nome) {
    auto* l = new QListWidget(padre);
    l->setObjectName(QString::fromLatin1(nome));
    // One choice at most: Selezionata takes the first selected item as the whole answer.
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    ArchivioColori(l, 0x202020, ArchivioTesto);
    ImpostaFont(l, ArchivioPunti);
    return l;
}

QPlainTextEdit* ArchivioNotaBox(QWidget* padre, const char* nome) {
    auto* t = new QPlainTextEdit(padre);
    t->setObjectName(QString::fromLatin1(nome));
    ImpostaFont(t, ArchivioPunti);
    return t;
}

} // namespace

FRM_ZEBLoadSave::FRM_ZEBLoadSave(QWidget* contenitore)
    : QWidget(contenitore), proporzioni_(ArchivioLarghezza, ArchivioAltezza) {
    setObjectName(QStringLiteral("FRM_ZEBLoadSave"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    // The page takes its design size before the controls are placed: 15000 / 15 by 6375 / 15, so
    // 1000 by 425 pixels.
    resize(static_cast<int>(ArchivioLarghezza / 15), static_cast<int>(ArchivioAltezza / 15));
    CostruisciControlli();
}

FRM_ZEBLoadSave::~FRM_ZEBLoadSave() {
    // The controls outlive this part of the page: their signals (a focused
    // maker combo emits "activated" as the focus leaves it) must not reach it.
    for (QObject* o : Piattaforma::TrovaFigli<QObject*>(this)) QObject::disconnect(o, nullptr, this, nullptr);
}

// Creates the controls once, at their design positions, and connects them. The object names are
// more than labels: ColoraCaselle picks out the boxes to colour by a name beginning with "TXT" in
// either case, so a renamed or added box changes what it touches.
void FRM_ZEBLoadSave::CostruisciControlli() {
    SHP_Contorno = new FormaPagina(this, QStringLiteral("SHP_Contorno"), 1, false);
    SHP_Contorno->ColoreBordo(0x400000);
    ArchivioPosto(SHP_Contorno, 0, 0, 1000, 425);
    // Only indices 1 and 3 are filled: 1 outlines the column of mode buttons, 3 the area to its
    // right where the frames appear.
    for (int i : {1, 3}) {
        auto* s = new FormaPagina(this, {}, 1, false);
        ModMain::ImpostaMembro(s, QStringLiteral("SHP"), i);
        s->ColoreBordo(ArchivioBordo);
        SHP[static_cast<size_t>(i)] = s;
    }
    ArchivioPosto(SHP[1], 8, 8, 224, 409);
    ArchivioPosto(SHP[3], 240, 8, 752, 409);

    // The three mode buttons, one above the other.
    CmdApriTutto = ArchivioPulsante(this, "CmdApriTutto", 1);
    CmdSave = ArchivioPulsante(this, "CmdSave", 1);
    CmdRipristinaTutto = ArchivioPulsante(this, "CmdRipristinaTutto", 1);
    ArchivioPosto(CmdApriTutto, 20, 24, 200, 64);
    ArchivioPosto(CmdSave, 20, 104, 200, 64);
    ArchivioPosto(CmdRipristinaTutto, 20, 184, 200, 64);

    // Vehicle configuration: the name fields, the note and OK.
    LFrmConfigVeicolo = ArchivioEtichetta(this, "LFrmConfigVeicolo", ArchivioTitolo, true);
    ArchivioPosto(LFrmConfigVeicolo, 252, 12, 560, 22);
    FrmConfigVeicolo = ArchivioCornice(this, "FrmConfigVeicolo");
    ArchivioPosto(FrmConfigVeicolo, 248, 36, 736, 176);
    LblCostruttore = ArchivioEtichetta(FrmConfigVeicolo, "LblCostruttore");
    LblModello = ArchivioEtichetta(FrmConfigVeicolo, "LblModello");
    LblCil = ArchivioEtichetta(FrmConfigVeicolo, "LblCil");
    LblId = ArchivioEtichetta(FrmConfigVeicolo, "LblId");
    ArchivioPosto(LblCostruttore, 12, 8, 196, 20);
    ArchivioPosto(LblModello, 232, 8, 196, 20);
    ArchivioPosto(LblCil, 452, 8, 100, 20);
    ArchivioPosto(LblId, 564, 8, 160, 20);
    CmbCostruttori = ArchivioCombo(FrmConfigVeicolo, "CmbCostruttori");
    TxtCostrut = ArchivioCasella(FrmConfigVeicolo, "TxtCostrut");
    TxtModello = ArchivioCasella(FrmConfigVeicolo, "TxtModello");
    TxtCil = ArchivioCasella(FrmConfigVeicolo, "TxtCil");
    TxtId = ArchivioCasella(FrmConfigVeicolo, "TxtId");
    ArchivioPosto(CmbCostruttori, 12, 30, 196, 24);
    // Lies exactly over the maker combo. PreparaModalita shows one of the two: the combo to save,
    // this box to open.
    ArchivioPosto(TxtCostrut, 12, 30, 196, 24);
    ArchivioPosto(TxtModello, 232, 30, 196, 24);
    ArchivioPosto(TxtCil, 452, 30, 100, 24);
    ArchivioPosto(TxtId, 564, 30, 160, 24);
    // Labels 0 and 1 are the asterisks beside maker and model, the two fields SalvaPerNome insists
    // on; label 2 is the line under the note that explains them.
    for (int i = 0; i < 3; ++i) {
        auto* l = ArchivioEtichetta(FrmConfigVeicolo, "", 0x00FFFF, true);
        ModMain::ImpostaMembro(l, QStringLiteral("LblStar"), i);
        LblStar[static_cast<size_t>(i)] = l;
    }
    LblStar[0]->setText(QStringLiteral("*"));
    LblStar[1]->setText(QStringLiteral("*"));
    ArchivioPosto(LblStar[0], 212, 30, 16, 24);
    ArchivioPosto(LblStar[1], 432, 30, 16, 24);
    LblNote = ArchivioEtichetta(FrmConfigVeicolo, "LblNote");
    ArchivioPosto(LblNote, 12, 62, 300, 20);
    TXTNote = ArchivioNotaBox(FrmConfigVeicolo, "TXTNote");
    ArchivioPosto(TXTNote, 12, 84, 556, 64);
    ArchivioPosto(LblStar[2], 12, 150, 556, 20);
    CmdOk = ArchivioPulsante(FrmConfigVeicolo, "CmdOk", 0);
    ArchivioPosto(CmdOk, 580, 90, 144, 56);

    // Archive: the maker filter, the list, browse and delete.
    lFrmArchivio = ArchivioEtichetta(this, "lFrmArchivio", ArchivioTitolo, true);
    ArchivioPosto(lFrmArchivio, 252, 218, 560, 22);
    FrmArchivio = ArchivioCornice(this, "FrmArchivio");
    ArchivioPosto(FrmArchivio, 248, 242, 736, 170);
    LblCostruttore2 = ArchivioEtichetta(FrmArchivio, "LblCostruttore2");
    ArchivioPosto(LblCostruttore2, 12, 8, 196, 20);
    CmbCostr2 = ArchivioCombo(FrmArchivio, "CmbCostr2");
    ArchivioPosto(CmbCostr2, 12, 30, 196, 24);
    LstFile = ArchivioLista(FrmArchivio, "LstFile");
    ArchivioPosto(LstFile, 224, 8, 344, 154);
    CmdCerca = ArchivioPulsante(FrmArchivio, "CmdCerca", 0);
    CmdCancelFile = ArchivioPulsante(FrmArchivio, "CmdCancelFile", 0);
    ArchivioPosto(CmdCerca, 580, 12, 144, 56);
    ArchivioPosto(CmdCancelFile, 580, 100, 144, 56);

    // Restore: the factory list with the first line of the chosen file's note.
    FrmReset = ArchivioCornice(this, "FrmReset");
    // Covers the area of the vehicle and archive frames together: both end at 412 (36 + 376 and
    // 242 + 170). It must therefore not be shown along with them.
    ArchivioPosto(FrmReset, 248, 36, 736, 376);
    LblQuestion = ArchivioEtichetta(FrmReset, "LblQuestion", ArchivioTitolo, true);
    ArchivioPosto(LblQuestion, 12, 10, 712, 24);
    CmbAlim = ArchivioLista(FrmReset, "CmbAlim");
    ArchivioPosto(CmbAlim, 12, 40, 340, 324);
    TuTNote2 = ArchivioNotaBox(FrmReset, "TuTNote2");
    TuTNote2->setReadOnly(true);
    ArchivioColori(TuTNote2, 0xC0C0C0, 0);
    ArchivioPosto(TuTNote2, 364, 40, 360, 236);
    CmdReset = ArchivioPulsante(FrmReset, "CmdReset", 0);
    ArchivioPosto(CmdReset, 580, 300, 144, 56);

    CmdExport = new QPushButton(QStringLiteral("Export config"), this);
    CmdExport->setObjectName(QStringLiteral("CmdExport"));
    CmdExport->setStyleSheet(QStringLiteral("background-color: #FF0000;"));
    ImpostaFont(CmdExport, ArchivioPunti);
    // In the title row of the right-hand outline, clear of its border and of the frame below.
    ArchivioPosto(CmdExport, 878, 11, 106, 23);
    // Stays hidden until Form_KeyUp gets a key combination that shows it.
    CmdExport->hide();

    // The key filter of every name field, paste blocked. Only typed characters
    // are filtered: a maker of the makers file and a name read from the list
    // or the ECU are shown as they are (a save by name still stays in Data/).
    for (QWidget* w : {static_cast<QWidget*>(CmbCostruttori->lineEdit()), static_cast<QWidget*>(CmbCostr2->lineEdit()),
                       static_cast<QWidget*>(TxtCostrut), static_cast<QWidget*>(TxtModello),
                       static_cast<QWidget*>(TxtCil), static_cast<QWidget*>(TxtId)}) {
        // The filter sits on the line edits inside the combos, since those receive the typed keys
        // and not the combos themselves.
        w->installEventFilter(this);
        // The context menu and, below, dropped text are further ways to paste, so both are turned
        // off along with the shortcut.
        w->setContextMenuPolicy(Qt::NoContextMenu);
        w->setAcceptDrops(false);
    }

    connect(CmdSave, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdSave_Click);
    connect(CmdApriTutto, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdApriTutto_Click);
    connect(CmdRipristinaTutto, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdRipristinaTutto_Click);
    connect(CmdOk, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdOk_Click);
    connect(CmdCerca, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdCerca_Click);
    connect(CmdCancelFile, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdCancelFile_Click);
    connect(CmdReset, &PulsanteGrafico::Click, this, &FRM_ZEBLoadSave::CmdReset_Click);
    connect(CmdExport, &QPushButton::clicked, this, &FRM_ZEBLoadSave::CmdExport_Click);
    // This signal also comes when a selection disappears, which is why both list handlers return
    // at once when nothing is selected.
    connect(LstFile, &QListWidget::itemSelectionChanged, this, &FRM_ZEBLoadSave::LstFile_Click);
    connect(CmbAlim, &QListWidget::itemSelectionChanged, this, &FRM_ZEBLoadSave::CmbAlim_Click);
    // Change (typing) and Click (picking from the list) both filter.
    connect(CmbCostruttori, &QComboBox::editTextChanged, this, &FRM_ZEBLoadSave::CmbCostruttori_Change);
    // The text signal above fires for changes made by code too: PreparaModalita refilters the list
    // while it fills the combos, and MostraCampi would do so in the middle of a selection but for
    // SelezioneInCorso.
    connect(CmbCostruttori, &QComboBox::activated, this, &FRM_ZEBLoadSave::CmbCostruttori_Change);
    connect(CmbCostr2, &QComboBox::editTextChanged, this, &FRM_ZEBLoadSave::CmbCostr2_Change);
    connect(CmbCostr2, &QComboBox::activated, this, &FRM_ZEBLoadSave::CmbCostr2_Change);
}

void FRM_ZEBLoadSave::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    FattoreScala = 1.0f;
    SHP_Contorno->ColoreBordo(0x400000);
    // At load: every mode button up, the frames and their titles hidden.
    for (PulsanteGrafico* b : {CmdSave, CmdApriTutto, CmdRipristinaTutto}) b->Value(false);
    for (QWidget* w : {static_cast<QWidget*>(FrmConfigVeicolo), static_cast<QWidget*>(FrmArchivio),
                       static_cast<QWidget*>(FrmReset), static_cast<QWidget*>(LFrmConfigVeicolo),
                       static_cast<QWidget*>(lFrmArchivio), static_cast<QWidget*>(SHP[1]),
                       static_cast<QWidget*>(SHP[3]), static_cast<QWidget*>(CmdExport)})
        w->hide();
    // No mode is prepared yet, so this has to precede CaricaLingua, which captions OK and browse
    // for opening at any value other than 1.
    ModalitaArchivio = 0;
    CaricaLingua();
    // Set only after everything above, because resizeEvent scales the page only once this is true;
    // the explicit call that follows does the first scaling.
    caricata_ = true;
    Form_Resize();
}

// From here a resize event no longer scales the controls, until the next Form_Load.
void FRM_ZEBLoadSave::Form_Unload() { caricata_ = false; }

void FRM_ZEBLoadSave::Form_Resize() {
    if (!proporzioni_.Applica(this)) return;
    FattoreScala = proporzioni_.FattoreScala();
    // The name fields stand in one row with the maker combo, which keeps its height.
    for (QWidget* t : {static_cast<QWidget*>(TxtCostrut), static_cast<QWidget*>(TxtModello),
                       static_cast<QWidget*>(TxtCil), static_cast<QWidget*>(TxtId), static_cast<QWidget*>(LblStar[0]),
                       static_cast<QWidget*>(LblStar[1])})
        t->resize(t->width(), CmbCostruttori->height());
}

void FRM_ZEBLoadSave::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (caricata_) Form_Resize();
}

void FRM_ZEBLoadSave::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

// Fills in every caption again, so it serves both the load and a change of language. The marker
// positions must be found first: they are kept in members because PreparaModalita and the message
// boxes read their entries through them later.
void FRM_ZEBLoadSave::CaricaLingua() {
    posizioneMisc_ = CercaMarcatore("[FrmMisc]");
    posizioneSalva_ = CercaMarcatore("[FrmSalvaAprifile]");
    // Not kept in a member: VisualizzaReset looks this marker up again each time the restore frame
    // opens.
    const auto posizioneAlim = CercaMarcatore("[Frm_SelAlim]", ArchivioLingua());
    auto f = [this](int32_t n) { return VoceSchermo(posizioneMisc_, n); };
    auto m = [this](int32_t n) { return VoceSchermo(posizioneSalva_, n); };
    CmdSave->Caption(f(ArchivioF_Salva));
    CmdApriTutto->Caption(f(ArchivioF_Apri));
    CmdRipristinaTutto->Caption(f(ArchivioF_Ripristina));
    CmdReset->Caption(f(ArchivioF_Reset));
    // OK and browse carry the captions of the mode last prepared.
    const bool salva = ModalitaArchivio == 1;
    CmdOk->Caption(m(salva ? ArchivioM_Salva : ArchivioM_Apri));
    CmdCerca->Caption(m(salva ? ArchivioM_CercaSalva : ArchivioM_CercaApri));
    LFrmConfigVeicolo->setText(m(ArchivioM_Veicolo));
    LblCostruttore->setText(m(ArchivioM_LblCostruttore));
    LblCostruttore2->setText(m(ArchivioM_LblCostruttore));
    LblModello->setText(m(ArchivioM_LblModello));
    LblCil->setText(m(ArchivioM_LblCil));
    LblId->setText(m(ArchivioM_LblId));
    LblNote->setText(m(ArchivioM_LblNote));
    LblStar[2]->setText(m(ArchivioM_Legenda));
    lFrmArchivio->setText(m(ArchivioM_Archivio));
    CmdCancelFile->Caption(m(ArchivioM_CancelFile));
    LblQuestion->setText(VoceSchermo(posizioneAlim, ArchivioA_Domanda));
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());
}

// ---- Modes ---------------------------------------------------------------------

void FRM_ZEBLoadSave::ImpostaModalita(int32_t n) {
    // The buttons themselves hold the state: it is read from them, changed by the mode number and
    // written back. With open down, number 1 gives save down and the other two up, and the archive
    // frames stay visible.
    const AR::StatoModalita s =
        AR::ApplicaModalita(n, {CmdSave->Value(), CmdApriTutto->Value(), CmdRipristinaTutto->Value()});
    CmdSave->Value(s.Salva);
    CmdApriTutto->Value(s.Apri);
    CmdRipristinaTutto->Value(s.Ripristina);
    const bool archivio = AR::FrameArchivioVisibili(s);
    for (QWidget* w : {static_cast<QWidget*>(FrmArchivio), static_cast<QWidget*>(FrmConfigVeicolo),
                       static_cast<QWidget*>(lFrmArchivio), static_cast<QWidget*>(LFrmConfigVeicolo)})
        w->setVisible(archivio);
    // Numbers 1, 3 and 5 leave one button down, so after them either the two archive frames or
    // this one is shown, never both in the same area.
    FrmReset->setVisible(s.Ripristina);
    SHP[1]->setVisible(AR::FormeVisibili(s));
    SHP[3]->setVisible(AR::FormeVisibili(s));
}

void FRM_ZEBLoadSave::CmdSave_Click() {
    // Value() is taken as the state the click has left: up means the user is leaving save mode,
    // and only the frames need to go.
    if (!CmdSave->Value()) {
        ImpostaModalita(0);
        return;
    }
    ImpostaModalita(1);
    try {
        Piattaforma::CediEventi();
        // Without block 18 in the ECU the note has nowhere to come from.
        if (!ModMain::FunzioneEstesaEcu.Confermata()) ModMain::NotaConfigurazione.clear();
        // Must be set before PreparaModalita, which reads it to choose captions, visible controls
        // and editable boxes. 1 stands for save, 2 for open.
        ModalitaArchivio = 1;
        PreparaModalita();
    } catch (...) {
    }
}

void FRM_ZEBLoadSave::CmdApriTutto_Click() {
    if (!CmdApriTutto->Value()) {
        ImpostaModalita(2);
        return;
    }
    ImpostaModalita(3);
    try {
        // A path left from an earlier load is dropped on entering the mode; a new one is set only
        // when a file has been chosen.
        ModMain::PercorsoCaricamento.clear();
        ModalitaArchivio = 2;
        PreparaModalita();
    } catch (...) {
    }
}

void FRM_ZEBLoadSave::CmdRipristinaTutto_Click() {
    if (!CmdRipristinaTutto->Value()) {
        ImpostaModalita(4);
        return;
    }
    // Restore does not touch ModalitaArchivio, so a language change in this mode still captions OK
    // and browse for the last save or open.
    ImpostaModalita(5);
    VisualizzaReset();
}

// Shows the four fields in the order CampiNome gives them: maker, model, cylinders, id. The maker
// goes into both the combo and the box, since each mode shows a different one. Setting the combo's
// text also triggers the list filter, unless SelezioneInCorso is 1.
void FRM_ZEBLoadSave::MostraCampi(const std::array<std::string, 4>& campi) {
    const QString costruttore = ModMain::TestoLingua(campi[0]);
    CmbCostruttori->setEditText(costruttore);
    TxtCostrut->setText(costruttore);
    TxtModello->setText(ModMain::TestoLingua(campi[1]));
    TxtCil->setText(ModMain::TestoLingua(campi[2]));
    TxtId->setText(ModMain::TestoLingua(campi[3]));
}

// Editable boxes become white on dark grey, disabled ones black on light grey. It must run again
// after every change of the enabled state, because nothing updates the colours by itself.
// "TuTNote2" does not begin with "TXT" and keeps the colours it was built with.
void FRM_ZEBLoadSave::ColoraCaselle() {
    for (QWidget* w : ModMain::ControlliForma(this)) {
        if (!w->objectName().startsWith(QStringLiteral("TXT"), Qt::CaseInsensitive)) continue;
        if (w->isEnabled()) ArchivioColori(w, 0x606060, 0xFFFFFF);
        else ArchivioColori(w, 0xC0C0C0, 0);
    }
}

// Brings both frames to the starting point of the mode in ModalitaArchivio. The order matters: the
// enabled states come before the colours that depend on them, the saved name is split before the
// combos are refilled, and the whole archive list is loaded last because filling the combos
// filters it.
void FRM_ZEBLoadSave::PreparaModalita() {
    FrmConfigVeicolo->setVisible(true);
    FrmArchivio->setVisible(true);
    for (QLineEdit* t : {TxtCostrut, TxtModello, TxtCil, TxtId}) t->clear();
    TXTNote->clear();

    const bool salva = ModalitaArchivio == 1;
    std::string costruttore;
    CmdOk->Caption(VoceSchermo(posizioneSalva_, salva ? ArchivioM_Salva : ArchivioM_Apri));
    CmdCerca->Caption(VoceSchermo(posizioneSalva_, salva ? ArchivioM_CercaSalva : ArchivioM_CercaApri));
    CmbCostruttori->setVisible(salva);
    TxtCostrut->setVisible(!salva);
    CmbCostr2->setVisible(!salva);
    LblCostruttore2->setVisible(!salva);
    // This box leads: the other name fields and the note copy its enabled state below, so save
    // makes them all editable and open shows them for reading only.
    TxtCil->setEnabled(salva);
    for (QLabel* l : LblStar) l->setVisible(salva);
    if (salva) {
        ArchivioImpostaNota(TXTNote, ModMain::NotaConfigurazione);
        // The name of a file opened from the archive keeps its extension, which
        // would otherwise land in the last field and be saved twice.
        const auto campi = AR::CampiNome(ModBlck::NomeSenzaEstensione(ModMain::NomeConfigurazione), false);
        MostraCampi(campi);
        // Kept aside because refilling the combos below overwrites the maker text that MostraCampi
        // has just set.
        costruttore = campi[0];
    }
    for (QWidget* w : {static_cast<QWidget*>(TxtId), static_cast<QWidget*>(TxtCostrut),
                       static_cast<QWidget*>(TxtModello), static_cast<QWidget*>(TXTNote)})
        w->setEnabled(TxtCil->isEnabled());
    // Has to follow the enabling above, whose result it turns into colours.
    ColoraCaselle();

    // The makers file, read again each time; created empty only when there is
    // none: one that cannot be read (too large, a folder) stays as it is.
    std::string byte;
    if (const auto letti = ModBlck::LeggiFileIntero(ModMain::PercorsoCostruttori, AR::DimensioneMassimaCostruttori))
        byte = *letti;
    else if (std::error_code e;
             std::filesystem::symlink_status(ModMain::PercorsoCostruttori, e).type() == std::filesystem::file_type::not_found)
        FileConfigurazione::ScriviFileSicuro(ModMain::PercorsoCostruttori, {});
    // When the file could not be read the text is still empty, so the list has no makers and both
    // combos end up empty but usable for typing.
    ElencoCostruttori = AR::DividiCostruttori(byte);
    CmbCostruttori->clear();
    CmbCostr2->clear();
    for (const std::string& c : ElencoCostruttori) {
        CmbCostruttori->addItem(ModMain::TestoLingua(c));
        CmbCostr2->addItem(ModMain::TestoLingua(c));
    }
    // Adding the first item to an empty combo selects it and puts its text in the field; emptying
    // both fields keeps the first maker from looking like the user's choice.
    CmbCostruttori->setEditText(QString());
    CmbCostr2->setEditText(QString());
    // Puts back the maker of the current configuration, which need not be in the makers list: the
    // combo is editable and takes it as free text.
    if (salva && !costruttore.empty()) CmbCostruttori->setEditText(ModMain::TestoLingua(costruttore));

    // Whatever the combos' change events filtered above, the list ends whole.
    RiempiArchivio({});
    if (salva) CmbCostruttori->setFocus();
    else LstFile->setFocus();
}

// ---- Archive list ----------------------------------------------------------------

void FRM_ZEBLoadSave::RiempiArchivio(const std::string& prefisso) {
    // The list is rebuilt from the folder on every call, so files added or removed meanwhile show
    // up. An empty prefix lists every file with the archive extension.
    LstFile->clear();
    for (const std::string& n : AR::ElencaFile(ModMain::CartellaArchivio, prefisso, ModMain::EstensioneArchivio))
        LstFile->addItem(ArchivioDaDisco(n));
}

void FRM_ZEBLoadSave::FiltraArchivio(const QString& testo) {
    // LstFile_Click writes the chosen file's maker into the combo. Without this return the change
    // would clear and refill the list while its selection is being handled, and the selection
    // would be lost.
    if (SelezioneInCorso == 1) return;
    // The maker is the first field of a name, so a name prefix works as a maker filter: "AB" lists
    // "ab_c_4_1.qdl", but also "abc_d_4_1.qdl". The text is converted first because the names
    // compared are in the disk's encoding.
    RiempiArchivio(ArchivioDisco(testo));
}

void FRM_ZEBLoadSave::CmbCostruttori_Change() { FiltraArchivio(CmbCostruttori->currentText()); }
void FRM_ZEBLoadSave::CmbCostr2_Change() { FiltraArchivio(CmbCostr2->currentText()); }

std::optional<QString> FRM_ZEBLoadSave::Selezionata(const QListWidget* lista) {
    // The selection is asked, not the current row, since a row can be current without being
    // selected. The text is returned by value and outlives a refill of the list.
    const auto scelte = lista->selectedItems();
    if (scelte.isEmpty()) return std::nullopt;
    return scelte.first()->text();
}

void FRM_ZEBLoadSave::LstFile_Click() {
    const auto nome = Selezionata(LstFile);
    if (!nome) return;
    // Held at 1 until the fields are filled. The two try blocks that follow swallow their
    // exceptions, so a failed read or a name that cannot be shown still reaches the reset at the
    // end.
    SelezioneInCorso = 1;
    std::string nota;
    // A file that has gone gives the fields from its name and an empty note.
    try {
        // Folder and name are joined with nothing between them, here and in the other archive
        // paths, so CartellaArchivio must end with its separator.
        const std::string percorso = ModMain::CartellaArchivio + ArchivioDisco(*nome);
        if (ModGlobFunct::EsisteFile(percorso)) nota = AR::NotaArchivio(ArchivioRighe(percorso));
    } catch (...) {
    }
    try {
        // Names in the list carry their extension, hence true: "A_B_4_1.qdl" shows maker A, model
        // B, cylinders 4 and id 1.
        MostraCampi(AR::CampiNome(ArchivioByte(*nome), true));
    } catch (...) {
    }
    // More than a preview: ApriSelezionato takes the note of the configuration it opens from this
    // box.
    ArchivioImpostaNota(TXTNote, nota);
    SelezioneInCorso = 0;
}

// ---- OK, browse, delete ---------------------------------------------------------------

void FRM_ZEBLoadSave::ImpostaTitoloPrincipale() {
    // Any state other than offline gets the title of a live connection.
    MDIFrm::Interfaccia().ImpostaTitolo(ModMain::StatoConnessione == STATO_OFFLINE ? MDIFrm::TitoloLineaPersa()
                                                                                   : MDIFrm::TitoloConnesso());
}

namespace {

// Offline the page writes the file itself. A failure has been shown (entry
// 29) when this returns false, whatever broke.
bool ArchivioSalvaDaMemoria(const std::string& percorso) {
    try {
        return ModMain::SalvaConfigurazioneSuFile(percorso);
    } catch (...) {
        ModMain::MostraVoce(ArchivioVoceErrore);
        return false;
    }
}

} // namespace

void FRM_ZEBLoadSave::CmdOk_Click() {
    // Any mode other than 1 opens a file; the button lies in a frame shown only while save or open
    // is down.
    if (ModalitaArchivio == 1) SalvaPerNome();
    else ApriSelezionato();
}

// Saves under a name made from the fields. The checks run in order: required fields, the folder,
// the question before replacing a file. Each one returns before any shared data has changed, so a
// refused save leaves the current configuration's name and note alone and the page in save mode.
void FRM_ZEBLoadSave::SalvaPerNome() {
    const std::string costruttore = ArchivioByte(CmbCostruttori->currentText());
    const std::string modello = ArchivioByte(TxtModello->text());
    const QString titolo = QString::fromLatin1(Applicazione::TitoloApplicazione);
    using Piattaforma::IconaMessaggio;
    using Piattaforma::PulsantiMessaggio;
    // One message at a time: when both fields are empty only the maker is asked for.
    if (costruttore.empty() || modello.empty()) {
        Piattaforma::MostraMessaggio(VoceSchermo(posizioneSalva_, costruttore.empty() ? ArchivioM_Costruttore
                                                                                     : ArchivioM_Modello),
                                     titolo, IconaMessaggio::Critica, PulsantiMessaggio::Ok);
        return;
    }
    const std::string nome = AR::NomeArchivio(costruttore, modello, ArchivioByte(TxtCil->text()),
                                              ArchivioByte(TxtId->text()), ModMain::EstensioneArchivio);
    // The name is composed in the language's charset while the disk uses the local encoding, so it
    // passes through Unicode text on its way from one to the other.
    const std::string percorso = ModMain::CartellaArchivio + ArchivioDisco(ModMain::TestoLingua(nome));
    // A maker of the makers file may hold anything: the file still stays in the archive folder.
    if (!AR::FileNellaCartella(ModMain::CartellaArchivio, percorso)) {
        ModMain::MostraVoce(ArchivioVoceNomeNonUsabile);
        return;
    }
    if (ModGlobFunct::EsisteFile(percorso) &&
        Piattaforma::MostraMessaggio(VoceSchermo(posizioneSalva_, ArchivioM_Esiste), titolo, IconaMessaggio::Domanda,
                                     Domande::SostituzioneArchivio) != Piattaforma::RispostaMessaggio::Ok)
        return;
    // Only an explicit Ok to the question gets here when the file exists; closing the box counts
    // as a refusal.
    Salva(percorso, nome, ArchivioNota(TXTNote));
}

void FRM_ZEBLoadSave::Salva(const std::string& percorso, const std::string& nome, const std::string& nota) {
    // Read once, so the slot test and the decision to write the file here rest on the same state
    // even if the link changes in between.
    const bool offline = ModMain::StatoConnessione == STATO_OFFLINE;
    // Tested before the name and note are replaced, so a save that must wait changes nothing.
    // Offline the slot does not matter, because the file is written by this method.
    if (!offline && ModMain::RichiestaPendente != 0) {
        ModMain::MostraVoce(ArchivioVoceSlotOccupato);
        return;
    }
    // The shared name and note are replaced first, since the request below is given only the path
    // and the offline write likewise gets nothing else.
    ModMain::NomeConfigurazione = nome;
    ModMain::NotaConfigurazione = nota;
    ModBlck::ImpostaNomeConfigurazione(ModMain::NomeConfigurazione, ModMain::NotaConfigurazione);
    ModMain::RichiediSalvataggio(percorso, true);
    ImpostaTitoloPrincipale();
    // Offline the link timer drops request 8: the file is written here. A
    // failed write keeps save mode, so the user can try again.
    if (offline && !ArchivioSalvaDaMemoria(percorso)) return;
    // Reached after a posted request or a successful offline write: save goes up and its frames
    // close. With a request this does not mean that the file has been written.
    ImpostaModalita(0);
}

void FRM_ZEBLoadSave::ApriSelezionato() {
    // The empty path doubles as the "nothing chosen" sign: it is filled only when the selected
    // file exists, and the request is posted only when it is filled.
    ModMain::PercorsoCaricamento.clear();
    const QString nome = Selezionata(LstFile).value_or(QString());
    const std::string percorso = ModMain::CartellaArchivio + ArchivioDisco(nome);
    if (!nome.isEmpty() && ModGlobFunct::EsisteFile(percorso)) {
        ModMain::PercorsoCaricamento = percorso;
        // The name keeps its extension here; PreparaModalita takes it off when it splits the name
        // into fields.
        ModMain::NomeConfigurazione = ArchivioByte(nome);
        ModMain::NotaConfigurazione = ArchivioNota(TXTNote);
    }
    if (!ModMain::PercorsoCaricamento.empty()) ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
    // Open mode closes in either case, also when nothing was selected or the file has gone.
    ImpostaModalita(2);
}

void FRM_ZEBLoadSave::CmdCerca_Click() {
    const QString estensione = QString::fromStdString(ModMain::EstensioneArchivio);
    // With the extension "qdl" the first filter reads "Config Files  (*.qdl)"; the double
    // semicolon separates the filters.
    const QString filtro = QStringLiteral("Config Files  (*.%1);;All Files  (*.*)").arg(estensione);
    const QString cartella = ArchivioDaDisco(ModMain::CartellaArchivio);
    // The name and note change only once a file has been chosen: a cancelled
    // dialog leaves the current configuration's name and note as they were.
    try {
        if (ModalitaArchivio == 1) {
            const auto scelto = Piattaforma::ScegliFileDaSalvare(QString(), cartella, filtro);
            if (!scelto || scelto->isEmpty()) return;
            // The name is that of the chosen file, extension included, and the note is empty: the
            // fields and the note box play no part on this route. The file may lie in any folder,
            // so the archive folder test of SalvaPerNome is not made. Salva still refuses while
            // another request holds the slot.
            Salva(ArchivioDisco(*scelto), ArchivioByte(QFileInfo(*scelto).fileName()), std::string());
        } else {
            // Cleared before the dialog opens, so after a cancel no path from an earlier choice
            // remains.
            ModMain::PercorsoCaricamento.clear();
            const auto scelto = Piattaforma::ScegliFileDaAprire(QString(), cartella, filtro);
            if (!scelto || scelto->isEmpty()) return;
            ModMain::NomeConfigurazione = ArchivioByte(QFileInfo(*scelto).fileName());
            // The chosen file is not read here, so there is no note to show yet and the previous
            // configuration's must not stay.
            ModMain::NotaConfigurazione.clear();
            ModMain::PercorsoCaricamento = ArchivioDisco(*scelto);
            // The request carries only its code, so the path must already be in place when it is
            // posted.
            ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
            ImpostaModalita(2);
        }
    } catch (...) {
    }
}

void FRM_ZEBLoadSave::CmdCancelFile_Click() {
    const auto nome = Selezionata(LstFile);
    if (!nome) return;
    const std::string percorso = ModMain::CartellaArchivio + ArchivioDisco(*nome);
    // A file that has already gone needs no question; the list keeps its line until the next
    // refill.
    if (!ModGlobFunct::EsisteFile(percorso)) return;
    const QString domanda = VoceSchermo(posizioneSalva_, ArchivioM_Elimina) + *nome + QStringLiteral("?");
    if (Piattaforma::MostraMessaggio(domanda, QString(), Piattaforma::IconaMessaggio::Domanda,
                                     Domande::EliminazioneArchivio) != Piattaforma::RispostaMessaggio::Si)
        return;
    std::error_code ec;
    // remove returns false with no error when the file vanished after the check above, so the
    // result and the code are both tested; either way the user is told.
    if (!std::filesystem::remove(std::filesystem::path(percorso), ec) || ec)
        Piattaforma::MostraMessaggio(VoceSchermo(posizioneSalva_, ArchivioM_NonEliminato),
                                     QString::fromLatin1(Applicazione::TitoloApplicazione),
                                     Piattaforma::IconaMessaggio::Critica, Piattaforma::PulsantiMessaggio::Ok);
    // Refilled whether or not the deletion worked, so the list shows what the folder really holds.
    // In save mode the second combo is hidden and empty, and the whole archive comes back.
    FiltraArchivio(CmbCostr2->currentText());
    // Selecting a row runs LstFile_Click, so the fields and the note move on from the deleted file
    // to the first one left.
    if (LstFile->count() > 0) LstFile->setCurrentRow(0);
}

// ---- Restore ---------------------------------------------------------------------------

void FRM_ZEBLoadSave::VisualizzaReset() {
    FrmReset->setVisible(true);
    LblQuestion->setText(VoceSchermo(CercaMarcatore("[Frm_SelAlim]", ArchivioLingua()), ArchivioA_Domanda));
    ModMain::PercorsoCaricamento.clear();
    CmbAlim->clear();
    TuTNote2->clear();
    // The "/lng/" folder is searched with no prefix, so the list shows every file with the factory
    // extension. The names lose their last 4 characters, and the handlers below have to add an
    // extension again.
    const auto nomi = AR::NomiSenzaEstensione(
        AR::ElencaFile(ModMain::PercorsoBase + "/lng/", {}, ModMain::EstensionePredefinite));
    for (const std::string& n : nomi) CmbAlim->addItem(ArchivioDaDisco(n));
    auto& ui = MDIFrm::Interfaccia();
    // The switchover page is asked to bring its selections up to date before its index is read on
    // the next line; in the other order an old index could be used.
    ui.FRM_ZEBCommutazione_AggiornaSelezioni();
    // The index belongs to the other page's list and is applied here by position, so both lists
    // must run in the same order. With 5 files, index 4 picks the last one and 5 gives -1, which
    // selects nothing.
    const int32_t i = AR::IndiceInElenco(ui.FRM_ZEBCommutazione_IndiceConfSistema(), CmbAlim->count());
    // Selecting the row runs CmbAlim_Click, which fills in the note preview.
    if (i >= 0) CmbAlim->setCurrentRow(i);
}

void FRM_ZEBLoadSave::CmbAlim_Click() {
    const auto nome = Selezionata(CmbAlim);
    if (!nome) return;
    const std::string percorso =
        ModMain::PercorsoBase + "/lng/" + ArchivioDisco(*nome) + "." + ModMain::EstensionePredefinite;
    std::string nota;
    // A file without a note or one that has gone empties the preview, so the note of the previous
    // choice does not stay on screen.
    if (ModGlobFunct::EsisteFile(percorso)) nota = AR::NotaPredefinita(ArchivioRighe(percorso));
    TuTNote2->setPlainText(ModMain::TestoLingua(nota));
}

void FRM_ZEBLoadSave::CmdReset_Click() {
    const auto nome = Selezionata(CmbAlim);
    // Cleared before anything is checked, so if nothing is selected or the file is absent no old
    // path remains.
    ModMain::PercorsoCaricamento.clear();
    if (nome) {
        // Has the name of the chosen entry but the configuration extension: the listed file serves
        // the preview, this one is loaded. The extension is appended as it stands, with no dot
        // added here.
        const std::string percorso =
            ModMain::PercorsoBase + "/lng/" + ArchivioDisco(*nome) + ModMain::EstensioneConfigurazione;
        if (ModGlobFunct::EsisteFile(percorso)) {
            ModMain::PercorsoCaricamento = percorso;
            ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
            ModMain::NomeConfigurazione.clear();
        }
    }
    // The restore frame closes whether or not a load was requested.
    ImpostaModalita(4);
}

// ---- Keys and the export ----------------------------------------------------------------

bool FRM_ZEBLoadSave::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A paste would bring in what the key filter keeps out.
        if (k->matches(QKeySequence::Paste)) return true;
        for (const QChar c : k->text()) {
            // The text of one key press can hold several characters, and a single refused one
            // swallows the whole press.
            const int32_t codice = c.unicode();
            if (codice < 32 && codice != 8) continue; // Tab, Enter and shortcuts keep their meaning
            // 27 is the answer FiltraCarattere gives for a refused character: "_" (95) comes back
            // as 27 and is stopped, "a" (97) comes back unchanged and goes on to the box.
            if (AR::FiltraCarattere(codice) == 27) return true;
        }
    } else if (e->type() == QEvent::InputMethod) {
        // Characters an input method commits are typed too: the refused ones are dropped.
        auto* m = static_cast<QInputMethodEvent*>(e);
        QString filtrato;
        // Backspace passes the key filter as an editing key, but in committed text it would be a
        // character to insert, so it is left out here.
        for (const QChar c : m->commitString())
            if (c.unicode() != 8 && AR::CarattereConsentito(c.unicode())) filtrato += c;
        if (filtrato != m->commitString()) {
            QInputMethodEvent ridotto(m->preeditString(), m->attributes());
            ridotto.setCommitString(filtrato, m->replacementStart(), m->replacementLength());
            // The shortened text comes back through this same filter, which now finds nothing to
            // drop and lets it through, so the resending ends after one round. "a_b" goes in as
            // "ab"; the text still being composed and the replaced range are passed on unchanged.
            QCoreApplication::sendEvent(o, &ridotto);
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton) {
        return true; // the selection paste of X11
    }
    return QWidget::eventFilter(o, e);
}

void FRM_ZEBLoadSave::Form_KeyUp(int16_t KeyCode, int16_t Shift) {
    // Without a value the keys have nothing to do with the export and the button stays as it is.
    if (const auto visibile = ModMain::VisibilitaEsportazione(KeyCode, Shift, ModMain::TastoXPremuto))
        CmdExport->setVisible(*visibile);
    // Every key goes on to the common handling, also one that has just shown or hidden the export
    // button.
    ModMain::GestisciTasto(KeyCode, Shift);
}

void FRM_ZEBLoadSave::CmdExport_Click() {
    // What memory holds when the export is asked, and the data it is of: the
    // dialog lets the link run, and a connect meanwhile may put another ECU's
    // data in memory.
    const std::string testo = ModMain::ComponiEsportazione(TabellaBlocchi, ModMain::MatSoglie);
    // Set right after the text is composed and before the dialog lets anything else run, so the
    // mark and the text stand for the same data.
    MarcaEsportazione.SegnaLettura();
    const auto scelto = Piattaforma::ScegliFileDaSalvare(
        QString(), QString(), QStringLiteral("Text Files  (*.txt);;All Files  (*.*)"));
    // A cancelled export takes its mark away again, so that no later change of data is reported
    // for an export nobody is waiting for.
    if (!scelto || scelto->isEmpty()) return MarcaEsportazione.Togli();
    // A connect to another ECU's data while the dialog stood dropped the mark
    // and told it: nothing is written under the name chosen.
    // An export reads memory: it is of the data memory holds, offline too.
    MarcaEsportazione.Posta([&] {
        // A last comparison at the moment of writing: if memory has moved on to another generation
        // than the one read, the user is told and the file is not touched. The function refers to
        // this method's local variables, so it must have run before the method returns.
        if (ModMain::GenerazioneLetta() != ModMain::GenerazioneDati) {
            ModMain::MostraVoce(ArchivioVoceAltraCentralina);
            return;
        }
        // Writes the text composed before the dialog opened, not what memory holds by now.
        ModMain::EsportaBlocchi(scelto->toLocal8Bit().toStdString(), testo);
    });
}
