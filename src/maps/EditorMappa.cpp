/*
 * Carries a choice made in a map editor control through to an ECU write, and otherwise brings the
 * control back to what memory holds. Arma stores the chosen value on the control; the Gestisci
 * functions post it once no request is pending. An armed control has both the tag "1" and a
 * pending mark, and Armato checks that the two still agree. While a Gestisci function sets a
 * control itself, muto is -1, so a handler that reads it can tell this from a user's choice.
 */
#include "maps/EditorMappa.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "engine/MDIFrmLetture.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMappeDati.h"
#include "maps/ColoriMappa.h"
#include "maps/MappeOperazioni.h"
#include "maps/MarcaControllo.h"
#include "maps/OpzioniMappa.h"
#include "platform/Dialoghi.h"

namespace EditorMappa {

// What a cell of a map that was not read shows.
constexpr const char* TestoNonLetta = "--";

// Any entry other than 0 is shown to the user as the reason before the edit is refused.
bool MappaModificabile(int k) {
    const int16_t voce = MDIFrm::VoceParteNonLetta(k);
    if (voce == 0) return true;
    ModMain::MostraVoce(voce);
    return false;
}

// Fills the data cells only; the captions in row 0 and column 0 belong to AssiNonLetti, because
// the axes can be unread independently of a map.
void CelleNonLette(TestiGriglia& griglia) {
    for (int32_t r = 1; r < griglia.Righe; ++r)
        for (int32_t c = 1; c < griglia.Colonne; ++c) griglia(r, c) = TestoNonLetta;
}

void AssiNonLetti(TestiGriglia& griglia) {
    if (!ModMain::NonLette.Vettori) return;
    for (int32_t c = 1; c < griglia.Colonne; ++c) griglia(0, c) = TestoNonLetta;
    for (int32_t r = 1; r < griglia.Righe; ++r) griglia(r, 0) = TestoNonLetta;
}

QString TestoPunto(int k, const PaginaMappa& pagina, int32_t r, int32_t c) {
    if (MDIFrm::MappaNonLetta(k)) return QString::fromLatin1(TestoNonLetta);
    return QString::number(pagina[static_cast<size_t>(r)][static_cast<size_t>(c)]);
}


LimitiValore LimitiMappa() { return {100, -100, 50, -50, 255, 0}; }

bool TagUno(const QWidget* w) { return w && ModMain::LeggiTag(w) == QStringLiteral("1"); }
// Clearing the tag also removes the pending mark, but setting it creates none: a control tagged
// here without a mark is disarmed at the next Armato. Use Arma to stage a value.
void ImpostaTag(QWidget* w, bool uno) {
    if (!w) return;
    ModMain::ImpostaTag(w, uno ? QStringLiteral("1") : QStringLiteral("0"));
    if (MarcaControllo* m = MarcaControllo::Di(w); m && !uno) m->modifica.Togli();
}

void Arma(QWidget* w, int32_t valore) {
    if (!w) return;
    ModMain::ImpostaTag(w, QStringLiteral("1"));
    auto& modifica = MarcaControllo::DiOCrea(w).modifica;
    modifica.Segna();
    modifica.Imposta(valore);
}

// Not a pure query: a tag left without its pending mark is cleared on the way.
bool Armato(QWidget* w) {
    if (!TagUno(w)) return false;
    const MarcaControllo* m = MarcaControllo::Di(w);
    if (m && m->modifica.InSospeso()) return true;
    // Dropped by a connect to other data (which told it): disarmed.
    ImpostaTag(w, false);
    return false;
}

// True means that the control was armed, not that a request was made: the callback may find no
// valid choice.
bool PostaArmato(QWidget* w, const std::function<void(int32_t valore)>& posta) {
    if (!Armato(w)) return false;
    // Calls the ModMain function directly, because the local ImpostaTag would also remove the mark
    // that the next line still has to post.
    ModMain::ImpostaTag(w, QStringLiteral("0"));
    MarcaControllo::Di(w)->modifica.Posta(posta);
    return true;
}

bool ScartaSegni(std::initializer_list<QWidget*> controlli) {
    bool segnato = false;
    for (QWidget* w : controlli) {
        // The tag is read before it is cleared, and the loop runs to the end, so every control is
        // disarmed even after a marked one is found.
        segnato |= TagUno(w);
        ImpostaTag(w, false);
    }
    return segnato;
}

void RiempiCmbSwtch(const std::vector<std::string>& righe, const std::vector<QComboBox*>& percentuali,
                    QComboBox* moltiplicatore, std::vector<int32_t>& valoriMoltiplicatore) {
    const int32_t charset = ModMain::CharsetCorrente();
    for (size_t i = 0; i < righe.size(); ++i) {
        // This header needs one line after it, the list of entries; the multiplier header needs
        // two, the values and then the captions. A header with too few lines after it is ignored.
        if (righe[i] == "[SECONDAINJ]" && i + 1 < righe.size()) {
            for (QComboBox* c : percentuali) {
                // Signals are blocked so that filling the list does not look like a choice by the
                // user.
                const QSignalBlocker muto(c);
                ModGlobFunct::RiempiComboDaLista(righe[i + 1], c, 0, charset);
                c->setCurrentIndex(-1);
            }
        } else if (righe[i] == "[MOLTIPLICATORE]" && i + 2 < righe.size()) {
            ModGlobFunct::DividiLista(righe[i + 1], valoriMoltiplicatore);
            const QSignalBlocker muto(moltiplicatore);
            ModGlobFunct::RiempiComboDaLista(righe[i + 2], moltiplicatore, 0, charset);
            moltiplicatore->setCurrentIndex(-1);
        }
    }
}

void RiempiSelettori(QComboBox* tutte, QComboBox* dueMappe, int16_t k) {
    for (QComboBox* c : {tutte, dueMappe}) {
        if (!c) continue;
        const QSignalBlocker muto(c);
        // The index is saved before clear() loses it. An old index of 2 does not fit the list of
        // two entries and becomes -1.
        const int indice = c->currentIndex();
        c->clear();
        const int voci = c == tutte ? 3 : 2;
        for (int i = 0; i < voci; ++i) c->addItem(ModMain::VoceLingua(static_cast<int16_t>(k + 14 + i)));
        c->setCurrentIndex(indice < voci ? indice : -1);
    }
}

// Acts only when the ECU value has changed since the last call, so an unchanged value does not
// overwrite what the user has just picked.
void AllineaCombo(QComboBox* combo, int32_t& ultimo, int32_t valore, int32_t indice, int16_t& muto) {
    if (valore == ultimo) return;
    ultimo = valore;
    muto = -1;
    combo->setCurrentIndex(indice);
    muto = 0;
}

std::vector<std::string> VociCombo(const QComboBox* combo) {
    std::vector<std::string> v;
    for (int i = 0; i < combo->count(); ++i) v.push_back(combo->itemText(i).toStdString());
    return v;
}

// The pending request is tested before PostaArmato, so a choice made while the slot is busy stays
// armed for a later call. Once a choice is posted the function returns at once, leaving the list
// on the user's entry. prepara must run before RichiediOperazione so that the staged change is in
// place when the request is made.
void GestisciComboOpzione(QComboBox* combo, int32_t& ultimo, int32_t valoreEcu, int32_t indiceEcu,
                          const std::function<std::optional<int32_t>(int indice)>& scelto,
                          const std::function<void(int32_t)>& prepara, int32_t richiesta, int16_t& muto) {
    // A combo with no valid choice stages nothing: the mark just goes.
    if (ModMain::RichiestaPendente == 0 && PostaArmato(combo, [&](int32_t indice) {
            if (const auto v = scelto(indice)) {
                prepara(*v);
                ModMain::RichiediOperazione(richiesta, true);
            }
        }))
        return;
    // This catches a changed ECU value even while a request is pending; the check after it catches
    // a list that differs although the value stayed the same.
    AllineaCombo(combo, ultimo, valoreEcu, indiceEcu, muto);
    // Nothing of the list's own waits any more (its write done, refused or
    // failed, or its mark dropped by a connect): it shows what the ECU holds.
    if (ModMain::RichiestaPendente == 0 && combo->currentIndex() != indiceEcu) {
        muto = -1;
        combo->setCurrentIndex(indiceEcu);
        muto = 0;
    }
}

// A block or value that does not exist reads as 0, so callers cannot tell it from a stored 0.
int32_t ValoreBlocco(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size() || k >= TabellaBlocchi[blocco].Valori.size()) return 0;
    return TabellaBlocchi[blocco].Valori[k];
}

