#pragma once
// What the whole-program tests of a change cut part way share: the fixture
// over `DueCentraline::Banco` on its gtest base, and what the map page shows
// of the axes and of the first row.
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "controls/GrigliaDati.h"
#include "controls/PulsanteGrafico.h"
#include "core/ModMainPercorsi.h"
#include "engine/MDIFrmCambioRichiesta.h"
#include "engine/MDIFrmLetture.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckMappe.h"
#include "link/ModPipe.h"
#include "maps/FRM_ZEBCarburazione.h"
#include "maps/FrmChangeAxis.h"
#include "maps/FrmMatrix.h"
#include "shell/MDIFrmIstanze.h"
#include "support/ClicProva.h"
#include "support/InoltroRegistro.h"
#include "e2e/DueCentraline.h"
#include "e2e/SceltaLista.h"
#include "switchover/FRM_ZEBCommutazione.h"
#include "switchover/FrmCommutatore.h"
#include "support/GuardiaScambio.h"
#include "support/Lentezza.h"

namespace ScritturaTagliataComune {

inline void PrimaRigaSu();

// While it stands, ECU `ecu` takes only the writes of a request the link runs
// from its slot (a change the technician asked, a load, a save) and refuses
// every other. A connect the machine's load makes (a reply held past the
// line's wait) tries a waiting change's restore again, and so does the
// request after a connect that ended before its restore: the ECU refuses it
// as it refused the case's own connect, so the change waits for the connect
// the case makes. With `ammesse` the ECU takes only the first `ammesse`
// writes of the next request and refuses every write after them, of later
// requests too (a save of which only the name must go in, a step of one
// frame). Told before each exchange with the ECU, it sends the ECU its
// refusal only when that changes; gone, the ECU takes every write. One at a
// time.
class SoloRichiesteScritte {
public:
    explicit SoloRichiesteScritte(CentralinaSuPty& ecu, std::optional<uint8_t> ammesse = {})
        : ecu_(ecu), ammesse_(ammesse) {
        ecu_.RifiutaScritture(0xFD, 0, 0);
    }
    ~SoloRichiesteScritte() { ecu_.RifiutaScritture(0); }
    SoloRichiesteScritte(const SoloRichiesteScritte&) = delete;
    SoloRichiesteScritte& operator=(const SoloRichiesteScritte&) = delete;

private:
    void Scambio() {
        // The request's own steps run once its restore has ended.
        const bool ammette = MDIFrm::RichiestaAttuale() != nullptr && !spese_;
        if (ammette == ammette_) return;
        ammette_ = ammette;
        if (!ammette) {
            ecu_.RifiutaScritture(0xFD, 0, 0);
            spese_ = ammesse_.has_value();
        } else if (ammesse_) {
            ecu_.RifiutaScritture(0xFD, *ammesse_, 0);
        } else {
            ecu_.RifiutaScritture(0);
        }
    }
    CentralinaSuPty& ecu_;
    const std::optional<uint8_t> ammesse_;
    bool ammette_ = false;
    bool spese_ = false;
    SupportoTest::GuardiaScambio guardia_{[this] { Scambio(); }};
};

// While it stands, once the request the link runs next has ended, ECU `ecu`
// refuses every write: a connect the machine's load makes after it tries a
// record left waiting, refused, and puts nothing back. Until then the ECU
// does as it was set. Gone, the ECU takes every write. One at a time.
class RifiutaDopoLaRichiesta {
public:
    explicit RifiutaDopoLaRichiesta(CentralinaSuPty& ecu) : ecu_(ecu) {}
    ~RifiutaDopoLaRichiesta() { ecu_.RifiutaScritture(0); }
    RifiutaDopoLaRichiesta(const RifiutaDopoLaRichiesta&) = delete;
    RifiutaDopoLaRichiesta& operator=(const RifiutaDopoLaRichiesta&) = delete;

private:
    void Scambio() {
        if (MDIFrm::RichiestaAttuale() != nullptr) {
            vista_ = true;
        } else if (vista_ && !finita_) {
            finita_ = true;
            ecu_.RifiutaScritture(0xFD, 0, 0);
        }
    }
    CentralinaSuPty& ecu_;
    bool vista_ = false, finita_ = false;
    SupportoTest::GuardiaScambio guardia_{[this] { Scambio(); }};
};

template <class Fai>
void TagliaConRifiuto(DueCentraline::Banco& b, CentralinaSuPty& ecu, uint8_t entrate, Fai&& fai,
                      AttesaEventi::Dove dove = {});

template <class Base>
class Tagliata : public Base, public DueCentraline::Banco {
public:
    void SetUp() override { Prepara(1.0); }
    void TearDown() override {
        ModMapEditor::EseguiEditorAssi = nullptr;
        laRichiesta.reset();
        if (ecuB) ecuB->RifiutaScritture(0);
        Chiudi();
    }
    // Page `scheda` shown, read whole, the link idle, no box recorded yet.
    void Mostra(int32_t scheda, AttesaEventi::Dove dove = {}) {
        ModMain::LivelloSup = -1;
        ModMain::LivelloExp = -1;
        MDIFrm::Finestra->SelezioneScheda(scheda);
        Lascia(4, dove);
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                            Lentezza::LimiteMs(), dove));
        Lascia(2, dove);
        Piattaforma::Copione::Azzera();
    }
    static std::vector<std::string> Box() {
        std::vector<std::string> t;
        for (const auto& m : Piattaforma::Copione::Messaggi()) t.push_back(m.testo.toStdString());
        return t;
    }
    // The one box of entries `voci`, said one after another.
    static std::vector<std::string> Voce(std::initializer_list<int16_t> voci) {
        std::string t;
        for (const int16_t v : voci) t += (t.empty() ? "" : " ") + ModMain::VoceLingua(v).toStdString();
        return {t};
    }
    static std::vector<std::string> Voce(int16_t v) { return Voce({v}); }
    // The box of a change this run cut and kept, put back at a later connect
    // or before the next change: its head, the change's name (`nome`), then
    // what the ECU holds (`voci`).
    static std::string Ripristinata(int16_t nome, std::initializer_list<int16_t> voci) {
        return ModMain::VoceLingua(1085).toStdString() + "\r\n" + ModMain::VoceLingua(nome).toStdString() + "\r\n\r\n" +
               Voce(voci).front();
    }
    // The box of the main map's change put back, its head and name, then `voci`.
    static std::string MappaRipristinata(std::initializer_list<int16_t> voci) { return Ripristinata(882, voci); }
    // The boxes shown, those a connect made on its own under the machine's
    // load may add left out. A connect the load makes (a reply held past the
    // line's wait) or makes again (a read lost) tries a waiting change's
    // restore again: an ECU refusing writes refuses it, and a box says so
    // (the restore's head, each change not put back now, or not tried behind
    // a newer one not put back); a part that
    // connect left unread, which the page shown then fails to read, has its
    // box (`VoceParteNonLetta`). A box saying a change was put back is kept.
    static std::vector<std::string> BoxSenzaRitenti() {
        using namespace MDIFrm;
        const auto testo = [](int v) { return ModMain::VoceLingua(static_cast<int16_t>(v)).toStdString(); };
        std::vector<std::string> t;
        for (const std::string& b : Box()) {
            bool ritento = b.rfind(testo(1085), 0) == 0 &&
                           (b.find(testo(1076)) != std::string::npos || b.find(testo(1109)) != std::string::npos) &&
                           b.find(testo(1050)) == std::string::npos;
            for (const int v : {int{VoceMappaNonLetta}, VoceMappaNonLetta + 1, VoceMappaNonLetta + 2,
                                int{VoceSoglieNonLette}, int{VoceVettoriNonLetti}})
                ritento |= b == testo(v);
            if (!ritento) t.push_back(b);
        }
        return t;
    }
    // The boxes shown, a part's left unread left out (`BoxSenzaRitenti`), are
    // `attese` in that order, once or more: a connect the machine's load
    // makes, every write refused, tells the same restores again.
    static ::testing::AssertionResult NellOrdine(const std::vector<std::string>& attese) {
        const std::string testa = ModMain::VoceLingua(1085).toStdString();
        const std::vector<std::string> senza = BoxSenzaRitenti();
        std::vector<std::string> b;
        for (const std::string& t : Box())
            if (t.rfind(testa, 0) == 0 || std::find(senza.begin(), senza.end(), t) != senza.end()) b.push_back(t);
        bool ok = !b.empty() && b.size() % attese.size() == 0;
        for (size_t i = 0; ok && i < b.size(); ++i) ok = b[i] == attese[i % attese.size()];
        if (ok) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not the expected boxes, in order, once or more";
    }
    // Box `testo` shown, and no other but those `BoxSenzaRitenti` leaves
    // out: a connect made again tells its restore's end again.
    static ::testing::AssertionResult SoloBox(const std::string& testo) {
        const std::vector<std::string> b = Box();
        if (std::count(b.begin(), b.end(), testo) > 0 && BoxSenzaRitenti().empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected only, and at least once:\n" << testo << "\nshown:\n" << TestiBox();
    }
    // The first row of the main map one step up with the ECU refusing from
    // its third chunk on, every write back included: its first two chunks
    // stay in the ECU and the record is kept. With `tienRifiuto` the ECU goes
    // on refusing every write afterwards. What the ECU then holds.
    // A lost reply that cut it first is put back and the change made again
    // (`TagliaConRifiuto`): no other record of the ECU may wait.
    ImmagineCentralina::Immagine TieniCambioMappa(bool tienRifiuto = false, AttesaEventi::Dove dove = {}) {
        TagliaConRifiuto(*this, *ecuB, 2, [] { PrimaRigaSu(); }, dove);
        if (!tienRifiuto) ecuB->RifiutaScritture(0);
        Piattaforma::Copione::Azzera();
        return this->SuLinea(dove);
    }
    // The same while another record of the ECU waits, set aside at this
    // connect: the ECU takes the first two writes of the row's "+", asked
    // with the link held idle, and refuses every other write until
    // `laRichiesta` is reset (`SoloLaRichiesta`), so no connect puts either
    // back. What the ECU then holds.
    ImmagineCentralina::Immagine TieniAccanto(AttesaEventi::Dove dove = {}) {
        SoloLaRichiesta(
            *ecuB, 2,
            [] {
                PrimaRigaSu();
                Piattaforma::Copione::Azzera();
            },
            dove);
        EXPECT_EQ(BoxSenzaRitenti(), Voce({1066, 1078})) << TestiBox();
        Piattaforma::Copione::Azzera();
        return this->SuLinea(dove);
    }
    // `prepara` leaves a record of the ECU waiting, the ECU refusing every
    // write; then `chiedi` (clicks that ask a request, and the ECU set as the
    // case needs) with the link held idle, so that the request's restore
    // comes first. A connect the machine's load makes in between (under a
    // stall nearly always) tries that restore, the ECU refuses it, and the
    // record is set aside until the next connect, not tried before the
    // request (`ModMain::RegistroCambioInAttesa`): the request is then asked
    // as if no connect had come between, what that connect set aside cleared
    // as a connect's restore starts (`ModMain::RipristiniDelCollegamento`).
    // A record such a connect took away (one whose parts the ECU holds as
    // before) is made again after `rimetti` (unless given: every write taken
    // at connects until no record is left).
    template <class Prepara, class Chiedi>
    void RichiestaSulRegistro(Prepara&& prepara, Chiedi&& chiedi, const std::function<void()>& rimetti = {},
                              AttesaEventi::Dove dove = {}) {
        for (int prova = 0;; ++prova) {
            ASSERT_NO_FATAL_FAILURE(prepara());
            bool inAttesa = false;
            ASSERT_NO_FATAL_FAILURE(ConLaLineaFerma(
                [&] {
                    if (!ModMain::RegistroCambioInAttesa()) ModMain::RipristiniDelCollegamento();
                    inAttesa = ModMain::RegistroCambioInAttesa();
                    if (inAttesa || prova == 4) chiedi();
                },
                dove));
            if (inAttesa || prova == 4) return;
            if (rimetti) {
                ASSERT_NO_FATAL_FAILURE(rimetti());
                continue;
            }
            ecuB->RifiutaScritture(0);
            const auto resta = [this] { return !SupportoTest::RegistriSulDisco(base.File("Tune")).empty(); };
            for (int k = 0; k < 5 && resta(); ++k) {
                ASSERT_NO_FATAL_FAILURE(this->Riconnetti(dove));
                ASSERT_NO_FATAL_FAILURE(this->Finisci(DueCentraline::TickDiFine, dove));
            }
            ASSERT_FALSE(resta()) << "the record a connect took away never put back";
        }
    }
    // `chiedi` (clicks that ask a request) made while the link is held idle,
    // then the request carried out. It runs at the next tick, before anything
    // else reaches the line: no connect the machine's load makes (a reply
    // held past the line's wait; each connect tries a waiting change's
    // restore again) comes between `chiedi` and the request.
    template <class Chiedi> void ConLaLineaFerma(Chiedi&& chiedi, AttesaEventi::Dove dove = {}) {
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return ModMain::RichiestaPendente == 0 && Connesso(); },
                                            Lentezza::LimiteMs(), dove));
        {
            struct Ferma {
                Ferma() { MDIFrm::Timer1Attivo = 1; }
                ~Ferma() { MDIFrm::Timer1Attivo = 0; }
            } ferma;
            ASSERT_NO_FATAL_FAILURE(chiedi());
        }
        ASSERT_NO_FATAL_FAILURE(this->Finisci(DueCentraline::TickDiFine, dove));
    }
    // The same, ECU `ecu` taking the first `ammesse` writes of that request
    // and refusing every other write until `laRichiesta` is reset
    // (`SoloRichiesteScritte`): no connect before or after the request takes
    // a write.
    template <class Chiedi>
    void SoloLaRichiesta(CentralinaSuPty& ecu, uint8_t ammesse, Chiedi&& chiedi, AttesaEventi::Dove dove = {}) {
        laRichiesta.reset();
        laRichiesta.emplace(ecu, ammesse);
        ConLaLineaFerma(chiedi, dove);
    }
    std::optional<SoloRichiesteScritte> laRichiesta;
    // The record file of the changes of the ECU connected.
    static std::string PercorsoDelRegistro() {
        return ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, ModMain::IdentitaCorrente(false));
    }
    // A connect asked, and the box of the change it puts back waited for:
    // the connect's restore shows it after the link is connected again.
    void RiconnettiFinoAlBox(AttesaEventi::Dove dove = {}) {
        ASSERT_NO_FATAL_FAILURE(this->Riconnetti(dove));
        ASSERT_TRUE(AvvioE2e::AttendiFinche([] { return !Piattaforma::Copione::Messaggi().empty(); },
                                            Lentezza::LimiteMs(), dove));
        ASSERT_NO_FATAL_FAILURE(this->Finisci(DueCentraline::TickDiFine, dove));
    }
    // The change `fai` made with the writes refused from frame k on, `volte`
    // of them (0: every one, the writing back included), and let end.
    template <class Fai> void Taglia(int k, uint8_t volte, Fai&& fai, AttesaEventi::Dove dove = {}) {
        ecuB->RifiutaScritture(0xFD, static_cast<uint8_t>(k - 1), volte);
        fai();
        Piattaforma::Copione::Azzera();
        Finisci(DueCentraline::TickDiFine, dove);
        ecuB->RifiutaScritture(0);
    }
};

