// A procedure cut short, then the program started again: each start a
// process of its own with the real dialogs and the real companion, over a
// serial line to the standalone simulated ECU (which keeps what was written
// across the starts). A restore that writes the ECU back tells it in its box;
// while the program ends no box can, so no record runs and each stays for
// the next start: a calibration's, a firmware update's cut at its restart, a
// configuration load's. A lost reply to the connect's probe of the name block
// never makes the calibrated ECU another one.
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "controls/PulsanteGrafico.h"
#include "calibration/FrmAutoTuning.h"
#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "core/ModBlckSetCom.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "firmware/FrmFirmware.h"
#include "immaginifw/ImmagineFirmwareScrittura.h"
#include "link/DevLister.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/ClicProva.h"
#include "support/Ripristino.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "support/TaraturaBreve.h"
#include "e2e/AvvioE2e.h"
#include "e2e/ProcessoFiglio.h"

namespace RipristinoProcessi {

constexpr double Accelerazione = 20.0;
const char* const VarRuolo = "MONDARO_RIPRISTINO_RUOLO";
const char* const VarBase = "MONDARO_RIPRISTINO_BASE";

void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// A box's text on one line.
std::string SuUnaRiga(std::string t) {
    for (size_t k = 0; (k = t.find("\r\n", k)) != std::string::npos;) t.replace(k, 2, "|");
    for (char& c : t)
        if (c == '\n' || c == '\r') c = '|';
    return t;
}

// Dictionary entries a case compares the boxes with, written out by each start.
constexpr int16_t VociScritte[] = {ModTaratura::VoceIdentitaNonLetta, 1034, 1035, 948, 949, 991};

// Block 2 as the ECU last answered: commanded to gas (value 0) and, with
// `riportato`, reporting this fuel (value 1).
bool GasComandato(std::optional<int32_t> riportato = std::nullopt) {
    BloccoParametri b = TabellaBlocchi.at(2);
    ModBlck::DecodificaBlocco(b.UltimaRisposta, b);
    return b.Valori.size() > 1 && b.Valori[0] == 3 && (!riportato || b.Valori[1] == *riportato);
}

// One start of the program, as a person runs it, in the process a case
// started: every box is written out and answered with OK, a question with
// its safe answer (so that one no case expects ends the start at once, its
// text written out). Its role:
// "uccidi" starts a calibration and kills the companion at step 5, its box
// answered (the program then ends itself); "uccidigas" the same once step 5
// has read block 2 back commanded to gas; "termina" ends the program by
// SIGTERM at step 5; "chiudi5" closes the main window at step 5; "chiudi"
// closes it while the start-up connect is at work on the ECU it found;
// "avvio" connects and closes once a box has been answered; "fermo" closes
// once connected with the link idle; "avvia" then, once the ECU shows itself
// commanded to gas and still on petrol, presses Start on the calibration page
// and closes once the link is idle again, the page's message written out;
// "aggiorna" asks for the firmware update on the firmware page
// and programs the image the program carries (the case ends it).
TEST(RipristinoProgramma, InUnProcessoSuo) {
    const char* r = std::getenv(VarRuolo);
    if (!r) GTEST_SKIP() << "the program's own process, started by the RipristinoProcessi cases";
    const std::string ruolo = r;
    const std::string base = std::getenv(VarBase);
    Piattaforma::ImpostaAcceleratoreOrologio(Accelerazione);
    DevLister::RadiceSysfs = base + "/sys";
    Piattaforma::Copione::Attiva(false);
    // The boxes it answers: those with OK.
    const ProcessoFiglio::BoxAttesi attesi([](QDialog* d) {
        auto* box = qobject_cast<QMessageBox*>(d);
        return box && box->button(QMessageBox::Ok);
    });
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(base + "/bin");
    MDIFrm::MDIForm* f = ModMain::FinestraAvviata();
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->show();
    Annota("ATTESO " + SuUnaRiga(ModMain::TestoVoce(ModTaratura::VoceTaraturaInterrotta) + "\r\n\r\n" +
                                 ModMain::TestoVoce(ModTaratura::VoceRipristinoCompleto)));
    for (const int16_t v : VociScritte) Annota("VOCE " + std::to_string(v) + " " + SuUnaRiga(ModMain::TestoVoce(v)));
    Annota("COMPAGNO " + std::to_string(ModPipe::PidProcessoCom()));
    bool avviata = false, tagliata = false, connesso = false, chiusa = false;
    int caselle = 0;
    // "avvia" and "aggiorna": the button pressed, then the next one.
    int passo = 0;
    int programmazioniFallite = 0;
    SupportoTest::MessaggiMostrati mostrati;
    QTimer regia;
    QObject::connect(&regia, &QTimer::timeout, [&] {
        for (const QPointer<QMessageBox>& box : mostrati.Aperti())
            if (box && box->isVisible()) {
                Annota("BOX " + SuUnaRiga(box->text().toStdString()));
                ++caselle;
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
                else if (QAbstractButton* annulla = box->escapeButton()) QTest::mouseClick(annulla, Qt::LeftButton);
                else box->reject();
            }
        const bool fermo = ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo == 0;
        connesso = connesso || fermo;
        if (chiusa) return;
        if (ruolo == "fermo" && fermo) {
            Annota("REGISTRO_CARICAMENTO " +
                   ModMain::PercorsoRegistro(ModMain::PercorsoCaricamentoInCorso, ModMain::IdentitaCorrente(false)));
            chiusa = true;
            f->close();
            return;
        }
        if (ruolo == "avvia") {
            if (fermo && passo == 0 && GasComandato(0)) {
                passo = 1;
                MDIFrm::Finestra->SelezioneScheda(SCHEDA_AUTOTARATURA);
                SupportoTest::Clic(MDIFrm::IstanzaFrmAutoTuning->CmdCalStart);
            } else if (passo == 1 && ModMain::AvvioTaratura == 0 && ModMain::RichiestaPendente == 0 &&
                       (fermo || ModTaratura::PassoTaratura > 0)) {
                // Idle again with nothing left to send, or a run under way (it
                // is ended with the window).
                Annota("TARATURA " + SuUnaRiga(MDIFrm::IstanzaFrmAutoTuning->LblCalMsg_->text().toStdString()));
                Annota("PASSO " + std::to_string(ModTaratura::PassoTaratura));
                chiusa = true;
                f->close();
            }
            return;
        }
        if (ruolo == "aggiorna") {
            FrmFirmware* pagina = MDIFrm::IstanzaFrmFirmware;
            // After a failed try the ECU may wait in its boot loader, where the
            // link stays in its search once it has found it: Update is offered.
            const bool trovata = programmazioniFallite > 0 && ModMain::StatoConnessione != STATO_FIRMWARE &&
                                 MDIFrm::Timer1Attivo == 0 && ModMain::RiconnessioneRichiesta == 0 &&
                                 ModMain::AggiornamentoFirmware == 0 && pagina->CmdUpdate->Enabled();
            if ((fermo || trovata) && passo == 0) {
                passo = 1;
                MDIFrm::Finestra->SelezioneScheda(SCHEDA_FIRMWARE);
                SupportoTest::Clic(pagina->CmdUpdate);
            } else if (passo == 1 && ModMain::StatoConnessione == STATO_FIRMWARE && pagina->CmdOk->Enabled()) {
                passo = 2;
                // From a handler of its own: the programming waits inside the click.
                QTimer::singleShot(0, [pagina, &passo] {
                    SupportoTest::Clic(pagina->CmdOk);
                    passo = 3;
                });
            } else if (passo == 3 && ModMain::StatoConnessione == STATO_FIRMWARE && pagina->CmdCancel->Enabled()) {
                // The programming failed before the restart (a reply lost to a
                // stall), told on the page: Cancel, Update and Program again.
                Annota("PROGRAMMAZIONE " + SuUnaRiga(pagina->LblMsg->text().toStdString()));
                // A stall that cuts every try: the case is told by the lines.
                if (++programmazioniFallite == 3) {
                    chiusa = true;
                    f->close();
                    return;
                }
                passo = 0;
                SupportoTest::Clic(pagina->CmdCancel);
            }
            return;
        }
        if (ruolo == "chiudi" || ruolo == "avvio") {
            // "chiudi": the connect's tick still at work, past the download.
            if (ruolo == "chiudi" ? ModMain::StatoConnessione == STATO_CONNESSO && MDIFrm::Timer1Attivo != 0
                                  : fermo && caselle > 0) {
                chiusa = true;
                f->close();
            }
            return;
        }
        ModTaratura::OkTaratura = -1;
        if (connesso && !avviata) {
            avviata = true;
            ModTaratura::StopTaratura = 0;
            ModTaratura::PassoTaratura = 0;
            ModMain::AvvioTaratura = 1;
        }
        if (!tagliata && ModTaratura::PassoTaratura == 5 && ModMain::StatoConnessione == STATO_TARATURA &&
            (ruolo != "uccidigas" || GasComandato())) {
            tagliata = chiusa = true;
            if (ruolo == "termina") ::raise(SIGTERM);
            else if (ruolo == "chiudi5") f->close();
            else ::kill(ModPipe::PidProcessoCom(), SIGKILL);
        }
    });
    regia.start(5);
    const int esito = QApplication::exec();
    regia.stop();
    Annota("USCITA " + std::to_string(esito));
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

// What one start wrote out: the boxes, the text of the box that says the ECU
// is as before the calibration, the entries of `VociScritte`, its companion,
// and the lines of the roles that write out more.
struct Avvio {
    std::vector<std::string> caselle;
    std::string atteso, testo;
    std::map<int16_t, std::string> voci;
    int compagno = 0;
    std::string taratura, registroCaricamento;
    int passoTaratura = -1; // the calibration's step once Start was pressed
    bool finito = false; // its process ended by itself with status 0
};

// `uccidi`, when given: the start is killed as soon as it holds. Its lines
// are passed on as they come, so that a run ended from outside shows how far
// it got.
Avvio Esegui(const SupportoTest::CartellaBase& base, const std::string& ruolo,
             const std::function<bool()>& uccidi = nullptr) {
    Annota("---- start: " + ruolo);
    ProcessoFiglio::Opzioni opzioni;
    opzioni.passaOltre = true;
    opzioni.basta = uccidi;
    const ProcessoFiglio::Esito e =
        ProcessoFiglio::Esegui("RipristinoProgramma.InUnProcessoSuo",
                               {{VarRuolo, QString::fromStdString(ruolo)}, {VarBase, QString::fromStdString(base.Percorso())}},
                               opzioni);
    const std::string& uscita = e.uscita;
    Avvio a;
    const bool ucciso = e.silenzioso || e.interrotto;
    a.testo = uscita + "\n(start \"" + ruolo + "\": " +
              (e.silenzioso   ? std::string("killed after a hang's bound in silence, it never ended by itself")
               : e.interrotto ? std::string("killed by the case")
                              : "ended with status " + std::to_string(e.codice) + (e.normale ? "" : " (crashed)")) +
              ")";
    a.finito = !ucciso && e.normale && e.codice == 0;
    std::istringstream righe(uscita);
    for (std::string s; std::getline(righe, s);) {
        if (s.rfind("BOX ", 0) == 0) a.caselle.push_back(s.substr(4));
        if (s.rfind("ATTESO ", 0) == 0) a.atteso = s.substr(7);
        if (s.rfind("TARATURA ", 0) == 0) a.taratura = s.substr(9);
        if (s.rfind("REGISTRO_CARICAMENTO ", 0) == 0) a.registroCaricamento = s.substr(21);
        if (s.rfind("COMPAGNO ", 0) == 0) a.compagno = std::atoi(s.c_str() + 9);
        if (s.rfind("PASSO ", 0) == 0) a.passoTaratura = std::atoi(s.c_str() + 6);
        if (s.rfind("VOCE ", 0) == 0) {
            const size_t spazio = s.find(' ', 5);
            if (spazio != std::string::npos)
                a.voci[static_cast<int16_t>(std::atoi(s.c_str() + 5))] = s.substr(spazio + 1);
        }
    }
    // A start killed leaves its companion to go with its pipes: the next start's must have the line alone.
    if (ucciso && a.compagno > 0) {
        EXPECT_TRUE(SupportoTest::AttendiFineProcesso(a.compagno));
    }
    return a;
}

size_t Registri(const SupportoTest::CartellaBase& base) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(base.File("Tune")))
        n += e.path().filename().string().rfind("Ripristino_", 0) == 0;
    return n;
}

