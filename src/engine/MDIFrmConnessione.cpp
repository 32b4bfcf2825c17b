// The connect procedure: port search, ECU recognition and the initial download.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "core/ModMainPercorsi.h"
#include "core/ModRetta.h"
#include "engine/MDIFrmLetture.h"
#include "engine/MDIFrmMem10.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "engine/ModMainImmagineFirmware.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainPorte.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

using ModPipe::EsitoTransazione;

namespace ModMain {

std::string PrimiN(const std::string& s, size_t k) { return s.substr(0, std::min(k, s.size())); }

std::string UltimiN(const std::string& s, size_t k) { return s.size() <= k ? s : s.substr(s.size() - k); }

std::string ChiaveCodaCorta(const std::string& s) { return PrimiN(UltimiN(s, 57), 29); }

std::string ChiaveCoda(const std::string& s) { return ChiaveCodaCorta(s) + PrimiN(UltimiN(s, 15), 14); }

std::vector<int32_t> SondeSenzaRisposta() {
    std::vector<int32_t> blocchi;
    for (const auto& [blocco, capacita] :
         {std::pair{18, FunzioneEstesaEcu}, std::pair{19, AbilitaNuovaObd}, std::pair{21, Mem10Disponibile}})
        if (capacita.Valore() == CapacitaEcu::Ignota) blocchi.push_back(blocco);
    return blocchi;
}

} // namespace ModMain

namespace MDIFrm {

namespace {

constexpr int16_t VoceCom = 45;
constexpr int16_t VoceUsb = 46;
constexpr int16_t VoceRicerca = 48;
constexpr int16_t VoceRipristinoPorta = 49;
constexpr int16_t VoceScaricato = 56;
constexpr int16_t VoceNonRiconosciuta1 = 71;
constexpr int16_t VoceNonRiconosciuta2 = 72;
constexpr int16_t VoceBloccoSenzaRisposta = 825;
constexpr int16_t VoceDatiSenzaRisposta = 826;
// A download that ended connected with probes never answered: the blocks
// follow it; with block 18 among them, the second entry too.
constexpr int16_t VoceLetturaIncompleta = 1034;
constexpr int16_t VoceIdentitaIncompleta = 1035;

constexpr double PausaRipristinoUs = 500'000;
// Attempts on one port that may end without a well-formed identification, and
// downloads on it that may fail, before the search gives up on that device: a
// reply lost once is asked for again, one that never comes ends the search.
constexpr int16_t TentativiPerPorta = 3;
// Times a capability probe is asked before the capability counts as unknown.
constexpr int16_t TentativiSonda = 3;
// The failed download step was no block read: a vector half, a table.
constexpr int32_t NessunBlocco = -1;
constexpr double PassoLampeggioUs = 100'000;
// The pause before a step of the search or the download refused unsent is done again.
constexpr double PausaDopoRifiutoUs = 50'000;

BloccoParametri& BloccoTabella(size_t n) { return ModBlck::BloccoDefinito(n); }

void ImpostaValoreBlocco(size_t blocco, size_t k, int32_t v) {
    if (blocco >= TabellaBlocchi.size()) return;
    auto& valori = BloccoTabella(blocco).Valori;
    if (k < valori.size()) valori[k] = v;
}

int32_t LeggiValoreBlocco(size_t blocco, size_t k) {
    if (blocco >= TabellaBlocchi.size()) return 0;
    const auto& valori = BloccoTabella(blocco).Valori;
    return k < valori.size() ? valori[k] : 0;
}

// A step of the search or the download refused unsent because another
// transaction held the pipe: neither the port nor the ECU failed, so it is
// done again once the events have run a moment and the holder could go on;
// only STOP, the exit or a lost link end the wait, with the refusal.
template <typename Passo>
EsitoTransazione FinoAllaLineaLibera(const Passo& passo) {
    for (;;) {
        const EsitoTransazione r = passo();
        if (r != EsitoTransazione::RifiutataNonInviata || ModMain::LineaPersa == 1 || ModMain::UscitaRichiesta == 1)
            return r;
        ModGlobFunct::AttendiMicrosecondi(PausaDopoRifiutoUs);
    }
}

EsitoTransazione Invia(int32_t codice, const std::string& dati, std::string& pacchetto) {
    return FinoAllaLineaLibera([&] { return ModPipe::InviaComandoPipe(codice, dati, ModBlck::AttesaPipe, pacchetto); });
}

EsitoTransazione Invia(int32_t codice, const std::string& dati) {
    std::string pacchetto;
    return Invia(codice, dati, pacchetto);
}

std::string Byte(int32_t v) { return std::string(1, static_cast<char>(v & 0xFF)); }

// Titled with the product title, but for an identifier matched only by its
// short tail key, whose box gives no title.
void MessaggioNonRiconosciuta(bool conTitolo) {
    const QString testo = Piattaforma::TestoDaCharset(
        ModMain::TestoVoce(VoceNonRiconosciuta1) + "\r\n\r\n" + ModMain::TestoVoce(VoceNonRiconosciuta2),
        ModMain::CharsetCorrente());
    Piattaforma::MostraMessaggio(testo, conTitolo ? ModMain::TitoloProdotto() : QString(),
                                 Piattaforma::IconaMessaggio::Nessuna, Piattaforma::PulsantiMessaggio::Ok);
}

// The search stops on a download the ECU keeps failing: the message names the
// block whose read brought no good reply.
void MessaggioDownloadFallito(int32_t blocco) {
    const std::string testo = blocco < 0 ? ModMain::TestoVoce(VoceDatiSenzaRisposta)
                                                     : ModMain::TestoVoce(VoceBloccoSenzaRisposta) + " " +
                                                           std::to_string(blocco) + ".";
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()),
                                 {},
                                 Piattaforma::IconaMessaggio::Esclamazione, Piattaforma::PulsantiMessaggio::Ok);
}

