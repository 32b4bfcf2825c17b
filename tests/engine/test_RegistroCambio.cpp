// The record of a change of several frames, the parts it needs no ECU for:
// its lines give back the change whole and refuse what does not describe
// one, and the record the change mechanism's hook keeps reaches the disk
// before a frame it has not guarded yet, goes when the change ends whole and
// stays, marked cut, when a part may still hold what it wrote; a record that
// names another ECU is not taken for the connected one's.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModMappeDati.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"
#include "engine/ChiamateFile.h"

namespace RegistroCambioProva {

using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;

// A map chunk as the ECU holds it in memory's page `k`.
TramaDelCambio Pezzo(int k, size_t pezzo) {
    const std::string ecu = ModBlck::ImmagineMappa(ModMain::PaginaEcuK(k));
    size_t inizio = 0;
    for (size_t i = 0; i < pezzo; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
    return {GenereParte::PezzoMappa, static_cast<uint16_t>(k), static_cast<uint16_t>(pezzo),
            ecu.substr(inizio, ModBlck::LunghezzaPezzoMappa(pezzo))};
}

TEST(RegistroCambio, LeRigheRidannoIlCambioERifiutanoIlResto) {
    // Byte 2 of the thresholds taken out by a change committed since.
    std::string tolti(16, '\0');
    tolti[2] = '\x01';
    ModMain::CambioRegistrato c{REQ_WRITE_MAP0_LINE,
                                {{GenereParte::Soglie, 0, 0, std::string(16, '\x05'), std::string(16, '\x06'), true, tolti},
                                 {GenereParte::PezzoMappa, 2, 4, std::string(112, '\xFE'), {}, false},
                                 {GenereParte::Azzeramento, 1, 0, {}, {}, false},
                                 {GenereParte::Comando, CMD_CLEAR_ERRORS, 0, {}, {}, true}},
                                true, true, 7, {3, 1}};
    std::map<std::string, std::string> valori;
    for (const auto& [k, v] : ModMain::RigheCambio(c)) {
        EXPECT_EQ(v.find('\n'), std::string::npos) << k;
        valori[k] = v;
    }
    const auto letto = ModMain::CambioDaValori(valori);
    ASSERT_TRUE(letto);
    EXPECT_EQ(*letto, c);

    struct Guasto {
        const char* nome;
        std::string chiave, valore; // valore empty: the key removed
    } guasti[] = {
        {"no code", "CODICE", ""},
        {"a code that is no number", "CODICE", "1a"},
        {"a frame missing in between", "TRAMA_2", ""},
        {"a frame that describes no part", "TRAMA_1", "genere=soglie indice=0 pezzo=0 prima=00"},
        {"what a frame wrote shorter than its part", "TRAMA_1",
         "genere=soglie indice=0 pezzo=0 prima=" + std::string(32, '0') + " dopo=00 segue=0"},
        {"what a frame wrote without whether more follow", "TRAMA_1",
         "genere=soglie indice=0 pezzo=0 prima=" + std::string(32, '0') + " dopo=" + std::string(32, '0')},
        {"a cut mark that is no mark", "TAGLIATO", "2"},
        {"a commit that is no mark", "CONFERMATO", "0"},
        {"an order that is no number", "ORDINE", "-3"},
        {"a part kept otherwise naming no frame", "NON_TENUTE", "2,5"},
        {"a part kept otherwise naming frame 0", "NON_TENUTE", "0"},
        {"parts kept otherwise with an empty number", "NON_TENUTE", "1,,2"},
        {"a command that changes nothing", "TRAMA_4", "genere=comando indice=13 pezzo=0 prima= dopo= segue=1"},
        {"bytes taken out shorter than the part", "TRAMA_1",
         "genere=soglie indice=0 pezzo=0 prima=" + std::string(32, '0') + " dopo=" + std::string(32, '1') +
             " segue=1 tolti=01"},
        {"bytes taken out of a frame that wrote nothing known", "TRAMA_1",
         "genere=soglie indice=0 pezzo=0 prima=" + std::string(32, '0') + " dopo= segue=1 tolti=" +
             std::string(32, '0')},
    };
    // A frame as an earlier version wrote it: nothing known of what it wrote.
    auto v = valori;
    v["TRAMA_1"] = "genere=soglie indice=0 pezzo=0 prima=" + std::string(32, '0');
    const auto vecchia = ModMain::CambioDaValori(v);
    ASSERT_TRUE(vecchia);
    EXPECT_EQ(vecchia->trame[0], (TramaDelCambio{GenereParte::Soglie, 0, 0, std::string(16, '\0'), {}, false}));
    for (const Guasto& g : guasti) {
        SCOPED_TRACE(g.nome);
        auto v = valori;
        if (g.valore.empty()) v.erase(g.chiave);
        else v[g.chiave] = g.valore;
        EXPECT_FALSE(ModMain::CambioDaValori(v));
    }
}

class RegistroDelCambio : public ::testing::Test {
protected:
    void SetUp() override {
        ModMain::PercorsoCambioInCorso = base.File("Tune/Cambio");
        std::filesystem::create_directories(base.File("Tune"));
        for (size_t r = 0; r < ModMain::PaginaEcu0.size(); ++r)
            for (size_t c = 0; c < ModMain::PaginaEcu0[r].size(); ++c)
                ModMain::PaginaEcu0[r][c] = static_cast<uint8_t>(r * 24 + c);
    }
    void TearDown() override { ModBlck::PrimaDiChiamataFile = nullptr; }
    // The last call syncs the record's folder: the record, or its removal, on the disk.
    bool Sincronizzato(const std::vector<std::string>& chiamate) const {
        return !chiamate.empty() && chiamate.back() == "fsync " + base.File("Tune");
    }
    // The records of changes in Tune/.
    std::vector<std::string> Registri() const {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(base.File("Tune")))
            if (e.path().filename().string().rfind("Cambio_", 0) == 0) r.push_back(e.path().string());
        return r;
    }
    // The record's frames as read back from the disk.
    std::vector<TramaDelCambio> Registrate() const {
        std::vector<TramaDelCambio> t;
        EXPECT_EQ(Registri().size(), 1u);
        for (const std::string& e : Registri()) {
            const auto r = ModMain::LeggiFileRegistro(e, false);
            const auto c = r ? ModMain::CambioDaValori(r->Valori) : std::nullopt;
            EXPECT_TRUE(c) << e;
            if (c) t = c->trame;
        }
        return t;
    }
    // A change of the third map's first two chunks (each to 0x41) cut, its
    // write back failing with no ECU to answer: its record kept.
    void TerzaMappaTagliata() {
        TramaDelCambio p0 = Pezzo(2, 0), p1 = Pezzo(2, 1);
        for (TramaDelCambio* p : {&p0, &p1}) {
            p->dopo = std::string(p->prima.size(), '\x41');
            p->segue = true;
        }
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP2);
        ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
        ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p0));
        cambio.Scritta(p0);
        ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p1));
        cambio.Scritta(p1);
        cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
        ASSERT_TRUE(cambio.DaRitentare());
        registro.CambioFinito(cambio);
        tagliate = {p0, p1};
    }
    // An ECU of one identification and record, its name block `nome`, as
    // memory holds it once read.
    static void Centralina(const char* nome) {
        TabellaBlocchi.resize(19);
        TabellaBlocchi[0].UltimaRisposta = "\x41\x05\x07";
        TabellaBlocchi[5].UltimaRisposta = "\x41\x05\x2A";
        TabellaBlocchi[18].UltimaRisposta = nome;
    }
    // The third map memory holds, read: its first `scritti` bytes 0x41 (what
    // TerzaMappaTagliata writes), the rest `resto`.
    static void TerzaMappa(char resto, size_t scritti = 0) {
        std::string immagine(ModBlck::ImmagineMappa(ModMain::PaginaEcu2).size(), resto);
        immagine.replace(0, scritti, scritti, '\x41');
        ModBlck::MappaDaImmagine(immagine, ModMain::PaginaEcu2);
        ModMain::NonLette.Mappa[2] = false;
    }
    // The frames of that change.
    std::vector<TramaDelCambio> tagliate;
    SupportoTest::CartellaBase base;
    SupportoTest::Ripristino ripristino_{ModMain::PercorsoCambioInCorso, ModMain::PaginaEcu0};
};

