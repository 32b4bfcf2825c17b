#include "link/ModBlckTransazioni.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/Conversioni.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"

namespace ModBlck {

using Esito = EsitoTransazione;

namespace {

// A frame sent, its reply checked as `InviaTramaEcu` says: `permesso` for
// one whose command changes the ECU, which the pipe refuses without it.
Esito InviaQualsiasiTrama(const std::string& trama, const PermessoDiScrittura* permesso) {
    std::string risposta;
    Esito r = permesso ? ModPipe::InviaTramaCheCambiaPipe(trama, AttesaPipe, risposta, *permesso)
                       : ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, trama, AttesaPipe, risposta);
    // Refused, nothing was sent: no exchange failed, and the last reply is an earlier one's.
    if (ModPipe::RifiutataPrimaDellInvio(r)) return r;
    if (r == Esito::Fatta && !RispostaDellaRichiesta(trama)) r = Esito::SenzaRisposta;
    if (r != Esito::Fatta) {
        ++ScambiFalliti;
        UltimaRichiestaFallita = trama;
        LineaInPasso = false;
    }
    return r;
}

} // namespace

// A frame whose command changes the ECU is refused by the pipe's gate.
Esito InviaTramaEcu(const std::string& trama) { return InviaQualsiasiTrama(trama, nullptr); }

Esito InviaComandoEcu(ComandoDiLettura comando, const std::string& dati) {
    return InviaTramaEcu(CostruisciTrama(InizioTrama, DirezioneTrama, comando.Codice(), dati));
}

Esito InviaComandoCheCambia(ComandoCheCambia perche, const std::string& trama) {
    if (perche != ComandoCheCambia::TramaManuale) return ScriviComandoDelCambio(trama, true);
    return ScriviFuoriDaUnCambio(trama, [&trama] { return InviaTramaCheCambia(trama, PermessoDiScrittura()); });
}

Esito InviaComandoCheCambia(ComandoCheCambia, const std::string& trama, int32_t attesaUs, std::string& risposta) {
    risposta.clear();
    if (const Esito r = CancelloDiScrittura(); r != Esito::Fatta) return r;
    return ScriviFuoriDaUnCambio(trama, [&] {
        return ModPipe::InviaTramaCheCambiaPipe(trama, attesaUs, risposta, PermessoDiScrittura());
    });
}

Esito ImpostaModoLinea(uint8_t modo) {
    std::string risposta;
    return ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, static_cast<char>(modo)), AttesaPipe, risposta);
}

ModoLineaDue::ModoLineaDue()
    : modo_(static_cast<uint8_t>(ModPipe::ModoLinea)), impostato_(ImpostaModoLinea(2)) {}

ModoLineaDue::~ModoLineaDue() {
    if (!finito_) ImpostaModoLinea(modo_);
}

Esito ModoLineaDue::Fine(Esito r) {
    if (std::exchange(finito_, true)) return r;
    const Esito rimesso = ImpostaModoLinea(modo_);
    if (r != Esito::Fatta || rimesso == Esito::Fatta) return r;
    ImpostaModoLinea(modo_);
    return rimesso;
}

bool ModoLineaDue::Fine(bool riuscita) {
    return Fine(riuscita ? Esito::Fatta : Esito::SenzaRisposta) == Esito::Fatta;
}

