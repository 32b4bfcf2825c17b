// Keys reach every page whatever holds its focus: Esc and the display-level
// hot key, pressed and released on a drawn button, a read-only text box, a
// list or a grid of each page and popup, and the injector popup's service key
// right after the popup opens. A key whose press closed a message box or a
// drop-down list does nothing more when it is let go, however long it is held;
// an open popup keeps the keyboard however often Tab is pressed. The quit
// question speaks the chosen language; the access-code screen opens centred,
// closes on Esc and, like a file dialog, gives the keyboard back.
#include "FissaggioShell.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/AnteprimaTasti.h"
#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ClsLingue.h"
#include "core/FrmOPEnterSecret.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainLivelli.h"
#include "core/ModMainSchermo.h"
#include "logger/FrmLogger.h"
#include "maps/FrmChangeAxis.h"
#include "engine/ModMainTasti.h"
#include "platform/TrovaFigli.h"
#include "settings/FrmInjSetPopUp.h"
#include "shell/FRM_ZEBLanguage.h"
#include "support/Lentezza.h"
#include "support/ClicProva.h"
#include "support/DizionarioProva.h"
#include "support/SupportoTest.h"
#include "support/TastiProva.h"
#include "support/UtenteDialoghi.h"
#include "switchover/FRM_ZEBCommutazione.h"