// Before each frame it does not hold yet, the record is written whole with
// the frames before it (what each overwrote and wrote) and synced; a frame
// it already holds writes nothing. A change that ended whole removes it, its
// removal synced; one whose write back found no ECU keeps it, marked cut,
// for the next connect.
TEST_F(RegistroDelCambio, ScrittoPrimaDiOgniTramaTenutoSeDaRitentare) {
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    for (const bool ritentare : {false, true}) {
        SCOPED_TRACE(ritentare);
        TramaDelCambio p0 = Pezzo(0, 0), p1 = Pezzo(0, 1);
        p0.dopo = std::string(p0.prima.size(), '\x11');
        p0.segue = true;
        p1.dopo = std::string(p1.prima.size(), '\x22');
        {
            ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
            EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { EXPECT_TRUE(registro.PrimaDellaTrama(cambio, p0)); })));
            EXPECT_EQ(Registrate(), std::vector<TramaDelCambio>{p0});
            EXPECT_EQ(ChiamateFile([&] { registro.PrimaDellaTrama(cambio, p0); }), std::vector<std::string>{});
            cambio.Scritta(p0);
            EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { registro.PrimaDellaTrama(cambio, p1); })));
            EXPECT_EQ(Registrate(), (std::vector<TramaDelCambio>{p0, p1}));
            cambio.Scritta(p1);
            // With no ECU to answer, the write back of p0 and p1 fails.
            if (ritentare) cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
            EXPECT_EQ(cambio.DaRitentare(), ritentare);
            const std::vector<std::string> c = ChiamateFile([&] { registro.CambioFinito(cambio); });
            EXPECT_TRUE(Sincronizzato(c));
            if (!ritentare) {
                ASSERT_EQ(c.size(), 2u);
                EXPECT_EQ(c[0].rfind("unlink ", 0), 0u);
                EXPECT_EQ(Registri(), std::vector<std::string>{});
            }
        }
        if (ritentare) {
            const auto r = ModMain::LeggiFileRegistro(Registri().at(0), false);
            const auto c = r ? ModMain::CambioDaValori(r->Valori) : std::nullopt;
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->tagliato);
            EXPECT_EQ(c->trame, (std::vector<TramaDelCambio>{p0, p1}));
        }
    }
}

