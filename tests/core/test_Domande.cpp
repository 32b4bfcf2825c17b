// Every question the program asks has the buttons, safe answer and default
// written here for it, and answered without a button being named gives them:
// Enter its default, Esc, the close box and the program's end its safe
// answer, in scripted mode and at the real box.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>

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

using P = PulsantiMessaggio;
using R = RispostaMessaggio;

// What each question must give, written here on its own: a question changed
// in the catalogue, or added there without a row here, fails.
struct Attese {
    const char* nome;
    P pulsanti;
    R sicura;
    R predefinita;
};
constexpr Attese AtteseDomande[] = {
    {"Uscita", P::SiNo, R::No, R::Si},
    {"SostituzioneArchivio", P::OkAnnulla, R::Annulla, R::Ok},
    {"EliminazioneArchivio", P::SiNo, R::No, R::Si},
    {"RigaAnticipo", P::SiNo, R::No, R::Si},
    {"IniettoriMotoreAcceso", P::SiNo, R::No, R::Si},
    {"ConfigurazioneSistema", P::OkAnnulla, R::Annulla, R::Ok},
    {"TipoAlimentazione", P::SiNoAnnulla, R::Annulla, R::Si},
    {"TempoMortoGas", P::SiNo, R::No, R::Si},
    {"AzzeramentoMappa", P::SiNo, R::No, R::Si},
    {"AssiPredefiniti", P::SiNo, R::No, R::Si},
    {"ScalaAsse", P::SiNo, R::No, R::Si},
    {"ConfigurazioneTracciaDaSostituire", P::SiNo, R::No, R::No},
    {"RegistroTaratura", P::SiNoAnnulla, R::Annulla, R::Annulla},
    {"RegistroTaraturaPrecedente", P::SiNoAnnulla, R::Annulla, R::Annulla},
    {"SostituzioneFile", P::SiNo, R::No, R::No},
};

const Attese* AtteseDi(std::string_view nome) {
    for (const Attese& a : AtteseDomande)
        if (nome == a.nome) return &a;
    return nullptr;
}

R Attesa(const Attese& a, Copione::Gesto g) { return g == Copione::Gesto::Invio ? a.predefinita : a.sicura; }

} // namespace

TEST_F(Domande_, IlCatalogoHaOgniDomandaComeAttesa) {
    for (const auto& [nome, domanda, dalProgramma] : Domande::Tutte) {
        SCOPED_TRACE(nome);
        const Attese* a = AtteseDi(nome);
        ASSERT_NE(a, nullptr) << "a question with no expected answers in this test";
        EXPECT_EQ(domanda.Pulsanti(), a->pulsanti);
        EXPECT_EQ(domanda.Sicura(), a->sicura);
        EXPECT_EQ(domanda.Predefinita(), a->predefinita);
        // A question the program raises by itself does nothing on Enter.
        EXPECT_EQ(dalProgramma, a->predefinita == a->sicura);
    }
    for (const Attese& a : AtteseDomande) {
        const auto& tutte = Domande::Tutte;
        EXPECT_TRUE(std::any_of(std::begin(tutte), std::end(tutte), [&](const auto& v) { return v.nome == std::string_view(a.nome); }))
            << a.nome << " is no longer in the catalogue";
    }
}

TEST_F(Domande_, OgniDomandaRispondeSenzaUtenteConLaRispostaSicura) {
    for (const auto& [nome, domanda, dalProgramma] : Domande::Tutte) {
        SCOPED_TRACE(nome);
        const Attese* attese = AtteseDi(nome);
        ASSERT_NE(attese, nullptr);

        for (const auto& [gesto, come] : Gesti) {
            SCOPED_TRACE(come);
            Copione::Attiva(true);
            Copione::AccodaRisposta(gesto);
            EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), Attesa(*attese, gesto));
            ASSERT_EQ(Copione::Messaggi().size(), 1u);
            EXPECT_EQ(Copione::Messaggi()[0].risposta, Attesa(*attese, gesto));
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
            EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), Attesa(*attese, gesto));
            EXPECT_EQ(utente.Rimasti(), 0u);
            EXPECT_EQ(utente.inattesi, 0);
            // Asked once the program is ending (a window closed during the
            // start-up connect): the safe answer, with nothing shown.
            if (gesto == Copione::Gesto::FineDelProgramma) {
                EXPECT_EQ(MostraMessaggio("?", {}, IconaMessaggio::Domanda, domanda), attese->sicura);
            }
            EXPECT_EQ(utente.Rimasti(), 0u);
            EXPECT_EQ(utente.inattesi, 0);
            AmmettiAttese();
        }
    }
}
