// The OBD correction map window: table texts, bars, per-row values and
// clipboard text as tables, then the window offscreen (cursor, labels, the
// block-14 sends and the file commands with their hold of the request slot).
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <memory>

#include "controls/GrigliaDati.h"
#include "core/ClsLingue.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainConnessione.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "obd/FrmMappetta.h"
#include "obd/ObdMappa.h"
#include "platform/Dialoghi.h"
#include "support/DizionarioProva.h"
#include "support/SupportoTest.h"

namespace OM = ObdMappa;

namespace {

// A CMD_READ_TRISULT reply with the given table bytes.
std::string RispostaTRisult(const std::vector<uint8_t>& tabella) {
    // Six header bytes come before the table, so cell k sits at byte 6 + k. Byte 4 is the status,
    // and zero means accepted.
    std::string r{'\x42', '\x01', '\x7D', '\x20', '\x00', '\x00'};
    // Short tables are padded with zeros to 120 cells, so a test needs to list only the first few.
    for (size_t k = 0; k < 120; ++k) r += static_cast<char>(k < tabella.size() ? tabella[k] : 0);
    // The last byte is the XOR of the 126 before it, which makes the XOR of the whole reply zero.
    uint8_t x = 0;
    for (char c : r) x ^= static_cast<uint8_t>(c);
    r += static_cast<char>(x);
    return r;
}

} // namespace

TEST(ObdMappa, TestiDellaTabella) {
    // Cells are signed bytes: 0x80 is -128, not 128.
    const auto t = OM::TestiTabella(RispostaTRisult({0x00, 0x7F, 0x80, 0xFF, 5}));
    ASSERT_EQ(t.size(), 120u);
    EXPECT_EQ(t[0], "0");
    EXPECT_EQ(t[1], "127");
    EXPECT_EQ(t[2], "-128");
    EXPECT_EQ(t[3], "-1");
    EXPECT_EQ(t[4], "5");
    // An empty reply still yields all 120 texts, each "0", so the grid can be filled before a
    // table has been read.
    EXPECT_EQ(OM::TestiTabella("").at(119), "0");
    // Red is in the low byte of these colour numbers. Both thresholds set give full red, 0xFF;
    // with one of them zero the bars go dark, 0x80.
    EXPECT_EQ(OM::ColoreBarre(3, 2), 0xFF);
    EXPECT_EQ(OM::ColoreBarre(0, 2), 0x80);
}

TEST(ObdMappa, ValoriPerRigaEAppunti) {
    std::vector<std::string> testi(15, "1");
    // Spaces around a number are accepted. A single bad text rejects the whole set, so no partial
    // list can be sent.
    testi[3] = " -20 ";
    const auto v = OM::ValoriJumper(testi);
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)[3], -20);
    // 2147483648 is one above the 32-bit maximum and must be refused rather than wrapped; the
    // minimum, -2147483648, still fits and is accepted further down.
    for (const char* sbagliato : {"1.5", "abc", "", "99999999999", "2147483648", "-"}) {
        testi[3] = sbagliato;
        EXPECT_FALSE(OM::ValoriJumper(testi)) << sbagliato;
    }
    testi[3] = "-2147483648";
    EXPECT_TRUE(OM::ValoriJumper(testi));

    // Cells are given row by row. The first line starts with a tab to leave the corner empty, and
    // the text ends with a tab and no line break after the last row.
    const std::string a = OM::TestoAppunti({"512", "1024"}, {"64", "128"}, {"1", "2", "3", "-4"});
    EXPECT_EQ(a, "\t512\t1024\r\n64\t1\t2\r\n128\t3\t-4\t");
}

TEST(ObdMappa, PassoDiCaricoDelleMappe) {
    // Only bit 0x02 counts: set gives a step of 64, clear gives 128.
    EXPECT_EQ(OM::PassoCarico(0x02), 64);
    EXPECT_EQ(OM::PassoCarico(0x03), 64);
    EXPECT_EQ(OM::PassoCarico(0x01), 128);
    // The block table is global, so it is copied here and put back at the end for the tests that
    // follow.
    const auto tabella = TabellaBlocchi;
    // Four blocks are the fewest that make block 3 exist, the one whose value 49 is read here.
    TabellaBlocchi.assign(4, BloccoParametri{});
    TabellaBlocchi[3].Valori.assign(60, 0);
    TabellaBlocchi[3].Valori[49] = 0x02;
    OM::AggiornaPassoCarico();
    EXPECT_EQ(ModMain::UnitaRpmBlocco3, 64);
    TabellaBlocchi[3].Valori[49] = 0;
    OM::AggiornaPassoCarico();
    EXPECT_EQ(ModMain::UnitaRpmBlocco3, 128);
    TabellaBlocchi = tabella;
}

