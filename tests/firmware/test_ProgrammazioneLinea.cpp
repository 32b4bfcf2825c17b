// The firmware update over a serial line: the standalone simulated ECU on a
// pseudo-terminal behind the relay, the companion in serial mode, the real
// page driven by its buttons and the link timer: the ECU refusing one
// programming command, a contradictory image, and updates cut short by the
// program's death, with the ECU's configuration after the recovery and a
// change waiting in the ECU's journal of changes.
#include "firmware/FissaggioProgrammazione.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "config/FileConfigurazione.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "core/ClsLingue.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModMappeDati.h"
#include "link/ModBlckTrame.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/CartellaImmutabile.h"

namespace {

// A small image of the ECU's release with a later date: code in two 128-byte
// blocks, the record and the reset vector (four writes).
Scrittura::Descrizione ImmagineCorta() {
    auto d = Scrittura::ImmagineNuovoHw();
    d.lunghezzaCodice = 130;
    d.giorno = 0x15;
    return d;
}

std::string TestoEtichetta(const QLabel* l) { return l->text().toStdString(); }

} // namespace

class ProgrammazioneSuLinea : public FissaggioProgrammazioneSu<FissaggioLinea> {
protected:
    // On the line the ECU wait is twice the line's measured wait, not the
    // 250 ms the page's fixture sets, with a long one of twice that and the
    // pipe wait 2 s above the long one: room on any machine, so that the only
    // replies missing are those a test takes away.
    void SetUp() override {
        FissaggioProgrammazioneSu<FissaggioLinea>::SetUp();
        multiploAttesaLinea = 2;
        moltiplicatoreLinea = 2;
    }
    // A new ECU playing `scenario` with the engine stopped, connected by the
    // link timer, the small image chosen, the page shown and, with
    // `modoFirmware`, firmware mode asked for.
    void Prepara(std::vector<std::string> scenario, bool modoFirmware = true) {
        ModPipe::TerminaProcessoCom();
        scenario.push_back("Motore=fermo");
        ASSERT_NO_FATAL_FAILURE(AvviaSuLinea(scenario));
        ScegliImmagine(ImmagineCorta());
        Pagina();
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::RiconnessioneRichiesta = 1;
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        Ui().SelezioneScheda(SCHEDA_FIRMWARE);
        if (modoFirmware) {
            ASSERT_NO_FATAL_FAILURE(ModoFirmware());
        }
        Giornale();
        Piattaforma::Copione::Azzera();
    }
    // The identification the boot loader of the new hardware answers with, as IdentificazioneEcu gives it.
    static std::string IdentificazioneBoot() {
        const std::string& t = ModMain::FirmaHardware[0];
        return t.substr(5, t.size() - 6);
    }
    // The record of an update under way and the configuration it saved, of
    // the ECU whose block 5 memory holds.
    static std::string RegistroAggiornamento() { return FirmwareProgrammazione::PercorsoRegistroAggiornamento(); }
    static std::string CopiaAggiornamento() { return FirmwareProgrammazione::PercorsoCopiaAggiornamento(); }
    // The ECU frames the companion was asked to send since the last call, as command bytes.
    std::vector<int> Comandi() {
        std::vector<int> c;
        for (const auto& p : Giornale())
            if (p.codice == PIPE_ECU_FRAME) c.push_back(p.Comando());
        return c;
    }
};

TEST_F(ProgrammazioneSuLinea, UnComandoRifiutatoFermaLaProgrammazione) {
    // The ECU refuses the erase, the first, a middle or the last write, or
    // the restart, with the statuses it uses (FE, FD): that step fails with
    // its own text, no later command is sent, Cancel leads to another try.
    struct Caso {
        const char* rifiuto;
        int comando;
        size_t scritture; // writes sent, the refused one included
    } casi[] = {
        {"RifiutoFlash=07,0,FE", CMD_PROG_ERASE, 0}, {"RifiutoFlash=08,0,FD", CMD_PROG_WRITE, 1},
        {"RifiutoFlash=08,2,FD", CMD_PROG_WRITE, 3}, {"RifiutoFlash=08,3,FD", CMD_PROG_WRITE, 4},
        {"RifiutoFlash=0A,0,FE", CMD_PROG_RESTART, 4},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.rifiuto);
        ASSERT_NO_FATAL_FAILURE(Prepara({c.rifiuto}));
        FrmFirmware& f = Pagina();
        caricamenti.clear();
        SupportoTest::Clic(f.CmdOk);
        EXPECT_EQ(TestoEtichetta(f.LblMsg), "\r\n" + Voce(17) + "\r\n" + Voce(18));
        EXPECT_TRUE(f.CmdCancel->Enabled());
        EXPECT_FALSE(f.CmdOk->Enabled());
        EXPECT_EQ(ModMain::AggiornamentoFirmware, 0);
        EXPECT_EQ(ModMain::StatoConnessione, STATO_FIRMWARE);
        EXPECT_TRUE(caricamenti.empty());
        const auto comandi = Comandi();
        ASSERT_FALSE(comandi.empty());
        // The refused command is the last one sent.
        EXPECT_EQ(comandi.back(), c.comando);
        EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_PROG_RESTART), c.comando == CMD_PROG_RESTART);
        EXPECT_EQ(static_cast<size_t>(std::count(comandi.begin(), comandi.end(), CMD_PROG_WRITE)), c.scritture);
        EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
        // The ECU stays in its boot loader; the page no longer shows the release it had.
        EXPECT_EQ(IdentificazioneEcu(), IdentificazioneBoot());
        EXPECT_EQ(TestoEtichetta(f.LblRelEcu_Val), "---");
    }

    // The way on: Cancel reconnects to the boot loader, Update and Program
    // finish the update (the ECU refuses once only). The record of the update
    // under way waits meanwhile, with no box, and goes with the update done.
    FrmFirmware& f = Pagina();
    SupportoTest::Clic(f.CmdCancel);
    Piattaforma::Copione::Azzera();
    Tick();
    Tick();
    ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    EXPECT_TRUE(std::filesystem::is_regular_file(RegistroAggiornamento()));
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    ASSERT_NO_FATAL_FAILURE(ModoFirmware());
    SupportoTest::Clic(f.CmdOk);
    EXPECT_EQ(TestoEtichetta(f.LblMsg).substr(0, 2 + Voce(21).size()), "\r\n" + Voce(21));
    EXPECT_EQ(IdentificazioneEcu().substr(0, 38), Scrittura::RecordInfo(ImmagineCorta()));
    EXPECT_FALSE(std::filesystem::exists(RegistroAggiornamento()));
}

TEST_F(ProgrammazioneSuLinea, UnIngressoRifiutatoNonLasciaNullaDaFinire) {
    // The ECU refuses programming mode: nothing was erased. The record of
    // the update goes with the refusal; after Cancel the reconnect finds the
    // ECU on the release it had, says nothing and writes nothing to it. So
    // too when the update programs that same release again (a user of the
    // upper level): no update that never happened is finished or said done.
    for (const bool stessaRelease : {false, true}) {
        SCOPED_TRACE(stessaRelease);
        ModMain::LivelloSup = stessaRelease ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(Prepara({"RifiutoFlash=06,0,FE"}, !stessaRelease));
        if (stessaRelease) {
            auto d = ImmagineCorta();
            d.giorno = Scrittura::ImmagineNuovoHw().giorno;
            ScegliImmagine(d);
            ASSERT_EQ(IdentificazioneEcu().substr(0, 38), Scrittura::RecordInfo(d));
            ASSERT_NO_FATAL_FAILURE(ModoFirmware());
            ModMain::LivelloSup = 0;
        }
        FrmFirmware& f = Pagina();
        const std::string identificazione = IdentificazioneEcu();
        caricamenti.clear();
        SupportoTest::Clic(f.CmdOk);
        EXPECT_FALSE(std::filesystem::exists(RegistroAggiornamento()));
        SupportoTest::Clic(f.CmdCancel);
        Giornale();
        Piattaforma::Copione::Azzera();
        Tick();
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_EQ(IdentificazioneEcu(), identificazione);
        EXPECT_FALSE(std::filesystem::exists(RegistroAggiornamento()));
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
        const auto comandi = Comandi();
        EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
        EXPECT_TRUE(caricamenti.empty());
    }
}

