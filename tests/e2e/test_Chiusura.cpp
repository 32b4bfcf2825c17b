// The program ends cleanly whatever waits for the user when it ends. Each
// case runs the real program (this executable, started again as its own
// process, with real dialogs and the real companion): connected, it opens a
// place that waits for the user, and then either the main window is closed
// or the companion is killed and its box answered. The process ends with
// status 0 soon after that, leaves no companion behind and no file of the base
// folder changed. "Soon" is measured against the program's own pipe wait,
// made long: an end that waited on the pipe would take all of it, while one
// that waits on nothing but a companion copy to go (3 s) takes far less than
// half of it on a loaded machine.
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "controls/PulsanteGrafico.h"
#include "calibration/FrmAutoTuning.h"
#include "calibration/ModTaratura.h"
#include "compensation/FrmCompensa.h"
#include "config/FRM_ZEBLoadSave.h"
#include "controls/GrigliaDati.h"
#include "core/ModMainCodiceOperatore.h"
#include "core/ModMainLivelli.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "firmware/FrmFirmware.h"
#include "injdir/FRM_ZEBinjDir.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "logger/FrmLogger.h"
#include "maps/EditorMappa.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmMatrix.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "shell/ModMainAvvio.h"
#include "support/ClicProva.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FRM_ZEBLambda.h"
#include "e2e/AvvioE2e.h"
#include "e2e/ProcessoFiglio.h"

// A namespace of its own: the test sources are compiled together.
namespace ChiusuraConAttesa {

using namespace MDIFrm;

// A place that waits for the user: the page it is on, what must hold before
// it opens, the handler that opens it, when it stands open, what the
// operator has done before the page is shown, and the file the place
// itself starts (a run's log).
struct Luogo {
    const char* nome;
    int32_t scheda;
    std::function<bool()> pronto;
    std::function<void()> apri;
    std::function<bool()> aperto;
    std::function<void()> prima = [] {};
    std::string proprio{};
};

bool SlotVuoto() { return ModMain::RichiestaPendente == 0; }

// A window of the program's shown beside the main one: a dialog, the value
// entry, the access-code screen.
bool FinestraInAttesa() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Finestra && w->isVisible() && !w->property("mondaro_nessun_dialogo").toBool()) return true;
    return false;
}

void Cella(GrigliaDati* g, int riga, int colonna) {
    g->Row(riga);
    g->Col(colonna);
}

const std::map<std::string, Luogo>& Luoghi() {
    static const std::map<std::string, Luogo> luoghi = [] {
        const Luogo elenco[] = {
            {"CellaMappa", SCHEDA_CARBURAZIONE, [] { return SlotVuoto() && EditorMappa::MappaModificabile(0); },
             [] { IstanzaFRM_ZEBCarburazione0->GrdSmall_KeyUp(13, 0); }, &FinestraInAttesa},
            {"Compensazione", SCHEDA_COMPENSAZIONI, [] { return SlotVuoto() && IstanzaFrmCompensa->ModificaAbilitata; },
             [] {
                 Cella(IstanzaFrmCompensa->Grd[0], 0, 1);
                 IstanzaFrmCompensa->Grd_KeyUp(0, 13, 0);
             },
             &FinestraInAttesa,
             // The access code entered: the tables can be edited.
             [] { ModMain::LivelloSup = -1; }},
            {"Lambda", SCHEDA_LAMBDA, &SlotVuoto, [] { IstanzaFRM_ZEBLambda->Griglia_KeyUp(2, 13, 0); }, &FinestraInAttesa},
            {"TemperatureCommutazione", SCHEDA_COMMUTAZIONE, &SlotVuoto,
             [] {
                 Cella(IstanzaFRM_ZEBCommutazione->GrdTemp, 0, 1);
                 IstanzaFRM_ZEBCommutazione->GrdTemp_KeyUp(13, 0);
             },
             &FinestraInAttesa},
            {"IniezioneDiretta", SCHEDA_INJDIR, &SlotVuoto,
             [] {
                 Cella(IstanzaFRM_ZEBinjDir->GrdQDL, 1, 1);
                 IstanzaFRM_ZEBinjDir->GrdQDL_KeyUp(13, 0);
             },
             &FinestraInAttesa},
            {"EditorAssi", SCHEDA_MAPPA, [] { return SlotVuoto() && !ModMain::NonLette.Vettori; },
             [] { SupportoTest::Clic(IstanzaFrmMatrix0->CmdChgAxis); }, &FinestraInAttesa},
            {"CodiceOperatore", SCHEDA_HOME, &SlotVuoto, [] { ModMain::ApriCodiceOperatore(); }, &FinestraInAttesa},
            {"FileFirmware", SCHEDA_FIRMWARE, &SlotVuoto, [] { IstanzaFrmFirmware->CmdSelect_Click(); }, &FinestraInAttesa},
            {"FileArchivio", SCHEDA_ARCHIVIO, &SlotVuoto, [] { IstanzaFRM_ZEBLoadSave->CmdCerca_Click(); },
             &FinestraInAttesa},
            {"FileLogger", SCHEDA_LOGGER, &SlotVuoto, [] { IstanzaFrmLogger->CmdOpen_Click(); }, &FinestraInAttesa},
            {"Box", SCHEDA_CARBURAZIONE, &SlotVuoto, [] { IstanzaFRM_ZEBCarburazione0->CmdResetMap_Click(); },
             &FinestraInAttesa},
            // Step 1 waits for the operator to bring the engine to the state it
            // asks for. Started as Start starts it past its checks, which read
            // live values that a loaded machine may find otherwise.
            {"Taratura", SCHEDA_AUTOTARATURA, &SlotVuoto,
             [] {
                 ModTaratura::StopTaratura = 0;
                 ModTaratura::PassoTaratura = 0;
                 ModMain::AvvioTaratura = 1;
             },
             [] { return ModMain::StatoConnessione == STATO_TARATURA && ModTaratura::PassoTaratura >= 1; },
             [] {}, "Tune/StatoTun.txt"},
        };
        std::map<std::string, Luogo> m;
        for (const Luogo& l : elenco) m.emplace(l.nome, l);
        return m;
    }();
    return luoghi;
}

