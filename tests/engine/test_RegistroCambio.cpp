// The record of a change of several frames, the parts it needs no ECU for:
// an earlier-format record's lines give back the change whole and refuse
// what does not describe one; the journal the change mechanism's hook keeps
// gets each frame before it goes out, the commit after the last, and the
// change's end, synced; a change cut with a part that may still hold what it
// wrote stays open, marked cut; what is found to put back is the newest
// first, without the bytes a write that stands took since; a journal or
// record of another ECU of the same identification is not taken for the
// connected one's, and an earlier-format record of this ECU stays its own
// through the program's writes of its name block or third map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRegistroVecchio.h"
#include "link/ModMainGenerazioneDati.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "support/Ripristino.h"
#include "support/SupportoTest.h"
#include "engine/ChiamateFile.h"
#include "engine/SetComProva.h"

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
        ModMain::DimenticaRegistri();
    }
    void TearDown() override {
        ModBlck::PrimaDiChiamataFile = nullptr;
        ModMain::DimenticaRegistri();
    }
    // The last call syncs a journal in Tune/ or the folder itself: what was
    // appended, made or removed is on the disk.
    bool Sincronizzato(const std::vector<std::string>& chiamate) const {
        return !chiamate.empty() && (chiamate.back() == "fsync " + base.File("Tune") ||
                                     chiamate.back().rfind("fsync " + base.File("Tune/Giornale_"), 0) == 0);
    }
    // How many of `chiamate` are a `chiamata` ("write", "fsync").
    static size_t Conta(const std::vector<std::string>& chiamate, const std::string& chiamata) {
        return static_cast<size_t>(std::count_if(chiamate.begin(), chiamate.end(), [&](const std::string& c) {
            return c.rfind(chiamata + " ", 0) == 0;
        }));
    }
    // The files in Tune/ whose names begin with `prefisso`, sorted.
    std::vector<std::string> File(const std::string& prefisso) const {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(base.File("Tune")))
            if (e.path().filename().string().rfind(prefisso, 0) == 0) r.push_back(e.path().string());
        std::sort(r.begin(), r.end());
        return r;
    }
    // The earlier-format records, and the journals.
    std::vector<std::string> Registri() const { return File("Cambio_"); }
    std::vector<std::string> Giornali() const { return File("Giornale_"); }
    // The one journal in Tune/, read.
    ModMain::Giornale Letto() const {
        const std::vector<std::string> g = Giornali();
        EXPECT_EQ(g.size(), 1u);
        const auto letto = g.empty() ? std::nullopt : ModMain::LeggiFileGiornale(g[0]);
        EXPECT_TRUE(letto);
        return letto.value_or(ModMain::Giornale{});
    }
    // Its newest change.
    ModMain::CambioNelGiornale Ultimo() const {
        const ModMain::Giornale g = Letto();
        EXPECT_FALSE(g.cambi.empty());
        return g.cambi.empty() ? ModMain::CambioNelGiornale{} : g.cambi.back();
    }
    // Its entries in the order appended, each without its check.
    std::vector<std::string> Voci() const {
        std::vector<std::string> v;
        const std::string testo = SupportoTest::LeggiFile(Giornali().at(0));
        for (size_t da = 0, a; (a = testo.find('\n', da)) != std::string::npos; da = a + 1)
            v.push_back(testo.substr(da, testo.rfind('|', a) - da));
        return v;
    }
    // Everything of the ECU left to put back, newest first, as
    // `TrovaRegistroCambio` gives it at a connect, one after the other (each
    // set aside in turn, as a restore that fails is); the marks cleared
    // before and after.
    static std::vector<ModMain::RegistroCambioTrovato> DaRiportare() {
        ModMain::RipristiniDelCollegamento();
        std::vector<ModMain::RegistroCambioTrovato> trovati;
        for (int n = 0; n < 16; ++n) {
            ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
            if (t.stato != ModMain::RegistroCambioTrovato::Stato::Presente) break;
            ModMain::RipristinoNonRiuscito(t.percorso);
            trovati.push_back(std::move(t));
        }
        ModMain::RipristiniDelCollegamento();
        return trovati;
    }
    // The frames of what is left to put back at `percorso` (a record, or a
    // journal's change), as found; none when it is not found.
    static std::vector<TramaDelCambio> TrameDaRiportare(const std::string& percorso) {
        for (const ModMain::RegistroCambioTrovato& t : DaRiportare())
            if (t.percorso == percorso) return t.cambio.trame;
        return {};
    }
    // A change of the third map's first two chunks (each to 0x41) cut, its
    // write back failing with no ECU to answer: kept to put back.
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
    // A change of the main map of frames `trame` cut, its write back failing
    // with no ECU to answer: kept to put back.
    static void Tagliato(const std::vector<TramaDelCambio>& trame) {
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
        for (const TramaDelCambio& p : trame) {
            ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p));
            cambio.Scritta(p);
        }
        cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
        ASSERT_TRUE(cambio.DaRitentare());
        registro.CambioFinito(cambio);
    }
    // Chunk `pezzo` of the main map, what memory holds of it to all `dopo`.
    static TramaDelCambio PezzoA(size_t pezzo, char dopo) {
        TramaDelCambio p = Pezzo(0, pezzo);
        p.dopo = std::string(p.prima.size(), dopo);
        p.segue = true;
        return p;
    }
    // The name block's data as the ECU `nome` holds it, and a reply to its
    // read (or to block 5's) with those data where SetCom.ini puts them.
    static std::string DatiNome(const std::string& nome) {
        std::string d = nome;
        d.resize(120, '\0');
        return d;
    }
    static std::string Risposta(const std::string& dati) {
        return std::string("\x42\x02\x00\x00\x00", 5) + dati + std::string(1, '\0');
    }
    // An ECU of one identification and record, its name block `nome`, as
    // memory holds it once read; the blocks as SetCom.ini lays them out (the
    // table as it was put back when the test ends).
    void Centralina(const std::string& nome) {
        if (!setCom) setCom.emplace(base.File("bin/SetCom.ini"));
        else ModBlck::LeggiSetCom(base.File("bin/SetCom.ini"));
        TabellaBlocchi[0].UltimaRisposta = "\x41\x05\x07";
        TabellaBlocchi[5].UltimaRisposta = Risposta(std::string(16, '\x2A'));
        TabellaBlocchi[18].UltimaRisposta = Risposta(DatiNome(nome));
    }
    // The third map memory holds, read: its first `scritti` bytes 0x41 (what
    // TerzaMappaTagliata writes), the rest `resto`.
    static void TerzaMappa(char resto, size_t scritti = 0) {
        std::string immagine(ModBlck::ImmagineMappa(ModMain::PaginaEcu2).size(), resto);
        immagine.replace(0, scritti, scritti, '\x41');
        ModBlck::MappaDaImmagine(immagine, ModMain::PaginaEcu2);
        ModMain::NonLette.Mappa[2] = false;
    }
    // Another ECU of this identification and ECU record, its name block
    // `nome` and its third map all `mappa2` (when given), with a change of
    // chunk 0 of its main map left to undo: in an earlier-format record under
    // the identification's name (the third map left out when not given), or
    // in a journal of its own (`giornale`; its third map as memory holds this
    // ECU's when not given). Its file.
    static std::string Gemella(bool giornale, const std::string& nome, std::optional<char> mappa2) {
        const size_t celle = ModBlck::ImmagineMappa(ModMain::PaginaEcu2).size();
        const std::string terza =
            mappa2 ? ModGlobFunct::ConvertiTestoInHex(std::string(celle, *mappa2)) : std::string();
        if (!giornale) {
            const ModMain::IdentitaEcu questa = ModMain::IdentitaCorrente(false);
            ModMain::IdentitaEcu altra = questa;
            altra.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex(Risposta(DatiNome(nome)));
            if (mappa2) altra.Parti["MAPPA2"] = terza;
            const std::string percorso = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, questa);
            const ModMain::CambioRegistrato suo{REQ_WRITE_MAP0, {Pezzo(0, 0)}};
            EXPECT_TRUE(ModMain::ScriviRegistro(percorso, altra, ModMain::RigheCambio(suo)));
            return percorso;
        }
        ModMain::IdentitaEcu altra = ModMain::IdentitaPerGiornale();
        altra.Parti["NOME"] = ModGlobFunct::ConvertiTestoInHex(DatiNome(nome));
        if (mappa2) altra.Parti["MAPPA2"] = terza;
        const std::string percorso = ModMain::PercorsoNuovoGiornale(altra);
        EXPECT_TRUE(ModMain::AccodaGiornale(percorso,
                                            ModMain::RigaGiornale(ModMain::VoceInizio(1, REQ_WRITE_MAP0)) +
                                                ModMain::RigaGiornale(ModMain::VoceTrama(1, 0, Pezzo(0, 0))),
                                            &altra));
        return percorso;
    }
    // Tune/ emptied and what this run knew of its records forgotten, as at
    // a test's start.
    void Svuota() const {
        for (const std::string& f : File("")) std::filesystem::remove(f);
        ModMain::DimenticaRegistri();
    }
    // The frames of that change.
    std::vector<TramaDelCambio> tagliate;
    SupportoTest::CartellaBase base;
    std::optional<SetComProva> setCom;
    SupportoTest::Ripristino ripristino_{ModMain::PercorsoCambioInCorso, ModMain::PaginaEcu0};
};

