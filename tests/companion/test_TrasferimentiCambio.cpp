// A change's frames against the real companion in simulated mode, as a
// record sees them: every kind of part written by the one call, its
// description taken through its text form, then put back with no change
// being made, as at a later connect. The ECU then holds what it held, memory
// follows it, and the outcome is judged by what was read; a write back the
// ECU refuses stops the rest; a read back refused leaves it unknown. And what
// a record hears while a change is made: each frame before it goes out.
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "ClienteTrasferimenti.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "support/Ripristino.h"

namespace ModBlck {
// A frame as its record line, where a case shows one.
void PrintTo(const TramaDelCambio& t, std::ostream* os) { *os << TestoDellaTrama(t); }
} // namespace ModBlck

namespace {

using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;
using Esito = ModPipe::EsitoTransazione;

std::string Cambiati(std::string s) {
    for (char& c : s) c = static_cast<char>(static_cast<uint8_t>(c) ^ 0x05);
    return s;
}

// What the ECU holds of every part the test writes, read without the
// functions under test's memory.
struct StatoParti {
    std::string blocco3, pezzo1, mezzo, soglie, risultato, gas;
    bool operator==(const StatoParti&) const = default;
};

} // namespace

class TrasferimentiCambio : public ClienteTrasferimenti {
protected:
    void SetUp() override {
        ClienteTrasferimenti::SetUp();
        ASSERT_TRUE(LeggiBlocco(3));
        Giornale();
    }
    StatoParti Ecu() {
        StatoParti s;
        BloccoParametri b3 = TabellaBlocchi[3];
        EXPECT_EQ(ModBlck::LeggiBloccoEcu(3, b3, false), Esito::Fatta);
        ModBlck::CodificaBlocco(s.blocco3, b3);
        PaginaMappa p{};
        TabellaSoglie t{};
        EXPECT_EQ(ModBlck::LeggiMappaEcu(p, t), Esito::Fatta);
        s.pezzo1 = ModBlck::ImmagineMappa(p).substr(110, 110);
        s.soglie = std::string(t.begin(), t.end());
        ModBlck::VettoreGiri rpm{};
        ModBlck::VettoreTempi tinj{};
        EXPECT_EQ(ModBlck::LeggiScriviVettori(rpm, tinj, 0), Esito::Fatta);
        s.mezzo = std::string(tinj.begin(), tinj.begin() + 90);
        std::string b, g, r, i;
        EXPECT_EQ(ModBlck::LeggiTabelleMappetta(b, g, r, i), Esito::Fatta);
        s.risultato = r.substr(6, 120);
        s.gas = g.substr(6, 120);
        Giornale();
        return s;
    }
    // One frame of every kind, each writing other bytes than the ECU holds,
    // described by what the ECU held (`prima`), in the order sent.
    std::vector<TramaDelCambio> ScriviTutte(const StatoParti& prima, bool conAzzeramento) {
        std::vector<std::pair<TramaDelCambio, std::string>> trame = {
            {{GenereParte::Blocco, 3, 0, prima.blocco3}, {}},
            {{GenereParte::PezzoMappa, 0, 1, prima.pezzo1}, Cambiati(prima.pezzo1)},
            {{GenereParte::MezzoVettore, 1, 0, prima.mezzo}, Cambiati(prima.mezzo)},
            {{GenereParte::Soglie, 0, 0, prima.soglie}, Cambiati(prima.soglie)},
            {{GenereParte::TabellaRisultato, 0, 0, prima.risultato}, Cambiati(prima.risultato)},
        };
        // Block 3 with one setting moved, as a page would.
        BloccoParametri b3 = TabellaBlocchi[3];
        b3.Valori.at(4) = (b3.Valori.at(4) + 3) & 0xFF;
        ModBlck::CodificaBlocco(trame[0].second, b3);
        if (conAzzeramento) trame.push_back({{GenereParte::Azzeramento, 1, 0, {}}, {}});
        // Each frame as a record hears it, through its text form.
        struct Registro : ModBlck::OsservatoreCambio {
            std::vector<TramaDelCambio> trame;
            bool PrimaDellaTrama(const ModBlck::CambioInTrame&, const TramaDelCambio& t) override {
                const auto letta = ModBlck::TramaDaTesto(ModBlck::TestoDellaTrama(t));
                EXPECT_TRUE(letta) << ModBlck::TestoDellaTrama(t);
                if (letta) trame.push_back(*letta);
                return true;
            }
        } registro;
        ModBlck::ImpostaOsservatoreCambio(&registro);
        {
            ModBlck::CambioInTrame cambio(17);
            for (size_t k = 0; k < trame.size(); ++k)
                EXPECT_EQ(ModBlck::ScriviTramaDelCambio(trame[k].first, trame[k].second, k + 1 < trame.size()),
                          Esito::Fatta)
                    << ModBlck::TestoDellaTrama(trame[k].first);
        }
        ModBlck::ImpostaOsservatoreCambio(nullptr);
        Giornale();
        return registro.trame;
    }
    // Part `t` written by other means (no change being made), with `dati`.
    void ScriviFuori(const TramaDelCambio& t, const std::string& dati) {
        EXPECT_EQ(ModBlck::ScriviTramaDelCambio(t, dati, false), Esito::Fatta);
        Giornale();
    }
    // The commands the ECU got since the journal was last read.
    std::vector<uint8_t> Comandi() {
        std::vector<uint8_t> c;
        for (const auto& p : Trame(Giornale())) c.push_back(p.Comando());
        return c;
    }
    // Map 0 as the ECU holds it, in memory too, and an edit of it touching chunks 1, 2 and 5.
    void MappaConTrePezziCambiati(PaginaMappa& ecu, TabellaSoglie& tab, PaginaMappa& nuova) {
        ASSERT_EQ(ModBlck::LeggiMappaEcu(ecu, tab), Esito::Fatta);
        ModMain::PaginaEcu0 = ecu;
        nuova = ecu;
        for (int n : {5, 200, 500}) CellaMappa(nuova, n) ^= 0x01;
        Giornale();
    }
    SupportoTest::Ripristino memoria_{ModMain::PaginaEcu0, ModBlck::VettoreTinjEcu, TabellaBlocchi};
};

