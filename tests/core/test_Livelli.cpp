// Display levels by control tag over small forms, fonts of the language,
// dictionary sections, and the operator access-code table and screen.
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "core/ClsLingue.h"
#include "core/FrmOPEnterSecret.h"
#include "core/ModBlckConfigScale.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "platform/Caratteri.h"
#include "platform/DatiOggetto.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "platform/TrovaFigli.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "../../tools/codifica/CodificaTesto.h"

namespace {

using ModMain::ListeLivelli;

// Saves and restores the level flags and the retagging pairs.
class LivelliTest : public ::testing::Test {
protected:
    // Starts from a single blank pair, which means no retagging, and from levels at 0. Both are
    // globals, so a fixture built on this one calls this SetUp before its own steps and this
    // TearDown after them.
    void SetUp() override {
        coppie_ = ModBlck::PersonalizzazioneVisualizzazione;
        ModBlck::PersonalizzazioneVisualizzazione.assign(1, VocePersonalizzazione{});
        Azzera();
    }
    // The pairs get back the value they had before the test. The flags are not saved: they go to 0
    // whatever they held earlier.
    void TearDown() override {
        ModBlck::PersonalizzazioneVisualizzazione = coppie_;
        Azzera();
    }
    // A level is closed at 0 and open at -1. Also called between the cases of one test, so that an
    // accepted answer does not leave the next case already open.
    static void Azzera() {
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
        ModMain::CodiceOperatoreAccettato = 0;
    }
    template <class T>
    static T* Aggiungi(QWidget* forma, const QString& nome, const QString& tag, int indice = -1) {
        // The form is the parent and owns the control, so it is deleted with the form and the
        // tests never free it.
        auto* c = new T(forma);
        // An index of 0 or more makes the control a member of an array: "LblArr" with 1 gets the
        // object name "LblArr1". The default of -1 is also what IndiceControllo returns for a
        // control outside an array.
        if (indice >= 0) ModMain::ImpostaMembro(c, nome, indice);
        else c->setObjectName(nome);
        ModMain::ImpostaTag(c, tag);
        return c;
    }

private:
    std::vector<VocePersonalizzazione> coppie_;
};

} // namespace

// Tags are matched trimmed and in any case, so "exp " and " aut" count, while "XYZ" goes in no
// list. The lists hold object names, with the index for array members.
TEST_F(LivelliTest, ListePerTagEAzzeramentoDeiTipiGiusti) {
    QWidget forma;
    auto* etichettaExp = Aggiungi<QLabel>(&forma, "LblA", "exp ");
    auto* pulsanteSup = Aggiungi<QPushButton>(&forma, "CmdB", "SUP");
    auto* etichettaSup = Aggiungi<QLabel>(&forma, "LblC", "Sup");
    auto* comboAut = Aggiungi<QComboBox>(&forma, "CmbD", " aut");
    auto* casellaInv = Aggiungi<QCheckBox>(&forma, "ChkE", "INV");
    auto* barra = Aggiungi<QScrollBar>(&forma, "HsF", "1");
    barra->setOrientation(Qt::Horizontal);
    auto* barraV = Aggiungi<QScrollBar>(&forma, "VsG", "1");
    barraV->setOrientation(Qt::Vertical);
    auto* altro = Aggiungi<QLabel>(&forma, "LblH", "XYZ");
    Aggiungi<QLabel>(&forma, "LblArr", "EXP", 0);
    Aggiungi<QLabel>(&forma, "LblArr", "EXP", 1);
    // Qt's inner widgets (unnamed) are not controls.
    new QLabel(&forma);

    ListeLivelli l;
    // Loading does two things: it fills the lists and then overwrites some tags with "0". After it
    // the level of a button or combo can be known from the lists alone, no longer from its tag.
    ModMain::CaricaListeLivelli(&forma, l);
    EXPECT_EQ(l.Exp, (std::vector<std::string>{"LblA", "LblArr0", "LblArr1"}));
    EXPECT_EQ(l.Sup, (std::vector<std::string>{"CmdB", "LblC"}));
    EXPECT_EQ(l.Aut, (std::vector<std::string>{"CmbD"}));
    EXPECT_EQ(l.Inv, (std::vector<std::string>{"ChkE"}));

    // Buttons, combos, check boxes and horizontal bars: tag "0"; the rest keep theirs.
    EXPECT_EQ(ModMain::LeggiTag(pulsanteSup), "0");
    EXPECT_EQ(ModMain::LeggiTag(comboAut), "0");
    EXPECT_EQ(ModMain::LeggiTag(casellaInv), "0");
    EXPECT_EQ(ModMain::LeggiTag(barra), "0");
    EXPECT_EQ(ModMain::LeggiTag(barraV), "1");
    // Labels keep their tag exactly as written, spaces and case included; the trimming serves the
    // comparison and is not stored.
    EXPECT_EQ(ModMain::LeggiTag(etichettaSup), "Sup");
    EXPECT_EQ(ModMain::LeggiTag(etichettaExp), "exp ");
    EXPECT_EQ(ModMain::LeggiTag(altro), "XYZ");
    // The object name "LblArr1" splits back into the array name and the index, which is how a pair
    // naming "LblArr" can reach each member.
    EXPECT_EQ(ModMain::NomeControllo(Piattaforma::TrovaFiglio<QLabel*>(&forma, "LblArr1")), "LblArr");
    EXPECT_EQ(ModMain::IndiceControllo(Piattaforma::TrovaFiglio<QLabel*>(&forma, "LblArr1")), 1);
    EXPECT_EQ(ModMain::IndiceControllo(etichettaExp), -1);
}

