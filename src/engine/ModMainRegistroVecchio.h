#pragma once
// The records of the earlier format (<base>/Tune/Cambio_<identity>.txt, one
// key=value file per change): the program makes none, and only rewrites one
// smaller or removes it. One found for the connected ECU is put back as a
// journal's change is, after the journal's changes and without the bytes the
// journal says were written after it.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ModMainGiornaleCambi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainRegistroCambio.h"

namespace ModMain {

// What an earlier-format record's contents are held against: memory's (the
// connected ECU as read) and, when this ECU has a journal, what it says the
// ECU held as it began (`proprio`).
struct ContenutiDellaCentralina {
    IdentitaEcu memoria;
    std::optional<IdentitaEcu> inizioGiornale;
};
ContenutiDellaCentralina ContenutiPerRegistri(const std::optional<Giornale>& proprio);

// The record file of an ECU of this identification that another ECU of the
// same identification (told apart by contents) keeps a record in: beside
// `percorso`, named by the contents too.
std::string PercorsoGemella(const std::string& percorso, const IdentitaEcu& conContenuti);

// What stands at `percorso`: no record, one of the connected ECU's, one of
// another ECU of the same identification, or one that cannot be read; with
// `cambio`, the change it keeps (nothing when it cannot be read).
RegistroCambioTrovato::Stato StatoRegistro(const std::string& percorso, const ContenutiDellaCentralina& contenuti,
                                           std::optional<CambioRegistrato>* cambio = nullptr);

// This ECU's records, wherever they stand: under its name, under its
// identification alone (a change of its information), or beside either.
std::vector<std::pair<std::string, CambioRegistrato>> RegistriDellaCentralina(const ContenutiDellaCentralina& identita);

// This ECU's earlier-format records, each with the bytes its journal's
// writes took out of it (every entry there came after them).
std::vector<std::pair<std::string, CambioRegistrato>> RegistriVecchi(const std::optional<Giornale>& giornale);

// Whether anything of this ECU waits to be undone besides the journal
// `giornale`'s own changes (this ECU's, when it has one): an earlier-format
// record.
bool RegistroVecchioInAttesa(const std::optional<Giornale>& giornale);

// The record's lines of a change ("CODICE", "ORDINE", then "TRAMA_1",
// "TRAMA_2"..., each frame in the mechanism's text form, "TAGLIATO=1" for a
// cut one, "CONFERMATO=1" for a committed one and "NON_TENUTE" with the
// numbers of the frames whose parts the ECU kept otherwise, by commas), and
// the change from a record's values: nothing unless the code and the order
// are numbers, every frame, from 1 without a gap, describes a part as
// SetCom.ini lays it out, and every frame number marked names one of them.
std::vector<std::pair<std::string, std::string>> RigheCambio(const CambioRegistrato& cambio);
std::optional<CambioRegistrato> CambioDaValori(const std::map<std::string, std::string>& valori);

} // namespace ModMain
