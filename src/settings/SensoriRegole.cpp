/*
 * Conversions between the sensors page's controls and the stored block values, with no state and
 * no screen access. Selection functions search the list items and give an index, skipping items
 * that are not numbers; edit functions go the other way and build entries to stage. The
 * level-sensor part depends on one convention: rows count from the top, and the direction flag
 * decides whether block 3 values 28 to 31 run upwards or downwards along them.
 */
#include "settings/SensoriRegole.h"

#include <cmath>

#include "core/Conversioni.h"

namespace SensoriRegole {

int IndiceSwtchBar(const std::vector<std::optional<double>>& voci, int32_t valore) {
    // Relies on ascending items, as the first one large enough wins: 1200 becomes 1.2 and, among
    // 1.0, 1.5 and 2.0, selects index 1.
    for (size_t i = 0; i < voci.size(); ++i)
        if (voci[i] && *voci[i] >= valore / 1000.0) return static_cast<int>(i);
    return -1;
}

int IndiceSwtchDelay(const std::vector<std::optional<double>>& voci, int32_t valore) {
    for (size_t i = 0; i < voci.size(); ++i)
        if (voci[i] && *voci[i] * 1000.0 >= valore) return static_cast<int>(i);
    return -1;
}

int IndiceTempSens(const std::vector<int32_t>& numeri, const std::vector<int32_t>& codici, int32_t codice) {
    int r = -1;
    // There is no early exit, so the last of several equal codes wins; the double bound covers
    // vectors of unequal length.
    for (size_t i = 0; i < codici.size() && i < numeri.size(); ++i)
        if (codici[i] == codice) r = numeri[i];
    return r;
}

std::optional<int> IndiceTempSensRidotto(int indiceCompleto) {
    if (indiceCompleto <= 1) return indiceCompleto < 0 ? -1 : indiceCompleto;
    return std::nullopt;
}

int IndiceUguale(const std::vector<std::optional<double>>& voci, int32_t valore, int dalla) {
    for (size_t i = static_cast<size_t>(std::max(dalla, 0)); i < voci.size(); ++i)
        if (voci[i] && *voci[i] == valore) return static_cast<int>(i);
    return -1;
}

int IndiceMinTemp(const std::vector<std::optional<double>>& voci, int32_t opzioni, int32_t valore) {
    if ((opzioni & 0x02) == 0) return voci.empty() ? -1 : 0;
    // The search starts at 1 so that a number in the off item can never be selected while the bit
    // is set.
    return IndiceUguale(voci, valore, 1);
}

std::optional<int32_t> Millesimi(std::optional<double> v) {
    if (!v) return std::nullopt;
    // Rounding comes before the conversion because a decimal product can fall just short: 1.005 x
    // 1000 is slightly under 1005, and truncation would lose a unit.
    return Conv::CLng(Conv::ArrotondaPari(*v * 1000.0));
}

std::optional<int32_t> Tronca(std::optional<double> v) {
    if (!v) return std::nullopt;
    return Conv::CLng(Conv::Fix(*v));
}

std::optional<ListaModifiche> ModificaMinTemp(const std::vector<std::optional<double>>& voci, int indice) {
    if (indice < 0 || static_cast<size_t>(indice) >= voci.size()) return std::nullopt;
    const bool spento = indice == 0;
    // Switching off still needs a number for value 3, so item 1 supplies it. For items off, 20,
    // 25, index 0 stages 20 with the bit at 0, and index 2 stages 25 with the bit at 1.
    const auto t = Tronca(spento ? (voci.size() > 1 ? voci[1] : std::nullopt) : voci[static_cast<size_t>(indice)]);
    if (!t) return std::nullopt;
    return ListaModifiche{{*t, 3, 0}, {spento ? 0 : 1, 5, 0x02}};
}

int32_t IndiceRiga(int riga, bool discendente) { return discendente ? 28 + riga : 31 - riga; }

int32_t LimitaSoglia(const std::array<int32_t, 4>& barre, int indice, bool discendente) {
    int32_t v = barre[static_cast<size_t>(indice)];
    // Rising values shrink from the top row down, falling values grow. With rising bars 800, 900,
    // 400, 200, row 1 is cut back to 800; equality with a neighbour is allowed. The array is not
    // changed, so the caller has to store the result.
    if (!discendente) {
        if (indice > 0 && v > barre[static_cast<size_t>(indice - 1)]) v = barre[static_cast<size_t>(indice - 1)];
        if (indice < 3 && v < barre[static_cast<size_t>(indice + 1)]) v = barre[static_cast<size_t>(indice + 1)];
    } else {
        if (indice > 0 && v < barre[static_cast<size_t>(indice - 1)]) v = barre[static_cast<size_t>(indice - 1)];
        if (indice < 3 && v > barre[static_cast<size_t>(indice + 1)]) v = barre[static_cast<size_t>(indice + 1)];
    }
    return v;
}

namespace {
ListaModifiche SensoriCopia(const std::array<int32_t, 6>& valori) {
    ListaModifiche l;
    for (int32_t i = 0; i < 6; ++i) l.push_back({valori[static_cast<size_t>(i)], 27 + i, 0});
    return l;
}
} // namespace

ListaModifiche CalibraMassimo(const std::array<int32_t, 6>& valori, int32_t lettura) {
    ListaModifiche l = SensoriCopia(valori);
    // The array starts at value 27, so index 1 is value 28, the fixed end here. With 100 stored
    // there and a reading of 500 the step is 100, and values 29, 30 and 31 become 200, 300 and
    // 400. A reading not above value 28 leaves a plain copy.
    const int32_t v28 = valori[1];
    if (lettura > v28) {
        const auto s = static_cast<int32_t>(Conv::ArrotondaPari((lettura - v28) / 4.0));
        for (int k = 1; k <= 3; ++k) l.ImpostaValore(static_cast<size_t>(1 + k), v28 + k * s);
    }
    return l;
}

ListaModifiche CalibraMinimo(const std::array<int32_t, 6>& valori, int32_t lettura) {
    ListaModifiche l = SensoriCopia(valori);
    // The mirror case: value 31 stays fixed and values 28 to 30 are spread upwards from the
    // reading.
    const int32_t v31 = valori[4];
    if (lettura < v31) {
        const auto s = static_cast<int32_t>(Conv::ArrotondaPari((v31 - lettura) / 4.0));
        for (int k = 1; k <= 3; ++k) l.ImpostaValore(static_cast<size_t>(k), lettura + k * s);
    }
    return l;
}

Lampade LampadeLivello(const std::array<int32_t, 4>& soglie, int32_t lettura, bool discendente) {
    Lampade r;
    // With values 28 to 31 at 100, 200, 300, 400 and a reading of 250, rows 3 and 2 light in
    // either direction.
    for (size_t i = 0; i < 4; ++i)
        r.righe[3 - i] = discendente ? lettura < soglie[3 - i] : soglie[i] < lettura;
    // Same test as the bottom row, negated: the reserve lamp is lit exactly when that row is dark,
    // including at equality.
    r.riserva = discendente ? !(lettura < soglie[3]) : !(soglie[0] < lettura);
    return r;
}

std::string Volt(int32_t conteggi, int decimali, char separatore) {
    const double scala = std::pow(10.0, decimali);
    const double v = Conv::ArrotondaPari(conteggi * 0.0048828125 * scala) / scala;
    return Conv::NumeroGenerale(v, separatore);
}

} // namespace SensoriRegole
