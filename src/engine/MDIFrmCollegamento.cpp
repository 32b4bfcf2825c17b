#include "engine/MDIFrmCollegamento.h"

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "core/ModRetta.h"
#include "engine/AvvisoSlot.h"
#include "engine/MDIFrmLetture.h"
#include "engine/MDIFrmMem10.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/MDIFrmTempoReale.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/MDIFrmScritture.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckVettori.h"
#include "link/ModMappeDati.h"
#include "engine/ServiziInterfaccia.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/PilaSeparata.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace MDIFrm {

namespace {

constexpr int16_t VoceTitolo = 0;
constexpr int16_t VoceLineaPersa = 47;
constexpr int16_t VoceFirmwarePronto1 = 27; // after the firmware page's own section
constexpr int16_t VoceFirmwarePronto2 = 28;
// A tick stopped by an error no step handled: in the search, in a read of the
// connected ECU, elsewhere; the error's own text follows, or this name of it.
constexpr int16_t VoceRicercaCaduta = 1040;
constexpr int16_t VoceLetturaCaduta = 1041;
constexpr int16_t VoceCollegamentoCaduto = 1042;
constexpr int16_t VoceErroreSenzaNome = 1043;
const char* const Spazi = "     ";

BloccoParametri& Blocco(size_t n) { return ModBlck::BloccoDefinito(n); }

void ImpostaValore(size_t blocco, size_t k, int32_t v) {
    auto& valori = Blocco(blocco).Valori;
    if (k < valori.size()) valori[k] = v;
}

int32_t LeggiValore(size_t blocco, size_t k) {
    const auto& valori = Blocco(blocco).Valori;
    return k < valori.size() ? valori[k] : 0;
}

// Offline: the pending list applied to the block, the block's reply rebuilt.
void ApplicaOffline(size_t blocco, ListaModifiche& lista, uint8_t comando, bool svuota = true) {
    ModBlck::ApplicaModificheBlocco(Blocco(blocco), lista);
    if (svuota) lista = ModBlck::ListaVuota();
    Blocco(blocco).UltimaRisposta = ModBlck::CostruisciRispostaBlocco(Blocco(blocco), comando);
}

// Offline: a prepared write frame (41 02 L cmd data xor) turned into the
// block's reply (42 01 L cmd 00 data xor) with the table's fixed length byte.
void RispostaDaTramaPreparata(std::string& trama, size_t blocco, uint8_t lunghezza, uint8_t comando) {
    std::string r;
    r += static_cast<char>(ModBlck::InizioRisposta);
    r += static_cast<char>(ModBlck::DirezioneRisposta);
    r += static_cast<char>(lunghezza);
    r += static_cast<char>(comando);
    r += '\0';
    r += trama.substr(4, trama.size() - 5);
    r += static_cast<char>(ModBlck::CalcolaXor(r));
    trama.clear();
    Blocco(blocco).UltimaRisposta = r;
    ModBlck::DecodificaBlocco(r, Blocco(blocco));
}

void AbilitaTastiPaginaMappa(int32_t pagina) {
    auto& ui = Interfaccia();
    switch (pagina) {
    case SCHEDA_MAPPA: ui.FrmMatrix_AbilitaTasti(0); break;
    case SCHEDA_CARBURAZIONE: ui.FRM_ZEBCarburazione_AbilitaTasti(0); break;
    case SCHEDA_CARBURAZIONE_1: ui.FRM_ZEBCarburazione_AbilitaTasti(1); break;
    case SCHEDA_MAPPA_1: ui.FrmMatrix_AbilitaTasti(1); break;
    case SCHEDA_MAPPA_2: ui.FrmMatrix_AbilitaTasti(2); break;
    case SCHEDA_CARBURAZIONE_2: ui.FRM_ZEBCarburazione_AbilitaTasti(2); break;
    default: break;
    }
}

bool Tra(int32_t c, std::initializer_list<int32_t> codici) {
    for (int32_t x : codici)
        if (c == x) return true;
    return false;
}

} // namespace

std::string TitoloConnesso() {
    return ModMain::TestoVoce(VoceTitolo) + ModMain::VersioneProgramma + Spazi + ModMain::NomeConfigurazione;
}

std::string TitoloLineaPersa() {
    return ModMain::TestoVoce(VoceTitolo) + ModMain::VersioneProgramma + " - [" + ModMain::TestoVoce(VoceLineaPersa) +
           "] " + Spazi + ModMain::NomeConfigurazione;
}

