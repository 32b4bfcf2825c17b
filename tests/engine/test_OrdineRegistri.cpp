// The order in which a reconnect takes what procedures cut short left for
// the ECU found: the journals of a firmware update cut off past its restart
// follow the ECU first; the calibration's restore and the firmware update's
// end each put back a whole state saved before they began, so a change cut
// off on that ECU is written back after them (done first, it would be
// written over); the load's note comes last.
#include "engine/FissaggioMotore.h"

#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModBlckTramaDelCambio.h"

namespace {

// The shell's restores, each telling in a box of its own that it ran.
class InterfacciaRegistri : public RegistratoreInterfaccia {
public:
    void GiornaliDellAggiornamentoNonFinito() override { Mostra("journals follow the update"); }
    void RipristinaDatiTaratura() override { Mostra("calibration restore"); }
    void AggiornamentoFirmwareNonFinito() override { Mostra("firmware update end"); }
    void CaricamentoNonFinito() override { Mostra("load note"); }

private:
    static void Mostra(const char* testo) {
        Piattaforma::MostraMessaggio(QString::fromLatin1(testo), QString(), Piattaforma::IconaMessaggio::Informazione,
                                     Piattaforma::PulsantiMessaggio::Ok);
    }
};

class OrdineRegistri : public FissaggioMotore {
protected:
    void SetUp() override {
        FissaggioMotore::SetUp();
        ui.reset();
        ui = std::make_unique<InterfacciaRegistri>();
        ui->testoChiudiObd = Voce(34);
    }
};

TEST_F(OrdineRegistri, IlCambioTornaIndietroDopoTaraturaEAggiornamento) {
    ASSERT_NO_FATAL_FAILURE(Connetti());
    ASSERT_NO_FATAL_FAILURE(Riconnessione());
    // A change of block 15 cut off on this ECU, its record waiting for it
    // beside the others (the calibration's, the update's and the load's are
    // the shell's: each tells it ran).
    const ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
    std::string prima;
    ModBlck::CodificaBlocco(prima, TabellaBlocchi[15]);
    const ModMain::CambioRegistrato cambio{REQ_WRITE_BLK15,
                                           {ModBlck::TramaDelCambio{ModBlck::GenereParte::Blocco, 15, 0, prima}}};
    const std::string registro = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, id);
    ASSERT_TRUE(ModMain::ScriviRegistro(registro, id, ModMain::RigheCambio(cambio)));

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnessione());
    const std::vector<std::string> m = Messaggi();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], "journals follow the update");
    EXPECT_EQ(m[1], "calibration restore");
    EXPECT_EQ(m[2], "firmware update end");
    // The change's own box, under the head that says the program's end cut it.
    EXPECT_EQ(m[3].rfind(Voce(ModMain::VoceCambioDopoLaFine), 0), 0u) << m[3];
    EXPECT_EQ(m[4], "load note");
}

} // namespace
