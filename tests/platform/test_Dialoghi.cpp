// The dialog facade in scripted mode: what is shown is recorded, answers come
// from the queues, and nothing modal ever opens; and the real save dialog,
// worked by keys and clicks.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <map>
#include <optional>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include "platform/Dialoghi.h"
#include "platform/TrovaFigli.h"
#include "support/Lentezza.h"
#include "support/UtenteDialoghi.h"

using namespace Piattaforma;

namespace {
class DialoghiTest : public ::testing::Test {
protected:
    void SetUp() override { Copione::Attiva(true); }
    void TearDown() override {
        ImpostaTesti(nullptr);
        AmmettiAttese();
        Copione::Attiva(true);
    }
};
} // namespace

namespace SupportoTest {
// Boxes whose default is not their first button, and whose safe answer is
// neither the toolkit's escape button nor the first one: answers no question
// of the program has, to try the box itself.
struct DomandeDiProva {
    static constexpr Domanda SiNoTieni{PulsantiMessaggio::SiNo, RispostaMessaggio::Si, RispostaMessaggio::Si};
    static constexpr Domanda SiNoAnnullaTieni{PulsantiMessaggio::SiNoAnnulla, RispostaMessaggio::Annulla,
                                              RispostaMessaggio::Annulla};
    static constexpr Domanda OkAnnullaConferma{PulsantiMessaggio::OkAnnulla, RispostaMessaggio::Annulla,
                                               RispostaMessaggio::Ok};
    static constexpr Domanda InterrompiRiprovaIgnoraIgnora{PulsantiMessaggio::InterrompiRiprovaIgnora,
                                                           RispostaMessaggio::Ignora, RispostaMessaggio::Riprova};
    static constexpr Domanda SiNoNo{PulsantiMessaggio::SiNo, RispostaMessaggio::No, RispostaMessaggio::No};
    static constexpr Domanda SiNoAnnullaNoSi{PulsantiMessaggio::SiNoAnnulla, RispostaMessaggio::No,
                                             RispostaMessaggio::Si};
};
} // namespace SupportoTest

namespace {
using P = SupportoTest::DomandeDiProva;
constexpr const Domanda& SiNoTieni = P::SiNoTieni;
constexpr const Domanda& SiNoAnnullaTieni = P::SiNoAnnullaTieni;
constexpr const Domanda& OkAnnullaConferma = P::OkAnnullaConferma;
constexpr const Domanda& InterrompiRiprovaIgnoraIgnora = P::InterrompiRiprovaIgnoraIgnora;
constexpr const Domanda& SiNoNo = P::SiNoNo;
} // namespace

// Scripted, a box with nothing queued is answered by Enter: its default.
TEST_F(DialoghiTest, SenzaRispostaRispondeIlPredefinito) {
    const std::pair<Domanda, RispostaMessaggio> casi[] = {
        {Domanda(PulsantiMessaggio::Ok), RispostaMessaggio::Ok},
        {OkAnnullaConferma, RispostaMessaggio::Ok},
        {InterrompiRiprovaIgnoraIgnora, RispostaMessaggio::Riprova},
        {SiNoAnnullaTieni, RispostaMessaggio::Annulla},
        {SiNoTieni, RispostaMessaggio::Si},
        {SiNoNo, RispostaMessaggio::No},
    };
    for (const auto& [domanda, risposta] : casi) EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Nessuna, domanda), risposta);
    const auto m = Copione::Messaggi();
    ASSERT_EQ(m.size(), std::size(casi));
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].pulsanti, casi[i].first.Pulsanti());
        EXPECT_EQ(m[i].sicura, casi[i].first.Sicura());
        EXPECT_EQ(m[i].predefinita, casi[i].first.Predefinita());
        EXPECT_EQ(m[i].risposta, casi[i].second);
    }
}

