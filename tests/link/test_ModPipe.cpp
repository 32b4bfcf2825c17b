// The pipe transport without a companion: the reply parser, the writer's
// failure path and the one transaction at a time.
#include <gtest/gtest.h>

#include "FissaggioPipe.h"
#include "TestiHex.h"
#include "core/ModGlobFunct.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTransazioni.h"
#include "platform/Orologio.h"
#include "platform/PilaSeparata.h"
#include "support/Lentezza.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"

#include <QtCore/QTimer>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>

namespace {
using TestiHex::Byte;
using TestiHex::Hex;

// A reply packet of the given code, status 1, mode 2, with `dati` after the header.
std::string Risposta(uint8_t codice, const std::string& dati, int lunghezza = -1) {
    const size_t l = lunghezza < 0 ? dati.size() + 8 : static_cast<size_t>(lunghezza);
    std::string r;
    r += static_cast<char>(l >> 8);
    r += static_cast<char>(l & 0xFF);
    r += static_cast<char>(codice);
    r += Byte("0100020000");
    return r + dati;
}

// A scripted companion `nome` in `cartella`: the shell runs `script`.
void CompagnoScritto(SupportoTest::CartellaBase& cartella, const std::string& nome, const std::string& script) {
    cartella.Scrivi(nome, "#!/bin/sh\n" + script);
    std::filesystem::permissions(cartella.File(nome), std::filesystem::perms::owner_all);
}

// A scripted companion's lines that read one request packet.
constexpr char LeggeRichiesta[] = "dd bs=8 count=1 iflag=fullblock status=none > /dev/null\n";

// A scripted companion's lines that read one request packet and write
// `risposta` byte for byte (octal escapes for its printf). Number 0 in byte
// 4: taken by whichever transaction waits.
std::string LeggeERisponde(const std::string& risposta) {
    std::string o;
    for (const char c : risposta) {
        const auto b = static_cast<uint8_t>(c);
        o += "\\" + std::to_string(b >> 6) + std::to_string((b >> 3) & 7) + std::to_string(b & 7);
    }
    return LeggeRichiesta + ("printf '" + o + "'\n");
}
} // namespace

using AnalisiRisposta = FissaggioPipe;

