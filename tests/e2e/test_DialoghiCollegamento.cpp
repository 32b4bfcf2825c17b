// A dialog the user opens never holds the link. The program runs connected
// to a simulated ECU behind a relay on a serial line; the user's action comes
// while the link timer's tick waits for a reply (where a click is delivered),
// and the dialog stays open meanwhile: the live values keep changing, a line
// gone dead is noticed, and the search that follows finds the ECU again, all
// before the dialog closes.
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "controls/PulsanteGrafico.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckBlocchi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "link/DevLister.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmEnterValue.h"
#include "maps/FrmMatrix.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

// A namespace of its own: the test sources are compiled together.
namespace DialoghiAperti {

using AvvioE2e::AttendiFinche;

constexpr double Accelerazione = 20.0;

class DialoghiCollegamento : public ::testing::Test {
protected:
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
    }
    void TearDown() override {
        ModMapEditor::EseguiEditorAssi = nullptr;
        AvvioE2e::ChiudiLineaSeriale(f, radice_);
        relay.reset();
        ecu.reset();
    }

    // `apri` runs once, from inside the link timer's tick as it waits (as a
    // click delivered there), when `pronto` holds; `avvio` first, once the
    // user's timer runs (a tick that never ends would keep it out).
    void ApriNelTick(std::function<bool()> pronto, std::function<void()> apri, std::function<void()> avvio = {}) {
        aperto = false;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            if (aperto || MDIFrm::Timer1Attivo != 1 || !pronto()) return;
            aperto = true;
            apri();
        });
        utente.start(5);
        if (avvio) avvio();
        EXPECT_TRUE(AttendiFinche([this] { return chiuso; }, Lentezza::LimiteMs()));
    }

    // Until `fatto` holds while the dialog stands open: the scripted box or
    // dialog's own loop.
    void RestaAperto() {
        AttendiFinche([this] { return fatto; }, Lentezza::LimiteMs());
        chiuso = true;
    }

    SupportoTest::CartellaBase base;
    std::unique_ptr<CentralinaSuPty> ecu;
    std::unique_ptr<RelayCorrotto> relay;
    MDIFrm::MDIForm* f = nullptr;
    bool aperto = false, fatto = false, chiuso = false;

private:
    std::string radice_;
};

// The user's steps while the dialog is open: the live values change, the line
// goes dead and the program notices, the line comes back and the program
// connects again. The furthest step reached is kept.
struct Passi {
    enum Fase { ValoriFermi, LineaMorta, Ricerca, Riconnesso };
    Fase fase = ValoriFermi;
    std::string ultimaRisposta;
    int cambiamenti = 0;

    void Avanza(RelayCorrotto& relay) {
        switch (fase) {
        case ValoriFermi: {
            const std::string& r = TabellaBlocchi[1].UltimaRisposta;
            if (r != ultimaRisposta) ++cambiamenti;
            ultimaRisposta = r;
            if (cambiamenti < 4) return;
            relay.muto = true;
            fase = LineaMorta;
            return;
        }
        case LineaMorta:
            if (ModMain::StatoConnessione != STATO_RICERCA) return;
            relay.muto = false;
            fase = Ricerca;
            return;
        case Ricerca:
            if (ModMain::StatoConnessione == STATO_CONNESSO) fase = Riconnesso;
            return;
        case Riconnesso: return;
        }
    }
};

TEST_F(DialoghiCollegamento, UnDialogoApertoNelTickLasciaAndareIlCollegamento) {
    MDIFrm::Finestra->SelezioneScheda(SCHEDA_MAPPA);
    ASSERT_TRUE(AttendiFinche([] { return ModMain::RichiestaPendente == 0 && !ModMain::NonLette.Vettori; },
                              Lentezza::LimiteMs()));
    struct Caso {
        const char* nome;
        std::function<void()> apri;
        // Closes the dialog once the steps are done (the scripted ones close by themselves).
        std::function<void()> chiudi;
    };
    const Caso casi[] = {
        {"axes editor", [] { SupportoTest::Clic(MDIFrm::IstanzaFrmMatrix0->CmdChgAxis); }, {}},
        {"value dialog", [] { MDIFrm::IstanzaFrmMatrix0->GrdInj_KeyUp(13, 0); },
         [] { ModMapEditor::IstanzaFrmEnterValue()->Annulla(); }},
        {"message box", [] { Piattaforma::MostraMessaggio(QStringLiteral("open"), QString()); }, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Piattaforma::Copione::Azzera();
        fatto = chiuso = false;
        Passi passi;
        QElapsedTimer aperturaDa;
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, [&] {
            if (!aperto || fatto || chiuso) return;
            passi.Avanza(*relay);
            if (passi.fase != Passi::Riconnesso && aperturaDa.elapsed() < Lentezza::LimiteMs()) return;
            fatto = true;
            if (c.chiudi) {
                c.chiudi();
                chiuso = true;
            }
        });
        passo.start(5);
        Piattaforma::Copione::ImpostaFinestraAperta([this] { RestaAperto(); });
        ApriNelTick([] { return ModMain::StatoConnessione == STATO_CONNESSO; },
                    [&] {
                        aperturaDa.start();
                        c.apri();
                    });
        EXPECT_EQ(passi.fase, Passi::Riconnesso) << "live values changed " << passi.cambiamenti << " times";
        relay->muto = false;
        ASSERT_TRUE(AttendiFinche([] { return ModMain::StatoConnessione == STATO_CONNESSO; }, Lentezza::LimiteMs()));
    }
}

// A box opened while the search runs leaves the search going: it finds the
// ECU back on the line while the box stays open.
TEST_F(DialoghiCollegamento, UnBoxApertoNellaRicercaNonLaFerma) {
    Piattaforma::Copione::Azzera();
    bool connessoConBoxAperto = false;
    QTimer passo;
    QObject::connect(&passo, &QTimer::timeout, [&] {
        if (!aperto || fatto || chiuso) return;
        relay->muto = false;
        if (ModMain::StatoConnessione != STATO_CONNESSO) return;
        connessoConBoxAperto = true;
        fatto = true;
    });
    passo.start(5);
    Piattaforma::Copione::ImpostaFinestraAperta([this] { RestaAperto(); });
    // The line goes dead; the box comes while the search runs.
    ApriNelTick([] { return ModMain::StatoConnessione == STATO_RICERCA; },
                [] { Piattaforma::MostraMessaggio(QStringLiteral("open"), QString()); },
                [this] { relay->muto = true; });
    EXPECT_TRUE(connessoConBoxAperto);
}

} // namespace DialoghiAperti
