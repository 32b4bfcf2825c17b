#include "firmware/FirmwareProgrammazione.h"

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include <QtCore/QString>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "engine/AvvisoSlot.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainImmagineFirmware.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "config/FileConfigurazione.h"
#include "config/ModMainFirmware.h"
#include "firmware/FirmwareConversioni.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"

using ModPipe::EsitoTransazione;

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
constexpr int16_t VoceRipristinoPrecedente = 992;
// Absolute entries: an update whose program was cut off after the restart,
// finished at a later connect, or not (its record named), and a record that
// cannot be read.
constexpr int16_t VoceAggiornamentoFinito = 948;
constexpr int16_t VoceAggiornamentoNonFinito = 949;
constexpr int16_t VoceRegistroAggiornamentoDanneggiato = 993;
// Absolute entries: an update cut off before the ECU left its firmware, and
// a record of earlier versions that does not say whether the restart was sent.
constexpr int16_t VoceNullaProgrammato = 994;
constexpr int16_t VoceRiavvioIgnoto = 995;
// Absolute entry: the record could not take the restart once the flash had
// been erased and written, so the restart was not sent.
constexpr int16_t VoceRiavvioNonAnnotato = 1015;

// Absolute entry: the record of an update finished could not be removed.
constexpr int16_t VoceRegistroNonRimosso = 1133;

// The configuration file's section of the ECU record (block 5).
constexpr const char* SezioneRecordEcu = "[COLL]";

std::string Voce(int16_t p, int16_t n) { return ModMain::TestoVoce(static_cast<int16_t>(p + n)); }

// Entry n and `file` in a box with the information icon: a thing done, not a fault.
void MostraInformazione(int16_t n, const std::string& file) {
    Piattaforma::MostraMessaggio(ModMain::VoceEDettagli(n, QString::fromLocal8Bit(file.c_str())), QString(),
                                 Piattaforma::IconaMessaggio::Informazione, Piattaforma::PulsantiMessaggio::Ok);
}

// The records of updates finished in this run (their configuration loaded)
// that could not be removed: each connect of the run tries the removal again,
// and loads nothing again.
std::set<std::string>& FinitiNonRimossi() {
    static std::set<std::string> percorsi;
    return percorsi;
}

// The record of an update finished, removed, and the removal synced: a
// power loss must not bring back a record whose finish would write over a
// change put back since. False when it stays.
bool RimuoviFinito(const std::string& percorso) {
    if (!ModBlck::RimuoviFile(percorso)) return false;
    ModBlck::SincronizzaCartella(std::filesystem::path(percorso).parent_path().string());
    FinitiNonRimossi().erase(percorso);
    return true;
}

// As `RimuoviFinito`, for the ECU the update finished on. One that stays (its
// folder read-only) would have a later start finish the update again, loading
// its configuration over a change put back meanwhile: while it stands, no
// change of this ECU is put back.
bool RimuoviRegistroFinito(const std::string& percorso, const std::string& copia) {
    if (RimuoviFinito(percorso)) return true;
    FinitiNonRimossi().insert(percorso);
    ModMain::AggiornamentoDaFinire = true;
    ModMain::CopiaDellAggiornamentoDaFinire = copia;
    return false;
}

// Entry 1133 and the record's path, after the box's own lines.
QString RegistroNonRimosso(const std::string& percorso) {
    return ModMain::TestoLingua("\r\n" + ModMain::TestoVoce(VoceRegistroNonRimosso) + "\r\n") +
           QString::fromLocal8Bit(percorso.c_str());
}