TEST_F(ProgrammazioneSuLinea, ImmagineConRecordSovrappostiRifiutataAllaScelta) {
    // A record at FF0010 placed before the one at FF0020: two records for the
    // bytes FF0020-FF002F. Refused at Select file with the box, the previous
    // image kept, nothing sent to the ECU.
    ASSERT_NO_FATAL_FAILURE(Prepara({}, false));
    FrmFirmware& f = Pagina();
    const std::string prima = ModMain::FileFirmwareScelto;
    auto righe = Scrittura::Righe(ImmagineCorta());
    const auto dove = std::find_if(righe.begin(), righe.end(), [](const std::string& r) { return r.rfind("S224FF0020", 0) == 0; });
    ASSERT_NE(dove, righe.end());
    righe.insert(dove, Scrittura::RigaS2(0xFF0010, std::string(32, '\x5A')));
    base.Scrivi("bin/sovrapposta.frh", Scrittura::File(righe));
    Piattaforma::Copione::AccodaFile(QString::fromStdString(base.File("bin/sovrapposta.frh")));
    SupportoTest::Clic(f.CmdSelect);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(), Voce(30));
    EXPECT_EQ(ModMain::FileFirmwareScelto, prima);
    EXPECT_TRUE(ModMain::ImmagineFirmwareLetta);
    EXPECT_EQ(ModMain::FirmwareFile, Scrittura::RecordInfo(ImmagineCorta()));
    // Update and Program then write the image chosen before, whole.
    ASSERT_NO_FATAL_FAILURE(ModoFirmware());
    SupportoTest::Clic(f.CmdOk);
    EXPECT_EQ(TestoEtichetta(f.LblMsg).substr(0, 2 + Voce(21).size()), "\r\n" + Voce(21));
    const auto comandi = Comandi();
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_PROG_WRITE), 4);
    EXPECT_EQ(IdentificazioneEcu().substr(0, 38), Scrittura::RecordInfo(ImmagineCorta()));
}

namespace {

// Where the update run in a child process is cut short: the program killed
// before the entry frame (its record and copy written), once the erase is done, at the first write, after the last write, once
// the ECU has answered the restart (before block 5 and the configuration go
// back), or once the reload's first map chunk is written.
enum class Interruzione { Ingresso, Cancellazione, PrimaScrittura, UltimaScrittura, Riavvio, PrimaMappaRicaricata };

// The child's view: it kills its own process at the chosen point; when the
// ECU enters programming mode (its configuration saved by then) it runs
// `allIngresso`.
class VistaInterrotta : public FirmwareProgrammazione::VistaProgrammazione {
public:
    VistaInterrotta(Interruzione punto, std::string ingresso, std::string scrittura, std::string scritta,
                    std::string riavviata, std::function<void()> allIngresso)
        : punto_(punto), ingresso_(std::move(ingresso)), scrittura_(std::move(scrittura)), scritta_(std::move(scritta)),
          riavviata_(std::move(riavviata)), allIngresso_(std::move(allIngresso)) {}
    void Fase(const std::string& t) override {
        if (t == ingresso_) {
            if (allIngresso_) allIngresso_();
            if (punto_ == Interruzione::Ingresso) ::raise(SIGKILL);
        } else if (t == scrittura_) {
            fase_ = 1;
            if (punto_ == Interruzione::Cancellazione) ::raise(SIGKILL);
        } else if (t == scritta_) {
            if (punto_ == Interruzione::UltimaScrittura) ::raise(SIGKILL);
        } else if (t == riavviata_) {
            if (punto_ == Interruzione::Riavvio) ::raise(SIGKILL);
        }
    }
    void Barra(int32_t, bool) override {
        if (fase_ == 1 && punto_ == Interruzione::PrimaScrittura) ::raise(SIGKILL);
    }

private:
    Interruzione punto_;
    std::string ingresso_, scrittura_, scritta_, riavviata_;
    std::function<void()> allIngresso_;
    int fase_ = 0;
};

// The frame sections of a configuration file, less the firmware record and
// what the ECU measures, counts or learns on its own (live and state blocks,
// errors, OBD data and the OBD-map tables, which a complete load resets).
std::map<std::string, std::string> SezioniConfigurazione(const std::string& percorso) {
    const auto testo = FileConfigurazione::LeggiFile(percorso, false);
    if (!testo) return {};
    auto s = FileConfigurazione::LeggiSezioni(FileConfigurazione::Righe(*testo), FileConfigurazione::Sezioni(true));
    for (const char* variabile : {"[FW]", "[BLK_1]", "[BLK_2]", "[BLK_6]", "[ERROR_ECU]", "[FREEZE_FRAME]", "[OBD_DATA]",
                                  "[OBD_DATA_DAT2]", "[OBD_ERR]", "[OBD_INFO_ERR]", "[TBenz]", "[TGas]", "[TRisult]",
                                  "[TIsto]"})
        s.erase(variabile);
    return s;
}

} // namespace

