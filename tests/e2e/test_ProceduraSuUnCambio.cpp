// A change cut and kept, its restore refused at the connect, then the
// calibration run on the same ECU and cut by the line: at the connect that
// finds the ECU again the calibration's restore writes back what it saved
// before it began, and the change is put back after it, in its box. The
// calibration re-sends whole blocks the change wrote; neither its working
// writes nor its restore are the technician's, so they end nothing of the
// change. On a serial line, the simulated ECU (its engine running) behind a
// relay.
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "calibration/FrmAutoTuning.h"
#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModBlckFile.h"
#include "core/ModMainDizionario.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRegistroCambio.h"
#include "firmware/FirmwareProgrammazione.h"
#include "firmware/FrmFirmware.h"
#include "immaginifw/ImmagineFirmwareScrittura.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Orologio.h"
#include "shell/MDIFrmIstanze.h"
#include "support/AtteseLinea.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "support/TaraturaBreve.h"
#include "e2e/CartellaImmutabile.h"
#include "e2e/ScritturaTagliata.h"

namespace ProceduraSuUnCambioProva {

using ImmagineCentralina::Immagine;

// A change cut and kept, put back at a later connect: its box's head; not
// put back then, tried at the next connect.
constexpr int16_t VoceRipristinata = 1085;
constexpr int16_t VoceDaRitentare = 1076;
// The switchover temperature's change.
constexpr int16_t VoceTemperatura = 1058;
// A firmware update cut off past its restart, finished at a connect, or not.
constexpr int16_t VoceAggiornamentoFinito = 948;
constexpr int16_t VoceAggiornamentoNonFinito = 949;
// The record of an update finished that could not be removed.
constexpr int16_t VoceRegistroNonRimosso = 1133;

class ProceduraSuUnCambio : public ScritturaTagliataComune::Tagliata<::testing::Test> {
public:
    void SetUp() override {
        Prepara(1.0);
        if (HasFatalFailure()) return;
        // An ECU whose engine runs, which the calibration needs, on the line.
        const std::vector<std::string> caldo = {"Motore=caldo"};
        ecuC = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"),
                                                 false, caldo, AttesaEventi::Dove{});
        ASSERT_FALSE(ecuC->Dispositivo().empty());
        ASSERT_NO_FATAL_FAILURE(Metti(*ecuC));
        base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());
        Piattaforma::ImpostaAcceleratoreOrologio(20.0);
        ModTaratura::PassoTaratura = 0;
        ModTaratura::StopTaratura = 0;
    }
    void TearDown() override {
        if (ecuC) ecuC->RifiutaScritture(0);
        Tagliata::TearDown();
        ecuC.reset();
        ModTaratura::PassoTaratura = 0;
        ModTaratura::StopTaratura = 0;
    }
    // Whether any box shown says entry `voce`.
    static bool Dice(int16_t voce) {
        const std::string t = ModMain::VoceLingua(voce).toStdString();
        for (const std::string& b : Box())
            if (b.find(t) != std::string::npos) return true;
        return false;
    }
    // The waiting change put back and told, block 3 as before it; the next
    // connect then finds nothing left to do.
    void RimessoEPoiNulla(const Immagine& prima) {
        EXPECT_TRUE(Dice(VoceRipristinata)) << TestiBox();
        EXPECT_FALSE(Dice(VoceDaRitentare)) << TestiBox();
        EXPECT_EQ(SuLinea().blocchi.at(3), prima.blocchi.at(3)) << "the change put back";
        EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnetti());
        ASSERT_NO_FATAL_FAILURE(Finisci());
        EXPECT_TRUE(Box().empty()) << TestiBox();
        EXPECT_EQ(SuLinea().blocchi.at(3), prima.blocchi.at(3));
    }
    // The switchover temperature's change waiting, its restore before a firmware update refused
    // once; the update (a later build of the ECU's release, so the ECU's
    // configuration is saved before programming and loaded after it) then runs
    // as asked. `alVia` runs as the update is started. What the ECU held before
    // the change.
    void Aggiorna(Immagine& prima, const std::function<void()>& alVia) {
        {
            auto d = ImmagineFirmwareScrittura::ImmagineNuovoHw();
            d.lunghezzaCodice = 130;
            d.giorno = 0x15;
            base.Scrivi("bin/fw/QDLPower_NewHw.frh",
                        ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));
        }
        const std::vector<std::string> fermo = {"Motore=fermo"};
        ecuC = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"),
                                                 false, fermo, AttesaEventi::Dove{});
        ASSERT_NO_FATAL_FAILURE(Metti(*ecuC));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
        prima = SuLinea();

        ecuC->RifiutaScritture(0xFD, 1, 0);
        {
            const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
            ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::TemperaturaDiCommutazione(f));
        }
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Finisci());
        // Every write refused until the update, so that a connect the
        // machine's load makes meanwhile (a reply held past the line's wait)
        // does not put the change back; it tries the restore, and its box
        // says it failed.
        ASSERT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
        ASSERT_NE(SuLinea().blocchi.at(3), prima.blocchi.at(3)) << "the change's block in the ECU";

        // The restore before the update: its write back refused, then every write taken.
        ecuC->RifiutaScritture(0xFD, 0, 1);
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_FIRMWARE);
        FrmFirmware* p = MDIFrm::IstanzaFrmFirmware;
        ASSERT_NE(p, nullptr);
        Piattaforma::Copione::Azzera();
        ASSERT_TRUE(AvvioE2e::AttendiFinche([p] { return p->CmdUpdate->Enabled(); }, Lentezza::LimiteMs()));
        SupportoTest::Clic(p->CmdUpdate);
        ASSERT_TRUE(AvvioE2e::AttendiFinche(
            [p] { return ModMain::StatoConnessione == STATO_FIRMWARE && p->CmdOk->Enabled(); }, Lentezza::LimiteMs()))
            << TestiBox();
        Piattaforma::Copione::Azzera();
        if (alVia) alVia();
        SupportoTest::Clic(p->CmdOk);
        ASSERT_TRUE(AvvioE2e::AttendiFinche([p] { return ModMain::AggiornamentoFirmware == 2 || p->CmdCancel->Enabled(); },
                                            Lentezza::LimiteMs()))
            << p->LblMsg->text().toStdString() << "\n" << TestiBox();
        // A reply lost after the restart may cut the ECU record's write back:
        // the page says so and waits for Cancel, whose connect finishes the
        // update as the technician's would.
        if (ModMain::AggiornamentoFirmware != 2) {
            const int16_t recordNonRiscritto = static_cast<int16_t>(p->OffsetLingua + 19);
            ASSERT_NE(p->LblMsg->text().toStdString().find(ModMain::TestoVoce(recordNonRiscritto)), std::string::npos)
                << p->LblMsg->text().toStdString() << "\n" << TestiBox();
            SupportoTest::Clic(p->CmdCancel);
        }
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
        ASSERT_NO_FATAL_FAILURE(Finisci());
    }
    // What the connect after the update did. The update's last load cut (its
    // box, or none when it was cut before the file's first frame, as a slow
    // line may), the update is left as one cut off past its restart: that
    // connect finishes it (its box, or the box of a finish not done), and
    // only then puts the change back. A reply a stall holds
    // may cut that finish's load too: the update is named not finished, and
    // the change, its half in the ECU as the update's copy holds it, waits
    // for a finish through every later connect of the run. The update's load
    // not cut, the change is put back at once.
    void DopoLAggiornamento(const Immagine& prima) {
        const std::vector<std::string> box = Box();
        const auto indice = [&box](int16_t voce) {
            const std::string t = ModMain::VoceLingua(voce).toStdString();
            for (size_t i = 0; i < box.size(); ++i)
                if (box[i].find(t) != std::string::npos) return static_cast<int>(i);
            return -1;
        };
        const std::string registro = FirmwareProgrammazione::PercorsoRegistroAggiornamento();
        if (indice(VoceAggiornamentoFinito) >= 0 || indice(VoceAggiornamentoNonFinito) >= 0) {
            if (indice(VoceAggiornamentoNonFinito) >= 0) {
                ASSERT_GT(relay->Stalli(AtteseLinea::UltimaMisura().giroMs), 0)
                    << "the update's finish cut with no reply held\n" << TestiBox();
                EXPECT_FALSE(Dice(VoceRipristinata)) << TestiBox();
                EXPECT_TRUE(ModMain::RegistroCambioInAttesa());
                EXPECT_TRUE(std::filesystem::exists(registro));
                EXPECT_NE(SuLinea().blocchi.at(3), prima.blocchi.at(3)) << "the change's half in the ECU";
                Piattaforma::Copione::Azzera();
                ASSERT_NO_FATAL_FAILURE(Riconnetti());
                ASSERT_NO_FATAL_FAILURE(Finisci());
                EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
                EXPECT_TRUE(ModMain::RegistroCambioInAttesa());
                return;
            }
            const int finito = indice(VoceAggiornamentoFinito);
            ASSERT_GE(finito, 0) << "the update's finish left undone\n" << TestiBox();
            EXPECT_LT(finito, indice(VoceRipristinata)) << "the change put back before the update's finish\n"
                                                         << TestiBox();
            EXPECT_FALSE(std::filesystem::exists(registro));
        }
        ASSERT_NO_FATAL_FAILURE(RimessoEPoiNulla(prima));
    }
    void GiornaleCheNonSegue(bool tagliato);
    void RegistroCheNonSiRimuove(bool tagliato);
    std::unique_ptr<CentralinaSuPty> ecuC;
};

