// The management page and the injector popup over a serial line, when the
// connect lost the threshold table's read: the page's threshold combos show
// " - - ", no option is pressed and the bank boxes show neither state, instead
// of the zeros memory holds; once the table has been read they show the ECU's.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyleOptionButton>

#include "controls/PulsanteGrafico.h"
#include "core/ModMainCaricatori.h"
#include "engine/FissaggioLinea.h"
#include "engine/MDIFrmLetture.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/FrmInjSetPopUp.h"
#include "settings/FrmSeqInj.h"
#include "support/ClicProva.h"
#include "support/Ripristino.h"

namespace {

class InoltroImpostazioni : public RegistratoreInterfaccia {
public:
    FRM_ZEBGestione* gestione = nullptr;
    FrmInjSetPopUp* iniettori = nullptr;
    void FRM_ZEBGestione_AggiornaSelezioni() override { gestione->AggiornaSelezioni(); }
    void FrmInjSetPopUp_AggiornaSelezioni(bool tutte) override { iniettori->AggiornaSelezioni(tutte); }
};

class SoglieNonLetteSuLinea : public FissaggioLinea {
protected:
    void SetUp() override {
        FissaggioConnessione::SetUp();
        AvviaSuLinea();
        ModMain::CaricaFileImpostazioni(base.File("lng/ConfigScale.ini"), ModMain::RigheConfigScale);
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 1;
        gestione = std::make_unique<FRM_ZEBGestione>();
        gestione->Form_Load();
        iniettori = std::make_unique<FrmInjSetPopUp>();
        iniettori->Form_Load();
        ui.reset(); // one interface registered at a time
        auto inoltro = std::make_unique<InoltroImpostazioni>();
        inoltro->gestione = gestione.get();
        inoltro->iniettori = iniettori.get();
        ui = std::move(inoltro);
    }
    void TearDown() override {
        ui.reset();
        iniettori.reset();
        gestione.reset();
        FissaggioLinea::TearDown();
    }
    // The ECU's threshold table as it is now.
    TabellaSoglie SoglieEcu() {
        PaginaMappa pagina{};
        TabellaSoglie t{};
        EXPECT_EQ(Invia(PIPE_OPEN_PORT, std::string(1, '\0')), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(LetturaEcu([&] { return ModBlck::LeggiMappaEcu(pagina, t); }), ModPipe::EsitoTransazione::Fatta);
        return t;
    }

    std::unique_ptr<FRM_ZEBGestione> gestione;
    std::unique_ptr<FrmInjSetPopUp> iniettori;

private:
    const SupportoTest::Ripristino ripristino_{ModMain::RigheConfigScale, ModMain::MappaTaratura, ModMain::LivelloExp,
                                               ModMain::LivelloSup,       ModMain::LivelloAut,    ModBlck::VettoreRpm,
                                               ModBlck::VettoreTinj,      ModMain::AsseRpmLavoro, ModMain::AsseTinjLavoro};
};

void ClicCasella(QCheckBox* c) {
    QStyleOptionButton o;
    o.initFrom(c);
    const QRect r = c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c);
    QTest::mouseClick(c, Qt::LeftButton, {}, r.center());
}

} // namespace

