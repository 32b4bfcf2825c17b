#include "link/ModEmula.h"

#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"

namespace ModEmula {

ModBlck::EsitoPasso ScriviEmulazione() {
    // An index beyond the block is a fault: nothing is written and the list is kept.
    return ModBlck::ScriviBloccoDaModifiche(11, ModBlck::ModificheBlocco11, true);
}

} // namespace ModEmula
