// The journal of the writes to one ECU, the parts that need no ECU: its text
// read back (a line torn by a kill at its end taken as never written, damage
// before it refused, an entry that makes no sense refused), what the entries
// make of a change (frames described again, replies, cuts and their marks),
// which bytes a write that stands takes out of an older change left to undo,
// and which ECU the journal expects once the program's own writes are laid
// over the identity it began with.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "core/ModBlckFile.h"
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
const std::string Nome1(120, 'A'), Nome2(120, 'B'), Nome3(120, 'C');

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

// An append that fails once some of its bytes went in (here the file's
// space ends inside its second line) leaves the journal as it found it: no
// line of it, the first whole one neither, is read as an entry. A torn line
// before it stays cut off. The same lines go in at the next append.
TEST_F(GiornaleCambi, UnAccodatoFallitoNonLasciaRigheIntere) {
    std::filesystem::create_directories(base.File("Tune"));
    const std::string percorso = base.File("Tune/Giornale_prova.txt");
    const std::string intero =
        Testo({identita, ModMain::VoceInizio(1, 110),
               ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, '\x10'), Byte(0, '\x21')))});
    const std::string seconda = ModMain::RigaGiornale(ModMain::VoceConfermato(1));
    const std::string righe =
        ModMain::RigaGiornale(ModMain::VoceTrama(1, 1, Pezzo(0, 1, Byte(1, 1), Byte(1, 2)))) + seconda;
    for (const bool tronca : {false, true}) {
        SCOPED_TRACE(tronca ? "after a torn line" : "after whole lines");
        SupportoTest::ScriviFile(percorso, intero + (tronca ? righe.substr(0, 9) : ""));
        ModMain::DimenticaGiornaliNoti();
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlim_t spazio = intero.size() + righe.size() - seconda.size() / 2;
            const rlimit limite{spazio, spazio};
            ::setrlimit(RLIMIT_FSIZE, &limite);
            ::_exit(ModMain::AccodaGiornale(percorso, righe) ? 2 : 3);
        }
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFEXITED(stato));
        EXPECT_EQ(WEXITSTATUS(stato), 3);
        EXPECT_EQ(SupportoTest::LeggiFile(percorso), intero);
        ASSERT_TRUE(ModMain::AccodaGiornale(percorso, righe));
        EXPECT_EQ(SupportoTest::LeggiFile(percorso), intero + righe);
    }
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
// the third map 0x40), in the order they went out, and which connected ECUs
// it takes for that one: a write known gone in changes what it expects; one
// that may have gone in (a change not committed, a procedure's write not
// known gone in, a lone frame left unanswered) leaves either image and
// nothing else, but any value in a third map's byte it changes (the ECU may
// keep its own there); one known not gone in changes nothing; an undo puts
// its own bytes back inside whatever later write took the part, but those
// that write took. A part the connected ECU does not hold tells nothing, but
// the identification and the ECU record must be known.
TEST_F(GiornaleCambi, LaCentralinaCheIlGiornaleAttende) {
    const std::string m = Hex(Mappa('\x40')), m1 = Hex(Mappa('\x40', 1, '\x41')), m2 = Hex(Mappa('\x40', 2, '\x41'));
    const std::string e1 = Hex(Ecu1), e2 = Hex(Ecu2), e3 = Hex(Ecu3), n1 = Hex(Nome1), n2 = Hex(Nome2), n3 = Hex(Nome3);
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
    };
    std::vector<Caso> casi = {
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
         {{Identita(e1, n2, m), true}, {Identita(e1, n1, m), true}, {Identita(e1, n3, m), false}}},
        {"the name block by a committed change", cambio(nome, {K2}),
         {{Identita(e1, n2, m), true}, {Identita(e1, n1, m), false}}},
        {"the name block by an undone change", cambio(nome, {ModMain::VoceAnnullato(2)}),
         {{Identita(e1, n1, m), true}, {Identita(e1, n2, m), false}}},
        {"the name block by a change left to undo", cambio(nome, {}),
         {{Identita(e1, n1, m), true},
          {Identita(e1, n2, m), true},
          {Identita(e2, n2, m), false},
          {Identita(e1, n3, m), false}}},
        {"the name block by a change left to undo, then by a procedure's write taken",
         [&] {
             auto v = cambio(nome, {});
             for (const std::string& w : {ModMain::VoceProcedura(3, [&] {
                                              TramaDelCambio p = nome;
                                              p.prima.clear();
                                              p.dopo = Nome3;
                                              p.segue = false;
                                              return p;
                                          }()),
                                          ModMain::VoceEntrata(3)})
                 v.push_back(w);
             return v;
         }(),
         {{Identita(e1, n3, m), true}, {Identita(e1, n1, m), false}, {Identita(e1, n2, m), false}}},
        {"a lone third map's frame left unanswered, ended as the ECU may hold it",
         cambio(pezzo, {ModMain::VoceFinito(2)}),
         {{Identita(e1, n1, m1), true}, {Identita(e1, n1, m), true}, {Identita(e1, n1, m2), false}}},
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
    {
        // Change 2 writes the first half of the third map's chunk 1 (0x41),
        // change 3, committed, its second half (0x42) over it; change 2 is
        // undone after: its half back to 0x40 inside change 3's image.
        const size_t n = ModBlck::LunghezzaPezzoMappa(1), meta = n / 2;
        const std::string dopo2 = std::string(meta, '\x41') + std::string(n - meta, '\x40');
        const std::string dopo3 = std::string(meta, '\x41') + std::string(n - meta, '\x42');
        const std::string tutto = std::string(meta, '\x40') + std::string(n - meta, '\x42');
        const auto conPezzo = [](const std::string& pezzo) {
            std::string t = Mappa('\x40');
            t.replace(ModBlck::LunghezzaPezzoMappa(0), pezzo.size(), pezzo);
            return Hex(t);
        };
        const std::vector<std::string> voci = {C2, ModMain::VoceTrama(2, 0, Pezzo(2, 1, Byte(1, '\x40'), dopo2)),
                                               ModMain::VoceInizio(3, 110),
                                               ModMain::VoceTrama(3, 0, Pezzo(2, 1, dopo2, dopo3)),
                                               ModMain::VoceConfermato(3), ModMain::VoceAnnullato(2)};
        casi.push_back({"a change undone after a later committed change of its chunk", voci,
                        {{Identita(e1, n1, conPezzo(tutto)), true},
                         {Identita(e1, n1, conPezzo(dopo3)), false},
                         {Identita(e1, n1, m), false}}});
        // A byte a change left to undo changes may hold a value of the ECU's
        // own; one it does not change may not.
        const std::string propria = std::string(meta, '\x55') + std::string(n - meta, '\x40');
        const std::string altrove = std::string(meta, '\x41') + std::string(n - meta, '\x55');
        casi.push_back({"half a third map's chunk by a change left to undo",
                        {C2, ModMain::VoceTrama(2, 0, Pezzo(2, 1, Byte(1, '\x40'), dopo2))},
                        {{Identita(e1, n1, conPezzo(dopo2)), true},
                         {Identita(e1, n1, m), true},
                         {Identita(e1, n1, conPezzo(propria)), true},
                         {Identita(e1, n1, conPezzo(altrove)), false}}});
    }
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