// The frames a writer announces (a map page's chunks) are guarded by the one
// write before the first: the later ones write nothing, and a frame not yet
// sent counts in the record as the part it overwrote.
TEST_F(RegistroDelCambio, TrameAnnunciateUnaScritturaPerTutte) {
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    std::vector<TramaDelCambio> pagina;
    for (const size_t k : {0, 2, 4}) {
        TramaDelCambio p = Pezzo(0, k);
        p.dopo = std::string(p.prima.size(), static_cast<char>(0x30 + k));
        p.segue = true;
        pagina.push_back(p);
    }
    ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
    {
        const ModBlck::TrameAnnunciate annunciate(pagina);
        EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { EXPECT_TRUE(registro.PrimaDellaTrama(cambio, pagina[0])); })));
        EXPECT_EQ(Registrate(), pagina);
        for (size_t i = 1; i < pagina.size(); ++i) {
            SCOPED_TRACE(i);
            cambio.Scritta(pagina[i - 1]);
            EXPECT_EQ(ChiamateFile([&] { EXPECT_TRUE(registro.PrimaDellaTrama(cambio, pagina[i])); }),
                      std::vector<std::string>{});
        }
    }
    EXPECT_TRUE(cambio.Annunciate().empty());
    registro.CambioFinito(cambio);
    EXPECT_EQ(Registri(), std::vector<std::string>{});
}

