// Every text of every shipped language fits its control, from the minimum
// window size up: the captions of the three top bars, the names and state
// texts of the dashboard strip and the titles of the home page's gauges. And
// every page whole at the window's two usual sizes: its controls inside it,
// none over another, every grid's rows and columns inside the grid.
#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <utility>
#include <vector>

#include "controls/GrigliaDati.h"
#include "controls/PowerIndicatore.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainDizionario.h"
#include "platform/Caratteri.h"
#include "platform/Charset.h"
#include "platform/TrovaFigli.h"
#include "shell/CasaControlli.h"
#include "shell/FRM_ZEBDashBoard.h"
#include "shell/FRM_ZEBLanguage.h"
#include "shell/FRM_ZEBMain.h"
#include "shell/FRM_ZEBMenuTop.h"
#include "shell/FRM_ZEBMenuTop2.h"
#include "shell/FRM_ZEBMenuTop3.h"
#include "shell/FRM_ZEBPortSearch.h"
#include "shell/FissaggioShell.h"
#include "support/SupportoTest.h"

namespace {

struct MisuraFinestra {
    int larghezza, altezza;
};
// The minimum, a common laptop size and a maximised full-HD window, then the
// minimum again: fonts are rounded at every resize, so the size they end at
// depends on the way there (straight from the design the bars get 8 points,
// coming back from a larger window 7).
const MisuraFinestra MisureProvate[] = {{1024, 640}, {1400, 900}, {1920, 1050}, {1024, 640}};

class TestiEntrano : public FissaggioShell {
protected:
    void SetUp() override {
        FissaggioShell::SetUp();
        dizionario_ = ModMain::Dizionario;
        lingue_.PathDizionario(base_.File("lng/diz.diz"));
        lingue_.PathAttualeLingua(base_.File("lng/diz.con"));
        ASSERT_TRUE(lingue_.LoadDizionario());
        ModMain::Dizionario = &lingue_;
        f->show();
        // Connected: the strip is shown in place of the port search.
        MDIFrm::IstanzaFRM_ZEBPortSearch->hide();
        MDIFrm::IstanzaFRM_ZEBDashBoard->show();
    }
    void TearDown() override {
        f->hide();
        ModMain::Dizionario = dizionario_;
        FissaggioShell::TearDown();
    }
    // The shipped dictionary in language `lingua` (through the language strip,
    // as the user picks it), page `pagina` shown at an outer size of w x h pixels.
    void Mostra(int16_t lingua, const MisuraFinestra& m, int32_t pagina) {
        MDIFrm::IstanzaFRM_ZEBLanguage->BUT_Lang_Click(lingua);
        ASSERT_EQ(lingue_.IdLingua(), lingua);
        // Laid out before the page shows, so that a form shown for the first
        // time scales straight from its design size.
        f->DisponiForme(m.larghezza * 15, m.altezza * 15);
        f->SelezioneScheda(pagina);
        QCoreApplication::processEvents();
    }
    static std::string Dove(int16_t lingua, const MisuraFinestra& m) {
        return "language " + std::to_string(lingua) + " at " + std::to_string(m.larghezza) + "x" +
               std::to_string(m.altezza);
    }

