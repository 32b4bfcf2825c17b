// The option table (threshold table) of a change kept after a cut, put back
// before a later request made from a page's values that does not write the
// table (a setting of block 3): once that request has ended, memory and the
// pages must hold the table the ECU holds, and an option changed after must
// not bring back the option the restore put back.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"
#include "e2e/UccisioneSimulata.h"

namespace SoglieDopoIlRipristinoProva {

using namespace UccisioneSimulata;

class SoglieDopoIlRipristino : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia()); }
    void TearDown() override { Ferma(); }
    // Request `codice` posted as its page posts it, `prepara` staging it.
    void Chiedi(int32_t codice, const std::function<void()>& prepara) {
        AFermo([&] {
            Piattaforma::Copione::Azzera();
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            prepara();
            ModMain::ImpostaRichiesta(codice);
        });
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    }
};

TEST_F(SoglieDopoIlRipristino, LaMemoriaTieneLaTabellaDellaCentralina) {
    const Immagine prima = Ecu();
    // The options and block 2: the table goes in, the ECU refuses block 2 and
    // the table's write back; the record is kept.
    {
        Uccisore u(base.File("Tune"), *ecuB);
        PrimaDellaRichiesta = [this] { ecuB->RifiutaScritture(0xFD, 1); };
        Esegui(u, REQ_WRITE_OPTIONS_BLK2, -1, prima);
        PrimaDellaRichiesta = nullptr;
    }
    ASSERT_TRUE(ModMain::RegistroCambioInAttesa()) << TestiBox();
    const Immagine tenuta = Ecu();
    ASSERT_NE(tenuta.soglie, prima.soglie) << "the table is not in the ECU";

    // A setting of block 3, from its page: the restore puts the table back first.
    Chiedi(REQ_WRITE_BLK3, [] {
        const int32_t v = TabellaBlocchi.at(3).Valori.at(48);
        ModBlck::ModificheBlocco3 = {ModificaPendente{v ^ 1, 48, 0}};
    });
    const std::string dopoBlocco3 = TestiBox();
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa()) << dopoBlocco3;
    const Immagine ecu = Ecu();
    EXPECT_EQ(ecu.soglie, prima.soglie) << "the restore did not put the table back: " << dopoBlocco3;
    EXPECT_EQ(ModMain::MatSoglie, ecu.soglie) << "memory's table is not the ECU's: " << dopoBlocco3;
    EXPECT_EQ(ModMain::MatSoglieModificata, ecu.soglie) << "the options pages' copy is not the ECU's";
    EXPECT_EQ(ModMain::MappaTaratura, ecu.soglie) << "what memory holds of the ECU's table is not the ECU's";

    // Another option, as its page writes it: the option put back stays back.
    constexpr size_t Altra = 6;
    Chiedi(REQ_WRITE_OPTIONS, [] { ModMain::MatSoglieModificata[Altra] ^= 1; });
    const Immagine ultima = Ecu();
    TabellaSoglie attesa = ecu.soglie;
    attesa[Altra] ^= 1;
    EXPECT_EQ(ultima.soglie, attesa) << "the option write carried other bytes than its own: " << TestiBox();
}

} // namespace SoglieDopoIlRipristinoProva
