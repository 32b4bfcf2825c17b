// The journal of the writes to one ECU, the parts that need no ECU: its text
// read back (a line torn by a kill at its end taken as never written, damage
// before it refused, an entry that makes no sense refused), what the entries
// make of a change (frames described again, replies, cuts and their marks),
// which bytes a write that stands takes out of an older change left to undo,
// and which ECU the journal expects once the program's own writes are laid
// over the identity it began with.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/ModGlobFunct.h"
#include "engine/ModMainGiornaleCambi.h"
#include "engine/SetComProva.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "support/SupportoTest.h"

namespace GiornaleCambiProva {

using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;
using ModMain::Giornale;
using ModMain::IdentitaEcu;

std::string Hex(const std::string& byte) { return ModGlobFunct::ConvertiTestoInHex(byte); }

// A map chunk's bytes, all `c`.
std::string Byte(size_t pezzo, char c) { return std::string(ModBlck::LunghezzaPezzoMappa(pezzo), c); }

TramaDelCambio Pezzo(uint16_t mappa, uint16_t pezzo, const std::string& prima, const std::string& dopo) {
    return {GenereParte::PezzoMappa, mappa, pezzo, prima, dopo, true};
}

// The third map's image, all `c`, with chunk `pezzo` (when given) all `d`.
std::string Mappa(char c, std::optional<size_t> pezzo = std::nullopt, char d = 0) {
    std::string m;
    for (size_t i = 0; i < 5; ++i) m += Byte(i, pezzo == i ? d : c);
    return m;
}

// An identity in the journal's terms, each part as hex; an empty one left out.
IdentitaEcu Identita(const std::string& ecu, const std::string& nome, const std::string& mappa,
                     const std::string& id = "410507") {
    IdentitaEcu i;
    for (const auto& [k, v] : {std::pair{"ID", id}, {"ECU", ecu}, {"NOME", nome}, {"MAPPA2", mappa}})
        if (!v.empty()) i.Parti[k] = v;
    return i;
}

const std::string Ecu1(16, '\x01'), Ecu2(16, '\x02'), Ecu3(16, '\x03');
const std::string Nome1(120, 'A'), Nome2(120, 'B');

// The journal's text of `voci`, each as its line.
std::string Testo(const std::vector<std::string>& voci) {
    std::string t;
    for (const std::string& v : voci) t += ModMain::RigaGiornale(v);
    return t;
}

// The journal read, in short: each change as its number, W for a write
// outside a change, L for a procedure's own (C otherwise), K committed, X cut, U undone, F ended; each frame by
// the first byte of its after-image in hex, then of each other value it may
// have left ("/"); the frames kept otherwise after N.
std::string Riassunto(const std::optional<Giornale>& g) {
    if (!g) return "unreadable";
    const auto primo = [](const std::string& b) { return b.empty() ? std::string("-") : Hex(b.substr(0, 1)); };
    std::string s;
    for (const ModMain::CambioNelGiornale& c : g->cambi) {
        s += (s.empty() ? "" : " | ") + std::to_string(c.numero) + (c.propria ? "L" : c.procedura ? "W" : "C");
        if (c.cambio.confermato) s += "K";
        if (c.cambio.tagliato) s += "X";
        if (c.annullato) s += "U";
        if (c.chiuso) s += "F";
        for (const TramaDelCambio& t : c.cambio.trame) {
            s += " " + primo(t.dopo);
            for (const std::string& v : t.viste) s += "/" + primo(v);
        }
        for (size_t i = 0; i < c.cambio.nonTenute.size(); ++i)
            s += (i == 0 ? " N" : ",") + std::to_string(c.cambio.nonTenute[i]);
    }
    return s;
}

class GiornaleCambi : public ::testing::Test {
protected:
    // Blocks 5 and 18 as SetCom.ini lays them out: 16 and 120 bytes.
    SupportoTest::CartellaBase base;
    SetComProva setCom{base.File("bin/SetCom.ini")};
    const std::string identita = ModMain::VoceIdentita(Identita(Hex(Ecu1), Hex(Nome1), Hex(Mappa('\x40'))));
};

// Every entry's line read back into the change it describes.
TEST_F(GiornaleCambi, OgniVoceTornaDalTesto) {
    const IdentitaEcu id = Identita(Hex(Ecu1), Hex(Nome1), Hex(Mappa('\x40')));
    TramaDelCambio soglie{GenereParte::Soglie, 0, 0, std::string(16, '\x05'), std::string(16, '\x06'), true};
    const TramaDelCambio pulizia{GenereParte::Comando, CMD_CLEAR_ERRORS, 0, {}};
    const TramaDelCambio scritta = Pezzo(1, 3, {}, Byte(3, '\x33'));
    const std::string voci[] = {
        ModMain::VoceIdentita(id),
        ModMain::VoceInizio(4, 110),
        ModMain::VoceTrama(4, 0, soglie),
        ModMain::VoceTrama(4, 1, pulizia),
        ModMain::VoceVista(4, 0, std::string(16, '\x07')),
        ModMain::VoceNonTenute(4, {1, 0}),
        ModMain::VoceTagliato(4),
        ModMain::VoceConfermato(4),
        ModMain::VoceProcedura(9, scritta),
    };
    std::string testo;
    for (const std::string& v : voci) {
        const std::string riga = ModMain::RigaGiornale(v);
        EXPECT_EQ(riga.find('\n'), riga.size() - 1) << v;
        testo += riga;
    }
    const auto g = ModMain::LeggiGiornale(testo);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->identita, id);
    EXPECT_EQ(g->lunghezzaValida, testo.size());
    ASSERT_EQ(g->cambi.size(), 2u);
    soglie.viste = {std::string(16, '\x07')};
    const ModMain::CambioRegistrato atteso{110, {soglie, pulizia}, true, true, 4, {1, 0}};
    EXPECT_EQ(g->cambi[0].cambio, atteso);
    EXPECT_FALSE(g->cambi[0].procedura);
    EXPECT_TRUE(ModMain::Aperto(g->cambi[0]));
    EXPECT_FALSE(ModMain::DaAnnullare(g->cambi[0])) << "committed";
    EXPECT_TRUE(g->cambi[1].procedura);
    EXPECT_EQ(g->cambi[1].numero, 9u);
    EXPECT_EQ(g->cambi[1].cambio.trame, std::vector<TramaDelCambio>{scritta});
    EXPECT_FALSE(ModMain::Aperto(g->cambi[1]));
    EXPECT_FALSE(ModMain::DaAnnullare(g->cambi[1]));
}