TEST_F(TrasferimentiCambio, OgniGenereRiportatoIndietroERiletto) {
    const StatoParti prima = Ecu();
    const std::vector<TramaDelCambio> trame = ScriviTutte(prima, true);
    StatoParti scritto = Ecu();
    EXPECT_NE(scritto.blocco3, prima.blocco3);
    EXPECT_NE(scritto.pezzo1, prima.pezzo1);
    EXPECT_NE(scritto.mezzo, prima.mezzo);
    EXPECT_NE(scritto.soglie, prima.soglie);
    EXPECT_NE(scritto.risultato, prima.risultato);
    EXPECT_EQ(scritto.gas, std::string(120, '\0'));

    EXPECT_EQ(ModBlck::RiportaIndietroLetto(trame, false, true, trame.size()).esito,
              ModBlck::EsitoCambio::RipristinatoTranneAzzerate);
    // Every part read before anything is written, then written back newest
    // first (the clear is not), then each part written read again, and the
    // cleared table read.
    const auto t = Trame(Giornale());
    std::vector<uint8_t> comandi;
    for (const auto& p : t) comandi.push_back(p.Comando());
    const std::vector<uint8_t> attesi = {
        CMD_READ_BLK3,     CMD_READ_MAP,     CMD_READ_VET_TINJ,  CMD_READ_SOGLIE, CMD_READ_TRISULT, CMD_READ_TGAS,
        CMD_WRITE_TRISULT, CMD_WRITE_SOGLIE, CMD_WRITE_VET_TINJ, CMD_WRITE_MAP,   CMD_WRITE_BLK3,   CMD_READ_TRISULT,
        CMD_READ_SOGLIE,   CMD_READ_VET_TINJ, CMD_READ_MAP,      CMD_READ_BLK3,   CMD_READ_TGAS};
    EXPECT_EQ(comandi, attesi);
    StatoParti dopo = Ecu();
    EXPECT_EQ(dopo.gas, std::string(120, '\0')) << "a clear stays";
    dopo.gas = prima.gas;
    EXPECT_EQ(dopo, prima);
    // Memory holds what the ECU holds of each part.
    EXPECT_EQ(ModBlck::ImmagineMappa(ModMain::PaginaEcu0).substr(110, 110), prima.pezzo1);
    EXPECT_EQ(std::string(ModBlck::VettoreTinjEcu.begin(), ModBlck::VettoreTinjEcu.begin() + 90), prima.mezzo);
    EXPECT_EQ(std::string(ModMain::MatSoglie.begin(), ModMain::MatSoglie.end()), prima.soglie);
    EXPECT_EQ(ModBlck::DatiGrezzi20.substr(6, 120), prima.risultato);
    std::string b3;
    ModBlck::CodificaBlocco(b3, TabellaBlocchi[3]);
    EXPECT_EQ(b3, prima.blocco3);
}

// The ECU refuses the first write back (the newest frame): nothing older is
// written back, and the change is told as mixed; with the reads refused,
// nothing is written back and it is told as not read back, to try again.
TEST_F(TrasferimentiCambio, RipristinoRifiutatoFermaIRestiELetturaRifiutataNonDice) {
    const StatoParti prima = Ecu();
    std::vector<TramaDelCambio> trame = ScriviTutte(prima, false);
    Manopola(11, 0xFB | 0 << 8 | 1 << 16);
    EXPECT_EQ(ModBlck::RiportaIndietroLetto(trame, false, true).esito, ModBlck::EsitoCambio::Misto);
    const auto g = Trame(Giornale());
    EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const auto& p) { return p.Comando() == CMD_WRITE_TRISULT; }), 1);
    EXPECT_EQ(std::count_if(g.begin(), g.end(), [](const auto& p) { return p.Comando() == CMD_WRITE_SOGLIE; }), 0);
    EXPECT_NE(Ecu().soglie, prima.soglie);

    Manopola(21, 100); // every read refused
    const ModBlck::RipristinoDaRegistro r = ModBlck::RiportaIndietroLetto(trame, false, true);
    Manopola(21, 0);
    EXPECT_EQ(r.esito, ModBlck::EsitoCambio::NonRiletto);
    EXPECT_TRUE(r.daRitentare);
    ModMain::NonLette = {};
    EXPECT_NE(Ecu().soglie, prima.soglie) << "nothing known, nothing written back";
}

