// A change of several frames that the program's end cuts: each start a
// process of its own with the real dialogs and the real companion, over a
// serial line to the standalone simulated ECU behind a relay (the ECU keeps
// what was written across the starts). Killed after any frame, the next
// start's connect puts the change back and reads it back, with its box
// naming it. Closed, or sent SIGTERM, while the change is written, the change
// ends first and its box shows before the program ends; what it could not put
// back (its write-back refused, the line gone silent) the next start puts
// back; one the ECU took whole leaves no record and stays. A restore killed
// part way is finished by the start after. Another ECU connected first gets
// nothing and the record waits; an ECU of the same identification keeps its
// own record beside it and finds it again. With no record the
// change sends nothing. A change waiting through a firmware update killed
// past its restart is put back by the start that finishes the update.
// The switchover temperature (block 3, then the gas-pressure compensation
// table) and a map edit over five chunks.
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "firmware/FrmFirmware.h"
#include "immaginifw/ImmagineFirmwareScrittura.h"
#include "link/DevLister.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "e2e/AvvioE2e.h"
#include "e2e/CentralinaTraGliAvvii.h"
#include "e2e/ImmagineCentralina.h"
#include "e2e/ProcessoFiglio.h"
#include "e2e/CambioOltreLaFine.h"
#include "e2e/ChiusuraDiSistema.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/ScritturaTagliata.h"

namespace CambioOltreLaFine {

using ProcessoFiglio::SuUnaRiga;
using CartellaProva::Immutabile;

// The change's record, and the start's end (`fine`) once the change's first
// frame is answered and its second not yet sent: the ECU refuses or drops
// that second frame at once, so an end asked on a tick of the start's own
// could come after the change has failed on a slow machine.
class FineTraLeTrame : public SupportoTest::InoltroRegistro {
public:
    std::function<void()> fine;
    // The change ended before its second frame.
    std::function<void()> finitoPrima;
    // Each frame of a change as it reaches the observer, before its record
    // is written (or found unwritable).
    std::function<void()> allaTrama;

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        if (allaTrama) allaTrama();
        if (!InoltroRegistro::PrimaDellaTrama(c, t)) return false;
        if (++trame_ == 2 && fine) fine();
        return true;
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
        InoltroRegistro::CambioFinito(c);
        if (trame_ < 2 && finitoPrima) finitoPrima();
    }
    int trame_ = 0;
};

// The changes a start makes, by its role: the page shown first, and the
// change made on it as the technician makes it.
struct Ruolo {
    const char* nome;
    int32_t scheda;
    std::function<void(MDIFrm::MDIForm*)> cambia;
};
const Ruolo Ruoli[] = {
    {"temperatura", SCHEDA_COMMUTAZIONE, &ScritturaTagliataComune::TemperaturaDiCommutazione},
    {"mappa", SCHEDA_MAPPA, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::PrimaRigaSu(); }},
    {"adattativa", SCHEDA_MAPPA_1, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::PrimeCelleSu(24, 1); }},
    // Its question is answered Yes.
    {"assi", SCHEDA_MAPPA, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::AssiPredefiniti(); }},
    {"commutazione", SCHEDA_COMMUTAZIONE, [](MDIFrm::MDIForm*) { ScritturaTagliataComune::PremiCommutatore(); }},
};

