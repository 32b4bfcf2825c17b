#include "platform/Dialoghi.h"
#include "platform/PilaSeparata.h"
#include "platform/Domande.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

namespace Piattaforma {
namespace {

struct StatoCopione {
    bool attivo = false;
    std::deque<std::variant<RispostaMessaggio, Copione::Gesto>> risposte;
    std::deque<std::optional<QString>> testi;
    std::deque<std::optional<QString>> file;
    std::vector<Copione::Evento> eventi;
    QString appunti;
    std::function<void()> aperta;
};

StatoCopione& Copia() {
    static StatoCopione s;
    return s;
}

// A scripted box or dialog stands open: the test's steps run where the real
// one would run its own loop.
void ApertaNelCopione() {
    const std::function<void()> aperta = Copia().aperta;
    if (!aperta) return;
    const EventiSulPosto sulPosto;
    aperta();
}

QPointer<QWidget>& Padre() {
    static QPointer<QWidget> p;
    return p;
}

std::function<QString(TestoDialogo)>& Testi() {
    static std::function<QString(TestoDialogo)> t;
    return t;
}

// A text in the program's language; empty for the toolkit's own.
QString Testo(TestoDialogo t) {
    const auto& testo = Testi();
    return testo ? testo(t) : QString();
}

QString& TitoloPredefinito() {
    static QString t;
    return t;
}

// The title a box shows: the caller's, else the program's.
QString TitoloDi(const QString& titolo) { return titolo.isEmpty() ? TitoloPredefinito() : titolo; }

struct StatoAttese {
    std::vector<AttesaUtente*> aperte;
    bool chiuse = false;
    std::vector<std::function<void()>> dopo;
};

StatoAttese& Attese() {
    static StatoAttese s;
    return s;
}

// A wait whose closing is the scripted test's business (its hook runs the loop).
void NessunaChiusura() {}

// The toolkit's own translations for the language `TestoDialogo::CodiceLingua`
// names, loaded when the code changes; none (the toolkit's English) for no
// code, a code that is no plain language name, or a catalogue not installed.
// The code is asked for on the program's thread only: the toolkit also
// translates on its own threads (the file dialogs' file types), which take the
// catalogue last chosen. A catalogue once loaded stays until the program ends:
// a translator destroyed while the toolkit translates would wait on it forever.
const QTranslator* CatalogoToolkit() {
    static std::mutex guardia;
    static std::map<QString, std::unique_ptr<QTranslator>> caricati;
    static const QTranslator* catalogo = nullptr;
    static std::optional<QString> codiceScelto;
    const auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        const std::lock_guard blocco(guardia);
        return catalogo;
    }
    const QString codice = Testo(TestoDialogo::CodiceLingua);
    const std::lock_guard blocco(guardia);
    if (codice == codiceScelto) return catalogo;
    codiceScelto = codice;
    static const QRegularExpression lingua(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2,4})?$"));
    if (!lingua.match(codice).hasMatch()) return catalogo = nullptr;
    auto& t = caricati[codice];
    if (!t) {
        t = std::make_unique<QTranslator>();
        // A catalogue that is not there leaves the translator empty.
        static_cast<void>(t->load(QStringLiteral("qtbase_") + codice, QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }
    return catalogo = t->isEmpty() ? nullptr : t.get();
}

// The toolkit's own texts of the file dialogs that no call of theirs sets:
// the accept button's caption while a folder is chosen, the side list's place
// that holds every folder, the name of a folder they make, and their boxes
// about a folder or before a delete, with those boxes' buttons. The name a box
// speaks of ("%1") leads, on a line of its own. Any other text of the
// toolkit's (the context menu, the tooltips, the column headers) comes from
// its own translations for the program's language.
class TraduttoreDialoghi : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contesto, const char* testo, const char* disambiguazione, int n) const override {
        const auto catalogo = [&]() -> QString {
            const auto c = CatalogoToolkit();
            if (!c) return {};
            const QString t = c->translate(contesto, testo, disambiguazione, n);
            // The catalogue keeps the file types ("Folder", "%1 File") under the
            // file dialog, where the toolkit held them before it gave them a
            // context of their own.
            if (!t.isEmpty() || qstrcmp(contesto, "QAbstractFileIconProvider") != 0) return t;
            return c->translate("QFileDialog", testo, disambiguazione, n);
        };
        if (QThread::currentThread() != thread()) return catalogo();
        struct Voce {
            const char* contesto;
            const char* testo;
            TestoDialogo voce;
            const char* nome; // what goes before the text: the name the box speaks of
        };
        static const Voce voci[] = {
            {"QFileDialog", "&Open", TestoDialogo::Apri, ""},
            {"QFileSystemModel", "Computer", TestoDialogo::Computer, ""},
            {"QFileDialog", "New Folder", TestoDialogo::NuovaCartella, ""},
            {"QFileDialog", "Delete", TestoDialogo::Elimina, ""},
            {"QFileDialog", "Are you sure you want to delete '%1'?", TestoDialogo::DomandaEliminazione, "'%1'\n"},
            {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
             TestoDialogo::DomandaEliminazioneProtetto, "'%1'\n"},
            {"QFileDialog", "Could not delete directory.", TestoDialogo::CartellaNonEliminata, ""},
            {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
             TestoDialogo::CartellaNonTrovata, "%1\n"},
            // The buttons of the boxes the file dialogs raise themselves.
            {"QPlatformTheme", "&Yes", TestoDialogo::Si, ""},
            {"QPlatformTheme", "&No", TestoDialogo::No, ""},
            {"QPlatformTheme", "OK", TestoDialogo::Ok, ""},
        };
        for (const Voce& v : voci) {
            if (qstrcmp(contesto, v.contesto) != 0 || qstrcmp(testo, v.testo) != 0) continue;
            const QString s = Testo(v.voce);
            if (s.isEmpty()) break; // a null text leaves the toolkit's own
            return QString::fromLatin1(v.nome) + s;
        }
        return catalogo();
    }
};

