#include "platform/Dialoghi.h"

#include <utility>

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

namespace Piattaforma {
namespace {

struct StatoCopione {
    bool attivo = false;
    std::deque<RispostaMessaggio> risposte;
    std::deque<std::optional<QString>> testi;
    std::deque<std::optional<QString>> file;
    std::vector<Copione::Evento> eventi;
    QString appunti;
};

StatoCopione& Copia() {
    static StatoCopione s;
    return s;
}

QPointer<QWidget>& Padre() {
    static QPointer<QWidget> p;
    return p;
}

std::function<QString(RispostaMessaggio)>& TestiPulsanti() {
    static std::function<QString(RispostaMessaggio)> t;
    return t;
}

// A button's caption in the program's language; empty for the toolkit's own.
QString TestoPulsante(RispostaMessaggio r) {
    const auto& testo = TestiPulsanti();
    return testo ? testo(r) : QString();
}

std::function<QString(const QString&)>& DomandaSostituzione() {
    static std::function<QString(const QString&)> d;
    return d;
}

// A real box with its buttons named in the program's language.
RispostaMessaggio EseguiMessaggio(QMessageBox& box);

// The owner of a dialog: the program's window that holds the keyboard (the
// main window, or a screen kept above it, such as the access-code screen,
// which would otherwise cover the dialog), else the main window. The dialog
// opens centred on it and stays above it.
QWidget* Proprietario() {
    QWidget* attiva = QApplication::activeWindow();
    if (attiva && attiva->isVisible() && attiva->isEnabled()) return attiva;
    return Padre().data();
}

RispostaMessaggio PrimoPulsante(PulsantiMessaggio p) {
    switch (p) {
    case PulsantiMessaggio::Ok:
    case PulsantiMessaggio::OkAnnulla: return RispostaMessaggio::Ok;
    case PulsantiMessaggio::InterrompiRiprovaIgnora: return RispostaMessaggio::Interrompi;
    case PulsantiMessaggio::SiNoAnnulla:
    case PulsantiMessaggio::SiNo: return RispostaMessaggio::Si;
    case PulsantiMessaggio::RiprovaAnnulla: return RispostaMessaggio::Riprova;
    }
    return RispostaMessaggio::Ok;
}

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

RispostaMessaggio DaQt(int b) {
    switch (b) {
    case QMessageBox::Ok: return RispostaMessaggio::Ok;
    case QMessageBox::Cancel: return RispostaMessaggio::Annulla;
    case QMessageBox::Abort: return RispostaMessaggio::Interrompi;
    case QMessageBox::Retry: return RispostaMessaggio::Riprova;
    case QMessageBox::Ignore: return RispostaMessaggio::Ignora;
    case QMessageBox::Yes: return RispostaMessaggio::Si;
    case QMessageBox::No: return RispostaMessaggio::No;
    default: return RispostaMessaggio::Annulla; // closed with Esc or the close box
    }
}

RispostaMessaggio EseguiMessaggio(QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) {
        const QString t = TestoPulsante(DaQt(box.standardButton(b)));
        if (!t.isEmpty()) b->setText(t);
    }
    return DaQt(box.exec());
}

} // namespace

RispostaMessaggio MostraMessaggio(const QString& testo, const QString& titolo, IconaMessaggio icona,
                                  PulsantiMessaggio pulsanti) {
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e;
        e.tipo = Copione::Tipo::Messaggio;
        e.testo = testo;
        e.titolo = titolo;
        e.icona = icona;
        e.pulsanti = pulsanti;
        s.eventi.push_back(e);
        if (s.risposte.empty()) return PrimoPulsante(pulsanti);
        const auto r = s.risposte.front();
        s.risposte.pop_front();
        return r;
    }
    const FuocoConservato fuoco;
    QMessageBox box(IconaQt(icona), titolo, testo, PulsantiQt(pulsanti), Proprietario());
    return EseguiMessaggio(box);
}

