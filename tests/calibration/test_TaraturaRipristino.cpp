// The restore of a calibration cut short, through the serial line: only into
// the ECU the copies were taken from, from a record that outlives the
// program, with one box that says what the ECU holds.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calibration/FissaggioTaratura.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "config/ModMainCaricamentoInterrotto.h"
#include "core/ModBlckFile.h"
#include "engine/ModMainConnessione.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/DevLister.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckVettori.h"
#include "config/ModMainConfigurazioneEcu.h"
#include "support/AtteseLinea.h"
#include "support/RichiestaProva.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"

namespace {

namespace fs = std::filesystem;

// The shell's forwarding of the connect-time restore and load note.
class InterfacciaRipristino : public RegistratoreInterfaccia {
public:
    void RipristinaDatiTaratura() override { MDIFrm::RipristinaDatiTaratura(); }
    void CaricamentoNonFinito() override { ModMain::CaricamentoNonFinito(); }
};

class RipristinoSuLinea : public FissaggioTaratura {
protected:
    void SetUp() override {
        FissaggioTaratura::SetUp();
        radice_ = DevLister::RadiceSysfs;
        DevLister::RadiceSysfs = base.File("sys");
        fs::create_directories(DevLister::RadiceSysfs);
        ui.reset();
        ui = std::make_unique<InterfacciaRipristino>();
        ui->testoChiudiObd = Voce(34);
        fs::copy_file(std::string(MONDARO_SORGENTI) + "/data/lng/ParaTun.txt", base.File("lng/ParaTun.txt"),
                      fs::copy_options::overwrite_existing);
        // A search that never connects is stopped, and fails below.
        ui->alMessaggioRicerca = [this](const std::string&) {
            if (ui->messaggiRicerca.size() == 20) ModMain::LineaPersa = 1;
        };
    }
    void TearDown() override {
        DevLister::RadiceSysfs = radice_;
        FissaggioTaratura::TearDown();
    }
    // The real connect procedure with its download.
    void ConnettiSuLinea() {
        ModMain::StatoConnessione = STATO_RICERCA;
        ui->messaggiRicerca.clear();
        MDIFrm::ConnettiCentralina();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }
    // One standalone ECU behind a relay, the companion on the relay's line
    // and the ECU connected through it; with `seme`, maps, table and vectors
    // of its own first.
    struct Banco {
        CentralinaSuPty ecu;
        RelayCorrotto relay;
        Banco(const std::string& programma, const std::string& setcom)
            : ecu(programma, setcom, false, {"Motore=caldo"}), relay(ecu.Dispositivo()) {}
    };
    std::unique_ptr<Banco> Prepara(int seme) {
        auto b = std::make_unique<Banco>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"));
        EXPECT_FALSE(b->ecu.Dispositivo().empty());
        EXPECT_FALSE(b->relay.Dispositivo().empty());
        CompagnoSuLinea(b->relay.Dispositivo());
        ConnettiSuLinea();
        if (seme != 0) {
            Semina(seme);
            ConnettiSuLinea();
        }
        return b;
    }
    // Two ECUs alike in identity (the same seeds), and a relay on B (`suB`)
    // or A with the companion connected through it.
    struct DueCentraline {
        CentralinaSuPty ecuA, ecuB;
        RelayCorrotto relay;
        DueCentraline(const std::string& programma, const std::string& setcom, bool suB)
            : ecuA(programma, setcom, false, {"Motore=caldo"}), ecuB(programma, setcom, false, {"Motore=caldo"}),
              relay((suB ? ecuB : ecuA).Dispositivo()) {}
    };
    std::unique_ptr<DueCentraline> PreparaDue(bool suB) {
        auto d = std::make_unique<DueCentraline>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), suB);
        EXPECT_FALSE(d->ecuA.Dispositivo().empty());
        EXPECT_FALSE(d->ecuB.Dispositivo().empty());
        EXPECT_FALSE(d->relay.Dispositivo().empty());
        CompagnoSuLinea(d->relay.Dispositivo());
        ConnettiSuLinea();
        return d;
    }
    // The link timer's reconnect, as after a run that lost the line or at start-up.
    void Riconnessione() {
        ModMain::RiconnessioneRichiesta = 1;
        ModMain::StatoConnessione = STATO_CONNESSO;
        ui->messaggiRicerca.clear();
        MDIFrm::Timer1Attivo = 0;
        MDIFrm::Timer1_Timer();
        ASSERT_EQ(ModMain::StatoConnessione, STATO_CONNESSO);
    }

    // Everything a calibration or a restore may write: blocks 2, 3, 9, 15,
    // the three map pages, the table, the vectors, and the OBD map's result
    // table; block 2's fuel state and the live counters left out.
    struct Fotografia {
        StatoEcu stato;
        PaginaMappa adat{}, mape{};
        std::string risultato;
    };
    Fotografia Fotografa() {
        Fotografia f;
        f.stato = LeggiStatoEcu();
        EXPECT_EQ(ModBlck::LeggiMappaAdat(f.adat), ModPipe::EsitoTransazione::Fatta);
        EXPECT_EQ(ModBlck::LeggiMappaMape(f.mape), ModPipe::EsitoTransazione::Fatta);
        std::string b, g, i;
        EXPECT_EQ(ModBlck::LeggiTabelleMappetta(b, g, f.risultato, i), ModPipe::EsitoTransazione::Fatta);
        return f;
    }
    // Bytes of `dopo` that differ from `prima` in the maps, table, vectors and
    // result table, and the blocks compared value by value.
    static size_t ByteDiversi(const Fotografia& prima, const Fotografia& dopo) {
        size_t n = 0;
        auto pagina = [&n](const PaginaMappa& a, const PaginaMappa& b) {
            for (size_t r = 0; r < RighePaginaMappa; ++r)
                for (size_t k = 0; k < ColonnePaginaMappa; ++k) n += a[r][k] != b[r][k];
        };
        pagina(prima.stato.mappa, dopo.stato.mappa);
        pagina(prima.adat, dopo.adat);
        pagina(prima.mape, dopo.mape);
        for (size_t k = 0; k < prima.stato.soglie.size(); ++k) n += prima.stato.soglie[k] != dopo.stato.soglie[k];
        for (size_t k = 0; k < prima.stato.rpm.size(); ++k) n += prima.stato.rpm[k] != dopo.stato.rpm[k];
        for (size_t k = 0; k < prima.stato.tinj.size(); ++k) n += prima.stato.tinj[k] != dopo.stato.tinj[k];
        n += prima.risultato != dopo.risultato;
        return n;
    }
    void Confronta(const Fotografia& prima, const Fotografia& dopo) {
        ConfrontaStatoEcu(prima.stato, dopo.stato);
        EXPECT_EQ(ByteDiversi(prima, dopo), 0u);
    }

    // Maps, table and vectors of this ECU's own, from `seme`.
    static void Semina(int seme) {
        PaginaMappa mappa{}, precedente{}, mape{};
        for (size_t r = 0; r < RighePaginaMappa; ++r)
            for (size_t k = 0; k < ColonnePaginaMappa; ++k) {
                mappa[r][k] = static_cast<uint8_t>(90 + (seme * 7 + 5 * r + 2 * k) % 70);
                mape[r][k] = static_cast<uint8_t>(100 + (seme * 11 + 3 * r + k) % 50);
            }
        TabellaSoglie soglie = {0x3C, 0x10, 0x0B, 0x11, 0x01, 0x03, 0x10, 0x18, 0x28, 0x1E, 0x05, 0x04, 0x02, 0x02,
                                static_cast<uint8_t>(0x0F + seme), 0x08};
        TabellaSoglie lette{};
        ASSERT_TRUE(ModBlck::ScriviMappaEcu(mappa, precedente, soglie, lette, 1));
        PaginaMappa tutte{};
        for (auto& riga : tutte) riga.fill(255);
        ASSERT_TRUE(ModBlck::ScriviMappaMape(mape, tutte));
        ModBlck::VettoreGiri rpm{};
        ModBlck::VettoreTempi tinj{};
        for (size_t i = 0; i < rpm.size(); ++i) rpm[i] = static_cast<uint8_t>(std::min<size_t>((i + seme) / 5, 23));
        for (size_t i = 0; i < tinj.size(); ++i) tinj[i] = static_cast<uint8_t>(std::min<size_t>((i + seme) / 7, 22));
        ASSERT_EQ(ModBlck::LeggiScriviVettori(rpm, tinj, -1), ModPipe::EsitoTransazione::Fatta);
    }

    // One run on the connected ECU; `alMessaggio` plays the line.
    void Calibra(const std::function<void(const std::string&)>& alMessaggio) {
        AzzeraTaratura();
        vista.messaggi.clear();
        vista.confermaSempre = true;
        vista.alMessaggio = [&](const std::string& t) {
            alMessaggio(t);
            if (t.find(VoceTune(17)) != std::string::npos) ModTaratura::StopTaratura = -1;
        };
        EXPECT_TRUE(EseguiConLimite());
        vista.alMessaggio = nullptr;
    }

    // The ECU wait of the child below, ms.
    static constexpr int32_t AttesaEcuFiglioMs = 15000;
    // `lavoro` in a child process with a companion of its own (the program
    // of a run), killed once `n` more replies to `comando` passed the relay;
    // the ECU takes nothing more from that moment until the kill, so the child
    // stops exactly there however slowly this process sees it. The companion
    // of this process is stopped first, the child's ends with it.
    void UccidiInFiglio(RelayCorrotto& relay, uint8_t comando, int32_t n, const std::function<void()>& lavoro) {
        ModPipe::TerminaProcessoCom();
        const int32_t prima = relay.Passate(comando);
        relay.SpegniDopo(comando, n);
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t figlio = SupportoTest::Biforca();
        if (figlio == 0) {
            ::close(tubo[0]);
            // Only the kill takes the ECU away: every reply before it comes,
            // however loaded the machine, and each ends its wait, so a long
            // ECU wait costs nothing. Once the ECU is silent the child waits
            // there until the kill, however late this process gets to it,
            // rather than run on to a failure of its own (a lost reply ends a
            // calibration with a communication error).
            base.Scrivi("bin/VirUzo.ini", "Modo=seriale\nBaud=115200\nAttesaEcuMs=" +
                                              std::to_string(AtteseLinea::Imposta(AttesaEcuFiglioMs)) +
                                              "\nCOM0=" + relay.Dispositivo() + "\n");
            int32_t compagno = 0;
            if (ModPipe::AvviaProcessoCom(base.File("bin"))) compagno = ModPipe::PidProcessoCom();
            if (::write(tubo[1], &compagno, sizeof compagno) != sizeof compagno || compagno == 0) ::_exit(2);
            std::string r;
            if (ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, r) != ModPipe::EsitoTransazione::Fatta) ::_exit(3);
            lavoro();
            // Ended before the ECU went silent: how far the run got, for the
            // failure below (the relay's counts live in the parent).
            std::fprintf(stderr, "child ended on its own: step %d, ok %d, stop %d\n",
                         static_cast<int>(ModTaratura::PassoTaratura), static_cast<int>(ModTaratura::OkTaratura),
                         static_cast<int>(ModTaratura::StopTaratura));
            for (const auto& m : vista.messaggi) std::fprintf(stderr, "  message: %s\n", m.c_str());
            std::fflush(stderr);
            ::_exit(5);
        }
        ::close(tubo[1]);
        int32_t compagno = 0;
        const bool avviato = ::read(tubo[0], &compagno, sizeof compagno) == sizeof compagno;
        ::close(tubo[0]);
        int stato = 0;
        // Each reply passed is progress; a child that gets none for the shared
        // bound is taken as stuck.
        SupportoTest::FinoAProgresso(
            [&] { return relay.Passate(comando); },
            [&] { return avviato && relay.Passate(comando) < prima + n && ::waitpid(figlio, &stato, WNOHANG) == 0; });
        const bool ucciso = ::kill(figlio, SIGKILL) == 0;
        ::waitpid(figlio, &stato, 0);
        if (compagno > 0 && !SupportoTest::AttendiFineProcesso(compagno)) {
            ::kill(compagno, SIGKILL);
            SupportoTest::AttendiFineProcesso(compagno);
        }
        relay.spenta = false;
        ASSERT_TRUE(avviato);
        ASSERT_TRUE(ucciso && WIFSIGNALED(stato)) << "the child ended on its own: " << WEXITSTATUS(stato);
        ASSERT_GE(relay.Passate(comando), prima + n);
    }

    // A calibration's program killed as `UccidiInFiglio` does (it connects,
    // runs `primaDellaTaratura`, then calibrates); this process connected
    // again with nothing of the run in memory.
    void TaraturaUccisa(RelayCorrotto& relay, uint8_t comando, int32_t n,
                        const std::function<void()>& primaDellaTaratura = [] {}) {
        UccidiInFiglio(relay, comando, n, [&] {
            ModMain::StatoConnessione = STATO_RICERCA;
            MDIFrm::ConnettiCentralina();
            if (ModMain::StatoConnessione != STATO_CONNESSO) ::_exit(4);
            primaDellaTaratura();
            Calibra([](const std::string&) {});
        });
        if (HasFatalFailure()) return;
        CompagnoSuLinea(relay.Dispositivo());
        ConnettiSuLinea();
        ASSERT_EQ(RegistriTaratura().size(), 1u);
        AzzeraTaratura();
        ModMain::RipristinoTaratura = 0.0;
    }
    // The box of a restore that left block 3 and map 0 as they were found,
    // and asks whether to keep the record or close it.
    std::string EsitoBlocco3EMappaLasciati() const {
        const std::string lasciata = ": " + Voce(ModTaratura::VoceParteCambiata);
        return Voce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" +
               ModTaratura::TestoRipristinoRighe(
                   {Voce(ModTaratura::VoceParteBlocco) + " 3" + lasciata, Voce(ModTaratura::VoceParteMappa) + lasciata}) +
               "\r\n\r\n" + Voce(ModTaratura::VoceSceltaRinvio);
    }

    static std::vector<fs::path> Registri(const std::string& cartella, const std::string& prefisso) {
        std::vector<fs::path> r;
        std::error_code e;
        for (const auto& f : fs::directory_iterator(cartella, e))
            if (f.path().filename().string().rfind(prefisso, 0) == 0) r.push_back(f.path());
        return r;
    }
    std::vector<fs::path> RegistriTaratura() { return Registri(base.File("Tune"), "Ripristino_"); }
    std::vector<fs::path> RegistriCaricamento() { return Registri(base.File("Tune"), "Caricamento_"); }

    // A whole configuration load (request 18) through the executor.
    static void Carica(const std::string& file) {
        ModMain::PercorsoCaricamento = file;
        ModMain::ImpostaRichiesta(REQ_LOAD_CONFIG_FILE);
        SupportoTest::EseguiRichiestaInAttesa();
        ModMain::RiconnessioneRichiesta = 0;
    }
    // The file loaded again: the load succeeds, leaves no record, and the ECU
    // equals the file (the load clears the OBD map's tables, so the result
    // table is left out).
    void CaricaDiNuovo(const std::string& file, Fotografia delFile) {
        Carica(file);
        EXPECT_TRUE(ModMain::UltimaRichiestaRiuscita);
        EXPECT_TRUE(RegistriCaricamento().empty());
        const Fotografia ecu = Fotografa();
        delFile.risultato = ecu.risultato;
        Confronta(delFile, ecu);
    }

    // One run the operator's Cancel stops at 57 % of its progress.
    void CalibraFermata(const std::function<void(const std::string&)>& alMessaggio) {
        vista.alPasso = [](const std::string& t) {
            if (t.find(" 57 %") != std::string::npos) ModTaratura::StopTaratura = -1;
        };
        Calibra(alMessaggio);
        vista.alPasso = nullptr;
    }
    // The path of the record of the ECU connected.
    static std::string RegistroAttuale() {
        return ModMain::PercorsoRipristinoTaratura + "_" + ModMain::ImprontaIdentita(ModMain::IdentitaCorrente(true)) + ".txt";
    }

    // Writes of the settings a calibration changes that passed the relay so
    // far: blocks 3, 9 and 15 and the map (block 2 also carries the fuel
    // state, which the run's switch to petrol writes first).
    static int32_t Scritture(RelayCorrotto& relay) {
        int32_t n = 0;
        for (const int comando : {0x11, 0x7F, 0x6F, static_cast<int>(CMD_WRITE_MAP)}) n += relay.Passate(static_cast<uint8_t>(comando));
        return n;
    }
    // The third map of the ECU rewritten whole, as a technician's edit would.
    static void ScriviTerzaMappa(PaginaMappa mape) {
        PaginaMappa tutte{};
        for (auto& riga : tutte) riga.fill(255);
        ASSERT_TRUE(ModBlck::ScriviMappaMape(mape, tutte));
    }

    // A value of `v` that is neither `a` nor `b`.
    static uint8_t Altro(uint8_t a, uint8_t b) {
        uint8_t v = static_cast<uint8_t>(a + 37);
        while (v == a || v == b) ++v;
        return v;
    }

    // Another tool's edit: block 3 value 6 and the first row of map 0 set to
    // values neither as before the run (`prima`) nor as the ECU holds them now.
    void ModificaBlocco3EMappa0(const StatoEcu& prima) {
        ASSERT_TRUE(LeggiBlocco(3));
        BloccoParametri b3 = TabellaBlocchi[3];
        ASSERT_GT(b3.Valori.size(), 6u);
        b3.Valori[6] = prima.blocco3[6] == b3.Valori[6] + 17 ? b3.Valori[6] + 18 : b3.Valori[6] + 17;
        ASSERT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Taratura, ModBlck::TramaDiBlocco(b3, CMD_WRITE_BLK3)),
                  ModPipe::EsitoTransazione::Fatta);
        PaginaMappa ora{};
        TabellaSoglie soglie{};
        ASSERT_EQ(ModBlck::LeggiMappaEcu(ora, soglie), ModPipe::EsitoTransazione::Fatta);
        PaginaMappa nuova = ora;
        for (size_t k = 0; k < ColonnePaginaMappa; ++k) nuova[0][k] = Altro(prima.mappa[0][k], ora[0][k]);
        TabellaSoglie stesse = soglie;
        ASSERT_TRUE(ModBlck::ScriviMappaEcu(nuova, ora, soglie, stesse, 0));
    }

    // The next connect writes the record back: one box says the ECU is as
    // before (or names what no command writes back), and it is, byte for
    // byte; no record is left.
    void RiconnessioneCheRipristina(const Fotografia& prima, const std::vector<int16_t>& voci = {}) {
        Piattaforma::Copione::Azzera();
        Riconnessione();
        EXPECT_EQ(Messaggi(), std::vector<std::string>{Esito(voci)});
        Confronta(prima, Fotografa());
        EXPECT_TRUE(RegistriTaratura().empty());
    }

    // Whether a message shown so far holds the text.
    bool MessaggioCon(const std::string& testo) const {
        return std::any_of(vista.messaggi.begin(), vista.messaggi.end(),
                           [&](const std::string& m) { return m.find(testo) != std::string::npos; });
    }

    std::string Esito(const std::vector<int16_t>& voci) const {
        return Voce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" + ModTaratura::TestoRipristino(voci);
    }