class AggiornamentoInterrottoSuLinea : public ProgrammazioneSuLinea {
protected:
    void TearDown() override {
        if (!bloccata_.empty()) CartellaProva::ImmutabileUno(bloccata_, false, O_DIRECTORY);
        ProgrammazioneSuLinea::TearDown();
    }
    // The boxes shown since the script was last cleared, their texts.
    static std::vector<std::string> TestiBox() {
        std::vector<std::string> t;
        for (const auto& m : Piattaforma::Copione::Messaggi()) t.push_back(m.testo.toStdString());
        return t;
    }
    // The folder of `file` made immutable (false where the file system
    // cannot), or writable again; writable again at the case's end.
    bool Blocca(const std::string& file, bool si = true) {
        bloccata_ = std::filesystem::path(file).parent_path().string();
        return CartellaProva::ImmutabileUno(bloccata_, si, O_DIRECTORY);
    }
    std::string bloccata_;
    // Settings other than SoglieProprie, which an update leaves in the ECU.
    static constexpr TabellaSoglie SoglieNuovoFirmware{40, 20, 10, 15, 8, 1, 16, 24, 30, 40, 28, 3, 18, 0xFE, 0x04, 0x50};
    // The update of `d` run by a child process with a companion of its own,
    // killed at `punto`; back here once the child and its companion are gone.
    // With `soglie`, the child writes that threshold table into the ECU once
    // its configuration is saved: settings the ECU loses to the update, so
    // that only the reload can bring its own back.
    void ProgrammaInFiglio(const Scrittura::Descrizione& d, Interruzione punto,
                           std::optional<TabellaSoglie> soglie = std::nullopt) {
        ScegliImmagine(d);
        ModPipe::TerminaProcessoCom();
        // The reload's first map write is the last thing the ECU takes before the kill.
        const int32_t mappe = relay().Passate(CMD_WRITE_MAP);
        if (punto == Interruzione::PrimaMappaRicaricata) relay().SpegniDopo(CMD_WRITE_MAP, 1);
        int tubo[2];
        ASSERT_EQ(::pipe2(tubo, O_CLOEXEC), 0);
        const pid_t figlio = SupportoTest::Biforca();
        if (figlio == 0) {
            ::close(tubo[0]);
            if (!ModPipe::AvviaProcessoCom(base.File("bin"))) ::_exit(2);
            const int32_t compagno = ModPipe::PidProcessoCom();
            if (::write(tubo[1], &compagno, sizeof compagno) != sizeof compagno) ::_exit(3);
            std::string r;
            if (ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, r) != ModPipe::EsitoTransazione::Fatta ||
                ModPipe::StatoRisposta != 1)
                ::_exit(4);
            ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, '\2'), ModBlck::AttesaPipe, r);
            ModMain::StatoConnessione = STATO_FIRMWARE;
            std::function<void()> allIngresso;
            if (soglie)
                allIngresso = [t = *soglie] {
                    TabellaSoglie scritta = t, letta{};
                    if (!ModBlck::ScriviTabellaSoglie(scritta, letta) || letta != t) ::_exit(6);
                };
            VistaInterrotta v(punto, Voce(9), Voce(11), Voce(12), Voce(13), allIngresso);
            FirmwareProgrammazione::Programma(v, P);
            ::_exit(5);
        }
        ::close(tubo[1]);
        int32_t compagno = 0;
        const bool avviato = ::read(tubo[0], &compagno, sizeof compagno) == sizeof compagno;
        ::close(tubo[0]);
        int stato = 0;
        if (punto == Interruzione::PrimaMappaRicaricata) {
            // Each map written is progress; a child that writes none for the
            // shared bound is taken as stuck.
            SupportoTest::FinoAProgresso(
                [&] { return relay().Passate(CMD_WRITE_MAP); },
                [&] { return avviato && relay().Passate(CMD_WRITE_MAP) < mappe + 1 && ::waitpid(figlio, &stato, WNOHANG) == 0; });
            ::kill(figlio, SIGKILL);
        }
        ::waitpid(figlio, &stato, 0);
        relay().spenta = false;
        ASSERT_TRUE(avviato);
        ASSERT_TRUE(WIFSIGNALED(stato)) << "the child ended with " << WEXITSTATUS(stato);
        ASSERT_TRUE(SupportoTest::AttendiFineProcesso(compagno));
    }
    // The program started again: the companion, the link timer's connect.
    void Riavvia() {
        Avvia();
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::RiconnessioneRichiesta = 1;
        Ui().Azzera();
        Tick();
    }
    // A new ECU with the threshold table `soglie`, connected by the engine.
    void CentralinaConSoglie(const TabellaSoglie& soglie) {
        ModPipe::TerminaProcessoCom();
        ASSERT_NO_FATAL_FAILURE(AvviaSuLinea({"Motore=fermo"}));
        ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(soglie));
        ModMain::StatoConnessione = STATO_RICERCA;
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // A change of the main map's first chunk waiting in the connected ECU's
    // journal (`giornale`), the ECU holding its after-image.
    void CambioInAttesa(std::string& giornale) {
        pezzo = {ModBlck::GenereParte::PezzoMappa, 0, 0, {},
                 ModBlck::ImmagineMappa(ModMain::PaginaEcu0).substr(0, ModBlck::LunghezzaPezzoMappa(0)), true};
        pezzo.prima = pezzo.dopo;
        pezzo.prima[0] = static_cast<char>(pezzo.prima[0] + 1);
        const ModMain::IdentitaEcu id = ModMain::IdentitaPerGiornale();
        giornale = ModMain::PercorsoNuovoGiornale(id);
        ASSERT_TRUE(ModMain::AccodaGiornale(giornale,
                                            ModMain::RigaGiornale(ModMain::VoceInizio(1, REQ_WRITE_MAP0)) +
                                                ModMain::RigaGiornale(ModMain::VoceTrama(1, 0, pezzo)),
                                            &id));
    }
    // The main map's first chunk as the ECU holds it.
    std::string PrimoPezzo() {
        PaginaMappa mappa{};
        TabellaSoglie soglie{};
        EXPECT_EQ(ModBlck::LeggiMappaEcu(mappa, soglie), ModPipe::EsitoTransazione::Fatta);
        return ModBlck::ImmagineMappa(mappa).substr(0, pezzo.dopo.size());
    }
    ModBlck::TramaDelCambio pezzo;
    // The ECU record `dati` (block 5's data bytes) written and stored in the ECU.
    void ScriviRecordEcu(const std::string& dati) {
        ASSERT_EQ(Invia(PIPE_ECU_FRAME, ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama,
                                                                  CMD_WRITE_BLK5, dati)), ModPipe::EsitoTransazione::Fatta);
        ASSERT_EQ(Invia(PIPE_ECU_FRAME, ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama,
                                                                  CMD_STORE_BLK5, "")), ModPipe::EsitoTransazione::Fatta);
    }
};

TEST_F(AggiornamentoInterrottoSuLinea, LaConfigurazioneSalvataTornaNellaCentralina) {
    // The ECU holds a threshold table of its own. The update of a later build
    // of its release saves its configuration in up.xsi, the ECU's table is
    // lost to the update, and the update is cut short; at the next start the ECU answers from its boot loader, the page opens by
    // itself, Update and Program bring the firmware back and the saved
    // configuration with it, and the page says so.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    const TabellaSoglie propria = SoglieProprie;
    for (const auto punto : {Interruzione::Cancellazione, Interruzione::PrimaScrittura, Interruzione::UltimaScrittura}) {
        SCOPED_TRACE(static_cast<int>(punto));
        ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(propria));
        const std::string prima = base.File("bin/prima.xsi");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(prima));
        const std::string copia = CopiaAggiornamento();
        std::filesystem::remove(copia);

        ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), punto, SoglieNuovoFirmware));
        const auto salvata = SupportoTest::LeggiFile(copia);
        EXPECT_EQ(SezioniConfigurazione(copia), SezioniConfigurazione(prima));

        ASSERT_NO_FATAL_FAILURE(Riavvia());
        EXPECT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
        EXPECT_TRUE(Ui().Chiamato("MDIFrm.SelezioneScheda(13)"));
        FrmFirmware& f = Pagina();
        ASSERT_NO_FATAL_FAILURE(ModoFirmware());
        SupportoTest::Clic(f.CmdOk);
        EXPECT_EQ(TestoEtichetta(f.LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(950) + " " + copia);
        Tick();
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_EQ(ModMain::LeggiGiornoFw(TabellaBlocchi[0].UltimaRisposta), 0x15);

        // The ECU holds what it held before the update, byte by byte; up.xsi is as saved.
        const std::string dopo = base.File("bin/dopo.xsi");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(dopo));
        EXPECT_EQ(SezioniConfigurazione(dopo), SezioniConfigurazione(prima));
        EXPECT_EQ(SupportoTest::LeggiFile(copia), salvata);
    }
}

TEST_F(AggiornamentoInterrottoSuLinea, UnCambioInAttesaAspettaCheLaCentralinaEscaDalBoot) {
    // A change of the main map's first chunk waits in this ECU's journal, the
    // ECU holding its after-image. The update is cut short at its first
    // write: its record keeps the identification the ECU's firmware answered,
    // and the ECU answers from its boot loader, whose identification names no
    // journal. The next start leaves the journal as it is; Update and Program
    // bring the firmware in, and the connect after them moves the journal to
    // the identification the ECU answers now and puts the change back.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    const std::string identificazione = TabellaBlocchi[0].UltimaRisposta;
    std::string giornale;
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(giornale));
    const std::string& prima = pezzo.prima;

    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::PrimaScrittura));
    auto registro = ModMain::LeggiFileRegistro(RegistroAggiornamento(), false);
    ASSERT_TRUE(registro);
    EXPECT_EQ(registro->Valori["B0"], ModGlobFunct::ConvertiTestoInHex(identificazione));
    const std::string testo = SupportoTest::LeggiFile(giornale);

    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    EXPECT_EQ(SupportoTest::LeggiFile(giornale), testo);

    ASSERT_NO_FATAL_FAILURE(ModoFirmware());
    Piattaforma::Copione::Azzera();
    SupportoTest::Clic(Pagina().CmdOk);
    EXPECT_EQ(TestoEtichetta(Pagina().LblMsg).substr(0, 2 + Voce(21).size()), "\r\n" + Voce(21));
    Tick();
    Tick();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    ASSERT_NE(TabellaBlocchi[0].UltimaRisposta, identificazione);
    EXPECT_FALSE(std::filesystem::exists(giornale));
    EXPECT_TRUE(ModMain::GiornaliDellIdentificazione().empty());
    bool detto = false;
    for (const auto& m : Piattaforma::Copione::Messaggi())
        detto = detto || m.testo.toStdString().find(ModMain::TestoVoce(1050)) != std::string::npos;
    EXPECT_TRUE(detto);
    EXPECT_EQ(PrimoPezzo(), prima);
}

