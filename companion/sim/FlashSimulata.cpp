/*
 * Plays the erase, write and restart cycle of a firmware update on an in-memory flash image.
 * RegistraFlash first seeds that image from the identification frame and scenario it finds at that
 * moment, then installs the four handlers. Entering boot swaps the identification for the boot
 * frame, and a restart rebuilds it from whatever record the image then holds. The boot flag gates
 * erase, write and restart, and each handler consults the scenario's single refusal before it
 * touches the image.
 */
#include "FlashSimulata.h"

#include "CentralinaSimulata.h"

namespace Simulazione {

namespace {

constexpr uint8_t FlashCmdIdentificazione = 0x21;
constexpr uint8_t FlashCmdProgEntra = 0x06;
constexpr uint8_t FlashCmdProgCancella = 0x07;
constexpr uint8_t FlashCmdProgScrivi = 0x08;
constexpr uint8_t FlashCmdProgRiavvia = 0x0A;
constexpr uint8_t FlashCmdLeggiBlocco5 = 0x30;
constexpr uint8_t FlashCmdScriviBlocco5 = 0x2C;
constexpr uint8_t FlashCmdMemorizzaBlocco5 = 0x15;
constexpr uint8_t FlashStatoFuoriMemoria = 0xFD;
constexpr uint8_t FlashStatoNonInBoot = 0xFE;

} // namespace

// False for every command outside boot, the programming ones included, so true means both that the
// boot loader runs and that it takes this command.
bool CentralinaSimulata::AmmessoInBoot(uint8_t comando) const {
    if (!flash.boot) return false;
    switch (comando) {
    case FlashCmdProgEntra: case FlashCmdProgCancella: case FlashCmdProgScrivi: case FlashCmdProgRiavvia:
    case FlashCmdLeggiBlocco5: case FlashCmdScriviBlocco5: case FlashCmdMemorizzaBlocco5:
        return true;
    default:
        return false;
    }
}

// The flash bytes stay as they are, so a restart without an erase in between starts the same
// firmware again.
void CentralinaSimulata::EntraInBoot() {
    flash.boot = true;
    soloIdentificazione_ = true;
    // The boot frame of the hardware: the erased record of the new family, the
    // short refusal of the old one.
    identificazione_.clear();
    if (scenario_.hardware == 1) {
        identificazione_ = Risposta(FlashCmdIdentificazione, 0x14, "");
    } else {
        // When no entry matches, the identification stays empty.
        for (const auto& f : firme_)
            if (f.lista == 1 && f.numero == 0) {
                identificazione_ = f.trama;
                break;
            }
    }
}

// Joins the record and the tail that PreparaFlash split, and Risposta adds a fresh header and
// check byte. A newly written record therefore shows in the next identification.
void CentralinaSimulata::AvviaFirmwareFlash() {
    flash.boot = false;
    soloIdentificazione_ = false;
    identificazione_ = Risposta(FlashCmdIdentificazione, 0, flash.Record() + flash.codaIdentificazione);
}

void CentralinaSimulata::PreparaFlash() {
    // The firmware the ECU runs: the record of its identification frame.
    constexpr size_t Intestazione = 5;
    const std::string& id = identificazione_;
    if (scenario_.stato == ScenarioSimulato::Stato::Boot) {
        // The fresh image is all 0xFF, hence without a valid record. The 24 zero bytes serve as
        // the tail once a written firmware is started.
        flash = MemoriaFlash{};
        flash.codaIdentificazione.assign(24, '\0');
        flash.boot = true;
        return;
    }
    // At least 44 bytes are needed: 5 of header, 38 of record, 1 check byte. Byte 4 is the status,
    // and a short or refused identification leaves the flash untouched.
    if (id.size() < Intestazione + MemoriaFlash::LunghezzaInfo + 1 || static_cast<uint8_t>(id[4]) != 0) return;
    flash = MemoriaFlash{};
    flash.byte.replace(MemoriaFlash::IndirizzoInfo - MemoriaFlash::Inizio, MemoriaFlash::LunghezzaInfo,
                       id.substr(Intestazione, MemoriaFlash::LunghezzaInfo));
    flash.codaIdentificazione = id.substr(Intestazione + MemoriaFlash::LunghezzaInfo,
                                          id.size() - Intestazione - MemoriaFlash::LunghezzaInfo - 1);
}

// With `dopo` at 2, two matching commands pass and the third is refused. Setting the command to -1
// spends the refusal but keeps its status, which the handlers read afterwards.
bool CentralinaSimulata::RifiutoFlash(uint8_t comando) {
    auto& r = scenario_.rifiutoFlash;
    if (r.comando != comando) return false;
    if (r.dopo > 0) {
        --r.dopo;
        return false;
    }
    r.comando = -1;
    return true;
}

bool CentralinaSimulata::ImpostaManopolaFlash(uint8_t id, int32_t valore) {
    if (id != MANOPOLA_ECU_FLASH_GUASTO) return false;
    flash.scrittureFinoAlGuasto = valore;
    return true;
}

void CentralinaSimulata::RegistraFlash() {
    PreparaFlash();
    Registra(FlashCmdProgEntra, [this](uint8_t c, const std::string&) {
        if (RifiutoFlash(c)) return Risposta(c, scenario_.rifiutoFlash.stato, "");
        EntraInBoot();
        return Risposta(c, 0, "");
    });
    Registra(FlashCmdProgCancella, [this](uint8_t c, const std::string&) {
        if (!flash.boot) return Risposta(c, FlashStatoNonInBoot, "");
        if (RifiutoFlash(c)) return Risposta(c, scenario_.rifiutoFlash.stato, "");
        flash.byte.assign(flash.byte.size(), '\xFF');
        flash.blocchiScritti = 0;
        return Risposta(c, 0, "");
    });
    Registra(FlashCmdProgScrivi, [this](uint8_t c, const std::string& d) {
        // Counted ahead of the other checks, so refused frames count too. Starting from 2, two
        // frames are answered, the third is dropped and -1 switches the countdown off.
        if (flash.scrittureFinoAlGuasto == 0) {
            // The line drops in the middle of the update: no answer at all.
            flash.scrittureFinoAlGuasto = -1;
            return std::string();
        }
        if (flash.scrittureFinoAlGuasto > 0) --flash.scrittureFinoAlGuasto;
        if (!flash.boot) return Risposta(c, FlashStatoNonInBoot, "");
        if (RifiutoFlash(c)) return Risposta(c, scenario_.rifiutoFlash.stato, "");
        if (d.size() != 4 + MemoriaFlash::LunghezzaBlocco || d[0] != 0) return Risposta(c, FlashStatoFuoriMemoria, "");
        // The address comes high byte first: 00 FF E0 00 gives 0xFFE000, which is offset 0xE000 in
        // the image.
        const uint32_t a = static_cast<uint32_t>(static_cast<uint8_t>(d[1])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(d[2])) << 8 | static_cast<uint8_t>(d[3]);
        if (a < MemoriaFlash::Inizio || a + MemoriaFlash::LunghezzaBlocco - 1 > MemoriaFlash::Fine)
            return Risposta(c, FlashStatoFuoriMemoria, "");
        // Flash cells only go from 1 to 0 until the next erase.
        for (size_t i = 0; i < MemoriaFlash::LunghezzaBlocco; ++i) {
            char& cella = flash.byte[a - MemoriaFlash::Inizio + i];
            // An erased 0xFF takes 0x5A as it is, but writing 0xF0 over that leaves 0x50.
            cella = static_cast<char>(static_cast<uint8_t>(cella) & static_cast<uint8_t>(d[4 + i]));
        }
        ++flash.blocchiScritti;
        return Risposta(c, 0, "");
    });
    Registra(FlashCmdProgRiavvia, [this](uint8_t c, const std::string&) {
        if (!flash.boot) return Risposta(c, FlashStatoNonInBoot, "");
        if (RifiutoFlash(c)) return Risposta(c, scenario_.rifiutoFlash.stato, "");
        // The reply reports success either way; after an erase the record still starts with 0xFF,
        // so the ECU stays in boot.
        if (flash.FirmwareValido()) AvviaFirmwareFlash();
        return Risposta(c, 0, "");
    });
}

} // namespace Simulazione
