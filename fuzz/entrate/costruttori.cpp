// Data/Costruttori.txt, the makers the archive page offers, on any content,
// with each maker as the page shows it.
#include "Entrate.h"
#include "config/ArchivioRegole.h"
#include "config/FileConfigurazione.h"
#include "core/ModMainSchermo.h"

namespace {

int EntrataCostruttori(const uint8_t* dati, size_t lunghezza) {
    const auto letti = FileConfigurazione::LeggiFile(Fuzz::ScriviIngresso("Data/Costruttori.txt", dati, lunghezza));
    for (const std::string& c : ArchivioRegole::DividiCostruttori(letti.value_or(std::string()))) ModMain::TestoLingua(c);
    return 0;
}

} // namespace

REGISTRA_ENTRATA_FUZZ(costruttori, EntrataCostruttori);
