#pragma once
// Two simulated ECUs, A and B, taking turns behind one relay on a serial
// line, and the program started on it: what the whole-program tests that
// carry a change across a reconnect share. A fixture derives from its gtest
// base and from `Banco`, calls `Prepara` in its set-up and `Chiudi` in its
// tear-down. Each helper that waits takes the place of its call as its last
// parameter (`dove`, left out by a case) and waits there for the hang watch:
// a hang in it names the case's line.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "companion/CentralinaSuPty.h"
#include "companion/RelayCorrotto.h"
#include "config/FRM_ZEBLoadSave.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRichieste.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "maps/FrmEnterValue.h"
#include "obd/FrmMappetta.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "shell/MDIFrm.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"
#include "e2e/FotoDelBox.h"
#include "e2e/ImmagineCentralina.h"
#include "support/Lentezza.h"

namespace DueCentraline {

using AvvioE2e::AttendiFinche;

// "...was made on another ECU's values: nothing was written"
inline constexpr int16_t VoceModificaAltraCentralina = 956;
// The display ticks `Finisci` lets pass once the link is idle, unless told.
inline constexpr int TickDiFine = 15;

class Banco {
public:
    // The relay and both ECUs (B with other contents unless `bUguale`), the
    // relay on B, the clock `accelerazione` times faster.
    void Prepara(double accelerazione, bool bUguale = false, AttesaEventi::Dove dove = {}) {
        // The windows a test before this one left to be deleted (the value
        // dialog goes with its main window) are gone before this one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        base.Scrivi("lng/diz.con", "0\r\n");
        FotoDelBox::Lingua(base);
        AvvioE2e::PreparaLineaSeriale(base, radice_);
        if (::testing::Test::HasFatalFailure()) return;
        const std::string programma = base.File("bin/CentralinaSimulata"), setCom = base.File("bin/SetCom.ini");
        const std::vector<std::string> uguale, altro = {"Contenuto=altro"};
        ecuA = std::make_unique<CentralinaSuPty>(programma, setCom, false, uguale, dove);
        ecuB = std::make_unique<CentralinaSuPty>(programma, setCom, false, bUguale ? uguale : altro, dove);
        ASSERT_FALSE(ecuA->Dispositivo().empty());
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        relay = std::make_unique<RelayCorrotto>(ecuB->Dispositivo());
        ASSERT_FALSE(relay->Dispositivo().empty());
        AvvioE2e::ScriviCompagnoSeriale(base, relay->Dispositivo(), dove);
        Piattaforma::ImpostaAcceleratoreOrologio(accelerazione);
    }
    void Chiudi(AttesaEventi::Dove dove = {}) {
        Piattaforma::Copione::ImpostaFinestraAperta(nullptr);
        AvvioE2e::ChiudiLineaSeriale(f, radice_, dove);
        relay.reset();
        ecuA.reset();
        ecuB.reset();
    }

