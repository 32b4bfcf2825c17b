#include "firmware/FirmwareProgrammazione.h"

#include <array>
#include <filesystem>
#include <set>
#include <system_error>

#include <QtCore/QString>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainImmagineFirmware.h"
#include "engine/ModMainRichieste.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "config/FileConfigurazione.h"
#include "config/ModMainFirmware.h"
#include "firmware/FirmwareConversioni.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace FirmwareProgrammazione {

namespace {

constexpr double PassoBarraUs = 20'000;
constexpr double PassoLampeggioUs = 100'000;
constexpr int32_t LarghezzaIniziale = 45;
constexpr int32_t PassoLarghezza = 15;

// Entries after the page's section marker.
enum : int16_t {
    VoceSalvataggio = 8, VoceIngresso = 9, VoceCancellazione = 10, VoceScrittura = 11, VoceScritturaFinita = 12,
    VoceRiavvio = 13, VoceErroreLettura1 = 15, VoceErroreLettura2 = 16, VoceErroreProg1 = 17, VoceErroreProg2 = 18,
    VoceErroreRecord1 = 19, VoceErroreRecord2 = 20, VoceFatto = 21, VoceImmagineVuota = 6, VoceNonFirmware = 30,
};

// Absolute entries: the configuration an interrupted update leaves in the ECU.
constexpr int16_t VoceRipristinoSalvata = 950;
constexpr int16_t VoceRipristinoPredefinita = 951;
constexpr int16_t VoceRipristinoAltraCentralina = 945;
constexpr int16_t VoceRipristinoNonCaricata = 946;
constexpr int16_t VoceRipristinoNessunaSalvata = 947;
// Absolute entries: an update whose program was cut off after the restart,
// finished at a later connect, or not (its record named).
constexpr int16_t VoceAggiornamentoFinito = 948;
constexpr int16_t VoceAggiornamentoNonFinito = 949;

// The configuration file's section of the ECU record (block 5).
constexpr const char* SezioneRecordEcu = "[COLL]";

std::string Voce(int16_t p, int16_t n) { return ModMain::TestoVoce(static_cast<int16_t>(p + n)); }

// One transaction: a reply came and the companion reports the ECU link good;
// for an ECU frame the ECU's reply must also carry status 0, since any other
// status is its refusal and the step was not carried out.
bool Transazione(int32_t codice, const std::string& dati, int32_t attesa) {
    std::string risposta;
    if (ModPipe::InviaComandoPipe(codice, dati, attesa, risposta) != 0 || ModPipe::StatoRisposta != 1) return false;
    return codice != PIPE_ECU_FRAME || ModBlck::RichiestaEseguita();
}

bool Trama(uint8_t comando, const std::string& dati, int32_t attesa) {
    return Transazione(PIPE_ECU_FRAME,
                       ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama, comando, dati), attesa);
}

bool AttesaLunga() {
    return Transazione(PIPE_SET_ECU_WAIT,
                       FirmwareConversioni::PayloadAttesa(FirmwareConversioni::AttesaLungaMs(
                           ModBlck::AttesaGlobale, ModBlck::MoltiplicatoreAttesa)),
                       ModBlck::AttesaPipe);
}

bool AttesaNormale() {
    return Transazione(PIPE_SET_ECU_WAIT,
                       FirmwareConversioni::PayloadAttesa(FirmwareConversioni::AttesaNormaleMs(ModBlck::AttesaGlobale)),
                       ModBlck::AttesaPipe);
}

void PassiBarra(VistaProgrammazione& v, int32_t& larghezza) {
    for (int i = 0; i < 6; ++i) {
        larghezza += PassoLarghezza;
        v.Barra(larghezza, true);
        ModGlobFunct::AttendiMicrosecondi(PassoBarraUs);
    }
}

void Lampeggia(VistaProgrammazione& v, int32_t larghezza, int volte) {
    bool visibile = true;
    for (int i = 0; i < volte; ++i) {
        visibile = !visibile;
        v.Barra(larghezza, visibile);
        ModGlobFunct::AttendiMicrosecondi(PassoLampeggioUs);
    }
    v.Barra(larghezza, true);
}

