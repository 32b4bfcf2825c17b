// Changes that wait: a button armed, an edit confirmed or a value dialog
// answered while the program searches for the ECU it lost. Two simulated ECUs,
// A and B, take turns behind one relay on a serial line. A change waiting when
// B is found reaches nothing of B and is told once; a change waiting when A is
// found again with the same data is written into A exactly as the user made
// it. Each test runs at the fixture's fast clock and at the real-time one.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>

#include "controls/PulsanteGrafico.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "compensation/CompensaModello.h"
#include "compensation/FrmCompensa.h"
#include "controls/GrigliaDati.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "obd/FrmMappetta.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

namespace ModificheRinviateProva {

using AvvioE2e::AttendiFinche;

using DueCentraline::VoceModificaAltraCentralina;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;

// The cells of map `m` that differ between two reads, as (before, after).
std::vector<std::pair<int, int>> CelleCambiate(const PaginaMappa& prima, const PaginaMappa& dopo) {
    std::vector<std::pair<int, int>> c;
    for (size_t r = 0; r < prima.size(); ++r)
        for (size_t k = 0; k < prima[r].size(); ++k)
            if (prima[r][k] != dopo[r][k]) c.emplace_back(prima[r][k], dopo[r][k]);
    return c;
}

// The clock: the fixture's fast one, or real time.
std::string NomeOrologio(double a) { return a == 1.0 ? "TempoReale" : "Veloce"; }

class ModificheRinviate : public ::testing::Test, public DueCentraline::Banco {
protected:
    void TearDown() override { Chiudi(); }

