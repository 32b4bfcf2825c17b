// A slider or scroll bar that sets an ECU value writes each change the user
// makes once it settles, whatever moved it, and shows what the ECU holds when
// the change cannot be written. The events go through the application object
// with no test context around them: the control's place gives their
// generation, as the main window's stamps do.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AttesaEventi.h"
#include "controls/CursoreScritto.h"
#include "engine/AvvisoSlot.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRichieste.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Applicazione.h"
#include "support/CursoreProva.h"
#include "support/Ripristino.h"
#include "support/TastiProva.h"
#include "support/Lentezza.h"

namespace {

using AttesaEventi::AttendiFinche;

// The generation every input to a widget runs with, as the main window's
// stamp of the form a control lies in gives it.
uint32_t timbro = ModMain::GenerazioneNessuna;
bool NelLuogo(Piattaforma::Applicazione& app, QObject* o, QEvent* e) {
    const ModMain::ContestoDati contesto(o->isWidgetType() && !Piattaforma::PostataDaCodice(e) ? timbro : ModMain::GenerazioneNessuna);
    return app.Consegna(o, e);
}

// One write the control asked for: its value and the generation it ran with.
struct Scrittura {
    int valore;
    uint32_t generazione;
};

class CursoreScrittoProva : public ::testing::Test {
protected:
    void SetUp() override {
        ModMain::AzzeraOrigine();
        ModMain::RichiestaPendente.Svuota();
        timbro = ModMain::GenerazioneDati;
        Piattaforma::AttornoAllEvento = &NelLuogo;
    }
    void TearDown() override {
        Piattaforma::AttornoAllEvento = nullptr;
        ModMain::RichiestaPendente.Svuota();
        ModMain::AzzeraOrigine();
    }

    // The control on a shown window, at `valore` of what the ECU holds, the
    // helper built with `regole` around the recording write.
    template <class C>
    C* Costruisci(int minimo, int massimo, int passoPagina, bool attendeSlot = false, bool ogniRilascio = false) {
        finestra_ = std::make_unique<QWidget>();
        finestra_->resize(300, 60);
        auto* c = new C(Qt::Horizontal, finestra_.get());
        c->setGeometry(10, 10, 240, 24);
        c->setRange(minimo, massimo);
        c->setPageStep(passoPagina);
        c->setValue(ecu_.value_or(minimo));
        new CursoreScritto(c, {[this](int v) {
                                   scritture_.push_back({v, ModMain::GenerazioneContesto});
                                   if (!accetta_) return false;
                                   ModMain::ImpostaRichiesta(REQ_WRITE_BLK3);
                                   return true;
                               },
                               [this] { return ecu_; }, attendeSlot, ogniRilascio});
        finestra_->show();
        return c;
    }
    // The request the control posted carried out: the ECU holds `valore`.
    void Eseguita(std::optional<int> valore) {
        ecu_ = valore;
        ModMain::RichiestaPendente.Svuota();
    }