TEST_F(ProceduraSuUnCambio, IlCambioInAttesaTornaDopoIlRipristinoDellaTaratura) {
    ASSERT_NO_FATAL_FAILURE(AvviaFinestra());
    ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
    const Immagine prima = SuLinea();

    // A change kept waiting, then the calibration started on its ECU. A
    // reply the machine's load holds past the line's wait may cut the run
    // before the step the case needs (it says the ECU's communication
    // failed, and ends at Cancel, as the technician ends it), and a connect
    // the load makes may put the change back before the run starts: each
    // made again until a run gets past that step with the change waiting.
    FrmAutoTuning* pagina = nullptr;
    const auto fallita = [&pagina] {
        return pagina->LblCalMsg_->text().contains(QString::fromStdString(ModTaratura::VoceTune(17)));
    };
    const auto annullata = [&] {
        SupportoTest::Clic(pagina->CmdCalCancel);
        return AvvioE2e::AttendiFinche([] { return ModMain::StatoConnessione != STATO_TARATURA; }, Lentezza::LimiteMs());
    };
    bool avviata = false;
    const auto inAttesa = [this] { return !SupportoTest::RegistriSulDisco(base.File("Tune")).empty(); };
    for (int prova = 0; prova < 5 && !avviata; ++prova) {
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
        if (!inAttesa()) {
            ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_COMMUTAZIONE));
            // The switchover temperature's change: block 3 in, its next frame
            // and every write back refused; its restore refused at the
            // connect too.
            ecuC->RifiutaScritture(0xFD, 1, 0);
            {
                const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
                ASSERT_NO_FATAL_FAILURE(ScritturaTagliataComune::TemperaturaDiCommutazione(f));
            }
            Piattaforma::Copione::Azzera();
            ASSERT_NO_FATAL_FAILURE(Finisci());
            ecuC->RifiutaScritture(0);
            ASSERT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
            ecuC->RifiutaScritture(0xFD, 0, 0);
            Piattaforma::Copione::Azzera();
            ASSERT_NO_FATAL_FAILURE(Riconnetti());
            ASSERT_NO_FATAL_FAILURE(Finisci());
            ecuC->RifiutaScritture(0);
            ASSERT_TRUE(SoloBox(Ripristinata(VoceTemperatura, {VoceDaRitentare})));
            const Immagine tagliata = SuLinea();
            ASSERT_NE(tagliata.blocchi.at(3), prima.blocchi.at(3)) << "the change's block in the ECU";
        }

        // The calibration started on that ECU, past the step that re-sends
        // blocks 2, 3 and 9 from what it read.
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_AUTOTARATURA);
        pagina = MDIFrm::IstanzaFrmAutoTuning;
        ASSERT_NE(pagina, nullptr);
        Lascia(4);
        Piattaforma::Copione::Azzera();
        if (!inAttesa()) continue;
        SupportoTest::Clic(pagina->CmdCalStart);
        ASSERT_TRUE(AvvioE2e::AttendiFinche(
            [&] { return (ModTaratura::PassoTaratura == 1 && pagina->CmdCalOk->Enabled()) || fallita(); },
            Lentezza::LimiteMs()))
            << pagina->LblCalMsg_->text().toStdString() << "\n" << TestiBox();
        if (fallita()) {
            ASSERT_TRUE(annullata());
            continue;
        }
        SupportoTest::Clic(pagina->CmdCalOk);
        ASSERT_TRUE(AvvioE2e::AttendiFinche([&] { return ModTaratura::PassoTaratura >= 3 || fallita(); },
                                            Lentezza::LimiteMs()))
            << pagina->LblCalMsg_->text().toStdString() << "\n" << TestiBox();
        if (fallita()) {
            ASSERT_TRUE(annullata());
            continue;
        }
        avviata = true;
    }
    ASSERT_TRUE(avviata) << "no calibration came past its re-sending step";
    // Then cut by the line.
    relay->muto = true;
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModPipe::StatoRisposta != 1; }, Lentezza::LimiteMs()));
    ModTaratura::StopTaratura = -1;
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::StatoConnessione == STATO_RICERCA; }, Lentezza::LimiteMs()));
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0) << "the calibration's restore left for the connect";
    Piattaforma::Copione::Azzera();

    // The line back: the connect writes back what the calibration saved,
    // then puts the change back and says so.
    relay->muto = false;
    ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs()));
    ASSERT_NO_FATAL_FAILURE(Finisci());
    ASSERT_NO_FATAL_FAILURE(RimessoEPoiNulla(prima));
}