// A journal as a technician leaves it after a while: change 1 left to undo
// (the main map's chunk 0, bytes 0-7 from 0x10 to 0x21, a check reply 0x18
// among its values, cut), then change 2 committed and ended over its bytes
// 2-3, a save's name (Nome2), a committed change of another map, an undone
// change, the same name saved again, change 7 left to undo on the third
// map, and a write of the main map's chunk 0 that may not have gone out.
std::vector<std::string> VociDiUnPo(const std::string& identita) {
    std::string dopo1 = Byte(0, '\x10'), vista = Byte(0, '\x10');
    dopo1.replace(0, 8, 8, '\x21');
    vista.replace(0, 8, 8, '\x18');
    std::string dopo2 = dopo1;
    dopo2.replace(2, 2, 2, '\x55');
    const TramaDelCambio nome{GenereParte::Blocco, 18, 0, {}, Nome2, false};
    return {identita,
            ModMain::VoceInizio(1, 110), ModMain::VoceTrama(1, 0, Pezzo(0, 0, Byte(0, '\x10'), dopo1)),
            ModMain::VoceVista(1, 0, vista), ModMain::VoceTagliato(1),
            ModMain::VoceInizio(2, 110), ModMain::VoceTrama(2, 0, Pezzo(0, 0, dopo1, dopo2)),
            ModMain::VoceConfermato(2), ModMain::VoceFinito(2),
            ModMain::VoceProcedura(3, nome), ModMain::VoceEntrata(3),
            ModMain::VoceInizio(4, 111), ModMain::VoceTrama(4, 0, Pezzo(1, 0, Byte(0, 1), Byte(0, 2))),
            ModMain::VoceConfermato(4), ModMain::VoceFinito(4),
            ModMain::VoceInizio(5, 110), ModMain::VoceTrama(5, 0, Pezzo(0, 0, dopo2, Byte(0, '\x66'))),
            ModMain::VoceAnnullato(5),
            ModMain::VoceProcedura(6, nome), ModMain::VoceEntrata(6),
            ModMain::VoceInizio(7, 112), ModMain::VoceTrama(7, 0, Pezzo(2, 1, Byte(1, '\x40'), Byte(1, '\x41'))),
            ModMain::VoceTagliato(7),
            ModMain::VoceProcedura(8, Pezzo(0, 0, {}, Byte(0, '\x33')))};
}