TEST_F(AnalisiRisposta, TabellaDeiCodici) {
    struct Caso {
        const char* nome;
        std::string risposta;
        int32_t esito;
        int32_t codice;
        std::string dati; // hex
    } casi[] = {
        {"codice 6 due byte", Byte("000A0601000200004142"), 0, 6, "4142"},
        {"codice 0 vuoto", Risposta(0, ""), 0, 0, ""},
        {"codice 0 dati", Risposta(0, Byte("AABB")), 0, 0, "AABB"},
        {"codice 1 ignora la coda", Risposta(1, Byte("AABB")), 0, 1, ""},
        {"codice 5", Risposta(5, Byte("AA")), 0, 5, ""},
        {"codice 3 lungo 8", Risposta(3, ""), 0, 3, ""},
        {"codice 3 solo il byte 8", Risposta(3, Byte("AABBCC")), 0, 3, "AA"},
        {"codice 4 lungo 8", Risposta(4, ""), 3, 4, ""},
        {"codice 4 un byte", Risposta(4, Byte("02FF")), 0, 4, "02"},
        {"codice 11 lungo 9", Risposta(11, Byte("0C")), 3, 11, ""},
        {"codice 11 lungo 12", Risposta(11, Byte("0C01AABB")), 0, 11, "0C01"},
        {"codice 12 lungo 27", Risposta(12, std::string(19, 'x')), 3, 12, ""},
        {"codice 12 lungo 28", Risposta(12, std::string(20, 'x')), 0, 12, Hex(std::string(20, 'x'))},
        {"codice 17 tutto", Risposta(17, Byte("01020304")), 0, 17, "01020304"},
        {"codice 18", Risposta(18, Byte("01")), 2, 18, ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        int32_t codice = 99;
        std::string dati = "residuo";
        EXPECT_EQ(ModPipe::AnalizzaRispostaPipe(c.risposta, codice, dati), c.esito);
        EXPECT_EQ(codice, c.codice);
        EXPECT_EQ(Hex(dati), c.dati);
        EXPECT_EQ(ModPipe::StatoRisposta, 1);
        EXPECT_EQ(ModPipe::ModoLinea, 2);
    }
}

TEST_F(AnalisiRisposta, LunghezzaErrataLasciaGliStati) {
    const std::string buona = Byte("000A0601000200004142");
    std::string scambiata = buona;
    std::swap(scambiata[0], scambiata[1]);
    for (const std::string& r : {scambiata, Byte("00070601000200"), std::string(), Byte("000B0601000200004142")}) {
        ModPipe::StatoRisposta = 7;
        ModPipe::ModoLinea = 9;
        int32_t codice = 0;
        std::string dati = "residuo";
        EXPECT_EQ(ModPipe::AnalizzaRispostaPipe(r, codice, dati), 1);
        EXPECT_EQ(codice, -1);
        EXPECT_EQ(dati, "");
        EXPECT_EQ(ModPipe::StatoRisposta, 7);
        EXPECT_EQ(ModPipe::ModoLinea, 9);
    }
}

TEST_F(AnalisiRisposta, CodiceAlto18PrendeComunqueGliStati) {
    int32_t codice = 0;
    std::string dati;
    EXPECT_EQ(ModPipe::AnalizzaRispostaPipe(Byte("0008120003040506"), codice, dati), 2);
    EXPECT_EQ(codice, 18);
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    EXPECT_EQ(ModPipe::StatoRisposta2, 3);
    EXPECT_EQ(ModPipe::ModoLinea, 4);
    EXPECT_EQ(ModPipe::PortaTrovata, 5);
    EXPECT_EQ(ModPipe::StatoRisposta5, 6);
}

// A packet that cannot be written, for any reason but a broken pipe: the
// transaction ends at once with result 4 and the two boxes, without waiting
// for its time-out, and the link flags and reply variables stay as they were.
TEST_F(AnalisiRisposta, ScritturaFallitaFiniscePrimaDelTempoELasciaIFlag) {
    SupportoTest::CartellaBase cartella(false);
    // A companion that never reads its input.
    CompagnoScritto(cartella, "VirUzo", "exec sleep 600\n");
    struct Caso {
        const char* nome;
        bool compagnoFermo;
        size_t datiLunghi;
    } casi[] = {
        {"pacchetto oltre 65535 byte", false, 65528},
        {"compagno che non legge", true, 65000},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        ModPipe::TerminaProcessoCom();
        Piattaforma::Copione::Azzera();
        if (c.compagnoFermo) {
            ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
            // The first packet fills the request pipe; it is never answered.
            std::string r;
            ModPipe::InviaComandoPipe(PIPE_INIT, std::string(c.datiLunghi, '\0'), 1, r);
            Piattaforma::Copione::Azzera();
        }
        ModMain::StatoConnessione = STATO_CONNESSO;
        ModMain::RiconnessioneRichiesta = 1;
        ModMain::LineaPersa = 0;
        ModMain::UscitaRichiesta = 0;
        ModPipe::DatiRispostaPipe = "prima";
        ModPipe::StatoRisposta = 1;
        std::string risposta = "x";
        const double t0 = ModGlobFunct::LeggiMicrosecondi();
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, std::string(c.datiLunghi, '\0'), Lentezza::AttesaPipeUs, risposta),
                  ModPipe::EsitoTransazione::Scaduta);
        // Over before the reply's wait: it never waited for one.
        EXPECT_LT(ModGlobFunct::LeggiMicrosecondi() - t0, static_cast<double>(Lentezza::AttesaPipeUs));
        EXPECT_EQ(risposta, "");
        EXPECT_EQ(ModPipe::DatiRispostaPipe, "prima");
        EXPECT_EQ(ModPipe::StatoRisposta, 1);
        EXPECT_EQ(ModMain::RiconnessioneRichiesta, 1);
        EXPECT_EQ(ModMain::LineaPersa, 0);
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_TRUE(m[0].testo.startsWith("WritePipe_Err: "));
        EXPECT_EQ(m[1].testo, "Error 008 - Pipe send error ");
        EXPECT_EQ(m[1].titolo, "Comunication error");
        EXPECT_EQ(m[1].icona, Piattaforma::IconaMessaggio::Critica);
    }
    ModPipe::TerminaProcessoCom();
}