// The commit: once the row has ended with its frames taken and checked, the
// record is written once more, synced, committed, with the frames sent (not
// those a writer announced and never sent); a change that failed writes
// nothing. A check that believes the ECU holds other than was written
// rewrites the open record at once with that after-image and the part marked
// as kept otherwise, and the commit keeps both.
TEST_F(RegistroDelCambio, IlCommitDopoLUltimaTramaPresa) {
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    ModBlck::ImpostaOsservatoreCambio(&registro);
    const auto letto = [this] {
        const auto r = ModMain::LeggiFileRegistro(Registri().at(0), false);
        return r ? ModMain::CambioDaValori(r->Valori) : std::nullopt;
    };
    for (const bool fallito : {false, true}) {
        SCOPED_TRACE(fallito);
        TramaDelCambio p0 = Pezzo(0, 0), p1 = Pezzo(0, 1), p2 = Pezzo(0, 2);
        for (TramaDelCambio* p : {&p0, &p1, &p2}) {
            p->dopo = std::string(p->prima.size(), '\x11');
            p->segue = true;
        }
        std::optional<ModBlck::CambioInTrame> cambiato(std::in_place, REQ_WRITE_MAP0);
        ModBlck::CambioInTrame& cambio = *cambiato;
        {
            // p2 announced with the others, never sent.
            const ModBlck::TrameAnnunciate annunciate({p0, p1, p2});
            ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p0));
            cambio.Scritta(p0);
            ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p1));
            cambio.Scritta(p1);
        }
        ASSERT_EQ(letto()->trame.size(), 3u);
        EXPECT_FALSE(letto()->confermato);
        // The ECU keeps other bytes in p1: its after-image is what the check
        // believes, and the part is marked as kept otherwise, on the disk at once.
        std::string tenuti = p1.dopo;
        tenuti[3] = '\x18';
        EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { cambio.Creduta(p1, tenuti, true); })));
        EXPECT_FALSE(letto()->confermato);
        EXPECT_EQ(letto()->trame.at(1).dopo, tenuti);
        EXPECT_EQ(letto()->nonTenute, std::vector<size_t>{1});
        if (fallito) cambio.Fallito(ModBlck::EsitoPasso::NonRiuscito);
        const std::vector<std::string> chiamate = ChiamateFile([&] { cambio.Compiuto(); });
        EXPECT_EQ(cambio.Confermato(), !fallito);
        if (fallito) {
            EXPECT_EQ(chiamate, std::vector<std::string>{});
            cambiato.reset();
            continue;
        }
        EXPECT_TRUE(Sincronizzato(chiamate));
        EXPECT_TRUE(letto()->confermato);
        TramaDelCambio creduta = p1;
        creduta.dopo = tenuti;
        EXPECT_EQ(letto()->trame, (std::vector<TramaDelCambio>{p0, creduta}));
        EXPECT_EQ(letto()->nonTenute, std::vector<size_t>{1});
        cambiato.reset();
        EXPECT_EQ(Registri(), std::vector<std::string>{});
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
}