namespace {

struct Tipo {
    const char* nome;
    std::function<bool(QWidget*)> e;
};
const Tipo Tipi[] = {
    {"drawn button", [](QWidget* w) { return qobject_cast<PulsanteGrafico*>(w) != nullptr; }},
    {"read-only box",
     [](QWidget* w) {
         auto* t = qobject_cast<QLineEdit*>(w);
         return t && t->isReadOnly() && !qobject_cast<QComboBox*>(w->parentWidget());
     }},
    {"list", [](QWidget* w) { return qobject_cast<QComboBox*>(w) != nullptr; }},
    {"grid", [](QWidget* w) { return qobject_cast<GrigliaDati*>(w) != nullptr; }},
};

// The form whose keys a control's keys are.
QWidget* FormaDi(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (dynamic_cast<FormaConTasti*>(w)) return w;
    return nullptr;
}

// The first control of that kind the user can reach on the form.
QWidget* Primo(QWidget* forma, const Tipo& tipo) {
    for (QWidget* w : Piattaforma::TrovaFigli<QWidget*>(forma))
        if (tipo.e(w) && w->isVisible() && w->isEnabled() && FormaDi(w) == forma) return w;
    return nullptr;
}

// Each message box or other dialog, once shown, gets an Esc press from the
// keyboard (only the press: where the release goes is the test's business).
class EscSuOgniMessaggio : public QObject {
public:
    EscSuOgniMessaggio() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscSuOgniMessaggio() override { QCoreApplication::instance()->removeEventFilter(this); }
    int mostrati = 0; // message boxes
    int dialoghi = 0; // every dialog
    // The captions of each box's buttons, in order, without their mnemonics.
    std::vector<QStringList> pulsanti;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* box = qobject_cast<QDialog*>(o);
        if (box && e->type() == QEvent::Show) {
            ++dialoghi;
            if (auto* messaggio = qobject_cast<QMessageBox*>(box)) {
                ++mostrati;
                QStringList testi;
                for (QAbstractButton* b : messaggio->buttons()) testi << b->text().remove(QLatin1Char('&'));
                testi.sort();
                pulsanti.push_back(testi);
            }
            QMetaObject::invokeMethod(
                box,
                [box, tempo = tempoX] {
                    if (tempo == 0) SupportoTest::PremiSu(box, Qt::Key_Escape);
                    else SupportoTest::InviaTastoX(box, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, ScansioneEsc, tempo, false, TestoEsc);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

public:
    // Esc as the X11 backend sends it: its xkb key code and text.
    static constexpr quint32 ScansioneEsc = 9;
    inline static const QString TestoEsc{QChar(27)};
    // Not 0: the press goes to the box as the X11 backend sends it, with this time stamp.
    ulong tempoX = 0;
};

// Waits until no key release is held back by the filter.
bool ConsegnatiITrattenuti() {
    return QTest::qWaitFor([] { return !AnteprimaTasti::RilascioTrattenuto(); }, Lentezza::LimiteMs());
}

// The key filter reading repeats as under the X11 backend, for one scope.
struct CoppieX11 {
    explicit CoppieX11(bool si) { AnteprimaTasti::RiconosciCoppieX11(si); }
    ~CoppieX11() { AnteprimaTasti::RiconosciCoppieX11(false); }
};

// Real dialogs for one test; scripted again after it.
struct DialoghiVeri {
    DialoghiVeri() { Piattaforma::Copione::Attiva(false); }
    ~DialoghiVeri() { Piattaforma::Copione::Attiva(true); }
};

class TastiPagine : public FissaggioShell {
protected:
    void SetUp() override {
        FissaggioShell::SetUp();
        ASSERT_TRUE(SupportoTest::Attiva(f.get()));
    }
};

} // namespace

TEST_F(TastiPagine, EscEIlTastoDeiLivelliDaOgniControllo) {
    using namespace MDIFrm;
    struct Caso {
        int32_t pagina;
        QWidget* forma;
        int32_t dopoEsc; // the page Esc leads to
    };
    const Caso casi[] = {
        {0, IstanzaFRM_ZEBMain, 24},         {1, IstanzaFrmLogger, 24},
        {3, IstanzaFrmInjSetPopUp, 3},       {5, IstanzaFrmAutoTuning, 5},
        {7, IstanzaFrmObd, 24},              {8, IstanzaFrmCompensa, 24},
        {11, IstanzaFrmError, 24},           {12, IstanzaFrmMatrix0, 24},
        {13, IstanzaFrmFirmware, 24},        {17, IstanzaFRM_ZEBLambda, 24},
        {22, IstanzaFrmSeqInj, 22},          {24, IstanzaFRM_ZEBMenu, 24},
        {25, IstanzaFRM_ZEBCommutazione, 24}, {26, IstanzaFRM_ZEBSensori, 24},
        {27, IstanzaFRM_ZEBCarburazione0, 24}, {44, IstanzaFRM_ZEBGestione, 24},
        {45, IstanzaFRM_ZEBLoadSave, 24},     {46, IstanzaFRM_ZEBinjDir, 24},
        {47, IstanzaFrmMatrix1, 24},         {48, IstanzaFRM_ZEBCarburazione1, 48},
        {49, IstanzaFrmMatrix2, 24},         {50, IstanzaFRM_ZEBCarburazione2, 50},
        {51, IstanzaFrmInjDirAcq1, 24},      {52, IstanzaFrmInjDirAcq2, 24},
        {53, IstanzaFrmInjDirAcq3, 24},      {54, IstanzaFrmInjDirAcq4, 24},
    };
    std::map<std::string, int> perTipo;
    for (const Caso& c : casi) {
        f->SelezioneScheda(c.pagina);
        // The form itself, then one control of each kind it holds.
        std::vector<std::pair<std::string, QWidget*>> fuochi{{"form", c.forma}};
        for (const Tipo& tipo : Tipi)
            if (QWidget* w = Primo(c.forma, tipo)) fuochi.emplace_back(tipo.nome, w);
        for (const auto& [tipo, controllo] : fuochi) {
            ++perTipo[tipo];
            const std::string dove = std::to_string(c.pagina) + ", " + tipo + " " + controllo->objectName().toStdString();
            f->SelezioneScheda(c.pagina);

            ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
            SupportoTest::Batti(SupportoTest::ConFuoco(controllo), Qt::Key_V,
                                Qt::ControlModifier | Qt::AltModifier);
            EXPECT_EQ(ModMain::LivelloExp, -1) << dove;
            ModMain::LivelloExp = 0;

            f->SelezioneScheda(c.pagina);
            Piattaforma::Copione::Azzera();
            Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
            SupportoTest::Batti(SupportoTest::ConFuoco(controllo), Qt::Key_Escape);
            EXPECT_EQ(ModMain::PaginaCorrente, c.dopoEsc) << dove;
            // On the home page Esc asks whether to quit.
            EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), c.pagina == 24 ? 1u : 0u) << dove;
        }
    }
    for (const Tipo& tipo : Tipi) EXPECT_GT(perTipo[tipo.nome], 0) << tipo.nome;
}

TEST_F(TastiPagine, IlTastoDiServizioDelPopupAppenaAperto) {
    using namespace MDIFrm;
    f->SelezioneScheda(SCHEDA_COMMUTAZIONE);
    auto* commutazione = IstanzaFRM_ZEBCommutazione;
    auto* popup = IstanzaFrmInjSetPopUp;
    const int32_t latch = ModMain::TastoXPremuto;
    ModMain::TastoXPremuto = 0;
    // The ">>>" that opens the injector popup, clicked with the focus on it.
    commutazione->CmdTipoInj->setFocus();
    SupportoTest::Clic(commutazione->CmdTipoInj);
    ASSERT_EQ(ModMain::PaginaCorrente, SCHEDA_INIETTORI);
    const auto tutti = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    SupportoTest::Batti(QApplication::focusWidget(), Qt::Key_X, tutti);
    EXPECT_TRUE(popup->FrmPilotaggioInj->isVisible());
    SupportoTest::Batti(QApplication::focusWidget(), Qt::Key_X, tutti);
    EXPECT_FALSE(popup->FrmPilotaggioInj->isVisible());
    ModMain::TastoXPremuto = latch;
}

TEST_F(TastiPagine, EscChiudeLaDomandaDiUscita) {
    DialoghiVeri veri;
    EscSuOgniMessaggio esc;
    f->SelezioneScheda(SCHEDA_HOME);
    SupportoTest::ConFuoco(MDIFrm::IstanzaFRM_ZEBMenu);
    // Esc on the home page asks whether to quit; Esc pressed on the question
    // answers No and closes it, and is let go over the home page.
    SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
    ASSERT_EQ(esc.mostrati, 1);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
    EXPECT_EQ(esc.mostrati, 1);
    EXPECT_EQ(ModMain::PaginaCorrente, SCHEDA_HOME);
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    // The next Esc asks again.
    SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
    SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
    EXPECT_EQ(esc.mostrati, 2);
}

TEST_F(TastiPagine, LaDomandaDiUscitaNellaLinguaScelta) {
    struct Caso {
        int16_t lingua;
        QStringList pulsanti; // sorted
    };
    const Caso casi[] = {{0, {QStringLiteral("No"), QStringLiteral("Yes")}},
                         {1, {QStringLiteral("No"), QStringLiteral("S\u00ec")}}};
    DizionarioSpedito diz;
    DialoghiVeri veri;
    EscSuOgniMessaggio esc;
    for (const Caso& c : casi) {
        diz.lingue.IdLingua(c.lingua);
        esc.pulsanti.clear();
        f->SelezioneScheda(SCHEDA_HOME);
        SupportoTest::ConFuoco(MDIFrm::IstanzaFRM_ZEBMenu);
        SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
        SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
        ASSERT_EQ(esc.pulsanti.size(), 1u) << c.lingua;
        EXPECT_EQ(esc.pulsanti[0], c.pulsanti) << c.lingua << ": " << esc.pulsanti[0].join(',').toStdString();
        EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    }
}

TEST_F(TastiPagine, ITastiTornanoDopoUnaFinestraDiFile) {
    DialoghiVeri veri;
    EscSuOgniMessaggio esc;
    f->SelezioneScheda(SCHEDA_LOGGER);
    auto* pagina = MDIFrm::IstanzaFrmLogger;
    // Open: the file dialog comes up; Esc on it cancels it.
    SupportoTest::Clic(pagina->CmdOpen);
    ASSERT_EQ(esc.dialoghi, 1);
    ASSERT_EQ(esc.mostrati, 0);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
    EXPECT_EQ(ModMain::PaginaCorrente, SCHEDA_LOGGER);
    // The next Esc reaches the page and goes home.
    EXPECT_TRUE(SupportoTest::BattiDoveVaLaTastiera(Qt::Key_Escape));
    EXPECT_EQ(ModMain::PaginaCorrente, SCHEDA_HOME);
}

TEST_F(TastiPagine, EscSuUnaListaApertaChiudeSoloLaLista) {
    using namespace MDIFrm;
    struct Caso {
        int32_t pagina;
        QWidget* forma;
    };
    const Caso casi[] = {{SCHEDA_OBD, IstanzaFrmObd}, {SCHEDA_LAMBDA, IstanzaFRM_ZEBLambda},
                         {SCHEDA_COMMUTAZIONE, IstanzaFRM_ZEBCommutazione}};
    for (const Caso& c : casi) {
        Piattaforma::Copione::Azzera();
        Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
        f->SelezioneScheda(c.pagina);
        auto* lista = qobject_cast<QComboBox*>(Primo(c.forma, Tipi[2]));
        ASSERT_NE(lista, nullptr) << c.pagina;
        SupportoTest::ConFuoco(lista);
        SupportoTest::Clic(lista);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << c.pagina;
        SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.pagina;
        EXPECT_EQ(ModMain::PaginaCorrente, c.pagina);
        // The next Esc leaves the page.
        SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
        EXPECT_EQ(ModMain::PaginaCorrente, SCHEDA_HOME) << c.pagina;
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty()) << c.pagina;
    }
}

