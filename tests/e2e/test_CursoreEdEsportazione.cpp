// The switchover page's bad-bit slider moved by each kind of input, and the
// archive page's export answered across a connect, in the whole program on a
// serial line. The input runs with no test context around it: the program's
// own stamps give each event the generation of the page it reaches.
// - Each settled move of the slider is written into the ECU (read back from
//   it) and the slider shows what the ECU holds; a write the ECU refuses
//   leaves the slider on the ECU's value.
// - The export asked on A, its file dialog answered once B is found: no file,
//   one box, which says so. Answered once A is found again with the same data: the file of
//   A's data, written once, no box.
#include <QtCore/QDir>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "controls/PulsanteGrafico.h"
#include "config/FRM_ZEBLoadSave.h"
#include "config/ModMainSalvataggio.h"
#include "controls/CursoreScritto.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainRichieste.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMappeDati.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/CursoreProva.h"
#include "support/TastiProva.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/DueCentraline.h"
#include "support/Lentezza.h"

namespace CursoreEdEsportazione {

using AvvioE2e::AttendiFinche;

class SuLinea : public ::testing::Test, public DueCentraline::Banco {
protected:
    void SetUp() override { Prepara(20.0); }
    void TearDown() override { Chiudi(); }

    // The switchover page shown with its expert controls, the link idle, no box recorded.
    QSlider* MostraCursore() {
        ModMain::LivelloExp = -1;
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_COMMUTAZIONE);
        Lascia(4);
        EXPECT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
        Piattaforma::Copione::Azzera();
        QSlider* s = MDIFrm::IstanzaFRM_ZEBCommutazione->SldBadBit;
        EXPECT_TRUE(s->isVisible());
        return s;
    }
    // The move's write, if any, carried out and the link idle again.
    void Assesta(QSlider* s) {
        ASSERT_TRUE(AttendiFinche(
            [s] {
                const CursoreScritto* c = CursoreScritto::Di(s);
                return (!c || (!c->InSospeso() && !c->InAttesaEsito())) && ModMain::RichiestaPendente == 0 &&
                       Connesso();
            }, Lentezza::LimiteMs()));
        Finisci(2);
    }
    // Block 3 word 47 as the ECU holds it: read through the relay.
    int32_t BadBitCentralina() {
        Finisci(2);
        const ImmagineCentralina::Immagine ecu = Banco::SuLinea();
        const auto blocco = ecu.blocchi.find(3);
        return blocco != ecu.blocchi.end() && blocco->second.size() > 47 ? blocco->second[47] : -1;
    }
    // What the user's input runs in: no context but the program's own.
    const ModMain::ContestoDati nessuno_{ModMain::GenerazioneNessuna};
};

// ---- The bad-bit slider ----

struct Mossa {
    const char* nome;
    std::function<void(QSlider*)> fai;
};

Mossa Tasto(const char* nome, Qt::Key k) {
    return {nome, [k](QSlider* s) { SupportoTest::Batti(s, k); }};
}
Mossa Ruota(const char* nome, int scatti) {
    return {nome, [scatti](QSlider* s) { SupportoTest::Ruota(s, scatti); }};
}
Mossa Solco(const char* nome, bool avanti) {
    return {nome, [avanti](QSlider* s) { SupportoTest::ClicSolco(s, avanti); }};
}
Mossa Trascina(const char* nome, int valore) {
    return {nome, [valore](QSlider* s) { SupportoTest::Trascina(s, valore); }};
}

// Each kind of input, from the minimum on: each moves the slider from where
// the one before left it.
std::vector<Mossa> Mosse() {
    return {
        Tasto("End", Qt::Key_End),
        Ruota("wheel back", -1),
        Ruota("wheel on", 1),
        Tasto("Left", Qt::Key_Left),
        Tasto("Right", Qt::Key_Right),
        Tasto("PageDown", Qt::Key_PageDown),
        Tasto("PageUp", Qt::Key_PageUp),
        Solco("groove back", false),
        Solco("groove on", true),
        Tasto("Home", Qt::Key_Home),
        Trascina("drag", 8),
        {"held Right", [](QSlider* s) { SupportoTest::TieniTasto(s, Qt::Key_Right, 3); }},
        {"held groove",
         [](QSlider* s) {
             const QRect g = SupportoTest::ParteCursore(s, QStyle::SC_SliderGroove);
             const int da = s->value();
             SupportoTest::TieniPremuto(s, QPointF(g.right() - 1, g.center().y()),
                                        [&] { return s->value() >= std::min(s->maximum(), da + 3); });
         }},
    };
}