private:
    std::string radice_;
};

// The connect lost the third map's read (no page of it opened since), then a
// run lost the line at step 6's first map write: the copies still name this
// ECU, so the reconnect writes them back and says so.
TEST_F(RipristinoSuLinea, TerzaMappaNonLettaAlCollegamento) {
    const auto banco = Prepara(12);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    relay.MutoUnaVolta(CMD_READ_MAPE);
    ConnettiSuLinea();
    ASSERT_TRUE(ModMain::NonLette.Mappa[2]);

    Calibra([&](const std::string& t) {
        if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_WRITE_MAP;
    });
    ASSERT_EQ(ModTaratura::PassoTaratura, 6);
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
    relay.comandoMuto = -1;
    RiconnessioneCheRipristina(prima);
}

// Each test starts from an ECU with maps, table and vectors of its own, its
// configuration saved to `file` and photographed in `delFile`, then given
// other maps, table and vectors and connected again: loading the file has
// something to change.
class CaricamentoSuLinea : public RipristinoSuLinea {
protected:
    void SetUp() override {
        RipristinoSuLinea::SetUp();
        if (HasFatalFailure()) return;
        banco = Prepara(5);
        if (HasFatalFailure()) return;
        file = base.File("Data/a.qdl");
        ASSERT_TRUE(ModMain::SalvaConfigurazioneDaEcu(file));
        delFile = Fotografa();
        Semina(6);
        ConnettiSuLinea();
    }
    void TearDown() override {
        banco.reset();
        RipristinoSuLinea::TearDown();
    }
    std::unique_ptr<Banco> banco;
    std::string file;
    Fotografia delFile;
};