// One transaction: a reply came and the companion reports the ECU link good;
// for an ECU frame the ECU's reply must also carry status 0, since any other
// status is its refusal and the step was not carried out. The update's ECU
// frames go through its own call (the boot loader's and block 5's written back).
bool Transazione(int32_t codice, const std::string& dati, int32_t attesa) {
    std::string risposta;
    const EsitoTransazione r = codice == PIPE_ECU_FRAME ? ModBlck::InviaTramaAggiornamento(dati, attesa, risposta)
                                                        : ModPipe::InviaComandoPipe(codice, dati, attesa, risposta);
    if (r != EsitoTransazione::Fatta || ModPipe::StatoRisposta != 1) return false;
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

// Times in all a read before programming (block 5, the save's) is asked while
// its reply is lost on its way: in the firmware state no reconnect follows a
// lost reply, and a failed save costs the whole update.
constexpr int TentativiLettura = 3;

ModMain::EsitoSalvataggioEcu Salva(const std::string& percorso) {
    return SalvaConfigurazione ? SalvaConfigurazione(percorso)
                               : ModMain::SalvaConfigurazioneDaEcuEsito(percorso, TentativiLettura);
}

// Block 5's read that opens the sequence: true when it brought the ECU's
// record; a reply lost on its way (a late one, under load) is asked for
// again while the link holds, and `muta` tells one never answered.
bool LeggiBlocco5(const std::string& richiesta, bool& muta) {
    muta = false;
    for (int k = 1;; ++k) {
        std::string risposta;
        const auto r = ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, richiesta, ModBlck::AttesaPipe, risposta);
        const bool fatta = r == ModPipe::EsitoTransazione::Fatta;
        if (fatta && ModBlck::RispostaDellaRichiesta(richiesta))
            return ModPipe::StatoRisposta == 1 && ModBlck::RichiestaEseguita();
        if (!fatta || ModMain::LineaPersa == 1 || ModMain::UscitaRichiesta == 1) return false;
        if (k == TentativiLettura) {
            muta = true;
            return false;
        }
    }
}

bool Carica(const std::string& percorso) {
    return CaricaConfigurazione ? CaricaConfigurazione(percorso) : ModMain::CaricaConfigurazioneInEcu(percorso);
}

// The record's keys: the release programmed and the one the ECU ran before
// (information records), the ECU record to write back, the configuration
// (saved, in the copy named, or the default), how far the sequence got, and
// the whole identification the ECU's firmware answered before the update
// (never a boot loader's), which names its journals of changes. A record of
// earlier versions names no copy (its saved configuration is up.xsi), no
// step and no identification.
constexpr const char* ChiaveRelease = "FW";
constexpr const char* ChiaveReleasePrima = "PRIMA";
constexpr const char* ChiaveIdentificazionePrima = "B0";
constexpr const char* ChiaveBlocco5 = "B5";
constexpr const char* ChiaveConfigurazione = "CONFIG";
constexpr const char* ChiaveCopia = "COPIA";
constexpr const char* ConfigurazioneSalvata = "UP";
constexpr const char* ConfigurazionePredefinita = "PREDEFINITA";
// The step, rewritten (and synced) just before the frame that begins it: the
// ECU has been sent nothing that changes it; the entry frame may have gone
// (the ECU may be in its boot loader, erased, partly written); the restart
// frame may have gone (the ECU may run the new firmware). Only the last lets a
// connect finish the update.
constexpr const char* ChiaveFase = "FASE";
constexpr const char* FaseInizio = "INIZIO";
constexpr const char* FaseProgrammazione = "PROGRAMMAZIONE";
constexpr const char* FaseRiavvio = "RIAVVIO";

// The ECU the record is for: its block-5 record only, since the
// identification changes with the firmware.
ModMain::IdentitaEcu IdentitaAggiornamento() {
    ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
    id.Parti.erase("ID");
    return id;
}

// The one record of earlier versions, for every ECU, beside up.xsi.
std::string PercorsoRegistroComune() {
    return std::filesystem::path(ModMain::PercorsoConfigUp).replace_extension(".txt").string();
}

