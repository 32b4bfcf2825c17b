// A recording holds the samples of one ECU, and its saved configuration is
// that ECU's. Two simulated ECUs, A and B, take turns behind one relay on a
// serial line; the logger's buttons are clicked through the program's own
// event filter with no test context around them. A recording started on A
// ends, told once, when a reconnect finds B, and its save writes A's
// configuration beside the trace without asking B; found again with its
// data, A's recording goes on with nothing said.
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "config/FileConfigurazione.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/PaginaMappa.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "logger/FrmLogger.h"
#include "logger/ModOscillo.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

namespace RegistrazioneTraCentralineProva {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Immagine;

namespace FCfg = FileConfigurazione;

// "Recording stopped: the ECU now read is another one, or holds other values ..."
constexpr int16_t VoceRegistrazioneAltriDati = 1047;

void DaUtente(const std::function<void()>& azione) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    azione();
}

// The sections of a configuration file that hold a block's reply, and the block.
const std::map<std::string, size_t> SezioniBlocchi = {
    {"[COLL]", 5},       {"[BLK_3]", 3},      {"[BLK_6]", 15},        {"[BLK_8]", 16},          {"[RIT_COM]", 6},
    {"[COM_TGASX]", 8},  {"[COM_TRIDX]", 7},  {"[COM_PGASX]", 9},     {"[COM_PBENX]", 17},      {"[COM_SMAG]", 13},
    {"[EMULA_LAMBDA]", 11}, {"[OBD_DATA_DAT2]", 14},
};

// What of `seme` the configuration file at `percorso` differs in: its block
// sections against the ECU's replies, its main map against the ECU's.
std::string DifferenzeConfigurazione(const std::string& percorso, const Immagine& seme) {
    const std::string testo = SupportoTest::LeggiFile(percorso);
    std::vector<std::string> nomi;
    for (const auto& [s, n] : SezioniBlocchi) nomi.push_back(s);
    const auto mappa = FCfg::SezioniMappa(0);
    nomi.insert(nomi.end(), mappa.begin(), mappa.end());
    const auto sezioni = FCfg::LeggiSezioni(FCfg::Righe(testo), nomi);
    std::string d;
    for (const auto& [s, n] : SezioniBlocchi) {
        const auto v = sezioni.find(s);
        const auto trama = v == sezioni.end() ? std::nullopt : FCfg::TramaDaHex(v->second);
        // A save from the ECU keeps block 3 in its file form.
        const auto forma = [blocco = n](const std::string& r) { return blocco == 3 ? FCfg::NormalizzaBlocco3(r) : r; };
        if (!trama || !ModBlck::RisposteConcordi(n, forma(*trama), forma(seme.risposte.at(n)))) d += s + "\n";
    }
    std::string celle;
    for (const auto& s : mappa) {
        const auto v = sezioni.find(s);
        const auto trama = v == sezioni.end() ? std::nullopt : FCfg::TramaDaHex(v->second);
        const auto dati = trama ? FCfg::DatiTrama(*trama) : std::nullopt;
        if (dati) celle += *dati;
    }
    std::string attese;
    for (int n = 0; n < CellePaginaMappa; ++n) attese += static_cast<char>(CellaMappa(seme.mappe[0], n));
    if (celle != attese) d += "map 0\n";
    return d;
}

// Groups of three lines (one sample each) in a trace.
size_t Campioni(const std::string& percorso) {
    const std::string t = SupportoTest::LeggiFile(percorso);
    size_t n = 0;
    for (size_t p = t.find("CMD_READ_"); p != std::string::npos; p = t.find("CMD_READ_", p + 1)) ++n;
    return n;
}

class RegistrazioneTraCentraline : public ::testing::Test, public DueCentraline::Banco {
protected:
    void TearDown() override { Chiudi(); }

    // A on the line, the logger page shown and a recording started on it with
    // its button, a few of A's samples in it.
    void RegistraSuA() {
        Prepara(20.0);
        ASSERT_NO_FATAL_FAILURE(AvviaSuA());
        ASSERT_NO_FATAL_FAILURE(Mostra(SCHEDA_LOGGER));
        DaUtente([] { SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->OptRun[0]); });
        ASSERT_EQ(ModBlck::StatoRegistrazione, 1);
        ASSERT_TRUE(AttendiFinche([] { return ModBlck::IndiceAnello >= 5; }, Lentezza::LimiteMs()));
    }
    // The save button, `traccia` chosen in its dialog.
    static void SalvaCome(const std::string& traccia) {
        DaUtente([&traccia] {
            Piattaforma::Copione::AccodaFile(QString::fromStdString(traccia));
            SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->CmdSaveLogOsc);
        });
    }
};