TEST_F(TastiPagine, EscTenutoFaUnaSolaCosa) {
    using namespace MDIFrm;
    // How the window system repeats a held key: releases and presses both
    // marked; presses alone; or as the X11 backend does, in pairs of a release
    // and a press with one time stamp, some marked and most not.
    enum class Ripetizione { Segnate, SoloPressioni, ComeX };
    // Where the first press of the held key lands.
    enum class Dove { Domanda, Lista, Pagina };
    struct Caso {
        const char* nome;
        Dove dove;
        int32_t pagina;
        QWidget* fuoco;
        int32_t dopo;   // the page when the key is let go
        int domande;    // quit questions shown
    };
    const Caso casi[] = {
        {"on the quit question", Dove::Domanda, SCHEDA_HOME, IstanzaFRM_ZEBMenu, SCHEDA_HOME, 1},
        {"on an open list", Dove::Lista, SCHEDA_OBD, nullptr, SCHEDA_OBD, 0},
        {"on a page", Dove::Pagina, SCHEDA_PRINCIPALE, IstanzaFRM_ZEBMain, SCHEDA_HOME, 0},
    };
    DialoghiVeri veri;
    EscSuOgniMessaggio esc;
    using Esc = EscSuOgniMessaggio;
    ulong tempo = 50'000; // the X server's clock, ms
    for (const Ripetizione r : {Ripetizione::Segnate, Ripetizione::SoloPressioni, Ripetizione::ComeX}) {
        const bool comeX = r == Ripetizione::ComeX;
        // The filter reads the keys as it does under the X11 backend.
        const CoppieX11 x11(comeX);
        // A press of the hold, as this way of repeating sends it.
        auto premi = [&] {
            if (comeX) SupportoTest::InviaTastoX(f.get(), QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, Esc::ScansioneEsc, tempo, false, Esc::TestoEsc);
            else SupportoTest::PremiSu(f.get(), Qt::Key_Escape);
        };
        for (const Caso& c : casi) {
            const std::string dove = std::string(c.nome) + (r == Ripetizione::Segnate         ? ", releases repeated"
                                                            : r == Ripetizione::SoloPressioni ? ", presses only"
                                                                                              : ", as the X11 backend repeats");
            f->SelezioneScheda(c.pagina);
            esc.mostrati = 0;
            tempo += 10'000;
            esc.tempoX = comeX ? tempo : 0;
            switch (c.dove) {
            case Dove::Domanda:
                // The question opens; Esc goes down on it, closes it and is held.
                SupportoTest::ConFuoco(c.fuoco);
                SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
                ASSERT_TRUE(ConsegnatiITrattenuti()) << dove;
                ASSERT_EQ(esc.mostrati, 1) << dove;
                ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << dove;
                break;
            case Dove::Lista: {
                auto* lista = qobject_cast<QComboBox*>(Primo(IstanzaFrmObd, Tipi[2]));
                ASSERT_NE(lista, nullptr);
                SupportoTest::ConFuoco(lista);
                SupportoTest::Clic(lista);
                ASSERT_NE(QApplication::activePopupWidget(), nullptr) << dove;
                premi();
                ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << dove;
                break;
            }
            case Dove::Pagina:
                SupportoTest::ConFuoco(c.fuoco);
                premi();
                break;
            }
            // About a second of repeats on the main window (the first after
            // X's 660 ms delay, then 25 a second), then let go.
            tempo += 660;
            for (int k = 0; k < 25; ++k, tempo += 40) {
                if (!comeX) {
                    SupportoTest::RipetiSu(f.get(), Qt::Key_Escape, r == Ripetizione::Segnate);
                    continue;
                }
                const bool segnata = k % 4 == 3;
                for (const auto tipo : {QEvent::KeyRelease, QEvent::KeyPress})
                    SupportoTest::InviaTastoX(f.get(), tipo, Qt::Key_Escape, Qt::NoModifier, Esc::ScansioneEsc, tempo, segnata, Esc::TestoEsc);
            }
            if (comeX) {
                SupportoTest::InviaTastoX(f.get(), QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, Esc::ScansioneEsc, tempo + 7, false, Esc::TestoEsc);
                // The last release is held back until no press pairs with it.
                EXPECT_TRUE(AnteprimaTasti::RilascioTrattenuto()) << dove;
                EXPECT_TRUE(ConsegnatiITrattenuti()) << dove;
            } else {
                SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
            }
            EXPECT_EQ(ModMain::PaginaCorrente, c.dopo) << dove;
            EXPECT_EQ(esc.mostrati, c.domande) << dove;
            EXPECT_EQ(ModMain::UscitaRichiesta, 0) << dove;
        }
    }
}