// One start of the program, as a person runs it, in the process a case
// started: every box is written out and answered with OK. Its role: one of
// `Ruoli` makes that change once connected and, between its first and
// second frames, closes the window ("chiudi"), sends the program SIGTERM
// ("termina"), or goes on (the case kills it; with "lascia" the first box
// shown once the change is written is left open, for the case to kill it
// under that box), or, with "sottoilbox", closes the window as the window
// system closes it once the first box shown after the change began stands
// ("CHIUSA"), then answers that box; "avvio" connects and closes once the
// connect's work is done; "aggiorna" asks for the firmware update on the
// firmware page once connected and programs the image the program carries
// (the case ends it), pressing Cancel, Update and Program again after a
// programming that failed (three tries); "carica" loads the configuration
// file `fine` names once connected, as the configuration page does. Each writes out the path of the change's record for the
// ECU it connected to.
TEST(CambioOltreLaFineProgramma, InUnProcessoSuo) {
    const char* r = std::getenv(VarRuolo);
    if (!r) GTEST_SKIP() << "the program's own process, started by the CambioOltreLaFine cases";
    const std::string ruolo = r;
    const std::string fine = std::getenv(VarFine) ? std::getenv(VarFine) : "";
    const Ruolo* cambio = nullptr;
    for (const Ruolo& k : Ruoli)
        if (ruolo == k.nome) cambio = &k;
    ASSERT_TRUE(cambio || ruolo == "avvio" || ruolo == "aggiorna" || ruolo == "carica") << ruolo;
    MDIFrm::MDIForm* f = ProcessoFiglio::AvviaProgramma(std::getenv(VarBase));
    ASSERT_NE(f, nullptr);
    for (const int16_t v : VociScritte) Annota("VOCE " + std::to_string(v) + " " + SuUnaRiga(ModMain::TestoVoce(v)));
    Annota("COMPAGNO " + std::to_string(ModPipe::PidProcessoCom()));
    int tick = 0;
    QObject::connect(f->Timer2, &QTimer::timeout, f, [&tick] { ++tick; });

    enum class Fase { Connessione, Pagina, Scrittura, Scritta, Aggiornamento, Programmazione, Programmata, Caricamento,
                       Chiusa } fase =
        Fase::Connessione;
    bool programmata = false; // the programming's click has returned
    int programmazioniFallite = 0;
    int tickPagina = 0;
    FineTraLeTrame tra;
    if (fine == "blocca") {
        // The record's folder made immutable as the second frame reaches the
        // observer: the first frame is in the ECU, the second's record cannot
        // be written.
        tra.allaTrama = [&, n = 0]() mutable {
            if (fase == Fase::Scrittura) {
                fase = Fase::Scritta;
                Annota("SCRIVE");
            }
            if (++n == 2) Annota(Immutabile(std::string(std::getenv(VarBase)) + "/Tune", true) ? "BLOCCATA" : "NON BLOCCATA");
        };
    } else if (fine == "chiudi" || fine == "termina") {
        tra.fine = [&] {
            fase = Fase::Scritta;
            Annota("SCRIVE");
            if (fine == "chiudi") f->close();
            if (fine == "termina") ::raise(SIGTERM);
        };
    } else {
        // Said to be written once its first frame reaches the observer: the
        // link's state while the change runs can come and go between two
        // rounds of the steps on a slow machine (a change refused at its
        // record ends within one tick).
        tra.allaTrama = [&] {
            if (fase != Fase::Scrittura) return;
            fase = Fase::Scritta;
            Annota("SCRIVE");
        };
    }
    // A change that ended before it was said to be written is not: the case
    // fails on it.
    tra.finitoPrima = [&] {
        if (fase == Fase::Scrittura) fase = Fase::Scritta;
    };
    if (ruolo != "avvio") ModBlck::ImpostaOsservatoreCambio(&tra);
    // The box the window was closed under ("sottoilbox"), while it stands.
    QPointer<QMessageBox> chiusoSotto;
    bool chiusaSottoIlBox = false;
    ProcessoFiglio::EseguiProgramma([&](int) {
        const bool fermo = ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0 &&
                           ModMain::RichiestaPendente == 0;
        switch (fase) {
        case Fase::Connessione:
            if (!fermo) return;
            Annota("REGISTRO_CAMBIO " + ModMain::GiornaleDellaCentralina());
            if (ruolo == "avvio") {
                fase = Fase::Chiusa;
                f->close();
                return;
            }
            if (ruolo == "aggiorna") {
                MDIFrm::Finestra->SelezioneScheda(SCHEDA_FIRMWARE);
                fase = Fase::Aggiornamento;
                return;
            }
            if (ruolo == "carica") {
                // A connect asked again (after a load the finish cut) comes first.
                if (ModMain::RiconnessioneRichiesta != 0) return;
                // As the configuration page asks for a whole file's load, on
                // the data memory holds.
                const ModMain::ContestoDati dati(ModMain::GenerazioneDati);
                ModMain::PercorsoCaricamento = fine;
                ModMain::RichiediOperazione(REQ_LOAD_CONFIG_FILE, true);
                fase = Fase::Caricamento;
                return;
            }
            MDIFrm::Finestra->SelezioneScheda(cambio->scheda);
            tickPagina = tick;
            fase = Fase::Pagina;
            return;
        case Fase::Pagina:
            // The page shown and read, the link idle again.
            if (!fermo || tick - tickPagina < 6) return;
            fase = Fase::Scrittura;
            Annota("CAMBIA");
            cambio->cambia(f);
            Annota("RICHIESTA " + std::to_string(ModMain::RichiestaPendente));
            return;
        case Fase::Scrittura:
            // The change itself moves on from here (`tra`), however soon
            // the link tick takes it up: within the step's own events too.
            return;
        case Fase::Scritta:
            // The box closed under, answered as it stands now.
            if (chiusoSotto && chiusoSotto->isVisible()) {
                Annota("BOX " + SuUnaRiga(chiusoSotto->text().toStdString()));
                QTest::mouseClick(chiusoSotto->button(QMessageBox::Ok), Qt::LeftButton);
                return;
            }
            // Closed under the box already: the program ends by itself.
            if (chiusaSottoIlBox) return;
            // Not ended from here, nor killed: ended once the change has.
            if (!fermo) return;
            fase = Fase::Chiusa;
            f->close();
            return;
        case Fase::Caricamento:
            // The load has run, and the connect it asks for.
            if (!fermo || !ModMain::PercorsoCaricamento.empty() || ModMain::RiconnessioneRichiesta != 0) return;
            Annota("CARICATA");
            fase = Fase::Chiusa;
            f->close();
            return;
        case Fase::Aggiornamento: {
            // After a failed try the ECU may wait in its boot loader, where the
            // link stays in its search once it has found it: Update is offered.
            const bool trovata = programmazioniFallite > 0 && ModMain::StatoConnessione != STATO_FIRMWARE &&
                                 MDIFrm::Timer1Attivo == 0 && ModMain::RiconnessioneRichiesta == 0 &&
                                 ModMain::AggiornamentoFirmware == 0;
            if (!(fermo || trovata) || !MDIFrm::IstanzaFrmFirmware->CmdUpdate->Enabled()) return;
            SupportoTest::Clic(MDIFrm::IstanzaFrmFirmware->CmdUpdate);
            fase = Fase::Programmazione;
            return;
        }
        case Fase::Programmazione:
            if (ModMain::StatoConnessione != STATO_FIRMWARE || !MDIFrm::IstanzaFrmFirmware->CmdOk->Enabled()) return;
            fase = Fase::Programmata;
            // From a handler of its own: the programming waits inside the click.
            QTimer::singleShot(0, [&programmata] {
                SupportoTest::Clic(MDIFrm::IstanzaFrmFirmware->CmdOk);
                programmata = true;
            });
            return;
        case Fase::Programmata:
            // Failed before the restart (a reply lost to a stall), told on the
            // page: Cancel, Update and Program again.
            if (!programmata || ModMain::StatoConnessione != STATO_FIRMWARE ||
                !MDIFrm::IstanzaFrmFirmware->CmdCancel->Enabled())
                return;
            programmata = false;
            Annota("PROGRAMMAZIONE " + SuUnaRiga(MDIFrm::IstanzaFrmFirmware->LblMsg->text().toStdString()));
            // A stall that cuts every try: the case is told by the lines.
            if (++programmazioniFallite == 3) {
                fase = Fase::Chiusa;
                f->close();
                return;
            }
            fase = Fase::Aggiornamento;
            SupportoTest::Clic(MDIFrm::IstanzaFrmFirmware->CmdCancel);
            return;
        case Fase::Chiusa: return;
        }
    }, {ruolo == "assi", [&](const QMessageBox& box) {
        if (fine == "sottoilbox" && fase == Fase::Scritta && !chiusaSottoIlBox) {
            chiusaSottoIlBox = true;
            chiusoSotto = const_cast<QMessageBox*>(&box);
            ChiusuraDiSistema::Chiudi(f);
            Annota("CHIUSA");
            return true;
        }
        return fine == "lascia" && fase == Fase::Scritta;
    }});
}


// A change and one of its frames (1 for the first).
struct TramaUccisa {
    Cambio cambio;
    size_t k;
};
void PrintTo(const TramaUccisa& t, std::ostream* os) { *os << t.cambio.nome << ", frame " << t.k; }

// Every frame of each change: a case each, so that the parts of a run share
// them out.
std::vector<TramaUccisa> OgniTrama() {
    std::vector<TramaUccisa> v;
    for (const Cambio& c : {Temperatura, Mappa})
        for (size_t k = 1; k <= c.comandi.size(); ++k) v.push_back({c, k});
    return v;
}

