// The two ticks never stop the program's link or its screen. An error no step
// of the link tick handles, thrown in the live poll or in the search, is told
// once, and the link searches and connects again. A dialog the user opens
// while the display tick comes round holds no screen update: the live values
// behind it keep changing and a line gone dead shows on the connection icon.
#include <algorithm>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/FRM_ZEBConnected.h"
#include "shell/FRM_ZEBDashBoard.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/SupportoTest.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

// A namespace of its own: the test sources are compiled together.
namespace TickCadute {

using AvvioE2e::AttendiFinche;

// Live values stored by the link: each reply of the live block that differs from the last.
struct CambiLive {
    std::string ultima;
    int cambi = 0;
    void Guarda() {
        const std::string& r = TabellaBlocchi[1].UltimaRisposta;
        if (r != ultima) ++cambi;
        ultima = r;
    }
};

// An error thrown inside the link tick: once the program is connected, the
// block decoder's step throws `volte` times while the link is in `stato`
// (the live poll's block when connected); the search and the connect go on.
TEST(TickCadute, UnErroreNelTickEDettoUnaVoltaELaLineaRiparte) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
    const ModBlck::PassoTipoBlocco originale = ModBlck::PassoDecodificaTipo;

    struct Caso {
        const char* nome;
        int32_t stato;
        int volte;
        int16_t voce;
        std::function<void()> avvio;
    };
    const Caso casi[] = {
        {"live poll", STATO_CONNESSO, 3, 1041, {}},
        {"search", STATO_RICERCA, 2, 1040, [] { ModMain::RiconnessioneRichiesta = 1; }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Piattaforma::Copione::Azzera();
        int lanciati = 0;
        const std::string perche = std::string("injected in the ") + c.nome;
        ModBlck::PassoDecodificaTipo = [&](BloccoParametri& b) {
            if (lanciati < c.volte && ModMain::StatoConnessione == c.stato && (c.stato != STATO_CONNESSO || b.Tipo == 1)) {
                ++lanciati;
                throw std::runtime_error(perche);
            }
            if (originale) originale(b);
        };
        if (c.avvio) c.avvio();
        CambiLive live;
        const bool ripartito = AttendiFinche(
            [&] {
                if (lanciati == c.volte && ModMain::StatoConnessione == STATO_CONNESSO) live.Guarda();
                return live.cambi > 3;
            },
            Lentezza::LimiteMs());
        ModBlck::PassoDecodificaTipo = originale;
        EXPECT_EQ(lanciati, c.volte);
        EXPECT_TRUE(ripartito) << "state " << ModMain::StatoConnessione << ", tick flag " << int(MDIFrm::Timer1Attivo);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].testo, ModMain::VoceEDettagli(c.voce, QString::fromStdString(perche)));
        EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Critica);
    }
    ModBlck::PassoDecodificaTipo = originale;
    f->close();
    AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs());
    AvvioE2e::Chiudi();
}

// The same error again at a later search is told again once the link has
// been elsewhere meanwhile: here the search throws at every pass (told once),
// the technician stops it and works offline, then asks for the ECU again.
TEST(TickCadute, LoStessoErroreDopoUnPassaggioOfflineEDettoDiNuovo) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
    const ModBlck::PassoTipoBlocco originale = ModBlck::PassoDecodificaTipo;
    Piattaforma::Copione::Azzera();
    const std::string perche = "injected in the search";
    int daLanciare = 1000;
    int lanciati = 0;
    ModBlck::PassoDecodificaTipo = [&](BloccoParametri& b) {
        if (daLanciare > 0 && ModMain::StatoConnessione == STATO_RICERCA) {
            --daLanciare;
            ++lanciati;
            throw std::runtime_error(perche);
        }
        if (originale) originale(b);
    };
    ModMain::RiconnessioneRichiesta = 1;
    EXPECT_TRUE(AttendiFinche([&] { return lanciati >= 3; }, Lentezza::LimiteMs()));
    EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), 1u);

    // STOP: offline, whatever point of the search the tick stands at.
    daLanciare = 0;
    ModMain::RiconnessioneRichiesta = 0;
    ModMain::LineaPersa = 1;
    EXPECT_TRUE(AttendiFinche(
        [] { return ModMain::StatoConnessione == STATO_OFFLINE && MDIFrm::Timer1Attivo == 0; }, Lentezza::LimiteMs()));

    daLanciare = 1;
    const int prima = lanciati;
    ModMain::RiconnessioneRichiesta = 1;
    CambiLive live;
    EXPECT_TRUE(AttendiFinche(
        [&] {
            if (lanciati > prima && ModMain::StatoConnessione == STATO_CONNESSO) live.Guarda();
            return live.cambi > 3;
        },
        Lentezza::LimiteMs()));
    ModBlck::PassoDecodificaTipo = originale;
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 2u);
    for (const auto& x : m) EXPECT_EQ(x.testo, ModMain::VoceEDettagli(1040, QString::fromStdString(perche)));
    f->close();
    AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs());
    AvvioE2e::Chiudi();
}