bool Salva(const std::string& percorso) {
    return SalvaConfigurazione ? SalvaConfigurazione(percorso) : ModMain::SalvaConfigurazioneDaEcu(percorso);
}

bool Carica(const std::string& percorso) {
    return CaricaConfigurazione ? CaricaConfigurazione(percorso) : ModMain::CaricaConfigurazioneInEcu(percorso);
}

// The record's keys: the release programmed and the one the ECU ran before
// (information records), the ECU record to write back, the configuration.
constexpr const char* ChiaveRelease = "FW";
constexpr const char* ChiaveReleasePrima = "PRIMA";
constexpr const char* ChiaveBlocco5 = "B5";
constexpr const char* ChiaveConfigurazione = "CONFIG";
constexpr const char* ConfigurazioneSalvata = "UP";
constexpr const char* ConfigurazionePredefinita = "PREDEFINITA";

// The ECU the record is for: its block-5 record only, since the
// identification changes with the firmware.
ModMain::IdentitaEcu IdentitaAggiornamento() {
    ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
    id.Parti.erase("ID");
    return id;
}

// The information record of the firmware an ECU runs (the first bytes of
// its identification as block 0 holds it) or of an image (FirmwareFile);
// empty when too short.
std::string RecordRelease(const std::string& testo) {
    const size_t n = ModMain::LunghezzaInfoFirmware;
    return testo.size() >= n ? testo.substr(0, n) : std::string();
}

// After a restart without its good reply (lost, or answered late): the ECU's
// identification tells whether it runs the image just written, in which case
// the restart took place. A refused restart leaves the ECU in its boot loader,
// which never reports the image's record.
bool EseguitaImmagine() {
    const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi.at(0).TramaRichiesta);
    const std::string record = RecordRelease(ModMain::FirmwareFile);
    for (int tentativo = 0; tentativo < 3; ++tentativo) {
        if (!Transazione(PIPE_ECU_FRAME, richiesta, ModBlck::AttesaPipe) || !ModBlck::RispostaDellaRichiesta(richiesta))
            continue;
        const auto dati = FileConfigurazione::DatiTrama(ModPipe::DatiRispostaPipe);
        return !record.empty() && dati && RecordRelease(*dati) == record;
    }
    return false;
}

bool ScriviRegistroAggiornamento(const std::string& ecu, const std::string& blocco5, bool salvata) {
    return ModBlck::ScriviFileSicuro(
        PercorsoRegistroAggiornamento(),
        ModMain::ComponiRegistro(
            IdentitaAggiornamento(),
            {{ChiaveRelease, ModGlobFunct::ConvertiTestoInHex(RecordRelease(ModMain::FirmwareFile))},
             {ChiaveReleasePrima, ModGlobFunct::ConvertiTestoInHex(RecordRelease(ecu))},
             {ChiaveBlocco5, ModGlobFunct::ConvertiTestoInHex(blocco5)},
             {ChiaveConfigurazione, salvata ? ConfigurazioneSalvata : ConfigurazionePredefinita}}));
}

// 16. The ECU record written back (the data bytes of its block-5 reply).
bool RiscriviBlocco5(const std::string& dati) { return Trama(CMD_WRITE_BLK5, dati, ModBlck::AttesaPipe); }

// 17. The configuration loaded into the ECU: up.xsi when `salvata`, else the
// default when there is one (true when there is none). The slot is set for
// the complete load and emptied at once, so no request 18 runs later on an
// empty path.
bool CaricaConfigurazioneFinale(bool salvata) {
    const std::string percorso = salvata ? ModMain::PercorsoConfigUp : ModMain::PercorsoConfigDefault;
    if (!salvata && !ModGlobFunct::EsisteFile(percorso)) return true;
    ModMain::ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
    const bool caricata = Carica(percorso);
    ModMain::RichiestaPendente = 0;
    return caricata;
}