class UccisoDopoUnaTrama : public Banco, public ::testing::WithParamInterface<TramaUccisa> {};

// Killed once frame k has reached the ECU and the ECU has answered it (the
// ECU goes silent right after that reply, so that no later frame reaches
// it): the ECU holds the change's first k frames, and the next start's
// connect puts them back. Killed once the last frame's answer was taken (the
// record committed, its check read lost, the box that says so left
// standing, so that the committed record is on the disk when the kill comes
// however fast that box would have been answered), the ECU holds the whole
// change: the next start reads it, keeps it and says so, writing nothing.
TEST_P(UccisoDopoUnaTrama, IlProssimoAvvioLoRiportaIndietro) {
    const Cambio& c = GetParam().cambio;
    const size_t k = GetParam().k;
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const uint8_t comando = c.comandi[k - 1];
    // Frame k is the n-th of the change that goes with its command (a map's chunks share one).
    const auto n = static_cast<int32_t>(
        std::count(c.comandi.begin(), c.comandi.begin() + static_cast<ptrdiff_t>(k), comando));
    const int32_t dopo = relay->Passate(comando) + n;
    relay->SpegniDopo(comando, n);
    const bool ultima = k == c.comandi.size();
    const Avvio ucciso = Esegui(c.ruolo, ultima ? "lascia" : "",
                                [&] { return relay->Passate(comando) >= dopo && (!ultima || RegistroConfermato()); });
    relay->spenta = false;
    ASSERT_TRUE(ucciso.ucciso) << ucciso.testo;
    ASSERT_EQ(relay->Passate(comando), dopo) << ucciso.testo;
    const Immagine tagliata = CentralinaTraGliAvvii::Leggi(base);
    EXPECT_NE(DifferenzeScritte(prima, tagliata), "") << "the change never reached the ECU";
    ASSERT_EQ(Registri().size(), 1u) << ucciso.testo;
    if (k == c.comandi.size()) {
        const int32_t scritte = relay->Passate(comando);
        ASSERT_NO_FATAL_FAILURE(TrovatoIntero(c, tagliata));
        EXPECT_EQ(relay->Passate(comando), scritte) << "a change found whole is written over";
        return;
    }
    ASSERT_NO_FATAL_FAILURE(Ripristinato(c, prima));
}

INSTANTIATE_TEST_SUITE_P(DueCambi, UccisoDopoUnaTrama, ::testing::ValuesIn(OgniTrama()),
                         [](const ::testing::TestParamInfo<TramaUccisa>& i) {
                             return std::string(i.param.cambio.nome) + "_trama" + std::to_string(i.param.k);
                         });

// A change killed after frame k, then the next start's restore killed once
// its `riscritte`-th write back has been answered: the record stays as it
// was, and the start after that puts back what the killed restore left (a
// part it put back needs nothing), with the box of the change put back, or,
// where the killed restore had put back all of it, the box that nothing of
// it is there to put back.
struct RipristinoUcciso {
    Cambio cambio;
    size_t k;
    int32_t riscritte;
};
void PrintTo(const RipristinoUcciso& r, std::ostream* os) {
    *os << r.cambio.nome << ", frame " << r.k << ", write back " << r.riscritte;
}

class UccisoDuranteIlRipristino : public Banco, public ::testing::WithParamInterface<RipristinoUcciso> {};

TEST_P(UccisoDuranteIlRipristino, IlTerzoAvvioLoFinisce) {
    const RipristinoUcciso& p = GetParam();
    const Cambio& c = p.cambio;
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const uint8_t comando = c.comandi[p.k - 1];
    const auto n = static_cast<int32_t>(
        std::count(c.comandi.begin(), c.comandi.begin() + static_cast<ptrdiff_t>(p.k), comando));
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(c, comando, n, 1, registri));
    const std::string registro = SupportoTest::LeggiFile(registri[0]);

    const int32_t dopo = relay->Passate(comando) + p.riscritte;
    relay->SpegniDopo(comando, p.riscritte);
    const Avvio ripristino = Esegui("avvio", "", [&] { return relay->Passate(comando) >= dopo; });
    relay->spenta = false;
    ASSERT_TRUE(ripristino.ucciso) << ripristino.testo;
    ASSERT_EQ(relay->Passate(comando), dopo) << ripristino.testo;
    ASSERT_EQ(Registri().size(), 1u) << ripristino.testo;
    EXPECT_EQ(SupportoTest::LeggiFile(Registri()[0]), registro);
    ASSERT_NO_FATAL_FAILURE(Ripristinato(c, prima, 1054, p.riscritte >= static_cast<int32_t>(p.k) ? 1098 : 0));
}

INSTANTIATE_TEST_SUITE_P(DueCambi, UccisoDuranteIlRipristino,
                         ::testing::Values(RipristinoUcciso{Mappa, 3, 1}, RipristinoUcciso{Mappa, 3, 2},
                                           RipristinoUcciso{Temperatura, 1, 1}),
                         [](const ::testing::TestParamInfo<RipristinoUcciso>& i) {
                             return std::string(i.param.cambio.nome) + "_trama" + std::to_string(i.param.k) +
                                    "_riscrittura" + std::to_string(i.param.riscritte);
                         });

// How the program is ended while the change is written, and what cut the
// change: the ECU refusing every write from the second frame on (the write
// back too), or the line gone silent after the first frame's reply.
struct Fine {
    Cambio cambio;
    const char* fine;
    bool muta;
};
void PrintTo(const Fine& f, std::ostream* os) { *os << f.cambio.nome << ", " << f.fine << (f.muta ? ", silent" : ""); }

class FineDuranteIlCambio : public Banco, public ::testing::WithParamInterface<Fine> {};

// The change ends before the program does: its box shows what cut it and
// that the next connect puts the change back, with no advice for now (the
// ECU holds part of it, or was not read), and the program ends by itself. The
// record is left, saying a cut kept it; the next start puts the change back
// with its box, headed by that cut (not by the program's end).
TEST_P(FineDuranteIlCambio, IlCambioFinisceEIlProssimoAvvioLoRiportaIndietro) {
    const Fine& p = GetParam();
    const Cambio& c = p.cambio;
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    if (p.muta) relay->SpegniDopo(c.comandi[0], 1);
    else ecu->RifiutaScritture(0xFD, 1);
    const Avvio finito = Esegui(c.ruolo, p.fine);
    relay->spenta = false;
    ecu->RifiutaScritture(0);
    ASSERT_TRUE(finito.scritto) << finito.testo;
    EXPECT_TRUE(finito.finito) << finito.testo;
    ASSERT_EQ(finito.voci.size(), std::size(VociScritte)) << finito.testo;
    // Refused by the ECU, or not answered.
    const std::string box = BoxTenuto(finito, p.muta ? 1067 : 1066);
    EXPECT_EQ(finito.caselle, std::vector<std::string>{box}) << finito.testo;
    EXPECT_NE(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base)), "") << "the change never reached the ECU";
    ASSERT_EQ(Registri().size(), 1u) << finito.testo;
    ASSERT_NO_FATAL_FAILURE(Ripristinato(c, prima, 1085));
}

