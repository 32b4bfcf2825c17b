// The companion owns the serial line: it hands on a reply only when its start
// bytes, length, XOR and command byte hold, skips noise and late replies to
// earlier requests, and reports anything else as no reply; a port that cannot be opened, or an adapter
// pulled out, costs the ECU wait like a silent ECU.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <termios.h>
#include <thread>

#include "CentralinaSuPty.h"
#include "RelayCorrotto.h"
#include "ClienteCompagno.h"
#include "ClienteSuRelay.h"
#include "LineaSeriale.h"
#include "support/Lentezza.h"
#include "support/AtteseLinea.h"

namespace test_LineaSeriale {

std::string Hex(const std::string& h) { return ModGlobFunct::ConvertiHexInTesto(h); }

// A well-formed reply frame to `comando` with these data bytes.
std::string Risposta(uint8_t comando, const std::string& dati) {
    std::string r{'\x42', '\x01', static_cast<char>(dati.size() + 4), static_cast<char>(comando), '\0'};
    r += dati;
    r += static_cast<char>(ModBlck::CalcolaXor(r));
    return r;
}

// What the reader took from a stream: the replies, and the late replies it skipped.
struct Estratte {
    std::vector<std::string> risposte;
    std::vector<uint8_t> tardive;
    bool operator==(const Estratte&) const = default;
};

// Feeds `flusso` whole or byte by byte as the bytes received for a request
// with command `comando`, its first `vecchi` bytes come before the request
// went out, late replies to `attese` still awaited; then the wait ends.
Estratte Estrai(const std::string& flusso, int32_t comando, bool aByte, const LineaSeriale::Attese& attese = {},
                size_t vecchi = 0) {
    Estratte e;
    LineaSeriale::Ricezione r;
    auto prendi = [&](bool finito) {
        for (std::string t; !(t = LineaSeriale::EstraiRisposta(r, comando, attese, finito)).empty();)
            e.risposte.push_back(t);
    };
    const size_t passo = aByte ? 1 : flusso.size();
    for (size_t i = 0; i < flusso.size(); i += passo) {
        const size_t fine = std::min(flusso.size(), i + passo);
        // A piece that runs past the request's going out is fed in two.
        for (size_t a = i; a < fine;) {
            const size_t b = a < vecchi ? std::min(fine, vecchi) : fine;
            r.byte += flusso.substr(a, b - a);
            if (b <= vecchi) r.vecchi = r.byte.size();
            prendi(false);
            a = b;
        }
    }
    prendi(true);
    e.tardive = r.tardive;
    return e;
}

TEST(EstraiRisposta, SoloTrameIntegreQualunqueSiaIlTaglio) {
    const std::string buona = Risposta(0x0D, "\x07\x08\x09");
    std::string xorErrato = buona;
    xorErrato.back() ^= 0x5A;
    std::string lunghezzaErrata = buona;
    lunghezzaErrata[2] = 0x06;
    const std::string rumore = Rumore(4096, 7);
    // A live-data reply (126 bytes) whose data hold a whole short reply to the same command.
    std::string datiLive(120, '\x11');
    datiLive.replace(30, 6, Hex("4201040C004B"));
    const std::string live = Risposta(0x0C, datiLive);
    // A start with the right command whose length reaches into the reply behind it.
    const std::string inizioSpurio = Hex("42013C0C");
    struct Caso {
        const char* nome;
        std::string flusso;
        int32_t comando;
        std::vector<std::string> attese;
    } casi[] = {
        {"integra", buona, 0x0D, {buona}},
        {"check byte errato", xorErrato, 0x0D, {}},
        {"lunghezza errata", lunghezzaErrata, 0x0D, {}},
        {"troncata", buona.substr(0, buona.size() - 1), 0x0D, {}},
        {"byte 1 diverso da 01", std::string("\x42\x02\x04\x0D\x00\x49", 6), 0x0D, {}},
        {"lunghezza sotto 4", std::string("\x42\x01\x03\x0D\x4C", 5), 0x0D, {}},
        {"uno 0x42 spurio davanti", "\x42" + buona, 0x0D, {buona}},
        {"inizio e lunghezza spuri davanti", std::string("\x42\x01\x30", 3) + buona, 0x0D, {buona}},
        {"4 KB di rumore davanti", rumore + buona, 0x0D, {buona}},
        {"solo rumore", rumore, 0x0D, {}},
        {"guasta poi integra", xorErrato + buona, 0x0D, {buona}},
        {"due di fila", buona + Risposta(0x0D, "\x01"), 0x0D, {buona, Risposta(0x0D, "\x01")}},
        {"vuota di dati", Risposta(0x14, ""), 0x14, {Risposta(0x14, "")}},
        {"trama corta intera nei dati", live, 0x0C, {live}},
        // That start's XOR fails once its bytes are there: a reply that lost
        // bytes, the frame inside its length its data, or noise; one check
        // byte cannot tell, so neither is taken.
        {"inizio spurio con il comando giusto davanti", inizioSpurio + live, 0x0C, {}},
        {"risposta tardiva a un'altra richiesta davanti", Risposta(0x0D, "\x01") + live, 0x0C, {live}},
        {"solo la risposta a un'altra richiesta", buona, 0x0E, {}},
        {"rumore con una risposta tardiva dentro", rumore.substr(0, 200) + buona + rumore.substr(200, 300) + live,
         0x0C, {live}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Estrai(c.flusso, c.comando, false).risposte, c.attese);
        EXPECT_EQ(Estrai(c.flusso, c.comando, true).risposte, c.attese);
    }
    // What can no longer begin a frame is dropped; a possible start is kept.
    LineaSeriale::Ricezione r{rumore.substr(0, 100) + std::string("\x42\x01", 2)};
    EXPECT_TRUE(LineaSeriale::EstraiRisposta(r, 0x0D).empty());
    EXPECT_LE(r.byte.size(), 100u);
    EXPECT_EQ(r.byte.substr(r.byte.size() - 2), std::string("\x42\x01", 2));
}

// The relay's noise in front of a reply, whatever its seed and the reply's
// data: the reply behind it is always read. Before, about one in 140 began a
// frame in the noise that reached into the reply and hid it. Noise alone in
// place of a reply leaves no start waiting at its end, even one to a command
// still awaited, that would hide the next reply whatever the seed.
TEST(EstraiRisposta, IlRumoreDelRelayNonNascondeLaRispostaDietro) {
    std::mt19937 g(3);
    // Two frames in these seeds' noise end on the same byte: spoiling one by
    // that byte made the other good, and back, for ever.
    std::vector<uint32_t> semi{38822, 47538};
    for (uint32_t seme = 1; seme <= 1000; ++seme) semi.push_back(seme);
    LineaSeriale::Attese tutte;
    tutte.set();
    for (const uint32_t seme : semi) {
        std::string dati(0x79, '\0');
        for (char& c : dati) c = static_cast<char>(g() & 0xFF);
        const std::string live = Risposta(0x0C, dati);
        LineaSeriale::Ricezione r{Rumore(4096, seme, live) + live};
        ASSERT_EQ(LineaSeriale::EstraiRisposta(r, 0x0C, {}, true), live) << "seme " << seme;
        LineaSeriale::Ricezione solo{Rumore(4096, seme, {}, true)};
        EXPECT_EQ(LineaSeriale::EstraiRisposta(solo, 0x30, tutte, true), "") << "seme " << seme;
        solo.vecchi = solo.byte.size();
        solo.byte += live;
        ASSERT_EQ(LineaSeriale::EstraiRisposta(solo, 0x0C, tutte, true), live) << "seme " << seme;
    }
}

// A start whose length runs past the end holds back a whole reply after it
// while more bytes may come. Once the wait is over the reply is taken behind
// a start nobody awaits, never behind one with the request's command: that
// may be the reply cut short, the frame after it its data.
TEST(EstraiRisposta, AllaFineDellAttesaUnInizioIncompletoNonTrattieneLaRisposta) {
    const std::string buona = Risposta(0x0D, "\x07\x08\x09");
    LineaSeriale::Ricezione r{Hex("4201F055") + buona};
    EXPECT_TRUE(LineaSeriale::EstraiRisposta(r, 0x0D).empty());
    EXPECT_EQ(LineaSeriale::EstraiRisposta(r, 0x0D, {}, true), buona);
    LineaSeriale::Ricezione propria{Hex("4201F00D") + buona};
    EXPECT_TRUE(LineaSeriale::EstraiRisposta(propria, 0x0D).empty());
    EXPECT_TRUE(LineaSeriale::EstraiRisposta(propria, 0x0D, {}, true).empty());
}

// A late reply whose data hold a whole frame to the command of the request in
// course (a map chunk holding, as values, a block-6 reply): the late reply is
// skipped whole and ends its request, and the read takes the ECU's own reply
// or none, never the frame inside, however the bytes arrive, whatever came
// before, and whether the late reply began before the request went out.
TEST(EstraiRisposta, UnaTramaDentroUnaRispostaTardivaNonERisposta) {
    constexpr uint8_t Pezzo = 0x12, Blocco6 = 0x3C;
    const std::string interna = Risposta(Blocco6, std::string(32, '\x11'));
    const std::string propria = Risposta(Blocco6, std::string(32, '\x22'));
    std::string dati(110, '\x05');
    dati.replace(30, interna.size(), interna);
    const std::string tardiva = Risposta(Pezzo, dati);
    // The same chunk late to a block-6 read that was itself late.
    const std::string tardiva6 = Risposta(Blocco6, dati);
    const size_t dopoInterna = 5 + 30 + interna.size();
    // The late reply with one byte lost on the line, before the frame inside
    // or after it: its length now reaches one byte into what follows.
    const std::string persoPrima = std::string(tardiva).erase(12, 1);
    const std::string persoDopo = std::string(tardiva).erase(dopoInterna + 4, 1);
    // A frame nobody asked for, its data holding the same frame.
    const std::string nonRichiesta = Risposta(0x55, dati);
    LineaSeriale::Attese pezzo, blocco6;
    pezzo.set(Pezzo);
    blocco6.set(Blocco6);
    const std::string rumore = Rumore(300, 11);
    struct Caso {
        const char* nome;
        std::string flusso;
        LineaSeriale::Attese attese;
        size_t vecchi; // bytes come before the request went out
        Estratte atteso;
    } casi[] = {
        {"tardiva poi la propria", tardiva + propria, pezzo, 0, {{propria}, {Pezzo}}},
        {"solo la tardiva", tardiva, pezzo, 0, {{}, {Pezzo}}},
        {"rumore davanti", rumore + tardiva + propria, pezzo, 0, {{propria}, {Pezzo}}},
        {"tardiva iniziata prima della richiesta", tardiva + propria, pezzo, 40, {{propria}, {Pezzo}}},
        {"tardiva tutta prima della richiesta", tardiva + propria, pezzo, tardiva.size(), {{propria}, {Pezzo}}},
        {"tardiva tagliata dopo la trama interna", tardiva.substr(0, dopoInterna + 3), pezzo, 0, {}},
        {"tardiva con lo stesso comando, iniziata prima", tardiva6 + propria, blocco6, 1, {{propria}, {Blocco6}}},
        // A damaged start of an awaited reply whose length reaches past the
        // reply: held while it may still be a late reply, noise once its bytes
        // show it is none; a damaged start nobody awaits is noise at once.
        {"inizio guasto atteso oltre la propria", Hex("4201F012") + propria, pezzo, 0, {}},
        // Once its bytes are there its XOR fails: that may be a late reply
        // that lost bytes, the frame inside its length its data.
        {"inizio guasto atteso, poi i suoi byte", Hex("42013012") + propria + std::string(40, '\x07'), pezzo, 0,
         {}},
        {"inizio guasto non atteso", Hex("4201F055") + propria, pezzo, 0, {{propria}, {}}},
        // A late reply that lost a byte: neither the frame inside it nor a
        // frame beginning inside its length is the reply.
        {"tardiva con un byte perso prima della trama interna", persoPrima + propria, pezzo, 0, {}},
        {"tardiva con un byte perso dopo la trama interna", persoDopo + propria, pezzo, 0, {}},
        {"tardiva con un byte perso, sola", persoPrima, pezzo, 0, {}},
        {"tardiva con un byte perso, iniziata prima", persoPrima + propria, pezzo, 40, {}},
        {"tardiva con un byte perso, tutta prima", persoPrima + propria, pezzo, persoPrima.size(), {}},
        {"tardiva con un byte perso, poi la propria", persoPrima + std::string(8, '\x07') + propria, pezzo, 0,
         {{propria}, {}}},
        // A frame nobody awaits is skipped whole, however it arrives.
        {"non richiesta con una trama dentro", nonRichiesta + propria, {}, 0, {{propria}, {0x55}}},
        {"non richiesta con una trama dentro, sola", nonRichiesta, {}, 0, {{}, {0x55}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Estrai(c.flusso, Blocco6, false, c.attese, c.vecchi), c.atteso);
        EXPECT_EQ(Estrai(c.flusso, Blocco6, true, c.attese, c.vecchi), c.atteso);
    }
}

class LineaGuasta : public ClienteSuRelay {
protected:
    // ECU waits where a reply must come: the line's (`attesaLinea`, measured
    // as it was opened), or three times that where no reply is lost on
    // purpose (each ends its exchange as soon as it is whole). Short where
    // none may come, and fixed where how long an exchange lasts is what a
    // test checks, as many times longer as this build runs slower.
    int32_t AttesaAmpia() const { return 3 * attesaLinea; }
    static constexpr int32_t AttesaLunga = 1500 * Lentezza::Fattore;
    static constexpr int32_t AttesaCorta = 300 * Lentezza::Fattore;

    // Reads block n as the fixture below does; on a line whose stalls are
    // watched (`CorsaSalvoStalli`), the relay is told when the companion
    // ended the exchange.
    bool LeggiBlocco(size_t n, int32_t attesa = -1) {
        const bool letto = ClienteSuRelay::LeggiBlocco(n, attesa);
        FineAlRelay();
        return letto;
    }
    // The companion's end of its last exchange to the relay, the last
    // transaction's reply kept as it was.
    void FineAlRelay() {
        if (!sorvegliata_ || !Relay()) return;
        const std::string dati = ModPipe::DatiRispostaPipe;
        const int32_t codice = ModPipe::CodiceRispostaPipe, stato = ModPipe::StatoRisposta,
                      stato2 = ModPipe::StatoRisposta2, modo = ModPipe::ModoLinea, stato5 = ModPipe::StatoRisposta5;
        double fine = 0;
        TempoScambioCompagnoMs(&fine);
        Relay()->FineScambio(fine);
        ModPipe::DatiRispostaPipe = dati;
        ModPipe::CodiceRispostaPipe = codice;
        ModPipe::StatoRisposta = stato;
        ModPipe::StatoRisposta2 = stato2;
        ModPipe::ModoLinea = modo;
        ModPipe::StatoRisposta5 = stato5;
    }
    // `corsa`, a case's steps from a line it opens itself (through ApriLinea),
    // whose replies are late and lost in an exact sequence: a reply the
    // machine held past the companion's exchange for it, which the case did
    // not plan (RelayCorrotto::Stalli), is one more late reply; it changes
    // the companion's marks, and so what the steps may rightly expect. A run
    // that failed and met one runs again, on a line of its own on the same
    // ECU (a fresh ECU would meet a stall that comes every so many replies at
    // the same step), up to `Corse` runs: the failures of the first run that
    // met none are the case's, and when every run met one, the last run's,
    // and the case says so.
    template <class C>
    void CorsaSalvoStalli(C&& corsa) {
        constexpr int Corse = 4;
        for (int n = 1;; ++n) {
            testing::TestPartResultArray fallimenti;
            int32_t stalli = 0;
            {
                const testing::ScopedFakeTestPartResultReporter intercetta(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &fallimenti);
                sorvegliata_ = true;
                corsa();
                sorvegliata_ = false;
                // Every reply the ECU owes come, so that one it holds still is counted.
                if (fallimenti.size() > 0 && Relay()) stalli = std::max(0, Relay()->StalliVenuti());
            }
            stessaCentralina = false;
            if (fallimenti.size() > 0 && stalli > 0 && n < Corse) {
                std::printf("Run %d met %d stalls of the machine the case did not plan, and failed: run again\n", n,
                            stalli);
                std::fflush(stdout);
                stessaCentralina = true;
                continue;
            }
            for (int i = 0; i < fallimenti.size(); ++i) {
                const testing::TestPartResult& r = fallimenti.GetTestPartResult(i);
                // With the traces of the run (those around it are named twice).
                ADD_FAILURE_AT(r.file_name() ? r.file_name() : __FILE__, r.line_number())
                    << r.message()
                    << (stalli > 0 ? "\n(every one of the runs met a stall of the machine the case did not plan)"
                                   : "");
            }
            return;
        }
    }
    // Reads block 1; true with a well-formed reply whose values decode.
    bool LeggiLive() {
        if (!LeggiBlocco(1)) return false;
        const std::string& r = TabellaBlocchi[1].UltimaRisposta;
        return ModBlck::CalcolaXor(r) == 0 && r.size() == 0x7Eu && static_cast<uint8_t>(r[3]) == 0x0C;
    }
    // The line opened at its own wait (the replies held back are let out by
    // requests, and every other reply must come within the wait on a loaded
    // machine); block 5's reply came late once, let out by the next request
    // before that request's reply (with `richieste` 2, by the one after: the
    // reply to a block-1 read between came late with it), and from then on
    // every reply to it is held past all the exchanges that follow.
    RelayCorrotto* Blocco5InRitardo(int32_t richieste = 1) {
        RelayCorrotto* linea = ApriLinea();
        if (!linea) return nullptr;
        linea->TrattieniSempre(0x30, richieste);
        EXPECT_FALSE(LeggiBlocco(5));
        for (int32_t r = 1; r < richieste; ++r) EXPECT_FALSE(LeggiLive());
        EXPECT_TRUE(LeggiBlocco(0));
        linea->TrattieniSempre(0x30, 1000);
        return linea;
    }
    // The reply to a block-1 read lost, then the next reply to `comando`
    // (to a read of block `lettura`, or, with -1, to the probe sent for the
    // read owed): block 1 is read again within two exchanges, and the
    // block-5 replies that passed the relay stay `blocco5` (-1: not counted):
    // a late command is never probed.
    void Blocco1DopoDuePerdite(RelayCorrotto& relay, uint8_t comando, int lettura, int32_t blocco5) {
        relay.MutoUnaVolta(0x0C);
        EXPECT_FALSE(LeggiLive());
        relay.MutoUnaVolta(comando);
        if (lettura >= 0) EXPECT_FALSE(LeggiBlocco(static_cast<size_t>(lettura)));
        int volte = 1;
        while (!LeggiLive() && volte < 6) ++volte;
        EXPECT_LE(volte, 2);
        if (blocco5 >= 0) EXPECT_EQ(relay.Passate(0x30), blocco5);
    }
    // Block 5 late as Blocco5InRitardo(richieste) leaves it; a block-1 read
    // answered, the next one lost, then the identification's reply lost
    // (with `lettura0`, a block-0 read's).
    void Blocco1DopoDuePerdite(int32_t richieste, bool lettura0) {
        RelayCorrotto* linea = Blocco5InRitardo(richieste);
        ASSERT_NE(linea, nullptr);
        ASSERT_TRUE(LeggiLive());
        Blocco1DopoDuePerdite(*linea, 0x21, lettura0 ? 0 : -1, 1);
    }
    // The reply to block `apritore` (1, or 0: the identification) late once,
    // let out by the block-5 read after it, whose reply, and every later
    // block-5 reply, comes only once the next request has reached the ECU.
    RelayCorrotto* Blocco5InRitardoDopo(size_t apritore) {
        RelayCorrotto* linea = ApriLinea();
        if (!linea) return nullptr;
        linea->TrattieniUnaVolta(ComandoDi(apritore));
        EXPECT_FALSE(LeggiBlocco(apritore));
        linea->TrattieniSempre(0x30, 1);
        EXPECT_FALSE(LeggiBlocco(5));
        return linea;
    }
    // An ECU in its boot loader whose block-5 reply came late once (let out by the next request).
    RelayCorrotto* BootColBlocco5InRitardo() {
        RelayCorrotto* linea = ApriLinea(0, 115200, {"Centralina=boot"});
        if (!linea) return nullptr;
        linea->TrattieniUnaVolta(0x30);
        EXPECT_FALSE(LeggiBlocco(5));
        return linea;
    }
    static uint8_t ComandoDi(size_t blocco) {
        return static_cast<uint8_t>(Hex(TabellaBlocchi[blocco].TramaRichiesta)[3]);
    }
    bool sorvegliata_ = false;
    // Real time one transaction takes, in ms.
    template <class F>
    static double Durata(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }

};

// The port's first open left unanswered (a stall of the machine past the
// wait, here the identification's reply swallowed once) while the line,
// measured again, is no slower: the line is opened again all the same (the
// read after it made again while the machine held its reply).
TEST_F(LineaGuasta, PrimaAperturaSenzaRispostaRifattaAncheSenzaLineaPiuLenta) {
    primaDiAprire = [](RelayCorrotto& r) { r.MutoUnaVolta(0x21); };
    RelayCorrotto* linea = ApriLinea();
    ASSERT_NE(linea, nullptr);
    EXPECT_TRUE(LettoSalvoStalli(*linea, [&] { return LeggiLive(); }));
}

TEST_F(LineaGuasta, RispostaPresaSoloQuandoInizioLunghezzaEXorTengono) {
    RelayCorrotto* linea = ApriLinea();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;

    struct Caso {
        const char* nome;
        Guasto guasto;
        bool presa;
    } casi[] = {
        {"integra", Guasto::Nessuno, true},
        {"check byte errato", Guasto::XorErrato, false},
        {"uno 0x42 spurio davanti", Guasto::ZeroQuarantaDueSpurio, true},
        {"4 KB di rumore davanti", Guasto::RumoreDavanti, true},
        {"troncata", Guasto::Troncata, false},
        {"solo rumore", Guasto::SoloRumore, false},
        {"una risposta corta intera nei dati", Guasto::TramaNeiDati, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        relay.guasto = c.guasto;
        AttesaEcu(c.presa ? AttesaAmpia() : AttesaCorta);
        for (int volta = 0; volta < 2; ++volta) {
            TabellaBlocchi[1].UltimaRisposta.clear();
            const bool presa = LeggiLive();
            EXPECT_EQ(presa, c.presa);
            EXPECT_EQ(ModPipe::StatoRisposta, c.presa ? 1 : 0);
            if (!c.presa) {
                EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
            }
        }
    }
    // Good again after all that.
    relay.guasto = Guasto::Nessuno;
    AttesaEcu(AttesaAmpia());
    EXPECT_TRUE(LeggiLive());
}

// Replies late past the ECU wait: each read ends with the reply to its own
// request or with none, never with the late reply to the request before it.
TEST_F(LineaGuasta, RispostaInRitardoNonFinisceNellaLetturaDopo) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = ApriLinea();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        // Block 2's reply comes once its read is given up and block 3's read has
        // reached the ECU: during the wait for block 3's reply, which the ECU
        // sends after it.
        relay.TrattieniUnaVolta(0x0D);
        struct Lettura {
            size_t blocco;
            bool risposta;
        } letture[] = {{2, false}, {3, true}, {5, true}, {6, true}, {2, true}};
        for (const auto& l : letture) {
            SCOPED_TRACE(l.blocco);
            const std::string richiesta = Hex(TabellaBlocchi[l.blocco].TramaRichiesta);
            ASSERT_EQ(Invia(PIPE_ECU_FRAME, richiesta), ModPipe::EsitoTransazione::Fatta);
            FineAlRelay();
            const std::string& r = ModPipe::DatiRispostaPipe;
            EXPECT_EQ(ModPipe::StatoRisposta, l.risposta ? 1 : 0);
            if (!l.risposta) {
                EXPECT_EQ(r, "");
                continue;
            }
            ASSERT_GE(r.size(), 6u);
            EXPECT_EQ(r[3], richiesta[3]);
            EXPECT_EQ(ModBlck::CalcolaXor(r), 0);
        }
    });
}

