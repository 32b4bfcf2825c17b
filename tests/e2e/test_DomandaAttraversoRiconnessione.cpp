// A question a pick raises stands while the line is cut and the same ECU is
// found again: the connect loads the page again under the question, so that
// the list shows the ECU's value meanwhile. The answer that goes on writes
// the value picked, once, and the list shows it; the ECU then holds it.
#include <QtWidgets/QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "link/ModBlckTrame.h"
#include "settings/FRM_ZEBGestione.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/DueCentraline.h"
#include "e2e/SceltaLista.h"

namespace DomandaAttraversoRiconnessioneProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Immagine;
using ImmagineCentralina::Leggi;
using Piattaforma::RispostaMessaggio;

struct Lista {
    const char* nome;
    int32_t scheda;
    std::function<QComboBox*()> combo;
    // The answer that goes on with the change.
    RispostaMessaggio risposta;
    // The ECU commands its write goes out with, each once.
    std::vector<uint8_t> scritture;
};

std::vector<Lista> Liste() {
    return {
        {"TempoMortoGas", SCHEDA_GESTIONE, [] { return MDIFrm::IstanzaFRM_ZEBGestione->CmbTempoMortoGas; },
         RispostaMessaggio::Si, {CMD_WRITE_BLK15}},
        // Asked while the engine runs, as the simulated one does.
        {"TipoIniettori", SCHEDA_COMMUTAZIONE, [] { return MDIFrm::IstanzaFRM_ZEBCommutazione->CmbTipoInj; },
         RispostaMessaggio::Si, {CMD_WRITE_BLK3, CMD_WRITE_BLK15}},
    };
}

class DomandaAttraversoRiconnessione : public ::testing::TestWithParam<int>, public DueCentraline::Banco {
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
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, 60000));
        Lascia(2);
        Piattaforma::Copione::Azzera();
    }
};

TEST_P(DomandaAttraversoRiconnessione, LaSceltaScrittaUnaVoltaSullaStessaCentralina) {
    const Lista l = Liste().at(static_cast<size_t>(GetParam()));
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
    ASSERT_TRUE(AttendiFinche([&] { return trovata; }, 120000));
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
                         ::testing::Range(0, static_cast<int>(Liste().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Liste().at(static_cast<size_t>(i.param)).nome);
                         });

} // namespace DomandaAttraversoRiconnessioneProva