// A change cut live is undone as its record tells its frames (the record's
// observer gives them), by the same undo as at a later connect: each part
// read first; a byte holding what was sent or what a check reply showed put
// back; a byte a later write took left alone; a byte holding neither kept,
// its part named.
TEST_F(TrasferimentiCambio, UnTaglioDalVivoSiAnnullaComeIlRegistroDice) {
    struct Caso {
        const char* nome;
        // What the record says of the map chunk, the change's second frame.
        std::function<void(TramaDelCambio&)> ritocco;
        bool pezzoRimesso;
        bool pezzoNominato;
    };
    const Caso casi[] = {
        {"as sent", [](TramaDelCambio&) {}, true, false},
        {"a check believed another value, a reply showed the one held",
         [](TramaDelCambio& t) {
             t.viste = {t.dopo};
             t.dopo = Cambiati(t.dopo);
         },
         true, false},
        {"a later write took its bytes", [](TramaDelCambio& t) { t.tolti.assign(t.prima.size(), '\1'); }, false, false},
        {"it holds neither what was sent nor a value a reply showed",
         [](TramaDelCambio& t) { t.dopo = Cambiati(t.dopo); }, false, true},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const StatoParti prima = Ecu();
        struct Registro : ModBlck::OsservatoreCambio {
            std::function<void(TramaDelCambio&)> ritocco;
            std::optional<std::vector<TramaDelCambio>> DaRiportare(const ModBlck::CambioInTrame& c) override {
                std::vector<TramaDelCambio> t = c.Trame();
                if (t.size() > 1) ritocco(t[1]);
                return t;
            }
        } registro;
        registro.ritocco = caso.ritocco;
        const std::vector<std::pair<TramaDelCambio, std::string>> trame = {
            {{GenereParte::MezzoVettore, 1, 0, prima.mezzo}, Cambiati(prima.mezzo)},
            {{GenereParte::PezzoMappa, 0, 1, prima.pezzo1}, Cambiati(prima.pezzo1)},
            {{GenereParte::Soglie, 0, 0, prima.soglie}, Cambiati(prima.soglie)},
            {{GenereParte::TabellaRisultato, 0, 0, prima.risultato}, Cambiati(prima.risultato)},
        };
        ModBlck::ImpostaOsservatoreCambio(&registro);
        ModBlck::RipristinoDaRegistro r;
        {
            ModBlck::CambioInTrame cambio(17);
            Manopola(11, 0xFB | 3 << 8 | 1 << 16); // the fourth frame refused
            for (size_t k = 0; k < trame.size(); ++k)
                ModBlck::ScriviTramaDelCambio(trame[k].first, trame[k].second, k + 1 < trame.size());
            Manopola(11, 0);
            EXPECT_EQ(cambio.Fase(), ModBlck::FaseCambio::Chiuso);
            EXPECT_EQ(cambio.Esito(), ModBlck::EsitoCambio::Ripristinato);
            r = cambio.Ripristino();
        }
        ModBlck::ImpostaOsservatoreCambio(nullptr);
        StatoParti dopo = Ecu();
        EXPECT_EQ(dopo.mezzo, prima.mezzo);
        EXPECT_EQ(dopo.soglie, prima.soglie);
        EXPECT_EQ(dopo.risultato, prima.risultato);
        EXPECT_EQ(dopo.pezzo1, caso.pezzoRimesso ? prima.pezzo1 : Cambiati(prima.pezzo1));
        EXPECT_EQ(r.estranee, caso.pezzoNominato);
        EXPECT_EQ(r.cambiateDopo.size(), caso.pezzoNominato ? 1u : 0u);
        // The next case starts from the ECU as it was.
        if (!caso.pezzoRimesso) ScriviFuori({GenereParte::PezzoMappa, 0, 1, dopo.pezzo1}, prima.pezzo1);
    }
}