    std::unique_ptr<QWidget> finestra_;
    std::vector<Scrittura> scritture_;
    std::optional<int> ecu_ = 50;
    bool accetta_ = true;
    // The test body is no input: its events carry the generation of their place.
    const ModMain::ContestoDati nessuno_{ModMain::GenerazioneNessuna};
};

// Every way the user moves a slider or scroll bar gives one write of the value
// it settled on, in the generation of the place it was made.
TEST_F(CursoreScrittoProva, OgniMossaUnaScrittura) {
    struct Caso {
        const char* nome;
        bool barra; // a scroll bar, else a slider
        bool tracciamento;
        std::function<void(QAbstractSlider*)> mossa;
    };
    const std::vector<Caso> casi = {
        {"wheel", false, true, [](QAbstractSlider* c) { SupportoTest::Ruota(c, 1); }},
        {"wheel back", true, false, [](QAbstractSlider* c) { SupportoTest::Ruota(c, -1); }},
        {"Right", false, true, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_Right); }},
        {"Left", true, false, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_Left); }},
        {"PageUp", false, true, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_PageUp); }},
        {"PageDown", true, false, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_PageDown); }},
        {"Home", false, true, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_Home); }},
        {"End", true, false, [](QAbstractSlider* c) { SupportoTest::Batti(c, Qt::Key_End); }},
        {"Right held", false, true, [](QAbstractSlider* c) { SupportoTest::TieniTasto(c, Qt::Key_Right, 6); }},
        {"Left held", true, false, [](QAbstractSlider* c) { SupportoTest::TieniTasto(c, Qt::Key_Left, 4); }},
        {"drag, tracking", false, true, [](QAbstractSlider* c) { SupportoTest::Trascina(c, 80); }},
        {"drag, no tracking", true, false, [](QAbstractSlider* c) { SupportoTest::Trascina(c, 20); }},
        {"scroll-bar drag, tracking", true, true, [](QAbstractSlider* c) { SupportoTest::Trascina(c, 70); }},
        {"groove", false, true, [](QAbstractSlider* c) { SupportoTest::ClicSolco(c, true); }},
        {"scroll-bar groove", true, false, [](QAbstractSlider* c) { SupportoTest::ClicSolco(c, false); }},
        {"held arrow", true, false,
         [](QAbstractSlider* c) { SupportoTest::TieniFreccia(static_cast<QScrollBar*>(c), 4); }},
        {"held groove", false, true,
         [](QAbstractSlider* c) {
             const QRect s = SupportoTest::ParteCursore(c, QStyle::SC_SliderGroove);
             const int da = c->value();
             SupportoTest::TieniPremuto(c, QPointF(s.right() - 1, s.center().y()),
                                        [&] { return c->value() >= std::min(c->maximum(), da + 2 * c->pageStep()); });
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        scritture_.clear();
        ecu_ = 50;
        QAbstractSlider* c = caso.barra ? static_cast<QAbstractSlider*>(Costruisci<QScrollBar>(0, 100, 10))
                                        : static_cast<QAbstractSlider*>(Costruisci<QSlider>(0, 100, 10));
        c->setTracking(caso.tracciamento);
        caso.mossa(c);
        ASSERT_NE(c->value(), 50);
        ASSERT_EQ(scritture_.size(), 1u);
        EXPECT_EQ(scritture_[0].valore, c->value());
        EXPECT_EQ(scritture_[0].generazione, ModMain::GenerazioneDati);
        EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);
        // Written: the control keeps the value once the request has gone.
        const int scritto = c->value();
        Eseguita(scritto);
        ASSERT_TRUE(AttendiFinche([&] { return !CursoreScritto::Di(c)->InAttesaEsito(); }, Lentezza::LimiteMs()));
        EXPECT_EQ(c->value(), scritto);
    }
}

// Values the program sets write nothing, nor does a move that leaves the value
// where it was; a key the control ignores writes nothing on its release.
TEST_F(CursoreScrittoProva, NessunaScritturaSenzaMossa) {
    auto* c = Costruisci<QSlider>(0, 100, 10);
    c->setValue(70);
    c->setValue(30);
    SupportoTest::Batti(c, Qt::Key_A);
    c->setValue(100);
    SupportoTest::Batti(c, Qt::Key_End);
    SupportoTest::Ruota(c, 1);
    EXPECT_TRUE(scritture_.empty());
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
}

// A change that cannot be written (the page refuses it: a taken slot), or
// whose write failed or was refused, leaves the control on what the ECU
// holds; with that unknown, on what the program last set.
TEST_F(CursoreScrittoProva, NonScrittaTornaAlValoreDellaCentralina) {
    auto* c = Costruisci<QScrollBar>(0, 100, 10);
    accetta_ = false;
    SupportoTest::Ruota(c, 1);
    ASSERT_EQ(scritture_.size(), 1u);
    EXPECT_EQ(c->value(), 50);
    SupportoTest::Trascina(c, 90);
    EXPECT_EQ(c->value(), 50);

    // Posted, then the write failed: the ECU still holds 50.
    accetta_ = true;
    SupportoTest::Batti(c, Qt::Key_PageUp);
    EXPECT_NE(c->value(), 50);
    EXPECT_EQ(scritture_.back().valore, c->value());
    Eseguita(50);
    ASSERT_TRUE(AttendiFinche([&] { return c->value() == 50; }, Lentezza::LimiteMs()));

    // What the ECU holds not known: back to what the program set last.
    ecu_.reset();
    c->setValue(40);
    accetta_ = false;
    SupportoTest::Batti(c, Qt::Key_End);
    EXPECT_EQ(c->value(), 40);
}

