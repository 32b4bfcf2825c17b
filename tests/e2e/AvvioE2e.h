#pragma once
// What the whole-program tests share: a bounded wait that keeps the event
// loop running, the companion's process state, the start of the tool on a
// copy of the base folder and the clean-up after it.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <typeinfo>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "engine/ModMainOrigineDati.h"
#include "link/DevLister.h"

#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/ModMainAvvio.h"
#include "support/SupportoTest.h"
#include "AttesaEventi.h"

namespace AvvioE2e {

using AttesaEventi::AttendiFinche;

using SupportoTest::StatoProcesso;

// True while the process exists and is not a zombie.
inline bool Vivo(int32_t pid) {
    const char stato = StatoProcesso(pid);
    return stato != 0 && stato != 'Z';
}

// The tool started from the folder's bin/ with no scripted answers, no exit
// asked and the link searching; its main window, nullptr when none came up.
inline MDIFrm::MDIForm* Avvia(const SupportoTest::CartellaBase& base) {
    Piattaforma::Copione::Azzera();
    ModMain::AzzeraOrigine();
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(base.File("bin"));
    return ModMain::FinestraAvviata();
}

// A run over a serial line with the clock `accelerazione` times faster: the
// connect's fixed pauses run faster while the pipe wait stays 4 s of real
// time; only COM0 is listed and the search starts there. `radice` gets the
// sysfs root to put back afterwards.
inline void PreparaLineaSeriale(SupportoTest::CartellaBase& base, double accelerazione, std::string& radice) {
    std::string setCom = base.Leggi("bin/SetCom.ini");
    const std::string chiave = "[AttesaPipe_usec]\r\n";
    const size_t a = setCom.find(chiave);
    ASSERT_NE(a, std::string::npos);
    const size_t inizio = a + chiave.size();
    setCom.replace(inizio, setCom.find("\r\n", inizio) - inizio,
                   std::to_string(static_cast<int64_t>(4'000'000 * accelerazione)));
    base.Scrivi("bin/SetCom.ini", setCom);
    radice = DevLister::RadiceSysfs;
    DevLister::RadiceSysfs = base.File("sys");
    std::filesystem::create_directories(DevLister::RadiceSysfs);
    base.Scrivi("bin/PortCom.ini", "0\r\n");
}

// The companion in serial mode with COM0 on `dispositivo` (the relay's line).
inline void ScriviCompagnoSeriale(SupportoTest::CartellaBase& base, const std::string& dispositivo) {
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=200\nCOM0=" + dispositivo + "\n");
}

// After a test: the start undone, the exit flag down and the link searching
// again. The windows the main window's end deletes later go now: outside any
// event loop nothing would delete them until some handler of the next test
// waits, which would find a window of this run gone under it.
inline void Chiudi() {
    ModMain::ChiudiAvvio();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        ADD_FAILURE() << "window left after the program's end: " << typeid(*w).name();
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
}

// After a run over a serial line: the window `f` closed through the exit,
// the start undone, the clock at real time and the sysfs root `radice` back.
inline void ChiudiLineaSeriale(QWidget* f, const std::string& radice) {
    if (f && f->isVisible()) {
        f->close();
        AttendiFinche([f] { return !f->isVisible(); }, 5000);
    }
    Chiudi();
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    DevLister::RadiceSysfs = radice;
}

} // namespace AvvioE2e