// Indices of the bytes taken out of frame `t`.
std::vector<size_t> Tolti(const TramaDelCambio& t) {
    std::vector<size_t> i;
    for (size_t k = 0; k < t.tolti.size(); ++k)
        if (ModBlck::Tolto(t, k)) i.push_back(k);
    return i;
}
// The bytes of `parte`'s part that a frame of `trame` still changes and no
// write since took out: what is left to put back there.
std::vector<size_t> Propri(const std::vector<TramaDelCambio>& trame, const TramaDelCambio& parte) {
    std::vector<size_t> i;
    for (size_t k = 0; k < parte.prima.size(); ++k)
        if (std::any_of(trame.begin(), trame.end(), [&](const TramaDelCambio& t) {
                return t.StessaParte(parte) && k < t.prima.size() && k < t.dopo.size() && t.prima[k] != t.dopo[k] &&
                       !ModBlck::Tolto(t, k);
            }))
            i.push_back(k);
    return i;
}
// Indices of the bytes frame `t` changes.
std::vector<size_t> Cambiati(const TramaDelCambio& t) {
    std::vector<size_t> i;
    for (size_t k = 0; k < t.prima.size() && k < t.dopo.size(); ++k)
        if (t.prima[k] != t.dopo[k]) i.push_back(k);
    return i;
}