// A slider that waits for the slot: its change is posted once the slot is
// empty, once, with the value it settled on and the generation of its input,
// though the timer that posts it runs with none; a connect to another ECU's
// data drops it unposted, and the control shows that ECU's value.
TEST_F(CursoreScrittoProva, InAttesaDelloSlot) {
    auto* c = Costruisci<QSlider>(1, 15, 1, true, true);
    ecu_ = 8;
    c->setValue(8);
    const uint32_t generazione = ModMain::GenerazioneDati;
    ModMain::ImpostaRichiesta(REQ_READ_BLK3);
    SupportoTest::Ruota(c, 1);
    SupportoTest::Batti(c, Qt::Key_Right);
    const int mosso = c->value();
    ASSERT_GT(mosso, 9);
    EXPECT_TRUE(scritture_.empty());
    EXPECT_TRUE(CursoreScritto::Di(c)->InSospeso());
    // A reload before the slot is free does not change what is written.
    c->setValue(8);
    ModMain::RichiestaPendente.Svuota();
    ASSERT_TRUE(AttendiFinche([&] { return !scritture_.empty(); }, Lentezza::LimiteMs()));
    ASSERT_EQ(scritture_.size(), 1u);
    EXPECT_EQ(scritture_[0].valore, mosso);
    EXPECT_EQ(scritture_[0].generazione, generazione);

    // Every release writes, moved or not: a click on the thumb.
    Eseguita(mosso);
    ASSERT_TRUE(AttendiFinche([&] { return !CursoreScritto::Di(c)->InAttesaEsito(); }, Lentezza::LimiteMs()));
    c->setValue(mosso);
    scritture_.clear();
    const QPointF pollice = SupportoTest::ParteCursore(c, QStyle::SC_SliderHandle).center();
    SupportoTest::Mouse(c, QEvent::MouseButtonPress, pollice, Qt::LeftButton);
    SupportoTest::Mouse(c, QEvent::MouseButtonRelease, pollice, Qt::NoButton);
    ASSERT_EQ(scritture_.size(), 1u);
    EXPECT_EQ(scritture_[0].valore, mosso);
    Eseguita(mosso);

    // Waiting when another ECU is found: nothing posted, its value shown.
    scritture_.clear();
    ModMain::ImpostaRichiesta(REQ_READ_BLK3);
    SupportoTest::Batti(c, Qt::Key_Home);
    ASSERT_TRUE(CursoreScritto::Di(c)->InSospeso());
    ++ModMain::GenerazioneDati;
    ModMain::MarcaModifica::ScartaDiAltreGenerazioni();
    ecu_ = 12;
    ModMain::RichiestaPendente.Svuota();
    ASSERT_TRUE(AttendiFinche([&] { return !CursoreScritto::Di(c)->InSospeso(); }, Lentezza::LimiteMs()));
    EXPECT_TRUE(scritture_.empty());
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(c->value(), 12);
}

