// The home page's three function lamps that the threshold table enables,
// over a serial line, when the connect lost the table's read: they show no
// state (black inside their border) instead of "off" from the zeros memory
// holds; once the map page's opening has read the table, the ECU's.
#include "core/ModMainCaricatori.h"
#include "engine/FissaggioLinea.h"
#include "shell/CasaConversioni.h"
#include "shell/FRM_ZEBMain.h"
#include "support/Ripristino.h"

namespace {

class CasaSoglieNonLette : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
        ModMain::CaricaFileImpostazioni(base.File("lng/ConfigScale.ini"), ModMain::RigheConfigScale);
    }

private:
    const SupportoTest::Ripristino ripristino_{ModMain::RigheConfigScale, ModMain::MappaTaratura, ModBlck::VettoreRpm,
                                               ModBlck::VettoreTinj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro};
};

} // namespace

TEST_F(CasaSoglieNonLette, LampadeDallaTabellaSenzaStatoFinoAllaLettura) {
    // Low-rpm option 2 and high-rpm option 1 enabled, the contribution not.
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
    ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_HOME, true));

    FRM_ZEBMain casa;
    casa.Form_Load();
    casa.show();
    // The live flags: min-petrol acting, max-petrol and contribution not.
    TabellaBlocchi[1].Valori.at(37) = 0x40;
    TabellaBlocchi[1].Valori.at(44) = 0;
    const struct {
        const char* nome;
        Casa::FormaGrafica* lampada;
        int32_t ecu;
    } lampade[] = {{"min petrol", casa.SHP_MinBenz, Casa::LampadaAccesa},
                   {"max petrol", casa.SHP_MaxBenz, Casa::LampadaAttesa},
                   {"contribution", casa.SHP_Contributo, Casa::LampadaSpenta}};
    casa.AggiornaCorrezioniVarie();
    for (const auto& l : lampade) EXPECT_EQ(l.lampada->ColoreRiempimento(), Casa::LampadaNonLetta) << l.nome;

    ASSERT_NO_FATAL_FAILURE(ApriPaginaMappa(SCHEDA_HOME));
    casa.AggiornaCorrezioniVarie();
    for (const auto& l : lampade) EXPECT_EQ(l.lampada->ColoreRiempimento(), l.ecu) << l.nome;
    EXPECT_TRUE(Messaggi().empty());
}