// The update's writes are its own: at the connect after it the change is
// put back and told.
TEST_F(ProceduraSuUnCambio, IlCambioInAttesaTornaDopoLAggiornamento) {
    Immagine prima;
    ASSERT_NO_FATAL_FAILURE(Aggiorna(prima, nullptr));
    ASSERT_NO_FATAL_FAILURE(DopoLAggiornamento(prima));
}

// The update's last load cut by a lost reply (its first frame's): the update
// is left as one cut off past its restart, which the connect after it
// finishes, loading the copy saved with the half change in it, before the
// change is put back.
TEST_F(ProceduraSuUnCambio, IlCaricamentoFinaleTagliatoFinisceAlCollegamento) {
    Immagine prima;
    ASSERT_NO_FATAL_FAILURE(Aggiorna(prima, [this] { relay->MutoUnaVolta(CMD_WRITE_BLK2); }));
    ASSERT_TRUE(Dice(VoceAggiornamentoFinito) || Dice(VoceAggiornamentoNonFinito)) << TestiBox();
    ASSERT_NO_FATAL_FAILURE(DopoLAggiornamento(prima));
}

// The same with the journal's folder taking no new file once the journal
// is to follow the ECU to its new identification (at the connect after the
// update): a box names the folder, nothing is written, and the change waits.
// The folder writable again, the next connect moves the journal and puts the
// change back. With the update's last load cut (`tagliato`), that connect
// finishes the update too, and tries the journal's move once: the finish's
// writes cannot be entered, and the change waits for the finish past the
// journal's move.
void ProceduraSuUnCambio::GiornaleCheNonSegue(bool tagliato) {
    Immagine prima;
    const std::string tune = base.File("Tune");
    bool bloccata = false;
    // The journal's name as it stands: its identification's part.
    std::string vecchio;
    ASSERT_NO_FATAL_FAILURE(Aggiorna(prima, [&] {
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(tune)) {
            const std::string nome = std::filesystem::path(percorso).filename().string();
            if (nome.rfind("Giornale_", 0) == 0) vecchio = nome.substr(0, nome.find('_', 9) + 1);
        }
        ASSERT_FALSE(vecchio.empty()) << "no journal waits";
        if (tagliato) relay->MutoUnaVolta(CMD_WRITE_BLK2);
        ModBlck::PrimaDiChiamataFile = [&bloccata, tune, vecchio](std::string_view chiamata, const std::string& p) {
            const std::string nome = std::filesystem::path(p).filename().string();
            if (chiamata == "open" && !bloccata && nome.find("Giornale_") != std::string::npos &&
                nome.find(vecchio) == std::string::npos)
                bloccata = CartellaProva::ImmutabileUno(tune, true, O_DIRECTORY);
        };
    }));
    ModBlck::PrimaDiChiamataFile = nullptr;
    CartellaProva::ImmutabileUno(tune, false, O_DIRECTORY);
    if (!bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    const std::string nonSpostato = ModMain::VoceLingua(ModMain::VoceGiornaleNonSpostato).toStdString();
    const std::vector<std::string> box = Box();
    // Once at a connect; a connect the machine's load makes again names it again.
    const auto detti = std::count(box.begin(), box.end(), nonSpostato + "\r\n" + tune);
    const bool stalli = relay->Stalli(AtteseLinea::UltimaMisura().giroMs) > 0;
    EXPECT_TRUE(detti == 1 || (detti > 1 && stalli)) << TestiBox();
    EXPECT_FALSE(Dice(VoceRipristinata)) << TestiBox();
    EXPECT_NE(SuLinea().blocchi.at(3), prima.blocchi.at(3)) << "the change still in the ECU";
    // The update's last load cut, by the case or by a reply a stall held.
    const bool daFinire = Dice(VoceAggiornamentoFinito) || Dice(VoceAggiornamentoNonFinito);
    ASSERT_TRUE(daFinire || !tagliato) << TestiBox();
    if (daFinire) {
        ASSERT_TRUE(tagliato || stalli) << TestiBox();
        ASSERT_TRUE(Dice(VoceAggiornamentoNonFinito)) << TestiBox();
    }

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_FALSE(Dice(ModMain::VoceGiornaleNonSpostato)) << TestiBox();
    if (daFinire) {
        for (const auto& [percorso, testo] : SupportoTest::RegistriSulDisco(tune))
            EXPECT_EQ(std::filesystem::path(percorso).filename().string().find(vecchio), std::string::npos)
                << "the journal left under the identification before the update";
        EXPECT_FALSE(Dice(VoceRipristinata)) << TestiBox();
        EXPECT_TRUE(ModMain::RegistroCambioInAttesa());
        return;
    }
    EXPECT_TRUE(Dice(VoceRipristinata)) << TestiBox();
    EXPECT_EQ(SuLinea().blocchi.at(3), prima.blocchi.at(3)) << "the change put back";
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
}

