#include "calibration/MDIFrmTaratura.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include "calibration/ModTaratura.h"
#include "core/Conversioni.h"
#include "core/Domande.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModRetta.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

using ModPipe::EsitoTransazione;

namespace ModTaratura {

void ScriviLog(const std::string& riga) {
    if (LogTaratura.is_open()) LogTaratura << riga << "\r\n" << std::flush;
}

namespace {

// The read of the runner's restore: the reply stored and decoded whenever the
// pipe result is 0, whatever the status.
void LeggiBloccoRipristino(size_t n) {
    if (n >= TabellaBlocchi.size()) return;
    BloccoParametri copia = TabellaBlocchi[n];
    if (ModBlck::LeggiBloccoEcu(n, copia, true) == EsitoTransazione::Fatta) TabellaBlocchi[n] = std::move(copia);
}

bool ScriviCopiaTaratura(const BloccoParametri& copia, uint8_t comando) {
    return TrasferimentoRiuscito(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Taratura,
                                                              ModBlck::TramaDiBlocco(copia, comando)),
                                 ModPipe::StatoRisposta);
}

void RicalcolaTempoBlocco() {
    const auto& v = TabellaBlocchi.size() > 3 ? TabellaBlocchi[3].Valori : std::vector<int32_t>{};
    if (v.size() > 1) ModBlck::TempoBlocco = ModBlck::CalcolaFattoreGiriTempo(v[1], v[0]);
}

int32_t ValoreBlocco(size_t n, size_t k) {
    if (n >= TabellaBlocchi.size() || k >= TabellaBlocchi[n].Valori.size()) return 0;
    return TabellaBlocchi[n].Valori[k];
}

} // namespace

void ScartaCopieTaratura() {
    for (auto* c : {&CopiaBlocco2Taratura, &CopiaBlocco3Taratura, &CopiaBlocco9Taratura, &CopiaBlocco15Taratura})
        c->TramaRichiesta.clear();
    MappaTarataScritta = false;
    ChiusuraIniziata = false;
    CopiaTabella20Taratura.clear();
    CorsaTaratura.clear();
    AzzeramentiTaratura.clear();
    RegistroFormatoPrecedente = false;
    SceltaRegistroTaratura.clear();
}

bool LeggiBloccoTaratura(size_t n) {
    if (n >= TabellaBlocchi.size()) return false;
    BloccoParametri copia = TabellaBlocchi[n];
    if (!TrasferimentoRiuscito(ModBlck::LeggiBloccoEcu(n, copia, true), ModPipe::StatoRisposta)) return false;
    TabellaBlocchi[n] = std::move(copia);
    return NotaLetturaTaratura("B" + std::to_string(n), TabellaBlocchi[n].UltimaRisposta);
}

bool ScriviBloccoTaratura(size_t n, uint8_t comando) {
    if (n >= TabellaBlocchi.size()) return false;
    const std::vector<std::pair<std::string, std::string>> nota = {
        {"B" + std::to_string(n), ModBlck::CostruisciRispostaBlocco(TabellaBlocchi[n], comando)}};
    if (!NotaScritturaTaratura(nota) || !ScriviCopiaTaratura(TabellaBlocchi[n], comando)) return false;
    NotaScrittaTaratura(nota);
    return true;
}

int32_t& ValoreTaratura(size_t n, size_t k) {
    static int32_t nulla = 0;
    if (n >= TabellaBlocchi.size() || k >= TabellaBlocchi[n].Valori.size()) return nulla = 0;
    return TabellaBlocchi[n].Valori[k];
}

void ScriviRigaCampione(int32_t k, int32_t m, int32_t giri) {
    const double ms = Conv::ArrotondaPari(ModGlobFunct::LeggiMicrosecondi() / 1000.0);
    ScriviLog("#" + Conv::CStr(static_cast<int64_t>(ms)) + "#" + Conv::CStr(k) + "#" + Conv::CStr(m) + "#" +
              Conv::CStr(TBenzMin) + "#" + Conv::CStr(TBenzMax) + "#" + Conv::CStr(TGasCil) + "#" + Conv::CStr(giri) +
              "#" + Conv::CStr(ValoreTaratura(2, 6)));
}