std::vector<Fine> Fini() {
    std::vector<Fine> v;
    for (const Cambio& c : {Temperatura, Mappa})
        for (const char* fine : {"chiudi", "termina"})
            for (const bool muta : {false, true}) v.push_back({c, fine, muta});
    return v;
}

INSTANTIATE_TEST_SUITE_P(ChiusoOTerminato, FineDuranteIlCambio, ::testing::ValuesIn(Fini()),
                         [](const ::testing::TestParamInfo<Fine>& i) {
                             return std::string(i.param.cambio.nome) + "_" + i.param.fine +
                                    (i.param.muta ? "_LineaMuta" : "_RipristinoRifiutato");
                         });

// The adapter pulled as the main map's third chunk goes out; the window
// closed, as the window system closes it, while the change's box stands,
// then the adapter put back. The close holds: the box, which said the change
// is put back before the next change, says it is put back at the next start
// (1056), the program ends by itself once the box is answered, and nothing
// reaches the ECU after the close; the next start puts the change back.
class ChiusoSottoIlBox : public Banco {};

TEST_F(ChiusoSottoIlBox, IlProgrammaFinisceSenzaScrivereDopo) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    relay->SpegniDopo(CMD_WRITE_MAP, 2);
    const int32_t scritte = relay->Passate(CMD_WRITE_MAP) + 2;
    bool chiusa = false;
    int64_t byteAllaChiusura = 0;
    seguiUscita = [&](const std::string& uscita) {
        if (chiusa || uscita.find("\nCHIUSA\n") == std::string::npos) return;
        chiusa = true;
        byteAllaChiusura = relay->ByteVersoLaCentralina();
        relay->spenta = false;
    };
    // Ended as soon as anything reaches the ECU after the close.
    const Avvio finito =
        Esegui(Mappa.ruolo, "sottoilbox", [&] { return chiusa && relay->ByteVersoLaCentralina() > byteAllaChiusura; });
    seguiUscita = nullptr;
    relay->spenta = false;
    ASSERT_TRUE(chiusa) << finito.testo;
    EXPECT_TRUE(finito.finito) << finito.testo;
    EXPECT_EQ(relay->ByteVersoLaCentralina(), byteAllaChiusura) << finito.testo;
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), scritte) << finito.testo;
    ASSERT_EQ(finito.voci.size(), std::size(VociScritte)) << finito.testo;
    EXPECT_EQ(finito.aperte, std::vector<std::string>{finito.voci.at(1067) + " " + finito.voci.at(1078)}) << finito.testo;
    EXPECT_EQ(finito.caselle, std::vector<std::string>{BoxTenuto(finito, 1067)}) << finito.testo;
    ASSERT_EQ(Registri().size(), 1u) << finito.testo;
    ASSERT_NO_FATAL_FAILURE(Ripristinato(Mappa, prima, 1085));
}

class ChiusoDuranteIlCambioIntero : public Banco, public ::testing::WithParamInterface<Cambio> {};

// Closed while a change the ECU takes whole is written: the change ends, no
// box, the program ends by itself and no record is left, so the next start
// writes nothing back: the ECU keeps the change.
TEST_P(ChiusoDuranteIlCambioIntero, NessunRegistroEIlCambioResta) {
    const Cambio& c = GetParam();
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const Avvio finito = Esegui(c.ruolo, "chiudi");
    ASSERT_TRUE(finito.scritto) << finito.testo;
    EXPECT_TRUE(finito.finito) << finito.testo;
    EXPECT_EQ(finito.caselle, std::vector<std::string>{}) << finito.testo;
    EXPECT_EQ(Registri(), std::vector<std::string>{});
    const Immagine cambiata = CentralinaTraGliAvvii::Leggi(base);
    EXPECT_NE(DifferenzeScritte(prima, cambiata), "") << "the change never reached the ECU";
    const Avvio dopo = Esegui("avvio");
    EXPECT_EQ(dopo.caselle, std::vector<std::string>{}) << dopo.testo;
    EXPECT_EQ(DifferenzeScritte(cambiata, CentralinaTraGliAvvii::Leggi(base)), "");
}

INSTANTIATE_TEST_SUITE_P(DueCambi, ChiusoDuranteIlCambioIntero, ::testing::Values(Temperatura, Mappa),
                         [](const ::testing::TestParamInfo<Cambio>& i) { return std::string(i.param.nome); });

// The program killed after the temperature's first frame; then another ECU
// (another serial number) on the line: its connect writes nothing to it,
// shows no box, and the record waits as it was. Back on the ECU it serves,
// the next start puts the change back. A record that cannot be read whole
// is set aside and named, and nothing is written from it.
class RegistroCambio : public Banco {};

TEST_F(RegistroCambio, IlRegistroAttendeLaSuaCentralina) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Temperatura, CMD_WRITE_BLK3, 1, 1, registri));
    const std::string registro = SupportoTest::LeggiFile(registri[0]);

    ASSERT_TRUE(relay->CambiaCentralina(altra->Dispositivo()));
    const Immagine altraPrima = CentralinaTraGliAvvii::Leggi(base);
    const Avvio suAltra = Esegui("avvio");
    EXPECT_TRUE(suAltra.finito) << suAltra.testo;
    EXPECT_TRUE(suAltra.caselle.empty()) << suAltra.testo;
    EXPECT_NE(suAltra.registro, registri[0]) << "the other ECU is taken for the one the record serves";
    EXPECT_EQ(DifferenzeScritte(altraPrima, CentralinaTraGliAvvii::Leggi(base)), "");
    EXPECT_EQ(Registri(), registri);
    EXPECT_EQ(SupportoTest::LeggiFile(registri[0]), registro);

    ASSERT_TRUE(relay->CambiaCentralina(ecu->Dispositivo()));
    ASSERT_NO_FATAL_FAILURE(Ripristinato(Temperatura, prima));

    // Killed again; its journal then damaged before its last line (a byte of
    // its first line changed): no torn append, a journal that cannot be read.
    std::vector<std::string> dinuovo;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Temperatura, CMD_WRITE_BLK3, 1, 1, dinuovo));
    const std::string percorso = dinuovo[0];
    std::string cut = SupportoTest::LeggiFile(percorso);
    ASSERT_GT(cut.find('\n'), 2u);
    cut[2] ^= 0x01;
    SupportoTest::ScriviFile(percorso, cut);
    const Immagine tagliata = CentralinaTraGliAvvii::Leggi(base);
    const Avvio danneggiato = Esegui("avvio");
    EXPECT_EQ(danneggiato.caselle, std::vector<std::string>{danneggiato.voci.at(1055) + "|" + percorso + ".illeggibile"})
        << danneggiato.testo;
    EXPECT_EQ(DifferenzeScritte(tagliata, CentralinaTraGliAvvii::Leggi(base)), "");
    EXPECT_EQ(SupportoTest::LeggiFile(percorso + ".illeggibile"), cut);
    EXPECT_FALSE(std::filesystem::exists(percorso));
}