// Before each frame it does not hold yet, the journal gets that frame (what
// it overwrote and what it wrote) appended and synced; a frame it already
// holds writes nothing. A change that ended whole is entered as ended and,
// nothing else in it being left to undo, the journal goes, its removal
// synced; one whose write back found no ECU stays open, marked cut, for the
// next connect.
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
            EXPECT_EQ(Ultimo().cambio.trame, std::vector<TramaDelCambio>{p0});
            EXPECT_EQ(ChiamateFile([&] { registro.PrimaDellaTrama(cambio, p0); }), std::vector<std::string>{});
            cambio.Scritta(p0);
            EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { registro.PrimaDellaTrama(cambio, p1); })));
            EXPECT_EQ(Ultimo().cambio.trame, (std::vector<TramaDelCambio>{p0, p1}));
            cambio.Scritta(p1);
            // With no ECU to answer, the write back of p0 and p1 fails.
            if (ritentare) cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
            EXPECT_EQ(cambio.DaRitentare(), ritentare);
            const std::string giornale = Giornali().at(0);
            const std::vector<std::string> c = ChiamateFile([&] { registro.CambioFinito(cambio); });
            EXPECT_TRUE(Sincronizzato(c));
            if (!ritentare) {
                ASSERT_GE(c.size(), 2u);
                EXPECT_EQ(c[c.size() - 2], "unlink " + giornale);
                EXPECT_EQ(Giornali(), std::vector<std::string>{});
            }
        }
        if (ritentare) {
            const ModMain::CambioNelGiornale c = Ultimo();
            EXPECT_TRUE(c.cambio.tagliato);
            EXPECT_TRUE(ModMain::DaAnnullare(c));
            EXPECT_EQ(c.cambio.trame, (std::vector<TramaDelCambio>{p0, p1}));
        }
    }
    EXPECT_EQ(Registri(), std::vector<std::string>{}) << "no earlier-format record is written";
}

// A change cut live is undone from its frames as its journal holds them:
// those the ECU took or may hold (not one entered and then refused), each
// with the values a check reply showed, so that the undo now is the one a
// later connect would make. With no change of its own in a journal, nothing.
TEST_F(RegistroDelCambio, UnTaglioDalVivoPrendeLeTrameDalGiornale) {
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    TramaDelCambio p0 = PezzoA(0, '\x11'), p1 = PezzoA(1, '\x22');
    const std::string vista(p0.prima.size(), '\x33');
    ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
    EXPECT_EQ(registro.DaRiportare(cambio), std::nullopt);
    ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p0));
    cambio.Scritta(p0);
    registro.Vista(cambio, 0, vista);
    // Entered, then refused by the ECU: never recorded as taken.
    ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p1));
    const auto trame = registro.DaRiportare(cambio);
    ASSERT_TRUE(trame);
    ASSERT_EQ(trame->size(), 1u);
    EXPECT_TRUE(trame->at(0).StessaParte(p0));
    EXPECT_EQ(trame->at(0).prima, p0.prima);
    EXPECT_EQ(trame->at(0).dopo, p0.dopo);
    EXPECT_EQ(trame->at(0).viste, std::vector<std::string>{vista});
    cambio.Fallito(ModBlck::EsitoPasso::SenzaRisposta);
    registro.CambioFinito(cambio);
}

// The frames a writer announces (a map page's chunks) are guarded by one
// append before the first, one write synced once, whether it begins the
// ECU's journal or joins the one that holds a change left to undo: the later
// frames write nothing, and a frame not yet sent is in the journal as the
// part it overwrote and what it will write.
TEST_F(RegistroDelCambio, TrameAnnunciateUnaScritturaPerTutte) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    for (const bool accanto : {false, true}) {
        SCOPED_TRACE(accanto ? "beside a change left to undo" : "a journal begun");
        if (accanto) ASSERT_NO_FATAL_FAILURE(TerzaMappaTagliata());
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
            const std::vector<std::string> prima =
                ChiamateFile([&] { EXPECT_TRUE(registro.PrimaDellaTrama(cambio, pagina[0])); });
            EXPECT_TRUE(Sincronizzato(prima));
            EXPECT_EQ(Conta(prima, "write"), 1u);
            if (accanto) {
                const std::string g = Giornali().at(0);
                EXPECT_EQ(prima, (std::vector<std::string>{"open " + g, "write " + g, "fsync " + g}));
            }
            EXPECT_EQ(Ultimo().cambio.trame, pagina);
            for (size_t i = 1; i < pagina.size(); ++i) {
                SCOPED_TRACE(i);
                cambio.Scritta(pagina[i - 1]);
                EXPECT_EQ(ChiamateFile([&] { EXPECT_TRUE(registro.PrimaDellaTrama(cambio, pagina[i])); }),
                          std::vector<std::string>{});
            }
        }
        EXPECT_TRUE(cambio.Annunciate().empty());
        registro.CambioFinito(cambio);
        if (!accanto) {
            EXPECT_EQ(Giornali(), std::vector<std::string>{});
            continue;
        }
        // Ended, beside the change left to undo, which alone stays open.
        const ModMain::Giornale g = Letto();
        ASSERT_EQ(g.cambi.size(), 2u);
        EXPECT_FALSE(ModMain::Aperto(g.cambi[1]));
        EXPECT_TRUE(ModMain::DaAnnullare(g.cambi[0]));
        EXPECT_EQ(g.cambi[0].cambio.trame, tagliate);
    }
}

