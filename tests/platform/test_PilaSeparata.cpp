// Work on the separate stack lets the events run beside it: an event that
// keeps a loop of its own running (as a dialog does) leaves the work going,
// and the work's call returns only once that event has ended.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <exception>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/Orologio.h"
#include "platform/PilaSeparata.h"
#include "support/Lentezza.h"

namespace {

template <class F>
bool GiraFinche(F condizione) {
    QElapsedTimer t;
    t.start();
    while (!condizione() && t.elapsed() < Lentezza::LimiteMs()) QCoreApplication::processEvents();
    return condizione();
}

// The work waits, giving way, until the event has come; the event, beside
// the work, holds its own loop until the work has ended.
TEST(PilaSeparata, UnEventoCheTieneIlSuoCicloLasciaAndareIlLavoro) {
    bool evento = false, eventoSullaPila = true, lavoroFinito = false, finitoSottoEvento = false;
    QTimer::singleShot(0, [&] {
        evento = true;
        eventoSullaPila = Piattaforma::SuPilaSeparata();
        finitoSottoEvento = GiraFinche([&] { return lavoroFinito; });
    });
    bool sullaPila = false;
    Piattaforma::EseguiSuPilaSeparata([&] {
        sullaPila = Piattaforma::SuPilaSeparata();
        QElapsedTimer t;
        t.start();
        while (!evento && t.elapsed() < Lentezza::LimiteMs()) Piattaforma::CediEventi();
        // Some more rounds, taken up again from the event's loop.
        for (int i = 0; i < 5; ++i) Piattaforma::CediEventi();
        lavoroFinito = true;
    });
    EXPECT_TRUE(sullaPila);
    EXPECT_TRUE(evento);
    EXPECT_FALSE(eventoSullaPila);
    EXPECT_TRUE(finitoSottoEvento);
    EXPECT_FALSE(Piattaforma::SuPilaSeparata());
}

// What the work throws comes out of the call; an exception being handled on
// each stack across the switches stays that stack's own.
TEST(PilaSeparata, LeEccezioniRestanoDellaLoroPila) {
    bool vistaNelGestore = false, lavoroFinito = false;
    QTimer::singleShot(0, [&] {
        try {
            throw std::runtime_error("evento");
        } catch (const std::runtime_error&) {
            GiraFinche([&] { return lavoroFinito; });
            try {
                throw;
            } catch (const std::runtime_error& e) {
                vistaNelGestore = std::string(e.what()) == "evento";
            }
        }
    });
    EXPECT_THROW(Piattaforma::EseguiSuPilaSeparata([&] {
                     try {
                         throw std::logic_error("lavoro");
                     } catch (const std::logic_error&) {
                         // Gives way inside its handler while the event handles its own.
                         for (int i = 0; i < 20; ++i) Piattaforma::CediEventi();
                     }
                     lavoroFinito = true;
                     throw std::out_of_range("fine");
                 }),
                 std::out_of_range);
    EXPECT_TRUE(GiraFinche([&] { return vistaNelGestore; }));
    EXPECT_EQ(std::uncaught_exceptions(), 0);
}

// Inside the work: a nested call runs in place, and a loop the work opens
// itself (EventiSulPosto) runs its events above the work.
TEST(PilaSeparata, DentroIlLavoroTuttoResta) {
    bool annidato = false, eventoSullaPila = false;
    Piattaforma::EseguiSuPilaSeparata([&] {
        Piattaforma::EseguiSuPilaSeparata([&] { annidato = Piattaforma::SuPilaSeparata(); });
        bool evento = false;
        QTimer::singleShot(0, [&] {
            evento = true;
            eventoSullaPila = Piattaforma::SuPilaSeparata();
        });
        const Piattaforma::EventiSulPosto sulPosto;
        QElapsedTimer t;
        t.start();
        while (!evento && t.elapsed() < Lentezza::LimiteMs()) Piattaforma::CediEventi();
    });
    EXPECT_TRUE(annidato);
    EXPECT_TRUE(eventoSullaPila);
}

// A loop the work opens on its own stack without EventiSulPosto is never
// left half run: the work does not give way inside it, its events run above
// the work, and each such round is counted, in every build.
TEST(PilaSeparata, UnCicloApertoDalLavoroNonCedeIlPasso) {
    auto lavoro = [] {
        bool eventoSullaPila = false, evento = false;
        Piattaforma::EseguiSuPilaSeparata([&] {
            QEventLoop ciclo;
            QTimer::singleShot(0, &ciclo, [&] {
                QTimer::singleShot(0, [&] {
                    evento = true;
                    eventoSullaPila = Piattaforma::SuPilaSeparata();
                });
                QElapsedTimer t;
                t.start();
                while (!evento && t.elapsed() < Lentezza::LimiteMs()) Piattaforma::CediEventi();
                ciclo.quit();
            });
            ciclo.exec();
        });
        return evento && eventoSullaPila;
    };
    ASSERT_EQ(Piattaforma::PrendiCessioniRifiutate(), 0);
    EXPECT_TRUE(lavoro());
    EXPECT_GT(Piattaforma::PrendiCessioniRifiutate(), 0);
    EXPECT_EQ(Piattaforma::PrendiCessioniRifiutate(), 0);
}

// A work that waits on nothing but the clock gives way for the time it asks,
// the events running meanwhile: taken up when that time has passed, and at
// the next round of events once the clock is moved.
TEST(PilaSeparata, UnaCessioneATempoRiprendeAlloScadereOQuandoSiMuoveLOrologio) {
    bool mossa = false, finito = false, eventoPrima = false;
    qint64 lasciatoMs = -1;
    QElapsedTimer t;
    Piattaforma::AvviaSuPilaSeparata([&] {
        Piattaforma::CediEventi(100);
        mossa = true;
        QTimer::singleShot(0, [&] { eventoPrima = !finito; });
        t.start();
        Piattaforma::CediEventi(40);
        lasciatoMs = t.elapsed();
        finito = true;
    });
    ASSERT_FALSE(finito);
    Piattaforma::AvanzaOrologio(1.0);
    for (int i = 0; i < 3 && !mossa; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(mossa);
    EXPECT_TRUE(GiraFinche([&] { return finito; }));
    EXPECT_TRUE(eventoPrima);
    EXPECT_GE(lasciatoMs, 40);
}

// A clock moved while the work runs a loop of its own (a box it opened) after
// giving way for a while leaves that loop waiting for its events: nothing is
// given way to take up, so the loop wakes only for what comes.
TEST(PilaSeparata, LOrologioMossoMentreIlLavoroTieneUnCicloNonLoSveglia) {
    for (const int cessioneMs : {0, 50}) {
        SCOPED_TRACE(cessioneMs);
        bool finito = false, arrivato = false;
        int giri = 0;
        Piattaforma::AvviaSuPilaSeparata([&] {
            Piattaforma::CediEventi(cessioneMs);
            const Piattaforma::EventiSulPosto sulPosto;
            QTimer::singleShot(0, [] { Piattaforma::AvanzaOrologio(1.0); });
            QTimer::singleShot(20, [&] { arrivato = true; });
            QElapsedTimer t;
            t.start();
            while (!arrivato && t.elapsed() < Lentezza::LimiteMs()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                ++giri;
            }
            finito = true;
        });
        EXPECT_TRUE(GiraFinche([&] { return finito; }));
        EXPECT_TRUE(arrivato);
        // One round for the event, a few for whatever else the toolkit posts.
        EXPECT_LE(giri, 5);
    }
}

// A work that last gave way for a while and ended (or threw) leaves its
// timer at that while: the next work, waiting round by round, is taken up at
// the next round all the same.
TEST(PilaSeparata, IlLavoroDopoUnaCessioneATempoRiprendeAlGiro) {
    for (const bool lancia : {false, true}) {
        SCOPED_TRACE(lancia);
        bool lanciato = false;
        try {
            Piattaforma::EseguiSuPilaSeparata([&] {
                Piattaforma::CediEventi(30);
                if (lancia) throw std::runtime_error("lavoro");
            });
        } catch (const std::runtime_error&) {
            lanciato = true;
        }
        EXPECT_EQ(lanciato, lancia);
        int passi = 0;
        Piattaforma::AvviaSuPilaSeparata([&] {
            for (; passi < 3; ++passi) Piattaforma::CediEventi();
        });
        for (int i = 0; i < 6 && passi < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(passi, 3);
        EXPECT_TRUE(GiraFinche([&] { return !Piattaforma::SuPilaSeparata() && passi == 3; }));
    }
}

// A work that gives way for a while is taken up from a loop an event keeps
// waiting for its events (a dialog's), and the caller returns once the
// event's loop has ended.
TEST(PilaSeparata, UnaCessioneATempoRiprendeDalCicloDiUnEvento) {
    QEventLoop* aperto = nullptr;
    bool lavoroFinito = false, finitoNelCiclo = false;
    QTimer::singleShot(0, [&] {
        QEventLoop ciclo;
        aperto = &ciclo;
        QTimer::singleShot(Lentezza::LimiteMs(), &ciclo, &QEventLoop::quit);
        ciclo.exec();
        aperto = nullptr;
        finitoNelCiclo = lavoroFinito;
    });
    Piattaforma::EseguiSuPilaSeparata([&] {
        QElapsedTimer t;
        t.start();
        while (!aperto && t.elapsed() < Lentezza::LimiteMs()) Piattaforma::CediEventi();
        for (int i = 0; i < 3; ++i) Piattaforma::CediEventi(20);
        lavoroFinito = true;
        if (aperto) aperto->quit();
    });
    EXPECT_TRUE(lavoroFinito);
    EXPECT_TRUE(finitoNelCiclo);
}

} // namespace

// A value kept per stack: what the work sets is its own across its waits,
// and what the events set meanwhile stays theirs.
TEST(PilaSeparata, OgniPilaTieneIlSuoValore) {
    static uint32_t contesto = 0;
    Piattaforma::ValoreDiOgniPila(&contesto);
    contesto = 3;
    uint32_t vistoDalLavoro = 0, vistoDopoLaPausa = 0, vistoDagliEventi = 0;
    bool evento = false;
    QTimer::singleShot(0, [&] {
        vistoDagliEventi = contesto;
        contesto = 5; // a scope of the events' own, left set while the work goes on
        evento = true;
    });
    Piattaforma::EseguiSuPilaSeparata([&] {
        vistoDalLavoro = contesto;
        contesto = 7;
        QElapsedTimer t;
        t.start();
        while (!evento && t.elapsed() < Lentezza::LimiteMs()) Piattaforma::CediEventi();
        vistoDopoLaPausa = contesto;
    });
    EXPECT_EQ(vistoDalLavoro, 3u);   // the starter's value
    EXPECT_EQ(vistoDagliEventi, 3u); // not the work's 7
    EXPECT_EQ(vistoDopoLaPausa, 7u); // not the events' 5
    EXPECT_EQ(contesto, 5u);
    contesto = 0;
}