// How the program is ended while the place stands open: the window closed;
// the companion killed and its box answered; the companion killed between
// two link ticks and the window closed while that box stands.
enum class Fine { FinestraChiusa, CompagnoUcciso, CompagnoUccisoFinestraChiusa };
// Each end's word for the program's process and its name in the cases.
const char* const ModiFine[] = {"finestra", "compagno", "entrambi"};
const char* const NomiFine[] = {"FinestraChiusa", "CompagnoUcciso", "CompagnoUccisoFinestraChiusa"};

const char* const VarLuogo = "MONDARO_CHIUSURA_LUOGO";
const char* const VarFine = "MONDARO_CHIUSURA_FINE";
const char* const VarBase = "MONDARO_CHIUSURA_BASE";

void Annota(const std::string& riga) {
    std::printf("%s\n", riga.c_str());
    std::fflush(stdout);
}

// A file's size and a hash of its bytes. The folder holds the program and
// the companion (megabytes each), read before and after every case: read in
// pieces through one buffer rather than whole into fresh memory, which on
// these machines cost more than the rest of the case's own work.
struct Impronta {
    uintmax_t dimensione = 0;
    size_t hash = 0;
    bool operator==(const Impronta&) const = default;
};

// Every file of the folder with its fingerprint.
std::map<std::string, Impronta> Contenuto(const std::string& cartella) {
    std::map<std::string, Impronta> file;
    std::vector<char> pezzo(1 << 20);
    for (const auto& e : std::filesystem::recursive_directory_iterator(cartella)) {
        if (!e.is_regular_file()) continue;
        Impronta& i = file[e.path().string()];
        std::ifstream f(e.path(), std::ios::binary);
        while (f.read(pezzo.data(), static_cast<std::streamsize>(pezzo.size())) || f.gcount() > 0) {
            const auto letti = static_cast<size_t>(f.gcount());
            i.dimensione += letti;
            i.hash = i.hash * 1099511628211u ^ std::hash<std::string_view>{}(std::string_view(pezzo.data(), letti));
        }
    }
    return file;
}

// The program, run as a person runs it, in the process the case started; the
// test passes when its event loop ends with 0.
TEST(ChiusuraProgramma, InUnProcessoSuo) {
    const char* nomeLuogo = std::getenv(VarLuogo);
    if (!nomeLuogo) GTEST_SKIP() << "the program's own process, started by the Chiusura cases";
    const Luogo& luogo = Luoghi().at(nomeLuogo);
    const std::string modo = std::getenv(VarFine);
    Fine fine = Fine::FinestraChiusa;
    for (const Fine f : {Fine::CompagnoUcciso, Fine::CompagnoUccisoFinestraChiusa})
        if (modo == ModiFine[static_cast<int>(f)]) fine = f;

    enum { Connessione, Apertura, Attesa, Conclusione } fase = Connessione;
    Piattaforma::Copione::Attiva(false);
    // What the place opens and what its end shows: no box before.
    const ProcessoFiglio::BoxAttesi attesi([&fase](QDialog*) { return fase >= Attesa; });
    ModMain::UscitaRichiesta = 0;
    ModMain::StatoConnessione = STATO_RICERCA;
    ModMain::Main(std::string(std::getenv(VarBase)) + "/bin");
    MDIForm* f = ModMain::FinestraAvviata();
    ASSERT_NE(f, nullptr);
    f->resize(1280, 800);
    f->show();
    const pid_t compagno = ModPipe::PidProcessoCom();
    Annota("COMPAGNO " + std::to_string(compagno));

    bool chiusa = false;
    QTimer regia;
    QObject::connect(&regia, &QTimer::timeout, [&] {
        switch (fase) {
        case Connessione:
            if (ModMain::StatoConnessione != STATO_CONNESSO) return;
            luogo.prima();
            if (ModMain::PaginaCorrente != luogo.scheda) Finestra->SelezioneScheda(luogo.scheda);
            fase = Apertura;
            return;
        case Apertura:
            if (ModMain::StatoConnessione != STATO_CONNESSO || !luogo.pronto()) return;
            fase = Attesa;
            // From a handler of its own, which stays parked in the wait.
            QTimer::singleShot(0, luogo.apri);
            return;
        case Attesa:
            if (!luogo.aperto()) return;
            // The next tick then finds the companion gone at its first write
            // (a calibration's tick is always at work: killed at once).
            if (fine == Fine::CompagnoUccisoFinestraChiusa && MDIFrm::Timer1Attivo != 0 &&
                ModMain::StatoConnessione != STATO_TARATURA)
                return;
            fase = Conclusione;
            Annota("FINE");
            if (fine == Fine::FinestraChiusa) f->close();
            else ::kill(compagno, SIGKILL);
            return;
        case Conclusione:
            // The box that says the companion is gone, answered or left open.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w);
                    box && box->isVisible() && box->text().contains(QStringLiteral("007")) && box->button(QMessageBox::Ok)) {
                    if (fine != Fine::CompagnoUccisoFinestraChiusa)
                        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                    else if (!chiusa) {
                        chiusa = true;
                        f->close();
                    }
                }
            return;
        }
    });
    regia.start(10);
    const int esito = QApplication::exec();
    regia.stop();
    Annota("USCITA " + std::to_string(esito));
    EXPECT_EQ(fase, Conclusione);
    EXPECT_EQ(esito, 0);
    ModMain::ChiudiAvvio();
    Piattaforma::Copione::Attiva(true);
}