namespace {
// The ways a record question is left to nobody: Enter, Esc, the close box, the
// program's end while it stands, and the program already ending when it comes
// (the window closed during the start-up connect).
enum class SenzaScelta { Invio, Esc, Chiusura, Fine, GiaInChiusura };
constexpr std::pair<SenzaScelta, const char*> ModiSenzaScelta[] = {{SenzaScelta::Invio, "Enter"},
                                                                   {SenzaScelta::Esc, "Esc"},
                                                                   {SenzaScelta::Chiusura, "close box"},
                                                                   {SenzaScelta::Fine, "program's end"},
                                                                   {SenzaScelta::GiaInChiusura, "asked while ending"}};
void NessunoSceglie(SenzaScelta modo) {
    using Piattaforma::Copione::Gesto;
    switch (modo) {
    case SenzaScelta::Invio: Piattaforma::Copione::AccodaRisposta(Gesto::Invio); break;
    case SenzaScelta::Esc: Piattaforma::Copione::AccodaRisposta(Gesto::Esc); break;
    case SenzaScelta::Chiusura: Piattaforma::Copione::AccodaRisposta(Gesto::Chiusura); break;
    case SenzaScelta::Fine: Piattaforma::Copione::AccodaRisposta(Gesto::FineDelProgramma); break;
    case SenzaScelta::GiaInChiusura: Piattaforma::ChiudiAttese(); break;
    }
}
void RiscriviFile(const fs::path& p, const std::string& testo) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << testo;
}
} // namespace

// Each test starts from an ECU with maps, table and vectors of its own,
// photographed in `prima`, and the program of a run on it killed at step 6
// once two map chunks were acknowledged; this process connected again, with
// nothing of the run in memory and the record the run left.
class RipristinoDopoUccisione : public RipristinoSuLinea {
protected:
    void SetUp() override {
        RipristinoSuLinea::SetUp();
        if (HasFatalFailure()) return;
        banco = Prepara(3);
        if (HasFatalFailure()) return;
        prima = Fotografa();
        TaraturaUccisa(banco->relay, CMD_WRITE_MAP, 2);
    }
    void TearDown() override {
        banco.reset();
        RipristinoSuLinea::TearDown();
    }
    // The record put back as `testo` (no choice noted, so the question comes
    // again) and a reconnect whose question nobody answers, as `modo` says:
    // the record stays byte for byte (neither kept for later nor closed),
    // nothing is written, the ECU is `attesa`; the next connect asks again
    // (its question, `voceDomanda`, left by Esc once more).
    void RiconnessioneSenzaScelta(const fs::path& registro, const std::string& testo, SenzaScelta modo,
                                  const Fotografia& attesa, int16_t voceDomanda) {
        RiscriviFile(registro, testo);
        const int32_t scritture = Scritture(banco->relay);
        Piattaforma::Copione::Azzera();
        NessunoSceglie(modo);
        Riconnessione();
        Piattaforma::AmmettiAttese();
        EXPECT_EQ(Piattaforma::Copione::Messaggi().size(), modo == SenzaScelta::GiaInChiusura ? 0u : 1u);
        EXPECT_EQ(Leggi(registro.string()), testo);
        EXPECT_FALSE(fs::exists(registro.string() + ".chiuso"));
        EXPECT_EQ(Scritture(banco->relay), scritture);
        Confronta(attesa, Fotografa());

        Piattaforma::Copione::Azzera();
        Piattaforma::Copione::AccodaRisposta(Piattaforma::Copione::Gesto::Esc);
        Riconnessione();
        const auto domande = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(domande.size(), 1u);
        EXPECT_EQ(domande[0].pulsanti, Piattaforma::PulsantiMessaggio::SiNoAnnulla);
        const std::string domanda = domande[0].testo.toStdString();
        const std::string voce = Voce(voceDomanda);
        EXPECT_TRUE(domanda.size() > voce.size() && domanda.compare(domanda.size() - voce.size(), voce.size(), voce) == 0)
            << domanda;
        EXPECT_EQ(Leggi(registro.string()), testo);
        EXPECT_EQ(Scritture(banco->relay), scritture);
    }
    // The record rewritten as the earlier version of the program wrote it:
    // the parts as they were before the run, no note of what the run wrote,
    // of the clears or of its format.
    void RegistroComeLaVersionePrecedente(const fs::path& registro) {
        const auto letto = ModMain::LeggiFileRegistro(registro.string());
        ASSERT_TRUE(letto);
        ModMain::RigheRegistro righe;
        for (const char* chiave : {"B2", "B3", "B9", "B15", "MAPPA", "SOGLIE", "VRPM", "VTINJ", "T20"})
            if (letto->Valori.count(chiave)) righe.emplace_back(chiave, letto->Valori.at(chiave));
        ASSERT_TRUE(letto->Valori.count("MAPPA"));
        ASSERT_TRUE(ModMain::ScriviRegistro(registro.string(), letto->Identita, righe));
    }
    // Block 3 and map 0 changed by another tool after the kill: the ECU as a
    // restore that leaves those two as they are must find it.
    Fotografia CambiaBlocco3EMappa0() {
        ModificaBlocco3EMappa0(prima.stato);
        const Fotografia cambiata = Fotografa();
        Fotografia attesa = prima;
        attesa.stato.blocco3 = cambiata.stato.blocco3;
        attesa.stato.mappa = cambiata.stato.mappa;
        return attesa;
    }
    // Block 3 and map 0 changed by another tool, then a connect writes back
    // every other part and its question is left by Esc: the ECU it leaves,
    // and the record with its text, as they were before that connect.
    struct RegistroLasciato {
        Fotografia attesa;
        fs::path registro;
        std::string testo;
    };
    RegistroLasciato LasciatoDaUnCollegamento() {
        RegistroLasciato r{CambiaBlocco3EMappa0(), RegistriTaratura().at(0), {}};
        r.testo = Leggi(r.registro.string());
        Piattaforma::Copione::Azzera();
        Piattaforma::Copione::AccodaRisposta(Piattaforma::Copione::Gesto::Esc);
        Riconnessione();
        Confronta(r.attesa, Fotografa());
        return r;
    }
    std::unique_ptr<Banco> banco;
    Fotografia prima;
};