    // The value dialog, shown by `apri`: `scegli(fase)` tells, on each of the
    // user's turns, whether to answer it now; the answer: `operazione`
    // (0 add, 2 set) with `testo`.
    static void RispondiDialogo(const std::function<void()>& apri, const std::function<bool()>& quando,
                                int operazione, const char* testo) {
        bool risposto = false;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
            if (risposto || !d->isVisible() || !quando()) return;
            d->OptTipoOper[static_cast<size_t>(operazione)]->setChecked(true);
            d->TxtValue->setText(QString::fromLatin1(testo));
            QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d->TxtValue, &invio);
            risposto = true;
        });
        utente.start(20);
        apri();
        utente.stop();
        EXPECT_TRUE(risposto);
    }
    // Enter (pressed and released) on cell (r, c) of a grid.
    static void Invio(GrigliaDati* g, int r, int c) {
        g->Row(r);
        g->Col(c);
        g->RowSel(r);
        g->ColSel(c);
        QKeyEvent giu(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(g, &giu);
        QKeyEvent su(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(g, &su);
    }
};

// ---- The OBD correction-map window's armed buttons ----

struct Armato {
    const char* nome;
    // The user's input on the window; `file` is a path the case may use.
    std::function<void(FrmMappetta&, const std::string& file)> arma;
    // The file the case names must not be written (a save).
    bool fileNonScritto = false;
};

std::vector<Armato> Armati() {
    return {
        {"reset", [](FrmMappetta& w, const std::string&) { SupportoTest::Clic(w.CmdMappaReset); }},
        {"open",
         [](FrmMappetta& w, const std::string& file) {
             Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
             SupportoTest::Clic(w.CmdMappaOpen);
         }},
        {"save",
         [](FrmMappetta& w, const std::string& file) {
             Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
             SupportoTest::Clic(w.CmdMappaSave);
         },
         true},
        {"row values",
         [](FrmMappetta& w, const std::string&) {
             w.TXT_Jumper[0]->setText(QString::number(w.TXT_Jumper[0]->text().toInt() + 1));
             SupportoTest::Clic(w.CHK_Jumper);
         }},
        {"correction agent",
         [](FrmMappetta& w, const std::string&) {
             QComboBox* c = w.CMB_AgenteCorrExp;
             const int i = c->currentIndex() == 3 ? 4 : 3;
             c->setCurrentIndex(i);
             emit c->activated(i);
         }},
    };
}

class MappettaArmata : public ModificheRinviate, public ::testing::WithParamInterface<std::tuple<double, int>> {};

// A button of the OBD correction-map window armed while the program
// searches, with the window's own table read waiting in the slot (so the
// window's timer cannot post it before the connect): B found, nothing of it
// reaches B, one box says so.
TEST_P(MappettaArmata, NonArrivaAllaCentralinaTrovata) {
    const Armato caso = Armati().at(static_cast<size_t>(std::get<1>(GetParam())));
    SCOPED_TRACE(caso.nome);
    Prepara(std::get<0>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    // A file holding A's result table, as the window's own save writes it.
    const std::string tabella = base.File("Data/tabella.tun");
    base.Scrivi("Data/tabella.tun",
                "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(ModBlck::DatiGrezzi20) + "\r\n");
    const std::string file = caso.fileNonScritto ? base.File("Data/salvata.tun") : tabella;
    ASSERT_EQ(semeA.tabelle, semeB.tabelle);

    FrmMappetta* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(ApriMappetta(w));
    Ricerca(*ecuB, [&] {
        // The window's table read, as its refresh posts it, waits in the slot.
        w->ProssimaLetturaTabelle = 0;
        w->AggiornaVariabiliMappettaSatellite();
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
        caso.arma(*w, file);
    });
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 1);
    if (caso.fileNonScritto) {
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    w->close();
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(Differenze(semeB, SuLinea()), "");
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, MappettaArmata,
                         ::testing::Combine(::testing::Values(20.0, 1.0),
                                            ::testing::Range(0, static_cast<int>(Armati().size()))),
                         [](const ::testing::TestParamInfo<std::tuple<double, int>>& i) {
                             std::string nome = Armati().at(static_cast<size_t>(std::get<1>(i.param))).nome;
                             std::erase(nome, ' ');
                             return NomeOrologio(std::get<0>(i.param)) + "_" + nome;
                         });

// ---- The OBD correction-map window's file dialogs across a connect ----

struct DialogoAperto {
    const char* nome;
    bool salva;   // Save; otherwise Open
    bool trovaB;  // the search finds B; otherwise A again
};

class MappettaDialogoAperto : public ModificheRinviate, public ::testing::WithParamInterface<DialogoAperto> {};

// Open (or Save) pressed on A, its file dialog left open while the line is cut
// and an ECU is found, then the file (or the name) picked. B found: nothing
// reaches B, no file is written, and one box says so. A found again with the
// same data: the file is loaded into A (or A saved under the name), with no box.
TEST_P(MappettaDialogoAperto, LaSceltaValeSoloPerLaCentralinaDiPrima) {
    const DialogoAperto caso = GetParam();
    Prepara(20.0);
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    // A's result table (its reply, 42 01 L command status data... XOR) with
    // one value changed, as the window's own save writes it.
    std::string tabella = semeA.tabelle[2];
    ASSERT_GT(tabella.size(), 12u);
    for (size_t k : {size_t{10}, tabella.size() - 1}) tabella[k] = static_cast<char>(static_cast<uint8_t>(tabella[k]) ^ 0x11);
    auto valori = [](const std::string& r) { return r.size() > 6 ? r.substr(5, r.size() - 6) : r; };
    base.Scrivi("Data/tabella.tun", "[TRisult]\r\n" + ModGlobFunct::ConvertiTestoInHex(tabella) + "\r\n");
    const std::string file = base.File(caso.salva ? "Data/salvata.tun" : "Data/tabella.tun");

    FrmMappetta* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(ApriMappetta(w));
    CentralinaSuPty& trovata = caso.trovaB ? *ecuB : *ecuA;
    // The file dialog stands: the line is cut, an ECU is found, and only then
    // is the file picked.
    TrovaADialogoAperto(trovata);
    Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
    // The window's own table reads wait until the end: one cut short by the
    // dead line would show its own failure.
    w->ProssimaLetturaTabelle = 1e18;
    SupportoTest::Clic(caso.salva ? w->CmdMappaSave : w->CmdMappaOpen);
    ASSERT_TRUE(AttendiFinche([&] { return dialogoAperto; }, Lentezza::LimiteMs()));
    ASSERT_TRUE(ricercaFinita);
    Finisci();
    Piattaforma::Copione::ImpostaFinestraAperta({});
    EXPECT_EQ(BoxNonInviata(), caso.trovaB ? 1 : 0);
    std::vector<std::string> mostrati;
    for (const auto& m : Piattaforma::Copione::Messaggi()) mostrati.push_back(m.testo.toStdString());
    EXPECT_EQ(mostrati, caso.trovaB ? std::vector<std::string>{ModMain::VoceLingua(VoceModificaAltraCentralina).toStdString()}
                                    : std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::exists(file), !caso.trovaB || !caso.salva);
    // The result table the ECU now holds, read by the window.
    w->ProssimaLetturaTabelle = 0;
    w->AggiornaVariabiliMappettaSatellite();
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_READ_ACQ_TABLES);
    Finisci();
    const std::string atteso = caso.trovaB ? semeB.tabelle[2] : caso.salva ? semeA.tabelle[2] : tabella;
    EXPECT_EQ(valori(ModBlck::DatiGrezzi20), valori(atteso));
    w->close();
    Piattaforma::Copione::Azzera();
    Riconnetti();
    const Immagine dopo = SuLinea();
    if (caso.trovaB) {
        EXPECT_EQ(Differenze(semeB, dopo), "");
    } else if (caso.salva) {
        EXPECT_EQ(Differenze(semeA, dopo), "");
    }
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, MappettaDialogoAperto,
                         ::testing::Values(DialogoAperto{"ApriTrovaB", false, true}, DialogoAperto{"SalvaTrovaB", true, true},
                                           DialogoAperto{"ApriTrovaA", false, false},
                                           DialogoAperto{"SalvaTrovaA", true, false}),
                         [](const ::testing::TestParamInfo<DialogoAperto>& i) { return std::string(i.param.nome); });

// ---- Edits confirmed while searching, the same ECU found again ----

class StessaCentralina : public ModificheRinviate, public ::testing::WithParamInterface<double> {};

// +5 on one cell of the main map, confirmed in the value dialog while the
// program searches; A found again: A's map holds that one cell changed by 5,
// every other cell and part as it was, and no box.
TEST_P(StessaCentralina, ValoreConfermatoDuranteLaRicercaScrittoUnaVolta) {
    Prepara(GetParam());
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ModMain::LivelloExp = -1;
    Mostra(SCHEDA_MAPPA);
    int fase = 0;
    QTimer linea;
    QObject::connect(&linea, &QTimer::timeout, [&] {
        if (fase == 0 && ModMapEditor::IstanzaFrmEnterValue()->isVisible()) {
            relay->muto = true;
            fase = 1;
        } else if (fase == 1 && ModMain::StatoConnessione == STATO_RICERCA) {
            fase = 2;
        } else if (fase == 3 && ModMain::RichiestaPendente != 0) {
            // The edit's write waits in the slot: A comes back.
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
            relay->CambiaCentralina(ecuA->Dispositivo());
            relay->muto = false;
            fase = 4;
        }
    });
    linea.start(20);
    RispondiDialogo([] { Invio(MDIFrm::IstanzaFrmMatrix0->GrdInj, 3, 3); },
                    [&] {
                        if (fase != 2) return false;
                        fase = 3;
                        return true;
                    },
                    0, "5");
    ASSERT_TRUE(AttendiFinche([&] { return fase == 4 && Connesso(); }, Lentezza::LimiteMs())) << "phase " << fase;
    linea.stop();
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 0) << TestiBox();
    Riconnetti();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Differenze(semeA, dopo), "map 0\n");
    const auto celle = CelleCambiate(semeA.mappe[0], dopo.mappe[0]);
    ASSERT_EQ(celle.size(), 1u);
    EXPECT_EQ(celle[0].second, celle[0].first + 5);
}