// Killed after the map's second chunk; then an ECU of the same
// identification and ECU record but other contents (its third map, its name)
// on the line: its start reads it, writes nothing to it and says that a
// change waits for another ECU; a change made on it whole leaves that record
// as it was. Back on the ECU it serves, the next start puts the change back.
TEST_F(RegistroCambio, UnaGemellaNonRiceveNulla) {
    ASSERT_FALSE(gemella->Dispositivo().empty());
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Mappa, CMD_WRITE_MAP, 2, 1, registri));
    const std::string registro = SupportoTest::LeggiFile(registri[0]);

    ASSERT_TRUE(relay->CambiaCentralina(gemella->Dispositivo()));
    const Immagine gemellaPrima = CentralinaTraGliAvvii::Leggi(base);
    const int32_t scritte = relay->Passate(CMD_WRITE_MAP);
    const Avvio suGemella = Esegui("avvio");
    EXPECT_TRUE(suGemella.finito) << suGemella.testo;
    ASSERT_EQ(suGemella.voci.size(), std::size(VociScritte)) << suGemella.testo;
    EXPECT_EQ(suGemella.caselle, std::vector<std::string>{suGemella.voci.at(1081)}) << suGemella.testo;
    EXPECT_NE(suGemella.registro, registri[0]) << "a twin's changes go to its own journal, never to another's";
    EXPECT_EQ(relay->Passate(CMD_WRITE_MAP), scritte) << "written into an ECU of the same identification";
    EXPECT_EQ(DifferenzeScritte(gemellaPrima, CentralinaTraGliAvvii::Leggi(base)), "");
    // A change of its own goes whole; the waiting record stays as it was.
    const Avvio cambio = Esegui(Mappa.ruolo);
    EXPECT_TRUE(cambio.finito) << cambio.testo;
    EXPECT_NE(DifferenzeScritte(gemellaPrima, CentralinaTraGliAvvii::Leggi(base)), "") << cambio.testo;
    EXPECT_EQ(Registri(), registri);
    EXPECT_EQ(SupportoTest::LeggiFile(registri[0]), registro);

    ASSERT_TRUE(relay->CambiaCentralina(ecu->Dispositivo()));
    ASSERT_NO_FATAL_FAILURE(Ripristinato(Mappa, prima));
}

// Killed after the map's second chunk on the ECU, then on an ECU of the same
// identification with other contents: each keeps its own record. The first
// ECU's start puts its change back and leaves the other's record; the other
// ECU's start then finds its own, beside where the first one's stood, and
// puts it back too.
TEST_F(RegistroCambio, OgniGemellaRitrovaIlSuo) {
    ASSERT_FALSE(gemella->Dispositivo().empty());
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Mappa, CMD_WRITE_MAP, 2, 1, registri));

    ASSERT_TRUE(relay->CambiaCentralina(gemella->Dispositivo()));
    const Immagine gemellaPrima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> entrambi;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Mappa, CMD_WRITE_MAP, 2, 2, entrambi));

    ASSERT_TRUE(relay->CambiaCentralina(ecu->Dispositivo()));
    bool ritentato = false;
    const Avvio avvio = AvvioCheRipristina(Mappa, 1054, ritentato);
    ASSERT_EQ(avvio.voci.size(), std::size(VociScritte)) << avvio.testo;
    EXPECT_TRUE(BoxDelRipristino(avvio, Mappa, Mappa.voceRipristinato, 1054, ritentato)) << avvio.testo;
    EXPECT_EQ(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base)), "");
    ASSERT_EQ(Registri().size(), 1u);
    EXPECT_NE(Registri()[0], registri[0]);

    ASSERT_TRUE(relay->CambiaCentralina(gemella->Dispositivo()));
    ASSERT_NO_FATAL_FAILURE(Ripristinato(Mappa, gemellaPrima));
}

