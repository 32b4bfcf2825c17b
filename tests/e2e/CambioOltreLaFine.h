#pragma once
// What the whole-program cases that end the program while a change is written
// share: each start a process of its own (this executable started again for
// the child case `CambioOltreLaFineProgramma.InUnProcessoSuo`, which makes the
// change its role names) with the real dialogs and the real companion, over a
// serial line to the standalone simulated ECU behind a relay (the ECU keeps
// what was written across the starts); what each start wrote out; the
// changes; the fixture that runs the starts and reads the ECU between them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainRegistroCambio.h"
#include "support/InoltroRegistro.h"
#include "link/DevLister.h"
#include "link/ModBlckTrame.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/CentralinaTraGliAvvii.h"
#include "e2e/ImmagineCentralina.h"
#include "e2e/ProcessoFiglio.h"
#include "e2e/RipristinoRitentato.h"

namespace CambioOltreLaFine {

using ImmagineCentralina::Immagine;
using ProcessoFiglio::Annota;

inline const char* const VarRuolo = "MONDARO_CAMBIO_RUOLO";
inline const char* const VarFine = "MONDARO_CAMBIO_FINE";
inline const char* const VarBase = "MONDARO_CAMBIO_BASE";

// Entries the cases compose the boxes from, written out by each start.
inline constexpr int16_t VociScritte[] = {882,  883,  948,  949,  990,  1010, 1050, 1051, 1052, 1053, 1054, 1055, 1056,
                                          1057, 1058, 1059, 1063, 1066, 1067, 1074, 1075, 1076, 1077, 1078, 1079,
                                          1081, 1085, 1086, 1087, 1088, 1091, 1095, 1097, 1098};

// What differs between two reads of the ECU in what the changes write and
// a restore writes back: blocks 3 and 9, the maps, the threshold table, the
// vectors. The rest moves by itself while the ECU runs (the fuel it reports,
// its counters, the tables it fills).
inline std::string DifferenzeScritte(Immagine a, Immagine b) {
    for (Immagine* i : {&a, &b}) {
        std::erase_if(i->blocchi, [](const auto& n) { return n.first != 3 && n.first != 9; });
        std::erase_if(i->risposte, [](const auto& n) { return n.first != 3 && n.first != 9; });
        i->tabelle = {};
    }
    return ImmagineCentralina::Differenze(a, b);
}

// What one start wrote out, and how it ended (`testo`: its output and that,
// for a failure to show).
struct Avvio {
    std::string testo;
    bool finito = false; // ended by itself with status 0
    bool ucciso = false; // killed by the case (or for its silence)
    std::vector<std::string> caselle;
    std::map<int16_t, std::string> voci;
    std::string registro;
    int compagno = 0;
    bool scritto = false; // the change was seen being written
    // The boxes the start left open (fine "lascia"), in the order shown.
    std::vector<std::string> aperte;
};

// The changes: the start's role, the write command of each frame in the
// order they go, the entry naming the change, and the box of a change cut
// part way and put back.
struct Cambio {
    const char* nome;
    const char* ruolo;
    std::vector<uint8_t> comandi;
    int16_t voceNome, voceRipristinato;
};
inline void PrintTo(const Cambio& c, std::ostream* os) { *os << c.nome; }
inline const Cambio Temperatura{
    "TemperaturaDiCommutazione", "temperatura", {CMD_WRITE_BLK3, CMD_WRITE_BLK9}, 1058, 1052};
inline const Cambio Mappa{"MappaInCinquePezzi", "mappa", std::vector<uint8_t>(5, CMD_WRITE_MAP), 882, 1050};

// One ECU behind a relay on the line of every start, and another ECU of the
// same kind (another serial number) to put on it.
class Banco : public ::testing::Test {
protected:
    void SetUp() override {
        std::string radice;
        base.Scrivi("lng/diz.con", "0\r\n");
        AvvioE2e::PreparaLineaSeriale(base, radice);
        DevLister::RadiceSysfs = radice;
        const std::string programma = base.File("bin/CentralinaSimulata"), setCom = base.File("bin/SetCom.ini");
        // The ECUs' starts wait at this line (left out, the place would be make_unique's).
        const AttesaEventi::Dove qui;
        ecu = std::make_unique<CentralinaSuPty>(programma, setCom, false, scenario, qui);
        altra = std::make_unique<CentralinaSuPty>(programma, setCom, false, std::vector<std::string>{"Matricola=7"}, qui);
        gemella =
            std::make_unique<CentralinaSuPty>(programma, setCom, false, std::vector<std::string>{"Contenuto=altro"}, qui);
        ASSERT_FALSE(ecu->Dispositivo().empty());
        ASSERT_FALSE(altra->Dispositivo().empty());
        relay = std::make_unique<RelayCorrotto>(ecu->Dispositivo());
        AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo());
    }