// A real box with its buttons named in the program's language; not `modale`,
// it is shown without the toolkit's modality and waited for in a loop of its own.
RispostaMessaggio EseguiMessaggio(QMessageBox& box, const Domanda& domanda, bool modale = true);

// How many `ChiusuraSottoIBox` live.
int chiusureSottoIBox = 0;

// While a box that lets the close through stands: input aimed at any other
// window of the program is dropped, as under a modal box, and so is a close
// the window system asks of a window other than the main one; the main
// window's close goes on to it, and `allaChiusura` runs at the first. Only
// the newest of the boxes standing holds input, as the top one of modal
// boxes would, and a modal window (a dialog opened above it) keeps its own:
// a box or dialog a handler opens while one stands is answered. With no box
// (a scripted one) only the close is watched.
class SottoIlBox : public QObject {
public:
    SottoIlBox(QWidget* box, std::function<void()> allaChiusura)
        : box_(box), allaChiusura_(std::move(allaChiusura)) {
        Aperti().push_back(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SottoIlBox() override {
        QCoreApplication::instance()->removeEventFilter(this);
        std::erase(Aperti(), this);
    }
    SottoIlBox(const SottoIlBox&) = delete;
    SottoIlBox& operator=(const SottoIlBox&) = delete;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        auto* w = qobject_cast<QWidget*>(oggetto);
        if (!w) return false;
        if (evento->type() == QEvent::Close && w == Padre().data()) {
            if (!std::exchange(chiesta_, true) && allaChiusura_) allaChiusura_();
            return false;
        }
        if (!box_ || this != Aperti().back() || w->window() == box_ || w->window()->isModal()) return false;
        switch (evento->type()) {
        case QEvent::Close: return evento->spontaneous();
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: return false;
        }
    }

private:
    // The boxes standing, the newest last.
    static std::vector<SottoIlBox*>& Aperti() {
        static std::vector<SottoIlBox*> a;
        return a;
    }

    QWidget* box_;
    std::function<void()> allaChiusura_;
    bool chiesta_ = false;
};

// Marks a window that never owns a dialog (NessunDialogoSu).
constexpr char SenzaDialoghi[] = "mondaro_nessun_dialogo";

// A window shown but not yet on the screen (the main window at start, while
// the window manager maximises it) does not yet stand where it will: a dialog
// waits until it is there (or a few seconds at most), so that it opens
// centred on it.
void AttendiSulloSchermo(QWidget* finestra) {
    const QPointer<QWindow> w =
        finestra && finestra->isVisible() && !finestra->isMinimized() ? finestra->windowHandle() : nullptr;
    if (!w || w->isExposed()) return;
    // Checked once the events that came with the exposure (the window's final
    // place among them) have been handled.
    class Attesa : public QObject {
    public:
        explicit Attesa(const QPointer<QWindow>& w) : w_(w) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Expose)
                QTimer::singleShot(0, &ciclo, [this] { if (!w_ || w_->isExposed()) ciclo.quit(); });
            return false;
        }
        QEventLoop ciclo;