TEST(ObdMappa, RigaTRisultDelFile) {
    // The 127 bytes become 254 hex digits, so substr(0, 252) below is the line without its check
    // byte.
    const std::string buona = ModGlobFunct::ConvertiTestoInHex(RispostaTRisult({1, 2, 3}));
    EXPECT_TRUE(OM::VerificaFileMappa({"[TBenz]", "00", "[TRisult]", buona, "[TIsto]"}).Valida);
    std::string minuscola = buona;
    for (char& c : minuscola) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(OM::VerificaFileMappa({"[TRisult]", minuscola}).Valida); // lower-case digits are hex too
    EXPECT_FALSE(OM::VerificaFileMappa({"[TBenz]", "00"}).Trovata);
    // A refused reply (status 01) whose XOR holds is no result table either.
    std::string rifiutata = RispostaTRisult({1, 2, 3});
    // The status byte and the check byte are changed by the same bit, so the XOR still holds and
    // only the status test can refuse this line.
    rifiutata[4] = '\x01';
    rifiutata.back() = static_cast<char>(rifiutata.back() ^ 0x01);
    // Each line is present but unusable, so Trovata must stay true while Valida is false. The
    // wrong check picks a value different from the real one, whatever that happens to be.
    struct Caso {
        const char* nome;
        std::string riga;
    } casi[] = {
        {"short", buona.substr(0, 200)},
        {"not hex", buona.substr(0, 252) + "ZZ"},
        {"wrong check", buona.substr(0, 252) + (buona.substr(252) == "00" ? "01" : "00")},
        {"other command", "42017D21" + buona.substr(8)},
        {"refused reply", ModGlobFunct::ConvertiTestoInHex(rifiutata)},
    };
    for (const auto& c : casi) {
        const auto r = OM::VerificaFileMappa({"[TRisult]", c.riga});
        EXPECT_TRUE(r.Trovata) << c.nome;
        EXPECT_FALSE(r.Valida) << c.nome;
    }
    // An empty line or none after the section: nothing to send, as without the section.
    EXPECT_FALSE(OM::VerificaFileMappa({"[TRisult]", "", "[TIsto]"}).Trovata);
    EXPECT_FALSE(OM::VerificaFileMappa({"[TRisult]"}).Trovata);
}

