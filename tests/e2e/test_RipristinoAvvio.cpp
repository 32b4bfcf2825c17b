// A calibration cut by the companion's death at step 5 (its time-out box
// answered, the program ends itself), then the program started again: each
// start's restore shows its box with the real dialogs. The second start finds
// the record's folder unchangeable (the ECU is written back, the record stays
// and the box names the folder), the third writable again (the record goes,
// and the box says the ECU is as before).
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include "link/DevLister.h"
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "support/SupportoTest.h"
#include "support/TaraturaBreve.h"
#include "core/ModMainDizionario.h"
#include "e2e/AvvioE2e.h"
#include "e2e/MessaggiMostrati.h"
#include "support/Lentezza.h"

namespace RipristinoAvvio {

using AvvioE2e::AttendiFinche;
// Speeds up the program's clock for the whole test. The clock setting outlives the test body, so
// the last lines put it back to 1.0.
constexpr double Accelerazione = 20.0;

TEST(RipristinoAvvio, CompagnoUccisoAlPasso5PoiDueAvvii) {
    SupportoTest::CartellaBase base;
    std::string radice;
    base.Scrivi("lng/diz.con", "0\r\n");
    AvvioE2e::PreparaLineaSeriale(base, radice);
    // The simulated ECU sits behind the relay: the relay opens the ECU's device and the companion
    // is told only the relay's. Being declared first, the ECU is also destroyed after the relay.
    auto ecu = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 std::vector<std::string>{"Motore=caldo"});
    auto relay = std::make_unique<RelayCorrotto>(ecu->Dispositivo());
    AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo());
    base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());
    Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);
    auto* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
    bool ucciso = false;
    QTimer operatore;
    // Plays the operator every 5 ms: it keeps confirming, so the run moves on by itself until step
    // 5, then kills the companion. The flag limits this to one kill, and the state check makes
    // sure it lands while the calibration is running.
    QObject::connect(&operatore, &QTimer::timeout, [&] {
        ModTaratura::OkTaratura = -1;
        if (!ucciso && ModTaratura::PassoTaratura == 5 && ModMain::StatoConnessione == STATO_TARATURA) {
            ucciso = true;
            ::kill(ModPipe::PidProcessoCom(), SIGKILL);
        }
    });
    operatore.start(5);
    // Emptying the script here makes the first message read later the first box since the
    // calibration was asked for. Stop and step are cleared before the start flag is raised, so the
    // run begins from step 0.
    Piattaforma::Copione::Azzera();
    ModTaratura::StopTaratura = 0;
    ModTaratura::PassoTaratura = 0;
    ModMain::AvvioTaratura = 1;
    // The window going away is the sign that the program has ended itself.
    EXPECT_TRUE(AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs()));
    operatore.stop();
    ASSERT_TRUE(ucciso);
    const auto primo = Piattaforma::Copione::Messaggi();
    ASSERT_FALSE(primo.empty());
    EXPECT_EQ(primo[0].testo, QStringLiteral("Error 007 - Time Out"));
    // Texts of the boxes below, while the dictionary is loaded.
    const std::string titolo = ModMain::TestoVoce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" +
                               ModMain::TestoVoce(ModTaratura::VoceRipristinoCompleto);
    const std::string rimasto = ModMain::TestoVoce(ModTaratura::VoceRegistroNonRimosso);
    AvvioE2e::Chiudi();
    // Counts the files in Tune whose name begins with the record prefix: rfind from position 0
    // returns 0 only for a prefix, and each comparison adds 0 or 1.
    auto registri = [&] {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(base.File("Tune")))
            n += e.path().filename().string().rfind("Ripristino_", 0) == 0;
        return n;
    };
    ASSERT_EQ(registri(), 1u);

    // One start of the program with the real dialogs: the texts of the boxes it shows.
    auto avvio = [&]() -> std::vector<std::string> {
    // Every start runs in this same process, so what a new process would not have is cleared by
    // hand: the copies, the identity, the step and the line flags. The restore must then rest on
    // the record on disk.
    ModTaratura::ScartaCopieTaratura();
    ModTaratura::CopiaBlocco2Taratura = ModTaratura::CopiaBlocco3Taratura = ModTaratura::CopiaBlocco9Taratura =
        ModTaratura::CopiaBlocco15Taratura = BloccoParametri{};
    ModTaratura::IdentitaTaratura = {};
    ModTaratura::PassoTaratura = 0;
    ModTaratura::StopTaratura = 0;
    ModMain::RipristinoTaratura = 0.0;
    ModMain::LineaPersa = 0;
    ModMain::RiconnessioneRichiesta = 0;
    Piattaforma::Copione::Attiva(false);
    std::vector<std::string> visti;
    SupportoTest::MessaggiMostrati mostrati;
    QTimer osserva;
    // Runs while a box is open, noting its text and then pressing Ok if the box has it, otherwise
    // Yes. The click closes the box, so each one is noted once.
    QObject::connect(&osserva, &QTimer::timeout, [&] {
        for (const QPointer<QMessageBox>& box : mostrati.Aperti())
            if (box && box->isVisible()) {
                visti.push_back(box->text().toStdString());
                box->button(box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Yes)->click();
            }
    });
    osserva.start(10);
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(base.File("bin"));
    f = ModMain::FinestraAvviata();
    if (!f) return {};
    f->resize(1024, 640);
    f->show();
    // Waits for the connection and for at least one box, so a start that restores without saying
    // so runs into the time limit. EXPECT is used because ASSERT cannot return from a lambda that
    // yields a value.
    EXPECT_TRUE(AttendiFinche([&] { return ModMain::StatoConnessione == STATO_CONNESSO && !visti.empty(); }, Lentezza::LimiteMs()));
    osserva.stop();
    f->close();
    AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs());
    AvvioE2e::Chiudi();
    Piattaforma::Copione::Attiva(true);
    return visti;
    };
    {
        const int fd = ::open(base.File("Tune").c_str(), O_RDONLY | O_DIRECTORY);
        int a = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &a);
        // An immutable folder refuses removal of its entries even to root, which permission bits
        // would not. The flag is added to those just read, so the others stay as they were.
        a |= FS_IMMUTABLE_FL;
        const bool bloccata = ::ioctl(fd, FS_IOC_SETFLAGS, &a) == 0;
        const auto secondo = avvio();
        EXPECT_EQ(registri(), 1u);
        // Setting the flag needs privilege and a file system that supports it; the text naming the
        // folder is expected only where it took.
        if (bloccata) {
            EXPECT_EQ(secondo, std::vector<std::string>{titolo + "\r\n\r\n" +
                                                        rimasto + "\r\n" +
                                                        base.File("Tune")});
        }
        // Cleared before the third start, which must be able to remove the record.
        a &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &a);
        ::close(fd);
    }
    const auto terzo = avvio();
    EXPECT_EQ(registri(), 0u);
    // Comparing the whole list also proves that no second box followed and that the folder is no
    // longer named.
    EXPECT_EQ(terzo, std::vector<std::string>{titolo});
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    DevLister::RadiceSysfs = radice;
}

} // namespace RipristinoAvvio
