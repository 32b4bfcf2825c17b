// Saving the configuration from memory and loading a file back into memory
// with no ECU: the round trip, what each request loads, sections that are
// missing, short or not hex, and what the save asks of the map editors.
#include "FissaggioConfig.h"

#include "config/MDIFrmCaricamentoMemoria.h"
#include "config/ModMainSalvataggio.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "platform/Dialoghi.h"
#include "support/SupportoTest.h"

namespace {

// Records the name of each interface call it overrides, in call order, adding the page number
// where the call takes one. The tests read this list to learn which editors a save or a load
// turned to, and which came first or last.
class RegistroEditor : public ServiziInterfaccia {
public:
    // The object registers itself for its whole life. The destructor puts nullptr back, so MDIFrm
    // is not left with a pointer to a fixture member that has been destroyed.
    RegistroEditor() { MDIFrm::RegistraInterfaccia(this); }
    ~RegistroEditor() override { MDIFrm::RegistraInterfaccia(nullptr); }
    std::vector<std::string> chiamate;
    void FrmMatrix_CaricaGrigliaInMatrice(int k) override { chiamate.push_back("FrmMatrix.Griglia" + std::to_string(k)); }
    void FrmMatrix_CaricaAssiInMatrice(int k) override { chiamate.push_back("FrmMatrix.Assi" + std::to_string(k)); }
    void FRM_ZEBCarburazione_CaricaAssiInMatrice(int k) override {
        chiamate.push_back("Carburazione.Assi" + std::to_string(k));
    }
    void FrmError_VisualizzaErrori() override { chiamate.push_back("FrmError.VisualizzaErrori"); }
    // The bool is not recorded here or in the two calls below, so a test sees that the refresh
    // happened but not with which argument.
    void FrmError_AggiornaVisualizzazioni(bool) override { chiamate.push_back("FrmError.AggiornaVisualizzazioni"); }
    void FrmInjSetPopUp_AggiornaSelezioni(bool) override { chiamate.push_back("FrmInjSetPopUp"); }
    void FrmSeqInj_AggiornaSelezioni(bool) override { chiamate.push_back("FrmSeqInj"); }
};

// The memory under test is global (TabellaBlocchi, ModMain, ModBlck), not part of the fixture. The
// usual pattern is to fill it with seed 1, save, fill it with seed 5 and load: a value that moved
// away from the seed 5 state was loaded, one that did not was left alone.
class SalvaCarica : public FissaggioConfig {
protected:
    void SetUp() override {
        FissaggioConfig::SetUp();
        Piattaforma::Copione::Attiva();
        Piattaforma::Copione::Azzera();
        // On the home page a save asks no editor for its grid, so saves made from here add nothing
        // to ui.chiamate.
        ModMain::PaginaCorrente = SCHEDA_HOME;
        percorso = cartella.File("prova.qdl");
    }
    void TearDown() override {
        // Marks left by a test, even one stopped halfway by an ASSERT, would make the saves of the
        // next test leave those sections empty.
        ModMain::NonLette = {};
        Piattaforma::Copione::Azzera();
        Piattaforma::Copione::Attiva(true); // scripted, as every test starts
    }
    // Memory as a comparable whole.
    struct Istantanea {
        // The stored reply and the values decoded from it are kept apart, since a load could
        // restore one and not the other.
        std::vector<std::string> risposte;
        std::vector<std::vector<int32_t>> valori;
        PaginaMappa p0, p1, p2;
        TabellaSoglie soglie;
        ModBlck::VettoreGiri rpm;
        ModBlck::VettoreTempi tinj;
        std::string t1b, t1c, t20, t1f;
        // Compares member by member, so a field added here joins the comparison by itself,
        // provided that Fotografa fills it.
        bool operator==(const Istantanea&) const = default;
    };
    // Takes copies, so a later fill or load cannot change a snapshot already taken. It reads
    // entries 0 to 20, so TabellaBlocchi must hold at least 21.
    static Istantanea Fotografa() {
        Istantanea s;
        for (size_t n = 0; n <= 20; ++n) {
            s.risposte.push_back(TabellaBlocchi[n].UltimaRisposta);
            s.valori.push_back(TabellaBlocchi[n].Valori);
        }
        s.p0 = ModMain::MappaPagina0;
        s.p1 = ModMain::MappaPagina1;
        s.p2 = ModMain::MappaPagina2;
        s.soglie = ModMain::MatSoglie;
        s.rpm = ModBlck::VettoreRpm;
        s.tinj = ModBlck::VettoreTinj;
        s.t1b = ModBlck::DatiGrezzi1B;
        s.t1c = ModBlck::DatiGrezzi1C;
        s.t20 = ModBlck::DatiGrezzi20;
        s.t1f = ModBlck::DatiGrezzi1F;
        return s;
    }
    // The saved file with section `s`'s value replaced (or the section removed when `valore` is nothing).
    void Modifica(const std::string& s, std::optional<std::string> valore) {
        // Relies on a section being two lines, its name and then its value. The name must match
        // the whole line; when it is absent the ASSERT leaves this helper with the file unchanged,
        // but the calling test goes on.
        auto r = FileConfigurazione::Righe(SupportoTest::LeggiFile(percorso));
        const auto i = std::find(r.begin(), r.end(), s);
        ASSERT_NE(i, r.end()) << s;
        if (valore) *(i + 1) = *valore;
        else r.erase(i, i + 2);
        std::string f;
        for (const auto& x : r) f += x + "\r\n";
        SupportoTest::ScriviFile(percorso, f);
    }
    SupportoTest::CartellaBase cartella{false};
    std::string percorso;
    RegistroEditor ui;
};

TEST_F(SalvaCarica, IlFileSalvatoRicaricaLaStessaMemoria) {
    RiempiMemoria(1);
    // Block 0 decodes from the whole "[FW]" frame: its values follow the record.
    ModBlck::DecodificaBlocco(FileConfigurazione::Trama(0x2A, 0x21, TabellaBlocchi[0].UltimaRisposta), TabellaBlocchi[0]);
    // The fill and the decoder need not agree on the values. Decoding the stored replies first
    // makes Valori what a load would produce from them, otherwise the comparison after the load
    // could fail with nothing lost.
    for (size_t n = 1; n <= 20; ++n) ModBlck::DecodificaBlocco(TabellaBlocchi[n].UltimaRisposta, TabellaBlocchi[n]);
    const Istantanea prima = Fotografa();
    // The note imitates a section header with a value under it. If the load took it for the real
    // map section, page 0 would not come back as it was saved.
    ModMain::NotaConfigurazione = "[MAP_0]\r\n4201";
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    const std::string file = SupportoTest::LeggiFile(percorso);

    RiempiMemoria(5);
    // Shows that the second fill really differs; without this, a load that did nothing would pass
    // the next check.
    ASSERT_FALSE(Fotografa() == prima);
    MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_FILE, percorso);
    EXPECT_TRUE(Fotografa() == prima);
    // The undo copy is not in the snapshot, so it is checked apart: after a load it must match the
    // page just loaded.
    EXPECT_EQ(ModMain::UndoPagina1, ModMain::MappaPagina1);
    // Saved again, the file is the same but for its "[INFO]" line.
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    auto a = FileConfigurazione::Righe(file), b = FileConfigurazione::Righe(SupportoTest::LeggiFile(percorso));
    a[1] = b[1] = "";
    EXPECT_EQ(a, b);
    // The save just above ran on the home page and added no call, so the last entry still comes
    // from the load.
    EXPECT_EQ(ui.chiamate.back(), "FrmSeqInj");
}

