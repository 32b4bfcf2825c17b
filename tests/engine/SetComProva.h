#pragma once
// The block table (and the rest SetCom.ini sets) read from a base folder's
// bin/SetCom.ini while one lives, everything put back as it was when it goes:
// for the cases that need the blocks' lengths but no ECU.
#include <string>

#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "support/Ripristino.h"

class SetComProva {
public:
    explicit SetComProva(const std::string& percorso) { ModBlck::LeggiSetCom(percorso); }

private:
    SupportoTest::Ripristino ripristino_{TabellaBlocchi,
                                         ModBlck::AttesaPipe,
                                         ModBlck::AttesaGlobale,
                                         ModBlck::MoltiplicatoreAttesa,
                                         ModBlck::TipoPorta,
                                         ModBlck::ElencoFirmwareTipo1,
                                         ModBlck::NumeriFirmwareTipo1,
                                         ModBlck::ElencoFirmwareAltri,
                                         ModBlck::NumeriFirmwareAltri};
};