// The records of one ECU carry the order they were made in: a new record is
// newer than every record in the folder, and the newest is found first; one
// whose restore failed at this connect leaves the one before it to be found.
TEST_F(RegistroDelCambio, IlRegistroPiuNuovoSiTrovaPerPrimo) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    const auto tagliato = [&](const TramaDelCambio& p) {
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p));
        cambio.Scritta(p);
        cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
        registro.CambioFinito(cambio);
    };
    TramaDelCambio vecchio = Pezzo(0, 0), nuovo = Pezzo(0, 0);
    vecchio.dopo = std::string(vecchio.prima.size(), '\x21');
    nuovo.dopo = std::string(nuovo.prima.size(), '\x22');
    ASSERT_NO_FATAL_FAILURE(tagliato(vecchio));
    ModMain::RipristinoNonRiuscito(Registri().at(0));
    ASSERT_NO_FATAL_FAILURE(tagliato(nuovo));
    ASSERT_EQ(Registri().size(), 2u);
    ModMain::RipristiniDelCollegamento();
    const ModMain::RegistroCambioTrovato primo = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(primo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_EQ(primo.cambio.trame.at(0).dopo, nuovo.dopo);
    EXPECT_FALSE(primo.dietroAUnPiuNuovo);
    ModMain::RipristinoNonRiuscito(primo.percorso);
    const ModMain::RegistroCambioTrovato secondo = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(secondo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_EQ(secondo.cambio.trame.at(0).dopo, vecchio.dopo);
    EXPECT_LT(secondo.cambio.ordine, primo.cambio.ordine);
    // The two write the same bytes: the older waits behind the newer.
    EXPECT_TRUE(secondo.dietroAUnPiuNuovo);
    ModMain::RipristinoNonRiuscito(secondo.percorso);
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
    ModMain::RipristiniDelCollegamento();
}

// A change committed while an older record of the ECU waits (its restore
// failed) takes the bytes it changed out of that record, synced with its
// commit: a frame keeps its other bytes, those taken out marked; a frame left
// with none is dropped; a record left with no frame goes. A change that
// failed takes nothing.
TEST_F(RegistroDelCambio, IlCommitTogliIByteScrittiDalRegistroInAttesa) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    // The older change: chunks 0 and 1 of the main map, cut, its restore failed.
    TramaDelCambio p0 = Pezzo(0, 0), p1 = Pezzo(0, 1);
    for (TramaDelCambio* p : {&p0, &p1}) {
        p->dopo = std::string(p->prima.size(), '\x21');
        p->segue = true;
    }
    {
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        for (const TramaDelCambio& p : {p0, p1}) {
            ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p));
            cambio.Scritta(p);
        }
        cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
        registro.CambioFinito(cambio);
    }
    ASSERT_EQ(Registri().size(), 1u);
    const std::string vecchio = Registri().at(0);
    ModMain::RipristinoNonRiuscito(vecchio);
    const auto inAttesa = [&] {
        const auto r = ModMain::LeggiFileRegistro(vecchio, false);
        const auto c = r ? ModMain::CambioDaValori(r->Valori) : std::nullopt;
        return c ? c->trame : std::vector<TramaDelCambio>{};
    };
    // A change of chunk 0's byte 3 and all of chunk 1, committed (`fallito`
    // false) or failed. Chunk 0 as the older left it, chunk 1 as before it.
    TramaDelCambio n0{GenereParte::PezzoMappa, 0, 0, p0.dopo, p0.dopo, true}, n1 = p1;
    n0.dopo[3] = '\x55';
    ModBlck::ImpostaOsservatoreCambio(&registro);
    for (const bool fallito : {true, false}) {
        SCOPED_TRACE(fallito);
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        for (const TramaDelCambio& n : {n0, n1}) {
            ASSERT_TRUE(registro.PrimaDellaTrama(cambio, n));
            cambio.Scritta(n);
        }
        if (fallito) {
            cambio.Fallito(ModBlck::EsitoPasso::NonRiuscito);
            cambio.Compiuto();
            EXPECT_EQ(inAttesa(), (std::vector<TramaDelCambio>{p0, p1}));
            continue;
        }
        const std::vector<std::string> chiamate = ChiamateFile([&] { cambio.Compiuto(); });
        EXPECT_TRUE(Sincronizzato(chiamate));
        TramaDelCambio atteso = p0;
        atteso.tolti.assign(p0.prima.size(), '\0');
        atteso.tolti[3] = '\x01';
        EXPECT_EQ(inAttesa(), std::vector<TramaDelCambio>{atteso});
    }
    // A change committed since that writes the rest of chunk 0: nothing of the
    // older left, its record gone.
    TramaDelCambio resto{GenereParte::PezzoMappa, 0, 0, p0.dopo, p0.prima, true};
    {
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        ASSERT_TRUE(registro.PrimaDellaTrama(cambio, resto));
        cambio.Scritta(resto);
        cambio.Compiuto();
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    EXPECT_EQ(Registri(), std::vector<std::string>{});
    ModMain::RipristiniDelCollegamento();
}

// The record found under the connected ECU's name: its change when it names
// that ECU; one that names another (copied from another computer) is no
// record of this ECU and is told as one that cannot be read, so the connect
// sets it aside and names it, instead of leaving it for this ECU's next
// change to overwrite unsaid.
TEST_F(RegistroDelCambio, UnRegistroCheNominaUnAltraCentralinaNonSiLegge) {
    const SupportoTest::Ripristino tabella(TabellaBlocchi);
    TabellaBlocchi.resize(6);
    TabellaBlocchi[0].UltimaRisposta = "\x41\x05\x07";
    TabellaBlocchi[5].UltimaRisposta = "\x41\x05\x2A";
    const ModMain::IdentitaEcu questa = ModMain::IdentitaCorrente(false);
    ModMain::IdentitaEcu altra = questa;
    altra.Parti["ECU"] += "00";
    const ModMain::CambioRegistrato cambio{REQ_WRITE_MAP0, {Pezzo(0, 0), Pezzo(0, 1)}};
    const std::string percorso = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, questa);
    using Stato = ModMain::RegistroCambioTrovato::Stato;
    for (const auto& [nome, identita, stato] : {std::tuple{"this ECU", questa, Stato::Presente},
                                                std::tuple{"another ECU", altra, Stato::Illeggibile}}) {
        SCOPED_TRACE(nome);
        ASSERT_TRUE(ModMain::ScriviRegistro(percorso, identita, ModMain::RigheCambio(cambio)));
        const ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
        EXPECT_EQ(t.percorso, percorso);
        EXPECT_EQ(t.stato, stato);
        if (stato == Stato::Presente) {
            EXPECT_EQ(t.cambio, cambio);
        }
    }
}

