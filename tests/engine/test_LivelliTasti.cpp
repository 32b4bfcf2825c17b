// The common key handler: Esc by page, the quit question on the home page,
// and the level hot key stepping through the levels with the access code.
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>

#include "RegistratoreInterfaccia.h"
#include "core/FrmOPEnterSecret.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainTasti.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "support/SupportoTest.h"

namespace {

constexpr int16_t CtrlAlt = ModMain::MaiuscoloCtrl | ModMain::MaiuscoloAlt;

class TastiTest : public ::testing::Test {
protected:
    void SetUp() override {
        pagina_ = ModMain::PaginaCorrente;
        Azzera();
        Piattaforma::Copione::Azzera();
        ModMain::Tasti.RichiestaUscita = [this] { ++uscite; };
        ModMain::Tasti.RiapriMappetta = [this] { ++riaperture; };
    }
    void TearDown() override {
        ModMain::Tasti = ModMain::AzioniTasto{};
        delete ModMain::IstanzaFrmOPEnterSecret.data();
        ModMain::PaginaCorrente = pagina_;
        Piattaforma::ImpostaAcceleratoreOrologio(1.0);
        Piattaforma::Copione::Azzera();
        Azzera();
    }
    static void Azzera() {
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
        ModMain::CodiceOperatoreAccettato = 0;
    }
    struct Livelli {
        int16_t exp, sup, aut;
        bool operator==(const Livelli&) const = default;
    };
    static Livelli Attuali() { return {ModMain::LivelloExp, ModMain::LivelloSup, ModMain::LivelloAut}; }

    // The shipped access-code table, as the program loads it at start.
    static void CaricaTabella() {
        SupportoTest::CartellaBase base;
        const std::string percorsoBase = ModMain::PercorsoBase;
        ModMain::PercorsoBase = base.Percorso();
        ModMain::CaricaDatiCustom();
        ModMain::PercorsoBase = percorsoBase;
    }

    // Answers the access-code screen as soon as it is up and waiting (checked
    // on every turn of the event loop, so the machine's speed plays no part)
    // with the answer `risposta` gives to the challenge shown.
    static void RispondiAlCodice(std::function<int32_t(int32_t)> risposta) {
        auto* t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [t, risposta] {
            auto* f = ModMain::IstanzaFrmOPEnterSecret.data();
            if (!f || !f->isVisible()) return;
            t->stop();
            t->deleteLater();
            f->TxtValue->setText(QString::number(risposta(f->LAB_SecretKey_VAL->text().toInt())));
            f->TxtValue_KeyPress(13);
        });
        t->start(1);
    }

    RegistratoreInterfaccia r;
    int uscite = 0;
    int riaperture = 0;

private:
    int32_t pagina_ = 0;
};

} // namespace

TEST_F(TastiTest, EscPerPagina) {
    const int32_t versoHome[] = {0, 1, 7, 8, 11, 12, 13, 17, 25, 26, 27, 44, 45, 46, 47, 49, 51, 52, 53, 54};
    const int32_t nulla[] = {3, 5, 22, 48, 50, 99};
    for (const int32_t p : versoHome) {
        r.Azzera();
        ModMain::PaginaCorrente = p;
        ModMain::GestisciTasto(ModMain::TastoEsc, ModMain::MaiuscoloShift); // whatever the Shift state
        EXPECT_EQ(r.chiamate, std::vector<std::string>{"MDIFrm.SelezioneScheda(24)"}) << p;
    }
    for (const int32_t p : nulla) {
        r.Azzera();
        ModMain::PaginaCorrente = p;
        ModMain::GestisciTasto(ModMain::TastoEsc, 0);
        EXPECT_TRUE(r.chiamate.empty()) << p;
    }
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    EXPECT_EQ(uscite, 0);
}

TEST_F(TastiTest, EscSullaHomeChiedeSeUscire) {
    ModMain::PaginaCorrente = SCHEDA_HOME;
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    ModMain::GestisciTasto(ModMain::TastoEsc, 0);
    EXPECT_EQ(uscite, 0);
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    ModMain::GestisciTasto(ModMain::TastoEsc, 0);
    EXPECT_EQ(uscite, 1);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].pulsanti, Piattaforma::PulsantiMessaggio::SiNo);
    EXPECT_EQ(m[0].titolo, "KR-770 Redadi Injection");
    EXPECT_TRUE(r.chiamate.empty());
}