// The sequence proper; `larghezza` follows the bar.
int32_t Sequenza(VistaProgrammazione& v, int16_t p) {
    if (!ModMain::ImmagineFirmwareLetta) return ESITO_IMMAGINE_NON_LETTA;
    auto& blocco5 = TabellaBlocchi.at(5);
    const std::string ecu = TabellaBlocchi.at(0).UltimaRisposta;
    const std::string& firma = ModMain::FirmaBootVariante();
    const bool cambio = FirmwareConversioni::CambioRelease(ecu, ModMain::FirmwareFile, firma);
    // An ECU in its boot loader: an earlier update was cut short, perhaps
    // after saving the ECU's configuration.
    const bool interrotto = ecu == firma;
    UltimoRipristino = RIPRISTINO_ORDINARIO;
    int32_t larghezza = LarghezzaIniziale;
    v.Fase(Voce(p, VoceSalvataggio));
    v.Barra(larghezza, true);

    // 3. 4. The ECU record and, within the same release, the configuration.
    const bool letto = Transazione(PIPE_ECU_FRAME, ModGlobFunct::ConvertiHexInTesto(blocco5.TramaRichiesta),
                                   ModBlck::AttesaPipe);
    blocco5.UltimaRisposta = letto ? ModPipe::DatiRispostaPipe
                                   : ModGlobFunct::ConvertiHexInTesto(std::string(RispostaBlocco5Sostitutiva));
    ModBlck::DecodificaBlocco(blocco5.UltimaRisposta, blocco5);
    if (!letto) return ESITO_LETTURA_CONFIGURAZIONE;
    if (!cambio && !Salva(ModMain::PercorsoConfigUp)) return ESITO_LETTURA_CONFIGURAZIONE;

    // The configuration step 17 loads. After an update cut short, the one it
    // saved goes back when it belongs to the release now programmed;
    // otherwise the default goes in and the saved one stays where it is.
    // up.xsi may also be older than that update (a release change saves
    // nothing) and saved from another ECU: it goes back only into the ECU
    // whose record it holds.
    bool salvata = !cambio;
    int32_t origine = RIPRISTINO_ORDINARIO;
    if (interrotto) {
        origine = ModGlobFunct::EsisteFile(ModMain::PercorsoConfigUp)
                      ? OrigineConfigurazione(ModMain::PercorsoConfigUp, ModMain::FirmwareFile, firma, blocco5.UltimaRisposta)
                      : RIPRISTINO_NESSUNA_SALVATA;
        salvata = origine == RIPRISTINO_SALVATA;
    }
    // 16. The ECU record back: the reply's data bytes.
    const std::string& r = blocco5.UltimaRisposta;
    const std::string dati = r.size() > 6 ? r.substr(5, r.size() - 6) : std::string();
    // Kept on disk before anything changes in the ECU, so that a program
    // cut off after the restart finishes at the next connect; without it the
    // update does not start.
    if (!ScriviRegistroAggiornamento(ecu, dati, salvata)) return ESITO_LETTURA_CONFIGURAZIONE;

    // 5. to 9. Stopped before the erase, the ECU still runs the release it
    // had, which for an update within the same release is also the one the
    // record names: the record goes, or a later connect would finish an
    // update that never happened. An ECU left in programming mode answers
    // from its boot loader, which Update and Program recover without it.
    const auto senzaRegistro = [](int32_t e) {
        ModBlck::RimuoviFile(PercorsoRegistroAggiornamento());
        return e;
    };
    v.Fase(Voce(p, VoceIngresso));
    if (!AttesaLunga()) return senzaRegistro(ESITO_LETTURA_CONFIGURAZIONE);
    PassiBarra(v, larghezza);
    if (!Trama(CMD_PROG_ENTER, "", ModBlck::AttesaPipe)) return senzaRegistro(ESITO_INGRESSO);
    v.Fase(Voce(p, VoceCancellazione));
    PassiBarra(v, larghezza);
    if (!EraseAllFlash(v, p)) return ESITO_CANCELLAZIONE;
    if (!AttesaNormale()) return ESITO_ATTESA_DOPO_CANCELLAZIONE;

    // 10. 11. Writing; the bar blinks after it whatever the outcome.
    v.Fase(Voce(p, VoceScrittura));
    int32_t esito = ESITO_OK;
    const int32_t inizio = ModMain::SettoriFlash[0].Inizio;
    const int32_t lunghezza = ModMain::LunghezzaImmagine;
    for (int64_t scostamento = 0; scostamento <= lunghezza; scostamento += 128) {
        if (WriteMemoryToTab(static_cast<int32_t>(inizio + scostamento)) == "%KO") {
            esito = ESITO_SCRITTURA;
            break;
        }
        if (lunghezza > 0)
            larghezza = static_cast<int32_t>(static_cast<double>(v.LarghezzaEtichetta() - 90) / lunghezza * scostamento);
        v.Barra(larghezza, true);
    }
    v.Fase(Voce(p, VoceScritturaFinita));
    Lampeggia(v, larghezza, 10);
    if (esito != ESITO_OK) return esito;

    // 12. to 15. Restart into the new firmware.
    if (!AttesaLunga()) return ESITO_ATTESA_DOPO_SCRITTURA;
    // A restart refused by the ECU fails; one whose reply did not come fails
    // unless the ECU now runs the image.
    const std::string riavvio =
        ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama, CMD_PROG_RESTART, "");
    if (!Transazione(PIPE_ECU_FRAME, riavvio, ModBlck::AttesaPipe) &&
        (ModBlck::RispostaDellaRichiesta(riavvio) || !EseguitaImmagine()))
        return ESITO_CANCELLAZIONE;
    if (!AttesaNormale()) return ESITO_ATTESA_DOPO_RIAVVIO;
    Lampeggia(v, larghezza, 130);
    v.Fase(Voce(p, VoceRiavvio));
    v.Barra(LarghezzaIniziale, true);

    // 16. 17. The ECU record and the configuration back.
    if (!RiscriviBlocco5(dati)) esito = ESITO_RECORD_ECU;
    if (interrotto && (salvata || ModGlobFunct::EsisteFile(ModMain::PercorsoConfigDefault))) UltimoRipristino = origine;
    // What the page says the ECU holds must be so.
    if (!CaricaConfigurazioneFinale(salvata) && UltimoRipristino != RIPRISTINO_ORDINARIO)
        UltimoRipristino = RIPRISTINO_NON_CARICATA;
    // Past the restart the page tells what was done: nothing is left for a later connect.
    ModBlck::RimuoviFile(PercorsoRegistroAggiornamento());
    return esito;
}

} // namespace

