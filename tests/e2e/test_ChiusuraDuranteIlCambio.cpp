// The window closed while a change is being written: the change ends first,
// its box included, and the window goes as it ends, not when the link timer
// next comes round. The real program over the serial line to the simulated
// ECU; the switchover temperature (block 3, then the gas-pressure
// compensation table), closed as its second frame goes out, taken whole or
// cut there (the ECU refusing from that frame on). Judged by events: at the
// first round of events after the change has ended, the window's unload has
// begun.
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/ModMainDizionario.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/ChiusuraDiSistema.h"
#include "e2e/ScritturaTagliata.h"
#include "engine/ModMainRegistroCambio.h"
#include "support/UtenteDialoghi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "shell/MDIFrm.h"
#include "support/InoltroRegistro.h"
#include "support/Lentezza.h"

namespace ChiusuraDuranteIlCambioProva {

// The program's record, and the close asked as the change's second frame
// goes out, as the window's close box asks it: an event on the main stack,
// while the link tick waits for that frame's reply. At the change's end a
// mark waits for the next round of events and notes whether the window's
// unload had begun by then.
class ChiusaTraLeTrame : public SupportoTest::InoltroRegistro {
public:
    explicit ChiusaTraLeTrame(MDIFrm::MDIForm* f) : f_(f) {}
    bool chiusuraChiesta = false, finito = false;
    // Run right after the close is asked.
    std::function<void()> dopoLaChiusura;
    // At the first round after the change's end: whether the unload had begun.
    std::vector<bool> allaRonda;

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        if (++trame_ == 2) {
            MDIFrm::MDIForm* f = f_;
            QTimer::singleShot(0, f, [this, f] {
                chiusuraChiesta = true;
                f->close();
                if (dopoLaChiusura) dopoLaChiusura();
            });
        }
        return InoltroRegistro::PrimaDellaTrama(c, t);
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
        InoltroRegistro::CambioFinito(c);
        finito = true;
        QMetaObject::invokeMethod(
            qApp, [this] { allaRonda.push_back(ModMain::StatoConnessione == STATO_USCITA); }, Qt::QueuedConnection);
    }
    MDIFrm::MDIForm* f_;
    int trame_ = 0;
};

class ChiusuraDuranteIlCambio : public ScritturaTagliataComune::Tagliata<::testing::TestWithParam<bool>> {};

TEST_P(ChiusuraDuranteIlCambio, LaFinestraVaAllaFineDelCambio) {
    const bool tagliato = GetParam();
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    ChiusaTraLeTrame registro(f);
    // The second frame's reply held until the close is asked: the tick is
    // then surely waiting for it, whatever the machine's pace.
    relay->TrattieniUnaVolta(CMD_WRITE_BLK9, 0);
    registro.dopoLaChiusura = [this] { relay->Rilascia(); };
    ModBlck::ImpostaOsservatoreCambio(&registro);
    // Cut: the ECU refuses the second frame and every write back after it.
    if (tagliato) ecuB->RifiutaScritture(0xFD, 1);
    const int32_t seconde = relay->Passate(CMD_WRITE_BLK9);
    ScritturaTagliataComune::TemperaturaDiCommutazione(f);
    // The window gone, and the mark's round come (it may come after).
    const bool chiusa = AvvioE2e::AttendiFinche(
        [this, &registro] { return !f->isVisible() && !MDIFrm::Timer1Attivo && !registro.allaRonda.empty(); },
        Lentezza::LimiteMs());
    ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio());
    ecuB->RifiutaScritture(0);
    ASSERT_TRUE(chiusa) << "the window never closed, or the round after the change's end never came";
    EXPECT_TRUE(registro.chiusuraChiesta);
    EXPECT_TRUE(registro.finito);
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK9), seconde + 1) << "the second frame went out, answered";
    // The change's box, when it has one: what cut it, and that the next
    // connect puts it back (the program is ending).
    EXPECT_EQ(Box(), tagliato ? Voce({1066, 1056}) : std::vector<std::string>{});
    EXPECT_EQ(registro.allaRonda, std::vector<bool>{true}) << "the unload waited beyond the change's end";
}

INSTANTIATE_TEST_SUITE_P(PresoOTagliato, ChiusuraDuranteIlCambio, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Tagliato" : "Preso");
                         });

// A map change kept (the ECU refusing from its third chunk, its writing
// back included), then the switchover temperature asked: the map's record
// is put back first, and the window closed while that restore's box stands.
// The program ends once the restore has ended: the temperature's change is
// not made, nothing is written after the close.
class ChiusuraSottoIlRipristino : public ScritturaTagliataComune::Tagliata<::testing::Test> {};

TEST_F(ChiusuraSottoIlRipristino, LaRichiestaDopoNonVaFatta) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    ASSERT_NO_FATAL_FAILURE(TieniCambioMappa());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    int32_t mappa = -1, blocco3 = -1;
    Piattaforma::Copione::ImpostaFinestraAperta([&, this] {
        if (mappa >= 0) return;
        mappa = relay->Passate(CMD_WRITE_MAP);
        blocco3 = relay->Passate(CMD_WRITE_BLK3);
        f->close();
    });
    ScritturaTagliataComune::TemperaturaDiCommutazione(f);
    const bool chiusa = AvvioE2e::AttendiFinche([this] { return !f->isVisible() && !MDIFrm::Timer1Attivo; },
                                                Lentezza::LimiteMs());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    ASSERT_TRUE(chiusa) << "the window never closed";
    ASSERT_GE(mappa, 0) << "no box stood";
    EXPECT_EQ(Box(), std::vector<std::string>{MappaRipristinata({1050})});
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), mappa);
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK3), blocco3) << "the temperature was written after the close";
}

