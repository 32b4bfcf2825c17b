#pragma once
// What the ECU on a test's serial line holds between two starts of the
// program: read whole by a companion of the test's own, with the program's
// read functions, while no start runs.
#include <string>

#include "core/ModBlckSetCom.h"
#include "e2e/ImmagineCentralina.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"

namespace CentralinaTraGliAvvii {

inline ImmagineCentralina::Immagine Leggi(const SupportoTest::CartellaBase& base) {
    SupportoTest::Ripristino r(TabellaBlocchi, ModBlck::AttesaPipe, ModBlck::AttesaGlobale, ModBlck::MoltiplicatoreAttesa,
                               ModBlck::TipoPorta, ModBlck::ElencoFirmwareTipo1, ModBlck::NumeriFirmwareTipo1,
                               ModBlck::ElencoFirmwareAltri, ModBlck::NumeriFirmwareAltri, ModBlck::LineaInPasso,
                               ModBlck::ScambiFalliti, ModBlck::UltimaRichiestaFallita, ModMain::StatoConnessione,
                               ModPipe::ModoLinea);
    ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
    ModMain::StatoConnessione = STATO_RICERCA;
    ImmagineCentralina::Immagine i;
    EXPECT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin")));
    std::string risposta;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, risposta),
              ModPipe::EsitoTransazione::Fatta);
    bool ok = false;
    i = ImmagineCentralina::LeggiSuLinea(ok);
    EXPECT_TRUE(ok) << "the ECU could not be read whole between two starts";
    ModPipe::TerminaProcessoCom();
    return i;
}

} // namespace CentralinaTraGliAvvii