namespace {

struct Ricarica {
    QPointer<QWidget> forma;
    std::function<void()> carica;
};
std::vector<Ricarica>& Ricariche() {
    static std::vector<Ricarica> r;
    return r;
}

} // namespace

void RegistraRicarica(QWidget* forma, std::function<void()> ricarica) {
    auto& r = Ricariche();
    std::erase_if(r, [forma](const Ricarica& x) { return x.forma.isNull() || x.forma == forma; });
    r.push_back({forma, std::move(ricarica)});
}

bool RicaricaRegistrata(const QWidget* forma) {
    const auto& r = Ricariche();
    return forma && std::any_of(r.begin(), r.end(), [forma](const Ricarica& x) { return x.forma == forma; });
}

void AggiornaSchedaDopoModifiche(int32_t) {
    // A copy: a form's reload may register or free forms.
    const std::vector<Ricarica> elenco = Ricariche();
    for (const Ricarica& x : elenco)
        if (x.forma && x.forma->isVisible()) x.carica();
}

namespace {

// A reload asked for and not yet made.
bool ricaricaChiesta = false;

} // namespace

void RicaricaQuandoSlotLibero() {
    static const QMetaObject::Connection avviso =
        QObject::connect(&AvvisoSlot::Di(), &AvvisoSlot::Svuotato, &AvvisoSlot::Di(), [] {
            if (!ricaricaChiesta || ModMain::RichiestaPendente != 0) return;
            ricaricaChiesta = false;
            AggiornaSchedaDopoModifiche(ModMain::PaginaCorrente);
        });
    ricaricaChiesta = true;
    AvvisoSlot::AvvisaQuandoLibero();
}

void AzzeraDatiTempoReale() {
    for (size_t k = 0; k <= 32; ++k) ImpostaValore(1, k, 0);
}

void AggiornaCilindriAbilitati() {
    const int32_t cilindri = LeggiValore(3, 1);
    for (int32_t i = 0; i <= 7; ++i) ImpostaValore(3, static_cast<size_t>(16 - i), i < cilindri ? 1 : 0);
}

void CopiaMatSoglie() {
    for (size_t i = 0; i < ModMain::MatSoglie.size() && i < ModMain::MatSoglieModificata.size(); ++i)
        ModMain::MatSoglie[i] = ModMain::MatSoglieModificata[i];
}

void ChiusuraMotore(bool compagnoAttivo) {
    // A companion that is gone gets no quit packet (it would only fail).
    if (compagnoAttivo && ModPipe::PidProcessoCom() != 0) {
        std::string risposta;
        ModPipe::InviaComandoPipe(PIPE_QUIT, {}, ModBlck::AttesaPipe, risposta);
    }
    // A save still waiting in the slot will not run any more.
    ModMain::ConcludiSalvataggio();
    ChiudiLogMem10();
}