// One start of a case: its role, the records left after it, and whether its
// only box is the one of a restore that put the ECU back as before (else
// none but the companion's time-out).
struct Passo {
    const char* ruolo;
    size_t registri;
    bool ripristino;
};

struct Caso {
    const char* nome;
    std::vector<Passo> passi;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class RipristinoProcessi : public ::testing::TestWithParam<Caso> {};

TEST_P(RipristinoProcessi, OgniRipristinoHaIlSuoBox) {
    SupportoTest::CartellaBase base;
    std::string radice;
    base.Scrivi("lng/diz.con", "0\r\n");
    AvvioE2e::PreparaLineaSeriale(base, radice);
    DevLister::RadiceSysfs = radice;
    CentralinaSuPty ecu(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                        std::vector<std::string>{"Motore=caldo"});
    AvvioE2e::ScriviCompagnoSeriale(base, ecu.Dispositivo());
    base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());

    for (const Passo& passo : GetParam().passi) {
        SCOPED_TRACE(passo.ruolo);
        const Avvio a = Esegui(base, passo.ruolo);
        ASSERT_FALSE(a.atteso.empty()) << a.testo;
        EXPECT_EQ(Registri(base), passo.registri) << a.testo;
        std::vector<std::string> attese;
        if (passo.ruolo == std::string("uccidi")) attese.push_back("Error 007 - Time Out");
        if (passo.ripristino) attese.push_back(a.atteso);
        EXPECT_EQ(a.caselle, attese) << a.testo;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TagliatoAlPasso5, RipristinoProcessi,
    ::testing::Values(Caso{"CompagnoUcciso", {{"uccidi", 1, false}, {"avvio", 0, true}}},
                      Caso{"ChiusoInTaratura", {{"chiudi5", 1, false}, {"avvio", 0, true}}},
                      Caso{"ChiusoAllaConnessione", {{"termina", 1, false}, {"chiudi", 1, false}, {"avvio", 0, true}}}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// What reached the ECU through the relay: the replies to every command that
// writes, clears or programs it.
int32_t ScrittureEcu(RelayCorrotto& relay) {
    int32_t n = 0;
    for (const uint8_t c : {CMD_PROG_ENTER, CMD_PROG_ERASE, CMD_PROG_WRITE, CMD_PROG_RESTART, CMD_OBD_INIT, CMD_WRITE_BLK2,
                            CMD_WRITE_BLK3, CMD_WRITE_MAP, CMD_CLEAR_ERRORS, CMD_STORE_BLK5, CMD_WRITE_ADAT,
                            CMD_RESET_TBENZ, CMD_RESET_TGAS, CMD_WRITE_BLK5, CMD_WRITE_SOGLIE, CMD_WRITE_BLK6,
                            CMD_RESET_TISTO, CMD_WRITE_TRISULT, CMD_WRITE_BLK11, CMD_WRITE_BLK12, CMD_WRITE_VET_RPM,
                            CMD_WRITE_VET_TINJ, CMD_WRITE_BLK18, CMD_START_ACQUISITION, CMD_WRITE_BLK13, CMD_WRITE_BLK14,
                            CMD_69, CMD_WRITE_BLK15, CMD_WRITE_BLK16, CMD_WRITE_MAPE, CMD_WRITE_BLK7, CMD_WRITE_BLK8,
                            CMD_WRITE_BLK9, CMD_WRITE_BLK17, CMD_WRITE_BLK19})
        n += relay.Passate(c);
    return n;
}

// What a calibration or its restore writes, read from the ECU over the line
// by a companion of this process's own, between two starts: blocks 3, 9 and
// 15, the three maps, the threshold table and the breakpoint vectors.
struct ImmagineEcu {
    std::map<size_t, std::vector<int32_t>> blocchi;
    std::array<PaginaMappa, 3> mappe{};
    TabellaSoglie soglie{};
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    bool operator==(const ImmagineEcu&) const = default;
};
ImmagineEcu LeggiEcu(const SupportoTest::CartellaBase& base) {
    SupportoTest::Ripristino r(TabellaBlocchi, ModBlck::AttesaPipe, ModBlck::AttesaGlobale, ModBlck::MoltiplicatoreAttesa,
                               ModBlck::TipoPorta, ModBlck::ElencoFirmwareTipo1, ModBlck::NumeriFirmwareTipo1,
                               ModBlck::ElencoFirmwareAltri, ModBlck::NumeriFirmwareAltri, ModBlck::LineaInPasso,
                               ModBlck::ScambiFalliti, ModBlck::UltimaRichiestaFallita, ModMain::StatoConnessione);
    ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
    ModMain::StatoConnessione = STATO_RICERCA;
    ImmagineEcu i;
    EXPECT_TRUE(ModPipe::AvviaProcessoCom(base.File("bin")));
    std::string risposta;
    EXPECT_EQ(ModPipe::InviaComandoPipe(PIPE_OPEN_PORT, std::string(1, '\0'), ModBlck::AttesaPipe, risposta), ModPipe::EsitoTransazione::Fatta);
    for (const size_t n : {3, 9, 15}) {
        BloccoParametri b = TabellaBlocchi.at(n);
        EXPECT_EQ(ModBlck::LeggiBloccoEcu(n, b, false), ModPipe::EsitoTransazione::Fatta) << n;
        i.blocchi[n] = b.Valori;
    }
    EXPECT_EQ(ModBlck::LeggiMappaEcu(i.mappe[0], i.soglie), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModBlck::LeggiMappaAdat(i.mappe[1]), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModBlck::LeggiMappaMape(i.mappe[2]), ModPipe::EsitoTransazione::Fatta);
    EXPECT_EQ(ModBlck::LeggiScriviVettori(i.rpm, i.tinj, 0), ModPipe::EsitoTransazione::Fatta);
    ModPipe::TerminaProcessoCom();
    return i;
}

// The records of the firmware update beside bin/up.xsi.
std::vector<std::string> RegistriAggiornamento(const SupportoTest::CartellaBase& base) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(base.File("bin"))) {
        const std::string nome = e.path().filename().string();
        if (nome.rfind("up_", 0) == 0 && e.path().extension() == ".txt") r.push_back(e.path().string());
    }
    return r;
}

// One ECU behind a relay on the line of every start, playing `scenario`.
struct Banco {
    SupportoTest::CartellaBase base;
    std::unique_ptr<CentralinaSuPty> ecu;
    std::unique_ptr<RelayCorrotto> relay;
    explicit Banco(const std::vector<std::string>& scenario) {
        std::string radice;
        base.Scrivi("lng/diz.con", "0\r\n");
        AvvioE2e::PreparaLineaSeriale(base, radice);
        DevLister::RadiceSysfs = radice;
        ecu = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"), false,
                                                scenario);
        relay = std::make_unique<RelayCorrotto>(ecu->Dispositivo());
        AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo());
        base.Scrivi("lng/ParaTun.txt", SupportoTest::TestoTaraturaBreve());
    }
};