// Each way of answering without naming a button, scripted and at the real
// box: Enter gives the default; Esc, the close box and the program's end the
// safe answer, never the toolkit's escape button (Cancel, else No).
TEST_F(DialoghiTest, InvioEscChiusuraEFineDelProgramma) {
    using SupportoTest::UtenteDialoghi;
    struct Caso {
        Domanda domanda;
        RispostaMessaggio invio, nessuno;
    };
    const Caso casi[] = {
        {SiNoTieni, RispostaMessaggio::Si, RispostaMessaggio::Si},
        {SiNoAnnullaTieni, RispostaMessaggio::Annulla, RispostaMessaggio::Annulla},
        {OkAnnullaConferma, RispostaMessaggio::Ok, RispostaMessaggio::Annulla},
        {InterrompiRiprovaIgnoraIgnora, RispostaMessaggio::Riprova, RispostaMessaggio::Ignora},
        {P::SiNoAnnullaNoSi, RispostaMessaggio::Si, RispostaMessaggio::No},
    };
    const std::pair<Copione::Gesto, const char*> gesti[] = {{Copione::Gesto::Invio, "Enter"},
                                                           {Copione::Gesto::Esc, "Esc"},
                                                           {Copione::Gesto::Chiusura, "close box"},
                                                           {Copione::Gesto::FineDelProgramma, "end"}};
    for (const Caso& c : casi) {
        for (const auto& [gesto, nome] : gesti) {
            const RispostaMessaggio attesa = gesto == Copione::Gesto::Invio ? c.invio : c.nessuno;
            Copione::Attiva(true);
            Copione::AccodaRisposta(gesto);
            EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Domanda, c.domanda), attesa) << nome;
            EXPECT_EQ(AtteseChiuse(), gesto == Copione::Gesto::FineDelProgramma) << nome;
            // After the end, a box asked for answers the same, showing nothing.
            EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Domanda, c.domanda),
                      gesto == Copione::Gesto::FineDelProgramma ? c.nessuno : c.invio)
                << nome;
            EXPECT_EQ(Copione::Messaggi().size(), gesto == Copione::Gesto::FineDelProgramma ? 1u : 2u) << nome;
            AmmettiAttese();

            UtenteDialoghi utente;
            utente.Aggiungi([gesto = gesto](QDialog* d) {
                switch (gesto) {
                case Copione::Gesto::Invio: UtenteDialoghi::Premi(d, Qt::Key_Return); break;
                case Copione::Gesto::Esc: UtenteDialoghi::Premi(d, Qt::Key_Escape); break;
                case Copione::Gesto::Chiusura: d->windowHandle()->close(); break;
                case Copione::Gesto::FineDelProgramma: ChiudiAttese(); break;
                }
            });
            EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Domanda, c.domanda), attesa) << nome << " (real box)";
            EXPECT_EQ(utente.Rimasti(), 0u) << nome;
            EXPECT_EQ(utente.inattesi, 0) << nome;
            AmmettiAttese();
        }
    }
}

TEST_F(DialoghiTest, RisposteInCodaERegistrazione) {
    Copione::AccodaRisposta(RispostaMessaggio::No);
    Copione::AccodaRisposta(RispostaMessaggio::Annulla);
    EXPECT_EQ(MostraMessaggio("Salvare?", "Titolo", IconaMessaggio::Domanda, SiNoTieni), RispostaMessaggio::No);
    Suona(1000, 50);
    EXPECT_EQ(MostraMessaggio("Due", "T2", IconaMessaggio::Critica, OkAnnullaConferma), RispostaMessaggio::Annulla);
    EXPECT_EQ(MostraMessaggio("Tre", "T3"), RispostaMessaggio::Ok); // queue empty again

    const auto& eventi = Copione::Eventi();
    ASSERT_EQ(eventi.size(), 4u);
    EXPECT_EQ(eventi[1].tipo, Copione::Tipo::Suono);
    EXPECT_EQ(eventi[1].frequenzaHz, 1000);
    EXPECT_EQ(eventi[1].durataMs, 50);
    const auto m = Copione::Messaggi();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].testo, "Salvare?");
    EXPECT_EQ(m[0].titolo, "Titolo");
    EXPECT_EQ(m[0].icona, IconaMessaggio::Domanda);
    EXPECT_EQ(m[0].pulsanti, PulsantiMessaggio::SiNo);
    EXPECT_EQ(m[1].icona, IconaMessaggio::Critica);
    EXPECT_EQ(m[2].icona, IconaMessaggio::Nessuna);
    EXPECT_EQ(m[2].pulsanti, PulsantiMessaggio::Ok);
}