Esito ImpostaAttesaEcu(int64_t ms) {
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

Esito DatiRisposta(size_t quanti, std::string& dati) {
    const std::string& r = ModPipe::DatiRispostaPipe;
    // 42 01 L command status data... XOR: the data begin at index 5.
    if (r.size() < 5) return Esito::SenzaRisposta;
    if (static_cast<uint8_t>(r[4]) != 0) return Esito::RifiutataDallaCentralina;
    // The data bytes and the check byte after them must all be there.
    if (r.size() < quanti + 6) return Esito::RispostaCorta;
    dati = r.substr(5, quanti);
    return Esito::Fatta;
}

bool TramaRispostaPresente() {
    const std::string& r = ModPipe::DatiRispostaPipe;
    return r.size() >= 6 && static_cast<uint8_t>(r[0]) == 0x42;
}

bool RichiestaEseguita() {
    // 42 01 L command status ...: the status is byte 4.
    return TramaRispostaPresente() && ModPipe::DatiRispostaPipe[4] == 0;
}

Esito ScriviTramaEcu(const std::string& trama, PermessoDiScrittura permesso) {
    const Esito r = InviaTramaCheCambia(trama, permesso);
    if (r != Esito::Fatta) return r;
    return RichiestaEseguita() ? Esito::Fatta : Esito::RifiutataDallaCentralina;
}

Esito InviaTramaCheCambia(const std::string& trama, PermessoDiScrittura permesso) {
    if (const Esito r = CancelloDiScrittura(); r != Esito::Fatta) return r;
    return InviaQualsiasiTrama(trama, &permesso);
}

Esito InviaTramaAggiornamento(const std::string& trama, int32_t attesaUs, std::string& risposta) {
    if (TramaDiLettura(trama)) return ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, trama, attesaUs, risposta);
    // The pipe's gate refuses what of these is not one whole frame.
    const uint8_t comando = trama.size() > 3 ? static_cast<uint8_t>(trama[3]) : 0;
    if (EffettoDelComando(comando) != EffettoComando::Programma && comando != CMD_WRITE_BLK5) {
        risposta.clear();
        return Esito::RifiutataFuoriOrigine;
    }
    // Entered like every write while a change waits: what went in is told
    // by the reply's status, which the caller judges.
    Esito inviata = Esito::SenzaRisposta;
    const Esito r = ScriviFuoriDaUnCambio(trama, [&] {
        inviata = ModPipe::InviaTramaCheCambiaPipe(trama, attesaUs, risposta, PermessoDiScrittura());
        return inviata == Esito::Fatta && !RichiestaEseguita() ? Esito::RifiutataDallaCentralina : inviata;
    });
    return r == Esito::RifiutataDallaCentralina ? inviata : r;
}

std::string TramaComando(uint8_t comando, const std::string& dati) {
    return CostruisciTrama(InizioTrama, DirezioneTrama, comando, dati);
}

std::string TramaDiBlocco(const BloccoParametri& blocco, uint8_t comando) {
    std::string dati;
    CodificaBlocco(dati, blocco);
    return TramaComando(comando, dati);
}

bool RispostaDellaRichiesta(const std::string& richiesta) {
    const std::string& r = ModPipe::DatiRispostaPipe;
    if (richiesta.size() < 4 || r.size() < 6) return false;
    auto b = [&](size_t k) { return static_cast<uint8_t>(r[k]); };
    return b(0) == 0x42 && b(1) == 0x01 && b(2) + 2u == r.size() && r[3] == richiesta[3] && CalcolaXor(r) == 0;
}

bool NienteDaRichiedere() { return ModMain::LineaPersa == 1 || ModMain::UscitaRichiesta == 1; }

Esito LeggiConRipetizione(const std::function<Esito()>& leggi, int tentativi) {
    Esito r = leggi();
    for (int k = 1; k < tentativi && r == Esito::SenzaRisposta && !NienteDaRichiedere(); ++k) r = leggi();
    return r;
}

Esito LeggiBloccoEcu(size_t n, BloccoParametri& blocco, bool memorizza) {
    if (n >= TabellaBlocchi.size()) return Esito::SenzaRisposta;
    const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta);
    // An ECU that did not answer leaves no frame, and a late reply to an
    // earlier request, or a reply to another block's read, is another block's
    // (SenzaRisposta): storing or decoding either would report a read (and a
    // write's read-back) that never happened.
    const Esito r = InviaTramaEcu(richiesta);
    if (r != Esito::Fatta) return r;
    if (!ComandoDelBlocco(n, ModPipe::DatiRispostaPipe)) return Esito::SenzaRisposta;
    if (memorizza) blocco.UltimaRisposta = ModPipe::DatiRispostaPipe;
    DecodificaBlocco(ModPipe::DatiRispostaPipe, blocco);
    return Esito::Fatta;
}