// A part the connection's download could not read holds no data: its
// sections stay empty in the save from memory, the others are saved; a file
// loaded into memory fills the part, and the next save holds it again.
TEST_F(SalvaCarica, PartiNonLetteNonSonoSalvate) {
    // Each case pairs a function that marks parts as not read with the sections that must then be
    // empty. The lambdas capture nothing, which lets them convert to a plain function pointer.
    struct Caso {
        const char* nome;
        void (*segna)(ModMain::PartiNonLette&);
        std::vector<std::string> sezioni;
    } casi[] = {
        {"main map", [](ModMain::PartiNonLette& n) { n.Mappa[0] = true; }, FileConfigurazione::SezioniMappa(0)},
        {"third map", [](ModMain::PartiNonLette& n) { n.Mappa[2] = true; }, FileConfigurazione::SezioniMappa(2)},
        {"threshold table", [](ModMain::PartiNonLette& n) { n.Soglie = true; }, {"[BLK_5]"}},
        {"vectors", [](ModMain::PartiNonLette& n) { n.Vettori = true; },
         {"[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"}},
        {"gas and histogram tables", [](ModMain::PartiNonLette& n) { n.Tabelle[1] = n.Tabelle[3] = true; }, {"[TGas]", "[TIsto]"}},
    };
    std::vector<std::string> tutte = {"[BLK_5]", "[VET_RPM_0]", "[VET_TINJ_1]", "[TBenz]", "[TGas]", "[TRisult]", "[TIsto]"};
    for (int p = 0; p < 3; ++p)
        for (const auto& n : FileConfigurazione::SezioniMappa(p)) tutte.push_back(n);
    RiempiMemoria(1);
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    // Saved before a part is marked, this is the reference for the end of each pass.
    const std::string completo = SupportoTest::LeggiFile(percorso);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Clears the marks of the previous case, so that only the parts of this one are expected
        // empty.
        ModMain::NonLette = {};
        c.segna(ModMain::NonLette);
        ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
        const auto salvate = FileConfigurazione::LeggiSezioni(FileConfigurazione::Righe(SupportoTest::LeggiFile(percorso)), tutte);
        for (const auto& n : tutte) {
            const bool vuota = std::find(c.sezioni.begin(), c.sezioni.end(), n) != c.sezioni.end();
            const auto v = salvate.find(n);
            // A section counts as empty whether it is absent from the result or present with no
            // value. The equality works both ways: a marked section must hold nothing and an
            // unmarked one must hold data.
            EXPECT_EQ(v == salvate.end() || v->second.empty(), vuota) << n;
        }
        // Puts the full file back over the partial one and loads it. If the load left the marks
        // set, the save that follows would drop the same sections again and the two files would
        // differ.
        SupportoTest::ScriviFile(percorso, completo);
        MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_FILE, percorso);
        ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
        auto a = FileConfigurazione::Righe(completo), b = FileConfigurazione::Righe(SupportoTest::LeggiFile(percorso));
        a[1] = b[1] = "";
        EXPECT_EQ(a, b);
    }
}