// Killed after the temperature's first frame (block 3); then a setting of
// block 3 the change did not touch moved by other means. The next start
// puts back only the bytes the change wrote, over block 3 as it now holds
// it: the setting moved since is kept, the box says so and names block 3,
// and the record goes.
TEST_F(RegistroCambio, SoloIByteDelCambioTornanoIndietro) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Temperatura, CMD_WRITE_BLK3, 1, 1, registri));
    const Immagine tagliata = CentralinaTraGliAvvii::Leggi(base);
    CentralinaTraGliAvvii::CambiaBlocco(base, 3, CMD_WRITE_BLK3,
                                        [](std::vector<int32_t>& v) { v.at(4) = (v.at(4) + 3) & 0xFF; });
    // Block 3 as moved, but what the change wrote there as it was before.
    Immagine atteso = CentralinaTraGliAvvii::Leggi(base);
    for (size_t k = 0; k < atteso.blocchi.at(3).size(); ++k)
        if (tagliata.blocchi.at(3).at(k) != prima.blocchi.at(3).at(k)) atteso.blocchi.at(3).at(k) = prima.blocchi.at(3).at(k);
    ASSERT_NE(DifferenzeScritte(atteso, tagliata), "");
    const int32_t scritte = relay->Passate(CMD_WRITE_BLK3);
    const Avvio avvio = Esegui("avvio");
    ASSERT_EQ(avvio.voci.size(), std::size(VociScritte)) << avvio.testo;
    EXPECT_EQ(avvio.caselle, std::vector<std::string>{BoxRipristino(avvio, Temperatura, 1075) + " " +
                                                      avvio.voci.at(1079) + CambiateDopo(avvio, NomeBlocco(avvio, 3))})
        << avvio.testo;
    EXPECT_EQ(relay->Passate(CMD_WRITE_BLK3), scritte + 1) << "block 3 written back once";
    const Immagine dopo = CentralinaTraGliAvvii::Leggi(base);
    EXPECT_EQ(dopo.blocchi.at(3), atteso.blocchi.at(3));
    // Table 9, which the change never reached, as before.
    atteso.blocchi.at(3) = dopo.blocchi.at(3);
    atteso.risposte.at(3) = dopo.risposte.at(3);
    EXPECT_EQ(DifferenzeScritte(atteso, dopo), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// Killed once the change's last frame is answered and the change committed
// (its check read lost): the ECU holds the whole change. Then a byte moved by
// other means: one the
// change wrote, one beside it in a part it wrote, or in block 3 of the
// temperature's pair (block 3, then table 9). The next start writes
// nothing: the change is kept whole, and the box names the part changed
// since.
TEST_F(RegistroCambio, UnCambioInteroSiTieneMaNominaCioCheECambiato) {
    constexpr size_t Pezzo = 2;
    struct Caso {
        const char* nome;
        const Cambio& cambio;
        // Moves a byte on the ECU holding the change (`prima`: before it).
        std::function<void(const Immagine& prima, const Immagine& cambiata)> sposta;
        std::function<std::string(const Avvio&)> parte;
    } casi[] = {
        {"a byte the change wrote in the map's third part", Mappa,
         [&](const Immagine& p, const Immagine& c) {
             const std::string a = ModBlck::ImmagineMappa(p.mappe[0]), b = ModBlck::ImmagineMappa(c.mappe[0]);
             size_t i = 2 * 110;
             while (i < 3 * 110 && a[i] == b[i]) ++i;
             ASSERT_LT(i, 3 * 110u) << "the change wrote nothing in that part";
             CentralinaTraGliAvvii::CambiaPezzoMappa(base, Pezzo, [&](std::string& d) { d[i - 2 * 110] ^= 0x40; });
         },
         [](const Avvio& a) { return NomePezzo(a, Pezzo); }},
        {"a byte beside the change in the map's third part", Mappa,
         [&](const Immagine& p, const Immagine& c) {
             const std::string a = ModBlck::ImmagineMappa(p.mappe[0]), b = ModBlck::ImmagineMappa(c.mappe[0]);
             size_t i = 2 * 110;
             while (i < 3 * 110 && a[i] != b[i]) ++i;
             ASSERT_LT(i, 3 * 110u) << "the change wrote every byte of that part";
             CentralinaTraGliAvvii::CambiaPezzoMappa(base, Pezzo, [&](std::string& d) { d[i - 2 * 110] ^= 0x40; });
         },
         [](const Avvio& a) { return NomePezzo(a, Pezzo); }},
        {"a setting of block 3 the temperature did not write", Temperatura,
         [&](const Immagine&, const Immagine&) {
             CentralinaTraGliAvvii::CambiaBlocco(base, 3, CMD_WRITE_BLK3,
                                                 [](std::vector<int32_t>& v) { v.at(4) = (v.at(4) + 3) & 0xFF; });
         },
         [](const Avvio& a) { return NomeBlocco(a, 3); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const Cambio& cambio = c.cambio;
        const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
        const uint8_t ultimo = cambio.comandi.back();
        const auto n = static_cast<int32_t>(std::count(cambio.comandi.begin(), cambio.comandi.end(), ultimo));
        std::vector<std::string> registri;
        ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(cambio, ultimo, n, 1, registri, true));
        ASSERT_NO_FATAL_FAILURE(c.sposta(prima, CentralinaTraGliAvvii::Leggi(base)));
        const Immagine spostata = CentralinaTraGliAvvii::Leggi(base);
        std::vector<int32_t> scritte;
        for (const uint8_t k : cambio.comandi) scritte.push_back(relay->Passate(k));
        const Avvio avvio = Esegui("avvio");
        ASSERT_EQ(avvio.voci.size(), std::size(VociScritte)) << avvio.testo;
        EXPECT_EQ(avvio.caselle,
                  std::vector<std::string>{BoxRipristino(avvio, cambio, 1074) + CambiateDopo(avvio, c.parte(avvio))})
            << avvio.testo;
        for (size_t k = 0; k < cambio.comandi.size(); ++k)
            EXPECT_EQ(relay->Passate(cambio.comandi[k]), scritte[k]) << "written over a change found whole";
        EXPECT_EQ(DifferenzeScritte(spostata, CentralinaTraGliAvvii::Leggi(base)), "");
        EXPECT_EQ(Registri(), std::vector<std::string>{});
    }
}

// Killed after the map's second chunk (its record holds the chunks the
// writer announced too); the next start's write back refused by the ECU:
// nothing put back, the box says the next connect tries again, and the
// record stays, cut down to the two chunks sent. The start after that puts
// the change back.
TEST_F(RegistroCambio, UnRipristinoNonRiuscitoTieneIlRegistro) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Mappa, CMD_WRITE_MAP, 2, 1, registri));
    // The change the record keeps, read against SetCom.ini's blocks.
    const auto registrato = [this](const std::string& percorso) {
        std::optional<ModMain::CambioRegistrato> c;
        CentralinaTraGliAvvii::ConSetCom(base, [&] {
            const auto aperti = SupportoTest::CambiAperti({{percorso, SupportoTest::LeggiFile(percorso)}});
            if (aperti.size() == 1) c = aperti.front();
        });
        // What check replies showed is the journal's, not the frames'.
        if (c)
            for (ModBlck::TramaDelCambio& t : c->trame) t.viste.clear();
        return c;
    };
    const std::optional<ModMain::CambioRegistrato> ucciso = registrato(registri[0]);
    ASSERT_TRUE(ucciso);
    ASSERT_GT(ucciso->trame.size(), 2u) << "the chunks announced recorded";
    ModMain::CambioRegistrato inviato = *ucciso;
    inviato.trame.resize(2);
    const Immagine tagliata = CentralinaTraGliAvvii::Leggi(base);
    ecu->RifiutaScritture(0xFD);
    const Avvio rifiutato = Esegui("avvio");
    ecu->RifiutaScritture(0);
    ASSERT_EQ(rifiutato.voci.size(), std::size(VociScritte)) << rifiutato.testo;
    EXPECT_EQ(rifiutato.caselle, std::vector<std::string>{BoxRipristino(rifiutato, Mappa, 1076)}) << rifiutato.testo;
    EXPECT_EQ(DifferenzeScritte(tagliata, CentralinaTraGliAvvii::Leggi(base)), "");
    EXPECT_EQ(Registri(), registri);
    EXPECT_EQ(registrato(registri[0]), std::optional<ModMain::CambioRegistrato>(inviato));
    ASSERT_NO_FATAL_FAILURE(Ripristinato(Mappa, prima));
}