// What a whole record holds; nothing when a value is missing or not of its form.
struct ValoriRegistro {
    std::string fw, prima, blocco5;
    bool salvata = false;
    std::string copia;
    std::string fase; // empty in a record of earlier versions
    std::string identificazione; // empty when not noted
};
std::optional<ValoriRegistro> LeggiValori(const ModMain::Registro& r) {
    const auto byte = [&r](const char* chiave) -> std::optional<std::string> {
        const auto it = r.Valori.find(chiave);
        return it == r.Valori.end() ? std::nullopt : ModMain::ByteDaHex(it->second);
    };
    ValoriRegistro v;
    const auto fw = byte(ChiaveRelease), prima = byte(ChiaveReleasePrima), blocco5 = byte(ChiaveBlocco5);
    const auto config = r.Valori.find(ChiaveConfigurazione);
    if (!fw || fw->size() != ModMain::LunghezzaInfoFirmware || !prima || !blocco5 || blocco5->empty() ||
        config == r.Valori.end() || (config->second != ConfigurazioneSalvata && config->second != ConfigurazionePredefinita) ||
        !r.Identita.Parti.count("ECU"))
        return std::nullopt;
    if (const auto fase = r.Valori.find(ChiaveFase); fase != r.Valori.end()) {
        if (fase->second != FaseInizio && fase->second != FaseProgrammazione && fase->second != FaseRiavvio)
            return std::nullopt;
        v.fase = fase->second;
    }
    if (r.Valori.count(ChiaveIdentificazionePrima)) {
        const auto id = byte(ChiaveIdentificazionePrima);
        if (!id || id->empty()) return std::nullopt;
        // A boot loader's names no journal: taken as not noted.
        if (!ModMain::FirmaBoot(*id)) v.identificazione = *id;
    }
    v.fw = *fw;
    v.prima = *prima;
    v.blocco5 = *blocco5;
    v.salvata = config->second == ConfigurazioneSalvata;
    if (v.salvata) {
        const auto copia = r.Valori.count(ChiaveCopia) ? byte(ChiaveCopia) : std::optional(ModMain::PercorsoConfigUp);
        if (!copia || copia->empty()) return std::nullopt;
        v.copia = *copia;
    }
    return v;
}

// The record of the ECU connected (by its block-5 record): its own file, or
// the single record of earlier versions when it is this ECU's or cannot be
// read (whose it is cannot be told then). `valori` empty: not whole, or its
// own file holds another ECU's identity.
struct RegistroTrovato {
    std::string percorso, testo;
    std::optional<ValoriRegistro> valori;
};
std::optional<RegistroTrovato> TrovaRegistro() {
    const ModMain::IdentitaEcu id = IdentitaAggiornamento();
    for (const std::string& percorso : {PercorsoRegistroAggiornamento(), PercorsoRegistroComune()}) {
        std::error_code e;
        if (!std::filesystem::is_regular_file(percorso, e)) continue;
        RegistroTrovato t{percorso, ModBlck::LeggiFileIntero(percorso, ModBlck::DimensioneMassimaFile, false).value_or(""), {}};
        const auto registro = ModMain::LeggiRegistro(t.testo);
        const bool stessa = registro && ModMain::StessaCentralina(registro->Identita, id);
        if (stessa) t.valori = LeggiValori(*registro);
        // A whole record of earlier versions for another ECU waits for it.
        if (percorso == PercorsoRegistroComune() && registro && !stessa && LeggiValori(*registro)) continue;
        return t;
    }
    return std::nullopt;
}