    SupportoTest::CartellaBase base_;
    ClsLingue lingue_;

private:
    ClsLingue* dizionario_ = nullptr;
};

// The caption as the button draws it: its font in pixels (points x 4 / 3),
// inside the face less the 4-pixel edges.
bool CaptionEntra(const PulsanteGrafico* b) {
    QFont font = b->Font();
    font.setPixelSize(static_cast<int>(std::lround(font.pointSizeF() * 20.0 / 15.0)));
    return Piattaforma::TestoEntra(font, b->Caption(), QSize(b->width() - 8, b->height() - 9),
                                   Qt::TextWordWrap | Qt::TextShowMnemonic);
}

// A dashboard text, in the font the label draws it in, inside the label and
// `margine` pixels clear of either side; the font no smaller than `minimo` points.
::testing::AssertionResult EtichettaEntra(QLabel* l, const QString& testo, int margine, double minimo) {
    const QString prima = l->text();
    l->setText(testo);
    const QFont font = Casa::FontMostrato(l);
    l->setText(prima);
    const QSize area(l->width() - 2 * margine, l->height());
    if (!Piattaforma::TestoEntra(font, testo, area, Qt::TextWordWrap | Qt::AlignHCenter))
        return ::testing::AssertionFailure() << "\"" << testo.toStdString() << "\" does not fit " << area.width()
                                             << "x" << area.height() << " at " << font.pointSizeF() << " pt";
    if (font.pointSizeF() < minimo)
        return ::testing::AssertionFailure() << "\"" << testo.toStdString() << "\" shrunk to " << font.pointSizeF()
                                             << " pt";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TestiEntrano, CaptionDelleBarre) {
    const std::pair<BarraMenuTop*, int32_t> barre[] = {{MDIFrm::IstanzaFRM_ZEBMenuTop, SCHEDA_COMMUTAZIONE},
                                                       {MDIFrm::IstanzaFRM_ZEBMenuTop2, SCHEDA_PRINCIPALE},
                                                       {MDIFrm::IstanzaFRM_ZEBMenuTop3, SCHEDA_ACQUISIZIONE_1}};
    for (int16_t lingua = 0; lingua <= lingue_.UboundLingue(); ++lingua)
        for (const MisuraFinestra& m : MisureProvate)
            for (const auto& [barra, pagina] : barre) {
                ASSERT_NO_FATAL_FAILURE(Mostra(lingua, m, pagina));
                ASSERT_TRUE(barra->isVisible());
                double punti = 0;
                for (const PulsanteGrafico* b : barra->BUT_Menu) {
                    if (!b) continue;
                    EXPECT_FALSE(b->Caption().isEmpty());
                    EXPECT_TRUE(CaptionEntra(b)) << Dove(lingua, m) << ": \"" << b->Caption().toStdString()
                                                 << "\" in " << b->width() << "x" << b->height() << " at "
                                                 << b->Font().pointSizeF() << " pt";
                    // One size across the bar, and never smaller than readable.
                    if (punti == 0) punti = b->Font().pointSizeF();
                    EXPECT_EQ(b->Font().pointSizeF(), punti) << Dove(lingua, m);
                    EXPECT_GE(b->Font().pointSizeF(), 7) << Dove(lingua, m);
                }
            }
}

TEST_F(TestiEntrano, NomiEStatiDelCruscotto) {
    auto* d = MDIFrm::IstanzaFRM_ZEBDashBoard;
    for (int16_t lingua = 0; lingua <= lingue_.UboundLingue(); ++lingua)
        for (const MisuraFinestra& m : MisureProvate) {
            ASSERT_NO_FATAL_FAILURE(Mostra(lingua, m, SCHEDA_HOME));
            ASSERT_TRUE(d->isVisible());
            // Texts shrink only as far as needed: at the minimum size none below 7 points.
            const double minimo = m.larghezza == 1024 ? 7 : 0;
            // Names keep 2 pixels clear of the value beside them.
            for (const auto* serie : {&d->LABSXH, &d->LABSXL})
                for (QLabel* l : *serie) {
                    if (!l) continue;
                    EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
                    EXPECT_TRUE(EtichettaEntra(l, l->text(), 2, minimo)) << Dove(lingua, m);
                }
            EXPECT_TRUE(EtichettaEntra(d->LABDIDA, d->LABDIDA->text(), 0, 6)) << Dove(lingua, m);
            // Every state text the state label can show, as it shows it.
            for (const std::string* t : {&d->TestoStato2, &d->TestoStato3, &d->TestoStato4, &d->TestoStato18,
                                         &d->TestoStato19}) {
                const QString testo = ModMain::TestoLingua(*t).toUpper();
                EXPECT_FALSE(testo.isEmpty());
                EXPECT_TRUE(EtichettaEntra(d->LABDXH[4], testo, 0, minimo)) << Dove(lingua, m);
            }
        }
}

TEST_F(TestiEntrano, TitoliDegliIndicatoriConDiscendenti) {
    auto* casa = MDIFrm::IstanzaFRM_ZEBMain;
    for (int16_t lingua = 0; lingua <= lingue_.UboundLingue(); ++lingua)
        for (const MisuraFinestra& m : MisureProvate) {
            ASSERT_NO_FATAL_FAILURE(Mostra(lingua, m, SCHEDA_PRINCIPALE));
            for (const PowerIndicatore* p : {casa->PI_RPM, casa->PI_TRID, casa->PI_Press}) {
                const Indicatori::Etichetta& t = p->LBL_TITLE();
                ASSERT_FALSE(t.Caption.empty());
                const QRect box = Indicatori::RettangoloPixel(t.R);
                const QFont font = Indicatori::FontEtichetta(t);
                EXPECT_TRUE(Piattaforma::TestoEntra(font, Piattaforma::TestoDaCharset(t.Caption, t.Charset), box.size(),
                                                    Qt::TextWordWrap | Qt::AlignRight))
                    << Dove(lingua, m) << ": \"" << t.Caption << "\" in " << box.width() << "x" << box.height();
                // Whole lines, descenders included.
                EXPECT_LE(QFontMetrics(font).height(), box.height()) << Dove(lingua, m) << " " << t.Caption;
            }
        }
}

namespace {

// The controls a page is made of: the named widgets of the page forms, not
// the parts Qt builds inside a list, a grid or a text box, nor the bars, the
// connection box and the strip every page shares (the tests above check those).
bool ControlloDellaPagina(const QWidget* w) {
    static const QStringList comuni{"FRM_ZEBMenuTop", "FRM_ZEBMenuTop2", "FRM_ZEBMenuTop3",
                                    "FRM_ZEBDashBoard", "FRM_ZEBPortSearch", "FRM_ZEBLanguage",
                                    "FRM_ZEBConnected", "FrmCommutatore",    "FrmUpdate",
                                    "FrmPrima"};
    const QString nome = w->objectName();
    if (nome.isEmpty() || nome.startsWith(QLatin1String("qt_")) || w->size().isEmpty()) return false;
    // Markers and focus frames follow a value or a control, over the others.
    if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p != w && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractScrollArea*>(p) ||
                       qobject_cast<const QLineEdit*>(p)))
            return false;
        if (comuni.contains(p->objectName())) return false;
        // The logger's chart: its arrows and time labels move with the trace.
        if (p != w && p->objectName() == QLatin1String("Pct") && p->parentWidget() &&
            p->parentWidget()->objectName() == QLatin1String("FrmLogger"))
            return false;
    }
    return true;
}

