#include "engine/MDIFrmLetture.h"

#include "core/ModMainDizionario.h"
#include "core/ModRetta.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

using ModPipe::EsitoTransazione;

namespace MDIFrm {

namespace {

// The page the last read on opening was tried for (0: none).
int32_t PaginaMappaTentata = 0;

int MappaDellaScheda(int32_t scheda) {
    switch (scheda) {
    case SCHEDA_MAPPA:
    case SCHEDA_CARBURAZIONE: return 0;
    case SCHEDA_MAPPA_1:
    case SCHEDA_CARBURAZIONE_1: return 1;
    case SCHEDA_MAPPA_2:
    case SCHEDA_CARBURAZIONE_2: return 2;
    default: return -1;
    }
}

// Both views of map page k show it again.
void MostraMappa(int k) {
    auto& ui = Interfaccia();
    ui.FrmMatrix_CaricaMatriceInGriglia(k);
    ui.FrmMatrix_ColoraMatriceGradiente(k);
    ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(k);
    ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(k);
}

// Reads map page k (0 with the threshold table) and takes what came of the
// parts memory did not hold from the ECU. Fatta when everything was read.
EsitoTransazione LeggiMappaDallaEcu(int k) {
    auto& nonLette = ModMain::NonLette;
    PaginaMappa pagina{};
    bool paginaLetta = false;
    EsitoTransazione esito = EsitoTransazione::Fatta;
    if (k == 0) {
        TabellaSoglie soglie{};
        esito = ModBlck::LeggiMappaEcu(pagina, soglie, &paginaLetta);
        // A table read before may carry an edit waiting to be written: only an unread one is replaced.
        if (esito == EsitoTransazione::Fatta && nonLette.Soglie) {
            ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = soglie;
            nonLette.Soglie = false;
        }
    } else {
        esito = k == 1 ? ModBlck::LeggiMappaAdat(pagina) : ModBlck::LeggiMappaMape(pagina);
        paginaLetta = esito == EsitoTransazione::Fatta;
    }
    if (paginaLetta && nonLette.Mappa[static_cast<size_t>(k)]) {
        ModBlck::CopiaMappa(pagina, ModMain::PaginaMappaK(k));
        ModMain::AllineaUndoPagina(k);
        if (k == 0) ModRetta::EstraiCurvaDaMappa(pagina, ModRetta::CurvaCorrezione);
        nonLette.Mappa[static_cast<size_t>(k)] = false;
        MostraMappa(k);
    }
    return esito;
}

// The breakpoint vectors read, the working axes made from them and shown in
// every map view's headings. Nothing changes when the read fails.
void LeggiVettoriDallaEcu() {
    ModBlck::VettoreGiri giri{};
    ModBlck::VettoreTempi tempi{};
    if (ModBlck::LeggiScriviVettori(giri, tempi, 0) != EsitoTransazione::Fatta) return;
    ModBlck::VettoreRpm = giri;
    ModBlck::VettoreTinj = tempi;
    ModMain::NonLette.Vettori = false;
    auto& ui = Interfaccia();
    ui.CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro,
                          true);
    for (int m = 0; m < 3; ++m) {
        ui.FrmMatrix_CaricaAssiInMatrice(m);
        ui.FRM_ZEBCarburazione_CaricaAssiInMatrice(m);
    }
}

} // namespace

bool MappaNonLetta(int k) { return k >= 0 && k < 3 && ModMain::NonLette.Mappa[static_cast<size_t>(k)]; }

int16_t VoceParteNonLetta(int k, bool soglie) {
    if (!soglie && MappaNonLetta(k)) return static_cast<int16_t>(VoceMappaNonLetta + k);
    if ((soglie || k == 0) && ModMain::NonLette.Soglie) return VoceSoglieNonLette;
    return 0;
}

bool MappaLetta(int k, bool soglie) {
    if (VoceParteNonLetta(k, soglie) == 0) return true;
    const EsitoTransazione esito = LeggiMappaDallaEcu(soglie ? 0 : k);
    const int16_t voce = VoceParteNonLetta(k, soglie);
    // A read refused unsent (another operation held the line) is told as that.
    if (voce != 0)
        ModMain::MostraVoce(esito == EsitoTransazione::RifiutataNonInviata ? ModMain::VoceLineaOccupata : voce);
    return voce == 0;
}

bool LeggiMappaPaginaAperta() {
    const int32_t scheda = ModMain::PaginaCorrente;
    const int k = MappaDellaScheda(scheda);
    const bool vettori = ModMain::NonLette.Vettori;
    if (k < 0 || (VoceParteNonLetta(k) == 0 && !vettori)) {
        PaginaMappaTentata = 0;
        return false;
    }
    if (PaginaMappaTentata == scheda) return false;
    PaginaMappaTentata = scheda;
    if (vettori) LeggiVettoriDallaEcu();
    MappaLetta(k);
    return true;
}

void AzzeraPaginaMappaTentata() { PaginaMappaTentata = 0; }

} // namespace MDIFrm
