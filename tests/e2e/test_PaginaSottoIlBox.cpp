// The page under a box that says what the page shows. The box that says the
// ECU took a change but keeps other values than were asked (1095) says the
// page shows what the ECU holds, so while it stands the page's grid shows
// what the ECU holds, not what was sent: the real program over the serial
// line to the standalone simulated ECU, which keeps a bound of its own on one
// value; a "-" on that value's cell as the technician presses it: the
// temperature sensor's table of the switchover page (block 6) and the
// gas-pressure compensation table (block 9). The box of a change cut part way
// and put back (1048, 1050, 1052), live or at the next connect, says the page
// shows what the ECU held before: while it stands the page shows that (the
// maps' headers the axes read back), not the change. The OBD page's block-19
// options (rows 65 and 67) under 1095: the option the ECU keeps shows what it
// holds. The acquisition wizard's steps under 1095 (rows 69, 70, 73, 76): the
// step shows the progress word and the curve's centre as the ECU holds them.
#include <QtGui/QColor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "compensation/CompensaModello.h"
#include "compensation/FrmCompensa.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/Conversioni.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "injdir/FrmInjDirAcq1.h"
#include "injdir/FrmInjDirAcq2.h"
#include "injdir/FrmInjDirAcq4.h"
#include "injdir/InjDirAcqRegole.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "obd/FrmObd.h"
#include "shell/CasaControlli.h"
#include "shell/CasaConversioni.h"
#include "shell/FRM_ZEBMenuTop3.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/CommutazioneRegole.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/FotoDelBox.h"
#include "e2e/ScritturaTagliata.h"
#include "e2e/UccisioneSimulata.h"

namespace PaginaSottoIlBoxProva {

using ImmagineCentralina::Immagine;

// A cell of a grid held with "-" for one step as the technician holds the
// key: released once the cell has moved (the page steps it until then).
void UnPassoGiu(GrigliaDati* g, int riga, int colonna) {
    g->Row(riga);
    g->Col(colonna);
    const QString prima = g->TextMatrix(riga, colonna);
    bool lasciato = false;
    auto c = QObject::connect(g->model(), &QAbstractItemModel::dataChanged, g, [=, &lasciato] {
        if (lasciato || g->TextMatrix(riga, colonna) == prima) return;
        lasciato = true;
        QCoreApplication::postEvent(g, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier));
    });
    QKeyEvent premi(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier);
    QApplication::sendEvent(g, &premi);
    EXPECT_TRUE(AvvioE2e::AttendiFinche([&] { return lasciato; }, Lentezza::LimiteMs())) << "the cell never moved";
    QObject::disconnect(c);
}

// Every data cell of a grid as shown, one a line.
std::string Celle(const GrigliaDati* g, int colonne) {
    std::string s;
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < colonne; ++c) s += g->TextMatrix(r, c).toStdString() + (c + 1 < colonne ? " " : "\n");
    return s;
}

struct Pagina {
    const char* nome;
    int32_t scheda;
    // The block the page's table is, and the value the ECU keeps at its bound.
    size_t blocco, valore;
    int32_t limite;
    // The table's grid shown (opened as the technician opens it).
    std::function<GrigliaDati*()> apri;
    // The cell of that value, stepped down below the bound.
    int riga, colonna;
    // The data cells the grid would show of a block as the ECU holds it.
    std::function<std::string(const std::vector<int32_t>&)> attese;
    int colonne;
};
void PrintTo(const Pagina& p, std::ostream* os) { *os << p.nome; }

std::vector<Pagina> Pagine() {
    return {
        {"TabellaTemperatura", SCHEDA_COMMUTAZIONE, 6, 0, 0,
         [] {
             FRM_ZEBCommutazione* p = MDIFrm::IstanzaFRM_ZEBCommutazione;
             const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
             SupportoTest::Clic(p->CmdSwtchRitardo);
             return p->GrdTemp;
         },
         0, 1,
         [](const std::vector<int32_t>& v) {
             std::string s;
             for (int r = 0; r < 2; ++r)
                 for (int c = 1; c < 9; ++c)
                     s += std::to_string(CommutazioneRegole::NumeroCella(
                              r, v.at(static_cast<size_t>(CommutazioneRegole::IndiceCella(r, c))))) +
                          (c + 1 < 9 ? " " : "\n");
             return s;
         },
         9},
        {"TabellaCompensazioneGas", SCHEDA_COMPENSAZIONI, 9, 0, 500,
         [] { return MDIFrm::IstanzaFrmCompensa->Grd[2]; }, 0, 1,
         [](const std::vector<int32_t>& v) {
             Compensa::Griglia g = MDIFrm::IstanzaFrmCompensa->TestiGriglia(2);
             Compensa::TestiDaValori(2, v, g);
             std::string s;
             for (int r = 0; r < 2; ++r)
                 for (int c = 1; c < Compensa::Colonne; ++c)
                     s += g[static_cast<size_t>(r)][static_cast<size_t>(c)] + (c + 1 < Compensa::Colonne ? " " : "\n");
             return s;
         },
         Compensa::Colonne},
    };
}

