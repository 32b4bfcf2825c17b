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
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "e2e/ScritturaTagliata.h"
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
    // At the first round after the change's end: whether the unload had begun.
    std::vector<bool> allaRonda;

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        if (++trame_ == 2) {
            MDIFrm::MDIForm* f = f_;
            QTimer::singleShot(0, f, [this, f] {
                chiusuraChiesta = true;
                f->close();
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

} // namespace ChiusuraDuranteIlCambioProva
