#pragma once
// One start of the program as a process of its own: this test executable
// run again on one case (the program's own role, which its environment
// chooses), its lines passed on as they come so that a run ended from
// outside shows how far it got; and, in that process, the program started
// with the real dialogs, its boxes written out and answered. What the cases
// that end or kill the program share.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <utility>
#include <vector>

#include "link/DevLister.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/ModMainAvvio.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

namespace ProcessoFiglio {

struct Esito {
    // Its output, then how it ended, for a failure to show.
    std::string testo;
    std::vector<std::string> righe;
    // It ended by itself with status 0.
    bool finito = false;
    bool ucciso = false;
};

// The case `filtro` of this executable with `ambiente` added to the
// environment. `uccidi`, when given, is asked as the output is read: the
// process is killed (SIGKILL) once it holds. A start silent for a hang's
// bound (a box that never comes) is killed too.
inline Esito Esegui(const std::string& filtro, const std::vector<std::pair<QString, QString>>& ambiente,
                    const std::string& nome, const std::function<bool()>& uccidi = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [k, v] : ambiente) env.insert(k, v);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A run of this test ended from outside (ctest's time-out) ends the start too.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromStdString(filtro)});
    EXPECT_TRUE(p.waitForStarted(Lentezza::LimiteMs()));
    std::printf("---- start: %s\n", nome.c_str());
    std::fflush(stdout);
    QByteArray uscita;
    QElapsedTimer silenzio;
    silenzio.start();
    bool scaduto = false;
    Esito e;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        const QByteArray nuova = p.readAll();
        std::fwrite(nuova.constData(), 1, static_cast<size_t>(nuova.size()), stdout);
        std::fflush(stdout);
        uscita += nuova;
        if (!nuova.isEmpty()) {
            silenzio.restart();
            SupportoTest::Progresso();
        }
        scaduto = silenzio.elapsed() > Lentezza::LimiteMs();
        if (scaduto || (uccidi && uccidi())) {
            e.ucciso = true;
            p.kill();
            p.waitForFinished(Lentezza::LimiteMs());
        }
    }
    uscita += p.readAll();
    e.testo = uscita.toStdString() + "\n(start \"" + nome + "\": " +
              (scaduto     ? std::string("killed after a hang's bound in silence, it never ended by itself")
               : e.ucciso  ? std::string("killed by the case")
                           : "ended with status " + std::to_string(p.exitCode()) +
                                 (p.exitStatus() == QProcess::NormalExit ? "" : " (crashed)")) +
              ")";
    e.finito = !e.ucciso && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    for (const QByteArray& riga : uscita.split('\n')) e.righe.push_back(riga.toStdString());
    return e;
}

// The lines of `e` that begin with `prefisso`, without it.
inline std::vector<std::string> Righe(const Esito& e, const std::string& prefisso) {
    std::vector<std::string> r;
    for (const std::string& s : e.righe)
        if (s.rfind(prefisso, 0) == 0) r.push_back(s.substr(prefisso.size()));
    return r;
}

// A box's text on one line, as the program's own process writes it out.
inline std::string SuUnaRiga(std::string t) {
    for (size_t k = 0; (k = t.find("\r\n", k)) != std::string::npos;) t.replace(k, 2, "|");
    for (char& c : t)
        if (c == '\n' || c == '\r') c = '|';
    return t;
}

// A line of the program's own process, out at once.
inline void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// In the program's own process: the program started on the base folder
// `base` with the real dialogs, its window shown at 1024 x 640.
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

// The program's event loop, `regia` run every 5 ms with the number of boxes
// answered so far, each box that stands with an OK button first written out
// ("BOX " and its text on one line) and answered OK; once the program has
// ended, "USCITA " and the loop's status, and the start undone.
inline void EseguiProgramma(const std::function<void(int caselle)>& regia) {
    QTimer t;
    int caselle = 0;
    QObject::connect(&t, &QTimer::timeout, [&regia, &caselle] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Ok)) {
                Annota("BOX " + SuUnaRiga(box->text().toStdString()));
                ++caselle;
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        regia(caselle);
    });
    t.start(5);
    const int esito = QApplication::exec();
    t.stop();
    Annota("USCITA " + std::to_string(esito));
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

} // namespace ProcessoFiglio