namespace {

// Runs the real window on global state: block table, dictionary, request slot and file paths.
// SetUp gives it known values and TearDown puts them back or clears them, so the order of the
// tests does not matter. The file dialogs and messages are scripted, so nothing waits for a user.
class FinestraMappetta : public ::testing::Test {
protected:
    void SetUp() override {
        tabella_ = TabellaBlocchi;
        // 22 blocks of 100 zeros cover each index the tests set through V, and leave the options
        // off until a test turns them on.
        TabellaBlocchi.assign(22, BloccoParametri{});
        for (auto& b : TabellaBlocchi) b.Valori.assign(100, 0);
        dizionario_ = ModMain::Dizionario;
        SupportoTest::CaricaDizionario(lingue_, base_.File("lng/diz.diz"), base_.File("lng/diz.con"));
        ModMain::RichiestaPendente.Svuota();
        ModMain::MatSoglieModificata = {};
        ModMain::AsseRpmLavoro = {};
        ModBlck::DatiGrezzi20.clear();
        ModBlck::ModificheBlocco14 = ModBlck::ListaVuota();
        ModMain::PercorsoCaricamento.clear();
        ModMain::PercorsoSalvataggio.clear();
        ModMain::CartellaArchivio = base_.File("Data");
        Piattaforma::Copione::Attiva(true);
        // Built last, so that the window starts from the globals prepared above.
        f = std::make_unique<FrmMappetta>();
        f->show();
        f->Timer1->stop(); // the tests tick by hand
    }
    void TearDown() override {
        // The hook is static and can hold a reference to a test's local variable. It is cleared
        // here too, in case a failed ASSERT left the test early.
        FrmMappetta::DopoDialogo = nullptr;
        // The window goes first, while the tables and the dictionary it was built on are still in
        // place. Left to the members' own destruction, it would outlive lingue_, which is declared
        // after it.
        f.reset();
        TabellaBlocchi = tabella_;
        ModMain::Dizionario = dizionario_;
        ModMain::RichiestaPendente.Svuota();
        ModMain::MappettaAperta = 0;
        ModMain::UnitaRpm = 0;
        ModMain::MatSoglieModificata = {};
        ModBlck::DatiGrezzi20.clear();
        ModMain::PercorsoCaricamento.clear();
        ModMain::PercorsoSalvataggio.clear();
        Piattaforma::Copione::Attiva(true); // scripted, as every test starts
    }
    // Value k of block b, by reference, so the tests can write it. There is no range check: stay
    // within 22 blocks and 100 values.
    static int32_t& V(size_t b, size_t k) { return TabellaBlocchi[b].Valori[k]; }
    // Row 0 and column 0 are the headings, so the table's first cell is at 1, 1.
    std::string Cella(int r, int c) const { return f->GrdMappetta->TextMatrix(r, c).toStdString(); }

