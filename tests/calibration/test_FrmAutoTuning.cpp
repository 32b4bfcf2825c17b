// The calibration window offscreen: rest state, Start's guards, the sampling
// bars and the buttons' flags.
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMessageBox>

#include "calibration/FrmAutoTuning.h"
#include "calibration/MDIFrmTaratura.h"
#include "controls/ModZebPagina.h"
#include "controls/PulsanteGrafico.h"
#include "core/Applicazione.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "engine/FissaggioMotore.h"
#include "platform/Caratteri.h"
#include "settings/FrmSeqInj.h"
#include "support/PagineProva.h"
#include "support/SupportoTest.h"

namespace {

// Drives an offscreen FrmAutoTuning by calling its handlers directly, then reads back its prompt,
// buttons and bars together with the shared state in ModMain and ModTaratura. The fixture gives a
// test its own loaded window. The start tests set the link state or the block values first, then
// click, because Start decides from them. Two tests replace ui with an object that records the
// menu locks and answers for the injection-sequence page. The last tests push texts through the
// prompt in several languages and sizes and measure whether they fit.
class FinestraTaratura : public FissaggioMotore {
protected:
    // The base goes first, and Parametri is copied before the window exists, so changes made by
    // loading or by a test can be undone. The two flags are cleared after Form_Load, so a test
    // starts from 0 whatever loading left in them.
    void SetUp() override {
        FissaggioMotore::SetUp();
        parametri_ = ModTaratura::Parametri;
        f = std::make_unique<FrmAutoTuning>();
        f->resize(800, 480);
        f->Form_Load();
        ModTaratura::StopTaratura = ModTaratura::OkTaratura = 0;
    }
    // Undoes SetUp in reverse: the form unloads while it still exists, then it is destroyed, then
    // the globals go back. The base comes last because the window was built on top of it.
    void TearDown() override {
        f->Form_Unload();
        f.reset();
        ModTaratura::Parametri = parametri_;
        ModTaratura::StopTaratura = ModTaratura::OkTaratura = 0;
        FissaggioMotore::TearDown();
    }
    // toStdString gives UTF-8, so the texts compared with this must be UTF-8 too.
    std::string Msg() const { return f->LblCalMsg_->text().toStdString(); }
    // Entries of this window are counted from OffsetLinguaTune: VoceTune(4) is Voce(offset + 4).
    // The sum is an int, hence the cast back to int16_t.
    std::string VoceTune(int n) const { return Voce(static_cast<int16_t>(f->OffsetLinguaTune() + n)); }

