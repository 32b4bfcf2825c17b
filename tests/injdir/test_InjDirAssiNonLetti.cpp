// The direct-injection page's advance table over a serial line, when the
// connect could not read the breakpoint vectors: its rpm heading shows " - - "
// instead of the axis memory holds, until the vectors have been read.
#include <QtWidgets/QComboBox>

#include "controls/GrigliaDati.h"
#include "core/ModMainCaricatori.h"
#include "engine/FissaggioLinea.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "injdir/InjDirRegole.h"
#include "maps/ModBlckAssi.h"
#include "support/Ripristino.h"

namespace {

class InoltroInjDir : public RegistratoreInterfaccia {
public:
    bool CalcolaVettoriAssi(std::array<uint8_t, 128>& r, std::array<uint8_t, 180>& t, std::array<uint8_t, 24>& ar,
                            std::array<uint8_t, 23>& at, bool v) override {
        return ModBlck::CalcolaVettoriAssi(r, t, ar, at, v);
    }
};

class InjDirAssiNonLetti : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
        ModMain::CaricaFileImpostazioni(base.File("lng/ConfigScale.ini"), ModMain::RigheConfigScale);
        ui.reset(); // one interface registered at a time
        ui = std::make_unique<InoltroInjDir>();
        pagina = std::make_unique<FRM_ZEBinjDir>();
        pagina->resize(1000, 425);
        pagina->Form_Load();
    }
    void TearDown() override {
        pagina->Form_Unload();
        pagina.reset();
        FissaggioLinea::TearDown();
    }
    // The heading's captions, columns 1 to 24.
    std::vector<std::string> Intestazione() const {
        std::vector<std::string> r;
        for (int k = 1; k <= InjDirRegole::ColonneAnticipo; ++k) r.push_back(pagina->GrdQDL->TextMatrix(0, k).toStdString());
        return r;
    }
    static std::vector<std::string> DaAsse(const std::array<uint8_t, ColonnePaginaMappa>& asse) {
        std::vector<std::string> r;
        for (size_t k = 0; k < static_cast<size_t>(InjDirRegole::ColonneAnticipo); ++k) r.push_back(std::to_string(asse[k] * 64));
        return r;
    }

    std::unique_ptr<FRM_ZEBinjDir> pagina;

private:
    const SupportoTest::Ripristino ripristino_{ModMain::RigheConfigScale, ModMain::MappaTaratura, ModBlck::VettoreRpm,
                                               ModBlck::VettoreTinj, ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro};
};

} // namespace

// Vectors of the ECU's own, refused at connect: at a first connect (memory
// zeros) and at a reconnect (memory holds another ECU's vectors) the heading
// shows no rpm; the map page's opening reads the vectors and the page, shown
// again, heads its columns with the ECU's axis.
TEST_F(InjDirAssiNonLetti, IntestazioneSenzaGiriFinoAllaLetturaDeiVettori) {
    ModBlck::VettoreGiri giri{}, altri{};
    ModBlck::VettoreTempi tempi{}, altriTempi{};
    for (size_t i = 0; i < giri.size(); ++i) {
        giri[i] = static_cast<uint8_t>(std::min<size_t>(i / 5, 23));
        altri[i] = static_cast<uint8_t>(std::min<size_t>(i / 4, 23));
    }
    for (size_t i = 0; i < tempi.size(); ++i) {
        tempi[i] = static_cast<uint8_t>(std::min<size_t>(i / 6, 22));
        altriTempi[i] = static_cast<uint8_t>(std::min<size_t>(i / 7, 22));
    }
    ASSERT_NO_FATAL_FAILURE(ScriviVettoriEcu(giri, tempi));
    std::array<uint8_t, ColonnePaginaMappa> asseEcu{};
    std::array<uint8_t, RighePaginaMappa> tinjEcu{};
    ASSERT_TRUE(ModBlck::CalcolaVettoriAssi(giri, tempi, asseEcu, tinjEcu, true));
    const std::vector<std::string> nessuno(static_cast<size_t>(InjDirRegole::ColonneAnticipo), " - - ");

    for (const bool altraCentralina : {false, true}) {
        SCOPED_TRACE(altraCentralina ? "reconnect after another ECU" : "first connect");
        ModBlck::VettoreRpm = altraCentralina ? altri : ModBlck::VettoreGiri{};
        ModBlck::VettoreTinj = altraCentralina ? altriTempi : ModBlck::VettoreTempi{};
        ModMain::AsseRpmLavoro = {};
        if (altraCentralina) {
            ASSERT_TRUE(ModBlck::CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, ModMain::AsseRpmLavoro,
                                                    ModMain::AsseTinjLavoro, true));
        }
        ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_INJDIR, false, true));
        pagina->show();
        pagina->AggiornaSelezioni();
        EXPECT_EQ(Intestazione(), nessuno);

        ASSERT_NO_FATAL_FAILURE(ApriPaginaMappa(SCHEDA_INJDIR));
        pagina->AggiornaSelezioni();
        EXPECT_EQ(Intestazione(), DaAsse(asseEcu));
        EXPECT_TRUE(Messaggi().empty());
    }
}