// What the entries make of the journal, and the journals that make no sense.
TEST_F(GiornaleCambi, LeVociFannoIlCambio) {
    const std::string C1 = ModMain::VoceInizio(1, 110);
    const std::string T10 = ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, '\x10'), Byte(0, '\x21')));
    const auto T11 = [](char dopo) { return ModMain::VoceTrama(1, 1, Pezzo(0, 1, Byte(1, '\x10'), Byte(1, dopo))); };
    const auto R11 = [](char c) { return ModMain::VoceVista(1, 1, Byte(1, c)); };
    const std::string W2 = ModMain::VoceProcedura(2, Pezzo(0, 2, {}, Byte(2, '\x33')));
    const std::vector<std::string> due = {identita, C1, T10, T11('\x21')};
    const auto piu = [&due](std::initializer_list<std::string> altre) {
        std::vector<std::string> v = due;
        v.insert(v.end(), altre);
        return v;
    };
    const std::string rotta = "unreadable";
    struct Caso {
        const char* nome;
        std::vector<std::string> voci;
        std::string atteso;
    } casi[] = {
        {"a change begun, two frames", due, "1C 21 21"},
        {"cut, committed, ended", piu({ModMain::VoceTagliato(1), ModMain::VoceConfermato(1), ModMain::VoceFinito(1)}),
         "1CKXF 21 21"},
        {"undone", piu({ModMain::VoceAnnullato(1)}), "1CUF 21 21"},
        {"a frame described again: what it sent stays among its values", piu({T11('\x18')}), "1C 21 18/21"},
        {"described a third time: both earlier values stay", piu({T11('\x18'), T11('\x19')}), "1C 21 19/21/18"},
        {"a check reply other than written", piu({R11('\x18')}), "1C 21 21/18"},
        {"the same reply twice, and one as written", piu({R11('\x18'), R11('\x18'), R11('\x21')}), "1C 21 21/18"},
        {"a reply of another length tells nothing", piu({ModMain::VoceVista(1, 1, "\x18\x18")}), "1C 21 21"},
        {"frames kept otherwise", piu({ModMain::VoceNonTenute(1, {0, 1})}), "1C 21 21 N0,1"},
        {"the marks cleared", piu({ModMain::VoceNonTenute(1, {1}), ModMain::VoceNonTenute(1, {})}), "1C 21 21"},
        {"frames cut off: their marks go with them",
         piu({ModMain::VoceNonTenute(1, {0, 1}), ModMain::VoceInviate(1, 1)}), "1C 21 N0"},
        {"frames cut off, then one described again", piu({ModMain::VoceInviate(1, 1), T11('\x22')}), "1C 21 22"},
        {"a procedure's write", piu({W2}), "1C 21 21 | 2W 33"},
        {"a procedure's own write", piu({ModMain::VoceProcedura(2, Pezzo(0, 2, {}, Byte(2, '\x33')), true)}),
         "1C 21 21 | 2L 33"},
        {"a procedure's write known not gone in", piu({W2, ModMain::VoceAnnullato(2)}), "1C 21 21 | 2WUF 33"},

        {"nothing", {}, rotta},
        {"no identity first", {C1, T10}, rotta},
        {"the identity twice", {identita, identita}, rotta},
        {"an identity without the identification", {ModMain::VoceIdentita(Identita(Hex(Ecu1), {}, {}, {}))}, rotta},
        {"a change's number not above the last", piu({ModMain::VoceInizio(1, 110)}), rotta},
        {"a procedure's number not above the last", {identita, ModMain::VoceInizio(3, 110), W2}, rotta},
        {"a change numbered 0", {identita, ModMain::VoceInizio(0, 110)}, rotta},
        {"a code that is no number", {identita, "C 1 1a"}, rotta},
        {"a frame after a gap", {identita, C1, T11('\x21')}, rotta},
        {"a frame that describes no part", {identita, C1, "T 1 0 genere=soglie indice=0 pezzo=0 prima=00"}, rotta},
        {"an entry of no kind", piu({"Z 1"}), rotta},
        {"a reply to a frame not described", piu({ModMain::VoceVista(1, 2, Byte(1, '\x18'))}), rotta},
        {"frames cut off beyond those described", piu({ModMain::VoceInviate(1, 3)}), rotta},
        {"a mark on a frame not described", piu({ModMain::VoceNonTenute(1, {2})}), rotta},
        {"a frame of a change never begun", piu({ModMain::VoceTrama(2, 0, Pezzo(0, 0, Byte(0, 1), {}))}), rotta},
        {"a reply of a change never begun", piu({ModMain::VoceVista(2, 0, Byte(0, 1))}), rotta},
        {"a cut-off of a change never begun", piu({ModMain::VoceInviate(2, 0)}), rotta},
        {"marks of a change never begun", piu({ModMain::VoceNonTenute(2, {})}), rotta},
        {"a cut of a change never begun", piu({ModMain::VoceTagliato(2)}), rotta},
        {"a commit of a change never begun", piu({ModMain::VoceConfermato(2)}), rotta},
        {"an undo of a change never begun", piu({ModMain::VoceAnnullato(2)}), rotta},
        {"an end of a change never begun", piu({ModMain::VoceFinito(2)}), rotta},
        {"a frame of a procedure's write", piu({W2, ModMain::VoceTrama(2, 1, Pezzo(0, 1, Byte(1, 1), {}))}), rotta},
        {"a commit of a procedure's write", piu({W2, ModMain::VoceConfermato(2)}), rotta},
        {"a cut of a procedure's write", piu({W2, ModMain::VoceTagliato(2)}), rotta},
        {"a cut-off of a procedure's write", piu({W2, ModMain::VoceInviate(2, 0)}), rotta},
        {"an end of a procedure's write", piu({W2, ModMain::VoceFinito(2)}), rotta},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Riassunto(ModMain::LeggiGiornale(Testo(c.voci))), c.atteso);
    }
}