    std::unique_ptr<FrmMappetta> f;
    SupportoTest::CartellaBase base_;

private:
    std::vector<BloccoParametri> tabella_;
    ClsLingue lingue_;
    ClsLingue* dizionario_ = nullptr;
};

TEST_F(FinestraMappetta, TabellaCursoreEBarre) {
    EXPECT_EQ(ModMain::MappettaAperta, 1);
    // The headings are multiples of the steps: 8 * 512 = 4096 for the last column and 15 * 64 =
    // 960 for the last row.
    EXPECT_EQ(Cella(0, 8), "4096");
    EXPECT_EQ(Cella(15, 0), "960");
    EXPECT_EQ(f->LAB_Jumper[14]->text().toStdString(), "960");

    ModBlck::DatiGrezzi20 = RispostaTRisult({0x00, 0x7F, 0x80, 0xFF});
    V(1, 48) = 64 * 5;  // row 4
    V(1, 32) = 2048;    // column 3
    // Another request already has the slot. The update must still refresh the cells and the
    // cursor, but may not replace that request with its own table read.
    ModMain::ImpostaRichiesta(REQ_WRITE_BLK3); // the table read waits
    f->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    // The third byte, 0x80, lands in row 1, column 3: the table is filled row by row, eight cells
    // each.
    EXPECT_EQ(Cella(1, 3), "-128");
    EXPECT_EQ(Cella(1, 4), "-1");
    // 320 / 64 = 5 is the fifth load row, at index 4 in the table and 5 in the grid once the
    // heading row is counted. In the same way table column 3 is grid column 4.
    EXPECT_EQ(f->GrdMappetta->Row(), 5);
    EXPECT_EQ(f->GrdMappetta->Col(), 4);
    EXPECT_EQ(f->GrdMappetta->CellBackColor(5, 4), 0x00FFFF);
    ModMain::RichiestaPendente.Svuota();
    // The read that had to wait goes out at once: an attempt blocked by a busy slot does not start
    // the 2 s interval.
    f->AggiornaVariabiliMappettaSatellite();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    ModMain::RichiestaPendente.Svuota();
    f->AggiornaVariabiliMappettaSatellite(); // not again within 2 s
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // The live cell moves: the old one gets the grid's own colour back.
    V(1, 48) = 64 * 20;
    f->AggiornaVariabiliMappettaSatellite();
    // 20 steps of load go past the table, so the cursor stops at the last row, 15.
    EXPECT_EQ(f->GrdMappetta->Row(), 15);
    EXPECT_EQ(f->GrdMappetta->CellBackColor(5, 4), 0);

    // Bars: red with both thresholds, closing rows 1-2 and columns 1-3.
    ModMain::MatSoglieModificata[11] = 2;
    ModMain::MatSoglieModificata[5] = 3;
    f->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(f->PIC_BarraOriz->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The bars are placed from the inside of the grid's frame, so both its position and its frame
    // width count.
    const int alto = f->GrdMappetta->y() + f->GrdMappetta->frameWidth();
    // Three row heights are the heading plus the two closed rows; the bar starts one pixel higher.
    EXPECT_EQ(f->PIC_BarraOriz->y(), alto + 3 * f->GrdMappetta->rowHeight(0) - 1);
    // The vertical bar runs from the top of the grid down to the horizontal one, so the two meet
    // in a corner.
    EXPECT_EQ(f->PIC_BarraVert->height(), f->PIC_BarraOriz->y() - alto);
    // With one threshold at zero the bars turn dark red, the 0x80 of ColoreBarre.
    ModMain::MatSoglieModificata[5] = 0;
    f->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(f->PIC_BarraVert->palette().color(QPalette::Window), QColor(128, 0, 0));
}

// The fonts step with the window width (twips): 8, then 10 above 15765, 11
// above 17625, 12 above 19000.
TEST_F(FinestraMappetta, CaratteriAGradiniPerLarghezza) {
    // At 15 twips per pixel, 1060 is 15900, 1180 is 17700 and 1280 is 19200, each just above its
    // step, while 600 is only 9000.
    for (const auto& [larghezza, punti] : {std::pair{600, 8}, {1060, 10}, {1180, 11}, {1280, 12}}) {
        f->resize(larghezza, 600);
        // Called directly, so the check does not depend on when the resize event is delivered.
        f->Form_Resize();
        EXPECT_EQ(f->LblShortTerm->font().pointSizeF(), punti) << larghezza;
        EXPECT_EQ(f->CmdMappaOpen->font().pointSizeF(), punti) << larghezza;
    }
}

TEST_F(FinestraMappetta, EtichetteObd) {
    // All the blocks are still zero here, so the labels can only show their dashes.
    f->AggiornaParametriObdMappettaSatellite();
    EXPECT_EQ(f->LblPidVal06->text().toStdString(), " - - ");
    V(12, 0) = 1;
    V(12, 18) = 3;
    V(12, 19) = 6;
    V(12, 26) = 0x03;
    V(12, 30) = 136;
    // A tooltip is planted so that its removal can be seen; an already empty one would prove
    // nothing.
    f->LblPidVal06->setToolTip(QStringLiteral("x"));
    f->AggiornaParametriObdMappettaSatellite(); // OBD off: tooltips emptied
    EXPECT_EQ(f->LblPidVal06->text().toStdString(), " - - ");
    EXPECT_TRUE(f->LblPidVal06->toolTip().isEmpty());
    // Bit 0x04 of block 2 value 2 is the last condition: the block 12 values were there before,
    // but stayed hidden until now.
    V(2, 2) = 0x04;
    f->AggiornaParametriObdMappettaSatellite();
    // 136 is 8 above the centre of 128: 8 * 100 / 128 = 6.25, shown with one decimal.
    EXPECT_EQ(f->LblPidVal06->text().toStdString(), "6.2");
    // Status 0x03 has two bits set, and the lower one decides the text.
    EXPECT_EQ(f->LblPidVal03_B1->text().toStdString(), "Open loop - not ready");
    // The dashes here show that the labels are filled one by one, not all together once OBD is on.
    EXPECT_EQ(f->LblPidVal07->text().toStdString(), " - - ");
}

TEST_F(FinestraMappetta, InviiDelBlocco14) {
    // Box i shows block 14 value 30 + i, and the combo shows value 1. The first update loads both
    // from the block.
    V(14, 30) = 7;
    V(14, 1) = 4;
    f->AggiornamentoMappetta();
    EXPECT_EQ(f->TXT_Jumper[0]->text().toStdString(), "7");
    EXPECT_EQ(f->CMB_AgenteCorrExp->currentText().toStdString(), "4");

    f->TXT_Jumper[2]->setText(QStringLiteral("12"));
    f->CHK_Jumper->setChecked(true);
    // The click only marks the send as pending and disables the box. The next update posts the
    // request and enables it again, which keeps a second click out in between.
    f->CHK_Jumper_Click();
    EXPECT_FALSE(f->CHK_Jumper->isEnabled());
    f->AggiornamentoMappetta();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK14);
    // All fifteen boxes are sent although only one was changed. Box 2 goes to index 30 + 2 = 32.
    ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 15u);
    EXPECT_EQ(ModBlck::ModificheBlocco14[2].Valore, 12);
    EXPECT_EQ(ModBlck::ModificheBlocco14[2].IndiceValore, 32);
    EXPECT_TRUE(f->CHK_Jumper->isEnabled());
    EXPECT_FALSE(f->CHK_Jumper->isChecked());
    // Asks for the slow parameters to be loaded again, so the next update rewrites the boxes from
    // the block. Text typed before that reload would be lost, which is why the bad value below
    // comes after it.
    EXPECT_TRUE(f->AggiornoParametriLenti);