// One rpm breakpoint moved in the axes editor, confirmed while the program
// searches; A found again: A's vectors are the edited ones, nothing else of A
// changed, and no box.
TEST_P(StessaCentralina, AssiConfermatiDuranteLaRicercaScritti) {
    Prepara(GetParam());
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ModMain::LivelloExp = -1;
    Mostra(SCHEDA_MAPPA);
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    bool confermato = false;
    ModMapEditor::EseguiEditorAssi = [&](FrmChangeAxis& d) {
        d.show();
        Ricerca(*ecuA, [&] {
            // The last rpm breakpoint to 7,000 rpm: the points before it follow.
            d.CmbRPM[11]->setCurrentIndex(26);
            SupportoTest::Clic(d.CmdOk);
            EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP_AXES);
            rpm = ModBlck::VettoreRpm;
            tinj = ModBlck::VettoreTinj;
            confermato = true;
        });
    };
    SupportoTest::Clic(MDIFrm::IstanzaFrmMatrix0->CmdChgAxis);
    ModMapEditor::EseguiEditorAssi = nullptr;
    ASSERT_TRUE(confermato);
    ASSERT_NE(rpm, semeA.rpm);
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 0) << TestiBox();
    Riconnetti();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Differenze(semeA, dopo), "vectors\n");
    EXPECT_EQ(dopo.rpm, rpm);
    EXPECT_EQ(dopo.tinj, tinj);
}