TEST_F(DialoghiTest, TestiEFile) {
    Copione::AccodaTesto(QString("1234"));
    Copione::AccodaTesto(std::nullopt);
    EXPECT_EQ(ChiediTesto("Codice?", "Accesso"), QString("1234"));
    EXPECT_EQ(ChiediTesto("Codice?", "Accesso"), std::nullopt); // cancelled
    EXPECT_EQ(ChiediTesto("Codice?", "Accesso"), std::nullopt); // nothing queued: cancelled

    Copione::AccodaFile(QString("/tmp/a.qdl"));
    EXPECT_EQ(ScegliFileDaAprire("Apri", "/dati", "Configuration (*.qdl)"), QString("/tmp/a.qdl"));
    EXPECT_EQ(ScegliFileDaSalvare("Salva", "/dati/b.qdl", "Configuration (*.qdl)"), std::nullopt);

    const auto& e = Copione::Eventi();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].tipo, Copione::Tipo::Testo);
    EXPECT_EQ(e[0].testo, "Codice?");
    EXPECT_EQ(e[3].tipo, Copione::Tipo::Apri);
    EXPECT_EQ(e[3].titolo, "Apri");
    EXPECT_EQ(e[3].testo, "/dati");
    EXPECT_EQ(e[4].tipo, Copione::Tipo::Salva);
    EXPECT_EQ(e[4].testo, "/dati/b.qdl");
    EXPECT_TRUE(Copione::Messaggi().empty());
}

// A name typed into a save dialog that does not end with one of its filter's
// extensions gets the first, so that the open dialog with that filter lists
// it, whatever dots the name holds; with the program's filters.
TEST_F(DialoghiTest, NomeSalvatoSenzaEstensionePrendeQuellaDelFiltro) {
    const struct {
        const char* digitato;
        const char* filtro;
        const char* atteso;
    } casi[] = {
        {"/d/Data/rec1", "View Files  (*.vfl)", "/d/Data/rec1.vfl"},
        {"/d/Data/run1.vfl", "View Files  (*.vfl)", "/d/Data/run1.vfl"},
        {"/d/Data/run1.txt", "View Files  (*.vfl)", "/d/Data/run1.txt.vfl"},
        {"/d/Data/run.1", "View Files  (*.vfl)", "/d/Data/run.1.vfl"},
        {"/d/Data/RUN.VFL", "View Files  (*.vfl)", "/d/Data/RUN.VFL"},
        {"/d/Data/FIAT_Punto-1.2_4_x", "Config Files  (*.qdl);;All Files  (*.*)", "/d/Data/FIAT_Punto-1.2_4_x.qdl"},
        {"/d/Data/obd.qdl", "Map Files (*.tun *.qdl)", "/d/Data/obd.qdl"},
        {"/d/Data/obd.1", "Map Files (*.tun *.qdl)", "/d/Data/obd.1.tun"},
        {"/d/Data/tab", "Mod Files (*.txt)", "/d/Data/tab.txt"},
        {"/d/Data/auto", "Config Files  (*.qdl);;All Files  (*.*)", "/d/Data/auto.qdl"},
        {"/d/Data/v1.2/auto", "Config Files  (*.qdl);;All Files  (*.*)", "/d/Data/v1.2/auto.qdl"},
        {"/d/blocchi", "Text Files  (*.txt);;All Files  (*.*)", "/d/blocchi.txt"},
        {"/d/Data/obd", "Map Files (*.tun *.qdl)", "/d/Data/obd.tun"},
        {"/d/Data/obd", "All Files  (*.*)", "/d/Data/obd"},
    };
    for (const auto& c : casi) {
        Copione::AccodaFile(QString(c.digitato));
        EXPECT_EQ(ScegliFileDaSalvare({}, "/d/Data", c.filtro), QString(c.atteso)) << c.digitato << " " << c.filtro;
        EXPECT_EQ(Copione::Eventi().back().filtro, QString(c.filtro));
    }
    Copione::AccodaFile(QString());
    EXPECT_EQ(ScegliFileDaSalvare({}, "/d/Data", "View Files  (*.vfl)"), QString());
    EXPECT_EQ(ScegliFileDaSalvare({}, "/d/Data", "View Files  (*.vfl)"), std::nullopt);
    EXPECT_EQ(ModelliFiltro("View Files  (*.vfl);;Text Files  (*.txt)"), QStringList({"*.vfl", "*.txt"}));
    EXPECT_EQ(ModelliFiltro("Map Files (*.tun *.qdl)"), QStringList({"*.tun", "*.qdl"}));
}