// The change `fai` asks made with ECU `ecu` of bench `b` taking its first
// `entrate` writes and refusing every one after them, the writing back
// included, and let end: its box says the ECU refused part of it and kept it
// (those a connect made again adds left out, `BoxSenzaRitenti`). A reply the
// machine's load held past the line's wait may cut it before the refusal
// does (the ECU "did not answer"): that change is put back at connects the ECU
// takes, and made again. The ECU goes on refusing every write.
template <class Fai>
void TagliaConRifiuto(DueCentraline::Banco& b, CentralinaSuPty& ecu, uint8_t entrate, Fai&& fai,
                      AttesaEventi::Dove dove) {
    using T = Tagliata<::testing::Test>;
    for (int prova = 0;; ++prova) {
        ecu.RifiutaScritture(0xFD, entrate, 0);
        fai();
        Piattaforma::Copione::Azzera();
        ASSERT_NO_FATAL_FAILURE(b.Finisci(DueCentraline::TickDiFine, dove));
        if (T::BoxSenzaRitenti() == T::Voce({1066, 1078}) || prova == 4) break;
        ecu.RifiutaScritture(0);
        const auto inAttesa = [&b] { return !SupportoTest::RegistriSulDisco(b.base.File("Tune")).empty(); };
        for (int k = 0; k < 5 && inAttesa(); ++k) {
            ASSERT_NO_FATAL_FAILURE(b.Riconnetti(dove));
            ASSERT_NO_FATAL_FAILURE(b.Finisci(DueCentraline::TickDiFine, dove));
        }
        ASSERT_FALSE(inAttesa()) << "the change a lost reply cut never put back";
    }
    ecu.RifiutaScritture(0xFD, 0, 0);
    ASSERT_EQ(T::BoxSenzaRitenti(), T::Voce({1066, 1078})) << T::TestiBox();
}

