// What a failing case tells, seen from outside: the program run in a process
// of its own, by a case that provokes the failure. A box the child's case
// did not expect ends that case at once with the box's text; a case that
// fails before its close step leaves its process to end cleanly with the
// failure's status.
#include <QtCore/QProcessEnvironment>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "platform/Dialoghi.h"
#include "shell/ModMainAvvio.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/ProcessoFiglio.h"

namespace CasoFallitoProva {

const char* const VarBase = "MONDARO_CASO_FALLITO_BASE";

// ---- The children's cases ------------------------------------------------------

// The program started with the real dialogs on the base folder the case
// made, expecting no box; closed if none came.
TEST(CasoFallitoFiglio, AvvioSenzaBox) {
    const char* base = std::getenv(VarBase);
    if (!base) GTEST_SKIP() << "a child's case, started by the CasoFallito cases";
    Piattaforma::Copione::Attiva(false);
    ModMain::UscitaRichiesta = 0;
    ModMain::Main(std::string(base) + "/bin");
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

// The program started, then the case fails before its close step.
TEST(CasoFallitoFiglio, FinitoPrimaDellaChiusura) {
    if (!std::getenv(VarBase)) GTEST_SKIP() << "a child's case, started by the CasoFallito cases";
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    ASSERT_NE(AvvioE2e::Avvia(base), nullptr);
    FAIL() << "ended on purpose before the close step";
}

// ---- The cases -------------------------------------------------------------------

// The start finds no dictionary and says so in a box: the child's case
// expected none, and the case that started it fails with the box's text.
TEST(CasoFallito, BoxInattesoFinisceIlCasoColSuoTesto) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    std::filesystem::remove(base.File("lng/diz.diz"));
    std::string motivo;
    ProcessoFiglio::Esito e;
    try {
        e = ProcessoFiglio::Esegui("CasoFallitoFiglio.AvvioSenzaBox",
                                   {{QString::fromLatin1(VarBase), QString::fromStdString(base.Percorso())}});
    } catch (const std::runtime_error& errore) {
        motivo = errore.what();
    }
    EXPECT_NE(motivo.find("showed a box its case did not expect"), std::string::npos) << motivo << e.uscita;
    EXPECT_NE(motivo.find("The dictionary could not be read"), std::string::npos) << motivo << e.uscita;
    EXPECT_NE(motivo.find(base.File("lng/diz.diz")), std::string::npos) << motivo << e.uscita;
}

TEST(CasoFallito, FinitoPrimaDellaChiusuraEsceConLoStatoDelFallimento) {
    const auto e = ProcessoFiglio::Esegui("CasoFallitoFiglio.FinitoPrimaDellaChiusura",
                                          {{QString::fromLatin1(VarBase), QStringLiteral("-")}});
    EXPECT_TRUE(e.normale) << e.uscita;
    EXPECT_EQ(e.codice, 1) << e.uscita;
    EXPECT_NE(e.uscita.find("ended on purpose before the close step"), std::string::npos) << e.uscita;
    EXPECT_NE(e.uscita.find("[  FAILED  ] CasoFallitoFiglio.FinitoPrimaDellaChiusura"), std::string::npos) << e.uscita;
}

} // namespace CasoFallitoProva