// A pair replaces the tag a control already has. Member 0 starts as SUP and the others with no
// tag, yet the three end in Inv and Sup stays empty.
TEST_F(LivelliTest, PersonalizzazioneRitaggaOgniMembroSuOgniForma) {
    // The last pair naming a control wins; names are compared trimmed and in any case.
    ModBlck::PersonalizzazioneVisualizzazione = {{"lblarr ", "exp"}, {"LBLARR", " inv"}, {"CmdX", "sup"}};
    QWidget a, b;
    for (int i = 0; i < 3; ++i) Aggiungi<QLabel>(&a, "LblArr", i == 0 ? "SUP" : "", i);
    Aggiungi<QLabel>(&b, "LblArr", "EXP", 7);
    auto* pulsante = Aggiungi<QPushButton>(&b, "CmdX", "");

    ListeLivelli la, lb;
    ModMain::CaricaListeLivelli(&a, la);
    ModMain::CaricaListeLivelli(&b, lb);
    EXPECT_EQ(la.Inv, (std::vector<std::string>{"LblArr0", "LblArr1", "LblArr2"}));
    EXPECT_TRUE(la.Sup.empty());
    EXPECT_EQ(lb.Inv, (std::vector<std::string>{"LblArr7"}));
    EXPECT_EQ(lb.Sup, (std::vector<std::string>{"CmdX"}));
    EXPECT_EQ(ModMain::LeggiTag(pulsante), "0");

    // An empty first name means no retagging at all.
    ModBlck::PersonalizzazioneVisualizzazione = {{"", ""}, {"LblArr", "INV"}};
    // The second pair here would move LblArr to INV. It is not applied because the blank name in
    // front switches the whole table off, so the label stays in Exp.
    QWidget c;
    Aggiungi<QLabel>(&c, "LblArr", "EXP", 0);
    ListeLivelli lc;
    ModMain::CaricaListeLivelli(&c, lc);
    EXPECT_EQ(lc.Exp, (std::vector<std::string>{"LblArr0"}));
    EXPECT_TRUE(lc.Inv.empty());
}