// What the checkpoint keeps: the changes left to undo with the bytes later
// writes known gone in took already marked (a write that may not have gone
// out stays, and marks when read), the writes the expected ECU still follows
// from (the oldest of two that say the same name), the writes an
// earlier-format record still waiting loses bytes to, and the last entry.
// Read back, the journal undoes, closes and tells the ECU apart as before.
TEST_F(GiornaleCambi, IlPuntoFermoTieneSoloCioCheServe) {
    const std::string testo = Testo(VociDiUnPo(identita));
    const auto g = ModMain::LeggiGiornale(testo);
    ASSERT_TRUE(g);
    ASSERT_EQ(Riassunto(g), "1CX 21/18 | 2CKF 21 | 3W 42 | 4CKF 02 | 5CUF 66 | 6W 42 | 7CX 41 | 8W 33");
    const std::vector<TramaDelCambio> registro = {Pezzo(1, 0, Byte(0, '\x0F'), Byte(0, '\x01'))};
    const struct {
        const char* nome;
        std::vector<std::vector<TramaDelCambio>> vecchi;
        std::string atteso;
    } casi[] = {
        {"no earlier-format record", {}, "1CX 21/18 | 3W 42 | 7CX 41 | 8W 33"},
        {"an earlier-format record of the adaptive map's chunk 0", {registro},
         "1CX 21/18 | 3W 42 | 4CKF 02 | 7CX 41 | 8W 33"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto compattato = ModMain::TestoCompattato(*g, c.vecchi);
        ASSERT_TRUE(compattato);
        EXPECT_LT(compattato->size(), testo.size());
        const auto n = ModMain::LeggiGiornale(*compattato);
        ASSERT_TRUE(n);
        EXPECT_EQ(Riassunto(n), c.atteso);
        EXPECT_EQ(n->identita, g->identita) << "what the ECU held as the journal began";
        EXPECT_EQ(ModMain::IdentitaAttesa(*n), ModMain::IdentitaAttesa(*g));
        // Change 1's undo: bytes 2-3 taken by the committed change; every
        // byte by the write that may not have gone out, which ends nothing.
        for (const bool certi : {false, true}) {
            std::vector<TramaDelCambio> prima = g->cambi[0].cambio.trame, dopo = n->cambi[0].cambio.trame;
            ModMain::TogliScrittiDopo(prima, *g, 1, certi);
            ModMain::TogliScrittiDopo(dopo, *n, 1, certi);
            EXPECT_EQ(Tolti(dopo.at(0)), Tolti(prima.at(0))) << certi;
            EXPECT_EQ(Tolti(dopo.at(0)), (certi ? std::vector<size_t>{2, 3} : Tutti(dopo[0].prima.size()))) << certi;
        }
        // The record's undo leaves out what it did.
        for (const std::vector<TramaDelCambio>& v : c.vecchi) {
            std::vector<TramaDelCambio> prima = v, dopo = v;
            ModMain::TogliScrittiDopo(prima, *g, 0);
            ModMain::TogliScrittiDopo(dopo, *n, 0);
            EXPECT_EQ(Tolti(dopo.at(0)), Tolti(prima.at(0)));
            EXPECT_FALSE(Tolti(dopo.at(0)).empty());
        }
        // A checkpoint of the checkpoint changes nothing.
        EXPECT_EQ(ModMain::TestoCompattato(*n, c.vecchi), compattato);
    }
    // A procedure's own write that may not have gone out stays its own: as
    // the technician's it would take bytes from the waiting changes.
    std::vector<std::string> voci = VociDiUnPo(identita);
    voci.back() = ModMain::VoceProcedura(8, Pezzo(0, 0, {}, Byte(0, '\x33')), true);
    const auto propria = ModMain::LeggiGiornale(Testo(voci));
    ASSERT_TRUE(propria);
    const auto compattato = ModMain::TestoCompattato(*propria, {});
    ASSERT_TRUE(compattato);
    EXPECT_EQ(Riassunto(ModMain::LeggiGiornale(*compattato)), "1CX 21/18 | 3W 42 | 7CX 41 | 8L 33");
}

// A journal past the reader's former 2 MiB bound (a change waiting, then
// some 800 map rows' changes committed and ended) is read, and checkpointed
// to a few KiB; the program killed at any file call of the checkpoint leaves
// the old journal or the new one, whole, and a later append goes after
// either.
TEST_F(GiornaleCambi, UnPuntoFermoUccisoLasciaIlVecchioOIlNuovo) {
    std::filesystem::create_directories(base.File("Tune"));
    const std::string percorso = base.File("Tune/Giornale_prova.txt");
    std::vector<std::string> voci = VociDiUnPo(identita);
    voci.pop_back();
    std::string testo = Testo(voci);
    for (uint64_t n = 8; testo.size() <= size_t(ModBlck::DimensioneMassimaFile); ++n) {
        testo += ModMain::RigaGiornale(ModMain::VoceInizio(n, 110));
        for (uint16_t p = 0; p < 5; ++p)
            testo += ModMain::RigaGiornale(
                ModMain::VoceTrama(n, p, Pezzo(1, p, Byte(p, char(n)), Byte(p, char(n + 1)))));
        testo += ModMain::RigaGiornale(ModMain::VoceConfermato(n)) + ModMain::RigaGiornale(ModMain::VoceFinito(n));
    }
    SupportoTest::ScriviFile(percorso, testo);
    const auto g = ModMain::LeggiFileGiornale(percorso);
    ASSERT_TRUE(g) << "a journal of " << testo.size() << " bytes";
    const auto nuovo = ModMain::TestoCompattato(*g);
    ASSERT_TRUE(nuovo);
    EXPECT_LT(nuovo->size(), size_t(8) << 10);
    const std::string riassuntoNuovo = Riassunto(ModMain::LeggiGiornale(*nuovo));
    EXPECT_EQ(riassuntoNuovo.rfind("1CX 21/18 | 3W 42 | 7CX 41 | ", 0), 0u) << riassuntoNuovo;

    const std::string dopo = ModMain::RigaGiornale(ModMain::VoceAnnullato(7));
    const auto attesaDopo = ModMain::LeggiGiornale(testo + dopo);
    ASSERT_TRUE(attesaDopo);
    for (int chiamata = 0;; ++chiamata) {
        SCOPED_TRACE(chiamata);
        SupportoTest::ScriviFile(percorso, testo);
        ModMain::DimenticaGiornaliNoti();
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            int fatte = 0;
            ModBlck::PrimaDiChiamataFile = [&](std::string_view, const std::string&) {
                if (fatte++ == chiamata) ::_exit(0);
            };
            ::_exit(ModMain::CompattaGiornale(percorso, *g) ? 2 : 3);
        }
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFEXITED(stato));
        const std::string resta = SupportoTest::LeggiFile(percorso);
        EXPECT_TRUE(resta == testo || resta == *nuovo) << resta.size() << " bytes";
        ASSERT_TRUE(ModMain::AccodaGiornale(percorso, dopo));
        const auto letto = ModMain::LeggiFileGiornale(percorso);
        ASSERT_TRUE(letto);
        EXPECT_EQ(ModMain::IdentitaAttesa(*letto), ModMain::IdentitaAttesa(*attesaDopo));
        // Change 1 still waits; the entry appended ended change 7.
        EXPECT_TRUE(ModMain::DaAnnullare(letto->cambi.at(0)));
        const auto sette = std::find_if(letto->cambi.begin(), letto->cambi.end(),
                                        [](const ModMain::CambioNelGiornale& c) { return c.numero == 7; });
        ASSERT_NE(sette, letto->cambi.end());
        EXPECT_TRUE(sette->annullato);
        if (WEXITSTATUS(stato) != 0) {
            EXPECT_EQ(WEXITSTATUS(stato), 2) << "the checkpoint was not written";
            EXPECT_EQ(resta, *nuovo);
            EXPECT_GT(chiamata, 3) << "a temporary written, synced, renamed, its folder synced";
            break;
        }
    }
}

