/*
 * Decides which controls of a form are shown at each display level and gives them the language's
 * font and texts. CaricaListeLivelli reads the tags and stores the keys of level-tagged controls
 * in four lists; AggiornaLivelliForma later matches those keys against the form's controls and
 * sets visibility from the shared level flags. The lists hold names rather than pointers, so an
 * objectName must not change after loading. Texts are decoded with the current language's charset,
 * while CercaSezione searches language 0. The last functions keep a window above the others.
 */
#include "core/ModMainSchermo.h"

#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include "core/Conversioni.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "platform/Caratteri.h"
#include "platform/Charset.h"
#include "platform/DatiOggetto.h"
#include "platform/TrovaFigli.h"

namespace ModMain {

namespace {

constexpr const char* ProprietaTag = "Tag";
constexpr const char* ProprietaIndice = "Indice";
constexpr const char* ProprietaCharset = "Charset";

std::string Normalizza(std::string_view s) { return Conv::UCase(Conv::Trim(s)); }

// The kinds whose tag the pages reuse for their own purposes once the lists are built.
bool TagAzzerabile(const QWidget* c) {
    if (qobject_cast<const QPushButton*>(c) || qobject_cast<const QComboBox*>(c) ||
        qobject_cast<const QCheckBox*>(c) || qobject_cast<const QRadioButton*>(c))
        return true;
    // A vertical bar keeps its tag; for a widget of another kind the cast gives null and the
    // answer is false.
    const auto* barra = qobject_cast<const QScrollBar*>(c);
    return barra && barra->orientation() == Qt::Horizontal;
}

} // namespace

void ImpostaTag(QWidget* controllo, const QString& tag) {
    if (controllo) controllo->setProperty(ProprietaTag, tag);
}

QString LeggiTag(const QWidget* controllo) {
    if (!controllo) return {};
    return controllo->property(ProprietaTag).toString();
}

void ImpostaMembro(QWidget* controllo, const QString& nome, int indice) {
    if (!controllo) return;
    controllo->setObjectName(nome + QString::number(indice));
    controllo->setProperty(ProprietaIndice, indice);
}

int IndiceControllo(const QWidget* controllo) {
    if (!controllo) return -1;
    const QVariant v = controllo->property(ProprietaIndice);
    // An unset property gives an invalid QVariant, whose toInt would be 0 and pass for a real
    // index.
    return v.isValid() ? v.toInt() : -1;
}

QString NomeControllo(const QWidget* controllo) {
    if (!controllo) return {};
    const QString nome = controllo->objectName();
    const int indice = IndiceControllo(controllo);
    if (indice < 0) return nome;
    const QString suffisso = QString::number(indice);
    // Only the digits of the control's own index are cut: "BUT_Lang3" with index 3 gives
    // "BUT_Lang", while a name that does not end in its index is returned whole.
    return nome.endsWith(suffisso) ? nome.left(nome.size() - suffisso.size()) : nome;
}

std::string ChiaveControllo(const QWidget* controllo) {
    if (!controllo) return {};
    return controllo->objectName().toStdString();
}

std::vector<QWidget*> ControlliForma(const QWidget* forma) {
    std::vector<QWidget*> controlli;
    if (!forma) return controlli;
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(forma)) {
        const QString nome = w->objectName();
        if (nome.isEmpty() || nome.startsWith(QLatin1String("qt_"))) continue;
        controlli.push_back(w);
    }
    return controlli;
}

void CaricaListeLivelli(QWidget* forma, ListeLivelli& liste) {
    const auto& coppie = ModBlck::PersonalizzazioneVisualizzazione;
    // The first pair alone decides whether retagging happens: a blank name there skips the whole
    // table.
    const bool retag = !coppie.empty() && !Conv::Trim(coppie.front().NomeControllo).empty();
    for (QWidget* c : ControlliForma(forma)) {
        if (retag) {
            const std::string nome = Normalizza(NomeControllo(c).toStdString());
            // The name is compared without its index, so one pair retags all members of a control
            // array. There is no break: when a name occurs in several pairs, the last one's tag
            // stays.
            for (const auto& coppia : coppie)
                if (nome == Normalizza(coppia.NomeControllo))
                    ImpostaTag(c, QString::fromStdString(Normalizza(coppia.Tag)));
        }
        const std::string tag = Normalizza(LeggiTag(c).toStdString());
        const std::string chiave = ChiaveControllo(c);
        if (tag == "EXP") liste.Exp.push_back(chiave);
        else if (tag == "SUP") liste.Sup.push_back(chiave);
        else if (tag == "AUT") liste.Aut.push_back(chiave);
        else if (tag == "INV") liste.Inv.push_back(chiave);
        // Must come after the tag was read into the lists. A second run would find "0" on these
        // controls, and would append the keys of the others again, since the lists are not
        // cleared.
        if (TagAzzerabile(c)) ImpostaTag(c, QStringLiteral("0"));
    }
}