// A record of the main map's last chunk waiting, the ECU holding its
// change; then "+" on the whole first row. The restore writes the last chunk
// back, the row's first four chunks go in, its last is refused (the page
// showed what the restore put back), and their writing back is refused: the
// row's record is kept, its box says so and that the row was not made. The
// window closed while that box stands: the program ends, and the box says
// the next connect puts the row back, not the next change.
TEST_F(ChiusuraSottoIlRipristino, RigaVietataTenutaDiceLaFine) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_MAPPA));
    const ImmagineCentralina::Immagine prima = SuLinea();
    size_t inizio = 0;
    for (size_t p = 0; p < 4; ++p) inizio += ModBlck::LunghezzaPezzoMappa(p);
    // The ECU holds the change's after-image: its before-image one byte lower.
    ModBlck::TramaDelCambio t{ModBlck::GenereParte::PezzoMappa, 0, 4,
                              ModBlck::ImmagineMappa(prima.mappe[0]).substr(inizio, ModBlck::LunghezzaPezzoMappa(4))};
    t.dopo = t.prima;
    t.prima[0] = static_cast<char>(static_cast<uint8_t>(t.prima[0]) - 1);
    ASSERT_TRUE(ModMain::ScriviRegistro(PercorsoDelRegistro(), ModMain::IdentitaCorrente(false),
                                        ModMain::RigheCambio({REQ_WRITE_MAP0, {t}, true})));
    ASSERT_TRUE(ModMain::RegistroCambioInAttesa());
    // The restore's writing back and the row's first four chunks go in; every write after is refused.
    ecuB->RifiutaScritture(0xFD, 5, 0);
    int32_t mappa = -1, boxVisti = 0;
    Piattaforma::Copione::ImpostaFinestraAperta([&, this] {
        if (++boxVisti != 2) return;
        mappa = relay->Passate(CMD_WRITE_MAP);
        f->close();
    });
    ScritturaTagliataComune::PrimaRigaSu();
    const bool chiusa = AvvioE2e::AttendiFinche([this] { return !f->isVisible() && !MDIFrm::Timer1Attivo; },
                                                Lentezza::LimiteMs());
    Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
    ecuB->RifiutaScritture(0);
    ASSERT_TRUE(chiusa) << "the window never closed";
    ASSERT_GE(mappa, 0) << "no second box stood";
    const std::vector<std::string> box = Box();
    ASSERT_EQ(box.size(), 2u) << TestiBox();
    EXPECT_EQ(box[0], MappaRipristinata({1050}));
    EXPECT_EQ(box[1], Voce({1070, 1056, 1090}).front());
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), mappa) << "a chunk was written after the close";
}

// The switchover temperature committed, then the journal's folder made
// read-only: the change's end cannot be entered, and its box (1091) names
// the folder. The window closed by the window system while that box stands
// reaches the program, which ends once the box is answered.
TEST_F(ChiusuraSottoIlRipristino, ChiusuraSottoIlBoxDellaFineNonScritta) {
    class CartellaDopoLaConferma : public SupportoTest::InoltroRegistro {
    public:
        explicit CartellaDopoLaConferma(std::string cartella) : cartella_(std::move(cartella)) {}
        ~CartellaDopoLaConferma() override { CartellaProva::Immutabile(cartella_, false); }
        bool bloccata = false;

    private:
        bool TrameFinite(const ModBlck::CambioInTrame& c) override {
            const bool entrata = InoltroRegistro::TrameFinite(c);
            bloccata = CartellaProva::Immutabile(cartella_, true);
            return entrata;
        }
        std::string cartella_;
    };
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    CartellaDopoLaConferma registro(base.File("Tune"));
    ModBlck::ImpostaOsservatoreCambio(&registro);
    std::string testo;
    bool uscitaChiesta = false;
    {
        SupportoTest::UtenteDialoghi utente({[&, this](QDialog* d) {
            if (auto* box = qobject_cast<QMessageBox*>(d)) testo = box->text().toStdString();
            ChiusuraDiSistema::Chiudi(f);
            uscitaChiesta = ModMain::UscitaRichiesta == 1;
            SupportoTest::UtenteDialoghi::Clicca(d, QMessageBox::Ok);
        }});
        ScritturaTagliataComune::TemperaturaDiCommutazione(f);
        AvvioE2e::AttendiFinche([&utente] { return utente.Rimasti() == 0 && !MDIFrm::Timer1Attivo; },
                                Lentezza::LimiteMs());
    }
    ModBlck::ImpostaOsservatoreCambio(&ModMain::RegistroDelCambio());
    CartellaProva::Immutabile(base.File("Tune"), false);
    if (!registro.bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    EXPECT_EQ(testo, ModMain::TestoVoce(ModMain::VoceRegistroNonRimosso) + "\r\n" + base.File("Tune"));
    EXPECT_TRUE(uscitaChiesta) << "the window's close under the box was dropped";
    EXPECT_TRUE(AvvioE2e::AttendiFinche([this] { return !f->isVisible() && !MDIFrm::Timer1Attivo; },
                                        Lentezza::LimiteMs()))
        << "the window never closed";
}

} // namespace ChiusuraDuranteIlCambioProva
