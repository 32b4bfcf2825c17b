#include "engine/MDIFrmLetture.h"

#include "core/ModMainDizionario.h"
#include "core/ModRetta.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckMappe.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"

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

bool LeggiMappaDallaEcu(int k) {
    PaginaMappa pagina{};
    if (k == 0) {
        TabellaSoglie soglie{};
        if (ModBlck::LeggiMappaEcu(pagina, soglie) != 0) return false;
        ModMain::MatSoglie = soglie;
        ModMain::MatSoglieModificata = soglie;
        ModMain::MappaTaratura = soglie;
        ModRetta::EstraiCurvaDaMappa(pagina, ModRetta::CurvaCorrezione);
        ModMain::NonLette.Soglie = false;
    } else if ((k == 1 ? ModBlck::LeggiMappaAdat(pagina) : ModBlck::LeggiMappaMape(pagina)) != 0) {
        return false;
    }
    ModBlck::CopiaMappa(pagina, ModMain::PaginaMappaK(k));
    ModMain::AllineaUndoPagina(k);
    ModMain::NonLette.Mappa[static_cast<size_t>(k)] = false;
    return true;
}

// Both views of map page k show it again.
void MostraMappa(int k) {
    auto& ui = Interfaccia();
    ui.FrmMatrix_CaricaMatriceInGriglia(k);
    ui.FrmMatrix_ColoraMatriceGradiente(k);
    ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(k);
    ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(k);
}

} // namespace

bool MappaNonLetta(int k) { return k >= 0 && k < 3 && ModMain::NonLette.Mappa[static_cast<size_t>(k)]; }

bool MappaLetta(int k, bool soglie) {
    if (!MappaNonLetta(k) && (k != 0 || !ModMain::NonLette.Soglie)) return true;
    if (LeggiMappaDallaEcu(k)) {
        MostraMappa(k);
        return true;
    }
    ModMain::MostraVoce(static_cast<int16_t>(soglie ? VoceSoglieNonLette : VoceMappaNonLetta + k));
    return false;
}

bool LeggiMappaPaginaAperta() {
    const int32_t scheda = ModMain::PaginaCorrente;
    const int k = MappaDellaScheda(scheda);
    if (k < 0 || !MappaNonLetta(k)) {
        PaginaMappaTentata = 0;
        return false;
    }
    if (PaginaMappaTentata == scheda) return false;
    PaginaMappaTentata = scheda;
    MappaLetta(k);
    return true;
}

void AzzeraPaginaMappaTentata() { PaginaMappaTentata = 0; }

} // namespace MDIFrm