TEST_F(LivelliTest, VisibilitaSeguiLivelli) {
    QWidget forma;
    auto* e = Aggiungi<QLabel>(&forma, "E", "EXP");
    auto* s = Aggiungi<QLabel>(&forma, "S", "SUP");
    auto* a = Aggiungi<QLabel>(&forma, "A", "AUT");
    auto* i = Aggiungi<QLabel>(&forma, "I", "INV");
    auto* n = Aggiungi<QLabel>(&forma, "N", "");
    ListeLivelli l;
    ModMain::CaricaListeLivelli(&forma, l);
    forma.show();
    // Hidden by hand after the form is shown: if the update touched controls that are in no list,
    // this one would reappear.
    n->hide();

    struct Caso {
        int16_t exp, sup, aut;
    };
    // Levels open one by one and then close together, so the last pass proves that controls
    // already shown are hidden again. The lists are loaded once and serve all five passes.
    for (const Caso c : {Caso{0, 0, 0}, Caso{-1, 0, 0}, Caso{-1, -1, 0}, Caso{-1, -1, -1}, Caso{0, 0, 0}}) {
        ModMain::LivelloExp = c.exp;
        ModMain::LivelloSup = c.sup;
        ModMain::LivelloAut = c.aut;
        ModMain::AggiornaLivelliForma(&forma, l);
        EXPECT_EQ(e->isVisible(), c.exp != 0);
        EXPECT_EQ(s->isVisible(), c.sup != 0);
        EXPECT_EQ(a->isVisible(), c.aut != 0);
        EXPECT_FALSE(i->isVisible());
        EXPECT_FALSE(n->isVisible()); // untagged: left as it was
    }
    // Names in a list are found trimmed and in any case, so " e " matches "E". An empty list
    // matches nothing.
    EXPECT_TRUE(ModMain::CercaControlloInElenco(" e ", {"x", "E"}));
    EXPECT_FALSE(ModMain::CercaControlloInElenco("E", {}));
}

// Changing the language font replaces the family and keeps size and weight, so 12 point bold stays
// 12 point bold. The charset number is stored beside the font, as data on the control.
TEST_F(LivelliTest, FontDellaLinguaSuOgniControllo) {
    QWidget forma;
    auto* l = Aggiungi<QLabel>(&forma, "Lbl", "");
    l->setFont(Piattaforma::CreaFont("Arial", 12, true));
    ModMain::ImpostaFontLingua(&forma, 204);
    // The expected family is asked of the platform layer, because the font set is the substitute
    // it picks for Tahoma and that name need not be Tahoma itself.
    const QString tahoma = Piattaforma::FamigliaSostituta("Tahoma");
    EXPECT_EQ(l->font().family(), tahoma);
    EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 12.0);
    EXPECT_TRUE(l->font().bold());
    EXPECT_EQ(Piattaforma::LeggiDato(l, "Charset").toInt(), 204);
    EXPECT_EQ(forma.font().family(), tahoma);
}

namespace {

class DizionarioTest : public LivelliTest {
protected:
    // Builds a dictionary of two languages, each block opened by "###" and a line with name and
    // charset. The 1 in diz.con picks the second, counting from 0, so the tests read Greek. The
    // global pointer is set once the dictionary is loaded.
    void SetUp() override {
        LivelliTest::SetUp();
        base_.Scrivi("lng/diz.diz", "###\r\n#English&0\r\nTitle\r\n[Frm_A]\r\nFirst\r\nSecond\r\n"
                                    "###\r\n#Greek&161\r\nTitlos\r\n[Frm_A]\r\n\xe1\r\nB\r\n");
        base_.Scrivi("lng/diz.con", "1\r\n");
        d_.PathDizionario(base_.File("lng/diz.diz"));
        d_.PathAttualeLingua(base_.File("lng/diz.con"));
        d_.LoadDizionario();
        ModMain::Dizionario = &d_;
    }
    // The global pointer is cleared first, because d_ is a member of the fixture and is destroyed
    // soon after this returns.
    void TearDown() override {
        ModMain::Dizionario = nullptr;
        LivelliTest::TearDown();
    }
    SupportoTest::CartellaBase base_{false};
    ClsLingue d_;
};

} // namespace