// A record that cannot be read set aside, and named where it is now.
void MettiDaParte(const std::string& percorso) {
    ModMain::MostraVoceEDettagli(VoceRegistroAggiornamentoDanneggiato,
                                 QString::fromLocal8Bit(ModMain::MettiDaParteRegistro(percorso).c_str()));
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

// The record of this update at `percorso` at step `fase`; `copia`: the
// configuration it loads back, empty for the default; `identificazione`: the
// one the ECU's firmware answered before, empty when not known. Not written,
// the box names the folder and nothing more goes to the ECU; before the
// restart the flash has already been written, and the box says so.
bool ScriviRegistroAggiornamento(const std::string& percorso, const std::string& ecu, const std::string& blocco5,
                                 const std::string& copia, const std::string& identificazione, const char* fase) {
    ModMain::RigheRegistro righe = {
        {ChiaveRelease, ModGlobFunct::ConvertiTestoInHex(RecordRelease(ModMain::FirmwareFile))},
        {ChiaveReleasePrima, ModGlobFunct::ConvertiTestoInHex(RecordRelease(ecu))},
        {ChiaveBlocco5, ModGlobFunct::ConvertiTestoInHex(blocco5)},
        {ChiaveConfigurazione, copia.empty() ? ConfigurazionePredefinita : ConfigurazioneSalvata},
        {ChiaveFase, fase}};
    if (!copia.empty()) righe.emplace_back(ChiaveCopia, ModGlobFunct::ConvertiTestoInHex(copia));
    if (!identificazione.empty())
        righe.emplace_back(ChiaveIdentificazionePrima, ModGlobFunct::ConvertiTestoInHex(identificazione));
    if (ModMain::ScriviRegistro(percorso, IdentitaAggiornamento(), righe)) return true;
    if (std::string_view(fase) == FaseRiavvio)
        ModMain::MostraVoceEDettagli(VoceRiavvioNonAnnotato, QString::fromLocal8Bit(
                                                                 std::filesystem::path(percorso).parent_path().string().c_str()));
    else
        ModMain::AvvisaCartellaNonScrivibile(percorso);
    return false;
}

// 16. The ECU record written back (the data bytes of its block-5 reply).
bool RiscriviBlocco5(const std::string& dati) { return Trama(CMD_WRITE_BLK5, dati, ModBlck::AttesaPipe); }

// 17. The configuration loaded into the ECU: the saved copy `copia`, or the
// default when it is empty and there is one (true when there is none). The
// slot is set for the complete load and emptied at once, so no request 18
// runs later on an empty path.
bool CaricaConfigurazioneFinale(const std::string& copia) {
    const std::string percorso = copia.empty() ? ModMain::PercorsoConfigDefault : copia;
    if (copia.empty() && !ModGlobFunct::EsisteFile(percorso)) return true;
    ModMain::ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
    const bool caricata = Carica(percorso);
    ModMain::RichiestaPendente.Svuota();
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
    UltimaConfigurazioneRipristino.clear();
    int32_t larghezza = LarghezzaIniziale;
    v.Fase(Voce(p, VoceSalvataggio));
    v.Barra(larghezza, true);

    // 3. 4. The ECU record and, within the same release, the configuration.
    bool muta = false;
    const bool letto = LeggiBlocco5(ModGlobFunct::ConvertiHexInTesto(blocco5.TramaRichiesta), muta);
    blocco5.UltimaRisposta = letto ? ModPipe::DatiRispostaPipe
                                   : ModGlobFunct::ConvertiHexInTesto(std::string(RispostaBlocco5Sostitutiva));
    ModBlck::DecodificaBlocco(blocco5.UltimaRisposta, blocco5);
    if (!letto) return muta ? ESITO_CENTRALINA_MUTA : ESITO_LETTURA_CONFIGURAZIONE;
    // This ECU's own copy (by its block-5 record): another ECU's update never replaces it.
    const std::string propria = PercorsoCopiaAggiornamento();
    if (!cambio) {
        const ModMain::EsitoSalvataggioEcu salvato = Salva(propria);
        if (salvato == ModMain::EsitoSalvataggioEcu::CentralinaMuta) return ESITO_CENTRALINA_MUTA;
        if (salvato != ModMain::EsitoSalvataggioEcu::Salvato) return ESITO_LETTURA_CONFIGURAZIONE;
    }

    // The configuration step 17 loads. After an update cut short, it goes by
    // that attempt's own record: the copy it saved goes back when it holds
    // this ECU's record and the release now programmed (else the default,
    // the copy named); an attempt that saved none, or left no record that
    // can be read, gets the default, and an older copy of this ECU is named
    // for loading by hand.
    std::string copia = cambio ? std::string() : propria;
    int32_t origine = RIPRISTINO_ORDINARIO;
    std::string comune;
    // The identification the ECU's firmware answered before this update: an
    // ECU in its boot loader answers none, and the attempt cut short noted it.
    std::string identificazione = ModMain::FirmaBoot(ecu) ? std::string() : ecu;
    if (interrotto) {
        const auto trovato = TrovaRegistro();
        if (trovato && !trovato->valori) MettiDaParte(trovato->percorso);
        if (trovato && trovato->valori) identificazione = trovato->valori->identificazione;
        // The connect after this update moves the journals of that identification.
        if (!identificazione.empty()) ModMain::IdentificazionePrimaDellAggiornamento = identificazione;
        if (trovato && trovato->valori && trovato->percorso == PercorsoRegistroComune()) comune = trovato->percorso;
        if (trovato && trovato->valori && trovato->valori->salvata) {
            UltimaConfigurazioneRipristino = trovato->valori->copia;
            origine = OrigineConfigurazione(trovato->valori->copia, ModMain::FirmwareFile, firma, blocco5.UltimaRisposta);
            if (origine == RIPRISTINO_SALVATA) copia = trovato->valori->copia;
        } else if (ModGlobFunct::EsisteFile(propria)) {
            UltimaConfigurazioneRipristino = propria;
            origine = RIPRISTINO_PRECEDENTE;
        } else {
            origine = RIPRISTINO_NESSUNA_SALVATA;
        }
    }
    // 16. The ECU record back: the reply's data bytes.
    const std::string& r = blocco5.UltimaRisposta;
    const std::string dati = r.size() > 6 ? r.substr(5, r.size() - 6) : std::string();
    // Kept on disk before anything changes in the ECU, so that a program
    // cut off after the restart finishes at the next connect; without it the
    // update does not start, and a box names the folder.
    const std::string registro = PercorsoRegistroAggiornamento();
    const auto registra = [&](const char* fase) {
        return ScriviRegistroAggiornamento(registro, ecu, dati, copia, identificazione, fase);
    };
    // An ECU in its boot loader left its firmware at the attempt cut short.
    if (!registra(interrotto ? FaseProgrammazione : FaseInizio)) return ESITO_LETTURA_CONFIGURAZIONE;
    // A new record: an earlier update's finish left standing is none of its.
    FinitiNonRimossi().erase(registro);
    // The record of earlier versions this attempt took over has served.
    if (!comune.empty()) ModBlck::RimuoviFile(comune);

    // 5. to 9. Stopped before the erase, the ECU still runs the release it
    // had, which for an update within the same release is also the one the
    // record names: the record goes, or a later connect would finish an
    // update that never happened. An ECU left in programming mode answers
    // from its boot loader, which Update and Program recover without it.
    const auto senzaRegistro = [&registro](int32_t e) {
        ModBlck::RimuoviFile(registro);
        return e;
    };
    v.Fase(Voce(p, VoceIngresso));
    if (!AttesaLunga()) return senzaRegistro(ESITO_LETTURA_CONFIGURAZIONE);
    PassiBarra(v, larghezza);
    if (!registra(FaseProgrammazione)) return senzaRegistro(ESITO_LETTURA_CONFIGURAZIONE);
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
    // Not noted, the ECU stays in its boot loader, which Update and Program
    // recover by the record as it is.
    if (!registra(FaseRiavvio)) return ESITO_ATTESA_DOPO_SCRITTURA;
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
    if (interrotto && (!copia.empty() || ModGlobFunct::EsisteFile(ModMain::PercorsoConfigDefault)))
        UltimoRipristino = origine;
    const bool caricata = CaricaConfigurazioneFinale(copia);
    // What the page says the ECU holds must be so.
    if (!caricata && UltimoRipristino != RIPRISTINO_ORDINARIO) {
        UltimoRipristino = RIPRISTINO_NON_CARICATA;
        UltimaConfigurazioneRipristino = copia.empty() ? ModMain::PercorsoConfigDefault : copia;
    }
    // Past the restart with the configuration back the page tells what was
    // done: nothing is left for a later connect.
    if (caricata) {
        if (!RimuoviRegistroFinito(registro, copia))
            ModMain::MostraVoceEDettagli(VoceRegistroNonRimosso, QString::fromLocal8Bit(registro.c_str()));
        return esito;
    }
    // The load refused or cut: the update is left as one cut off past its
    // restart, its record (at the restart's step) kept for the connect that
    // finishes it. Until then no change of this ECU is put back: the
    // configuration that finish loads was saved while such a change may have
    // been in the ECU.
    ModMain::AggiornamentoDaFinire = true;
    ModMain::CopiaDellAggiornamentoDaFinire = copia;
    return esito;
}

} // namespace