TEST_F(ProceduraSuUnCambio, IlGiornaleCheNonSegueLaCentralinaRiprovaAlCollegamento) {
    ASSERT_NO_FATAL_FAILURE(GiornaleCheNonSegue(false));
}

TEST_F(ProceduraSuUnCambio, IlGiornaleCheNonSegueDopoIlCaricamentoTagliatoRiprovaAlCollegamento) {
    ASSERT_NO_FATAL_FAILURE(GiornaleCheNonSegue(true));
}

// The update's record cannot be removed once its configuration is loaded
// (its folder made immutable as the removal starts): a box names the record,
// and no connect of the run puts the change back while it stands, nor loads
// the configuration again; a later start would finish the update again over
// a change put back. The folder writable again, the next connect removes the
// record and puts the change back. With the update's last load cut
// (`tagliato`), the connect after it finishes the update and says both in one
// box.
void ProceduraSuUnCambio::RegistroCheNonSiRimuove(bool tagliato) {
    Immagine prima;
    bool tentato = false, bloccata = false;
    std::string cartella;
    struct Sblocca {
        std::string& cartella;
        ~Sblocca() {
            if (!cartella.empty()) CartellaProva::ImmutabileUno(cartella, false, O_DIRECTORY);
        }
    } sblocca{cartella};
    ASSERT_NO_FATAL_FAILURE(Aggiorna(prima, [&] {
        if (tagliato) relay->MutoUnaVolta(CMD_WRITE_BLK2);
        ModBlck::PrimaDiChiamataFile = [&](std::string_view chiamata, const std::string& p) {
            if (chiamata != "unlink" || tentato || p != FirmwareProgrammazione::PercorsoRegistroAggiornamento()) return;
            tentato = true;
            cartella = std::filesystem::path(p).parent_path().string();
            bloccata = CartellaProva::ImmutabileUno(cartella, true, O_DIRECTORY);
        };
    }));
    ModBlck::PrimaDiChiamataFile = nullptr;
    if (!tentato) {
        // A reply a stall held cut the finish too: the record stays for its own reason.
        ASSERT_TRUE(Dice(VoceAggiornamentoNonFinito)) << TestiBox();
        ASSERT_GT(relay->Stalli(AtteseLinea::UltimaMisura().giroMs), 0) << TestiBox();
        return;
    }
    if (!bloccata) GTEST_SKIP() << "this file system cannot make a folder immutable";
    const std::string registro = FirmwareProgrammazione::PercorsoRegistroAggiornamento();
    const std::string detto = ModMain::VoceLingua(VoceRegistroNonRimosso).toStdString() + "\r\n" + registro;
    const std::vector<std::string> box = Box();
    EXPECT_EQ(std::count_if(box.begin(), box.end(), [&](const std::string& b) { return b.find(detto) != std::string::npos; }),
              1)
        << TestiBox();
    const std::string finito = ModMain::VoceLingua(VoceAggiornamentoFinito).toStdString();
    const auto finiti =
        std::count_if(box.begin(), box.end(), [&](const std::string& b) { return b.find(finito) != std::string::npos; });
    EXPECT_EQ(finiti, tagliato ? 1 : 0) << TestiBox();
    EXPECT_FALSE(Dice(VoceRipristinata)) << TestiBox();
    EXPECT_TRUE(ModMain::RegistroCambioInAttesa());
    EXPECT_TRUE(std::filesystem::exists(registro));

    // Still read-only: the next connect says nothing and writes nothing.
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_TRUE(BoxSenzaRitenti().empty()) << TestiBox();
    EXPECT_TRUE(ModMain::RegistroCambioInAttesa());
    EXPECT_TRUE(std::filesystem::exists(registro));

    ASSERT_TRUE(CartellaProva::ImmutabileUno(cartella, false, O_DIRECTORY));
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riconnetti());
    ASSERT_NO_FATAL_FAILURE(Finisci());
    EXPECT_FALSE(std::filesystem::exists(registro));
    EXPECT_FALSE(Dice(VoceAggiornamentoFinito)) << "the update loaded again\n" << TestiBox();
    ASSERT_NO_FATAL_FAILURE(RimessoEPoiNulla(prima));
}

TEST_F(ProceduraSuUnCambio, IlRegistroCheNonSiRimuoveTrattieneIlCambio) {
    ASSERT_NO_FATAL_FAILURE(RegistroCheNonSiRimuove(false));
}

TEST_F(ProceduraSuUnCambio, IlRegistroCheNonSiRimuoveDopoLaFineAlCollegamentoTrattieneIlCambio) {
    ASSERT_NO_FATAL_FAILURE(RegistroCheNonSiRimuove(true));
}

} // namespace ProceduraSuUnCambioProva