// Another ECU of this identification (another name) keeps a record under
// the identification's name; this ECU's change of its third map, cut with
// part of it in the ECU, keeps its own record beside it. At the next connect
// memory holds the third map as the ECU now holds it, mixed, not as it was
// when the record was named: the record is still found as this ECU's, and
// so it is once the other ECU's record has gone.
TEST_F(RegistroDelCambio, IlRegistroAccantoSiTrovaConLaTerzaMappaCambiata) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME-B");
    TerzaMappa('\x40');
    ModMain::IdentitaEcu altra = ModMain::IdentitaCorrente(false);
    altra.Parti["NOME"] = "4E4F4D452D41";
    const std::string principale =
        ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, ModMain::IdentitaCorrente(false));
    const ModMain::CambioRegistrato suo{REQ_WRITE_MAP0, {Pezzo(0, 0)}};
    ASSERT_TRUE(ModMain::ScriviRegistro(principale, altra, ModMain::RigheCambio(suo)));

    ASSERT_NO_FATAL_FAILURE(TerzaMappaTagliata());
    ASSERT_EQ(Registri().size(), 2u);
    // The next connect's download: the first chunks hold what the change wrote.
    TerzaMappa('\x40', ModBlck::LunghezzaPezzoMappa(0) + ModBlck::LunghezzaPezzoMappa(1));
    const ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
    EXPECT_EQ(t.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_NE(t.percorso, principale);
    EXPECT_EQ(t.cambio.trame, tagliate);
    EXPECT_TRUE(t.cambio.tagliato);
    // The other ECU's record put back and gone meanwhile: this one's is still found.
    ASSERT_TRUE(std::filesystem::remove(principale));
    const ModMain::RegistroCambioTrovato solo = ModMain::TrovaRegistroCambio();
    EXPECT_EQ(solo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_EQ(solo.percorso, t.percorso);
    EXPECT_EQ(solo.cambio, t.cambio);
}

// Another ECU of this identification and the same name block, told apart
// only by its third map, keeps a record under the identification's name.
// This ECU's change of its own third map (the part that tells the two apart,
// left out of the change's own record) writes its record beside that one,
// never over it.
TEST_F(RegistroDelCambio, UnCambioDellaTerzaMappaNonScriveSulRegistroDellaGemella) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModMain::IdentitaEcu altra = ModMain::IdentitaCorrente(false);
    altra.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex("NOME");
    altra.Parti["MAPPA2"] = ModGlobFunct::ConvertiTestoInHex(std::string(ModBlck::ImmagineMappa(ModMain::PaginaEcu2).size(), '\x3F'));
    const std::string principale =
        ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, ModMain::IdentitaCorrente(false));
    const ModMain::CambioRegistrato suo{REQ_WRITE_MAP0, {Pezzo(0, 0)}};
    ASSERT_TRUE(ModMain::ScriviRegistro(principale, altra, ModMain::RigheCambio(suo)));
    const std::string registroSuo = SupportoTest::LeggiFile(principale);
    ASSERT_EQ(ModMain::TrovaRegistroCambio().stato, ModMain::RegistroCambioTrovato::Stato::AltraGemella);

    TramaDelCambio p0 = Pezzo(2, 0);
    p0.dopo = std::string(p0.prima.size(), '\x41');
    ModBlck::CambioInTrame cambio(REQ_WRITE_MAP2);
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    EXPECT_TRUE(registro.PrimaDellaTrama(cambio, p0));
    EXPECT_EQ(SupportoTest::LeggiFile(principale), registroSuo);
    EXPECT_EQ(Registri().size(), 2u);
    cambio.Scritta(p0);
    registro.CambioFinito(cambio);
    EXPECT_EQ(Registri(), std::vector<std::string>{principale});
}

