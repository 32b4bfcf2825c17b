// The data context each event to a control runs with (the application's
// filter of stamps): input with the stamp of the form the control lies in,
// code posted to the control or run by a timer with none, an open list with
// the stamp its control had when it opened. The page is stamped on one
// generation and memory has moved on since (a connect's download began), so
// that the stamp, the current generation and none are three values.
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "AttesaEventi.h"
#include "link/ModMainGenerazioneDati.h"
#include "platform/Applicazione.h"
#include "shell/MDIFrmOrigine.h"
#include "support/Lentezza.h"

// A namespace of its own: the test sources are compiled together.
namespace TimbriProva {

// The deliveries under way, innermost last, as the application makes them.
struct Consegna {
    const QObject* destinatario;
    QEvent::Type tipo;
};
std::vector<Consegna> consegne;
Piattaforma::Avvolgimento filtroDelProgramma = nullptr;
bool Annota(Piattaforma::Applicazione& app, QObject* o, QEvent* e) {
    consegne.push_back({o, e->type()});
    const bool r = filtroDelProgramma(app, o, e);
    consegne.pop_back();
    return r;
}

// What code saw as it ran: its context and the event that carried it.
struct Visto {
    uint32_t generazione;
    Consegna consegna;
};

class Timbri : public ::testing::Test {
protected:
    void SetUp() override {
        ModMain::AzzeraGenerazione();
        filtro_ = std::make_unique<MDIFrm::FiltroOrigine>(nullptr);
        qApp->installEventFilter(filtro_.get());
        filtroDelProgramma = Piattaforma::AttornoAllEvento;
        Piattaforma::AttornoAllEvento = &Annota;
        // Loaded on one ECU's data...
        ModMain::GenerazioneDati = ModMain::NuovaGenerazione();
        pagina = std::make_unique<QWidget>();
        pulsante = new QPushButton(QStringLiteral("Write"), pagina.get());
        lista = new QComboBox(pagina.get());
        lista->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        lista->move(0, 40);
        pagina->resize(200, 100);
        pagina->show();
        MDIFrm::TimbraCaricamento(pagina.get());
        timbro = ModMain::GenerazioneDati;
        // ...then a connect's download began to put another's into memory.
        ModMain::GenerazioneDati = ModMain::NuovaGenerazione();
    }
    void TearDown() override {
        pagina.reset();
        Piattaforma::AttornoAllEvento = filtroDelProgramma;
        filtro_.reset();
        ModMain::AzzeraGenerazione();
    }

    // Runs `avvia`, which has `corpo` run later, and waits for it.
    Visto Attendi(const std::function<void(std::function<void()>)>& avvia) {
        std::optional<Visto> visto;
        avvia([&visto] {
            visto = Visto{ModMain::GenerazioneContesto,
                          consegne.empty() ? Consegna{nullptr, QEvent::None} : consegne.back()};
        });
        EXPECT_TRUE(AttesaEventi::AttendiFinche([&] { return visto.has_value(); }, Lentezza::LimiteMs()));
        return visto.value_or(Visto{ModMain::GenerazioneMemoria, {nullptr, QEvent::None}});
    }

    std::unique_ptr<QWidget> pagina;
    QPushButton* pulsante = nullptr;
    QComboBox* lista = nullptr;
    uint32_t timbro = ModMain::GenerazioneNessuna;

private:
    std::unique_ptr<MDIFrm::FiltroOrigine> filtro_;
};

// Code posted to a control arrives as a queued call to that control and runs
// with no context; code a timer runs arrives as a timer event to an object
// that is no control and runs with none too. The control's own input runs
// with its page's stamp: a click, and the animated click of a mnemonic,
// which arrives as a timer event to the button itself.
TEST_F(Timbri, InputColTimbroCodicePostatoSenzaContesto) {
    QObject mittente;
    struct Caso {
        const char* nome;
        std::function<void(QPushButton*, std::function<void()>)> avvia;
        QEvent::Type evento;
        bool alPulsante;      // the event is delivered to the button itself
        bool colTimbro;       // runs with the page's stamp, else with no context
    } casi[] = {
        {"queued call",
         [](QPushButton* p, std::function<void()> f) { QMetaObject::invokeMethod(p, f, Qt::QueuedConnection); },
         QEvent::MetaCall, true, false},
        {"queued signal",
         [&mittente](QPushButton* p, std::function<void()> f) {
             QObject::connect(&mittente, &QObject::objectNameChanged, p, f, Qt::QueuedConnection);
             mittente.setObjectName(mittente.objectName() + QLatin1Char('x'));
         },
         QEvent::MetaCall, true, false},
        {"singleShot(0)", [](QPushButton* p, std::function<void()> f) { QTimer::singleShot(0, p, f); },
         QEvent::MetaCall, true, false},
        {"singleShot(1)", [](QPushButton* p, std::function<void()> f) { QTimer::singleShot(1, p, f); },
         QEvent::Timer, false, false},
        {"child QTimer",
         [](QPushButton* p, std::function<void()> f) {
             auto* t = new QTimer(p);
             t->setSingleShot(true);
             QObject::connect(t, &QTimer::timeout, p, f);
             t->start(1);
         },
         QEvent::Timer, false, false},
        {"click",
         [](QPushButton* p, std::function<void()> f) {
             QObject::connect(p, &QPushButton::clicked, p, f, Qt::SingleShotConnection);
             QTest::mouseClick(p, Qt::LeftButton);
         },
         QEvent::MouseButtonRelease, true, true},
        {"mnemonic's animated click",
         [](QPushButton* p, std::function<void()> f) {
             QObject::connect(p, &QPushButton::clicked, p, f, Qt::SingleShotConnection);
             p->animateClick();
         },
         QEvent::Timer, true, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const Visto v = Attendi([&](std::function<void()> f) { c.avvia(pulsante, std::move(f)); });
        EXPECT_EQ(v.consegna.tipo, c.evento);
        EXPECT_EQ(v.consegna.destinatario == pulsante, c.alPulsante);
        EXPECT_EQ(v.generazione, c.colTimbro ? timbro : ModMain::GenerazioneNessuna);
    }
}

// A list opened while memory's generation has moved on past its page's stamp
// takes its control's stamp, not the current generation: a pick in it is of
// the data the page shows.
TEST_F(Timbri, ListaApertaColTimbroDelSuoControllo) {
    lista->showPopup();
    QWidget* aperta = QApplication::activePopupWidget();
    ASSERT_NE(aperta, nullptr);
    EXPECT_EQ(MDIFrm::TimbroDi(aperta), timbro);
    const Visto v = Attendi([&](std::function<void()> f) {
        QObject::connect(lista, &QComboBox::activated, lista, f, Qt::SingleShotConnection);
        QTest::keyClick(lista->view(), Qt::Key_Down);
        QTest::keyClick(lista->view(), Qt::Key_Return);
    });
    EXPECT_EQ(v.generazione, timbro);
    EXPECT_EQ(lista->currentIndex(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

} // namespace TimbriProva