// A change waiting for the slot is written on the slot's notice that it has
// emptied, in the first round of posted events after it (no timer runs it):
// not while the slot is taken, not inside the code that empties it, not when
// the slot, emptied, was taken again before the notice ran, nor while the
// link holds the notice back (its tick). The control waits for its request's
// end the same way. While the program ends nothing is written.
TEST_F(CursoreScrittoProva, ScrittaAlloSvuotarsiDelloSlot) {
    auto* c = Costruisci<QSlider>(1, 15, 1, true);
    ecu_ = 8;
    c->setValue(8);
    const auto* cursore = CursoreScritto::Di(c);
    const auto ronda = [] { QCoreApplication::sendPostedEvents(); };
    const uint32_t generazione = ModMain::GenerazioneDati;
    ModMain::ImpostaRichiesta(REQ_READ_BLK3);
    SupportoTest::Batti(c, Qt::Key_Right);
    ASSERT_EQ(c->value(), 9);
    ronda();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scritture_.empty());

    // Emptied and taken again before the notice ran: still waiting.
    ModMain::RichiestaPendente.Svuota();
    EXPECT_TRUE(scritture_.empty());
    ModMain::ImpostaRichiesta(REQ_READ_BLK10);
    ronda();
    EXPECT_TRUE(scritture_.empty());
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_READ_BLK10);
    EXPECT_TRUE(cursore->InSospeso());

    // Emptied while the link holds the notice back: written once it lets go.
    {
        const AvvisoSlot::Trattieni tick;
        ModMain::RichiestaPendente.Svuota();
        ronda();
        EXPECT_TRUE(scritture_.empty());
    }
    EXPECT_TRUE(scritture_.empty());
    ronda();
    ASSERT_EQ(scritture_.size(), 1u);
    EXPECT_EQ(scritture_[0].valore, 9);
    EXPECT_EQ(scritture_[0].generazione, generazione);
    EXPECT_EQ(ModMain::RichiestaPendente, REQ_WRITE_BLK3);

    // Its request carried out (the ECU kept 7): shown once the notice runs.
    ecu_ = 7;
    ModMain::RichiestaPendente.Svuota();
    EXPECT_TRUE(cursore->InAttesaEsito());
    EXPECT_EQ(c->value(), 9);
    ronda();
    EXPECT_FALSE(cursore->InAttesaEsito());
    EXPECT_EQ(c->value(), 7);

    const SupportoTest::Ripristino uscita(ModMain::UscitaRichiesta);
    ModMain::ImpostaRichiesta(REQ_READ_BLK3);
    SupportoTest::Batti(c, Qt::Key_Right);
    ModMain::UscitaRichiesta = 1;
    ModMain::RichiestaPendente.Svuota();
    ronda();
    EXPECT_EQ(scritture_.size(), 1u);
}

// A move started on one ECU's data and let go after a connect found other
// data (the page reloaded with them meanwhile): nothing is posted, the
// control shows what the ECU now connected holds.
TEST_F(CursoreScrittoProva, IniziataPrimaDiUnaConnessione) {
    struct Caso {
        const char* nome;
        std::function<void(QAbstractSlider*)> premi, lascia;
    };
    QPointF p;
    const std::vector<Caso> casi = {
        {"key",
         [](QAbstractSlider* c) {
             QKeyEvent giu(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
             SupportoTest::ConsegnaEvento(c, giu);
         },
         [](QAbstractSlider* c) {
             QKeyEvent su(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
             SupportoTest::ConsegnaEvento(c, su);
         }},
        {"drag",
         [&p](QAbstractSlider* c) {
             p = SupportoTest::ParteCursore(c, QStyle::SC_ScrollBarSlider).center();
             SupportoTest::Mouse(c, QEvent::MouseButtonPress, p, Qt::LeftButton);
             p.rx() += 30;
             SupportoTest::Mouse(c, QEvent::MouseMove, p, Qt::LeftButton);
         },
         [&p](QAbstractSlider* c) { SupportoTest::Mouse(c, QEvent::MouseButtonRelease, p, Qt::NoButton); }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        scritture_.clear();
        ecu_ = 50;
        auto* c = Costruisci<QScrollBar>(0, 100, 10);
        c->setTracking(false);
        caso.premi(c);
        ASSERT_NE(c->sliderPosition(), 50);
        ++ModMain::GenerazioneDati;
        ModMain::MarcaModifica::ScartaDiAltreGenerazioni();
        timbro = ModMain::GenerazioneDati;
        ecu_ = 20;
        caso.lascia(c);
        EXPECT_TRUE(scritture_.empty());
        EXPECT_EQ(ModMain::RichiestaPendente, 0);
        EXPECT_EQ(c->value(), 20);
    }
}

} // namespace