bool FirmwareIncerto(int32_t esito) {
    return esito >= ESITO_INGRESSO && esito != ESITO_RECORD_ECU && esito != ESITO_CENTRALINA_MUTA;
}

int32_t Programma(VistaProgrammazione& vista, int16_t p) {
    // The slot taken and emptied by the final load is told once the sequence has ended.
    const AvvisoSlot::Trattieni avviso;
    ModMain::ProgrammazioneFirmwareInCorso = true;
    // The programming, and the ECU record and configuration saved before it
    // written back, are the update's own writes: none of the technician's.
    const ModBlck::ScrittureDellaProcedura proprie;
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
    return ModMain::PercorsoRegistro(std::filesystem::path(ModMain::PercorsoConfigUp).replace_extension("").string(),
                                     IdentitaAggiornamento());
}

std::string PercorsoCopiaAggiornamento() {
    return std::filesystem::path(PercorsoRegistroAggiornamento()).replace_extension(".xsi").string();
}

void FinisciAggiornamentoInterrotto() {
    // An ECU in its boot loader: Update and Program finish the update, and its record with it.
    const std::string& id = TabellaBlocchi.at(0).UltimaRisposta;
    if (ModMain::FirmaBoot(id)) return;
    const auto trovato = TrovaRegistro();
    if (!trovato) return;
    const std::string& percorso = trovato->percorso;
    const auto dettagli = [](const std::string& t) { return QString::fromLocal8Bit(t.c_str()); };
    if (!trovato->valori) {
        // Set aside, so that it is named once and nothing is ever written from it.
        MettiDaParte(percorso);
        return;
    }
    const ValoriRegistro& v = *trovato->valori;
    const std::string file = v.salvata ? v.copia : ModMain::PercorsoConfigDefault;
    static std::set<std::string> nominati;
    if (v.fase == FaseInizio) {
        // Cut off before the entry frame: the ECU never left its firmware.
        // Said once the record is gone; one that stays (its folder
        // read-only) is tried again at the next connect, nothing written.
        if (ModBlck::RimuoviFile(percorso)) MostraInformazione(VoceNullaProgrammato, percorso);
        return;
    }
    // Without the restart noted, the ECU the record guards may wait in its
    // boot loader (this one may only look like it): it is left for that
    // ECU's Update and Program, and nothing is written here.
    if (v.fase == FaseProgrammazione) return;
    if (v.fase.empty()) {
        // Earlier versions noted no step: named once per run, never finished by a connect.
        if (nominati.insert(percorso).second)
            ModMain::MostraVoceEDettagli(VoceRiavvioIgnoto, dettagli(file + "\r\n" + percorso));
        return;
    }
    const std::string release = RecordRelease(id);
    // The configuration the finish loads: the copy saved before the update, or the default.
    const std::string copia = v.salvata ? v.copia : std::string();
    if (FinitiNonRimossi().count(percorso) != 0) {
        // Finished in this run, its record left standing: only its removal is
        // tried again, nothing is loaded or named. While it stands the ECU
        // programmed puts back none of its changes; one alike on the release
        // replaced has none waiting for this update.
        if (release == v.fw) RimuoviRegistroFinito(percorso, copia);
        else RimuoviFinito(percorso);
        return;
    }
    if (release != v.fw) {
        // It waits for this ECU running the release programmed: named once per
        // run. With the restart noted the flash was written, so an ECU of this
        // identity on the release it had before is another one alike (or one
        // programmed since by other means): the record is not its to remove.
        if (nominati.insert(percorso).second) ModMain::MostraVoceEDettagli(VoceAggiornamentoNonFinito, dettagli(percorso));
        return;
    }

    // Until it is done, no change of this ECU is put back: the configuration
    // it loads was saved while such a change may have been in the ECU.
    ModMain::AggiornamentoDaFinire = true;
    ModMain::CopiaDellAggiornamentoDaFinire = copia;
    // 16. 17. as the sequence would have done them, once per run for a
    // record: after a failed try the box says what is missing, and a later
    // connect must not write over what the technician has set since.
    static std::set<std::string> tentati;
    if (!tentati.insert(percorso + '\n' + trovato->testo).second) return;
    // What the update saved before it began, written back: no write of the technician's.
    const ModBlck::ScrittureDellaProcedura ripristino;
    const bool scritto = RiscriviBlocco5(v.blocco5);
    const bool caricata = CaricaConfigurazioneFinale(copia);
    if (scritto && caricata) {
        // The loads this update began and this end has now carried out leave no note behind.
        ModMain::RimuoviRegistriCaricamento(IdentitaAggiornamento().Parti["ECU"], file);
        const std::string caricato = v.salvata || ModGlobFunct::EsisteFile(file) ? file : std::string();
        if (!RimuoviRegistroFinito(percorso, copia)) {
            ModMain::MostraVoceEDettagli(VoceAggiornamentoFinito,
                                         dettagli(caricato) + RegistroNonRimosso(percorso));
            return;
        }
        ModMain::AggiornamentoDaFinire = false;
        ModMain::CopiaDellAggiornamentoDaFinire.clear();
        MostraInformazione(VoceAggiornamentoFinito, caricato);
        return;
    }
    // Kept for the next connect; the box says what is missing and how to do it by hand.
    // The entries are in the language's character set, the paths in the system's.
    const int16_t p = ModMain::CercaSezione("[Frm_Firmware]");
    QString mancante = dettagli(percorso);
    if (!scritto) mancante += ModMain::TestoLingua("\r\n" + Voce(p, VoceErroreRecord1) + " " + Voce(p, VoceErroreRecord2));
    if (!caricata) mancante += MessaggioRipristino(RIPRISTINO_NON_CARICATA, file);
    ModMain::MostraVoceEDettagli(VoceAggiornamentoNonFinito, mancante);
}