class PaginaSottoIlBox : public ::testing::TestWithParam<Pagina>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        const Pagina& p = GetParam();
        ASSERT_NO_FATAL_FAILURE(Avvia({"Minimo=" + std::to_string(p.blocco) + "," + std::to_string(p.valore) + "," +
                                       std::to_string(p.limite)}));
    }
    void TearDown() override { Ferma(); }
};

// The value at its bound stepped down: every part of the change taken, the
// check read finds the bound kept, one box names the block. While it stands
// the grid shows what the ECU holds (the bound, and what it took elsewhere);
// afterwards too.
TEST_P(PaginaSottoIlBox, LaGrigliaMostraLaCentralinaMentreIlBoxSta) {
    const Pagina& p = GetParam();
    ASSERT_EQ(Ecu().blocchi.at(p.blocco).at(p.valore), p.limite) << "the ECU starts at its bound";
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    ASSERT_NO_FATAL_FAILURE(Mostra(p.scheda));
    GrigliaDati* g = p.apri();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->isVisible());
    const std::string primaDelPasso = Celle(g, p.colonne);
    // What the grid shows while each box stands.
    std::vector<std::string> sottoIlBox;
    Piattaforma::Copione::Azzera();
    FotoDelBox::Fotografa(f, std::string("griglia_") + p.nome, [&] { sottoIlBox.push_back(Celle(g, p.colonne)); });
    const int32_t scritture = relay->Passate(p.blocco == 6 ? CMD_WRITE_BLK6 : CMD_WRITE_BLK9);
    ASSERT_NO_FATAL_FAILURE(UnPassoGiu(g, p.riga, p.colonna));
    ASSERT_NE(Celle(g, p.colonne), primaDelPasso) << "the key stepped no cell";
    // The write made, its box shown and answered, the link idle again.
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return !Piattaforma::Copione::Messaggi().empty(); }, Lentezza::LimiteMs()))
        << "no box";
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_EQ(relay->Passate(p.blocco == 6 ? CMD_WRITE_BLK6 : CMD_WRITE_BLK9), scritture + 1);
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    EXPECT_EQ(Box(), std::vector<std::string>{Testo(1095) + "\r\n" + Testo(1010) + " " + std::to_string(p.blocco)});

    const Immagine ecu = Ecu();
    const std::vector<int32_t>& blocco = ecu.blocchi.at(p.blocco);
    EXPECT_EQ(blocco.at(p.valore), p.limite) << "the ECU kept its bound";
    const std::string attese = p.attese(blocco);
    ASSERT_EQ(sottoIlBox.size(), 1u);
    EXPECT_EQ(sottoIlBox[0], attese) << "the grid under the box, not what the ECU holds";
    EXPECT_EQ(Celle(g, p.colonne), attese);
}

INSTANTIATE_TEST_SUITE_P(DueRighe, PaginaSottoIlBox, ::testing::ValuesIn(Pagine()),
                         [](const ::testing::TestParamInfo<Pagina>& i) { return std::string(i.param.nome); });

// An option of the OBD page's block 19 unticked while the ECU keeps it (its
// byte bounded from below): the key-on switch-off alone (row 65), and the
// permanent switch-off, which also writes block 12 (row 67). The row the
// click makes, the option.
struct OpzioneObd {
    const char* nome;
    int32_t riga;
    QCheckBox* FrmObd::*casella;
};
void PrintTo(const OpzioneObd& o, std::ostream* os) { *os << o.nome; }

