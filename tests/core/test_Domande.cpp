// Every question the program asks, answered without a button being named:
// Enter gives its default, Esc, the close box and the program's end its safe
// answer, in scripted mode and at the real box.
#include <gtest/gtest.h>

#include <QtGui/QWindow>

#include "core/Domande.h"
#include "support/UtenteDialoghi.h"

using namespace Piattaforma;

namespace {

class Domande_ : public ::testing::Test {
protected:
    void SetUp() override { Copione::Attiva(true); }
    void TearDown() override {
        AmmettiAttese();
        Copione::Attiva(true);
    }
};

constexpr std::pair<Copione::Gesto, const char*> Gesti[] = {{Copione::Gesto::Invio, "Enter"},
                                                            {Copione::Gesto::Esc, "Esc"},
                                                            {Copione::Gesto::Chiusura, "close box"},
                                                            {Copione::Gesto::FineDelProgramma, "program's end"}};

RispostaMessaggio Attesa(const Domanda& d, Copione::Gesto g) {
    return g == Copione::Gesto::Invio ? d.Predefinita() : d.Sicura();
}

} // namespace

TEST_F(Domande_, OgniDomandaRispondeSenzaUtenteConLaRispostaSicura) {
    for (const auto& [nome, domanda, dalProgramma] : Domande::Tutte) {
        SCOPED_TRACE(nome);
        // A question the program raises by itself does nothing on Enter; one
        // that confirms the user's own request confirms it.
        if (dalProgramma) EXPECT_EQ(domanda.Predefinita(), domanda.Sicura());
        else EXPECT_NE(domanda.Predefinita(), domanda.Sicura());
        EXPECT_NE(domanda.Pulsanti(), PulsantiMessaggio::Ok);

        for (const auto& [gesto, come] : Gesti) {
            SCOPED_TRACE(come);
            Copione::Attiva(true);
            Copione::AccodaRisposta(gesto);
            EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), Attesa(domanda, gesto));
            ASSERT_EQ(Copione::Messaggi().size(), 1u);
            EXPECT_EQ(Copione::Messaggi()[0].risposta, Attesa(domanda, gesto));
            AmmettiAttese();

            SupportoTest::UtenteDialoghi utente;
            utente.Aggiungi([gesto = gesto](QDialog* d) {
                using SupportoTest::UtenteDialoghi;
                switch (gesto) {
                case Copione::Gesto::Invio: UtenteDialoghi::Premi(d, Qt::Key_Return); break;
                case Copione::Gesto::Esc: UtenteDialoghi::Premi(d, Qt::Key_Escape); break;
                case Copione::Gesto::Chiusura: d->windowHandle()->close(); break;
                case Copione::Gesto::FineDelProgramma: ChiudiAttese(); break;
                }
            });
            EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), Attesa(domanda, gesto));
            EXPECT_EQ(utente.Rimasti(), 0u);
            EXPECT_EQ(utente.inattesi, 0);
            // Asked once the program is ending (a window closed during the
            // start-up connect): the safe answer, with nothing shown.
            if (gesto == Copione::Gesto::FineDelProgramma) {
                EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), domanda.Sicura());
            }
            EXPECT_EQ(utente.Rimasti(), 0u);
            EXPECT_EQ(utente.inattesi, 0);
            AmmettiAttese();
        }
    }
}