// The chunks of a map page are all read with one command byte, so the command
// cannot tell a late reply from the reply to the next chunk. Chunks 3 and 0,
// written with contents of their own, are read in turn while their replies
// come late, once and every time, each let out only after the companion has
// given up on it and sent one or more requests since: each read holds its
// own chunk or none, and the line is good again once the late replies are over.
class PezziDiMappa : public LineaGuasta {
protected:
    // Read frames of the main map's chunks at cells 0 and 330, 110 cells each.
    const std::string lettura[2] = {Hex("4102061200006E39"), Hex("410206124A016E72")};
    std::string pezzo[2] = {std::string(110, '\0'), std::string(110, '\0')};

    // Writes the two chunks (each made again while the machine held its
    // reply); the relay, or nullptr. The ECU wait is the line's.
    RelayCorrotto* Prepara() {
        RelayCorrotto* relay = ApriLinea();
        if (!relay) return nullptr;
        for (size_t i = 0; i < 110; ++i) {
            pezzo[0][i] = static_cast<char>(7 * i + 1);
            pezzo[1][i] = static_cast<char>(250 - i);
        }
        return LettoSalvoStalli(*relay, [&] { return ScriviPezzo(0); }) &&
                       LettoSalvoStalli(*relay, [&] { return ScriviPezzo(1); })
                   ? relay
                   : nullptr;
    }
    // Writes chunk k with its contents; true when the ECU took it.
    bool ScriviPezzo(int k) {
        const std::string testa = lettura[k].substr(4, 3);
        const bool inviata = Invia(PIPE_ECU_FRAME, ModBlck::CostruisciTrama(0x41, 0x02, CMD_WRITE_MAP, testa + pezzo[k])) ==
                             ModPipe::EsitoTransazione::Fatta;
        FineAlRelay();
        return inviata && ModPipe::DatiRispostaPipe.size() >= 5 && ModPipe::DatiRispostaPipe[4] == '\0';
    }
    // Reads chunk k; true when it came, with its own contents checked (a
    // reply holding the other chunk is counted in `stantie`). `attesaPipe`:
    // the pipe time-out, the fixture's when < 0.
    bool LeggiPezzo(int k, int32_t attesaPipe = -1) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Invia(PIPE_ECU_FRAME, lettura[k], attesaPipe), ModPipe::EsitoTransazione::Fatta);
        FineAlRelay();
        const std::string& r = ModPipe::DatiRispostaPipe;
        if (r.empty()) return false;
        EXPECT_EQ(r.size(), 116u);
        EXPECT_EQ(r.substr(5, 110), pezzo[k]);
        if (r.size() == 116u && r.substr(5, 110) == pezzo[1 - k]) ++stantie;
        return true;
    }
    int stantie = 0;
    // Where a frame sits inside chunk 0 for the tests that put one there.
    static constexpr size_t Dove = 20;
    // Sends `richiesta`, its reply in `propria`, and writes chunk 0 holding at
    // `Dove` a well-formed frame like that reply with other data: that frame,
    // empty when the reply was not one or the chunk did not take it. Each
    // made again while the machine held its reply.
    std::string TramaNelPezzo(const std::string& richiesta, std::string& propria) {
        if (!Relay()) return {};
        const bool venuta = LettoSalvoStalli(*Relay(), [&] {
            const auto esito = Invia(PIPE_ECU_FRAME, richiesta);
            FineAlRelay();
            return esito == ModPipe::EsitoTransazione::Fatta && !ModPipe::DatiRispostaPipe.empty();
        });
        if (!venuta) return {};
        propria = ModPipe::DatiRispostaPipe;
        if (propria.size() < 6 || propria.size() > pezzo[0].size() - Dove) return {};
        std::string interna = propria.substr(0, 5) + std::string(propria.size() - 6, '\x5A');
        interna += static_cast<char>(ModBlck::CalcolaXor(interna));
        pezzo[0].replace(Dove, interna.size(), interna);
        return LettoSalvoStalli(*Relay(), [&] { return ScriviPezzo(0); }) ? interna : std::string();
    }
    // Reads the chunks in turn, from chunk 0, until one comes; false when none
    // came in `volte` reads.
    bool LeggiFinchePreso(int volte) {
        for (int volta = 0; volta < volte; ++volta)
            if (LeggiPezzo(volta % 2)) return true;
        return false;
    }
};