    // A box that is not a whole number: refused with a message, nothing sent.
    ModMain::RichiestaPendente.Svuota();
    f->AggiornamentoMappetta(); // the reload after the write
    f->TXT_Jumper[5]->setText(QStringLiteral("1e9x"));
    // The handler alone starts the send; the state of the tick is not needed for it.
    f->CHK_Jumper_Click();
    f->AggiornamentoMappetta();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);

    f->CMB_AgenteCorrExp->setCurrentIndex(9);
    f->CMB_AgenteCorrExp_Click();
    // The combo posts its own write with a single entry. The list is built anew, so nothing of the
    // fifteen earlier entries is left in it.
    f->AggiornamentoMappetta();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK14);
    ASSERT_EQ(ModBlck::ModificheBlocco14.size(), 1u);
    EXPECT_EQ(ModBlck::ModificheBlocco14[0].Valore, 9);
    EXPECT_EQ(ModBlck::ModificheBlocco14[0].IndiceValore, 1);
}

TEST_F(FinestraMappetta, Appunti) {
    // Nine values, so that the ninth falls in the second row and the first copied row must stop at
    // 8.
    ModBlck::DatiGrezzi20 = RispostaTRisult({1, 2, 3, 4, 5, 6, 7, 8, 9});
    f->AggiornaVariabiliMappettaSatellite();
    f->CmdClipMatrix_Click();
    const QString t = Piattaforma::LeggiAppunti();
    const auto righe = t.split(QStringLiteral("\r\n"));
    // One heading line and fifteen rows. A line break after the last row would make a seventeenth,
    // empty piece.
    ASSERT_EQ(righe.size(), 16);
    EXPECT_EQ(righe[0].toStdString(), "\t512\t1024\t1536\t2048\t2560\t3072\t3584\t4096");
    EXPECT_EQ(righe[1].toStdString(), "64\t1\t2\t3\t4\t5\t6\t7\t8");
    EXPECT_TRUE(t.endsWith(QStringLiteral("\t")));
}

// The window's timer runs while its own file dialog stands (the dialog's
// loop runs timers): its ticks open no second dialog for the same press.
TEST_F(FinestraMappetta, IlTimerDuranteIlDialogoNonNeApreUnAltro) {
    // The file must be valid, or the open would end in a message and post no request.
    const std::string buona = base_.File("Data/buona.tun");
    SupportoTest::ScriviFile(buona, "[TBenz]\r\n00\r\n[TRisult]\r\n" +
                                        ModGlobFunct::ConvertiTestoInHex(RispostaTRisult({1, 2})) + "\r\n");
    for (const bool salva : {false, true}) {
        // Clears the recorded events, so that each pass counts only its own dialog.
        Piattaforma::Copione::Azzera();
        ModMain::RichiestaPendente.Svuota();
        // Only the first dialog runs the nested ticks. Without the counter, a second dialog opened
        // by mistake would start them again, one inside the other.
        int aperte = 0;
        // This runs while the scripted dialog counts as open, as the real timer would. Four ticks
        // give a pending press several chances to be taken twice.
        Piattaforma::Copione::ImpostaFinestraAperta([this, &aperte] {
            if (aperte++ == 0)
                for (int i = 0; i < 4; ++i) f->Timer1_Timer();
        });
        // Two answers are queued for one expected dialog, so a wrong second one would find an
        // answer and show up in the event count.
        Piattaforma::Copione::AccodaFile(QString::fromStdString(buona));
        Piattaforma::Copione::AccodaFile(QString::fromStdString(buona));
        if (salva) f->CmdMappaSave_Click();
        else f->CmdMappaOpen_Click();
        f->Timer1_Timer();
        // The hook refers to the local counter, so it must not stay behind after this pass.
        Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
        EXPECT_EQ(Piattaforma::Copione::Eventi().size(), 1u) << (salva ? "save" : "open");
        // The ticks inside the dialog must not use up the press either: once the dialog closes,
        // its request is still posted.
        EXPECT_EQ(ModMain::RichiestaPendente, salva ? REQ_SAVE_CONFIG_FILE : REQ_LOAD_RESULT_TABLE);
    }
}

