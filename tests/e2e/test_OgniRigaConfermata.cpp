// Every request of the table that may change the ECU (neither `Lettura` nor
// `Procedura`), walked one after another by one program on the simulated
// ECU: whatever the row reads, something is staged for it to write, and the
// row is posted as a page posts it. A row that sent frames of a change must
// have committed it; a row that writes the ECU outside a change is only the
// typed frame. Killed right after the commit, or during the read that checks
// the last frames, the next start finds the change whole: one box (1054, the
// change's name, 1074), nothing written, the record gone. A kill is the record
// as it stood on the disk at that moment, put back once the row has ended (the
// ECU holds then what it held: the checks write nothing); the start is the
// connect's restore.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "support/GiornaleCompagno.h"
#include "support/InoltroRegistro.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/OgniRiga.h"

namespace OgniRigaConfermataProva {

using AvvioE2e::AttendiFinche;
using OgniRiga::DaPercorrere;
using OgniRiga::Prepara;
using OgniRiga::Riga;
using OgniRiga::Righe;

// The head of the box of a change found at a start after the program's end,
// and what it says of one found whole.
constexpr int16_t VoceDopoLaFine = 1054;
constexpr int16_t VoceTrovatoIntero = 1074;
// The journal of the companion's requests, asked by the test.
constexpr int32_t PipeGiornale = 0xE1;

// The change records in Tune/, by path, as they stand on the disk.
using Registri = std::map<std::string, std::string>;

// The request packets the companion got since the last call (the caller
// holds the link, or runs inside its tick between two transactions).
std::vector<PacchettoRicevuto> LeggiGiornale() {
    std::string risposta;
    const bool letto =
        ModPipe::InviaComandoPipe(PipeGiornale, "", Lentezza::AttesaPipeUs, risposta) == ModPipe::EsitoTransazione::Fatta;
    EXPECT_TRUE(letto) << "the journal could not be read";
    return letto ? DividiGiornale(ModPipe::DatiRispostaPipe) : std::vector<PacchettoRicevuto>{};
}
// How many of `p` are ECU frames that change the ECU, and ECU frames of any kind.
int ContaScritture(const std::vector<PacchettoRicevuto>& p) {
    return static_cast<int>(std::count_if(p.begin(), p.end(), [](const PacchettoRicevuto& x) {
        return x.codice == PIPE_ECU_FRAME && ComandoCheCambiaLaCentralina(x.Comando());
    }));
}
int ContaTrame(const std::vector<PacchettoRicevuto>& p) {
    return static_cast<int>(
        std::count_if(p.begin(), p.end(), [](const PacchettoRicevuto& x) { return x.codice == PIPE_ECU_FRAME; }));
}

// What one change told its record, and the record on the disk at the two
// moments a kill is simulated: right after the commit, and at the first
// exchange with the ECU after it (the read that checks the last frames; for
// a change with nothing after its commit, as it ends, before its record goes).
struct CambioVisto {
    int32_t codice = 0;
    int trame = 0;
    bool confermato = false;
    std::optional<Registri> dopoLaConferma, nellaVerifica;
};

// The program's record, watched: every call passes on to it, and the record
// is copied where a kill is simulated. What the companion got is taken as
// each change ends, before the link's polling goes on.
class Uccisioni : public SupportoTest::InoltroConScambi {
public:
    explicit Uccisioni(std::string cartella) : cartella_(std::move(cartella)) {}

    // The change records in Tune/ as they stand.
    Registri SulDisco() const { return SupportoTest::RegistriSulDisco(cartella_); }
    // The changes ended, and what the companion got until the last of them
    // ended, since the last call.
    std::vector<CambioVisto> Finiti() { return std::exchange(finiti_, {}); }
    std::vector<PacchettoRicevuto> Inviati() { return std::exchange(inviati_, {}); }

    void AlloScambio() override {
        if (confermato_ && ModBlck::CambioInTrame::Attuale() == confermato_) {
            in_[confermato_].nellaVerifica = SulDisco();
            confermato_ = nullptr;
        }
    }

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        const bool guardata = InoltroConScambi::PrimaDellaTrama(c, t);
        if (guardata) ++in_[&c].trame;
        return guardata;
    }
    void TrameFinite(const ModBlck::CambioInTrame& c) override {
        InoltroConScambi::TrameFinite(c);
        CambioVisto& v = in_[&c];
        v.confermato = true;
        v.dopoLaConferma = SulDisco();
        v.nellaVerifica.reset();
        confermato_ = &c;
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
        if (confermato_ == &c) {
            in_[&c].nellaVerifica = SulDisco();
            confermato_ = nullptr;
        }
        InoltroConScambi::CambioFinito(c);
        CambioVisto v = in_[&c];
        in_.erase(&c);
        v.codice = c.Codice();
        finiti_.push_back(std::move(v));
        const std::vector<PacchettoRicevuto> g = LeggiGiornale();
        inviati_.insert(inviati_.end(), g.begin(), g.end());
    }

    std::string cartella_;
    std::map<const ModBlck::CambioInTrame*, CambioVisto> in_;
    std::vector<CambioVisto> finiti_;
    std::vector<PacchettoRicevuto> inviati_;
    const ModBlck::CambioInTrame* confermato_ = nullptr;
};

bool Inattivo() {
    return ModMain::RichiestaPendente == 0 && ModMain::StatoConnessione == STATO_CONNESSO &&
           ModMain::RiconnessioneRichiesta == 0 && MDIFrm::Timer1Attivo == 0;
}

