#pragma once
// The connect fixture over a real serial line: the standalone simulated ECU on
// a pseudo-terminal behind a relay that can lose, delay or replay replies, and
// the companion in serial mode on COM0.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/FissaggioConnessione.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTransazioni.h"

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "support/AtteseLinea.h"
#include "support/Lentezza.h"

class FissaggioLinea : public FissaggioConnessione {
protected:
    // Called by a fixture's SetUp after FissaggioConnessione's; `scenario`:
    // what the simulated ECU plays (Key=Value lines, Centralina=boot ...).
    // The ECU's start and the line's measure wait at `dove`.
    void AvviaSuLinea(const std::vector<std::string>& scenario = {}, AttesaEventi::Dove dove = {}) {
        ecu_ = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 scenario, dove);
        ASSERT_FALSE(ecu_->Dispositivo().empty());
        relay_ = std::make_unique<RelayCorrotto>(ecu_->Dispositivo());
        ASSERT_FALSE(relay_->Dispositivo().empty());
        attesaEcuLineaMs = multiploAttesaLinea * AtteseLinea::Misura(relay_->Dispositivo(), base, dove);
        base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=" + std::to_string(baudLinea) +
                                          "\nAttesaEcuMs=" + std::to_string(attesaEcuLineaMs) +
                                          "\nCOM0=" + relay_->Dispositivo() + "\n");
        AttesaDelProgramma(attesaEcuLineaMs);
        Avvia();
    }
    // A read of what the ECU holds, for the case to check, or a write of the
    // case's own setting-up (made again, it writes the same), with no reply
    // taken away: one that gets none (the machine stalled past the line's
    // wait, or a reply given up on earlier came in its place) has the line
    // measured again and is made once more, with the longer wait that gives
    // (for the program and the companion, the rest of the case); while
    // stalls of the machine the relay saw take its reply, it is made again
    // with the wait they give (`AttesaDaiStalli`), up to `Tentativi` tries.
    // The reply it lost asked the program for a reconnect, which is the
    // case's read's, not the program's: it is taken back, or the next tick
    // the case drives would connect again and refuse the change the case
    // made before it.
    ModPipe::EsitoTransazione LetturaEcu(const std::function<ModPipe::EsitoTransazione()>& leggi,
                                         AttesaEventi::Dove dove = {}) {
        const uint8_t riconnessione = ModMain::RiconnessioneRichiesta;
        ModPipe::EsitoTransazione r{};
        for (int n = 1; n <= Tentativi; ++n) {
            const int64_t da = relay().Scambi();
            r = leggi();
            if (!ModPipe::EsitoIncerto(r)) break;
            const int32_t rimisurata = n == 1 ? multiploAttesaLinea * AtteseLinea::MisuraDiNuovo(dove) : 0;
            const int32_t attesa = std::max({attesaEcuLineaMs, rimisurata, AttesaDaiStalli(da, dove)});
            if (n > 1 && attesa == attesaEcuLineaMs) break;
            ImpostaAttesaLinea(attesa);
        }
        ModMain::RiconnessioneRichiesta = riconnessione;
        return r;
    }
    // A step's outcome as `LetturaEcu` takes it: one without a reply is uncertain.
    static ModPipe::EsitoTransazione DiPasso(ModBlck::EsitoPasso e) {
        using E = ModPipe::EsitoTransazione;
        return e ? E::Fatta : e == ModBlck::EsitoPasso::SenzaRisposta ? E::SenzaRisposta : E::RifiutataDallaCentralina;
    }
    // Tries of a read or a connect of the case's own that stalls take.
    static constexpr int Tentativi = 4;
    // The ECU wait the stalls of the machine the case did not plan give,
    // among the exchanges from the `da`-th on (RelayCorrotto::StalliVenuti:
    // one the ECU still holds is counted too): twice the longest of them, ms;
    // 0 with none.
    int32_t AttesaDaiStalli(int64_t da, AttesaEventi::Dove dove = {}) {
        double piuLungo = 0;
        return relay().StalliVenuti(da, &piuLungo, dove) > 0 ? static_cast<int32_t>(2 * piuLungo) : 0;
    }
    // The line's ECU wait `ms` from here on, for the program (its long and
    // pipe waits derived from it) and for the companion.
    void ImpostaAttesaLinea(int32_t ms) {
        attesaEcuLineaMs = ms;
        AttesaDelProgramma(ms);
        ModBlck::ImpostaAttesaEcu(ModBlck::AttesaEcuMs(false));
    }
    void TearDown() override {
        FissaggioConnessione::TearDown();
        relay_.reset();
        ecu_.reset();
    }
    // The ECU wait on the line, the companion's until the program sets one and
    // the program's after that (long: x `moltiplicatoreLinea`): the line's
    // measured as it starts (AtteseLinea::Misura), `multiploAttesaLinea` times
    // over. The pipe wait (0: 2 s above the long ECU wait) keeps the
    // companion's answer within it.
    int32_t attesaEcuLineaMs = 0, multiploAttesaLinea = 1, moltiplicatoreLinea = 3, attesaPipeLineaMs = 0;
    // The companion's line speed; a fixture pacing the relay sets the same.
    int32_t baudLinea = 115200;
    RelayCorrotto& relay() { return *relay_; }
    CentralinaSuPty& ecu() { return *ecu_; }

    // The ECU's threshold table, written over the line: a table of the test's own.
    void ScriviSoglieEcu(TabellaSoglie tabella) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        const TabellaSoglie scritta = tabella;
        TabellaSoglie letta{};
        ASSERT_EQ(LetturaEcu([&] {
                      tabella = scritta;
                      return DiPasso(ModBlck::ScriviTabellaSoglie(tabella, letta));
                  }),
                  ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(letta, scritta);
    }
    // The ECU's breakpoint vectors, written over the line.
    void ScriviVettoriEcu(ModBlck::VettoreGiri giri, ModBlck::VettoreTempi tempi) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiScriviVettori(giri, tempi, -1); }),
                  ModPipe::EsitoTransazione::Fatta);
    }
    // A connect from memory as it stands, the page `scheda` shown, that
    // leaves unread only what the case takes away (`tolte`; `arma` takes it
    // away again before each try). As the link tick's connect does, it
    // answers a reconnect asked before it (a reply an earlier step lost to
    // the machine's load), which the next tick would otherwise make again.
    // One that leaves more unread, or ends unconnected, after a stall of the
    // machine the case did not plan (RelayCorrotto::Stalli) lost a reply to
    // the load: it is made again, up to `Tentativi` tries, with the line's
    // wait twice the longest of those stalls. One that met none is the
    // program's own result, the case's to judge.
    void ConnettiSuPagina(int32_t scheda, const ModMain::PartiNonLette& tolte = {}, const std::function<void()>& arma = {}) {
        // The request slot as the case left it: a try that failed may have
        // left a read its page posted, which the program's next tick would
        // have carried out, and which would hold the page's refresh.
        const int32_t codice = ModMain::RichiestaPendente.Codice();
        const uint32_t generazione = ModMain::RichiestaPendente.Generazione();
        for (int n = 1;; ++n) {
            if (n > 1) ModMain::RichiestaPendente.Imposta(codice, generazione);
            if (arma) arma();
            const int64_t da = relay().Scambi();
            ModMain::RiconnessioneRichiesta = 0;
            ModMain::StatoConnessione = STATO_RICERCA;
            ModMain::PaginaCorrente = scheda;
            Piattaforma::Copione::Azzera();
            MDIFrm::ConnettiCentralina();
            if ((ModMain::StatoConnessione == STATO_CONNESSO && Uguali(ModMain::NonLette, tolte)) || n == Tentativi)
                break;
            const int32_t attesa = AttesaDaiStalli(da);
            if (attesa == 0) break;
            std::printf("Connect %d met a stall of the machine of %d ms the case did not plan, and ended %s, "
                        "unread: %s; connect again with a line wait of %d ms\n",
                        n, attesa / 2, ModMain::StatoConnessione == STATO_CONNESSO ? "connected" : "unconnected",
                        Descritte(ModMain::NonLette).c_str(), std::max(attesa, attesaEcuLineaMs));
            std::fflush(stdout);
            ImpostaAttesaLinea(std::max(attesa, attesaEcuLineaMs));
        }
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_TRUE(Uguali(ModMain::NonLette, tolte))
            << "unread: " << Descritte(ModMain::NonLette) << "; taken away: " << Descritte(tolte);
    }
    // A threshold table of the ECU's own, for ScriviSoglieEcu: high-rpm band
    // 3200-4500 rpm with option 1, petrol time 11.52 ms, contribution 0.96 ms,
    // petrol dead time 0.768 ms, low-rpm band 900-1300 rpm with option 2,
    // injectors 1 and 3 linked, acquisition every 20 s, rpm threshold item 2,
    // vacuum threshold item 4, target -4.
    static constexpr TabellaSoglie SoglieProprie{45, 24, 10, 17, 9, 2, 18, 26, 32, 45, 30, 4, 20, 0xFC, 0x05, 0x60};
    // Map 0, the threshold table and the vectors unread, as `ConnettiSuPagina` takes them.
    static ModMain::PartiNonLette NonLetti(bool mappa0, bool soglie, bool vettori = false) {
        ModMain::PartiNonLette n;
        n.Mappa[0] = mappa0;
        n.Soglie = soglie;
        n.Vettori = vettori;
        return n;
    }
    // A connect on page `scheda` whose download loses the threshold table's
    // read (`soglie`, with map 0's that it follows; memory holds no table
    // before it, so nothing shown can come from an earlier one) and has the
    // rpm vector refused (`vettori`).
    void ConnettiSenzaLeggere(int32_t scheda, bool soglie, bool vettori = false) {
        const ModMain::PartiNonLette tolte = NonLetti(soglie, soglie, vettori);
        if (vettori) relay().comandoRifiutato = CMD_READ_VET_RPM;
        ConnettiSuPagina(scheda, tolte, [&] {
            relay().NessunMutoUnaVolta();
            if (!soglie) return;
            ModMain::MatSoglie = ModMain::MatSoglieModificata = ModMain::MappaTaratura = TabellaSoglie{};
            relay().MutoUnaVolta(CMD_READ_MAP);
        });
        relay().comandoRifiutato = -1;
        relay().NessunMutoUnaVolta();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        ASSERT_EQ(ModMain::NonLette.Soglie, soglie);
        ASSERT_EQ(ModMain::NonLette.Vettori, vettori);
    }
    // The map page's opening, as the link timer's tick runs it: it reads what
    // the connect did not. Then page `poi` is current again.
    void ApriPaginaMappa(int32_t poi) {
        ModMain::PaginaCorrente = SCHEDA_MAPPA;
        MDIFrm::Timer1_Timer();
        ASSERT_FALSE(ModMain::NonLette.Soglie);
        ASSERT_FALSE(ModMain::NonLette.Vettori);
        ModMain::PaginaCorrente = poi;
    }

