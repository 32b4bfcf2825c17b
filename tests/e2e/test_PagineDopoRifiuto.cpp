// After a change is refused for the data it was made on, every page that the
// user edits in place shows what the ECU holds, and the page's next edit
// writes that edit alone. Two simulated ECUs, A and B, take turns behind one
// relay on a serial line: a list opened on A and picked once B is found, or a
// value dialog opened on A and answered once B is found, is refused with one
// box; the page then shows B's values, and the next edit made on B reaches B
// and nothing else with it. On a map page a refusal that follows no connect
// (a change that carries no generation) leaves the map as the last write's
// read-back gave it, not as it was before that write.
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainLivelli.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "injdir/InjDirRegole.h"
#include "link/ModBlckModifiche.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "settings/FRM_ZEBGestione.h"
#include "settings/FRM_ZEBSensori.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FRM_ZEBLambda.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/TastiProva.h"
#include "e2e/DueCentraline.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"

namespace PagineDopoRifiutoProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::DifferenzeOltre;
using ImmagineCentralina::Immagine;
using ImmagineCentralina::Leggi;
using SceltaLista::Modo;

class PagineDopoRifiuto : public DueCentraline::Banco {
protected:
    // The page shown, at the levels that show every option, the link idle.
    void Mostra(int32_t scheda) {
        ModMain::LivelloSup = -1;
        ModMain::LivelloExp = -1;
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
    }

    // The line goes dead and B comes on it; back once the program is connected to B.
    void TrovaB() {
        relay->muto = true;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_RICERCA; }, Lentezza::LimiteMs()));
        relay->CambiaCentralina(ecuB->Dispositivo());
        relay->muto = false;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, Lentezza::LimiteMs()));
    }

    // A left click on cell (r, c) of a grid.
    static void ClicCella(GrigliaDati* g, int r, int c) {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        const QPointF p = QRectF(g->visualRect(g->model()->index(r, c))).center();
        QMouseEvent giu(QEvent::MouseButtonPress, p, g->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &giu);
        QMouseEvent su(QEvent::MouseButtonRelease, p, g->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &su);
    }
    static void Clic(QWidget* w) {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        SupportoTest::Clic(w);
    }

    // Return on cell (1, c) of the advance table with the value dialog
    // answered "set `valore`" once `quando` says so.
    static void ImpostaCellaAnticipo(int c, int valore, const std::function<bool()>& quando) {
        GrigliaDati* g = MDIFrm::IstanzaFRM_ZEBinjDir->GrdQDL;
        ClicCella(g, 1, c);
        bool risposto = false;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            FrmEnterValue* d = ModMapEditor::IstanzaFrmEnterValue();
            if (risposto || !d->isVisible() || !quando()) return;
            d->OptTipoOper[2]->setChecked(true);
            d->TxtValue->setText(QString::number(valore));
            SupportoTest::Batti(d->TxtValue, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            risposto = true;
        });
        utente.start(20);
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            SupportoTest::Batti(g, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        }
        utente.stop();
        EXPECT_TRUE(risposto);
    }
    // Words 60-83 of block 12 as memory holds them (as the last connect read them).
    static std::vector<int32_t> Anticipo() {
        const auto& v = TabellaBlocchi.at(12).Valori;
        return std::vector<int32_t>(v.begin() + InjDirRegole::PrimaParolaAnticipo,
                                    v.begin() + InjDirRegole::PrimaParolaAnticipo + InjDirRegole::ColonneAnticipo);
    }
    // The advance table's value row as the page shows it.
    static std::vector<int32_t> AnticipoMostrato() {
        std::vector<int32_t> v;
        for (int c = 1; c <= InjDirRegole::ColonneAnticipo; ++c)
            v.push_back(MDIFrm::IstanzaFRM_ZEBinjDir->GrdQDL->TextMatrix(1, c).toInt());
        return v;
    }
};

// ---- A list opened on A and picked once B is found ----