namespace {

// Bits of a block's values that the ECU keeps up itself, so that two of its
// replies, or a reply and the write before it, may differ there. The same
// table serves the read-back of a write and the agreement of two reads. A
// value the user chooses is never in it: a reply that brings back another
// value than the one written is an old reply or a refusal, not the ECU's own.
struct ValoriDellEcu {
    size_t blocco, primo, ultimo;
    uint32_t bit;
};
constexpr ValoriDellEcu ParteEcu[] = {
    // Block 2: the fuel state reported, the one-shot MIL switch-off bit, the
    // running-time counters (a reset code goes in, the count comes back), the
    // hours and minutes counted, and bit 15 of the service interval (it goes
    // in to restart the countdown; the interval comes back without it).
    {2, 1, 1, 0xFFFFFFFF},
    {2, 2, 2, 0x40},
    {2, 3, 4, 0xFFFFFFFF},
    {2, 7, 7, 0xFFFFFFFF},
    {2, 9, 9, 0x8000},
    {2, 10, 11, 0xFFFFFFFF},
    // Block 12: the car ECUs answering, the values the ECU firmware keeps,
    // bank 1 reported while the car's OBD answers, the live OBD values.
    {12, 0, 0, 0xFFFFFFFF},
    {12, 2, 13, 0xFFFFFFFF},
    {12, 20, 20, 0xFFFFFFFF},
    {12, 26, 59, 0xFFFFFFFF},
    // Block 14: value 4 goes in as 0xFFFF with every adaptation-hours write;
    // what the ECU keeps there is its own.
    {14, 4, 4, 0xFFFFFFFF},
    // Block 15: the firing-order acquisition's status and result.
    {15, 78, 86, 0xFFFFFFFF},
    // Block 16: the counter the ECU keeps (the reset button writes 0).
    {16, 8, 8, 0xFFFFFFFF},
    // Blocks the ECU fills itself, never written: the live values, its error
    // list, the freeze frame, the car's OBD error information and the MEM10
    // record. Two replies of one ECU agree there whatever they hold.
    {1, 0, 255, 0xFFFFFFFF},
    {4, 0, 255, 0xFFFFFFFF},
    {10, 0, 255, 0xFFFFFFFF},
    {20, 0, 255, 0xFFFFFFFF},
    {21, 0, 255, 0xFFFFFFFF},
};

// Values the ECU moves itself from one state to the next, and only so: an
// injector state written as 2 (change asked) is reported back as 3 once the
// change is made. Any other difference (a 0 that comes back as 3) is not the
// ECU's.
struct StatiDellEcu {
    size_t blocco, primo, ultimo;
    int64_t da, a;
};
constexpr StatiDellEcu StatiRiportati[] = {
    {3, 9, 16, 2, 3},
};

// The entry of `StatiRiportati` that value k of block n falls in, if any.
const StatiDellEcu* StatoRiportato(size_t n, size_t k) {
    for (const auto& s : StatiRiportati)
        if (s.blocco == n && k >= s.primo && k <= s.ultimo) return &s;
    return nullptr;
}

bool StatoDellEcu(size_t n, size_t k) { return StatoRiportato(n, k) != nullptr; }

// Whether value k of block n may go from `prima` to `dopo` between a write
// (or a read) and the next read.
bool StatoConforme(size_t n, size_t k, int64_t prima, int64_t dopo) {
    if (prima == dopo) return true;
    const StatiDellEcu* s = StatoRiportato(n, k);
    return s && prima == s->da && dopo == s->a;
}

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

// For each byte of a reply of `lunghezza` bytes to block n's read, the bits
// the ECU keeps up itself. The check byte covers them, so it is left aside
// whole, and so are the bytes of an "SL" value whose bits are the ECU's.
std::string MascheraEcu(size_t n, size_t lunghezza) {
    std::string m(lunghezza, '\0');
    if (lunghezza > 0) m.back() = '\xFF';
    if (n >= TabellaBlocchi.size()) return m;
    const BloccoParametri& b = TabellaBlocchi[n];
    const size_t valori = std::min(b.CodiciTipo.size(), b.Offset.size());
    for (size_t k = 0; k < valori; ++k) {
        const size_t a = Ampiezza(b.CodiciTipo[k]);
        // A reported state is compared as a value (`StatoConforme`), not bit by bit.
        const uint32_t bit = StatoDellEcu(n, k) ? 0xFFFFFFFF : BitDellEcu(n, k);
        if (a == 0 || bit == 0 || b.Offset[k] < 1) continue;
        for (size_t j = 0; j < a; ++j) {
            const size_t i = static_cast<size_t>(b.Offset[k]) - 1 + j;
            if (i >= lunghezza) break;
            const uint32_t parte = b.CodiciTipo[k] == "SL" ? (bit == 0xFFFFFFFF ? 0xFF : 0) : (bit >> (8 * j)) & 0xFF;
            m[i] = static_cast<char>(static_cast<uint8_t>(m[i]) | parte);
        }
    }
    return m;
}

// The a bytes from position i, lowest first, as an unsigned number.
int64_t Grezzo(const std::string& s, size_t i, size_t a) {
    int64_t v = 0;
    for (size_t j = 0; j < a; ++j) v |= static_cast<int64_t>(static_cast<uint8_t>(s[i + j])) << (8 * j);
    return v;
}

// Position from 0 in a reply of block n's value k, when the reply reaches it
// (its last byte is the XOR).
std::optional<size_t> PosizioneInRisposta(const BloccoParametri& b, size_t k, size_t a, size_t lunghezza) {
    const int32_t offset = k < b.Offset.size() ? b.Offset[k] : 0;
    if (offset < 1 || static_cast<size_t>(offset) - 1 + a >= lunghezza) return std::nullopt;
    return static_cast<size_t>(offset) - 1;
}

} // namespace