TEST_F(PezziDiMappa, RispostaInRitardoNonRispondeAlPezzoDopoConLoStessoComando) {
    RelayCorrotto* linea = Prepara();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    struct Caso {
        int32_t richieste; // lateness: the requests that reach the ECU after it before it comes
        bool sempre;
    } casi[] = {{1, false}, {2, false}, {3, false}, {5, false}, {10, false}, {1, true}, {3, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(testing::Message() << c.richieste << (c.sempre ? " every reply" : " once"));
        if (c.sempre) {
            relay.TrattieniSempre(CMD_READ_MAP, c.richieste);
            for (int volta = 0; volta < 6; ++volta) LeggiPezzo(1 - volta % 2);
            relay.TrattieniSempre(CMD_READ_MAP, -1);
        } else {
            relay.TrattieniUnaVolta(CMD_READ_MAP, c.richieste);
            EXPECT_FALSE(LeggiPezzo(1));
        }
        // Good again once the late replies are over (a reply the machine
        // held past the wait read again).
        EXPECT_TRUE(LeggiFinchePreso(40));
        EXPECT_TRUE(LettoSalvoStalli(relay, [&] { return LeggiPezzo(0); }));
        EXPECT_TRUE(LettoSalvoStalli(relay, [&] { return LeggiPezzo(1); }));
    }
}

// Chunk 0 holds, as map values, a whole block-6 reply frame of its own. Its
// read is answered late, once the next request or the one after it has
// reached the ECU, or on time but with its tail held back until the next
// request has gone out: the block-6 read that follows gets the ECU's own
// reply or none, never the frame inside the chunk, and the chunks are read
// right again after it.
TEST_F(PezziDiMappa, TramaNeiDatiDiUnaRispostaTardivaNonRispondeAllaLetturaDopo) {
    CorsaSalvoStalli([&] {
        stantie = 0;
        RelayCorrotto* linea = Prepara();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        const std::string blocco6 = Hex(TabellaBlocchi[6].TramaRichiesta);
        std::string propria;
        const std::string interna = TramaNelPezzo(blocco6, propria);
        ASSERT_EQ(propria.size(), 0x26u);
        ASSERT_FALSE(interna.empty());
        struct Caso {
            const char* nome;
            int32_t richieste; // the chunk's reply comes once this many requests have reached the ECU after it
            bool spezzata;     // its tail, from before the frame inside, after the next request
        } casi[] = {{"dopo la richiesta", 1, false}, {"dopo due richieste", 2, false}, {"coda dopo la richiesta", 0, true}};
        for (const auto& c : casi) {
            SCOPED_TRACE(c.nome);
            if (c.spezzata) relay.SpezzaUnaVolta(CMD_READ_MAP, 5 + Dove - 4);
            else relay.TrattieniUnaVolta(CMD_READ_MAP, c.richieste);
            EXPECT_FALSE(LeggiPezzo(0));
            ASSERT_EQ(Invia(PIPE_ECU_FRAME, blocco6), ModPipe::EsitoTransazione::Fatta);
            FineAlRelay();
            const std::string& r = ModPipe::DatiRispostaPipe;
            EXPECT_NE(r, interna);
            if (!r.empty()) {
                EXPECT_EQ(r, propria);
            }
            EXPECT_TRUE(LeggiFinchePreso(4));
            EXPECT_TRUE(LeggiPezzo(1));
        }
        EXPECT_EQ(stantie, 0);
    });
}

// The same with the port opened again between the head of the chunk's reply
// and its tail, as a reconnect does, and an identification reply inside the
// chunk: the identification that opening the port sends gets the ECU's own
// reply, never the frame inside the chunk.
TEST_F(PezziDiMappa, TramaNeiDatiDiUnaRispostaSpezzataDallaRiaperturaNonIdentifica) {
    CorsaSalvoStalli([&] {
        stantie = 0;
        RelayCorrotto* linea = Prepara();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        std::string aperta;
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03'), aperta), ModPipe::EsitoTransazione::Fatta);
        FineAlRelay();
        std::string propria;
        const std::string interna = TramaNelPezzo(Hex("4102032161"), propria);
        ASSERT_FALSE(interna.empty());
        relay.SpezzaUnaVolta(CMD_READ_MAP, 5 + Dove - 4);
        EXPECT_FALSE(LeggiPezzo(0));
        std::string r;
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03'), r), ModPipe::EsitoTransazione::Fatta);
        FineAlRelay();
        EXPECT_EQ(r.find(interna), std::string::npos);
        // The same packet but for byte 4, each transaction's own number.
        ASSERT_EQ(r.size(), aperta.size());
        EXPECT_EQ(r.substr(0, 4) + r.substr(5), aperta.substr(0, 4) + aperta.substr(5));
        EXPECT_TRUE(LeggiFinchePreso(4));
        EXPECT_EQ(stantie, 0);
    });
}

// A reply held back while the reads go on: every probe goes unanswered
// behind it and the port is opened again, as a reconnect does. It comes
// during a later read of the other chunk, by that read's first request or
// its second: the read never takes it, and the line is good again once it is
// over. The waits are short while nothing can come.
TEST_F(PezziDiMappa, RispostaMoltoInRitardoNonRispondeMaiAUnAltroPezzo) {
    RelayCorrotto* linea = Prepara();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    constexpr int32_t AttesaBreve = 20;
    // Probe commands a line offers (identification, block reads).
    constexpr int ComandiSonda = 13;
    for (const int32_t richieste : {1, 2}) {
        SCOPED_TRACE(richieste);
        AttesaEcu(AttesaBreve);
        relay.TrattieniUnaVolta(CMD_READ_MAP, 0);
        EXPECT_FALSE(LeggiPezzo(1));
        // Every probe the reads send goes unanswered: the replies queue behind the late one.
        for (int volta = 0; volta < (ComandiSonda + 1) / LineaSeriale::SondeMassime; ++volta) LeggiPezzo(0);
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta);
        AttesaEcu(attesaLinea);
        relay.Rilascia(richieste);
        LeggiPezzo(0);
        EXPECT_TRUE(LeggiFinchePreso(4));
        EXPECT_TRUE(LeggiPezzo(1));
    }
    EXPECT_EQ(stantie, 0);
}