TEST_F(AggiornamentoInterrottoSuLinea, UnRegistroSenzaIdentificazioneFinisceComePrima) {
    // The same change waiting, the update cut once the ECU has answered its
    // restart, its record then as an earlier version wrote it (no
    // identification): the next start finishes the update as before and
    // says so; the journal, which it cannot find, stays as it was.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    std::string giornale;
    ASSERT_NO_FATAL_FAILURE(CambioInAttesa(giornale));
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::Riavvio));
    const std::string registro = RegistroAggiornamento();
    auto r = ModMain::LeggiFileRegistro(registro, false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Valori.erase("B0"), 1u);
    ModMain::RigheRegistro righe(r->Valori.begin(), r->Valori.end());
    ASSERT_TRUE(ModMain::ScriviRegistro(registro, r->Identita, righe));
    const std::string testo = SupportoTest::LeggiFile(giornale);

    ModPipe::TerminaProcessoCom();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(), ModMain::TestoVoce(948) + "\r\n" + CopiaAggiornamento());
    EXPECT_FALSE(std::filesystem::exists(registro));
    EXPECT_EQ(SupportoTest::LeggiFile(giornale), testo);
    EXPECT_EQ(PrimoPezzo(), pezzo.dopo);
}

TEST_F(AggiornamentoInterrottoSuLinea, UnaConfigurazioneDiAltraReleaseRestaSulDisco) {
    // Cut short at the first write; the program then offers another release:
    // the default configuration goes in, and the page says where the saved one is.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    ModPipe::TerminaProcessoCom();
    ASSERT_NO_FATAL_FAILURE(AvviaSuLinea({"Motore=fermo"}));
    ModMain::StatoConnessione = STATO_RICERCA;
    MDIFrm::ConnettiCentralina();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    const std::string copia = CopiaAggiornamento();
    std::filesystem::remove(copia);
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::PrimaScrittura));
    const auto salvata = SupportoTest::LeggiFile(copia);
    ASSERT_FALSE(salvata.empty());

    auto altra = ImmagineCorta();
    altra.revisione = 3;
    base.Scrivi("bin/fw/QDLPower_NewHw.frh", Scrittura::File(Scrittura::Righe(altra)));
    ModMain::FileFirmwareScelto = ModMain::PercorsoFirmwareNuovoHw;
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    FrmFirmware& f = Pagina();
    ASSERT_NO_FATAL_FAILURE(ModoFirmware());
    SupportoTest::Clic(f.CmdOk);
    EXPECT_EQ(TestoEtichetta(f.LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(951) + " " + copia);
    EXPECT_EQ(SupportoTest::LeggiFile(copia), salvata);
}

TEST_F(AggiornamentoInterrottoSuLinea, UccisoDopoIlRiavvioLaConnessioneSeguenteFinisce) {
    // The program dies once the ECU has answered the restart: the ECU runs the
    // new firmware, block 5 was not written back and up.xsi not loaded (the
    // new firmware starts with settings of its own). At the next start the
    // connect finishes the update on that ECU and says so (a box with the
    // information icon); another ECU (its serial number changed) gets nothing
    // and the record waits for its own ECU without a word; a damaged record
    // is named where it was set aside, and nothing is written. An ECU alike
    // in block 5 on the release the record says the update replaced (a twin
    // not updated; the record's two releases swapped) is not the one
    // programmed: the record waits, named once, and nothing is written.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    const TabellaSoglie propria = SoglieProprie;
    enum class Caso { StessaCentralina, AltraCentralina, RegistroDanneggiato, GemellaNonAggiornata };
    for (const auto caso :
         {Caso::StessaCentralina, Caso::AltraCentralina, Caso::RegistroDanneggiato, Caso::GemellaNonAggiornata}) {
        SCOPED_TRACE(static_cast<int>(caso));
        ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(propria));
        const std::string blocco5 = TabellaBlocchi[5].UltimaRisposta;
        const std::string prima = base.File("bin/prima.xsi");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(prima));
        const std::string registro = RegistroAggiornamento(), copia = CopiaAggiornamento();
        std::filesystem::remove(copia);

        ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::Riavvio));
        ASSERT_TRUE(std::filesystem::is_regular_file(registro));
        // The new firmware's own settings; for another ECU, another serial number.
        Avvia();
        ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieNuovoFirmware));
        std::string dati5 = blocco5.substr(5, blocco5.size() - 6);
        if (caso == Caso::AltraCentralina) {
            dati5[0] = static_cast<char>(dati5[0] ^ 0x11);
            ASSERT_NO_FATAL_FAILURE(ScriviRecordEcu(dati5));
        }
        std::string testoRegistro = SupportoTest::LeggiFile(registro);
        if (caso == Caso::RegistroDanneggiato) {
            const auto b5 = testoRegistro.find("B5=");
            ASSERT_NE(b5, std::string::npos);
            testoRegistro[b5 + 3] = testoRegistro[b5 + 3] == '0' ? '1' : '0';
            SupportoTest::ScriviFile(registro, testoRegistro);
        }
        if (caso == Caso::GemellaNonAggiornata) {
            auto r = ModMain::LeggiFileRegistro(registro);
            ASSERT_TRUE(r);
            ASSERT_NE(r->Valori.at("FW"), r->Valori.at("PRIMA"));
            std::swap(r->Valori.at("FW"), r->Valori.at("PRIMA"));
            ASSERT_TRUE(ModMain::ScriviRegistro(registro, r->Identita, {r->Valori.begin(), r->Valori.end()}));
            testoRegistro = SupportoTest::LeggiFile(registro);
        }
        ModPipe::TerminaProcessoCom();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riavvia());
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_EQ(ModMain::LeggiGiornoFw(TabellaBlocchi[0].UltimaRisposta), 0x15);
        const auto comandi = Comandi();
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), caso == Caso::AltraCentralina ? 0u : 1u);
        const std::string dopo = base.File("bin/dopo.xsi");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(dopo));
        switch (caso) {
        case Caso::StessaCentralina:
            // Block 5 written back as it was, its copy loaded: the ECU holds byte by byte what it held.
            EXPECT_EQ(m[0].testo.toStdString(), ModMain::TestoVoce(948) + "\r\n" + copia);
            EXPECT_EQ(m[0].icona, Piattaforma::IconaMessaggio::Informazione);
            EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 1);
            EXPECT_EQ(TabellaBlocchi[5].UltimaRisposta, blocco5);
            EXPECT_EQ(SezioniConfigurazione(dopo), SezioniConfigurazione(prima));
            EXPECT_FALSE(std::filesystem::exists(registro));
            break;
        case Caso::AltraCentralina:
            EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
            EXPECT_NE(SezioniConfigurazione(dopo)["[BLK_5]"], SezioniConfigurazione(prima)["[BLK_5]"]);
            EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);
            break;
        case Caso::RegistroDanneggiato:
            EXPECT_EQ(m[0].testo.toStdString(), ModMain::TestoVoce(993) + "\r\n" + registro + ".illeggibile");
            EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
            EXPECT_NE(SezioniConfigurazione(dopo)["[BLK_5]"], SezioniConfigurazione(prima)["[BLK_5]"]);
            EXPECT_FALSE(std::filesystem::exists(registro));
            EXPECT_EQ(SupportoTest::LeggiFile(registro + ".illeggibile"), testoRegistro);
            break;
        case Caso::GemellaNonAggiornata:
            EXPECT_EQ(m[0].testo.toStdString(), ModMain::TestoVoce(949) + "\r\n" + registro);
            EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
            EXPECT_NE(SezioniConfigurazione(dopo)["[BLK_5]"], SezioniConfigurazione(prima)["[BLK_5]"]);
            EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);
            break;
        }
        std::filesystem::remove(registro);
        std::filesystem::remove(registro + ".illeggibile");
        std::filesystem::remove(copia);
    }
}