// The injection map's axes as its headers show them.
inline std::string Intestazioni() {
    GrigliaDati* g = MDIFrm::IstanzaFrmMatrix0->GrdInj;
    std::string s;
    for (int c = 1; c <= 24; ++c) s += g->TextMatrix(0, c).toStdString() + " ";
    s += "/ ";
    for (int r = 1; r <= 23; ++r) s += g->TextMatrix(r, 0).toStdString() + " ";
    return s;
}

// The injection map's first row as shown.
inline std::string PrimaRiga() {
    GrigliaDati* g = MDIFrm::IstanzaFrmMatrix0->GrdInj;
    std::string s;
    for (int c = 1; c <= 24; ++c) s += g->TextMatrix(1, c).toStdString() + " ";
    return s;
}

// The axes' Default in the axis editor, answered Yes: the axes' write asked.
inline void AssiPredefiniti() {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    ModMapEditor::EseguiEditorAssi = [](FrmChangeAxis& d) { d.CmdDefault_Click(); };
    Piattaforma::Copione::AccodaRisposta(Piattaforma::RispostaMessaggio::Si);
    SupportoTest::Clic(MDIFrm::IstanzaFrmMatrix0->CmdChgAxis);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP_AXES);
}

// One step up (or down) on cells `da` to `a` of row `riga` of map page `k`,
// clicked as the technician does; the map's write asked.
inline void PassoSulleCelle(int k, int riga, int da, int a, bool su) {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    FrmMatrix* m = MDIFrm::IstanzaFrmMatrix(k);
    GrigliaDati* g = m->GrdInj;
    g->Row(riga);
    g->Col(da);
    g->RowSel(riga);
    g->ColSel(a);
    SupportoTest::Clic(su ? m->CmdUp : m->CmdDw);
}
// The same on the first `colonne` cells of the first row of map page `k`
// (the main map unless told).
inline void PassoSullePrimeCelle(int colonne, bool su, int k = 0) { PassoSulleCelle(k, 1, 1, colonne, su); }
// One step up on them; the map's write asked.
inline void PrimeCelleSu(int colonne, int k = 0) {
    PassoSullePrimeCelle(colonne, true, k);
    ASSERT_EQ(ModMain::RichiestaPendente, k == 1 ? REQ_WRITE_MAP1 : k == 2 ? REQ_WRITE_MAP2 : REQ_WRITE_MAP0);
}
// "+" on the first cell alone.
inline void PrimaCellaSu() { PrimeCelleSu(1); }
// The whole first row: a cell in each of the five chunks.
inline void PrimaRigaSu() { PrimeCelleSu(24); }

