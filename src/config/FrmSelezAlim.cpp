/*
 * Lets the user pick one predefined configuration by name and hands its full path on through
 * ModMain::PercorsoCaricamento. MostraFrmSelezAlim drives it: it builds the dialog, calls
 * Form_Load to fill texts and list, then runs it modally and checks the result. The two button
 * handlers end the dialog, and the path counts only if the result is Accepted. Form_Load has to
 * run before the dialog is shown, since the constructor leaves the list empty and the texts
 * provisional.
 */
#include "config/FrmSelezAlim.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "config/ArchivioRegole.h"
#include "controls/ModZebPagina.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "platform/Dialoghi.h"

namespace {

// Entries after "[Frm_SelAlim]": the question, then the two buttons.
constexpr int32_t SelezAlimDomanda = 3, SelezAlimCarica = 4, SelezAlimAnnulla = 5;

// Ends in a slash, so a file name can be appended directly.
std::string SelezAlimCartella() { return ModMain::PercorsoBase + "/lng/"; }

} // namespace

FrmSelezAlim::FrmSelezAlim(QWidget* proprietario) : QDialog(proprietario) {
    setObjectName(QStringLiteral("FrmSelezAlim"));
    setModal(true);
    LblQuestion = new QLabel(QStringLiteral("### Selezionare il tipo di alimentazione?"), this);
    LblQuestion->setObjectName(QStringLiteral("LblQuestion"));
    LblQuestion->setWordWrap(true);
    CmbAlim = new QListWidget(this);
    CmbAlim->setObjectName(QStringLiteral("CmbAlim"));
    CmbAlim->setSelectionMode(QAbstractItemView::SingleSelection);
    Command1 = new QPushButton(QStringLiteral("* Carica"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    CmdAnnulla = new QPushButton(QStringLiteral("* Annulla"), this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    // The casts give the braced list a single element type; with four different pointer types it
    // would not compile.
    for (QWidget* w : {static_cast<QWidget*>(LblQuestion), static_cast<QWidget*>(CmbAlim),
                       static_cast<QWidget*>(Command1), static_cast<QWidget*>(CmdAnnulla)})
        ModZebPagina::ImpostaFont(w, 9);

    auto* colonna = new QVBoxLayout(this);
    colonna->addWidget(LblQuestion);
    colonna->addWidget(CmbAlim, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(Command1);
    pulsanti->addWidget(CmdAnnulla);
    colonna->addLayout(pulsanti);
    resize(420, 340);

    connect(Command1, &QPushButton::clicked, this, &FrmSelezAlim::Command1_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmSelezAlim::CmdAnnulla_Click);
}

void FrmSelezAlim::Form_Load() {
    ModMain::CaricaListeLivelli(this, liste_);
    QWidget* principale = ModMain::FinestraPrincipale.data();
    if (principale) setWindowIcon(principale->windowIcon());
    // Provisional caption: it stays only when there is no main window, whose own title replaces it
    // further down.
    setWindowTitle(ModMain::TestoLingua(ModMain::Dizionario ? ModMain::Dizionario->VoceDizionario(0, 0) : std::string()) +
                   ModMain::TestoLingua(ModMain::VersioneProgramma));

    // A negative language id, or no dictionary at all, falls back to language 0.
    const int16_t lingua = ModMain::Dizionario ? std::max<int16_t>(0, ModMain::Dizionario->IdLingua()) : 0;
    const auto a = ModZebPagina::CercaMarcatore("[Frm_SelAlim]", lingua);
    // Without the marker the texts set in the constructor stay.
    if (a) {
        LblQuestion->setText(ModZebPagina::VoceSchermo(a, SelezAlimDomanda));
        Command1->setText(ModZebPagina::VoceSchermo(a, SelezAlimCarica));
        CmdAnnulla->setText(ModZebPagina::VoceSchermo(a, SelezAlimAnnulla));
    }
    if (principale) setWindowTitle(principale->windowTitle());
    ModMain::ImpostaFontLingua(this, ModMain::CharsetCorrente());

    // Emptied before the user can act, so a path staged by an earlier load cannot pass for this
    // choice.
    ModMain::PercorsoCaricamento.clear();
    CmbAlim->clear();
    const auto nomi = ArchivioRegole::NomiSenzaEstensione(
        ArchivioRegole::ElencaFile(SelezAlimCartella(), {}, ModMain::EstensionePredefinite));
    // Command1_Click turns the row text back with toLocal8Bit, so both conversions must stay a
    // pair for the path to match the file's name on disk.
    for (const std::string& n : nomi) CmbAlim->addItem(QString::fromLocal8Bit(n));
    // The first row is the fallback selection when the index looked up below is negative.
    if (CmbAlim->count() > 0) CmbAlim->setCurrentRow(0);

    auto& ui = MDIFrm::Interfaccia();
    // Called before the index is read, so that the index reflects the refreshed page.
    ui.FRM_ZEBCommutazione_AggiornaSelezioni();
    // The switchover page's system configuration, when the list has that line.
    const int32_t i = ArchivioRegole::IndiceInElenco(ui.FRM_ZEBCommutazione_IndiceConfSistema(), CmbAlim->count());
    if (i >= 0) CmbAlim->setCurrentRow(i);
    Command1->setEnabled(CmbAlim->count() > 0);
}

void FrmSelezAlim::AggiornaLivelliVisualizzazione() { ModMain::AggiornaLivelliForma(this, liste_); }

void FrmSelezAlim::Command1_Click() {
    // Can be empty even with rows in the list, because single selection lets the user deselect the
    // current row.
    const auto scelte = CmbAlim->selectedItems();
    if (scelte.isEmpty()) return;
    // Rebuilds the path from the bare name shown: a row "abc" becomes <base>/lng/abc.xsi.
    const std::string percorso = SelezAlimCartella() + scelte.first()->text().toLocal8Bit().toStdString() + "." +
                                 ModMain::EstensionePredefinite;
    // A file that has gone meanwhile is not staged: the dialog stays open.
    if (!ModGlobFunct::EsisteFile(percorso)) return;
    // Set before accept(), whose Accepted result keeps MostraFrmSelezAlim from clearing it.
    ModMain::PercorsoCaricamento = percorso;
    accept();
}

void FrmSelezAlim::CmdAnnulla_Click() {
    ModMain::PercorsoCaricamento.clear();
    reject();
}

namespace ModMain {

void MostraFrmSelezAlim() {
    FrmSelezAlim d(FinestraPrincipale.data());
    d.Form_Load();
    d.AggiornaLivelliVisualizzazione();
    if (EseguiFrmSelezAlim) EseguiFrmSelezAlim(d);
    else Piattaforma::EseguiDialogo(d);
    // Only Load leaves a path; the close box and Esc leave none.
    if (d.result() != QDialog::Accepted) PercorsoCaricamento.clear();
}

} // namespace ModMain
