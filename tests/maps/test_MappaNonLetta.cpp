// A main map whose read is lost during the connect, over a serial line: the
// editor shows no values for it, reads it when its page opens, and "+" on a
// cell changes that cell of the ECU's map alone; a map that stays unreadable
// is never sent and the edit is refused with the message naming it.
#include <memory>

#include "engine/FissaggioLinea.h"
#include "maps/FissaggioEditor.h"

#include "support/ClicProva.h"
#include "support/GrigliaProva.h"

namespace {

class MappaNonLettaSuLinea : public FissaggioLinea {
protected:
    void SetUp() override {
        stato_ = std::make_unique<StatoMappeSalvato>();
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
        ui.reset();
        auto mappe = std::make_unique<InterfacciaMappe>();
        interfaccia_ = mappe.get();
        ui = std::move(mappe);
        editor_ = std::make_unique<FrmMatrix>();
        editor_->resize(1000, 420);
        editor_->Form_Load();
        editor_->MTX = 0;
        carburazione_ = std::make_unique<FRM_ZEBCarburazione>();
        carburazione_->Form_Load();
        carburazione_->MTX = 0;
        interfaccia_->editor = {editor_.get(), editor_.get(), editor_.get()};
        interfaccia_->carburazione = {carburazione_.get(), carburazione_.get(), carburazione_.get()};
    }
    void TearDown() override {
        editor_.reset();
        carburazione_.reset();
        FissaggioLinea::TearDown();
        stato_.reset();
    }

    // The ECU's main map and threshold table, read over the line as they are now.
    void LeggiEcu(PaginaMappa& p, TabellaSoglie& t) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), 0);
        ASSERT_EQ(ModBlck::LeggiMappaEcu(p, t), 0);
    }

    std::unique_ptr<FrmMatrix> editor_;

private:
    std::unique_ptr<StatoMappeSalvato> stato_;
    std::unique_ptr<FRM_ZEBCarburazione> carburazione_;
    InterfacciaMappe* interfaccia_ = nullptr;
};

} // namespace

TEST_F(MappaNonLettaSuLinea, PiuSuUnaCellaCambiaSoloQuellaCellaDellaCentralina) {
    // A main map and table of our own in the ECU, unlike what it starts with.
    PaginaMappa fissata{}, precedente{};
    for (size_t r = 0; r < RighePaginaMappa; ++r)
        for (size_t c = 0; c < ColonnePaginaMappa; ++c) fissata[r][c] = static_cast<uint8_t>(40 + (7 * r + 3 * c) % 150);
    TabellaSoglie soglie{}, soglieLette{};
    LeggiEcu(precedente, soglie);
    for (size_t k = 0; k < 14; ++k) soglie[k] = static_cast<uint8_t>(0x31 + 5 * k);
    const TabellaSoglie soglieFissate = soglie;
    ASSERT_TRUE(ModBlck::ScriviMappaEcu(fissata, precedente, soglie, soglieLette, 1));
    ASSERT_EQ(soglie, soglieFissate);

    struct Caso {
        const char* nome;
        bool sempre; // every main-map reply lost, or the first one only
    } casi[] = {{"read lost once", false}, {"never readable", true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Memory as at a fresh start, the map page shown.
        ModMain::MappaPagina0 = ModMain::UndoPagina0 = PaginaMappa{};
        ModMain::MatSoglie = ModMain::MappaTaratura = TabellaSoglie{};
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::PaginaCorrente = SCHEDA_MAPPA;
        Piattaforma::Copione::Azzera();
        FrmMatrix& f = *editor_;
        f.CambiaTipoGriglia(SCHEDA_MAPPA);
        f.show();
        if (c.sempre) relay().comandoMuto = CMD_READ_MAP;
        else relay().MutoUnaVolta(CMD_READ_MAP);

        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_TRUE(Messaggi().empty());
        // The page shows no value rather than zeros, at its live point too.
        EXPECT_EQ(f.GrdInj->TextMatrix(5, 6), QStringLiteral("--"));
        f.VisualizzaPuntoMatrice(4, 5);
        EXPECT_EQ(f.TxtMat->Caption(), QStringLiteral("--"));

        // The link timer's idle tick reads the map of the page just opened.
        MDIFrm::Timer1_Timer();
        const std::vector<std::string> rifiuto = {Voce(840)};
        if (c.sempre) {
            EXPECT_EQ(Messaggi(), rifiuto);
            EXPECT_EQ(f.GrdInj->TextMatrix(5, 6), QStringLiteral("--"));
        } else {
            EXPECT_TRUE(Messaggi().empty());
            EXPECT_EQ(f.GrdInj->TextMatrix(5, 6).toInt(), fissata[4][5]);
            f.VisualizzaPuntoMatrice(4, 5);
            EXPECT_EQ(f.TxtMat->Caption().toInt(), fissata[4][5]);
        }

        // "+" on cell (row 4, column 5) of the map.
        Piattaforma::Copione::Azzera();
        SupportoTest::ClicCella(f.GrdInj, 5, 6);
        SupportoTest::Clic(f.CmdUp);
        if (ModMain::RichiestaPendente != 0) MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);

        relay().comandoMuto = -1;
        PaginaMappa ecu{};
        TabellaSoglie tabellaEcu{};
        LeggiEcu(ecu, tabellaEcu);
        PaginaMappa attesa = fissata;
        if (c.sempre) {
            EXPECT_EQ(Messaggi(), rifiuto);
        } else {
            EXPECT_TRUE(Messaggi().empty());
            attesa[4][5] = static_cast<uint8_t>(attesa[4][5] + 1);
        }
        EXPECT_EQ(ecu, attesa);
        EXPECT_EQ(tabellaEcu, soglieFissate);
        fissata = ecu;
    }
}