TEST_F(DialoghiTest, AppuntiEAzzeramento) {
    ImpostaAppunti("\tH1\r\nR1\t5\t");
    EXPECT_EQ(LeggiAppunti(), "\tH1\r\nR1\t5\t");
    Copione::AccodaRisposta(RispostaMessaggio::No);
    MostraMessaggio("x", "y");
    Copione::AccodaRisposta(RispostaMessaggio::No);
    Copione::Attiva(true); // clears the queues, the record and the clipboard
    EXPECT_TRUE(Copione::Eventi().empty());
    EXPECT_EQ(LeggiAppunti(), "");
    EXPECT_EQ(MostraMessaggio("x", "y", IconaMessaggio::Nessuna, SiNoTieni), RispostaMessaggio::Si);
    EXPECT_TRUE(Copione::Attivo());
}

// The real save dialog, with the program's filters: the file written is the
// typed name with the filter's extension, whatever dots the name holds, and
// the dialog asks before replacing that file (never the typed one). No keeps
// the user in the dialog; Yes gives the file.
TEST_F(DialoghiTest, IlSalvataggioChiedePrimaDiSostituireIlFileCheScrive) {
    using SupportoTest::UtenteDialoghi;
    const struct {
        const char* filtro;
        const char* esistente;
        const char* digitato;
        const char* scritto;
        bool domanda;
    } casi[] = {
        {"Config Files  (*.qdl);;All Files  (*.*)", "FIAT_Punto-1.2_4_x.qdl", "FIAT_Punto-1.2_4_x", "FIAT_Punto-1.2_4_x.qdl", true},
        {"Text Files  (*.txt);;All Files  (*.*)", "exp.1.txt", "exp.1", "exp.1.txt", true},
        {"View Files  (*.vfl)", "run.1.vfl", "run.1", "run.1.vfl", true},
        {"Map Files (*.tun *.qdl)", "obd.2.tun", "obd.2", "obd.2.tun", true},
        {"Config Files  (*.qdl);;All Files  (*.*)", "abc.qdl", "abc", "abc.qdl", true},
        // The typed name stands, the file written does not: nothing to ask.
        {"Text Files  (*.txt);;All Files  (*.*)", "exp.2", "exp.2", "exp.2.txt", false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.digitato);
        QTemporaryDir cartella;
        ASSERT_TRUE(cartella.isValid());
        QFile esistente(cartella.filePath(c.esistente));
        ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
        esistente.close();

        QStringList domande;
        std::vector<QWidget*> padriDomande;
        QDialog* dialogo = nullptr;
        UtenteDialoghi utente;
        const auto nome = [&](QDialog* d) {
            dialogo = d;
            UtenteDialoghi::Digita(d, QString::fromLatin1(c.digitato));
            UtenteDialoghi::Premi(d, Qt::Key_Return);
        };
        const auto domanda = [&](QMessageBox::StandardButton risposta) {
            return [&, risposta](QDialog* box) {
                domande << qobject_cast<QMessageBox*>(box)->text();
                padriDomande.push_back(box->parentWidget());
                UtenteDialoghi::Clicca(box, risposta);
                if (risposta == QMessageBox::No)
                    UtenteDialoghi::Poi(dialogo, [](QDialog* d) { UtenteDialoghi::Premi(d, Qt::Key_Return); });
            };
        };
        utente.Aggiungi(nome);
        if (c.domanda) {
            utente.Aggiungi(domanda(QMessageBox::No));
            utente.Aggiungi(domanda(QMessageBox::Yes));
        }
        const auto scelto = ScegliFileDaSalvare({}, cartella.path(), QString::fromLatin1(c.filtro));
        EXPECT_EQ(scelto, cartella.filePath(c.scritto));
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        ASSERT_EQ(domande.size(), c.domanda ? 2 : 0);
        for (int i = 0; i < domande.size(); ++i) {
            EXPECT_TRUE(domande[i].startsWith(QString::fromLatin1(c.scritto) + QStringLiteral(" "))) << domande[i].toStdString();
            EXPECT_EQ(padriDomande[static_cast<size_t>(i)], dialogo);
        }
    }
}

