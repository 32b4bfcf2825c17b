// A committed change found in its record at a connect has nothing to put
// back: whatever its reads do (refused by the ECU, or not sent because the
// line is held), it is kept whole, said so in its one box (1074, never "could
// not be put back now"), nothing is written, and the record goes.
#include "engine/FissaggioMotore.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/ModBlckMappe.h"
#include "engine/MDIFrmCambioRichiesta.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModBlckTramaDelCambio.h"
#include "support/GiornaleCompagno.h"

namespace {

class RegistroConfermato : public FissaggioMotore {
protected:
    // The ECU frames the companion received since the last call.
    std::vector<PacchettoRicevuto> Giornale() {
        EXPECT_EQ(Invia(0xE1, ""), ModPipe::EsitoTransazione::Fatta);
        std::vector<PacchettoRicevuto> t;
        for (const auto& p : DividiGiornale(ModPipe::DatiRispostaPipe))
            if (p.codice == PIPE_ECU_FRAME) t.push_back(p);
        return t;
    }
    // The threshold table as the ECU holds it, read through the companion.
    static std::string Soglie() {
        std::string d;
        EXPECT_EQ(ModBlck::RileggiTabellaSoglie(d), ModPipe::EsitoTransazione::Fatta);
        return d;
    }
};

TEST_F(RegistroConfermato, SiTieneInteroQualunqueCosaFacciaLaLettura) {
    ASSERT_NO_FATAL_FAILURE(Connetti());
    ASSERT_NO_FATAL_FAILURE(Riconnessione());
    const ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
    const std::string registro = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, id);
    const struct {
        const char* nome;
        // The connect's restore run as the line is then.
        std::function<void()> ripristina;
    } casi[] = {
        {"its reads refused by the ECU",
         [this] {
             Manopola(21, 100);
             MDIFrm::CambioNonFinito();
             Manopola(21, 0);
         }},
        {"the line held, its line mode never set", [this] { ConLineaOccupata(&MDIFrm::CambioNonFinito); }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The threshold table written whole by a change whose row ended: its
        // record committed, what its check read believed as its after-image.
        const std::string ora = Soglie();
        std::string prima = ora;
        prima[3] = static_cast<char>(static_cast<uint8_t>(prima[3]) ^ 0x01);
        ModMain::CambioRegistrato cambio{
            REQ_WRITE_OPTIONS, {ModBlck::TramaDelCambio{ModBlck::GenereParte::Soglie, 0, 0, prima, ora, true}}};
        cambio.confermato = true;
        ASSERT_TRUE(ModMain::ScriviRegistro(registro, id, ModMain::RigheCambio(cambio)));
        ModMain::NonLette = {};
        Piattaforma::Copione::Azzera();
        Giornale();
        c.ripristina();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModMain::VoceCambioDopoLaFine) + "\r\n" +
                                                       Voce(ModMain::VoceNomeCambio(REQ_WRITE_OPTIONS)) + "\r\n\r\n" +
                                                       Voce(1074)});
        EXPECT_FALSE(std::filesystem::exists(registro)) << "nothing is left to put back";
        for (const auto& p : Giornale()) EXPECT_NE(p.Comando(), CMD_WRITE_SOGLIE) << "written over";
        EXPECT_EQ(Soglie(), ora);
    }
}

} // namespace
