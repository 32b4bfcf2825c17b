// A SetCom.ini whose request frame for reading a block is not one the pipe's
// gate lets through as a read (a command that changes the ECU, one the
// command table does not name, or not one whole frame: another frame joined
// to it, a byte before it), or is the whole read of another block, in the
// download's list, the live list or a capability probe's: the connect sends
// nothing to the ECU behind the relay, one box names the file and the frame,
// and the program works offline. And a frame typed on the home page that is
// not one whole frame: nothing of it reaches the ECU, and one box names it.
// A box shows a frame's characters in pairs (`TramaNelBox`).
#include <gtest/gtest.h>
#include <QtWidgets/QLineEdit>
#include <string>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmScritture.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "shell/FRM_ZEBMenu.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

// A namespace of its own: the test sources are compiled together.
namespace LetturaCheCambia {

using AvvioE2e::AttendiFinche;

std::string TramaHex(uint8_t comando, const std::string& dati = {}) {
    return ModGlobFunct::ConvertiTestoInHex(ModBlck::TramaComando(comando, dati));
}

// A command the table does not name.
constexpr uint8_t ComandoIgnoto = 0x47;

QString Voce(int16_t n) { return Piattaforma::TestoDaCharset(ModMain::TestoVoce(n), 0); }

TEST(LetturaCheCambia, UnaTramaCheCambiaLaCentralinaNonParteENominaIlFile) {
    ASSERT_FALSE(EffettoDelComando(ComandoIgnoto).has_value());
    struct Caso {
        const char* nome;
        size_t blocco; // whose request frame the file replaces
        // The frame written in its place: `prima`, the block's read frame
        // when `conLettura`, then `dopo` (hex).
        std::string prima;
        bool conLettura;
        std::string dopo;
        // What the block's read frame becomes (hex in, hex out), when it is not kept whole.
        std::string (*guasta)(const std::string&) = nullptr;
        // The box's sentence: a frame that may change the ECU, or that reads another block.
        int16_t voce = ModMain::VoceLetturaCheCambia;
    };
    const auto corta = [](const std::string& t) { return t.substr(0, t.size() - 2); };
    const auto controlloErrato = [](const std::string& t) {
        return t.substr(0, t.size() - 2) + (t.substr(t.size() - 2) == "00" ? "01" : "00");
    };
    const std::string azzera = TramaHex(CMD_CLEAR_ERRORS);
    const Caso casi[] = {
        {"error clearing for block 4", 4, "", false, azzera},
        {"block 2 written for its read", 2, "", false, TramaHex(CMD_WRITE_BLK2, std::string(3, '\0'))},
        {"boot loader entered for the identification", 0, "", false, TramaHex(CMD_PROG_ENTER)},
        {"block 4's read with the error clearing joined", 4, "", true, azzera},
        {"a byte before block 4's read", 4, "00", true, ""},
        {"a command the table does not name for block 4", 4, "", false, TramaHex(ComandoIgnoto)},
        {"the live read with the error clearing joined", 1, "", true, azzera},
        {"a byte before the live read", 1, "00", true, ""},
        {"a command the table does not name for the live read", 1, "", false, TramaHex(ComandoIgnoto)},
        {"block 4's read cut short", 4, "", true, "", corta},
        {"block 4's read with a wrong check byte", 4, "", true, "", controlloErrato},
        {"a byte after block 4's read", 4, "", true, "00"},
        {"the live read cut short", 1, "", true, "", corta},
        {"the live read with a wrong check byte", 1, "", true, "", controlloErrato},
        {"block 3's read for block 2", 2, "", false, TramaHex(CMD_READ_BLK3), nullptr,
         ModMain::VoceLetturaDiUnAltroBlocco},
        {"the identification's read for the live read", 1, "", false, TramaHex(CMD_READ_MEM1), nullptr,
         ModMain::VoceLetturaDiUnAltroBlocco},
        {"block 19's probe for block 18's", 18, "", false, TramaHex(CMD_READ_BLK19), nullptr,
         ModMain::VoceLetturaDiUnAltroBlocco},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        SupportoTest::CartellaBase base;
        base.Scrivi("lng/diz.con", "0\r\n");
        std::string radice;
        AvvioE2e::PreparaLineaSeriale(base, radice);
        // The simulated ECU keeps the shipped layout.
        base.Scrivi("bin/SetComEcu.ini", base.Leggi("bin/SetCom.ini"));
        CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetComEcu.ini"), false);
        ASSERT_FALSE(ecu.Dispositivo().empty());
        RelayCorrotto relay(ecu.Dispositivo());
        ASSERT_FALSE(relay.Dispositivo().empty());
        AvvioE2e::ScriviCompagnoSeriale(base, relay.Dispositivo());

        const std::string setCom = base.File("bin/SetCom.ini");
        ModBlck::LeggiSetCom(setCom);
        ASSERT_GT(TabellaBlocchi.size(), c.blocco);
        const std::string lettura = TabellaBlocchi[c.blocco].TramaRichiesta;
        const std::string trama = c.prima + (c.conLettura ? (c.guasta ? c.guasta(lettura) : lettura) : "") + c.dopo;
        std::string file = base.Leggi("bin/SetCom.ini");
        const size_t a = file.find(lettura + "\r\n");
        ASSERT_NE(a, std::string::npos) << lettura;
        file.replace(a, lettura.size(), trama);
        base.Scrivi("bin/SetCom.ini", file);

        // What the line's measure sent has reached the ECU; the program sends nothing.
        const int64_t byteMisura = relay.ByteVersoLaCentralina();
        MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        // Offline with its box, or connected (the frame sent).
        EXPECT_TRUE(AttendiFinche(
            [] {
                return MDIFrm::Timer1Attivo == 0 &&
                       ((ModMain::StatoConnessione == STATO_OFFLINE && !Piattaforma::Copione::Messaggi().empty()) ||
                        ModMain::StatoConnessione == STATO_CONNESSO);
            },
            Lentezza::LimiteMs()));
        EXPECT_EQ(ModMain::StatoConnessione, STATO_OFFLINE);

        EXPECT_EQ(relay.ByteVersoLaCentralina(), byteMisura);
        EXPECT_EQ(relay.Passate(CMD_CLEAR_ERRORS), 0);
        const auto m = Piattaforma::Copione::Messaggi();
        EXPECT_EQ(m.size(), 1u);
        EXPECT_FALSE(Voce(c.voce).isEmpty());
        const QString testo = m.empty() ? QString() : m[0].testo;
        EXPECT_TRUE(testo.startsWith(Voce(c.voce) + "\r\n")) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QString::fromStdString(setCom))) << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(Voce(ModMain::VoceTramaDelBlocco) + " " + QString::number(c.blocco) + ": " +
                                   ModMain::TramaNelBox(QString::fromStdString(trama))))
            << testo.toStdString();
        AvvioE2e::ChiudiLineaSeriale(f, radice);
    }
}