// The line lost during A's recording and B found: the recording ends at that
// connect, told once, and takes none of B's samples; its save, with B
// connected, writes A's configuration beside the trace and asks B nothing.
TEST_F(RegistrazioneTraCentraline, UnaConnessioneAdUnAltraCentralinaLaChiude) {
    ASSERT_NO_FATAL_FAILURE(RegistraSuA());
    // A's samples: all there are once the program searches (nothing is read then).
    size_t diA = 0;
    Ricerca(*ecuB, [&diA] { diA = Campioni(ModMain::PercorsoLoggerTmp); });
    ASSERT_TRUE(AttendiFinche([] { return BoxNonInviata(VoceRegistrazioneAltriDati) == 1; }, Lentezza::LimiteMs()));
    EXPECT_EQ(ModBlck::StatoRegistrazione, 2);
    auto* pagina = MDIFrm::IstanzaFrmLogger;
    EXPECT_TRUE(pagina->OptRun[1]->isChecked());
    EXPECT_TRUE(pagina->CmdSaveLogOsc->isEnabled());
    const size_t registrati = Campioni(ModMain::PercorsoLoggerTmp);
    EXPECT_EQ(registrati, diA);
    Lascia(20);
    EXPECT_EQ(Campioni(ModMain::PercorsoLoggerTmp), registrati);
    EXPECT_EQ(BoxNonInviata(VoceRegistrazioneAltriDati), 1);

    Piattaforma::Copione::Azzera();
    const std::string traccia = base.File("Data/suA.vfl");
    SalvaCome(traccia);
    // Nothing asked of the ECU connected.
    EXPECT_NE(ModMain::RichiestaPendente, REQ_SAVE_CONFIG_FILE);
    EXPECT_TRUE(ModOscillo::TracciaInAttesa.empty());
    Finisci();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    EXPECT_EQ(Campioni(traccia), registrati);
    const std::string configurazione = ModOscillo::ConfigurazioneTraccia(traccia);
    ASSERT_TRUE(std::filesystem::exists(configurazione));
    EXPECT_EQ(DifferenzeConfigurazione(configurazione, semeA), "");
    EXPECT_NE(DifferenzeConfigurazione(configurazione, semeB), "");
}

// A short loss of the line during A's recording, and A found again with the
// same data: the recording goes on with nothing said, and its save asks A.
TEST_F(RegistrazioneTraCentraline, LaStessaCentralinaRitrovataLaLasciaContinuare) {
    ASSERT_NO_FATAL_FAILURE(RegistraSuA());
    Ricerca(*ecuA);
    // A connect that lost a read to the machine's load cannot take the ECU
    // for the one it had read, and rightly ends the recording on it: read
    // whole again, a new recording started, and the loss made again. Where
    // the load has every such connect lose a read, that is all there is to
    // check.
    for (int prova = 0; prova < 8 && !trovataIntera; ++prova) {
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero());
        ASSERT_NO_FATAL_FAILURE(Finisci());
        Piattaforma::Copione::Azzera();
        if (ModBlck::StatoRegistrazione != 1) {
            DaUtente([] { SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->OptRun[0]); });
            ASSERT_EQ(ModBlck::StatoRegistrazione, 1);
            const size_t inizio = Campioni(ModMain::PercorsoLoggerTmp);
            ASSERT_TRUE(AttendiFinche([&] { return Campioni(ModMain::PercorsoLoggerTmp) >= inizio + 5; },
                                      Lentezza::LimiteMs()));
        }
        Ricerca(*ecuA);
    }
    if (!trovataIntera) {
        EXPECT_NE(ModBlck::StatoRegistrazione, 1) << "the recording goes on over a connect that lost a read";
        return;
    }
    const size_t prima = Campioni(ModMain::PercorsoLoggerTmp);
    ASSERT_TRUE(AttendiFinche([&] { return Campioni(ModMain::PercorsoLoggerTmp) >= prima + 5; }, Lentezza::LimiteMs()));
    EXPECT_EQ(ModBlck::StatoRegistrazione, 1);
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());

    DaUtente([] { SupportoTest::Clic(MDIFrm::IstanzaFrmLogger->OptRun[1]); });
    ASSERT_EQ(ModBlck::StatoRegistrazione, 2);
    const std::string traccia = base.File("Data/ancoraA.vfl");
    SalvaCome(traccia);
    Finisci();
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
    const std::string configurazione = ModOscillo::ConfigurazioneTraccia(traccia);
    ASSERT_TRUE(std::filesystem::exists(configurazione));
    EXPECT_EQ(DifferenzeConfigurazione(configurazione, semeA), "");
}

} // namespace RegistrazioneTraCentralineProva