// Calibrate ECU A, lose the line at the first map-chunk write of step 6,
// move the cable to ECU B (same serial number, maps, table and vectors of its
// own) and reconnect: not one byte of A reaches B, and a box says B is not
// the ECU calibrated. Back on A, the copies go back where they came from.
TEST_F(RipristinoSuLinea, SoloAllaCentralinaTarata) {
    const auto due = PreparaDue(true);
    if (HasFatalFailure()) return;
    auto& [ecuA, ecuB, relay] = *due;
    Semina(1);
    ConnettiSuLinea();
    const std::string serieB = TabellaBlocchi[5].UltimaRisposta;
    const Fotografia primaB = Fotografa();

    relay.CambiaCentralina(ecuA.Dispositivo());
    ConnettiSuLinea();
    Semina(2);
    ConnettiSuLinea();
    ASSERT_EQ(TabellaBlocchi[5].UltimaRisposta, serieB) << "both ECUs carry the same serial number";
    const Fotografia primaA = Fotografa();
    ASSERT_GT(ByteDiversi(primaA, primaB), 500u);

    const int32_t mappeScritte = relay.Passate(CMD_WRITE_MAP);
    Calibra([&, &relay = relay](const std::string& t) {
        if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_WRITE_MAP;
    });
    ASSERT_EQ(ModTaratura::PassoTaratura, 6);
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
    EXPECT_EQ(relay.Passate(CMD_WRITE_MAP), mappeScritte);
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    // The cable to B, the reconnect, Cancel already pressed.
    relay.comandoMuto = -1;
    relay.CambiaCentralina(ecuB.Dispositivo());
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModTaratura::VoceCentralinaDiversa)});
    EXPECT_EQ(ByteDiversi(primaB, Fotografa()), 0u);
    Confronta(primaB, Fotografa());
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    // Back on A: the copies waited for it.
    relay.CambiaCentralina(ecuA.Dispositivo());
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Esito({})});
    Confronta(primaA, Fotografa());
    EXPECT_TRUE(RegistriTaratura().empty());
    // Once restored, a later connect writes nothing and says nothing.
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());
}

// The program killed at step 6 once two map chunks were acknowledged, then
// started again: the record it left brings the ECU back, byte for byte, at
// the first connect, and one box says so; the record is gone afterwards.
TEST_F(RipristinoDopoUccisione, UccisoAlPasso6ERiavviato) {
    // The program of the run, a child with its own companion, killed: half a
    // calibration in the ECU, the record beside it.
    EXPECT_GT(ByteDiversi(prima, Fotografa()), 0u);

    // The program again, with nothing of the run in memory: its first connect.
    RiconnessioneCheRipristina(prima);
}

// Killed at step 6, then killed again in the middle of the restore from the
// record (two map chunks written back): the record survives, and the next
// start's connect brings the ECU back byte for byte.
TEST_F(RipristinoDopoUccisione, UccisoNelRipristino) {
    auto& relay = banco->relay;

    UccidiInFiglio(relay, CMD_WRITE_MAP, 2, [] {
        ModMain::RiconnessioneRichiesta = 1;
        ModMain::StatoConnessione = STATO_CONNESSO;
        MDIFrm::Timer1Attivo = 0;
        MDIFrm::Timer1_Timer();
    });
    if (HasFatalFailure()) return;
    CompagnoSuLinea(relay.Dispositivo());
    ConnettiSuLinea();
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    AzzeraTaratura();
    RiconnessioneCheRipristina(prima);
}

// A record that cannot be read is named in one box and set aside: nothing is
// written, nothing crashes, and the next connect says nothing.
TEST_F(RipristinoSuLinea, RegistroDanneggiato) {
    const auto banco = Prepara(0);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    const std::string percorso = RegistroAttuale();
    const std::string intero = ModMain::ComponiRegistro(ModMain::IdentitaCorrente(true), {{"B2", "4201"}, {"B3", "ZZ"}});
    // A whole record of this ECU's blocks with one hex digit of block 2 changed.
    auto hex = [](size_t n) { return ModGlobFunct::ConvertiTestoInHex(TabellaBlocchi[n].UltimaRisposta); };
    std::string cambiato =
        ModMain::ComponiRegistro(ModMain::IdentitaCorrente(true), {{"B2", hex(2)}, {"B3", hex(3)}, {"B9", hex(9)}});
    const size_t cifra = cambiato.find("B2=") + 3 + 2 * 8;
    cambiato[cifra] = cambiato[cifra] == '1' ? '2' : '1';
    for (const std::string& testo : {intero, intero.substr(0, intero.size() / 2), std::string("\x01\x02garbage"),
                                     std::string(), cambiato}) {
        SCOPED_TRACE(testo.size());
        fs::create_directories(base.File("Tune"));
        ModBlck::ScriviFileSicuro(percorso, testo);
        const size_t scritture = relay.Passate(0x10) + relay.Passate(0x11) + relay.Passate(0x7F);
        Piattaforma::Copione::Azzera();
        Riconnessione();
        EXPECT_EQ(Messaggi(),
                  std::vector<std::string>{Voce(ModTaratura::VoceRegistroDanneggiato) + "\r\n" + percorso + ".illeggibile"});
        EXPECT_EQ(relay.Passate(0x10) + relay.Passate(0x11) + relay.Passate(0x7F), scritture);
        EXPECT_FALSE(fs::exists(percorso));
        Piattaforma::Copione::Azzera();
        Riconnessione();
        EXPECT_TRUE(Messaggi().empty());
        fs::remove(percorso + ".illeggibile");
    }
    Confronta(prima, Fotografa());
}

// The line lost in step 6's closing writes, once the table resets were
// answered (the error-memory clear gets no reply): after the reconnect the
// blocks, the map, the table, the vectors and the result table come back
// byte for byte, and the box names what no command writes back: the two
// tables cleared, the error memory perhaps.
TEST_F(RipristinoSuLinea, LineaPersaNelleScrittureFinali) {
    const auto banco = Prepara(4);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    ASSERT_GT(prima.risultato.size(), 100u);
    ASSERT_NE(prima.risultato.substr(6, 120), std::string(120, '\0')) << "a result table of the ECU's own";

    Calibra([&](const std::string& t) {
        if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_CLEAR_ERRORS;
    });
    ASSERT_EQ(ModTaratura::PassoTaratura, 6);
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
    relay.comandoMuto = -1;
    RiconnessioneCheRipristina(prima, {ModTaratura::VoceTabellaGasAzzerata, ModTaratura::VoceIstogrammaAzzerato,
                                       ModTaratura::VoceMemoriaErroriForseAzzerata});
}