void GestioneOffline() {
    auto& ui = Interfaccia();
    const int32_t c = ModMain::RichiestaPendente;
    if (c != 0) {
        if (Tra(c, {REQ_LOAD_CONFIG_FILE, REQ_LOAD_CONFIG_COMP})) {
            ui.CaricaConfigurazioneInMemoria(c, ModMain::PercorsoCaricamento);
            // The caption and the home page name the configuration now in memory.
            ui.ImpostaTitolo(TitoloLineaPersa());
            ui.FRM_ZEBMenu_VisualizzaDatiCentralina(Blocco(0).UltimaRisposta, ModMain::FirmwareFile);
            ui.FRM_ZEBCommutazione_AggiornaSelezioni();
            ui.FRM_ZEBSensori_AggiornaSelezioni();
        }
        if (c == REQ_LOAD_RESULT_TABLE) ui.FrmObd_AggiornaVisualizzazione();
        // A save from the ECU cannot run offline: dropped, its poster is told;
        // a poster that set its own failure entry (the logger's trace, saved
        // while the program searched) has it shown, as a failed save would.
        if (c == REQ_SAVE_CONFIG_FILE) {
            if (ModMain::VoceSalvataggioNonRiuscito != ModMain::VoceSalvataggioPredefinita)
                ModMain::MostraVoce(ModMain::VoceSalvataggioNonRiuscito);
            ModMain::ConcludiSalvataggio();
        }
        if (Tra(c, {REQ_WRITE_BLK3, REQ_WRITE_LAMBDA_PROBE, REQ_WRITE_SWITCH_TEMP}))
            ApplicaOffline(3, ModBlck::ModificheBlocco3, 0x0E);
        CopiaBlocco3 = Blocco(3);
        if (c == REQ_WRITE_BLK2) ApplicaOffline(2, ModBlck::ModificheBlocco2, 0x0D);
        if (LeggiValore(1, 37) & 0x01) ImpostaValore(1, 37, LeggiValore(1, 37) & ~0x01);
        if (Tra(c, {REQ_WRITE_LAMBDA_PROBE, REQ_WRITE_LAMBDA_EMULATION}))
            ApplicaOffline(11, ModBlck::ModificheBlocco11, 0x41, false);
        if (c == REQ_WRITE_TEMP_TABLE && ModBlck::FrameTabellaTemp.size() > 6)
            RispostaDaTramaPreparata(ModBlck::FrameTabellaTemp, 6, 0x24, 0x3C);
        if (c == REQ_WRITE_COMP_TABLES) {
            struct Tabella {
                std::string& trama;
                size_t blocco;
                uint8_t lunghezza;
                uint8_t comando;
            };
            Tabella tabelle[] = {
                {ModBlck::FrameComTGasX, 8, 0x24, 0x7C}, {ModBlck::FrameBlocco7, 7, 0x24, 0x7A},
                {ModBlck::FrameComPGasX, 9, 0x44, 0x7E}, {ModBlck::FrameComPBenX, 17, 0x44, 0x80},
                {ModBlck::FrameComSMag, 13, 0x44, 0x5D},
            };
            for (int32_t k = 0; k < 5; ++k) {
                if (ModBlck::TabellaCompensazioneSel != 255 && ModBlck::TabellaCompensazioneSel != k) continue;
                auto& t = tabelle[k];
                if (t.trama.size() > 5) RispostaDaTramaPreparata(t.trama, t.blocco, t.lunghezza, t.comando);
            }
        }
        if (c == REQ_SET_INJECTORS) {
            ImpostaValore(3, 1, ModBlck::TabellaCilindri.size() > 1 ? ModBlck::TabellaCilindri[1] : 0);
            ImpostaValore(3, 0, ModBlck::TabellaCilindri.size() > 0 ? ModBlck::TabellaCilindri[0] : 0);
            AggiornaCilindriAbilitati();
            Blocco(3).UltimaRisposta = ModBlck::CostruisciRispostaBlocco(Blocco(3), 0x0E);
            ui.FrmInjSetPopUp_AggiornaSelezioni(true);
            ui.FRM_ZEBCommutazione_AggiornaSelezioni();
            ui.FRM_ZEBSensori_AggiornaSelezioni();
        }
        if (c == REQ_WRITE_MAP_AXES) {
            for (int k = 0; k < 3; ++k) {
                ui.FrmMatrix_CaricaAssiInMatrice(k);
                ui.FRM_ZEBCarburazione_CaricaAssiInMatrice(k);
            }
        }
        if (c == REQ_WRITE_MAP0_LINE) {
            ModMain::MatSoglie[15] = static_cast<uint8_t>(ModMain::MatSoglie[15] | 0x04);
            ModRetta::CalcolaCurvaRetta(ModRetta::CurvaCorrezione, ModRetta::RettaCorrezione);
            ModRetta::CompattaCurvaInMappa(ModMain::MappaPagina0, ModRetta::CurvaCorrezione);
            ModRetta::EstraiCurvaDaMappa(ModMain::MappaPagina0, ModRetta::CurvaCorrezione);
        }
        if (c == REQ_WRITE_OPTIONS) {
            CopiaMatSoglie();
            switch (ModMain::PaginaCorrente) {
            case SCHEDA_COMMUTAZIONE: ui.FRM_ZEBCommutazione_AggiornaSelezioni(); break;
            case SCHEDA_SENSORI: ui.FRM_ZEBSensori_AggiornaSelezioni(); break;
            case SCHEDA_GESTIONE: ui.FRM_ZEBGestione_AggiornaSelezioni(); break;
            case SCHEDA_INJDIR: ui.FRM_ZEBinjDir_AggiornaSelezioni(); break;
            default: break;
            }
        }
        if (Tra(c, {REQ_WRITE_BLK12, REQ_APPLY_SEQUENCE_NORMAL, REQ_APPLY_SEQUENCE_ANTICIPATED}))
            ApplicaOffline(12, ModBlck::ModificheBlocco12, 0x44);
        if (c == REQ_WRITE_BLK14) ApplicaOffline(14, ModBlck::ModificheBlocco14, 0x62);
        if (Tra(c, {REQ_WRITE_BLK15, REQ_WRITE_BLK15_BLK16, REQ_APPLY_SEQUENCE_NORMAL, REQ_APPLY_SEQUENCE_ANTICIPATED}))
            ApplicaOffline(15, ModBlck::ModificheBlocco15, 0x6E);
        if (Tra(c, {REQ_WRITE_BLK16, REQ_WRITE_BLK15_BLK16, REQ_APPLY_SEQUENCE_NORMAL, REQ_APPLY_SEQUENCE_ANTICIPATED}))
            ApplicaOffline(16, ModBlck::ModificheBlocco16, 0x74);
        AzzeraDatiTempoReale();
        AbilitaTastiPaginaMappa(ModMain::PaginaCorrente);
        ModMain::RichiestaPendente.Svuota();
    }
    if (ModMain::ApriLoggerRichiesto == 1) {
        if (!ModMain::ConfigurazioneLoggerInAttesa.empty()) {
            // The log's configuration first, once the slot is free; the log on a later tick.
            if (ModMain::RichiestaPendente == 0)
                ModMain::RichiediConfigurazioneLogger(std::exchange(ModMain::ConfigurazioneLoggerInAttesa, {}));
        } else {
            ui.FrmLogger_ApriFileLogger();
            ModMain::ApriLoggerRichiesto = 0;
            ModMain::ConfigurazioneLogger.clear();
        }
    }
}

