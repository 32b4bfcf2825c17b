#pragma once
// A kill of the program at any point of a change, made on the real program
// over the serial line, the relay and the standalone simulated ECU, without a
// process of its own: at the point chosen the record on the disk is kept as it
// stands and the ECU refuses every write from then on (a frame in flight taken
// first, where that is the point), so that it holds exactly what a kill there
// leaves. The run then ends as it will, its records are replaced by those
// kept, and a connect, as the next start makes it, puts back what they say.
// What the whole-program cases that kill a change at every point share.
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckFile.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainSchermo.h"
#include "e2e/DueCentraline.h"
#include "e2e/ImmagineCentralina.h"
#include "e2e/OgniRiga.h"
#include "e2e/RipristinoRitentato.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainGenerazioneDati.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "obd/FrmInitObd.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "support/InoltroRegistro.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"

namespace UccisioneSimulata {

using AvvioE2e::AttendiFinche;
using ImmagineCentralina::Immagine;

// The change records in Tune/, by path, as they stand on the disk.
using Registri = std::map<std::string, std::string>;

// Where in a change the program is killed.
enum class Punto : uint8_t {
    PrimaDelRegistro, // a frame reached the record, which is not written for it
                      // yet
    PrimaDellInvio,   // the frame's record written, the frame not sent
    DopoLInvio,       // the frame taken by the ECU, nothing after it
    Lettura,          // a read of the change (a check read among them) about to go
    PrimaDellaConferma,
    AllaFine,      // the change ended, its record about to go
    NelGiornale,   // in the middle of an append to the journal: its last line torn
};
inline const char* NomePunto(Punto p) {
    switch (p) {
    case Punto::PrimaDelRegistro: return "before the record of frame";
    case Punto::PrimaDellInvio: return "record written, not sent: frame";
    case Punto::DopoLInvio: return "taken by the ECU: frame";
    case Punto::Lettura: return "at a read after frame";
    case Punto::PrimaDellaConferma: return "before the commit, after frame";
    case Punto::AllaFine: return "as the change ends, after frame";
    case Punto::NelGiornale: return "an append to the journal torn, after frame";
    }
    return "";
}

struct Evento {
    Punto punto;
    int trama;   // the frame it comes at or after (1 for the first)
    int entrate; // frames the ECU holds at that point
    Registri registri;
    std::string Nome() const { return std::string(NomePunto(punto)) + " " + std::to_string(trama); }
};

// What a point tells of the record: none, or each open change's frames and marks.
inline std::string Forma(const Registri& r) {
    std::string f;
    for (const ModMain::CambioRegistrato& c : SupportoTest::CambiAperti(r))
        f += std::to_string(c.trame.size()) + (c.confermato ? "C" : "") + (c.tagliato ? "T" : "") + ";";
    return f;
}
inline bool Confermato(const Registri& r) {
    const auto cambi = SupportoTest::CambiAperti(r);
    return std::any_of(cambi.begin(), cambi.end(), [](const ModMain::CambioRegistrato& c) { return c.confermato; });
}
inline int32_t CodiceDi(const Registri& r) {
    const auto cambi = SupportoTest::CambiAperti(r);
    return cambi.empty() ? 0 : cambi.front().codice;
}

// Whether one of the first `entrate` frames of the record (those the ECU took)
// is a clear: a clear frame the ECU never got clears nothing.
inline bool AzzeramentoEntrato(const Registri& r, int entrate) {
    for (const ModMain::CambioRegistrato& c : SupportoTest::CambiAperti(r))
        for (size_t k = 0; k < c.trame.size() && static_cast<int>(k) < entrate; ++k)
            if (c.trame[k].genere == ModBlck::GenereParte::Azzeramento) return true;
    return false;
}

// Whether a frame of the record leaves nothing to read back: a clear, a
// command, or a handshake recorded without a before-image.
inline bool ConTramaSenzaTraccia(const Registri& r) {
    for (const ModMain::CambioRegistrato& c : SupportoTest::CambiAperti(r))
        for (const ModBlck::TramaDelCambio& t : c.trame)
            if (ModBlck::SenzaImmagine(t) || t.prima.empty()) return true;
    return false;
}

// The program's record, passed everything on, and the points of a change
// counted: at the point chosen (`Arma`) the record is kept as it stands and
// the ECU refuses every write from then on.
class Uccisore : public SupportoTest::InoltroConScambi {
public:
    Uccisore(std::string cartella, CentralinaSuPty& ecu) : cartella_(std::move(cartella)), ecu_(ecu) {}
    ~Uccisore() override { ModBlck::PrimaDiChiamataFile = nullptr; }

    // Each append to a journal that stands is a point too: killed there, the
    // disk holds the journal with half of what the append wrote (a torn last
    // line). A journal begun is written whole (made aside, then renamed).
    void StrappaGiornali() {
        ModBlck::PrimaDiChiamataFile = [this](std::string_view chiamata, const std::string& percorso) {
            if (std::filesystem::path(percorso).filename().string().rfind("Giornale_", 0) != 0) return;
            if (chiamata == "open") primaDellAccodamento_ = SupportoTest::LeggiFile(percorso);
            if (chiamata != "fsync" || ucciso_ || trama_ == 0) return;
            const std::string ora = SupportoTest::LeggiFile(percorso);
            if (ora.size() <= primaDellAccodamento_.size()) return;
            Registri r = SulDisco();
            r[percorso] = ora.substr(0, primaDellAccodamento_.size() + (ora.size() - primaDellAccodamento_.size()) / 2);
            eventi_.push_back({Punto::NelGiornale, trama_, entrate_, std::move(r)});
            if (static_cast<int>(eventi_.size()) - 1 != bersaglio_) return;
            ucciso_ = true;
            ecu_.RifiutaScritture(0xFD, 0);
        };
    }