// Stray bytes between the frames, and one reply never comes: the exchanges
// after it get their own replies.
TEST_F(PezziDiMappa, RumoreSullaLineaEUnaRispostaPersa) {
    RelayCorrotto* linea = Prepara();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    relay.rumoreOgniMs = 50;
    relay.MutoUnaVolta(CMD_READ_MAP);
    EXPECT_FALSE(LeggiPezzo(1));
    for (int volta = 0; volta < 6; ++volta) EXPECT_TRUE(LeggiPezzo(volta % 2));
    EXPECT_TRUE(LeggiLive());
}

// On a line paced at 19200 baud, one reply to a block-1 read comes late,
// once 40 requests have reached the ECU after it while the reads go on: the
// probes sent meanwhile have short replies, so those queued behind the late
// reply hold the line up briefly and block 1 is read again soon after the
// late reply has come. The ECU wait is short, so that a line held up long
// would fail many reads; a run that failed after meeting a stall of the
// machine runs again on a line of its own.
TEST_F(LineaGuasta, LineaLentaDiNuovoBuonaPocoDopoUnaRispostaInRitardo) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = ApriLinea();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        relay.baud = 19200;
        // In step first, with a wait the machine meets.
        AttesaEcu(AttesaAmpia());
        ASSERT_TRUE(LeggiLive());
        constexpr int32_t Attesa = 200;
        AttesaEcu(Attesa);
        relay.TrattieniUnaVolta(0x0C, 40);
        // Nothing is on its way: the first piece that leaves the relay from now
        // on is the late reply.
        const int32_t prima = relay.usciteVersoIlProgramma.load();
        EXPECT_FALSE(LeggiLive());
        // Reads failed once the late reply had come: a few, while the replies
        // queued behind it drain; not one for each read sent meanwhile (about 40).
        int32_t falliteDopo = 0;
        bool letto = false;
        while (!letto && falliteDopo <= 40) {
            const bool arrivata = relay.usciteVersoIlProgramma.load() > prima;
            letto = LeggiLive();
            if (!letto && arrivata) ++falliteDopo;
        }
        EXPECT_TRUE(letto);
        EXPECT_LE(falliteDopo, 5);
    });
}