// The commit: once the row has ended with its frames taken and checked, the
// journal gets the change's commit after the entries of its frames, in one
// synced append, with the frames sent (those a writer announced and never
// sent cut off); a change that failed appends nothing. A check reply other
// than written is entered at once, synced, before the second is asked for;
// a check that believes the ECU holds other than was written describes the
// frame again at once, synced, with that after-image (what was sent and the
// reply kept among the values the change may have left there) and the part
// marked as kept otherwise; the commit keeps them.
TEST_F(RegistroDelCambio, IlCommitDopoLUltimaTramaPresa) {
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    ModBlck::ImpostaOsservatoreCambio(&registro);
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
        ASSERT_EQ(Ultimo().cambio.trame.size(), 3u);
        EXPECT_FALSE(Ultimo().cambio.confermato);
        // A first check reply of p1 other than written: on the disk before
        // the second is asked for, among the values the change may have left.
        std::string vista = p1.dopo;
        vista[5] = '\x19';
        EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { cambio.Vista(p1, vista); })));
        EXPECT_EQ(Ultimo().cambio.trame.at(1).viste, std::vector<std::string>{vista});
        // The ECU keeps other bytes in p1: its after-image is what the check
        // believes, and the part is marked as kept otherwise, on the disk at once.
        std::string tenuti = p1.dopo;
        tenuti[3] = '\x18';
        EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { cambio.Creduta(p1, tenuti, true); })));
        TramaDelCambio creduta = p1;
        creduta.dopo = tenuti;
        creduta.viste = {vista, p1.dopo};
        EXPECT_FALSE(Ultimo().cambio.confermato);
        EXPECT_EQ(Ultimo().cambio.trame.at(1), creduta);
        EXPECT_EQ(Ultimo().cambio.nonTenute, std::vector<size_t>{1});
        if (fallito) cambio.Fallito(ModBlck::EsitoPasso::NonRiuscito);
        const std::vector<std::string> chiamate = ChiamateFile([&] { cambio.Compiuto(); });
        EXPECT_EQ(cambio.Confermato(), !fallito);
        if (fallito) {
            EXPECT_EQ(chiamate, std::vector<std::string>{});
            EXPECT_FALSE(Ultimo().cambio.confermato);
            cambiato.reset();
            continue;
        }
        EXPECT_TRUE(Sincronizzato(chiamate));
        EXPECT_EQ(Conta(chiamate, "write"), 1u);
        const ModMain::CambioNelGiornale c = Ultimo();
        EXPECT_TRUE(c.cambio.confermato);
        EXPECT_EQ(c.cambio.trame, (std::vector<TramaDelCambio>{p0, creduta}));
        EXPECT_EQ(c.cambio.nonTenute, std::vector<size_t>{1});
        // The commit comes after every entry that describes a frame.
        const std::vector<std::string> voci = Voci();
        const std::string numero = std::to_string(c.numero);
        const auto commit = std::find(voci.begin(), voci.end(), "K " + numero);
        ASSERT_NE(commit, voci.end());
        EXPECT_TRUE(std::none_of(commit, voci.end(), [&](const std::string& v) {
            return v.rfind("T " + numero + " ", 0) == 0 || v.rfind("S " + numero + " ", 0) == 0;
        }));
        cambiato.reset();
        EXPECT_EQ(Giornali(), std::vector<std::string>{});
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
}