namespace {

// What a procedure cut short left for the ECU a reconnect has just reached:
// the calibration's restore (the copies of this program run, or the record a
// run cut off left for this ECU; it checks which ECU this is), the end of a
// firmware update cut off after its restart, a change of several frames cut
// off, and then the note of a configuration load into it that did not finish,
// which the update's end may have carried out and removed. The change comes
// after the calibration's restore and the update's end: each of those puts
// back a whole state saved before it began, which holds the half change when
// it began on the ECU that change left; the change's write-back then takes
// the ECU to where it was before the change, where done first it would be
// written over. The load's note writes nothing and comes last, so the last
// box says what the technician must still do. A reconnect that did not
// connect drops this run's mark; the records wait for their ECU. While the
// program ends none of them starts, whenever the end was asked (the ones
// before may have waited on the ECU): no box could say what it wrote or why a
// record went.
void RegistriDopoConnessione(ServiziInterfaccia& ui) {
    // Found again by the update's finish below, for this ECU.
    ModMain::AggiornamentoDaFinire = false;
    ModMain::CopiaDellAggiornamentoDaFinire.clear();
    if (ModMain::StatoConnessione != STATO_CONNESSO) {
        ModMain::RipristinoTaratura = 0.0;
        return;
    }
    struct Registro {
        std::function<void()> esegui;
        bool soloConnessa; // only while the link is still connected
    };
    const Registro registri[] = {{[&ui] { ui.RipristinaDatiTaratura(); }, false},
                                 {[&ui] { ui.AggiornamentoFirmwareNonFinito(); }, true},
                                 {&CambioNonFinito, true},
                                 {[&ui] { ui.CaricamentoNonFinito(); }, false}};
    for (const Registro& r : registri) {
        if (ModMain::ProgrammaInChiusura()) return;
        // Each restore is a run of its own: a write refused its entry is told
        // against what that run wrote.
        ModMain::ScrittureFuoriDaCapo();
        if (!r.soloConnessa || ModMain::StatoConnessione == STATO_CONNESSO) r.esegui();
    }
}

} // namespace