// The immediate restore after the operator's Cancel says in one box that the
// ECU is as before, or names what was not written back (block 3's write
// refused during the restore; block 9, which the run did not change, is not
// written at all).
TEST_F(RipristinoSuLinea, RipristinoImmediatoDiceComeEra) {
    const auto banco = Prepara(0);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    struct Caso {
        const char* nome;
        bool rifiuta;
        std::vector<int16_t> voci;
    } casi[] = {{"all written back", false, {}}, {"block 3 refused", true, {ModTaratura::VoceNonRipristinatiBlocchi}}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Piattaforma::Copione::Azzera();
        const int32_t blocco9 = relay.Passate(CMD_WRITE_BLK9);
        CalibraFermata([&](const std::string& t) {
            if (c.rifiuta && t == VoceTune(7)) relay.comandoRifiutato = CMD_WRITE_BLK3;
        });
        relay.comandoRifiutato = -1;
        EXPECT_EQ(relay.Passate(CMD_WRITE_BLK9), blocco9);
        EXPECT_EQ(ModMain::RipristinoTaratura, 0.0);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{ModTaratura::TestoRipristino(c.voci)});
        EXPECT_EQ(RegistriTaratura().size(), c.rifiuta ? 1u : 0u);
        if (!c.rifiuta) Confronta(prima, Fotografa());
        for (const auto& r : RegistriTaratura()) fs::remove(r);
    }
}

// A load whose reply to a map chunk's write is lost says that the ECU runs
// part of the file and that loading it again completes it; loading it again
// makes the ECU equal to the file and leaves no record.
TEST_F(CaricamentoSuLinea, CaricamentoInterrotto) {
    auto& relay = banco->relay;

    relay.MutoUnaVolta(CMD_WRITE_MAP, 2);
    Piattaforma::Copione::Azzera();
    Carica(file);
    EXPECT_FALSE(ModMain::UltimaRichiestaRiuscita);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModMain::VoceCaricamentoInterrotto)});
    EXPECT_EQ(RegistriCaricamento().size(), 1u);
    EXPECT_GT(ByteDiversi(delFile, Fotografa()), 0u);

    Piattaforma::Copione::Azzera();
    CaricaDiNuovo(file, delFile);
    EXPECT_TRUE(Messaggi().empty());
}

// The program killed in the middle of a load (two map chunks written) and
// started again: its first connect to that ECU names the file whose load did
// not finish, once; loading it again completes it.
TEST_F(CaricamentoSuLinea, UccisoDuranteIlCaricamento) {
    auto& relay = banco->relay;

    UccidiInFiglio(relay, CMD_WRITE_MAP, 2, [this] { Carica(file); });
    if (HasFatalFailure()) return;

    CompagnoSuLinea(relay.Dispositivo());
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModMain::VoceCaricamentoNonFinito) + "\r\n" + file});
    EXPECT_GT(ByteDiversi(delFile, Fotografa()), 0u);
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());

    CaricaDiNuovo(file, delFile);
}

// Killed at step 6, then the technician changed the third map of that ECU
// before the next connect: the record no longer matches it whole, so nothing
// is written, but one box names the copies that wait (once per program run);
// with the map as it was, the restore writes them back.
TEST_F(RipristinoDopoUccisione, CopieInAttesaDiUnaCentralinaCambiata) {
    auto& relay = banco->relay;
    const fs::path registro = RegistriTaratura().at(0);

    PaginaMappa cambiata{};
    for (auto& riga : cambiata) riga.fill(77);
    ScriviTerzaMappa(cambiata);
    const int32_t scritture = Scritture(relay);
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModTaratura::VoceCopieInAttesa) + "\r\n" + registro.string()});
    EXPECT_EQ(Scritture(relay), scritture);
    EXPECT_TRUE(fs::exists(registro));
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(Scritture(relay), scritture);

    ScriviTerzaMappa(prima.mape);
    RiconnessioneCheRipristina(prima);
}

// Killed at step 6; at the next connect the restore is cut short (the map's
// first chunk refused), so the record waits. A new calibration started then first
// writes the copies back: refused again, it does not start; accepted, it
// starts from the ECU as it was, so that its own Cancel gives back that state.
TEST_F(RipristinoDopoUccisione, SecondaTaraturaPrimaDelRipristino) {
    auto& relay = banco->relay;

    relay.comandoRifiutato = CMD_WRITE_MAP;
    Piattaforma::Copione::Azzera();
    Riconnessione();
    ASSERT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    // Still refused: no run on the half state.
    Piattaforma::Copione::Azzera();
    const int32_t mappe = relay.Passate(CMD_WRITE_MAP);
    Calibra([](const std::string&) {});
    EXPECT_EQ(Messaggi().size(), 1u);
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    EXPECT_TRUE(MessaggioCon(Voce(ModTaratura::VoceTaraturaSuStatoParziale)));
    // Only the restore's own first chunk, refused again.
    EXPECT_EQ(relay.Passate(CMD_WRITE_MAP), mappe + 1);
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    // Accepted: the copies go back, the run starts, Cancel undoes it.
    relay.comandoRifiutato = -1;
    Piattaforma::Copione::Azzera();
    CalibraFermata([](const std::string&) {});
    EXPECT_EQ(Messaggi(), (std::vector<std::string>{Esito({}), ModTaratura::TestoRipristino({})}));
    Confronta(prima, Fotografa());
    EXPECT_TRUE(RegistriTaratura().empty());
}

// Killed at step 6; the first start's restore is cut short (the map's first
// chunk refused), so the record waits. The program started again, with
// nothing of the earlier start in memory: its restore writes the rest back
// and shows its box.
TEST_F(RipristinoDopoUccisione, RipristinoDiUnSecondoAvvioMostraIlSuoBox) {
    auto& relay = banco->relay;
    relay.comandoRifiutato = CMD_WRITE_MAP;
    Piattaforma::Copione::Azzera();
    Riconnessione();
    ASSERT_EQ(Messaggi().size(), 1u);
    ASSERT_EQ(RegistriTaratura().size(), 1u);
    relay.comandoRifiutato = -1;

    AzzeraTaratura();
    ModTaratura::ScartaCopieTaratura();
    ModTaratura::IdentitaTaratura = {};
    ModMain::RipristinoTaratura = 0.0;
    CompagnoSuLinea(relay.Dispositivo());
    RiconnessioneCheRipristina(prima);
}

// The record cannot be written (a folder stands at its path from the start,
// or from just before step 6's map rewrite): the run stops before the
// setting changes the record could not keep and says so with the path; what
// it had changed is written back at once; the ECU is as before.
TEST_F(RipristinoSuLinea, RegistroNonScrivibile) {
    const auto banco = Prepara(0);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    const std::string percorso = RegistroAttuale();
    struct Caso {
        const char* nome;
        int32_t passo;
        std::vector<std::string> messaggi;
    } casi[] = {{"from the start", 2, {}}, {"before the map rewrite", 6, {ModTaratura::TestoRipristino({})}}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.passo == 2) fs::create_directories(percorso);
        const int32_t mappe = relay.Passate(CMD_WRITE_MAP);
        const int32_t scritture = Scritture(relay);
        Piattaforma::Copione::Azzera();
        Calibra([&](const std::string& t) {
            if (t.find(VoceTune(45)) == std::string::npos || fs::is_directory(percorso)) return;
            fs::remove(percorso);
            fs::create_directories(percorso);
        });
        EXPECT_EQ(ModTaratura::PassoTaratura, c.passo);
        EXPECT_TRUE(MessaggioCon(Voce(ModTaratura::VoceRegistroNonScritto) + "\r\n" + percorso));
        EXPECT_EQ(Messaggi(), c.messaggi);
        if (c.passo == 2) {
            EXPECT_EQ(Scritture(relay), scritture);
        }
        EXPECT_EQ(relay.Passate(CMD_WRITE_MAP), mappe);
        EXPECT_EQ(ModMain::RipristinoTaratura, 0.0);
        Confronta(prima, Fotografa());
        fs::remove_all(percorso);
    }
}

} // namespace

namespace {

// A technician's edit of the third map through its editor: the undo copy
// keeps the page before the edit, the edited page is written.
void ModificaTerzaMappa() {
    ModMain::UndoDisponibile2 = 1;
    ModMain::UndoPagina2 = ModMain::MappaPagina2;
    for (auto& riga : ModMain::MappaPagina2)
        for (auto& cella : riga) cella = static_cast<uint8_t>(cella ^ 0x21);
    ModMain::ImpostaRichiesta(REQ_WRITE_MAP2);
    SupportoTest::EseguiRichiestaInAttesa();
    ASSERT_TRUE(ModMain::UltimaRichiestaRiuscita);
}

// A third-map edit, then a calibration of that ECU cut at step 6, by a line
// lost (the same program connects again) or by the program's end (a new one
// connects): the copies name the ECU as it holds its third map, so the
// connect writes them back, byte for byte.
TEST_F(RipristinoSuLinea, TerzaMappaModificataPrimaDellaTaratura) {
    const auto banco = Prepara(7);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    for (const bool uccisa : {false, true}) {
        SCOPED_TRACE(uccisa ? "killed" : "line lost");
        ConnettiSuLinea();
        // The program of the run makes the edit itself when it is killed.
        if (!uccisa) ModificaTerzaMappa();
        if (HasFatalFailure()) return;
        Fotografia prima = Fotografa();
        if (uccisa) {
            for (auto& riga : prima.mape)
                for (auto& cella : riga) cella = static_cast<uint8_t>(cella ^ 0x21);
            TaraturaUccisa(relay, CMD_WRITE_MAP, 2, ModificaTerzaMappa);
            if (HasFatalFailure()) return;
        } else {
            Calibra([&](const std::string& t) {
                if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_WRITE_MAP;
            });
            ASSERT_EQ(ModTaratura::PassoTaratura, 6);
            ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
            relay.comandoMuto = -1;
        }
        EXPECT_GT(ByteDiversi(prima, Fotografa()), 0u);
        ASSERT_EQ(RegistriTaratura().size(), 1u);
        RiconnessioneCheRipristina(prima);
    }
}

} // namespace