// Every move is written into the ECU, with no box, and the slider shows what
// the ECU then holds.
TEST_F(SuLinea, CursoreScrittoDaOgniMossa) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    QSlider* s = MostraCursore();
    ASSERT_GE(s->maximum(), 12);
    std::vector<Mossa> mosse = Mosse();
    if (s->value() != s->minimum()) mosse.insert(mosse.begin(), Tasto("Home first", Qt::Key_Home));
    for (const Mossa& m : mosse) {
        SCOPED_TRACE(m.nome);
        const int prima = s->value();
        m.fai(s);
        const int mosso = s->value();
        ASSERT_NE(mosso, prima);
        ASSERT_NO_FATAL_FAILURE(Assesta(s));
        EXPECT_EQ(s->value(), mosso);
        EXPECT_EQ(BadBitCentralina(), mosso);
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    }
}

// The ECU refuses the write: the slider goes back to what the ECU holds, and
// the failure is told.
TEST_F(SuLinea, CursoreNonScrittoTornaAlValoreDellaCentralina) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    QSlider* s = MostraCursore();
    const int32_t tenuto = BadBitCentralina();
    ASSERT_EQ(s->value(), tenuto);
    const bool giu = tenuto > s->minimum();
    ecuB->RifiutaScritture(0xFB);
    for (const Mossa& m : {Ruota("wheel", giu ? -1 : 1), Tasto("key", giu ? Qt::Key_Left : Qt::Key_Right),
                           Trascina("drag", giu ? s->minimum() : s->maximum())}) {
        SCOPED_TRACE(m.nome);
        Piattaforma::Copione::Azzera();
        m.fai(s);
        ASSERT_NE(s->value(), tenuto);
        ASSERT_NO_FATAL_FAILURE(Assesta(s));
        EXPECT_EQ(s->value(), tenuto);
        EXPECT_FALSE(Piattaforma::Copione::Messaggi().empty());
    }
    ecuB->RifiutaScritture(0);
    EXPECT_EQ(BadBitCentralina(), tenuto);
}

// ---- The archive page's export across a connect ----

// "Not exported: ... No file was written."
constexpr int16_t VoceEsportazioneNonScritta = 1060;

class Esportazione : public SuLinea, public ::testing::WithParamInterface<bool> {};

// Export pressed on A, its file dialog left open while the line is cut and an
// ECU is found, then a name picked.
TEST_P(Esportazione, SoloDeiDatiDellaCentralinaDiPrima) {
    const bool trovaB = GetParam();
    ASSERT_NO_FATAL_FAILURE(AvviaSuA());
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_ARCHIVIO);
    Lascia(4);
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs()));
    Piattaforma::Copione::Azzera();
    FRM_ZEBLoadSave* p = MDIFrm::IstanzaFRM_ZEBLoadSave;
    // Ctrl+Shift+Alt+X shows the button.
    ModMain::TastoXPremuto = 0;
    SupportoTest::Batti(p, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_TRUE(p->CmdExport->isVisible());
    const std::string cartella = base.File("Data/esportata");
    std::filesystem::create_directories(cartella);
    const std::string file = cartella + "/blocchi.txt";
    // A's data as the export shows them.
    const std::string atteso = ModMain::ComponiEsportazione(TabellaBlocchi, ModMain::MatSoglie);
    CentralinaSuPty& trovata = trovaB ? *ecuB : *ecuA;
    TrovaADialogoAperto(trovata);
    Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
    SupportoTest::Clic(p->CmdExport);
    ASSERT_TRUE(dialogoAperto);
    ASSERT_TRUE(ricercaFinita);
    Piattaforma::Copione::ImpostaFinestraAperta({});
    Finisci();
    std::vector<std::string> mostrati;
    for (const auto& m : Piattaforma::Copione::Messaggi()) mostrati.push_back(m.testo.toStdString());
    // Its own box, which says no file was written; not the one of a change not written into an ECU.
    const std::string nonEsportata = ModMain::VoceLingua(VoceEsportazioneNonScritta).toStdString();
    EXPECT_EQ(mostrati, trovaB ? std::vector<std::string>{nonEsportata} : std::vector<std::string>{});
    std::vector<std::string> scritti;
    for (const auto& f : std::filesystem::directory_iterator(cartella)) scritti.push_back(f.path().string());
    if (trovaB) {
        EXPECT_TRUE(scritti.empty());
    } else {
        EXPECT_EQ(scritti, std::vector<std::string>{file});
        // Its text is long: told apart by size and equality only.
        const std::string scritto = base.Leggi("Data/esportata/blocchi.txt");
        EXPECT_EQ(scritto.size(), atteso.size());
        EXPECT_TRUE(scritto == atteso) << "the file is not A's data as shown when the export was asked";
    }
}

INSTANTIATE_TEST_SUITE_P(DueCentraline, Esportazione, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "TrovaB" : "TrovaA"; });

} // namespace CursoreEdEsportazione
