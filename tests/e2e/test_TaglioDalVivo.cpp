// A change of several frames cut while the program runs, on the real program
// over the serial line, the relay and the standalone simulated ECU
// (`UccisioneSimulata`): the writing rows walked frame by frame, each frame
// refused or left unanswered in turn, a part the change wrote given another
// value by other means before the cut, and the undo refused then taken up at
// the next start.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "e2e/RipristinoRitentato.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckMappe.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckVettori.h"
#include "e2e/UccisioneSimulata.h"

namespace TaglioDalVivoProva {

using namespace UccisioneSimulata;
using ModBlck::GenereParte;
using ModBlck::TramaDelCambio;

// How frame `taglio` of the change is cut.
enum class Modo : uint8_t {
    Rifiutata,     // the ECU refuses it (status FD) and keeps what it held
    SenzaRisposta, // the ECU carries it out, its reply lost on the line
};

// The program's record, passed everything on; the change's frames as each
// reaches the record, and at frame `taglio` (from 1) the cut armed, after
// `prima` has run (a write by other means, the program's observer set aside).
class Tagliatore : public Uccisore {
public:
    Tagliatore(Banco& b) : Uccisore(b.base.File("Tune"), *b.ecuB), banco_(b) {}
    void Arma(int taglio, Modo modo, uint8_t volte, std::function<void()> prima = {}) {
        taglio_ = taglio;
        modo_ = modo;
        volte_ = volte;
        prima_ = std::move(prima);
        trame.clear();
    }
    std::vector<TramaDelCambio> trame;

private:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const TramaDelCambio& t) override {
        trame.push_back(t);
        if (static_cast<int>(trame.size()) == taglio_) {
            if (prima_) {
                ModBlck::ImpostaOsservatoreCambio(nullptr);
                prima_();
                ModBlck::ImpostaOsservatoreCambio(this);
            }
            if (modo_ == Modo::Rifiutata) {
                banco_.ecuB->RifiutaScritture(0xFD, 0, volte_);
            } else {
                const std::string trama = ModBlck::TramaDellaParte(t, t.dopo);
                if (trama.size() > 3) banco_.relay->MutoUnaVolta(static_cast<uint8_t>(trama[3]));
            }
        }
        return InoltroRegistro::PrimaDellaTrama(c, t);
    }

    Banco& banco_;
    int taglio_ = 0;
    Modo modo_ = Modo::Rifiutata;
    uint8_t volte_ = 1;
    std::function<void()> prima_;
};

// Whether a box's text holds entry `v`.
bool Dice(const std::string& box, int16_t v) {
    return box.find(UccisioneSimulata::Banco::Testo(v)) != std::string::npos;
}

// A box of a change undone with nothing kept for a later try: when `tenuta`
// is given, it says a part holds other values and ends naming that part
// alone; otherwise it names nothing.
void ControllaBox(const std::string& box, const ModBlck::TramaDelCambio* tenuta) {
    for (const int16_t v : {1076, 1078}) EXPECT_FALSE(Dice(box, v)) << v << ": " << box;
    if (tenuta) {
        EXPECT_TRUE(Dice(box, 1075)) << box;
        const std::string elenco = ModMain::ElencoCambiateDopo({*tenuta});
        EXPECT_EQ(box.substr(box.size() - std::min(box.size(), elenco.size())), elenco) << box;
    } else {
        for (const int16_t v : {1075, 1086}) EXPECT_FALSE(Dice(box, v)) << v << ": " << box;
    }
}

class TaglioDalVivo : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Avvia({"Contenuto=altro", "Motore=freddo"})); }
    void TearDown() override { Ferma(); }

    // What memory holds of the ECU: the threshold table as memory's copy of
    // the ECU's, not the page's copy a staging edits.
    static Immagine Memoria() {
        Immagine i = InMemoria();
        i.soglie = ModMain::MappaTaratura;
        return i;
    }
    // Request `codice` run with `t` armed (`Esegui` stages it), and let end.
    void Corri(Tagliatore& t, int32_t codice, const Immagine& ecu) {
        Esegui(t, codice, -1, ecu);
        relay->comandoMuto = -1;
    }
};