TEST_F(TastiPagine, IlTastoDeiLivelliTenutoComeX11FaUnPasso) {
    // V held under Ctrl and Alt, as the X11 backend delivers it: the level
    // steps once, on V's release, with Ctrl and Alt still down.
    const CoppieX11 x11(true);
    f->SelezioneScheda(SCHEDA_SENSORI);
    SupportoTest::ConFuoco(MDIFrm::IstanzaFRM_ZEBSensori);
    ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
    const int16_t accettato = ModMain::CodiceOperatoreAccettato;
    ModMain::CodiceOperatoreAccettato = -1; // the level steps without the access-code screen
    const auto riapri = ModMain::Tasti.RiapriMappetta;
    int passi = 0;
    ModMain::Tasti.RiapriMappetta = [&] {
        ++passi;
        if (riapri) riapri();
    };

    const auto ca = Qt::ControlModifier | Qt::AltModifier;
    ulong tempo = 90'000;
    auto x = [&](QEvent::Type tipo, Qt::Key k, Qt::KeyboardModifiers m, quint32 scansione, bool ripetuto, ulong dopo) {
        SupportoTest::InviaTastoX(f.get(), tipo, k, m, scansione, tempo, ripetuto,
                                  k == Qt::Key_V ? QStringLiteral("v") : QString());
        tempo += dopo;
    };
    x(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 37, false, 120);
    x(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier, 64, false, 130);
    x(QEvent::KeyPress, Qt::Key_V, ca, 55, false, 660);
    for (int k = 0; k < 20; ++k) {
        const bool segnata = k % 5 == 4;
        x(QEvent::KeyRelease, Qt::Key_V, ca, 55, segnata, 0);
        x(QEvent::KeyPress, Qt::Key_V, ca, 55, segnata, 40);
    }
    x(QEvent::KeyRelease, Qt::Key_V, ca, 55, false, 90);
    // Alt let go at once: V's release held back goes first.
    x(QEvent::KeyRelease, Qt::Key_Alt, ca, 64, false, 80);
    x(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 37, false, 0);
    EXPECT_TRUE(ConsegnatiITrattenuti());
    EXPECT_EQ(passi, 1);
    EXPECT_EQ(ModMain::LivelloExp, -1);
    EXPECT_EQ(ModMain::LivelloSup, 0);

    ModMain::Tasti.RiapriMappetta = riapri;
    ModMain::CodiceOperatoreAccettato = accettato;
    ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
}

