#pragma once
// A case that runs the program in a process of its own: this executable
// started again for one case of it (the child), its output read as it comes.
//
// In the child every dialog the program shows is watched: one the case did
// not say it expects (`BoxAttesi`) ends the child at once with a line that
// gives the dialog's text, and the case that started it fails there with
// that text, instead of waiting on a dialog nobody answers until the
// child's silence ends it. A child may run the program as a person does
// (`AvviaProgramma`, `EseguiProgramma`): its boxes written out and answered.
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "AttesaEventi.h"
#include "link/DevLister.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"
#include "shell/MDIFrm.h"
#include "shell/ModMainAvvio.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/MessaggiMostrati.h"

namespace ProcessoFiglio {

// Set in the child's environment: its dialogs are watched.
inline const char* const VarSorvegliati = "MONDARO_BOX_SORVEGLIATI";
// How the line that names an unexpected dialog begins, and the child's exit
// status after it.
inline const char* const SegnoInatteso = "UNEXPECTED BOX: ";
inline constexpr int CodiceInatteso = 4;

// ---- In the child -------------------------------------------------------------

// The dialogs the running case expects: each `attesi` says of a dialog as it
// is shown whether the case answers it (or leaves it open on purpose).
class BoxAttesi {
public:
    using Regola = std::function<bool(QDialog*)>;
    explicit BoxAttesi(Regola attesi) { Regole().push_back(std::move(attesi)); }
    ~BoxAttesi() { Regole().pop_back(); }
    BoxAttesi(const BoxAttesi&) = delete;
    BoxAttesi& operator=(const BoxAttesi&) = delete;

    static bool Atteso(QDialog* d) {
        for (const Regola& r : Regole())
            if (r(d)) return true;
        return false;
    }

private:
    static std::vector<Regola>& Regole() {
        static std::vector<Regola> regole;
        return regole;
    }
};

// A dialog's title, class, text and buttons on one line.
inline std::string Descrizione(QDialog* d) {
    QStringList parti{QStringLiteral("\"%1\" (%2)").arg(d->windowTitle(), QString::fromLatin1(d->metaObject()->className()))};
    if (auto* box = qobject_cast<QMessageBox*>(d)) {
        parti << box->text();
        if (!box->informativeText().isEmpty()) parti << box->informativeText();
    } else {
        for (auto* l : Piattaforma::TrovaFigli<QLabel*>(d))
            if (!l->text().isEmpty()) parti << l->text();
    }
    QStringList pulsanti;
    for (auto* b : Piattaforma::TrovaFigli<QAbstractButton*>(d))
        if (!b->text().isEmpty()) pulsanti << b->text().remove(QLatin1Char('&'));
    if (!pulsanti.isEmpty()) parti << QStringLiteral("buttons: ") + pulsanti.join(QStringLiteral(", "));
    std::string t = parti.join(QStringLiteral(" | ")).toStdString();
    for (char& c : t)
        if (c == '\n' || c == '\r') c = ' ';
    return t;
}

// The watch: an unexpected dialog, as it is shown, ends the process, its
// line written first (nothing after it can be trusted to end).
class FiltroBox : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* d = qobject_cast<QDialog*>(o);
        if (!d || !d->isWindow() || BoxAttesi::Atteso(d)) return false;
        const std::string riga = "\n" + std::string(SegnoInatteso) + Descrizione(d) + "\n";
        std::fflush(stdout);
        for (size_t fatto = 0; fatto < riga.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, riga.data() + fatto, riga.size() - fatto);
            if (n <= 0) break;
            fatto += static_cast<size_t>(n);
        }
        std::_Exit(CodiceInatteso);
    }
};

// Installed in every child before its first case starts. The child goes
// with the process that started it (a run ended from outside, by ctest's
// time-out), here rather than in the start: a start that runs code of its
// own in the child makes the toolkit report a crash as an exit status.
class Sorveglianza : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv(VarSorvegliati)) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        filtro_ = std::make_unique<FiltroBox>();
        QCoreApplication::instance()->installEventFilter(filtro_.get());
    }
    void TearDown() override { filtro_.reset(); }

private:
    std::unique_ptr<FiltroBox> filtro_;
};

inline ::testing::Environment* const sorveglianza = ::testing::AddGlobalTestEnvironment(new Sorveglianza);