void GestisciVista(QWidget* interruttore, int32_t mappa, bool scelta, const std::function<void(bool)>& imposta,
                   int16_t& muto) {
    const uint8_t bit = MappeOperazioni::BitVista(mappa);
    // An unarmed switch follows the view bit in memory; an armed one waits for the slot to empty.
    // In the callback, scelta is the value stored by Arma and hides the parameter of the same
    // name.
    if (!Armato(interruttore)) {
        // While a request waits or runs (the switch's own write among them)
        // memory holds the view from before it: the switch keeps what it
        // shows until the slot empties and memory holds what the ECU does.
        if (ModMain::RichiestaPendente != 0) return;
        const bool ridotta = (ModMain::ByteVisteMappe() & bit) != 0;
        if (scelta != ridotta) {
            muto = -1;
            imposta(ridotta);
            muto = 0;
        }
    } else if (ModMain::RichiestaPendente == 0) {
        // The whole array is copied before byte 15 is replaced, so the other bytes and the view
        // bits of the other maps start from the current state. The request is made last, after the
        // copy is complete.
        PostaArmato(interruttore, [&](int32_t scelta) {
            ModMain::MatSoglieModificata = ModMain::MatSoglie;
            ModMain::MatSoglieModificata[15] = OpzioniMappa::Byte15ConVista(ModMain::MatSoglie[15], mappa, scelta != 0);
            const int32_t richiesta =
                mappa == 1 ? REQ_SELECT_MAP1_EDITOR : mappa == 2 ? REQ_SELECT_MAP2_EDITOR : REQ_SELECT_MAP0_EDITOR;
            ModMain::RichiediOperazione(richiesta, true);
        });
    }
}