// Entries count from 0 after the language line: Titlos 0, [Frm_A] 1, the alpha 2, B 3. A section's
// first text is therefore at its index plus one. A missing section gives 4, one past B, so the
// result must be compared before it is used as an index.
TEST_F(DizionarioTest, SezioneETestoNelCharsetDellaLingua) {
    const int16_t k = ModMain::CercaSezione("[Frm_A]");
    EXPECT_EQ(k, 1);
    // Greek charset 161: byte 0xE1 is small alpha.
    EXPECT_EQ(ModMain::VoceLingua(static_cast<int16_t>(k + 1)), QString(QChar(0x03B1)));
    EXPECT_EQ(ModMain::CercaSezione("[Missing]"), 4);
}

// ---------------------------------------------------------------------------
// Access code

namespace {

class CodiceOperatoreTest : public LivelliTest {
protected:
    // Points the program's base path at the test folder, so that CaricaDatiCustom reads
    // bin/CodiciOp.dat from there. A test may overwrite or remove that file without touching the
    // real one.
    void SetUp() override {
        LivelliTest::SetUp();
        percorsoBase_ = ModMain::PercorsoBase;
        ModMain::PercorsoBase = base_.Percorso();
        Piattaforma::Copione::Azzera();
    }
    void TearDown() override {
        // The screen outlives each closing, so it is deleted here. The guarded pointer then turns
        // null and the next test builds a new screen; if no screen was opened, deleting null does
        // nothing.
        delete ModMain::IstanzaFrmOPEnterSecret.data();
        ModMain::PercorsoBase = percorsoBase_;
        ModCustom::StringheCodiciOperatore.clear();
        // Puts the clock back to normal speed, since some tests run it 50 times faster.
        Piattaforma::ImpostaAcceleratoreOrologio(1.0);
        Piattaforma::Copione::Azzera();
        LivelliTest::TearDown();
    }
    // The table from a text of "|"-separated plain pieces, encoded piece by piece.
    void ScriviTabella(const std::vector<std::string>& pezzi) {
        std::string t;
        // The bars stay in clear between the encoded pieces, so the file is split first and each
        // piece decoded by itself.
        for (size_t i = 0; i < pezzi.size(); ++i) t += (i ? "|" : "") + CodificaTesto::CodificaRiga(pezzi[i]);
        base_.Scrivi("bin/CodiciOp.dat", t);
    }
    // A screen showing challenge c, with the table built from the shipped file.
    FrmOPEnterSecret& Schermo(const QString& sfida) {
        // One screen serves all the cases of a test. CloseMe and the answer box are reset at each
        // call, and the challenge is written after Form_Load so that the case's own value is the
        // one checked.
        if (!ModMain::IstanzaFrmOPEnterSecret) {
            ModMain::IstanzaFrmOPEnterSecret = new FrmOPEnterSecret();
            ModMain::IstanzaFrmOPEnterSecret->Form_Load();
        }
        auto& f = *ModMain::IstanzaFrmOPEnterSecret;
        f.CloseMe = false;
        f.LAB_SecretKey_VAL->setText(sfida);
        f.TxtValue->clear();
        return f;
    }
    static void Digita(QWidget* w, const QString& testo) {
        for (QChar c : testo) {
            // The key code is 0, so the text of the event alone decides whether the character is
            // accepted. The event goes straight to the widget and needs no focus.
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
    static void Invio(QWidget* w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &e);
    }
    SupportoTest::CartellaBase base_;
    std::string percorsoBase_;
};

} // namespace

// 65535 different values, all from 0 to 65534, leave no number out and none repeated. That makes
// the table a permutation of its own indexes.
TEST_F(CodiceOperatoreTest, TabellaSpeditaValidaEPermutazione) {
    ModMain::CaricaDatiCustom();
    ASSERT_EQ(ModCustom::StringheCodiciOperatore.size(), 2049u);
    ASSERT_EQ(ModMain::TabellaCodiciOperatore().size(), 65535u);
    std::set<int32_t> visti;
    for (const auto& v : ModMain::TabellaCodiciOperatore()) {
        ASSERT_TRUE(v.has_value());
        ASSERT_GE(*v, 0);
        ASSERT_LE(*v, 65534);
        visti.insert(*v);
    }
    EXPECT_EQ(visti.size(), 65535u); // every entry is also a valid challenge
}

// The marker must match in case but may have spaces around it. With a wrong one nothing is built,
// even though 5 and 6 are valid numbers.
TEST_F(CodiceOperatoreTest, MarcatoreSbagliatoOPezziMancanti) {
    ScriviTabella({"gorvantex", "5", "6"});
    ModMain::CaricaDatiCustom();
    for (const auto& v : ModMain::TabellaCodiciOperatore()) ASSERT_FALSE(v.has_value());

    // A valid marker with few pieces: those present are built, the rest stay empty.
    ScriviTabella({" GORVANTEX ", "5", "x", "7"});
    ModMain::CaricaDatiCustom();
    EXPECT_EQ(ModMain::TabellaCodiciOperatore()[0], 5);
    // A piece that is not a number leaves its own entry empty and does not shift the rest: 7 is
    // the third piece after the marker and still lands at index 2.
    EXPECT_FALSE(ModMain::TabellaCodiciOperatore()[1].has_value());
    EXPECT_EQ(ModMain::TabellaCodiciOperatore()[2], 7);
    EXPECT_FALSE(ModMain::TabellaCodiciOperatore()[3].has_value());

    // No file at all: an empty table.
    std::filesystem::remove(base_.File("bin/CodiciOp.dat"));
    // Loading replaces the table: the 5 read before is gone from entry 0, which can still be
    // indexed but holds no value.
    ModMain::CaricaDatiCustom();
    EXPECT_FALSE(ModMain::TabellaCodiciOperatore()[0].has_value());
}

TEST_F(CodiceOperatoreTest, RispostaGiustaSbagliataVuotaEModulo) {
    // The challenge is an index and the entry there is the right answer: 0 gives 3, 1 gives 9, 2
    // gives 0, 3 gives 1. Challenge 5 falls on an entry with no value, which no answer matches,
    // not even 0.
    ScriviTabella({"GORVANTEX", "3", "9", "0", "1"});
    ModMain::CaricaDatiCustom();

    struct Caso {
        const char* sfida;
        const char* risposta;
        bool accettata;
    };
    // 65536 has zero in its low 16 bits, so it equals the 0 of entry 2. The empty challenge is
    // tried with 3, the answer to challenge 0, to show that empty is not taken as 0.
    const Caso casi[] = {
        {"2", "0", true},       // entry 2 is 0
        {"2", "65536", true},   // compared by its low 16 bits
        {"1", "9", true},
        {"1", "8", false},
        {"1", "", false},       // empty box
        {"", "3", false},       // empty challenge
        {"70000", "3", false},  // challenge out of range
        {"5", "0", false},      // entry not built
        {"1", "99999999999", false}, // not a 32-bit number
    };
    for (const Caso& c : casi) {
        Azzera();
        Piattaforma::Copione::Azzera();
        auto& f = Schermo(QString::fromLatin1(c.sfida));
        f.TxtValue->setText(QString::fromLatin1(c.risposta));
        Invio(f.TxtValue);
        // Return closes the screen whether the answer is right or wrong, so CloseMe says nothing
        // about the outcome. The caller has to look at the level flags.
        EXPECT_TRUE(f.CloseMe) << c.sfida << " " << c.risposta;
        EXPECT_EQ(ModMain::LivelloSup, c.accettata ? -1 : 0) << c.sfida << " " << c.risposta;
        EXPECT_EQ(ModMain::CodiceOperatoreAccettato, c.accettata ? -1 : 0);
        // Acceptance is marked by one tone; a refusal leaves no event at all.
        const auto& ev = Piattaforma::Copione::Eventi();
        if (c.accettata) {
            ASSERT_EQ(ev.size(), 1u);
            EXPECT_EQ(ev[0].frequenzaHz, 440);
            EXPECT_EQ(ev[0].durataMs, 500);
        } else {
            EXPECT_TRUE(ev.empty());
        }
    }
}

TEST_F(CodiceOperatoreTest, SoloCifreEChiusuraSenzaScaricare) {
    auto& f = Schermo("1");
    Digita(f.TxtValue, "1a2-b3");
    EXPECT_EQ(f.TxtValue->text(), "123");
    // Backspace carries a control character that is not a digit, yet it must pass the filter or a
    // typing mistake could not be corrected.
    QKeyEvent indietro(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(f.TxtValue, &indietro);
    EXPECT_EQ(f.TxtValue->text(), "12");
    EXPECT_FALSE(f.CloseMe);

    // Esc released on the screen closes it.
    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    EXPECT_TRUE(f.CloseMe);

    // The close box closes it the same way; the form stays.
    f.CloseMe = false;
    QCloseEvent chiudi;
    QSpontaneKeyEvent::setSpontaneous(&chiudi); // as from the close box
    // Delivered through notify because sendEvent would clear the spontaneous mark, and the close
    // would then look like one made by the program.
    QCoreApplication::instance()->notify(&f, &chiudi);
    // The close event is refused, so Qt does not close the window itself. The screen just raises
    // CloseMe and the instance remains for the next opening.
    EXPECT_FALSE(chiudi.isAccepted());
    EXPECT_TRUE(f.CloseMe);
    EXPECT_NE(ModMain::IstanzaFrmOPEnterSecret, nullptr);
}

TEST_F(CodiceOperatoreTest, ApriCodiceOperatoreAttendeLaRispostaEDisabilitaLaFinestra) {
    ModMain::CaricaDatiCustom();
    Piattaforma::ImpostaAcceleratoreOrologio(50.0);
    QWidget principale;
    principale.setWindowTitle("Main");
    ModMain::FinestraPrincipale = &principale;

    bool disabilitata = false;
    QString sfida;
    // The answer comes once the screen is up and waiting, whatever the machine's speed.
    QTimer attesa;
    // ApriCodiceOperatore does not return until the screen is answered, so the answer has to come
    // from a timer running inside that wait. It tries again every millisecond until the screen is
    // visible, then stops so as to answer once.
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        auto* f = ModMain::IstanzaFrmOPEnterSecret.data();
        if (!f || !f->isVisible()) return;
        attesa.stop();
        // Taken while the screen is waiting, since the main window is enabled again by the time
        // the call returns.
        disabilitata = !principale.isEnabled() && f->isEnabled() && f->TxtValue->isEnabled();
        sfida = f->LAB_SecretKey_VAL->text();
        const auto c = sfida.toInt();
        // The right answer is the table entry at the challenge shown. Reading it without a check
        // relies on the shipped table having a value in every entry.
        f->TxtValue->setText(QString::number(*ModMain::TabellaCodiciOperatore()[static_cast<size_t>(c)]));
        // Calls the key handler directly with 13, the code of Return, so this test does not depend
        // on which window has the keyboard.
        f->TxtValue_KeyPress(13);
    });
    attesa.start(1);
    ModMain::ApriCodiceOperatore();
    ModMain::FinestraPrincipale = nullptr;