bool RisposteConcordi(size_t n, const std::string& prima, const std::string& dopo) {
    if (prima.size() != dopo.size()) return false;
    const std::string m = MascheraEcu(n, prima.size());
    for (size_t i = 0; i < prima.size(); ++i)
        if (((static_cast<uint8_t>(prima[i]) ^ static_cast<uint8_t>(dopo[i])) & ~static_cast<uint8_t>(m[i])) != 0)
            return false;
    if (n >= TabellaBlocchi.size()) return true;
    const BloccoParametri& b = TabellaBlocchi[n];
    for (size_t k = 0; k < b.CodiciTipo.size(); ++k) {
        const size_t a = Ampiezza(b.CodiciTipo[k]);
        if (a == 0 || b.CodiciTipo[k] == "SL" || !StatoDellEcu(n, k)) continue;
        const auto i = PosizioneInRisposta(b, k, a, prima.size());
        if (i && !StatoConforme(n, k, Grezzo(prima, *i, a), Grezzo(dopo, *i, a))) return false;
    }
    return true;
}

Esito LeggiBloccoPerScrittura(size_t n, BloccoParametri& blocco) {
    std::string precedente;
    for (int lettura = 0; lettura < 3; ++lettura) {
        const bool inPasso = LineaInPasso;
        BloccoParametri letto = blocco;
        const Esito r = LeggiBloccoEcu(n, letto, false);
        if (r != Esito::Fatta) return r;
        if (!RichiestaEseguita()) return Esito::RifiutataDallaCentralina;
        blocco = std::move(letto);
        if (inPasso || (lettura > 0 && RisposteConcordi(n, precedente, ModPipe::DatiRispostaPipe))) {
            LineaInPasso = true;
            return Esito::Fatta;
        }
        precedente = ModPipe::DatiRispostaPipe;
    }
    return Esito::SenzaRisposta;
}