std::string SecondiRimanenti(double fine) {
    return Conv::CStr(static_cast<int64_t>(Conv::ArrotondaPari((fine - ModGlobFunct::LeggiMicrosecondi()) / 1'000'000.0)));
}

std::string VoceTune(int32_t n) { return ModMain::TestoVoce(static_cast<int16_t>(Vista().OffsetLinguaTune() + n)); }

void MostraAvanzamento() {
    auto& v = Vista();
    v.LblCalStep(ModMain::TestoVoce(44) + " " + Conv::CStr(PercentualePasso(PassoTaratura)) + " %");
    v.PRG_Avanzamento(static_cast<float>(PassoTaratura));
}

std::string TestoEsito(int32_t codice) {
    switch (codice) {
    case ESITO_STOP: return VoceTune(7);
    case ESITO_GIRI_BASSI:
    case ESITO_MOTORE_FERMO: return VoceTune(15);
    case ESITO_TRASFERIMENTO: return VoceTune(12);
    case ESITO_TOLLERANZA: return VoceTune(7) + "\r\n\r\n" + VoceTune(13);
    case ESITO_CARBURANTE: return VoceTune(16);
    case ESITO_PRESSIONE_GAS: return VoceTune(46);
    case ESITO_PARAMETRI: return VoceTune(VoceParametriMancanti) + "\r\n" + ModMain::PercorsoParaTun;
    case ESITO_REGISTRO: return ModMain::TestoVoce(VoceRegistroNonScritto) + "\r\n" + PercorsoRegistroTaratura();
    case ESITO_LOG: return ModMain::TestoCartellaNonScrivibile(ModMain::PercorsoStatoTun);
    default: return {};
    }
}

} // namespace ModTaratura