struct ListaInPosto {
    const char* nome;
    int32_t scheda;
    // The list, in view: the page's own button shows it where it needs one.
    std::function<QComboBox*()> combo;
    size_t blocco, valore; // where the ECU holds what the list shows
};

// The management page's advanced frame shown with its button, as the user does.
QComboBox* Avanzata(QComboBox* c) {
    FRM_ZEBGestione* f = MDIFrm::IstanzaFRM_ZEBGestione;
    if (f->FRM_ADV->isHidden()) {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        SupportoTest::Clic(f->CMDAdvanced);
    }
    return c;
}

std::vector<ListaInPosto> Liste() {
    return {
        {"Gestione", SCHEDA_GESTIONE, [] { return Avanzata(MDIFrm::IstanzaFRM_ZEBGestione->CmbMinOn); }, 3, 36},
        {"IniezioneDiretta", SCHEDA_INJDIR, [] { return MDIFrm::IstanzaFRM_ZEBinjDir->CmbSogliaRPMAccMin; }, 16, 9},
        {"Sensori", SCHEDA_SENSORI, [] { return MDIFrm::IstanzaFRM_ZEBSensori->CmbTipoSensMap; }, 3, 46},
        {"Commutazione", SCHEDA_COMMUTAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchIsteresi; }, 3,
         34},
        {"Lambda", SCHEDA_LAMBDA, [] { return MDIFrm::IstanzaFRM_ZEBLambda->CmbAbilEmula; }, 2, 2},
        {"MappaMoltiplicatore", SCHEDA_MAPPA, [] { return MDIFrm::IstanzaFrmMatrix0->cmbmultiplier; }, 15, 88},
    };
}

class ListaRifiutata : public ::testing::TestWithParam<int>, public PagineDopoRifiuto {
protected:
    void SetUp() override { Prepara(20.0, true); }
    void TearDown() override { Chiudi(); }
};

TEST_P(ListaRifiutata, LaListaMostraBELaSceltaSeguenteEUna) {
    const ListaInPosto l = Liste().at(static_cast<size_t>(GetParam()));
    // B differs from A in what the list shows: one item further, picked on B.
    int indiceB = -1;
    ASSERT_NO_FATAL_FAILURE(AvviaSuA([&] {
        ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
        QComboBox* c = l.combo();
        ASSERT_TRUE(c->isVisible());
        ASSERT_TRUE(SceltaLista::Scegli(f, c, Modo::Freccia, SceltaLista::PassoVerso(c, c->currentIndex())));
        indiceB = c->currentIndex();
        Finisci();
        Riconnetti();
    }));
    ASSERT_EQ(DifferenzeOltre(semeA, semeB, l.blocco, l.valore), "");
    ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
    QComboBox* c = l.combo();
    ASSERT_NE(c->currentIndex(), indiceB);

    // The list opened on A; B found; an item that is not B's picked.
    ASSERT_TRUE(SceltaLista::Apri(f, c));
    ASSERT_NO_FATAL_FAILURE(TrovaB());
    Lascia(2); // a map option list follows the ECU on the display tick
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list stays open across the connect";
    EXPECT_EQ(c->currentIndex(), indiceB);
    const int riga = c->view()->currentIndex().row();
    SceltaLista::ScegliNellaLista(SceltaLista::PassoVerso(c, riga, indiceB));
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 1);
    EXPECT_EQ(c->currentIndex(), indiceB) << "the list shows B's value";
    Piattaforma::Copione::Azzera();
    Riconnetti();
    ASSERT_EQ(Differenze(semeB, Leggi()), "");

    // The next pick, on B: that one value reaches B.
    Lascia(4);
    ASSERT_EQ(c->currentIndex(), indiceB);
    ASSERT_TRUE(SceltaLista::Scegli(f, c, Modo::Freccia, SceltaLista::PassoVerso(c, indiceB)));
    Finisci();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    Riconnetti();
    const Immagine dopo = Leggi();
    EXPECT_NE(dopo.blocchi.at(l.blocco).at(l.valore), semeB.blocchi.at(l.blocco).at(l.valore));
    EXPECT_EQ(DifferenzeOltre(semeB, dopo, l.blocco, l.valore), "");
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, ListaRifiutata, ::testing::Range(0, static_cast<int>(Liste().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Liste().at(static_cast<size_t>(i.param)).nome);
                         });