namespace {

// Killed at step 6 (two map chunks written); before the restart another tool
// changed block 3 and map 0. The restart writes back every other part, leaves
// those two as they are and names them; the record waits for them.
TEST_F(RipristinoDopoUccisione, CambiataTraUccisioneERiavvio) {
    const Fotografia attesa = CambiaBlocco3EMappa0();
    if (HasFatalFailure()) return;

    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{EsitoBlocco3EMappaLasciati()});
    Confronta(attesa, Fotografa());
    EXPECT_EQ(RegistriTaratura().size(), 1u);
}

// The same, and the technician keeps the record for later (once the
// folder lets the choice be written down): it notes the
// choice, and the next connect, with nothing more to write back, writes
// nothing and says nothing. Start asks again; closed there, with the ECU as
// it is, the record is kept beside itself as closed, and the new calibration
// starts from the ECU as it is now (its Cancel gives that state back).
TEST_F(RipristinoDopoUccisione, CambiataConservataPoiChiusaEPoiSiTara) {
    auto& relay = banco->relay;
    ModificaBlocco3EMappa0(prima.stato);
    if (HasFatalFailure()) return;
    const Fotografia cambiata = Fotografa();
    Fotografia attesa = prima;
    attesa.stato.blocco3 = cambiata.stato.blocco3;
    attesa.stato.mappa = cambiata.stato.mappa;
    const fs::path registro = RegistriTaratura().at(0);

    // Closed while its note cannot be written (a folder stands at its path):
    // the record stays as it was, and a box names the folder.
    const std::string testoRegistro = Leggi(registro.string());
    fs::create_directories(registro.string() + ".chiuso/occupato");
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    Riconnessione();
    EXPECT_EQ(Messaggi(), (std::vector<std::string>{EsitoBlocco3EMappaLasciati(),
                                                    Voce(ModTaratura::VoceSceltaNonScritta) + "\r\n" +
                                                        registro.parent_path().string()}));
    EXPECT_EQ(Leggi(registro.string()), testoRegistro);
    fs::remove_all(registro.string() + ".chiuso");

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{EsitoBlocco3EMappaLasciati()});
    Confronta(attesa, Fotografa());
    EXPECT_NE(Leggi(registro.string()).find("\nSCELTA=RINVIATA\r\n"), std::string::npos);

    const int32_t scritture = Scritture(relay) + relay.Passate(CMD_WRITE_BLK2);
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(Scritture(relay) + relay.Passate(CMD_WRITE_BLK2), scritture);
    EXPECT_TRUE(fs::exists(registro));

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    CalibraFermata([](const std::string&) {});
    EXPECT_EQ(Messaggi(), (std::vector<std::string>{EsitoBlocco3EMappaLasciati(), ModTaratura::TestoRipristino({})}));
    EXPECT_FALSE(MessaggioCon(Voce(ModTaratura::VoceTaraturaSuStatoParziale)));
    EXPECT_GT(ModTaratura::PassoTaratura, 0);
    EXPECT_FALSE(fs::exists(registro));
    EXPECT_NE(Leggi(registro.string() + ".chiuso").find("\nSCELTA=CHIUSA\r\n"), std::string::npos);
    Confronta(attesa, Fotografa());
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());
}

// The record as the earlier version of the program wrote it (the parts as
// they were before the run, no note of what the run wrote, of the clears or
// of its format), the ECU untouched since the kill: the box names it as
// such, names each part that differs from before as one whose change cannot
// be told (never as changed by another tool) and asks; written back on the
// technician's word, the ECU is as before, byte for byte, and the record goes.
TEST_F(RipristinoDopoUccisione, RegistroDellaVersionePrecedente) {
    const fs::path registro = RegistriTaratura().at(0);
    RegistroComeLaVersionePrecedente(registro);
    if (HasFatalFailure()) return;

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Riconnessione();
    const auto messaggi = Messaggi();
    ASSERT_EQ(messaggi.size(), 2u);
    const std::string titolo = Voce(ModTaratura::VoceTaraturaInterrottaFormatoPrecedente) + "\r\n\r\n";
    const std::string ignota = ": " + Voce(ModTaratura::VoceParteIgnota);
    EXPECT_EQ(messaggi[0].rfind(titolo + Voce(ModTaratura::VoceRipristinoIncompleto), 0), 0u) << messaggi[0];
    EXPECT_NE(messaggi[0].find(Voce(ModTaratura::VoceParteBlocco) + " 3" + ignota), std::string::npos);
    EXPECT_NE(messaggi[0].find(Voce(ModTaratura::VoceParteMappa) + ignota), std::string::npos);
    EXPECT_EQ(messaggi[0].find(Voce(ModTaratura::VoceParteCambiata)), std::string::npos);
    EXPECT_EQ(messaggi[1], titolo + ModTaratura::TestoRipristino({}));
    Confronta(prima, Fotografa());
    EXPECT_FALSE(fs::exists(registro));
}

// Killed at step 6, block 3 and map 0 then changed by another tool: the
// question whether to keep the record, answered by nobody, leaves the record
// byte for byte (neither kept for later, which would silence the next
// connects, nor closed), writes nothing to the ECU, and the next connect asks
// again. Only an explicit Yes keeps it for later, only an explicit No closes it.
TEST_F(RipristinoDopoUccisione, DomandaDelRegistroSenzaSceltaLoConserva) {
    const RegistroLasciato lasciato = LasciatoDaUnCollegamento();
    if (HasFatalFailure()) return;
    const Fotografia& attesa = lasciato.attesa;
    const fs::path& registro = lasciato.registro;
    const std::string& testo = lasciato.testo;

    for (const auto& [modo, come] : ModiSenzaScelta) {
        SCOPED_TRACE(come);
        RiconnessioneSenzaScelta(registro, testo, modo, attesa, ModTaratura::VoceSceltaRinvio);
    }

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Riconnessione();
    EXPECT_NE(Leggi(registro.string()).find("\nSCELTA=RINVIATA\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(registro.string() + ".chiuso"));
    Confronta(attesa, Fotografa());

    RiscriviFile(registro, testo);
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    Riconnessione();
    EXPECT_FALSE(fs::exists(registro));
    EXPECT_NE(Leggi(registro.string() + ".chiuso").find("\nSCELTA=CHIUSA\r\n"), std::string::npos);
    Confronta(attesa, Fotografa());
}

// The earlier version's record (no note of what the run wrote): its question
// answered by nobody writes nothing back (not the saved main map into an ECU
// whose data differ), leaves the record byte for byte (never noted as kept
// for later), and the next connect asks again; only an explicit Yes writes,
// only an explicit No closes.
TEST_F(RipristinoDopoUccisione, RegistroDellaVersionePrecedenteSenzaSceltaNonScrive) {
    const fs::path registro = RegistriTaratura().at(0);
    RegistroComeLaVersionePrecedente(registro);
    if (HasFatalFailure()) return;
    const std::string testo = Leggi(registro.string());
    const Fotografia tagliata = Fotografa();
    ASSERT_GT(ByteDiversi(prima, tagliata), 0u);

    for (const auto& [modo, come] : ModiSenzaScelta) {
        SCOPED_TRACE(come);
        RiconnessioneSenzaScelta(registro, testo, modo, tagliata, ModTaratura::VoceSceltaFormatoPrecedente);
    }

    // Closed on an explicit No, with the ECU as it is.
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::No);
    Riconnessione();
    EXPECT_FALSE(fs::exists(registro));
    EXPECT_NE(Leggi(registro.string() + ".chiuso").find("\nSCELTA=CHIUSA\r\n"), std::string::npos);
    Confronta(tagliata, Fotografa());
}

// Two ECUs alike in identification, ECU record, name and third map, but with
// map 0 and block 3 of their own. A's calibration loses the line at step 6;
// the cable goes to B: not one byte of A reaches B, the two parts are named.
// Back on A, its copies go back whole.
TEST_F(RipristinoSuLinea, GemelleDiverseNelContenuto) {
    const auto due = PreparaDue(true);
    if (HasFatalFailure()) return;
    auto& [ecuA, ecuB, relay] = *due;
    ModificaBlocco3EMappa0(Fotografa().stato);
    if (HasFatalFailure()) return;
    ConnettiSuLinea();
    const Fotografia primaB = Fotografa();
    const ModMain::IdentitaEcu identitaB = ModMain::IdentitaCorrente(true);

    relay.CambiaCentralina(ecuA.Dispositivo());
    ConnettiSuLinea();
    ASSERT_EQ(ModMain::IdentitaCorrente(true), identitaB) << "the two ECUs look alike";
    const Fotografia primaA = Fotografa();
    ASSERT_GT(ByteDiversi(primaA, primaB), 0u);
    ASSERT_NE(primaA.stato.blocco3, primaB.stato.blocco3);

    Calibra([&, &relay = relay](const std::string& t) {
        if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_WRITE_MAP;
    });
    ASSERT_EQ(ModTaratura::PassoTaratura, 6);
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
    relay.comandoMuto = -1;

    relay.CambiaCentralina(ecuB.Dispositivo());
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{EsitoBlocco3EMappaLasciati()});
    const Fotografia dopoB = Fotografa();
    EXPECT_EQ(ByteDiversi(primaB, dopoB), 0u);
    Confronta(primaB, dopoB);
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    relay.CambiaCentralina(ecuA.Dispositivo());
    RiconnessioneCheRipristina(primaA);
}