namespace {

// Each value of block n that a write of `lunghezza` data bytes carries, as the
// encoder lays them back to back: `f(k, scritto, posizione, a)` with its index,
// its first byte in the write, its first byte in a reply of `lunghezzaRisposta`
// bytes (none where the reply does not reach it, or for "SL", whose reply
// bytes are not in the write's order) and its width. Stops at the first f
// that gives false; false then.
template <class F>
bool PerOgniValoreScritto(const BloccoParametri& b, size_t lunghezza, size_t lunghezzaRisposta, F&& f) {
    const size_t valori = std::min({b.CodiciTipo.size(), b.Scale.size(), b.Valori.size()});
    size_t scritto = 0;
    for (size_t k = 0; k < valori; ++k) {
        const size_t a = Ampiezza(b.CodiciTipo[k]);
        if (a == 0) continue;
        if (scritto + a > lunghezza) break;
        std::optional<size_t> posizione = PosizioneInRisposta(b, k, a, lunghezzaRisposta);
        if (b.CodiciTipo[k] == "SL") posizione.reset();
        if (!f(k, scritto, posizione, a)) return false;
        scritto += a;
    }
    return true;
}

// Whether the reply's bytes at `posizione` hold the `a` bytes of `dati` from
// `scritto`, leaving aside the bits of mask `m`.
bool ByteConformi(const std::string& dati, size_t scritto, const std::string& risposta, size_t posizione, size_t a,
                  const std::string& m) {
    for (size_t j = 0; j < a; ++j) {
        const size_t i = posizione + j;
        const auto w = static_cast<uint8_t>(dati[scritto + j]);
        const auto l = static_cast<uint8_t>(risposta[i]);
        if (((w ^ l) & ~static_cast<uint8_t>(m[i])) != 0) return false;
    }
    return true;
}

} // namespace

// Checking the read-back is a deliberate addition: the write procedure as
// designed takes a block the ECU acknowledged as written. The check keeps a
// late reply to an earlier read from being stored as the block the ECU now
// holds, and from making a write look done.
bool RiletturaConforme(size_t n, const std::string& dati, const std::string& risposta) {
    if (n >= TabellaBlocchi.size()) return false;
    const std::string m = MascheraEcu(n, risposta.size());
    return PerOgniValoreScritto(TabellaBlocchi[n], dati.size(), risposta.size(),
                                [&](size_t k, size_t scritto, std::optional<size_t> posizione, size_t a) {
                                    if (!posizione) return true;
                                    if (StatoDellEcu(n, k) &&
                                        !StatoConforme(n, k, Grezzo(dati, scritto, a), Grezzo(risposta, *posizione, a)))
                                        return false;
                                    return ByteConformi(dati, scritto, risposta, *posizione, a, m);
                                });
}

std::string DatiScrittiDaRisposta(size_t n, const std::string& risposta, size_t lunghezza, std::string& maschera) {
    std::string dati(lunghezza, '\0');
    maschera.assign(lunghezza, '\xFF');
    if (n >= TabellaBlocchi.size()) return dati;
    const std::string m = MascheraEcu(n, risposta.size());
    PerOgniValoreScritto(TabellaBlocchi[n], lunghezza, risposta.size(),
                         [&](size_t k, size_t scritto, std::optional<size_t> posizione, size_t a) {
                             if (!posizione || StatoDellEcu(n, k)) return true;
                             for (size_t j = 0; j < a; ++j) {
                                 const auto bit = static_cast<uint8_t>(m[*posizione + j]);
                                 maschera[scritto + j] = static_cast<char>(bit);
                                 dati[scritto + j] =
                                     static_cast<char>(static_cast<uint8_t>(risposta[*posizione + j]) & ~bit);
                             }
                             return true;
                         });
    return dati;
}

