// The OBD page's trouble-code and MIL group: the option boxes, the
// selective-erase list with add and remove, the one-shot MIL switch-off and
// the status indicator fed by block 20.

#include "controls/PulsanteGrafico.h"
#include "controls/ModZebPagina.h"
#include "core/ClsLingue.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "obd/FrmObd.h"
#include "obd/LayoutPagina.h"
#include "obd/ObdCodiciErrore.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

namespace {

namespace CE = ObdCodiciErrore;

// A block beyond the table, or a position beyond the block's values, reads as 0. Bit tests made on
// it therefore come out clear, and callers need no length check of their own.
int32_t ValoreCodiciObd(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return 0;
    const auto& v = TabellaBlocchi[blocco].Valori;
    return k < v.size() ? v[k] : 0;
}

// Returns a copy, empty when the block is beyond the table. The functions of ObdCodiciErrore read
// a missing position as 0, so an empty vector can be handed to them as it is.
std::vector<int32_t> ValoriBloccoObd(size_t blocco) {
    return blocco < TabellaBlocchi.size() ? TabellaBlocchi[blocco].Valori : std::vector<int32_t>{};
}

QCheckBox* CasellaCodici(QWidget* padre, const char* nome, const QRect& posto) {
    return LayoutPagina::Casella(padre, nome, posto, 0xFFD8D8D8, 0xFF707070);
}

PulsanteGrafico* PulsanteCodici(QWidget* padre, const char* nome, const QRect& posto) {
    auto* b = ModZebPagina::NuovoPulsante(padre, QString::fromLatin1(nome),
                                          {.forma = 0, .fondo = CE::Grigio, .riflesso = false, .senzaFocus = true});
    LayoutPagina::Colloca(b, posto, 7, true);
    return b;
}

// The colours carry red in the low byte, while a style sheet wants red first, so the bytes are
// taken from the lowest up. Giallo, 0x00FFFF, becomes #ffff00 and Ciano, 0xFFFF00, becomes
// #00ffff. Each part is padded to two digits, without which a zero byte would shorten the colour.
QString ColoreCss(int32_t bgr) {
    return QStringLiteral("#%1%2%3")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

// Builds the group inside FRM1 and connects it. It has to run before CaricaLinguaCodici and the
// refresh methods, which use these pointers without a null check. The handlers send nothing
// themselves: they mark the control, and GestisciCodici does the work later.
void FrmObd::CreaGruppoCodici() {
    CHK_SpegniSpiaPermanente = CasellaCodici(FRM1, "CHK_SpegniSpiaPermanente", QRect(128, 184, 264, 18));
    CHK_AbilitaCancellazioneSelettiva = CasellaCodici(FRM1, "CHK_AbilitaCancellazioneSelettiva", QRect(128, 202, 264, 18));
    CHK_SpegniSpiaKeyOff = CasellaCodici(FRM1, "CHK_SpegniSpiaKeyOff", QRect(128, 220, 264, 18));
    CHK_SpegniSpiaKeyOn = CasellaCodici(FRM1, "CHK_SpegniSpiaKeyOn", QRect(128, 238, 244, 18));
    chkbloccaOBD = CasellaCodici(FRM1, "chkbloccaOBD", QRect(128, 256, 264, 18));
    LAB_CodiceErrore = new QLabel(FRM1);
    LAB_CodiceErrore->setObjectName(QStringLiteral("LAB_CodiceErrore"));
    LAB_CodiceErrore->setStyleSheet(QStringLiteral("color: #D8D8D8; background: transparent;"));
    LayoutPagina::Colloca(LAB_CodiceErrore, QRect(128, 280, 120, 18), 8);
    TXT_Errore = new QLineEdit(FRM1);
    TXT_Errore->setObjectName(QStringLiteral("TXT_Errore"));
    TXT_Errore->setMaxLength(5);
    LayoutPagina::Colloca(TXT_Errore, QRect(128, 300, 82, 24), 9);
    CHK_AggiungiErrore = new QPushButton(QStringLiteral("+"), FRM1);
    CHK_AggiungiErrore->setObjectName(QStringLiteral("CHK_AggiungiErrore"));
    LayoutPagina::Colloca(CHK_AggiungiErrore, QRect(214, 300, 32, 24), 10, true);
    CHK_TogliErrore = new QPushButton(QStringLiteral("-"), FRM1);
    CHK_TogliErrore->setObjectName(QStringLiteral("CHK_TogliErrore"));
    LayoutPagina::Colloca(CHK_TogliErrore, QRect(214, 330, 32, 24), 10, true);
    LST_Selettivo = new QListWidget(FRM1);
    LST_Selettivo->setObjectName(QStringLiteral("LST_Selettivo"));
    LayoutPagina::Colloca(LST_Selettivo, QRect(252, 280, 140, 122), 9);
    CHK_SpegniSpiaOneShot = PulsanteCodici(FRM1, "CHK_SpegniSpiaOneShot", QRect(8, 282, 112, 34));
    CHK_SpegniSpiaOneShot->BackColor(0xC0A0A0);
    CMD_StatusOBDInfo = PulsanteCodici(FRM1, "CMD_StatusOBDInfo", QRect(8, 322, 112, 76));
    // The lamp of the key-on switch-off: beside the option it reports on.
    SHP_StatusOBDKeyOn = new QFrame(FRM1);
    SHP_StatusOBDKeyOn->setObjectName(QStringLiteral("SHP_StatusOBDKeyOn"));
    LayoutPagina::Colloca(SHP_StatusOBDKeyOn, QRect(376, 240, 14, 14));

    // The signal is clicked, not toggled, because setChecked does not emit clicked. The refresh
    // can thus set the boxes from the blocks without its changes being taken for the user's.
    for (QCheckBox* c : {CHK_SpegniSpiaPermanente, CHK_AbilitaCancellazioneSelettiva, CHK_SpegniSpiaKeyOff,
                         CHK_SpegniSpiaKeyOn, chkbloccaOBD})
        connect(c, &QCheckBox::clicked, this, [this, c] { Impostazione_Click(c); });
    connect(CHK_AggiungiErrore, &QPushButton::clicked, this, &FrmObd::CHK_AggiungiErrore_Click);
    connect(CHK_TogliErrore, &QPushButton::clicked, this, &FrmObd::CHK_TogliErrore_Click);
    connect(CHK_SpegniSpiaOneShot, &PulsanteGrafico::Click, this, &FrmObd::CHK_SpegniSpiaOneShot_Click);
    connect(CMD_StatusOBDInfo, &PulsanteGrafico::Click, this, &FrmObd::CMD_StatusOBDInfo_Click);
}

// Every text is found by an offset from one of two bases: m for this group, u for the two texts of
// chkbloccaOBD. The labels go straight to the controls, while the message and indicator texts are
// stored for later use, so a change of language has to pass through here to reach them.
void FrmObd::CaricaLinguaCodici(int16_t m, int16_t u) {
    auto t = [m](int n) { return ModMain::VoceLingua(static_cast<int16_t>(m + n)); };
    auto testo = [m](int n) { return ModMain::TestoVoce(static_cast<int16_t>(m + n)); };
    CHK_SpegniSpiaPermanente->setText(t(20));
    LAB_CodiceErrore->setText(t(51));
    CHK_AbilitaCancellazioneSelettiva->setText(t(52));
    CHK_SpegniSpiaKeyOff->setText(t(53));
    CHK_SpegniSpiaKeyOn->setText(t(60));
    CHK_SpegniSpiaOneShot->Caption(t(66));
    chkbloccaOBD->setText(ModMain::VoceLingua(static_cast<int16_t>(u + 33)));
    testoBlocco_ = ModMain::TestoVoce(static_cast<int16_t>(u + 34));
    testoKeyOff_ = testo(67);
    // Entries 54 to 59 in the order GestisciCodici indexes them: 0 invalid code on adding, 1
    // already present, 2 list full, 3 nothing selected, 4 invalid code on removing, 5 not in the
    // list.
    for (int i = 0; i < 6; ++i) testiCodici_[i] = testo(54 + i);
    // The entries are not in ascending order because position i must hold the text for
    // Indicatore::Testo equal to i + 1. Testo 1 is entry 63 and Testo 5 is entry 64; sorting them
    // would pair colours with the wrong texts.
    const int indicatori[5] = {63, 62, 61, 65, 64};
    for (int i = 0; i < 5; ++i) testiIndicatore_[i] = testo(indicatori[i]);
}

void FrmObd::MessaggioObd(const std::string& testo, bool titoloPrimaLingua) {
    Piattaforma::MostraMessaggio(ModMain::TestoLingua(testo), ModMain::TitoloProdotto(titoloPrimaLingua));
}

// The button is disabled before it is marked, so further clicks do nothing while it stays
// disabled. The branch for this button in GestisciCodici enables it again after reporting the
// outcome. The other two push buttons follow the same pattern.
void FrmObd::CHK_AggiungiErrore_Click() {
    if (!CHK_AggiungiErrore->isEnabled()) return;
    CHK_AggiungiErrore->setEnabled(false);
    Segna(CHK_AggiungiErrore, true);
}

void FrmObd::CHK_TogliErrore_Click() {
    if (!CHK_TogliErrore->isEnabled()) return;
    CHK_TogliErrore->setEnabled(false);
    Segna(CHK_TogliErrore, true);
}

void FrmObd::CHK_SpegniSpiaOneShot_Click() {
    if (!CHK_SpegniSpiaOneShot->isEnabled()) return;
    CHK_SpegniSpiaOneShot->setEnabled(false);
    Segna(CHK_SpegniSpiaOneShot, true);
}

// The text is the one AggiornaStatoObdInfo stored last, with the full list of codes that the
// caption leaves out. When it is empty, a click shows nothing.
void FrmObd::CMD_StatusOBDInfo_Click() {
    if (!tagStatoInfo_.empty()) MessaggioObd(tagStatoInfo_);
}

// Goes through the controls in a fixed order and returns as soon as Invia reports true, so the
// remaining controls wait for a later call. The changes for a block are always filled in before
// the request that writes them is published. The result is true when a control was dealt with or
// the periodic read was published, and false when there was nothing to do.
bool FrmObd::GestisciCodici() {
    const bool nuova = ModMain::AbilitaNuovaObd.Confermata();
    if (Invia(chkbloccaOBD, [&] {
            const bool spuntata = chkbloccaOBD->isChecked();
            // Only ticking can be refused here, and only while LivelloAut is 0; clearing the box
            // passes this test. A refusal writes nothing and sets RicaricaPagina instead, since
            // the box still shows a tick that the block does not have.
            if ((ValoreCodiciObd(15, 5) & 0x80) && spuntata && ModMain::LivelloAut == 0) {
                MessaggioObd(testoBlocco_, true);
                RicaricaPagina = -1;
            } else if (!nuova) {
                Piattaforma::Suona(440, 500);
                RicaricaPagina = -1;
            } else {
                // An entry holds the value, its position in the block and the mask of the bits
                // concerned. Ticking gives {0x20, 0, 0x20} and clearing gives {0, 0, 0x20}, on the
                // same bit of value 0 that AggiornaVisualizzazioneNew reads back.
                ModBlck::ModificheBlocco19 = {{spuntata ? 0x20 : 0, 0, 0x20}};
                PubblicaRichiesta(REQ_WRITE_BLK19, true);
            }
        }))
        return true;
    for (auto [c, maschera] : {std::pair{CHK_SpegniSpiaPermanente, 0x08}, std::pair{CHK_AbilitaCancellazioneSelettiva, 0x01}}) {
        // The init-captures give the lambda its own copies of the two structured bindings, as not
        // every compiler accepts capturing a binding directly.
        if (Invia(c, [&, c = c, maschera = maschera] {
                const bool spuntata = c->isChecked();
                // Without the extended capability the permanent option is value 25 of block 12 as
                // a whole, hence mask 0, and selective erase has nothing to write, so it only
                // sounds. The return leaves the lambda, not GestisciCodici.
                if (!nuova) {
                    if (maschera == 0x08) {
                        ModBlck::ModificheBlocco12 = {{spuntata ? 1 : 0, 25, 0}};
                        PubblicaRichiesta(REQ_WRITE_BLK12, true);
                    } else {
                        Piattaforma::Suona(440, 500);
                    }
                    return;
                }
                // Value 84 comes before value 25 here, the reverse of CalcolaOpzioniSpia. Both are
                // plain integers, so the compiler would not notice a swap.
                const auto s = CE::ScriviOpzioneSpia(maschera, spuntata, ValoreCodiciObd(12, 84), ValoreCodiciObd(12, 25));
                // With request 65 the block 12 list comes back empty and ModificheBlocco12 is left
                // as it was; only request 67 needs it.
                if (!s.Blocco12.empty()) ModBlck::ModificheBlocco12 = s.Blocco12;
                ModBlck::ModificheBlocco19 = s.Blocco19;
                PubblicaRichiesta(s.Richiesta, true);
            }))
            return true;
    }
    if (Invia(CHK_SpegniSpiaKeyOff, [&] {
            const bool spuntata = CHK_SpegniSpiaKeyOff->isChecked();
            // Bit 0x01 of value 33 in block 3 rules out ticking this option, whatever the access
            // level. Clearing it is still allowed.
            if ((ValoreCodiciObd(3, 33) & 0x01) && spuntata) {
                MessaggioObd(testoKeyOff_);
                RicaricaPagina = -1;
            } else {
                ModBlck::ModificheBlocco19 = {{spuntata ? 1 : 0, 0, 0x02}};
                PubblicaRichiesta(REQ_WRITE_BLK19, true);
            }
        }))
        return true;
    if (Invia(CHK_SpegniSpiaKeyOn, [&] {
            ModBlck::ModificheBlocco19 = {{CHK_SpegniSpiaKeyOn->isChecked() ? 1 : 0, 0, 0x10}};
            PubblicaRichiesta(REQ_WRITE_BLK19, true);
        }))
        return true;
    // One copy serves both adding and removing, so the duplicate check and the choice of slot see
    // the same state of the list.
    const std::vector<int32_t> b19 = ValoriBloccoObd(19);
    // Turns an outcome into a write or a message; only Scritto publishes anything. The base
    // matters for NonValido alone, whose text differs between adding (0) and removing (4).
    auto esito = [this](const CE::Modifica& m, int base) {
        switch (m.esito) {
        case CE::Esito::Scritto:
            ModBlck::ModificheBlocco19 = m.Blocco19;
            PubblicaRichiesta(REQ_WRITE_BLK19, true);
            break;
        case CE::Esito::NonValido: MessaggioObd(testiCodici_[base]); break;
        case CE::Esito::GiaPresente: MessaggioObd(testiCodici_[1]); break;
        case CE::Esito::ListaPiena: MessaggioObd(testiCodici_[2]); break;
        case CE::Esito::NessunaSelezione: MessaggioObd(testiCodici_[3]); break;
        case CE::Esito::NonPresente: MessaggioObd(testiCodici_[5]); break;
        }
    };
    if (Invia(CHK_AggiungiErrore, [&] {
            esito(CE::AggiungiCodice(TXT_Errore->text().toStdString(), b19), 0);
            // Runs after every outcome, so a rejected code can be corrected and sent again at
            // once.
            CHK_AggiungiErrore->setEnabled(nuova);
        }))
        return true;
    if (Invia(CHK_TogliErrore, [&] {
            const QListWidgetItem* voce = LST_Selettivo->currentItem();
            // A list widget can have a current item that is not selected, so both are checked.
            // Otherwise a code that is not highlighted could be removed.
            const bool selezionato = voce && voce->isSelected();
            esito(CE::TogliCodice(selezionato ? voce->text().toStdString() : std::string(), selezionato, b19), 4);
            CHK_TogliErrore->setEnabled(nuova);
        }))
        return true;
    if (Invia(CHK_SpegniSpiaOneShot, [&] {
            ModBlck::ModificheBlocco2 = {{0x40, 2, 0x40}};
            PubblicaRichiesta(REQ_WRITE_BLK2, true);
            CHK_SpegniSpiaOneShot->setEnabled(true);
        }))
        return true;
    // The periodic read of block 20, every 2.1 s.
    const double adesso = ModGlobFunct::LeggiMicrosecondi();
    // Reached only when no control was dealt with in this call, so the user's actions come before
    // the periodic read. The next time is counted from now and not from the missed deadline, so a
    // long delay leads to one read and not to a burst.
    if (adesso > ProssimaLetturaInfo && nuova) {
        PubblicaRichiesta(REQ_READ_OBD_INFO_ERROR, false);
        ProssimaLetturaInfo = adesso + 2'100'000;
        return true;
    }
    return false;
}

// The order matters: boxes are first enabled by capability, then ticked from the blocks, and last
// disabled by the exclusions, which would be undone if they came earlier. CaricamentoPagina stays
// at -1 throughout, so an early return added in between would leave it set.
void FrmObd::AggiornaVisualizzazioneNew() {
    CaricamentoPagina = -1;
    const bool nuova = ModMain::AbilitaNuovaObd.Confermata();
    for (QWidget* w : std::initializer_list<QWidget*>{CHK_AggiungiErrore, TXT_Errore, LST_Selettivo, CHK_TogliErrore,
                                                      CHK_SpegniSpiaKeyOff, CHK_SpegniSpiaKeyOn, chkbloccaOBD})
        w->setEnabled(nuova);
    // An option the user changed that still waits for the request slot keeps
    // the user's choice, and the list keeps its selection while it holds the
    // same codes: the write that follows reads them.
    const int32_t o19 = ValoreCodiciObd(19, 0);
    for (auto [c, bit] : {std::pair{CHK_SpegniSpiaKeyOff, 0x02}, std::pair{CHK_SpegniSpiaKeyOn, 0x10},
                          std::pair{chkbloccaOBD, 0x20}})
        if (!Pendente(c)) c->setChecked(o19 & bit);
    QStringList codici;
    for (const auto& c : CE::ListaSelettiva(ValoriBloccoObd(19))) codici.append(QString::fromStdString(c));
    QStringList mostrati;
    for (int i = 0; i < LST_Selettivo->count(); ++i) mostrati.append(LST_Selettivo->item(i)->text());
    // The texts are compared in order, so the list is rebuilt only when the codes or their
    // sequence changed. Clearing it each time would lose the selection that CHK_TogliErrore
    // depends on.
    if (mostrati != codici) {
        LST_Selettivo->clear();
        LST_Selettivo->addItems(codici);
    }
    // Has to come before the ticks are read below, because it sets the selective-erase box that
    // both the one-shot button and the exclusions look at.
    AggiornaOpzioniSpia();
    const bool livello = ModMain::LivelloSup != 0 || ModMain::LivelloAut != 0;
    const bool sel = CHK_AbilitaCancellazioneSelettiva->isChecked(), off = CHK_SpegniSpiaKeyOff->isChecked(),
               on = CHK_SpegniSpiaKeyOn->isChecked();
    // Bit 0x04 is required in every case. A ticked option then blocks the button unless LivelloSup
    // is set; LivelloAut alone lifts the exclusions below but not this block.
    CHK_SpegniSpiaOneShot->setEnabled((ValoreCodiciObd(2, 2) & 0x04) && (!(sel || on || off) || ModMain::LivelloSup != 0));
    const auto e = CE::CalcolaEsclusioni(sel, off, on, livello);
    if (e.KeyOff) CHK_SpegniSpiaKeyOff->setEnabled(false);
    if (e.KeyOn) CHK_SpegniSpiaKeyOn->setEnabled(false);
    if (e.Selettiva) CHK_AbilitaCancellazioneSelettiva->setEnabled(false);
    CaricamentoPagina = 0;
}

// Whether the two boxes are enabled follows the blocks on every refresh. The tick is left alone
// while the user's own choice is pending, because GestisciCodici reads it from the box when it
// writes.
void FrmObd::AggiornaOpzioniSpia() {
    const auto o = CE::CalcolaOpzioniSpia(ModMain::AbilitaNuovaObd.Confermata(), ValoreCodiciObd(12, 25),
                                          ValoreCodiciObd(12, 84), ValoreCodiciObd(19, 0));
    CHK_AbilitaCancellazioneSelettiva->setEnabled(o.SelettivaAbilitata);
    if (!Pendente(CHK_AbilitaCancellazioneSelettiva)) CHK_AbilitaCancellazioneSelettiva->setChecked(o.SelettivaSpuntata);
    CHK_SpegniSpiaPermanente->setEnabled(o.PermanenteAbilitata);
    if (!Pendente(CHK_SpegniSpiaPermanente)) CHK_SpegniSpiaPermanente->setChecked(o.PermanenteSpuntata);
}

void FrmObd::AggiornaStatoObdInfo() {
    const bool nuova = ModMain::AbilitaNuovaObd.Confermata();
    const auto i = CE::CalcolaIndicatore(nuova, ValoreCodiciObd(2, 1), ValoreCodiciObd(2, 2), ValoreCodiciObd(12, 0),
                                         ValoreCodiciObd(19, 0), ValoriBloccoObd(20));
    const std::string testo = CE::TestoIndicatore(i, testiIndicatore_);
    // The last colour and caption are remembered so that the button is touched only when one of
    // them changes.
    if (coloreStatoInfo_ != i.Colore) {
        coloreStatoInfo_ = i.Colore;
        CMD_StatusOBDInfo->BackColor(i.Colore);
    }
    // Stored on every call, outside the caption test, because the codes can change while the
    // heading stays the same.
    tagStatoInfo_ = testo;
    // The caption shows the first line (the whole text is shown on a click);
    // with no text, the MIL control is not active, and the caption says so.
    const std::string didascalia = testo.empty() ? testiIndicatore_[0] : testo.substr(0, testo.find(':'));
    if (didascaliaStatoInfo_ != didascalia) {
        didascaliaStatoInfo_ = didascalia;
        CMD_StatusOBDInfo->Caption(ModMain::TestoLingua(didascalia));
    }
    const bool grigio = i.Colore == CE::Grigio;
    // Grey disables the button only when both access levels are 0, and only another colour enables
    // it again. A level gained while the button is already disabled does not bring it back by
    // itself.
    if (CMD_StatusOBDInfo->isEnabled() && grigio && ModMain::LivelloSup == 0 && ModMain::LivelloAut == 0)
        CMD_StatusOBDInfo->setEnabled(false);
    else if (!CMD_StatusOBDInfo->isEnabled() && !grigio)
        CMD_StatusOBDInfo->setEnabled(true);
    const int32_t lampada = CE::ColoreKeyOn(nuova, ValoreCodiciObd(2, 2), ValoreCodiciObd(12, 0), ValoreCodiciObd(19, 0),
                                            ValoreCodiciObd(20, 0));
    const QString css = QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(ColoreCss(lampada));
    // Setting a style sheet makes Qt style the widget again, so it is skipped when the text is
    // unchanged.
    if (SHP_StatusOBDKeyOn->styleSheet() != css) SHP_StatusOBDKeyOn->setStyleSheet(css);
}