// The switchover temperature one step along its list, picked as the
// technician picks it (block 3, then the gas-pressure compensation table);
// and the temperature the page shows.
inline void TemperaturaDiCommutazione(MDIFrm::MDIForm* f) {
    QComboBox* c = MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchTemp;
    ASSERT_TRUE(c->isVisible() && c->isEnabled());
    ASSERT_TRUE(SceltaLista::Scegli(f, c, SceltaLista::Modo::Freccia, SceltaLista::PassoVerso(c, c->currentIndex())));
}
inline std::string TemperaturaMostrata() {
    return MDIFrm::IstanzaFRM_ZEBCommutazione->CmbSwtchTemp->currentText().toStdString();
}

// The switch picture pressed as the technician presses it, the engine running:
// the switch press asked (three writes of block 2: its flag raised, the
// target, the flag lowered).
inline void PremiCommutatore() {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    QTest::mouseClick(MDIFrm::IstanzaFrmCommutatore->ImgLogoS, Qt::LeftButton);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_PRESS_SWITCH);
}

// The coarse view of the main map: its whole grid as shown.
inline std::string VistaRidotta() {
    GrigliaDati* g = MDIFrm::IstanzaFRM_ZEBCarburazione0->GrdSmall;
    std::string s;
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 1; c < g->Cols(); ++c) s += g->TextMatrix(r, c).toStdString() + " ";
    return s;
}