std::string RispostaConDatiScritti(size_t n, const std::string& dati) {
    if (n >= TabellaBlocchi.size() || TabellaBlocchi[n].UltimaRisposta.size() < 2) return {};
    std::string risposta = TabellaBlocchi[n].UltimaRisposta;
    PerOgniValoreScritto(TabellaBlocchi[n], dati.size(), risposta.size(),
                         [&](size_t, size_t scritto, std::optional<size_t> posizione, size_t a) {
                             if (posizione) risposta.replace(*posizione, a, dati, scritto, a);
                             return true;
                         });
    risposta.back() = static_cast<char>(CalcolaXor(risposta.substr(0, risposta.size() - 1)));
    return risposta;
}

bool RileggiDopoScritturaIncerta(size_t n) {
    if (n >= TabellaBlocchi.size()) return false;
    BloccoParametri riletto = TabellaBlocchi[n];
    if (LeggiBloccoPerScrittura(n, riletto) != Esito::Fatta) return false;
    TabellaBlocchi[n].Valori = riletto.Valori;
    return true;
}

std::string DatiUltimaRisposta(size_t n) {
    std::string dati;
    if (n >= TabellaBlocchi.size() || TabellaBlocchi[n].UltimaRisposta.empty()) return dati;
    BloccoParametri b = TabellaBlocchi[n];
    DecodificaBlocco(b.UltimaRisposta, b);
    CodificaBlocco(dati, b);
    return dati;
}

bool RiletturaTieneIlCambio(size_t n, const std::string& dati, const std::string& risposta) {
    if (n >= TabellaBlocchi.size()) return false;
    const std::string m = MascheraEcu(n, risposta.size());
    return PerOgniValoreScritto(TabellaBlocchi[n], dati.size(), risposta.size(),
                                [&](size_t k, size_t scritto, std::optional<size_t> posizione, size_t a) {
                                    if (!posizione || StatoDellEcu(n, k)) return true;
                                    return ByteConformi(dati, scritto, risposta, *posizione, a, m);
                                });
}

namespace {

// Block n in memory as `dati` (in value order) left it, its last reply too:
// what a write the ECU took stands as when nothing checked it.
void MemoriaComeScritta(size_t n, const std::string& dati) {
    const std::string risposta = RispostaConDatiScritti(n, dati);
    if (risposta.empty()) return;
    TabellaBlocchi[n].UltimaRisposta = risposta;
    DecodificaBlocco(risposta, TabellaBlocchi[n]);
}

} // namespace

namespace {

// What block `n`'s reply `risposta` holds, laid out as the write of `dati`:
// the bits the ECU keeps itself as written.
std::string TenutiDaRisposta(size_t n, const std::string& risposta, const std::string& dati) {
    std::string maschera;
    std::string tenuti = DatiScrittiDaRisposta(n, risposta, dati.size(), maschera);
    for (size_t i = 0; i < tenuti.size() && i < maschera.size() && i < dati.size(); ++i)
        tenuti[i] = static_cast<char>((static_cast<uint8_t>(tenuti[i]) & ~static_cast<uint8_t>(maschera[i])) |
                                      (static_cast<uint8_t>(dati[i]) & static_cast<uint8_t>(maschera[i])));
    return tenuti;
}

} // namespace