// The ECU connected did not answer some capability probe however often it
// was asked: which blocks, and, for block 18, that its identity is not known.
void MessaggioLetturaIncompleta() {
    std::string blocchi;
    for (const int32_t n : ModMain::SondeSenzaRisposta()) blocchi += (blocchi.empty() ? " " : ", ") + std::to_string(n);
    std::string testo = ModMain::TestoVoce(VoceLetturaIncompleta) + blocchi + ".";
    if (ModMain::FunzioneEstesaEcu.Valore() == CapacitaEcu::Ignota)
        testo += "\r\n\r\n" + ModMain::TestoVoce(VoceIdentitaIncompleta);
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()),
                                 {},
                                 Piattaforma::IconaMessaggio::Esclamazione, Piattaforma::PulsantiMessaggio::Ok);
}

// SetCom.ini's first block whose request frame, meant to read the block, is
// not one the pipe's gate lets through as a read (`TramaDiLettura`: not one
// whole frame, or a command that changes the ECU or that the command table
// does not name), or is a read of another block (`ComandoDelBlocco`), whose
// reply would be taken for this block's. Such a frame must never go out.
struct LetturaRifiutata {
    size_t blocco;
    bool altroBlocco; // a whole read, of another block
};
std::optional<LetturaRifiutata> LetturaCheCambia() {
    for (size_t n = 0; n < TabellaBlocchi.size(); ++n) {
        const std::string trama = ModGlobFunct::ConvertiHexInTesto(BloccoTabella(n).TramaRichiesta);
        if (!TramaDiLettura(trama)) return LetturaRifiutata{n, false};
        if (!ComandoDelBlocco(n, trama)) return LetturaRifiutata{n, true};
    }
    return std::nullopt;
}

// Boot state: the ECU can only be reprogrammed; live values at rest.
void FermaDatiBoot() {
    ImpostaValoreBlocco(1, 37, 0);
    ImpostaValoreBlocco(1, 32, 0);
}

} // namespace

EsitoPrimaLista RiconosciPrimaLista(const std::string& pacchetto, bool& parziale, size_t& indice) {
    parziale = false;
    const auto& elenco = ModBlck::ElencoFirmwareTipo1;
    const auto& numeri = ModBlck::NumeriFirmwareTipo1;
    const std::string& firma1 = ModMain::FirmaHardware[1];
    for (size_t k = 0; k < elenco.size(); ++k) {
        const int32_t numero = k < numeri.size() ? numeri[k] : 0;
        if (numero == 0) {
            if (ModMain::ChiaveCodaCorta(pacchetto) == ModMain::ChiaveCodaCorta(elenco[k])) parziale = true;
            if (ModMain::ChiaveCoda(pacchetto) == ModMain::ChiaveCoda(elenco[k])) {
                indice = k;
                return EsitoPrimaLista::BootA;
            }
        } else {
            const std::string r = ModMain::UltimiN(pacchetto, 6);
            if (r == firma1) return EsitoPrimaLista::BootB;
            if (ModMain::PrimiN(r, 4) == ModMain::PrimiN(firma1, 4)) return EsitoPrimaLista::Rifiuto;
        }
    }
    return EsitoPrimaLista::Nessuno;
}

bool RiconosciSecondaLista(const std::string& pacchetto) {
    const auto& elenco = ModBlck::ElencoFirmwareAltri;
    const auto& numeri = ModBlck::NumeriFirmwareAltri;
    for (size_t k = 0; k < elenco.size(); ++k) {
        const int32_t numero = k < numeri.size() ? numeri[k] : 0;
        if (numero == 0) {
            if (ModMain::ChiaveCoda(pacchetto) == ModMain::ChiaveCoda(elenco[k])) {
                ModMain::VarianteHardware = 0;
                ModMain::FileFirmwareScelto = ModMain::PercorsoFirmwareNuovoHw;
                return true;
            }
        } else if (ModMain::UltimiN(ModMain::PrimiN(pacchetto, 41), 22) ==
                   ModMain::UltimiN(ModMain::PrimiN(elenco[k], 33), 22)) {
            // The packet carries the frame behind its 8-byte header: frame bytes 12-33 on both sides.
            ModMain::VarianteHardware = 1;
            ModMain::FileFirmwareScelto = ModMain::PercorsoFirmwareVecchioHw;
            return true;
        }
    }
    return false;
}