// A byte frame `t` changes (its before-image and after-image differ there).
std::optional<size_t> ByteProprio(const TramaDelCambio& t) {
    for (size_t i = 0; i < t.prima.size() && i < t.dopo.size(); ++i)
        if (t.prima[i] != t.dopo[i]) return i;
    return std::nullopt;
}

// A third value for part `t` of the change (written with its after-image):
// its data as written by other means, and the ECU as `prima` with that value
// in it. A block takes it in one of the values the frame changes; any other
// part in the first byte it changes.
struct Estranea {
    std::string dati;
    Immagine atteso;
};
std::optional<Estranea> TerzoValore(const TramaDelCambio& t, const Immagine& prima) {
    const std::optional<size_t> i = ByteProprio(t);
    if (!i) return std::nullopt;
    Estranea e{t.dopo, prima};
    switch (t.genere) {
    case GenereParte::PezzoMappa: {
        e.dati[*i] = static_cast<char>(static_cast<uint8_t>(t.dopo[*i]) ^ 0x10);
        std::string m = ModBlck::ImmagineMappa(prima.mappe.at(t.indice));
        size_t inizio = 0;
        for (size_t p = 0; p < t.pezzo; ++p) inizio += ModBlck::LunghezzaPezzoMappa(p);
        m.replace(inizio, e.dati.size(), e.dati);
        ModBlck::MappaDaImmagine(m, e.atteso.mappe.at(t.indice));
        return e;
    }
    case GenereParte::MezzoVettore: {
        e.dati[*i] = static_cast<char>(static_cast<uint8_t>(t.dopo[*i]) ^ 0x10);
        const size_t j = t.pezzo * ModBlck::LunghezzaMezzoVettore(t.indice) + *i;
        if (t.indice == 0) e.atteso.rpm.at(j) = static_cast<uint8_t>(e.dati[*i]);
        else e.atteso.tinj.at(j) = static_cast<uint8_t>(e.dati[*i]);
        // Only a vector that still rises is one an ECU holds.
        const bool sale = t.indice == 0 ? std::is_sorted(e.atteso.rpm.begin(), e.atteso.rpm.end())
                                        : std::is_sorted(e.atteso.tinj.begin(), e.atteso.tinj.end());
        if (!sale) return std::nullopt;
        return e;
    }
    case GenereParte::Soglie:
        e.dati[*i] = static_cast<char>(static_cast<uint8_t>(t.dopo[*i]) ^ 0x10);
        e.atteso.soglie.at(*i) = static_cast<uint8_t>(e.dati[*i]);
        return e;
    case GenereParte::Blocco: {
        // The value whose bytes hold byte i two or three steps from what it
        // held, where that byte then holds neither image; the frame's other
        // bytes as it wrote them.
        BloccoParametri b = TabellaBlocchi.at(t.indice);
        b.Valori = prima.blocchi.at(t.indice);
        std::string base;
        ModBlck::CodificaBlocco(base, b);
        if (base != t.prima) return std::nullopt;
        for (size_t v = 0; v < b.Valori.size(); ++v) {
            BloccoParametri prova = b;
            prova.Valori[v] += 1;
            std::string d;
            ModBlck::CodificaBlocco(d, prova);
            if (d.size() != base.size() || d[*i] == base[*i]) continue;
            for (int32_t passo : {2, 3, -2, -3}) {
                prova = b;
                prova.Valori[v] = b.Valori[v] + passo;
                ModBlck::CodificaBlocco(d, prova);
                if (d[*i] != t.prima[*i] && d[*i] != t.dopo[*i]) {
                    e.dati = d;
                    for (size_t j = 0; j < d.size(); ++j)
                        if (t.prima[j] != t.dopo[j] && j != *i) e.dati[j] = t.dopo[j];
                    e.atteso.blocchi.at(t.indice).at(v) = prova.Valori[v];
                    return e;
                }
            }
        }
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// The rows walked: the main map's "+" (five chunks and the threshold table),
// the switchover pair (block 3, then table 9), the axes (four halves), a
// block-3 setting with block 14, the OBD start (blocks 12 and 2), the third map.
struct Riga {
    int32_t codice;
    const char* nome;
};
const Riga Righe[] = {{REQ_WRITE_MAP0, "MappaPrincipale"},      {REQ_WRITE_SWITCH_TEMP, "Commutazione"},
                      {REQ_WRITE_MAP_AXES, "Assi"},             {REQ_WRITE_BLK3_BLK14, "Blocco3EBlocco14"},
                      {REQ_START_OBD, "PartenzaObd"},           {REQ_WRITE_MAP2, "TerzaMappa"}};
void PrintTo(const Riga& r, std::ostream* os) { *os << r.nome; }

class OgniTrama : public TaglioDalVivo, public ::testing::WithParamInterface<Riga> {
protected:
    // The row `codice` run whole once, nothing cut: its frames, at least
    // two; the ECU then brought back to `prima`.
    void TrameDellaRiga(Tagliatore& t, int32_t codice, const Immagine& prima, std::vector<TramaDelCambio>& trame) {
        t.Arma(0, Modo::Rifiutata, 1);
        Corri(t, codice, prima);
        ASSERT_EQ(Box(), std::vector<std::string>{}) << "the row failed in this staging";
        trame = t.trame;
        ASSERT_GE(trame.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(Riporta(prima));
    }
};

// Each frame k of the row refused, then left unanswered (carried out, its
// reply lost), the writing back carried out: the ECU holds what it held
// before, memory holds it too, one box says what cut it and no record
// stays. Then each frame k from the second cut so after the part of frame
// k-1 was given a third value by other means: that value stays, the part is
// named under 1075 and 1086, the rest is as before.
TEST_P(OgniTrama, IlTaglioLasciaLaCentralinaComePrimaODiceCosaTiene) {
    const int32_t codice = GetParam().codice;
    Tagliatore t(*this);
    const Immagine prima = Ecu();
    std::vector<TramaDelCambio> trame;
    ASSERT_NO_FATAL_FAILURE(TrameDellaRiga(t, codice, prima, trame));
    for (const bool estranea : {false, true})
        for (const Modo modo : {Modo::Rifiutata, Modo::SenzaRisposta})
            for (size_t k = estranea ? 2 : 1; k <= trame.size(); ++k) {
                SCOPED_TRACE(std::string(modo == Modo::Rifiutata ? "refused" : "unanswered") + " at frame " +
                             std::to_string(k) + (estranea ? ", a third value in the frame before" : ""));
                std::optional<Estranea> terzo;
                TramaDelCambio parte;
                if (estranea) {
                    parte = trame[k - 2];
                    terzo = TerzoValore(parte, prima);
                    if (!terzo) continue;
                }
                t.Arma(static_cast<int>(k), modo, 1, [&] {
                    if (terzo)
                        EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                                ModBlck::TramaDellaParte(parte, terzo->dati)),
                                  ModPipe::EsitoTransazione::Fatta);
                });
                Corri(t, codice, prima);
                const std::vector<std::string> box = Box();
                const Immagine dopo = Ecu();
                EXPECT_EQ(DifferenzeCambio(terzo ? terzo->atteso : prima, dopo), "");
                EXPECT_EQ(DifferenzeCambio(Memoria(), dopo), "") << "memory is not the ECU";
                EXPECT_EQ(t.SulDisco(), Registri{}) << "a record stays";
                // The OBD start's window says itself that its first frame was refused.
                if (box.empty() && codice == REQ_START_OBD && k == 1 && modo == Modo::Rifiutata) continue;
                ASSERT_EQ(box.size(), 1u) << TestiBox();
                const int16_t causa = modo == Modo::Rifiutata ? 1066 : 1067;
                if (k > 1 || modo == Modo::SenzaRisposta) EXPECT_EQ(box[0].rfind(Testo(causa), 0), 0u) << box[0];
                ControllaBox(box[0], terzo ? &parte : nullptr);
                ASSERT_NO_FATAL_FAILURE(Riporta(prima));
            }
}

INSTANTIATE_TEST_SUITE_P(Righe, OgniTrama, ::testing::ValuesIn(Righe),
                         [](const ::testing::TestParamInfo<Riga>& i) { return std::string(i.param.nome); });

// The row's last frame refused with every write after it, its writing back
// included: the ECU holds the frames before it, the box says the record is
// kept. Then, with the program's end and start between, the next connect
// puts the change back as the live undo would have: the ECU as before, one
// box with the cut's head. Again with the part of the frame before the last
// given a third value by other means between the cut and the next start:
// that value stays and its part is named, the rest is put back.
TEST_P(OgniTrama, RipristinoRifiutatoPoiIlProssimoAvvio) {
    const int32_t codice = GetParam().codice;
    Tagliatore t(*this);
    const Immagine prima = Ecu();
    std::vector<TramaDelCambio> trame;
    ASSERT_NO_FATAL_FAILURE(TrameDellaRiga(t, codice, prima, trame));
    // The newest frame before the last that changes a byte.
    TramaDelCambio parte;
    for (size_t k = 0; k + 1 < trame.size(); ++k)
        if (TerzoValore(trame[k], prima)) parte = trame[k];
    for (const bool estranea : {false, true}) {
        SCOPED_TRACE(estranea ? "a third value written between" : "nothing written between");
        std::optional<Estranea> terzo;
        if (estranea) {
            terzo = TerzoValore(parte, prima);
            if (!terzo) continue;
        }
        t.Arma(static_cast<int>(trame.size()), Modo::Rifiutata, 0);
        Corri(t, codice, prima);
        EXPECT_EQ(Box(), std::vector<std::string>{Testo(1066) + " " + Testo(1078)});
        EXPECT_NE(DifferenzeCambio(prima, Ecu()), "") << "nothing of the change stayed";
        if (terzo) {
            AFermo([&] {
                ModBlck::ImpostaOsservatoreCambio(nullptr);
                EXPECT_EQ(ModBlck::ScriviFuoriDalCambio(ModBlck::ScritturaFuoriDalCambio::Configurazione,
                                                        ModBlck::TramaDellaParte(parte, terzo->dati)),
                          ModPipe::EsitoTransazione::Fatta);
                ModBlck::ImpostaOsservatoreCambio(&t);
            });
        }
        ASSERT_NO_FATAL_FAILURE(Riavvia(t, t.SulDisco()));
        const std::vector<std::string> box = Box();
        const Immagine dopo = Ecu();
        EXPECT_EQ(DifferenzeCambio(terzo ? terzo->atteso : prima, dopo), "");
        EXPECT_EQ(DifferenzeCambio(Memoria(), dopo), "") << "memory is not the ECU";
        EXPECT_EQ(t.SulDisco(), Registri{}) << "a record stays";
        ASSERT_EQ(box.size(), 1u) << TestiBox();
        const std::string testa = Testo(1085) + "\r\n" + Testo(ModMain::VoceNomeCambio(codice)) + "\r\n\r\n";
        EXPECT_EQ(box[0].rfind(testa, 0), 0u) << box[0];
        ControllaBox(box[0], terzo ? &parte : nullptr);
        ASSERT_NO_FATAL_FAILURE(Riporta(prima));
    }
}

// An ECU that keeps a value of its own in every part the change writes (a
// bound: written below it, it holds the bound): the main map's "+" (a byte in
// each of its five chunks), and block 3, the threshold table and block 2 in
// one row. Each frame refused, the writing back carried out: every part
// before it, whose check believed the ECU's value, is put back, the ECU holds
// what it held before and the box says so. Each frame left unanswered: its
// part holds the ECU's value, which no check read saw, so that value is kept
// and its part named; the rest is put back.
class Trattenuti : public ::testing::Test, public UccisioneSimulata::Banco {
protected:
    void TearDown() override { Ferma(); }
    void OgniTaglio(int32_t codice, const std::vector<Trattenuta>& parti) {
        Tagliatore t(*this);
        const Immagine prima = Ecu();
        t.Arma(0, Modo::Rifiutata, 1);
        Esegui(t, codice, -1, prima);
        const std::vector<std::string> intero = Box();
        ASSERT_EQ(intero.size(), 1u) << TestiBox();
        ASSERT_EQ(intero[0].rfind(Testo(1095), 0), 0u) << intero[0];
        const size_t n = t.trame.size();
        ASSERT_NO_FATAL_FAILURE(Riporta(prima));
        for (const Modo modo : {Modo::Rifiutata, Modo::SenzaRisposta})
            for (size_t k = 1; k <= n; ++k) {
                SCOPED_TRACE(std::string(modo == Modo::Rifiutata ? "refused" : "unanswered") + " at frame " +
                             std::to_string(k));
                t.Arma(static_cast<int>(k), modo, 1);
                Esegui(t, codice, -1, prima);
                relay->comandoMuto = -1;
                std::vector<std::string> box = Box();
                // A reply the machine's load held past the line's wait may cut
                // the undo's reads: its box says the record is kept (1078), and
                // a connect puts the change back in a box of its own.
                const bool ritenuto = !box.empty() && Dice(box[0], 1078);
                RipristinoRitentato::DiNuovoFinche(
                    [&] {
                        ASSERT_NO_FATAL_FAILURE(Riconnetti());
                        box = Box();
                    },
                    [&] { return ritenuto && !t.SulDisco().empty(); }, 5);
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                const Immagine dopo = Ecu();
                const auto tenuta = std::find_if(parti.begin(), parti.end(), [k](const Trattenuta& p) {
                    return p.trama == static_cast<int>(k);
                });
                const bool aperta = modo == Modo::SenzaRisposta && tenuta != parti.end();
                Immagine atteso = prima;
                if (aperta) tenuta->tieni(atteso, prima);
                EXPECT_EQ(DifferenzeCambio(atteso, dopo), "");
                Immagine memoria = InMemoria(dopo);
                if (!ModMain::NonLette.Soglie) memoria.soglie = ModMain::MappaTaratura;
                EXPECT_EQ(DifferenzeCambio(memoria, dopo), "") << "memory is not the ECU";
                EXPECT_EQ(t.SulDisco(), Registri{}) << "a record stays";
                if (ritenuto) {
                    ASSERT_GE(box.size(), 2u) << TestiBox();
                    EXPECT_EQ(box.back().rfind(Testo(1085), 0), 0u) << box.back();
                    for (const int16_t v : {1076, 1078}) EXPECT_FALSE(Dice(box.back(), v)) << v << ": " << box.back();
                    ASSERT_NO_FATAL_FAILURE(Riporta(prima));
                    continue;
                }
                ASSERT_EQ(box.size(), 1u) << TestiBox();
                if (k > 1 || modo == Modo::SenzaRisposta)
                    EXPECT_EQ(box[0].rfind(Testo(modo == Modo::Rifiutata ? 1066 : 1067), 0), 0u) << box[0];
                for (const int16_t v : {1076, 1078}) EXPECT_FALSE(Dice(box[0], v)) << v << ": " << box[0];
                if (aperta) {
                    EXPECT_TRUE(Dice(box[0], 1075)) << box[0];
                    const std::string elenco = ModMain::ElencoCambiateDopo({tenuta->parte});
                    EXPECT_EQ(box[0].substr(box[0].size() - std::min(box[0].size(), elenco.size())), elenco)
                        << box[0];
                } else {
                    for (const int16_t v : {1075, 1086}) EXPECT_FALSE(Dice(box[0], v)) << v << ": " << box[0];
                }
                ASSERT_NO_FATAL_FAILURE(Riporta(prima));
            }
    }
};

TEST_F(Trattenuti, MappaOgniTaglio) {
    std::vector<Trattenuta> parti;
    ASSERT_NO_FATAL_FAILURE(parti = AvviaMappaTrattenuta());
    OgniTaglio(REQ_WRITE_MAP0, parti);
}

TEST_F(Trattenuti, OpzioniOgniTaglio) {
    std::vector<Trattenuta> parti;
    ASSERT_NO_FATAL_FAILURE(parti = AvviaOpzioniTrattenute());
    OgniTaglio(REQ_WRITE_BLK3_OPTIONS_BLK2, parti);
}

} // namespace TaglioDalVivoProva