    // The next run killed at its point `n` (-1: none).
    void Arma(int n) {
        bersaglio_ = n;
        eventi_.clear();
        ucciso_ = false;
        trama_ = entrate_ = 0;
        inVolo_ = false;
    }
    const std::vector<Evento>& Eventi() const { return eventi_; }
    bool Ucciso() const { return ucciso_; }

    Registri SulDisco() const { return SupportoTest::RegistriSulDisco(cartella_); }

    void AlloScambio() override {
        if (!ModBlck::CambioInTrame::Attuale()) return;
        if (std::exchange(inVolo_, false)) {
            Segna(Punto::PrimaDellInvio, 0);
            Segna(Punto::DopoLInvio, 1);
            ++entrate_;
            return;
        }
        Segna(Punto::Lettura, 0);
    }

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        ++trama_;
        Segna(Punto::PrimaDelRegistro, 0);
        const bool guardata = InoltroConScambi::PrimaDellaTrama(c, t);
        inVolo_ = guardata;
        return guardata;
    }
    bool TrameFinite(const ModBlck::CambioInTrame& c) override {
        Segna(Punto::PrimaDellaConferma, 0);
        return InoltroConScambi::TrameFinite(c);
    }
    void CambioFinito(const ModBlck::CambioInTrame& c) override {
        Segna(Punto::AllaFine, 0);
        InoltroConScambi::CambioFinito(c);
    }
    // Point `p` reached, `ammesse` more frames let into the ECU if it is the
    // one chosen. Nothing before a change's first frame counts: no record,
    // nothing sent.
    void Segna(Punto p, uint8_t ammesse) {
        if (ucciso_ || trama_ == 0) return;
        // Reads in a row at one frame are one point: a run that polls counts
        // as many points whatever number of reads it makes.
        if (p == Punto::Lettura && !eventi_.empty() && eventi_.back().punto == Punto::Lettura &&
            eventi_.back().trama == trama_ && eventi_.back().entrate == entrate_)
            return;
        eventi_.push_back({p, trama_, entrate_ + ammesse, SulDisco()});
        if (static_cast<int>(eventi_.size()) - 1 != bersaglio_) return;
        ucciso_ = true;
        ecu_.RifiutaScritture(0xFD, ammesse);
    }

    std::string cartella_;
    CentralinaSuPty& ecu_;
    std::vector<Evento> eventi_;
    int bersaglio_ = -1;
    bool ucciso_ = false;
    int trama_ = 0, entrate_ = 0;
    bool inVolo_ = false;
    std::string primaDellAccodamento_;
};

