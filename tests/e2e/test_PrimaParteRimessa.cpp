// The program killed for real (its own process, SIGKILL) once the map's third
// chunk is answered, the change not committed; then the map's first chunk set
// back by other means to what it held before the change. The chunks after it
// still hold the change: the next start must put them back, and say so.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "link/ModBlckMappe.h"
#include "link/ModBlckTrame.h"
#include "e2e/CambioOltreLaFine.h"
#include "e2e/CentralinaTraGliAvvii.h"

namespace PrimaParteRimessaProva {

using CambioOltreLaFine::Banco;
using CambioOltreLaFine::DifferenzeScritte;
using ImmagineCentralina::Immagine;

class PrimaParteRimessa : public Banco {};

TEST_F(PrimaParteRimessa, IPezziDopoTornanoIndietro) {
    const Immagine prima = CentralinaTraGliAvvii::Leggi(base);
    std::vector<std::string> registri;
    ASSERT_NO_FATAL_FAILURE(UccisoColRegistri(CambioOltreLaFine::Mappa, CMD_WRITE_MAP, 3, 1, registri));
    const Immagine tagliata = CentralinaTraGliAvvii::Leggi(base);
    const std::string vecchio = ModBlck::ImmagineMappa(prima.mappe[0]);
    ASSERT_NE(vecchio.substr(0, ModBlck::LunghezzaPezzoMappa(0)),
              ModBlck::ImmagineMappa(tagliata.mappe[0]).substr(0, ModBlck::LunghezzaPezzoMappa(0)));
    CentralinaTraGliAvvii::CambiaPezzoMappa(
        base, 0, [&](std::string& d) { d = vecchio.substr(0, ModBlck::LunghezzaPezzoMappa(0)); });
    ASSERT_NO_FATAL_FAILURE(Ripristinato(CambioOltreLaFine::Mappa, prima));
}

} // namespace PrimaParteRimessaProva
