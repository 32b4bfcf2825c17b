#include "link/ModBlckVettori.h"

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

constexpr int32_t TabellaRifiutata = 3;
// A table read that brought no reply to its request: a failed transfer, as a
// time-out is, and never taken for a refusal.
constexpr int32_t SenzaRisposta = 4;

std::string TestaMeta(size_t offset, size_t quanti) {
    std::string d;
    d += static_cast<char>(offset & 0xFF);
    d += static_cast<char>((offset >> 8) & 0xFF);
    d += static_cast<char>(quanti);
    return d;
}

// A failed step's result: a transaction refused because another held the
// pipe (nothing sent) stays a refusal; any other failure is 4.
int32_t Fallimento(int32_t r) { return r == ModPipe::TransazioneRifiutata ? r : 4; }

// Both vectors read again after a write cut part way, into memory and into
// what the ECU holds of them; when the read fails they count as unread, so
// nothing writes them before they are read again.
bool RileggiVettori() {
    VettoreGiri giri{};
    VettoreTempi tempi{};
    if (LeggiScriviVettori(giri, tempi, 0) != 0) {
        ModMain::NonLette.Vettori = true;
        return false;
    }
    VettoreRpm = giri;
    VettoreTinj = tempi;
    return true;
}

// Both halves of a vector; the result of the first frame that fails, 0 when
// none does. Each half is one frame of the change: what it overwrote is the
// same half of `ecu`, the vector as the ECU holds it.
template <size_t N>
int32_t ScriviVettore(uint8_t comando, const std::array<uint8_t, N>& v, const std::array<uint8_t, N>& ecu) {
    const std::string byte(v.begin(), v.end());
    const std::string prima(ecu.begin(), ecu.end());
    constexpr size_t meta = N / 2;
    for (size_t offset : {size_t{0}, meta}) {
        const std::string vecchia = TestaMeta(offset, meta) + prima.substr(offset, meta);
        auto ripristina = [comando, vecchia] { return ScriviComandoEcu(comando, vecchia) == 0; };
        const std::string trama = CostruisciTrama(InizioTrama, DirezioneTrama, comando,
                                                  TestaMeta(offset, meta) + byte.substr(offset, meta));
        if (const int32_t r = ScriviTramaEcu(trama); r != 0) {
            // Unanswered, it may be in the ECU.
            const bool incerta = r != ModPipe::TransazioneRifiutata && !RispostaDellaRichiesta(trama);
            TramaDelCambioFallita(incerta, ripristina, "vettori", RileggiVettori);
            return r;
        }
        TramaDelCambioScritta(ripristina, "vettori", RileggiVettori);
    }
    return 0;
}

// Fallita: the transaction failed or brought no reply to its request;
// Rifiutata: the ECU refused the half or sent it short; NonInviata: refused
// unsent, another transaction held the pipe.
enum class EsitoLettura { Letta, Fallita, Rifiutata, NonInviata };

// The last exchange brought a well-formed reply to this command: an ECU that
// did not answer, or a late reply to another request, refused nothing.
bool RispostaAlComando(uint8_t comando, const std::string& dati = {}) {
    return RispostaDellaRichiesta(CostruisciTrama(InizioTrama, DirezioneTrama, comando, dati));
}

template <size_t N>
EsitoLettura LeggiVettore(uint8_t comando, std::string& letti) {
    constexpr size_t meta = N / 2;
    for (size_t offset : {size_t{0}, meta}) {
        if (const int32_t r = InviaComandoEcu(comando, TestaMeta(offset, meta)); r != 0)
            return r == ModPipe::TransazioneRifiutata ? EsitoLettura::NonInviata : EsitoLettura::Fallita;
        if (!RispostaAlComando(comando, TestaMeta(offset, meta))) return EsitoLettura::Fallita;
        std::string dati;
        if (!DatiRispostaValidi(meta, dati)) return EsitoLettura::Rifiutata;
        letti += dati;
    }
    return EsitoLettura::Letta;
}