TEST_F(TastiTest, TastoLivelloConCodiceOperatore) {
    CaricaTabella();
    Piattaforma::ImpostaAcceleratoreOrologio(50.0);
    ModMain::PaginaCorrente = SCHEDA_SENSORI;

    auto rispondi = [](bool giusta) {
        RispondiAlCodice([giusta](int32_t c) {
            const int32_t a = *ModMain::TabellaCodiciOperatore()[static_cast<size_t>(c)];
            return giusta ? a : (a + 1) % 65535;
        });
    };

    // 1: level 1.
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, 0, 0}));
    // 2: the screen; a wrong answer changes nothing.
    rispondi(false);
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, 0, 0}));
    EXPECT_EQ(ModMain::CodiceOperatoreAccettato, 0);
    // 3: the screen again; the right answer opens level 2.
    rispondi(true);
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, -1, 0}));
    EXPECT_EQ(ModMain::CodiceOperatoreAccettato, -1);
    // 4: back to level 1; 5: level 2 again without the screen.
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, 0, 0}));
    ModMain::IstanzaFrmOPEnterSecret->LAB_SecretKey_VAL->clear();
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, -1, 0}));
    EXPECT_TRUE(ModMain::IstanzaFrmOPEnterSecret->LAB_SecretKey_VAL->text().isEmpty()); // not reopened

    // Every press re-selects the current page and offers the map window a rebuild.
    EXPECT_EQ(r.Conta("MDIFrm.SelezioneScheda(26)"), 5u);
    EXPECT_EQ(riaperture, 5);
}

// The table tool answers the challenge the screen shows, as a technician
// runs it; it refuses anything but a challenge number.
TEST_F(TastiTest, LaRispostaDelloStrumentoDeiCodici) {
    CaricaTabella();
    ASSERT_EQ(ModMain::TabellaCodiciOperatore().size(), 65535u);
    struct Esito {
        int stato;
        std::string uscita;
    };
    auto strumento = [](const std::string& argomento) {
        const std::string comando = std::string(MONDARO_BUILD) + "/tools/codiciop/codiciop --risposta '" + argomento + "' 2>/dev/null";
        Esito e{-1, {}};
        FILE* p = popen(comando.c_str(), "r");
        if (!p) return e;
        char riga[64];
        while (std::fgets(riga, sizeof riga, p)) e.uscita += riga;
        const int s = pclose(p);
        e.stato = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        return e;
    };
    for (const int32_t c : {0, 1, 40000, 65534}) {
        const Esito e = strumento(std::to_string(c));
        EXPECT_EQ(e.stato, 0) << c;
        EXPECT_EQ(e.uscita, std::to_string(*ModMain::TabellaCodiciOperatore()[static_cast<size_t>(c)]) + "\n") << c;
    }
    for (const char* sbagliato : {"65535", "-1", "12a", ""}) EXPECT_EQ(strumento(sbagliato).stato, 2) << sbagliato;

    // Its answer, typed into the screen, opens the second level.
    Piattaforma::ImpostaAcceleratoreOrologio(50.0);
    ModMain::PaginaCorrente = SCHEDA_SENSORI;
    ModMain::LivelloExp = -1;
    RispondiAlCodice([&](int32_t c) {
        const Esito e = strumento(std::to_string(c));
        return e.stato == 0 ? std::stoi(e.uscita) : -1;
    });
    ModMain::GestisciTasto(ModMain::TastoLivello, CtrlAlt);
    EXPECT_EQ(Attuali(), (Livelli{-1, -1, 0}));
}

TEST_F(TastiTest, AltriTastiNonFannoNulla) {
    ModMain::PaginaCorrente = SCHEDA_HOME;
    const int16_t sbagliati[][2] = {
        {'K', CtrlAlt},
        {ModMain::TastoLivello, CtrlAlt | ModMain::MaiuscoloShift},
        {ModMain::TastoLivello, ModMain::MaiuscoloCtrl},
        {ModMain::TastoLivello, 0},
        {13, 0},
    };
    for (const auto& t : sbagliati) ModMain::GestisciTasto(t[0], t[1]);
    EXPECT_EQ(Attuali(), (Livelli{0, 0, 0}));
    EXPECT_TRUE(r.chiamate.empty());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    // The Qt key event reaches the same handler.
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ModMain::GestisciTasto(&e);
    EXPECT_EQ(Attuali(), (Livelli{-1, 0, 0}));
}
