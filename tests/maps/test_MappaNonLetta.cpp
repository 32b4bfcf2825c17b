// A main map, threshold table or breakpoint vectors whose read is lost or
// refused during the connect, over a serial line: the editors show no values
// for them, read them when their page opens, and "+" on a cell changes that
// cell of the ECU's map alone; what stays unreadable is never sent and its
// edit is refused with the message naming it.
#include <memory>

#include <QtWidgets/QPushButton>

#include "engine/FissaggioLinea.h"
#include "maps/FissaggioEditor.h"
#include "maps/FrmChangeAxis.h"

#include "support/ClicProva.h"
#include "support/GrigliaProva.h"
#include "support/TastiProva.h"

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
        ModMapEditor::EseguiEditorAssi = nullptr;
        editor_.reset();
        carburazione_.reset();
        FissaggioLinea::TearDown();
        stato_.reset();
    }

    // The ECU's main map and threshold table, read over the line as they are now.
    void LeggiEcu(PaginaMappa& p, TabellaSoglie& t) {
        ASSERT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaEcu(p, t); }), ModPipe::EsitoTransazione::Fatta);
    }
    // The ECU's breakpoint vectors over the line, as they are now.
    std::pair<ModBlck::VettoreGiri, ModBlck::VettoreTempi> VettoriEcu() {
        std::pair<ModBlck::VettoreGiri, ModBlck::VettoreTempi> v{};
        EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(LetturaEcu([&] { return ModBlck::LeggiScriviVettori(v.first, v.second, 0); }),
                  ModPipe::EsitoTransazione::Fatta);
        return v;
    }
    // A main map and threshold table of the ECU's own, unlike what it starts with.
    void MappaPropria(PaginaMappa& mappa, TabellaSoglie& soglie) {
        for (size_t r = 0; r < RighePaginaMappa; ++r)
            for (size_t c = 0; c < ColonnePaginaMappa; ++c) mappa[r][c] = static_cast<uint8_t>(40 + (7 * r + 3 * c) % 150);
        PaginaMappa precedente{};
        TabellaSoglie lette{};
        LeggiEcu(precedente, soglie);
        for (size_t k = 0; k < 14; ++k) soglie[k] = static_cast<uint8_t>(0x31 + 5 * k);
        const PaginaMappa scritta = mappa;
        const TabellaSoglie scritte = soglie;
        // Made again, it writes the same.
        ASSERT_EQ(LetturaEcu([&] {
                      mappa = scritta;
                      soglie = scritte;
                      return DiPasso(ModBlck::ScriviMappaEcu(mappa, precedente, soglie, lette, 1));
                  }),
                  ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(mappa, scritta);
        ASSERT_EQ(soglie, scritte);
    }
    std::unique_ptr<FrmMatrix> editor_;
    std::unique_ptr<FRM_ZEBCarburazione> carburazione_;
    InterfacciaMappe* interfaccia_ = nullptr;

private:
    std::unique_ptr<StatoMappeSalvato> stato_;
};

} // namespace

