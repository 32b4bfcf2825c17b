// A split run's parts (tests/support/PartiDelRun.h): each case in exactly one
// part whatever the order the cases come in, the parts about as long as each
// other, the filter read as GoogleTest reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "support/PartiDelRun.h"
#include "support/SupportoTest.h"

namespace {

struct Filtro {
    const char* nome;
    const char* filtro;
    bool scelto;
};

TEST(PartiDelRun, IlFiltroScegliComeGoogleTest) {
    const Filtro casi[] = {
        {"A.b", "*", true},
        {"A.b", "", true},
        {"A.b", "A.*", true},
        {"A.b", "B.*", false},
        {"A.b", "B.*:A.b", true},
        {"A.b", "-A.*", false},
        {"A.b", "*-B.*", true},
        {"A.b", "*-B.*:A.b", false},
        {"A.bc", "A.b?", true},
        {"A.b", "A.b?", false},
        {"A.b", "A.b*", true},
        {"P/A.b/3", "P/A.*", true},
        {"P/A.b/3", "*.b/3", true},
        {"P/A.b/3", "*.b/4", false},
        {"A.aab", "*a*ab", true},
        {"A.abab", "A.*ab*b", true},
        {"A.aba", "A.*ab*b", false},
        {"DISABLED_A", "DISABLED_*:*/DISABLED_*", true},
        {"P/DISABLED_A", "DISABLED_*:*/DISABLED_*", true},
        {"A_DISABLED", "DISABLED_*:*/DISABLED_*", false},
    };
    for (const Filtro& c : casi)
        EXPECT_EQ(PartiDelRun::NelFiltro(c.nome, c.filtro), c.scelto) << c.nome << " against " << c.filtro;
}

// The time each part of `parti` takes, by `durate`.
std::vector<double> Tempi(const std::vector<std::vector<std::string>>& parti, const std::map<std::string, double>& durate) {
    std::vector<double> t;
    for (const auto& p : parti)
        t.push_back(std::accumulate(p.begin(), p.end(), 0.0,
                                    [&](double s, const std::string& c) { return s + durate.at(c); }));
    return t;
}

TEST(PartiDelRun, OgniCasoInUnaSolaParteQualunqueSiaLOrdine) {
    std::vector<std::string> casi;
    std::map<std::string, double> durate;
    for (int i = 0; i < 60; ++i) {
        casi.push_back("S" + std::to_string(i % 7) + ".c" + std::to_string(i));
        // Half of them unknown; many alike, ties broken by name.
        if (i % 2) durate[casi.back()] = (i % 5) * 1000;
    }
    for (int n : {1, 4, 7, 60, 75}) {
        const auto parti = PartiDelRun::Dividi(casi, durate, n);
        ASSERT_EQ(parti.size(), static_cast<size_t>(n));
        std::multiset<std::string> visti;
        for (const auto& p : parti) visti.insert(p.begin(), p.end());
        EXPECT_EQ(visti, std::multiset<std::string>(casi.begin(), casi.end())) << n << " parts";
        // Another process lists the same cases in another order: the same parts.
        std::vector<std::string> altro(casi.rbegin(), casi.rend());
        std::rotate(altro.begin(), altro.begin() + 17, altro.end());
        EXPECT_EQ(PartiDelRun::Dividi(altro, durate, n), parti) << n << " parts";
    }
}

// Long cases every few places, as the instances of one parameterised case
// are: dealt in turn they would fall into the same parts.
TEST(PartiDelRun, LePartiDuranoQuantoLaLoroQuota) {
    std::vector<std::string> casi;
    std::map<std::string, double> durate;
    for (int i = 0; i < 120; ++i) {
        casi.push_back("S.c" + std::to_string(100 + i));
        durate[casi.back()] = i % 8 == 0 ? 30'000 : i % 3 == 0 ? 5'000 : 400;
    }
    const int n = 8;
    const auto tempi = Tempi(PartiDelRun::Dividi(casi, durate, n), durate);
    const double somma = std::accumulate(tempi.begin(), tempi.end(), 0.0);
    const auto [minimo, massimo] = std::minmax_element(tempi.begin(), tempi.end());
    // Dealt in turn, one part would get every long case. Here no part is
    // further from its share than the shortest case.
    EXPECT_LE(*massimo, somma / n + 400) << "longest part";
    EXPECT_GE(*minimo, somma / n - 400) << "shortest part";
}

// A case added since the times were measured counts their mean.
TEST(PartiDelRun, UnCasoNuovoContaLaMediaDeiNoti) {
    const std::map<std::string, double> durate = {{"S.a", 9000}, {"S.b", 3000}, {"S.c", 3000}, {"S.d", 1000}};
    const auto parti = PartiDelRun::Dividi({"S.a", "S.b", "S.c", "S.d", "S.nuovo1", "S.nuovo2"}, durate, 3);
    const std::vector<std::vector<std::string>> attese = {{"S.a"}, {"S.nuovo1", "S.b", "S.d"}, {"S.nuovo2", "S.c"}};
    EXPECT_EQ(parti, attese);
    // With no time known, every case counts the same: dealt evenly.
    for (const auto& p : PartiDelRun::Dividi({"S.a", "S.b", "S.c", "S.d", "S.e"}, {}, 2))
        EXPECT_GE(p.size(), 2u);
}

TEST(PartiDelRun, IlFileDelleDurate) {
    SupportoTest::CartellaBase base(false);
    base.Scrivi("durate.tsv", "# a note\n"
                              "Suite.Caso\t1500\n"
                              "P/Suite.Caso/2\t20\n"
                              "Suite.SenzaTempo\n"
                              "Suite.NonUnNumero\tmolto\n"
                              "\n");
    const std::map<std::string, double> attese = {{"Suite.Caso", 1500}, {"P/Suite.Caso/2", 20}};
    EXPECT_EQ(PartiDelRun::LeggiDurate(base.File("durate.tsv")), attese);
    EXPECT_TRUE(PartiDelRun::LeggiDurate(base.File("nessuno.tsv")).empty());
}

} // namespace
