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
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"

namespace CentralinaTraGliAvvii {

// Runs `lavoro` with the base folder's SetCom.ini read as the program reads
// it (its blocks lay out what a record's frames describe), memory as the
// program's read functions leave it put back afterwards.
inline void ConSetCom(const SupportoTest::CartellaBase& base, const std::function<void()>& lavoro) {
    SupportoTest::Ripristino r(TabellaBlocchi, ModBlck::AttesaPipe, ModBlck::AttesaGlobale, ModBlck::MoltiplicatoreAttesa,
                               ModBlck::TipoPorta, ModBlck::ElencoFirmwareTipo1, ModBlck::NumeriFirmwareTipo1,
                               ModBlck::ElencoFirmwareAltri, ModBlck::NumeriFirmwareAltri, ModBlck::LineaInPasso,
                               ModBlck::ScambiFalliti, ModBlck::UltimaRichiestaFallita, ModMain::StatoConnessione,
                               ModPipe::ModoLinea);
    ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
    lavoro();
}

// Runs `lavoro` on the line through a companion of the test's own, as
// `ConSetCom` does.
inline void SullaLinea(const SupportoTest::CartellaBase& base, const std::function<void()>& lavoro) {
    ConSetCom(base, [&] {
        ModMain::StatoConnessione = STATO_RICERCA;
        EXPECT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin")));
        std::string risposta;
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, risposta),
                  ModPipe::EsitoTransazione::Fatta);
        lavoro();
        ModPipe::TerminaProcessoCom();
    });
}

// What the ECU holds, read whole on the line; the read's waits are `dove`'s.
inline ImmagineCentralina::Immagine Leggi(const SupportoTest::CartellaBase& base, AttesaEventi::Dove dove = {}) {
    ImmagineCentralina::Immagine i;
    SullaLinea(base, [&i, dove] {
        bool ok = false;
        i = ImmagineCentralina::LeggiSuLinea(ok, dove);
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

// The bytes of part `parte` of a change (a map chunk of any page, a vector
// half: its kind, index and piece) in image `i`, laid out as its frame writes
// them.
inline std::string ParteIn(const ImmagineCentralina::Immagine& i, const ModBlck::TramaDelCambio& parte) {
    if (parte.genere == ModBlck::GenereParte::PezzoMappa) {
        size_t inizio = 0;
        for (size_t p = 0; p < parte.pezzo; ++p) inizio += ModBlck::LunghezzaPezzoMappa(p);
        const std::string mappa = ModBlck::ImmagineMappa(i.mappe.at(parte.indice));
        return mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(parte.pezzo));
    }
    const size_t quanti = ModBlck::LunghezzaMezzoVettore(parte.indice);
    const std::string v =
        parte.indice == 0 ? std::string(i.rpm.begin(), i.rpm.end()) : std::string(i.tinj.begin(), i.tinj.end());
    return v.substr(parte.pezzo * quanti, quanti);
}

// Part `parte` changed on the ECU by other means: the ECU read, `cambia`
// applied to the part's bytes, sent with the part's own write.
inline void CambiaParte(const SupportoTest::CartellaBase& base, const ModBlck::TramaDelCambio& parte,
                        const std::function<void(std::string&)>& cambia, AttesaEventi::Dove dove = {}) {
    SullaLinea(base, [&] {
        bool ok = false;
        const ImmagineCentralina::Immagine i = ImmagineCentralina::LeggiSuLinea(ok, dove);
        ASSERT_TRUE(ok) << "the ECU could not be read whole between two starts";
        std::string dati = ParteIn(i, parte);
        cambia(dati);
        EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                ModBlck::TramaDellaParte(parte, dati)),
                  ModPipe::EsitoTransazione::Fatta);
    });
}

// Chunk `pezzo` of the main map changed on the ECU by other means.
inline void CambiaPezzoMappa(const SupportoTest::CartellaBase& base, size_t pezzo,
                             const std::function<void(std::string&)>& cambia, AttesaEventi::Dove dove = {}) {
    CambiaParte(base, {ModBlck::GenereParte::PezzoMappa, 0, static_cast<uint16_t>(pezzo), {}}, cambia, dove);
}

} // namespace CentralinaTraGliAvvii
