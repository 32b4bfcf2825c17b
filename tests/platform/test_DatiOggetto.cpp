// Values kept on an object under a name: read back, replaced, found by the
// name's text, kept apart per object, and gone with the object.
#include <gtest/gtest.h>

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <memory>
#include <string>

#include "platform/DatiOggetto.h"

using Piattaforma::ImpostaDato;
using Piattaforma::LeggiDato;

TEST(DatiOggetto, LettiSostituitiPerNomeEPerOggetto) {
    QObject a, b;
    EXPECT_FALSE(LeggiDato(&a, "Posto").isValid());
    ImpostaDato(&a, "Posto", QRectF(1, 2, 3, 4));
    ImpostaDato(&a, "Punti", 8.25);
    ImpostaDato(&b, "Punti", 12.0);
    EXPECT_EQ(LeggiDato(&a, "Posto").toRectF(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(LeggiDato(&a, "Punti").toDouble(), 8.25);
    EXPECT_EQ(LeggiDato(&b, "Punti").toDouble(), 12.0);
    EXPECT_FALSE(LeggiDato(&b, "Posto").isValid());
    // The same name written elsewhere (another text in memory) is the same value.
    const std::string altroNome = "Punti";
    ImpostaDato(&a, altroNome.c_str(), 9.0);
    EXPECT_EQ(LeggiDato(&a, "Punti").toDouble(), 9.0);
    EXPECT_FALSE(LeggiDato(nullptr, "Punti").isValid());
    ImpostaDato(nullptr, "Punti", 1.0); // nothing to keep it on
}

TEST(DatiOggetto, VannoConLOggetto) {
    // Objects made and freed in turn reuse their addresses: a new one never
    // finds the values of one gone before it.
    for (int giro = 0; giro < 50; ++giro) {
        auto o = std::make_unique<QObject>();
        ASSERT_FALSE(LeggiDato(o.get(), "Posto").isValid()) << giro;
        ImpostaDato(o.get(), "Posto", giro);
    }
}