namespace {

// One block read of the download: its reply payload kept for the decode phase.
// A read that brought no reply to this block's request (the ECU did not
// answer, or a late reply to another request came), or a reply to another
// block's read, fails the download, so that no block is decoded from nothing
// or from another block's reply; a capability probe (`sonda`) judges its
// reply itself.
void LeggiBloccoDownload(size_t n, EsitoTransazione& esito, std::array<std::string, 22>& risposte,
                         bool sonda = false) {
    if (esito != EsitoTransazione::Fatta || n >= TabellaBlocchi.size() || n >= risposte.size()) return;
    std::string pacchetto;
    const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(BloccoTabella(n).TramaRichiesta);
    esito = Invia(PIPE_ECU_FRAME, richiesta, pacchetto);
    if (esito != EsitoTransazione::Fatta) return;
    if (!sonda && (!ModBlck::RispostaDellaRichiesta(richiesta) || !ComandoDelBlocco(n, ModPipe::DatiRispostaPipe))) {
        esito = EsitoTransazione::SenzaRisposta;
        return;
    }
    risposte[n] = ModPipe::DatiRispostaPipe;
}

void DecodificaDownload(size_t n, const std::array<std::string, 22>& risposte) {
    if (n >= TabellaBlocchi.size()) return;
    BloccoTabella(n).UltimaRisposta = risposte[n];
    ModBlck::DecodificaBlocco(BloccoTabella(n).UltimaRisposta, BloccoTabella(n));
}

// Memory's edit copies as a download found them, before it put the ECU's
// data in their place: an edit made while the program searched (a map's
// cells against its undo copy, the working axes, the threshold table's edit
// copy against the table) may wait in the slot to be written into the ECU found.
struct CopieModifica {
    std::array<PaginaMappa, 3> pagine{}, undo{};
    TabellaSoglie soglie{}, soglieModificate{};
    std::array<uint8_t, 3> undoDisponibile{};
    std::array<uint8_t, ColonnePaginaMappa> asseRpm{};
    std::array<uint8_t, RighePaginaMappa> asseTinj{};
    // The working axes the download made from the ECU's vectors.
    std::array<uint8_t, ColonnePaginaMappa> asseRpmEcu{};
    std::array<uint8_t, RighePaginaMappa> asseTinjEcu{};
};
// The requests that write the threshold table's edit copy.
constexpr int32_t ScrittureOpzioni[] = {REQ_WRITE_OPTIONS, REQ_WRITE_BLK3_OPTIONS, REQ_SELECT_MAP0_EDITOR,
                                        REQ_SELECT_MAP1_EDITOR, REQ_SELECT_MAP2_EDITOR};
// Set by the download of the connect under way.
std::optional<CopieModifica> CopieSostituite;

// The same ECU found with the same data, a change of this generation waiting
// in the slot: what the user changed (the cells of the map it writes, the
// points of the axes, the bytes of the threshold table's edit copy) goes onto
// what the ECU holds, so that the write carries it and nothing else.
void RiportaModificaInAttesa(const CopieModifica& copie) {
    const int32_t c = ModMain::RichiestaPendente;
    if (c == 0 || ModMain::RichiestaSenzaModifiche(c) || ModMain::GenerazioneDellaRichiesta() != ModMain::GenerazioneDati)
        return;
    const int k = c == REQ_WRITE_MAP1 ? 1 : c == REQ_WRITE_MAP2 ? 2
                : c == REQ_WRITE_MAP0 || c == REQ_WRITE_MAP0_RESET_ACQ ? 0 : -1;
    if (k >= 0) {
        const size_t m = static_cast<size_t>(k);
        PaginaMappa& pagina = ModMain::PaginaMappaK(k);
        for (size_t r = 0; r < pagina.size(); ++r)
            for (size_t x = 0; x < pagina[r].size(); ++x)
                if (copie.pagine[m][r][x] != copie.undo[m][r][x]) pagina[r][x] = copie.pagine[m][r][x];
        ModMain::UndoDisponibileK(k) = copie.undoDisponibile[m];
    }
    if (c == REQ_WRITE_MAP_AXES) {
        // The executor builds the vectors it writes from the working axes.
        for (size_t i = 0; i < copie.asseRpm.size(); ++i)
            if (copie.asseRpm[i] != copie.asseRpmEcu[i]) ModMain::AsseRpmLavoro[i] = copie.asseRpm[i];
        for (size_t i = 0; i < copie.asseTinj.size(); ++i)
            if (copie.asseTinj[i] != copie.asseTinjEcu[i]) ModMain::AsseTinjLavoro[i] = copie.asseTinj[i];
    }
    // The options' writers send the table's edit copy.
    if (std::find(std::begin(ScrittureOpzioni), std::end(ScrittureOpzioni), c) != std::end(ScrittureOpzioni))
        for (size_t i = 0; i < copie.soglie.size(); ++i)
            if (copie.soglieModificate[i] != copie.soglie[i]) ModMain::MatSoglieModificata[i] = copie.soglieModificate[i];
}

// The map editor shown gets the axes and the maps just read: a grid left
// showing the old values would be written back over the ECU's by its next edit.
void AssiPaginaCorrente() {
    auto& ui = Interfaccia();
    auto editor = [&ui](int k) {
        ui.FrmMatrix_CaricaAssiInMatrice(k);
        ui.FrmMatrix_CaricaMatriceInGriglia(k);
        ui.FrmMatrix_ColoraMatriceGradiente(k);
    };
    auto carburazione = [&ui](int k) {
        ui.FRM_ZEBCarburazione_CaricaAssiInMatrice(k);
        ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(k);
        ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(k);
    };
    switch (ModMain::PaginaCorrente) {
    case SCHEDA_MAPPA: editor(0); break;
    case SCHEDA_CARBURAZIONE: carburazione(0); break;
    case SCHEDA_MAPPA_1: editor(1); break;
    case SCHEDA_CARBURAZIONE_1: carburazione(1); break;
    case SCHEDA_MAPPA_2: editor(2); break;
    case SCHEDA_CARBURAZIONE_2: carburazione(2); break;
    default: break;
    }
}

// The read whose failure ended a download: its request frame, each vector
// half and each table a read of its own as each block is, and the block it
// reads (NessunBlocco for a vector half or a table).
struct LetturaFallita {
    std::string richiesta;
    int32_t blocco = NessunBlocco;
};

// The initial download, from the identification request's result. Reads
// everything first; only when every read worked are the replies decoded and
// the link connected. A map, table or vectors whose read failed are zeros in
// memory, and `ModMain::NonLette` tells they were not read. On a failure
// `fallita` names the read that failed.
EsitoTransazione ScaricaCentralina(EsitoTransazione esito, const std::string& rispostaIdentificazione,
                                   int32_t numeroCom, LetturaFallita& fallita) {
    auto& ui = Interfaccia();
    std::array<std::string, 22> risposte;
    fallita = {};
    auto bloccoFallito = [&](size_t n) {
        fallita.blocco = static_cast<int32_t>(n);
        fallita.richiesta = ModGlobFunct::ConvertiHexInTesto(BloccoTabella(n).TramaRichiesta);
    };
    // A vector half or a table: the exchange of the transfer that failed.
    auto trasferimentoFallito = [&](uint32_t scambiPrima) {
        fallita.blocco = NessunBlocco;
        fallita.richiesta = ModBlck::ScambiFalliti != scambiPrima ? ModBlck::UltimaRichiestaFallita : std::string();
    };
    auto leggi = [&](size_t n) {
        if (esito != EsitoTransazione::Fatta) return;
        LeggiBloccoDownload(n, esito, risposte);
        if (esito != EsitoTransazione::Fatta) bloccoFallito(n);
    };
    // A map, the table or the vectors whose read fails (the vectors: the ECU
    // refused them or answered short) are recorded as not read and take
    // these zeros: nothing of an ECU connected before stays in memory.
    PaginaMappa mappa0{}, mappaAdat{}, mappaMape{};
    TabellaSoglie soglie{};
    bool mappa0Letta = false, soglieLette = false, adatLetta = false, mapeLetta = false;
    ModBlck::VettoreGiri vettore1{};
    ModBlck::VettoreTempi vettore2{};

    if (esito == EsitoTransazione::Fatta) {
        // From here memory takes this ECU's data: the generation moves first.
        ModMain::AvanzaGenerazione();
        const std::string& r = rispostaIdentificazione;
        BloccoTabella(0).UltimaRisposta = r.size() > 6 ? r.substr(5, r.size() - 6) : std::string();
        leggi(1);
    }
    for (size_t n : {2, 3, 5, 6, 7, 8, 9, 17, 13}) leggi(n);
    // A map the ECU did not give is not read; one refused unsent is read
    // once the line is free, and ends the download only with STOP or the exit.
    auto mappa = [&](const auto& lettura) {
        const EsitoTransazione r = FinoAllaLineaLibera(lettura);
        if (r == EsitoTransazione::RifiutataNonInviata) esito = r;
        return r == EsitoTransazione::Fatta;
    };
    if (esito == EsitoTransazione::Fatta) soglieLette = mappa([&] { return ModBlck::LeggiMappaEcu(mappa0, soglie, &mappa0Letta); });
    if (esito == EsitoTransazione::Fatta) adatLetta = mappa([&] { return ModBlck::LeggiMappaAdat(mappaAdat); });
    if (esito == EsitoTransazione::Fatta) mapeLetta = mappa([&] { return ModBlck::LeggiMappaMape(mappaMape); });
    for (size_t n : {11, 12, 14, 15, 16, 4, 10}) leggi(n);
    bool vettoriLetti = false;
    std::array<bool, 4> tabelleLette{};
    if (esito == EsitoTransazione::Fatta) {
        const uint32_t scambi = ModBlck::ScambiFalliti;
        const EsitoTransazione r =
            FinoAllaLineaLibera([&] { return ModBlck::LeggiScriviVettori(vettore1, vettore2, 0); });
        // Vectors the ECU refused or sent short are not read; any other failure ends the download.
        if (r != EsitoTransazione::Fatta && r != EsitoTransazione::RifiutataDallaCentralina &&
            r != EsitoTransazione::RispostaCorta) {
            esito = r;
            trasferimentoFallito(scambi);
        }
        vettoriLetti = r == EsitoTransazione::Fatta;
    }
    if (esito == EsitoTransazione::Fatta) {
        const uint32_t scambi = ModBlck::ScambiFalliti;
        esito = FinoAllaLineaLibera([&] {
            return ModBlck::LeggiTabelleMappetta(ModBlck::DatiGrezzi1B, ModBlck::DatiGrezzi1C, ModBlck::DatiGrezzi20,
                                                 ModBlck::DatiGrezzi1F, true, &tabelleLette);
        });
        if (esito != EsitoTransazione::Fatta) trasferimentoFallito(scambi);
    }

    // Capability probes: present when the ECU answers its request with
    // result 0 and the block's read command, absent when it answers otherwise. A
    // probe the ECU did not answer (no reply, a damaged one, a late one to
    // another request) says nothing of the block: it is asked again, the port
    // opened again first when the ECU fell silent; one never answered leaves
    // the capability unknown, told once the connect ends. A failed download
    // leaves it absent.
    auto sonda = [&](size_t blocco) -> CapacitaEcu {
        const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(BloccoTabella(blocco).TramaRichiesta);
        for (int16_t tentativo = 0; tentativo < TentativiSonda; ++tentativo) {
            LeggiBloccoDownload(blocco, esito, risposte, true);
            if (esito != EsitoTransazione::Fatta) {
                bloccoFallito(blocco);
                return CapacitaEcu::Assente;
            }
            std::vector<uint8_t> b;
            ModGlobFunct::ConvertiTestoInByte(ModPipe::DatiRispostaPipe, b);
            if (ModPipe::StatoRisposta == 0) {
                // The ECU fell silent: the port is opened again before the probe is.
                esito = Invia(PIPE_OPEN_PORT, Byte(numeroCom));
                if (esito != EsitoTransazione::Fatta) {
                    bloccoFallito(blocco);
                    return CapacitaEcu::Assente;
                }
                continue;
            }
            if (!ModBlck::RispostaDellaRichiesta(richiesta)) continue;
            const bool presente = b.size() > 4 && b[4] == 0 && ComandoDelBlocco(blocco, ModPipe::DatiRispostaPipe);
            return presente ? CapacitaEcu::Presente : CapacitaEcu::Assente;
        }
        return CapacitaEcu::Ignota;
    };
    // A block never answered for is neither read nor decoded.
    ModMain::FunzioneEstesaEcu = CapacitaEcu::Assente;
    if (esito == EsitoTransazione::Fatta) ModMain::FunzioneEstesaEcu = sonda(18);
    ModMain::AbilitaNuovaObd = CapacitaEcu::Assente;
    if (esito == EsitoTransazione::Fatta) ModMain::AbilitaNuovaObd = sonda(19);
    if (esito == EsitoTransazione::Fatta && ModMain::AbilitaNuovaObd.Confermata()) leggi(20);
    ModMain::Mem10Disponibile = CapacitaEcu::Assente;
    if (esito == EsitoTransazione::Fatta) ModMain::Mem10Disponibile = sonda(21);
    if (esito == EsitoTransazione::Fatta && ModMain::Mem10Disponibile.Confermata()) leggi(21);
    if (esito != EsitoTransazione::Fatta) return esito;

    for (size_t n : {1, 2, 3, 5, 6, 7, 8, 9, 17, 13, 11, 12, 14}) DecodificaDownload(n, risposte);
    if (ModMain::FunzioneEstesaEcu.Confermata()) DecodificaDownload(18, risposte);
    if (ModMain::AbilitaNuovaObd.Confermata()) {
        DecodificaDownload(19, risposte);
        DecodificaDownload(20, risposte);
    }
    if (ModMain::Mem10Disponibile.Confermata()) DecodificaDownload(21, risposte);
    Interfaccia().LeggiNomeConfigurazione(ModMain::NomeConfigurazione, ModMain::NotaConfigurazione);
    ModBlck::TempoBlocco = ModBlck::CalcolaFattoreGiriTempo(LeggiValoreBlocco(3, 1), LeggiValoreBlocco(3, 0));
    if (ModMain::AggiornaPassoCarico) ModMain::AggiornaPassoCarico();
    for (size_t n : {15, 16, 4, 10}) DecodificaDownload(n, risposte);

    ModMain::NonLette = {{!mappa0Letta, !adatLetta, !mapeLetta},
                         !soglieLette,
                         !vettoriLetti,
                         {!tabelleLette[0], !tabelleLette[1], !tabelleLette[2], !tabelleLette[3]}};
    CopieModifica copie;
    for (int k = 0; k < 3; ++k) {
        const size_t m = static_cast<size_t>(k);
        copie.pagine[m] = ModMain::PaginaMappaK(k);
        copie.undo[m] = ModMain::UndoPaginaK(k);
        copie.undoDisponibile[m] = ModMain::UndoDisponibileK(k);
    }
    copie.asseRpm = ModMain::AsseRpmLavoro;
    copie.asseTinj = ModMain::AsseTinjLavoro;
    copie.soglie = ModMain::MatSoglie;
    copie.soglieModificate = ModMain::MatSoglieModificata;
    AzzeraPaginaMappaTentata();
    ModBlck::CopiaMappa(mappa0, ModMain::MappaPagina0);
    ModMain::AllineaUndoPagina(0);
    ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = soglie;
    ModRetta::EstraiCurvaDaMappa(mappa0, ModRetta::CurvaCorrezione);
    ModBlck::CopiaMappa(mappaAdat, ModMain::MappaPagina1);
    ModMain::AllineaUndoPagina(1);
    ModBlck::CopiaMappa(mappaMape, ModMain::MappaPagina2);
    ModMain::AllineaUndoPagina(2);
    ModBlck::VettoreRpm = vettore1;
    ModBlck::VettoreTinj = vettore2;
    // Vectors the conversion refuses leave the axes at zero, not at another ECU's.
    ModMain::AsseRpmLavoro = {};
    ModMain::AsseTinjLavoro = {};
    MDIFrm::Interfaccia().CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                             ModMain::AsseTinjLavoro, true);
    copie.asseRpmEcu = ModMain::AsseRpmLavoro;
    copie.asseTinjEcu = ModMain::AsseTinjLavoro;
    CopieSostituite = copie;
    AssiPaginaCorrente();