class PaginaObdSottoIlBox : public ::testing::TestWithParam<OpzioneObd>, public UccisioneSimulata::Banco {
protected:
    // Block 19's options: the selective erase, the permanent and the key-on
    // switch-off; the ECU keeps at least them.
    static constexpr int32_t Opzioni = 0x01 | 0x08 | 0x10;
    void SetUp() override {
        // The program's clock as fast as the wall's: the page reads its
        // tables every 3 s of it, before it turns a click into a write.
        ASSERT_NO_FATAL_FAILURE(Prepara(1.0));
        FotoDelBox::Lingua(base);
        ecuB = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                 std::vector<std::string>{"Minimo=19,0," + std::to_string(Opzioni)},
                                                 AttesaEventi::Dove{});
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo()));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
        // The options set by other means, and block 12 asking for its
        // permanent switch-off to be set with them (value 84's top bit, 25 not 1).
        const Immagine ecu = Ecu();
        std::vector<int32_t> b19 = ecu.blocchi.at(19), b12 = ecu.blocchi.at(12);
        b19.at(0) = Opzioni;
        b12.at(84) |= 0x80;
        b12.at(25) = 0;
        ASSERT_NO_FATAL_FAILURE(ScriviBlocco(19, b19));
        ASSERT_NO_FATAL_FAILURE(ScriviBlocco(12, b12));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
    }
    void TearDown() override { Ferma(); }
};

// The option unticked: the row's writes taken, the check read finds block
// 19's byte kept, one box names the block. While it stands the option shows
// ticked, as the ECU holds it; afterwards too.
TEST_P(PaginaObdSottoIlBox, LOpzioneMostraLaCentralinaMentreIlBoxSta) {
    const OpzioneObd& o = GetParam();
    ASSERT_TRUE(ModMain::AbilitaNuovaObd.Confermata()) << "the ECU holds no block 19";
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_OBD));
    QCheckBox* c = MDIFrm::IstanzaFrmObd->*o.casella;
    ASSERT_TRUE(AvvioE2e::AttendiFinche([c] { return c->isChecked(); }, Lentezza::LimiteMs())) << "the option not shown";
    ASSERT_TRUE(c->isVisible() && c->isEnabled());
    std::vector<bool> sottoIlBox;
    Piattaforma::Copione::Azzera();
    FotoDelBox::Fotografa(f, std::string("obd_") + o.nome, [&] { sottoIlBox.push_back(c->isChecked()); });
    const int32_t scritture12 = relay->Passate(CMD_WRITE_BLK12);
    {
        const ModMain::ContestoDati input(ModMain::GenerazioneDati);
        c->click();
    }
    ASSERT_FALSE(c->isChecked());
    const int32_t scritture19 = relay->Passate(CMD_WRITE_BLK19);
    ASSERT_TRUE(AvvioE2e::AttendiFinche([&] { return relay->Passate(CMD_WRITE_BLK19) > scritture19; },
                                        Lentezza::LimiteMs()))
        << "block 19 never written";
    ASSERT_NO_FATAL_FAILURE(Finisci());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    EXPECT_EQ(Box(), std::vector<std::string>{Testo(1095) + "\r\n" + Testo(1010) + " 19"});
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK12) - scritture12, o.riga == REQ_WRITE_BLK12_BLK19 ? 1 : 0)
        << "block 12 written by row " << o.riga;
    EXPECT_EQ(Ecu().blocchi.at(19).at(0), Opzioni) << "the ECU kept its options";
    EXPECT_EQ(sottoIlBox, std::vector<bool>{true}) << "the option under the box, not what the ECU holds";
    EXPECT_TRUE(c->isChecked());
}

INSTANTIATE_TEST_SUITE_P(DueRighe, PaginaObdSottoIlBox,
                         ::testing::Values(OpzioneObd{"SpiaKeyOn", REQ_WRITE_BLK19, &FrmObd::CHK_SpegniSpiaKeyOn},
                                           OpzioneObd{"SpiaPermanente", REQ_WRITE_BLK12_BLK19,
                                                      &FrmObd::CHK_SpegniSpiaPermanente}),
                         [](const ::testing::TestParamInfo<OpzioneObd>& i) { return std::string(i.param.nome); });

// A step of the acquisition wizard pressed while the ECU keeps a value of
// its own in a block the row writes (bounded from below, set above the bound
// by other means first): the firing-order choice, not advanced (row 69) or
// advanced (row 70), which writes blocks 15, 12 and the progress word; the
// threshold's reset (row 73: block 15's threshold and the progress word);
// the gas-pressure table's reset (row 76: block 9 from the default file).
struct PassoDelWizard {
    const char* nome;
    int32_t riga, scheda;
    // The value the ECU keeps: block, value, bound; and the progress word
    // (block 16 value 26) and the kept value as set before the press.
    size_t blocco, valore;
    int32_t limite, prima, progresso;
    std::function<void()> premi;
    // What the step shows of the ECU, as shown and as it would show `ecu`.
    std::function<std::string()> mostrato;
    std::function<std::string(const Immagine&)> atteso;
};
void PrintTo(const PassoDelWizard& p, std::ostream* os) { *os << p.nome; }