TEST_F(SalvaCarica, Richiesta53CaricaSoloLeSezioniDiSempre) {
    RiempiMemoria(1);
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    RiempiMemoria(5);
    const Istantanea prima = Fotografa();
    // Set after the save, so it only affects the load, which must then start from the carburetion
    // editor's axes for page 1.
    ModMain::PaginaCorrente = SCHEDA_CARBURAZIONE_1;
    MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_COMP, percorso);
    const Istantanea dopo = Fotografa();
    for (size_t n = 0; n <= 20; ++n) {
        // Checked in both directions: block 7 must change and block 10 must not. The two fills
        // must therefore give each block a different reply.
        const bool sempre = n == 7 || n == 8 || n == 9 || n == 12 || n == 13 || n == 14 || n == 17;
        EXPECT_EQ(dopo.risposte[n] != prima.risposte[n], sempre) << n;
    }
    EXPECT_EQ(dopo.p0, prima.p0);
    EXPECT_NE(dopo.p1, prima.p1);
    EXPECT_NE(dopo.p2, prima.p2);
    EXPECT_EQ(dopo.soglie, prima.soglie);
    EXPECT_EQ(dopo.rpm, prima.rpm);
    EXPECT_EQ(dopo.t20, prima.t20);
    // The save ran on the home page and left the list empty, so the first entry belongs to the
    // load.
    EXPECT_EQ(ui.chiamate.front(), "Carburazione.Assi1");
}