namespace MDIFrm {

using namespace ModTaratura;

namespace {

void AbilitaMenu(bool abilitato) {
    auto& ui = Interfaccia();
    ui.FRM_ZEBMenuTop_Abilita(abilitato);
    ui.FRM_ZEBMenuTop2_Abilita(abilitato);
    ui.FRM_ZEBMenuTop3_Abilita(abilitato);
    ui.FrmCommutatore_Abilita(abilitato);
}

// Opens a fresh log after rotating the old ones; false when it cannot be opened.
bool ApriLogTaratura() {
    namespace fs = std::filesystem;
    const fs::path file(ModMain::PercorsoStatoTun);
    std::error_code e;
    fs::create_directories(file.parent_path(), e);
    // A failed copy loses an old log, never the run.
    RuotaLogTaratura(file.parent_path().string());
    if (LogTaratura.is_open()) LogTaratura.close();
    LogTaratura.clear();
    LogTaratura.open(file, std::ios::binary | std::ios::trunc);
    if (!LogTaratura.is_open()) return false;
    ScriviLog(TitoloConnesso() + " - " + TestoDataGenerale(QDateTime::currentDateTime(), QLocale::system()));
    ScriviLog("TEMP - " + Conv::CStr(ValoreBlocco(1, 42)) + "TEMP 1 - " + Conv::CStr(ValoreBlocco(1, 43)));
    return true;
}

void PassoN(int32_t n, int32_t& codice) {
    switch (n) {
    case 1: TaraturaPasso1(codice); break;
    case 2: TaraturaPasso2(codice); break;
    case 3: CampionaMinimo(codice); break;
    case 4: CampionaMassimo(codice); break;
    case 5: TaraIniettori(codice); break;
    case 6: TaraAlMinimo(codice); break;
    default: codice = ESITO_FATTO; break;
    }
}

// Item 4 of the run: the map views brought up to date after a complete run.
int32_t AggiornaMappeDopoTaratura() {
    auto& ui = Interfaccia();
    if (ModBlck::LeggiMappaEcu(ModMain::MappaPagina0, ModMain::MatSoglie) != EsitoTransazione::Fatta) return ESITO_TRASFERIMENTO;
    const uint8_t byte15 = ModMain::MatSoglie[15];
    if (byte15 & 4) {
        ModRetta::EstraiCurvaDaMappa(ModMain::MappaPagina0, ModRetta::CurvaCorrezione);
    } else {
        ui.FrmMatrix_CaricaMatriceInGriglia(0);
        ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(0);
    }
    if (ModPipe::StatoRisposta != 1) return ESITO_TRASFERIMENTO;
    AbilitaMenu(true);
    ui.SelezioneScheda((byte15 & 4) ? 6 : (byte15 & 8) ? 27 : 12);
    return ESITO_FATTO;
}

// One part the restores write back: its record keys, how it is read from the
// ECU (each key's content in the record's form) and written back as it was,
// its name when it changed since the run and the entry when its write failed.
struct ParteRipristino {
    std::vector<std::string> chiavi;
    std::function<bool(std::map<std::string, std::string>&)> leggi;
    std::function<bool()> scrivi;
    std::string nome;
    int16_t voceNonScritta;
};

std::vector<ParteRipristino> PartiRipristino() {
    std::vector<ParteRipristino> parti;
    const std::pair<size_t, uint8_t> blocchi[] = {{3, 0x11}, {2, 0x10}, {9, 0x7F}, {15, 0x6F}};
    const BloccoParametri* copie[] = {&CopiaBlocco3Taratura, &CopiaBlocco2Taratura, &CopiaBlocco9Taratura,
                                      &CopiaBlocco15Taratura};
    for (size_t i = 0; i < std::size(blocchi); ++i) {
        const size_t n = blocchi[i].first;
        const uint8_t comando = blocchi[i].second;
        const BloccoParametri* copia = copie[i];
        const std::string chiave = "B" + std::to_string(n);
        parti.push_back({{chiave},
                         [n, chiave](std::map<std::string, std::string>& letto) {
                             if (!LeggiBloccoTaratura(n)) return false;
                             letto[chiave] = TabellaBlocchi[n].UltimaRisposta;
                             return true;
                         },
                         [copia, comando] { return ScriviCopiaTaratura(*copia, comando); },
                         ModMain::TestoVoce(VoceParteBlocco) + " " + std::to_string(n), VoceNonRipristinatiBlocchi});
    }
    auto byte = [](const auto& c) { return std::string(c.begin(), c.end()); };
    parti.push_back({{"VRPM", "VTINJ"},
                     [byte](std::map<std::string, std::string>& letto) {
                         ModBlck::VettoreGiri rpm{};
                         ModBlck::VettoreTempi tinj{};
                         if (ModBlck::LeggiScriviVettori(rpm, tinj, 0) != EsitoTransazione::Fatta) return false;
                         letto["VRPM"] = byte(rpm);
                         letto["VTINJ"] = byte(tinj);
                         return true;
                     },
                     RipristinaVettoriTaratura, ModMain::TestoVoce(VoceParteVettori), VoceNonRipristinataMappa});
    parti.push_back({{"MAPPA", "SOGLIE"},
                     [byte](std::map<std::string, std::string>& letto) {
                         PaginaMappa pagina{};
                         TabellaSoglie soglie{};
                         if (ModBlck::LeggiMappaEcu(pagina, soglie) != EsitoTransazione::Fatta) return false;
                         std::string mappa;
                         for (const auto& riga : pagina) mappa += byte(riga);
                         letto["MAPPA"] = mappa;
                         letto["SOGLIE"] = byte(soglie);
                         return true;
                     },
                     RipristinaMappaTaratura, ModMain::TestoVoce(VoceParteMappa), VoceNonRipristinataMappa});
    parti.push_back({{"T20"},
                     [](std::map<std::string, std::string>& letto) {
                         std::string benzina, gas, risultato, isto;
                         if (ModBlck::LeggiTabelleMappetta(benzina, gas, risultato, isto) != EsitoTransazione::Fatta) return false;
                         letto["T20"] = risultato;
                         return true;
                     },
                     [] {
                         // The stored reply 42 01 7D 20 00, one byte, the 120 table bytes, XOR.
                         const std::string& r = CopiaTabella20Taratura;
                         return r.size() >= 126 &&
                                ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Taratura,
                                                              ModBlck::TramaComando(CMD_WRITE_TRISULT, r.substr(6, 120))) ==
                                    EsitoTransazione::Fatta &&
                                ModPipe::StatoRisposta == 1;
                     },
                     ModMain::TestoVoce(VoceParteTabella20), VoceNonRipristinataTabella20});
    return parti;
}

// The closing clears noted in the record: done, or sent with no answer.
std::vector<std::string> RigheAzzeramenti() {
    struct Voci {
        const std::string* chiave;
        int16_t fatto, forse;
    } const voci[] = {{&AzzeramentoTabellaGas, VoceTabellaGasAzzerata, VoceTabellaGasForseAzzerata},
                      {&AzzeramentoIstogramma, VoceIstogrammaAzzerato, VoceIstogrammaForseAzzerato},
                      {&AzzeramentoErrori, VoceMemoriaErroriAzzerata, VoceMemoriaErroriForseAzzerata}};
    std::vector<std::string> righe;
    for (const auto& v : voci) {
        const auto it = AzzeramentiTaratura.find(*v.chiave);
        if (it != AzzeramentiTaratura.end())
            righe.push_back(ModMain::TestoVoce(it->second == StatoAzzeramento::Eseguito ? v.fatto : v.forse));
    }
    return righe;
}

// What the restores' writing back gave: the lines of the box (what the ECU
// does not hold as before the run); `riuscito`: every part is as before;
// `guasto`: a part could not be read or written (the line, the ECU), so a
// later restore may still complete; `lasciate`: the parts (by their place
// in PartiRipristino) left by rule, changed since the run or, in a record
// of the earlier version, differing from before it.
struct EsitoCopie {
    std::vector<std::string> righe;
    bool riuscito = true, guasto = false;
    std::vector<size_t> lasciate;
};

// The parts the run changed written back, each only when the ECU holds it as
// the run left it (one holding it as before needs nothing; one changed since
// is left as it is and named). `tentare` false: nothing can be sent, every
// part counts as not written. `alPrimo` (the deferred restore): nothing more
// is sent after the first failed transfer. With `forzate`, those parts are
// written back whatever the ECU holds (the technician's choice).
EsitoCopie ScriviCopie(bool tentare, bool alPrimo, const std::vector<size_t>& forzate = {}) {
    bool avanti = tentare;
    EsitoCopie esito;
    std::vector<int16_t> nonScritte;
    std::vector<std::string> cambiate;
    auto nonScritta = [&](const ParteRipristino& p) {
        esito.riuscito = false;
        esito.guasto = true;
        if (alPrimo) avanti = false;
        if (std::find(nonScritte.begin(), nonScritte.end(), p.voceNonScritta) == nonScritte.end())
            nonScritte.push_back(p.voceNonScritta);
    };
    const auto parti = PartiRipristino();
    for (size_t i = 0; i < parti.size(); ++i) {
        const auto& parte = parti[i];
        if (std::any_of(parte.chiavi.begin(), parte.chiavi.end(), [](const auto& k) { return PrimaParte(k).empty(); }))
            continue;
        std::map<std::string, std::string> letto;
        if (!avanti || !parte.leggi(letto)) {
            nonScritta(parte);
            continue;
        }
        StatoParte stato = StatoParte::ComePrima;
        for (const auto& chiave : parte.chiavi) {
            const StatoParte s = StatoDellaParte(chiave, letto[chiave]);
            if (s == StatoParte::Cambiata || (s == StatoParte::DellaCorsa && stato == StatoParte::ComePrima)) stato = s;
        }
        if (stato == StatoParte::ComePrima) continue;
        const bool forzata = std::find(forzate.begin(), forzate.end(), i) != forzate.end();
        if (stato == StatoParte::Cambiata && !forzata) {
            // Changed since the run, or another ECU alike in identity: never
            // written by itself. A record of the earlier version does not say
            // what the run wrote, so there whose change it is cannot be told.
            esito.riuscito = false;
            esito.lasciate.push_back(i);
            cambiate.push_back(parte.nome + ": " +
                               ModMain::TestoVoce(RegistroFormatoPrecedente ? VoceParteIgnota : VoceParteCambiata));
            continue;
        }
        if (!parte.scrivi()) nonScritta(parte);
    }
    for (const int16_t v : nonScritte) esito.righe.push_back(ModMain::TestoVoce(v));
    esito.righe.insert(esito.righe.end(), cambiate.begin(), cambiate.end());
    const auto azzerate = RigheAzzeramenti();
    esito.righe.insert(esito.righe.end(), azzerate.begin(), azzerate.end());
    // The earlier version noted the closing's start, not its clears.
    if (RegistroFormatoPrecedente && ChiusuraIniziata) esito.righe.push_back(ModMain::TestoVoce(VoceAzzeramentiIgnoti));
    return esito;
}

// Some part the ECU holds as the run left it, which a restore would write
// back (reads only); false too when a read fails.
bool QualcosaDaRiscrivere() {
    for (const auto& parte : PartiRipristino()) {
        if (std::any_of(parte.chiavi.begin(), parte.chiavi.end(), [](const auto& k) { return PrimaParte(k).empty(); }))
            continue;
        std::map<std::string, std::string> letto;
        if (!parte.leggi(letto)) return false;
        bool cambiata = false, dellaCorsa = false;
        for (const auto& chiave : parte.chiavi) {
            const StatoParte s = StatoDellaParte(chiave, letto[chiave]);
            cambiata = cambiata || s == StatoParte::Cambiata;
            dellaCorsa = dellaCorsa || s == StatoParte::DellaCorsa;
        }
        if (dellaCorsa && !cambiata) return true;
    }
    return false;
}

// The last restore left the ECU as before, but its folder keeps its record.
bool RegistroRimasto = false;
// The last restore left the parts it must not write by itself, and the
// record stays (kept for later, or left as it was with no choice made): the
// lines that name them.
bool RegistroConservato = false;
std::vector<std::string> RigheConservate;

// What Start says of a record that stays: kept for later (by a choice made
// now or earlier) or left as it was, which parts are not as before, and how
// to close it.
std::string TestoRegistroConservato() {
    const bool rinviato = SceltaRegistroTaratura == SceltaRinviata;
    const int16_t voce = RegistroFormatoPrecedente
                             ? (rinviato ? VoceRegistroConservatoFormatoPrecedente : VoceRegistroLasciatoFormatoPrecedente)
                             : (rinviato ? VoceRegistroConservato : VoceRegistroLasciato);
    std::string testo = ModMain::TestoVoce(voce);
    for (const auto& r : RigheConservate) testo += "\r\n- " + r;
    return testo + "\r\n\r\n" + ModMain::TestoVoce(VoceChiudereRegistroConservato) + "\r\n" +
           PercorsoRegistroTaratura();
}

std::string TestoRegistroRimasto() {
    return ModMain::TestoVoce(VoceRegistroNonRimosso) + "\r\n" +
           std::filesystem::path(PercorsoRegistroTaratura()).parent_path().string();
}

// The record of a restore that left the ECU as before, removed; the closing
// lines of its box when the record stays. While the program ends the record
// stays: the next connect of this ECU finds it as before and says so.
std::string RimuoviDopoRipristino() {
    RegistroRimasto = false;
    if (ModMain::ProgrammaInChiusura()) return {};
    RegistroRimasto = !RimuoviRegistroTaratura();
    return RegistroRimasto ? "\r\n\r\n" + TestoRegistroRimasto() : std::string();
}

// Item 7: the saved blocks written back at once, each part tried whatever
// the one before gave; one box says what the ECU holds now.
void RipristinoImmediato() {
    ModGlobFunct::AttendiMicrosecondi(750'000);
    LeggiBloccoRipristino(2);
    if (ValoreBlocco(2, 1) == 3 && TabellaBlocchi[2].Valori.size() > 0) TabellaBlocchi[2].Valori[0] = 0;
    ScriviBloccoTaratura(2, 0x10);
    ModGlobFunct::AttendiMicrosecondi(20'000);
    LeggiBloccoRipristino(2);
    const EsitoCopie esito = ScriviCopie(true, false);
    const auto& righe = esito.righe;
    LeggiBloccoRipristino(2);
    LeggiBloccoRipristino(3);
    LeggiBloccoRipristino(9);
    if (CopiaPresente(CopiaBlocco15Taratura)) LeggiBloccoRipristino(15);
    RicalcolaTempoBlocco();
    // Written back whole: nothing is left for the next connect to do.
    const std::string nota = esito.riuscito ? RimuoviDopoRipristino() : std::string();
    MostraTestoTaratura(TestoRipristinoRighe(righe) + nota, !righe.empty() || !nota.empty());
}

// Item 11: the window at rest, the menu bars and the switch view enabled.
void FinestraARiposo(const std::string& messaggio) {
    auto& v = Vista();
    v.LblCalMsg(messaggio + VoceTune(4) + " <" + v.CmdCalStartCaption() + ">");
    v.CmdCalStartAbilitato(true);
    v.CmdCalCancelAbilitato(false);
    v.CmdCalOkAbilitato(false);
    v.CmbTipoInjAbilitato(false);
    AbilitaMenu(true);
    v.SLD_UgelliVisibile(false);
}

} // namespace

void EseguiTaratura() {
    auto& v = Vista();
    // The program's end stops the run as the operator's Cancel would.
    const Piattaforma::AttesaUtente attesa([] { StopTaratura = 1; });
    auto nonAvviata = [](const std::string& perche) {
        FinestraARiposo(perche + "\r\n\r\n");
        if (ModPipe::StatoRisposta != 1) ModMain::RiconnessioneRichiesta = 1;
        ModMain::StatoConnessione = STATO_CONNESSO;
    };
    // The program ends: no run starts, and a record waiting is left to the
    // next connect of its ECU.
    if (ModMain::ProgrammaInChiusura()) return nonAvviata(std::string());
    // Which ECU this is decides whether a record waits for it: unknown, no run.
    const ModMain::IdentitaEcu identita = ModMain::IdentitaCorrente(true, true);
    if (!ModMain::IdentitaNota(identita)) return nonAvviata(ModMain::TestoVoce(VoceIdentitaNonLetta));
    // A run of this ECU cut off earlier and not yet undone: its copies go back
    // first, so that this run's "before" is the ECU as it was; on a half
    // state that could not be undone no run starts.
    if (RegistroInAttesa(identita)) {
        RipristinaDatiTaratura(true);
        if (RegistroInAttesa(identita)) {
            // Undone, but the record's folder keeps it; or kept for later by
            // the technician: that is what stops the run.
            return nonAvviata(RegistroRimasto      ? TestoRegistroRimasto()
                              : RegistroConservato ? TestoRegistroConservato()
                                                   : ModMain::TestoVoce(VoceTaraturaSuStatoParziale));
        }
    }
    // The run's writes, and its restore, are its own: only its result, after
    // the final confirmation, is the technician's.
    ModMain::ScrittureFuoriDaCapo();
    const ModBlck::ScrittureDellaProcedura proprie;
    int32_t codice = ESITO_FATTO;
    if (!ApriLogTaratura()) {
        // Step 1 never ran: copies of an earlier run must not be written back.
        ScartaCopieTaratura();
        codice = ESITO_LOG;
    } else {
        RegistroMancatoInCorsa = false;
        CorsaTarataInAtto = true;
        for (int32_t n = 1; n <= 6; ++n) {
            PassoTaratura = n;
            PassoN(n, codice);
            if (codice != ESITO_FATTO) break;
        }
        CorsaTarataInAtto = false;
        // A write the record could not note first was not made.
        if (codice != ESITO_FATTO && RegistroMancatoInCorsa) codice = ESITO_REGISTRO;
    }
    if (codice == ESITO_FATTO) codice = AggiornaMappeDopoTaratura();
    // A run that ended leaves nothing to undo.
    if (codice == ESITO_FATTO) RimuoviRegistroTaratura();
    LogTaratura.close();

    v.FrmStatoTara(false);
    v.LblCalMsgVisibile(true);
    v.LblCalStep(ModMain::TestoVoce(44));
    v.PRG_Avanzamento(v.PRG_AvanzamentoMin());
    v.LampeggioInTaratura(true);
    if (StopTaratura) v.LblCalMsg(VoceTune(7));

    if (codice != ESITO_FATTO && CopiePresenti() && ModPipe::StatoRisposta == 1) RipristinoImmediato();

    if (codice != ESITO_FATTO && codice != ESITO_STOP) {
        // The acknowledgement is the cancel button, which step 6 disables
        // once the operator has confirmed the idle tare.
        v.CmdCalCancelAbilitato(true);
        v.LblCalMsg(TestoEsito(codice) + "\r\n\r\n" + VoceTune(17));
        do {
            ModGlobFunct::AttendiMicrosecondi(20'000);
            v.LampeggioInTaratura(false);
        } while (!StopTaratura);
        v.LampeggioInTaratura(true);
    }
    if (StopTaratura) {
        v.LblCalMsg(VoceTune(7));
        for (int k = 0; k < 10; ++k) {
            ModGlobFunct::AttendiMicrosecondi(250'000);
            v.LblCalMsgVisibile(!v.LblCalMsgVisibile());
        }
        v.LblCalMsgVisibile(true);
    }
    if (ModPipe::StatoRisposta == 1) ModBlck::ImpostaModoLinea(0);

    FinestraARiposo({});
    if (ModPipe::StatoRisposta != 1) {
        ModMain::RiconnessioneRichiesta = 1;
        if (RipristinoDifferitoNecessario(codice, ModPipe::StatoRisposta)) ModMain::RipristinoTaratura = -1.0;
    }
    ModMain::StatoConnessione = STATO_CONNESSO;
}

void TaraturaNonAvviata() {
    // The link was lost before the run could start: what Start locked is given back.
    FinestraARiposo(VoceTune(12) + "\r\n\r\n");
}

void RipristinaDatiTaratura(bool perNuovaTaratura) {
    // The copies of this run, armed after a run ended on a bad reply status,
    // or those a run cut off left in the record of the ECU now connected.
    const bool armato = ModMain::RipristinoTaratura == -1.0;
    RegistroRimasto = false;
    RegistroConservato = false;
    RigheConservate.clear();
    // Nothing is written while the program ends: the record waits for the
    // next connect of its ECU, whose box tells what it wrote.
    if (ModMain::ProgrammaInChiusura()) return;
    // What was saved before the run, written back: no write of the technician's.
    const ModBlck::ScrittureDellaProcedura ripristino;
    const ModMain::IdentitaEcu attuale = ModMain::IdentitaCorrente(true, perNuovaTaratura);
    // Not known which ECU this is: neither another one nor this one's record.
    if (!ModMain::IdentitaNota(attuale)) return;
    std::string percorso;
    switch (CaricaRegistroTaratura(attuale, percorso)) {
    case EsitoRegistro::Danneggiato:
        // Set aside, so that it is reported once, never written back; the box names where it is now.
        MostraTestoTaratura(ModMain::TestoVoce(VoceRegistroDanneggiato) + "\r\n" + ModMain::MettiDaParteRegistro(percorso),
                            true);
        return;
    case EsitoRegistro::Assente:
        if (!armato || !CopiePresenti()) {
            // Copies kept for an ECU with this serial number that no longer
            // matches it whole are never written, and never kept in silence.
            AvvisaRegistriInAttesa(attuale);
            return;
        }
        if (!ModMain::StessaCentralina(IdentitaTaratura, attuale)) {
            // The copies wait for their own ECU; not one byte goes to this one.
            MostraTestoTaratura(ModMain::TestoVoce(VoceCentralinaDiversa), true);
            return;
        }
        break;
    case EsitoRegistro::Letto:
        // Kept for later by the technician: a connect takes it up only when
        // it can write back more of it; Start asks again.
        if (SceltaRegistroTaratura == SceltaRinviata && !perNuovaTaratura && !QualcosaDaRiscrivere()) return;
        break;
    }
    ModMain::RipristinoTaratura = 0.0;
    const std::string titolo =
        ModMain::TestoVoce(RegistroFormatoPrecedente ? VoceTaraturaInterrottaFormatoPrecedente : VoceTaraturaInterrotta) +
        "\r\n\r\n";
    // The program's copies follow the ECU again, and the link mode goes back.
    auto rileggi = [] {
        const bool letti = LeggiBloccoTaratura(2) && LeggiBloccoTaratura(3) && LeggiBloccoTaratura(9) &&
                           (!CopiaPresente(CopiaBlocco15Taratura) || LeggiBloccoTaratura(15));
        if (letti) {
            RicalcolaTempoBlocco();
            ModBlck::ImpostaModoLinea(0);
        }
        return letti;
    };
    auto fine = [&](EsitoCopie esito) {
        std::string nota;
        if (esito.riuscito) {
            esito.riuscito = rileggi();
            if (esito.riuscito) nota = RimuoviDopoRipristino();
        }
        if (esito.riuscito || esito.guasto || esito.lasciate.empty()) {
            MostraTestoTaratura(titolo + TestoRipristinoRighe(esito.righe) + nota, !esito.righe.empty() || !nota.empty());
            return;
        }
        // Only parts the restore must not write by itself are left: the
        // technician decides, and the record keeps the choice.
        const bool precedente = RegistroFormatoPrecedente;
        const std::string testo = titolo + TestoRipristinoRighe(esito.righe) + "\r\n\r\n" +
                                  ModMain::TestoVoce(precedente ? VoceSceltaFormatoPrecedente : VoceSceltaRinvio);
        const auto risposta = Piattaforma::MostraMessaggio(
            Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()),
            {}, Piattaforma::IconaMessaggio::Domanda,
            precedente ? Domande::RegistroTaraturaPrecedente : Domande::RegistroTaratura);
        if (precedente && risposta == Piattaforma::RispostaMessaggio::Si) {
            // The earlier version's own rule: the copies written back whole.
            EsitoCopie forzato = ScriviCopie(true, true, esito.lasciate);
            if (forzato.riuscito) forzato.riuscito = rileggi();
            const std::string fatta = forzato.riuscito ? RimuoviDopoRipristino() : std::string();
            MostraTestoTaratura(titolo + TestoRipristinoRighe(forzato.righe) + fatta,
                                !forzato.righe.empty() || !fatta.empty());
            return;
        }
        // Only Yes or No pressed is a choice: Cancel, which Enter, Esc, the
        // close box and the program's end also give, leaves the record byte
        // for byte as it was, so that the question comes again.
        const bool chiudere = risposta == Piattaforma::RispostaMessaggio::No;
        const bool rinviare = risposta == Piattaforma::RispostaMessaggio::Si;
        if ((chiudere || rinviare) && !(chiudere ? ChiudiRegistroTaratura() : RinviaRegistroTaratura())) {
            MostraTestoTaratura(ModMain::TestoVoce(VoceSceltaNonScritta) + "\r\n" +
                                    std::filesystem::path(percorso).parent_path().string(),
                                true);
            return;
        }
        if (!chiudere) {
            RegistroConservato = true;
            RigheConservate = esito.righe;
        }
        rileggi();
    };
    // Nothing can be written: the whole state of the run is still in the ECU.
    auto niente = [&] { return fine(ScriviCopie(false, true)); };
    if (ModBlck::ImpostaModoLinea(2) != EsitoTransazione::Fatta || ModPipe::StatoRisposta != 1) return niente();
    if (!LeggiBloccoTaratura(2)) return niente();
    if (ValoreBlocco(2, 1) == 3) TabellaBlocchi[2].Valori[0] = 0;
    if (!ScriviBloccoTaratura(2, 0x10)) return niente();
    ModGlobFunct::AttendiMicrosecondi(20'000);
    if (!LeggiBloccoTaratura(2)) return niente();
    fine(ScriviCopie(true, true));
}

} // namespace MDIFrm
