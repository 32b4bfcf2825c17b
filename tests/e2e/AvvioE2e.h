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
#include "support/AtteseLinea.h"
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

// Replaces the value under `chiave` ("[Name]") of the base folder's SetCom.ini.
inline void ImpostaSetCom(SupportoTest::CartellaBase& base, const std::string& chiave, int64_t valore) {
    std::string setCom = base.Leggi("bin/SetCom.ini");
    const size_t a = setCom.find(chiave + "\r\n");
    ASSERT_NE(a, std::string::npos) << chiave;
    const size_t inizio = a + chiave.size() + 2;
    setCom.replace(inizio, setCom.find("\r\n", inizio) - inizio, std::to_string(valore));
    base.Scrivi("bin/SetCom.ini", setCom);
}

// A run over a serial line: only COM0 is listed and the search starts there.
// `radice` gets the sysfs root to put back afterwards.
inline void PreparaLineaSeriale(SupportoTest::CartellaBase& base, std::string& radice) {
    radice = DevLister::RadiceSysfs;
    DevLister::RadiceSysfs = base.File("sys");
    std::filesystem::create_directories(DevLister::RadiceSysfs);
    base.Scrivi("bin/PortCom.ini", "0\r\n");
}

// The companion in serial mode with COM0 on `dispositivo` (the relay's line,
// or the ECU's). The relay and the simulated ECUs behind it answer in real
// time, and on a loaded machine a reply may take several times the shipped
// ECU wait (150 ms): the program's ECU wait is the line's, measured now
// (AtteseLinea), the long one and the pipe wait around it derived as
// AtteseLinea does, so that a reply lost to load never reads as an ECU whose
// data changed. The program sends its ECU wait only around its slow
// commands: until the first of them the companion waits as its own settings
// say, and so the line's wait goes there too. The measure's waits are `dove`'s.
inline void ScriviCompagnoSeriale(SupportoTest::CartellaBase& base, const std::string& dispositivo,
                                  AttesaEventi::Dove dove = {}) {
    const int64_t attesa = AtteseLinea::MisuraPerProgramma(dispositivo, base, dove);
    ImpostaSetCom(base, "[AttesaGlobale_usec]", attesa * 1000);
    ImpostaSetCom(base, "[MolAttesaGlobale]", AtteseLinea::Moltiplicatore);
    ImpostaSetCom(base, "[AttesaPipe_usec]", (attesa * AtteseLinea::Moltiplicatore + 2000) * 1000);
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" + std::to_string(attesa) + "\nCOM0=" +
                                      dispositivo + "\n");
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
inline void ChiudiLineaSeriale(QWidget* f, const std::string& radice, AttesaEventi::Dove dove = {}) {
    if (f && f->isVisible()) {
        f->close();
        AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs(), dove);
    }
    Chiudi();
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    DevLister::RadiceSysfs = radice;
}

} // namespace AvvioE2e