// While a change is made the record hears of each frame before any byte of
// it goes out, with the frames the ECU took before it; of a write back, and
// of a frame the gate refuses, it hears nothing; at the end, once.
TEST_F(TrasferimentiCambio, IlRegistroSenteOgniTramaPrimaCheParta) {
    struct Registro : ModBlck::OsservatoreCambio {
        std::function<std::vector<PacchettoRicevuto>()> giornale;
        std::vector<std::string> sentite;
        std::vector<size_t> giaScritte;
        // Whether the chunk's own write was on its way when the record heard of it.
        std::vector<bool> giaPartita;
        std::vector<ModBlck::EsitoCambio> finiti;
        // The page's frames the writer had told the change of, at the first.
        std::vector<std::string> annunciate;
        bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const TramaDelCambio& t) override {
            if (sentite.empty())
                for (const TramaDelCambio& a : c.Annunciate()) annunciate.push_back(ModBlck::TestoDellaTrama(a));
            sentite.push_back(ModBlck::TestoDellaTrama(t));
            giaScritte.push_back(c.Trame().size());
            const std::string testa = ModBlck::TramaDellaParte(t, t.prima).substr(4, 3);
            bool partita = false;
            for (const auto& p : giornale())
                partita = partita || (p.Comando() == CMD_WRITE_MAP && p.DatiTrama().substr(0, 3) == testa);
            giaPartita.push_back(partita);
            return true;
        }
        void CambioFinito(const ModBlck::CambioInTrame& c) override { finiti.push_back(c.Esito()); }
    } registro;
    registro.giornale = [this] { return Trame(Giornale()); };
    ModBlck::ImpostaOsservatoreCambio(&registro);
    PaginaMappa ecu{}, nuova{};
    TabellaSoglie tab{};
    ASSERT_NO_FATAL_FAILURE(MappaConTrePezziCambiati(ecu, tab, nuova));
    {
        ModBlck::CambioInTrame cambio(17); // a request code, as the executor gives
        Manopola(11, 0xFB | 2 << 8 | 1 << 16); // the third chunk refused
        TabellaSoglie t = tab;
        EXPECT_FALSE(ModBlck::ScriviMappaEcu(nuova, ecu, t, tab, 0));
        EXPECT_EQ(cambio.Esito(), ModBlck::EsitoCambio::Ripristinato);
        // Nothing more of the change goes out, and the record hears of none.
        EXPECT_EQ(ModBlck::ScriviTramaDelCambio({GenereParte::Soglie, 0, 0, {}}, std::string(16, '\0'), false),
                  Esito::RifiutataNonInviata);
        EXPECT_TRUE(registro.finiti.empty());
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    const std::string immagine = ModBlck::ImmagineMappa(ecu), scritta = ModBlck::ImmagineMappa(nuova);
    ASSERT_EQ(registro.sentite.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const size_t pezzo = std::vector<size_t>{0, 1, 4}[i];
        const size_t n = ModBlck::LunghezzaPezzoMappa(pezzo);
        // What it overwrote, what it writes, and whether more chunks follow.
        EXPECT_EQ(registro.sentite[i],
                  ModBlck::TestoDellaTrama({GenereParte::PezzoMappa, 0, static_cast<uint16_t>(pezzo),
                                            immagine.substr(110 * pezzo, n), scritta.substr(110 * pezzo, n), true}));
        EXPECT_EQ(registro.giaScritte[i], i);
        EXPECT_FALSE(registro.giaPartita[i]) << "told before the frame went out";
    }
    // The whole page was known before its first chunk went out: one record
    // write guards every chunk.
    EXPECT_EQ(registro.annunciate, registro.sentite);
    EXPECT_EQ(registro.finiti, std::vector<ModBlck::EsitoCambio>{ModBlck::EsitoCambio::Ripristinato});
}

// A frame the record cannot guard (its file not written) is not sent: the
// change fails there, what went before is put back, and the failure is the
// record's to tell (no box of the step's own).
TEST_F(TrasferimentiCambio, UnaTramaCheIlRegistroNonGuardaNonParte) {
    struct Registro : ModBlck::OsservatoreCambio {
        int sentite = 0;
        bool PrimaDellaTrama(const ModBlck::CambioInTrame&, const TramaDelCambio&) override { return ++sentite < 2; }
    } registro;
    ModBlck::ImpostaOsservatoreCambio(&registro);
    PaginaMappa ecu{}, nuova{};
    TabellaSoglie tab{};
    ASSERT_NO_FATAL_FAILURE(MappaConTrePezziCambiati(ecu, tab, nuova));
    {
        ModBlck::CambioInTrame cambio(17);
        TabellaSoglie t = tab;
        EXPECT_FALSE(ModBlck::ScriviMappaEcu(nuova, ecu, t, tab, 0));
        EXPECT_EQ(cambio.Esito(), ModBlck::EsitoCambio::Ripristinato);
        EXPECT_EQ(cambio.Causa().Perche(), ModBlck::EsitoPasso::Detto);
    }
    ModBlck::ImpostaOsservatoreCambio(nullptr);
    // The first chunk and its write back; the second never went out.
    std::vector<std::string> scritti;
    for (const auto& p : Trame(Giornale()))
        if (p.Comando() == CMD_WRITE_MAP) scritti.push_back(p.DatiTrama().substr(0, 3));
    EXPECT_EQ(registro.sentite, 2);
    ASSERT_EQ(scritti.size(), 2u);
    EXPECT_EQ(scritti[0], scritti[1]);
    PaginaMappa dopo{};
    ASSERT_EQ(ModBlck::LeggiMappaEcu(dopo, tab), Esito::Fatta);
    EXPECT_EQ(dopo, ecu);
}

