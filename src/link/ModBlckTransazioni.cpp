#include "link/ModBlckTransazioni.h"

#include <algorithm>

#include "core/Conversioni.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "link/ModBlckTrame.h"
#include "link/ModPipe.h"

namespace ModBlck {

int32_t InviaTramaEcu(const std::string& trama) {
    std::string risposta;
    const int32_t r = ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, trama, AttesaPipe, risposta);
    if (r != 0 || !RispostaDellaRichiesta(trama)) LineaInPasso = false;
    return r;
}

int32_t InviaComandoEcu(uint8_t comando, const std::string& dati) {
    return InviaTramaEcu(CostruisciTrama(InizioTrama, DirezioneTrama, comando, dati));
}

int32_t ImpostaModoLinea(uint8_t modo) {
    std::string risposta;
    return ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, static_cast<char>(modo)), AttesaPipe, risposta);
}

int32_t ImpostaAttesaEcu(int64_t ms) {
    const int64_t w = std::clamp<int64_t>(ms, 0, 0xFFFF);
    std::string dati;
    dati += static_cast<char>(w & 0xFF);
    dati += static_cast<char>((w >> 8) & 0xFF);
    dati += '\0';
    dati += '\0';
    std::string risposta;
    return ModPipe::InviaComandoPipe(PIPE_SET_ECU_WAIT, dati, AttesaPipe, risposta);
}

int64_t AttesaEcuMs(bool lunga) {
    double ms = static_cast<double>(AttesaGlobale) / 1000.0;
    if (lunga) ms *= static_cast<double>(MoltiplicatoreAttesa);
    return static_cast<int64_t>(Conv::ArrotondaPari(ms));
}

bool DatiRispostaValidi(size_t quanti, std::string& dati) {
    const std::string& r = ModPipe::DatiRispostaPipe;
    // 42 01 L command status data... XOR: the data begin at index 5.
    if (r.size() < 5 || static_cast<uint8_t>(r[4]) != 0) return false;
    // The data bytes and the check byte after them must all be there.
    if (r.size() < quanti + 6) return false;
    dati = r.substr(5, quanti);
    return true;
}

bool TramaRispostaPresente() {
    const std::string& r = ModPipe::DatiRispostaPipe;
    return r.size() >= 6 && static_cast<uint8_t>(r[0]) == 0x42;
}

bool RichiestaEseguita() {
    // 42 01 L command status ...: the status is byte 4.
    return TramaRispostaPresente() && ModPipe::DatiRispostaPipe[4] == 0;
}

int32_t ScriviTramaEcu(const std::string& trama) {
    const int32_t r = InviaTramaEcu(trama);
    if (r != 0) return r;
    return RichiestaEseguita() ? 0 : 3;
}

int32_t ScriviComandoEcu(uint8_t comando, const std::string& dati) {
    return ScriviTramaEcu(CostruisciTrama(InizioTrama, DirezioneTrama, comando, dati));
}

bool RispostaDellaRichiesta(const std::string& richiesta) {
    const std::string& r = ModPipe::DatiRispostaPipe;
    if (richiesta.size() < 4 || r.size() < 6) return false;
    auto b = [&r](size_t k) { return static_cast<uint8_t>(r[k]); };
    return b(0) == 0x42 && b(1) == 0x01 && b(2) + 2u == r.size() && r[3] == richiesta[3] && CalcolaXor(r) == 0;
}

int32_t LeggiBloccoEcu(size_t n, BloccoParametri& blocco, bool memorizza) {
    if (n >= TabellaBlocchi.size()) return 4;
    const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta);
    const int32_t r = InviaTramaEcu(richiesta);
    if (r != 0) return r;
    // An ECU that did not answer leaves no frame, and a late reply to an
    // earlier request is another block's: storing or decoding either would
    // report a read (and a write's read-back) that never happened.
    if (!RispostaDellaRichiesta(richiesta)) return 3;
    if (memorizza) blocco.UltimaRisposta = ModPipe::DatiRispostaPipe;
    DecodificaBlocco(ModPipe::DatiRispostaPipe, blocco);
    return 0;
}