namespace {

// What stopped a tick that threw, told once: the same text again only after
// a tick has run whole since (a live poll, an offline pass, a search that
// found nothing), so that the error coming back at a later connect is told.
std::string cadutaDetta;

// One tick's work, on the separate stack; it lowers the re-entrancy flag itself.
void PassoTimer1() {
    auto& ui = Interfaccia();
    // The link's own work (the connect, its download, what a procedure cut
    // short left for the ECU found) acts on the data memory holds at each
    // step; a request runs in its own generation, a read with none.
    ModMain::ContestoDati contesto(ModMain::GenerazioneMemoria);
    // The exit asked (the window's close, SIGTERM, the companion gone): the
    // main window unloaded, once a tick.
    bool scaricata = false;
    const auto uscitaSeRichiesta = [&ui, &scaricata] {
        if (ModMain::UscitaRichiesta != 1 || std::exchange(scaricata, true)) return;
        ModMain::StatoConnessione = STATO_USCITA;
        ui.ScaricaFinestraPrincipale();
    };

    if (ModMain::RiconnessioneRichiesta == 1) {
        ModMain::RiconnessioneRichiesta = 0;
        ui.ImpostaTitolo(TitoloConnesso());
        ModMain::StatoConnessione = STATO_RICERCA;
        ConnettiCentralina();
        ui.ImpostaTitolo(TitoloConnesso());
        if (ModMain::LineaPersa != 1) VerificaVersioneFirmware(ModMain::FirmwareFile, Blocco(0).UltimaRisposta);
        // The ECU found again after an update answers the identification of
        // the firmware it runs now: its journals follow it before anything
        // left for it is looked for, after an update of this run or one whose
        // program was cut off after its restart. One in its boot loader waits
        // for the update that takes it out. A journal that could not follow
        // (its folder read-only or full) is tried again at the next connect,
        // until one finds it moved or finds no such journal of the ECU
        // connected.
        if (ModMain::StatoConnessione == STATO_CONNESSO && !ModMain::FirmaBoot(Blocco(0).UltimaRisposta)) {
            if (!ModMain::IdentificazionePrimaDellAggiornamento.empty() &&
                ModMain::GiornaliDopoAggiornamento(
                    ModGlobFunct::ConvertiTestoInHex(ModMain::IdentificazionePrimaDellAggiornamento)))
                ModMain::IdentificazionePrimaDellAggiornamento.clear();
            ui.GiornaliDellAggiornamentoNonFinito();
        }
        RegistriDopoConnessione(ui);
    }

    if (ModMain::LineaPersa == 1) {
        ModMain::LineaPersa = 0;
        ModMain::StatoConnessione = STATO_OFFLINE;
        std::string risposta;
        ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, '\x02'), ModBlck::AttesaPipe, risposta);
        ui.ImpostaTitolo(TitoloLineaPersa());
        AzzeraDatiTempoReale();
        if (ModMain::PrimoAvvio == 1) {
            ModMain::PrimoAvvio = 0;
            ModMain::PercorsoCaricamento = ModMain::PercorsoConfigDefault;
            ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
            ModMain::NomeConfigurazione.clear();
        }
        CopiaBlocco3 = Blocco(3);
        ModMain::RipristinoTaratura = 0.0;
    }

    if (ModMain::AvvioTaratura == 1) {
        ModMain::AvvioTaratura = 0;
        // Only a connected, idle link is handed to the calibration: never a
        // search, an offline session or a firmware update. A dropped start
        // gives back the window and the menus that Start locked.
        // A change a record keeps for this ECU is put back before the
        // calibration writes anything.
        if (ModMain::StatoConnessione == STATO_CONNESSO) {
            RipristinoPrimaDiScrivere(0);
            ModMain::StatoConnessione = STATO_TARATURA;
        } else {
            ui.TaraturaNonAvviata();
        }
    }

    if (ModMain::AggiornamentoFirmware == 1) {
        ModMain::AggiornamentoFirmware = 0;
        ui.ImpostaPuntatoreAttesa(true);
        // A change a record keeps for this ECU is put back before the update
        // is prepared: the update's own record then saves the ECU as before it.
        RipristinoPrimaDiScrivere(0);
        // All three run, in this order: the preparation reads the ECU again.
        const bool famiglia0 = ModMain::FirmaHardware[0] == Blocco(0).UltimaRisposta;
        const bool pronta = ModMain::PreparaAggiornamentoEcu();
        const bool famiglia1 = ModMain::FirmaHardware[1] == Blocco(0).UltimaRisposta;
        if (famiglia0 || pronta || famiglia1) {
            ModMain::StatoConnessione = STATO_FIRMWARE;
            ui.FrmFirmware_ImpostaPulsanti(true, false);
            ui.AbilitaTimerVisualizzazione(false);
            const int16_t offset = ui.FrmFirmware_OffsetLingua();
            ui.FrmFirmware_MostraMessaggio(ModMain::TestoVoce(static_cast<int16_t>(offset + VoceFirmwarePronto1)) +
                                           "\r\n\r\n" +
                                           ModMain::TestoVoce(static_cast<int16_t>(offset + VoceFirmwarePronto2)));
        }
        ui.ImpostaPuntatoreAttesa(false);
    } else if (ModMain::AggiornamentoFirmware == 2) {
        ModMain::AggiornamentoFirmware = 0;
        // The identification the update's writes were entered under (memory
        // still holds the one read before it); an ECU that was in its boot
        // loader keeps the one noted before that, or by the update's record.
        if (!Blocco(0).UltimaRisposta.empty() && !ModMain::FirmaBoot(Blocco(0).UltimaRisposta))
            ModMain::IdentificazionePrimaDellAggiornamento = Blocco(0).UltimaRisposta;
        ModMain::RiconnessioneRichiesta = 1;
        ui.FrmFirmware_ImpostaPulsanti(false, true);
        ui.AbilitaTimerVisualizzazione(true);
    }

    uscitaSeRichiesta();

    switch (ModMain::StatoConnessione) {
    case STATO_CONNESSO:
        if (ModMain::RichiestaPendente != 0) {
            ModMain::StatoConnessione = STATO_ESECUZIONE;
            ui.ImpostaPuntatoreAttesa(true);
            EseguiRichiesta();
            ModMain::StatoConnessione = STATO_CONNESSO;
            ui.ImpostaPuntatoreAttesa(false);
        } else if (!LeggiMappaPaginaAperta()) {
            LeggiTempoReale();
        }
        break;
    case STATO_TARATURA:
        ui.EseguiTaratura();
        // The runner hands the link back itself; without one nothing runs.
        if (ModMain::StatoConnessione == STATO_TARATURA) ModMain::StatoConnessione = STATO_CONNESSO;
        break;
    case STATO_OFFLINE:
        GestioneOffline();
        break;
    default:
        break;
    }
    // An exit asked while this tick's work ran (a change being written ends
    // first, its box included) goes as that work ends, not a tick later.
    uscitaSeRichiesta();

    cadutaDetta.clear();
    Timer1Attivo = 0;
}

} // namespace