// A record put back at a later connect reads every part before it writes
// any, and judges each part by the bytes its change wrote (where its before
// and after differ): a committed change is kept, whatever was changed since
// beside it, and the parts changed since are named; otherwise only the own
// bytes that still hold the change are written back, over what the part
// holds now, so a byte changed since (own or beside) is kept and its part
// named; the frames after one that never went in are neither judged nor
// written; a clear proves nothing; a part not read, or a write back refused,
// keeps the record for a later try, unless the change was committed: then it
// is kept whole whatever its reads do.
TEST_F(TrasferimentiCambio, RipristinoDaRegistroLeggePrimaDiScrivere) {
    using ModBlck::EsitoCambio;
    const BloccoParametri blocco3 = TabellaBlocchi[3];
    const StatoParti prima = Ecu();
    const std::vector<TramaDelCambio> trame = ScriviTutte(prima, false);
    const StatoParti scritto = Ecu();
    // Indices in `trame`: 0 block 3, 1 map chunk, 2 vector half, 3 thresholds, 4 result table (the last).
    const auto fuori = [&](size_t k, const std::string& dati) { ScriviFuori(trame[k], dati); };
    const auto comeScritto = [&] {
        for (size_t k = 0; k < trame.size(); ++k) fuori(k, trame[k].dopo);
    };
    // Block 3 with setting 5, which the change did not write, moved by other
    // means, over setting 4 as the change left it (`dopo`) or as before.
    const auto blocco3Accanto = [&](bool comeDopo) {
        BloccoParametri b = blocco3;
        if (comeDopo) b.Valori.at(4) = (b.Valori.at(4) + 3) & 0xFF;
        b.Valori.at(5) = (b.Valori.at(5) + 1) & 0xFF;
        std::string d;
        ModBlck::CodificaBlocco(d, b);
        return d;
    };
    // A byte of the chunk the change wrote, moved since to a third value.
    const auto pezzoToccato = [&](const std::string& pezzo) {
        std::string p = pezzo;
        p[7] = static_cast<char>(static_cast<uint8_t>(prima.pezzo1[7]) ^ 0x40);
        return p;
    };
    // Set by a case whose write back the ECU refuses, or does not answer
    // (nor carry out).
    bool riscritturaRifiutata = false, riscritturaPersa = false;
    struct Caso {
        const char* nome;
        // The ECU before the restore, from every part as the change wrote it.
        std::function<void()> prepara;
        bool confermato;
        EsitoCambio esito;
        // The parts named as changed since (indices in `trame`).
        std::vector<size_t> cambiate;
        bool daRitentare;
        // What the ECU holds afterwards.
        std::function<StatoParti()> atteso;
    } casi[] = {
        {"every part as written, committed: kept whole", [] {}, true, EsitoCambio::TrovatoIntero, {}, false,
         [&] { return scritto; }},
        {"the same, not committed: put back", [] {}, false, EsitoCambio::Ripristinato, {}, false,
         [&] { return prima; }},
        {"two parts as before (never sent): only the rest written back",
         [&] {
             fuori(3, prima.soglie);
             fuori(4, prima.risultato);
         },
         false, EsitoCambio::Ripristinato, {}, false, [&] { return prima; }},
        {"the thresholds changed since, committed: kept whole, the thresholds named",
         [&] { fuori(3, std::string(16, '\x33')); }, true, EsitoCambio::TrovatoIntero, {3}, false,
         [&] {
             StatoParti s = scritto;
             s.soglie = std::string(16, '\x33');
             return s;
         }},
        {"a byte of block 3 beside the change moved, committed: kept whole, block 3 named",
         [&] { fuori(0, blocco3Accanto(true)); }, true, EsitoCambio::TrovatoIntero, {0}, false,
         [&] {
             StatoParti s = scritto;
             s.blocco3 = blocco3Accanto(true);
             return s;
         }},
        {"the thresholds changed since, the last frame never sent: left and named, the rest put back",
         [&] {
             fuori(3, std::string(16, '\x33'));
             fuori(4, prima.risultato);
         },
         false, EsitoCambio::Ripristinato, {3}, false,
         [&] {
             StatoParti s = prima;
             s.soglie = std::string(16, '\x33');
             return s;
         }},
        {"cut, one byte the chunk wrote moved since: its other bytes put back, that one kept",
         [&] {
             fuori(1, pezzoToccato(trame[1].dopo));
             fuori(4, prima.risultato);
         },
         false, EsitoCambio::Ripristinato, {1}, false,
         [&] {
             StatoParti s = prima;
             s.pezzo1 = pezzoToccato(prima.pezzo1);
             return s;
         }},
        {"cut, a byte of block 3 beside the change moved: the change's byte put back, that one kept",
         [&] {
             fuori(0, blocco3Accanto(true));
             fuori(4, prima.risultato);
         },
         false, EsitoCambio::Ripristinato, {0}, false,
         [&] {
             StatoParti s = prima;
             s.blocco3 = blocco3Accanto(false);
             return s;
         }},
        {"every read refused: nothing written, tried again later", [&] { Manopola(21, 100); }, false,
         EsitoCambio::NonRiletto, {}, true, [&] { return scritto; }},
        {"the first write back refused: mixed, tried again later",
         [&] {
             fuori(4, prima.risultato);
             Manopola(11, 0xFB | 0 << 8 | 1 << 16);
             riscritturaRifiutata = true;
         },
         false, EsitoCambio::Misto, {}, true,
         [&] {
             StatoParti s = scritto;
             s.risultato = prima.risultato;
             return s;
         }},
        {"the first write back unanswered, not carried out: mixed, nothing written back, tried again later",
         [&] {
             Manopola(15, CMD_WRITE_TRISULT);
             riscritturaPersa = true;
         },
         false, EsitoCambio::Misto, {}, true, [&] { return scritto; }},
    };
    const auto scrittura = [](uint8_t k) {
        return k == CMD_WRITE_BLK3 || k == CMD_WRITE_MAP || k == CMD_WRITE_VET_TINJ || k == CMD_WRITE_SOGLIE ||
               k == CMD_WRITE_TRISULT;
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        comeScritto();
        riscritturaRifiutata = riscritturaPersa = false;
        c.prepara();
        Giornale();
        const ModBlck::RipristinoDaRegistro r = ModBlck::RiportaIndietroLetto(trame, c.confermato);
        const std::vector<uint8_t> comandi = Comandi();
        Manopola(21, 0);
        Manopola(11, 0);
        Manopola(15, -1);
        ModMain::NonLette = {};
        EXPECT_EQ(r.esito, c.esito);
        std::vector<TramaDelCambio> cambiate;
        for (const size_t k : c.cambiate) cambiate.push_back(trame[k]);
        EXPECT_EQ(r.cambiateDopo, cambiate);
        EXPECT_EQ(r.estranee, !c.cambiate.empty());
        EXPECT_EQ(r.daRitentare, c.daRitentare);
        // The five parts read before anything is written; `riscritto` says
        // whether anything may have been (a write back refused changed nothing).
        const auto prima_scrittura = std::find_if(comandi.begin(), comandi.end(), scrittura);
        if (c.esito != EsitoCambio::NonRiletto) EXPECT_GE(prima_scrittura - comandi.begin(), 5);
        if (c.esito == EsitoCambio::TrovatoIntero || c.esito == EsitoCambio::NonRiletto)
            EXPECT_EQ(prima_scrittura, comandi.end()) << "nothing written";
        EXPECT_EQ(r.riscritto, prima_scrittura != comandi.end() && !riscritturaRifiutata);
        // The parts written back are those a write back went into: none when
        // the ECU refused the first, or left it unanswered and not done.
        EXPECT_EQ(r.riscritte.empty(), prima_scrittura == comandi.end() || riscritturaRifiutata || riscritturaPersa);
        // Known sent: every frame but the result table's, which holds what it held.
        if (riscritturaRifiutata) EXPECT_EQ(r.inviate, trame.size() - 1);
        EXPECT_EQ(Ecu(), c.atteso());
    }
    // Committed, every read refused: the change is kept whole all the same,
    // nothing written nor named, and nothing is left to try again.
    {
        comeScritto();
        Giornale();
        Manopola(21, 100);
        const ModBlck::RipristinoDaRegistro r = ModBlck::RiportaIndietroLetto(trame, true);
        Manopola(21, 0);
        ModMain::NonLette = {};
        const std::vector<uint8_t> comandi = Comandi();
        EXPECT_EQ(r.esito, EsitoCambio::TrovatoIntero);
        EXPECT_FALSE(r.daRitentare);
        EXPECT_TRUE(r.cambiateDopo.empty());
        EXPECT_FALSE(r.riscritto);
        EXPECT_EQ(std::find_if(comandi.begin(), comandi.end(), scrittura), comandi.end()) << "nothing written";
        EXPECT_EQ(Ecu(), scritto);
    }
    // A record an earlier version wrote knows no after-image: what is not as
    // before is written back, and it is never found whole.
    comeScritto();
    std::vector<TramaDelCambio> senzaDopo = trame;
    for (TramaDelCambio& t : senzaDopo) t.dopo.clear();
    EXPECT_EQ(ModBlck::RiportaIndietroLetto(senzaDopo, false).esito, EsitoCambio::Ripristinato);
    EXPECT_EQ(Ecu(), prima);
    // A clear as the change's last frame proves nothing: every part holding
    // what the change wrote is put back, the cleared table stays cleared, and
    // the clear is told as maybe done.
    const std::vector<TramaDelCambio> conAzzeramento = ScriviTutte(prima, true);
    ASSERT_EQ(conAzzeramento.back().genere, GenereParte::Azzeramento);
    const ModBlck::RipristinoDaRegistro conClear = ModBlck::RiportaIndietroLetto(conAzzeramento, false);
    EXPECT_EQ(conClear.esito, EsitoCambio::Ripristinato);
    EXPECT_TRUE(conClear.forse);
    StatoParti dopo = Ecu();
    EXPECT_EQ(dopo.gas, std::string(120, '\0'));
    dopo.gas = prima.gas;
    EXPECT_EQ(dopo, prima);
}