// The wait for the companion's reply is real time whatever the clock's test
// hook: a companion that never answers is waited for the whole wait, however
// fast the program's clock runs, and the transaction then times out.
TEST_F(AnalisiRisposta, LAttesaDelCompagnoNonCorreConLOrologioVeloce) {
    SupportoTest::CartellaBase cartella(false);
    // A companion that reads nothing and answers nothing.
    CompagnoScritto(cartella, "VirUzo", "exec sleep 600\n");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    Piattaforma::Copione::Azzera();
    constexpr int32_t AttesaUs = 300'000;
    Piattaforma::ImpostaAcceleratoreOrologio(1000.0);
    const auto t0 = std::chrono::steady_clock::now();
    std::string r;
    const auto esito = ModPipe::InviaComandoPipe(PIPE_INIT, std::string(1, '\0'), AttesaUs, r);
    const auto durata = std::chrono::steady_clock::now() - t0;
    Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    EXPECT_EQ(esito, ModPipe::EsitoTransazione::Scaduta);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::microseconds>(durata).count(), AttesaUs);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    ModPipe::TerminaProcessoCom();
}

// No companion: "Error 005", then the first transaction times out with its
// box and flags (the link timer then closes the program); the later ones fail
// the same way without a box.
TEST_F(AnalisiRisposta, ProgrammaMancanteDaErrore005EPoiTempoScaduto) {
    EXPECT_FALSE(ModPipe::AvviaProcessoCom("/nonexistent-folder"));
    auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo, "Error 005 - Can't create process");
    EXPECT_EQ(ModPipe::PidProcessoCom(), 0);
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        Piattaforma::Copione::Azzera();
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::RiconnessioneRichiesta = 1;
        ModMain::LineaPersa = 0;
        ModMain::UscitaRichiesta = 0;
        std::string risposta = "x";
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), 1'000'000, risposta),
                  ModPipe::EsitoTransazione::Scaduta);
        EXPECT_EQ(risposta, "");
        EXPECT_EQ(ModMain::LineaPersa, 1);
        EXPECT_EQ(ModMain::UscitaRichiesta, 1);
        EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
        m = Piattaforma::Copione::Messaggi();
        if (volta == 0) {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].testo, "Error 007 - Time Out");
            EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Informazione);
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
}

// A companion found gone is told by one box, however it is found: missing,
// gone before the request (a broken pipe), during the wait (a hang-up) or
// half way through its reply (a hang-up before the reply is whole). A
// transaction the other stack runs while that box stands fails quietly too.
TEST_F(AnalisiRisposta, CompagnoPersoUnSoloBoxAncheConUnaTransazioneNelBox) {
    SupportoTest::CartellaBase cartella(false);
    CompagnoScritto(cartella, "subito/VirUzo", "exit 0\n");
    CompagnoScritto(cartella, "dopo/VirUzo", std::string(LeggeRichiesta) + "exit 0\n");
    // Four bytes of an eight-byte reply, then the end.
    CompagnoScritto(cartella, "troncata/VirUzo", LeggeERisponde(Byte("00080101")) + "exit 0\n");
    for (const char* caso : {"mancante", "subito", "dopo", "troncata"}) {
        SCOPED_TRACE(caso);
        const std::string nome = caso;
        if (nome == "mancante") {
            EXPECT_FALSE(ModPipe::AvviaProcessoCom("/nonexistent-folder"));
        } else {
            ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.File(nome)));
            if (nome == "subito") ASSERT_TRUE(SupportoTest::AttendiFineProcesso(ModPipe::PidProcessoCom()));
        }
        Piattaforma::Copione::Azzera();
        ModMain::StatoConnessione = STATO_CONNESSO;
        ModPipe::EsitoTransazione dentro = ModPipe::EsitoTransazione::Fatta;
        Piattaforma::Copione::ImpostaFinestraAperta([&] {
            Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
            std::string r;
            dentro = ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, r);
        });
        std::string r;
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, r), ModPipe::EsitoTransazione::Scaduta);
        EXPECT_EQ(dentro, ModPipe::EsitoTransazione::Scaduta);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u) << m.back().testo.toStdString();
        EXPECT_EQ(m[0].testo, "Error 007 - Time Out");
        ModPipe::TerminaProcessoCom();
    }
    AzzeraFlag();
}

