// A control shows only what the ECU holds, and a pick is written as made.
// Picks made faster than the ECU takes them: three turns of the wheel over a
// closed list, the second and third while the first one's write holds the
// request slot; the page refuses those two, and once the slot is empty the
// list shows what the ECU holds. A change whose write the ECU refuses: told
// once, and the control shows the ECU's value again. A question a pick
// raises stands while the line is cut and the same ECU is found again: the
// connect loads the page again under it (the list shows the ECU's value
// meanwhile); the answer that goes on writes the value picked, once.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <functional>
#include <utility>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "compensation/FrmCompensa.h"
#include "controls/PulsanteGrafico.h"
#include "link/ModBlckTrame.h"
#include "settings/FRM_ZEBGestione.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/DueCentraline.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"

namespace ControlliMostranoLaCentralinaProva {

using AvvioE2e::AttendiFinche;
using Piattaforma::RispostaMessaggio;
using ImmagineCentralina::Immagine;
using ImmagineCentralina::Leggi;

struct Lista {
    const char* nome;
    int32_t scheda;
    std::function<QComboBox*()> combo;
};

std::vector<Lista> Liste() {
    return {
        {"Gestione", SCHEDA_GESTIONE, [] { return MDIFrm::IstanzaFRM_ZEBGestione->cmbContrIDCicli; }},
        {"Commutazione", SCHEDA_COMMUTAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCommutazione->CMB_cont_cicliRPM; }},
    };
}

// The program on the line's ECU, a page shown as a technician reaches it
// (the settings page's advanced panel opened), the link idle.
class PaginaMostrata : public ::testing::TestWithParam<int>, public DueCentraline::Banco {
protected:
    void SetUp() override { Prepara(1.0); }
    void TearDown() override { Chiudi(); }

    void Mostra(int32_t scheda) {
        ModMain::LivelloSup = -1;
        ModMain::LivelloExp = -1;
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        if (scheda == SCHEDA_GESTIONE && MDIFrm::IstanzaFRM_ZEBGestione->FRM_ADV->isHidden()) {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            SupportoTest::Clic(MDIFrm::IstanzaFRM_ZEBGestione->CMDAdvanced);
        }
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
        Lascia(2);
        Piattaforma::Copione::Azzera();
    }
};

class ListaConSlotOccupato : public PaginaMostrata {};

TEST_P(ListaConSlotOccupato, LaListaMostraCioCheLaCentralinaTiene) {
    const Lista l = Liste().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
    QComboBox* c = l.combo();
    ASSERT_TRUE(c->isVisible() && c->isEnabled());
    const int da = c->currentIndex();
    ASSERT_GE(da, 0);
    ASSERT_LT(da + 3, c->count()) << "three items below the ECU's";
    const int32_t scritture = relay->Passate(CMD_WRITE_BLK16);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SceltaLista::Scegli(f, c, SceltaLista::Modo::Rotella, 1));
    ASSERT_TRUE(ModMain::RichiestaPendente != 0) << "the first pick's write holds the slot";
    Finisci();
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK16), scritture + 1);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    const std::string mostrato = c->currentText().toStdString();
    EXPECT_EQ(mostrato, c->itemText(da + 1).toStdString()) << "the first pick, the one written";

    // What the ECU holds, read again, is what the list showed.
    Riconnetti();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_HOME));
    ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
    EXPECT_EQ(c->currentText().toStdString(), mostrato);
}

struct Controllo {
    const char* nome;
    int32_t scheda;
    std::function<QWidget*()> controllo;
    uint8_t scrittura;
};

std::vector<Controllo> Controlli() {
    return {
        {"ListaGestione", SCHEDA_GESTIONE, [] { return MDIFrm::IstanzaFRM_ZEBGestione->cmbContrIDCicli; }, CMD_WRITE_BLK16},
        {"ListaCommutazione", SCHEDA_COMMUTAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchRpm; },
         CMD_WRITE_BLK3},
        {"SpuntaCompensazione", SCHEDA_COMPENSAZIONI, [] { return MDIFrm::IstanzaFrmCompensa->ChkGrd[0]; },
         CMD_WRITE_BLK8},
    };
}

QString Mostrato(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
}

class ScritturaRifiutata : public PaginaMostrata {};