// A calibration cut at step 5 once it has commanded the ECU to gas (its
// record left; the reducer stays cold, so the ECU stays commanded to gas and
// on petrol), then starts whose connect gets no reply to its probe of the name
// block. Never answered: the ECU is told as not read whole, which ECU it is
// stays unknown, so nothing is written back, the record stays byte for byte,
// and Start, pressed with the ECU switching to gas, writes nothing, starts no
// run and says why; the ECU holds what the cut left. Lost once, the probe is
// asked again, and the restore puts the ECU back as it was before the
// calibration, with its own box only.
TEST(SondaSenzaRisposta, LaCentralinaTarataNonDiventaUnAltra) {
    constexpr uint8_t LetturaBlocco18 = 0x51; // block 18's read, its probe's too
    Banco b({"Motore=freddo"});
    RelayCorrotto& relay = *b.relay;
    const ImmagineEcu prima = LeggiEcu(b.base);

    const Avvio tagliata = Esegui(b.base, "uccidigas");
    ASSERT_EQ(Registri(b.base), 1u) << tagliata.testo;
    const ImmagineEcu dopoIlTaglio = LeggiEcu(b.base);
    ASSERT_NE(dopoIlTaglio, prima);
    std::string registro;
    for (const auto& e : std::filesystem::directory_iterator(b.base.File("Tune")))
        if (e.path().filename().string().rfind("Ripristino_", 0) == 0) registro = e.path().string();
    const std::string testoRegistro = SupportoTest::LeggiFile(registro);

    relay.comandoMuto = LetturaBlocco18;
    const int32_t scritture = ScrittureEcu(relay);
    const Avvio muta = Esegui(b.base, "avvia");
    relay.comandoMuto = -1;
    ASSERT_EQ(muta.voci.size(), std::size(VociScritte)) << muta.testo;
    EXPECT_EQ(muta.caselle, std::vector<std::string>{muta.voci.at(1034) + " 18.||" + muta.voci.at(1035)}) << muta.testo;
    EXPECT_EQ(muta.passoTaratura, 0) << muta.testo;
    EXPECT_EQ(muta.taratura.rfind(muta.voci.at(ModTaratura::VoceIdentitaNonLetta), 0), 0u) << muta.testo;
    EXPECT_EQ(ScrittureEcu(relay), scritture);
    EXPECT_EQ(SupportoTest::LeggiFile(registro), testoRegistro);
    EXPECT_EQ(LeggiEcu(b.base), dopoIlTaglio);

    relay.MutoUnaVolta(LetturaBlocco18);
    const Avvio unaVolta = Esegui(b.base, "avvio");
    EXPECT_EQ(unaVolta.caselle, std::vector<std::string>{unaVolta.atteso}) << unaVolta.testo;
    EXPECT_EQ(Registri(b.base), 0u);
    EXPECT_EQ(LeggiEcu(b.base), prima);
}