    // The full bar blinks for one second.
    ui.FRM_ZEBPortSearch_ImpostaMessaggio(ModMain::TestoVoce(VoceScaricato));
    ui.FRM_ZEBPortSearch_AbilitaTMR(false);
    ui.FRM_ZEBPortSearch_BarraPiena();
    bool barraVisibile = true;
    for (int i = 0; i < 10; ++i) {
        barraVisibile = !barraVisibile;
        ui.FRM_ZEBPortSearch_BarraVisibile(barraVisibile);
        ModGlobFunct::AttendiMicrosecondi(PassoLampeggioUs);
    }

    ModMain::UnitaRpm = (LeggiValoreBlocco(3, 33) & 0x40) ? 128 : 64;
    ui.FRM_ZEBPortSearch_ImpostaMessaggio(ModMain::TestoVoce(VoceRicerca));
    ModMain::StatoConnessione = STATO_CONNESSO;
    ModMain::PrimoAvvio = 0;
    ui.MDIForm_Resize();
    ui.FRM_ZEBCommutazione_RiempiCmbSwtch();
    ui.FRM_ZEBCommutazione_AggiornaSelezioni();
    return EsitoTransazione::Fatta;
}

// The search from the remembered port, until an ECU is recognised or a flag
// ends it; the index of the last candidate port.
size_t CercaCentralina(ServiziInterfaccia& ui) {
    bool tuttePorte = true;
    int16_t fallimenti = 0;
    // Attempts without a well-formed identification and failed downloads on
    // the port `comConteggi`, the last whose device answered. A pass on which
    // it stays silent leaves them: the ECU answers in order, so the late reply
    // of a read that failed holds up the identification after it, and a device
    // that answers so late every time is still given up on. They start again
    // when a device on another port answers.
    int16_t identificazioniMancate = 0;
    int16_t downloadFalliti = 0;
    int32_t comConteggi = -1;
    // The request of the read whose failure ended the last failed download.
    std::string letturaFallita;
    int32_t comVoluto = 0;
    if (const auto ricordata = ModMain::LeggiPortaRicordata()) {
        comVoluto = *ricordata;
        tuttePorte = false;
    }

    Invia(PIPE_INIT, Byte(0));
    ModMain::ElencaPorteCom(ui.FRM_ZEBConnected_CMB_Seriali());

    size_t candidato = 0;
    bool trovato = false;
    for (size_t i = 0; i < ModMain::ListaPorte.size(); ++i)
        if (ModMain::ListaPorte[i].NumeroCom == comVoluto) {
            candidato = i;
            trovato = true;
            break;
        }
    if (!trovato) tuttePorte = true;

    Invia(PIPE_RESET_PORT, Byte(0));

    std::string sonde;
    for (size_t k = 0; k < ModBlck::ElencoFirmwareAltri.size(); ++k) {
        if (k > 0) sonde += "//";
        sonde += ModBlck::ElencoFirmwareAltri[k];
    }

    for (;;) {
        const int32_t com = ModMain::ListaPorte.at(candidato).NumeroCom;
        ui.FRM_ZEBPortSearch_AbilitaTMR(true);
        ui.FRM_ZEBPortSearch_ImpostaMessaggio(
            ModMain::TestoVoce(VoceRicerca) +
            (com != 0 ? ModMain::TestoVoce(VoceCom) + std::to_string(com) : ModMain::TestoVoce(VoceUsb)));

        Invia(PIPE_PROBE_LIST, sonde);
        std::string pacchetto;
        EsitoTransazione esito = Invia(PIPE_OPEN_PORT, Byte(com), pacchetto);

        bool parziale = false;
        size_t indice = 0;
        const EsitoPrimaLista prima = RiconosciPrimaLista(pacchetto, parziale, indice);
        if (prima == EsitoPrimaLista::BootA) {
            ModMain::FirmaHardware[0] = ModBlck::ElencoFirmwareTipo1[indice];
            ModMain::VarianteHardware = 0;
            ModMain::FileFirmwareScelto = ModMain::PercorsoFirmwareNuovoHw;
            BloccoTabella(0).UltimaRisposta = ModMain::FirmaHardware[0];
            FermaDatiBoot();
            Invia(PIPE_SET_MODE, Byte(2));
            break;
        }
        if (prima == EsitoPrimaLista::BootB) {
            // The reference frame of the old family: its image, whatever an
            // earlier connect had found, so that the right firmware is offered.
            ModMain::VarianteHardware = 1;
            ModMain::FileFirmwareScelto = ModMain::PercorsoFirmwareVecchioHw;
            BloccoTabella(0).UltimaRisposta = ModMain::FirmaHardware[1];
            FermaDatiBoot();
            break;
        }
        if (prima == EsitoPrimaLista::Rifiuto) {
            MessaggioNonRiconosciuta(true);
            ModMain::UscitaRichiesta = 1;
            break;
        }
        if (parziale) {
            MessaggioNonRiconosciuta(false);
            ModMain::UscitaRichiesta = 1;
            break;
        }
        if (ModMain::LineaPersa == 1 || ModMain::UscitaRichiesta == 1) break;

        if (esito == EsitoTransazione::Fatta && ModPipe::StatoRisposta == 1) {
            if (com != comConteggi) {
                identificazioniMancate = downloadFalliti = 0;
                comConteggi = com;
            }
            // Answered but not recognised at once: reset the port and ask for the identification.
            ui.FRM_ZEBPortSearch_ImpostaMessaggio(ModMain::TestoVoce(VoceRipristinoPorta));
            esito = Invia(PIPE_RESET_PORT, Byte(0), pacchetto);
            ModGlobFunct::AttendiMicrosecondi(PausaRipristinoUs);
            const std::string identificazione = ModGlobFunct::ConvertiHexInTesto(BloccoTabella(0).TramaRichiesta);
            if (esito == EsitoTransazione::Fatta) esito = Invia(PIPE_ECU_FRAME, identificazione, pacchetto);
            // Timed out: the pipe layer raised the link-lost and exit flags.
            if (esito == EsitoTransazione::Scaduta) break;
            // Refused unsent only once STOP or the exit was asked.
            if (esito == EsitoTransazione::RifiutataNonInviata) continue;
            // A garbled reply, or one the line lost or damaged, says nothing about
            // the device: only a well-formed one names the ECU. A garbled one is
            // asked for again a few times in a row; a device that never gives a
            // well-formed one is not recognised. A lost one (no reply at all) is
            // a port that did not answer this time, never an unknown device.
            const bool identificata = esito == EsitoTransazione::Fatta && ModBlck::RispostaDellaRichiesta(identificazione);
            const bool persa = esito == EsitoTransazione::Fatta && !identificata && ModPipe::StatoRisposta == 0;
            if (!identificata && !persa) {
                if (ModMain::LineaPersa == 1 || ++identificazioniMancate < TentativiPerPorta) continue;
                MessaggioNonRiconosciuta(true);
                ModMain::UscitaRichiesta = 1;
                break;
            }
            if (identificata) {
                identificazioniMancate = 0;
                if (!RiconosciSecondaLista(pacchetto)) {
                    MessaggioNonRiconosciuta(true);
                    ModMain::UscitaRichiesta = 1;
                    break;
                }
                ModMain::FirmwareFile = ModMain::LeggiInfoFirmwareImmagine(ModMain::FileFirmwareScelto);
                LetturaFallita fallita;
                if (ScaricaCentralina(esito, ModPipe::DatiRispostaPipe, com, fallita) == EsitoTransazione::Fatta) break;
                if (ModMain::LineaPersa == 1 || ModMain::UscitaRichiesta == 1) continue;
                // A read lost once is done again with the whole download; a
                // read the ECU never answers stops the search as STOP would.
                // Only failures of the same read in downloads one after the
                // other count: one that gets past it, or fails elsewhere,
                // starts the count again.
                if (fallita.richiesta != letturaFallita) downloadFalliti = 0;
                letturaFallita = fallita.richiesta;
                if (++downloadFalliti < TentativiPerPorta) continue;
                MessaggioDownloadFallito(fallita.blocco);
                ModMain::LineaPersa = 1;
                break;
            }
        }

        // The port did not answer: next candidate.
        bool ricomincia = false;
        if (tuttePorte) {
            ricomincia = ++candidato >= ModMain::ListaPorte.size();
        } else {
            ricomincia = ++fallimenti > 5;
        }
        if (ricomincia) {
            ModMain::ElencaPorteCom(ui.FRM_ZEBConnected_CMB_Seriali());
            tuttePorte = true;
            fallimenti = 0;
            candidato = 0;
        }
    }

    return candidato;
}

} // namespace