// The value at position 88 of block 15 is both the one shown and the one written. Assigning the
// list replaces any change staged earlier for that block.
void GestisciMoltiplicatore(QComboBox* combo, int32_t& ultimo, const std::vector<int32_t>& valori, int16_t& muto) {
    const int32_t molt = ValoreBlocco(15, 88);
    GestisciComboOpzione(
        combo, ultimo, molt, OpzioniMappa::IndiceMoltiplicatore(valori, combo->count(), molt),
        [&valori](int indice) { return OpzioniMappa::MoltiplicatoreScelto(valori, indice); },
        [](int32_t v) { ModBlck::ModificheBlocco15 = {ModificaPendente{v, 88, 0}}; }, REQ_WRITE_BLK15, muto);
}

void GestisciPercentuale(QComboBox* combo, int32_t& ultimo, size_t k, int16_t& muto) {
    const int32_t v = ValoreBlocco(16, k);
    // The index is looked up among the texts now in the list, so the list must be filled before it
    // can match.
    GestisciComboOpzione(
        combo, ultimo, v, OpzioniMappa::IndicePercentuale(VociCombo(combo), v),
        [combo](int indice) {
            // The armed index may no longer fit if the list was refilled; an empty result then
            // stages nothing.
            if (indice < 0 || indice >= combo->count()) return std::optional<int32_t>();
            return OpzioniMappa::PercentualeScelta(combo->itemText(indice).toStdString());
        },
        [k](int32_t valore) { ModBlck::ModificheBlocco16 = {ModificaPendente{valore, static_cast<int32_t>(k), 0}}; },
        REQ_WRITE_BLK16, muto);
}

void ImpostaVisibile(QWidget* w, bool visibile) {
    // isVisibleTo the parent tests the widget's own state. isVisible would be false whenever the
    // page around it is hidden and would cause needless calls.
    if (w && w->isVisibleTo(w->parentWidget()) != visibile) w->setVisible(visibile);
}

void ImpostaPosizione(QWidget* w, int x, int y) {
    if (w->pos() != QPoint(x, y)) w->move(x, y);
}

// The texts and the selection are both read from the grid at this moment, so the clipboard gets
// the cells as displayed.
void CopiaSelezione(const GrigliaDati* griglia) {
    Piattaforma::ImpostaAppunti(QString::fromStdString(
        MappeOperazioni::TestoCopia(ColoriMappa::LeggiTesti(griglia), ColoriMappa::LeggiSelezione(griglia))));
}

} // namespace EditorMappa