// A checkpoint whose folder takes no new file (a name it cannot create) or
// is full (no byte past a small size): the journal stays as it was, no
// temporary is left, and the next append goes on it.
TEST_F(GiornaleCambi, UnPuntoFermoSenzaSpazioLasciaIlGiornaleComEra) {
    std::filesystem::create_directories(base.File("Tune"));
    const std::string percorso = base.File("Tune/Giornale_prova.txt");
    std::vector<std::string> voci = VociDiUnPo(identita);
    voci.pop_back();
    std::string testo = Testo(voci);
    for (uint64_t n = 8; testo.size() <= 64u << 10; ++n)
        testo += ModMain::RigaGiornale(ModMain::VoceInizio(n, 110)) +
                 ModMain::RigaGiornale(ModMain::VoceTrama(n, 0, Pezzo(1, 0, Byte(0, char(n)), Byte(0, char(n + 1))))) +
                 ModMain::RigaGiornale(ModMain::VoceConfermato(n)) + ModMain::RigaGiornale(ModMain::VoceFinito(n));
    const auto temporanei = [&] {
        int n = 0;
        for (const auto& f : std::filesystem::directory_iterator(base.File("Tune")))
            n += f.path().filename().string().rfind(".Giornale_prova.txt.", 0) == 0;
        return n;
    };
    for (const bool piena : {false, true}) {
        SCOPED_TRACE(piena ? "full" : "no new file");
        SupportoTest::ScriviFile(percorso, testo);
        ModMain::DimenticaGiornaliNoti();
        const auto g = ModMain::LeggiFileGiornale(percorso);
        ASSERT_TRUE(g);
        ASSERT_TRUE(ModMain::TestoCompattato(*g));
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            if (piena) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limite{256, 256};
                ::setrlimit(RLIMIT_FSIZE, &limite);
            } else {
                std::error_code e;
                std::filesystem::create_directory(
                    base.File("Tune/.Giornale_prova.txt." + std::to_string(::getpid()) + ".tmp"), e);
            }
            ::_exit(ModMain::CompattaGiornale(percorso, *g) ? 2 : 3);
        }
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFEXITED(stato));
        EXPECT_EQ(WEXITSTATUS(stato), 3);
        EXPECT_EQ(SupportoTest::LeggiFile(percorso), testo);
        for (const auto& f : std::filesystem::directory_iterator(base.File("Tune")))
            if (f.is_directory()) std::filesystem::remove(f.path());
        EXPECT_EQ(temporanei(), 0);
        ASSERT_TRUE(ModMain::AccodaGiornale(percorso, ModMain::RigaGiornale(ModMain::VoceAnnullato(7))));
        const auto letto = ModMain::LeggiFileGiornale(percorso);
        ASSERT_TRUE(letto);
        EXPECT_TRUE(ModMain::DaAnnullare(letto->cambi.at(0)));
    }
}

} // namespace GiornaleCambiProva