// A line a kill cut in the middle of its append, as the journal's last, was
// never written (nor was the frame it guards sent): the journal reads as
// before it, and says where its whole lines end. A line that fails its check
// before the last is damage: the journal cannot be read.
TEST_F(GiornaleCambi, UltimaRigaTroncaMaiScrittaDannoPrimaIlleggibile) {
    const std::vector<std::string> voci = {identita, ModMain::VoceInizio(1, 110),
                                           ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, '\x10'), Byte(0, '\x21')))};
    const std::string intero = Testo(voci);
    const std::string ultima = ModMain::RigaGiornale(ModMain::VoceConfermato(1));
    ASSERT_EQ(Riassunto(ModMain::LeggiGiornale(intero + ultima)), "1CK 21");
    for (const size_t n : {size_t(1), ultima.size() / 2, ultima.size() - 2, ultima.size() - 1}) {
        SCOPED_TRACE(n);
        const auto g = ModMain::LeggiGiornale(intero + ultima.substr(0, n));
        EXPECT_EQ(Riassunto(g), "1C 21");
        if (g) EXPECT_EQ(g->lunghezzaValida, intero.size());
    }
    // The frame's line (before the last) with one byte changed, in its entry
    // or in its check, or cut short; a line without a check; a torn append
    // with a later one after it.
    const size_t trama = Testo({voci[0], voci[1]}).size();
    std::string dati = intero + ultima, controllo = intero + ultima, senza = intero + ultima;
    dati[trama + 30] = dati[trama + 30] == '0' ? '1' : '0';
    controllo[intero.size() - 2] = controllo[intero.size() - 2] == '0' ? '1' : '0';
    senza.insert(trama, ModMain::VoceInizio(2, 110) + "\n");
    const struct {
        const char* nome;
        std::string testo;
    } danni[] = {
        {"a byte of an entry", dati},
        {"a byte of a check", controllo},
        {"a line without its check", senza},
        {"a torn line before a whole one", intero.substr(0, intero.size() - 5) + "\n" + ultima},
        {"a torn append with later ones after it",
         intero + ultima.substr(0, 4) + ultima + ModMain::RigaGiornale(ModMain::VoceFinito(1))},
    };
    for (const auto& d : danni) {
        SCOPED_TRACE(d.nome);
        EXPECT_FALSE(ModMain::LeggiGiornale(d.testo));
    }
}

