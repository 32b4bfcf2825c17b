// Combo boxes on a page built hidden: the font reaches them without building
// their drop-down lists, and they look and measure as if it had gone through.
#include "controls/FontComboRinviato.h"

#include <QtWidgets/QAbstractItemView>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <functional>
#include <gtest/gtest.h>

#include "platform/TrovaFigli.h"

namespace {

bool HaLista(const QComboBox& c) { return Piattaforma::TrovaFiglio<QAbstractItemView*>(&c) != nullptr; }

class FontComboRinviatoTest : public ::testing::Test {
protected:
    void SetUp() override {
        FontComboRinviato::Installa();
        finestra.resize(400, 200);
        pagina = new QWidget(&finestra);
        pagina->hide();
        finestra.show();
        // The reference never sees a font change: it is built under a parent
        // that already has the font, so its size follows that font.
        conFont.setFont(font);
        riferimento = Nuova(&conFont);
    }
    QComboBox* Nuova(QWidget* genitore) {
        auto* c = new QComboBox(genitore);
        c->addItems({QStringLiteral("uno"), QStringLiteral("due"), QStringLiteral("una voce piuttosto lunga")});
        return c;
    }
    QWidget finestra;
    QWidget* pagina = nullptr;
    QWidget conFont;
    QComboBox* riferimento = nullptr;
    QFrame* conFoglio = nullptr;
    const QFont font{QStringLiteral("DejaVu Sans"), 19};
};

TEST_F(FontComboRinviatoTest, SuUnaPaginaNascostaLaListaAspettaLaPrimaVista) {
    QComboBox* c = Nuova(pagina);
    c->setFont(font);
    c->setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    c->setFont(font);
    EXPECT_FALSE(HaLista(*c));
    EXPECT_EQ(c->font(), font);

    pagina->show();
    ASSERT_TRUE(HaLista(*c));
    EXPECT_EQ(c->view()->font(), font);
    EXPECT_EQ(c->sizeHint(), riferimento->sizeHint());

    // Shown once, the combo takes a later change as usual.
    const QFont piccolo(QStringLiteral("DejaVu Sans"), 8);
    pagina->hide();
    c->setFont(piccolo);
    EXPECT_EQ(c->view()->font(), piccolo);
}

TEST_F(FontComboRinviatoTest, LaDimensioneLettaDaNascostaSegueIlFont) {
    // A page that lays out a hidden combo by its size hint, once before and
    // once after a change of font, reads the height that font needs; a plain
    // combo builds no list for it, and takes the font when first shown.
    QComboBox* c = Nuova(pagina);
    const int prima = FontComboRinviato::AltezzaSuggerita(c);
    c->setFont(font);
    EXPECT_NE(FontComboRinviato::AltezzaSuggerita(c), prima);
    EXPECT_EQ(FontComboRinviato::AltezzaSuggerita(c), riferimento->sizeHint().height());
    EXPECT_FALSE(HaLista(*c));
    pagina->show();
    ASSERT_TRUE(HaLista(*c));
    EXPECT_EQ(c->view()->font(), font);
    EXPECT_EQ(c->sizeHint(), riferimento->sizeHint());
}

// The height read on a hidden combo is the height its hint has once the font
// has reached it, for plain combos of every font and content the pages use,
// under the program's style or a page's style sheet, and for combos that are
// not plain (those are handed their change first).
TEST_F(FontComboRinviatoTest, LAltezzaLettaDaNascostaEQuellaDelFontConsegnato) {
    // A frame on the page whose style sheet picks some combos by name,
    // state or property.
    conFoglio = new QFrame(pagina);
    conFoglio->setObjectName(QStringLiteral("Riquadro"));
    conFoglio->setStyleSheet(QStringLiteral("QFrame#Riquadro { border: 1px solid red; } QComboBox { padding: 2px; } "
                                            "QComboBox#Alto { padding: 9px; } QComboBox:disabled { padding: 6px; } "
                                            "QComboBox[basso=\"true\"] { padding: 0px; border: 3px solid blue; }"));
    struct Caso {
        const char* nome;
        std::function<void(QComboBox&)> prepara;
        bool semplice;
        bool sottoFoglio = false;
    };
    const Caso casi[] = {
        {"empty", [](QComboBox& c) { c.clear(); }, true},
        {"long items, one chosen", [](QComboBox& c) { c.setCurrentIndex(2); }, true},
        {"none chosen", [](QComboBox& c) { c.setCurrentIndex(-1); }, true},
        {"disabled", [](QComboBox& c) { c.setEnabled(false); }, true},
        {"editable", [](QComboBox& c) { c.setEditable(true); }, false},
        {"frameless", [](QComboBox& c) { c.setFrame(false); }, false},
        {"style sheet", [](QComboBox& c) { c.setStyleSheet(QStringLiteral("QComboBox { padding: 9px; }")); }, false},
        {"under a page's style sheet", [](QComboBox&) {}, true, true},
        {"named, under a page's style sheet", [](QComboBox& c) { c.setObjectName(QStringLiteral("Alto")); }, true, true},
        {"disabled, under a page's style sheet", [](QComboBox& c) { c.setEnabled(false); }, true, true},
        {"with a property, under a page's style sheet", [](QComboBox& c) { c.setProperty("basso", true); }, true, true},
        {"editable, under a page's style sheet", [](QComboBox& c) { c.setEditable(true); }, false, true},
        {"picture", [](QComboBox& c) {
             QPixmap p(40, 40);
             p.fill(Qt::red);
             c.setItemIcon(0, QIcon(p));
         }, false},
    };
    const QFont fonti[] = {QFont(QStringLiteral("DejaVu Sans"), 5), QFont(QStringLiteral("DejaVu Sans"), 9),
                           QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold), QFont(QStringLiteral("Tahoma"), 21),
                           QFont(QStringLiteral("MS Sans Serif"), 8)};
    for (const Caso& caso : casi)
        for (const QFont& f : fonti) {
            SCOPED_TRACE(std::string(caso.nome) + " " + f.toString().toStdString());
            QComboBox* c = Nuova(caso.sottoFoglio ? conFoglio : pagina);
            caso.prepara(*c);
            c->setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
            (void)c->sizeHint(); // a hint read before the change
            c->setFont(f);
            const int letta = FontComboRinviato::AltezzaSuggerita(c);
            EXPECT_EQ(HaLista(*c), !caso.semplice);
            pagina->show();
            EXPECT_EQ(letta, c->sizeHint().height());
            pagina->hide();
            delete c;
        }
}

TEST_F(FontComboRinviatoTest, UnComboInVistaNonAspetta) {
    QComboBox* c = Nuova(&finestra);
    c->show();
    c->setFont(font);
    ASSERT_TRUE(HaLista(*c));
    EXPECT_EQ(c->view()->font(), font);
}

} // namespace