// The program ends while the save dialog asks before replacing a file: the
// question and the dialog close as cancelled, and what waits for them runs
// only once both have gone. From then on nothing opens: each box answers as
// its cancel would, the other dialogs with nothing, and none is shown.
TEST_F(DialoghiTest, LaFineChiudeOgniAttesaENessunAltraSiApre) {
    using SupportoTest::UtenteDialoghi;
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QFile esistente(cartella.filePath("a.txt"));
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.close();
    int aperte = -1;
    bool dopo = false, dopoTroppoPresto = false;
    {
        UtenteDialoghi utente;
        utente.Aggiungi([](QDialog* d) {
            UtenteDialoghi::Digita(d, QStringLiteral("a"));
            UtenteDialoghi::Premi(d, Qt::Key_Return);
        });
        utente.Aggiungi([&](QDialog*) {
            aperte = AtteseAperte();
            ChiudiAttese();
            DopoLeAttese([&] { dopo = true; });
            dopoTroppoPresto = dopo;
        });
        EXPECT_EQ(ScegliFileDaSalvare({}, cartella.path(), QStringLiteral("Text Files  (*.txt)")), std::nullopt);
        EXPECT_EQ(utente.inattesi, 0);
    }
    EXPECT_EQ(aperte, 2);
    EXPECT_TRUE(dopo);
    EXPECT_FALSE(dopoTroppoPresto);
    EXPECT_EQ(AtteseAperte(), 0);

    Copione::Azzera();
    const std::pair<Domanda, RispostaMessaggio> casi[] = {
        {Domanda(PulsantiMessaggio::Ok), RispostaMessaggio::Ok},
        {OkAnnullaConferma, RispostaMessaggio::Annulla},
        {InterrompiRiprovaIgnoraIgnora, RispostaMessaggio::Ignora},
        {SiNoAnnullaTieni, RispostaMessaggio::Annulla},
        {SiNoTieni, RispostaMessaggio::Si},
        {SiNoNo, RispostaMessaggio::No},
    };
    for (const auto& [domanda, risposta] : casi) {
        Copione::AccodaRisposta(RispostaMessaggio::No);
        EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Domanda, domanda), risposta);
    }
    Copione::AccodaTesto(QStringLiteral("12"));
    EXPECT_EQ(ChiediTesto("d", "t"), std::nullopt);
    Copione::AccodaFile(cartella.filePath("a.txt"));
    EXPECT_EQ(ScegliFileDaAprire({}, cartella.path(), QStringLiteral("Text Files  (*.txt)")), std::nullopt);
    QDialog d;
    EXPECT_EQ(EseguiDialogo(d), QDialog::Rejected);
    EXPECT_TRUE(Copione::Eventi().empty());

    AmmettiAttese();
    EXPECT_EQ(MostraMessaggio("t", "x", IconaMessaggio::Domanda, SiNoNo), RispostaMessaggio::No);
    EXPECT_EQ(Copione::Messaggi().size(), 1u);
}

// While a change's boxes let the window's close through, a box opened above
// one that stands (a page's box while the change waits, the change's own
// box over it) takes the clicks, as above a modal box: each is answered.
TEST_F(DialoghiTest, SottoIBoxDelCambioUnBoxSopraUnAltroRiceveIClic) {
    using SupportoTest::UtenteDialoghi;
    const ChiusuraSottoIBox chiusura;
    std::optional<RispostaMessaggio> sopra;
    UtenteDialoghi utente;
    utente.Aggiungi([&](QDialog* d) {
        sopra = MostraMessaggio("sopra", "x", IconaMessaggio::Nessuna, OkAnnullaConferma);
        UtenteDialoghi::Clicca(d, QMessageBox::Ok);
    });
    utente.Aggiungi([](QDialog* d) { UtenteDialoghi::Clicca(d, QMessageBox::Ok); });
    EXPECT_EQ(MostraMessaggio("sotto", "x", IconaMessaggio::Nessuna, OkAnnullaConferma), RispostaMessaggio::Ok);
    EXPECT_EQ(sopra, RispostaMessaggio::Ok);
    EXPECT_EQ(utente.inattesi, 0);
}