// On the connected ECU, texts typed on the home page that are not exactly
// one whole frame: each is refused unsent, the reply field shows the
// failure, one box names the text, and the ECU never sees the clearing.
TEST(LetturaCheCambia, UnaTramaDigitataNonInteraNonParte) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    std::string radice;
    AvvioE2e::PreparaLineaSeriale(base, radice);
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto relay(ecu.Dispositivo());
    ASSERT_FALSE(relay.Dispositivo().empty());
    AvvioE2e::ScriviCompagnoSeriale(base, relay.Dispositivo());
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    const auto connesso = [] {
        return ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0 &&
               ModMain::RichiestaPendente == 0;
    };
    ASSERT_TRUE(AttendiFinche(connesso, Lentezza::LimiteMs())) << ModMain::StatoConnessione;
    ASSERT_TRUE(Piattaforma::Copione::Messaggi().empty());
    FRM_ZEBMenu* casa = MDIFrm::IstanzaFRM_ZEBMenu;
    ASSERT_NE(casa, nullptr);

    const std::string lettura4 = TramaHex(CMD_READ_BLK4), azzera = TramaHex(CMD_CLEAR_ERRORS);
    // (A whole frame of a command the table does not name is not among them:
    // typed, it counts as one that may change the ECU, which the technician
    // may send.)
    const std::string casi[] = {lettura4 + azzera, "00" + azzera, azzera.substr(0, 8),
                                // the clearing with a wrong check byte, a byte after the clearing
                                azzera.substr(0, azzera.size() - 2) + (azzera.substr(azzera.size() - 2) == "00" ? "01" : "00"),
                                azzera + "00"};
    for (const std::string& testo : casi) {
        SCOPED_TRACE(testo);
        Piattaforma::Copione::Azzera();
        casa->TXT_INVIO->setText(QString::fromStdString(testo));
        casa->Command2_Click();
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_SEND_CUSTOM_FRAME);
        // The request carried out, and its reply on the home page.
        EXPECT_TRUE(AttendiFinche(
            [casa] {
                return ModMain::RichiestaPendente == 0 && !ModMain::RispostaCustom.empty() &&
                       casa->TXT_RICEZIONE->text() == QString::fromStdString(ModMain::RispostaCustom);
            },
            Lentezza::LimiteMs()));
        EXPECT_EQ(casa->TXT_RICEZIONE->text().toStdString(), " ** ERROR ** ");
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_FALSE(Voce(MDIFrm::VoceTramaManualeNonIntera).isEmpty());
        EXPECT_EQ(m[0].testo, Voce(MDIFrm::VoceTramaManualeNonIntera) + "\r\n" +
                                  ModMain::TramaNelBox(QString::fromStdString(testo)));
    }
    EXPECT_EQ(relay.Passate(CMD_CLEAR_ERRORS), 0);
    EXPECT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    AvvioE2e::ChiudiLineaSeriale(f, radice);
}

} // namespace LetturaCheCambia