TEST_F(AggiornamentoInterrottoSuLinea, UnRegistroDiNullaProgrammatoCheNonSiRimuoveNonSiDiceRimosso) {
    // The program dies before the entry frame; at the next start the record
    // cannot be removed (its folder immutable): no box says it was, and
    // nothing is written. The folder writable again, the next connect
    // removes it and says so.
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::Ingresso));
    const std::string registro = RegistroAggiornamento();
    ASSERT_TRUE(std::filesystem::is_regular_file(registro));
    if (!Blocca(registro)) GTEST_SKIP() << "this file system cannot make a folder immutable";
    ModPipe::TerminaProcessoCom();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_TRUE(TestiBox().empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(registro));
    const auto comandi = Comandi();
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);

    ASSERT_TRUE(Blocca(registro, false));
    Piattaforma::Copione::Azzera();
    ModMain::RiconnessioneRichiesta = 1;
    Tick();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_EQ(TestiBox(), std::vector<std::string>{ModMain::TestoVoce(994) + "\r\n" + registro});
    EXPECT_FALSE(std::filesystem::exists(registro));
}

TEST_F(AggiornamentoInterrottoSuLinea, UnaGemellaDopoLaFineColRegistroRimastoNonNeSaNulla) {
    // The program dies after the restart; at the next start the update is
    // finished but its record cannot be removed (its folder immutable): the
    // finish's box names it. An ECU alike in block 5 on the release the
    // update replaced (the record's two releases swapped) then connects:
    // nothing is left to finish, so no box and no write; with the folder
    // writable the record goes at its next connect, still without a word.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    const std::string registro = RegistroAggiornamento(), copia = CopiaAggiornamento();
    std::filesystem::remove(copia);
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::Riavvio));
    Avvia();
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieNuovoFirmware));
    if (!Blocca(registro)) GTEST_SKIP() << "this file system cannot make a folder immutable";
    ModPipe::TerminaProcessoCom();
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    ASSERT_EQ(TestiBox(), std::vector<std::string>{ModMain::TestoVoce(948) + "\r\n" + copia + "\r\n" +
                                              ModMain::TestoVoce(1133) + "\r\n" + registro});
    // The twin's view of the record, written over it in place (the folder takes no new file).
    auto r = ModMain::LeggiFileRegistro(registro);
    ASSERT_TRUE(r);
    std::swap(r->Valori.at("FW"), r->Valori.at("PRIMA"));
    SupportoTest::ScriviFile(registro, ModMain::ComponiRegistro(r->Identita, {r->Valori.begin(), r->Valori.end()}));
    ASSERT_TRUE(ModMain::LeggiFileRegistro(registro));
    Comandi();
    for (const bool scrivibile : {false, true}) {
        SCOPED_TRACE(scrivibile);
        if (scrivibile) ASSERT_TRUE(Blocca(registro, false));
        Piattaforma::Copione::Azzera();
        ModMain::RiconnessioneRichiesta = 1;
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_TRUE(TestiBox().empty());
        const auto comandi = Comandi();
        EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
        EXPECT_EQ(std::filesystem::exists(registro), !scrivibile);
    }
}

TEST_F(AggiornamentoInterrottoSuLinea, UnaFineNonRiuscitaNonSiRipeteAOgniConnessione) {
    // The program dies after the restart; at the next start the connect
    // writes block 5 back but the configuration does not load: the box says
    // what is missing, and the technician may now set the ECU by hand: a
    // later connect in the same run writes nothing and says nothing more.
    // So for an update within the release (its copy to load) and for a
    // release change (the default to load): the box names the file to load
    // again by hand. In Italian, whose texts are not ASCII: each entry in the
    // box as the language shows it.
    FirmwareProgrammazione::SalvaConfigurazione = nullptr;
    ModMain::Dizionario->IdLingua(1);
    struct Inglese {
        ~Inglese() { ModMain::Dizionario->IdLingua(0); }
    } inglese;
    for (const bool cambioRelease : {false, true}) {
        SCOPED_TRACE(cambioRelease);
        auto immagine = ImmagineCorta();
        if (cambioRelease) immagine.revisione = 3;
        FirmwareProgrammazione::CaricaConfigurazione = nullptr;
        ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
        ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(immagine, Interruzione::Riavvio));
        const std::string registro = RegistroAggiornamento();
        ASSERT_TRUE(std::filesystem::is_regular_file(registro));
        FirmwareProgrammazione::CaricaConfigurazione = [](const std::string& p) {
            caricamenti.push_back({p, ModMain::RichiestaPendente});
            return false;
        };
        caricamenti.clear();
        ModPipe::TerminaProcessoCom();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riavvia());
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        const auto primi = Comandi();
        EXPECT_EQ(std::count(primi.begin(), primi.end(), CMD_WRITE_BLK5), 1);
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u);
        const std::string file = cambioRelease ? ModMain::PercorsoConfigDefault : CopiaAggiornamento();
        EXPECT_EQ(m[0].testo.toStdString(), ModMain::VoceLingua(949).toStdString() + "\r\n" + registro + "\r\n" +
                                                ModMain::VoceLingua(946).toStdString() + " " + file);
        ASSERT_EQ(caricamenti.size(), 1u);
        EXPECT_EQ(caricamenti[0].percorso, file);
        EXPECT_TRUE(std::filesystem::is_regular_file(registro));

        Giornale();
        caricamenti.clear();
        Piattaforma::Copione::Azzera();
        ModMain::RiconnessioneRichiesta = 1;
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        const auto comandi = Comandi();
        EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 0);
        EXPECT_TRUE(caricamenti.empty());
        EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
        std::filesystem::remove(registro);
    }
}

TEST_F(ProgrammazioneSuLinea, RispostaAlRiavvioPersa) {
    // The ECU restarts into the new firmware but its reply never arrives: the
    // page asks the ECU what it runs, finds the image and finishes the update
    // (block 5 written back, the configuration loaded back).
    ASSERT_NO_FATAL_FAILURE(Prepara({}));
    FrmFirmware& f = Pagina();
    const std::string blocco5 = TabellaBlocchi[5].UltimaRisposta;
    caricamenti.clear();
    relay().MutoUnaVolta(CMD_PROG_RESTART);
    SupportoTest::Clic(f.CmdOk);
    EXPECT_EQ(TestoEtichetta(f.LblMsg), "\r\n" + Voce(21));
    EXPECT_EQ(ModMain::AggiornamentoFirmware, 2);
    const auto comandi = Comandi();
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5), 1);
    ASSERT_EQ(caricamenti.size(), 1u);
    EXPECT_EQ(caricamenti[0].percorso, CopiaAggiornamento());
    EXPECT_EQ(IdentificazioneEcu().substr(0, 38), Scrittura::RecordInfo(ImmagineCorta()));

    // A refused restart is not taken for a lost reply: the ECU is not asked.
    ASSERT_NO_FATAL_FAILURE(Prepara({"RifiutoFlash=0A,0,FE"}));
    SupportoTest::Clic(Pagina().CmdOk);
    const auto dopoRifiuto = Comandi();
    ASSERT_FALSE(dopoRifiuto.empty());
    EXPECT_EQ(dopoRifiuto.back(), CMD_PROG_RESTART);
}