    // The link timer idle, connected, no reconnect asked.
    static bool Connesso() {
        return ModMain::StatoConnessione == STATO_CONNESSO && ModMain::RiconnessioneRichiesta == 0 &&
               MDIFrm::Timer1Attivo == 0;
    }
    // Nothing the last connect could leave unread is (`ModMain::NonLette`:
    // the maps, the threshold table, the vectors).
    static bool TuttoLetto() {
        const ModMain::PartiNonLette& n = ModMain::NonLette;
        return !n.Mappa[0] && !n.Mappa[1] && !n.Mappa[2] && !n.Soglie && !n.Vettori;
    }
    // Connected, with nothing left unread: a connect that lost a read to a
    // stall of the machine is made again until one reads the whole ECU, as
    // a technician would. Memory with a part unread is no ECU's data: a
    // change made on it is refused at the next connect, and a case that
    // takes the ECU for read would fail on the machine's load.
    void ConnessoPerIntero(AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(AttendiFinche(
            [] {
                if (Connesso() && !TuttoLetto()) ModMain::RiconnessioneRichiesta = 1;
                return Connesso() && TuttoLetto();
            },
            Lentezza::LimiteMs(), dove));
    }
    // A connect asked as the connected panel's image does, to the ECU on the
    // line; made again until it reads the whole ECU (`ConnessoPerIntero`).
    void Riconnetti(AttesaEventi::Dove dove = {}) {
        ModMain::RiconnessioneRichiesta = 1;
        ASSERT_TRUE(
            AttendiFinche([] { return ModMain::RiconnessioneRichiesta == 0 && Connesso(); }, Lentezza::LimiteMs(), dove));
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero(dove));
    }
    // What the ECU on the line holds, read while the program's link is held
    // idle: once the slot is empty and no tick runs, the tick is taken so
    // that none starts, the ECU is read whole (`ImmagineCentralina::
    // LeggiSuLinea`, through the channel beside the line of the ECU the
    // relay has on it), and the tick given back.
    ImmagineCentralina::Immagine SuLinea(AttesaEventi::Dove dove = {}) { return Intera(true, dove); }
    // The same read through the relay and the companion, as the program's
    // own reads go: for a case about such a read.
    ImmagineCentralina::Immagine PerLaLinea(AttesaEventi::Dove dove = {}) { return Intera(false, dove); }
    // `SuLinea`, beside the line (`accanto`: of the ECU on it once the link
    // is idle, which a wait's events may have changed) or on it.
    ImmagineCentralina::Immagine Intera(bool accanto, AttesaEventi::Dove dove = {}) {
        ImmagineCentralina::Immagine i;
        const bool libera =
            AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs(), dove);
        EXPECT_TRUE(libera) << "the link never came idle";
        if (!libera) return i;
        MDIFrm::Timer1Attivo = 1;
        bool ok = false;
        {
            const ImmagineCentralina::SulCanale canale(accanto ? SullaLinea() : nullptr);
            i = ImmagineCentralina::LeggiSuLinea(ok, dove);
        }
        MDIFrm::Timer1Attivo = 0;
        EXPECT_TRUE(ok) << "the ECU on the line could not be read whole";
        return i;
    }
    // The ECU the relay has on the line now, A or B; nullptr for another.
    CentralinaSuPty* SullaLinea() const {
        if (!relay) return nullptr;
        const std::string d = relay->DispositivoEcu();
        for (CentralinaSuPty* e : {ecuA.get(), ecuB.get()})
            if (e && e->Dispositivo() == d) return e;
        return nullptr;
    }
    void Metti(CentralinaSuPty& ecu, AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(relay->CambiaCentralina(ecu.Dispositivo(), dove));
    }
    // Until `n` more display ticks (Timer2: the pages' work runs in them) have
    // come, however slowly this machine runs them.
    void Lascia(int n, AttesaEventi::Dove dove = {}) {
        const int inizio = tick;
        EXPECT_TRUE(AttendiFinche([&] { return tick - inizio >= n; }, Lentezza::LimiteMs(), dove))
            << n << " display ticks";
    }
    // How many boxes with entry `voce`'s text were shown.
    static int BoxNonInviata(int16_t voce = VoceModificaAltraCentralina) {
        const QString testo = ModMain::VoceLingua(voce);
        int n = 0;
        for (const auto& m : Piattaforma::Copione::Messaggi()) n += m.testo == testo;
        return n;
    }
    // Every box shown since the script was last cleared, one a line, for a
    // failure to say what the program told.
    static std::string TestiBox() {
        std::string t;
        for (const auto& m : Piattaforma::Copione::Messaggi()) t += m.testo.toStdString() + "\n";
        return t;
    }
    // Page `scheda` shown, the link idle and connected, no box recorded yet.
    void Mostra(int32_t scheda, AttesaEventi::Dove dove = {}) {
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4, dove);
        ASSERT_TRUE(AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs(), dove));
        Piattaforma::Copione::Azzera();
    }
    // Until the slot is empty and the link idle, and `n` display ticks more.
    void Finisci(int n = TickDiFine, AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(
            AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs(), dove));
        Lascia(n, dove);
        ASSERT_TRUE(
            AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs(), dove));
    }

    // On the archive page shown, its save mode (`salva`) or open mode, `file`
    // picked in its browse dialog: the save from the ECU (which writes the
    // configuration's new name into it) or the file's load into the ECU,
    // asked (`ChiediNellArchivio`), and carried out.
    void SceltaNellArchivio(bool salva, const std::string& file, AttesaEventi::Dove dove = {}) {
        ASSERT_NO_FATAL_FAILURE(ChiediNellArchivio(salva, file));
        ASSERT_NO_FATAL_FAILURE(Finisci(TickDiFine, dove));
    }
    static void ChiediNellArchivio(bool salva, const std::string& file) {
        FRM_ZEBLoadSave* p = MDIFrm::IstanzaFRM_ZEBLoadSave;
        const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
        PulsanteGrafico* modo = salva ? p->CmdSave : p->CmdApriTutto;
        SupportoTest::Clic(modo);
        ASSERT_TRUE(modo->Value());
        Piattaforma::Copione::AccodaFile(QString::fromStdString(file));
        SupportoTest::Clic(p->CmdCerca);
        ASSERT_EQ(ModMain::RichiestaPendente, salva ? REQ_SAVE_CONFIG_FILE : REQ_LOAD_CONFIG_FILE);
    }

    // The program started on the base folder, its window shown, connected to
    // the ECU on the line, its display ticks counted.
    void AvviaFinestra(AttesaEventi::Dove dove = {}) {
        f = AvvioE2e::Avvia(base);
        ASSERT_NE(f, nullptr);
        f->resize(1024, 640);
        f->show();
        QObject::connect(f->Timer2, &QTimer::timeout, f, [this] { ++tick; });
        ASSERT_NO_FATAL_FAILURE(ConnessoPerIntero(dove));
    }
    // The program on B first (`prepara` may change B then), B read whole
    // (`SuLinea`) into `semeB`, then A connected and read whole into
    // `semeA`.
    void AvviaSuA(const std::function<void()>& prepara = {}, AttesaEventi::Dove dove = {}) {
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra(dove));
        if (prepara) {
            ASSERT_NO_FATAL_FAILURE(prepara());
        }
        semeB = SuLinea(dove);
        Metti(*ecuA, dove);
        Riconnetti(dove);
        semeA = SuLinea(dove);
        ASSERT_NE(ImmagineCentralina::Differenze(semeA, semeB), "");
    }

    // The OBD correction-map window shown over a page that posts no reads of
    // its own, the link idle, no box recorded yet.
    void ApriMappetta(FrmMappetta*& w, AttesaEventi::Dove dove = {}) {
        MDIFrm::Finestra->SelezioneScheda(SCHEDA_HOME);
        Lascia(4, dove);
        w = FrmMappetta::Istanza();
        w->show();
        Lascia(4, dove);
        ASSERT_TRUE(
            AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); }, Lentezza::LimiteMs(), dove));
        Piattaforma::Copione::Azzera();
    }

    // The next scripted box or dialog stands while the line is cut and
    // `trovata` is found, and is answered only then (a box the connect shows
    // meanwhile is answered at once): `dialogoAperto` tells it stood,
    // `ricercaFinita` that the program got connected meanwhile.
    void TrovaADialogoAperto(CentralinaSuPty& trovata, AttesaEventi::Dove dove = {}) {
        dialogoAperto = ricercaFinita = false;
        Piattaforma::Copione::ImpostaFinestraAperta([this, &trovata, dove] {
            if (std::exchange(dialogoAperto, true)) return;
            relay->muto = true;
            if (!AttendiFinche([] { return ModMain::StatoConnessione == STATO_RICERCA; }, Lentezza::LimiteMs(), dove))
                return;
            relay->CambiaCentralina(trovata.Dispositivo(), dove);
            relay->muto = false;
            ricercaFinita = AttendiFinche([] { return Connesso(); }, Lentezza::LimiteMs(), dove);
        });
    }

    // The line goes dead; `azione` runs once the program searches, as the
    // user's input on what is shown (not a timer's code); after `attesaMs` of
    // real time, `primaDiTrovare`, then `trovata` comes on the line. Back once
    // the program is connected to it; `trovataIntera` tells whether that
    // connect read the whole ECU (one that lost a read to a stall cannot take
    // the ECU's data for those it had, and rightly refuses a change made on
    // them, whatever ECU it found).
    void Ricerca(CentralinaSuPty& trovata, const std::function<void()>& azione = {}, int attesaMs = 300,
                 const std::function<void()>& primaDiTrovare = {}, AttesaEventi::Dove dove = {}) {
        int fase = 0;
        QElapsedTimer trascorso;
        QTimer utente;
        QObject::connect(&utente, &QTimer::timeout, [&] {
            if (fase == 0 && ModMain::StatoConnessione == STATO_RICERCA) {
                fase = 1;
                const ModMain::ContestoDati input(ModMain::GenerazioneDati);
                if (azione) azione();
                trascorso.start();
            } else if (fase == 1 && trascorso.elapsed() >= attesaMs) {
                if (primaDiTrovare) primaDiTrovare();
                relay->CambiaCentralina(trovata.Dispositivo(), dove);
                relay->muto = false;
                fase = 2;
            }
        });
        utente.start(20);
        relay->muto = true;
        ASSERT_TRUE(AttendiFinche([&] { return fase == 2 && Connesso(); }, Lentezza::LimiteMs(), dove))
            << "phase " << fase;
        trovataIntera = TuttoLetto();
    }

    // Once the value dialog is shown the line goes dead and `trovata` comes
    // on it; `Trovata()` once the program is connected to it, the dialog
    // still standing.
    class TrovaSottoIlDialogo {
    public:
        TrovaSottoIlDialogo(Banco& banco, CentralinaSuPty& trovata, AttesaEventi::Dove dove = {}) {
            QObject::connect(&linea_, &QTimer::timeout, [this, &banco, &trovata, dove] {
                if (fase_ == 0 && ModMapEditor::IstanzaFrmEnterValue()->isVisible()) {
                    banco.relay->muto = true;
                    fase_ = 1;
                } else if (fase_ == 1 && ModMain::StatoConnessione == STATO_RICERCA) {
                    banco.relay->CambiaCentralina(trovata.Dispositivo(), dove);
                    banco.relay->muto = false;
                    fase_ = 2;
                } else if (fase_ == 2 && ModMain::RiconnessioneRichiesta == 0 && Connesso()) {
                    fase_ = 3;
                }
            });
            linea_.start(20);
        }
        bool Trovata() const { return fase_ == 3; }

    private:
        QTimer linea_;
        int fase_ = 0;
    };

    SupportoTest::CartellaBase base;
    std::unique_ptr<CentralinaSuPty> ecuA, ecuB;
    std::unique_ptr<RelayCorrotto> relay;
    MDIFrm::MDIForm* f = nullptr;
    int tick = 0;
    bool dialogoAperto = false, ricercaFinita = false;
    bool trovataIntera = true; // see Ricerca
    ImmagineCentralina::Immagine semeA, semeB;

private:
    std::string radice_;
};

} // namespace DueCentraline