TEST_F(SalvaCarica, SezioniMancantiCorteONonEsadecimaliLascianoIlBersaglio) {
    RiempiMemoria(1);
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    struct Caso {
        const char* sezione;
        std::optional<std::string> valore;
    } casi[] = {
        {"[MAP_2]", std::string("4201721200AABB")}, // short chunk: page 0 unchanged
        {"[ADAT_4]", std::nullopt},                   // missing chunk: page 1 unchanged
        {"[BLK_5]", std::string("42011431000102")},   // short table
        {"[VET_RPM_1]", std::nullopt},                // half a vector
        {"[VET_TINJ_0]", std::string("4201")},        // shorter than a frame
        {"[BLK_2]", std::string("not hex at all!")},
        {"[EMULA_LAMBDA]", std::nullopt},
        {"[TGas]", std::string("")},
    };
    // All eight sections are damaged in one file and loaded once, so the test also shows that a
    // bad section does not stop the good ones from loading.
    for (const auto& c : casi) Modifica(c.sezione, c.valore);
    RiempiMemoria(5);
    const Istantanea prima = Fotografa();
    MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_FILE, percorso);
    const Istantanea dopo = Fotografa();
    EXPECT_EQ(dopo.p0, prima.p0);
    EXPECT_EQ(dopo.p1, prima.p1);
    // Page 2 has no damaged section and must change. Together with 1B and block 3 below, it proves
    // that the load ran, so the unchanged targets were really skipped.
    EXPECT_NE(dopo.p2, prima.p2);
    EXPECT_EQ(dopo.soglie, prima.soglie);
    EXPECT_EQ(dopo.rpm, prima.rpm);
    EXPECT_EQ(dopo.tinj, prima.tinj);
    EXPECT_EQ(dopo.risposte[2], prima.risposte[2]);
    EXPECT_EQ(dopo.risposte[11], prima.risposte[11]);
    EXPECT_EQ(dopo.t1c, prima.t1c);
    EXPECT_NE(dopo.t1b, prima.t1b);
    EXPECT_NE(dopo.risposte[3], prima.risposte[3]);
}

TEST_F(SalvaCarica, BloccoPresoInteroEFileMancante) {
    RiempiMemoria(1);
    ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
    // A block-2 frame holding only its first data byte: nothing of the old block 2
    // survives (value 1 reads the check byte, at its position).
    Modifica("[BLK_2]", ModGlobFunct::ConvertiTestoInHex(FileConfigurazione::Trama(5, 0x0D, "\x03")));
    RiempiMemoria(5);
    MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_FILE, percorso);
    const auto& v = TabellaBlocchi[2].Valori;
    EXPECT_EQ(v[0], 3);
    // Starts at 2 because value 0 is the data byte 3 and value 1 reads the check byte. From there
    // on, a value other than 0 would be left over from the seed 5 fill.
    for (size_t k = 2; k < v.size(); ++k) EXPECT_EQ(v[k], 0) << k;
    EXPECT_EQ(TabellaBlocchi[0].UltimaRisposta.size(), 38u);

    const Istantanea prima = Fotografa();
    // Drops the calls of the load above, so the empty list checked below speaks for the missing
    // file alone.
    ui.chiamate.clear();
    MDIFrm::CaricaConfigurazioneInMemoria(REQ_LOAD_CONFIG_FILE, cartella.File("missing.qdl"));
    EXPECT_TRUE(Fotografa() == prima);
    EXPECT_TRUE(ui.chiamate.empty());
    EXPECT_TRUE(Piattaforma::Copione::Messaggi().empty());
}

