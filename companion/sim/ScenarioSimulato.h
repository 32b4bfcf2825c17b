#pragma once
// What the simulated ECU plays, chosen in VirUzo.ini:
//   Centralina=normale | boot | estranea | sconosciuta | muta
//       normale: ECU with its normal firmware; boot: only reprogramming
//       possible (the erased record on new hardware, the short refusal on
//       old); estranea: a device answering like an ECU that refuses the
//       identification; sconosciuta: a device whose frames match nothing;
//       muta: the port does not answer.
//   Hardware=nuovo | vecchio       hardware variant (identification frame)
//   ObdProtocollo=6                protocol code the car answers on (1-8); 0 = no car
//   ObdPid=BE1F8000,...            PID 0x01-0x20 support map (A B C D) of each car ECU
//   ObdDtc=0301,0420               the car's trouble codes (hex, at most 14)
//   Mem10=1                        a MEM10 record waits now and then (block 1 value 44 bit 0x80)
//   Motore=fermo | caldo | freddo  fermo: the engine stands still (block 1 value 37
//                                  bit 0 clear); caldo: it runs with the reducer warm from the start;
//                                  freddo: the reducer stays cold: the ECU starts commanded to petrol,
//                                  and commanded to gas it stays on petrol
//   RifiutoFlash=08,2,FD           the programming command 08 (hex) carried out twice, then
//                                  refused once with status FD (hex) and not carried out
//   Contenuto=altro                a second ECU: every map cell, the axes, two
//                                  threshold-table bytes and values of blocks 2, 3, 9,
//                                  11, 14 and 15 differ from the usual contents
//   Matricola=7                    another ECU of the same kind: the first value of its
//                                  ECU record (block 5) is 7
//   Minimo=9,115,24                a bound the ECU keeps on its own: a write of block 9
//                                  stores its value 115 as at least 24 (decimal), so that
//                                  the ECU holds another value than was written there
#include <cstdint>
#include <string>
#include <vector>

namespace Simulazione {

struct ScenarioSimulato {
    enum class Stato { Normale, Boot, Estranea, Sconosciuta, Muta };
    Stato stato = Stato::Normale;
    int32_t hardware = 0;                 // 0 new, 1 old
    int32_t protocolloObd = 6;
    std::vector<uint32_t> pidObd{0xBE1F8000u};
    std::vector<uint16_t> dtcObd;
    bool mem10 = false;
    bool motoreFermo = false;
    bool riduttoreCaldo = false;
    bool riduttoreFreddo = false;
    // One refusal of a programming command (-1: none) after `dopo` of them carried out.
    struct RifiutoFlash {
        int32_t comando = -1;
        int32_t dopo = 0;
        uint8_t stato = 0;
    } rifiutoFlash;
    bool contenutoAltro = false;
    int32_t matricola = -1; // -1: as the ECU record has it
    // Values a write of a block stores raised to a bound, one a `Minimo=` line.
    struct Minimo {
        int32_t blocco = -1;
        int32_t valore = 0;
        int32_t minimo = 0;
    };
    std::vector<Minimo> minimi;
    // A byte of a map, a vector or the threshold table a write stores raised
    // to a bound, one a `MinimoByte=<write command>,<byte of the area>,<bound>` line.
    struct MinimoByte {
        int32_t comando = -1;
        int32_t byte = 0;
        int32_t minimo = 0;
    };
    std::vector<MinimoByte> minimiByte;

    // One "key=value" line of VirUzo.ini; false when the key is not one of these.
    bool Leggi(const std::string& chiaveMinuscola, const std::string& valore);
};

} // namespace Simulazione