    private:
        QPointer<QWindow> w_;
    } attesa(w);
    w->installEventFilter(&attesa);
    QTimer::singleShot(3000, &attesa.ciclo, &QEventLoop::quit);
    attesa.ciclo.exec();
    if (w) w->removeEventFilter(&attesa);
}

// The owner of a dialog: the program's window that holds the keyboard (the
// main window, or a screen kept above it, such as the access-code screen or
// the map-cell wizard, which would otherwise cover the dialog), else the main
// window. The dialog opens centred on it and stays above it. A window that
// never owns one (the start-up splash) passes it to its own owner. A window
// that deletes itself when it closes is kept while the dialog is open:
// closed meanwhile (on its own timer), it would take the dialog, still
// inside its own loop, with it; it goes once the dialog has.
class Proprietario {
public:
    Proprietario() {
        QWidget* attiva = QApplication::activeWindow();
        while (attiva && attiva->property(SenzaDialoghi).toBool())
            attiva = attiva->parentWidget() ? attiva->parentWidget()->window() : nullptr;
        finestra_ = attiva && attiva->isVisible() && attiva->isEnabled() ? attiva : Padre().data();
        const QPointer<QWidget> scelta = finestra_;
        AttendiSulloSchermo(finestra_);
        if (!scelta) finestra_ = Padre().data();
        if (finestra_ && finestra_->testAttribute(Qt::WA_DeleteOnClose)) {
            tenuta_ = finestra_;
            tenuta_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
    }
    ~Proprietario() {
        if (!tenuta_) return;
        tenuta_->setAttribute(Qt::WA_DeleteOnClose, true);
        if (!tenuta_->isVisible()) tenuta_->deleteLater();
    }
    Proprietario(const Proprietario&) = delete;
    Proprietario& operator=(const Proprietario&) = delete;
    QWidget* Finestra() const { return finestra_; }

private:
    QWidget* finestra_ = nullptr;
    QPointer<QWidget> tenuta_;
};

QMessageBox::StandardButtons PulsantiQt(PulsantiMessaggio p) {
    switch (p) {
    case PulsantiMessaggio::Ok: return QMessageBox::Ok;
    case PulsantiMessaggio::OkAnnulla: return QMessageBox::Ok | QMessageBox::Cancel;
    case PulsantiMessaggio::InterrompiRiprovaIgnora:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case PulsantiMessaggio::SiNoAnnulla: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PulsantiMessaggio::SiNo: return QMessageBox::Yes | QMessageBox::No;
    case PulsantiMessaggio::RiprovaAnnulla: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon IconaQt(IconaMessaggio i) {
    switch (i) {
    case IconaMessaggio::Nessuna: return QMessageBox::NoIcon;
    case IconaMessaggio::Critica: return QMessageBox::Critical;
    case IconaMessaggio::Domanda: return QMessageBox::Question;
    case IconaMessaggio::Esclamazione: return QMessageBox::Warning;
    case IconaMessaggio::Informazione: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtDi(RispostaMessaggio r) {
    switch (r) {
    case RispostaMessaggio::Ok: return QMessageBox::Ok;
    case RispostaMessaggio::Annulla: return QMessageBox::Cancel;
    case RispostaMessaggio::Interrompi: return QMessageBox::Abort;
    case RispostaMessaggio::Riprova: return QMessageBox::Retry;
    case RispostaMessaggio::Ignora: return QMessageBox::Ignore;
    case RispostaMessaggio::Si: return QMessageBox::Yes;
    case RispostaMessaggio::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The answer of the button `b` (a QMessageBox::StandardButton); anything
// else (the box closed with no button of its own) is nobody's answer.
RispostaMessaggio DaQt(int b, RispostaMessaggio sicura) {
    switch (b) {
    case QMessageBox::Ok: return RispostaMessaggio::Ok;
    case QMessageBox::Cancel: return RispostaMessaggio::Annulla;
    case QMessageBox::Abort: return RispostaMessaggio::Interrompi;
    case QMessageBox::Retry: return RispostaMessaggio::Riprova;
    case QMessageBox::Ignore: return RispostaMessaggio::Ignora;
    case QMessageBox::Yes: return RispostaMessaggio::Si;
    case QMessageBox::No: return RispostaMessaggio::No;
    default: return sicura;
    }
}

TestoDialogo DiPulsante(RispostaMessaggio r) {
    switch (r) {
    case RispostaMessaggio::Ok: return TestoDialogo::Ok;
    case RispostaMessaggio::Annulla: return TestoDialogo::Annulla;
    case RispostaMessaggio::Interrompi: return TestoDialogo::Interrompi;
    case RispostaMessaggio::Riprova: return TestoDialogo::Riprova;
    case RispostaMessaggio::Ignora: return TestoDialogo::Ignora;
    case RispostaMessaggio::Si: return TestoDialogo::Si;
    case RispostaMessaggio::No: return TestoDialogo::No;
    }
    return TestoDialogo::Ok;
}

// The box's buttons named in the program's language.
void NominaPulsanti(QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) {
        const QString t = Testo(DiPulsante(DaQt(box.standardButton(b), RispostaMessaggio::Ok)));
        if (!t.isEmpty()) b->setText(t);
    }
}

// The box of `domanda`: Enter presses its default; Esc and the close box
// press the button of its safe answer.
RispostaMessaggio EseguiMessaggio(QMessageBox& box, const Domanda& domanda, bool modale) {
    const AttesaUtente attesa([&box] { box.done(QDialog::Rejected); });
    if (attesa.Chiusa()) return domanda.Sicura();
    box.setStandardButtons(PulsantiQt(domanda.Pulsanti()));
    box.setDefaultButton(QtDi(domanda.Predefinita()));
    box.setEscapeButton(QtDi(domanda.Sicura()));
    NominaPulsanti(box);
    int r = QDialog::Rejected;
    if (modale) {
        r = box.exec();
    } else {
        bool finito = false;
        QEventLoop ciclo;
        QObject::connect(&box, &QDialog::finished, &ciclo, [&](int esito) {
            r = esito;
            finito = true;
            ciclo.quit();
        });
        box.setWindowModality(Qt::NonModal);
        box.show();
        box.raise();
        box.activateWindow();
        while (!finito) {
            if (ciclo.exec() >= 0 || finito) continue;
            // Once the application has been told to quit, every loop opened
            // returns at once: the events run a round at a time instead.
            CediEventi();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return attesa.Chiusa() ? domanda.Sicura() : DaQt(r, domanda.Sicura());
}

// The record of a scripted message box.
Copione::Evento EventoMessaggio(const QString& testo, const QString& titolo, IconaMessaggio icona) {
    Copione::Evento e;
    e.tipo = Copione::Tipo::Messaggio;
    e.testo = testo;
    e.titolo = TitoloDi(titolo);
    e.icona = icona;
    return e;
}

// A scripted box answered: by the button queued, else by the gesture queued
// (Enter when none is).
RispostaMessaggio RispostaDelCopione(const Domanda& domanda) {
    auto& s = Copia();
    std::variant<RispostaMessaggio, Copione::Gesto> r = Copione::Gesto::Invio;
    if (!s.risposte.empty()) {
        r = s.risposte.front();
        s.risposte.pop_front();
    }
    if (const auto* pulsante = std::get_if<RispostaMessaggio>(&r)) return *pulsante;
    switch (std::get<Copione::Gesto>(r)) {
    case Copione::Gesto::Invio: return domanda.Predefinita();
    case Copione::Gesto::Esc:
    case Copione::Gesto::Chiusura: return domanda.Sicura();
    case Copione::Gesto::FineDelProgramma: ChiudiAttese(); return domanda.Sicura();
    }
    return domanda.Sicura();
}

} // namespace

RispostaMessaggio MostraMessaggio(const QString& testo, const QString& titolo, IconaMessaggio icona,
                                  Domanda domanda, const QString& testoInChiusura) {
    if (AtteseChiuse()) return domanda.Sicura();
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e = EventoMessaggio(testo, titolo, icona);
        e.pulsanti = domanda.Pulsanti();
        e.sicura = domanda.Sicura();
        e.predefinita = domanda.Predefinita();
        e.risposta = domanda.Sicura();
        s.eventi.push_back(e);
        const size_t indice = s.eventi.size() - 1;
        const AttesaUtente attesa(&NessunaChiusura);
        std::optional<SottoIlBox> sotto;
        if (chiusureSottoIBox > 0)
            sotto.emplace(nullptr, [indice, testoInChiusura] {
                auto& eventi = Copia().eventi;
                if (!testoInChiusura.isEmpty() && indice < eventi.size()) eventi[indice].testo = testoInChiusura;
            });
        ApertaNelCopione();
        const RispostaMessaggio r = attesa.Chiusa() ? domanda.Sicura() : RispostaDelCopione(domanda);
        // The record was emptied meanwhile (`Azzera`) when it is shorter.
        if (indice < s.eventi.size()) s.eventi[indice].risposta = r;
        return r;
    }
    const EventiSulPosto sulPosto;
    const FuocoConservato fuoco;
    const Proprietario proprietario;
    QMessageBox box(IconaQt(icona), TitoloDi(titolo), testo, QMessageBox::NoButton, proprietario.Finestra());
    if (chiusureSottoIBox == 0) return EseguiMessaggio(box, domanda);
    const SottoIlBox sotto(&box, [&box, testoInChiusura] {
        if (!testoInChiusura.isEmpty()) box.setText(testoInChiusura);
    });
    return EseguiMessaggio(box, domanda, false);
}

ChiusuraSottoIBox::ChiusuraSottoIBox() { ++chiusureSottoIBox; }
ChiusuraSottoIBox::~ChiusuraSottoIBox() { --chiusureSottoIBox; }

void AvvisaSenzaAttendere(const QString& testo, const QString& titolo, IconaMessaggio icona) {
    if (AtteseChiuse()) return;
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e = EventoMessaggio(testo, titolo, icona);
        e.senzaAttesa = true;
        s.eventi.push_back(e);
        return;
    }
    // One box per text: the one standing comes to the front.
    static std::map<QString, QPointer<QMessageBox>> aperti;
    if (const QPointer<QMessageBox> aperto = aperti[testo]; aperto) {
        aperto->raise();
        aperto->activateWindow();
        return;
    }
    auto* box = new QMessageBox(IconaQt(icona), TitoloDi(titolo), testo, QMessageBox::Ok, Padre().data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    NominaPulsanti(*box);
    aperti[testo] = box;
    box->show();
}

int EseguiDialogo(QDialog& dialogo) {
    if (AtteseChiuse()) return QDialog::Rejected;
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e;
        e.tipo = Copione::Tipo::Dialogo;
        e.testo = QString::fromLatin1(dialogo.metaObject()->className());
        e.titolo = dialogo.windowTitle();
        s.eventi.push_back(e);
        const AttesaUtente attesa(&NessunaChiusura);
        ApertaNelCopione();
        return QDialog::Rejected;
    }
    const EventiSulPosto sulPosto;
    const FuocoConservato fuoco;
    const AttesaUtente attesa([&dialogo] { dialogo.done(QDialog::Rejected); });
    const int r = dialogo.exec();
    return attesa.Chiusa() ? int{QDialog::Rejected} : r;
}

std::optional<QString> ChiediTesto(const QString& domanda, const QString& titolo, const QString& predefinito) {
    if (AtteseChiuse()) return std::nullopt;
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e;
        e.tipo = Copione::Tipo::Testo;
        e.testo = domanda;
        e.titolo = TitoloDi(titolo);
        s.eventi.push_back(e);
        const AttesaUtente attesa(&NessunaChiusura);
        ApertaNelCopione();
        if (attesa.Chiusa() || s.testi.empty()) return std::nullopt;
        auto t = s.testi.front();
        s.testi.pop_front();
        return t;
    }
    const EventiSulPosto sulPosto;
    const FuocoConservato fuoco;
    const Proprietario proprietario;
    QInputDialog d(proprietario.Finestra());
    d.setWindowTitle(TitoloDi(titolo));
    d.setLabelText(domanda);
    d.setTextValue(predefinito);
    if (const QString t = Testo(TestoDialogo::Ok); !t.isEmpty()) d.setOkButtonText(t);
    if (const QString t = Testo(TestoDialogo::Annulla); !t.isEmpty()) d.setCancelButtonText(t);
    const AttesaUtente attesa([&d] { d.done(QDialog::Rejected); });
    if (d.exec() != QDialog::Accepted || attesa.Chiusa()) return std::nullopt;
    return d.textValue();
}

namespace {
std::optional<QString> FileCopione(Copione::Tipo tipo, const QString& titolo, const QString& dove,
                                   const QString& filtro) {
    auto& s = Copia();
    Copione::Evento e;
    e.tipo = tipo;
    e.testo = dove;
    e.titolo = titolo;
    e.filtro = filtro;
    s.eventi.push_back(e);
    const AttesaUtente attesa(&NessunaChiusura);
    ApertaNelCopione();
    if (attesa.Chiusa() || s.file.empty()) return std::nullopt;
    auto f = s.file.front();
    s.file.pop_front();
    return f;
}

// The extension of a filter's first pattern ("vfl" for "View Files (*.vfl)"),
// empty when that pattern is no plain "*.ext".
QString EstensioneFiltro(const QString& filtro) {
    const QStringList modelli = ModelliFiltro(filtro.section(QStringLiteral(";;"), 0, 0));
    if (modelli.isEmpty() || !modelli.front().startsWith(QStringLiteral("*."))) return {};
    const QString estensione = modelli.front().mid(2);
    for (const QChar c : {QChar('*'), QChar('?'), QChar('['), QChar('.')})
        if (estensione.contains(c)) return {};
    return estensione;
}
} // namespace

QStringList ModelliFiltro(const QString& filtro) {
    QStringList modelli;
    for (const QString& f : filtro.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const qsizetype a = f.lastIndexOf(QChar('(')), b = f.lastIndexOf(QChar(')'));
        if (a < 0 || b < a) continue;
        modelli += f.mid(a + 1, b - a - 1).split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts);
    }
    return modelli;
}

QString ConEstensioneDelFiltro(const QString& percorso, const QString& filtro) {
    const QString nome = QFileInfo(percorso).fileName();
    const QString estensione = EstensioneFiltro(filtro);
    if (nome.isEmpty() || estensione.isEmpty()) return percorso;
    // A dot inside the name ("run.1") is no extension of the filter's; the
    // folder listings take the extension in either case.
    for (const QString& modello : ModelliFiltro(filtro.section(QStringLiteral(";;"), 0, 0)))
        if (modello.startsWith(QStringLiteral("*.")) && nome.endsWith(modello.mid(1), Qt::CaseInsensitive))
            return percorso;
    return percorso + QChar('.') + estensione;
}

namespace {
// The open and save dialogs, built alike: the toolkit's own widget dialog
// (a desktop's native one would speak its own language), its labels, buttons
// and, when the caller gives none, its title in the program's language. It
// lists names only: the detail view's column headers are the toolkit's.
//
// The save dialog writes the typed name with the chosen filter's extension,
// whatever dots the name holds ("exp.1" writes "exp.1.txt"): the question
// before replacing a file asks about that file, and the user stays in the
// dialog on No.
class DialogoFile : public QFileDialog {
public:
    DialogoFile(QWidget* proprietario, const QString& titolo, const QString& dove, const QString& filtro, bool salva)
        : QFileDialog(proprietario, titolo, dove, filtro), salva_(salva) {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The question below replaces the dialog's own, which asks about the
        // typed name.
        if (salva) setOption(QFileDialog::DontConfirmOverwrite);
        setViewMode(QFileDialog::List);
        const TestoDialogo azione = salva ? TestoDialogo::Salva : TestoDialogo::Apri;
        const std::pair<DialogLabel, TestoDialogo> etichette[] = {{LookIn, TestoDialogo::CercaIn},
                                                                  {FileName, TestoDialogo::NomeFile},
                                                                  {FileType, TestoDialogo::TipoFile},
                                                                  {Accept, azione},
                                                                  {Reject, TestoDialogo::Annulla}};
        for (const auto& [etichetta, testo] : etichette)
            if (const QString t = Testo(testo); !t.isEmpty()) setLabelText(etichetta, t);
        if (const QString t = Testo(azione); titolo.isEmpty() && !t.isEmpty()) setWindowTitle(t);
    }

    // The file to open or write, once accepted.
    QString Scelto() const {
        const QStringList f = selectedFiles();
        if (f.isEmpty() || f.front().isEmpty()) return {};
        return salva_ ? ConEstensioneDelFiltro(f.front(), selectedNameFilter()) : f.front();
    }

    void accept() override {
        const QStringList f = selectedFiles();
        // An empty name or a folder: the dialog's own handling (it opens the folder).
        if (f.isEmpty() || f.front().isEmpty() || QFileInfo(f.front()).isDir()) return QFileDialog::accept();
        const QFileInfo scelto(Scelto());
        if (salva_ && scelto.exists()) {
            const QString domanda = Testo(TestoDialogo::DomandaSostituzione);
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            domanda.isEmpty()
                                ? QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(scelto.fileName())
                                : scelto.fileName() + domanda,
                            QMessageBox::Yes | QMessageBox::No, this);
            if (EseguiMessaggio(box, Domande::SostituzioneFile) != RispostaMessaggio::Si) return;
        }
        // The dialog's own box for a missing file would keep the toolkit's words.
        const QString nonTrovato = Testo(TestoDialogo::FileNonTrovato);
        if (!salva_ && !scelto.exists() && !nonTrovato.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, windowTitle(), scelto.fileName() + QChar('\n') + nonTrovato,
                            QMessageBox::Ok, this);
            EseguiMessaggio(box, PulsantiMessaggio::Ok);
            return;
        }
        QFileDialog::accept();
    }

private:
    bool salva_;
};

std::optional<QString> EseguiDialogoFile(const QString& titolo, const QString& dove, const QString& filtro, bool salva) {
    const EventiSulPosto sulPosto;
    const FuocoConservato fuoco;
    const Proprietario proprietario;
    DialogoFile d(proprietario.Finestra(), titolo, dove, filtro, salva);
    const AttesaUtente attesa([&d] { static_cast<QDialog&>(d).done(QDialog::Rejected); });
    if (d.exec() != QDialog::Accepted || attesa.Chiusa()) return std::nullopt;
    const QString p = d.Scelto();
    if (p.isEmpty()) return std::nullopt;
    return p;
}
} // namespace

std::optional<QString> ScegliFileDaAprire(const QString& titolo, const QString& cartella, const QString& filtro) {
    if (AtteseChiuse()) return std::nullopt;
    if (Copia().attivo) return FileCopione(Copione::Tipo::Apri, titolo, cartella, filtro);
    return EseguiDialogoFile(titolo, cartella, filtro, false);
}

std::optional<QString> ScegliFileDaSalvare(const QString& titolo, const QString& percorso, const QString& filtro) {
    if (AtteseChiuse()) return std::nullopt;
    if (Copia().attivo) {
        const auto scelto = FileCopione(Copione::Tipo::Salva, titolo, percorso, filtro);
        if (!scelto) return scelto;
        return ConEstensioneDelFiltro(*scelto, filtro);
    }
    return EseguiDialogoFile(titolo, percorso, filtro, true);
}

void ImpostaAppunti(const QString& testo) {
    auto& s = Copia();
    if (s.attivo || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        s.appunti = testo;
        return;
    }
    QGuiApplication::clipboard()->setText(testo);
}

QString LeggiAppunti() {
    auto& s = Copia();
    if (s.attivo || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return s.appunti;
    return QGuiApplication::clipboard()->text();
}

void Suona(int frequenzaHz, int durataMs) {
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e;
        e.tipo = Copione::Tipo::Suono;
        e.frequenzaHz = frequenzaHz;
        e.durataMs = durataMs;
        s.eventi.push_back(e);
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

FuocoConservato::FuocoConservato()
    : finestra_(QApplication::activeWindow()), controllo_(QApplication::focusWidget()) {}

FuocoConservato::~FuocoConservato() {
    if (finestra_ && finestra_->isVisible()) finestra_->activateWindow();
    if (controllo_ && controllo_->isVisible() && controllo_->isEnabled())
        controllo_->setFocus(Qt::ActiveWindowFocusReason);
}

AttesaUtente::AttesaUtente(std::function<void()> chiudi) : chiudi_(std::move(chiudi)) {
    auto& a = Attese();
    a.aperte.push_back(this);
    if (!a.chiuse) return;
    chiusa_ = true;
    if (chiudi_) chiudi_();
}

AttesaUtente::~AttesaUtente() {
    auto& a = Attese();
    std::erase(a.aperte, this);
    if (!a.aperte.empty() || a.dopo.empty()) return;
    const std::vector<std::function<void()>> dopo = std::exchange(a.dopo, {});
    for (const auto& azione : dopo) azione();
}

int AtteseAperte() { return static_cast<int>(Attese().aperte.size()); }

void ChiudiAttese() {
    auto& a = Attese();
    a.chiuse = true;
    // A close may change the list: each pass closes one still open.
    for (bool ancora = true; ancora;) {
        ancora = false;
        for (AttesaUtente* attesa : a.aperte) {
            if (attesa->chiusa_) continue;
            attesa->chiusa_ = true;
            const std::function<void()> chiudi = attesa->chiudi_;
            if (chiudi) chiudi();
            ancora = true;
            break;
        }
    }
    // A modal dialog of the toolkit's own (a file dialog's question about a
    // folder) goes too: the dialog under it waits for it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) d->reject();
}

bool AtteseChiuse() { return Attese().chiuse; }

void AmmettiAttese() {
    auto& a = Attese();
    a.chiuse = false;
    a.dopo.clear();
}

void DopoLeAttese(std::function<void()> azione) {
    auto& a = Attese();
    if (a.aperte.empty()) azione();
    else a.dopo.push_back(std::move(azione));
}

void ImpostaFinestraPadre(QWidget* padre) { Padre() = padre; }

void ImpostaTitoloPredefinito(const QString& titolo) { TitoloPredefinito() = titolo; }

void NessunDialogoSu(QWidget* finestra) { finestra->setProperty(SenzaDialoghi, true); }

void ImpostaTesti(std::function<QString(TestoDialogo)> testo) {
    Testi() = std::move(testo);
    auto* app = QCoreApplication::instance();
    if (!app) return;
    // One translator for the program's life, installed while there are texts.
    static QPointer<TraduttoreDialoghi> traduttore;
    static bool installato = false;
    if (!traduttore) {
        traduttore = new TraduttoreDialoghi(app);
        installato = false;
    }
    if (static_cast<bool>(Testi()) == installato) return;
    installato = Testi() ? QCoreApplication::installTranslator(traduttore)
                         : !QCoreApplication::removeTranslator(traduttore);
}

namespace Copione {
void Attiva(bool attivo) {
    Azzera();
    Copia().attivo = attivo;
}
bool Attivo() { return Copia().attivo; }
void AccodaRisposta(RispostaMessaggio r) { Copia().risposte.push_back(r); }
void AccodaRisposta(Gesto g) { Copia().risposte.push_back(g); }
void AccodaTesto(std::optional<QString> t) { Copia().testi.push_back(std::move(t)); }
void AccodaFile(std::optional<QString> p) { Copia().file.push_back(std::move(p)); }
void ImpostaFinestraAperta(std::function<void()> aperta) { Copia().aperta = std::move(aperta); }
const std::vector<Evento>& Eventi() { return Copia().eventi; }
std::vector<Evento> Messaggi() {
    std::vector<Evento> m;
    for (const auto& e : Copia().eventi)
        if (e.tipo == Tipo::Messaggio) m.push_back(e);
    return m;
}
void Azzera() {
    auto& s = Copia();
    s.risposte.clear();
    s.testi.clear();
    s.file.clear();
    s.eventi.clear();
    s.appunti.clear();
    s.aperta = nullptr;
}
} // namespace Copione
} // namespace Piattaforma