namespace A = InjDirAcqRegole;

int32_t Progresso(const Immagine& ecu) { return ecu.blocchi.at(16).at(26); }
// The wizard bar's lamp `k` as shown (red, yellow, green: 0, 1, 2) and as it
// would show `ecu`'s progress word.
int32_t LampadaMostrata(size_t k) {
    const QColor c = MDIFrm::IstanzaFRM_ZEBMenuTop3->Shp_Semaforo_Top3.at(k)->palette().color(QPalette::Window);
    return c == QColor(255, 0, 0) ? 0 : c == QColor(255, 255, 0) ? 1 : c == QColor(0, 255, 0) ? 2 : -1;
}
int32_t LampadaAttesa(size_t k, const Immagine& ecu) { return Casa::StatiSemaforiWizard(Progresso(ecu)).at(k); }
std::string Visibile(const QWidget* w) { return w->isHidden() ? "-" : "v"; }
std::string Abilitato(const QWidget* w) { return w->isEnabled() ? "on" : "off"; }

// Step 1: which choice is framed, whether the choice is open, the step's lamp.
std::string SceltaMostrata() {
    const FrmInjDirAcq1* p = MDIFrm::IstanzaFrmInjDirAcq1;
    return "framed " + Visibile(p->SHP_AnticipataoNo[0]) + Visibile(p->SHP_AnticipataoNo[1]) + ", choice " +
           Abilitato(p->CMD_AnticipataoNo[0]) + Abilitato(p->CMD_AnticipataoNo[1]) + ", lamp " +
           std::to_string(LampadaMostrata(1));
}
std::string SceltaAttesa(const Immagine& ecu) {
    const int32_t w = Progresso(ecu);
    const bool scelta = (w & (A::BitAnticipata | A::BitNonAnticipata)) != 0, non = (w & A::BitNonAnticipata) != 0;
    const std::string aperta = (w & A::BitSequenza) && !scelta ? "on" : "off";
    return std::string("framed ") + (scelta && !non ? "v" : "-") + (scelta && non ? "v" : "-") + ", choice " + aperta +
           aperta + ", lamp " + std::to_string(LampadaAttesa(1, ecu));
}

// Step 2: whether a search can start, whether its reset can, the step's lamp.
std::string SogliaMostrata() {
    const FrmInjDirAcq2* p = MDIFrm::IstanzaFrmInjDirAcq2;
    return "search " + Abilitato(p->CMD_AcquisisciRPM) + ", reset " + Abilitato(p->CMD_ResetRPM) + ", lamp " +
           std::to_string(LampadaMostrata(0));
}
std::string SogliaAttesa(const Immagine& ecu) {
    const bool fatta = (Progresso(ecu) & A::BitSoglia) != 0;
    return std::string("search ") + (fatta ? "off" : "on") + ", reset " + (fatta ? "on" : "off") + ", lamp " +
           std::to_string(LampadaAttesa(0, ecu));
}

// Step 4: the curve's centre (the LPG record's point 11 of the gas-pressure
// axis, block 9 value 88, in mbar to 10).
constexpr size_t CentroGpl = 88;
std::string CentroMostrato() { return MDIFrm::IstanzaFrmInjDirAcq4->TextAux[0]->text().toStdString(); }
std::string CentroAtteso(const Immagine& ecu) {
    return std::to_string(static_cast<int64_t>(Conv::ArrotondaPari(ecu.blocchi.at(9).at(CentroGpl) / 10.0)) * 10);
}