    // A start in role `ruolo` (`fine`: how it is ended while the change is
    // written); `uccidi`: the case kills it once that holds, or, with "lascia",
    // once the box it leaves open stands. Each helper of the fixture that
    // waits takes the place of its call last (`dove`, left out by a case)
    // and waits there for the hang watch: a hang names the case's line.
    Avvio Esegui(const std::string& ruolo, const std::string& fine = "", const std::function<bool()>& uccidi = nullptr,
                 AttesaEventi::Dove dove = {}) {
        Avvio a;
        const std::string nome = ruolo + (fine.empty() ? "" : ", " + fine);
        Annota("---- start: " + nome);
        ProcessoFiglio::Opzioni opzioni;
        opzioni.passaOltre = true;
        opzioni.basta = uccidi;
        // The box left open is standing: the start is killed under it.
        if (fine == "lascia") opzioni.bastaRiga = "APERTA ";
        opzioni.segui = seguiUscita;
        const ProcessoFiglio::Esito e = ProcessoFiglio::Esegui(
            "CambioOltreLaFineProgramma.InUnProcessoSuo",
            {{VarRuolo, QString::fromStdString(ruolo)},
             {VarFine, QString::fromStdString(fine)},
             {VarBase, QString::fromStdString(base.Percorso())}},
            opzioni, dove);
        a.ucciso = e.silenzioso || e.interrotto;
        a.finito = !a.ucciso && e.normale && e.codice == 0;
        a.testo = e.uscita + "\n(start \"" + nome + "\": " +
                  (e.silenzioso   ? std::string("killed after a hang's bound in silence")
                   : e.interrotto ? std::string("killed by the case")
                                  : "ended with status " + std::to_string(e.codice) + (e.normale ? "" : " (crashed)")) +
                  ")";
        a.caselle = ProcessoFiglio::Righe(e.uscita, "BOX ");
        for (const std::string& v : ProcessoFiglio::Righe(e.uscita, "VOCE ")) {
            const size_t spazio = v.find(' ');
            if (spazio != std::string::npos) a.voci[static_cast<int16_t>(std::atoi(v.c_str()))] = v.substr(spazio + 1);
        }
        if (const auto r = ProcessoFiglio::Righe(e.uscita, "REGISTRO_CAMBIO "); !r.empty()) a.registro = r.front();
        if (const auto c = ProcessoFiglio::Righe(e.uscita, "COMPAGNO "); !c.empty()) a.compagno = std::atoi(c.front().c_str());
        a.scritto = !ProcessoFiglio::Righe(e.uscita, "SCRIVE").empty();
        a.aperte = ProcessoFiglio::Righe(e.uscita, "APERTA ");
        // A start killed leaves its companion to go with its pipes: the next start's must have the line alone.
        if (a.ucciso && a.compagno > 0) {
            EXPECT_TRUE(SupportoTest::AttendiFineProcesso(a.compagno, dove));
        }
        return a;
    }

    // A start of change `c` killed once the n-th frame written with `comando`
    // has been answered (the ECU silent right after that reply), and, with
    // `confermato`, once the program has taken that answer as the change's
    // last (its record committed): the box that follows the commit is left
    // standing, so the record is on the disk, committed, when the kill comes.
    Avvio UccisoDopo(const Cambio& c, uint8_t comando, int32_t n, bool confermato = false,
                     AttesaEventi::Dove dove = {}) {
        const int32_t dopo = relay->Passate(comando) + n;
        relay->SpegniDopo(comando, n);
        Avvio a = Esegui(
            c.ruolo, confermato ? "lascia" : "",
            [&] { return relay->Passate(comando) >= dopo && (!confermato || RegistroConfermato()); }, dove);
        relay->spenta = false;
        EXPECT_EQ(relay->Passate(comando), dopo) << a.testo;
        return a;
    }

    // UccisoDopo, which must kill the start and leave `quanti` records of
    // changes in Tune/: their paths in `registri`.
    void UccisoColRegistri(const Cambio& c, uint8_t comando, int32_t n, size_t quanti,
                           std::vector<std::string>& registri, bool confermato = false, AttesaEventi::Dove dove = {}) {
        const Avvio ucciso = UccisoDopo(c, comando, n, confermato, dove);
        ASSERT_TRUE(ucciso.ucciso) << ucciso.testo;
        registri = Registri();
        ASSERT_EQ(registri.size(), quanti) << ucciso.testo;
    }

    // Whether a record of a change in Tune/ says its change is committed.
    bool RegistroConfermato() const {
        bool confermato = false;
        // Its frames are read against SetCom.ini's blocks, which this process
        // holds only while it reads the ECU.
        CentralinaTraGliAvvii::ConSetCom(base, [&] {
            for (const ModMain::CambioRegistrato& c :
                 SupportoTest::CambiAperti(SupportoTest::RegistriSulDisco(base.File("Tune"))))
                confermato = confermato || c.confermato;
        });
        return confermato;
    }
    // The records and journals of changes in Tune/.
    std::vector<std::string> Registri() const {
        std::vector<std::string> r;
        for (const auto& voce : SupportoTest::RegistriSulDisco(base.File("Tune"))) r.push_back(voce.first);
        return r;
    }

