// A calibration cut at step 5, then the program started again: each start a
// process of its own with the real dialogs and the real companion, over a
// serial line to the standalone simulated ECU (which keeps what was written
// across the starts). A restore that writes the ECU back tells it in its box;
// while the program ends no box can, so the record stays for the next start.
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
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "calibration/ModTaratura.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "link/DevLister.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/ModMainAvvio.h"
#include "support/SupportoTest.h"
#include "support/TaraturaBreve.h"
#include "e2e/AvvioE2e.h"

namespace RipristinoProcessi {

constexpr double Accelerazione = 20.0;
const char* const VarRuolo = "MONDARO_RIPRISTINO_RUOLO";
const char* const VarBase = "MONDARO_RIPRISTINO_BASE";

void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// A box's text on one line.
std::string SuUnaRiga(std::string t) {
    for (size_t k = 0; (k = t.find("\r\n", k)) != std::string::npos;) t.replace(k, 2, "|");
    for (char& c : t)
        if (c == '\n' || c == '\r') c = '|';
    return t;
}

// One start of the program, as a person runs it, in the process a case
// started: every box is written out and answered with OK. Its role:
// "uccidi" starts a calibration and kills the companion at step 5, its box
// answered (the program then ends itself); "termina" ends the program by
// SIGTERM at step 5; "chiudi5" closes the main window at step 5; "chiudi"
// closes it while the start-up connect is at work on the ECU it found;
// "avvio" connects and closes once a box has been answered.
TEST(RipristinoProgramma, InUnProcessoSuo) {
    const char* r = std::getenv(VarRuolo);
    if (!r) GTEST_SKIP() << "the program's own process, started by the RipristinoProcessi cases";
    const std::string ruolo = r;
    const std::string base = std::getenv(VarBase);
    Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);
    DevLister::RadiceSysfs = base + "/sys";
    Piattaforma::Copione::Attiva(false);
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(base + "/bin");
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    Annota("ATTESO " + SuUnaRiga(ModMain::TestoVoce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" +
                                 ModMain::TestoVoce(ModTaratura::VoceRipristinoCompleto)));
    bool avviata = false, tagliata = false, connesso = false, chiusa = false;
    int caselle = 0;
    QTimer regia;
    QObject::connect(&regia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Ok)) {
                Annota("BOX " + SuUnaRiga(box->text().toStdString()));
                ++caselle;
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        const bool fermo = ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0;
        connesso = connesso || fermo;
        if (chiusa) return;
        if (ruolo == "chiudi" || ruolo == "avvio") {
            // "chiudi": the connect's tick still at work, past the download.
            if (ruolo == "chiudi" ? ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo != 0
                                  : fermo && caselle > 0) {
                chiusa = true;
                f->close();
            }
            return;
        }
        ModTaratura::OkTaratura = -1;
        if (connesso && !avviata) {
            avviata = true;
            ModTaratura::StopTaratura = 0;
            ModTaratura::PassoTaratura = 0;
            ModMain::AvvioTaratura = 1;
        }
        if (!tagliata && ModTaratura::PassoTaratura == 5 && ModMain::StatoConnessione == STATO_TARATURA) {
            tagliata = chiusa = true;
            if (ruolo == "termina") ::raise(SIGTERM);
            if (ruolo == "chiudi5") f->close();
            else ::kill(ModPipe::PidProcessoCom(), SIGKILL);
        }
    });
    regia.start(5);
    const int esito = QApplication::exec();
    regia.stop();
    Annota("USCITA " + std::to_string(esito));
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

// What one start wrote out: the boxes, and the text of the box that says
// the ECU is as before the calibration.
struct Avvio {
    std::vector<std::string> caselle;
    std::string atteso, testo;
};

Avvio Esegui(const SupportoTest::CartellaBase& base, const std::string& ruolo) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(VarRuolo, QString::fromStdString(ruolo));
    env.insert(VarBase, QString::fromStdString(base.Percorso()));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RipristinoProgramma.InUnProcessoSuo")});
    EXPECT_TRUE(p.waitForStarted(10000));
    // A start that never ends (a box that never comes) is ended far beyond
    // a start, a connection and a restore.
    QByteArray uscita;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        uscita += p.readAll();
        if (t.elapsed() > 60000) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    uscita += p.readAll();
    Avvio a;
    a.testo = uscita.toStdString();
    for (const QByteArray& riga : uscita.split('\n')) {
        const std::string s = riga.toStdString();
        if (s.rfind("BOX ", 0) == 0) a.caselle.push_back(s.substr(4));
        if (s.rfind("ATTESO ", 0) == 0) a.atteso = s.substr(7);
    }
    return a;
}

size_t Registri(const SupportoTest::CartellaBase& base) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(base.File("Tune")))
        n += e.path().filename().string().rfind("Ripristino_", 0) == 0;
    return n;
}

// One start of a case: its role, the records left after it, and whether its
// only box is the one of a restore that put the ECU back as before (else
// none but the companion's time-out).
struct Passo {
    const char* ruolo;
    size_t registri;
    bool ripristino;
};

struct Caso {
    const char* nome;
    std::vector<Passo> passi;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class RipristinoProcessi : public ::testing::TestWithParam<Caso> {};

TEST_P(RipristinoProcessi, OgniRipristinoHaIlSuoBox) {
    SupportoTest::CartellaBase base;
    std::string radice;
    base.Scrivi("lng/diz.con", "0\r\n");
    AvvioE2e::PreparaLineaSeriale(base, radice);
    DevLister::RadiceSysfs = radice;
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                        std::vector<std::string>{"Motore=caldo"});
    AvvioE2e::ScriviCompagnoSeriale(base, ecu.Dispositivo());
    base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());

    for (const Passo& passo : GetParam().passi) {
        SCOPED_TRACE(passo.ruolo);
        const Avvio a = Esegui(base, passo.ruolo);
        ASSERT_FALSE(a.atteso.empty()) << a.testo;
        EXPECT_EQ(Registri(base), passo.registri) << a.testo;
        std::vector<std::string> attese;
        if (passo.ruolo == std::string("uccidi")) attese.push_back("Error 007 - Time Out");
        if (passo.ripristino) attese.push_back(a.atteso);
        EXPECT_EQ(a.caselle, attese) << a.testo;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TagliatoAlPasso5, RipristinoProcessi,
    ::testing::Values(Caso{"CompagnoUcciso", {{"uccidi", 1, false}, {"avvio", 0, true}}},
                      Caso{"ChiusoInTaratura", {{"chiudi5", 1, false}, {"avvio", 0, true}}},
                      Caso{"ChiusoAllaConnessione", {{"termina", 1, false}, {"chiudi", 1, false}, {"avvio", 0, true}}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace RipristinoProcessi