// A reply that fails its checks ends the transaction as no reply (length or
// code wrong) or as a short one (without what its code carries).
TEST_F(AnalisiRisposta, EsitoDaiControlliDellaRisposta) {
    using E = ModPipe::EsitoTransazione;
    struct Caso {
        const char* nome;
        const char* risposta; // printf's octal escapes
        E esito;
    } casi[] = {
        {"codice 4 con il suo byte", "\\000\\011\\004\\001\\000\\002\\000\\000\\002", E::Fatta},
        {"codice 4 senza il suo byte", "\\000\\010\\004\\001\\000\\002\\000\\000", E::RispostaCorta},
        {"lunghezza sotto l'intestazione", "\\000\\007\\004\\001\\000\\002\\000\\000", E::SenzaRisposta},
        {"codice 18", "\\000\\010\\022\\001\\000\\002\\000\\000", E::SenzaRisposta},
    };
    ModMain::StatoConnessione = STATO_CONNESSO;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        SupportoTest::CartellaBase cartella(false);
        CompagnoScritto(cartella, "VirUzo",
                        LeggeRichiesta + ("printf '" + std::string(c.risposta) + "'\nexec cat > /dev/null\n"));
        ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
        std::string r;
        EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, '\x02'), Lentezza::AttesaPipeUs, r), c.esito);
        ModPipe::TerminaProcessoCom();
        AzzeraFlag();
    }
}

// A reply that fails the packet checks shows its box once the link is free
// again, so the other stack may run a transaction while the box stands. The
// reconnection the failed reply's own status asks for is decided from that
// reply, never from the one the other transaction leaves behind, and the
// reply's globals are its own again when the outcome comes back.
TEST_F(AnalisiRisposta, RiconnessioneDecisaDallaPropriaRispostaNonDaUnaDuranteIlBox) {
    SupportoTest::CartellaBase cartella(false);
    // Code 18 with the ECU not answering, then code 1 with the ECU answering.
    CompagnoScritto(cartella, "VirUzo",
                    LeggeERisponde(Byte("0008120000020000")) + LeggeERisponde(Byte("0008010100020000")) +
                        "exec cat > /dev/null\n");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    ModMain::StatoConnessione = STATO_CONNESSO;
    ModMain::RiconnessioneRichiesta = 0;
    ModPipe::EsitoTransazione dentro = ModPipe::EsitoTransazione::Scaduta;
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
        std::string r;
        dentro = ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, r);
    });
    std::string r;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, '\x02'), Lentezza::AttesaPipeUs, r),
              ModPipe::EsitoTransazione::SenzaRisposta);
    EXPECT_EQ(dentro, ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModMain::RiconnessioneRichiesta, 1);
    // What the caller reads after the outcome is its own reply's.
    EXPECT_EQ(ModPipe::StatoRisposta, 0);
    EXPECT_EQ(ModPipe::CodiceRispostaPipe, 18);
    ModPipe::TerminaProcessoCom();
    AzzeraFlag();
}