int32_t LeggiTabella(uint8_t comando, std::string& risposta) {
    const int32_t r = InviaComandoEcu(comando);
    if (r != 0) return r;
    if (!RispostaAlComando(comando)) return SenzaRisposta;
    std::string dati;
    // A refused reply is no table: the raw copies are saved into configuration files.
    if (!DatiRispostaValidi(0, dati)) return TabellaRifiutata;
    risposta = ModPipe::DatiRispostaPipe;
    return 0;
}

int32_t Azzera(uint8_t comando, const std::string& dati, std::string& copia) {
    const int32_t r = ScriviComandoEcu(comando, dati);
    if (r == 0) copia.clear();
    return r;
}

} // namespace

int32_t LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi, bool* rifiutata) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    int32_t esito = 0;
    if (rifiutata) *rifiutata = false;
    if (const int32_t r = ImpostaModoLinea(2); r != 0) {
        // Reported as a failure: no vector went out or came in.
        esito = Fallimento(r);
    } else if (scrivi == -1) {
        const VettoreGiri rpmEcu = VettoreRpmEcu;
        const VettoreTempi tinjEcu = VettoreTinjEcu;
        int32_t r = ScriviVettore(CMD_WRITE_VET_RPM, rpm, rpmEcu);
        if (r == 0) r = ScriviVettore(CMD_WRITE_VET_TINJ, tinj, tinjEcu);
        if (r != 0) esito = Fallimento(r);
        else {
            VettoreRpmEcu = rpm;
            VettoreTinjEcu = tinj;
        }
    } else {
        std::string giri, tempi;
        EsitoLettura e = LeggiVettore<128>(CMD_READ_VET_RPM, giri);
        if (e == EsitoLettura::Letta) e = LeggiVettore<180>(CMD_READ_VET_TINJ, tempi);
        if (e == EsitoLettura::Letta) {
            for (size_t i = 0; i < rpm.size(); ++i) rpm[i] = static_cast<uint8_t>(giri[i]);
            for (size_t i = 0; i < tinj.size(); ++i) tinj[i] = static_cast<uint8_t>(tempi[i]);
            VettoreRpmEcu = rpm;
            VettoreTinjEcu = tinj;
        } else {
            esito = e == EsitoLettura::NonInviata ? ModPipe::TransazioneRifiutata : 4;
            if (rifiutata) *rifiutata = e == EsitoLettura::Rifiutata;
        }
    }
    ImpostaModoLinea(modo);
    return esito;
}

int32_t LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato, std::string& isto,
                             bool tieniRifiutate, std::array<bool, 4>* lette) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    int32_t r = ImpostaModoLinea(2);
    if (r != 0) return r;
    std::string* uscite[4] = {&benzina, &gas, &risultato, &isto};
    std::string t[4];
    bool letta[4] = {};
    const uint8_t comandi[4] = {CMD_READ_TBENZ, CMD_READ_TGAS, CMD_READ_TRISULT, CMD_READ_TISTO};
    for (size_t i = 0; i < 4; ++i) {
        r = LeggiTabella(comandi[i], t[i]);
        // A transaction that worked but brought no table: the previous copy stays.
        const bool rifiutata = r == TabellaRifiutata && ModPipe::CodiceRispostaPipe == PIPE_ECU_FRAME;
        if (r != 0 && !(tieniRifiutate && rifiutata)) return r;
        letta[i] = r == 0;
    }
    if ((r = ImpostaModoLinea(modo)) != 0) return r;
    for (size_t i = 0; i < 4; ++i)
        if (letta[i]) *uscite[i] = t[i];
    if (lette)
        for (size_t i = 0; i < 4; ++i) (*lette)[i] = letta[i];
    return 0;
}

int32_t AzzeraTIsto() { return Azzera(CMD_RESET_TISTO, {}, DatiGrezzi1F); }
int32_t AzzeraTBenz() { return Azzera(CMD_RESET_TBENZ, {}, DatiGrezzi1B); }
int32_t AzzeraTGas() { return Azzera(CMD_RESET_TGAS, {}, DatiGrezzi1C); }
int32_t AzzeraTRisult() { return Azzera(CMD_WRITE_TRISULT, std::string(120, '\0'), DatiGrezzi20); }

} // namespace ModBlck