// On a line paced both ways a long request takes its own time on the wire
// before the ECU can answer it, and the ECU's wait counts from then: a
// map-chunk write (118 bytes, 983 ms at 1200 baud) whose short reply the ECU
// holds back 50 ms is answered within the wait a loaded machine meets on a
// line (AtteseLinea: 1 s, and a wait counted from the request's start would
// be over before the reply's earliest 1.08 s), one held back until the next
// request is not. Where a stall of the machine held the first reply past
// the wait, the companion's own time shows the wait it gave: from the end
// of the request.
TEST_F(LineaGuasta, LAttesaDellaCentralinaContaDallaFineDellaRichiesta) {
    constexpr int32_t Baud = 1200;
    constexpr int32_t Attesa = AtteseLinea::EcuMs;
    RelayCorrotto* linea = ApriLinea(0, Baud);
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    relay.baud = Baud;
    relay.richiesteAlPasso = true;
    AttesaEcu(Attesa);
    const std::string scrittura =
        ModBlck::CostruisciTrama(0x41, 0x02, CMD_WRITE_MAP, Hex("00006E") + std::string(110, '\x05'));
    ASSERT_EQ(scrittura.size(), 118u);
    struct Caso {
        int32_t trattenutaMs; // -1: until the next request
        bool risposta;
    } casi[] = {{50, true}, {-1, false}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.trattenutaMs);
        if (c.trattenutaMs < 0) relay.TrattieniUnaVolta(CMD_WRITE_MAP);
        else relay.RitardaUnaVolta(CMD_WRITE_MAP, c.trattenutaMs);
        ASSERT_EQ(Invia(PIPE_ECU_FRAME, scrittura), ModPipe::EsitoTransazione::Fatta);
        if (c.risposta && ModPipe::StatoRisposta == 0) {
            // The companion waited at least until the held reply's earliest
            // (the request's and the reply's time on the wire and the hold),
            // which a wait counted from the request's start would not.
            EXPECT_GE(TempoScambioCompagnoMs(), (scrittura.size() + 6) * 10'000.0 / Baud + c.trattenutaMs)
                << "no reply, and the wait counted from before the request's end";
            continue;
        }
        EXPECT_EQ(ModPipe::StatoRisposta, c.risposta ? 1 : 0);
        if (c.risposta) {
            ASSERT_GE(ModPipe::DatiRispostaPipe.size(), 6u);
            EXPECT_EQ(static_cast<uint8_t>(ModPipe::DatiRispostaPipe[3]), CMD_WRITE_MAP);
        }
    }
}

// The program's pipe time-out stands 1 s above its ECU wait. A long request
// at a slow speed to an ECU that does not answer must still come back as no
// reply within it, after the ECU has had at least its wait: the request's
// time on the wire (1.1 s for a 128-byte write at 1200 baud, 2.1 s for the
// longest frame) is not added whole to the exchange. The exchange is waited
// for with the shared long pipe wait, so that one a stall of the machine
// keeps past the program's time still ends as this exchange; its length is
// the companion's own (to the deadline it set), never the time the machine
// took to run it: a companion that adds the request's time on the wire sets
// a deadline past the program's time, however the machine runs.
TEST_F(LineaGuasta, RichiestaLungaSuLineaLentaNonPassaIlTempoDelProgramma) {
    constexpr int32_t Baud = 1200;
    const double tempoDelProgrammaMs = AttesaLunga + 1000;
    // The line opened, its ECU silent from then on.
    RelayCorrotto* linea = ApriLinea(AttesaLunga, Baud);
    ASSERT_NE(linea, nullptr);
    linea->spenta = true;
    struct Caso {
        uint8_t comando;
        size_t dati;
    } casi[] = {{CMD_WRITE_MAP, 128}, {CMD_WRITE_BLK12, ModBlck::MassimoDatiTrama}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dati);
        const std::string trama = ModBlck::CostruisciTrama(0x41, 0x02, c.comando, std::string(c.dati, '\x05'));
        ASSERT_FALSE(trama.empty());
        EXPECT_EQ(Invia(PIPE_ECU_FRAME, trama, Lentezza::AttesaPipeUs), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 0);
        const double tempo = TempoScambioCompagnoMs();
        EXPECT_GE(tempo, AttesaLunga);
        EXPECT_LE(tempo, tempoDelProgrammaMs) << "ms, the program's time";
    }
}