// The full editor's view switch (a threshold byte, staged on the table's
// edit copy when the display tick posts it) clicked while the program
// searches; A found again: A's table holds the other view, nothing else of A
// changed, and no box.
TEST_P(StessaCentralina, VistaSceltaDuranteLaRicercaScritta) {
    Prepara(GetParam());
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ModMain::LivelloSup = -1;
    Mostra(SCHEDA_MAPPA);
    Ricerca(
        *ecuA,
        [] {
            MDIFrm::IstanzaFrmMatrix0->ChkSIM->click();
        },
        800);
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 0) << TestiBox();
    Riconnetti();
    const Immagine dopo = SuLinea();
    EXPECT_EQ(Differenze(semeA, dopo), "threshold table\n");
    EXPECT_EQ(dopo.soglie[15], semeA.soglie[15] ^ 0x08);
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, StessaCentralina, ::testing::Values(20.0, 1.0),
                         [](const ::testing::TestParamInfo<double>& i) { return NomeOrologio(i.param); });

// ---- The compensation page after a refusal ----

class CompensazioneRifiutata : public ModificheRinviate, public ::testing::WithParamInterface<double> {
protected:
    // A cell text of the gas temperature curve's correction row after the
    // value dialog's add of `n`, as the page makes it.
    static std::string Piu(const std::string& testo, float n) {
        const auto l = Compensa::LimitiModificaCella(1, 0);
        return Compensa::TestoGrezzo(Compensa::ApplicaOperazione(1, Compensa::NumeroCella(testo).value(), n, l), l);
    }
    // Block 8's values after the first correction of its curve is added `n` to.
    static std::vector<int32_t> ConPiu(std::vector<int32_t> v, float n) {
        Compensa::Griglia g;
        Compensa::TestiDaValori(0, v, g);
        g[1][1] = Piu(g[1][1], n);
        Compensa::ValoriDaTesti(0, g, v);
        return v;
    }
    // The curve as the grid should show block 8 now.
    static Compensa::Griglia Attesa() {
        Compensa::Griglia g = MDIFrm::IstanzaFrmCompensa->TestiGriglia(0);
        Compensa::TestiDaValori(0, TabellaBlocchi[8].Valori, g);
        return g;
    }
    static bool SoloBlocco8(const std::string& differenze) {
        std::istringstream s(differenze);
        bool qualcosa = false;
        for (std::string riga; std::getline(s, riga); qualcosa = true)
            if (riga.rfind("block 8 ", 0) != 0) return false;
        return qualcosa;
    }
};

// B differs from A only in block 8. A value dialog opened on A's gas
// temperature curve and answered (+5) once B is found is refused with one box;
// the grid then shows B's values, and the next +5 made on B writes that one
// change into B.
TEST_P(CompensazioneRifiutata, LaGrigliaMostraBELaModificaSeguenteEUna) {
    Prepara(GetParam(), true);
    ASSERT_NO_FATAL_FAILURE(AvviaSuA([this] {
        ModBlck::FrameComTGasX = Compensa::TramaTabella(0, TabellaBlocchi[8], ConPiu(TabellaBlocchi[8].Valori, 3));
        ModBlck::TabellaCompensazioneSel = 0;
        ModMain::RichiediOperazione(REQ_WRITE_COMP_TABLES, false);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
        Riconnetti();
    }));
    ASSERT_TRUE(SoloBlocco8(Differenze(semeA, semeB))) << Differenze(semeA, semeB);
    ModMain::LivelloSup = -1;
    Mostra(SCHEDA_COMPENSAZIONI);
    ASSERT_TRUE(MDIFrm::IstanzaFrmCompensa->ModificaAbilitata);

    {
        const TrovaSottoIlDialogo linea(*this, *ecuB);
        RispondiDialogo([] { Invio(MDIFrm::IstanzaFrmCompensa->Grd[0], 1, 1); }, [&linea] { return linea.Trovata(); },
                        0, "5");
    }
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 1);
    EXPECT_EQ(MDIFrm::IstanzaFrmCompensa->TestiGriglia(0), Attesa());
    Piattaforma::Copione::Azzera();
    Riconnetti();
    ASSERT_EQ(Differenze(semeB, SuLinea()), "");

    // The next edit, on B's values: that one change reaches B.
    Mostra(SCHEDA_COMPENSAZIONI);
    RispondiDialogo([] { Invio(MDIFrm::IstanzaFrmCompensa->Grd[0], 1, 1); }, [] { return true; }, 0, "5");
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 0) << TestiBox();
    Riconnetti();
    EXPECT_EQ(SuLinea().blocchi.at(8), ConPiu(semeB.blocchi.at(8), 5));
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, CompensazioneRifiutata, ::testing::Values(20.0, 1.0),
                         [](const ::testing::TestParamInfo<double>& i) { return NomeOrologio(i.param); });

} // namespace ModificheRinviateProva