class OgniRigaConfermata : public ::testing::Test {
protected:
    void SetUp() override {
        base.Scrivi("lng/diz.con", "0\r\n");
        base.Scrivi("bin/VirUzo.ini", "Modo=simulata\r\nComSimulata=0\r\n");
        // The fixed pauses of the switch press, the injector selection and the OBD start.
        Piattaforma::ImpostaAcceleratoreOrologio(10.0);
        f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    }
    void TearDown() override {
        if (f && f->isVisible()) {
            f->close();
            AttendiFinche([this] { return !f->isVisible(); }, Lentezza::LimiteMs());
        }
        AvvioE2e::Chiudi();
        Piattaforma::ImpostaAcceleratoreOrologio(1.0);
    }

    // `fai` with the link held idle: no tick starts while it runs.
    template <class F> void AFermo(F&& fai) {
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs())) << "the link never came idle";
        MDIFrm::Timer1Attivo = 1;
        fai();
        MDIFrm::Timer1Attivo = 0;
    }
    static std::vector<std::string> Box() {
        std::vector<std::string> t;
        for (const auto& m : Piattaforma::Copione::Messaggi()) t.push_back(m.testo.toStdString());
        return t;
    }

    // A start after a kill that left `registri`: the records put in Tune/ and
    // the connect's restore run as the link's own work runs it. The boxes it
    // showed, the frames it wrote, the records it left.
    struct Riavvio {
        std::vector<std::string> box;
        int scritture = 0;
        Registri rimasti;
    };
    Riavvio Riavvia(const Registri& registri, const Uccisioni& u) {
        Riavvio r;
        AFermo([&] {
            LeggiGiornale();
            Piattaforma::Copione::Azzera();
            for (const auto& [percorso, testo] : registri) SupportoTest::ScriviFile(percorso, testo);
            {
                const ModMain::ContestoDati collegamento(ModMain::GenerazioneMemoria);
                MDIFrm::CambioNonFinito();
            }
            r.scritture = ContaScritture(LeggiGiornale());
            r.box = Box();
            r.rimasti = u.SulDisco();
        });
        return r;
    }

    SupportoTest::CartellaBase base;
    MDIFrm::MDIForm* f = nullptr;
};

// The box of change `codice` found whole at a start after the program's end.
std::string TrovatoIntero(int32_t codice) {
    return ModMain::VoceLingua(VoceDopoLaFine).toStdString() + "\r\n" +
           ModMain::VoceLingua(ModMain::VoceNomeCambio(codice)).toStdString() + "\r\n\r\n" +
           ModMain::VoceLingua(VoceTrovatoIntero).toStdString();
}

TEST_F(OgniRigaConfermata, UccisaDopoLaConfermaSiRitrovaIntera) {
    Uccisioni u(base.File("Tune"));
    const std::string fileRisultato = base.File("Risultato.cfg");
    for (const Riga& riga : Righe) {
        if (!DaPercorrere(riga.codice)) continue;
        SCOPED_TRACE(std::string(riga.nome) + " (" + std::to_string(riga.codice) + ")");
        AFermo([&] {
            LeggiGiornale();
            u.Finiti();
            u.Inviati();
            Piattaforma::Copione::Azzera();
            Prepara(fileRisultato);
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            ModMain::ImpostaRichiesta(riga.codice);
        });
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
        const std::vector<PacchettoRicevuto> inviati = u.Inviati();
        const std::vector<CambioVisto> cambi = u.Finiti();
        const int scritture = ContaScritture(inviati);
        int trame = 0;
        for (const CambioVisto& c : cambi) trame += c.trame;
        EXPECT_EQ(Box(), std::vector<std::string>{}) << "the row failed in this staging";
        EXPECT_EQ(u.SulDisco(), Registri{}) << "a record left once the row ended";
        if (trame == 0 && scritture == 0) {
            // A row that only sets the line's mode (the companion's) has nothing for the ECU.
            const bool soloModo = !inviati.empty() && std::all_of(inviati.begin(), inviati.end(), [](const auto& p) {
                return p.codice == PIPE_SET_MODE;
            });
            EXPECT_TRUE(soloModo) << "the row wrote nothing in this staging (" << ContaTrame(inviati)
                                  << " ECU frames sent)";
        }
        // The typed frame goes as the technician typed it, in no change; every
        // other frame that writes is one of its row's change.
        if (riga.codice != REQ_SEND_CUSTOM_FRAME) EXPECT_EQ(scritture, trame) << "frames written outside a change";
        for (const CambioVisto& c : cambi) {
            if (c.trame == 0) continue;
            SCOPED_TRACE("the change of request " + std::to_string(c.codice));
            EXPECT_TRUE(c.confermato) << c.trame << " frames sent, the change never committed";
            for (const auto& [quando, registri] : {std::pair{"after the commit", c.dopoLaConferma},
                                                   std::pair{"in the check read", c.nellaVerifica}}) {
                SCOPED_TRACE(std::string("killed ") + quando);
                if (!registri || registri->empty()) {
                    ADD_FAILURE() << "no record on the disk then";
                    continue;
                }
                const Riavvio r = Riavvia(*registri, u);
                EXPECT_EQ(r.box, std::vector<std::string>{TrovatoIntero(c.codice)});
                EXPECT_EQ(r.scritture, 0) << "written at the start";
                EXPECT_EQ(r.rimasti, Registri{}) << "the record stays";
                // Gone before the next start, whose box would be this one's.
                for (const auto& [percorso, testo] : r.rimasti) std::filesystem::remove(percorso);
            }
        }
    }
}

} // namespace OgniRigaConfermataProva