TEST_F(ProgrammazioneSuLinea, UnRiavvioCheNonSiPuoAnnotareNonSiInvia) {
    // Once the writes are done the record cannot take the restart (a folder
    // stands where it is rewritten): the restart is not sent, a box says the
    // flash was written and names the folder, and the ECU waits in its boot
    // loader for Update and Program.
    ASSERT_NO_FATAL_FAILURE(Prepara({}));
    class VistaCartella : public FirmwareProgrammazione::VistaProgrammazione {
    public:
        VistaCartella(std::string scritta, std::string registro)
            : scritta_(std::move(scritta)), registro_(std::move(registro)) {}
        void Fase(const std::string& t) override {
            if (t != scritta_) return;
            std::filesystem::remove(registro_);
            std::filesystem::create_directories(registro_ + "/occupato");
        }

    private:
        std::string scritta_, registro_;
    } vista(Voce(12), RegistroAggiornamento());
    EXPECT_EQ(FirmwareProgrammazione::Programma(vista, P), FirmwareProgrammazione::ESITO_ATTESA_DOPO_SCRITTURA);
    const auto comandi = Comandi();
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_PROG_WRITE), 4);
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), CMD_PROG_RESTART), 0);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(),
              ModMain::TestoVoce(1015) + "\r\n" + std::filesystem::path(RegistroAggiornamento()).parent_path().string());
    EXPECT_EQ(IdentificazioneEcu(), IdentificazioneBoot());
    std::filesystem::remove_all(RegistroAggiornamento());
}

TEST_F(ProgrammazioneSuLinea, NelloStatoDiBootIlBoxDiceIlPerche) {
    // The ECU answers from its boot loader, whose frame names no firmware
    // family: another image is refused, and the box says why.
    ModPipe::TerminaProcessoCom();
    ASSERT_NO_FATAL_FAILURE(AvviaSuLinea({"Centralina=boot", "Motore=fermo"}));
    FrmFirmware& f = Pagina();
    ModMain::RiconnessioneRichiesta = 1;
    Tick();
    ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    auto altra = ImmagineCorta();
    altra.revisione = 4;
    base.Scrivi("bin/altra.frh", Scrittura::File(Scrittura::Righe(altra)));
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaFile(QString::fromStdString(base.File("bin/altra.frh")));
    SupportoTest::Clic(f.CmdSelect);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(), Voce(30) + "\r\n" + ModMain::TestoVoce(952));
    EXPECT_EQ(ModMain::FileFirmwareScelto, ModMain::PercorsoFirmwareNuovoHw);
}

class UpXsiSuLinea : public AggiornamentoInterrottoSuLinea {
protected:
    void SetUp() override {
        AggiornamentoInterrottoSuLinea::SetUp();
        FirmwareProgrammazione::SalvaConfigurazione = nullptr;
        FirmwareProgrammazione::CaricaConfigurazione = nullptr;
    }
    // An ECU of the default record (with `seriale`, that serial number) and a
    // threshold table of its own, whose same-release update, its
    // configuration saved, is cut short at the first write.
    void AggiornamentoInterrotto(const TabellaSoglie& soglie, int seriale = -1) {
        ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(soglie));
        if (seriale >= 0) {
            const std::string& r = TabellaBlocchi[5].UltimaRisposta;
            ASSERT_GT(r.size(), 6u);
            std::string dati = r.substr(5, r.size() - 6);
            dati[0] = static_cast<char>(seriale);
            ASSERT_NO_FATAL_FAILURE(ScriviRecordEcu(dati));
            MDIFrm::ConnettiCentralina();
            ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        }
        ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::PrimaScrittura));
    }
    // The next start on an ECU of the default record in its boot loader, as an
    // update cut short leaves it: the page opens, Update and Program.
    void ProgrammaCentralinaInBoot() {
        ModPipe::TerminaProcessoCom();
        ASSERT_NO_FATAL_FAILURE(AvviaSuLinea({"Centralina=boot", "Motore=fermo"}));
        ScegliImmagine(ImmagineCorta());
        ModMain::StatoConnessione = STATO_RICERCA;
        ModMain::RiconnessioneRichiesta = 1;
        Ui().Azzera();
        Tick();
        ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
        ASSERT_NO_FATAL_FAILURE(ModoFirmware());
        Piattaforma::Copione::Azzera();
        SupportoTest::Clic(Pagina().CmdOk);
        Tick();
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // An update of the image `d` through the page on the ECU connected, to its end and the reconnect.
    void AggiornaDallaPagina(const Scrittura::Descrizione& d) {
        ScegliImmagine(d);
        Ui().SelezioneScheda(SCHEDA_FIRMWARE);
        ASSERT_NO_FATAL_FAILURE(ModoFirmware());
        SupportoTest::Clic(Pagina().CmdOk);
        ASSERT_EQ(ModMain::AggiornamentoFirmware, 2) << TestoEtichetta(Pagina().LblMsg);
        Tick();
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // The line back on the fixture's own ECU, left in its boot loader, and the reconnect.
    void TornaAllaPrima() {
        ASSERT_TRUE(relay().CambiaCentralina(ecu().Dispositivo()));
        Ui().Azzera();
        ModMain::RiconnessioneRichiesta = 1;
        Tick();
        ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    }
    // Update and Program on the ECU connected in its boot loader: the page
    // says that its copy `copia` went back, and after the reconnect the ECU
    // holds `prima`.
    void ProgrammaConLaCopia(const std::string& copia, const std::map<std::string, std::string>& prima) {
        ASSERT_NO_FATAL_FAILURE(ModoFirmware());
        SupportoTest::Clic(Pagina().CmdOk);
        EXPECT_EQ(TestoEtichetta(Pagina().LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(950) + " " + copia);
        Tick();
        Tick();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        EXPECT_EQ(ConfigurazioneEcu(), prima);
    }
    // The configuration the ECU holds now, as SezioniConfigurazione gives it.
    std::map<std::string, std::string> ConfigurazioneEcu() {
        const std::string f = base.File("bin/ecu.xsi");
        if (!ModMain::SalvaConfigurazioneDaEcu(f)) return {};
        return SezioniConfigurazione(f);
    }
    std::string SoglieEcu() { return ConfigurazioneEcu()["[BLK_5]"]; }
    // The texts of the boxes shown since the last Azzera.
    static std::vector<std::string> Messaggi() {
        std::vector<std::string> m;
        for (const auto& e : Piattaforma::Copione::Messaggi()) m.push_back(e.testo.toStdString());
        return m;
    }
};

TEST_F(UpXsiSuLinea, UnaConfigurazioneDiUnAltraCentralinaNonEntra) {
    // Another ECU (another serial number) had its same-release update cut
    // short, its configuration saved; this ECU, with no record of its own,
    // is programmed from its boot loader. The other ECU's configuration
    // never goes into this one, nor is its record or copy touched: the
    // default goes in, and the page says no saved configuration was found.
    ASSERT_NO_FATAL_FAILURE(AggiornamentoInterrotto(SoglieProprie, 0x77));
    const std::string registroAltra = RegistroAggiornamento(), copiaAltra = CopiaAggiornamento();
    const auto salvata = SupportoTest::LeggiFile(copiaAltra), registrata = SupportoTest::LeggiFile(registroAltra);
    const std::string soglieAltra = SezioniConfigurazione(copiaAltra)["[BLK_5]"];
    ASSERT_FALSE(soglieAltra.empty());
    ASSERT_FALSE(registrata.empty());

    ASSERT_NO_FATAL_FAILURE(ProgrammaCentralinaInBoot());
    EXPECT_EQ(TestoEtichetta(Pagina().LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(947));
    EXPECT_NE(SoglieEcu(), soglieAltra);
    EXPECT_EQ(SupportoTest::LeggiFile(copiaAltra), salvata);
    EXPECT_EQ(SupportoTest::LeggiFile(registroAltra), registrata);
}

TEST_F(UpXsiSuLinea, UnaConfigurazioneCheNonSiCaricaNonSiDiceCaricata) {
    // This ECU's copy, saved by its update cut short, was cut after its
    // firmware record: the loader refuses it with its box, and the page does
    // not say that the ECU holds it again but names it to load by hand.
    ASSERT_NO_FATAL_FAILURE(AggiornamentoInterrotto(SoglieProprie));
    const std::string copia = CopiaAggiornamento();
    const auto intera = SupportoTest::LeggiFile(copia);
    const auto blk3 = intera.find("[BLK_3]");
    ASSERT_NE(blk3, std::string::npos);
    SupportoTest::ScriviFile(copia, intera.substr(0, blk3 + 20));

    ASSERT_NO_FATAL_FAILURE(ProgrammaCentralinaInBoot());
    EXPECT_EQ(TestoEtichetta(Pagina().LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(946) + " " + copia);
    EXPECT_FALSE(Piattaforma::Copione::Messaggi().empty());
}

TEST_F(UpXsiSuLinea, SenzaConfigurazioneSalvataLaPaginaDiceQualeHaLaCentralina) {
    // No record and no copy of this ECU: the default goes in, and the page
    // says so; the box with the same account waits for the technician.
    std::filesystem::remove(ModMain::PercorsoConfigUp);
    ASSERT_NO_FATAL_FAILURE(ProgrammaCentralinaInBoot());
    EXPECT_EQ(TestoEtichetta(Pagina().LblMsg), "\r\n" + Voce(21) + "\r\n" + ModMain::TestoVoce(947));
    EXPECT_EQ(Messaggi(), std::vector<std::string>{ModMain::TestoVoce(947)});
}

TEST_F(UpXsiSuLinea, DueCentralineCiascunaConLaPropria) {
    // ECU A's same-release update is cut short at the first write: A stays in
    // its boot loader, its configuration only in its copy. ECU B is then
    // connected (not a word about A's update) and updated to the end. Back on
    // A, Update and Program give A its own configuration back, and B keeps
    // its own: not one byte of either goes into the other.
    constexpr TabellaSoglie SoglieB{38, 22, 12, 16, 7, 2, 17, 25, 31, 42, 26, 2, 19, 0xFD, 0x03, 0x48};
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    const auto primaA = ConfigurazioneEcu();
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::PrimaScrittura, SoglieNuovoFirmware));
    const std::string copiaA = CopiaAggiornamento();
    ASSERT_TRUE(std::filesystem::is_regular_file(copiaA));

    CentralinaSuPty ecuB(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false, {"Motore=fermo"});
    ASSERT_FALSE(ecuB.Dispositivo().empty());
    ASSERT_TRUE(relay().CambiaCentralina(ecuB.Dispositivo()));
    Avvia();
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieB));
    std::string datiB = TabellaBlocchi[5].UltimaRisposta.substr(5, TabellaBlocchi[5].UltimaRisposta.size() - 6);
    datiB[0] = static_cast<char>(datiB[0] ^ 0x22);
    ASSERT_NO_FATAL_FAILURE(ScriviRecordEcu(datiB));
    Piattaforma::Copione::Azzera();
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::RiconnessioneRichiesta = 1;
    Tick();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_TRUE(Messaggi().empty());
    const auto primaB = ConfigurazioneEcu();
    ASSERT_NE(primaB.at("[BLK_5]"), primaA.at("[BLK_5]"));
    ASSERT_NO_FATAL_FAILURE(AggiornaDallaPagina(ImmagineCorta()));
    EXPECT_EQ(ConfigurazioneEcu(), primaB);
    EXPECT_NE(CopiaAggiornamento(), copiaA);

    ASSERT_NO_FATAL_FAILURE(TornaAllaPrima());
    ASSERT_NO_FATAL_FAILURE(ProgrammaConLaCopia(copiaA, primaA));
}