// A record undone as a log is: frame by frame, newest first, each against
// what the undo of the frames after it left, so that a part written twice
// goes back to its first before-image; every frame up to the newest that
// went in was sent (frames go in order: an older one's part set back by other
// means ends nothing), and the frames after were never sent (the oldest of
// them of each part, which did not go in, has an own byte holding neither
// image named, so that no box says the ECU holds what it held before); a committed change
// is kept, what was changed since in it named, but not what its checks
// believed the ECU took. The bytes a change committed since wrote, taken out
// of the record, are neither judged, nor written back, nor named, whatever
// they hold.
TEST_F(TrasferimentiCambio, RipristinoComeUnRegistroDiTransazioni) {
    using ModBlck::EsitoCambio;
    const StatoParti prima = Ecu();
    BloccoParametri b3 = TabellaBlocchi[3];
    const auto dati3 = [&b3](int v) {
        BloccoParametri b = b3;
        b.Valori.at(4) = v;
        std::string d;
        ModBlck::CodificaBlocco(d, b);
        return d;
    };
    const int a = b3.Valori.at(4), b = (a + 3) & 0xFF;
    ASSERT_EQ(dati3(a), prima.blocco3);
    PaginaMappa pagina{};
    TabellaSoglie tab{};
    ASSERT_EQ(ModBlck::LeggiMappaEcu(pagina, tab), Esito::Fatta);
    const std::string mappa = ModBlck::ImmagineMappa(pagina);
    const auto pezzo = [&](uint16_t k) {
        size_t inizio = 0;
        for (size_t i = 0; i < k; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
        const std::string p = mappa.substr(inizio, ModBlck::LunghezzaPezzoMappa(k));
        return TramaDelCambio{GenereParte::PezzoMappa, 0, k, p, Cambiati(p), true};
    };
    const TramaDelCambio b3Su{GenereParte::Blocco, 3, 0, dati3(a), dati3(b), true};
    const TramaDelCambio b3Giu{GenereParte::Blocco, 3, 0, dati3(b), dati3(a), true};
    const TramaDelCambio p0 = pezzo(0), p1 = pezzo(1), p2 = pezzo(2);
    // A chunk with its byte 3 as a later change set it.
    const auto conByte = [](std::string s) {
        s[3] = '\x5A';
        return s;
    };
    // A chunk as before the change but for its byte 3, an own byte of the
    // change's, set since to neither of its images.
    const auto conTerzo = [](std::string s) {
        s[3] = static_cast<char>(static_cast<uint8_t>(s[3]) ^ 0x40);
        return s;
    };
    // The ECU as a case leaves it: each part by other means.
    const auto metti = [&](const TramaDelCambio& t, const std::string& d) { ScriviFuori(t, d); };
    const auto pezzoLetto = [&](uint16_t k) {
        PaginaMappa p{};
        TabellaSoglie t{};
        EXPECT_EQ(ModBlck::LeggiMappaEcu(p, t), Esito::Fatta);
        size_t inizio = 0;
        for (size_t i = 0; i < k; ++i) inizio += ModBlck::LunghezzaPezzoMappa(i);
        Giornale();
        return ModBlck::ImmagineMappa(p).substr(inizio, ModBlck::LunghezzaPezzoMappa(k));
    };
    struct Caso {
        const char* nome;
        std::vector<TramaDelCambio> trame;
        bool confermato;
        // Block 3's value 4 and chunks 0, 1 and 2 as the ECU holds them before.
        int valore;
        std::string pezzi[3];
        EsitoCambio esito;
        std::vector<TramaDelCambio> cambiate;
        // What the ECU holds afterwards.
        int valoreDopo;
        std::string pezziDopo[3];
        // The frames of a change committed while the record waited.
        std::vector<TramaDelCambio> scritte = {};
    } casi[] = {
        {"block 3 up, a chunk, block 3 down, cut before the second write of block 3",
         {b3Su, p0, b3Giu}, false, b, {p0.dopo, p1.prima, p2.prima}, EsitoCambio::Ripristinato, {},
         a, {p0.prima, p1.prima, p2.prima}},
        {"the same, cut after the first frame", {b3Su, p0, b3Giu}, false, b, {p0.prima, p1.prima, p2.prima},
         EsitoCambio::Ripristinato, {}, a, {p0.prima, p1.prima, p2.prima}},
        {"the same, every frame sent", {b3Su, p0, b3Giu}, false, a, {p0.dopo, p1.prima, p2.prima},
         EsitoCambio::Ripristinato, {}, a, {p0.prima, p1.prima, p2.prima}},
        {"the second chunk set back by other means, the third went in: all three undone",
         {p0, p1, p2}, false, a, {p0.dopo, p1.prima, p2.dopo}, EsitoCambio::Ripristinato, {},
         a, {p0.prima, p1.prima, p2.prima}},
        {"the second chunk never went: the third's part neither judged nor written",
         {p0, p1, p2}, false, a, {p0.dopo, p1.prima, p2.prima}, EsitoCambio::Ripristinato, {},
         a, {p0.prima, p1.prima, p2.prima}},
        {"committed, an own byte of the last chunk set back by other means: kept, named",
         {p0, p1, p2}, true, a,
         {p0.dopo, p1.dopo, std::string(1, p2.prima[0]) + p2.dopo.substr(1)}, EsitoCambio::TrovatoIntero, {p2},
         a, {p0.dopo, p1.dopo, std::string(1, p2.prima[0]) + p2.dopo.substr(1)}},
        {"cut after the first chunk, the other two written since to what it meant: only the first put back",
         {p0, p1, p2}, false, a, {p0.dopo, p1.dopo, p2.dopo}, EsitoCambio::Ripristinato, {},
         a, {p0.prima, p1.dopo, p2.dopo}, {p1, p2}},
        {"a chunk that never went in, an own byte of it holding neither image: kept and named, nothing written",
         {p0}, false, a, {conTerzo(p0.prima), p1.prima, p2.prima}, EsitoCambio::Ripristinato, {p0},
         a, {conTerzo(p0.prima), p1.prima, p2.prima}},
        {"the first chunk went in, the second never did but an own byte of it holds neither image: the first put "
         "back, the second kept and named",
         {p0, p1}, false, a, {p0.dopo, conTerzo(p1.prima), p2.prima}, EsitoCambio::Ripristinato, {p1},
         a, {p0.prima, conTerzo(p1.prima), p2.prima}},
        {"after a restore cut once its writes back began: the first chunk still in, the second set back, the "
         "third set back but for an own byte holding neither image: the first put back, the third kept and named",
         {p0, p1, p2}, false, a, {p0.dopo, p1.prima, conTerzo(p2.prima)}, EsitoCambio::Ripristinato, {p2},
         a, {p0.prima, p1.prima, conTerzo(p2.prima)}},
        {"a byte of the chunk that went in written since: kept, not named, the rest put back",
         {p0, p1}, false, a, {conByte(p0.dopo), p1.prima, p2.prima}, EsitoCambio::Ripristinato, {},
         a, {conByte(p0.prima), p1.prima, p2.prima}, {{GenereParte::PezzoMappa, 0, 0, p0.dopo, conByte(p0.dopo), true}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        metti(b3Su, dati3(c.valore));
        for (uint16_t k = 0; k < 3; ++k) metti(pezzo(k), c.pezzi[k]);
        Giornale();
        std::vector<TramaDelCambio> trame = c.trame;
        EXPECT_EQ(ModBlck::TogliScritti(trame, c.scritte), !c.scritte.empty());
        const ModBlck::RipristinoDaRegistro r = ModBlck::RiportaIndietroLetto(trame, c.confermato);
        EXPECT_EQ(r.esito, c.esito);
        EXPECT_EQ(r.cambiateDopo.size(), c.cambiate.size());
        for (size_t i = 0; i < std::min(r.cambiateDopo.size(), c.cambiate.size()); ++i)
            EXPECT_TRUE(r.cambiateDopo[i].StessaParte(c.cambiate[i]));
        EXPECT_FALSE(r.daRitentare);
        EXPECT_EQ(Ecu().blocco3, dati3(c.valoreDopo));
        for (uint16_t k = 0; k < 3; ++k) EXPECT_EQ(pezzoLetto(k), c.pezziDopo[k]) << "chunk " << k;
    }
    // Committed, the ECU keeping other bytes than were sent in the last chunk
    // (what its check believed, as the record holds it): nothing named.
    std::vector<TramaDelCambio> creduto = {p0, p2};
    creduto[1].dopo[5] = static_cast<char>(static_cast<uint8_t>(creduto[1].dopo[5]) ^ 0x10);
    metti(p0, p0.dopo);
    metti(p2, creduto[1].dopo);
    Giornale();
    const ModBlck::RipristinoDaRegistro r = ModBlck::RiportaIndietroLetto(creduto, true);
    EXPECT_EQ(r.esito, EsitoCambio::TrovatoIntero);
    EXPECT_TRUE(r.cambiateDopo.empty());
    EXPECT_FALSE(r.riscritto);
    metti(p0, p0.prima);
    metti(p2, p2.prima);
    metti(b3Su, prima.blocco3);
}