// The same change killed after its second chunk; the next start's restore
// refused (the change waits, told so), then that start's firmware update
// (a later build of the release the ECU runs, so the ECU's configuration,
// holding the two chunks, is saved before programming) killed once the ECU
// has answered its restart: the new firmware runs, block 5 and the
// configuration are not back yet, and the ECU answers another identification
// than the one the change's journal is named by. The start after finishes the
// update and says so, then puts the change back and says so: the ECU holds
// what it held before the change, and no record is left.
class AggiornamentoTagliato : public Banco {
protected:
    void SetUp() override {
        scenario = {"Motore=fermo"};
        Banco::SetUp();
    }
    // The firmware update's records beside bin/up.xsi.
    std::vector<std::string> RegistriAggiornamento() const {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(base.File("bin")))
            if (e.path().filename().string().rfind("up_", 0) == 0 && e.path().extension() == ".txt")
                r.push_back(e.path().string());
        return r;
    }
    // The update's image written, the change killed after its second chunk,
    // its restore refused, the update killed once the ECU answered its
    // restart: the ECU as before the change in `prima`.
    void AggiornamentoUccisoSulCambio(Immagine& prima, AttesaEventi::Dove dove = {}) {
        ImmagineFirmwareScrittura::Descrizione d;
        d.giorno = 0x28;
        d.lunghezzaCodice = 130;
        base.Scrivi("bin/fw/QDLPower_NewHw.frh", ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));
        prima = CentralinaTraGliAvvii::Leggi(base, dove);
        std::vector<std::string> registri;
        ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(Mappa, CMD_WRITE_MAP, 2, 1, registri, false, dove));
        ASSERT_NE(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base, dove)), "")
            << "the change never reached the ECU";

        // Every write back refused; the flash's programming is no such write.
        ecu->RifiutaScritture(0xFD);
        const int32_t riavvii = relay->Passate(CMD_PROG_RESTART);
        relay->SpegniDopo(CMD_PROG_RESTART, 1);
        const Avvio aggiornata =
            Esegui("aggiorna", "", [&] { return relay->Passate(CMD_PROG_RESTART) > riavvii; }, dove);
        relay->spenta = false;
        ecu->RifiutaScritture(0);
        // A stall knob may cut every try of the programming, each told on the
        // page (Cancel, Update and Program pressed again, three times in all).
        if (std::getenv("MONDARO_ECU_STALLO") && relay->Passate(CMD_PROG_RESTART) == riavvii &&
            aggiornata.testo.find("PROGRAMMAZIONE ") != std::string::npos)
            GTEST_SKIP() << "every programming cut by the stall, as the page told:\n" << aggiornata.testo;
        ASSERT_TRUE(aggiornata.ucciso) << aggiornata.testo;
        ASSERT_EQ(relay->Passate(CMD_PROG_RESTART), riavvii + 1) << aggiornata.testo;
        ASSERT_EQ(aggiornata.voci.size(), std::size(VociScritte)) << aggiornata.testo;
        // A connect made again tries the restore again, refused again.
        ASSERT_FALSE(aggiornata.caselle.empty()) << aggiornata.testo;
        for (const std::string& box : aggiornata.caselle)
            ASSERT_EQ(box, BoxRipristino(aggiornata, Mappa, 1076)) << aggiornata.testo;
        const auto aggiornamento = RegistriAggiornamento();
        ASSERT_EQ(aggiornamento.size(), 1u) << aggiornata.testo;
        ASSERT_NE(SupportoTest::LeggiFile(aggiornamento[0]).find("FASE=RIAVVIO"), std::string::npos);
        ASSERT_EQ(Registri(), registri);
    }
    // Starts until neither the update's record nor the change's journal is
    // left. A stall may cut the update's finish (its load's reply lost): the
    // start says so last, in the unfinished update's box, and says nothing of
    // the change, which waits for the finish, its journal kept. Once the
    // update is said finished, the change is said put back, after it; a stall
    // cutting the put-back's reads leaves it for the next start (1076). Then
    // the ECU holds what it held before the change.
    void FinitoERipristinato(const Immagine& prima, AttesaEventi::Dove dove = {}) {
        // A stall knob that holds a reply past the line's wait every few
        // replies may cut every finish, or every put-back's reads: each start
        // says so, and a few are tried. Without one, the first start does both.
        const bool stallo = std::getenv("MONDARO_ECU_STALLO") != nullptr;
        bool finito = false, ripristinato = false;
        for (int avvii = 0; avvii < (stallo ? 6 : 1) && !ripristinato; ++avvii) {
            const Avvio a = Esegui("avvio", "", nullptr, dove);
            ASSERT_EQ(a.voci.size(), std::size(VociScritte)) << a.testo;
            EXPECT_TRUE(a.finito) << a.testo;
            ASSERT_FALSE(a.caselle.empty()) << a.testo;
            size_t k = 0;
            if (!finito) {
                if (!RegistriAggiornamento().empty()) {
                    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(a));
                    continue;
                }
                ASSERT_EQ(a.caselle[0].rfind(a.voci.at(948), 0), 0u) << a.testo;
                finito = true;
                k = 1;
            }
            ASSERT_EQ(a.caselle.size(), k + 1) << a.testo;
            if (a.caselle[k] == BoxRipristino(a, Mappa, 1076)) {
                ASSERT_EQ(Registri().size(), 1u) << a.testo;
                continue;
            }
            ASSERT_EQ(a.caselle[k], BoxRipristino(a, Mappa, Mappa.voceRipristinato)) << a.testo;
            ripristinato = true;
        }
        if (stallo && !ripristinato) {
            // Every try cut, each told: the change still waits, its journal kept.
            EXPECT_EQ(Registri().size(), 1u);
            GTEST_SKIP() << "the update's finish or the put-back cut by the stall at every start";
        }
        ASSERT_TRUE(ripristinato) << "the update never finished, or the change was never put back";
        EXPECT_EQ(RegistriAggiornamento(), std::vector<std::string>{});
        EXPECT_EQ(Registri(), std::vector<std::string>{});
        EXPECT_EQ(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base, dove)), "");
    }
    // A start whose update's finish failed: said last, in the unfinished
    // update's box; nothing said of the change, whose journal is kept.
    void CambioInAttesa(const Avvio& a) {
        ASSERT_FALSE(a.caselle.empty()) << a.testo;
        EXPECT_EQ(a.caselle.back().rfind(a.voci.at(949), 0), 0u) << a.testo;
        for (const std::string& box : a.caselle) EXPECT_NE(box.rfind(a.voci.at(1054), 0), 0u) << a.testo;
        EXPECT_EQ(RegistriAggiornamento().size(), 1u);
        EXPECT_EQ(Registri().size(), 1u);
    }
};