// An append after one a kill tore cuts the torn line off first, so that the
// journal stays readable with the new entries after its whole lines; a
// journal that cannot be read takes nothing.
TEST_F(GiornaleCambi, LAccodatoTaglieLaRigaTronca) {
    std::filesystem::create_directories(base.File("Tune"));
    const std::string percorso = base.File("Tune/Giornale_prova.txt");
    const std::string intero =
        Testo({identita, ModMain::VoceInizio(1, 110),
               ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, '\x10'), Byte(0, '\x21')))});
    const std::string tronca = ModMain::RigaGiornale(ModMain::VoceTrama(1, 1, Pezzo(0, 1, Byte(1, 1), Byte(1, 2))));
    SupportoTest::ScriviFile(percorso, intero + tronca.substr(0, tronca.size() / 2));
    const std::string nuova = ModMain::RigaGiornale(ModMain::VoceTagliato(1));
    ASSERT_TRUE(ModMain::AccodaGiornale(percorso, nuova));
    EXPECT_EQ(SupportoTest::LeggiFile(percorso), intero + nuova);
    EXPECT_EQ(Riassunto(ModMain::LeggiFileGiornale(percorso)), "1CX 21");

    std::string danneggiato = intero;
    danneggiato[intero.size() - 3] ^= 1;
    danneggiato += nuova;
    SupportoTest::ScriviFile(percorso, danneggiato);
    EXPECT_FALSE(ModMain::AccodaGiornale(percorso, ModMain::RigaGiornale(ModMain::VoceConfermato(1))));
    EXPECT_EQ(SupportoTest::LeggiFile(percorso), danneggiato);
}