    std::unique_ptr<FrmAutoTuning> f;

private:
    ModTaratura::ParametriTaratura parametri_;
};

TEST_F(FinestraTaratura, RiposoESelezioneDuranteUnaCorsa) {
    // With an offset of 0, VoceTune(n) and Voce(n) would be the same entry and the text checks
    // below could not tell them apart.
    ASSERT_GT(f->OffsetLinguaTune(), 0);
    f->PresettaLaFinestra();
    EXPECT_TRUE(f->CmdCalStart->isEnabled());
    EXPECT_FALSE(f->CmdCalOk->isEnabled());
    EXPECT_FALSE(f->CmdCalCancel->isEnabled());
    EXPECT_EQ(Msg(), VoceTune(4) + " <" + VoceTune(40) + ">");
    // The step label uses an absolute dictionary number, not one counted from the window's offset.
    EXPECT_EQ(f->LblCalStep_->text().toStdString(), Voce(44));

    // Re-selected while a run waits for its acknowledgement: nothing is reset.
    ModMain::StatoConnessione = STATO_TARATURA;
    // The values set here are the opposite of the rest state: Start off, Cancel on, entry 12 in
    // place of entry 4. A reset by PresettaLaFinestra would therefore show in each of the checks.
    f->CmdCalStartAbilitato(false);
    f->CmdCalCancelAbilitato(true);
    f->LblCalMsg(VoceTune(12));
    f->PresettaLaFinestra();
    EXPECT_FALSE(f->CmdCalStart->isEnabled());
    EXPECT_TRUE(f->CmdCalCancel->isEnabled());
    EXPECT_EQ(Msg(), VoceTune(12));
}

TEST_F(FinestraTaratura, AvvioSoloConCollegamentoLibero) {
    f->PresettaLaFinestra();
    // The window is preset only once, so each round relies on the refusal before it having left
    // Start enabled and AvvioTaratura at 0.
    for (const int32_t stato : {STATO_OFFLINE, STATO_RICERCA, STATO_FIRMWARE, STATO_TARATURA}) {
        ModMain::StatoConnessione = stato;
        f->CmdCalStart_Click();
        EXPECT_EQ(ModMain::AvvioTaratura, 0) << stato;
        EXPECT_TRUE(f->CmdCalStart->isEnabled()) << stato;
    }
    ModMain::StatoConnessione = STATO_CONNESSO;
    // 900 and 70 differ from the 200 and 50 expected after the click, so the checks show that
    // Start itself overwrites both parameters.
    ModTaratura::Parametri.RpmMinimi = 900;
    ModTaratura::Parametri.TempTaratura = 70;
    // Commanded to gas, still on petrol: Start writes nothing even so (the
    // run does, once it knows the ECU), and only arms the run.
    TabellaBlocchi[2].Valori[0] = 3;
    TabellaBlocchi[2].Valori[1] = 0;
    f->CmdCalStart_Click();
    // No request may be queued by the click; AvvioTaratura at 1 is the only order left for the
    // timer to pick up.
    EXPECT_EQ(ModMain::RichiestaPendente, 0);
    EXPECT_EQ(ModMain::AvvioTaratura, 1);
    EXPECT_EQ(ModTaratura::Parametri.RpmMinimi, 200);
    EXPECT_EQ(ModTaratura::Parametri.TempTaratura, 50);
    EXPECT_FALSE(f->CmdCalStart->isEnabled());
    EXPECT_TRUE(f->CmdCalCancel->isEnabled());
    EXPECT_TRUE(Messaggi().empty());

    // The handlers are called directly, so the enabled state of the buttons plays no part. Each
    // one raises its own flag to -1, not 1, and OK does not clear the stop flag that Cancel has
    // set.
    f->CmdCalCancel_Click();
    f->CmdCalOk_Click();
    EXPECT_EQ(ModTaratura::StopTaratura, -1);
    EXPECT_EQ(ModTaratura::OkTaratura, -1);
}

// The shell's part in a start: the menu bars' locks recorded, the injection-
// sequence page asked, a dropped start handed to the calibration.
class InterfacciaAvvio : public RegistratoreInterfaccia {
public:
    // Not owned. It must be set before a Start, because FrmSeqInj_SonoAnticipato dereferences it
    // without a null check.
    FrmSeqInj* sequenza = nullptr;
    // Grows by two characters per call, so it keeps the order of the locks as well as their
    // values: "1-" is the first bar locked, "C+" the switch released.
    std::string menu;
    void FRM_ZEBMenuTop_Abilita(bool a) override { menu += a ? "1+" : "1-"; }
    void FRM_ZEBMenuTop2_Abilita(bool a) override { menu += a ? "2+" : "2-"; }
    void FRM_ZEBMenuTop3_Abilita(bool a) override { menu += a ? "3+" : "3-"; }
    void FrmCommutatore_Abilita(bool a) override { menu += a ? "C+" : "C-"; }
    bool FrmSeqInj_SonoAnticipato() override { return sequenza->SonoAnticipato(); }
    // Forwarded to the real MDIFrm function, so that the window is given back by the program's own
    // code and not by the test.
    void TaraturaNonAvviata() override { MDIFrm::TaraturaNonAvviata(); }
};

TEST_F(FinestraTaratura, AvvioScartatoDalTimerRendeLaFinestra) {
    // The old interface is destroyed before its replacement is built, so the two do not exist side
    // by side.
    ui.reset();
    auto servizi = std::make_unique<InterfacciaAvvio>();
    FrmSeqInj sequenza;
    servizi->sequenza = &sequenza;
    // Taken before the move, since servizi is null afterwards. The object itself stays where it
    // is, so the reference remains valid while ui owns it.
    InterfacciaAvvio& s = *servizi;
    ui = std::move(servizi);
    f->PresettaLaFinestra();
    // The link is lost between Start and the link timer's next tick.
    for (const int32_t stato : {STATO_OFFLINE, STATO_RICERCA}) {
        ModMain::StatoConnessione = STATO_CONNESSO;
        // The record accumulates, so it is emptied before each Start; otherwise the second round
        // would compare both rounds' calls.
        s.menu.clear();
        f->CmdCalStart_Click();
        // Without an armed start the tick would have nothing to drop and the checks after it would
        // prove nothing, so the test stops here.
        ASSERT_EQ(ModMain::AvvioTaratura, 1);
        ASSERT_FALSE(f->CmdCalStart->isEnabled());
        ModMain::StatoConnessione = stato;
        // The tick is called by hand, which places the loss of the link exactly between the click
        // and the timer.
        MDIFrm::Timer1_Timer();
        EXPECT_EQ(ModMain::AvvioTaratura, 0) << stato;
        // Only the calibration state is excluded. The tick may move the link to some other state,
        // so equality with stato is not required.
        EXPECT_NE(ModMain::StatoConnessione, STATO_TARATURA) << stato;
        EXPECT_TRUE(f->CmdCalStart->isEnabled()) << stato;
        EXPECT_FALSE(f->CmdCalCancel->isEnabled()) << stato;
        EXPECT_FALSE(f->CmdCalOk->isEnabled()) << stato;
        // The first four locks come from Start, the last four releases from the dropped start:
        // each bar is released once, in the order in which it was locked.
        EXPECT_EQ(s.menu, "1-2-3-C-1+2+3+C+") << stato;
        EXPECT_EQ(Msg(), VoceTune(12) + "\r\n\r\n" + VoceTune(4) + " <" + VoceTune(40) + ">") << stato;
    }
}

TEST_F(FinestraTaratura, AvvioChiedeAllaPaginaDellaSequenza) {
    ui.reset();
    auto servizi = std::make_unique<InterfacciaAvvio>();
    FrmSeqInj sequenza;
    servizi->sequenza = &sequenza;
    ui = std::move(servizi);
    f->PresettaLaFinestra();
    // Four cylinders, channel 0 on output 1: the anticipated sequence. The
    // page's check box follows the answer.
    TabellaBlocchi[3].Valori[1] = 4;
    TabellaBlocchi[15].Valori[78] = 0;
    // Writes 1, 2, 3, 0 into values 6 to 9: each channel points to the next output and the last
    // one wraps round to 0.
    for (size_t k = 0; k < 4; ++k) TabellaBlocchi[15].Valori[6 + k] = static_cast<int32_t>((k + 1) % 4);
    // Cleared first, so a checked box afterwards can only come from the query that Start makes
    // through SonoAnticipato.
    sequenza.chkanticipato->setChecked(false);
    f->CmdCalStart_Click();
    EXPECT_TRUE(sequenza.chkanticipato->isChecked());
    EXPECT_EQ(ModMain::AvvioTaratura, 0);
    // Exactly one message is expected, and the assert also protects the access to element 0 below.
    ASSERT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(Messaggi()[0], VoceTune(47));
}

TEST_F(FinestraTaratura, BarreDiCampionamento) {
    // One step of the bar is 100 units of time. 12345 would be step 123, and the petrol bar stops
    // at 100, while its label still shows the full 12.345. 150 is 1.5 steps and rounds to 2.
    f->VisualizzaTempiCampionamentoBenzina(12345, true);
    EXPECT_EQ(f->ShpTaraTbenz->value(), 100);
    EXPECT_EQ(f->LblTaraTbenz->text().toStdString(), VoceTune(42) + " 12.345");
    f->VisualizzaTempiCampionamentoBenzina(150, false);
    EXPECT_EQ(f->ShpTaraTbenz->value(), 2);
    f->VisualizzaTempiCampionamentoGas(5000, true);
    EXPECT_EQ(f->ShpTaraTgas->value(), 50);
    // Outside the gas bar's range: the bar keeps its value, the label follows.
    f->VisualizzaTempiCampionamentoGas(12345, true);
    // QProgressBar ignores a value outside its range, so the 50 from the call before is still
    // there. The order of the two gas calls matters for this check.
    EXPECT_EQ(f->ShpTaraTgas->value(), 50);
    EXPECT_EQ(f->LblTaraTGas->text().toStdString(), VoceTune(43) + " 12.345");
    f->LampeggioInTaratura(false);
    // The window is not shown in this test, so isVisible would be false in both cases. isHidden
    // reports the lamp's own flag: true hides it, false brings it back.
    EXPECT_FALSE(f->ShpLampa->isHidden());
    f->LampeggioInTaratura(true);
    EXPECT_TRUE(f->ShpLampa->isHidden());
}

} // namespace