TEST_F(AggiornamentoTagliato, IlCambioInAttesaTornaQuandoLAggiornamentoFinisce) {
    Immagine prima;
    ASSERT_NO_FATAL_FAILURE(AggiornamentoUccisoSulCambio(prima));
    if (IsSkipped()) return;
    // The update's end, then the change put back.
    ASSERT_NO_FATAL_FAILURE(FinitoERipristinato(prima));
}

// The start that finishes the update has the configuration's load refused
// (its first frame, block 2): the update is not finished, said so, and the
// change, whose half the update's copy of the configuration holds, still
// waits. At the next start block 5's write back is refused, and the
// technician loads that copy by hand as the box advises: the change still
// waits, its journal kept. The start after finishes the update, loading the
// copy, and only then puts the change back: the ECU holds what it held
// before the change.
TEST_F(AggiornamentoTagliato, IlCambioAttendeLaFineDellAggiornamentoNonRiuscita) {
    Immagine prima;
    ASSERT_NO_FATAL_FAILURE(AggiornamentoUccisoSulCambio(prima));
    if (IsSkipped()) return;

    relay->comandoRifiutato = CMD_WRITE_BLK2;
    const Avvio nonFinita = Esegui("avvio");
    relay->comandoRifiutato = -1;
    ASSERT_EQ(nonFinita.voci.size(), std::size(VociScritte)) << nonFinita.testo;
    EXPECT_TRUE(nonFinita.finito) << nonFinita.testo;
    // The load's box (refused), then the update's; the change waits. A reply
    // the machine's load held past the line's wait may cut the load before
    // its refusal: the update's box alone then says the load did not go in.
    ASSERT_LE(nonFinita.caselle.size(), 2u) << nonFinita.testo;
    if (nonFinita.caselle.size() == 2)
        EXPECT_EQ(nonFinita.caselle[0], nonFinita.voci.at(1066) + " " + nonFinita.voci.at(1097)) << nonFinita.testo;
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(nonFinita));

    // The update's copy loaded by hand, as that box advises, while the finish
    // is still to be done (block 5's write back refused at this start): the
    // update's own write, which takes nothing from the change. It still waits.
    const auto aggiornamento = RegistriAggiornamento();
    ASSERT_EQ(aggiornamento.size(), 1u);
    const std::string copia = std::filesystem::path(aggiornamento[0]).replace_extension(".xsi").string();
    ASSERT_TRUE(std::filesystem::exists(copia)) << copia;
    relay->comandoRifiutato = CMD_WRITE_BLK5;
    const Avvio caricata = Esegui("carica", copia);
    relay->comandoRifiutato = -1;
    ASSERT_EQ(caricata.voci.size(), std::size(VociScritte)) << caricata.testo;
    EXPECT_TRUE(caricata.finito) << caricata.testo;
    EXPECT_NE(caricata.testo.find("\nCARICATA"), std::string::npos) << caricata.testo;
    ASSERT_FALSE(caricata.caselle.empty()) << caricata.testo;
    EXPECT_TRUE(std::any_of(caricata.caselle.begin(), caricata.caselle.end(),
                            [&](const std::string& box) { return box.rfind(caricata.voci.at(949), 0) == 0; }))
        << caricata.testo;
    for (const std::string& box : caricata.caselle) EXPECT_NE(box.rfind(caricata.voci.at(1054), 0), 0u) << caricata.testo;
    EXPECT_EQ(RegistriAggiornamento().size(), 1u);
    EXPECT_EQ(Registri().size(), 1u) << caricata.testo;

    ASSERT_NO_FATAL_FAILURE(FinitoERipristinato(prima));
}

// The record's folder made immutable once the change's first frame is in
// the ECU: the second frame is not sent, the first is put back, and one box
// shows once it is, naming the folder and what the ECU holds; no box stands
// while the ECU holds part of the change. The record of the first frame
// cannot be removed either: a second box names the folder at once.
TEST_F(RegistroCambio, RegistroNonScrittoDopoLaPrimaTrama) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const Avvio a = Esegui(Temperatura.ruolo, "blocca");
    const bool bloccata = a.testo.find("\nBLOCCATA") != std::string::npos;
    Immutabile(base.File("Tune"), false);
    if (!bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    ASSERT_TRUE(a.scritto) << a.testo;
    EXPECT_TRUE(a.finito) << a.testo;
    ASSERT_EQ(a.voci.size(), std::size(VociScritte)) << a.testo;
    EXPECT_EQ(a.caselle, (std::vector<std::string>{a.voci.at(1077) + "|" + base.File("Tune") + "||" + a.voci.at(1052),
                                                   a.voci.at(1091) + "|" + base.File("Tune")}))
        << a.testo;
    EXPECT_EQ(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base)), "");
}

// The record's folder cannot be written (made immutable, where the file
// system can): the change's first frame is not sent, the one box names the
// folder, the ECU holds what it held and no record is left.
TEST_F(RegistroCambio, SenzaIlRegistroNessunaTramaParte) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    const bool bloccata = Immutabile(base.File("Tune"), true);
    const Avvio a = bloccata ? Esegui(Temperatura.ruolo) : Avvio{};
    Immutabile(base.File("Tune"), false);
    if (!bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    ASSERT_TRUE(a.scritto) << a.testo;
    EXPECT_TRUE(a.finito) << a.testo;
    ASSERT_EQ(a.voci.size(), std::size(VociScritte)) << a.testo;
    EXPECT_EQ(a.caselle, std::vector<std::string>{a.voci.at(990) + "|" + base.File("Tune")}) << a.testo;
    EXPECT_EQ(DifferenzeScritte(prima, CentralinaTraGliAvvii::Leggi(base)), "");
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

} // namespace CambioOltreLaFine