std::vector<PassoDelWizard> PassiDelWizard() {
    // Block 12's advance table (values 60-83) written all 0 or all 90: the
    // ECU keeps its first value at 100.
    return {
        {"SequenzaNonAnticipata", REQ_APPLY_SEQUENCE_NORMAL, SCHEDA_ACQUISIZIONE_1, 12, 60, 100, 120, A::BitSequenza,
         [] { SupportoTest::Clic(MDIFrm::IstanzaFrmInjDirAcq1->CMD_AnticipataoNo[1]); }, &SceltaMostrata,
         &SceltaAttesa},
        {"SequenzaAnticipata", REQ_APPLY_SEQUENCE_ANTICIPATED, SCHEDA_ACQUISIZIONE_1, 12, 60, 100, 120,
         A::BitSequenza, [] { SupportoTest::Clic(MDIFrm::IstanzaFrmInjDirAcq1->CMD_AnticipataoNo[0]); },
         &SceltaMostrata, &SceltaAttesa},
        {"SogliaAzzerata", REQ_WRITE_BLK15_BLK16, SCHEDA_ACQUISIZIONE_2, 15, 87, 250, 250, A::BitSequenza | A::BitSoglia,
         [] { SupportoTest::Clic(MDIFrm::IstanzaFrmInjDirAcq2->CMD_ResetRPM); }, &SogliaMostrata, &SogliaAttesa},
        {"PressioneGasAzzerata", REQ_LOAD_GAS_PRESS_TABLE, SCHEDA_ACQUISIZIONE_4, 9, CentroGpl, 60000, 61000,
         A::BitSequenza | A::BitPressGas,
         [] { SupportoTest::Clic(MDIFrm::IstanzaFrmInjDirAcq4->CMD_ResetGAZZ); }, &CentroMostrato, &CentroAtteso},
    };
}

class PaginaDelWizardSottoIlBox : public ::testing::TestWithParam<PassoDelWizard>, public UccisioneSimulata::Banco {
protected:
    void SetUp() override {
        const PassoDelWizard& p = GetParam();
        ASSERT_NO_FATAL_FAILURE(Prepara(1.0));
        FotoDelBox::Lingua(base);
        ecuB = std::make_unique<CentralinaSuPty>(
            base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
            std::vector<std::string>{"Minimo=" + std::to_string(p.blocco) + "," + std::to_string(p.valore) + "," +
                                     std::to_string(p.limite)},
            AttesaEventi::Dove{});
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo()));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
        // The progress word and the kept value set by other means, above the
        // bound; the wizard's steps done so far read again.
        const Immagine ecu = Ecu();
        std::vector<int32_t> b16 = ecu.blocchi.at(16), kept = ecu.blocchi.at(p.blocco);
        b16.at(26) = p.progresso;
        kept.at(p.valore) = p.prima;
        ASSERT_NO_FATAL_FAILURE(ScriviBlocco(16, b16));
        ASSERT_NO_FATAL_FAILURE(ScriviBlocco(p.blocco, kept));
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
    }
    void TearDown() override { Ferma(); }
};

// The step's button pressed: the row's writes taken, the check read finds
// the bound kept, one box names the block. While it stands the step shows
// what the ECU holds; afterwards too.
TEST_P(PaginaDelWizardSottoIlBox, IlPassoMostraLaCentralinaMentreIlBoxSta) {
    const PassoDelWizard& p = GetParam();
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    ASSERT_NO_FATAL_FAILURE(Mostra(p.scheda));
    const std::string primaDelPasso = p.mostrato();
    ASSERT_EQ(primaDelPasso, p.atteso(Ecu())) << "the step before the press";
    // What the step shows while each box stands, and the row the box is of.
    std::vector<std::string> sottoIlBox;
    std::vector<int32_t> righe;
    Piattaforma::Copione::Azzera();
    FotoDelBox::Fotografa(f, std::string("wizard_") + p.nome, [&] {
        sottoIlBox.push_back(p.mostrato());
        righe.push_back(ModMain::RichiestaPendente);
    });
    p.premi();
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return !Piattaforma::Copione::Messaggi().empty(); }, Lentezza::LimiteMs()))
        << "no box";
    ASSERT_NO_FATAL_FAILURE(Finisci());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    EXPECT_EQ(Box(), std::vector<std::string>{Testo(1095) + "\r\n" + Testo(1010) + " " + std::to_string(p.blocco)});
    EXPECT_EQ(righe, std::vector<int32_t>{p.riga});
    const Immagine ecu = Ecu();
    EXPECT_EQ(ecu.blocchi.at(p.blocco).at(p.valore), p.limite) << "the ECU kept its bound";
    const std::string attese = p.atteso(ecu);
    EXPECT_NE(attese, primaDelPasso) << "the press changed nothing the step shows";
    EXPECT_EQ(sottoIlBox, std::vector<std::string>{attese}) << "the step under the box, not what the ECU holds";
    EXPECT_EQ(p.mostrato(), attese);
}

INSTANTIATE_TEST_SUITE_P(QuattroRighe, PaginaDelWizardSottoIlBox, ::testing::ValuesIn(PassiDelWizard()),
                         [](const ::testing::TestParamInfo<PassoDelWizard>& i) { return std::string(i.param.nome); });