// A cell in each of the five chunks of map page `k` one step along: every chunk
// goes.
inline void OgniPezzo(int k) {
    size_t inizio = 0;
    for (size_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
        CellaMappa(ModMain::PaginaMappaK(k), static_cast<int>(inizio)) ^= 1;
}

// The tables the ECU fills itself that a change cleared stay cleared: taken
// as the kill left them. A table is a whole reply: head, status, leading
// byte, the cells, the check byte.
inline Immagine ConAzzerate(Immagine atteso, const Immagine& uccisa) {
    for (size_t t = 0; t < 4; ++t) {
        const std::string& u = uccisa.tabelle[t];
        if (u.size() > 7 && std::all_of(u.begin() + 6, u.end() - 1, [](char c) { return c == '\0'; }))
            atteso.tabelle[t] = u;
    }
    return atteso;
}

// What differs between two reads of what a change may write: block 12's
// values the car moves left aside.
inline std::string DifferenzeCambio(Immagine a, Immagine b) {
    static constexpr size_t Mosse12[] = {0, 20, 26, 27, 30, 32, 34, 38, 42, 46, 47, 50, 51};
    for (Immagine* i : {&a, &b}) {
        for (const size_t k : Mosse12)
            if (k < i->blocchi[12].size()) i->blocchi[12][k] = 0;
        i->risposte[12] = {};
    }
    // A block whose values agree differs only in what the ECU keeps up itself
    // (and the check byte that follows it): no line of its own.
    std::string d;
    std::istringstream righe(ImmagineCentralina::Differenze(a, b));
    for (std::string riga; std::getline(righe, riga);)
        if (riga.size() < 6 || riga.compare(riga.size() - 6, 6, " reply") != 0) d += riga + "\n";
    if (a.blocchi[12] != b.blocchi[12]) d += "block 12\n";
    return d;
}
// The same for what can be written back: the acquisition tables aside, which
// only a clear writes.
inline std::string DifferenzeScrivibili(const Immagine& a, Immagine b) {
    for (const size_t t : {0, 1, 3}) b.tabelle[t] = a.tabelle[t];
    return DifferenzeCambio(a, b);
}

// A part the ECU keeps a value of its own in: the frame that writes it (from
// 1), the part, the value put into an image as the ECU holds it, and whether
// other bytes of the change are written back when that value is kept.
struct Trattenuta {
    int trama;
    ModBlck::TramaDelCambio parte;
    std::function<void(Immagine& in, const Immagine& da)> tieni;
    bool altroRiscritto;
};

// The program on the relay's ECU B, its clock fast for the fixed pauses (the
// switch press, the injector selection, the OBD start), the OBD start's window
// closed once it says how the start ended, as the technician closes it. As
// in DueCentraline::Banco, each helper that waits takes the place of its call
// last (`dove`) and waits there for the hang watch.
class Banco : public DueCentraline::Banco {
public:
    // `scenario`: what ECU B plays (Key=Value lines of the simulated ECU;
    // none: B's other contents, as `Prepara` has them).
    void Avvia(const std::vector<std::string>& scenario = {}, AttesaEventi::Dove dove = {}) {
        Prepara(20.0, false, dove);
        // The walks compare block 2: a reducer let warm up would move the
        // fuel the ECU reports once a case outlasts its warm-up (38 s of the
        // ECU's life) on a busy machine. Held cold unless the scenario says
        // otherwise, whatever it plays.
        std::vector<std::string> righe = scenario.empty() ? std::vector<std::string>{"Contenuto=altro"} : scenario;
        if (std::none_of(righe.begin(), righe.end(), [](const std::string& r) { return r.rfind("Motore=", 0) == 0; }))
            righe.push_back("Motore=freddo");
        ecuB = std::make_unique<CentralinaSuPty>(base.File("bin/CentralinaSimulata"), base.File("bin/SetCom.ini"),
                                                 false, righe, dove);
        ASSERT_FALSE(ecuB->Dispositivo().empty());
        ASSERT_TRUE(relay->CambiaCentralina(ecuB->Dispositivo(), dove));
        ASSERT_NO_FATAL_FAILURE(AvviaFinestra(dove));
        // The window says how the start ended for one step of the program's
        // clock alone when nobody closes it: what stands under it is taken at
        // the first event the window gets once it says so, not at a timer's
        // tick, which a busy machine may deliver after the window has gone.
        sottoObd_.quando = [this](QObject* o) {
            if (!SottoLaFinestraObd || !o->isWidgetType()) return;
            for (QWidget* w = static_cast<QWidget*>(o); w; w = w->parentWidget())
                if (auto* f = dynamic_cast<FrmInitObd*>(w)) {
                    if (f->isVisible() && f->CmdAnnulla->text() == ModMain::VoceLingua(34)) SottoLaFinestraObd();
                    return;
                }
        };
        qApp->installEventFilter(&sottoObd_);
        // The OBD start windows there are now, and each shown from now on (the
        // filter: a window comes into view only through its Show event), are
        // the ones each tick looks at, rather than every window of the
        // program every 20 ms.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = dynamic_cast<FrmInitObd*>(w)) sottoObd_.Ricorda(o);
        QObject::connect(&chiudiObd_, &QTimer::timeout, [this] {
            // A copy: a click may show another window, which the filter adds.
            const auto finestre = sottoObd_.finestreObd;
            for (const QPointer<FrmInitObd>& o : finestre)
                if (o && o->isVisible() && o->CmdAnnulla->text() == ModMain::VoceLingua(34)) {
                    if (SottoLaFinestraObd) SottoLaFinestraObd();
                    o->CmdAnnulla_Click();
                }
        });
        chiudiObd_.start(20);
    }
    void Ferma() {
        qApp->removeEventFilter(&sottoObd_);
        chiudiObd_.stop();
        if (ecuB) ecuB->RifiutaScritture(0);
        Chiudi();
    }

    static bool Inattivo() { return ModMain::RichiestaPendente == 0 && Connesso(); }
    static std::vector<std::string> Box() {
        std::vector<std::string> t;
        for (const auto& m : Piattaforma::Copione::Messaggi()) t.push_back(m.testo.toStdString());
        return t;
    }
    static std::string Testo(int16_t v) { return ModMain::VoceLingua(v).toStdString(); }
    // The head of the box of a change found at a start after the program's end.
    static std::string Testa(int32_t codice) {
        return Testo(1054) + "\r\n" + Testo(ModMain::VoceNomeCambio(codice)) + "\r\n\r\n";
    }

    // `fai` with the link held idle: no tick starts while it runs.
    template <class F> void AFermo(F&& fai, AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs(), dove)) << "the link never came idle";
        MDIFrm::Timer1Attivo = 1;
        fai();
        MDIFrm::Timer1Attivo = 0;
    }

    // Run after what the pages stage, before the request is posted (a staging
    // of the case's own), and before each run (the relay's knobs).
    std::function<void()> Ritocco, PrimaDellaRichiesta;
    // Run once each run has ended (the relay's knobs put back).
    std::function<void()> DopoLaRichiesta;
    // `OgniPunto` also kills in the middle of each append to the journal.
    bool strappaGiornali = false;
    // Run while the OBD start's window says how the start ended, before it is closed.
    std::function<void()> SottoLaFinestraObd;
    // The boxes the request shows run whole (none unless told).
    std::vector<std::string> BoxDellaRiga;

    // Request `codice` run whole with nothing cut on purpose (the ECU as `ecu`
    // read it). A run that a reply held past the line's wait cut (the ECU
    // "did not answer part of the change", as a loaded machine may make it;
    // an OBD start that "did not reach its end", with no write refused here)
    // is run again, the ECU brought back to `ecu` first.
    void EseguiIntero(Uccisore& u, int32_t codice, const Immagine& ecu, AttesaEventi::Dove dove = {}) {
        for (int prova = 1;; ++prova) {
            ASSERT_NO_FATAL_FAILURE(Esegui(u, codice, -1, ecu, dove));
            const std::vector<std::string> box = Box();
            const bool senzaRisposta = std::any_of(box.begin(), box.end(), [](const std::string& b) {
                return b.find(Testo(1067)) != std::string::npos || b.find(Testo(1094)) != std::string::npos;
            });
            if (!senzaRisposta || prova == 5) return;
            ASSERT_NO_FATAL_FAILURE(Riporta(ecu, dove));
        }
    }

    // Request `codice` made from one step along of everything its pages show
    // (the ECU as `ecu` read it), killed at its point `n` (-1: run whole), and
    // let end.
    void Esegui(Uccisore& u, int32_t codice, int n, const Immagine& ecu, AttesaEventi::Dove dove = {}) {
        AFermo([&] {
            Piattaforma::Copione::Azzera();
            OgniRiga::Prepara(base.File("Risultato.cfg"));
            const ModMain::ContestoDati input(ModMain::GenerazioneDati);
            for (int k = 0; k < 3; ++k) {
                ModMain::PaginaMappaK(k) = ModMain::PaginaEcuK(k);
                OgniPezzo(k);
            }
            // The ECU was brought back by other means before each run:
            // memory's copy of the table it holds taken as it holds it, so
            // that the main map's write carries the table as in the run
            // counted.
            ModMain::MappaTaratura = ecu.soglie;
            ModMain::MatSoglie = ecu.soglie;
            ModMain::MatSoglie[4] ^= 1;
            ModMain::MatSoglieModificata = ModMain::MatSoglie;
            if (Ritocco) Ritocco();
            if (PrimaDellaRichiesta) PrimaDellaRichiesta();
            u.Arma(n);
            ModMain::ImpostaRichiesta(codice);
        }, dove);
        ASSERT_TRUE(AttendiFinche(&Inattivo, Lentezza::LimiteMs(), dove));
        ecuB->RifiutaScritture(0);
        if (DopoLaRichiesta) DopoLaRichiesta();
    }

    // Runs `codice` killed at point `n` of it (counted as `Uccisore` counts),
    // the ECU then holding what the kill left: that point.
    Evento Uccidi(Uccisore& u, int32_t codice, int n, const Immagine& ecu, AttesaEventi::Dove dove = {}) {
        Esegui(u, codice, n, ecu, dove);
        EXPECT_TRUE(u.Ucciso()) << "the run never came to point " << n;
        return u.Eventi().empty() ? Evento{} : u.Eventi().back();
    }

    // The next start after a kill that left `registri`: what this run kept
    // of its own taken away (a new process knows nothing of it), the records
    // put in Tune/, and a connect as the start makes it.
    void Riavvia(Uccisore& u, const Registri& registri, AttesaEventi::Dove dove = {}) {
        for (const auto& voce : u.SulDisco()) std::filesystem::remove(voce.first);
        for (const auto& [percorso, testo] : registri) SupportoTest::ScriviFile(percorso, testo);
        ASSERT_NO_FATAL_FAILURE(NuovoAvvio(dove));
    }
    // A start on the records Tune/ holds: what this run kept of its own taken
    // away, no box shown yet, and a connect as the start makes it.
    void NuovoAvvio(AttesaEventi::Dove dove = {}) {
        ModMain::DimenticaRegistri();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(Riconnetti(dove));
    }
    // The next start after a kill that left `registri` (`Riavvia`), and
    // another while a reply the machine's load held past the line's wait cut
    // its restore (`RipristinoRitentato`): the boxes the last start showed,
    // each of a restore of change `codice` so cut left out (a connect made
    // again within a start tries it again). Whether a restore was cut.
    bool RiavviaFinoAlRipristino(Uccisore& u, const Registri& registri, int32_t codice, std::vector<std::string>& box,
                                 AttesaEventi::Dove dove = {}) {
        const auto tagliato = [testa = Testa(codice)](const std::string& b) {
            return b.rfind(testa, 0) == 0 && b.find(Testo(1076)) != std::string::npos;
        };
        bool riavviato = false, tagliati = false;
        const auto dopoITagliati = [&] {
            box = Box();
            const auto primo = std::find_if_not(box.begin(), box.end(), tagliato);
            tagliati = tagliati || primo != box.begin();
            box.erase(box.begin(), primo);
        };
        const bool ritentato = RipristinoRitentato::FinoAlRipristino(
            [&] {
                if (std::exchange(riavviato, true)) NuovoAvvio(dove);
                else Riavvia(u, registri, dove);
                dopoITagliati();
            },
            [&] { return box.empty(); });
        return ritentato || tagliati;
    }

    // What the ECU holds that a change may write, read beside the line
    // while the link is held idle (`DueCentraline::Banco::SuLinea`); block
    // 12 too.
    Immagine Ecu(AttesaEventi::Dove dove = {}) {
        Immagine i;
        AFermo([&] {
            const ImmagineCentralina::SulCanale canale(SullaLinea());
            bool ok = false;
            i = ImmagineCentralina::LeggiSuLinea(ok, dove);
            EXPECT_TRUE(ok) << "the ECU on the line could not be read whole";
            BloccoParametri b = TabellaBlocchi.at(12);
            bool letto = false;
            for (int n = 0; n < 20 && !letto; ++n)
                letto = ModBlck::LeggiBloccoEcu(12, b, true) == ModPipe::EsitoTransazione::Fatta;
            EXPECT_TRUE(letto) << "block 12 could not be read";
            i.blocchi[12] = b.Valori;
            i.risposte[12] = b.UltimaRisposta;
        }, dove);
        return i;
    }

    // What memory holds of what `Ecu` reads (the pages show it): the ECU's
    // copies of the maps, the table, the vectors, each block's last reply.
    static Immagine InMemoria() {
        Immagine i = ImmagineCentralina::Leggi();
        i.mappe = {ModMain::PaginaEcu0, ModMain::PaginaEcu1, ModMain::PaginaEcu2};
        i.blocchi[12] = TabellaBlocchi.at(12).Valori;
        i.risposte[12] = TabellaBlocchi.at(12).UltimaRisposta;
        return i;
    }
    // The same, a part the last connect left unread (`ModMain::NonLette`: a
    // reply the machine's load held past the line's wait) taken from `ecu`:
    // memory holds no ECU's data there.
    static Immagine InMemoria(const Immagine& ecu) {
        Immagine i = InMemoria();
        const ModMain::PartiNonLette& n = ModMain::NonLette;
        for (size_t k = 0; k < 3; ++k)
            if (n.Mappa[k]) i.mappe[k] = ecu.mappe[k];
        if (n.Soglie) i.soglie = ecu.soglie;
        if (n.Vettori) {
            i.rpm = ecu.rpm;
            i.tinj = ecu.tinj;
        }
        return i;
    }

    // Part `parte` written with `dati` by other means, the link held idle. A
    // write whose reply the machine's load held past the line's wait (no
    // reply to it) is sent again under the program's rule for a lost reply:
    // it writes the same bytes.
    void ScriviParte(const ModBlck::TramaDelCambio& parte, const std::string& dati, AttesaEventi::Dove dove = {}) {
        const auto scrivi = [](const std::string& trama) {
            return ModBlck::LeggiConRipetizione(
                [&trama] { return ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione, trama); },
                5);
        };
        AFermo([&] {
            EXPECT_EQ(scrivi(ModBlck::TramaDellaParte(parte, dati)), ModPipe::EsitoTransazione::Fatta);
            if (parte.genere == ModBlck::GenereParte::Blocco && parte.indice == 5)
                EXPECT_EQ(scrivi(ModBlck::TramaComando(CMD_STORE_BLK5, "")), ModPipe::EsitoTransazione::Fatta);
        }, dove);
    }
    // Block `n` written with `valori` by other means.
    void ScriviBlocco(size_t n, const std::vector<int32_t>& valori, AttesaEventi::Dove dove = {}) {
        BloccoParametri b = TabellaBlocchi.at(n);
        b.Valori = valori;
        std::string dati;
        ModBlck::CodificaBlocco(dati, b);
        ScriviParte({ModBlck::GenereParte::Blocco, static_cast<uint16_t>(n), 0, {}}, dati, dove);
    }

    // The main map on an ECU that bounds the second byte of each chunk at
    // `LimiteMappa` (`ByteMappaTrattenuti`): the program started on it, those
    // bytes written at `InizialeMappa` by other means (above the bound, so
    // that a write back of them holds) and read again, and the request's
    // page staging them at `InviatoMappa`. The parts the ECU keeps, one a chunk.
    static constexpr uint8_t InizialeMappa = 210, LimiteMappa = 200, InviatoMappa = 100;
    static std::vector<size_t> ByteMappaTrattenuti() {
        std::vector<size_t> b;
        size_t inizio = 0;
        for (size_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p) b.push_back(inizio + 1);
        return b;
    }
    std::vector<Trattenuta> AvviaMappaTrattenuta(AttesaEventi::Dove dove = {}) {
        std::vector<std::string> scenario;
        for (const size_t i : ByteMappaTrattenuti())
            scenario.push_back("MinimoByte=" + std::to_string(CMD_WRITE_MAP) + "," + std::to_string(i) + "," +
                               std::to_string(LimiteMappa));
        Avvia(scenario, dove);
        std::string mappa = ModBlck::ImmagineMappa(Ecu(dove).mappe[0]);
        for (const size_t i : ByteMappaTrattenuti()) mappa[i] = static_cast<char>(InizialeMappa);
        size_t inizio = 0;
        for (uint16_t p = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
            ScriviParte({ModBlck::GenereParte::PezzoMappa, 0, p, {}},
                        mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)), dove);
        Riconnetti(dove);
        Ritocco = [] {
            for (const size_t i : ByteMappaTrattenuti())
                CellaMappa(ModMain::PaginaMappaK(0), static_cast<int>(i)) = InviatoMappa;
        };
        std::vector<Trattenuta> parti;
        for (uint16_t p = 0; p < 5; ++p)
            parti.push_back({p + 1, {ModBlck::GenereParte::PezzoMappa, 0, p, {}},
                             [i = static_cast<int>(ByteMappaTrattenuti()[p])](Immagine& in, const Immagine&) {
                                 CellaMappa(in.mappe[0], i) = LimiteMappa;
                             },
                             true});
        return parti;
    }

    // Block 3's switchover temperature (25, sent 20, kept 23), the threshold
    // table's byte 4 (40, sent 10, kept 30) and block 2's value 9 (40, sent
    // 10, kept 30) on an ECU that bounds each, the program started on it and
    // the request's pages staging them. The parts the ECU keeps.
    std::vector<Trattenuta> AvviaOpzioniTrattenute(AttesaEventi::Dove dove = {}) {
        Avvia({"Minimo=3,2,23", "Minimo=2,9,30", "MinimoByte=" + std::to_string(CMD_WRITE_SOGLIE) + ",4,30"}, dove);
        const Immagine ecu = Ecu(dove);
        std::vector<int32_t> b3 = ecu.blocchi.at(3), b2 = ecu.blocchi.at(2);
        b3.at(2) = 25;
        b2.at(9) = 40;
        ScriviBlocco(3, b3, dove);
        ScriviBlocco(2, b2, dove);
        std::string soglie(ecu.soglie.begin(), ecu.soglie.end());
        soglie[4] = 40;
        ScriviParte({ModBlck::GenereParte::Soglie, 0, 0, {}}, soglie, dove);
        Riconnetti(dove);
        Ritocco = [] {
            ModBlck::ModificheBlocco3 = {{20, 2, 0}};
            ModBlck::ModificheBlocco2 = {{10, 9, 0}};
            ModMain::MatSoglie[4] = 10;
            ModMain::MatSoglieModificata = ModMain::MatSoglie;
        };
        return {{1, {ModBlck::GenereParte::Blocco, 3, 0, {}},
                 [](Immagine& in, const Immagine&) { in.blocchi.at(3).at(2) = 23; }, false},
                {2, {ModBlck::GenereParte::Soglie, 0, 0, {}}, [](Immagine& in, const Immagine&) { in.soglie[4] = 30; },
                 true},
                {3, {ModBlck::GenereParte::Blocco, 2, 0, {}},
                 [](Immagine& in, const Immagine&) { in.blocchi.at(2).at(9) = 30; }, true}};
    }

    // The ECU brought back to `base` by other means where it differs, and
    // memory read again by a connect.
    void Riporta(const Immagine& base, AttesaEventi::Dove dove = {}) {
        using ModBlck::GenereParte;
        const Immagine ora = Ecu(dove);
        if (DifferenzeScrivibili(base, ora).empty()) return;
        for (const auto& [n, valori] : base.blocchi)
            if (n != 4 && valori != ora.blocchi.at(n)) ScriviBlocco(n, valori, dove);
        for (uint16_t k = 0; k < 3; ++k) {
            const std::string m = ModBlck::ImmagineMappa(base.mappe[k]);
            for (uint16_t p = 0, inizio = 0; p < 5;
                 inizio += static_cast<uint16_t>(ModBlck::LunghezzaPezzoMappa(p)), ++p)
                ScriviParte({GenereParte::PezzoMappa, k, p, {}}, m.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)),
                            dove);
        }
        ScriviParte({GenereParte::Soglie, 0, 0, {}}, std::string(base.soglie.begin(), base.soglie.end()), dove);
        const std::string giri(base.rpm.begin(), base.rpm.end()), tempi(base.tinj.begin(), base.tinj.end());
        for (uint16_t v = 0; v < 2; ++v)
            for (uint16_t p = 0; p < 2; ++p) {
                const size_t quanti = ModBlck::LunghezzaMezzoVettore(v);
                ScriviParte({GenereParte::MezzoVettore, v, p, {}}, (v == 0 ? giri : tempi).substr(p * quanti, quanti),
                            dove);
            }
        // The result table's cells after the reply's head and leading byte.
        if (base.tabelle[2] != ora.tabelle[2] && base.tabelle[2].size() >= 6 + 120)
            ScriviParte({GenereParte::TabellaRisultato, 0, 0, {}}, base.tabelle[2].substr(6, 120), dove);
        ASSERT_NO_FATAL_FAILURE(Riconnetti(dove));
        EXPECT_EQ(DifferenzeScrivibili(base, Ecu(dove)), "") << "the ECU could not be brought back";
    }

    // The ECU's OBD function switched on by other means, and memory read again.
    void AccendiObd(AttesaEventi::Dove dove = {}) {
        std::vector<int32_t> b2 = Ecu(dove).blocchi.at(2);
        b2.at(2) |= 0x04;
        ScriviBlocco(2, b2, dove);
        ASSERT_NO_FATAL_FAILURE(Riconnetti(dove));
    }

    // Request `codice` run whole once, its points counted: those that leave
    // something on the disk, each once for the record's shape and the frames
    // in (their indexes), the ECU brought back to `base` after.
    std::vector<size_t> Punti(Uccisore& u, int32_t codice, const Immagine& base, std::vector<Evento>& eventi,
                              AttesaEventi::Dove dove = {}) {
        EseguiIntero(u, codice, base, dove);
        eventi = u.Eventi();
        EXPECT_EQ(Box(), BoxDellaRiga) << "the row failed in this staging";
        EXPECT_EQ(u.SulDisco(), Registri{}) << "a record left once the row ended";
        std::vector<size_t> punti;
        std::vector<std::string> viste;
        for (size_t n = 0; n < eventi.size(); ++n) {
            // A torn append is walked each time: what it leaves is a torn line, whatever the shape.
            const std::string chiave = Forma(eventi[n].registri) + "/" + std::to_string(eventi[n].entrate) +
                                       (eventi[n].punto == Punto::NelGiornale ? "/" + std::to_string(n) : "");
            if (eventi[n].registri.empty() || std::find(viste.begin(), viste.end(), chiave) != viste.end()) continue;
            viste.push_back(chiave);
            punti.push_back(n);
        }
        return punti;
    }

    // Request `codice` killed at each of its points in turn, the ECU brought
    // back to what it held first before each: the next start must leave the
    // ECU as before the change (not committed) or as the change left it
    // (committed), in one box that says so and names no part the change never
    // wrote (`nominabili`: what a committed change's box may name, the parts
    // the ECU keeps otherwise than asked), and no record may stay. A start
    // whose restore a lost reply cut is followed by another
    // (`RiavviaFinoAlRipristino`), whose box may say nothing was left to put back.
    void OgniPunto(int32_t codice, const std::string& nominabili = {}, AttesaEventi::Dove dove = {}) {
        Uccisore u(base.File("Tune"), *ecuB);
        if (strappaGiornali) u.StrappaGiornali();
        const Immagine iniziale = Ecu(dove);
        std::vector<Evento> eventi;
        const std::vector<size_t> punti = Punti(u, codice, iniziale, eventi, dove);
        ASSERT_FALSE(eventi.empty()) << "no frame of a change in this staging";
        std::string elenco;
        for (const Evento& e : eventi)
            elenco += e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]\n";
        SCOPED_TRACE("the points of request " + std::to_string(codice) + ":\n" + elenco);
        for (const size_t n : punti) {
            SCOPED_TRACE("killed " + eventi[n].Nome() + " [" + Forma(eventi[n].registri) + " in " +
                         std::to_string(eventi[n].entrate) + "]");
            ASSERT_NO_FATAL_FAILURE(Riporta(iniziale, dove));
            const Immagine prima = Ecu(dove);
            const Evento e = Uccidi(u, codice, static_cast<int>(n), prima, dove);
            // A run that polls (the OBD start's reads) may count its reads
            // otherwise: the point reached is judged as it is.
            SCOPED_TRACE("reached " + e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]");
            const Immagine uccisa = Ecu(dove);
            std::vector<std::string> box;
            const bool ritentato = RiavviaFinoAlRipristino(u, e.registri, CodiceDi(e.registri), box, dove);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            const Immagine dopo = Ecu(dove);
            if (std::getenv("MONDARO_MOSTRA_UCCISIONI")) {
                std::cout << "  killed " << e.Nome() << " [" << Forma(e.registri)
                          << "]: " << ::testing::PrintToString(box) << "\n";
                for (const auto& [percorso, testo] : e.registri) std::cout << testo << "\n";
                std::cout << "kill left:\n"
                          << DifferenzeCambio(prima, uccisa) << "restore left:\n"
                          << DifferenzeCambio(prima, dopo);
            }
            EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
            // Memory, which the pages show, holds what the ECU holds.
            EXPECT_EQ(DifferenzeCambio(InMemoria(dopo), dopo), "") << "memory is not the ECU after the restore";
            const std::string testa = Testa(CodiceDi(e.registri));
            if (Confermato(e.registri)) {
                const std::string intero = testa + Testo(1074);
                if (nominabili.empty() || box.size() != 1 || box[0] != intero + "\r\n\r\n" + nominabili)
                    EXPECT_EQ(box, std::vector<std::string>{intero});
                EXPECT_EQ(DifferenzeCambio(uccisa, dopo), "") << "a committed change undone";
                continue;
            }
            // The OBD function a start switched off stays off; nothing else of it.
            Immagine atteso = ConAzzerate(prima, uccisa);
            // (Once its switch-off went in, a start cut after ends with it off.)
            const bool obdSpento = (prima.blocchi.at(2).at(2) & 0x04) &&
                                   (!(uccisa.blocchi.at(2).at(2) & 0x04) || (codice == REQ_START_OBD && e.entrate >= 1));
            if (obdSpento) {
                atteso.blocchi.at(2) = prima.blocchi.at(2);
                atteso.blocchi.at(2).at(2) &= ~0x04;
                // In its reply too, which the block is judged by: the values
                // the ECU keeps up itself (the fuel it reports once its
                // reducer is warm) are left aside there, not in the values.
                atteso.risposte.at(2).at(static_cast<size_t>(TabellaBlocchi.at(2).Offset.at(2) - 1)) &= ~0x04;
            }
            EXPECT_EQ(DifferenzeCambio(atteso, dopo), "") << "not as before the change; the kill had left:\n"
                                                          << DifferenzeCambio(prima, uccisa);
            // After a restore a lost reply cut, the next start may find
            // nothing left to put back: its writes back had gone in.
            if (ritentato && box == std::vector<std::string>{testa + Testo(1098)}) continue;
            ASSERT_EQ(box.size(), 1u) << TestiBox();
            EXPECT_EQ(box[0].rfind(testa, 0), 0u) << box[0];
            const auto dice = [&box](int16_t v) { return box[0].find(Testo(v)) != std::string::npos; };
            // Nothing changed since: no part named, nothing left to try again.
            for (const int16_t v : {1075, 1076, 1086}) EXPECT_FALSE(dice(v)) << "entry " << v << " in: " << box[0];
            // The result table's load told only for that load.
            if (codice != REQ_LOAD_RESULT_TABLE) EXPECT_FALSE(dice(1062)) << box[0];
            // A last step that leaves nothing to read back may or may not have
            // been done: said so, and only where the record holds one.
            const bool forse = dice(1099);
            if (forse) EXPECT_TRUE(ConTramaSenzaTraccia(e.registri)) << box[0];
            // Tables told cleared where a clear reached the ECU, and only there
            // (unless the box says it cannot know).
            const bool azzerata = AzzeramentoEntrato(e.registri, e.entrate);
            if (!forse) EXPECT_EQ(dice(1062) || dice(1064), azzerata) << box[0];
            else if (dice(1062) || dice(1064)) EXPECT_TRUE(azzerata) << box[0];
            // The OBD function left off is said where known, and nothing
            // claims the ECU as before.
            if (obdSpento) {
                EXPECT_TRUE(dice(1094) || forse) << box[0];
                EXPECT_FALSE(dice(1098)) << box[0];
                continue;
            }
            // What the kill left tells whether anything of the change was there to
            // put back (the switch press's target is a value the ECU reports
            // itself, which the images leave aside).
            if (codice == REQ_PRESS_SWITCH) continue;
            EXPECT_EQ(dice(1098), !forse && !azzerata && DifferenzeCambio(atteso, uccisa).empty()) << box[0];
        }
    }

    // Request `codice`, run whole from `iniziale` with Uccisore `u` counting
    // its points, killed at each point that leaves a record, the ECU brought
    // back to `iniziale` before each, then the next start. Committed: kept
    // whole, one box (1074, then `nominati`). A part of `parti` acknowledged
    // and its check read not yet agreed holds neither image: its value kept,
    // its part named (1075, 1079 where other bytes were written back, 1086).
    // Otherwise as before the change, one box (`ripristinata`, or 1098 where
    // nothing went in). No record stays; memory is the ECU. A start whose
    // restore a lost reply cut is followed by another
    // (`RiavviaFinoAlRipristino`), whose box may then say what is left once
    // the cut restore's writes back went in.
    void UccisoOgniPunto(Uccisore& u, int32_t codice, const Immagine& iniziale, const std::vector<Trattenuta>& parti,
                         int16_t ripristinata, const std::string& nominati, AttesaEventi::Dove dove = {}) {
        const std::vector<Evento> eventi = u.Eventi();
        std::string elenco;
        for (const Evento& e : eventi)
            elenco += e.Nome() + " [" + Forma(e.registri) + " in " + std::to_string(e.entrate) + "]\n";
        SCOPED_TRACE("the points:\n" + elenco);

        const std::string testa = Testa(codice);
        for (size_t n = 0; n < eventi.size(); ++n) {
            if (eventi[n].registri.empty()) continue;
            SCOPED_TRACE("killed " + eventi[n].Nome());
            ASSERT_NO_FATAL_FAILURE(Riporta(iniziale, dove));
            const Immagine prima = Ecu(dove);
            const Evento e = Uccidi(u, codice, static_cast<int>(n), prima, dove);
            SCOPED_TRACE("reached " + e.Nome());
            const Immagine uccisa = Ecu(dove);
            std::vector<std::string> box;
            const bool ritentato = RiavviaFinoAlRipristino(u, e.registri, codice, box, dove);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            const Immagine dopo = Ecu(dove);
            EXPECT_EQ(u.SulDisco(), Registri{}) << "a record stays";
            EXPECT_EQ(DifferenzeCambio(InMemoria(dopo), dopo), "") << "memory is not the ECU after the restore";
            if (Confermato(e.registri)) {
                EXPECT_EQ(box, std::vector<std::string>{testa + Testo(1074) + "\r\n\r\n" + nominati});
                EXPECT_EQ(DifferenzeCambio(uccisa, dopo), "") << "a committed change undone";
                continue;
            }
            // A part acknowledged, its check read not yet agreed.
            const auto aperta = std::find_if(parti.begin(), parti.end(), [&e](const Trattenuta& t) {
                return t.trama == e.trama && e.entrate == e.trama && e.punto != Punto::PrimaDellaConferma &&
                       e.punto != Punto::AllaFine;
            });
            if (aperta != parti.end()) {
                Immagine atteso = prima;
                aperta->tieni(atteso, uccisa);
                EXPECT_EQ(DifferenzeCambio(atteso, dopo), "") << "the kill had left:\n"
                                                              << DifferenzeCambio(prima, uccisa);
                // After a restore cut, what it wrote back is not written back again.
                const std::string nominata = "\r\n\r\n" + ModMain::ElencoCambiateDopo({aperta->parte});
                EXPECT_TRUE(RipristinoRitentato::BoxDelRipristino(
                    box, testa + Testo(1075) + (aperta->altroRiscritto ? " " + Testo(1079) : "") + nominata,
                    testa + Testo(1075) + nominata, ritentato))
                    << TestiBox();
                continue;
            }
            EXPECT_EQ(DifferenzeCambio(prima, dopo), "") << "not as before the change; the kill had left:\n"
                                                         << DifferenzeCambio(prima, uccisa);
            const bool entrato = !DifferenzeCambio(prima, uccisa).empty();
            EXPECT_TRUE(RipristinoRitentato::BoxDelRipristino(box, testa + Testo(entrato ? ripristinata : 1098),
                                                              testa + Testo(1098), ritentato))
                << TestiBox();
        }
    }

private:
    QTimer chiudiObd_;
    struct SottoLaFinestra : QObject {
        std::function<void(QObject*)> quando;
        // The OBD start windows that may be in view (see Avvia).
        std::vector<QPointer<FrmInitObd>> finestreObd;
        void Ricorda(FrmInitObd* f) {
            std::erase_if(finestreObd, [](const QPointer<FrmInitObd>& p) { return p.isNull(); });
            if (std::find(finestreObd.begin(), finestreObd.end(), f) == finestreObd.end()) finestreObd.emplace_back(f);
        }
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* f = dynamic_cast<FrmInitObd*>(o)) Ricorda(f);
            if (quando && e->type() != QEvent::Timer) quando(o);
            return false;
        }
    } sottoObd_;
};

} // namespace UccisioneSimulata