// The question before a replace speaks the program's language: its text and
// its buttons come from the function the main window registers.
TEST_F(DialoghiTest, LaDomandaPrimaDiSostituireNellaLinguaDelProgramma) {
    using SupportoTest::UtenteDialoghi;
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QFile esistente(cartella.filePath("run.1.vfl"));
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.close();
    ImpostaTesti([](TestoDialogo t) {
        switch (t) {
        case TestoDialogo::DomandaSostituzione: return QStringLiteral(" esiste già. Sostituirlo?");
        case TestoDialogo::Si: return QStringLiteral("Sì");
        case TestoDialogo::No: return QStringLiteral("No");
        default: return QString();
        }
    });
    QString domanda;
    QStringList pulsanti;
    {
        UtenteDialoghi utente;
        utente.Aggiungi([](QDialog* d) {
            UtenteDialoghi::Digita(d, QStringLiteral("run.1"));
            UtenteDialoghi::Premi(d, Qt::Key_Return);
        });
        utente.Aggiungi([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            domanda = box->text();
            for (QAbstractButton* b : box->buttons()) pulsanti << b->text();
            UtenteDialoghi::Clicca(box, QMessageBox::Yes);
        });
        EXPECT_EQ(ScegliFileDaSalvare({}, cartella.path(), QStringLiteral("View Files  (*.vfl)")),
                  cartella.filePath("run.1.vfl"));
        EXPECT_EQ(utente.Rimasti(), 0u);
    }
    EXPECT_EQ(domanda, QStringLiteral("run.1.vfl esiste già. Sostituirlo?"));
    pulsanti.sort();
    EXPECT_EQ(pulsanti, (QStringList{QStringLiteral("No"), QStringLiteral("Sì")}));
}