TEST_P(ScritturaRifiutata, IlControlloTornaAlValoreDellaCentralina) {
    const Controllo k = Controlli().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(k.scheda));
    QWidget* w = k.controllo();
    ASSERT_TRUE(w->isVisible() && w->isEnabled());
    const std::string prima = Mostrato(w).toStdString();
    const Immagine semeB = Leggi();
    const int32_t scritture = relay->Passate(k.scrittura);
    ecuB->RifiutaScritture(0xFB);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        ASSERT_TRUE(SceltaLista::Scegli(f, c, SceltaLista::Modo::Freccia, SceltaLista::PassoVerso(c, c->currentIndex())));
    } else {
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        ASSERT_TRUE(SupportoTest::Attiva(f));
        w->setFocus(Qt::TabFocusReason);
        SupportoTest::BattiSu(f, Qt::Key_Space);
    }
    ASSERT_NE(Mostrato(w).toStdString(), prima) << "the input changed the control";
    Finisci();
    ecuB->RifiutaScritture(0);
    EXPECT_EQ(relay->Passate(k.scrittura), scritture + 1);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    EXPECT_EQ(Mostrato(w).toStdString(), prima);
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(ImmagineCentralina::Differenze(semeB, Leggi()), "");
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, ScritturaRifiutata, ::testing::Range(0, static_cast<int>(Controlli().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Controlli().at(static_cast<size_t>(i.param)).nome);
                         });

INSTANTIATE_TEST_SUITE_P(DueCentraline, ListaConSlotOccupato, ::testing::Range(0, static_cast<int>(Liste().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Liste().at(static_cast<size_t>(i.param)).nome);
                         });

// ---- A question standing across a connect to the same ECU

struct ListaDomanda {
    const char* nome;
    int32_t scheda;
    std::function<QComboBox*()> combo;
    // The answer that goes on with the change.
    RispostaMessaggio risposta;
    // The ECU commands its write goes out with, each once.
    std::vector<uint8_t> scritture;
};

std::vector<ListaDomanda> ListeDomanda() {
    return {
        {"TempoMortoGas", SCHEDA_GESTIONE, [] { return MDIFrm::IstanzaFRM_ZEBGestione->CmbTempoMortoGas; },
         RispostaMessaggio::Si, {CMD_WRITE_BLK15}},
        // Asked while the engine runs, as the simulated one does.
        {"TipoIniettori", SCHEDA_COMMUTAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCommutazione->CmbTipoInj; },
         RispostaMessaggio::Si, {CMD_WRITE_BLK3, CMD_WRITE_BLK15}},
    };
}

class DomandaAttraversoRiconnessione : public PaginaMostrata {};

TEST_P(DomandaAttraversoRiconnessione, LaSceltaScrittaUnaVoltaSullaStessaCentralina) {
    const ListaDomanda l = ListeDomanda().at(static_cast<size_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
    QComboBox* c = l.combo();
    ASSERT_TRUE(c->isVisible() && c->isEnabled());
    const int da = c->currentIndex();
    ASSERT_GE(da, 0);
    const int passo = SceltaLista::PassoVerso(c, da);
    const QString scelta = c->itemText(da + passo);
    std::vector<int32_t> prima;
    for (uint8_t s : l.scritture) prima.push_back(relay->Passate(s));

    // The question stands while the line is cut and A is found again; the
    // page shows A's value under it.
    bool cercata = false, trovata = false;
    QString sottoLaDomanda;
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        if (std::exchange(cercata, true)) return;
        Ricerca(*ecuA);
        sottoLaDomanda = c->currentText();
        trovata = true;
    });
    Piattaforma::Copione::AccodaRisposta(l.risposta);
    ASSERT_TRUE(SceltaLista::Scegli(f, c, SceltaLista::Modo::ListaAperta, passo));
    ASSERT_TRUE(AttendiFinche([&] { return trovata; }, Lentezza::LimiteMs()));
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    EXPECT_EQ(sottoLaDomanda.toStdString(), c->itemText(da).toStdString()) << "the page was loaded again under the question";
    Finisci();
    EXPECT_EQ(c->currentText().toStdString(), scelta.toStdString());
    EXPECT_EQ(BoxNonInviata(), 0);
    for (size_t k = 0; k < l.scritture.size(); ++k) EXPECT_EQ(relay->Passate(l.scritture[k]), prima[k] + 1) << k;

    // A read again holds the value picked.
    Piattaforma::Copione::Azzera();
    Riconnetti();
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_HOME));
    ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
    EXPECT_EQ(c->currentText().toStdString(), scelta.toStdString());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, DomandaAttraversoRiconnessione,
                         ::testing::Range(0, static_cast<int>(ListeDomanda().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(ListeDomanda().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace ControlliMostranoLaCentralinaProva