// A firmware update cut once the ECU answered its restart (the record notes
// it; block 5 and the configuration are not back yet). The next start is
// closed while its connect is at work: it ends with no box and nothing
// written, the record as it was. The start after that finishes the update
// and says so; the record goes.
TEST(RegistriInChiusura, AggiornamentoTagliatoAlRiavvio) {
    Banco b({"Motore=fermo"});
    RelayCorrotto& relay = *b.relay;
    // A later build of the release the ECU runs: the update keeps its configuration.
    ImmagineFirmwareScrittura::Descrizione d;
    d.giorno = 0x28;
    d.lunghezzaCodice = 130;
    b.base.Scrivi("bin/fw/QDLPower_NewHw.frh", ImmagineFirmwareScrittura::File(ImmagineFirmwareScrittura::Righe(d)));

    // The ECU goes off once its restart's reply has passed: the start stops there, and is ended.
    const int32_t riavvii = relay.Passate(CMD_PROG_RESTART);
    relay.SpegniDopo(CMD_PROG_RESTART, 1);
    const Avvio aggiornata = Esegui(b.base, "aggiorna", [&] { return relay.Passate(CMD_PROG_RESTART) > riavvii; });
    relay.spenta = false;
    // A stall knob that holds a reply past the line's wait every few replies
    // can cut every try of the programming, each told on the page (the child
    // pressed Cancel, Update and Program again, three times in all): no update
    // is left cut past its restart to look at.
    const bool stallo = std::getenv("MONDARO_ECU_STALLO") != nullptr;
    if (stallo && relay.Passate(CMD_PROG_RESTART) == riavvii &&
        aggiornata.testo.find("PROGRAMMAZIONE ") != std::string::npos)
        GTEST_SKIP() << "every programming cut by the stall, as the page told:\n" << aggiornata.testo;
    ASSERT_EQ(relay.Passate(CMD_PROG_RESTART), riavvii + 1) << aggiornata.testo;
    const auto registri = RegistriAggiornamento(b.base);
    ASSERT_EQ(registri.size(), 1u) << aggiornata.testo;
    const std::string testoRegistro = SupportoTest::LeggiFile(registri[0]);
    ASSERT_NE(testoRegistro.find("FASE=RIAVVIO"), std::string::npos) << testoRegistro;

    const int32_t scritture = ScrittureEcu(relay);
    const Avvio chiusa = Esegui(b.base, "chiudi");
    EXPECT_TRUE(chiusa.finito) << chiusa.testo;
    EXPECT_TRUE(chiusa.caselle.empty()) << chiusa.testo;
    EXPECT_EQ(ScrittureEcu(relay), scritture);
    EXPECT_EQ(RegistriAggiornamento(b.base), registri);
    EXPECT_EQ(SupportoTest::LeggiFile(registri[0]), testoRegistro);

    // A stall may cut the finish (a reply of its load lost): that start says
    // so last, in the unfinished update's box, the record kept, and the next
    // start finishes it. Each finish writes block 5 once.
    const int32_t blocchi5 = relay.Passate(CMD_WRITE_BLK5);
    int32_t avvii = 0;
    for (; avvii < (stallo ? 6 : 1) && !RegistriAggiornamento(b.base).empty(); ++avvii) {
        const Avvio a = Esegui(b.base, "avvio");
        EXPECT_TRUE(a.finito) << a.testo;
        ASSERT_FALSE(a.caselle.empty()) << a.testo;
        if (!RegistriAggiornamento(b.base).empty()) {
            ASSERT_EQ(a.caselle.back().rfind(a.voci.at(949), 0), 0u) << a.testo;
            continue;
        }
        ASSERT_EQ(a.caselle.size(), 1u) << a.testo;
        EXPECT_EQ(a.caselle[0].rfind(a.voci.at(948), 0), 0u) << a.testo;
    }
    // Under a stall knob every finish may be cut so: each start said it.
    if (!stallo || RegistriAggiornamento(b.base).empty()) EXPECT_TRUE(RegistriAggiornamento(b.base).empty());
    EXPECT_EQ(relay.Passate(CMD_WRITE_BLK5), blocchi5 + avvii);
}