TEST_F(FinestraMappetta, ComandiFile) {
    const std::string buona = base_.File("Data/buona.tun");
    const std::string cattiva = base_.File("Data/cattiva.tun");
    SupportoTest::ScriviFile(buona, "[TBenz]\r\n00\r\n[TRisult]\r\n" +
                                        ModGlobFunct::ConvertiTestoInHex(RispostaTRisult({1, 2})) + "\r\n");
    // This line has the right start but is far too short for a table, so the section is found and
    // then refused.
    SupportoTest::ScriviFile(cattiva, "[TRisult]\r\n42017D2000\r\n");

    // Open, reset and save clicked together: one per tick, the open first.
    f->CmdMappaOpen_Click();
    // A click only leaves a mark. The dialogs and the requests belong to Timer1_Timer, which
    // serves one mark per tick.
    f->CmdMappaReset_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(buona));
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_RESULT_TABLE);
    EXPECT_EQ(ModMain::PercorsoCaricamento, buona);
    f->Timer1_Timer(); // the slot is taken: nothing
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_RESULT_TABLE);
    // Emptying the slot stands for the request having been served; only then may the next command
    // go out.
    ModMain::RichiestaPendente.Svuota();
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_RESET_GAS_ACQ);
    ModMain::RichiestaPendente.Svuota();
    f->Timer1_Timer(); // nothing pending: the hold is given back
    EXPECT_EQ(ModMain::RichiestaPendente, 0);

    // A malformed "[TRisult]" line: refused, nothing posted.
    f->CmdMappaOpen_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(cattiva));
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    // The reset before this showed no message, so the refusal is the only one recorded.
    ASSERT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    EXPECT_EQ(Piattaforma::Copione::Messaggi()[0].testo.toStdString(),
              "The file holds no valid OBD map: nothing was sent.");

    // A request posted while the dialog was open is not overwritten: the open waits.
    f->CmdMappaOpen_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(buona));
    // The hook runs after the dialog has closed and before the window posts, which is just when
    // another request could take the slot.
    FrmMappetta::DopoDialogo = [] { ModMain::ImpostaRichiesta(REQ_WRITE_BLK3); };
    f->Timer1_Timer();
    FrmMappetta::DopoDialogo = nullptr;
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
    ModMain::RichiestaPendente.Svuota();
    // No answer is queued for this tick: the path chosen before must have been kept along with the
    // waiting open.
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_LOAD_RESULT_TABLE);
    // Four events in all: the good file's dialog, the bad file's dialog and its message, and this
    // last dialog. The reset and the deferred tick added none.
    EXPECT_EQ(Piattaforma::Copione::Eventi().size(), 4u); // no second dialog

    // The same for a save: deferred, not dropped, and a save that took the
    // slot meanwhile (a trace's) keeps its own file.
    ModMain::RichiestaPendente.Svuota();
    f->CmdMappaSave_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(base_.File("Data/nuova.tun")));
    const std::string traccia = base_.File("Data/run1.vfl.qdl");
    // The slot is emptied first so that the trace's save can take it. Both saves use the same
    // request and the same global path, so the window must not write its own path over the
    // trace's.
    FrmMappetta::DopoDialogo = [&traccia] {
        ModMain::RichiestaPendente.Svuota();
        ModMain::RichiediSalvataggio(traccia, false);
    };
    f->Timer1_Timer();
    FrmMappetta::DopoDialogo = nullptr;
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_EQ(ModMain::PercorsoSalvataggio, traccia);
    ModMain::ConcludiSalvataggio(); // that save ended
    ModMain::RichiestaPendente.Svuota();
    // With the trace's save concluded and the slot free, the deferred save goes out with the path
    // chosen earlier and without asking again.
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_EQ(ModMain::PercorsoSalvataggio, base_.File("Data/nuova.tun"));

    // Offline the window saves the configuration in memory itself.
    ModMain::RichiestaPendente.Svuota();
    const int32_t stato = ModMain::StatoConnessione;
    ModMain::StatoConnessione = STATO_OFFLINE;
    f->CmdMappaSave_Click();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(base_.File("Data/fuori.tun")));
    f->Timer1_Timer();
    // The connection state is put back before the check, so that a failure cannot leave the later
    // tests offline.
    ModMain::StatoConnessione = stato;
    // The file is already there when the tick returns: offline the save is done on the spot, not
    // left to a request.
    EXPECT_TRUE(std::filesystem::exists(base_.File("Data/fuori.tun")));

    // A cancelled dialog posts nothing.
    ModMain::RichiestaPendente.Svuota();
    f->CmdMappaSave_Click();
    // An empty answer is how the script cancels a dialog.
    Piattaforma::Copione::AccodaFile(std::nullopt);
    f->Timer1_Timer();
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