namespace {

// A tick that threw: the flag lowered, the pointer given back and the link
// sent back to its search (or to the exit already asked), the user told which
// step stopped and why. Nothing it threw goes on into the events' loop.
void TickCaduto(std::exception_ptr e) {
    const int32_t stato = ModMain::StatoConnessione;
    QString perche;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        perche = QString::fromLocal8Bit(x.what());
    } catch (...) {
        perche = ModMain::VoceLingua(VoceErroreSenzaNome);
    }
    if (ModMain::UscitaRichiesta != 1) {
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::RiconnessioneRichiesta = 1;
    }
    auto& ui = Interfaccia();
    ui.ImpostaPuntatoreAttesa(false);
    const int16_t voce = stato == STATO_RICERCA    ? VoceRicercaCaduta
                         : stato == STATO_CONNESSO ? VoceLetturaCaduta
                                                   : VoceCollegamentoCaduto;
    const std::string detta = std::to_string(voce) + '\n' + perche.toStdString();
    if (detta != cadutaDetta) {
        cadutaDetta = detta;
        // The tick's own box: it holds the link, as the tick's other boxes do.
        ModMain::MostraVoceEDettagli(voce, perche);
    }
    Timer1Attivo = 0;
}

// One tick with whatever it throws caught at its top. The slot's emptying
// is told once the tick has ended, so that nothing waiting for the slot posts
// or reloads in the middle of the tick's work (a connect, the executor).
void PassoTimer1Protetto() {
    const AvvisoSlot::Trattieni avviso;
    try {
        PassoTimer1();
    } catch (...) {
        TickCaduto(std::current_exception());
    }
}

// The flag raised for a tick that may start now: none runs, and the flash is
// not being programmed (the link then belongs to the firmware page: link
// loss, reconnect and exit wait until the sequence has ended).
bool PrendiTimer1() {
    if (Timer1Attivo == 1 || ModMain::ProgrammazioneFirmwareInCorso) return false;
    Timer1Attivo = 1;
    return true;
}

} // namespace

// The tick runs on the separate stack: the events its waits let run (a
// click, and a dialog it opens) run beside it, not above it, so that a dialog
// left open never holds the link; its next ticks run from the dialog's loop.
void Timer1_Timer() {
    if (PrendiTimer1()) Piattaforma::EseguiSuPilaSeparata(&PassoTimer1Protetto);
}

void AvviaTimer1() {
    if (PrendiTimer1()) Piattaforma::AvviaSuPilaSeparata(&PassoTimer1Protetto);
}

} // namespace MDIFrm