namespace {

// How the ECU goes away for a while on a line paced both ways.
enum class Assenza {
    Spenta,          // no request reaches it, nothing comes back
    AltraCentralina, // its replies lost, then another ECU in its place while a request is on its way
    Rifiuto,         // it answers the read with a refusal status
};
struct CasoAssenza {
    const char* nome;
    std::vector<std::string> scenario;
    size_t blocco; // the block read before, during and after
    Assenza assenza;
};

class LineaAlPasso : public LineaGuasta, public testing::WithParamInterface<CasoAssenza> {};

} // namespace

// On a line paced both ways at 4800 baud, the ECU (a normal one, or one in its
// boot loader, which answers block 5 and the identification only) is away for
// a few exchanges, or another ECU takes its place while a long request is on
// its way to it: the block is read again within a few exchanges of the ECU's
// coming back. A refusal inside a reply ends its exchange at once and leaves
// the line in step.
TEST_P(LineaAlPasso, DiNuovoInPassoPocoDopoIlRitorno) {
    const CasoAssenza& c = GetParam();
    CorsaSalvoStalli([&] {
        constexpr int32_t Baud = 4800;
        RelayCorrotto* linea = ApriLinea(0, Baud, c.scenario);
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        // The ECU wait: where the ECU is away every read costs it whole, so it is
        // the line's (measured as it was opened) and the time a block-1 reply
        // (126 bytes) takes on the wire; a refused read is answered, so a long one
        // costs nothing, leaves a loaded machine room to bring each reply within
        // it, and half of it still tells a refusal that ended the exchange from
        // one that waited. The pipe wait stays 2 s above it, as the program keeps
        // its own.
        const int32_t Attesa = c.assenza == Assenza::Rifiuto ? 30000 : attesaLinea + 126 * 10'000 / Baud;
        const int32_t AttesaPipeUs = (Attesa + 2000) * 1000;
        relay.baud = Baud;
        relay.richiesteAlPasso = true;
        AttesaEcu(Attesa);
        const auto comando = ComandoDi(c.blocco);
        // A reply with the status of a read carried out.
        auto letto = [&] { return LeggiBlocco(c.blocco, AttesaPipeUs) && ModPipe::DatiRispostaPipe[4] == 0; };
        ASSERT_TRUE(letto());
        switch (c.assenza) {
        case Assenza::Spenta: relay.spenta = true; break;
        case Assenza::AltraCentralina: relay.muto = true; break;
        case Assenza::Rifiuto: relay.comandoRifiutato = comando; break;
        }
        for (int volta = 0; volta < 2; ++volta) {
            SCOPED_TRACE(volta);
            EXPECT_FALSE(letto());
            if (c.assenza == Assenza::Rifiuto) {
                // The refusal came back as the reply, not a time-out, and ended
                // the exchange before its wait was over: on the companion's own
                // clock, where an exchange not ended by a reply lasts its whole
                // wait, however long the machine takes to bring the reply.
                ASSERT_GT(ModPipe::DatiRispostaPipe.size(), 4u);
                EXPECT_EQ(static_cast<uint8_t>(ModPipe::DatiRispostaPipe[4]), 0xFB);
                EXPECT_LT(TempoScambioCompagnoMs(), Attesa);
            }
        }
        std::unique_ptr<CentralinaSuPty> altra;
        if (c.assenza == Assenza::AltraCentralina) {
            altra = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"),
                                                      false, c.scenario);
            ASSERT_FALSE(altra->Dispositivo().empty());
            // A map-chunk write (118 bytes, 246 ms on the wire) still on its way when the ECU changes.
            const std::string scrittura =
                ModBlck::CostruisciTrama(0x41, 0x02, CMD_WRITE_MAP, Hex("00006E") + std::string(110, '\x05'));
            std::thread invio([&] { Invia(PIPE_ECU_FRAME, scrittura); });
            const auto limite = std::chrono::steady_clock::now() + Lentezza::Limite();
            while (relay.RichiesteInViaggio() == 0 && std::chrono::steady_clock::now() < limite)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_GT(relay.RichiesteInViaggio(), 0);
            EXPECT_TRUE(relay.CambiaCentralina(altra->Dispositivo()));
            invio.join();
        }
        // Every reply the ECU has sent on.
        auto passate = [&relay] {
            int32_t n = 0;
            for (int k = 0; k < 256; ++k) n += relay.Passate(static_cast<uint8_t>(k));
            return n;
        };
        const int32_t passatePrima = relay.Passate(comando), tuttePrima = passate();
        relay.spenta = false;
        relay.muto = false;
        relay.comandoRifiutato = -1;
        int volte = 1;
        while (!letto() && volte < 4) ++volte;
        EXPECT_GT(relay.Passate(comando), passatePrima);
        if (c.assenza == Assenza::Rifiuto) {
            // In step: the read goes out alone, with no probe before it.
            EXPECT_EQ(volte, 1);
            EXPECT_EQ(passate() - tuttePrima, 1);
        } else {
            EXPECT_LE(volte, 3);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Assenze, LineaAlPasso,
    testing::Values(CasoAssenza{"spenta", {}, 1, Assenza::Spenta},
                    CasoAssenza{"boot_spenta", {"Centralina=boot"}, 5, Assenza::Spenta},
                    CasoAssenza{"altra_centralina", {}, 1, Assenza::AltraCentralina},
                    CasoAssenza{"boot_altra_centralina", {"Centralina=boot"}, 5, Assenza::AltraCentralina},
                    CasoAssenza{"rifiuto", {}, 1, Assenza::Rifiuto}),
    [](const testing::TestParamInfo<CasoAssenza>& i) { return std::string(i.param.nome); });

// An ECU in its boot loader (which answers block 5 and the identification
// only) comes back after a few exchanges away, and for a stretch every reply
// it sends is late: each comes only once the next request has reached it, when
// the read it answers has been given up. Once its replies come in time again,
// block 5 read alone is not brought back in step by the probes (the marks
// cannot tell this stretch from a command late on its own, the cases
// below; companion/README.md): what a program polling block 5 sees is block
// 5 unanswered until it asks for the identification, as a search's port
// open does. That is answered at once, and block 5 is read from then on.
TEST_F(LineaGuasta, BootInPassoDopoRisposteInRitardoAllIdentificazione) {
    constexpr int32_t Baud = 4800;
    constexpr size_t Blocco = 5;
    RelayCorrotto* linea = ApriLinea(0, Baud, {"Centralina=boot"});
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    // The line's wait (measured as it was opened) and a block-1 reply's time
    // on the wire, as LineaAlPasso; the pipe wait 2 s above it.
    const int32_t Attesa = attesaLinea + 126 * 10'000 / Baud;
    const int32_t AttesaPipeUs = (Attesa + 2000) * 1000;
    relay.baud = Baud;
    relay.richiesteAlPasso = true;
    AttesaEcu(Attesa);
    auto letto = [&] { return LeggiBlocco(Blocco, AttesaPipeUs) && ModPipe::DatiRispostaPipe[4] == 0; };
    ASSERT_TRUE(letto());
    relay.spenta = true;
    for (int volta = 0; volta < 2; ++volta) EXPECT_FALSE(letto());
    relay.spenta = false;
    auto trattieni = [&relay](int32_t richieste) {
        for (int k = 0; k < 256; ++k) relay.TrattieniSempre(static_cast<uint8_t>(k), richieste);
    };
    trattieni(1);
    for (int volta = 0; volta < 5; ++volta) letto();
    trattieni(-1);
    // Block 5 alone, answered or not.
    for (int volta = 0; volta < 3; ++volta) letto();
    EXPECT_TRUE(LeggiBlocco(0, AttesaPipeUs));
    for (int volta = 0; volta < 3; ++volta) EXPECT_TRUE(letto()) << volta;
}

// An ECU in its boot loader (which answers block 5 and the identification
// only): block 5's reply came late once, the identification answers in time,
// then its reply is lost once. The probes do not bring this line back in step
// (the reply to a probe of the identification cannot be told from the lost
// read's late reply, and leaves the probe's own request owed in its place;
// companion/README.md): what a program sees is the identification, the
// search's port opens included, unanswered until it reads block 5. That is
// answered at once, and the identification is read from then on. A run that
// failed after meeting a stall of the machine runs again on a line of its own.
TEST_F(LineaGuasta, BootIdentificatoDopoUnaRispostaPersaColBlocco5InRitardoAlBlocco5) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = BootColBlocco5InRitardo();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        EXPECT_TRUE(LeggiBlocco(0));
        relay.MutoUnaVolta(0x21);
        EXPECT_FALSE(LeggiBlocco(0));
        // The identification alone, and the port opened again, answered or not.
        LeggiBlocco(0);
        std::string r;
        Invia(PIPE_OPEN_PORT, std::string(1, '\x03'), r);
        FineAlRelay();
        EXPECT_TRUE(LeggiBlocco(5));
        for (int volta = 0; volta < 3; ++volta) EXPECT_TRUE(LeggiBlocco(0)) << volta;
    });
}