int32_t Programma(VistaProgrammazione& vista, int16_t p) {
    ModMain::ProgrammazioneFirmwareInCorso = true;
    const int32_t esito = Sequenza(vista, p);
    ModMain::ProgrammazioneFirmwareInCorso = false;
    return esito;
}

bool EraseAllFlash(VistaProgrammazione& vista, int16_t p) {
    const auto indirizzi = ModMain::ElencoIndirizziS2(ModMain::FileFirmwareScelto);
    std::array<bool, 14> marcati{};
    for (const std::string& a : indirizzi) {
        if (a.empty()) {
            vista.AvvisoImmagineVuota(Voce(p, VoceImmagineVuota));
            return false;
        }
        const auto v = ModMain::ValoreEsadecimale(a);
        if (!v) continue;
        for (size_t r = 0; r < marcati.size(); ++r) {
            const auto& s = ModMain::SettoriFlash[r];
            if (s.Inizio <= *v && *v <= s.Fine) {
                marcati[r] = true;
                break;
            }
        }
    }
    bool qualcuno = false;
    for (const bool m : marcati) qualcuno = qualcuno || m;
    if (!qualcuno) return false;
    return Trama(CMD_PROG_ERASE, "", 2 * ModBlck::AttesaPipe);
}

std::string WriteMemoryToTab(int32_t indirizzo) {
    const int64_t i0 = static_cast<int64_t>(indirizzo) - ModMain::SettoriFlash[0].Inizio;
    const std::string blocco = FirmwareConversioni::BloccoImmagine(ModMain::DatiFirmware, i0);
    if (FirmwareConversioni::BloccoCancellato(blocco)) return "%OK";
    return Transazione(PIPE_ECU_FRAME, FirmwareConversioni::TramaScritturaFlash(indirizzo, blocco), ModBlck::AttesaPipe)
               ? "%OK"
               : "%KO";
}