Verifica RileggiBloccoScritto(size_t n, const std::string& prima, const std::string& dati) {
    if (n >= TabellaBlocchi.size()) return {};
    const TramaDelCambio parteLetta{GenereParte::Blocco, static_cast<uint16_t>(n), 0, prima};
    const Verifica v = VerificaScrittura(
        [n](std::string& risposta) {
            BloccoParametri letto = TabellaBlocchi[n];
            const Esito r = LeggiBloccoEcu(n, letto, true);
            if (r != Esito::Fatta) return r;
            if (!RichiestaEseguita()) return Esito::RifiutataDallaCentralina;
            risposta = letto.UltimaRisposta;
            return Esito::Fatta;
        },
        [&](const std::string& risposta) { return RiletturaConforme(n, dati, risposta); },
        [n](const std::string& a, const std::string& b) { return RisposteConcordi(n, a, b); },
        [&](const std::string& risposta) { return CambioVisto(parteLetta, TenutiDaRisposta(n, risposta, dati)); });
    // Only a reply that holds what was written shows the line in step: after
    // any other, the next write's read is asked until two replies agree.
    LineaInPasso = v.riscontro == Riscontro::Conforme;
    if (v.riscontro == Riscontro::NonRiletto) {
        MemoriaComeScritta(n, dati);
        return v;
    }
    BloccoParametri riletto = TabellaBlocchi[n];
    DecodificaBlocco(v.letti, riletto);
    riletto.UltimaRisposta = v.letti;
    TabellaBlocchi[n] = std::move(riletto);
    if (v.riscontro != Riscontro::Diverso) return v;
    CambioCreduto(parteLetta, TenutiDaRisposta(n, v.letti, dati), !RiletturaTieneIlCambio(n, dati, v.letti));
    return v;
}

EsitoPasso ScriviBloccoDaModifiche(size_t n, ListaModifiche& lista, bool indiciStretti) {
    ScritturaForseInEcu = false;
    // A list built on another ECU's data is dropped unwritten.
    if (lista.Generazione != ModMain::GenerazioneDati) {
        lista = ListaVuota();
        return EsitoPasso::FuoriOrigine;
    }
    // A change one frame of which failed writes no more of it.
    if (RiportaIndietroSeFallito()) return EsitoPasso::NonInviato;
    if (n >= TabellaBlocchi.size()) return EsitoPasso::NonRiuscito;
    ModoLineaDue modo;
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return EsitoPasso::Di(r);
    BloccoParametri& blocco = TabellaBlocchi[n];
    if (const Esito r = LeggiBloccoPerScrittura(n, blocco); r != Esito::Fatta) return EsitoPasso::Di(r);
    // The values read are the ECU's: memory goes back to them when the write
    // fails, or to a new read when its outcome is not known; and so does the
    // ECU when a later frame of the same change fails.
    const std::vector<int32_t> letti = blocco.Valori;
    std::string prima;
    CodificaBlocco(prima, blocco);
    const TramaDelCambio parte{GenereParte::Blocco, static_cast<uint16_t>(n), 0, prima};
    if (!ApplicaModifiche(blocco.Valori, lista) && indiciStretti) {
        blocco.Valori = letti;
        return EsitoPasso::NonRiuscito;
    }
    std::string dati;
    CodificaBlocco(dati, blocco);
    // Refused, by the ECU or before it was sent, the ECU kept what was read;
    // with no answer to it, or read back unlike what was written, the write
    // may or may not have reached it.
    if (const Esito r = ScriviTramaDelCambio(parte, dati, false); r != Esito::Fatta) {
        blocco.Valori = letti;
        if (ModPipe::EsitoIncerto(r)) ScritturaForseInEcu = !RileggiDopoScritturaIncerta(n);
        return EsitoPasso::Di(r);
    }
    // The read that checks it, under the one rule, right after it: what the
    // ECU answers is the block memory takes, so whatever the row computes
    // next comes from what the ECU holds; unchecked, the write stands as the
    // ECU took it and memory holds what was written, its last reply too.
    RileggiBloccoScritto(n, prima, dati);
    if (const Esito r = modo.Fine(Esito::Fatta); r != Esito::Fatta) return EsitoPasso::Di(r);
    lista = ListaVuota();
    return EsitoPasso::Fatto;
}

} // namespace ModBlck