TEST_F(MappaNonLettaSuLinea, PiuSuUnaCellaCambiaSoloQuellaCellaDellaCentralina) {
    PaginaMappa fissata{};
    TabellaSoglie soglieFissate{};
    MappaPropria(fissata, soglieFissate);

    struct Caso {
        const char* nome;
        bool sempre; // every main-map reply lost, or the first one only
    } casi[] = {{"read lost once", false}, {"never readable", true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // The map page shown; memory as at a fresh start.
        ModMain::PaginaCorrente = SCHEDA_MAPPA;
        FrmMatrix& f = *editor_;
        f.CambiaTipoGriglia(SCHEDA_MAPPA);
        f.show();
        if (c.sempre) relay().comandoMuto = CMD_READ_MAP;
        ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_MAPPA, NonLetti(true, true), [&] {
            ModMain::MappaPagina0 = ModMain::UndoPagina0 = PaginaMappa{};
            ModMain::MatSoglie = ModMain::MappaTaratura = TabellaSoglie{};
            relay().NessunMutoUnaVolta();
            if (!c.sempre) relay().MutoUnaVolta(CMD_READ_MAP);
        }));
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

// The editors refuse every edit of a map that stays unreadable themselves,
// before any request is posted: the message names the map and memory keeps
// the page. The executor, which would refuse the write as well, never runs.
TEST_F(MappaNonLettaSuLinea, GliEditoriRifiutanoDaSoliLaMappaNonLetta) {
    relay().comandoMuto = CMD_READ_MAP;
    ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_MAPPA, NonLetti(true, true)));
    const PaginaMappa prima = ModMain::MappaPagina0;
    FrmMatrix& f = *editor_;
    FRM_ZEBCarburazione& g = *carburazione_;
    f.CambiaTipoGriglia(SCHEDA_MAPPA);
    g.CambiaTipoGriglia(SCHEDA_CARBURAZIONE);
    f.show();
    g.show();
    Piattaforma::ImpostaAppunti(QStringLiteral("9\t9"));
    struct Caso {
        const char* nome;
        std::function<void()> modifica;
    } casi[] = {
        {"full editor +", [&] { SupportoTest::Clic(f.CmdUp); }},
        {"full editor -", [&] { SupportoTest::Clic(f.CmdDw); }},
        {"full editor Ctrl+V", [&] { SupportoTest::Batti(f.GrdInj, Qt::Key_V, Qt::ControlModifier); }},
        {"coarse view +", [&] { SupportoTest::Clic(g.CmdUp); }},
        {"coarse view -", [&] { SupportoTest::Clic(g.CmdDw); }},
        {"coarse view Ctrl+V", [&] { SupportoTest::Batti(g.GrdSmall, Qt::Key_V, Qt::ControlModifier); }},
    };
    SupportoTest::ClicCella(f.GrdInj, 5, 6);
    SupportoTest::ClicCella(g.GrdSmall, 3, 4);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Piattaforma::Copione::Azzera();
        c.modifica();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(840)});
        EXPECT_EQ(ModMain::MappaPagina0, prima);
        ModMain::RichiestaPendente.Svuota();
    }
}

// The ECU answers the main map but never the threshold table, which the main
// map's write carries: the page shows the ECU's values, and its opening, an
// edit and a posted write are each refused with the table's message; nothing
// is written.
TEST_F(MappaNonLettaSuLinea, TabellaNonLeggibileRifiutataConIlSuoMessaggio) {
    PaginaMappa ecu{}, dopo{};
    TabellaSoglie soglie{}, soglieDopo{};
    MappaPropria(ecu, soglie);
    relay().comandoMuto = CMD_READ_SOGLIE;
    ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_MAPPA, NonLetti(false, true)));
    FrmMatrix& f = *editor_;
    f.CambiaTipoGriglia(SCHEDA_MAPPA);
    f.show();
    EXPECT_EQ(f.GrdInj->TextMatrix(5, 6).toInt(), ecu[4][5]);
    const std::vector<std::string> rifiuto = {Voce(843)};

    // The page's opening tries the table again.
    MDIFrm::Timer1_Timer();
    EXPECT_EQ(Messaggi(), rifiuto);
    Piattaforma::Copione::Azzera();
    SupportoTest::ClicCella(f.GrdInj, 5, 6);
    SupportoTest::Clic(f.CmdUp);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(Messaggi(), rifiuto);
    // A write posted all the same (as a request already waiting would be).
    // The table reads the ECU left unanswered asked for a reconnect, which
    // drops whatever waits from before it: the write is posted on this one.
    ModMain::RiconnessioneRichiesta = 0;
    Piattaforma::Copione::Azzera();
    ModMain::MappaPagina0[4][5] = static_cast<uint8_t>(ecu[4][5] + 1);
    ModMain::RichiediOperazione(REQ_WRITE_MAP0, false);
    MDIFrm::Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(Messaggi(), rifiuto);
    relay().comandoMuto = -1;
    LeggiEcu(dopo, soglieDopo);
    EXPECT_EQ(dopo, ecu);
    EXPECT_EQ(soglieDopo, soglie);
}

// The threshold table not read: its view bits choose nothing, whatever
// memory held before (another ECU's); a map selector opens the full editor.
TEST_F(MappaNonLettaSuLinea, TabellaNonLettaNonSceglieLaVista) {
    ModMain::MatSoglie[15] = 0x0B;
    relay().comandoMuto = CMD_READ_MAP;
    ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_MAPPA, NonLetti(true, true)));
    editor_->CMB_SelPage[0]->setCurrentIndex(1);
    ASSERT_FALSE(interfaccia_->schede.empty());
    EXPECT_EQ(interfaccia_->schede.back(), SCHEDA_MAPPA_1);
}