// The changes of one ECU go into its one journal in the order they were
// made: a new one is newer than every other, and the newest is found first;
// one whose restore failed at this connect leaves the one before it to be
// found, which waits behind it where both write the same bytes.
TEST_F(RegistroDelCambio, IlRegistroPiuNuovoSiTrovaPerPrimo) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ASSERT_NO_FATAL_FAILURE(Tagliato({PezzoA(0, '\x21')}));
    const ModMain::RegistroCambioTrovato vecchio = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(vecchio.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    ModMain::RipristinoNonRiuscito(vecchio.percorso);
    ASSERT_NO_FATAL_FAILURE(Tagliato({PezzoA(0, '\x22')}));
    ASSERT_EQ(Giornali().size(), 1u);
    ASSERT_EQ(Letto().cambi.size(), 2u);
    ModMain::RipristiniDelCollegamento();
    const ModMain::RegistroCambioTrovato primo = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(primo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_EQ(primo.cambio.trame.at(0).dopo, std::string(ModBlck::LunghezzaPezzoMappa(0), '\x22'));
    EXPECT_FALSE(primo.dietroAUnPiuNuovo);
    ModMain::RipristinoNonRiuscito(primo.percorso);
    const ModMain::RegistroCambioTrovato secondo = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(secondo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    EXPECT_EQ(secondo.percorso, vecchio.percorso);
    EXPECT_EQ(secondo.cambio.trame.at(0).dopo, std::string(ModBlck::LunghezzaPezzoMappa(0), '\x21'));
    EXPECT_LT(secondo.cambio.ordine, primo.cambio.ordine);
    // The two write the same bytes: the older waits behind the newer.
    EXPECT_TRUE(secondo.dietroAUnPiuNuovo);
    ModMain::RipristinoNonRiuscito(secondo.percorso);
    EXPECT_FALSE(ModMain::RegistroCambioInAttesa());
    ModMain::RipristiniDelCollegamento();
}

// A change committed while an older change of the ECU waits in the journal
// (its restore failed) takes the bytes it changed out of it: the older's
// frames, as they are found to be put back, have those bytes marked taken
// out, derived from the journal (whose entries of the older are never
// written again); a chunk of the older whose every own byte was written
// since has none left to put back. A change that failed takes nothing. Once changes
// committed since have written every byte the older changed, nothing of it
// is left to put back, and it is not found again.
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
    const std::string vecchio = ModMain::TrovaRegistroCambio().percorso;
    ASSERT_EQ(TrameDaRiportare(vecchio), (std::vector<TramaDelCambio>{p0, p1}));
    ModMain::RipristinoNonRiuscito(vecchio);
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
            EXPECT_EQ(TrameDaRiportare(vecchio), (std::vector<TramaDelCambio>{p0, p1}));
            continue;
        }
        EXPECT_TRUE(Sincronizzato(ChiamateFile([&] { cambio.Compiuto(); })));
        const std::vector<TramaDelCambio> trame = TrameDaRiportare(vecchio);
        ASSERT_FALSE(trame.empty());
        std::vector<size_t> restano = Cambiati(p0);
        std::erase(restano, 3);
        EXPECT_EQ(Propri(trame, p0), restano);
        EXPECT_EQ(Tolti(trame[0]), std::vector<size_t>{3});
        EXPECT_EQ(Propri(trame, p1), std::vector<size_t>{});
    }
    EXPECT_EQ(Letto().cambi.at(0).cambio.trame, (std::vector<TramaDelCambio>{p0, p1}))
        << "the older's entries stand as written";
    // A change committed since that writes the rest of chunk 0: nothing of the
    // older is left to put back.
    TramaDelCambio resto{GenereParte::PezzoMappa, 0, 0, p0.dopo, p0.prima, true};
    {
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
        ASSERT_TRUE(registro.PrimaDellaTrama(cambio, resto));
        cambio.Scritta(resto);
        cambio.Compiuto();
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    const std::vector<ModMain::RegistroCambioTrovato> trovati = DaRiportare();
    EXPECT_TRUE(std::none_of(trovati.begin(), trovati.end(),
                             [&](const ModMain::RegistroCambioTrovato& t) { return t.percorso == vecchio; }))
        << "the older change, every byte of it written since, is still found to be put back";
}

// A write that stands right after a change left to undo takes its bytes out
// of it, as any later one does: a procedure's write (entered because the
// change waits) every byte of its part, a committed change the bytes it
// changed. So does the first write of a journal out of an earlier-format
// record of the ECU, which every entry of the journal came after. The
// change's other chunk, which neither writes, is left to put back whole.
TEST_F(RegistroDelCambio, LaScritturaSubitoDopoTogliIByte) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette,
                                           ModMain::StatoConnessione);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModMain::StatoConnessione = STATO_CONNESSO;
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    const std::vector<TramaDelCambio> attese = {PezzoA(0, '\x21'), PezzoA(1, '\x21')};
    TramaDelCambio procedura = Pezzo(0, 0);
    procedura.prima.clear();
    procedura.dopo = std::string(attese[0].prima.size(), '\x33');
    TramaDelCambio dopo{GenereParte::PezzoMappa, 0, 0, attese[0].dopo, attese[0].dopo, true};
    dopo.dopo[3] = '\x55';
    std::vector<size_t> senzaIl3 = Cambiati(attese[0]);
    std::erase(senzaIl3, 3);
    for (const bool vecchio : {false, true})
        for (const bool diProcedura : {true, false}) {
            SCOPED_TRACE(std::string(vecchio ? "an earlier-format record" : "a journal's change") + ", then " +
                         (diProcedura ? "a procedure's write" : "a committed change"));
            Svuota();
            std::string percorso;
            if (vecchio) {
                const ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
                percorso = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, id);
                const ModMain::CambioRegistrato cambio{REQ_WRITE_MAP0, attese, true};
                ASSERT_TRUE(ModMain::ScriviRegistro(percorso, id, ModMain::RigheCambio(cambio)));
            } else {
                ASSERT_NO_FATAL_FAILURE(Tagliato(attese));
                percorso = ModMain::TrovaRegistroCambio().percorso;
            }
            ASSERT_EQ(TrameDaRiportare(percorso), attese);
            if (diProcedura) {
                ASSERT_TRUE(registro.PrimaDellaTramaFuori(procedura));
                registro.TramaFuoriScritta(ModPipe::EsitoTransazione::Fatta);
            } else {
                ModBlck::ImpostaOsservatoreCambio(&registro);
                {
                    ModBlck::CambioInTrame cambio(REQ_WRITE_MAP0);
                    ASSERT_TRUE(registro.PrimaDellaTrama(cambio, dopo));
                    cambio.Scritta(dopo);
                    cambio.Compiuto();
                }
                ModBlck::ImpostaOsservatoreCambio(nullptr);
            }
            const std::vector<TramaDelCambio> trame = TrameDaRiportare(percorso);
            EXPECT_EQ(Propri(trame, attese[0]), diProcedura ? std::vector<size_t>{} : senzaIl3);
            EXPECT_EQ(Propri(trame, attese[1]), Cambiati(attese[1]));
        }
}