int32_t LeggiBloccoPerScrittura(size_t n, BloccoParametri& blocco) {
    std::string precedente;
    for (int lettura = 0; lettura < 3; ++lettura) {
        const bool inPasso = LineaInPasso;
        const int32_t r = LeggiBloccoEcu(n, blocco, false);
        if (r != 0) return r;
        if (inPasso || ModPipe::DatiRispostaPipe == precedente) {
            LineaInPasso = true;
            return 0;
        }
        precedente = ModPipe::DatiRispostaPipe;
    }
    return 3;
}

namespace {

// Bits of a block's values that the ECU keeps up itself: a read-back may
// differ there from what was written.
struct ValoriDellEcu {
    size_t blocco, primo, ultimo;
    uint32_t bit;
};
constexpr ValoriDellEcu ParteEcu[] = {
    // Block 2: the fuel state reported, the one-shot MIL switch-off bit, the
    // running-time and service counters (a reset code or an interval with
    // bit 15 goes in, the count comes back), the unused values.
    {2, 1, 1, 0xFFFFFFFF},
    {2, 2, 2, 0x40},
    {2, 3, 5, 0xFFFFFFFF},
    {2, 7, 11, 0xFFFFFFFF},
    // Block 3: the injector states, which the ECU reports back after a change.
    {3, 9, 16, 0xFFFFFFFF},
    // Block 12: the car ECUs answering, the live OBD values and the unused ones.
    {12, 0, 0, 0xFFFFFFFF},
    {12, 2, 13, 0xFFFFFFFF},
    {12, 26, 59, 0xFFFFFFFF},
    // Block 15: the firing-order acquisition's status and result.
    {15, 78, 86, 0xFFFFFFFF},
};

uint32_t BitDellEcu(size_t n, size_t k) {
    uint32_t bit = 0;
    for (const auto& p : ParteEcu)
        if (p.blocco == n && k >= p.primo && k <= p.ultimo) bit |= p.bit;
    return bit;
}

size_t Ampiezza(const std::string& codice) {
    if (codice == "UB" || codice == "SB") return 1;
    if (codice == "UW" || codice == "SW") return 2;
    if (codice == "SL") return 4;
    return 0;
}

} // namespace

bool RiletturaConforme(size_t n, const std::string& dati, const std::string& risposta) {
    if (n >= TabellaBlocchi.size()) return false;
    const BloccoParametri& b = TabellaBlocchi[n];
    const size_t valori = std::min({b.CodiciTipo.size(), b.Scale.size(), b.Valori.size()});
    // The write carries the values back to back, as the encoder lays them.
    size_t scritto = 0;
    for (size_t k = 0; k < valori; ++k) {
        const size_t a = Ampiezza(b.CodiciTipo[k]);
        if (a == 0) continue;
        if (scritto + a > dati.size()) break;
        const uint32_t bit = BitDellEcu(n, k);
        const int32_t offset = k < b.Offset.size() ? b.Offset[k] : 0;
        // Values the reply does not reach (its last byte is the XOR) are not
        // compared, nor "SL", whose reply bytes are not in the write's order.
        const bool raggiunto = offset >= 1 && static_cast<size_t>(offset) - 1 + a < risposta.size();
        if (raggiunto && b.CodiciTipo[k] != "SL" && bit != 0xFFFFFFFF) {
            for (size_t j = 0; j < a; ++j) {
                const auto w = static_cast<uint8_t>(dati[scritto + j]);
                const auto l = static_cast<uint8_t>(risposta[static_cast<size_t>(offset) - 1 + j]);
                if (((w ^ l) & ~(bit >> (8 * j)) & 0xFF) != 0) return false;
            }
        }
        scritto += a;
    }
    return true;
}

int32_t RileggiBloccoScritto(size_t n, const std::string& dati) {
    if (n >= TabellaBlocchi.size()) return 4;
    BloccoParametri riletto = TabellaBlocchi[n];
    const int32_t r = LeggiBloccoEcu(n, riletto, true);
    if (r != 0) return r;
    LineaInPasso = RiletturaConforme(n, dati, riletto.UltimaRisposta);
    if (!LineaInPasso) return 3;
    TabellaBlocchi[n] = riletto;
    return 0;
}

int32_t ScriviBloccoEcu(const BloccoParametri& blocco, uint8_t comando) {
    std::string dati;
    CodificaBlocco(dati, blocco);
    return ScriviComandoEcu(comando, dati);
}

} // namespace ModBlck