// Every reply that fails the packet checks, whatever the other stack's
// transaction inside its box ends with: the caller reads its own reply's
// status, code and data afterwards (a wrong length carries none, so those
// that stood when it was judged), the line's mode and port as the latest
// reply told them, and the reconnection comes from its own status, unless
// the transaction inside the box found the link lost.
TEST_F(AnalisiRisposta, GlobaliDellaPropriaRispostaQualunqueTransazioneNelBox) {
    using E = ModPipe::EsitoTransazione;
    struct Fuori {
        const char* nome;
        std::string risposta;
        E esito;
        int32_t codice, stato[5];
    } fuori[] = {
        {"lunghezza errata", Byte("00070100000000"), E::SenzaRisposta, -1, {1, 11, 12, 13, 14}},
        {"codice 18", Byte("0008120000060708"), E::SenzaRisposta, 18, {0, 0, 6, 7, 8}},
        {"risposta corta", Byte("0008040000060708"), E::RispostaCorta, 4, {0, 0, 6, 7, 8}},
    };
    struct Dentro {
        const char* nome;
        std::string risposta; // none: never answered
        E esito;
        bool lineaPersa;
        // The mode and port its reply tells (-1: none, the failed reply's stand).
        int32_t modo, porta;
    } dentro[] = {
        {"fatta", Byte("00090001000203040A"), E::Fatta, false, 2, 3},
        {"col suo box", Byte("0008130100020304"), E::SenzaRisposta, false, 2, 3},
        {"scaduta", "", E::Scaduta, true, -1, -1},
    };
    for (const Fuori& f : fuori)
        for (const Dentro& d : dentro) {
            SCOPED_TRACE(std::string(f.nome) + ", dentro " + d.nome);
            SupportoTest::CartellaBase cartella(false);
            std::string script = LeggeERisponde(f.risposta);
            if (!d.risposta.empty()) script += LeggeERisponde(d.risposta);
            CompagnoScritto(cartella, "VirUzo", script + "exec cat > /dev/null\n");
            ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
            ModMain::StatoConnessione = STATO_CONNESSO;
            AzzeraFlag();
            // What the reply before left: a wrong length keeps it.
            ModPipe::StatoRisposta = 1;
            ModPipe::StatoRisposta2 = 11;
            ModPipe::ModoLinea = 12;
            ModPipe::PortaTrovata = 13;
            ModPipe::StatoRisposta5 = 14;
            E esitoDentro = E::RifiutataNonInviata;
            Piattaforma::Copione::ImpostaFinestraAperta([&] {
                Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
                std::string r;
                // Never answered: the other transaction gives up after a short wait.
                const int32_t attesa = d.risposta.empty() ? 20'000 : Lentezza::AttesaPipeUs;
                esitoDentro = ModPipe::InviaComandoPipe(PIPE_INIT, {}, attesa, r);
            });
            std::string r;
            EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, r), f.esito);
            EXPECT_EQ(esitoDentro, d.esito);
            EXPECT_EQ(ModPipe::CodiceRispostaPipe, f.codice);
            EXPECT_EQ(ModPipe::DatiRispostaPipe, "");
            EXPECT_EQ(ModPipe::StatoRisposta, f.stato[0]);
            EXPECT_EQ(ModPipe::StatoRisposta2, f.stato[1]);
            EXPECT_EQ(ModPipe::ModoLinea, d.modo >= 0 ? d.modo : f.stato[2]);
            EXPECT_EQ(ModPipe::PortaTrovata, d.porta >= 0 ? d.porta : f.stato[3]);
            EXPECT_EQ(ModPipe::StatoRisposta5, f.stato[4]);
            EXPECT_EQ(ModMain::LineaPersa, d.lineaPersa ? 1 : 0);
            EXPECT_EQ(ModMain::RiconnessioneRichiesta, !d.lineaPersa && f.stato[0] != 1 ? 1 : 0);
            ModPipe::TerminaProcessoCom();
            Piattaforma::Copione::Azzera();
        }
    AzzeraFlag();
}

// The link has one owner at a time. A transaction begun while another waits
// for its reply, from the other stack (the events the link tick's wait lets
// run, or the tick taken up inside another's wait), is refused: nothing is
// sent, no box, no flag; the waiting one gets its own reply.
TEST_F(AnalisiRisposta, UnaTransazioneAllaVoltaDaQualunquePila) {
    SupportoTest::CartellaBase cartella(false);
    // A companion that counts each request and answers it, code 1 with the
    // link good, a moment later.
    CompagnoScritto(cartella, "VirUzo",
                    "cd \"$(dirname \"$0\")\"\n"
                    "while [ \"$(dd bs=8 count=1 iflag=fullblock status=none | wc -c)\" -eq 8 ]; do\n"
                    "  echo r >> richieste; sleep 0.3; printf '\\000\\010\\001\\001\\000\\002\\000\\000'\n"
                    "done\n");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    const std::string attesa = Byte("0008010100020000");
    struct Esito {
        ModPipe::EsitoTransazione codice = ModPipe::EsitoTransazione::Scaduta;
        std::string risposta = "x";
    };
    auto invia = [](Esito& e) { e.codice = ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, e.risposta); };

    struct Caso {
        const char* nome;
        // `prima` waits for its reply; `dopo` is begun inside that wait.
        std::function<void(const std::function<void()>& prima, const std::function<void()>& dopo)> esegui;
    } casi[] = {
        {"the tick waits, the events begin one",
         [](const auto& prima, const auto& dopo) {
             QTimer::singleShot(0, dopo);
             Piattaforma::EseguiSuPilaSeparata(prima);
         }},
        {"the events wait, the tick begins one",
         [](const auto& prima, const auto& dopo) {
             QTimer::singleShot(0, [dopo] { Piattaforma::AvviaSuPilaSeparata(dopo); });
             prima();
         }},
    };
    int accettate = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Piattaforma::Copione::Azzera();
        ModMain::StatoConnessione = STATO_CONNESSO;
        AzzeraFlag();
        Esito prima, dopo;
        bool iniziata = false;
        auto trama = ModPipe::EsitoTransazione::Scaduta;
        ModBlck::LineaInPasso = true;
        const uint32_t scambiFalliti = ModBlck::ScambiFalliti;
        c.esegui([&] { invia(prima); },
                 [&] {
                     iniziata = true;
                     invia(dopo);
                     trama = ModBlck::InviaComandoEcu(CMD_READ_MEM1);
                 });
        ++accettate;
        EXPECT_TRUE(iniziata);
        // Refused with a code of its own, not as a time-out: no exchange
        // failed, and the line is as much in step as it was.
        EXPECT_EQ(dopo.codice, ModPipe::EsitoTransazione::RifiutataNonInviata);
        EXPECT_EQ(dopo.risposta, "");
        EXPECT_EQ(trama, ModPipe::EsitoTransazione::RifiutataNonInviata);
        EXPECT_EQ(ModBlck::ScambiFalliti, scambiFalliti);
        EXPECT_TRUE(ModBlck::LineaInPasso);
        EXPECT_EQ(prima.codice, ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(prima.risposta, attesa);
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
        EXPECT_EQ(ModMain::LineaPersa, 0);
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
        EXPECT_EQ(ModMain::RiconnessioneRichiesta, 0);
    }
    // Each transaction after them has its own reply, none left over.
    Esito ancora;
    invia(ancora);
    EXPECT_EQ(ancora.codice, ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ancora.risposta, attesa);
    ++accettate;
    ModPipe::TerminaProcessoCom();
    std::string richieste;
    for (int i = 0; i < accettate; ++i) richieste += "r\n";
    EXPECT_EQ(cartella.Leggi("richieste"), richieste);
}