// A write outside any change while a change waits over both chunks it
// wrote: entered in every state the program writes in (the firmware update's
// included), followed by what it ended with. The technician's write known
// gone in took every byte of them, so the change has ended, unsaid; one whose
// reply was lost may have gone in: it takes them too, but ends nothing; one
// the ECU refused takes nothing. A procedure's own write (a working write, a
// restore of what it saved before it began) takes nothing: the change is
// still put back whole.
TEST_F(RegistroDelCambio, UnaScritturaFuoriPrendeSoloCioCheVuole) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette,
                                           ModMain::StatoConnessione);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    using Esito = ModPipe::EsitoTransazione;
    const std::vector<TramaDelCambio> attese = {PezzoA(0, '\x21'), PezzoA(1, '\x21')};
    struct Caso {
        const char* nome;
        int stato;
        bool propria;
        Esito esito;
        bool finito;
        bool presi;
    } casi[] = {
        {"the technician's, taken", STATO_CONNESSO, false, Esito::Fatta, true, true},
        {"the technician's in the firmware state, taken", STATO_FIRMWARE, false, Esito::Fatta, true, true},
        {"the technician's, unanswered", STATO_CONNESSO, false, Esito::SenzaRisposta, false, true},
        {"the technician's, refused", STATO_CONNESSO, false, Esito::RifiutataDallaCentralina, false, false},
        {"a procedure's own, taken", STATO_TARATURA, true, Esito::Fatta, false, false},
        {"a procedure's own in the firmware state, taken", STATO_FIRMWARE, true, Esito::Fatta, false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Svuota();
        ModMain::StatoConnessione = STATO_CONNESSO;
        ASSERT_NO_FATAL_FAILURE(Tagliato(attese));
        const size_t righe = SupportoTest::LeggiFile(Giornali().at(0)).size();
        ModMain::StatoConnessione = c.stato;
        {
            const ModBlck::ScrittureDellaProcedura proprie(c.propria);
            for (const TramaDelCambio& a : attese) {
                TramaDelCambio scritta = a;
                scritta.prima.clear();
                scritta.dopo = std::string(a.prima.size(), '\x33');
                ASSERT_TRUE(registro.PrimaDellaTramaFuori(scritta));
                registro.TramaFuoriScritta(c.esito);
            }
        }
        ModMain::StatoConnessione = STATO_CONNESSO;
        ASSERT_EQ(Giornali().size(), 1u);
        EXPECT_GT(SupportoTest::LeggiFile(Giornali().at(0)).size(), righe) << "entered";
        const ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
        if (c.finito) {
            EXPECT_NE(t.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
            continue;
        }
        ASSERT_EQ(t.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
        for (const TramaDelCambio& a : attese)
            EXPECT_EQ(Propri(t.cambio.trame, a), c.presi ? std::vector<size_t>{} : Cambiati(a));
    }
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

// A record an earlier version wrote (no frame's after-image known) waits
// while the journal enters procedures' writes of its first frame's part: the
// frames found to put back are frames such a record can hold (nothing taken
// out of a frame with no own bytes known), and cut down to the frames sent,
// as a restore that fails cuts it, the record is still read, not set aside
// as damaged.
TEST_F(RegistroDelCambio, UnRegistroDiPrimaRiscrittoSiLeggeAncora) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette,
                                           ModMain::StatoConnessione);
    Centralina("NOME");
    TerzaMappa('\x40');
    ModMain::StatoConnessione = STATO_CONNESSO;
    const ModMain::IdentitaEcu id = ModMain::IdentitaCorrente(false);
    const std::string percorso = ModMain::PercorsoRegistro(ModMain::PercorsoCambioInCorso, id);
    const ModMain::CambioRegistrato vecchio{REQ_WRITE_MAP0, {Pezzo(0, 0), Pezzo(0, 1)}};
    ASSERT_TRUE(ModMain::ScriviRegistro(percorso, id, ModMain::RigheCambio(vecchio)));
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    for (const char c : {'\x33', '\x34'}) {
        TramaDelCambio procedura = Pezzo(0, 0);
        procedura.prima.clear();
        procedura.dopo = std::string(ModBlck::LunghezzaPezzoMappa(0), c);
        ASSERT_TRUE(registro.PrimaDellaTramaFuori(procedura));
        registro.TramaFuoriScritta(ModPipe::EsitoTransazione::Fatta);
    }
    ASSERT_EQ(Giornali().size(), 1u);
    const ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
    ASSERT_EQ(t.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
    ASSERT_EQ(t.percorso, percorso);
    for (const TramaDelCambio& f : t.cambio.trame) EXPECT_TRUE(ModBlck::TramaValida(f)) << ModBlck::TestoDellaTrama(f);
    ModMain::CambioRegistrato inviato = t.cambio;
    inviato.trame.resize(1);
    ASSERT_TRUE(ModMain::RiscriviRegistroCambio(t.percorso, inviato));
    EXPECT_EQ(ModMain::TrovaRegistroCambio().stato, ModMain::RegistroCambioTrovato::Stato::Presente);
}

// Another ECU of this identification (another name) keeps a change left to
// undo, in an earlier-format record under the identification's name or in a
// journal of its own; this ECU's change of its third map, cut with part of
// it in the ECU, goes into a journal of this ECU's beside it. At the next
// connect memory holds the third map as the ECU now holds it, mixed, not as
// it was when the journal began: the journal is still taken for this ECU's
// (the chunks its change left to undo writes tell nothing), its change is
// found, and so it is once the other ECU's has gone.
TEST_F(RegistroDelCambio, IlRegistroAccantoSiTrovaConLaTerzaMappaCambiata) {
    for (const bool giornale : {false, true}) {
        SCOPED_TRACE(giornale ? "the other ECU's journal" : "the other ECU's earlier-format record");
        Svuota();
        const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
        Centralina("NOME-B");
        TerzaMappa('\x40');
        const std::string suo = Gemella(giornale, "NOME-A", std::nullopt);

        ASSERT_NO_FATAL_FAILURE(TerzaMappaTagliata());
        std::vector<std::string> propri = Giornali();
        std::erase(propri, suo);
        ASSERT_EQ(propri.size(), 1u);
        // The next connect's download: the first chunks hold what the change wrote.
        TerzaMappa('\x40', ModBlck::LunghezzaPezzoMappa(0) + ModBlck::LunghezzaPezzoMappa(1));
        const auto g = ModMain::LeggiFileGiornale(propri[0]);
        ASSERT_TRUE(g);
        EXPECT_TRUE(ModMain::CentralinaDelGiornale(ModMain::IdentitaAttesa(*g), ModMain::IdentitaPerGiornale()));
        const ModMain::RegistroCambioTrovato t = ModMain::TrovaRegistroCambio();
        EXPECT_EQ(t.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
        EXPECT_EQ(t.percorso, ModMain::RiferimentoCambio(propri[0], g->cambi.at(0).numero));
        EXPECT_EQ(t.cambio.trame, tagliate);
        EXPECT_TRUE(t.cambio.tagliato);
        // The other ECU's put back and gone meanwhile: this one's is still found.
        ASSERT_TRUE(std::filesystem::remove(suo));
        const ModMain::RegistroCambioTrovato solo = ModMain::TrovaRegistroCambio();
        EXPECT_EQ(solo.stato, ModMain::RegistroCambioTrovato::Stato::Presente);
        EXPECT_EQ(solo.percorso, t.percorso);
        EXPECT_EQ(solo.cambio, t.cambio);
    }
}

// Another ECU of this identification and the same name block, told apart
// only by its third map, keeps a change left to undo (in an earlier-format
// record under the identification's name, or in a journal of its own). This
// ECU's change of its own third map (the part that tells the two apart)
// goes into a journal of this ECU's, never into the other's: the other's
// file stays as it was, and is all that is left once the change has ended.
TEST_F(RegistroDelCambio, UnCambioDellaTerzaMappaNonScriveSulRegistroDellaGemella) {
    for (const bool giornale : {false, true}) {
        SCOPED_TRACE(giornale ? "the other ECU's journal" : "the other ECU's earlier-format record");
        Svuota();
        const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
        Centralina("NOME");
        TerzaMappa('\x40');
        const std::string suo = Gemella(giornale, "NOME", '\x3F');
        const std::string testoSuo = SupportoTest::LeggiFile(suo);
        ASSERT_EQ(ModMain::TrovaRegistroCambio().stato, ModMain::RegistroCambioTrovato::Stato::AltraGemella);

        TramaDelCambio p0 = Pezzo(2, 0);
        p0.dopo = std::string(p0.prima.size(), '\x41');
        ModBlck::CambioInTrame cambio(REQ_WRITE_MAP2);
        ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
        EXPECT_TRUE(registro.PrimaDellaTrama(cambio, p0));
        EXPECT_EQ(SupportoTest::LeggiFile(suo), testoSuo);
        std::vector<std::string> propri = Giornali();
        std::erase(propri, suo);
        ASSERT_EQ(propri.size(), 1u);
        const auto g = ModMain::LeggiFileGiornale(propri[0]);
        ASSERT_TRUE(g);
        EXPECT_TRUE(ModMain::CentralinaDelGiornale(ModMain::IdentitaAttesa(*g), ModMain::IdentitaPerGiornale()));
        if (giornale) {
            const auto altro = ModMain::LeggiFileGiornale(suo);
            ASSERT_TRUE(altro);
            EXPECT_FALSE(
                ModMain::CentralinaDelGiornale(ModMain::IdentitaAttesa(*altro), ModMain::IdentitaPerGiornale()));
        }
        cambio.Scritta(p0);
        registro.CambioFinito(cambio);
        EXPECT_EQ(File(""), std::vector<std::string>{suo});
        EXPECT_EQ(SupportoTest::LeggiFile(suo), testoSuo);
    }
}

// A change of the third map cut with part of it in the ECU: its journal
// expects the third map as the ECU held it when the journal began, outside
// the chunks the change left to undo writes. At the next connect an ECU of
// the same identification and name block with another third map is told
// apart (the change waits for it), and the ECU itself is not, whatever its
// written chunks hold.
TEST_F(RegistroDelCambio, LaTerzaMappaCambiataDistingueFuoriDaiPezziScritti) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette);
    Centralina("NOME");
    TerzaMappa('\x40');
    ASSERT_NO_FATAL_FAILURE(TerzaMappaTagliata());
    ASSERT_EQ(Giornali().size(), 1u);
    const size_t primo = ModBlck::LunghezzaPezzoMappa(0), scritti = primo + ModBlck::LunghezzaPezzoMappa(1);
    using Stato = ModMain::RegistroCambioTrovato::Stato;
    const struct {
        const char* nome;
        char resto;
        size_t scritti;
        Stato stato;
    } casi[] = {
        {"another ECU, another third map", '\x50', scritti, Stato::AltraGemella},
        {"this ECU, its written chunks as the change left them", '\x40', scritti, Stato::Presente},
        {"this ECU, its written chunks as before", '\x40', 0, Stato::Presente},
        {"this ECU, one written chunk each way", '\x40', primo, Stato::Presente},
    };
    const SupportoTest::Ripristino generazione(ModMain::GenerazioneDati);
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TerzaMappa(c.resto, c.scritti);
        // As a connect that read the ECU into memory: a journal is found by
        // its contents once for the data memory holds.
        ++ModMain::GenerazioneDati;
        const auto g = ModMain::LeggiFileGiornale(Giornali().at(0));
        ASSERT_TRUE(g);
        EXPECT_EQ(ModMain::CentralinaDelGiornale(ModMain::IdentitaAttesa(*g), ModMain::IdentitaPerGiornale()),
                  c.stato == Stato::Presente);
        EXPECT_EQ(ModMain::TrovaRegistroCambio().stato, c.stato);
    }
}