// Two ECUs alike in identity whose block 3 differs only in values A's run
// writes (B already holds A's run values there, A's own elsewhere): a block
// goes to the ECU in one frame, so no write of A's run leaves B's block 3 as
// it is. The cable to B after A lost the line at step 6: B's block 3 is named
// and left, not one value of A reaches B, and A's copies still wait for A.
TEST_F(RipristinoSuLinea, GemelleDiverseSoloDoveScriveLaCorsa) {
    const auto due = PreparaDue(false);
    if (HasFatalFailure()) return;
    auto& [ecuA, ecuB, relay] = *due;
    const Fotografia primaA = Fotografa();
    Calibra([&, &relay = relay](const std::string& t) {
        if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = CMD_WRITE_MAP;
    });
    ASSERT_EQ(ModTaratura::PassoTaratura, 6);
    ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
    relay.comandoMuto = -1;
    // A's block 3 as the run left it: B takes the first value the run changed.
    ConnettiSuLinea();
    ASSERT_TRUE(LeggiBlocco(3));
    const std::vector<int32_t> corsaA = TabellaBlocchi[3].Valori;
    const auto diverso = std::mismatch(corsaA.begin(), corsaA.end(), primaA.stato.blocco3.begin());
    ASSERT_NE(diverso.first, corsaA.end());
    const size_t k = static_cast<size_t>(diverso.first - corsaA.begin());

    relay.CambiaCentralina(ecuB.Dispositivo());
    ConnettiSuLinea();
    ASSERT_TRUE(LeggiBlocco(3));
    BloccoParametri b3 = TabellaBlocchi[3];
    b3.Valori[k] = corsaA[k];
    ASSERT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Taratura, ModBlck::TramaDiBlocco(b3, CMD_WRITE_BLK3)),
                  ModPipe::EsitoTransazione::Fatta);
    const Fotografia primaB = Fotografa();
    ASSERT_NE(primaB.stato.blocco3, primaA.stato.blocco3);
    ASSERT_NE(primaB.stato.blocco3, corsaA);

    Piattaforma::Copione::Azzera();
    Riconnessione();
    const std::string lasciata = Voce(ModTaratura::VoceParteBlocco) + " 3: " + Voce(ModTaratura::VoceParteCambiata);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" +
                                                   ModTaratura::TestoRipristinoRighe({lasciata}) + "\r\n\r\n" +
                                                   Voce(ModTaratura::VoceSceltaRinvio)});
    Confronta(primaB, Fotografa());
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    relay.CambiaCentralina(ecuA.Dispositivo());
    RiconnessioneCheRipristina(primaA);
}

// Step 6's closing writes cut: the box names only what was cleared, "may
// have been cleared" for a clear sent but never answered, and says the ECU is
// as before when nothing was; everything else comes back byte for byte. A
// kill may fall before or after the run notes its next clear as sent, so a
// killed run allows both boxes.
TEST_F(RipristinoSuLinea, AzzeramentiNominatiSoloSeAvvenuti) {
    const auto banco = Prepara(4);
    if (HasFatalFailure()) return;
    auto& relay = banco->relay;
    const Fotografia prima = Fotografa();
    // Replies to the histogram's read a connect takes: the run's closing read
    // is the next one, the last before the first clear.
    const int32_t isto = relay.Passate(CMD_READ_TISTO);
    ConnettiSuLinea();
    const int32_t istoAlCollegamento = relay.Passate(CMD_READ_TISTO) - isto;
    struct Caso {
        const char* nome;
        uint8_t comando; // killed once `n` more replies to it passed, or (n 0) its reply lost
        int32_t n;
        std::vector<std::vector<int16_t>> ammesse;
    } casi[] = {
        {"killed before the first clear", CMD_READ_TISTO, istoAlCollegamento + 1,
         {{}, {ModTaratura::VoceTabellaGasForseAzzerata}}},
        {"killed after table 1C's clear and table 20's", CMD_WRITE_TRISULT, 1,
         {{ModTaratura::VoceTabellaGasAzzerata},
          {ModTaratura::VoceTabellaGasAzzerata, ModTaratura::VoceIstogrammaForseAzzerato}}},
        {"line lost at the histogram's clear", CMD_RESET_TISTO, 0,
         {{ModTaratura::VoceTabellaGasAzzerata, ModTaratura::VoceIstogrammaForseAzzerato}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.n > 0) {
            TaraturaUccisa(relay, c.comando, c.n);
            if (HasFatalFailure()) return;
        } else {
            Calibra([&](const std::string& t) {
                if (t.find(VoceTune(45)) != std::string::npos) relay.comandoMuto = c.comando;
            });
            ASSERT_EQ(ModMain::RipristinoTaratura, -1.0);
            relay.comandoMuto = -1;
        }
        ASSERT_EQ(RegistriTaratura().size(), 1u);
        Piattaforma::Copione::Azzera();
        Riconnessione();
        const auto messaggi = Messaggi();
        EXPECT_TRUE(std::any_of(c.ammesse.begin(), c.ammesse.end(), [&](const auto& voci) {
            return messaggi == std::vector<std::string>{Esito(voci)};
        })) << (messaggi.empty() ? std::string() : messaggi[0]);
        Confronta(prima, Fotografa());
        EXPECT_TRUE(RegistriTaratura().empty());
    }
}

} // namespace

namespace {

// A folder in which no file can be created, renamed or removed, whoever the
// user (the file system's unchangeable flag); not where the file system or
// the user cannot set it.
class CartellaBloccata {
public:
    explicit CartellaBloccata(const std::string& cartella)
        : fd_(::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        int attributi = 0;
        if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &attributi) != 0) return;
        attributi |= FS_IMMUTABLE_FL;
        attiva_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &attributi) == 0;
    }
    ~CartellaBloccata() {
        Sblocca();
        if (fd_ >= 0) ::close(fd_);
    }
    CartellaBloccata(const CartellaBloccata&) = delete;
    CartellaBloccata& operator=(const CartellaBloccata&) = delete;
    bool Attiva() const { return attiva_; }
    void Sblocca() {
        int attributi = 0;
        if (!attiva_ || ::ioctl(fd_, FS_IOC_GETFLAGS, &attributi) != 0) return;
        attributi &= ~FS_IMMUTABLE_FL;
        attiva_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &attributi) != 0;
    }

private:
    int fd_;
    bool attiva_ = false;
};