// An exchange that gets no reply fails as a whole: the reply status of the
// last good reply (link good) is not left standing for it, whether the
// companion was killed, is already known to be gone, or never answers.
TEST_F(AnalisiRisposta, NessunaRispostaNonLasciaIlCollegamentoBuono) {
    SupportoTest::CartellaBase cartella(false);
    // Answers each request at once: code 1, link good.
    CompagnoScritto(cartella, "VirUzo",
                    "while [ \"$(dd bs=8 count=1 iflag=fullblock status=none | wc -c)\" -eq 8 ]; do\n"
                    "  printf '\\000\\010\\001\\001\\000\\002\\000\\000'\n"
                    "done\n");
    CompagnoScritto(cartella, "muto/VirUzo", "exec cat > /dev/null\n");
    ModMain::StatoConnessione = STATO_CONNESSO;
    std::string r;

    AzzeraFlag();
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    ASSERT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, Lentezza::AttesaPipeUs, r), ModPipe::EsitoTransazione::Fatta);
    ASSERT_EQ(ModPipe::StatoRisposta, 1);
    const int pid = ModPipe::PidProcessoCom();
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(SupportoTest::AttendiFineProcesso(pid));
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, 5'000'000, r), ModPipe::EsitoTransazione::Scaduta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0) << "companion killed";
    // Already known to be gone: the same, without a box.
    ModPipe::StatoRisposta = 1;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, 5'000'000, r), ModPipe::EsitoTransazione::Scaduta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0) << "companion gone";
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);

    AzzeraFlag();
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.File("muto")));
    ModPipe::StatoRisposta = 1;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_INIT, {}, 20'000, r), ModPipe::EsitoTransazione::Scaduta);
    EXPECT_EQ(ModPipe::StatoRisposta, 0) << "companion silent";
    ModPipe::TerminaProcessoCom();
}

