#pragma once
// What the ECU on a test's serial line holds between two starts of the
// program: read whole by a companion of the test's own, with the program's
// read functions, while no start runs.
#include <functional>
#include <string>
#include <vector>

#include "core/ModBlckSetCom.h"
#include "e2e/ImmagineCentralina.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"

namespace CentralinaTraGliAvvii {

// Runs `lavoro` on the line through a companion of the test's own, memory
// as the program's read functions leave it put back afterwards.
inline void SullaLinea(const SupportoTest::CartellaBase& base, const std::function<void()>& lavoro) {
    SupportoTest::Ripristino r(TabellaBlocchi, ModBlck::AttesaPipe, ModBlck::AttesaGlobale, ModBlck::MoltiplicatoreAttesa,
                               ModBlck::TipoPorta, ModBlck::ElencoFirmwareTipo1, ModBlck::NumeriFirmwareTipo1,
                               ModBlck::ElencoFirmwareAltri, ModBlck::NumeriFirmwareAltri, ModBlck::LineaInPasso,
                               ModBlck::ScambiFalliti, ModBlck::UltimaRichiestaFallita, ModMain::StatoConnessione,
                               ModPipe::ModoLinea);
    ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
    ModMain::StatoConnessione = STATO_RICERCA;
    EXPECT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin")));
    std::string risposta;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, risposta),
              ModPipe::EsitoTransazione::Fatta);
    lavoro();
    ModPipe::TerminaProcessoCom();
}

inline ImmagineCentralina::Immagine Leggi(const SupportoTest::CartellaBase& base) {
    ImmagineCentralina::Immagine i;
    SullaLinea(base, [&i] {
        bool ok = false;
        i = ImmagineCentralina::LeggiSuLinea(ok);
        EXPECT_TRUE(ok) << "the ECU could not be read whole between two starts";
    });
    return i;
}

// Block n changed on the ECU by other means than the program: read, `cambia`
// applied to its values, sent with its write command.
inline void CambiaBlocco(const SupportoTest::CartellaBase& base, size_t n, uint8_t comando,
                         const std::function<void(std::vector<int32_t>&)>& cambia) {
    SullaLinea(base, [&] {
        BloccoParametri b = TabellaBlocchi.at(n);
        ASSERT_EQ(ModBlck::LeggiBloccoEcu(n, b, false), ModPipe::EsitoTransazione::Fatta);
        cambia(b.Valori);
        EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                ModBlck::TramaDiBlocco(b, comando)),
                  ModPipe::EsitoTransazione::Fatta);
    });
}

// Chunk `pezzo` of the main map changed on the ECU by other means: read,
// `cambia` applied to the chunk's bytes, sent with the chunk's write.
inline void CambiaPezzoMappa(const SupportoTest::CartellaBase& base, size_t pezzo,
                             const std::function<void(std::string&)>& cambia) {
    SullaLinea(base, [&] {
        PaginaMappa pagina{};
        TabellaSoglie soglie{};
        ASSERT_EQ(ModBlck::LeggiMappaEcu(pagina, soglie), ModPipe::EsitoTransazione::Fatta);
        size_t inizio = 0;
        for (size_t i = 0; i < pezzo; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
        std::string dati = ModBlck::ImmagineMappa(pagina).substr(inizio, ModBlck::LunghezzaPezzoMappa(pezzo));
        cambia(dati);
        EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                ModBlck::TramaPezzoMappa(0, pezzo, dati)),
                  ModPipe::EsitoTransazione::Fatta);
    });
}

} // namespace CentralinaTraGliAvvii