struct Caso {
    const char* luogo;
    Fine fine;
};

void PrintTo(const Caso& c, std::ostream* os) {
    *os << c.luogo << ", " << NomiFine[static_cast<int>(c.fine)];
}

class Chiusura : public ::testing::TestWithParam<Caso> {};

TEST_P(Chiusura, FinisceConZeroSenzaProcessiNeFileCambiati) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", "0\r\n");
    // A pipe wait no run sits out: a program that waited for it at its end
    // would go silent until the test ends it.
    const int64_t AttesaPipeMs = int64_t{Lentezza::SecondiSenzaProgressi()} * 3000;
    AvvioE2e::ImpostaSetCom(base, "[AttesaPipe_usec]", AttesaPipeMs * 1000);
    const auto prima = Contenuto(base.Percorso());

    // Up to the end, however long a loaded machine takes to start, connect
    // and open the place: a program silent for a hang's bound (one sitting
    // out the pipe wait) is ended.
    ProcessoFiglio::Opzioni opzioni;
    opzioni.passaOltre = true;
    const ProcessoFiglio::Esito e = ProcessoFiglio::Esegui(
        "ChiusuraProgramma.InUnProcessoSuo", {{VarLuogo, GetParam().luogo},
                                              {VarFine, ModiFine[static_cast<int>(GetParam().fine)]},
                                              {VarBase, QString::fromStdString(base.Percorso())}},
        opzioni);
    const std::string& testo = e.uscita;
    ASSERT_NE(testo.find("FINE\n"), std::string::npos) << "the place never stood open\n" << testo;
    EXPECT_FALSE(e.silenzioso) << "the program never ended by itself\n" << testo;
    EXPECT_TRUE(e.normale) << testo;
    EXPECT_EQ(e.codice, 0) << testo;

    const size_t k = testo.find("COMPAGNO ");
    ASSERT_NE(k, std::string::npos) << testo;
    const int compagno = std::atoi(testo.c_str() + k + 9);
    ASSERT_GT(compagno, 0);
    EXPECT_TRUE(SupportoTest::AttendiFineProcesso(compagno));

    const auto dopo = Contenuto(base.Percorso());
    for (const auto& [nome, impronta] : prima) {
        const auto d = dopo.find(nome);
        if (d == dopo.end()) ADD_FAILURE() << nome << " removed";
        else EXPECT_TRUE(d->second == impronta) << nome << " changed";
    }
    const std::string proprio = Luoghi().at(GetParam().luogo).proprio;
    for (const auto& [nome, impronta] : dopo)
        if (!prima.count(nome) && (proprio.empty() || nome != base.File(proprio))) ADD_FAILURE() << nome << " left behind";
}

std::vector<Caso> Casi() {
    std::vector<Caso> casi;
    for (const auto& [nome, luogo] : Luoghi())
        for (const Fine fine : {Fine::FinestraChiusa, Fine::CompagnoUcciso, Fine::CompagnoUccisoFinestraChiusa})
            casi.push_back({luogo.nome, fine});
    return casi;
}

INSTANTIATE_TEST_SUITE_P(ConUnAttesaAperta, Chiusura, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return std::string(i.param.luogo) + "_" + NomiFine[static_cast<int>(i.param.fine)];
                         });

} // namespace ChiusuraConAttesa