// The openings of one dialog (0: the axes editor, 1: the value dialog) from
// `prima` to `ultima`, spread over the display tick's period as all the
// openings of the dialog are.
struct ParteDiAperture {
    int dialogo;
    int prima;
    int ultima;
};
void PrintTo(const ParteDiAperture& a, std::ostream* o) {
    *o << (a.dialogo == 0 ? "axes editor" : "value dialog") << " openings " << a.prima << "-" << a.ultima;
}

// The program connected to a simulated ECU behind a relay on a serial line,
// with the clock faster, on the map page.
class SchermoConDialogo : public ::testing::TestWithParam<ParteDiAperture> {
protected:
    static constexpr double Accelerazione = 20.0;

    void SetUp() override {
        base.Scrivi("lng/diz.con", "0\r\n");
        AvvioE2e::PreparaLineaSeriale(base, radice_);
        if (HasFatalFailure()) return;
        ecu = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false);
        ASSERT_FALSE(ecu->Dispositivo().empty());
        relay = std::make_unique<RelayCorrotto>(ecu->Dispositivo());
        ASSERT_FALSE(relay->Dispositivo().empty());
        AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo());
        Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);
        f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_MAPPA);
        ASSERT_TRUE(
            AttendiFinche([] { return ModMain::RichiestaPendente == 0 && !ModMain::NonLette.Vettori; },
                          Lentezza::LimiteMs()));
    }
    void TearDown() override {
        AvvioE2e::ChiudiLineaSeriale(f, radice_);
        relay.reset();
        ecu.reset();
    }

    SupportoTest::CartellaBase base;
    std::unique_ptr<CentralinaSuPty> ecu;
    std::unique_ptr<RelayCorrotto> relay;
    MDIFrm::MDIForm* f = nullptr;

private:
    std::string radice_;
};

// What the dashboard strip shows of the live values.
QString Cruscotto() {
    QString t;
    for (const auto* v : {&MDIFrm::IstanzaFRM_ZEBDashBoard->LABDXH, &MDIFrm::IstanzaFRM_ZEBDashBoard->LABDXL})
        for (const QLabel* l : *v) t += l->text() + '|';
    return t;
}

// The connection icon's picture: true while it shows a frame of the search.
bool IconaDiRicerca() {
    auto* p = MDIFrm::IstanzaFRM_ZEBConnected;
    const QImage mostrata = p->IMG->pixmap().toImage();
    for (int k = 0; k <= 4; ++k)
        if (p->IMG_BUFFER[static_cast<size_t>(k)]->pixmap().toImage() == mostrata) return true;
    return false;
}

// Picks up the display timer's next tick before the tick itself runs.
class AllaProssimaVisualizzazione : public QObject {
public:
    explicit AllaProssimaVisualizzazione(QTimer* timer) : timer_(timer) { timer_->installEventFilter(this); }
    ~AllaProssimaVisualizzazione() override { timer_->removeEventFilter(this); }
    std::function<void()> azione;

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer && azione) std::exchange(azione, nullptr)();
        return false;
    }

private:
    QTimer* timer_;
};

// Each dialog's openings, and how many a case takes.
constexpr int Aperture = 30;
constexpr int AperturePerCaso = 10;

