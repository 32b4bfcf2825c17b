// The map editors' option lists (the multiplier and the second-injection
// percentages) on an ECU behind a serial line. A pick made from the keyboard
// in the open list, with an arrow on the closed list or with the mouse wheel
// is written once, with no box, and the ECU then holds it; a pick whose write
// the ECU refuses is told once and the list shows the ECU's value again; a
// pick that waits for the slot is written as it was made, whatever the list
// shows meanwhile. The view switch shows the view being written while its
// write is slow.
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"
#include "maps/OpzioniMappa.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "e2e/DueCentraline.h"
#include "e2e/SceltaLista.h"
#include "support/Lentezza.h"

namespace ListeOpzioniMappaProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Differenze;
using ImmagineCentralina::Immagine;
using ImmagineCentralina::Leggi;
using SceltaLista::Modo;

struct Lista {
    const char* nome;
    int32_t scheda;
    std::function<QComboBox*()> combo;
    uint8_t scrittura; // the ECU command its write goes out with
    size_t blocco, valore; // where the ECU holds it
    std::function<int32_t(int)> valoreVoce; // what the ECU holds for the list's item
};

int32_t Percentuale(QComboBox* c, int voce) {
    return OpzioniMappa::PercentualeScelta(c->itemText(voce).toStdString()).value_or(-1);
}

std::vector<Lista> Liste() {
    return {
        {"EditorMoltiplicatore", SCHEDA_MAPPA, [] { return MDIFrm::IstanzaFrmMatrix0->cmbmultiplier; },
         CMD_WRITE_BLK15, 15, 88,
         [](int voce) { return MDIFrm::IstanzaFrmMatrix0->ValoriMoltiplicatore.at(static_cast<size_t>(voce)); }},
        {"EditorPercentuale4", SCHEDA_MAPPA, [] { return MDIFrm::IstanzaFrmMatrix0->cmbpercsec4; }, CMD_WRITE_BLK16, 16, 28,
         [](int voce) { return Percentuale(MDIFrm::IstanzaFrmMatrix0->cmbpercsec4, voce); }},
        {"CarburazioneMoltiplicatore", SCHEDA_CARBURAZIONE,
         [] { return MDIFrm::IstanzaFRM_ZEBCarburazione0->cmbmultiplier; }, CMD_WRITE_BLK15, 15, 88,
         [](int voce) { return MDIFrm::IstanzaFRM_ZEBCarburazione0->ValoriMoltiplicatore.at(static_cast<size_t>(voce)); }},
        {"CarburazionePercentuale", SCHEDA_CARBURAZIONE,
         [] { return MDIFrm::IstanzaFRM_ZEBCarburazione0->cmbpercsec; }, CMD_WRITE_BLK16, 16, 13,
         [](int voce) { return Percentuale(MDIFrm::IstanzaFRM_ZEBCarburazione0->cmbpercsec, voce); }},
    };
}

class ListeOpzioniMappa : public ::testing::TestWithParam<int>, public DueCentraline::Banco {
protected:
    void SetUp() override { Prepara(20.0); }
    void TearDown() override { Chiudi(); }

    // The window started and list `l`'s page shown, the list in view.
    void Apri(const Lista& l, QComboBox*& c) {
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
        ASSERT_NO_FATAL_FAILURE(Mostra(l.scheda));
        c = l.combo();
        ASSERT_TRUE(c->isVisible());
    }
    // The page shown with the option lists in view and in step with the ECU.
    void Mostra(int32_t scheda) {
        ModMain::LivelloSup = -1;
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4);
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
    }
};