// The file dialogs speak the program's language: their labels, buttons and
// (when the caller gives none) titles, the side list's place that holds every
// folder, the accept button while a folder is chosen, and the box when the
// open dialog does not find the typed file come from the registered function.
// They list names only: no column header of the toolkit's.
TEST_F(DialoghiTest, LeFinestreDiFileNellaLinguaDelProgramma) {
    using SupportoTest::UtenteDialoghi;
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    ASSERT_TRUE(QDir(cartella.path()).mkdir("prove"));
    QFile esistente(cartella.filePath("run.vfl"));
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.close();
    const std::map<TestoDialogo, QString> testi = {
        {TestoDialogo::Ok, "Va bene"},        {TestoDialogo::Annulla, "Lascia"},
        {TestoDialogo::CercaIn, "Dove:"},     {TestoDialogo::NomeFile, "Nome:"},
        {TestoDialogo::TipoFile, "Elenco:"},  {TestoDialogo::Apri, "Apri il file"},
        {TestoDialogo::Salva, "Scrivi"},      {TestoDialogo::FileNonTrovato, "Non c'è."},
        {TestoDialogo::Computer, "Tutto"},
    };
    ImpostaTesti([&](TestoDialogo t) {
        const auto i = testi.find(t);
        return i == testi.end() ? QString() : i->second;
    });
    const QString filtro = QStringLiteral("View Files  (*.vfl)");
    const auto scriviNome = [](QDialog* d, const QString& nome) {
        QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        UtenteDialoghi::Digita(d, nome);
    };

    // Open: the face; then a name no file has, whose box keeps the dialog
    // open; then a file that is there.
    std::vector<UtenteDialoghi::Facciata> visti;
    UtenteDialoghi::Facciata box;
    QDialog* dialogo = nullptr;
    {
        UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* d) {
            dialogo = d;
            visti.push_back(UtenteDialoghi::Leggi(d));
            scriviNome(d, QStringLiteral("nessuno.vfl"));
            UtenteDialoghi::Premi(d, Qt::Key_Return);
        });
        utente.Aggiungi([&](QDialog* d) {
            box = UtenteDialoghi::Leggi(d);
            box.etichette = QStringList{qobject_cast<QMessageBox*>(d)->text()};
            UtenteDialoghi::Clicca(d, QMessageBox::Ok);
            UtenteDialoghi::Poi(dialogo, [&](QDialog* d) {
                scriviNome(d, QStringLiteral("run.vfl"));
                UtenteDialoghi::Premi(d, Qt::Key_Return);
            });
        });
        EXPECT_EQ(ScegliFileDaAprire({}, cartella.path(), filtro), cartella.filePath("run.vfl"));
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
    }
    EXPECT_EQ(box.titolo.toStdString(), "Apri il file");
    EXPECT_EQ(box.etichette.join('|').toStdString(), "nessuno.vfl\nNon c'è.");
    EXPECT_EQ(box.pulsanti.join('|').toStdString(), "Va bene");

    // Save: the face; the accept button while a folder is typed, then a new name.
    {
        UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* d) {
            visti.push_back(UtenteDialoghi::Leggi(d));
            scriviNome(d, QStringLiteral("prove"));
            visti.push_back(UtenteDialoghi::Leggi(d));
            scriviNome(d, QStringLiteral("nuovo"));
            visti.push_back(UtenteDialoghi::Leggi(d));
            UtenteDialoghi::Premi(d, Qt::Key_Return);
        });
        EXPECT_EQ(ScegliFileDaSalvare({}, cartella.path(), filtro), cartella.filePath("nuovo.vfl"));
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
    }
    ASSERT_EQ(visti.size(), 4u);
    const QString azione[] = {"Apri il file", "Scrivi", "Apri il file", "Scrivi"};
    const QString titolo[] = {"Apri il file", "Scrivi", "Scrivi", "Scrivi"};
    for (size_t k = 0; k < visti.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& v = visti[k];
        QStringList pulsanti{azione[k], "Lascia"};
        pulsanti.sort();
        EXPECT_EQ(v.titolo.toStdString(), titolo[k].toStdString());
        EXPECT_EQ(v.etichette.join('|').toStdString(), "Dove:|Elenco:|Nome:");
        EXPECT_EQ(v.pulsanti.join('|').toStdString(), pulsanti.join('|').toStdString());
        EXPECT_EQ(v.intestazioni.join('|').toStdString(), "");
        EXPECT_TRUE(v.voci.contains("Tutto")) << v.voci.join('|').toStdString();
        EXPECT_FALSE(v.voci.contains("Computer")) << v.voci.join('|').toStdString();
    }
}