TEST_F(SalvaCarica, SalvataggioPrendeLaGrigliaSoloDalLEditorCompleto) {
    struct Caso {
        int32_t pagina;
        const char* chiamata;
    } casi[] = {
        {SCHEDA_MAPPA, "FrmMatrix.Griglia0"},
        {SCHEDA_MAPPA_1, "FrmMatrix.Griglia1"},
        {SCHEDA_MAPPA_2, "FrmMatrix.Griglia2"},
        // The carburetion view's grid would rebuild the points in between: not taken.
        {SCHEDA_CARBURAZIONE, nullptr},
        {SCHEDA_CARBURAZIONE_1, nullptr},
        {SCHEDA_HOME, nullptr},
    };
    for (const auto& c : casi) {
        ui.chiamate.clear();
        ModMain::PaginaCorrente = c.pagina;
        ASSERT_TRUE(ModMain::SalvaConfigurazioneSuFile(percorso));
        // Compares the whole list, so a second call or a request for the axes fails too. A null
        // chiamata means that no call is expected.
        EXPECT_EQ(ui.chiamate, c.chiamata ? std::vector<std::string>{c.chiamata} : std::vector<std::string>{}) << c.pagina;
    }
}

TEST_F(SalvaCarica, ScritturaImpossibileLasciaIlVecchioFileEAvvisa) {
    SupportoTest::ScriviFile(percorso, "old");
    std::filesystem::create_directory(percorso + ".dir");
    // Two ways to fail: the parent folder does not exist, or a folder already has the file's name.
    // Each must give exactly one message, hence the reset on every pass.
    for (const std::string& p : {cartella.File("none/x.qdl"), percorso + ".dir"}) {
        Piattaforma::Copione::Azzera();
        EXPECT_FALSE(ModMain::SalvaConfigurazioneSuFile(p)) << p;
        const auto m = Piattaforma::Copione::Messaggi();
        ASSERT_EQ(m.size(), 1u) << p;
    }
    EXPECT_EQ(SupportoTest::LeggiFile(percorso), "old");
}

TEST(Esportazione, TestoDeiBlocchiEDellaTabella) {
    std::vector<BloccoParametri> b(2);
    b[0].Tipo = 0;
    b[0].Nome = "IDENT";
    b[1].Tipo = 12;
    b[1].Nome = "OBD";
    b[1].UltimaRisposta = std::string("\x42\x01\x0a", 3);
    b[1].Valori = {-5, 300};
    TabellaSoglie s{};
    s[0] = 255;
    s[15] = 7;
    const std::string t = ModMain::ComponiEsportazione(b, s);
    // Block 0 has no reply and no values, so an empty line follows its name. Block 12 prints its
    // three bytes as 42010A, then -5 and 300 on their own lines.
    std::string atteso = " \r\n0 IDENT\r\n\r\n \r\n12 OBD\r\n42010A\r\n-5\r\n300\r\n \r\n# MatSoglie blocco 5\r\n???\r\n255\r\n";
    // Entries 1 to 14 were zeroed by the braces and print as 0 between the 255 of entry 0 and the
    // 7 of entry 15.
    for (int i = 1; i < 15; ++i) atteso += "0\r\n";
    atteso += "7\r\n";
    EXPECT_EQ(t, atteso);
}

// The steps share one latch, so their order matters. With shift 7, key 88 flips the latch (0 to 1
// shows, 1 to 0 hides) and another key, such as 65, hides and clears it. With shift 3 or 0 the
// result is empty and the latch keeps its value, 0 or 1.
TEST(Esportazione, TastoCheMostraENascondeIlPulsante) {
    struct Passo {
        int16_t tasto, shift;
        std::optional<bool> visibile;
        int32_t latch;
    } passi[] = {
        {88, 7, true, 1},  {88, 7, false, 0}, {88, 7, true, 1}, {65, 7, false, 0},
        {88, 3, std::nullopt, 0}, {88, 7, true, 1}, {88, 0, std::nullopt, 1}, {27, 7, false, 0},
    };
    int32_t latch = 0;
    for (const auto& p : passi) {
        EXPECT_EQ(ModMain::VisibilitaEsportazione(p.tasto, p.shift, latch), p.visibile) << p.tasto << " " << p.shift;
        EXPECT_EQ(latch, p.latch);
    }
}

} // namespace