// A table of the ECU's own, its read swallowed at connect: nothing of it
// shows as a value. It is read back by the map page's opening, or by a bank
// link clicked in the popup (its write reads the table first and asks for the
// change again): then both pages show the ECU's table, and the ECU keeps it.
TEST_F(SoglieNonLetteSuLinea, PagineSenzaValoriFinoAllaLetturaDellaTabella) {
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
    FRM_ZEBGestione& g = *gestione;
    FrmInjSetPopUp& p = *iniettori;
    const struct {
        QComboBox* combo;
        const char* ecu;
    } combo[] = {{g.cmbGiriFineQDL, "4500"}, {g.cmbGiriDaQDL, "3200"},     {g.cmbTempoInjBenQDL, "11.52"},
                 {g.cmbValoreContr, "0.96"}, {g.CmbTempoMortoBenz, "0.768"}, {g.cmbGiriMinimo, "900"},
                 {g.cmbGiriA, "1300"}};
    auto mostra = [&] {
        ModMain::PaginaCorrente = SCHEDA_GESTIONE;
        g.show();
        g.AggiornaSelezioni();
        p.show();
        p.AggiornaSelezioni(true);
    };
    auto senzaValori = [&] {
        for (const auto& c : combo) {
            EXPECT_EQ(c.combo->currentIndex(), -1) << c.ecu;
            EXPECT_EQ(c.combo->placeholderText().toStdString(), " - - ") << c.ecu;
        }
        for (auto* gruppo : {&g.optionHigh, &g.optionLow})
            for (PulsanteGrafico* b : *gruppo) {
                EXPECT_FALSE(b->Value());
                EXPECT_TRUE(b->Caption().isEmpty());
            }
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(p.ChkBank[k]->checkState(), Qt::PartiallyChecked) << k;
    };
    auto valoriEcu = [&] {
        for (const auto& c : combo) {
            EXPECT_EQ(c.combo->currentText().toStdString(), c.ecu);
            EXPECT_TRUE(c.combo->placeholderText().isEmpty()) << c.ecu;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.optionHigh[static_cast<size_t>(i)]->Value(), i == 1) << i;
            EXPECT_EQ(g.optionLow[static_cast<size_t>(i)]->Value(), i == 2) << i;
        }
        EXPECT_EQ(g.optionHigh[1]->Caption().toStdString(), "X");
        const Qt::CheckState banchi[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(p.ChkBank[k]->checkState(), banchi[k]) << k;
    };

    struct Via {
        const char* nome;
        std::vector<std::string> messaggi;
        std::function<void()> leggi;
    } const vie[] = {
        {"the map page's opening", {}, [&] {
             ApriPaginaMappa(SCHEDA_GESTIONE);
             mostra();
         }},
        {"a bank link written after reading the table", {Voce(871)}, [&] {
             ModMain::PaginaCorrente = SCHEDA_INIETTORI;
             ClicCasella(p.ChkBank[1]);
             ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BANK_OPTIONS);
             MDIFrm::Timer1_Timer();
             ASSERT_EQ(ModMain::RichiestaPendente, 0);
             g.AggiornaSelezioni(); // the page switch back to it
         }},
    };
    for (const auto& via : vie) {
        SCOPED_TRACE(via.nome);
        ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_GESTIONE, true));
        ASSERT_GE(TabellaBlocchi[3].Valori.at(1), 4) << "the ECU's cylinders";
        mostra();
        senzaValori();

        via.leggi();
        EXPECT_FALSE(ModMain::NonLette.Soglie);
        valoriEcu();
        EXPECT_EQ(Messaggi(), via.messaggi);
        EXPECT_EQ(SoglieEcu(), SoglieProprie);
    }
}

// The injection-sequence acquisition over the line, its table's read lost at
// connect while the ECU has a low-rpm power option on (byte 15 = 0x1C): the
// first press of the acquire button reads the table and sends nothing, the
// user is asked to press again; the second press refuses, naming the option.
// The ECU never receives the acquisition command.
TEST_F(SoglieNonLetteSuLinea, AcquisizioneSequenzaLeggePrimaLaTabella) {
    TabellaSoglie propria = SoglieProprie;
    propria[15] = 0x1C;
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(propria));
    ASSERT_NO_FATAL_FAILURE(ConnettiSenzaLeggere(SCHEDA_SEQINJ, true));
    ModMain::LivelloSup = ModMain::LivelloAut = 0;
    FrmSeqInj seq;
    seq.Form_Load();
    seq.show();
    // The engine idles on petrol, every injector on.
    TabellaBlocchi[1].Valori.at(37) |= 1;
    TabellaBlocchi[1].Valori.at(32) = 800;
    TabellaBlocchi[2].Valori.at(0) = TabellaBlocchi[2].Valori.at(1) = 0;
    for (size_t i = 0; i < 8; ++i) TabellaBlocchi[3].Valori.at(16 - i) = 1;
    Giornale();

    auto acquisizioni = [this] {
        size_t n = 0;
        for (const auto& p : Giornale()) n += p.codice == PIPE_ECU_FRAME && p.Comando() == CMD_START_ACQUISITION;
        return n;
    };
    SupportoTest::Clic(seq.CmdAcquire);
    for (int k = 0; k < 3 && ModMain::RichiestaPendente != 0; ++k) MDIFrm::Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_FALSE(ModMain::NonLette.Soglie);
    EXPECT_EQ(ModMain::MatSoglie, propria);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(871)});
    EXPECT_EQ(acquisizioni(), 0u);

    Piattaforma::Copione::Azzera();
    SupportoTest::Clic(seq.CmdAcquire);
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    const auto m = Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].rfind(ModMain::TestoVoce(static_cast<int16_t>(FrmSeqInj::SeqOffsetLingua + 13)), 0), 0u) << m[0];
    MDIFrm::Timer1_Timer();
    EXPECT_EQ(acquisizioni(), 0u);
    EXPECT_EQ(SoglieEcu(), propria);
}