// The part of a control the user reads or works, in its container; empty for
// one that shows nothing. A label's is its text, as drawn.
QRect Occupato(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return {};
        const int flag = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect testo = QFontMetrics(l->font()).boundingRect(l->contentsRect(), flag, l->text());
        return testo.intersected(l->rect()).translated(l->pos());
    }
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const GrigliaDati*>(w) || qobject_cast<const QProgressBar*>(w) ||
        qobject_cast<const PulsanteGrafico*>(w))
        return w->geometry();
    return {};
}

// A grid whose rows (columns) may pass its edge only with a scroll bar to reach them.
bool Scorre(const QAbstractScrollArea* g, Qt::Orientation o) {
    return (o == Qt::Vertical ? g->verticalScrollBarPolicy() : g->horizontalScrollBarPolicy()) != Qt::ScrollBarAlwaysOff;
}

std::string Nome(const QWidget* w) {
    std::string n = w->objectName().toStdString();
    for (const QWidget* p = w->parentWidget(); p && p->parentWidget(); p = p->parentWidget())
        n = p->objectName().toStdString() + "/" + n;
    return n;
}

} // namespace

TEST_F(TestiEntrano, OgniPaginaInteraAlleDueMisure) {
    // Every control the two levels the user reaches can show; on the
    // direct-injection page also those of the third, which the definition
    // file may give its advanced frame.
    const SupportoTest::Ripristino livelli{ModMain::LivelloExp, ModMain::LivelloSup, ModMain::LivelloAut};
    const struct {
        const char* nome;
        int32_t id;
        bool terzo = false;
    } pagine[] = {
        {"home", SCHEDA_HOME},           {"gauges", SCHEDA_PRINCIPALE},   {"logger", SCHEDA_LOGGER},
        {"injectors", SCHEDA_INIETTORI}, {"calibration", SCHEDA_AUTOTARATURA}, {"OBD", SCHEDA_OBD},
        {"compensation", SCHEDA_COMPENSAZIONI}, {"errors", SCHEDA_ERRORI}, {"map 0", SCHEDA_MAPPA},
        {"map 1", SCHEDA_MAPPA_1},       {"map 2", SCHEDA_MAPPA_2},       {"coarse map 0", SCHEDA_CARBURAZIONE},
        {"coarse map 1", SCHEDA_CARBURAZIONE_1}, {"coarse map 2", SCHEDA_CARBURAZIONE_2},
        {"firmware", SCHEDA_FIRMWARE},   {"lambda", SCHEDA_LAMBDA},       {"injection sequence", SCHEDA_SEQINJ},
        {"switchover", SCHEDA_COMMUTAZIONE}, {"sensors", SCHEDA_SENSORI}, {"management", SCHEDA_GESTIONE},
        {"archive", SCHEDA_ARCHIVIO},    {"direct injection", SCHEDA_INJDIR},
        {"direct injection, third level", SCHEDA_INJDIR, true},
        {"acquisition 1", SCHEDA_ACQUISIZIONE_1}, {"acquisition 2", SCHEDA_ACQUISIZIONE_2},
        {"acquisition 3", SCHEDA_ACQUISIZIONE_3}, {"acquisition 4", SCHEDA_ACQUISIZIONE_4},
    };
    // Not maximised, and maximised on two common screens: every page reached
    // at each size in turn, then each page shown while the window is maximised
    // and restored over it. From 1280x1024 back to 1024x640 the small fonts
    // stay as they were, so no font change lays a grid out again: a page laid
    // out maximised, hidden while the window is restored and shown again must
    // fit its grids to their new size by itself.
    const MisuraFinestra misure[] = {{1024, 640}, {1400, 900}, {1280, 1024}, {1024, 640}};
    std::vector<std::pair<size_t, MisuraFinestra>> giro;
    for (const MisuraFinestra& m : misure)
        for (size_t p = 0; p < std::size(pagine); ++p) giro.emplace_back(p, m);
    for (size_t p = 0; p < std::size(pagine); ++p)
        for (const MisuraFinestra& m : misure) giro.emplace_back(p, m);
    for (int16_t lingua = 0; lingua <= lingue_.UboundLingue(); ++lingua)
        for (const auto& [p, m] : giro) {
            const auto& pagina = pagine[p];
            ModMain::LivelloExp = ModMain::LivelloSup = -1;
            ModMain::LivelloAut = pagina.terzo ? -1 : 0;
            // Each page shown is the case going on: on a busy machine the
            // whole round takes far longer than the hang watch's bound.
            SupportoTest::Progresso();
            f->resize(m.larghezza, m.altezza);
            ASSERT_NO_FATAL_FAILURE(Mostra(lingua, m, pagina.id));
            // One display tick: the page shows what its state selects.
            f->Timer2_Timer();
            QCoreApplication::processEvents();
            const std::string dove = std::string(pagina.nome) + ", " + Dove(lingua, m);
            std::vector<QWidget*> mostrati;
            for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(f.get()))
                if (w->isVisible() && ControlloDellaPagina(w)) mostrati.push_back(w);
            for (QWidget* w : mostrati) {
                // Inside its container, and so inside the page and the window.
                const QWidget* padre = w->parentWidget();
                EXPECT_TRUE(padre->rect().contains(w->geometry()))
                    << dove << ": " << Nome(w) << " at " << w->geometry().x() << "," << w->geometry().y() << " "
                    << w->width() << "x" << w->height() << " outside " << padre->width() << "x"
                    << padre->height();
                if (auto* g = qobject_cast<GrigliaDati*>(w)) {
                    int larghezza = 0, altezza = 0;
                    for (int c = 0; c < g->columnCount(); ++c)
                        if (!g->isColumnHidden(c)) larghezza += g->columnWidth(c);
                    for (int r = 0; r < g->rowCount(); ++r)
                        if (!g->isRowHidden(r)) altezza += g->rowHeight(r);
                    const QSize dentro = g->viewport()->size();
                    if (!Scorre(g, Qt::Horizontal)) {
                        EXPECT_LE(larghezza, dentro.width()) << dove << ": " << Nome(w) << " columns";
                    }
                    if (!Scorre(g, Qt::Vertical)) {
                        EXPECT_LE(altezza, dentro.height()) << dove << ": " << Nome(w) << " rows";
                    }
                }
            }
            for (size_t i = 0; i < mostrati.size(); ++i)
                for (size_t j = i + 1; j < mostrati.size(); ++j) {
                    QWidget *a = mostrati[i], *b = mostrati[j];
                    if (a->parentWidget() != b->parentWidget()) continue;
                    // Controls of two kinds (a list and a button) one pixel apart at
                    // least: touching, they read as one; rows of one kind may join.
                    const bool tipi = !qobject_cast<QLabel*>(a) && !qobject_cast<QLabel*>(b) &&
                                      a->metaObject() != b->metaObject();
                    const int d = tipi ? 1 : 0;
                    EXPECT_FALSE(Occupato(a).adjusted(-d, -d, d, d).intersects(Occupato(b)))
                        << dove << ": " << Nome(a) << " and " << Nome(b) << " overlap";
                }
        }
}