std::optional<QString> ChiediTesto(const QString& domanda, const QString& titolo, const QString& predefinito) {
    auto& s = Copia();
    if (s.attivo) {
        Copione::Evento e;
        e.tipo = Copione::Tipo::Testo;
        e.testo = domanda;
        e.titolo = titolo;
        s.eventi.push_back(e);
        if (s.testi.empty()) return std::nullopt;
        auto t = s.testi.front();
        s.testi.pop_front();
        return t;
    }
    const FuocoConservato fuoco;
    QInputDialog d(Proprietario());
    d.setWindowTitle(titolo);
    d.setLabelText(domanda);
    d.setTextValue(predefinito);
    if (const QString t = TestoPulsante(RispostaMessaggio::Ok); !t.isEmpty()) d.setOkButtonText(t);
    if (const QString t = TestoPulsante(RispostaMessaggio::Annulla); !t.isEmpty()) d.setCancelButtonText(t);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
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
    if (s.file.empty()) return std::nullopt;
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
// The save dialog. The file written is the typed name with the chosen
// filter's extension, whatever dots the name holds ("exp.1" writes
// "exp.1.txt"): the question before replacing a file asks about that file,
// and the user stays in the dialog on No.
class DialogoSalva : public QFileDialog {
public:
    DialogoSalva(QWidget* proprietario, const QString& titolo, const QString& percorso, const QString& filtro)
        : QFileDialog(proprietario, titolo, percorso, filtro) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // The question below replaces the dialog's own, which asks about the
        // typed name; a desktop's native dialog would ask its own in any case.
        setOption(QFileDialog::DontConfirmOverwrite);
        setOption(QFileDialog::DontUseNativeDialog);
    }

    // The file to write, once accepted.
    QString Scelto() const {
        const QStringList f = selectedFiles();
        return f.isEmpty() || f.front().isEmpty() ? QString() : ConEstensioneDelFiltro(f.front(), selectedNameFilter());
    }

    void accept() override {
        const QStringList f = selectedFiles();
        // An empty name or a folder: the dialog's own handling (it opens the folder).
        if (f.isEmpty() || f.front().isEmpty() || QFileInfo(f.front()).isDir()) return QFileDialog::accept();
        const QFileInfo scritto(Scelto());
        if (scritto.exists()) {
            const auto& domanda = DomandaSostituzione();
            QMessageBox box(QMessageBox::Warning, windowTitle(),
                            domanda ? domanda(scritto.fileName())
                                    : QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(scritto.fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
            box.setDefaultButton(QMessageBox::No);
            if (EseguiMessaggio(box) != RispostaMessaggio::Si) return;
        }
        QFileDialog::accept();
    }
};
} // namespace

std::optional<QString> ScegliFileDaAprire(const QString& titolo, const QString& cartella, const QString& filtro) {
    if (Copia().attivo) return FileCopione(Copione::Tipo::Apri, titolo, cartella, filtro);
    const FuocoConservato fuoco;
    const QString p = QFileDialog::getOpenFileName(Proprietario(), titolo, cartella, filtro);
    if (p.isEmpty()) return std::nullopt;
    return p;
}

std::optional<QString> ScegliFileDaSalvare(const QString& titolo, const QString& percorso, const QString& filtro) {
    if (Copia().attivo) {
        const auto scelto = FileCopione(Copione::Tipo::Salva, titolo, percorso, filtro);
        if (!scelto) return scelto;
        return ConEstensioneDelFiltro(*scelto, filtro);
    }
    const FuocoConservato fuoco;
    DialogoSalva d(Proprietario(), titolo, percorso, filtro);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    const QString p = d.Scelto();
    if (p.isEmpty()) return std::nullopt;
    return p;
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

void ImpostaFinestraPadre(QWidget* padre) { Padre() = padre; }

void ImpostaTestiPulsanti(std::function<QString(RispostaMessaggio)> testo) { TestiPulsanti() = std::move(testo); }

void ImpostaDomandaSostituzione(std::function<QString(const QString&)> domanda) {
    DomandaSostituzione() = std::move(domanda);
}

namespace Copione {
void Attiva(bool attivo) {
    Azzera();
    Copia().attivo = attivo;
}
bool Attivo() { return Copia().attivo; }
void AccodaRisposta(RispostaMessaggio r) { Copia().risposte.push_back(r); }
void AccodaTesto(std::optional<QString> t) { Copia().testi.push_back(std::move(t)); }
void AccodaFile(std::optional<QString> p) { Copia().file.push_back(std::move(p)); }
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
}
} // namespace Copione
} // namespace Piattaforma