// ---- The advance table: a value dialog opened on A, answered once B is found ----

class AnticipoRifiutato : public ::testing::Test, public PagineDopoRifiuto {
protected:
    void SetUp() override { Prepara(20.0, true); }
    void TearDown() override { Chiudi(); }
};

TEST_F(AnticipoRifiutato, LaTabellaMostraBELaModificaSeguenteEUna) {
    // B's first advance value differs from A's, set on B's page.
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_INJDIR));
    ImpostaCellaAnticipo(1, (Anticipo().at(0) + 7) % 150, [] { return true; });
    Finisci();
    Riconnetti();
    const std::vector<int32_t> anticipoB = Anticipo();
    semeB = Leggi();
    Metti(*ecuA);
    Riconnetti();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_INJDIR));
    ASSERT_NE(Anticipo(), anticipoB);
    ASSERT_EQ(AnticipoMostrato(), Anticipo());

    // Return on A's first cell; B found while the dialog stands; then 40 confirmed.
    {
        const TrovaSottoIlDialogo linea(*this, *ecuB);
        ImpostaCellaAnticipo(1, 40, [&linea] { return linea.Trovata(); });
    }
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 1);
    EXPECT_EQ(AnticipoMostrato(), anticipoB) << "the table shows B's values";
    Piattaforma::Copione::Azzera();
    Riconnetti();
    ASSERT_EQ(Differenze(semeB, Leggi()), "");
    ASSERT_EQ(Anticipo(), anticipoB);

    // The next edit, on B's second cell: that one value reaches B.
    Lascia(4);
    ImpostaCellaAnticipo(2, 77, [] { return true; });
    Finisci();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    Riconnetti();
    std::vector<int32_t> atteso = anticipoB;
    atteso.at(1) = 77;
    EXPECT_EQ(Anticipo(), atteso);
    EXPECT_EQ(Differenze(semeB, Leggi()), "");
}

// ---- A map page: a refusal that follows no connect ----

struct VistaMappa {
    const char* nome;
    int32_t scheda;
    std::function<GrigliaDati*()> griglia;
    std::function<PulsanteGrafico*()> su;
    int passoGriglia; // map points from one grid cell to the next
};

std::vector<VistaMappa> Viste() {
    return {
        {"Editor", SCHEDA_MAPPA, [] { return MDIFrm::IstanzaFrmMatrix0->GrdInj; },
         [] { return MDIFrm::IstanzaFrmMatrix0->CmdUp; }, 1},
        {"Carburazione", SCHEDA_CARBURAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCarburazione0->GrdSmall; },
         [] { return MDIFrm::IstanzaFRM_ZEBCarburazione0->CmdUp; }, 2},
    };
}

class MappaRifiutata : public ::testing::TestWithParam<int>, public PagineDopoRifiuto {
protected:
    void SetUp() override { Prepara(20.0); }
    void TearDown() override { Chiudi(); }
};