// Only a whole frame passes the gate: bytes that are not exactly one request
// frame (41 02, L = the length minus 2, the XOR of the whole frame 0) are
// refused unsent on the read path and on the path of a frame that changes
// the ECU alike, and on the read path so is a command the table does not
// name as a read. The companion takes nothing of them: it keeps every byte it
// is sent, and holds only the two good frames sent after them.
TEST_F(AnalisiRisposta, SoloUnaTramaInteraPassaIlCancello) {
    using E = ModPipe::EsitoTransazione;
    // `t` with its check byte made good again.
    auto conXor = [](std::string t) {
        t.back() = 0;
        t.back() = static_cast<char>(ModBlck::CalcolaXor(t));
        return t;
    };
    const std::string lettura = ModBlck::TramaComando(CMD_READ_BLK4), azzera = ModBlck::TramaComando(CMD_CLEAR_ERRORS);
    ASSERT_EQ(lettura.size(), 5u);
    constexpr uint8_t Ignoto = 0x47;
    ASSERT_FALSE(EffettoDelComando(Ignoto).has_value());
    auto altro = [&](std::string t, size_t k, uint8_t v) {
        t[k] = static_cast<char>(v);
        return t;
    };
    struct Caso {
        const char* nome;
        std::string byte;
        bool conPermesso; // as a frame that changes the ECU, through its named call
    } casi[] = {
        {"a read with the clearing joined after it", lettura + azzera, false},
        {"two reads joined", lettura + lettura, false},
        {"a byte before a read", '\0' + lettura, false},
        {"a read cut short", lettura.substr(0, 4), false},
        {"a read with its length byte one more", conXor(altro(lettura, 2, 4)), false},
        {"a read with its length byte one less", conXor(altro(lettura, 2, 2)), false},
        {"a read with a wrong check byte", altro(lettura, 4, 0x4E), false},
        {"a reply's start", conXor(altro(altro(lettura, 0, 0x42), 1, 0x01)), false},
        {"a command the table does not name", ModBlck::TramaComando(Ignoto), false},
        {"a command that changes the ECU", azzera, false},
        {"nothing", "", false},
        {"the clearing with a read joined after it", azzera + lettura, true},
        {"a byte before the clearing", '\0' + azzera, true},
        {"the clearing cut short", azzera.substr(0, 4), true},
        {"the clearing with its length byte one more", conXor(altro(azzera, 2, 4)), true},
        {"the clearing with a wrong check byte", altro(azzera, 4, 0x55), true},
        {"nothing, as a change", "", true},
    };

    // Takes one packet of a five-byte frame (13 bytes) and answers it, twice,
    // then keeps whatever comes.
    SupportoTest::CartellaBase cartella(false);
    const std::string ricevuti = cartella.File("ricevuti");
    const std::string prendi = "dd bs=13 count=1 iflag=fullblock status=none >> '" + ricevuti + "'\n";
    const std::string rispondi = "printf '\\000\\010\\001\\001\\000\\002\\000\\000'\n";
    CompagnoScritto(cartella, "VirUzo", prendi + rispondi + prendi + rispondi + "exec cat >> '" + ricevuti + "'\n");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    ModMain::StatoConnessione = STATO_CONNESSO;
    const ModMain::ContestoDati contesto(ModMain::GenerazioneDati);
    const uint32_t rifiutate = ModPipe::TransazioniRifiutate;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::string risposta = "x";
        if (c.conPermesso) {
            EXPECT_EQ(ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, c.byte,
                                                     Lentezza::AttesaPipeUs, risposta),
                      E::RifiutataFuoriOrigine);
        } else {
            EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, c.byte, Lentezza::AttesaPipeUs, risposta),
                      E::RifiutataFuoriOrigine);
            EXPECT_EQ(ModPipe::WritePipe(PIPE_ECU_FRAME, 0, 0, 0, 0, 0, c.byte), E::RifiutataFuoriOrigine);
        }
        EXPECT_EQ(risposta, "");
    }
    EXPECT_EQ(ModPipe::TransazioniRifiutate, rifiutate);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    EXPECT_EQ(ModMain::LineaPersa, 0);
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);

    // Whole frames pass: a read as a read, the clearing through its named call.
    std::string risposta;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_ECU_FRAME, lettura, Lentezza::AttesaPipeUs, risposta), E::Fatta);
    EXPECT_EQ(ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, azzera, Lentezza::AttesaPipeUs,
                                             risposta),
              E::Fatta);
    ModPipe::TerminaProcessoCom();
    const std::string preso = cartella.Leggi("ricevuti");
    ASSERT_EQ(preso.size(), 26u) << Hex(preso);
    EXPECT_EQ(static_cast<uint8_t>(preso[2]), PIPE_ECU_FRAME);
    EXPECT_EQ(Hex(preso.substr(8, 5)), Hex(lettura));
    EXPECT_EQ(Hex(preso.substr(21, 5)), Hex(azzera));
}