// A change cut at frame `k` (the ECU refusing that frame once, and taking
// the write back of those before it), made on a page as the technician makes
// it; what the page shows of it.
struct Tagliato {
    const char* nome;
    int32_t scheda;
    int k;
    std::function<void(MDIFrm::MDIForm*)> fai;
    std::function<std::string()> mostrato;
    int16_t voce;
    // Whether the page shows the input before it is written (the maps'
    // headers take edited axes only as the write is made).
    bool mostratoSubito = true;
};
void PrintTo(const Tagliato& t, std::ostream* os) { *os << t.nome; }

std::vector<Tagliato> Tagliati() {
    return {
        {"TemperaturaDiCommutazione", SCHEDA_COMMUTAZIONE, 2, &ScritturaTagliataComune::TemperaturaDiCommutazione,
         &ScritturaTagliataComune::TemperaturaMostrata, 1052},
        {"MappaPrimaRiga", SCHEDA_MAPPA, 3, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::PrimaRigaSu(); },
         &ScritturaTagliataComune::PrimaRiga, 1050},
        // The maps' headers are the axes: drawn from the vectors read back.
        {"Assi", SCHEDA_MAPPA, 4, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::AssiPredefiniti(); },
         &ScritturaTagliataComune::Intestazioni, 1048, false},
    };
}

class PaginaSottoIlBoxDelTaglio : public ScritturaTagliataComune::Tagliata<::testing::TestWithParam<Tagliato>> {};

// Put back whole: while the box stands the page shows what it showed before
// the change, as the ECU holds it again; afterwards too.
TEST_P(PaginaSottoIlBoxDelTaglio, LaPaginaMostraCioCheTornaInCentralina) {
    const Tagliato& t = GetParam();
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(t.scheda));
    const std::string prima = t.mostrato();
    const ImmagineCentralina::Immagine ecu = SuLinea();
    std::vector<std::string> sottoIlBox;
    ecuB->RifiutaScritture(0xFD, static_cast<uint8_t>(t.k - 1), 1);
    ASSERT_NO_FATAL_FAILURE(t.fai(f));
    if (t.mostratoSubito) ASSERT_NE(t.mostrato(), prima) << "the input changed nothing shown";
    Piattaforma::Copione::Azzera();
    FotoDelBox::Fotografa(f, std::string("taglio_") + t.nome, [&] { sottoIlBox.push_back(t.mostrato()); });
    ASSERT_NO_FATAL_FAILURE(Finisci());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    ecuB->RifiutaScritture(0);
    EXPECT_EQ(Box(), Voce({1066, t.voce}));
    EXPECT_EQ(ImmagineCentralina::Differenze(ecu, SuLinea()), "") << "not put back";
    EXPECT_EQ(sottoIlBox, std::vector<std::string>{prima}) << "the page under the box";
    EXPECT_EQ(t.mostrato(), prima);
}

INSTANTIATE_TEST_SUITE_P(TreCambi, PaginaSottoIlBoxDelTaglio, ::testing::ValuesIn(Tagliati()),
                         [](const ::testing::TestParamInfo<Tagliato>& i) { return std::string(i.param.nome); });

class PaginaSottoIlBoxDelRipristino : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

// A map "+" cut and kept (its write back refused), then put back at the next
// connect: while the restore's box stands the page shows the first row as
// the ECU holds it again, not the kept change; afterwards too.
TEST_F(PaginaSottoIlBoxDelRipristino, LaPaginaMostraCioCheTornaInCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const std::string prima = ScritturaTagliataComune::PrimaRiga();
    const ImmagineCentralina::Immagine ecu = SuLinea();
    ASSERT_NO_FATAL_FAILURE(TieniCambioMappa());
    std::vector<std::string> sottoIlBox;
    FotoDelBox::Fotografa(f, "ripristino_mappa", [&] { sottoIlBox.push_back(ScritturaTagliataComune::PrimaRiga()); });
    ASSERT_NO_FATAL_FAILURE(RiconnettiFinoAlBox());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    EXPECT_EQ(Box(), std::vector<std::string>{MappaRipristinata({1050})});
    EXPECT_EQ(ImmagineCentralina::Differenze(ecu, SuLinea()), "") << "not put back";
    EXPECT_EQ(sottoIlBox, std::vector<std::string>{prima}) << "the page under the box";
    EXPECT_EQ(ScritturaTagliataComune::PrimaRiga(), prima);
}

} // namespace PaginaSottoIlBoxProva
