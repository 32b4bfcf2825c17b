#include "link/ModBlckVettori.h"

#include <algorithm>

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

using Esito = EsitoTransazione;

std::string TestaMeta(size_t offset, size_t quanti) {
    std::string d;
    d += static_cast<char>(offset & 0xFF);
    d += static_cast<char>((offset >> 8) & 0xFF);
    d += static_cast<char>(quanti);
    return d;
}

// The vectors' write and read commands and half lengths: rpm (0), injection time (1).
constexpr uint8_t ScrittureVettore[2] = {CMD_WRITE_VET_RPM, CMD_WRITE_VET_TINJ};
constexpr ComandoDiLettura LettureVettore[2] = {CMD_READ_VET_RPM, CMD_READ_VET_TINJ};
constexpr size_t MetaVettore[2] = {64, 90};

// Both halves of a vector appended to `letti`: a half the ECU refused or sent
// short gives RifiutataDallaCentralina or RispostaCorta.
Esito LeggiMezzo(ComandoDiLettura comando, size_t offset, size_t meta, std::string& letti) {
    if (const Esito r = InviaComandoEcu(comando, TestaMeta(offset, meta)); r != Esito::Fatta) return r;
    std::string dati;
    if (const Esito r = DatiRisposta(meta, dati); r != Esito::Fatta) return r;
    letti += dati;
    return Esito::Fatta;
}

template <size_t N>
Esito LeggiVettore(ComandoDiLettura comando, std::string& letti) {
    constexpr size_t meta = N / 2;
    for (size_t offset : {size_t{0}, meta})
        if (const Esito r = LeggiMezzo(comando, offset, meta, letti); r != Esito::Fatta) return r;
    return Esito::Fatta;
}

// Both halves of a vector, each read back right after it goes out while
// `leggi`, under the one rule (`VerificaParte`): what the ECU answers twice
// alike is what that half of `scritto` takes; once a half is not checked,
// `leggi` turns false and the rest is not read. What the first frame that
// fails ended with, Fatta when none does. Each half is one frame of the
// change: what it overwrote is the same half of `ecu`, the vector as the ECU
// holds it. Never the whole change (two vectors in two halves each), a half
// is followed by more frames of it but for the last.
template <size_t N>
Esito ScriviVettore(int v, std::array<uint8_t, N>& scritto, const std::array<uint8_t, N>& ecu, bool ultimo,
                    bool& leggi) {
    constexpr size_t meta = N / 2;
    const std::string byte(scritto.begin(), scritto.end());
    const std::string prima(ecu.begin(), ecu.end());
    for (const uint16_t mezzo : {uint16_t{0}, uint16_t{1}}) {
        const TramaDelCambio parte{GenereParte::MezzoVettore, static_cast<uint16_t>(v), mezzo,
                                   prima.substr(mezzo * meta, meta)};
        if (const Esito r = ScriviTramaDelCambio(parte, byte.substr(mezzo * meta, meta), !(ultimo && mezzo == 1));
            r != Esito::Fatta)
            return r;
        if (!leggi) continue;
        const Verifica verifica = VerificaParte(
            [&](std::string& letti) { return LeggiMezzo(LettureVettore[v], mezzo * meta, meta, letti); }, parte,
            byte.substr(mezzo * meta, meta));
        leggi = verifica.riscontro != Riscontro::NonRiletto;
        if (leggi)
            std::copy(verifica.letti.begin(), verifica.letti.end(),
                      scritto.begin() + static_cast<std::ptrdiff_t>(mezzo * meta));
    }
    return Esito::Fatta;
}

Esito LeggiTabella(ComandoDiLettura comando, std::string& risposta) {
    if (const Esito r = InviaComandoEcu(comando); r != Esito::Fatta) return r;
    std::string dati;
    // A refused reply is no table: the raw copies are saved into configuration files.
    if (const Esito r = DatiRisposta(0, dati); r != Esito::Fatta) return r;
    risposta = ModPipe::DatiRispostaPipe;
    return Esito::Fatta;
}

// The four acquisition tables: petrol, gas, result, histogram; their read
// command, what clears them (the result table is cleared by writing zeros),
// and the raw copy memory holds of each.
struct TabellaAcquisizione {
    ComandoDiLettura lettura;
    uint8_t azzeramento;
    std::string* copia;
};
const TabellaAcquisizione TabelleAcquisizione[4] = {{CMD_READ_TBENZ, CMD_RESET_TBENZ, &DatiGrezzi1B},
                                                    {CMD_READ_TGAS, CMD_RESET_TGAS, &DatiGrezzi1C},
                                                    {CMD_READ_TRISULT, CMD_WRITE_TRISULT, &DatiGrezzi20},
                                                    {CMD_READ_TISTO, CMD_RESET_TISTO, &DatiGrezzi1F}};
// The cells of a table's reply: 42 01 L command status, one byte, the cells, XOR.
constexpr size_t InizioCelle = 6;
constexpr size_t CelleTabella = 120;

// A clear of table t as a frame of the change being made; its raw copy is
// emptied once the ECU took it.
Esito Azzera(size_t t) {
    const Esito r = ScriviTramaDelCambio({GenereParte::Azzeramento, static_cast<uint16_t>(t), 0, {}}, {}, false);
    if (r == Esito::Fatta) TabelleAcquisizione[t].copia->clear();
    return r;
}

} // namespace