bool CercaControlloInElenco(const std::string& chiave, const std::vector<std::string>& lista) {
    const std::string k = Normalizza(chiave);
    for (const auto& voce : lista)
        if (Normalizza(voce) == k) return true;
    return false;
}

void ApplicaVisibilitaControlli(QWidget* forma, const std::vector<std::string>& lista, bool visibile) {
    // Nothing can match an empty list, so the walk over the form is spared.
    if (lista.empty()) return;
    for (QWidget* c : ControlliForma(forma))
        if (CercaControlloInElenco(ChiaveControllo(c), lista)) c->setVisible(visibile);
}

void AggiornaLivelliForma(QWidget* forma, const ListeLivelli& liste) {
    // The order matters for a key held in more than one list: the last call wins, and Inv comes
    // last so that its controls end hidden.
    ApplicaVisibilitaControlli(forma, liste.Exp, LivelloExp != 0);
    ApplicaVisibilitaControlli(forma, liste.Sup, LivelloSup != 0);
    ApplicaVisibilitaControlli(forma, liste.Aut, LivelloAut != 0);
    ApplicaVisibilitaControlli(forma, liste.Inv, false);
}

void ImpostaFontLingua(QWidget* forma, int16_t charset) {
    if (!forma) return;
    auto imposta = [charset](QWidget* w) {
        const QFont attuale = w->font();
        // pointSizeF is -1 for a font sized in pixels. The 8.25 then only serves to create the
        // font, and the pixel size set below replaces it.
        const double punti = attuale.pointSizeF() > 0 ? attuale.pointSizeF() : 8.25;
        QFont f = Piattaforma::CreaFont(QStringLiteral("Tahoma"), punti, attuale.bold(), attuale.italic(),
                                        attuale.underline());
        if (attuale.pointSizeF() <= 0 && attuale.pixelSize() > 0) f.setPixelSize(attuale.pixelSize());
        w->setFont(f);
        if (FontLinguaProprio) FontLinguaProprio(w);
        Piattaforma::ImpostaDato(w, ProprietaCharset, static_cast<int>(charset));
    };
    // ControlliForma returns descendants only, so the form is set separately.
    imposta(forma);
    for (QWidget* c : ControlliForma(forma)) imposta(c);
}

QString TestoLingua(const std::string& testo) { return Piattaforma::TestoDaCharset(testo, CharsetCorrente()); }

QStringList TestiLingua(const std::vector<std::string>& testi) {
    const int16_t charset = CharsetCorrente();
    QStringList l;
    l.reserve(static_cast<qsizetype>(testi.size()));
    for (const auto& t : testi) l.append(Piattaforma::TestoDaCharset(t, charset));
    return l;
}

QString VoceLingua(int16_t n) { return TestoLingua(TestoVoce(n)); }

int16_t CercaSezione(const std::string& marcatore) {
    if (!Dizionario) return 0;
    const int16_t ultima = Dizionario->UboundVoci();
    // The comparison is exact, letter case and blanks included, and the first match wins. If the
    // last entry were 1200, a missing marker would give 1201.
    for (int16_t k = 0; k <= ultima; ++k)
        if (Dizionario->VoceDizionario(0, k) == marcatore) return k;
    return static_cast<int16_t>(ultima + 1);
}

int32_t ImpostaFinestraInPrimoPiano(QWidget* finestra, bool primoPiano) {
    if (!finestra) return 0;
    // Read before the flag changes, because setWindowFlag hides the window and isVisible would
    // then be false.
    const bool visibile = finestra->isVisible();
    finestra->setWindowFlag(Qt::WindowStaysOnTopHint, primoPiano);
    // Changing a window flag hides the window; show it again as it was.
    if (visibile) finestra->show();
    // A window that was hidden stays hidden and is not raised, though the result is still 1 when
    // primoPiano is true.
    if (primoPiano && visibile) finestra->raise();
    return primoPiano ? 1 : 0;
}

void PrimoPianoSeSistema(QWidget* finestra, bool primoPiano) {
    if (ModGlobFunct::SistemaOperativoVecchio()) return;
    ImpostaFinestraInPrimoPiano(finestra, primoPiano);
}

} // namespace ModMain