// The breakpoint vectors refused at connect, at a first connect (memory
// zeros) and at a reconnect (memory holds another ECU's): the axis headings
// show no value, the axis editor does not open and an axis write posted all
// the same is refused, naming the axes; the ECU keeps its vectors. Once
// the ECU answers them, the page's opening reads them: the headings show them
// and OK in the axis editor with nothing typed writes them back unchanged.
TEST_F(MappaNonLettaSuLinea, AssiNonLettiNonMostratiNeScritti) {
    // Vectors of the ECU's own: the rpm breakpoints every 4 steps (256 rpm),
    // the injection-time ones every 7.
    ModBlck::VettoreGiri giri{};
    ModBlck::VettoreTempi tempi{};
    for (size_t i = 0; i < giri.size(); ++i) giri[i] = static_cast<uint8_t>(std::min<size_t>(i / 4, 23));
    for (size_t i = 0; i < tempi.size(); ++i) tempi[i] = static_cast<uint8_t>(std::min<size_t>(i / 7, 22));
    ASSERT_NO_FATAL_FAILURE(ScriviVettoriEcu(giri, tempi));
    const auto propri = std::make_pair(giri, tempi);
    ASSERT_EQ(VettoriEcu(), propri);
    // Another ECU's vectors: breakpoints every 5 and every 6 steps.
    ModBlck::VettoreGiri altri{};
    ModBlck::VettoreTempi altriTempi{};
    for (size_t i = 0; i < altri.size(); ++i) altri[i] = static_cast<uint8_t>(std::min<size_t>(i / 5, 23));
    for (size_t i = 0; i < altriTempi.size(); ++i) altriTempi[i] = static_cast<uint8_t>(std::min<size_t>(i / 6, 22));

    FrmMatrix& f = *editor_;
    FRM_ZEBCarburazione& g = *carburazione_;
    bool aperto = false;
    ModMapEditor::EseguiEditorAssi = [&aperto](FrmChangeAxis& d) {
        aperto = true;
        SupportoTest::Clic(d.CmdOk);
    };
    struct Caso {
        const char* nome;
        bool altraCentralina;
    } casi[] = {{"first connect", false}, {"reconnect after another ECU", true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        relay().comandoRifiutato = CMD_READ_VET_RPM;
        ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_CARBURAZIONE, NonLetti(false, false, true), [&] {
            ModBlck::VettoreRpm = c.altraCentralina ? altri : ModBlck::VettoreGiri{};
            ModBlck::VettoreTinj = c.altraCentralina ? altriTempi : ModBlck::VettoreTempi{};
            ASSERT_TRUE(ModBlck::CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj,
                                                    ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro, true));
        }));
        EXPECT_TRUE(Messaggi().empty());
        f.show();
        g.show();
        for (int k = 1; k <= 12; ++k) {
            EXPECT_EQ(g.GrdSmall->TextMatrix(0, k), QStringLiteral("--")) << k;
            EXPECT_EQ(g.GrdSmall->TextMatrix(k, 0), QStringLiteral("--")) << k;
        }

        // The page's opening tries the vectors again; the ECU still refuses them.
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(g.GrdSmall->TextMatrix(0, 1), QStringLiteral("--"));
        const std::vector<std::string> rifiuto = {Voce(870)};
        aperto = false;
        Piattaforma::Copione::Azzera();
        SupportoTest::Clic(g.CmdChgAxis);
        EXPECT_FALSE(aperto);
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(Messaggi(), rifiuto);
        Piattaforma::Copione::Azzera();
        ModMain::RichiediOperazione(REQ_WRITE_MAP_AXES, false);
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(Messaggi(), rifiuto);
        relay().comandoRifiutato = -1;
        EXPECT_EQ(VettoriEcu(), propri);

        // The ECU answers again: the next opening of a map page reads the vectors.
        ModMain::PaginaCorrente = SCHEDA_MAPPA;
        Piattaforma::Copione::Azzera();
        MDIFrm::Timer1_Timer();
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(g.GrdSmall->TextMatrix(0, 1), QStringLiteral("250"));
        EXPECT_EQ(g.GrdSmall->TextMatrix(0, 12), QStringLiteral("6000"));
        EXPECT_EQ(f.GrdInj->TextMatrix(0, 2), QStringLiteral("26"));
        SupportoTest::Clic(f.CmdChgAxis);
        EXPECT_TRUE(aperto);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP_AXES);
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(VettoriEcu(), propri);
    }
}
