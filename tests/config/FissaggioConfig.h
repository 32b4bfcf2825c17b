/*
 * Gives configuration tests a known starting state in the global block table, map pages, vectors
 * and raw tables, and puts the earlier state back afterwards. The stato_ member copies the globals
 * when the fixture is constructed, which gtest does before SetUp, and its destructor writes them
 * back after TearDown. SetUp then loads the block table, which the filling helpers need because
 * they write into its existing blocks. Those helpers use fixed formulas shifted by a seed, so two
 * different fillings can be compared.
 */
#pragma once
// Fixture of the configuration tests: the block table of the shipped
// SetCom.ini, default character tables, and every shared value these modules
// touch saved before and restored after each test.
#include <gtest/gtest.h>

#include "config/FileConfigurazione.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModBlckSetCom.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"

// A fixture derived from this one must call this SetUp before filling anything. Its own members
// are destroyed before stato_, so the values saved here are the last to be written back.
class FissaggioConfig : public ::testing::Test {
protected:
    void SetUp() override {
        ModBlck::LeggiSetCom(MONDARO_DIST "/bin/SetCom.ini");
        ModBlck::CaratteriEcu = ModBlck::TabellaCaratteriIniziale();
        ModBlck::CaratteriAscii = ModBlck::TabellaCaratteriIniziale();
        ModBlck::CarattereDefault = 32;
        // Starting offline keeps a connection state left by an earlier test from steering the code
        // under test.
        ModMain::StatoConnessione = STATO_OFFLINE;
    }
    // Block n's values all set to v.
    static void Riempi(size_t n, int32_t v) {
        // Both this helper and ScriviTesto use at(), so a block number outside the table throws
        // instead of writing elsewhere.
        for (auto& x : TabellaBlocchi.at(n).Valori) x = v;
    }
    // A whole configuration in memory: every block with values and a rebuilt
    // reply, the firmware record, pages, threshold table, vectors and tables.
    static void RiempiMemoria(int seme = 0) {
        // Block 0 is left out because it receives the firmware record below instead of values and
        // a rebuilt reply.
        for (size_t n = 1; n < TabellaBlocchi.size(); ++n) {
            BloccoParametri& b = TabellaBlocchi[n];
            // The mask keeps values within 0 to 127, which fit a signed byte as well as an
            // unsigned one. Value 3 of block 9 with seed 0 is 21 + 9 = 30.
            for (size_t k = 0; k < b.Valori.size(); ++k) b.Valori[k] = static_cast<int32_t>((k * 7 + n + seme) & 0x7F);
            // The request is stored as hex text; once converted, its byte at index 3 is handed to
            // the reply builder. A request shorter than four bytes throws here.
            const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(b.TramaRichiesta);
            b.UltimaRisposta.clear();
            // The reply is built from the values just written, so the two agree; changing Valori
            // later without rebuilding leaves the reply out of date.
            b.UltimaRisposta = ModBlck::CostruisciRispostaBlocco(b, static_cast<uint8_t>(richiesta.at(3)));
        }
        std::string record(38, ' ');
        for (size_t i = 0; i < 10; ++i) record[i] = static_cast<char>(i + 1 + seme);
        TabellaBlocchi[0].UltimaRisposta = record;
        PaginaMappa* pagine[] = {&ModMain::MappaPagina0, &ModMain::MappaPagina1, &ModMain::MappaPagina2};
        // The factor differs per page, 3, 4 and 5, so swapped pages show up. Products wrap at 256:
        // 60 * 5 = 300 is stored as 44.
        for (int p = 0; p < 3; ++p)
            for (int n = 0; n < CellePaginaMappa; ++n) CellaMappa(*pagine[p], n) = static_cast<uint8_t>(n * (p + 3) + seme);
        for (size_t i = 0; i < 16; ++i) ModMain::MatSoglie[i] = static_cast<uint8_t>(i * 9 + seme);
        // Six neighbouring entries share a value here and eight in the next vector, so both rise
        // in steps.
        for (size_t i = 0; i < ModBlck::VettoreRpm.size(); ++i) ModBlck::VettoreRpm[i] = static_cast<uint8_t>(i / 6 + seme);
        for (size_t i = 0; i < ModBlck::VettoreTinj.size(); ++i) ModBlck::VettoreTinj[i] = static_cast<uint8_t>(i / 8 + seme);
        // The two arrays are read with the same index, so a table and its command byte must keep
        // the same position in both.
        std::string* tabelle[] = {&ModBlck::DatiGrezzi1B, &ModBlck::DatiGrezzi1C, &ModBlck::DatiGrezzi20, &ModBlck::DatiGrezzi1F};
        const uint8_t comandi[] = {0x1B, 0x1C, 0x20, 0x1F};
        for (int t = 0; t < 4; ++t) {
            std::string d(121, '\0');
            // The multiplier t + 1 makes the four contents differ; bytes wrap, so the last one of
            // the fourth table, 120 * 4 = 480, becomes 224 with seed 0.
            for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<char>(i * (t + 1) + seme);
            *tabelle[t] = FileConfigurazione::Trama(0x7D, comandi[t], d);
        }
    }
    // Writes one character per value from position da, with no terminator or padding, so older
    // values after the text remain. The cast to uint8_t keeps characters above 127 positive, for
    // example 232 instead of -24.
    static void ScriviTesto(size_t n, size_t da, const std::string& t) {
        for (size_t k = 0; k < t.size(); ++k) TabellaBlocchi.at(n).Valori.at(da + k) = static_cast<uint8_t>(t[k]);
    }

private:
    // The member initialisers take the copies at construction and the destructor returns them. A
    // further shared value needs both a member here and a line in the destructor, otherwise it
    // leaks into the next test.
    struct Stato {
        std::vector<BloccoParametri> tabella = TabellaBlocchi;
        std::vector<int32_t> ecu = ModBlck::CaratteriEcu, ascii = ModBlck::CaratteriAscii;
        int32_t predefinito = ModBlck::CarattereDefault;
        int32_t statoConnessione = ModMain::StatoConnessione, pagina = ModMain::PaginaCorrente;
        std::string nome = ModMain::NomeConfigurazione, nota = ModMain::NotaConfigurazione;
        ListaModifiche modifiche18 = ModBlck::ModificheBlocco18;
        PaginaMappa p0 = ModMain::MappaPagina0, p1 = ModMain::MappaPagina1, p2 = ModMain::MappaPagina2;
        TabellaSoglie soglie = ModMain::MatSoglie;
        ModBlck::VettoreGiri rpm = ModBlck::VettoreRpm;
        ModBlck::VettoreTempi tinj = ModBlck::VettoreTinj;
        std::string t1b = ModBlck::DatiGrezzi1B, t1c = ModBlck::DatiGrezzi1C, t20 = ModBlck::DatiGrezzi20,
                    t1f = ModBlck::DatiGrezzi1F;
        std::string base = ModMain::PercorsoBase;
        std::array<uint8_t, 24> asseRpm = ModMain::AsseRpmLavoro;
        std::array<uint8_t, 23> asseTinj = ModMain::AsseTinjLavoro;
        PaginaMappa u0 = ModMain::UndoPagina0, u1 = ModMain::UndoPagina1, u2 = ModMain::UndoPagina2;
        PaginaMappa e0 = ModMain::PaginaEcu0, e1 = ModMain::PaginaEcu1, e2 = ModMain::PaginaEcu2;
        float tempo = ModBlck::TempoBlocco;
        ~Stato() {
            ModMain::AsseRpmLavoro = asseRpm;
            ModMain::AsseTinjLavoro = asseTinj;
            ModMain::UndoPagina0 = u0;
            ModMain::UndoPagina1 = u1;
            ModMain::UndoPagina2 = u2;
            ModMain::PaginaEcu0 = e0;
            ModMain::PaginaEcu1 = e1;
            ModMain::PaginaEcu2 = e2;
            ModBlck::TempoBlocco = tempo;
            TabellaBlocchi = tabella;
            ModBlck::CaratteriEcu = ecu;
            ModBlck::CaratteriAscii = ascii;
            ModBlck::CarattereDefault = predefinito;
            ModMain::StatoConnessione = statoConnessione;
            ModMain::PaginaCorrente = pagina;
            ModMain::NomeConfigurazione = nome;
            ModMain::NotaConfigurazione = nota;
            ModBlck::ModificheBlocco18 = modifiche18;
            ModMain::MappaPagina0 = p0;
            ModMain::MappaPagina1 = p1;
            ModMain::MappaPagina2 = p2;
            ModMain::MatSoglie = soglie;
            ModBlck::VettoreRpm = rpm;
            ModBlck::VettoreTinj = tinj;
            ModBlck::DatiGrezzi1B = t1b;
            ModBlck::DatiGrezzi1C = t1c;
            ModBlck::DatiGrezzi20 = t20;
            ModBlck::DatiGrezzi1F = t1f;
            // The paths are set again only if a test moved the base folder; the assignment after
            // it restores the exact saved text in either case.
            if (ModMain::PercorsoBase != base) ModMain::ImpostaPercorsi(base);
            ModMain::PercorsoBase = base;
        }
    } stato_;
};
