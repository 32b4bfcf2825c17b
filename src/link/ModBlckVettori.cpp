#include "link/ModBlckVettori.h"

#include "link/ModBlckCambioInTrame.h"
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

// Both vectors read again after a write cut part way, into memory and into
// what the ECU holds of them; when the read fails they count as unread, so
// nothing writes them before they are read again.
bool RileggiVettori() {
    VettoreGiri giri{};
    VettoreTempi tempi{};
    if (LeggiScriviVettori(giri, tempi, 0) != Esito::Fatta) {
        ModMain::NonLette.Vettori = true;
        return false;
    }
    VettoreRpm = giri;
    VettoreTinj = tempi;
    return true;
}

// Both halves of a vector; what the first frame that fails ended with, Fatta
// when none does. Each half is one frame of the change: what it overwrote is
// the same half of `ecu`, the vector as the ECU holds it; read back, it is
// the same half of `memoria`.
template <size_t N>
Esito ScriviVettore(uint8_t comando, const std::array<uint8_t, N>& v, const std::array<uint8_t, N>& ecu,
                    const std::array<uint8_t, N>& memoria) {
    const std::string byte(v.begin(), v.end());
    const std::string prima(ecu.begin(), ecu.end());
    constexpr size_t meta = N / 2;
    for (size_t offset : {size_t{0}, meta}) {
        const std::string vecchia = TestaMeta(offset, meta) + prima.substr(offset, meta);
        auto ripristina = [comando, vecchia] { return ScriviComandoEcu(comando, vecchia) == Esito::Fatta; };
        const PrimaDellaTrama giaInEcu{prima.substr(offset, meta), [&memoria, offset] {
                                           return std::string(memoria.begin() + static_cast<std::ptrdiff_t>(offset),
                                                              memoria.begin() + static_cast<std::ptrdiff_t>(offset + meta));
                                       }};
        const std::string trama = CostruisciTrama(InizioTrama, DirezioneTrama, comando,
                                                  TestaMeta(offset, meta) + byte.substr(offset, meta));
        if (const Esito r = ScriviTramaEcu(trama); r != Esito::Fatta) {
            // Unanswered, it may be in the ECU. Never the whole change (two
            // vectors in two halves each), it is written back even as the
            // change's first frame, so that no half stays in the ECU alone.
            if (ModPipe::EsitoIncerto(r)) TramaDelCambioScritta(ripristina, "vettori", RileggiVettori, giaInEcu);
            TramaDelCambioFallita();
            return r;
        }
        TramaDelCambioScritta(ripristina, "vettori", RileggiVettori, giaInEcu);
    }
    return Esito::Fatta;
}

// Both halves of a vector appended to `letti`: a half the ECU refused or sent
// short gives RifiutataDallaCentralina or RispostaCorta.
template <size_t N>
Esito LeggiVettore(uint8_t comando, std::string& letti) {
    constexpr size_t meta = N / 2;
    for (size_t offset : {size_t{0}, meta}) {
        if (const Esito r = InviaComandoEcu(comando, TestaMeta(offset, meta)); r != Esito::Fatta) return r;
        std::string dati;
        if (const Esito r = DatiRisposta(meta, dati); r != Esito::Fatta) return r;
        letti += dati;
    }
    return Esito::Fatta;
}

Esito LeggiTabella(uint8_t comando, std::string& risposta) {
    if (const Esito r = InviaComandoEcu(comando); r != Esito::Fatta) return r;
    std::string dati;
    // A refused reply is no table: the raw copies are saved into configuration files.
    if (const Esito r = DatiRisposta(0, dati); r != Esito::Fatta) return r;
    risposta = ModPipe::DatiRispostaPipe;
    return Esito::Fatta;
}

Esito Azzera(uint8_t comando, const std::string& dati, std::string& copia) {
    const Esito r = ScriviComandoEcu(comando, dati);
    if (r == Esito::Fatta) copia.clear();
    return r;
}

} // namespace

Esito LeggiScriviVettori(VettoreGiri& rpm, VettoreTempi& tinj, int16_t scrivi) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    // A failure of the mode change is the result: no vector went out or came in.
    Esito esito = ImpostaModoLinea(2);
    if (esito == Esito::Fatta && scrivi == -1) {
        const VettoreGiri rpmEcu = VettoreRpmEcu;
        const VettoreTempi tinjEcu = VettoreTinjEcu;
        esito = ScriviVettore(CMD_WRITE_VET_RPM, rpm, rpmEcu, VettoreRpm);
        if (esito == Esito::Fatta) esito = ScriviVettore(CMD_WRITE_VET_TINJ, tinj, tinjEcu, VettoreTinj);
        if (esito == Esito::Fatta) {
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
    ImpostaModoLinea(modo);
    return esito;
}

Esito LeggiTabelleMappetta(std::string& benzina, std::string& gas, std::string& risultato, std::string& isto,
                           bool tieniRifiutate, std::array<bool, 4>* lette) {
    const uint8_t modo = static_cast<uint8_t>(ModPipe::ModoLinea);
    Esito r = ImpostaModoLinea(2);
    if (r != Esito::Fatta) return r;
    std::string* uscite[4] = {&benzina, &gas, &risultato, &isto};
    std::string t[4];
    bool letta[4] = {};
    const uint8_t comandi[4] = {CMD_READ_TBENZ, CMD_READ_TGAS, CMD_READ_TRISULT, CMD_READ_TISTO};
    for (size_t i = 0; i < 4; ++i) {
        r = LeggiTabella(comandi[i], t[i]);
        // A transaction that worked but brought no table: the previous copy stays.
        if (r != Esito::Fatta && !(tieniRifiutate && r == Esito::RifiutataDallaCentralina)) return r;
        letta[i] = r == Esito::Fatta;
    }
    if ((r = ImpostaModoLinea(modo)) != Esito::Fatta) return r;
    for (size_t i = 0; i < 4; ++i)
        if (letta[i]) *uscite[i] = t[i];
    if (lette)
        for (size_t i = 0; i < 4; ++i) (*lette)[i] = letta[i];
    return Esito::Fatta;
}

Esito AzzeraTIsto() { return Azzera(CMD_RESET_TISTO, {}, DatiGrezzi1F); }
Esito AzzeraTBenz() { return Azzera(CMD_RESET_TBENZ, {}, DatiGrezzi1B); }
Esito AzzeraTGas() { return Azzera(CMD_RESET_TGAS, {}, DatiGrezzi1C); }
Esito AzzeraTRisult() { return Azzera(CMD_WRITE_TRISULT, std::string(120, '\0'), DatiGrezzi20); }

} // namespace ModBlck