// "+" on the coarse view of the main map with its whole grid chosen: every
// cell one step up, a cell in each of the five chunks; the map's write asked.
inline void VistaRidottaSu() {
    const ModMain::ContestoDati nessuno(ModMain::GenerazioneNessuna);
    GrigliaDati* g = MDIFrm::IstanzaFRM_ZEBCarburazione0->GrdSmall;
    g->Row(1);
    g->Col(1);
    g->RowSel(g->Rows() - 1);
    g->ColSel(g->Cols() - 1);
    SupportoTest::Clic(MDIFrm::IstanzaFRM_ZEBCarburazione0->CmdUp);
    ASSERT_EQ(ModMain::RichiestaPendente, REQ_WRITE_MAP0);
}

// Where two images of the main map differ, byte by byte.
inline std::vector<size_t> ByteDiversi(const ImmagineCentralina::Immagine& a, const ImmagineCentralina::Immagine& b) {
    const std::string x = ModBlck::ImmagineMappa(a.mappe[0]), y = ModBlck::ImmagineMappa(b.mappe[0]);
    std::vector<size_t> diversi;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i]) diversi.push_back(i);
    return diversi;
}

// Whether every chunk of map page `k` differs between two images.
inline bool OgniPezzoCambiato(const PaginaMappa& prima, const PaginaMappa& dopo) {
    const std::string a = ModBlck::ImmagineMappa(prima), b = ModBlck::ImmagineMappa(dopo);
    for (size_t p = 0, inizio = 0; p < 5; inizio += ModBlck::LunghezzaPezzoMappa(p), ++p)
        if (a.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)) == b.substr(inizio, ModBlck::LunghezzaPezzoMappa(p)))
            return false;
    return true;
}

} // namespace ScritturaTagliataComune