TEST_F(FinestraMappetta, ChiusuraEUnitaDiCarico) {
    f->close();
    EXPECT_EQ(ModMain::MappettaAperta, 0);
    // This bit doubles the load step, and the window takes it up when shown again: 15 * 128 = 1920
    // in the last row, where SetUp's zeros gave 960.
    V(3, 33) = 0x40;
    f->show();
    EXPECT_EQ(ModMain::MappettaAperta, 1);
    EXPECT_EQ(ModMain::UnitaRpm, 128);
    EXPECT_EQ(Cella(15, 0), "1920");
}

} // namespace

namespace {

// With MONDARO_SCREENSHOT_DIR set: the window at its design size and larger, in English and Italian.
TEST_F(FinestraMappetta, Fotografie) {
    const QByteArray cartella = qgetenv("MONDARO_SCREENSHOT_DIR");
    if (cartella.isEmpty()) GTEST_SKIP() << "MONDARO_SCREENSHOT_DIR not set";
    std::vector<uint8_t> t;
    // The formula only gives -10, -3 and 4 in turn. With eight columns the pattern shifts from row
    // to row, so the picture shows both signs everywhere.
    for (int k = 0; k < 120; ++k) t.push_back(static_cast<uint8_t>((k * 7) % 21 - 10));
    ModBlck::DatiGrezzi20 = RispostaTRisult(t);
    ModMain::MatSoglieModificata[11] = 4;
    ModMain::MatSoglieModificata[5] = 2;
    V(1, 48) = 64 * 7;
    V(1, 32) = 2600;
    V(2, 2) = 0x04;
    V(12, 0) = 1;
    V(12, 18) = 3;
    V(12, 19) = 6;
    V(12, 20) = 7;
    V(12, 26) = 2;
    V(12, 30) = 131;
    V(12, 34) = 126;
    ModMain::LivelloSup = -1;
    ModMain::LivelloAut = -1;
    for (int lingua : {0, 1}) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(lingua));
        // The captions and the visible controls are set again after the change of language, before
        // the window is photographed.
        f->CaricaLingua();
        f->AggiornaLivelliVisualizzazione();
        for (const QSize s : {QSize(520, 476), QSize(760, 700)}) {
            f->resize(s);
            f->AggiornamentoMappetta();
            f->AggiornaVariabiliMappettaSatellite();
            // Pending resize and paint work is handled first, so the picture shows the new size.
            QCoreApplication::processEvents();
            // The name holds the language number and the width, so the four pictures do not
            // overwrite one another.
            f->grab().save(QString::fromUtf8(cartella) + QStringLiteral("/mappa_%1_%2.png").arg(lingua).arg(s.width()));
        }
    }
    // TearDown does not touch the levels, so they are put back here. The skip above returns before
    // they are changed.
    ModMain::LivelloSup = ModMain::LivelloAut = 0;
    ModMain::Dizionario->IdLingua(0);
}

} // namespace