// A line of the child's, out at once.
inline void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// A box's text on one line, as the child writes it out.
inline std::string SuUnaRiga(std::string t) {
    for (size_t k = 0; (k = t.find("\r\n", k)) != std::string::npos;) t.replace(k, 2, "|");
    for (char& c : t)
        if (c == '\n' || c == '\r') c = '|';
    return t;
}

// The program started on the base folder `base` with the real dialogs, its
// window shown at 1024 x 640.
inline MDIFrm::MDIForm* AvviaProgramma(const std::string& base) {
    DevLister::RadiceSysfs = base + "/sys";
    Piattaforma::Copione::Attiva(false);
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(base + "/bin");
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    if (f) {
        f->resize(1024, 640);
        f->show();
    }
    return f;
}

// What the child does with the program's boxes besides answering OK those
// with an OK button: `si`, a question with a Yes button (one that confirms
// what the technician asked for) is written out ("DOMANDA " and its text on
// one line) and answered Yes; `lascia`, a box for which it holds is written
// out ("APERTA " and its text) and left open, for the case to end the child
// while it stands.
struct Caselle {
    bool si = false;
    std::function<bool(const QMessageBox&)> lascia;
};

// The program's event loop, `regia` run every 5 ms with the number of boxes
// answered so far. The boxes with an OK button are expected: each is written
// out ("BOX " and its text on one line) and answered OK, unless `caselle`
// says otherwise. Once the program has ended, "USCITA " and the loop's
// status, and the start undone.
inline void EseguiProgramma(const std::function<void(int risposte)>& regia, const Caselle& caselle = {}) {
    const BoxAttesi attesi([&caselle](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        return box && (box->button(QMessageBox::Ok) || (caselle.si && box->button(QMessageBox::Yes)));
    });
    // The boxes are answered by a timer of their own: a box the program
    // shows inside a step of `regia` (a step that runs events) runs in a
    // nested loop, where the timer whose slot is still running never fires.
    SupportoTest::MessaggiMostrati mostrati;
    QTimer perCaselle, perRegia;
    int risposte = 0;
    std::vector<QPointer<QMessageBox>> lasciate;
    QObject::connect(&perCaselle, &QTimer::timeout, [&] {
        for (const QPointer<QMessageBox>& box : mostrati.Aperti()) {
            // Answering one may have closed another.
            if (!box || !box->isVisible() || std::find(lasciate.begin(), lasciate.end(), box) != lasciate.end())
                continue;
            const std::string testo = SuUnaRiga(box->text().toStdString());
            if (caselle.lascia && caselle.lascia(*box)) {
                lasciate.push_back(box);
                Annota("APERTA " + testo);
            } else if (box->button(QMessageBox::Ok)) {
                Annota("BOX " + testo);
                ++risposte;
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            } else if (caselle.si && box->button(QMessageBox::Yes)) {
                Annota("DOMANDA " + testo);
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            }
        }
    });
    QObject::connect(&perRegia, &QTimer::timeout, [&regia, &risposte] { regia(risposte); });
    perCaselle.start(5);
    perRegia.start(5);
    const int esito = QApplication::exec();
    perRegia.stop();
    perCaselle.stop();
    Annota("USCITA " + std::to_string(esito));
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

// ---- In the case that starts it -------------------------------------------------

struct Opzioni {
    // The child's lines passed on as they come, so that a run ended from
    // outside shows how far it got.
    bool passaOltre = false;
    // The child killed as soon as this holds,
    std::function<bool()> basta;
    // or as soon as it has written a line that begins with this.
    std::string bastaRiga;
    // Given the child's output so far each time more of it comes (before
    // `basta` is asked): the case's step at a line of the child's.
    std::function<void(const std::string& uscita)> segui;
};

struct Esito {
    std::string uscita;
    int codice = -1;
    bool normale = false;    // ended by itself with an exit status
    bool silenzioso = false; // killed after a hang's bound in silence
    bool interrotto = false; // killed once `basta` held
};

// The line an unexpected dialog left in `uscita`, empty when none did.
inline std::string BoxInatteso(const std::string& uscita) {
    const size_t k = uscita.find(SegnoInatteso);
    if (k == std::string::npos) return {};
    const size_t inizio = k + std::string(SegnoInatteso).size();
    return uscita.substr(inizio, uscita.find('\n', inizio) - inizio);
}

// `p` killed (SIGKILL) and its end waited for. Its folders go while its pid
// is still its own (a zombie not yet collected): a process killed leaves
// them behind, and this one may be a test process.
inline void Uccidi(QProcess& p) {
    const auto pid = static_cast<pid_t>(p.processId());
    p.kill();
    if (pid > 0) {
        QElapsedTimer t;
        t.start();
        while (SupportoTest::StatoProcesso(pid) != 'Z' && SupportoTest::StatoProcesso(pid) != 0 &&
               t.elapsed() < Lentezza::LimiteMs())
            ::usleep(1000);
        if (SupportoTest::StatoProcesso(pid) == 'Z') SupportoTest::RimuoviCartelleDi(pid);
    }
    p.waitForFinished(Lentezza::LimiteMs());
}

// Follows `p`, started by the caller, to its end: as long as it prints it is
// waited for; one silent for Lentezza::Limite() is ended. Its start and each
// piece of its output are progress (a wait satisfied at `dove`). A test
// process killed here leaves no folder of its own (SupportoTest::CartellaBase).
inline Esito Segui(QProcess& p, const Opzioni& opzioni = {}, AttesaEventi::Dove dove = {}) {
    Esito e;
    const AttesaEventi::InCorso attesa(dove);
    if (!p.waitForStarted(Lentezza::LimiteMs())) return e;
    AttesaEventi::Soddisfatta(dove);
    QByteArray uscita;
    QElapsedTimer silenzio;
    silenzio.start();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        const QByteArray nuova = p.readAll();
        if (opzioni.passaOltre) {
            std::fwrite(nuova.constData(), 1, static_cast<size_t>(nuova.size()), stdout);
            std::fflush(stdout);
        }
        uscita += nuova;
        if (!nuova.isEmpty()) {
            silenzio.restart();
            AttesaEventi::Soddisfatta(dove);
            if (opzioni.segui) opzioni.segui(uscita.toStdString());
        }
        e.silenzioso = silenzio.elapsed() > Lentezza::LimiteMs();
        e.interrotto = !e.silenzioso && ((opzioni.basta && opzioni.basta()) ||
                                         (!opzioni.bastaRiga.empty() &&
                                          uscita.contains(QByteArray("\n") + opzioni.bastaRiga.c_str())));
        if (e.silenzioso || e.interrotto) Uccidi(p);
    }
    const QByteArray resto = p.readAll();
    if (opzioni.passaOltre) std::fwrite(resto.constData(), 1, static_cast<size_t>(resto.size()), stdout);
    e.uscita = (uscita + resto).toStdString();
    e.normale = p.exitStatus() == QProcess::NormalExit;
    e.codice = p.exitCode();
    return e;
}

