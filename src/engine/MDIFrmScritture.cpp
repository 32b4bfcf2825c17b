#include "engine/MDIFrmScritture.h"

#include <cctype>
#include <fstream>
#include <string>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTrameSalvate.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

using ModPipe::EsitoTransazione;

namespace MDIFrm {
namespace {

bool Esadecimale(const std::string& s) {
    for (const char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

ModBlck::EsitoPasso ScriviBlocco2() { return ModBlck::ScriviBloccoDaModifiche(2, ModBlck::ModificheBlocco2); }

ModBlck::EsitoPasso ScriviBlocco3() {
    if (const ModBlck::EsitoPasso r = ModBlck::ScriviBloccoDaModifiche(3, ModBlck::ModificheBlocco3); !r) return r;
    const auto& v = TabellaBlocchi[3].Valori;
    ModBlck::TempoBlocco = ModBlck::CalcolaFattoreGiriTempo(v.size() > 1 ? v[1] : 0, v.empty() ? 0 : v[0]);

    ServiziInterfaccia& ui = Interfaccia();
    const int32_t pagina = ModMain::PaginaCorrente;
    if (pagina == SCHEDA_INIETTORI) ui.FrmInjSetPopUp_AggiornaSelezioni(true);
    if (pagina == SCHEDA_SENSORI) {
        if (FRM_ZEBSensori_CaricaSoglieLivello) FRM_ZEBSensori_CaricaSoglieLivello();
        ui.FRM_ZEBSensori_AggiornaSelezioni();
    }
    if (pagina == SCHEDA_COMMUTAZIONE || pagina == SCHEDA_INIETTORI) ui.FRM_ZEBCommutazione_AggiornaSelezioni();
    if (pagina == SCHEDA_GESTIONE) ui.FRM_ZEBGestione_AggiornaSelezioni();
    if (pagina == SCHEDA_OBD) ui.FrmObd_AggiornaSelezioniObd();
    return ModBlck::EsitoPasso::Fatto;
}

ModBlck::EsitoPasso ScriviBlocco12() { return ModBlck::ScriviBloccoDaModifiche(12, ModBlck::ModificheBlocco12); }
ModBlck::EsitoPasso ScriviBlocco14() { return ModBlck::ScriviBloccoDaModifiche(14, ModBlck::ModificheBlocco14); }
ModBlck::EsitoPasso ScriviBlocco15() { return ModBlck::ScriviBloccoDaModifiche(15, ModBlck::ModificheBlocco15); }
ModBlck::EsitoPasso ScriviBlocco16() { return ModBlck::ScriviBloccoDaModifiche(16, ModBlck::ModificheBlocco16); }
ModBlck::EsitoPasso ScriviBlocco18() { return ModBlck::ScriviBloccoDaModifiche(18, ModBlck::ModificheBlocco18); }
ModBlck::EsitoPasso ScriviBlocco19() { return ModBlck::ScriviBloccoDaModifiche(19, ModBlck::ModificheBlocco19); }

ModBlck::EsitoPasso ScriviBlocco5(const std::string& trama) {
    using ModBlck::EsitoPasso;
    using ModBlck::StrettaDiMano;
    if (TabellaBlocchi.size() < 6) return EsitoPasso::NonRiuscito;
    ModBlck::ModoLineaDue modo;
    bool attesaLunga = false;
    // A failure after the long wait went out puts the normal wait back as well as the mode.
    auto guasto = [&](EsitoPasso r) {
        if (attesaLunga) ModBlck::ImpostaAttesaEcu(ModBlck::AttesaEcuMs(false));
        return r;
    };
    auto passo = [&](EsitoTransazione r) { return r == EsitoTransazione::Fatta; };
    EsitoTransazione r = modo.Impostato();
    if (!passo(r) || !passo(r = ModBlck::ScriviStrettaDiMano(StrettaDiMano::Blocco5, trama, {}, true)))
        return guasto(EsitoPasso::Di(r));
    attesaLunga = true;
    if (!passo(r = ModBlck::ImpostaAttesaEcu(ModBlck::AttesaEcuMs(true))) ||
        !passo(r = ModBlck::ScriviStrettaDiMano(StrettaDiMano::Blocco5, ModBlck::TramaComando(CMD_STORE_BLK5))) ||
        !passo(r = ModBlck::ImpostaAttesaEcu(ModBlck::AttesaEcuMs(false))))
        return guasto(EsitoPasso::Di(r));
    attesaLunga = false;
    // 41 02 L 2C data XOR: the data the ECU must give back.
    const std::string dati = trama.size() > 5 ? trama.substr(4, trama.size() - 5) : std::string();
    // The read that checks it, under the one rule, right after it: what the
    // ECU answers is the record memory takes; unanswered, it stands as the
    // ECU took it.
    ModBlck::RileggiBloccoScritto(5, ModBlck::DatiUltimaRisposta(5), dati);
    return EsitoPasso::Di(modo.Fine(EsitoTransazione::Fatta));
}

EsitoTransazione LeggiBlocco10() {
    if (TabellaBlocchi.size() < 11) return EsitoTransazione::SenzaRisposta;
    return ModBlck::LeggiBloccoEcu(10, TabellaBlocchi[10], true);
}

ModBlck::EsitoPasso LeggiOBDInfoError() {
    if (TabellaBlocchi.size() < 21) return ModBlck::EsitoPasso::NonRiuscito;
    BloccoParametri copia = TabellaBlocchi[20];
    if (const EsitoTransazione r = ModBlck::LeggiBloccoEcu(20, copia, true); r != EsitoTransazione::Fatta)
        return ModBlck::EsitoPasso::Di(r);
    if (!copia.Valori.empty() && (copia.Valori[0] & 8) == 8) TabellaBlocchi[20] = copia;
    return ModBlck::EsitoPasso::Fatto;
}

ModBlck::EsitoPasso LeggiMappeVcmRpmDafileEScarica(const std::string& /*tabella*/, const std::string& percorso) {
    using ModBlck::EsitoPasso;
    if (!std::ifstream(percorso, std::ios::binary).is_open()) return EsitoPasso::NonRiuscito;
    std::string riga;
    if (!ModMain::LeggiRigheFile(percorso, "[TRisult]", riga) || riga.empty()) return EsitoPasso::Fatto;

    // The line is a whole stored CMD_READ_TRISULT reply: 42 01 7D 20 00, one
    // byte, the 120 table bytes, XOR. Check it before anything reaches the ECU.
    constexpr size_t DatiRisposta = 121;
    const std::string risposta = Esadecimale(riga) ? ModGlobFunct::ConvertiHexInTesto(riga) : std::string();
    if (!ModBlck::TramaRispostaAttesa(risposta, CMD_READ_TRISULT, DatiRisposta)) return EsitoPasso::NonRiuscito;
    const std::string tabella = risposta.substr(6, DatiRisposta - 1);

    ModBlck::ModoLineaDue modo;
    if (const EsitoTransazione r = modo.Impostato(); r != EsitoTransazione::Fatta) return EsitoPasso::Di(r);
    // Adaptation on, static map off: bit 3 set, bit 5 cleared in block 2 value 2.
    ModBlck::ModificheBlocco2 = {{1, 2, 0x08}, {0, 2, 0x20}};
    {
        if (const EsitoPasso r = ScriviBlocco2(); !r) return r;
        if (const EsitoTransazione r = ModBlck::AzzeraTGas(); r != EsitoTransazione::Fatta)
            return EsitoPasso::Di(r);
        // The result table as the ECU held it (its last read, a whole reply)
        // is what a failure later in the change writes back.
        const std::string& tenuta = ModBlck::DatiGrezzi20;
        const std::string prima = ModBlck::TramaRispostaAttesa(tenuta, CMD_READ_TRISULT, DatiRisposta)
                                      ? tenuta.substr(6, DatiRisposta - 1)
                                      : std::string();
        if (const EsitoTransazione r = ModBlck::ScriviTramaDelCambio(
                {ModBlck::GenereParte::TabellaRisultato, 0, 0, prima}, tabella, false);
            r != EsitoTransazione::Fatta)
            return EsitoPasso::Di(r);
    }
    return EsitoPasso::Di(modo.Fine(ModBlck::AzzeraTIsto()));
}

ModBlck::EsitoPasso LeggiAdattativa() {
    PaginaMappa locale{};
    if (const EsitoTransazione r = ModBlck::LeggiMappaAdat(locale); r != EsitoTransazione::Fatta)
        return ModBlck::EsitoPasso::Di(r);
    ModBlck::CopiaMappa(locale, ModMain::MappaPagina1);
    ModMain::PaginaEcu1 = locale;
    ModMain::NonLette.Mappa[1] = false;
    return ModBlck::EsitoPasso::Fatto;
}

EsitoTransazione InviaComandoCustom(std::string& testo) {
    const std::string byte = ModGlobFunct::ConvertiHexInTesto(static_cast<const std::string&>(testo));
    // A frame typed by hand whose command may change the ECU (one the command
    // table does not name as a read) passes the gate as every other write
    // does; any other goes as a read. The pipe's gate sends neither unless it
    // is one whole frame: the technician is told what was not sent.
    const bool cambia = byte.size() > 3 && ComandoCheCambiaLaCentralina(static_cast<uint8_t>(byte[3]));
    const EsitoTransazione r = cambia ? ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, byte)
                                      : ModBlck::InviaTramaEcu(byte);
    if (r == EsitoTransazione::RifiutataFuoriOrigine && !TramaIntera(byte))
        ModMain::MostraVoceEDettagli(VoceTramaManualeNonIntera,
                                     ModMain::TramaNelBox(QString::fromLocal8Bit(testo.c_str())));
    // A frame typed by hand may get no reply of its own (the ECU ignores it)
    // or another command's: whatever the companion brought back is shown.
    const bool riportata = r == EsitoTransazione::Fatta ||
                           (r == EsitoTransazione::SenzaRisposta && ModPipe::CodiceRispostaPipe == PIPE_ECU_FRAME);
    testo = riportata ? ModGlobFunct::ConvertiTestoInHex(ModPipe::DatiRispostaPipe) : std::string(" ** ERROR ** ");
    return r;
}

} // namespace MDIFrm