// An ECU in its boot loader (which answers block 5 and the identification
// only): block 5's reply came late once, then the identification's reply is
// held until its read has been given up, and comes on the line before the
// port is opened again, as a search opens it for each attempt. That reply
// proves its request over, port closed or not: the opening's identification
// goes out with no probe and is answered. Were it dropped with the closing,
// its request would stay owed for good: the boot loader answers no other
// probe read, block 5 is marked late, and the reply to a probe of the
// identification itself is taken for the one owed, leaving the probe's own
// request owed in its place at every opening.
TEST_F(LineaGuasta, BootRispostaVenutaPrimaDellaRiaperturaNonPersa) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = BootColBlocco5InRitardo();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        relay.TrattieniUnaVolta(0x21, 0);
        EXPECT_FALSE(LeggiBlocco(0));
        // The identification's reply let out, and on the companion's line.
        const int32_t uscite = relay.usciteVersoIlProgramma;
        relay.Rilascia();
        ASSERT_TRUE(relay.AttendiUscite(uscite + 1));
        const int32_t blocco5 = relay.Passate(0x30);
        for (int volta = 0; volta < 2; ++volta) {
            EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta) << volta;
            FineAlRelay();
            EXPECT_EQ(ModPipe::StatoRisposta, 1) << volta;
        }
        EXPECT_EQ(relay.Passate(0x30), blocco5);
    });
}

// A block-1 reply given up on comes while the port is idle, a byte at a
// time on a slow line, and the program closes the port with only its head
// there; the tail comes while the port is closed, so it is lost: opening
// the port flushes it. The head read at closing must not hold back the
// identification's reply at the next opening, nor the reads after it.
TEST_F(LineaGuasta, TestaDiRispostaLettaAllaChiusuraNonTrattieneLaRiapertura) {
    RelayCorrotto* linea = ApriLinea();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    // 126 bytes at 300 baud: 4.2 s on the wire, the close comes within it.
    relay.baud = 300;
    relay.aByte = true;
    relay.TrattieniUnaVolta(0x0C, 0);
    EXPECT_FALSE(LeggiLive());
    const int32_t uscite = relay.usciteVersoIlProgramma;
    relay.Rilascia();
    ASSERT_TRUE(relay.AttendiUscite(uscite + 4));
    ASSERT_EQ(Invia(PIPE_INIT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    // The close came while the reply was still on the wire.
    ASSERT_LT(relay.usciteVersoIlProgramma, uscite + 0x7E);
    ASSERT_TRUE(relay.AttendiUscite(uscite + 0x7E));
    relay.aByte = false;
    relay.baud = 0;
    AttesaEcu(AttesaAmpia());
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 1);
        EXPECT_TRUE(LeggiLive());
    }
}

// The identification's reply of one ECU given up on and let out with the
// port idle; the program closes the port, another ECU (a boot loader) is
// put on the line and the port opened again: both openings identify the
// boot loader, never with the reply of the ECU before it read at closing.
TEST_F(LineaGuasta, RispostaDellaCentralinaDiPrimaLettaAllaChiusuraNonIdentificaLaNuova) {
    RelayCorrotto* linea = ApriLinea();
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    std::string prima;
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03'), prima), ModPipe::EsitoTransazione::Fatta);
    ASSERT_EQ(ModPipe::StatoRisposta, 1);
    relay.TrattieniUnaVolta(0x21, 0);
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    const int32_t uscite = relay.usciteVersoIlProgramma;
    relay.Rilascia();
    ASSERT_TRUE(relay.AttendiUscite(uscite + 1));
    ASSERT_EQ(Invia(PIPE_INIT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
    CentralinaSuPty boot(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false, {"Centralina=boot"});
    ASSERT_FALSE(boot.Dispositivo().empty());
    ASSERT_TRUE(relay.CambiaCentralina(boot.Dispositivo()));
    std::string r[2];
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03'), r[volta]), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModPipe::StatoRisposta, 1);
        ASSERT_EQ(r[volta].size() > 5, true);
        // The packet but for byte 4, each transaction's own number.
        r[volta].erase(4, 1);
    }
    EXPECT_EQ(r[0], r[1]);
    prima.erase(4, 1);
    EXPECT_NE(r[0], prima);
}

// On a line paced both ways, its bytes handed on one at a time: a block-1
// reply that begins within the ECU wait and ends after it is read whole; one
// that begins once the read is given up is not. The line is slow enough (126
// bytes, 1.05 s on the wire at 1200 baud) that a reply passed on as the ECU
// gives it, within the 1 s wait, ends past it: no hold for a time that a
// loaded machine's stall could stretch past the wait. The late one is held
// until the next request has reached the ECU. A reply the machine held back
// until the companion's wait was over (its first byte left the relay after
// the companion's own end of the exchange) is no fault: read again.
TEST_F(LineaGuasta, RispostaIniziataNellAttesaPresaIntera) {
    constexpr int32_t Baud = 1200;
    constexpr int32_t Attesa = AtteseLinea::EcuMs;
    static_assert(126 * 10'000 / Baud > AtteseLinea::EcuMs / Lentezza::Fattore);
    RelayCorrotto* linea = ApriLinea(0, Baud);
    ASSERT_NE(linea, nullptr);
    RelayCorrotto& relay = *linea;
    relay.baud = Baud;
    relay.richiesteAlPasso = true;
    relay.aByte = true;
    // A wait that leaves a reply on this slow line room on a loaded machine:
    // the line's, and the reply's time on the wire.
    const int32_t AttesaInPasso = AttesaAmpia() + 126 * 10'000 / Baud;
    AttesaEcu(AttesaInPasso);
    ASSERT_TRUE(LeggiLive());
    AttesaEcu(Attesa);
    for (const bool trattenuta : {false, true}) {
        SCOPED_TRACE(trattenuta ? "held until the next request" : "as the ECU gives it");
        // In step again: while a reply held back is still on this slow line
        // the companion sends no request with its command, so the reads go
        // on until one is answered.
        auto inPasso = [&] {
            AttesaEcu(AttesaInPasso);
            bool letto = false;
            for (int volta = 0; volta < 5 && !letto; ++volta) letto = LeggiLive();
            EXPECT_TRUE(letto);
            AttesaEcu(Attesa);
        };
        if (trattenuta) {
            relay.TrattieniUnaVolta(0x0C);
            EXPECT_FALSE(LeggiLive());
        } else {
            bool letto = false;
            for (int prova = 0; prova < 5 && !letto; ++prova) {
                relay.SegnaUscite();
                letto = LeggiLive();
                if (letto) break;
                double fine = 0;
                TempoScambioCompagnoMs(&fine);
                const double prima = relay.PrimaUscitaMs();
                ASSERT_TRUE(prima < 0 || prima >= fine)
                    << "a reply begun " << fine - prima << " ms before the wait's end was not taken";
                inPasso();
            }
            EXPECT_TRUE(letto);
        }
        inPasso();
    }
}

// Block 5's reply came late once; from then on the ECU holds every reply to
// it past all the exchanges that follow, and those behind it too, since it
// answers in order. A read that must wait for a probe first (its own reply
// lost before) still gets its reply: the probe is never block 5 while another
// command can be probed, or it would hold up every reply after it; also when
// the only command seen answering in time is the one whose reply was lost
// (the identification, as a search that opens the port again meets it).
TEST_F(LineaGuasta, SondaNonUsaUnComandoVistoRispondereInRitardo) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = Blocco5InRitardo();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        relay.MutoUnaVolta(0x21);
        EXPECT_FALSE(LeggiBlocco(0));
        EXPECT_TRUE(LeggiBlocco(0));
        EXPECT_TRUE(LeggiLive());
        relay.MutoUnaVolta(0x0C);
        EXPECT_FALSE(LeggiLive());
        EXPECT_TRUE(LeggiLive());
        EXPECT_EQ(relay.Passate(0x30), 1);
    });
}

