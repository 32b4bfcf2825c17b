// Every request of the table that may change the ECU (neither `Lettura` nor
// `Procedura`), walked one after another by one program on the simulated
// ECU: whatever the row reads, something is staged for it to write, and the
// row is posted as a page posts it. A row that sent frames of a change must
// have committed it; a row that writes the ECU outside a change is only the
// typed frame. Killed right after the commit, the next start finds the change
// whole: one box (1054, the change's name, 1074), nothing written, the record
// gone. Killed at its last frame's acknowledgement or during a read that
// checks it (before the commit), the next start undoes it whole: one box
// under the same head that says so, none that keeps a part. A kill is the
// record as it stood on the disk at that moment, put back once the row has
// ended (the ECU holds then what it held: the checks write nothing); the
// start is the connect's restore.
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

// What one change told its record, and the record on the disk where a kill
// is simulated: right after the commit, and, before it, at the last frame's
// acknowledgement (as the commit begins) and at each read after the last
// frame (the reads that check it).
struct CambioVisto {
    int32_t codice = 0;
    int trame = 0;
    bool confermato = false;
    std::optional<Registri> dopoLaConferma;
    std::vector<Registri> primaDellaConferma;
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
        const ModBlck::CambioInTrame* c = ModBlck::CambioInTrame::Attuale();
        if (!c || !in_.contains(c)) return;
        CambioVisto& v = in_[c];
        // The frame's own exchange: the reads before it checked an earlier one.
        if (std::exchange(inVolo_, false)) {
            v.primaDellaConferma.clear();
            return;
        }
        if (!v.confermato && v.trame > 0) v.primaDellaConferma.push_back(SulDisco());
    }

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        const bool guardata = InoltroConScambi::PrimaDellaTrama(c, t);
        if (guardata) ++in_[&c].trame;
        inVolo_ = guardata;
        return guardata;
    }
    bool TrameFinite(const ModBlck::CambioInTrame& c) override {
        CambioVisto& v = in_[&c];
        v.primaDellaConferma.push_back(SulDisco());
        const bool scritta = InoltroConScambi::TrameFinite(c);
        v.confermato = true;
        v.dopoLaConferma = SulDisco();
        return scritta;
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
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
    bool inVolo_ = false;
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

// The head of the box of change `codice` found at a start after the program's end.
std::string Testa(int32_t codice) {
    return ModMain::VoceLingua(VoceDopoLaFine).toStdString() + "\r\n" +
           ModMain::VoceLingua(ModMain::VoceNomeCambio(codice)).toStdString() + "\r\n\r\n";
}

TEST_F(OgniRigaConfermata, UccisaPrimaODopoLaConfermaNonRestaMaiAMeta) {
    Uccisioni u(base.File("Tune"));
    const std::string fileRisultato = base.File("Risultato.cfg");
    // The row posted as its page posts it, run to its end.
    const auto esegui = [&](const Riga& riga) {
        AFermo([&] {
            LeggiGiornale();
            u.Finiti();
            u.Inviati();
            Piattaforma::Copione::Azzera();
            Prepara(fileRisultato);
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            ModMain::ImpostaRichiesta(riga.codice);
        });
        EXPECT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs()));
    };
    const auto dice = [](const std::string& box, int16_t v) {
        return box.find(ModMain::VoceLingua(v).toStdString()) != std::string::npos;
    };
    for (const Riga& riga : Righe) {
        if (!DaPercorrere(riga.codice)) continue;
        SCOPED_TRACE(std::string(riga.nome) + " (" + std::to_string(riga.codice) + ")");
        esegui(riga);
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
            // Killed after the commit, first: the ECU still holds the whole change.
            if (!c.dopoLaConferma || c.dopoLaConferma->empty()) {
                ADD_FAILURE() << "no record on the disk after the commit";
            } else {
                SCOPED_TRACE("killed after the commit");
                const Riavvio r = Riavvia(*c.dopoLaConferma, u);
                EXPECT_EQ(r.box, std::vector<std::string>{Testa(c.codice) +
                                                          ModMain::VoceLingua(VoceTrovatoIntero).toStdString()});
                EXPECT_EQ(r.scritture, 0) << "written at the start";
                EXPECT_EQ(r.rimasti, Registri{}) << "the record stays";
                for (const auto& [percorso, testo] : r.rimasti) std::filesystem::remove(percorso);
            }
            // Killed before it: at the last frame's acknowledgement, or in a
            // read that checks it. Each record the disk then held, once; the
            // row run again before each but the first, so that the ECU holds
            // the change the record is undone from.
            std::vector<Registri> punti;
            for (const Registri& r : c.primaDellaConferma)
                if (!r.empty() && std::find(punti.begin(), punti.end(), r) == punti.end()) punti.push_back(r);
            EXPECT_FALSE(punti.empty()) << "no record on the disk before the commit";
            for (size_t n = 0; n < punti.size(); ++n) {
                SCOPED_TRACE("killed before the commit, record " + std::to_string(n + 1) + " of " +
                             std::to_string(punti.size()));
                if (n > 0) esegui(riga);
                u.Finiti();
                const Riavvio r = Riavvia(punti[n], u);
                ASSERT_EQ(r.box.size(), 1u);
                const std::string& box = r.box[0];
                EXPECT_EQ(box.rfind(Testa(c.codice), 0), 0u) << box;
                // Undone, never kept whole nor in part.
                for (const int16_t v : {VoceTrovatoIntero, int16_t{1075}, int16_t{1076}, int16_t{1086}})
                    EXPECT_FALSE(dice(box, v)) << "entry " << v << " in: " << box;
                // Something written back: something of it was found to put back.
                if (r.scritture > 0) EXPECT_FALSE(dice(box, 1098)) << box;
                EXPECT_EQ(r.rimasti, Registri{}) << "the record stays";
                for (const auto& [percorso, testo] : r.rimasti) std::filesystem::remove(percorso);
            }
        }
    }
}

} // namespace OgniRigaConfermataProva
