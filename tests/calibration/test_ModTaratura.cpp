// The calibration's screen-free rules: the settings reader, the sampling
// helpers, the gauge texts and the log rotation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include "calibration/ModTaratura.h"
#include "core/ModGlobFunct.h"
#include "support/SupportoTest.h"

namespace {

using ModTaratura::ParametriTaratura;

// Calls the free functions of ModTaratura with small hand-built inputs, mostly tables of cases,
// and compares the numbers and texts that come back; no window is needed. Several functions change
// their argument in place, so a test fills it with recognisable values first and then sees what
// was replaced and what was kept. Blocks 1 and 3 are plain vectors in which only the positions
// under test are set. The shipped-file test saves and restores the global Parametri, and the
// rotation test works on real files in a folder of its own.
TEST(ParametriTaratura, ChiaviEsatteUltimaVinceValore2) {
    struct Caso {
        std::vector<std::string> righe;
        // Chooses the field after the second "=" in place of the first: "45=60" gives 45 when
        // false and 60 when true.
        bool valore2;
        int32_t tempAttesa, rpmAttesi;
    };
    // The parameters start at 7 and 9, so these two numbers in the expected columns mean that the
    // line was ignored. Rounding goes to the even neighbour: 850.5 becomes 850 and 41.5 becomes
    // 42.
    const Caso casi[] = {
        {{"Rpm minimi=850"}, false, 7, 850},
        // A blank around "=" makes the key differ from every key.
        {{"Rpm minimi = 850"}, false, 7, 9},
        {{"rpm minimi=850"}, false, 7, 9},
        {{"TEMP taratura=45=60"}, false, 45, 9},
        {{"TEMP taratura=45=60"}, true, 60, 9},
        // The last line of a key wins; unknown keys, comments and empty lines change nothing.
        {{"Rpm minimi=700", "", "; comment", "Unknown=5", "Rpm minimi=900"}, false, 7, 900},
        // Unusable values keep the earlier one: empty, not a number, no Value2.
        {{"Rpm minimi=", "TEMP taratura=abc"}, false, 7, 9},
        {{"Rpm minimi=850"}, true, 7, 9},
        // Whole numbers round halves to even; fields after the third are ignored.
        {{"Rpm minimi=850.5=1=2=3", "TEMP taratura=41.5"}, false, 42, 850},
    };
    for (const Caso& c : casi) {
        // A new object for each case, so a value accepted in one case cannot pass for the result
        // of the next.
        ParametriTaratura p;
        p.TempTaratura = 7;
        p.RpmMinimi = 9;
        ModTaratura::ApplicaRigheParametri(c.righe, c.valore2, p);
        EXPECT_EQ(p.TempTaratura, c.tempAttesa) << c.righe.front() << " valore2=" << c.valore2;
        EXPECT_EQ(p.RpmMinimi, c.rpmAttesi) << c.righe.front() << " valore2=" << c.valore2;
    }
}

TEST(ParametriTaratura, TipiEChiaviParticolari) {
    ParametriTaratura p;
    // Set to 3 beforehand so that a refused value can be seen: 256 is one more than a byte holds,
    // and the 3 must survive it.
    p.AttivaTuttiCil = 3;
    ModTaratura::ApplicaRigheParametri({"Attesa minimo ms=1500.25", "Attiva tutti i Cil=256", "Tolleranza in correzine minimo %=4",
                                        "Massima Correzione us=77", "Tolleranza in correzione minimo %=9"},
                                       false, p);
    EXPECT_DOUBLE_EQ(p.AttesaMinimoMs, 1500.25);
    EXPECT_EQ(p.AttivaTuttiCil, 3); // outside a byte: kept
    // Only the spelling "correzine" is a key. If the later line with "correzione" were one too,
    // its 9 would win as the last value. Correcting the spelling in the code would stop existing
    // files from setting this parameter.
    EXPECT_EQ(p.TolleranzaCorrezioneMinimo, 4);
    EXPECT_EQ(p.MassimaCorrezioneUs, 77);
    ASSERT_EQ(ModTaratura::ChiaviParametri().size(), 38u);
}

TEST(ParametriTaratura, FileDistribuitoEFileMancante) {
    // The shipped file sets every one of the 38 keys, with both value sets.
    std::ifstream f(std::string(MONDARO_SORGENTI) + "/data/lng/ParaTun.txt", std::ios::binary);
    // Read in binary so that the "\r\n" line ends stay as they are; the search below depends on
    // them.
    std::string testo((std::istreambuf_iterator<char>(f)), {});
    // A line break is put in front so that a key on the first line is found by the same search.
    // Searching with the break and the "=" keeps a key from matching inside a longer one.
    testo = "\r\n" + testo;
    for (const auto& chiave : ModTaratura::ChiaviParametri())
        EXPECT_NE(testo.find("\r\n" + chiave + "="), std::string::npos) << chiave;

    const auto salvati = ModTaratura::Parametri;
    ModTaratura::Parametri = {};
    // A recognisable value: a failed read must return false and leave the parameters already in
    // memory alone.
    ModTaratura::Parametri.RpmMinimi = 200;
    EXPECT_FALSE(ModTaratura::LeggiParametriTaratura("/nonexistent/ParaTun.txt", false));
    EXPECT_EQ(ModTaratura::Parametri.RpmMinimi, 200);
    ASSERT_TRUE(ModTaratura::LeggiParametriTaratura(std::string(MONDARO_SORGENTI) + "/data/lng/ParaTun.txt", true));
    EXPECT_GT(ModTaratura::Parametri.RpmMinimi, 0);
    EXPECT_GT(ModTaratura::Parametri.NumCampioniMinimo, 0);
    ModTaratura::Parametri = salvati;
}

TEST(CampionamentoTaratura, MediaCilindriAttivi) {
    struct Caso {
        int32_t cilindri;
        std::vector<int32_t> abilitati; // cylinder i -> block 3 value 16 - i
        std::vector<int32_t> tempi;     // cylinder i -> block 1 value 15 - i
        int32_t attesa;
    };
    // Only enabled cylinders count: with 1 and 3 enabled the mean is (1000 + 3000) / 2 = 2000, and
    // the 9000s are ignored. With no cylinder enabled, or a cylinder count of 0, the result is 0
    // and not a division by zero.
    const Caso casi[] = {
        {4, {1, 1, 1, 1}, {1000, 2000, 3000, 4000}, 2500},
        {2, {1, 1}, {1234, 1235}, 1234},  // 1234.5 -> even
        {2, {1, 1}, {1235, 1236}, 1236},  // 1235.5 -> even
        {4, {1, 0, 1, 0}, {1000, 9000, 3000, 9000}, 2000},
        {4, {0, 0, 0, 0}, {1000, 2000, 3000, 4000}, 0},
        {0, {1, 1}, {1000, 2000}, 0},
    };
    for (const Caso& c : casi) {
        std::vector<int32_t> b1(60, 0), b3(60, 0);
        b3[1] = c.cilindri;
        // Both blocks are filled downwards: four cylinders take values 16 to 13 of block 3 and 15
        // to 12 of block 1.
        for (size_t i = 0; i < c.abilitati.size(); ++i) b3[16 - i] = c.abilitati[i];
        for (size_t i = 0; i < c.tempi.size(); ++i) b1[15 - i] = c.tempi[i];
        EXPECT_EQ(ModTaratura::CalcolaMediaCilindriAttivi(b1, b3), c.attesa);
    }
}

TEST(CampionamentoTaratura, BobineDaiGiriDelMinimo) {
    struct Caso {
        int32_t cilindri, giri;
        bool filo;
        int32_t bobine, fattore;
    };
    // With eight cylinders the coils halve just above each limit: 8 at 1200, 4 at 1201, 2 at 2401,
    // 1 at 4801. A count of 9 gives 1 coil. With filo set the coils stay at 9 and the factor
    // changes instead, from 1 at 1200 to 2 at 1201.
    const Caso casi[] = {
        {8, 1200, false, 8, 5}, {8, 1201, false, 4, 5}, {8, 2401, false, 2, 5}, {8, 4801, false, 1, 5},
        {6, 1500, false, 3, 5}, {6, 2000, false, 2, 5}, {6, 4000, false, 1, 5}, {4, 800, false, 4, 5},
        {4, 2000, false, 2, 5}, {4, 3000, false, 1, 5}, {3, 800, false, 3, 5}, {9, 800, false, 1, 5},
        {4, 1200, true, 9, 1}, {4, 1201, true, 9, 2},
    };
    for (const Caso& c : casi) {
        std::vector<int32_t> b3(60, 0);
        // 9 and 5 are starting marks. Either value 0 or value 42 is rewritten, depending on value
        // 33, and the other must keep its mark.
        b3[0] = 9;
        b3[1] = c.cilindri;
        b3[42] = 5;
        if (c.filo) b3[33] = 1;
        ModTaratura::CercaPuntoRpm(c.giri, b3);
        EXPECT_EQ(b3[0], c.bobine) << c.cilindri << " " << c.giri;
        EXPECT_EQ(b3[42], c.fattore) << c.cilindri << " " << c.giri;
    }
}

TEST(CampionamentoTaratura, TestiEBarre) {
    // Step n of 7 as a rounded percentage: 2 / 7 is 28.57 and gives 29.
    const int32_t attese[] = {0, 14, 29, 43, 57, 71, 86, 100};
    for (int32_t n = 0; n <= 7; ++n) EXPECT_EQ(ModTaratura::PercentualePasso(n), attese[n]);
    // Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4. A count of 0 gives 0.
    EXPECT_EQ(ModTaratura::MediaArrotondata(5, 2), 2);
    EXPECT_EQ(ModTaratura::MediaArrotondata(7, 2), 4);
    EXPECT_EQ(ModTaratura::MediaArrotondata(7, 0), 0);
    // Texts are padded on the left to a fixed width, five characters for the speed, but a longer
    // number is not cut.
    EXPECT_EQ(ModTaratura::TestoGiriTune(850), "  850");
    EXPECT_EQ(ModTaratura::TestoGiriTune(123456), "123456");
    EXPECT_EQ(ModTaratura::TestoTemperaturaTune(7), "  7");
    // Thousandths shown with two decimals and the given separator; the trailing zero stays, so
    // 1500 gives 1.50.
    EXPECT_EQ(ModTaratura::TestoPressioneTune(1520, "."), "  1.52");
    EXPECT_EQ(ModTaratura::TestoPressioneTune(1500, "."), "  1.50");
    EXPECT_EQ(ModTaratura::TestoPressioneTune(2000, ","), "  2,00");
    // Hundreds, rounded to even: 0.5 gives 0 and 1.5 gives 2. There is no upper limit here, so
    // 12345 gives 123.
    EXPECT_EQ(ModTaratura::ValoreBarraTempo(50), 0);
    EXPECT_EQ(ModTaratura::ValoreBarraTempo(150), 2);
    EXPECT_EQ(ModTaratura::ValoreBarraTempo(12345), 123);
    EXPECT_EQ(ModTaratura::TestoMillisecondi(12345, "."), "12.345");
}

TEST(CorrezioneTaratura, PassoLimiteECorrezioneIniziale) {
    // Half of 301 is 150.5 and rounds to 150; half of 303 is 151.5 and rounds to 152. The third
    // argument limits the step in both directions.
    EXPECT_EQ(ModTaratura::PassoCorrezione(50, 301, 2000), 150);
    EXPECT_EQ(ModTaratura::PassoCorrezione(50, 303, 2000), 152);
    EXPECT_EQ(ModTaratura::PassoCorrezione(100, 700, 500), 500);
    EXPECT_EQ(ModTaratura::PassoCorrezione(100, -700, 500), -500);
    // Sums far beyond 32 bits stay exact.
    EXPECT_EQ(ModTaratura::PassoCorrezione(100, int64_t{5'000'000'000}, 2'000'000'000), 2'000'000'000);

    std::vector<int32_t> b1(60, 0), b3(60, 0);
    b3[1] = 4;
    b3[36] = 2000;
    b3[16] = 1; // cylinder 1 included
    b1[31] = 0;
    b1[15] = 1500;
    int64_t p = -600;
    // Value 15 of block 1 is 1500, 500 below the 2000 in block 3. The step of -600 is refused and
    // replaced by a positive one in whole units of 128: 4 * 128 = 512.
    EXPECT_FALSE(ModTaratura::LimitaPassoCorrezione(p, b1, b3, 128));
    EXPECT_EQ(p, 512); // 500 / 128 = 3.90625 -> 4 units
    p = 600;
    // A positive step passes unchanged from the same starting point.
    EXPECT_TRUE(ModTaratura::LimitaPassoCorrezione(p, b1, b3, 128));
    EXPECT_EQ(p, 600);
    b3[16] = 0; // no cylinder included
    // The function writes through p, so the step is set again before the next call. Without an
    // included cylinder, or with a cylinder count of 0, nothing limits it and it stays -600.
    p = -600;
    EXPECT_TRUE(ModTaratura::LimitaPassoCorrezione(p, b1, b3, 128));
    b3[1] = 0;
    EXPECT_TRUE(ModTaratura::LimitaPassoCorrezione(p, b1, b3, 128));
    EXPECT_EQ(p, -600);

    // 7000 - 1536 - 3000 = 2464. With 1000 in place of 7000 the difference is negative and the
    // result stops at 0.
    EXPECT_EQ(ModTaratura::CorrezioneIniziale(7000, 1536, 3000, 0.0f), 2464);
    EXPECT_EQ(ModTaratura::CorrezioneIniziale(1000, 1536, 3000, 0.0f), 0);
    EXPECT_EQ(ModTaratura::CorrezioneIniziale(7000, 1536, 3000, 0.5f), 2464); // 2464.5 -> even

    BloccoParametri b;
    b.CodiciTipo = {"SW", "UB"};
    b.Scale = {1, 1};
    // "SW" takes the signed 16-bit range, so -32768 fits and 32768 does not; "UB" refuses negative
    // numbers. Index 2 lies past the two codes and gives false.
    EXPECT_TRUE(ModTaratura::ValoreNelBlocco(b, 0, -32768));
    EXPECT_FALSE(ModTaratura::ValoreNelBlocco(b, 0, 32768));
    EXPECT_FALSE(ModTaratura::ValoreNelBlocco(b, 1, -1));
    EXPECT_FALSE(ModTaratura::ValoreNelBlocco(b, 2, 0));
}

// Both conditions are needed: a timed-out write fails even with status 1, and a completed one
// fails with status 0.
TEST(CorrezioneTaratura, TrasferimentoBuonoSoloConRisultato0EStato1) {
    using E = ModPipe::EsitoTransazione;
    struct Caso {
        E risultato;
        int32_t stato;
        bool buono;
    };
    // A write that timed out (no reply frame, link status not 1) fails.
    for (const Caso c : {Caso{E::Fatta, 1, true}, Caso{E::SenzaRisposta, 0, false},
                         Caso{E::RifiutataDallaCentralina, 2, false}, Caso{E::Scaduta, 1, false},
                         Caso{E::Fatta, 0, false}})
        EXPECT_EQ(ModTaratura::TrasferimentoRiuscito(c.risultato, c.stato), c.buono)
            << static_cast<int>(c.risultato) << " " << c.stato;
}

TEST(CorrezioneTaratura, RipristinoDifferitoSoloDopoUnaCorsaFallita) {
    // The first argument must be nonzero and the second anything but 1: (1, 2) needs the deferred
    // restore, (4, 1) does not.
    EXPECT_FALSE(ModTaratura::RipristinoDifferitoNecessario(0, 0)); // completed run, bad final status
    EXPECT_TRUE(ModTaratura::RipristinoDifferitoNecessario(4, 0));
    EXPECT_TRUE(ModTaratura::RipristinoDifferitoNecessario(1, 2));
    EXPECT_FALSE(ModTaratura::RipristinoDifferitoNecessario(4, 1));
}

TEST(LogTaratura, DataGeneraleDelTitolo) {
    // Date and time with the seconds, as the locale writes them, and no time zone.
    const QDateTime quando(QDate(2026, 3, 4), QTime(7, 5, 9));
    // Day, month, hour, minute and second all have one digit, so the expected texts also show
    // where each locale pads with zeros. The Italian and German forms use a two-digit year, the C
    // locale a month name and four digits.
    const struct {
        QLocale locale;
        const char* atteso;
    } casi[] = {
        {QLocale(QLocale::Italian, QLocale::Italy), "04/03/26 07:05:09"},
        {QLocale(QLocale::German, QLocale::Germany), "04.03.26 07:05:09"},
        {QLocale::c(), "4 Mar 2026 07:05:09"},
    };
    for (const auto& c : casi) EXPECT_EQ(ModTaratura::TestoDataGenerale(quando, c.locale), c.atteso) << c.atteso;
}

TEST(LogTaratura, RotazioneQuattroPrecedenti) {
    SupportoTest::CartellaBase cartella(false);
    // Element 0 is the current log and 1 to 4 are the previous ones, from newest to oldest.
    const auto f = ModTaratura::FileLogTaratura(cartella.Percorso());
    auto scrivi = [](const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; };
    auto leggi = [](const std::string& p) {
        std::ifstream i(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(i)), {});
    };
    // First run: nothing to copy.
    EXPECT_TRUE(ModTaratura::RuotaLogTaratura(cartella.Percorso()));
    EXPECT_FALSE(std::filesystem::exists(f[1]));
    for (int run = 1; run <= 6; ++run) {
        // Rotation comes before writing, as it must: it moves the last run's text on before the
        // new one replaces it. After six runs element 4 holds run2, and run1 has dropped out.
        ASSERT_TRUE(ModTaratura::RuotaLogTaratura(cartella.Percorso()));
        scrivi(f[0], "run" + std::to_string(run));
    }
    EXPECT_EQ(leggi(f[0]), "run6");
    EXPECT_EQ(leggi(f[1]), "run5");
    EXPECT_EQ(leggi(f[4]), "run2");
}

} // namespace