// The axes editor and the value dialog, each opened 30 times by the user's
// input arriving at a point spread over the display tick's period, from the
// tick's start (queued as the tick comes due) onwards. While each stands
// open the screen's live values keep changing; the line goes dead and the
// connection icon shows the search within the usual time; the line comes
// back and the link connects again before the dialog closes. A case takes
// ten openings of one dialog.
TEST_P(SchermoConDialogo, UnDialogoApertoNelGiroDelDisplayNonFermaLoSchermo) {
    // A line gone dead shows on the icon with no dialog open.
    relay->muto = true;
    ASSERT_TRUE(AttendiFinche([] { return IconaDiRicerca(); }, Lentezza::LimiteMs()));
    relay->muto = false;
    ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));

    auto* mappa = MDIFrm::IstanzaFrmMatrix0;
    struct Caso {
        const char* nome;
        // The user's input, queued as the window system queues it.
        std::function<void()> input;
        // Closes the dialog once the steps are done (the scripted ones close by themselves).
        std::function<void()> chiudi;
    };
    const Caso casi[] = {
        {"axes editor",
         [mappa] {
             QWidget* b = mappa->CmdChgAxis;
             const QPointF p(b->width() / 2.0, b->height() / 2.0);
             QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, p, b->mapToGlobal(p),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, p, b->mapToGlobal(p),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         },
         {}},
        {"value dialog",
         [mappa] {
             QCoreApplication::postEvent(mappa->GrdInj, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
             QCoreApplication::postEvent(mappa->GrdInj,
                                         new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
         },
         [] { ModMapEditor::IstanzaFrmEnterValue()->Annulla(); }},
    };
    const ParteDiAperture a = GetParam();
    const Caso& c = casi[a.dialogo];
    for (int volta = a.prima; volta <= a.ultima; ++volta) {
        SCOPED_TRACE(std::string(c.nome) + " opening " + std::to_string(volta));
        Piattaforma::Copione::Azzera();
        enum Fase { Chiuso, ValoriFermi, LineaMorta, Ricerca, Riconnesso } fase = Chiuso;
        bool chiuso = false;
        int cambi = 0;
        QString visto;
        QElapsedTimer daFase;
        auto avanza = [&](Fase nuova) {
            fase = nuova;
            daFase.start();
        };
        // The user's steps while the dialog stands open.
        auto passo = [&] {
            switch (fase) {
            case Chiuso: return;
            case ValoriFermi: {
                const QString ora = Cruscotto();
                if (ora != visto) ++cambi;
                visto = ora;
                if (cambi < 4) return;
                relay->muto = true;
                avanza(LineaMorta);
                return;
            }
            case LineaMorta:
                if (!IconaDiRicerca()) return;
                relay->muto = false;
                avanza(Ricerca);
                return;
            case Ricerca:
                if (ModMain::StatoConnessione == STATO_CONNESSO) avanza(Riconnesso);
                return;
            case Riconnesso: return;
            }
        };
        auto finito = [&] {
            if (fase == Riconnesso) return true;
            // A step that never comes (a link or screen the dialog stopped)
            // ends the opening; one merely slowed by a loaded machine does not.
            return fase != Chiuso && daFase.elapsed() > Lentezza::LimiteMs();
        };
        QElapsedTimer daInput;
        QTimer passi;
        QObject::connect(&passi, &QTimer::timeout, [&] {
            // A dialog that never opened ends the opening.
            if (fase == Chiuso && daInput.isValid() && daInput.elapsed() > Lentezza::LimiteMs()) chiuso = true;
            passo();
            if (!c.chiudi || chiuso || !finito()) return;
            chiuso = true;
            c.chiudi();
        });
        passi.start(5);
        Piattaforma::Copione::ImpostaFinestraAperta([&] {
            avanza(ValoriFermi);
            AttendiFinche(finito, Lentezza::LimiteMs());
            chiuso = true;
        });
        const bool valore = c.chiudi != nullptr;
        // The value dialog says it is open through its own wait: the first step sees it.
        QTimer aperto;
        QObject::connect(&aperto, &QTimer::timeout, [&] {
            if (valore && fase == Chiuso && ModMapEditor::IstanzaFrmEnterValue() &&
                ModMapEditor::IstanzaFrmEnterValue()->isVisible())
                avanza(ValoriFermi);
        });
        aperto.start(1);
        const int ritardoMs = volta * 100 / Aperture;
        AllaProssimaVisualizzazione prossima(f->Timer2);
        ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0; }, Lentezza::LimiteMs()));
        prossima.azione = [&] {
            daInput.start();
            if (ritardoMs == 0) c.input();
            else QTimer::singleShot(ritardoMs, c.input);
        };
        EXPECT_TRUE(AttendiFinche([&] { return chiuso; }, Lentezza::LimiteMs()));
        EXPECT_EQ(fase, Riconnesso) << "the screen's live values changed " << cambi << " times";
        Piattaforma::Copione::ImpostaFinestraAperta({});
        relay->muto = false;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
        if (HasFailure()) return;
    }
}

std::vector<ParteDiAperture> TutteLeAperture() {
    std::vector<ParteDiAperture> v;
    for (int dialogo = 0; dialogo < 2; ++dialogo)
        for (int prima = 0; prima < Aperture; prima += AperturePerCaso)
            v.push_back({dialogo, prima, std::min(prima + AperturePerCaso, Aperture) - 1});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Aperture, SchermoConDialogo, ::testing::ValuesIn(TutteLeAperture()),
                         [](const ::testing::TestParamInfo<ParteDiAperture>& i) {
                             return std::string(i.param.dialogo == 0 ? "EditorAssi" : "DialogoValore") + "_" +
                                    std::to_string(i.param.prima) + "a" + std::to_string(i.param.ultima);
                         });

} // namespace TickCadute
