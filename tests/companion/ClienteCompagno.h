#pragma once
// Fixture for tests through real pipes: a private base folder (a copy of
// dist, with VirUzo and SetCom.ini in bin/), the companion started from it,
// the block table read from its SetCom.ini; everything restored afterwards.
#include <gtest/gtest.h>

#include <functional>

#include <QtCore/QTimer>

#include "AttesaEventi.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "link/FissaggioPipe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainGenerazioneDati.h"
#include "platform/Orologio.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

class ClienteCompagno : public FissaggioPipe {
protected:
    // The pipe wait of every transaction, the first after the companion's
    // start included (real time, us): the shared one.
    static constexpr int32_t Attesa = Lentezza::AttesaPipeUs;

    void SetUp() override {
        FissaggioPipe::SetUp();
        tabella_ = TabellaBlocchi;
        ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
        ModMain::StatoConnessione = STATO_CONNESSO;
        AzzeraFlag();
    }
    void TearDown() override {
        ModPipe::TerminaProcessoCom();
        TabellaBlocchi = tabella_;
        FissaggioPipe::TearDown();
    }
    void Avvia() { ASSERT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin"))); }

    // `attesa` < 0: the fixture's time-out (real time, as every pipe wait),
    // `attesaPipe`.
    // A reply that comes is progress (a wait satisfied at `dove`).
    ModPipe::EsitoTransazione Invia(int32_t codice, const std::string& dati, int32_t attesa = -1,
                                    AttesaEventi::Dove dove = {}) {
        std::string r;
        return Invia(codice, dati, r, attesa, dove);
    }
    ModPipe::EsitoTransazione Invia(int32_t codice, const std::string& dati, std::string& risposta,
                                    int32_t attesa = -1, AttesaEventi::Dove dove = {}) {
        if (attesa < 0) attesa = attesaPipe;
        const AttesaEventi::InCorso inCorso(dove);
        // A frame that may change the ECU goes as the technician's typed frame
        // does, on the data memory holds: the pipe refuses it any other way.
        ModPipe::EsitoTransazione esito;
        if (codice == PIPE_ECU_FRAME && dati.size() > 3 && ComandoCheCambiaLaCentralina(static_cast<uint8_t>(dati[3]))) {
            const ModMain::ContestoDati contesto(ModMain::GenerazioneDati);
            esito = ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, dati, attesa, risposta);
        } else {
            esito = ModPipe::InviaComandoPipe(codice, dati, attesa, risposta);
        }
        if (esito == ModPipe::EsitoTransazione::Fatta || esito == ModPipe::EsitoTransazione::RifiutataDallaCentralina)
            AttesaEventi::Soddisfatta(dove);
        return esito;
    }
    // For a test that takes replies away (a lost packet, a wrong length): each
    // costs the pipe wait, the shorter shared one from here on.
    void TogliRisposte() { attesaPipe = ModBlck::AttesaPipe = Lentezza::AttesaPipePersaUs; }
    // A test knob of the companion (never sent by the program).
    void Manopola(uint8_t id, int32_t valore) {
        std::string d(1, static_cast<char>(id));
        for (int i = 0; i < 4; ++i) d += static_cast<char>((static_cast<uint32_t>(valore) >> (8 * i)) & 0xFF);
        ASSERT_EQ(Invia(0xE0, d), ModPipe::EsitoTransazione::Fatta);
    }
    // How long the companion's last ECU exchange took on its own clock, in
    // ms: to its reply, or to the deadline it set when none came, a stall of
    // its process past that deadline left out (its query 0xE2). What the
    // companion's timing is judged by: the time a transaction takes here is
    // the machine's too.
    // `fineMs`, when given, gets when the exchange so ended on a serial line,
    // in ms of the steady clock every process of the machine shares.
    double TempoScambioCompagnoMs(double* fineMs = nullptr) {
        if (Invia(0xE2, "") != ModPipe::EsitoTransazione::Fatta || ModPipe::DatiRispostaPipe.size() < 12) {
            ADD_FAILURE() << "the companion did not tell its exchange's time";
            return -1;
        }
        const std::string& d = ModPipe::DatiRispostaPipe;
        uint32_t ms = 0;
        for (int i = 0; i < 4; ++i) ms |= static_cast<uint32_t>(static_cast<uint8_t>(d[i])) << (8 * i);
        uint64_t fine = 0;
        for (int i = 0; i < 8; ++i) fine |= static_cast<uint64_t>(static_cast<uint8_t>(d[4 + i])) << (8 * i);
        if (fineMs) *fineMs = static_cast<double>(fine);
        return ms;
    }
    // The companion's knob that sends every reply packet this many ms late.
    static constexpr uint8_t ManopolaRitardoPipeMs = 1;
    // The companion's knobs that hold the next reply packet until the release
    // packet comes, and release it.
    static constexpr uint8_t ManopolaTrattieni = 8, ManopolaRilascia = 9;
    // The release of the reply packet held, sent while its transaction
    // waits: the release has no reply of its own.
    static void RilasciaTrattenuta() {
        std::string d(5, '\0');
        d[0] = static_cast<char>(ManopolaRilascia);
        EXPECT_EQ(ModPipe::WritePipe(0xE0, 0, 0, 0, 0, 0, d), ModPipe::EsitoTransazione::Fatta);
    }
    // `lavoro` run as an event of another transaction's wait for its reply,
    // which the companion holds until `lavoro` is over: every transaction it
    // begins finds the pipe taken and is refused unsent, as one begun on
    // either stack while the other waits.
    void ConLineaOccupata(const std::function<void()>& lavoro) {
        Manopola(ManopolaTrattieni, 1);
        bool fatto = false;
        // Gone with this scope: it never fires after the wait.
        QTimer avvio;
        avvio.setSingleShot(true);
        QObject::connect(&avvio, &QTimer::timeout, [&] {
            lavoro();
            fatto = true;
            RilasciaTrattenuta();
        });
        avvio.start(0);
        // A packet the companion takes no action on: the port stays as it is.
        EXPECT_EQ(Invia(PIPE_HOST_NAME, ""), ModPipe::EsitoTransazione::Fatta);
        EXPECT_TRUE(fatto);
    }
    // Reads block n through the companion (pipe wait `attesa` us, -1: `Attesa`);
    // true when a reply frame came.
    bool LeggiBlocco(size_t n, int32_t attesa = -1) {
        if (Invia(PIPE_ECU_FRAME, ModGlobFunct::ConvertiHexInTesto(TabellaBlocchi[n].TramaRichiesta), attesa) != ModPipe::EsitoTransazione::Fatta)
            return false;
        if (ModPipe::DatiRispostaPipe.empty()) return false;
        TabellaBlocchi[n].UltimaRisposta = ModPipe::DatiRispostaPipe;
        ModBlck::DecodificaBlocco(ModPipe::DatiRispostaPipe, TabellaBlocchi[n]);
        return true;
    }
    // Writes block n's values with its write command; the ECU's status byte, -1 without a reply.
    int32_t ScriviBlocco(size_t n, uint8_t comando) {
        std::string dati;
        ModBlck::CodificaBlocco(dati, TabellaBlocchi[n]);
        if (Invia(PIPE_ECU_FRAME, ModBlck::CostruisciTrama(0x41, 0x02, comando, dati)) != ModPipe::EsitoTransazione::Fatta) return -1;
        const std::string& r = ModPipe::DatiRispostaPipe;
        if (r.size() < 6 || static_cast<uint8_t>(r[3]) != comando) return -1;
        return static_cast<uint8_t>(r[4]);
    }

    SupportoTest::CartellaBase base;
    // The pipe wait of a transaction that names none, us: `Attesa`, or one a
    // fixture derives from the ECU wait it sets, as the program does.
    int32_t attesaPipe = Attesa;

private:
    std::vector<BloccoParametri> tabella_;
};