// "+" on one cell, written and read back; then a change that carries no
// generation (posted by code with no context) is refused: the map shows the
// cell as written, and the next "+" on another cell of the same transfer
// chunk reaches the ECU with the first edit kept.
TEST_P(MappaRifiutata, LaMappaMostraLUltimaRiletturaELaModificaSeguenteEUna) {
    const VistaMappa v = Viste().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(v.scheda));
    GrigliaDati* g = v.griglia();
    const Immagine prima = Leggi();
    const auto& mappa = prima.mappe[0];
    // Grid cells (2, 1) and (3, 2): page cells in the first 110 bytes of the image.
    auto pagina = [&v](int rg, int cg) {
        return std::pair<size_t, size_t>(static_cast<size_t>((rg - 1) * v.passoGriglia),
                                         static_cast<size_t>((cg - 1) * v.passoGriglia));
    };
    const auto [x1, x2] = pagina(2, 1);
    const auto [y1, y2] = pagina(3, 2);
    ASSERT_LT(mappa[x1][x2], 250);
    ASSERT_LT(mappa[y1][y2], 250);

    ClicCella(g, 2, 1);
    Clic(v.su());
    Finisci();
    ASSERT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_EQ(g->TextMatrix(2, 1).toStdString(), std::to_string(mappa[x1][x2] + 1));

    // Code with no context posts a change: refused, told once.
    QTimer::singleShot(0, [] {
        ModBlck::ModificheBlocco15 = {ModificaPendente{1, 88, 0}};
        ModMain::RichiediOperazione(REQ_WRITE_BLK15, true);
    });
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 1);
    EXPECT_EQ(g->TextMatrix(2, 1).toStdString(), std::to_string(mappa[x1][x2] + 1))
        << "the map as its write's read-back gave it";
    Piattaforma::Copione::Azzera();

    ClicCella(g, 3, 2);
    Clic(v.su());
    Finisci();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    Riconnetti();
    const Immagine dopo = Leggi();
    EXPECT_EQ(Differenze(prima, dopo), "map 0\n");
    EXPECT_EQ(int{dopo.mappe[0][x1][x2]}, mappa[x1][x2] + 1);
    EXPECT_EQ(int{dopo.mappe[0][y1][y2]}, mappa[y1][y2] + 1);
    // Every other point the grid shows is as it was.
    for (size_t r = 0; r < 23; r += static_cast<size_t>(v.passoGriglia))
        for (size_t c = 0; c < 24; c += static_cast<size_t>(v.passoGriglia))
            if (!(r == x1 && c == x2) && !(r == y1 && c == y2)) {
                EXPECT_EQ(int{dopo.mappe[0][r][c]}, int{mappa[r][c]}) << r << "," << c;
            }
}

// "+" on the main map, written and read back; then a short glitch, and the
// multiplier picked while the program searches (its list opened before). The
// same ECU is found again holding what memory holds of it (the map as that
// write left it): the pick is written, with no box.
class MappaScrittaPoiInterruzione : public ::testing::Test, public PagineDopoRifiuto {
protected:
    void SetUp() override { Prepara(20.0); }
    void TearDown() override { Chiudi(); }
};

TEST_F(MappaScrittaPoiInterruzione, LaStessaCentralinaTieneLaSceltaInAttesa) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    FrmMatrix* f0 = MDIFrm::IstanzaFrmMatrix0;
    const Immagine prima = Leggi();
    ClicCella(f0->GrdInj, 2, 1);
    Clic(f0->CmdUp);
    Finisci();

    QComboBox* c = f0->cmbmultiplier;
    ASSERT_TRUE(SceltaLista::Apri(f, c));
    relay->muto = true;
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_RICERCA; }, Lentezza::LimiteMs()));
    SceltaLista::ScegliNellaLista(SceltaLista::PassoVerso(c, c->currentIndex()));
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == REQ_WRITE_BLK15; }, Lentezza::LimiteMs()));
    relay->muto = false;
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, Lentezza::LimiteMs()));
    Finisci();
    EXPECT_EQ(BoxNonInviata(), 0);
    Riconnetti();
    const Immagine dopo = Leggi();
    EXPECT_NE(dopo.blocchi.at(15).at(88), prima.blocchi.at(15).at(88));
    EXPECT_EQ(int{dopo.mappe[0][1][0]}, prima.mappe[0][1][0] + 1);
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, MappaRifiutata, ::testing::Range(0, static_cast<int>(Viste().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Viste().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace PagineDopoRifiutoProva
