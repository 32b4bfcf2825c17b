// A SetCom.ini whose request frame for reading a block carries a command
// that changes the ECU (the error clearing, a block write, the boot loader's
// entry): the connect sends nothing of it to the ECU behind the relay, one
// box names the file and the frame, and the program works offline.
#include <gtest/gtest.h>
#include <string>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainConnessione.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

// A namespace of its own: the test sources are compiled together.
namespace LetturaCheCambia {

using AvvioE2e::AttendiFinche;

TEST(LetturaCheCambia, UnaTramaCheCambiaLaCentralinaNonParteENominaIlFile) {
    struct Caso {
        const char* nome;
        size_t blocco;   // whose request frame the file replaces
        uint8_t comando; // the frame's command
        std::string dati;
    };
    const Caso casi[] = {
        {"error clearing for block 4", 4, CMD_CLEAR_ERRORS, ""},
        {"block 2 written for its read", 2, CMD_WRITE_BLK2, std::string(3, '\0')},
        {"boot loader entered for the identification", 0, CMD_PROG_ENTER, ""},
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
        const std::string trama =
            ModGlobFunct::ConvertiTestoInHex(ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama,
                                                                      c.comando, c.dati));
        std::string file = base.Leggi("bin/SetCom.ini");
        const size_t a = file.find(lettura + "\r\n");
        ASSERT_NE(a, std::string::npos) << lettura;
        file.replace(a, lettura.size(), trama);
        base.Scrivi("bin/SetCom.ini", file);

        MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        EXPECT_TRUE(AttendiFinche(
            [] {
                return ModMain::StatoConnessione == STATO_OFFLINE && MDIFrm::Timer1Attivo == 0 &&
                       !Piattaforma::Copione::Messaggi().empty();
            },
            Lentezza::LimiteMs()))
            << ModMain::StatoConnessione;

        EXPECT_EQ(relay.Passate(c.comando), 0);
        const auto m = Piattaforma::Copione::Messaggi();
        EXPECT_EQ(m.size(), 1u);
        const auto voce = [](int16_t n) { return Piattaforma::TestoDaCharset(ModMain::TestoVoce(n), 0); };
        EXPECT_FALSE(voce(ModMain::VoceLetturaCheCambia).isEmpty());
        const QString testo = m.empty() ? QString() : m[0].testo;
        EXPECT_TRUE(testo.startsWith(voce(ModMain::VoceLetturaCheCambia) + "\r\n")) << testo.toStdString();
        EXPECT_TRUE(testo.contains(QString::fromStdString(setCom))) << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(voce(ModMain::VoceTramaDelBlocco) + " " + QString::number(c.blocco) + ": " +
                                   QString::fromStdString(trama)))
            << testo.toStdString();
        AvvioE2e::ChiudiLineaSeriale(f, radice);
    }
}

} // namespace LetturaCheCambia