// A configuration load's record that cannot be read (the load cut while it
// was written). A start closed while its connect is at work leaves it where
// it is, without a word; the next start sets it aside and names it.
TEST(RegistriInChiusura, CaricamentoNonFinitoIlleggibile) {
    Banco b({"Motore=caldo"});
    const Avvio primo = Esegui(b.base, "fermo");
    ASSERT_FALSE(primo.registroCaricamento.empty()) << primo.testo;
    const std::string registro = primo.registroCaricamento;
    const std::string guasto = "ID_ECU=00\r\nFILE=";
    SupportoTest::ScriviFile(registro, guasto);

    const Avvio chiusa = Esegui(b.base, "chiudi");
    EXPECT_TRUE(chiusa.finito) << chiusa.testo;
    EXPECT_TRUE(chiusa.caselle.empty()) << chiusa.testo;
    EXPECT_EQ(SupportoTest::LeggiFile(registro), guasto);
    EXPECT_FALSE(std::filesystem::exists(registro + ".illeggibile"));

    const Avvio detta = Esegui(b.base, "avvio");
    EXPECT_EQ(detta.caselle, std::vector<std::string>{detta.voci.at(991) + "|" + registro + ".illeggibile"}) << detta.testo;
    EXPECT_EQ(SupportoTest::LeggiFile(registro + ".illeggibile"), guasto);
}

} // namespace RipristinoProcessi