private:
    static bool Uguali(const ModMain::PartiNonLette& a, const ModMain::PartiNonLette& b) {
        return a.Mappa == b.Mappa && a.Soglie == b.Soglie && a.Vettori == b.Vettori && a.Tabelle == b.Tabelle;
    }
    // The parts of `n`, by name: "map 0 thresholds ...", or "nothing".
    static std::string Descritte(const ModMain::PartiNonLette& n) {
        std::string d;
        for (size_t k = 0; k < n.Mappa.size(); ++k)
            if (n.Mappa[k]) d += " map " + std::to_string(k);
        if (n.Soglie) d += " thresholds";
        if (n.Vettori) d += " vectors";
        for (size_t k = 0; k < n.Tabelle.size(); ++k)
            if (n.Tabelle[k]) d += " table " + std::to_string(k);
        return d.empty() ? "nothing" : d.substr(1);
    }
    // The program's ECU waits from the line's (`ms`; long: x `moltiplicatoreLinea`) and its pipe wait.
    void AttesaDelProgramma(int32_t ms) {
        ModBlck::AttesaGlobale = ms * 1000;
        ModBlck::MoltiplicatoreAttesa = moltiplicatoreLinea;
        ModBlck::AttesaPipe =
            static_cast<int32_t>((attesaPipeLineaMs > 0 ? attesaPipeLineaMs : ModBlck::AttesaEcuMs(true) + 2000) * 1000);
    }
    std::unique_ptr<CentralinaSuPty> ecu_;
    std::unique_ptr<RelayCorrotto> relay_;
};