void ConnettiCentralina() {
    if (ModMain::UscitaRichiesta == 1) return;
    auto& ui = Interfaccia();
    const ModMain::ImprontaDati prima = ModMain::ImprontaMemoria();
    const uint32_t generazione = ModMain::GenerazioneDati;
    CopieSostituite.reset();

    // Without the block definitions of SetCom.ini no ECU can be identified or
    // read, and the search would never end: the file is named and the link
    // goes offline, as after STOP.
    // A request frame that the gate would not let through as a read, or that
    // reads another block, where a block is to be read, makes the file as
    // unusable: nothing goes to any port, the file and the frame are named,
    // and the link goes offline.
    std::optional<size_t> candidato;
    const std::optional<LetturaRifiutata> cambia = LetturaCheCambia();
    if (BloccoTabella(0).TramaRichiesta.empty()) {
        ModMain::MostraVoceEDettagli(ModMain::VoceSetComIlleggibile,
                                     QString::fromLocal8Bit(ModMain::PercorsoSetCom.c_str()));
        ModMain::LineaPersa = 1;
    } else if (cambia) {
        const std::string blocco = ModMain::TestoVoce(ModMain::VoceTramaDelBlocco) + " " +
                                   std::to_string(cambia->blocco) + ": ";
        ModMain::MostraVoceEDettagli(
            cambia->altroBlocco ? ModMain::VoceLetturaDiUnAltroBlocco : ModMain::VoceLetturaCheCambia,
            QString::fromLocal8Bit(ModMain::PercorsoSetCom.c_str()) + QStringLiteral("\r\n") +
                Piattaforma::TestoDaCharset(blocco, ModMain::CharsetCorrente()) +
                ModMain::TramaNelBox(Piattaforma::TestoDaCharset(BloccoTabella(cambia->blocco).TramaRichiesta,
                                                                 ModMain::CharsetCorrente())));
        ModMain::LineaPersa = 1;
    } else {
        ui.ImpostaPuntatoreAttesa(true);
        ui.FrmCommutatore_Mostra(false);
        ui.FRM_ZEBPortSearch_Mostra(true);
        ui.FRM_ZEBPortSearch_AbilitaTMR(true);
        ui.FRM_ZEBDashBoard_Mostra(false);
        ModMain::LineaPersa = 0;
        candidato = CercaCentralina(ui);
    }

    ModMain::FirmwareFile = ModMain::LeggiInfoFirmwareImmagine(ModMain::FileFirmwareScelto);
    ui.FRM_ZEBPortSearch_Mostra(false);
    ui.FRM_ZEBPortSearch_AbilitaTMR(false);
    ui.FRM_ZEBDashBoard_Mostra(true);
    ui.FrmCommutatore_Mostra(true);
    // An ECU found, connected or in its boot loader, and the link staying on
    // it: the generation of memory's data stays only when it is the ECU memory
    // held, with the same data; every change made on the data before is
    // otherwise refused where it would be written. A connect that ends
    // offline (STOP, a saved trace opened meanwhile) leaves the slot to the
    // offline session, but for what was made on the data its download began
    // to replace; one that ends in the exit leaves it to the close. Before
    // the page is loaded again, so that it loads the data of the generation
    // now current.
    if (ModMain::LineaPersa != 1 && ModMain::UscitaRichiesta != 1) {
        ModMain::RegistraConnessione(prima, ModMain::StatoConnessione == STATO_CONNESSO);
        if (CopieSostituite && ModMain::GenerazioneDati == generazione) RiportaModificaInAttesa(*CopieSostituite);
    } else if (ModMain::UscitaRichiesta != 1) {
        // Cut short once its download had begun to change memory: nothing
        // made on the data before is applied to what memory now holds.
        ModMain::RegistraConnessioneInterrotta(prima);
    }
    CopieSostituite.reset();
    ui.SelezioneScheda(ModMain::PaginaCorrente);
    if (candidato) ui.FRM_ZEBConnected_ImpostaIndicePorta(static_cast<int32_t>(*candidato));
    ui.AbilitaDisabilitaForm(true);
    ui.ImpostaPuntatoreAttesa(false);
    if (ModMain::StatoConnessione == STATO_CONNESSO && !ModMain::SondeSenzaRisposta().empty() &&
        !ModMain::ProgrammaInChiusura())
        MessaggioLetturaIncompleta();
}

} // namespace MDIFrm
