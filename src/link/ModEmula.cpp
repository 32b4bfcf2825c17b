#include "link/ModEmula.h"

#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"

namespace ModEmula {

bool ScriviEmulazione() {
    // An index beyond the block is a fault: nothing is written and the list is kept.
    return ModBlck::ScriviBloccoDaModifiche(11, ModBlck::ModificheBlocco11, CMD_WRITE_BLK11, true);
}

} // namespace ModEmula