// Block 5's replies held past all the exchanges that follow, as above. A
// block-1 read is lost, and the identification probe sent for it next: the
// probe after that one in vain must not be block 5 while the read owed a
// reply can be probed, or every reply after it is held up behind block 5's
// and block 1 is not read again. The read owed is probed and answered, and
// block 1 is read within two exchanges.
TEST_F(LineaGuasta, SondaDopoUnaSondaInVanoNonUsaUnComandoVistoRispondereInRitardo) {
    CorsaSalvoStalli([&] { Blocco1DopoDuePerdite(1, false); });
}

// Block 5's first late reply is let out only by the second request after
// it, with the reply to the block-1 read between queued behind it: both late
// in one run, block 1 only for following block 5. Block 1 then answers in
// time: that clears its own mark, never block 5's. With the replies to block 1
// and to the identification both lost, the only commands seen answering in
// time are owed a reply: the probe must not be block 5, which would hold up
// every reply after it for good, and block 1 is read within two exchanges.
TEST_F(LineaGuasta, SondaNonUsaIlBlocco5DopoUnaRispostaAccodataDietroLui) {
    CorsaSalvoStalli([&] { Blocco1DopoDuePerdite(2, true); });
}

// The reply to block 1, or to the identification, comes late once, let out
// by the block-5 read after it; block 5's first late reply, let out by the
// next read, comes right after it with no reply in time between them, and
// from then on every reply to block 5 is held past all the exchanges that
// follow. The next read is block 2's, answered in time, or the command late
// first's own, which then answers in time right behind block 5's late reply
// (nothing shows the line late after block 5's): either way block 5 may be
// late on its own, and keeps its mark. With the replies to block 1 and to the
// identification both lost, the probe must not be block 5, which would hold
// up every reply after it for good, and block 1 is read within two exchanges.
TEST_F(LineaGuasta, SondaNonUsaIlBlocco5DopoUnAltroComandoInRitardoPrimaDiLui) {
    for (const size_t apritore : {1, 0}) {
        for (const bool blocco2Tra : {true, false}) {
            SCOPED_TRACE(testing::Message() << "apritore " << apritore << (blocco2Tra ? ", blocco 2 tra" : ""));
            CorsaSalvoStalli([&] {
                RelayCorrotto* linea = Blocco5InRitardoDopo(apritore);
                ASSERT_NE(linea, nullptr);
                if (blocco2Tra) {
                    EXPECT_TRUE(LeggiBlocco(2));
                }
                linea->TrattieniSempre(0x30, 1000);
                EXPECT_TRUE(LeggiBlocco(apritore));
                Blocco1DopoDuePerdite(*linea, 0x21, 0, 1);
            });
        }
    }
}

// The reply to block 1, or to the identification, comes late once, let out
// by the block-5 read after it; from then on every reply to block 5 comes
// only once the next request has reached the ECU. That command's reply comes
// late once more, let out by the next block-5 read, so block 5's first late
// reply sits between two late replies of the command that began the run, and
// that command then answers in time. Block 5 is late on its own all along and
// keeps its mark: with the replies to block 1 and to the identification both
// lost, the probe must not be block 5, which would hold up every reply after
// it for good, and block 1 is read within two exchanges.
TEST_F(LineaGuasta, SondaNonUsaIlBlocco5TraDueRisposteInRitardoDiUnAltroComando) {
    for (const size_t apritore : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "apritore " << apritore);
        CorsaSalvoStalli([&] {
            RelayCorrotto* linea = Blocco5InRitardoDopo(apritore);
            ASSERT_NE(linea, nullptr);
            linea->TrattieniUnaVolta(ComandoDi(apritore));
            EXPECT_FALSE(LeggiBlocco(apritore));
            EXPECT_FALSE(LeggiBlocco(5));
            linea->TrattieniSempre(0x30, 1000);
            EXPECT_TRUE(LeggiBlocco(apritore));
            Blocco1DopoDuePerdite(*linea, 0x21, 0, 2);
        });
    }
}

// Block 5's replies come late for a stretch, each let out by the next
// request, and from its second block-5 read on every reply to the
// identification comes late too, on its own: held past all the exchanges
// that follow once block 5 answers in time again. The identification's late
// reply sits between block 5's, and block 5, which began the run, is the
// first to answer in time after it; the identification keeps its mark all
// the same. With the replies to block 1 and to block 5 lost, the probe must
// not be the identification, which would hold up every reply after it for
// good, and block 1 is read within two exchanges.
TEST_F(LineaGuasta, SondaNonUsaLIdentificazioneInRitardoDaSolaInUnTrattoApertoDalBlocco5) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = ApriLinea();
        ASSERT_NE(linea, nullptr);
        RelayCorrotto& relay = *linea;
        relay.TrattieniSempre(0x30, 1);
        EXPECT_FALSE(LeggiBlocco(5));
        relay.TrattieniSempre(0x21, 1);
        EXPECT_FALSE(LeggiBlocco(0));
        EXPECT_FALSE(LeggiBlocco(5));
        EXPECT_FALSE(LeggiBlocco(0));
        relay.TrattieniSempre(0x21, 1000);
        relay.TrattieniSempre(0x30, -1);
        EXPECT_TRUE(LeggiBlocco(5));
        EXPECT_TRUE(LeggiLive());
        Blocco1DopoDuePerdite(relay, 0x30, 5, -1);
    });
}

// Every reply to block 5 comes only once four more requests have gone out,
// and the replies to those come queued behind it, late with it. After one
// block-5 read, block 1 comes back on its own within six reads about five
// times in six on an idle machine, and otherwise not at all, as the replies
// queued behind block 5's land in one probe's wait or the next exchange's
// (companion/README.md): what a program sees then is block 1 unanswered until
// it asks for the identification, as a search's port open does. Within two
// of those one is answered, and block 1 is read from then on.
TEST_F(LineaGuasta, Blocco5SempreInRitardoDiQuattroRichiesteInPassoAllIdentificazione) {
    CorsaSalvoStalli([&] {
        RelayCorrotto* linea = ApriLinea();
        ASSERT_NE(linea, nullptr);
        linea->TrattieniSempre(0x30, 4);
        EXPECT_FALSE(LeggiBlocco(5));
        // Block 1 alone, answered or not.
        for (int volta = 0; volta < 6; ++volta) LeggiLive();
        int volte = 1;
        while (!LeggiBlocco(0) && volte < 4) ++volte;
        EXPECT_LE(volte, 2);
        for (int volta = 0; volta < 3; ++volta) EXPECT_TRUE(LeggiLive()) << volta;
    });
}

TEST_F(LineaGuasta, PortaCheNonSiApreOStaccataCostaLAttesaDellaCentralina) {
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto relay(ecu.Dispositivo());
    attesaLinea = AtteseLinea::Misura(relay.Dispositivo(), base);
    base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nAttesaEcuMs=" + std::to_string(AttesaCorta) + "\nCOM3=" +
                                      relay.Dispositivo() + "\nCOM4=" + base.File("manca-tty") + "\n");
    Avvia();
    // A missing device: every open is as slow as a silent ECU, never a spin.
    for (int volta = 0; volta < 2; ++volta) {
        std::string r;
        EXPECT_GE(Durata([&] { ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x04'), r), ModPipe::EsitoTransazione::Fatta); }), AttesaCorta);
        EXPECT_EQ(ModPipe::StatoRisposta, 0);
        EXPECT_EQ(r.size(), 8u);
    }
    // Nothing open: an ECU frame as well.
    EXPECT_GE(Durata([&] { EXPECT_FALSE(LeggiLive()); }), AttesaCorta);

    // Connected, then the adapter is pulled: no reply, each exchange the whole wait.
    AttesaEcu(AttesaAmpia());
    ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta);
    ASSERT_EQ(ModPipe::StatoRisposta, 1);
    ASSERT_TRUE(LeggiLive());
    AttesaEcu(AttesaCorta);
    relay.Stacca();
    for (int volta = 0; volta < 2; ++volta) {
        EXPECT_GE(Durata([&] { EXPECT_FALSE(LeggiLive()); }), AttesaCorta);
        EXPECT_EQ(ModPipe::StatoRisposta, 0);
    }
    EXPECT_GE(Durata([&] { ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\x03')), ModPipe::EsitoTransazione::Fatta); }), AttesaCorta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
}

} // namespace test_LineaSeriale