TEST_F(UpXsiSuLinea, SenzaCopiaDelTentativoEntraLaPredefinita) {
    // An earlier same-release update of this ECU left its copy; the
    // technician then changed the ECU, and a release change (which saves
    // nothing) was cut short at the first write. Programmed back to the
    // release it ran, the ECU gets the default, as that attempt's record
    // says, never the older copy: the page and a box that stays until it is
    // closed name the older copy for loading by hand, which is left as it was.
    constexpr TabellaSoglie SoglieModificate{41, 21, 11, 15, 8, 1, 16, 24, 30, 41, 27, 3, 18, 0xFE, 0x04, 0x58};
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    ASSERT_NO_FATAL_FAILURE(AggiornaDallaPagina(ImmagineCorta()));
    const std::string copia = CopiaAggiornamento();
    const auto precedente = SupportoTest::LeggiFile(copia);
    ASSERT_FALSE(precedente.empty());
    ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieModificate));

    auto altra = ImmagineCorta();
    altra.revisione = 3;
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(altra, Interruzione::PrimaScrittura));
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    ScegliImmagine(ImmagineCorta());
    ASSERT_NO_FATAL_FAILURE(ModoFirmware());
    Piattaforma::Copione::Azzera();
    SupportoTest::Clic(Pagina().CmdOk);
    const std::string resoconto = ModMain::TestoVoce(992) + " " + copia;
    EXPECT_EQ(TestoEtichetta(Pagina().LblMsg), "\r\n" + Voce(21) + "\r\n" + resoconto);
    const auto m = Piattaforma::Copione::Messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo.toStdString(), resoconto);
    Tick();
    Tick();
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_EQ(SoglieEcu(), SezioniConfigurazione(ModMain::PercorsoConfigDefault)["[BLK_5]"]);
    EXPECT_EQ(SupportoTest::LeggiFile(copia), precedente);
}

TEST_F(UpXsiSuLinea, RicaricamentoUccisoNonLasciaRegistriDiCaricamento) {
    // A release change whose reload of the default, after the restart, is
    // killed at its first map write: its load record is named from the ECU as
    // it answers then. The next start finishes the update (one box, 948) and
    // removes every record the update left: no load record waits for this
    // ECU under any identification, and a later connect says nothing.
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    const std::string registro = RegistroAggiornamento();
    auto altra = ImmagineCorta();
    altra.revisione = 3;
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(altra, Interruzione::PrimaMappaRicaricata));
    ASSERT_TRUE(std::filesystem::is_regular_file(registro));
    const auto caricamenti = [this] {
        std::vector<std::string> r;
        std::error_code e;
        for (const auto& f : std::filesystem::directory_iterator(base.File("Tune"), e))
            if (f.path().filename().string().rfind("Caricamento_", 0) == 0) r.push_back(f.path().string());
        return r;
    };
    ASSERT_EQ(caricamenti().size(), 1u);

    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_EQ(ModMain::LeggiRevisioneFw(TabellaBlocchi[0].UltimaRisposta), 3);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{ModMain::TestoVoce(948) + "\r\n" + ModMain::PercorsoConfigDefault});
    EXPECT_TRUE(caricamenti().empty());
    EXPECT_FALSE(std::filesystem::exists(registro));
    Piattaforma::Copione::Azzera();
    ModMain::RiconnessioneRichiesta = 1;
    Tick();
    EXPECT_TRUE(Messaggi().empty());
}