Esito LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi) {
    ModoLineaDue modo;
    // A failure of the mode change is the result: no vector went out or came in.
    Esito esito = modo.Impostato();
    if (esito == Esito::Fatta && scrivi == -1) {
        const VettoreGiri rpmEcu = VettoreRpmEcu;
        const VettoreTempi tinjEcu = VettoreTinjEcu;
        // Each half checked right after it: what the ECU answers twice alike
        // is what the vectors take, once every half has gone out.
        VettoreGiri giri = rpm;
        VettoreTempi tempi = tinj;
        bool leggi = true;
        esito = ScriviVettore(0, giri, rpmEcu, false, leggi);
        if (esito == Esito::Fatta) esito = ScriviVettore(1, tempi, tinjEcu, true, leggi);
        if (esito == Esito::Fatta) {
            rpm = giri;
            tinj = tempi;
            VettoreRpmEcu = rpm;
            VettoreTinjEcu = tinj;
        }
    } else if (esito == Esito::Fatta) {
        std::string giri, tempi;
        esito = LeggiVettore<128>(CMD_READ_VET_RPM, giri);
        if (esito == Esito::Fatta) esito = LeggiVettore<180>(CMD_READ_VET_TINJ, tempi);
        if (esito == Esito::Fatta) {
            for (size_t i = 0; i < rpm.size(); ++i) rpm[i] = static_cast<uint8_t>(giri[i]);
            for (size_t i = 0; i < tinj.size(); ++i) tinj[i] = static_cast<uint8_t>(tempi[i]);
            VettoreRpmEcu = rpm;
            VettoreTinjEcu = tinj;
        }
    }
    return modo.Fine(esito);
}

Esito LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato, std::string& isto,
                           bool tieniRifiutate, std::array<bool, 4>* lette) {
    ModoLineaDue modo;
    Esito r = modo.Impostato();
    if (r != Esito::Fatta) return r;
    std::string* uscite[4] = {&benzina, &gas, &risultato, &isto};
    std::string t[4];
    bool letta[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        r = LeggiTabella(TabelleAcquisizione[i].lettura, t[i]);
        // A transaction that worked but brought no table: the previous copy stays.
        if (r != Esito::Fatta && !(tieniRifiutate && r == Esito::RifiutataDallaCentralina)) return r;
        letta[i] = r == Esito::Fatta;
    }
    if ((r = modo.Fine(Esito::Fatta)) != Esito::Fatta) return r;
    for (size_t i = 0; i < 4; ++i)
        if (letta[i]) *uscite[i] = t[i];
    if (lette)
        for (size_t i = 0; i < 4; ++i) (*lette)[i] = letta[i];
    return Esito::Fatta;
}

Esito AzzeraTBenz() { return Azzera(0); }
Esito AzzeraTGas() { return Azzera(1); }
Esito AzzeraTRisult() { return Azzera(2); }
Esito AzzeraTIsto() { return Azzera(3); }

uint8_t ComandoScritturaVettore(int v) { return v == 0 || v == 1 ? ScrittureVettore[v] : 0; }

size_t LunghezzaMezzoVettore(int v) { return v == 0 || v == 1 ? MetaVettore[v] : 0; }

std::string TramaMezzoVettore(int v, size_t mezzo, const std::string& dati) {
    if (ComandoScritturaVettore(v) == 0 || mezzo > 1) return {};
    return TramaComando(ScrittureVettore[v], TestaMeta(mezzo * MetaVettore[v], MetaVettore[v]) + dati);
}

Esito RileggiMezzoVettore(int v, size_t mezzo, std::string& dati) {
    dati.clear();
    if (ComandoScritturaVettore(v) == 0 || mezzo > 1) return Esito::SenzaRisposta;
    const size_t meta = MetaVettore[v];
    if (const Esito r = LeggiMezzo(LettureVettore[v], mezzo * meta, meta, dati); r != Esito::Fatta) {
        ModMain::NonLette.Vettori = true;
        return r;
    }
    auto metti = [&](auto& vettore) {
        std::copy(dati.begin(), dati.end(), vettore.begin() + static_cast<std::ptrdiff_t>(mezzo * meta));
    };
    if (v == 0) {
        metti(VettoreRpm);
        metti(VettoreRpmEcu);
    } else {
        metti(VettoreTinj);
        metti(VettoreTinjEcu);
    }
    return Esito::Fatta;
}

std::string TramaAzzeramento(size_t t) {
    if (t >= 4) return {};
    const TabellaAcquisizione& a = TabelleAcquisizione[t];
    return TramaComando(a.azzeramento, a.azzeramento == CMD_WRITE_TRISULT ? std::string(CelleTabella, '\0') : std::string());
}

std::string TramaTabellaRisultato(const std::string& celle) { return TramaComando(CMD_WRITE_TRISULT, celle); }

Esito RileggiTabellaAcquisizione(size_t t, std::string& celle) {
    celle.clear();
    if (t >= 4) return Esito::SenzaRisposta;
    std::string risposta;
    if (const Esito r = LeggiTabella(TabelleAcquisizione[t].lettura, risposta); r != Esito::Fatta) return r;
    *TabelleAcquisizione[t].copia = risposta;
    if (risposta.size() > InizioCelle) celle = risposta.substr(InizioCelle, CelleTabella);
    return Esito::Fatta;
}

} // namespace ModBlck