TEST_P(ListeOpzioniMappa, OgniSceltaScrittaUnaVoltaERifiutataTornaAllaCentralina) {
    const Lista l = Liste().at(static_cast<size_t>(GetParam()));
    QComboBox* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(Apri(l, c));
    Immagine prima = Leggi();

    for (const Modo modo : {Modo::ListaAperta, Modo::Freccia, Modo::Rotella}) {
        SCOPED_TRACE(SceltaLista::Nome(modo));
        const int da = c->currentIndex();
        ASSERT_GE(da, 0) << "the ECU's value is in the list";
        const int passo = SceltaLista::PassoVerso(c, da);
        const uint8_t altra = l.scrittura == CMD_WRITE_BLK15 ? CMD_WRITE_BLK16 : CMD_WRITE_BLK15;
        const int32_t scritture = relay->Passate(l.scrittura), altre = relay->Passate(altra);
        ASSERT_TRUE(SceltaLista::Scegli(f, c, modo, passo));
        EXPECT_EQ(c->currentIndex(), da + passo);
        Finisci();
        EXPECT_EQ(relay->Passate(l.scrittura), scritture + 1);
        EXPECT_EQ(relay->Passate(altra), altre);
        for (const auto& m : Piattaforma::Copione::Messaggi()) ADD_FAILURE() << "box: " << m.testo.toStdString();
        EXPECT_EQ(c->currentIndex(), da + passo);
        Riconnetti();
        const Immagine dopo = Leggi();
        EXPECT_NE(dopo.blocchi.at(l.blocco).at(l.valore), prima.blocchi.at(l.blocco).at(l.valore));
        EXPECT_EQ(ImmagineCentralina::DifferenzeOltre(prima, dopo, l.blocco, l.valore), "");
        Lascia(4);
        EXPECT_EQ(c->currentIndex(), da + passo);
        prima = dopo;
    }

    // The ECU refuses the write (it keeps what it held): the failure is told
    // once, and the list shows the ECU's value again.
    const int da = c->currentIndex();
    ecuB->RifiutaScritture(0xFB);
    Piattaforma::Copione::Azzera();
    ASSERT_TRUE(SceltaLista::Scegli(f, c, Modo::ListaAperta, SceltaLista::PassoVerso(c, da)));
    Finisci();
    ecuB->RifiutaScritture(0);
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);
    EXPECT_EQ(c->currentIndex(), da);
    Piattaforma::Copione::Azzera();
    Riconnetti();
    EXPECT_EQ(Differenze(prima, Leggi()), "");
    Lascia(4);
    EXPECT_EQ(c->currentIndex(), da);
}

// A pick made while the slot holds the list's own write waits, and is
// written as it was made, whatever the list shows by then. Meanwhile the
// ECU's value was changed by something else on the line, and the ECU refuses
// the write in the slot: the list shows the ECU's value while the box about
// the refusal stands; once it is answered the pick that waited goes out, and
// the ECU holds it.
TEST_P(ListeOpzioniMappa, SceltaInAttesaScrittaComeFatta) {
    const Lista l = Liste().at(static_cast<size_t>(GetParam()));
    QComboBox* c = nullptr;
    ASSERT_NO_FATAL_FAILURE(Apri(l, c));
    const int da = c->currentIndex();
    ASSERT_GE(da, 0) << "the ECU's value is in the list";
    const int prima = da + SceltaLista::PassoVerso(c, da);
    const int poi = da + SceltaLista::PassoVerso(c, da, prima);
    int altrove = 0;
    while (altrove == da || altrove == poi) ++altrove;
    ASSERT_LT(altrove, c->count());

    // The link tick held, as a long exchange holds it: the ECU's value is
    // changed on the line, the first pick's write stays in the slot, and the
    // second pick waits behind it.
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
    MDIFrm::Timer1Attivo = 1;
    {
        BloccoParametri b = TabellaBlocchi.at(l.blocco);
        b.Valori.at(l.valore) = l.valoreVoce(altrove);
        // Written as a procedure with its own record writes, outside any change.
        ModBlck::ModoLineaDue modo;
        EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                ModBlck::TramaDiBlocco(b, l.scrittura)),
                  ModPipe::EsitoTransazione::Fatta);
    }
    const bool inAttesa = SceltaLista::Scegli(f, c, Modo::ListaAperta, prima - da) &&
                          AttendiFinche([] { return ModMain::RichiestaPendente != 0; }, Lentezza::LimiteMs());
    const bool seconda = inAttesa && SceltaLista::Scegli(f, c, Modo::ListaAperta, poi - prima);
    ecuB->RifiutaScritture(0xFB, 0, 1);
    bool boxVisto = false, mostrataAltrove = false;
    Piattaforma::Copione::ImpostaFinestraAperta([&] {
        if (std::exchange(boxVisto, true)) return;
        mostrataAltrove = AttendiFinche([&] { return c->currentIndex() == altrove; }, Lentezza::LimiteMs());
    });
    MDIFrm::Timer1Attivo = 0;
    ASSERT_TRUE(inAttesa) << "the first pick was never posted";
    ASSERT_TRUE(seconda);
    ASSERT_NO_FATAL_FAILURE(Finisci());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    ASSERT_TRUE(boxVisto) << "the refusal was never told";
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u) << TestiBox();
    EXPECT_TRUE(mostrataAltrove) << "while its box stood the list never showed what the ECU held";
    EXPECT_EQ(c->currentIndex(), poi);
    Riconnetti();
    Lascia(4);
    EXPECT_EQ(c->currentIndex(), poi) << "the ECU holds another value than the pick that waited";
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, ListeOpzioniMappa, ::testing::Range(0, static_cast<int>(Liste().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(Liste().at(static_cast<size_t>(i.param)).nome);
                         });