// This executable with `argomenti` and `variabili` added to this process's
// environment, its dialogs watched, followed to its end. A dialog the child's
// case did not expect ends the running case here, its text the failure's.
inline Esito EseguiQuesto(const QStringList& argomenti, const std::vector<std::pair<QString, QString>>& variabili,
                          const Opzioni& opzioni = {}, AttesaEventi::Dove dove = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [k, v] : variabili) env.insert(k, v);
    env.insert(QString::fromLatin1(VarSorvegliati), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), argomenti);
    Esito e = Segui(p, opzioni, dove);
    if (const std::string box = BoxInatteso(e.uscita); !box.empty())
        throw std::runtime_error("the program in the child (" + argomenti.join(QLatin1Char(' ')).toStdString() +
                                 ") showed a box its case did not expect: " + box +
                                 (opzioni.passaOltre ? std::string() : "\nThe child's output:\n" + e.uscita));
    return e;
}

// The one case `caso` of this executable in a process of its own.
inline Esito Esegui(const std::string& caso, const std::vector<std::pair<QString, QString>>& variabili,
                    const Opzioni& opzioni = {}, AttesaEventi::Dove dove = {}) {
    return EseguiQuesto({QString::fromStdString("--gtest_filter=" + caso)}, variabili, opzioni, dove);
}

// The lines of a child's output that begin with `prefisso`, without it.
inline std::vector<std::string> Righe(const std::string& uscita, const std::string& prefisso) {
    std::vector<std::string> r;
    size_t inizio = 0;
    while (inizio < uscita.size()) {
        size_t fine = uscita.find('\n', inizio);
        if (fine == std::string::npos) fine = uscita.size();
        const std::string riga = uscita.substr(inizio, fine - inizio);
        if (riga.rfind(prefisso, 0) == 0) r.push_back(riga.substr(prefisso.size()));
        inizio = fine + 1;
    }
    return r;
}

} // namespace ProcessoFiglio