void GiornaliDellAggiornamentoInterrotto() {
    const std::string& id = TabellaBlocchi.at(0).UltimaRisposta;
    if (id.empty() || ModMain::FirmaBoot(id) || ModMain::ProgrammaInChiusura()) return;
    const auto trovato = TrovaRegistro();
    if (!trovato || !trovato->valori) return;
    const ValoriRegistro& v = *trovato->valori;
    // Only a restart noted can have left the ECU on the release programmed,
    // whose identification is not the one its journals are named by.
    if (v.fase != FaseRiavvio || v.identificazione.empty() || RecordRelease(id) != v.fw) return;
    // Tried at this connect already, and named if it could not follow: the
    // update of this run whose finish is left to do, or a journal that could
    // not follow at an earlier connect.
    if (ModMain::IdentificazionePrimaDellAggiornamento == v.identificazione) return;
    // One that cannot follow now is tried again at each connect of this run,
    // as after an update ended here: the record goes once the finish is done.
    if (!ModMain::GiornaliDopoAggiornamento(ModGlobFunct::ConvertiTestoInHex(v.identificazione)))
        ModMain::IdentificazionePrimaDellAggiornamento = v.identificazione;
}

QString MessaggioRipristino(int32_t ripristino, const std::string& file) {
    const auto riga = [&file](int16_t voce) {
        return ModMain::TestoLingua("\r\n" + ModMain::TestoVoce(voce)) +
               (file.empty() ? QString() : u' ' + QString::fromLocal8Bit(file.c_str()));
    };
    switch (ripristino) {
    case RIPRISTINO_SALVATA: return riga(VoceRipristinoSalvata);
    case RIPRISTINO_PREDEFINITA: return riga(VoceRipristinoPredefinita);
    case RIPRISTINO_ALTRA_CENTRALINA: return riga(VoceRipristinoAltraCentralina);
    case RIPRISTINO_NESSUNA_SALVATA: return ModMain::TestoLingua("\r\n" + ModMain::TestoVoce(VoceRipristinoNessunaSalvata));
    case RIPRISTINO_NON_CARICATA: return riga(VoceRipristinoNonCaricata);
    case RIPRISTINO_PRECEDENTE: return riga(VoceRipristinoPrecedente);
    default: return {};
    }
}

std::string MessaggioEsito(int32_t esito, int16_t p) {
    const std::string crlf = "\r\n";
    switch (esito) {
    case ESITO_OK: return crlf + Voce(p, VoceFatto);
    case ESITO_IMMAGINE_NON_LETTA: return crlf + Voce(p, VoceNonFirmware) + crlf + Voce(p, VoceErroreLettura2);
    case ESITO_LETTURA_CONFIGURAZIONE:
    case ESITO_CENTRALINA_MUTA:
    case ESITO_ATTESA_DOPO_RIAVVIO: return crlf + Voce(p, VoceErroreLettura1) + crlf + Voce(p, VoceErroreLettura2);
    case ESITO_RECORD_ECU: return crlf + Voce(p, VoceErroreRecord1) + crlf + Voce(p, VoceErroreRecord2);
    default: return crlf + Voce(p, VoceErroreProg1) + crlf + Voce(p, VoceErroreProg2);
    }
}

} // namespace FirmwareProgrammazione