namespace {

// The prompt's text lies whole inside the prompt in the font it is drawn in,
// and that font stays readable.
::testing::AssertionResult PromptIntero(const QLabel* l) {
    const QFont font = ModZebPagina::FontMostrato(l);
    // The measurement needs the label's own alignment plus word wrap; without the wrap flag a long
    // text would be measured as one wide line.
    const int flag = static_cast<int>(l->alignment()) | Qt::TextWordWrap;
    if (!Piattaforma::TestoEntra(font, l->text(), l->contentsRect().size(), flag))
        return ::testing::AssertionFailure() << "\"" << l->text().toStdString() << "\" does not fit "
                                             << l->width() << "x" << l->height() << " at " << font.pointSizeF() << " pt";
    // Checked after the fit, so a text that fits only because its font became too small still
    // fails. Exactly 7 pt passes.
    if (font.pointSizeF() < 7)
        return ::testing::AssertionFailure() << "\"" << l->text().toStdString() << "\" shrunk to "
                                             << font.pointSizeF() << " pt";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(FinestraTaratura, OgniMessaggioEntraIntero) {
    // Every text the prompt shows, with each choice of its optional lines,
    // in both languages and at both window sizes.
    f->show();
    for (const auto& l : PagineProva::Lingue) {
        // The dictionary is switched before CaricaLingua, and the captions are read after it. In
        // another order the texts would mix two languages.
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(l.lingua));
        f->CaricaLingua();
        const std::string ok = " <" + f->CmdCalOkCaption() + ">", avvio = " <" + f->CmdCalStartCaption() + ">";
        const std::string a = "\r\n\r\n", giri = "12345", secondi = "88";
        // Rebuilt for each language, because VoceTune reads the dictionary in use. The numbers are
        // wide ones, five digits for the speed and two for the seconds, to take up room in the
        // line.
        std::vector<std::string> testi = {
            VoceTune(3), VoceTune(18), Voce(16), VoceTune(6) + " (< 70)", VoceTune(9) + ok,
            VoceTune(8) + a + VoceTune(20), VoceTune(19) + a + VoceTune(8) + " " + secondi,
            VoceTune(22) + " " + giri, VoceTune(23) + " " + giri + a + VoceTune(24) + " " + giri + " " + VoceTune(51),
            VoceTune(23) + " " + giri + a + VoceTune(8) + " " + secondi, VoceTune(25),
            VoceTune(26) + a + VoceTune(24) + " " + giri + " " + VoceTune(51), VoceTune(26) + a + VoceTune(27) + " 8",
            VoceTune(26) + a + VoceTune(8) + " " + secondi, VoceTune(28), VoceTune(28) + "\r\n" + giri + " < " + giri,
            VoceTune(28) + a + VoceTune(8) + secondi, VoceTune(19) + a + VoceTune(20),
            VoceTune(19) + a + VoceTune(8) + secondi, VoceTune(4) + avvio, VoceTune(12) + a + VoceTune(4) + avvio,
            VoceTune(7)};
        // The idle tare's confirmation: with the injector-limit line, the
        // limited-correction line or neither.
        for (const std::string& prima : {std::string(), "(-123.4375) " + VoceTune(30) + a, "(-123.4375) " + VoceTune(31) + a})
            testi.push_back(prima + VoceTune(32) + a + VoceTune(45) + ok);
        // The last confirmation, with each set of functions switched on again.
        for (int insieme = 1; insieme < 8; ++insieme) {
            std::string t = VoceTune(33);
            for (int k = 0; k < 3; ++k)
                if (insieme & (1 << k)) t += "\r\n" + VoceTune(34 + k);
            testi.push_back(t + "\r\n" + VoceTune(37) + " " + f->CmdCalOkCaption());
        }
        // Every outcome, acknowledged with Cancel.
        for (const int32_t codice : std::initializer_list<int32_t>{ModTaratura::ESITO_STOP, ModTaratura::ESITO_GIRI_BASSI, ModTaratura::ESITO_MOTORE_FERMO,
                                     ModTaratura::ESITO_TRASFERIMENTO, ModTaratura::ESITO_TOLLERANZA,
                                     ModTaratura::ESITO_CARBURANTE, ModTaratura::ESITO_PRESSIONE_GAS,
                                     ModTaratura::ESITO_PARAMETRI})
            testi.push_back(ModTaratura::TestoEsito(codice) + a + VoceTune(17));
        for (const auto& d : PagineProva::Dimensioni) {
            // The size is set before the text, so each text is measured in the prompt as it is at
            // that size.
            f->resize(d.larghezza, d.altezza);
            for (const std::string& t : testi) {
                f->LblCalMsg(t);
                EXPECT_TRUE(PromptIntero(f->LblCalMsg_)) << l.sigla << " at " << d.larghezza << "x" << d.altezza;
            }
            // Counted from the end: 8 outcomes and 7 sets of functions follow, 15 texts in all, so
            // the 16th from the end is the confirmation with entry 31. Adding an outcome or a set
            // changes this number.
            f->LblCalMsg(testi[testi.size() - 16]); // the confirmation after a limited correction
            SupportoTest::Fotografa(f.get(), "taratura_conferma_" + std::string(l.sigla) + "_" +
                                                 std::to_string(d.larghezza) + ".png");
        }
    }
    // The dictionary is shared by the whole program, so language 0 is put back for the tests that
    // follow.
    ModMain::Dizionario->IdLingua(0);
}

// With MONDARO_SCREENSHOT_DIR set: the prompt after a Start refused by a
// record of this ECU, and the boxes of the record's question and of a close
// refused during firmware, in English and Italian.
TEST_F(FinestraTaratura, FotografieRegistroEChiusura) {
    // The skip comes before the window is shown, so the fit checks below also run only when the
    // variable is set.
    if (!std::getenv("MONDARO_SCREENSHOT_DIR")) GTEST_SKIP() << "MONDARO_SCREENSHOT_DIR not set";
    f->show();
    // The window at rest, as a Start that did not start leaves it.
    f->SLD_UgelliVisibile(false);
    for (const auto& l : PagineProva::Lingue) {
        ModMain::Dizionario->IdLingua(static_cast<int16_t>(l.lingua));
        f->CaricaLingua();
        const std::string a = "\r\n\r\n";
        // Two rows of the list of changed parts, each starting with its own line break, so the
        // block can be appended directly to a sentence.
        const std::string parti = "\r\n- " + Voce(ModTaratura::VoceParteTabella20) + ": " +
                                  Voce(ModTaratura::VoceParteCambiata) + "\r\n- " + Voce(ModTaratura::VoceParteMappa) +
                                  ": " + Voce(ModTaratura::VoceParteCambiata);
        const std::string registro = a + Voce(ModTaratura::VoceChiudereRegistroConservato) +
                                     "\r\n/home/officina/mondaro/Tune/Ripristino_0123456789ABCDEF.txt";
        const std::string riposo = a + VoceTune(4) + " <" + f->CmdCalStartCaption() + ">";
        for (const auto& d : PagineProva::Dimensioni) {
            f->resize(d.larghezza, d.altezza);
            for (const int16_t voce : {ModTaratura::VoceRegistroLasciato, ModTaratura::VoceRegistroConservato,
                                       ModTaratura::VoceRegistroLasciatoFormatoPrecedente,
                                       ModTaratura::VoceRegistroConservatoFormatoPrecedente}) {
                // The longest form of the prompt: the reason, the changed parts, the path of the
                // record and the rest text, joined in one label.
                f->LblCalMsg(Voce(voce) + parti + registro + riposo);
                EXPECT_TRUE(PromptIntero(f->LblCalMsg_)) << l.sigla << " " << voce << " at " << d.larghezza;
                SupportoTest::Fotografa(f.get(), "taratura_registro_" + std::to_string(voce) + "_" + l.sigla + "_" +
                                                     std::to_string(d.larghezza) + ".png");
            }
        }
        // The boxes at their natural size, with the buttons they are shown with.
        const std::string domanda = Voce(ModTaratura::VoceTaraturaInterrotta) + a +
                                    Voce(ModTaratura::VoceRipristinoIncompleto) + parti + a +
                                    Voce(ModTaratura::VoceSceltaRinvio);
        // One message box: its text, icon and buttons, and the name that goes into the picture's
        // file name.
        struct Box {
            std::string testo;
            QMessageBox::Icon icona;
            QMessageBox::StandardButtons pulsanti;
            const char* nome;
        };
        for (const Box& b : {Box{domanda, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, "1018"},
                             Box{Voce(1025), QMessageBox::Warning, QMessageBox::Ok, "1025"},
                             Box{Voce(1026), QMessageBox::Warning, QMessageBox::Ok, "1026"}}) {
            QMessageBox box(b.icona, QString::fromLatin1(Applicazione::TitoloApplicazione),
                            ModMain::TestoLingua(b.testo), b.pulsanti);
            // Qt labels its standard buttons itself, so each label is replaced with the
            // dictionary's text for the current language.
            for (QAbstractButton* p : box.buttons()) {
                const auto s = box.standardButton(p);
                using T = Piattaforma::TestoDialogo;
                // Anything other than Yes, No or Cancel is labelled as OK, so a box with a further
                // kind of button needs a new branch here.
                const T t = s == QMessageBox::Yes ? T::Si : s == QMessageBox::No ? T::No : s == QMessageBox::Cancel ? T::Annulla : T::Ok;
                p->setText(ModMain::TestoDeiDialoghi(t));
            }
            box.show();
            SupportoTest::Fotografa(&box, "box_" + std::string(b.nome) + "_" + l.sigla + ".png", 3);
            box.hide();
        }
    }
    ModMain::Dizionario->IdLingua(0);
}
