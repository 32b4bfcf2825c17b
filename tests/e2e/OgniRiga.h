#pragma once
// What the whole-program walks of every request that may change the ECU
// share: the table's rows, and what the pages stage for each of them, one step
// away from what the ECU holds.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"
#include "support/SupportoTest.h"

namespace OgniRiga {

struct Riga {
    int32_t codice;
    const char* nome;
};
inline constexpr Riga Righe[] = {
#define RIGA_RICHIESTA(nome, codice, tipo) {codice, #nome},
    ELENCO_RICHIESTE(RIGA_RICHIESTA)
#undef RIGA_RICHIESTA
};

// Whether request `codice` may change the ECU through a change of its own.
inline bool DaPercorrere(int32_t codice) {
    const ModMain::TipoRichiesta t = ModMain::TipoDellaRichiesta(codice);
    return t != ModMain::TipoRichiesta::Lettura && t != ModMain::TipoRichiesta::Procedura;
}

// Value `k` of a copy of block `n` one step along (its lowest bit turned).
inline BloccoParametri BloccoPasso(size_t n, size_t k) {
    BloccoParametri b = TabellaBlocchi.at(n);
    b.Valori.at(k) ^= 1;
    return b;
}

// A setting of each block a pending list writes, as a page edits it (the
// service interval, the OBD correction's limit, the lambda emulation's delay,
// an OBD code's check, the adaptation's temperature, the direct-injection
// threshold, the OBD map's divider, an OBD error option): one bit of it turned.
struct Impostazione {
    ListaModifiche* lista;
    size_t blocco, valore;
    int32_t bit;
};
inline std::vector<Impostazione> Impostazioni() {
    using namespace ModBlck;
    return {{&ModificheBlocco2, 2, 9, 1},    {&ModificheBlocco3, 3, 48, 1},  {&ModificheBlocco11, 11, 64, 1},
            {&ModificheBlocco12, 12, 25, 1}, {&ModificheBlocco14, 14, 7, 1}, {&ModificheBlocco15, 15, 87, 1},
            {&ModificheBlocco16, 16, 25, 1}, {&ModificheBlocco19, 19, 0, 0x20}};
}

// A prepared frame of each table a page prepares, its first value one step along.
struct Preparata {
    std::string* trama;
    size_t blocco;
    uint8_t comando;
};
inline std::vector<Preparata> Preparate() {
    using namespace ModBlck;
    return {{&FrameTabellaTemp, 6, CMD_WRITE_BLK6}, {&FrameComTGasX, 8, CMD_WRITE_BLK8},
            {&FrameBlocco7, 7, CMD_WRITE_BLK7},     {&FrameComPGasX, 9, CMD_WRITE_BLK9},
            {&FrameComPBenX, 17, CMD_WRITE_BLK17},  {&FrameComSMag, 13, CMD_WRITE_BLK13}};
}

// Everything a row may write from, one step away from what the ECU holds:
// each map page, the option table, the working axes, each block's pending
// list, each prepared table and the ECU information, the injector selection,
// the file a load reads, a typed frame.
inline void Prepara(const std::string& fileRisultato) {
    const ModMain::ContestoDati input(ModMain::GenerazioneDati);
    for (int k = 0; k < 3; ++k) {
        ModMain::PaginaMappaK(k) = ModMain::PaginaEcuK(k);
        CellaMappa(ModMain::PaginaMappaK(k), 0) ^= 1;
    }
    // A byte of the table no page reads by itself, in both copies the writers send.
    ModMain::MatSoglie = ModMain::MappaTaratura;
    ModMain::MatSoglie[4] ^= 1;
    ModMain::MatSoglieModificata = ModMain::MatSoglie;
    // The working axes drawn from the vectors the ECU holds, as the axis
    // editor opens on them, and one breakpoint of rpm one step up where the
    // axis still rises.
    ModBlck::VettoreGiri rpm = ModBlck::VettoreRpmEcu;
    ModBlck::VettoreTempi tinj = ModBlck::VettoreTinjEcu;
    MDIFrm::Interfaccia().CalcolaVettoriAssi(rpm, tinj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro, true);
    auto& giri = ModMain::AsseRpmLavoro;
    for (size_t k = 1; k + 1 < giri.size(); ++k)
        if (giri[k] + 1 < giri[k + 1]) {
            ++giri[k];
            break;
        }
    for (const Impostazione& i : Impostazioni())
        *i.lista = {ModificaPendente{TabellaBlocchi.at(i.blocco).Valori.at(i.valore) ^ i.bit,
                                     static_cast<int32_t>(i.valore), 0}};
    for (const Preparata& p : Preparate()) *p.trama = ModBlck::TramaDiBlocco(BloccoPasso(p.blocco, 0), p.comando);
    ModBlck::TabellaCompensazioneSel = 255;
    // The ECU information one step along: it names the ECU, otherwise from
    // then on, and its change's record is found at the next start all the same.
    {
        std::string dati;
        ModBlck::CodificaBlocco(dati, BloccoPasso(5, 7));
        ModMain::FrameMenuCustom = ModBlck::CostruisciTrama(0x41, 0x02, CMD_WRITE_BLK5, dati);
    }
    // The cylinder count as the switchover page asks it: the same count again,
    // each injector taken through its states.
    ModBlck::TabellaCilindri = TabellaBlocchi.at(3).Valori;
    ModBlck::CambioConfigIniettori = {2, static_cast<uint8_t>(TabellaBlocchi.at(3).Valori.at(1)), 3};
    // The result table as a file stores it: a whole reply to its read, one cell one step along.
    std::string risultato = ModBlck::DatiGrezzi20;
    if (risultato.size() > 7) {
        risultato[6] = static_cast<char>(static_cast<uint8_t>(risultato[6]) ^ 1);
        risultato.back() = static_cast<char>(ModBlck::CalcolaXor(risultato.substr(0, risultato.size() - 1)));
    }
    SupportoTest::ScriviFile(fileRisultato, "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(risultato) + "\r\n");
    ModMain::PercorsoCaricamento = fileRisultato;
    // Command 0x69 typed whole.
    ModMain::ComandoCustom = ModGlobFunct::ConvertiTestoInHex(ModBlck::TramaComando(CMD_69));
}

} // namespace OgniRiga