    // The box of a change put back at a connect, headed by what cut it: the
    // program's end (1054) or a cut whose box said the record was kept (1085).
    static std::string BoxRipristino(const Avvio& a, const Cambio& c, int16_t esito, int16_t testa = 1054) {
        return a.voci.at(testa) + "|" + a.voci.at(c.voceNome) + "||" + a.voci.at(esito);
    }
    // What follows that box's text when parts were changed since: their names.
    static std::string CambiateDopo(const Avvio& a, const std::string& nome) { return "||" + a.voci.at(1086) + "|" + nome; }
    static std::string NomePezzo(const Avvio& a, size_t pezzo) {
        return a.voci.at(882) + ", " + a.voci.at(1087) + " " + std::to_string(pezzo + 1) + "/5";
    }
    static std::string NomeBlocco(const Avvio& a, size_t n) {
        return a.voci.at(1059) + ", " + a.voci.at(1088) + " " + std::to_string(n);
    }
    // The box of a change cut while the program ends, its record kept: what
    // cut it, and that the next connect puts it back; no advice for now
    // (correct the map, make the change again) beside an ending program.
    static std::string BoxTenuto(const Avvio& a, int16_t causa) { return a.voci.at(causa) + " " + a.voci.at(1056); }

    // The ECU holds the whole change and keeps it, no record is left, and
    // the start said so in the one box of the change found whole.
    void TrovatoIntero(const Cambio& c, const Immagine& cambiata, AttesaEventi::Dove dove = {}) {
        const Avvio avvio = Esegui("avvio", "", nullptr, dove);
        ASSERT_EQ(avvio.voci.size(), std::size(VociScritte)) << avvio.testo;
        EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, c, 1074)}) << avvio.testo;
        EXPECT_TRUE(avvio.finito) << avvio.testo;
        EXPECT_EQ(Registri(), std::vector<std::string>{});
        EXPECT_EQ(DifferenzeScritte(cambiata, CentralinaTraGliAvvii::Leggi(base, dove)), "");
    }

    // The ECU holds what it held before the change, no record is left, and
    // the start said so in the one box of the change put back (`testa`: what
    // cut it).
    // `esito`: what the box says of the ECU, when not that it was put back.
    void Ripristinato(const Cambio& c, const Immagine& prima, int16_t testa = 1054, int16_t esito = 0,
                      AttesaEventi::Dove dove = {}) {
        bool ritentato = false;
        const Avvio avvio = AvvioCheRipristina(c, testa, ritentato, dove);
        ASSERT_EQ(avvio.voci.size(), std::size(VociScritte)) << avvio.testo;
        EXPECT_TRUE(BoxDelRipristino(avvio, c, esito ? esito : c.voceRipristinato, testa, ritentato)) << avvio.testo;
        EXPECT_TRUE(avvio.finito) << avvio.testo;
        EXPECT_EQ(Registri(), std::vector<std::string>{});
        EXPECT_EQ(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base, dove)), "");
    }

    // A start that puts the change back. A reply the machine's load held
    // past the line's wait may cut its restore: the start says it could not
    // put the change back now (1076) and keeps the record, and the next start
    // tries again (`ritentato`), finding nothing of the change left where the
    // cut restore's writes went in (1098).
    Avvio AvvioCheRipristina(const Cambio& c, int16_t testa, bool& ritentato, AttesaEventi::Dove dove = {}) {
        Avvio a;
        ritentato = RipristinoRitentato::FinoAlRipristino([&] { a = Esegui("avvio", "", nullptr, dove); }, [&] {
            return !a.voci.empty() && a.caselle == std::vector<std::string>{BoxRipristino(a, c, 1076, testa)};
        });
        return a;
    }
    // The start's one box says `esito` of the change, or, after a start whose
    // restore was cut (`ritentato`), that nothing of it was left to put back.
    static bool BoxDelRipristino(const Avvio& a, const Cambio& c, int16_t esito, int16_t testa, bool ritentato) {
        return RipristinoRitentato::BoxDelRipristino(a.caselle, BoxRipristino(a, c, esito, testa),
                                                     BoxRipristino(a, c, 1098, testa), ritentato);
    }

    // What `ecu` plays (Key=Value lines), as a fixture derived from this one
    // sets it before the set-up.
    std::vector<std::string> scenario;
    // Given each start's output so far as more comes (`ProcessoFiglio::Opzioni::segui`).
    std::function<void(const std::string&)> seguiUscita;
    SupportoTest::CartellaBase base;
    // `gemella`: the same identification and ECU record, other contents.
    std::unique_ptr<CentralinaSuPty> ecu, altra, gemella;
    std::unique_ptr<RelayCorrotto> relay;
};

} // namespace CambioOltreLaFine