TEST_F(TastiPagine, UnPopupApertoTieneLaTastiera) {
    using namespace MDIFrm;
    struct Caso {
        int32_t pagina;
        QWidget* popup;
    };
    const Caso casi[] = {{SCHEDA_INIETTORI, IstanzaFrmInjSetPopUp}, {SCHEDA_SEQINJ, IstanzaFrmSeqInj}};
    // Eight injectors: every row of the injector popup is shown.
    TabellaBlocchi[3].Valori[1] = 8;
    for (const Caso& c : casi) {
        f->SelezioneScheda(c.pagina);
        ASSERT_TRUE(c.popup->isVisible()) << c.pagina;
        QWidget* primo = f->focusWidget();
        ASSERT_TRUE(c.popup->isAncestorOf(primo)) << c.pagina;
        auto* segno = Piattaforma::TrovaFiglio<QWidget*>(c.popup, QStringLiteral("SegnoFuoco"));
        EXPECT_NE(segno, nullptr) << c.pagina;
        // Round the popup's controls and back to the first, both ways: the
        // focus never leaves it, and a frame shows where it is.
        for (const auto mod : {Qt::NoModifier, Qt::ShiftModifier}) {
            int passi = 0;
            do {
                SupportoTest::BattiSu(f.get(), Qt::Key_Tab, mod);
                QWidget* fuoco = f->focusWidget();
                ASSERT_TRUE(c.popup->isAncestorOf(fuoco)) << c.pagina << " after " << passi + 1 << " Tab";
                if (!segno) continue;
                EXPECT_TRUE(segno->isVisible());
                EXPECT_TRUE(segno->geometry().contains(QRect(fuoco->mapTo(c.popup, QPoint(0, 0)), fuoco->size())));
            } while (f->focusWidget() != primo && ++passi < 100);
            EXPECT_GT(passi, 1) << c.pagina;
            EXPECT_LT(passi, 100) << c.pagina;
        }
        // The popup's keys work wherever the Tabs left the focus.
        ModMain::LivelloExp = 0;
        SupportoTest::BattiSu(f.get(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(ModMain::LivelloExp, -1) << c.pagina;
        ModMain::LivelloExp = 0;
    }
    // The injector popup's service view, after as many Tabs again.
    f->SelezioneScheda(SCHEDA_INIETTORI);
    auto* popup = IstanzaFrmInjSetPopUp;
    const int32_t latch = ModMain::TastoXPremuto;
    ModMain::TastoXPremuto = 0;
    for (int k = 0; k < 30; ++k) SupportoTest::BattiSu(f.get(), Qt::Key_Tab);
    const auto tutti = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    SupportoTest::BattiSu(f.get(), Qt::Key_X, tutti);
    EXPECT_TRUE(popup->FrmPilotaggioInj->isVisible());
    SupportoTest::BattiSu(f.get(), Qt::Key_X, tutti);
    EXPECT_FALSE(popup->FrmPilotaggioInj->isVisible());
    ModMain::TastoXPremuto = latch;
}

TEST_F(TastiPagine, CodiceOperatoreDaUnPopup) {
    using namespace MDIFrm;
    struct Caso {
        int32_t pagina;
        QWidget* popup;
    };
    const Caso casi[] = {{SCHEDA_INIETTORI, IstanzaFrmInjSetPopUp}, {SCHEDA_SEQINJ, IstanzaFrmSeqInj}};
    const QPointer<QWidget> principale = ModMain::FinestraPrincipale;
    ModMain::FinestraPrincipale = f.get();
    f->move(90, 70);
    TabellaBlocchi[3].Valori[1] = 8;
    const int32_t latch = ModMain::TastoXPremuto;
    for (const Caso& c : casi) {
        f->SelezioneScheda(c.pagina);
        SupportoTest::BattiSu(f.get(), Qt::Key_Tab);
        SupportoTest::BattiSu(f.get(), Qt::Key_Tab);
        QWidget* prima = QApplication::focusWidget();
        ASSERT_TRUE(c.popup->isAncestorOf(prima)) << c.pagina;

        // The access-code screen, once up and waiting (checked on every turn
        // of the event loop): where it stands, then Esc on it.
        bool chiusoDaEsc = false;
        QRect dove;
        auto* attesa = new QTimer;
        QObject::connect(attesa, &QTimer::timeout, [&] {
            FrmOPEnterSecret* schermo = ModMain::IstanzaFrmOPEnterSecret.data();
            if (!schermo || !schermo->isVisible() || schermo->CloseMe) return;
            attesa->stop();
            attesa->deleteLater();
            dove = schermo->frameGeometry();
            SupportoTest::BattiSu(schermo, Qt::Key_Escape);
            chiusoDaEsc = schermo->CloseMe;
            schermo->CloseMe = true; // never left waiting
        });
        attesa->start(1);
        ModMain::LivelloExp = -1;
        ModMain::LivelloSup = 0;
        ModMain::CodiceOperatoreAccettato = 0;
        SupportoTest::BattiSu(f.get(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(chiusoDaEsc) << c.pagina;
        // Its frame centred on the main window's, give or take the half pixel
        // of an odd difference in size.
        const QPointF scarto = QRectF(dove).center() - QRectF(f->frameGeometry()).center();
        EXPECT_LE(std::abs(scarto.x()), 0.5) << c.pagina << ": at " << dove.x() << "," << dove.y();
        EXPECT_LE(std::abs(scarto.y()), 0.5) << c.pagina << ": at " << dove.x() << "," << dove.y();
        EXPECT_EQ(ModMain::LivelloSup, 0) << c.pagina;

        // The keyboard is back on the popup: Tab goes round it, and the
        // injector popup's service view answers.
        QWidget* dopo = QApplication::focusWidget();
        EXPECT_TRUE(c.popup->isAncestorOf(dopo)) << c.pagina;
        EXPECT_TRUE(SupportoTest::BattiDoveVaLaTastiera(Qt::Key_Tab)) << c.pagina;
        EXPECT_NE(QApplication::focusWidget(), dopo) << c.pagina;
        EXPECT_TRUE(c.popup->isAncestorOf(QApplication::focusWidget())) << c.pagina;
        if (c.pagina != SCHEDA_INIETTORI) continue;
        ModMain::TastoXPremuto = 0;
        SupportoTest::BattiDoveVaLaTastiera(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_TRUE(IstanzaFrmInjSetPopUp->FrmPilotaggioInj->isVisible());
    }
    ModMain::TastoXPremuto = latch;
    ModMain::CodiceOperatoreAccettato = 0;
    ModMain::FinestraPrincipale = principale;
}

// The file dialogs speak the language chosen on the home page through the
// texts the main window registers, and the toolkit's own texts (their context
// menu) through its translations: the logger's Open and a save dialog, in
// English, in Italian and in English again.
TEST_F(TastiPagine, LeFinestreDiFileNellaLinguaScelta) {
    using SupportoTest::UtenteDialoghi;
    DizionarioSpedito diz;
    struct Caso {
        int16_t lingua;
        QStringList etichette; // sorted
        QString apri, salva, annulla, computer;
        QStringList menu; // sorted
    };
    const QStringList menuInglese{"Delete", "New Folder", "Rename", "Show hidden files"};
    const Caso casi[] = {
        {0, {"File name:", "Files of type:", "Look in:"}, "Open", "Save", "Cancel", "Computer", menuInglese},
        {1, {"Cerca in:", "Nome file:", "Tipo file:"}, "Apri", "Salva", "Annulla", "Computer",
         {"Elimina", "Mostra i file nascosti", "Nuova cartella", "Rinomina"}},
        {0, {"File name:", "Files of type:", "Look in:"}, "Open", "Save", "Cancel", "Computer", menuInglese},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.lingua);
        f->SelezioneScheda(SCHEDA_HOME);
        SupportoTest::Clic(MDIFrm::IstanzaFRM_ZEBLanguage->BUT_Lang[static_cast<size_t>(c.lingua)]);
        ASSERT_EQ(diz.lingue.IdLingua(), c.lingua);
        f->SelezioneScheda(SCHEDA_LOGGER);
        std::vector<UtenteDialoghi::Facciata> visti;
        const auto guarda = [&](QDialog* d) {
            visti.push_back(UtenteDialoghi::Leggi(d));
            UtenteDialoghi::Premi(d, Qt::Key_Escape);
        };
        UtenteDialoghi utente({guarda, guarda});
        SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->CmdOpen);
        EXPECT_EQ(Piattaforma::ScegliFileDaSalvare({}, QString::fromStdString(diz.base.Percorso()), QStringLiteral("View Files  (*.vfl)")),
                  std::nullopt);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        ASSERT_EQ(visti.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            const auto& v = visti[k];
            const QString& azione = k == 0 ? c.apri : c.salva;
            QStringList pulsanti{azione, c.annulla};
            pulsanti.sort();
            EXPECT_EQ(v.titolo.toStdString(), azione.toStdString());
            EXPECT_EQ(v.etichette.join('|').toStdString(), c.etichette.join('|').toStdString());
            EXPECT_EQ(v.pulsanti.join('|').toStdString(), pulsanti.join('|').toStdString());
            EXPECT_EQ(v.intestazioni.join('|').toStdString(), "");
            EXPECT_TRUE(v.voci.contains(c.computer)) << v.voci.join('|').toStdString();
            EXPECT_EQ(v.menu.join('|').toStdString(), c.menu.join('|').toStdString());
        }
    }
}

// Every dialog opens on the main window: the quit question, a message box, the
// input box and the file dialogs have it as their owner, and the boxes stand
// centred on it; the input box names its buttons in the chosen language. A
// box raised while the access-code screen holds the keyboard opens on that
// screen, which is kept above the main window and would hide it.
TEST_F(TastiPagine, IDialoghiSiApronoSullaFinestraPrincipale) {
    using SupportoTest::UtenteDialoghi;
    std::optional<DizionarioSpedito> diz(std::in_place);
    // Off the centre of the 800 x 600 offscreen screen, with room around its
    // own centre for the boxes.
    f->move(-300, -180);

    struct Visto {
        QWidget* padre = nullptr;
        QPoint centro;
        QStringList pulsanti; // sorted, without their mnemonics
    };
    std::vector<Visto> visti;
    const auto guarda = [&](QDialog* d) {
        Visto v{d->parentWidget(), d->frameGeometry().center(), {}};
        for (QAbstractButton* b : Piattaforma::TrovaFigli<QAbstractButton*>(d))
            if (b->isVisible()) v.pulsanti << b->text().remove(QLatin1Char('&'));
        v.pulsanti.sort();
        visti.push_back(v);
        SupportoTest::PremiSu(d, Qt::Key_Escape);
    };
    const auto centrato = [&](const Visto& v) {
        return (v.centro - f->frameGeometry().center()).manhattanLength() <= 6;
    };

    for (const int16_t lingua : {0, 1}) {
        SCOPED_TRACE(lingua);
        diz->lingue.IdLingua(lingua);
        visti.clear();
        UtenteDialoghi utente;
        for (int k = 0; k < 5; ++k) utente.Aggiungi(guarda);
        // The quit question, from Esc on the home page.
        f->SelezioneScheda(SCHEDA_HOME);
        SupportoTest::ConFuoco(MDIFrm::IstanzaFRM_ZEBMenu);
        SupportoTest::BattiSu(f.get(), Qt::Key_Escape);
        SupportoTest::RilasciaSu(f.get(), Qt::Key_Escape);
        ModMain::MostraVoce(ModMain::VoceLinguaNonSalvata);
        EXPECT_EQ(Piattaforma::ChiediTesto(QStringLiteral("?"), {}), std::nullopt);
        EXPECT_EQ(Piattaforma::ScegliFileDaAprire({}, QString::fromStdString(diz->base.Percorso()), QStringLiteral("View Files  (*.vfl)")),
                  std::nullopt);
        EXPECT_EQ(Piattaforma::ScegliFileDaSalvare({}, QString::fromStdString(diz->base.Percorso()), QStringLiteral("View Files  (*.vfl)")),
                  std::nullopt);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        ASSERT_EQ(visti.size(), 5u);
        for (size_t k = 0; k < visti.size(); ++k) EXPECT_EQ(visti[k].padre, f.get()) << k;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_TRUE(centrato(visti[k])) << k << ": at " << visti[k].centro.x() << "," << visti[k].centro.y();
        const QStringList inserimento = lingua == 0 ? QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}
                                                    : QStringList{QStringLiteral("Annulla"), QStringLiteral("OK")};
        EXPECT_EQ(visti[2].pulsanti, inserimento) << visti[2].pulsanti.join(',').toStdString();
    }
    EXPECT_EQ(ModMain::UscitaRichiesta, 0);
    diz.reset();

    // A box while the access-code screen is up, waiting and holding the
    // keyboard (checked on every turn of the event loop; a screen that never
    // gets the keyboard is closed after as many turns as no run needs).
    const QPointer<QWidget> principale = ModMain::FinestraPrincipale;
    ModMain::FinestraPrincipale = f.get();
    visti.clear();
    UtenteDialoghi utente({guarda});
    auto* attesa = new QTimer;
    int giri = 0;
    QObject::connect(attesa, &QTimer::timeout, [&] {
        FrmOPEnterSecret* schermo = ModMain::IstanzaFrmOPEnterSecret.data();
        if (!schermo || !schermo->isVisible() || schermo->CloseMe) return;
        if (!schermo->isActiveWindow() && ++giri < 10000) return;
        attesa->stop();
        attesa->deleteLater();
        ModMain::MostraVoce(ModMain::VoceLinguaNonSalvata);
        schermo->CloseMe = true;
    });
    attesa->start(1);
    ModMain::LivelloExp = -1;
    ModMain::LivelloSup = 0;
    ModMain::CodiceOperatoreAccettato = 0;
    SupportoTest::BattiSu(f.get(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(visti.size(), 1u);
    EXPECT_EQ(visti[0].padre, ModMain::IstanzaFrmOPEnterSecret.data());
    ModMain::CodiceOperatoreAccettato = 0;
    ModMain::FinestraPrincipale = principale;
}

// A dialog made the active window, as the window manager does once it is
// shown; the wait is the window system's (under X it takes a round trip).
namespace {
bool AttivaDialogo(QWidget* d) {
    d->activateWindow();
    return QTest::qWaitForWindowActive(d, Lentezza::LimiteMs());
}

// A file dialog's new folder, once its list shows the folder's files (the
// listing comes in the background): the name editor the list opens on it,
// once it holds the keyboard.
QLineEdit* NuovaCartella(QDialog* d) {
    auto* lista = Piattaforma::TrovaFiglio<QListView*>(d, QStringLiteral("listView"));
    auto* nuova = Piattaforma::TrovaFiglio<QAbstractButton*>(d, QStringLiteral("newFolderButton"));
    if (!lista || !nuova ||
        !QTest::qWaitFor([lista] { return lista->model() && lista->model()->rowCount(lista->rootIndex()) > 0; },
                          Lentezza::LimiteMs()))
        return nullptr;
    QTest::mouseClick(nuova, Qt::LeftButton);
    QLineEdit* editor = nullptr;
    const bool aperto = QTest::qWaitFor([&] {
        editor = lista ? Piattaforma::TrovaFiglio<QLineEdit*>(lista) : nullptr;
        return editor && editor->hasFocus();
    }, Lentezza::LimiteMs());
    return aperto ? editor : nullptr;
}
} // namespace

// The file dialogs' own questions and names speak the chosen language: the
// folder their button makes, and the question before a delete, with its
// title and buttons.
TEST_F(TastiPagine, LeDomandeDelleFinestreDiFileNellaLinguaScelta) {
    using SupportoTest::UtenteDialoghi;
    DizionarioSpedito diz;
    struct Caso {
        int16_t lingua;
        QString cartella, titolo, domanda;
        QStringList pulsanti; // sorted
    };
    const Caso casi[] = {
        {0, "New folder", "Delete", "'run.vfl'\nDelete this file or folder?", {"No", "Yes"}},
        {1, "Nuova cartella", "Elimina", "'run.vfl'\nEliminare questo file o cartella?", {"No", "Sì"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.lingua);
        diz.lingue.IdLingua(c.lingua);
        QTemporaryDir cartella;
        ASSERT_TRUE(cartella.isValid());
        QFile file(cartella.filePath("run.vfl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        std::optional<UtenteDialoghi::Facciata> domanda;
        UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* d) {
            ASSERT_TRUE(AttivaDialogo(d));
            auto* lista = Piattaforma::TrovaFiglio<QListView*>(d, QStringLiteral("listView"));
            auto* modello = Piattaforma::TrovaFiglio<QFileSystemModel*>(d);
            ASSERT_TRUE(lista && modello);
            // A folder made, its name left as the dialog gives it.
            QLineEdit* editor = NuovaCartella(d);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Escape);
            // The Delete key on the file.
            const QModelIndex i = modello->index(cartella.filePath("run.vfl"));
            ASSERT_TRUE(i.isValid());
            lista->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ASSERT_TRUE(AttivaDialogo(d));
            lista->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(d->windowHandle(), Qt::Key_Delete);
            UtenteDialoghi::Poi(d, [](QDialog* d) { d->reject(); });
        });
        utente.Aggiungi([&](QDialog* box) {
            domanda = UtenteDialoghi::Leggi(box);
            domanda->etichette = QStringList{qobject_cast<QMessageBox*>(box)->text()};
            UtenteDialoghi::Clicca(box, QMessageBox::No);
        });
        EXPECT_EQ(Piattaforma::ScegliFileDaSalvare({}, cartella.path(), QStringLiteral("View Files  (*.vfl)")), std::nullopt);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        EXPECT_TRUE(QDir(cartella.path()).exists(c.cartella)) << QDir(cartella.path()).entryList().join('|').toStdString();
        ASSERT_TRUE(domanda);
        EXPECT_EQ(domanda->titolo.toStdString(), c.titolo.toStdString());
        EXPECT_EQ(domanda->etichette.join('|').toStdString(), c.domanda.toStdString());
        EXPECT_EQ(domanda->pulsanti.join('|').toStdString(), c.pulsanti.join('|').toStdString());
        EXPECT_TRUE(QFileInfo::exists(cartella.filePath("run.vfl")));
    }
}

namespace {

// Esc and Return as the X11 backend sends them: xkb key code and text.
struct TastoX {
    Qt::Key tasto;
    quint32 scansione;
    QString testo;
};
const TastoX EscX{Qt::Key_Escape, 9, QString(QChar(27))};
const TastoX InvioX{Qt::Key_Return, 36, QStringLiteral("\r")};

// The window the keyboard's keys go to: the open drop-down list, else the
// dialog on top, the one window a modal dialog leaves the keys to, else `riserva`.
QWidget* DoveVaLaTastiera(QWidget* riserva) {
    if (QWidget* lista = QApplication::activePopupWidget()) return lista;
    if (QWidget* dialogo = QApplication::activeModalWidget()) return dialogo;
    return riserva;
}

// The key, its first press already sent at `tempo`, held for about a second
// as the X11 backend repeats it (after the 660 ms delay, 25 pairs of a release
// and a press with one time stamp, one pair in four marked), each event where
// the keyboard goes at that moment, then let go.
void TieniComeX(QWidget* riserva, const TastoX& t, ulong& tempo) {
    tempo += 660;
    for (int k = 0; k < 25; ++k, tempo += 40)
        for (const auto tipo : {QEvent::KeyRelease, QEvent::KeyPress})
            SupportoTest::InviaTastoX(DoveVaLaTastiera(riserva), tipo, t.tasto, Qt::NoModifier, t.scansione, tempo,
                                      k % 4 == 3, t.testo);
    SupportoTest::InviaTastoX(DoveVaLaTastiera(riserva), QEvent::KeyRelease, t.tasto, Qt::NoModifier, t.scansione,
                              tempo + 7, false, t.testo);
    ConsegnatiITrattenuti();
    tempo += 1000;
}

void PremiComeX(QWidget* finestra, const TastoX& t, ulong tempo) {
    SupportoTest::InviaTastoX(finestra, QEvent::KeyPress, t.tasto, Qt::NoModifier, t.scansione, tempo, false, t.testo);
}

} // namespace

// One hold closes or answers one window: Esc held on a box over a file dialog,
// or on the name editor of a folder the dialog has just made, closes that box
// or editor and leaves the file dialog open; Return held on an existing name
// in the save dialog opens the question before the replace once and leaves it
// open, unanswered, after the key is let go; Esc held on the axis editor's
// open rpm list closes the list and leaves the editor open.
TEST_F(TastiPagine, UnTastoTenutoChiudeUnaSolaFinestra) {
    using SupportoTest::UtenteDialoghi;
    const CoppieX11 x11(true);
    DizionarioSpedito diz;
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    QFile esistente(cartella.filePath("run.vfl"));
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.close();
    const QString filtro = QStringLiteral("View Files  (*.vfl)");
    ulong tempo = 80'000; // the X server's clock, ms

    enum class Caso { NonTrovatoSuApri, DomandaSuSalva, CartellaInRinomina, InvioSuSalva };
    for (const Caso caso : {Caso::NonTrovatoSuApri, Caso::DomandaSuSalva, Caso::CartellaInRinomina, Caso::InvioSuSalva}) {
        SCOPED_TRACE(static_cast<int>(caso));
        const bool salva = caso != Caso::NonTrovatoSuApri;
        QPointer<QDialog> dialogo;
        bool apertoDopo = false;     // the file dialog after the hold
        bool domandaDopo = false;    // the question, after Return's hold
        bool editorChiuso = false;
        // After the hold: what stayed open is looked at, then the dialog is left.
        const auto guardaELascia = [&](QDialog* d) {
            apertoDopo = d->isVisible();
            d->reject();
        };
        UtenteDialoghi utente;
        utente.Aggiungi([&](QDialog* d) {
            dialogo = d;
            ASSERT_TRUE(AttivaDialogo(d));
            switch (caso) {
            case Caso::NonTrovatoSuApri:
                UtenteDialoghi::Digita(d, QStringLiteral("nessuno.vfl"));
                UtenteDialoghi::Premi(d, Qt::Key_Return);
                break;
            case Caso::DomandaSuSalva:
                UtenteDialoghi::Digita(d, QStringLiteral("run"));
                UtenteDialoghi::Premi(d, Qt::Key_Return);
                break;
            case Caso::CartellaInRinomina: {
                // The new folder's name is being edited, in the list.
                const QPointer<QWidget> editor = NuovaCartella(d);
                ASSERT_NE(editor, nullptr);
                PremiComeX(d, EscX, tempo);
                editorChiuso = !editor || !editor->isVisible();
                TieniComeX(d, EscX, tempo);
                UtenteDialoghi::Poi(d, guardaELascia);
                break;
            }
            case Caso::InvioSuSalva:
                UtenteDialoghi::Digita(d, QStringLiteral("run"));
                PremiComeX(d, InvioX, tempo);
                break;
            }
        });
        if (caso != Caso::CartellaInRinomina) {
            utente.Aggiungi([&](QDialog* box) {
                ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
                ASSERT_TRUE(AttivaDialogo(box));
                const QPointer<QDialog> domanda(box);
                if (caso == Caso::InvioSuSalva) {
                    // Return still down from the press that opened the question.
                    TieniComeX(box, InvioX, tempo);
                    domandaDopo = domanda && domanda->isVisible();
                    if (domanda) UtenteDialoghi::Clicca(domanda, QMessageBox::No);
                } else {
                    PremiComeX(box, EscX, tempo);
                    TieniComeX(dialogo, EscX, tempo);
                }
                if (dialogo) UtenteDialoghi::Poi(dialogo, guardaELascia);
            });
        }
        const auto scelto = salva ? Piattaforma::ScegliFileDaSalvare({}, cartella.path(), filtro)
                                  : Piattaforma::ScegliFileDaAprire({}, cartella.path(), filtro);
        EXPECT_EQ(scelto, std::nullopt);
        EXPECT_EQ(utente.Rimasti(), 0u);
        EXPECT_EQ(utente.inattesi, 0);
        EXPECT_TRUE(apertoDopo);
        if (caso == Caso::InvioSuSalva) {
            EXPECT_TRUE(domandaDopo);
        }
        if (caso == Caso::CartellaInRinomina) {
            EXPECT_TRUE(editorChiuso);
        }
        EXPECT_TRUE(QFileInfo::exists(cartella.filePath("run.vfl")));
    }

    // The axis editor with its rpm list open: Esc held closes the list only.
    FrmChangeAxis editor(f.get());
    editor.Form_Load();
    bool listaChiusa = false, apertoDopo = false;
    UtenteDialoghi utente;
    utente.Aggiungi([&](QDialog* d) {
        ASSERT_TRUE(AttivaDialogo(d));
        ASSERT_FALSE(editor.CmbRPM.empty());
        editor.CmbRPM.front()->showPopup();
        QWidget* lista = QApplication::activePopupWidget();
        ASSERT_NE(lista, nullptr);
        PremiComeX(lista, EscX, tempo);
        listaChiusa = QApplication::activePopupWidget() == nullptr;
        TieniComeX(d, EscX, tempo);
        UtenteDialoghi::Poi(d, [&apertoDopo](QDialog* d) {
            apertoDopo = d->isVisible();
            d->reject();
        });
    });
    editor.exec();
    EXPECT_EQ(utente.Rimasti(), 0u);
    EXPECT_EQ(utente.inattesi, 0);
    EXPECT_TRUE(listaChiusa);
    EXPECT_TRUE(apertoDopo);
}