// What the toolkit shows of its own in the file dialogs (their context menu,
// the tool buttons' tooltips, the detail view's column headers and a folder's
// type) comes from its own translations for the language the registered
// function names; no code, a catalogue that is not there or a code that is no
// language name leave its English, and the dialog works all the same.
TEST_F(DialoghiTest, ITestiDelToolkitNellaLinguaDelProgramma) {
    using SupportoTest::UtenteDialoghi;
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    ASSERT_TRUE(QDir(cartella.path()).mkdir("prove"));
    struct Testi {
        QStringList menu, suggerimenti, intestazioni;
        QString cartella;
    };
    const Testi inglese{{"Delete", "New Folder", "Rename", "Show hidden files"},
                        {"Back", "Create New Folder", "Detail View", "Forward", "List View", "Parent Directory"},
                        {"Name", "Size", "Type", "Date Modified"},
                        "Folder"};
    const Testi italiano{{"Elimina", "Mostra i file nascosti", "Nuova cartella", "Rinomina"},
                         {"Vai avanti", "Crea nuova cartella", "Cartella superiore", "Indietro", "Vista a elenco",
                          "Vista dettagliata"},
                         {"Nome", "Dimensione", "Tipo", "Data di modifica"},
                         "Cartella"};
    const std::pair<QString, const Testi*> casi[] = {
        {"it", &italiano}, {"en", &inglese}, {"", &inglese}, {"it", &italiano}, {"zz", &inglese}, {"../it", &inglese},
    };
    for (const auto& [codice, attesi] : casi) {
        SCOPED_TRACE(codice.toStdString());
        const QString lingua = codice;
        ImpostaTesti([lingua](TestoDialogo t) { return t == TestoDialogo::CodiceLingua ? lingua : QString(); });
        UtenteDialoghi::Facciata lista, dettagli;
        QString tipo;
        {
            UtenteDialoghi utente;
            utente.Aggiungi([&](QDialog* d) {
                lista = UtenteDialoghi::Leggi(d);
                auto* pulsante = Piattaforma::TrovaFiglio<QToolButton*>(d, QStringLiteral("detailModeButton"));
                if (pulsante) QTest::mouseClick(pulsante, Qt::LeftButton);
                dettagli = UtenteDialoghi::Leggi(d);
                // The types come from the toolkit's own thread, once it has read the folder.
                auto* vista = Piattaforma::TrovaFiglio<QTreeView*>(d);
                const auto tipoCartella = [&] {
                    if (!vista || !vista->isVisible()) return QString();
                    const QAbstractItemModel* m = vista->model();
                    for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r)
                        if (m->index(r, 0, vista->rootIndex()).data().toString() == "prove")
                            return m->index(r, 2, vista->rootIndex()).data().toString();
                    return QString();
                };
                EXPECT_TRUE(QTest::qWaitFor([&] { return !(tipo = tipoCartella()).isEmpty(); }, Lentezza::LimiteMs()));
                UtenteDialoghi::Premi(d, Qt::Key_Escape);
            });
            EXPECT_EQ(ScegliFileDaAprire({}, cartella.path(), QStringLiteral("View Files  (*.vfl)")), std::nullopt);
            EXPECT_EQ(utente.Rimasti(), 0u);
            EXPECT_EQ(utente.inattesi, 0);
        }
        QStringList suggerimenti = attesi->suggerimenti;
        suggerimenti.sort();
        EXPECT_EQ(lista.menu.join('|').toStdString(), attesi->menu.join('|').toStdString());
        EXPECT_EQ(lista.suggerimenti.join('|').toStdString(), suggerimenti.join('|').toStdString());
        EXPECT_EQ(dettagli.intestazioni.join('|').toStdString(), attesi->intestazioni.join('|').toStdString());
        EXPECT_EQ(tipo.toStdString(), attesi->cartella.toStdString());
    }
}

// A box raised while the main window is still being put on the screen (at
// start, while the window manager maximises it: its place and size come back
// from the window system after it is shown, queued here) opens centred on
// where the window ends up; so does the input box.
TEST_F(DialoghiTest, UnBoxAllAvvioSiApreCentratoSullaFinestraPrincipale) {
    using SupportoTest::UtenteDialoghi;
    for (const bool testo : {false, true}) {
        SCOPED_TRACE(testo);
        QWidget principale;
        principale.setGeometry(40, 30, 300, 200);
        ImpostaFinestraPadre(&principale);
        QPoint centroBox, centroPrincipale;
        {
            UtenteDialoghi utente({[&](QDialog* d) {
                centroBox = d->frameGeometry().center();
                centroPrincipale = principale.frameGeometry().center();
                UtenteDialoghi::Premi(d, Qt::Key_Escape);
            }});
            principale.show();
            QMetaObject::invokeMethod(
                &principale, [&principale] { principale.setGeometry(0, 0, 780, 560); }, Qt::QueuedConnection);
            if (testo) EXPECT_EQ(ChiediTesto(QStringLiteral("?"), QStringLiteral("t")), std::nullopt);
            else MostraMessaggio(QStringLiteral("SetCom.ini"), QStringLiteral("t"), IconaMessaggio::Critica);
            EXPECT_EQ(utente.Rimasti(), 0u);
        }
        ImpostaFinestraPadre(nullptr);
        EXPECT_EQ(principale.width(), 780);
        EXPECT_LE((centroBox - centroPrincipale).manhattanLength(), 6)
            << "box at " << centroBox.x() << "," << centroBox.y() << ", window at " << centroPrincipale.x() << ","
            << centroPrincipale.y();
    }
}