// An earlier-format record under the identification's name waits (a change
// of the main map's first chunk): this ECU's (its name block and third map
// as memory holds them), or another ECU's of this identification, told apart
// by its name block or by its third map; for the other's, this ECU keeps a
// cut change of its own, so that it has a journal. Then the program itself
// moves what tells the two apart: a save writes a new name into the ECU, or
// a change of the third map is committed; memory then reads the ECU as the
// next start does. This ECU's record is still found to put back (its
// journal, begun before that write, says the ECU held the record's
// contents); the other ECU's is still not.
TEST_F(RegistroDelCambio, UnRegistroDiPrimaRestaDellaCentralinaDopoLeSueScritture) {
    const SupportoTest::Ripristino memoria(TabellaBlocchi, ModMain::PaginaEcu2, ModMain::NonLette,
                                           ModMain::StatoConnessione, ModMain::GenerazioneDati);
    ModBlck::OsservatoreCambio& registro = ModMain::RegistroDelCambio();
    const struct {
        const char* nome;
        bool questa;
        // The record's name block and third map.
        const char* nomeRegistro;
        char mappa2;
    } registri[] = {
        {"this ECU's record", true, "NOME-A", '\x40'},
        {"another ECU's, another name", false, "NOME-X", '\x40'},
        {"another ECU's, another third map", false, "NOME-A", '\x3F'},
    };
    for (const auto& r : registri)
        for (const bool salvataggio : {true, false}) {
            SCOPED_TRACE(std::string(r.nome) + (salvataggio ? ", then a save" : ", then a third map's change"));
            Svuota();
            Centralina("NOME-A");
            TerzaMappa('\x40');
            ModMain::StatoConnessione = STATO_CONNESSO;
            const std::string percorso = Gemella(false, r.nomeRegistro, r.mappa2);
            ASSERT_EQ(ModMain::TrovaRegistroCambio().stato, r.questa ? ModMain::RegistroCambioTrovato::Stato::Presente
                                                                     : ModMain::RegistroCambioTrovato::Stato::AltraGemella);
            if (!r.questa) ASSERT_NO_FATAL_FAILURE(Tagliato({PezzoA(1, '\x21')}));
            if (salvataggio) {
                const TramaDelCambio nome{GenereParte::Blocco, 18, 0, {}, DatiNome("NOME-B")};
                ASSERT_TRUE(registro.PrimaDellaTramaFuori(nome));
                registro.TramaFuoriScritta(ModPipe::EsitoTransazione::Fatta);
                TabellaBlocchi[18].UltimaRisposta = Risposta(DatiNome("NOME-B"));
            } else {
                TramaDelCambio p0 = Pezzo(2, 0);
                p0.dopo = std::string(p0.prima.size(), '\x41');
                p0.segue = true;
                ModBlck::ImpostaOsservatoreCambio(&registro);
                {
                    ModBlck::CambioInTrame cambio(REQ_WRITE_MAP2);
                    ASSERT_TRUE(registro.PrimaDellaTrama(cambio, p0));
                    cambio.Scritta(p0);
                    // The write's read back, in memory before the commit.
                    TerzaMappa('\x40', p0.prima.size());
                    cambio.Compiuto();
                }
                ModBlck::ImpostaOsservatoreCambio(nullptr);
            }
            ASSERT_EQ(Giornali().size(), 1u) << "this ECU's journal, kept while something of it waits";
            // The next start: memory reads the ECU, and this run's knowledge is gone.
            ++ModMain::GenerazioneDati;
            ModMain::DimenticaRegistri();
            std::vector<std::string> trovati;
            for (const ModMain::RegistroCambioTrovato& t : DaRiportare()) trovati.push_back(t.percorso);
            EXPECT_EQ(std::count(trovati.begin(), trovati.end(), percorso), r.questa ? 1 : 0);
            EXPECT_EQ(trovati.size(), 1u) << "the record, or this ECU's own cut change";
            if (r.questa) EXPECT_EQ(TrameDaRiportare(percorso), std::vector<TramaDelCambio>{Pezzo(0, 0)});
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