// Killed at step 6; then the record's folder became read-only. The connect
// writes the ECU back and its box says so, and that the record stays and
// why, naming the folder; Start runs nothing and says the same, never that
// the ECU could not be undone. Writable again, the next connect removes the
// record.
TEST_F(RipristinoDopoUccisione, RegistroCheNonSiPuoRimuovere) {
    const fs::path registro = RegistriTaratura().at(0);
    const std::string nota = Voce(ModTaratura::VoceRegistroNonRimosso) + "\r\n" + registro.parent_path().string();
    CartellaBloccata bloccata(registro.parent_path().string());
    if (!bloccata.Attiva()) GTEST_SKIP() << "the file system or the user cannot make a folder unchangeable";

    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Esito({}) + "\r\n\r\n" + nota});
    Confronta(prima, Fotografa());
    EXPECT_TRUE(fs::exists(registro));

    Piattaforma::Copione::Azzera();
    Calibra([](const std::string&) {});
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Esito({}) + "\r\n\r\n" + nota});
    EXPECT_TRUE(MessaggioCon(nota));
    EXPECT_FALSE(MessaggioCon(Voce(ModTaratura::VoceTaraturaSuStatoParziale)));
    Confronta(prima, Fotografa());

    bloccata.Sblocca();
    RiconnessioneCheRipristina(prima);
}

} // namespace

namespace {

// Killed at step 6; at the next start the identity's read of the third map
// loses its reply. The ECU is never taken for another one: lost once, the read
// is tried again and the record is written back with its own box only; lost
// at every try, which ECU this is stays unknown: nothing is written, nothing is
// shown, and the record waits for the next connect, which writes it back.
TEST_F(RipristinoDopoUccisione, RispostaPersaNellIdentita) {
    auto& relay = banco->relay;
    // Reads of the third map a connect's download takes: the identity's is the next.
    const int32_t primaDelCollegamento = relay.Passate(CMD_READ_MAPE);
    ConnettiSuLinea();
    const int32_t download = relay.Passate(CMD_READ_MAPE) - primaDelCollegamento;

    for (int k = 0; k < 3; ++k) relay.MutoUnaVolta(CMD_READ_MAPE, download);
    const int32_t scritture = Scritture(relay) + relay.Passate(CMD_WRITE_BLK2);
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(Scritture(relay) + relay.Passate(CMD_WRITE_BLK2), scritture);
    EXPECT_EQ(RegistriTaratura().size(), 1u);

    relay.MutoUnaVolta(CMD_READ_MAPE, download);
    RiconnessioneCheRipristina(prima);
}

// Killed at step 6; at the next start the download's probe of the name block
// gets no reply. Never answered, whether the ECU has the block, and so which
// ECU this is, is not known: the connect says the ECU could not be read whole,
// nothing is written back, the record stays byte for byte, and Start starts no
// run and says why. Lost once, the probe is asked again and the record is
// written back with its own box only, as at a connect that lost nothing.
TEST_F(RipristinoDopoUccisione, SondaDelNomeSenzaRisposta) {
    // The command of block 18's read, its probe's too.
    constexpr uint8_t LetturaBlocco18 = 0x51;
    auto& relay = banco->relay;
    const fs::path registro = RegistriTaratura().at(0);
    const std::string testo = Leggi(registro.string());
    const Fotografia tagliata = Fotografa();
    const int32_t scritture = Scritture(relay) + relay.Passate(CMD_WRITE_BLK2);

    relay.comandoMuto = LetturaBlocco18;
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{Voce(1034) + " 18.\r\n\r\n" + Voce(1035)});
    EXPECT_EQ(ModMain::FunzioneEstesaEcu.Valore(), CapacitaEcu::Ignota);
    EXPECT_EQ(Leggi(registro.string()), testo);
    Piattaforma::Copione::Azzera();
    Calibra([](const std::string&) {});
    EXPECT_TRUE(Messaggi().empty());
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    EXPECT_TRUE(MessaggioCon(Voce(ModTaratura::VoceIdentitaNonLetta)));
    EXPECT_EQ(Scritture(relay) + relay.Passate(CMD_WRITE_BLK2), scritture);
    EXPECT_EQ(Leggi(registro.string()), testo);
    relay.comandoMuto = -1;
    Confronta(tagliata, Fotografa());

    relay.MutoUnaVolta(LetturaBlocco18);
    RiconnessioneCheRipristina(prima);
    EXPECT_EQ(ModMain::FunzioneEstesaEcu.Valore(), CapacitaEcu::Presente);
}

// Killed at step 6, another tool changed block 3 and map 0, and the
// technician kept the record for later. Start asks again; kept again, no run
// starts, and the window says so as it is: the record is kept by choice, every
// other part was written back, these two are not as before, and how to close
// it, naming the record; never that the ECU could not be undone.
TEST_F(RipristinoDopoUccisione, ConservatoDettoAdAvvio) {
    ModificaBlocco3EMappa0(prima.stato);
    if (HasFatalFailure()) return;
    const fs::path registro = RegistriTaratura().at(0);
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Riconnessione();
    ASSERT_NE(Leggi(registro.string()).find("\nSCELTA=RINVIATA\r\n"), std::string::npos);

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Calibra([](const std::string&) {});
    EXPECT_EQ(Messaggi(), std::vector<std::string>{EsitoBlocco3EMappaLasciati()});
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    const std::string lasciata = ": " + Voce(ModTaratura::VoceParteCambiata);
    EXPECT_TRUE(MessaggioCon(Voce(ModTaratura::VoceRegistroConservato) + "\r\n- " + Voce(ModTaratura::VoceParteBlocco) +
                             " 3" + lasciata + "\r\n- " + Voce(ModTaratura::VoceParteMappa) + lasciata + "\r\n\r\n" +
                             Voce(ModTaratura::VoceChiudereRegistroConservato) + "\r\n" + registro.string()));
    EXPECT_FALSE(MessaggioCon(Voce(ModTaratura::VoceTaraturaSuStatoParziale)));
    EXPECT_TRUE(fs::exists(registro));
}

// Killed at step 6, block 3 and map 0 then changed by another tool; the
// record's question left by nobody, at a connect and then at Start, each way:
// no run starts, the record stays byte for byte and nothing more is written;
// the window tells the record as left as it was with no choice made (never
// kept for later, nor the ECU as one that could not be undone), and the next
// connect asks again. A record kept for later stays so, and is told as kept.
TEST_F(RipristinoDopoUccisione, SenzaSceltaAdAvvioDettoComeLasciato) {
    const RegistroLasciato lasciato = LasciatoDaUnCollegamento();
    if (HasFatalFailure()) return;
    const Fotografia& attesa = lasciato.attesa;
    const fs::path& registro = lasciato.registro;
    const std::string& testo = lasciato.testo;
    ASSERT_EQ(Leggi(registro.string()), testo);
    const int32_t scritture = Scritture(banco->relay);
    const std::string lasciata = ": " + Voce(ModTaratura::VoceParteCambiata);
    auto detto = [&](int16_t voce) {
        return Voce(voce) + "\r\n- " + Voce(ModTaratura::VoceParteBlocco) + " 3" + lasciata + "\r\n- " +
               Voce(ModTaratura::VoceParteMappa) + lasciata + "\r\n\r\n" +
               Voce(ModTaratura::VoceChiudereRegistroConservato) + "\r\n" + registro.string();
    };

    for (const auto& [modo, come] : ModiSenzaScelta) {
        SCOPED_TRACE(come);
        Piattaforma::Copione::Azzera();
        NessunoSceglie(modo);
        Calibra([](const std::string&) {});
        Piattaforma::AmmettiAttese();
        EXPECT_EQ(ModTaratura::PassoTaratura, 0);
        // Asked while the program ends, Start neither restores nor asks.
        if (modo != SenzaScelta::GiaInChiusura) {
            EXPECT_TRUE(MessaggioCon(detto(ModTaratura::VoceRegistroLasciato)));
        }
        EXPECT_FALSE(MessaggioCon(Voce(ModTaratura::VoceRegistroConservato)));
        EXPECT_FALSE(MessaggioCon(Voce(ModTaratura::VoceTaraturaSuStatoParziale)));
        EXPECT_EQ(Leggi(registro.string()), testo);
        EXPECT_EQ(Scritture(banco->relay), scritture);
        Confronta(attesa, Fotografa());
    }
    Piattaforma::Copione::Azzera();
    Riconnessione();
    EXPECT_EQ(Messaggi(), std::vector<std::string>{EsitoBlocco3EMappaLasciati()});

    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    Riconnessione();
    const std::string rinviato = Leggi(registro.string());
    ASSERT_NE(rinviato.find("\nSCELTA=RINVIATA\r\n"), std::string::npos);
    Piattaforma::Copione::Azzera();
    Piattaforma::Copione::AccodaRisposta(Piattaforma::Copione::Gesto::Esc);
    Calibra([](const std::string&) {});
    EXPECT_EQ(ModTaratura::PassoTaratura, 0);
    EXPECT_TRUE(MessaggioCon(detto(ModTaratura::VoceRegistroConservato)));
    EXPECT_EQ(Leggi(registro.string()), rinviato);
}

} // namespace