TEST_F(UpXsiSuLinea, SoloUnRiavvioAnnotatoFinisceLAggiornamento) {
    // An update of ECU A to the very image it runs (the release it runs then
    // tells nothing of how far the update got), killed before the entry
    // frame, at the first write or after the restart; the next start on A or
    // on B, an ECU alike in block 5 with settings of its own. Cut before the
    // entry, nothing was programmed: the record goes with a box saying so,
    // nothing is written. Cut at the first write, A waits in its boot loader:
    // B gets nothing and not a word, and A's Update and Program give A its own
    // configuration back. Cut after the restart, A is finished. A record of
    // earlier versions (no step noted) is never finished by a connect: named
    // once per run with the file to load by hand.
    constexpr TabellaSoglie SoglieB{38, 22, 12, 16, 7, 2, 17, 25, 31, 42, 26, 2, 19, 0xFD, 0x03, 0x48};
    auto stessa = ImmagineCorta();
    stessa.giorno = Scrittura::ImmagineNuovoHw().giorno;
    enum class Chi { A, B, AConRegistroVecchio };
    const struct Caso {
        Interruzione punto;
        Chi chi;
    } casi[] = {{Interruzione::Ingresso, Chi::A},       {Interruzione::Ingresso, Chi::B},
                {Interruzione::PrimaScrittura, Chi::A}, {Interruzione::PrimaScrittura, Chi::B},
                {Interruzione::Riavvio, Chi::A},        {Interruzione::Riavvio, Chi::AConRegistroVecchio}};
    for (size_t i = 0; i < std::size(casi); ++i) {
        const Caso& c = casi[i];
        SCOPED_TRACE(i);
        // A serial number of A's own in each case: one record per case.
        ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
        const std::string& r5 = TabellaBlocchi[5].UltimaRisposta;
        ASSERT_GT(r5.size(), 6u);
        std::string recordA = r5.substr(5, r5.size() - 6);
        recordA[0] = static_cast<char>(0x40 + i);
        ASSERT_NO_FATAL_FAILURE(ScriviRecordEcu(recordA));
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        const auto primaA = ConfigurazioneEcu();
        const std::string registro = RegistroAggiornamento(), copia = CopiaAggiornamento();
        // Past the entry, settings the ECU loses to the update: only its copy brings them back.
        ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(
            stessa, c.punto, c.punto == Interruzione::Ingresso ? std::nullopt : std::optional(SoglieNuovoFirmware)));
        ASSERT_TRUE(std::filesystem::is_regular_file(registro));
        if (c.chi == Chi::AConRegistroVecchio) {
            auto r = ModMain::LeggiFileRegistro(registro);
            ASSERT_TRUE(r);
            r->Valori.erase("FASE");
            ASSERT_TRUE(ModMain::ScriviRegistro(registro, r->Identita, {r->Valori.begin(), r->Valori.end()}));
        }
        const std::string testoRegistro = SupportoTest::LeggiFile(registro);
        std::optional<CentralinaSuPty> ecuB;
        std::map<std::string, std::string> primaB;
        if (c.chi == Chi::B) {
            ecuB.emplace(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                         std::vector<std::string>{"Motore=fermo"});
            ASSERT_TRUE(relay().CambiaCentralina(ecuB->Dispositivo()));
            Avvia();
            ASSERT_NO_FATAL_FAILURE(ScriviSoglieEcu(SoglieB));
            ASSERT_NO_FATAL_FAILURE(ScriviRecordEcu(recordA));
            // B as it is, read with A's record out of the way.
            std::filesystem::rename(registro, registro + ".via");
            ASSERT_NO_FATAL_FAILURE(Riavvia());
            ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
            primaB = ConfigurazioneEcu();
            ASSERT_NE(primaB.at("[BLK_5]"), primaA.at("[BLK_5]"));
            std::filesystem::rename(registro + ".via", registro);
        }

        ModPipe::TerminaProcessoCom();
        const int32_t mappe = relay().Passate(CMD_WRITE_MAP);
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riavvia());
        const auto comandi = Comandi();
        const auto scritture5 = std::count(comandi.begin(), comandi.end(), CMD_WRITE_BLK5);
        const int32_t mappeScritte = relay().Passate(CMD_WRITE_MAP) - mappe;
        const auto m = Messaggi();
        if (c.punto == Interruzione::PrimaScrittura && c.chi == Chi::A) {
            EXPECT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
        } else {
            ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
        }
        switch (c.punto) {
        case Interruzione::Ingresso:
            EXPECT_EQ(m, std::vector<std::string>{ModMain::TestoVoce(994) + "\r\n" + registro});
            EXPECT_TRUE(!m.empty() &&
                        Piattaforma::Copione::Messaggi()[0].icona == Piattaforma::IconaMessaggio::Informazione);
            EXPECT_EQ(scritture5, 0);
            EXPECT_EQ(mappeScritte, 0);
            EXPECT_FALSE(std::filesystem::exists(registro));
            EXPECT_EQ(ConfigurazioneEcu(), c.chi == Chi::B ? primaB : primaA);
            break;
        case Interruzione::PrimaScrittura:
            EXPECT_TRUE(m.empty());
            EXPECT_EQ(scritture5, 0);
            EXPECT_EQ(mappeScritte, 0);
            EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);
            if (c.chi == Chi::B) {
                EXPECT_EQ(ConfigurazioneEcu(), primaB);
                // Back on A, in its boot loader: its record and copy waited for it.
                ASSERT_NO_FATAL_FAILURE(TornaAllaPrima());
            }
            ASSERT_NO_FATAL_FAILURE(ProgrammaConLaCopia(copia, primaA));
            break;
        default:
            if (c.chi == Chi::A) {
                EXPECT_EQ(m, std::vector<std::string>{ModMain::TestoVoce(948) + "\r\n" + copia});
                EXPECT_EQ(scritture5, 1);
                EXPECT_FALSE(std::filesystem::exists(registro));
                EXPECT_EQ(ConfigurazioneEcu(), primaA);
                break;
            }
            EXPECT_EQ(m, std::vector<std::string>{ModMain::TestoVoce(995) + "\r\n" + copia + "\r\n" + registro});
            EXPECT_EQ(scritture5, 0);
            EXPECT_EQ(mappeScritte, 0);
            EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);
            EXPECT_NE(ConfigurazioneEcu(), primaA);
            Piattaforma::Copione::Azzera();
            ModMain::RiconnessioneRichiesta = 1;
            Tick();
            EXPECT_TRUE(Messaggi().empty());
            break;
        }
        std::filesystem::remove(registro);
        std::filesystem::remove(copia);
    }
}

TEST_F(UpXsiSuLinea, UnaRipresaInterrottaPrimaDellIngressoAspettaLaSuaCentralina) {
    // A's update is cut at the first write, and its Update and Program from
    // the boot loader are cut in turn before the entry frame: A left its
    // firmware long before, so an ECU alike in block 5 connecting then gets
    // nothing and not a word, and A's record waits for it: A's next Update
    // and Program give A its own configuration back.
    ASSERT_NO_FATAL_FAILURE(CentralinaConSoglie(SoglieProprie));
    const auto primaA = ConfigurazioneEcu();
    const std::string registro = RegistroAggiornamento(), copia = CopiaAggiornamento();
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::PrimaScrittura, SoglieNuovoFirmware));
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(TabellaBlocchi[0].UltimaRisposta, ModMain::FirmaHardware[0]);
    ASSERT_NO_FATAL_FAILURE(ProgrammaInFiglio(ImmagineCorta(), Interruzione::Ingresso));
    const std::string testoRegistro = SupportoTest::LeggiFile(registro);
    ASSERT_FALSE(testoRegistro.empty());

    CentralinaSuPty ecuB(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false, {"Motore=fermo"});
    ASSERT_TRUE(relay().CambiaCentralina(ecuB.Dispositivo()));
    Piattaforma::Copione::Azzera();
    ASSERT_NO_FATAL_FAILURE(Riavvia());
    ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);

    ASSERT_NO_FATAL_FAILURE(TornaAllaPrima());
    ASSERT_NO_FATAL_FAILURE(ProgrammaConLaCopia(copia, primaA));
}
