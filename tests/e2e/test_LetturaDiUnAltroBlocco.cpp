// A SetCom.ini whose request frame for block 2 is the whole, well-formed read
// of block 3: a read the pipe's gate lets through. Memory must never take
// block 3's reply for block 2, so that nothing of block 3 is ever written into
// block 2: after a connect and a change of one of block 2's settings, the ECU
// holds block 2 as before but that setting.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/CentralinaTraGliAvvii.h"

namespace LetturaDiUnAltroBloccoProva {

using AvvioE2e::AttendiFinche;

TEST(LetturaDiUnAltroBlocco, NullaDelBlocco3FinisceNelBlocco2) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    std::string radice;
    AvvioE2e::PreparaLineaSeriale(base, radice);
    const std::string giusto = base.Leggi("bin/SetCom.ini");
    base.Scrivi("bin/SetComEcu.ini", giusto);
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetComEcu.ini"), false);
    ASSERT_FALSE(ecu.Dispositivo().empty());
    RelayCorrotto relay(ecu.Dispositivo());
    ASSERT_FALSE(relay.Dispositivo().empty());
    AvvioE2e::ScriviCompagnoSeriale(base, relay.Dispositivo());
    const ImmagineCentralina::Immagine prima = CentralinaTraGliAvvii::Leggi(base);

    ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
    const std::string lettura2 = TabellaBlocchi.at(2).TramaRichiesta, lettura3 = TabellaBlocchi.at(3).TramaRichiesta;
    std::string file = giusto;
    const size_t a = file.find(lettura2 + "\r\n");
    ASSERT_NE(a, std::string::npos);
    file.replace(a, lettura2.size(), lettura3);
    base.Scrivi("bin/SetCom.ini", file);

    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    const auto fermo = [] {
        return MDIFrm::Timer1Attivo == 0 && ModMain::RichiestaPendente == 0 &&
               (ModMain::StatoConnessione == STATO_CONNESSO || ModMain::StatoConnessione == STATO_OFFLINE);
    };
    ASSERT_TRUE(AttendiFinche(fermo, Lentezza::LimiteMs()));
    std::string boxAllAvvio;
    for (const auto& m : Piattaforma::Copione::Messaggi()) boxAllAvvio += m.testo.toStdString() + "\n";
    std::cout << "state " << ModMain::StatoConnessione << ", boxes at the start:\n" << boxAllAvvio;
    if (ModMain::StatoConnessione == STATO_CONNESSO) {
        // One of block 2's settings one step along (value 9, the service interval), written.
        const int32_t servizio = TabellaBlocchi.at(2).Valori.at(9);
        {
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            ModBlck::ModificheBlocco2 = {ModificaPendente{servizio ^ 1, 9, 0}};
            ModMain::RichiediOperazione(REQ_WRITE_BLK2, false);
        }
        ASSERT_TRUE(AttendiFinche(fermo, Lentezza::LimiteMs()));
        for (const auto& m : Piattaforma::Copione::Messaggi()) std::cout << "box: " << m.testo.toStdString() << "\n";
    }
    AvvioE2e::ChiudiLineaSeriale(f, radice);
    base.Scrivi("bin/SetCom.ini", giusto);
    const ImmagineCentralina::Immagine dopo = CentralinaTraGliAvvii::Leggi(base);
    // Block 2 as before but, at most, the setting changed.
    EXPECT_EQ(ImmagineCentralina::DifferenzeOltre(prima, dopo, 2, 9), "");
}

} // namespace LetturaDiUnAltroBloccoProva