// The gate every named write passes is the last line: a write that reaches it
// without a request's own checks (a calibration's, a configuration load's, a
// typed frame, a frame or command of a change, a write back) is refused there,
// unsent and with no box, when it is made on data not memory's current ones
// (read from the ECU connected before, with no context, under a mark a
// connect dropped, offline for memory alone), and, whatever its origin, while
// the change being made on its stack has failed. The companion keeps every
// byte it is sent, and holds only the read frame sent after them.
TEST_F(AnalisiRisposta, IlCancelloRifiutaOgniScritturaDiAltriDatiODiUnCambioFallito) {
    using E = ModPipe::EsitoTransazione;
    using ModBlck::GenereParte;
    const std::string azzera = ModBlck::TramaComando(CMD_CLEAR_ERRORS), lettura = ModBlck::TramaComando(CMD_READ_BLK4);
    const ModBlck::TramaDelCambio soglie{GenereParte::Soglie, 0, 0, Byte("00112233445566778899AABBCCDDEEFF")};
    struct Scrittura {
        const char* nome;
        std::function<E()> scrivi;
    } scritture[] = {
        {"a calibration's write",
         [&] { return ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Taratura, azzera); }},
        {"a configuration load's write",
         [&] { return ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione, azzera); }},
        {"a typed frame", [&] { return ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, azzera); }},
        {"a typed frame whose reply the caller reads",
         [&] {
             std::string risposta;
             return ModBlck::InviaComandoCheCambia(ModBlck::ComandoCheCambia::TramaManuale, azzera,
                                                   Lentezza::AttesaPipeUs, risposta);
         }},
        {"a command of a change", [&] { return ModBlck::ScriviComandoDelCambio(azzera, false); }},
        {"a frame of a change", [&] { return ModBlck::ScriviTramaDelCambio(soglie, soglie.prima, false); }},
        {"a write back", [&] { return ModBlck::RiscriviPrima(soglie); }},
    };

    SupportoTest::CartellaBase cartella(false);
    const std::string ricevuti = cartella.File("ricevuti");
    CompagnoScritto(cartella, "VirUzo", "exec cat >> '" + ricevuti + "'\n");
    ASSERT_TRUE(ModPipe::AvviaProcessoCom(cartella.Percorso()));
    // Memory held ECU A's data; a connect found ECU B.
    const SupportoTest::Ripristino generazioni(ModMain::GenerazioneDati, ModMain::UltimaGenerazione);
    const uint32_t datiDiA = ModMain::GenerazioneDati = ModMain::NuovaGenerazione();
    ModMain::GenerazioneDati = ModMain::NuovaGenerazione();
    struct Origine {
        const char* nome;
        uint32_t contesto;
        int32_t stato;
    } origini[] = {
        {"ECU A's data", datiDiA, STATO_CONNESSO},
        {"no context", ModMain::GenerazioneNessuna, STATO_CONNESSO},
        {"a mark a connect dropped", ModMain::GenerazioneScartata, STATO_CONNESSO},
        {"memory's data offline", ModMain::GenerazioneDati, STATO_OFFLINE},
    };
    for (const Origine& o : origini) {
        SCOPED_TRACE(o.nome);
        ModMain::StatoConnessione = o.stato;
        const ModMain::ContestoDati contesto(o.contesto);
        for (const Scrittura& s : scritture) EXPECT_EQ(s.scrivi(), E::RifiutataFuoriOrigine) << s.nome;
    }
    // Made on ECU B's data, as a change whose first step failed.
    ModMain::StatoConnessione = STATO_CONNESSO;
    {
        const ModMain::ContestoDati contesto(ModMain::GenerazioneDati);
        ModBlck::CambioInTrame cambio(7);
        ModBlck::CambioFallito(ModBlck::EsitoPasso::SenzaRisposta);
        ASSERT_EQ(cambio.Fase(), ModBlck::FaseCambio::Chiuso);
        for (const Scrittura& s : scritture) EXPECT_EQ(s.scrivi(), E::RifiutataNonInviata) << s.nome;
    }
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    EXPECT_EQ(ModPipe::WritePipe(PIPE_ECU_FRAME, 0, 0, 0, 0, 0, lettura), E::Fatta);
    ModPipe::TerminaProcessoCom();
    const std::string preso = cartella.Leggi("ricevuti");
    ASSERT_EQ(preso.size(), 13u) << Hex(preso);
    EXPECT_EQ(Hex(preso.substr(8)), Hex(lettura));
}