// A bank link whose table write fails leaves in memory, and on the popup,
// what the ECU holds: the banks it had when the ECU refused the write, the
// banks it stored when only its answer was lost, none shown while the table
// cannot be read back. Its box names the cause: refused, nothing written;
// not answered, what was read back shown. The next write, the main map's (which carries the
// table when it differs from the one read at connect) and then another bank
// link, sends the ECU's banks with that one change and no other.
TEST_F(SoglieNonLetteSuLinea, BancoNonScrittoNonRestaInMemoria) {
    FrmInjSetPopUp& p = *iniettori;
    const struct Caso {
        const char* nome;
        std::function<void()> guasto, rimedio;
        std::optional<uint8_t> banchiInMemoria; // none: the table shown as unread
        uint8_t banchiEcu;                      // after the failed write
        std::string box;
    } casi[] = {
        {"refused by the ECU", [&] { ecu().RifiutaScritture(0xFB); }, [&] { ecu().RifiutaScritture(0); }, 0x05, 0x05,
         Voce(1066) + " " + Voce(1097)},
        {"answer lost", [&] { relay().MutoUnaVolta(CMD_WRITE_SOGLIE); }, [] {}, 0x07, 0x07,
         Voce(1067) + " " + Voce(1096)},
        {"answer and read-back lost",
         [&] {
             relay().MutoUnaVolta(CMD_WRITE_SOGLIE);
             relay().MutoUnaVolta(CMD_READ_SOGLIE);
         },
         [] {}, std::nullopt, 0x07, Voce(1067) + " " + Voce(1096)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
        ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_INIETTORI));
        ASSERT_FALSE(ModMain::NonLette.Soglie);
        ASSERT_GE(TabellaBlocchi[3].Valori.at(1), 4) << "the ECU's cylinders";
        p.show();
        p.AggiornaSelezioni(true);
        ASSERT_EQ(p.ChkBank[1]->checkState(), Qt::Unchecked);

        c.guasto();
        ClicCasella(p.ChkBank[1]);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BANK_OPTIONS);
        MDIFrm::Timer1_Timer();
        c.rimedio();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{c.box});
        EXPECT_EQ(ModMain::NonLette.Soglie, !c.banchiInMemoria.has_value());
        if (c.banchiInMemoria) {
            EXPECT_EQ(ModMain::MatSoglie[14], *c.banchiInMemoria);
            EXPECT_EQ(p.ChkBank[1]->isChecked(), (*c.banchiInMemoria & 0x02) != 0);
        } else {
            EXPECT_EQ(p.ChkBank[1]->checkState(), Qt::PartiallyChecked);
        }
        EXPECT_EQ(SoglieEcu()[14], c.banchiEcu);

        // The main map written next: the table it carries, if any, is the ECU's.
        // A lost answer asks for a reconnect, which would drop a write posted
        // before it: the link is taken as still in step, as the memory is.
        ModMain::RiconnessioneRichiesta = 0;
        Piattaforma::Copione::Azzera();
        ModMain::RichiediOperazione(REQ_WRITE_MAP0, false);
        MDIFrm::Timer1_Timer();
        ASSERT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(SoglieEcu()[14], c.banchiEcu);

        // Another bank linked: only that change goes to the ECU. A reconnect
        // the steps before may have asked (a reply one of them lost to the
        // machine's load and asked again) would refuse this change as made
        // before it: the link is in step, as the ECU and the boxes above say.
        ModMain::RiconnessioneRichiesta = 0;
        Piattaforma::Copione::Azzera();
        p.AggiornaSelezioni(true);
        ClicCasella(p.ChkBank[3]);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BANK_OPTIONS);
        MDIFrm::Timer1_Timer();
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(SoglieEcu()[14], c.banchiEcu | 0x08);
        EXPECT_EQ(ModMain::MatSoglie[14], SoglieEcu()[14]);
        EXPECT_FALSE(ModMain::NonLette.Soglie);
    }
}

// A reconnect asked before the case's connect (a reply an earlier step lost
// to the machine's load), or by a read of the case's own whose reply the
// line lost and which was made again, is none of the program's course: the
// bank link clicked next is written, not refused as made before a connect.
TEST_F(SoglieNonLetteSuLinea, RiconnessioneDelCasoNonRifiutaLaModifica) {
    FrmInjSetPopUp& p = *iniettori;
    const struct {
        const char* nome;
        std::function<void()> primaDellaConnessione, dopo;
    } vie[] = {
        {"asked before the connect", [] { ModMain::RiconnessioneRichiesta = 1; }, [] {}},
        {"the case's read lost once", [] {},
         [&] {
             relay().MutoUnaVolta(CMD_READ_MAP);
             EXPECT_EQ(SoglieEcu(), SoglieProprie);
         }},
    };
    for (const auto& via : vie) {
        SCOPED_TRACE(via.nome);
        ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieProprie));
        via.primaDellaConnessione();
        ASSERT_NO_FATAL_FAILURE(ConnettiSuPagina(SCHEDA_INIETTORI));
        via.dopo();
        p.show();
        p.AggiornaSelezioni(true);
        ASSERT_EQ(p.ChkBank[1]->checkState(), Qt::Unchecked);
        ClicCasella(p.ChkBank[1]);
        ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BANK_OPTIONS);
        MDIFrm::Timer1_Timer();
        EXPECT_TRUE(Messaggi().empty());
        EXPECT_EQ(SoglieEcu()[14], SoglieProprie[14] | 0x02);
    }
}
