#pragma once
// The flash programming sequence of the firmware page, without a screen: it
// talks to the ECU through the companion and reports its progress to a view.
#include <QString>
#include <cstdint>
#include <string>

#include "config/ModMainConfigurazioneEcu.h"

namespace FirmwareProgrammazione {

// Result codes; the first failing step decides.
enum Esito : int32_t {
    ESITO_OK = 0,
    ESITO_IMMAGINE_NON_LETTA = 1, // the image buffer is incomplete: nothing is sent
    ESITO_LETTURA_CONFIGURAZIONE = 2,
    ESITO_INGRESSO = 3,
    ESITO_CANCELLAZIONE = 4,      // also the restart
    ESITO_ATTESA_DOPO_CANCELLAZIONE = 5,
    ESITO_SCRITTURA = 6,
    ESITO_ATTESA_DOPO_SCRITTURA = 7,
    ESITO_ATTESA_DOPO_RIAVVIO = 9,
    ESITO_RECORD_ECU = 10,
    // Before programming: a read of block 5 or of the save never answered,
    // however often it was asked (the ECU stopped answering).
    ESITO_CENTRALINA_MUTA = 11,
};

// From programming mode on the ECU may be in its boot loader with its flash
// erased or partly written: the release it had no longer stands.
bool FirmwareIncerto(int32_t esito);

// What the reload step of the last run did beyond an update that was never
// cut short: after one that was (the ECU answered from its boot loader), the
// configuration that update had saved went back into the ECU, or the default
// went in and that configuration stays on disk, of another release or of
// another ECU (or unreadable); or that update saved none and the default went
// in, with no copy of this ECU on disk or an older one named; or the load
// into the ECU failed.
enum Ripristino : int32_t {
    RIPRISTINO_ORDINARIO = 0,
    RIPRISTINO_SALVATA = 1,
    RIPRISTINO_PREDEFINITA = 2,
    RIPRISTINO_ALTRA_CENTRALINA = 3,
    RIPRISTINO_NON_CARICATA = 4,
    RIPRISTINO_NESSUNA_SALVATA = 5,
    RIPRISTINO_PRECEDENTE = 6,
};
inline int32_t UltimoRipristino = RIPRISTINO_ORDINARIO;
// The configuration file the account of UltimoRipristino names (the copy
// loaded, kept, or the file whose load failed).
inline std::string UltimaConfigurazioneRipristino;

// What the sequence shows: the stage text (LblBackBar) and the bar
// (ShpBarUpDate), widths in twips.
class VistaProgrammazione {
public:
    virtual ~VistaProgrammazione() = default;
    virtual void Fase(const std::string& testo) {}
    virtual void Barra(int32_t larghezza, bool visibile) {}
    virtual int32_t LarghezzaEtichetta() { return 6000; }
    // The warning of an image without data (title: the page's caption).
    virtual void AvvisoImmagineVuota(const std::string& testo) {}
};

// The configuration services around the update; tests replace them.
inline ModMain::EsitoSalvataggioEcu (*SalvaConfigurazione)(const std::string& percorso) = nullptr;
inline bool (*CaricaConfigurazione)(const std::string& percorso) = nullptr;

// Reference reply substituted for block 5 when it cannot be read.
inline constexpr const char* RispostaBlocco5Sostitutiva = "42011430009A0200051209140019010680060004006B";

// Steps 2 to 17 of the sequence: block 5 kept, the configuration saved,
// programming entered, the flash erased and written, the ECU restarted, block
// 5 written back and the configuration reloaded. `p` is the page's dictionary
// offset. Exit and link loss raised meanwhile wait until it returns.
int32_t Programma(VistaProgrammazione& vista, int16_t p);
// Erases the flash when the chosen image has data in at least one sector.
bool EraseAllFlash(VistaProgrammazione& vista, int16_t p);
// Writes the 128 buffer bytes from flash address `indirizzo`: "%OK" or "%KO";
// a block of 0xFF only is not sent.
std::string WriteMemoryToTab(int32_t indirizzo);
// LblMsg for a result code.
std::string MessaggioEsito(int32_t esito, int16_t p);
// The lines LblMsg adds for UltimoRipristino after a run that reached the
// reload: which configuration the ECU holds and where the saved one is kept
// (`file`, UltimaConfigurazioneRipristino for the last run): the entries in
// the language's characters, the path in the system's.
QString MessaggioRipristino(int32_t ripristino, const std::string& file);
// Whether the configuration file at `percorso` may go back into the ECU whose
// block 5 answered `rispostaBlocco5`: RIPRISTINO_SALVATA when it holds that
// ECU record and was saved from the release of `info` (version and revision,
// as a same-release update), RIPRISTINO_PREDEFINITA when of another release,
// RIPRISTINO_ALTRA_CENTRALINA when of another ECU or unreadable.
int32_t OrigineConfigurazione(const std::string& percorso, const std::string& info, const std::string& firmaVariante,
                              const std::string& rispostaBlocco5);

// The record of an update under way of the ECU as block 5 holds it, beside
// up.xsi ("up_<identity>.txt"): written before the ECU enters programming
// mode and rewritten with the step reached, removed once the sequence has got
// past the restart with the configuration loaded back (a load that failed
// leaves it for the connect that finishes the update); a sequence stopped
// before the erase removes it too. It holds what the steps after the
// restart need (the release programmed, the ECU record to write back, the
// configuration to load) and the ECU it was made for (its block-5 record).
std::string PercorsoRegistroAggiornamento();
// That ECU's own copy of its configuration, saved by a same-release update
// ("up_<identity>.xsi"): one per ECU, never replaced by another ECU's update.
std::string PercorsoCopiaAggiornamento();
// After a connect that ended connected: finishes an update of this ECU whose
// record notes the restart frame sent, when it runs the release programmed,
// and says what was done or what is missing (tried once per run for a
// record, so a later connect writes nothing over what the technician set
// after the box); done, the records of the loads it carried out go too. Such
// a record of another release is kept and named once per run, and dropped
// when the ECU runs the release it had. A record cut before the entry frame
// is removed with a box saying nothing was programmed; one cut between the
// entry and the restart waits unnamed for its ECU in the boot loader; one
// of earlier versions (no step noted) is named once per run, never
// finished; a damaged one is set aside and named; another ECU's record
// waits for it unnamed. An ECU in its boot loader is left to the page's own
// recovery.
void FinisciAggiornamentoInterrotto();
// After a connect that found the ECU out of its boot loader, before anything
// left for it is looked for: when this ECU's update record notes the restart
// sent and the identification its firmware answered before, and the ECU runs
// the release programmed, the journals of changes of that identification it
// is follow it to the one it answers now (`ModMain::GiornaliDopoAggiornamento`),
// so that the update's end is entered in them and their changes are put back
// after it. Nothing while the program ends: the record stays for the next start.
void GiornaliDellAggiornamentoInterrotto();

} // namespace FirmwareProgrammazione