// Indices of the bytes taken out of frame `t`.
std::vector<size_t> Tolti(const TramaDelCambio& t) {
    std::vector<size_t> i;
    for (size_t k = 0; k < t.tolti.size(); ++k)
        if (ModBlck::Tolto(t, k)) i.push_back(k);
    return i;
}
std::vector<size_t> Tutti(size_t n) {
    std::vector<size_t> i(n);
    for (size_t k = 0; k < n; ++k) i[k] = k;
    return i;
}

// A change left to undo (chunk 0 of the main map, its bytes 0-7 from 0x10 to
// 0x21), and the bytes of it a later write that stands takes out, so that its
// undo never writes over them: every byte of the part for a procedure's
// write; the bytes a committed or kept change changed; nothing for a write
// known not gone in, an undone change, one still left to undo, another part,
// or a part with no image.
TEST_F(GiornaleCambi, GliScrittiCheRestanoTolgonoIByte) {
    std::string dopo = Byte(0, '\x10');
    dopo.replace(0, 8, 8, '\x21');
    const TramaDelCambio attesa = Pezzo(0, 0, Byte(0, '\x10'), dopo);
    // Change 3, on the bytes change 1 left: bytes 2 and 3 to 0x55.
    std::string suoi = dopo;
    suoi.replace(2, 2, 2, '\x55');
    const std::string T3 = ModMain::VoceTrama(3, 0, Pezzo(0, 0, dopo, suoi));
    const std::string C3 = ModMain::VoceInizio(3, 110), K3 = ModMain::VoceConfermato(3);
    const size_t n = dopo.size();
    struct Caso {
        const char* nome;
        std::vector<std::string> voci;
        std::vector<size_t> tolti;
    } casi[] = {
        {"a procedure's write of the part", {ModMain::VoceProcedura(3, Pezzo(0, 0, {}, Byte(0, '\x33')))}, Tutti(n)},
        {"a procedure's own write of the part (a working write, a restore)",
         {ModMain::VoceProcedura(3, Pezzo(0, 0, {}, Byte(0, '\x33')), true)},
         {}},
        {"a procedure's write known not gone in",
         {ModMain::VoceProcedura(3, Pezzo(0, 0, {}, Byte(0, '\x33'))), ModMain::VoceAnnullato(3)},
         {}},
        {"a procedure's write of another chunk", {ModMain::VoceProcedura(3, Pezzo(0, 1, {}, Byte(1, '\x33')))}, {}},
        {"a committed change", {C3, T3, K3}, {2, 3}},
        {"a committed change that ended", {C3, T3, K3, ModMain::VoceFinito(3)}, {2, 3}},
        // Ended uncommitted (left mixed by a part no try puts back): what it
        // wrote back holds what it held, so only a part without a
        // before-image stands.
        {"a change kept without its commit", {C3, T3, ModMain::VoceFinito(3)}, {}},
        {"an undone change", {C3, T3, ModMain::VoceAnnullato(3)}, {}},
        {"a change left to undo", {C3, T3}, {}},
        {"a change cut and kept", {C3, T3, ModMain::VoceTagliato(3)}, {}},
        {"a committed change of the same chunk of another map",
         {C3, ModMain::VoceTrama(3, 0, Pezzo(1, 0, dopo, suoi)), K3},
         {}},
        {"a committed clear and command",
         {C3, ModMain::VoceTrama(3, 0, {GenereParte::Azzeramento, 0, 0, {}}),
          ModMain::VoceTrama(3, 1, {GenereParte::Comando, CMD_CLEAR_ERRORS, 0, {}}), K3},
         {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Change 2, between them, is left to undo on another part: it takes nothing.
        std::vector<std::string> voci = {identita,
                                         ModMain::VoceInizio(1, 110),
                                         ModMain::VoceTrama(1, 0, attesa),
                                         ModMain::VoceInizio(2, 110),
                                         ModMain::VoceTrama(2, 0, Pezzo(0, 1, Byte(1, '\x10'), Byte(1, '\x22')))};
        voci.insert(voci.end(), c.voci.begin(), c.voci.end());
        const auto g = ModMain::LeggiGiornale(Testo(voci));
        ASSERT_TRUE(g);
        // As the undo of change 1 takes its frames: every write after it.
        std::vector<TramaDelCambio> trame = g->cambi[0].cambio.trame;
        ModMain::TogliScrittiDopo(trame, *g, 1);
        ASSERT_EQ(trame.size(), 1u);
        EXPECT_EQ(Tolti(trame[0]), c.tolti);
        EXPECT_TRUE(ModBlck::TramaValida(trame[0]));
    }
}

// A configuration file's section shorter than its block (an older file's
// block 15): its write is entered as that block's part by the bytes it
// writes, never as a command, and takes those bytes, and no others, from a
// change of the block left to undo.
TEST_F(GiornaleCambi, UnaSezioneCortaPrendeIByteCheScrive) {
    std::string intero;
    ModBlck::CodificaBlocco(intero, TabellaBlocchi.at(15));
    const size_t n = intero.size();
    ASSERT_GT(n, 10u);
    const std::string corti(10, '\x33');
    const TramaDelCambio parte = ModMain::ParteDellaTrama(ModBlck::TramaComando(CMD_WRITE_BLK15, corti));
    EXPECT_EQ(parte.genere, GenereParte::Blocco);
    EXPECT_EQ(parte.indice, 15);
    EXPECT_EQ(parte.dopo, corti);
    const TramaDelCambio attesa{GenereParte::Blocco, 15, 0, std::string(n, '\x10'), std::string(n, '\x21'), true};
    const auto g = ModMain::LeggiGiornale(Testo({identita, ModMain::VoceInizio(1, 110), ModMain::VoceTrama(1, 0, attesa),
                                                 ModMain::VoceProcedura(2, parte), ModMain::VoceEntrata(2)}));
    ASSERT_TRUE(g);
    std::vector<TramaDelCambio> trame = g->cambi[0].cambio.trame;
    ModMain::TogliScrittiDopo(trame, *g, 1);
    ASSERT_EQ(trame.size(), 1u);
    EXPECT_EQ(Tolti(trame[0]), Tutti(corti.size()));
    EXPECT_TRUE(ModBlck::TramaValida(trame[0]));
}

// Which writes count: each one after the change, the very next included,
// and none before it nor its own; for an earlier-format record, every write
// of the journal (each came after it). A frame whose after-image is not
// known (a record an earlier version wrote) has no own bytes to take out:
// it is left as it is, a frame such a record can still be written with.
TEST_F(GiornaleCambi, QualiScrittiContano) {
    std::string dopo = Byte(0, '\x10');
    dopo.replace(0, 8, 8, '\x21');
    const TramaDelCambio propria = Pezzo(0, 0, Byte(0, '\x10'), dopo);
    const std::string procedura1 = ModMain::VoceProcedura(1, Pezzo(0, 0, {}, Byte(0, '\x34')));
    const std::string procedura = ModMain::VoceProcedura(2, Pezzo(0, 0, {}, Byte(0, '\x33')));
    const size_t n = dopo.size();
    {
        SCOPED_TRACE("a procedure's write right after the change");
        const auto g = ModMain::LeggiGiornale(
            Testo({identita, ModMain::VoceInizio(1, 110), ModMain::VoceTrama(1, 0, propria), procedura}));
        ASSERT_TRUE(g);
        std::vector<TramaDelCambio> trame = g->cambi[0].cambio.trame;
        ModMain::TogliScrittiDopo(trame, *g, 1);
        EXPECT_EQ(Tolti(trame.at(0)), Tutti(n));
    }
    {
        SCOPED_TRACE("writes before the change, and its own frame described again");
        const auto g = ModMain::LeggiGiornale(
            Testo({identita, ModMain::VoceProcedura(1, Pezzo(0, 0, {}, Byte(0, '\x10'))), ModMain::VoceInizio(2, 110),
                   ModMain::VoceTrama(2, 0, propria), ModMain::VoceTrama(2, 0, propria)}));
        ASSERT_TRUE(g);
        std::vector<TramaDelCambio> trame = g->cambi[1].cambio.trame;
        ModMain::TogliScrittiDopo(trame, *g, 2);
        EXPECT_EQ(Tolti(trame.at(0)), std::vector<size_t>{});
    }
    {
        SCOPED_TRACE("an earlier-format record: the journal's first write");
        const auto g = ModMain::LeggiGiornale(Testo({identita, procedura1}));
        ASSERT_TRUE(g);
        std::vector<TramaDelCambio> trame = {propria};
        ModMain::TogliScrittiDopo(trame, *g, 0);
        EXPECT_EQ(Tolti(trame.at(0)), Tutti(n));
    }
    {
        SCOPED_TRACE("a frame whose after-image is not known");
        const auto g = ModMain::LeggiGiornale(Testo({identita, procedura1, procedura}));
        ASSERT_TRUE(g);
        std::vector<TramaDelCambio> trame = {Pezzo(0, 0, Byte(0, '\x10'), {})};
        trame[0].segue = false;
        ModMain::TogliScrittiDopo(trame, *g, 0);
        EXPECT_EQ(trame[0].tolti, std::string());
        EXPECT_TRUE(ModBlck::TramaValida(trame[0]));
    }
}

// The ECU the journal expects once the program's own writes are laid over
// the identity it began with (the ECU record 0x01..., the name block "A...",
// the third map 0x40), and which connected ECUs it takes for that one: a
// write that stands changes what it expects; one of a change left to undo
// leaves it either image (the ECU record), unknown (the name block) or
// blanked (its third map's chunks); an undone one changes nothing. A part the
// connected ECU does not hold tells nothing, but the identification and the
// ECU record must be known.
TEST_F(GiornaleCambi, LaCentralinaCheIlGiornaleAttende) {
    const std::string m = Hex(Mappa('\x40')), m1 = Hex(Mappa('\x40', 1, '\x41')), m2 = Hex(Mappa('\x40', 2, '\x41'));
    const std::string e1 = Hex(Ecu1), e2 = Hex(Ecu2), e3 = Hex(Ecu3), n1 = Hex(Nome1), n2 = Hex(Nome2);
    const TramaDelCambio nome{GenereParte::Blocco, 18, 0, Nome1, Nome2, true};
    const TramaDelCambio ecu{GenereParte::Blocco, 5, 0, {}, Ecu2, true};
    const TramaDelCambio pezzo = Pezzo(2, 1, Byte(1, '\x40'), Byte(1, '\x41'));
    const std::string C2 = ModMain::VoceInizio(2, 110), K2 = ModMain::VoceConfermato(2);
    const auto cambio = [&](const TramaDelCambio& t, std::initializer_list<std::string> poi) {
        std::vector<std::string> v = {C2, ModMain::VoceTrama(2, 0, t)};
        v.insert(v.end(), poi);
        return v;
    };
    const auto procedura = [](const TramaDelCambio& t) {
        TramaDelCambio p = t;
        p.prima.clear();
        p.segue = false;
        return ModMain::VoceProcedura(2, p);
    };
    struct Ecu {
        IdentitaEcu identita;
        bool sua;
    };
    struct Caso {
        const char* nome;
        std::vector<std::string> voci;
        std::vector<Ecu> ecu;
    } casi[] = {
        {"nothing written",
         {},
         {{Identita(e1, n1, m), true},
          {Identita(e1, n2, m), false},
          {Identita(e2, n1, m), false},
          {Identita(e1, n1, m1), false},
          {Identita(e1, n1, m, "410508"), false},
          {Identita(e1, "?", "?"), true},
          {Identita(e1, {}, {}), true},
          {Identita("?", n1, m), false},
          {Identita({}, n1, m), false},
          {Identita(e1, n1, m.substr(2)), false}}},
        {"the name block by a procedure's write", {procedura(nome), ModMain::VoceEntrata(2)},
         {{Identita(e1, n2, m), true}, {Identita(e1, n1, m), false}}},
        // Not known gone in (the program ended with it): either image.
        {"the name block by a procedure's write not known gone in", {procedura(nome)},
         {{Identita(e1, n2, m), true}, {Identita(e1, n1, m), true}}},
        {"the name block by a committed change", cambio(nome, {K2}),
         {{Identita(e1, n2, m), true}, {Identita(e1, n1, m), false}}},
        {"the name block by an undone change", cambio(nome, {ModMain::VoceAnnullato(2)}),
         {{Identita(e1, n1, m), true}, {Identita(e1, n2, m), false}}},
        {"the name block by a change left to undo", cambio(nome, {}),
         {{Identita(e1, n1, m), true}, {Identita(e1, n2, m), true}, {Identita(e2, n2, m), false}}},
        {"a third map's chunk by a committed change", cambio(pezzo, {K2}),
         {{Identita(e1, n1, m1), true}, {Identita(e1, n1, m), false}}},
        {"a third map's chunk by a procedure's write", {procedura(pezzo), ModMain::VoceEntrata(2)},
         {{Identita(e1, n1, m1), true}, {Identita(e1, n1, m), false}}},
        {"a third map's chunk by a procedure's write not known gone in", {procedura(pezzo)},
         {{Identita(e1, n1, m1), true}, {Identita(e1, n1, m), true}, {Identita(e1, n1, m2), false}}},
        {"a third map's chunk by a change left to undo", cambio(pezzo, {ModMain::VoceTagliato(2)}),
         {{Identita(e1, n1, m), true}, {Identita(e1, n1, m1), true}, {Identita(e1, n1, m2), false}}},
        {"the ECU record by a change left to undo", cambio(ecu, {}),
         {{Identita(e1, n1, m), true}, {Identita(e2, n1, m), true}, {Identita(e3, n1, m), false}}},
        {"the ECU record by a committed change", cambio(ecu, {K2}),
         {{Identita(e2, n1, m), true}, {Identita(e1, n1, m), false}}},
        {"the ECU record by a procedure's write", {procedura(ecu), ModMain::VoceEntrata(2)},
         {{Identita(e2, n1, m), true}, {Identita(e1, n1, m), false}}},
        {"the ECU record by a procedure's write not known gone in", {procedura(ecu)},
         {{Identita(e2, n1, m), true}, {Identita(e1, n1, m), true}, {Identita(e3, n1, m), false}}},
        {"the ECU record by a procedure's write known not gone in",
         {procedura(ecu), ModMain::VoceAnnullato(2)},
         {{Identita(e1, n1, m), true}, {Identita(e2, n1, m), false}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> voci = {identita, ModMain::VoceInizio(1, 110),
                                         ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, 1), Byte(0, 2)))};
        voci.insert(voci.end(), c.voci.begin(), c.voci.end());
        const auto g = ModMain::LeggiGiornale(Testo(voci));
        ASSERT_TRUE(g);
        const IdentitaEcu attesa = ModMain::IdentitaAttesa(*g);
        for (size_t i = 0; i < c.ecu.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ModMain::CentralinaDelGiornale(attesa, c.ecu[i].identita), c.ecu[i].sua);
        }
    }
}

} // namespace GiornaleCambiProva