// The full editor's view switch pressed while its write is slow on the line
// (the threshold table's reply held back until several display ticks have
// passed, within the ECU wait): the switch
// never shows the view it had while the new one is being written, and shows
// the new one once it is written, whatever page the write then shows (turned
// on, the coarse view, where the editor's page no longer ticks); the ECU
// holds it.
class InterruttoreVista : public ::testing::Test, public DueCentraline::Banco {
protected:
    void SetUp() override { Prepara(1.0); }
    void TearDown() override { Chiudi(); }
};

TEST_F(InterruttoreVista, MaiLaVistaDiPrimaMentreLaNuovaVieneScritta) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ModMain::LivelloSup = -1;
    ModMain::LivelloExp = -1;
    auto ridotta = [](const Immagine& i) { return (i.soglie[15] & 0x08) != 0; };
    QCheckBox* b = MDIFrm::IstanzaFrmMatrix0->ChkSIM;
    // Both ways: whichever view the ECU holds first, then back.
    for (int volta = 0; volta < 2; ++volta) {
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
        Lascia(2);
        ASSERT_TRUE(b->isVisible() && b->isEnabled());
        const bool prima = b->isChecked();
        SCOPED_TRACE(prima ? "turned off" : "turned on");
        ASSERT_EQ(ridotta(SuLinea()), prima);
        int indietro = 0;
        const QMetaObject::Connection k = QObject::connect(
            b, &QAbstractButton::toggled, [&indietro, prima](bool acceso) { indietro += acceso == prima; });
        relay->TrattieniUnaVolta(CMD_WRITE_SOGLIE, 0);
        {
            // Space on the focused switch, as on a person's keyboard.
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            b->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(b, Qt::Key_Space);
        }
        ASSERT_EQ(b->isChecked(), !prima);
        ASSERT_TRUE(AttendiFinche([this] { return relay->Trattenute() > 0; }, Lentezza::LimiteMs()));
        Lascia(3);
        relay->Rilascia();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        QObject::disconnect(k);
        EXPECT_EQ(indietro, 0) << "shown as before while the new view was being written";
        EXPECT_EQ(b->isChecked(), !prima);
        EXPECT_EQ(ridotta(SuLinea()), !prima);
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty()) << TestiBox();
    }
}

} // namespace ListeOpzioniMappaProva