// A change of the third map cut with part of it in the ECU: its record
// names the ECU by the third map outside the chunks the change writes. At the
// next connect an ECU of the same identification and name block with another
// third map is told apart (its record waits), and the ECU itself, its
// written chunks mixed, is not.
TEST_F(RegistroDelCambio, LaTerzaMappaCambiataDistingueFuoriDaiPezziScritti) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ASSERT_NO_FATAL_FAILURE(TerzaMappaTagliata());
    ASSERT_EQ(Registri().size(), 1u);
    const size_t scritti = ModBlck::LunghezzaPezzoMappa(0) + ModBlck::LunghezzaPezzoMappa(1);
    using Stato = ModMain::RegistroCambioTrovato::Stato;
    for (const auto& [nome, resto, stato] : {std::tuple{"another ECU, another third map", '\x50', Stato::AltraGemella},
                                             std::tuple{"this ECU, its written chunks mixed", '\x40', Stato::Presente}}) {
        SCOPED_TRACE(nome);
        TerzaMappa(resto, scritti);
        EXPECT_EQ(ModMain::TrovaRegistroCambio().stato, stato);
    }
}

} // namespace RegistroCambioProva

namespace RegistroCambioProva {

// The box of a change put back from its record: committed, kept; a part
// changed since said, and that what still held the change was put back only
// when something was written back; kept for the next try, without the advice
// that nothing is written before then where a request is made now; nothing
// of it gone in, said only where no part changed since was named; the OBD
// start's function left off; otherwise as a cut says
// what the ECU holds.
TEST(RegistroCambio, LeVociDelRipristinoDiconoSoloCioCheEStatoFatto) {
    using ModBlck::EsitoCambio;
    struct Caso {
        const char* nome;
        int32_t codice;
        EsitoCambio esito;
        bool estranee, daRitentare, riscritto, nienteEntrato, obdSpento, richiesta;
        std::vector<int16_t> voci;
    } casi[] = {
        {"committed", REQ_WRITE_MAP0, EsitoCambio::TrovatoIntero, true, false, false, false, false, false, {1074}},
        {"a part changed since, the rest written back", REQ_WRITE_SWITCH_TEMP, EsitoCambio::Ripristinato, true, false,
         true, false, false, false, {1075, 1079}},
        {"a part changed since, nothing else held the change", REQ_WRITE_SWITCH_TEMP, EsitoCambio::Ripristinato, true,
         false, false, false, false, false, {1075}},
        {"a part changed since, kept for the next try", REQ_WRITE_MAP0, EsitoCambio::Misto, true, true, true, false,
         false, false, {1075, 1076}},
        {"kept for the next try before a request", REQ_WRITE_MAP0, EsitoCambio::Misto, false, true, true, false, false,
         true, {1092}},
        {"nothing of it in the ECU", REQ_WRITE_MAP0, EsitoCambio::Ripristinato, false, false, false, true, false, false,
         {1098}},
        {"nothing of it in the ECU but an own byte changed since: never that it holds what it held before",
         REQ_WRITE_MAP0, EsitoCambio::Ripristinato, true, false, false, true, false, false, {1075}},
        {"put back", REQ_WRITE_MAP0, EsitoCambio::Ripristinato, false, false, true, false, false, false, {1050}},
        {"the OBD start put back, its function left off", REQ_START_OBD, EsitoCambio::Ripristinato, false, false, true,
         false, true, false, {1094}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ModBlck::RipristinoDaRegistro r;
        r.esito = c.esito;
        r.estranee = c.estranee;
        r.daRitentare = c.daRitentare;
        r.riscritto = c.riscritto;
        r.nienteEntrato = c.nienteEntrato;
        EXPECT_EQ(MDIFrm::VociRipristinoDaRegistro(c.codice, r, false, c.obdSpento, c.richiesta), c.voci);
    }
}

} // namespace RegistroCambioProva