int32_t OrigineConfigurazione(const std::string& percorso, const std::string& info, const std::string& firmaVariante,
                              const std::string& rispostaBlocco5) {
    const auto testo = FileConfigurazione::LeggiFile(percorso, false);
    if (!testo) return RIPRISTINO_ALTRA_CENTRALINA;
    const auto sezioni = FileConfigurazione::LeggiSezioni(FileConfigurazione::Righe(*testo),
                                                          {FileConfigurazione::SezioneFw, SezioneRecordEcu});
    auto dati = [&sezioni](const std::string& nome) -> std::optional<std::string> {
        const auto s = sezioni.find(nome);
        if (s == sezioni.end()) return std::nullopt;
        const auto trama = FileConfigurazione::TramaDaHex(s->second);
        return trama ? FileConfigurazione::DatiTrama(*trama) : std::nullopt;
    };
    const auto record = dati(SezioneRecordEcu);
    const auto recordAttuale = FileConfigurazione::DatiTrama(rispostaBlocco5);
    if (!record || !recordAttuale || *record != *recordAttuale) return RIPRISTINO_ALTRA_CENTRALINA;
    const auto fw = dati(FileConfigurazione::SezioneFw);
    return fw && fw->size() >= 2 && !FirmwareConversioni::CambioRelease(*fw, info, firmaVariante)
               ? RIPRISTINO_SALVATA
               : RIPRISTINO_PREDEFINITA;
}

std::string PercorsoRegistroAggiornamento() {
    return std::filesystem::path(ModMain::PercorsoConfigUp).replace_extension(".txt").string();
}