    EXPECT_TRUE(disabilitata);
    EXPECT_TRUE(principale.isEnabled());
    EXPECT_FALSE(sfida.isEmpty());
    EXPECT_EQ(ModMain::LivelloSup, -1);
    EXPECT_EQ(ModMain::CodiceOperatoreAccettato, -1);
    // After the answer the screen is hidden, not deleted, which is why it can still be asked for
    // its title, taken from the main window.
    EXPECT_FALSE(ModMain::IstanzaFrmOPEnterSecret->isVisible());
    EXPECT_EQ(ModMain::IstanzaFrmOPEnterSecret->windowTitle(), "Main");
}

// The screen takes the keyboard as it opens, its answer box the focus: the
// answer typed where the keys go, then Return, opens the second level, at the
// first opening and again at the next.
TEST_F(CodiceOperatoreTest, LaRispostaDigitataArrivaNelCampo) {
    ModMain::CaricaDatiCustom();
    Piattaforma::ImpostaAcceleratoreOrologio(50.0);
    QWidget principale;
    principale.setWindowTitle("Main");
    principale.resize(400, 300);
    principale.show();
    principale.activateWindow();
    // The main window must really hold the keyboard first, otherwise the screen would have nothing
    // to take over and the focus check would prove little.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principale, Lentezza::LimiteMs()));
    ModMain::FinestraPrincipale = &principale;
    // A window manager may refuse the keyboard to a window hidden and shown
    // again while it asks for it: the screen must open in one showing.
    struct ContaNascoste : QObject {
        int volte = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            // Counts a hide that comes while CloseMe is still false, that is, during the opening.
            // The normal hide after an answer has CloseMe set and is left out. Returning false
            // lets the event go on to its object.
            if (e->type() == QEvent::Hide)
                if (auto* f = dynamic_cast<FrmOPEnterSecret*>(o); f && !f->CloseMe) ++volte;
            return false;
        }
    } nascoste;
    qApp->installEventFilter(&nascoste);
    // The first pass creates the screen and the second shows the one kept. The level is cleared
    // each time, so the second pass has to earn it again.
    for (int apertura = 0; apertura < 2; ++apertura) {
        SCOPED_TRACE(apertura);
        ModMain::LivelloSup = 0;
        ModMain::CodiceOperatoreAccettato = 0;
        QString dove = QStringLiteral("(the screen never took the keyboard)");
        // Once the screen is up, waiting and holding the keyboard (checked on
        // every turn of the event loop; a screen that never takes it is closed
        // after as many turns as no run needs).
        QTimer attesa;
        int giri = 0;
        QObject::connect(&attesa, &QTimer::timeout, [&] {
            auto* f = ModMain::IstanzaFrmOPEnterSecret.data();
            QWindow* tastiera = QGuiApplication::focusWindow();
            // Turns are counted from when the screen exists. Past 20000 CloseMe is raised, so
            // ApriCodiceOperatore returns and the test fails with the text in dove instead of
            // hanging.
            if (f && ++giri > 20000) {
                attesa.stop();
                f->CloseMe = true;
                return;
            }
            if (!f || !f->isVisible() || !f->isActiveWindow() || !tastiera) return;
            // Stopped before the keys are sent, so that a later tick cannot type the answer a
            // second time.
            attesa.stop();
            dove = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            const auto risposta = *ModMain::TabellaCodiciOperatore()[static_cast<size_t>(f->LAB_SecretKey_VAL->text().toInt())];
            // The keys go to the window that has the keyboard, not to the answer box. They reach
            // the box only if it has the focus, which is the point of the test.
            for (const QChar c : QString::number(risposta)) QTest::keyClick(tastiera, c.toLatin1());
            QTest::keyClick(tastiera, Qt::Key_Return);
            f->CloseMe = true; // never left waiting
        });
        attesa.start(1);
        ModMain::ApriCodiceOperatore();
        EXPECT_EQ(dove.toStdString(), "TxtValue");
        EXPECT_EQ(ModMain::LivelloSup, -1);
        EXPECT_EQ(ModMain::CodiceOperatoreAccettato, -1);
        // The counter is not reset between openings, so it must still be 0 after the second.
        EXPECT_EQ(nascoste.volte, 0);
    }
    qApp->removeEventFilter(&nascoste);
    ModMain::FinestraPrincipale = nullptr;
}