void FinisciAggiornamentoInterrotto() {
    const std::string percorso = PercorsoRegistroAggiornamento();
    std::error_code e;
    if (!std::filesystem::is_regular_file(percorso, e)) return;
    // An ECU in its boot loader: Update and Program finish the update, and its record with it.
    const std::string& id = TabellaBlocchi.at(0).UltimaRisposta;
    if (ModMain::FirmaBoot(id)) return;
    const auto dettagli = [](const std::string& t) { return QString::fromLocal8Bit(t.c_str()); };

    const auto testo = ModBlck::LeggiFileIntero(percorso, ModBlck::DimensioneMassimaFile, false);
    const auto registro = testo ? ModMain::LeggiRegistro(*testo) : std::nullopt;
    const auto valore = [&registro](const char* chiave) -> std::optional<std::string> {
        if (!registro) return std::nullopt;
        const auto it = registro->Valori.find(chiave);
        return it == registro->Valori.end() ? std::nullopt : std::optional(it->second);
    };
    const auto byte = [&valore](const char* chiave) {
        const auto v = valore(chiave);
        return v ? ModMain::ByteDaHex(*v) : std::nullopt;
    };
    const auto fw = byte(ChiaveRelease), prima = byte(ChiaveReleasePrima), blocco5 = byte(ChiaveBlocco5);
    const auto config = valore(ChiaveConfigurazione);
    if (!fw || fw->size() != ModMain::LunghezzaInfoFirmware || !prima || !blocco5 || blocco5->empty() || !config ||
        (*config != ConfigurazioneSalvata && *config != ConfigurazionePredefinita) ||
        !registro->Identita.Parti.count("ECU")) {
        // Set aside, so that it is named once and nothing is ever written from it.
        const std::string daParte = percorso + ".illeggibile";
        ModBlck::RinominaFile(percorso, daParte);
        ModMain::MostraVoceEDettagli(VoceAggiornamentoNonFinito, dettagli(daParte));
        return;
    }
    const bool stessa = ModMain::StessaCentralina(registro->Identita, IdentitaAggiornamento());
    const std::string release = RecordRelease(id);
    if (stessa && release != *fw && !prima->empty() && release == *prima) {
        // The ECU runs the release it had: the flash was never changed, nothing is left to finish.
        ModBlck::RimuoviFile(percorso);
        return;
    }
    if (!stessa || release != *fw) {
        // It waits for its own ECU running the release programmed: named once per run.
        static std::set<std::string> nominati;
        if (nominati.insert(percorso).second) ModMain::MostraVoceEDettagli(VoceAggiornamentoNonFinito, dettagli(percorso));
        return;
    }

    // 16. 17. as the sequence would have done them, once per run for a
    // record: after a failed try the box says what is missing, and a later
    // connect must not write over what the technician has set since.
    static std::set<std::string> tentati;
    if (!tentati.insert(percorso + '\n' + *testo).second) return;
    const bool salvata = *config == ConfigurazioneSalvata;
    const std::string file = salvata ? ModMain::PercorsoConfigUp : ModMain::PercorsoConfigDefault;
    const bool scritto = RiscriviBlocco5(*blocco5);
    const bool caricata = CaricaConfigurazioneFinale(salvata);
    if (scritto && caricata) {
        ModBlck::RimuoviFile(percorso);
        ModMain::MostraVoceEDettagli(VoceAggiornamentoFinito,
                                     dettagli(salvata || ModGlobFunct::EsisteFile(file) ? file : std::string()));
        return;
    }
    // Kept for the next connect; the box says what is missing and how to do it by hand.
    const int16_t p = ModMain::CercaSezione("[Frm_Firmware]");
    std::string mancante = percorso;
    if (!scritto) mancante += "\r\n" + Voce(p, VoceErroreRecord1) + " " + Voce(p, VoceErroreRecord2);
    // As the page says it: the saved configuration is up.xsi's, never the default's.
    if (!caricata) mancante += MessaggioRipristino(RIPRISTINO_NON_CARICATA);
    ModMain::MostraVoceEDettagli(VoceAggiornamentoNonFinito, dettagli(mancante));
}

std::string MessaggioRipristino(int32_t ripristino) {
    const auto riga = [](int16_t voce, const std::string& file) {
        return "\r\n" + ModMain::TestoVoce(voce) + (file.empty() ? "" : " " + file);
    };
    switch (ripristino) {
    case RIPRISTINO_SALVATA: return riga(VoceRipristinoSalvata, ModMain::PercorsoConfigUp);
    case RIPRISTINO_PREDEFINITA: return riga(VoceRipristinoPredefinita, ModMain::PercorsoConfigUp);
    case RIPRISTINO_ALTRA_CENTRALINA: return riga(VoceRipristinoAltraCentralina, ModMain::PercorsoConfigUp);
    case RIPRISTINO_NESSUNA_SALVATA: return riga(VoceRipristinoNessunaSalvata, {});
    case RIPRISTINO_NON_CARICATA: return riga(VoceRipristinoNonCaricata, ModMain::PercorsoConfigUp);
    default: return {};
    }
}

std::string MessaggioEsito(int32_t esito, int16_t p) {
    const std::string crlf = "\r\n";
    switch (esito) {
    case ESITO_OK: return crlf + Voce(p, VoceFatto);
    case ESITO_IMMAGINE_NON_LETTA: return crlf + Voce(p, VoceNonFirmware) + crlf + Voce(p, VoceErroreLettura2);
    case ESITO_LETTURA_CONFIGURAZIONE:
    case ESITO_ATTESA_DOPO_RIAVVIO: return crlf + Voce(p, VoceErroreLettura1) + crlf + Voce(p, VoceErroreLettura2);
    case ESITO_RECORD_ECU: return crlf + Voce(p, VoceErroreRecord1) + crlf + Voce(p, VoceErroreRecord2);
    default: return crlf + Voce(p, VoceErroreProg1) + crlf + Voce(p, VoceErroreProg2);
    }
}

} // namespace FirmwareProgrammazione
