#pragma once
// The calibration runner and its steps. The link timer calls the runner
// through the shell while the link state is STATO_TARATURA; everything happens
// inside that one call, every wait pumping window messages.
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "engine/ModMainIdentitaEcu.h"
#include "link/ModPipe.h"

namespace MDIFrm {

// One whole calibration; on return the link state is STATO_CONNESSO.
void EseguiTaratura();
// The deferred restore, after every reconnect that connects: the copies of a
// run ended on a bad reply status, or those a run cut off left in the record
// of the ECU connected, written back (blocks 3, 2, 9 and 15; the map, its
// table and the vectors once step 6 had begun rewriting them; table 20 once
// the closing writes began) only into the ECU they came from; one box says
// what the ECU holds, or that it is not the ECU calibrated.
// A record the technician kept for later is left alone at a connect unless
// the ECU holds again some part as the run left it; Start
// (`perNuovaTaratura`) takes it up and asks again. Parts the restore must
// not write by itself (changed since, or unknown in a record of the earlier
// version) are named, and the technician keeps the record for later or
// closes it with the ECU as it is (or, for the earlier version, has them
// written back).
// An ECU whose identity could not be read whole (a reply lost each time it
// was asked) is none of the records' ECUs nor another one: nothing is
// written, nothing is shown, and the record waits for the next connect.
void RipristinaDatiTaratura(bool perNuovaTaratura = false);
// A start the link timer dropped because the link was no longer connected:
// the window back at rest with the failure text, the menu bars and the switch
// view enabled again.
void TaraturaNonAvviata();

// The steps, each giving its result code (ModTaratura::CodiceEsitoTaratura).
void TaraturaPasso1(int32_t& codice);
void TaraturaPasso2(int32_t& codice);
void CampionaMinimo(int32_t& codice);
void CampionaMassimo(int32_t& codice);
void TaraIniettori(int32_t& codice);
void TaraAlMinimo(int32_t& codice);

} // namespace MDIFrm

namespace ModTaratura {

// Our own result code: the settings file is missing or unreadable.
inline constexpr int32_t ESITO_PARAMETRI = 9;
// Dictionary entry (from the window's base) that says so.
inline constexpr int16_t VoceParametriMancanti = 48;
// Ours too: the record of the copies could not be written, so the run
// stopped (entry 989 and the record's path): at step 2 before it changed a
// setting, at step 6 before the map rewrite or the closing writes.
inline constexpr int32_t ESITO_REGISTRO = 10;
// Ours too: the log could not be opened, so the run never started (the
// folder named, as for every file a run keeps before it writes to the ECU).
inline constexpr int32_t ESITO_LOG = 11;

// The open calibration log (\Tune\StatoTun.txt) during a run.
inline std::ofstream LogTaratura;
// One line of the log, ended with CR LF.
void ScriviLog(const std::string& riga);

// Marks every saved copy (blocks, map, table 20) absent, as at the start of a run.
void ScartaCopieTaratura();

// ---- The copies kept for a restore (MDIFrmTaraturaRipristino) ------------------

// The ECU the copies were taken from (step 2), its contents included.
inline ModMain::IdentitaEcu IdentitaTaratura;
// From the closing writes on, tables 1C, 20 and 1F and the error memory are
// cleared: table 20, read just before (its whole reply frame), goes back with
// the copies; the others cannot be written back and the restore names them.
inline bool ChiusuraIniziata = false;
inline std::string CopiaTabella20Taratura;
// What the run left in each part it changes, by the record's key ("B2",
// "B3", "B9", "B15" the block's reply, "MAPPA", "SOGLIE", "VRPM", "VTINJ" the
// bytes, "T20" the table's reply): the part as the run last left it and,
// while a write of it is under way, what that write brings; a part cut off
// in its write holds either. Noted in the record before each write.
inline std::map<std::string, std::vector<std::string>> CorsaTaratura;
// The closing clears that cannot be written back (tables 1C and 1F, the
// error memory), by record key: sent, or done (the ECU answered it).
enum class StatoAzzeramento { Inviato, Eseguito };
inline std::map<std::string, StatoAzzeramento> AzzeramentiTaratura;
inline const std::string AzzeramentoTabellaGas = "Z1C", AzzeramentoIstogramma = "Z1F", AzzeramentoErrori = "ZERR";
// A record kept by the earlier version of the program, which noted neither
// what the run wrote nor the clears: a part that differs from before the run
// may hold the run's values or a later change, and the technician decides.
inline bool RegistroFormatoPrecedente = false;
// The technician's choice on a record a restore could not complete by
// itself, written down in it: kept for later (a connect leaves it unless it
// can write back more of it; Start takes it up again). Empty: none made.
inline std::string SceltaRegistroTaratura;
inline const std::string SceltaRinviata = "RINVIATA", SceltaChiusa = "CHIUSA";
// While the steps run their writes are noted in the record first; a note
// that cannot be written stops the write (and the run, ESITO_REGISTRO).
inline bool CorsaTarataInAtto = false;
inline bool RegistroMancatoInCorsa = false;
// The run's contents of the parts `contenuti` (key, content) noted in the
// record beside what they held before, before a write carries them; false
// when the record cannot be written (nothing may then be sent).
bool NotaScritturaTaratura(const std::vector<std::pair<std::string, std::string>>& contenuti);
// After the write went through: the ECU holds `contenuti` (memory only).
void NotaScrittaTaratura(const std::vector<std::pair<std::string, std::string>>& contenuti);
// A part as a read of the run found it: noted in the record when it is
// neither as before nor as the run left it (the ECU changed it itself).
bool NotaLetturaTaratura(const std::string& chiave, const std::string& contenuto);
// A closing clear `chiave` sent by `invia`: noted as sent before, as done
// when answered (Fatta) with status 1, dropped when refused. True when so
// answered; false too when the record could not be written before it.
bool AzzeramentoTaratura(const std::string& chiave, ModPipe::EsitoTransazione (*invia)());
// The parts a restore compares: each group of `perTrama` units (what one
// frame writes at once; 0: the whole part) as before the run, or as the run
// left it or was writing it, or neither. A write cut off leaves each frame
// whole, old or new: a group that mixes them is no state the run left.
enum class StatoParte { ComePrima, DellaCorsa, Cambiata };
StatoParte ConfrontaParte(const std::vector<int32_t>& prima, const std::vector<std::vector<int32_t>>& corsa,
                          const std::vector<int32_t>& attuale, size_t perTrama);
// The units of the part `chiave` in the record's form `contenuto`: a block's
// values (block 2 without the fuel state, which the ECU moves itself), the
// 120 bytes of table 20, the bytes of the others.
std::vector<int32_t> UnitaParte(const std::string& chiave, const std::string& contenuto);
// The part `chiave` as the ECU holds it (`attuale`, record form) against the
// record: the units each frame of its write carries compared together (a
// block, the threshold table and table 20 go in one frame, each vector in
// two halves; the map, sent in chunks of the link's own layout, byte by byte).
StatoParte StatoDellaParte(const std::string& chiave, const std::string& attuale);
// The part `chiave` as it was before the run (record form), empty when its
// copy was not taken.
std::string PrimaParte(const std::string& chiave);
// A block copy taken (its request kept with it).
inline bool CopiaPresente(const BloccoParametri& copia) { return !copia.TramaRichiesta.empty(); }
// Blocks 2, 3 and 9 saved.
bool CopiePresenti();
// The copies taken so far and the ECU's identity in the record of that ECU
// (<base>/Tune/Ripristino_<identity>.txt), written whole or not at all,
// before the run writes what they undo; false when it cannot be written.
bool ScriviRegistroTaratura();
// The record of the ECU the copies were taken from, removed; false when a
// record is still there (its folder does not let it go). Its path.
bool RimuoviRegistroTaratura();
// The technician's choice on a record a restore left waiting: kept for
// later (rewritten with the choice), or closed with the ECU as it is (the
// record, with the choice, moved beside itself as "<path>.chiuso", replacing
// an earlier one, and the copies dropped). False when it cannot be written;
// a record that cannot be closed stays as it was.
bool RinviaRegistroTaratura();
bool ChiudiRegistroTaratura();
std::string PercorsoRegistroTaratura();
// The record of the ECU `identita` into the copies; `percorso` names it.
enum class EsitoRegistro { Assente, Danneggiato, Letto };
EsitoRegistro CaricaRegistroTaratura(const ModMain::IdentitaEcu& identita, std::string& percorso);
// A record waits for the ECU `identita` (its restore has not written it back).
bool RegistroInAttesa(const ModMain::IdentitaEcu& identita);
// At a connect with no record for the ECU connected: one box names the
// records that wait for an ECU with its serial number whose identification,
// name or third map differ (the same ECU changed since, or a twin), once per
// program run; nothing is written to it.
void AvvisaRegistriInAttesa(const ModMain::IdentitaEcu& attuale);
// One box of the restore: information, or a problem (exclamation icon).
void MostraTestoTaratura(const std::string& testo, bool problema);
// "Put back as before", or "not completely" with one line per entry given.
std::string TestoRipristino(const std::vector<int16_t>& nonRipristinati);
std::string TestoRipristinoRighe(const std::vector<std::string>& righe);

// Dictionary entries of the restore.
inline constexpr int16_t VoceRipristinoCompleto = 975;
inline constexpr int16_t VoceRipristinoIncompleto = 976;
inline constexpr int16_t VoceCentralinaDiversa = 977;
inline constexpr int16_t VoceTaraturaInterrotta = 978;
inline constexpr int16_t VoceRegistroDanneggiato = 979;
inline constexpr int16_t VoceNonRipristinatiBlocchi = 980;
inline constexpr int16_t VoceNonRipristinataMappa = 981;
inline constexpr int16_t VoceNonRipristinataTabella20 = 982;
inline constexpr int16_t VoceTabelleAzzerate = 983;
inline constexpr int16_t VoceMemoriaErroriAzzerata = 984;
inline constexpr int16_t VoceCopieInAttesa = 987;
inline constexpr int16_t VoceTaraturaSuStatoParziale = 988;
inline constexpr int16_t VoceRegistroNonScritto = 989;
// The closing clears, done or sent unanswered; the parts a restore left as
// they are because they changed since the run (their names, then why).
inline constexpr int16_t VoceTabellaGasAzzerata = 1005;
inline constexpr int16_t VoceIstogrammaAzzerato = 1006;
inline constexpr int16_t VoceTabellaGasForseAzzerata = 1007;
inline constexpr int16_t VoceIstogrammaForseAzzerato = 1008;
inline constexpr int16_t VoceMemoriaErroriForseAzzerata = 1009;
inline constexpr int16_t VoceParteBlocco = 1010;
inline constexpr int16_t VoceParteMappa = 1011;
inline constexpr int16_t VoceParteVettori = 1012;
inline constexpr int16_t VoceParteTabella20 = 1013;
inline constexpr int16_t VoceParteCambiata = 1014;
// A record of the earlier version: a part that differs from before the run
// (whose change it is cannot be told), the clears it does not note, the
// restore's heading; the technician's choice on the parts a restore left.
inline constexpr int16_t VoceParteIgnota = 1016;
inline constexpr int16_t VoceAzzeramentiIgnoti = 1017;
inline constexpr int16_t VoceSceltaRinvio = 1018;
inline constexpr int16_t VoceSceltaFormatoPrecedente = 1019;
inline constexpr int16_t VoceTaraturaInterrottaFormatoPrecedente = 1020;
inline constexpr int16_t VoceSceltaNonScritta = 1021;
// A restore left the ECU as before, but its record stays: the folder does
// not let it be removed (followed by the folder).
inline constexpr int16_t VoceRegistroNonRimosso = 1022;
// Start found the record kept for later by the technician's choice: the
// heading (a record of this version, or of the earlier one), then the parts
// not as before, then how to close it (followed by the record's path).
inline constexpr int16_t VoceRegistroConservato = 1030;
inline constexpr int16_t VoceRegistroConservatoFormatoPrecedente = 1031;
inline constexpr int16_t VoceChiudereRegistroConservato = 1032;
// The same heading for a record left as it was because no choice was made
// (the next connection takes it up again).
inline constexpr int16_t VoceRegistroLasciato = 1027;
inline constexpr int16_t VoceRegistroLasciatoFormatoPrecedente = 1028;
// Start could not read the ECU's identification: whether a record waits for
// it is not known, so nothing starts.
inline constexpr int16_t VoceIdentitaNonLetta = 1033;
// Write back map page 0 with the threshold table and the correction line,
// and the index vectors, saved before step 6 rewrote them; the working axes,
// the map views and their axis headings follow. False when the write failed.
bool RipristinaMappaTaratura();
bool RipristinaVettoriTaratura();
// Before step 6 rewrites them: map page 0 with the threshold table and the
// index vectors read from the ECU, the correction line copied. Code 4 when a
// read fails.
int32_t SalvaMappaTaratura();

// Block transfers of the calibration: good only with pipe result 0 and reply
// status 1. A failed read leaves the block as it was.
bool LeggiBloccoTaratura(size_t n);
bool ScriviBloccoTaratura(size_t n, uint8_t comando);
// Entry base + n of the calibration window, current language.
std::string VoceTune(int32_t n);
// The progress text and bar for PassoTaratura.
void MostraAvanzamento();
// Value k of block n for reading and writing; a scratch 0 when the block
// has no such value.
int32_t& ValoreTaratura(size_t n, size_t k);
// A sample line of the log: clock in ms, sample count, sample mean, TBenzMin,
// TBenzMax, TGasCil, rpm, block 2 value 6, each after a "#".
void ScriviRigaCampione(int32_t k, int32_t m, int32_t giri);
// Whole seconds from now to `fine` (clock microseconds), halves to even.
std::string SecondiRimanenti(double fine);
// Step 6, phase 7: map page 0 rewritten from the tuned correction; phase 8:
// the closing writes and the last confirmation. Each gives a result code.
int32_t RiscriviMappaTaratura();
int32_t ScrittureFinaliTaratura();
// Block 9 reloaded from the "[COM_PGASX]" line of a configuration file; false
// (block unchanged) without the file, the line or a decodable table.
bool LeggiComPGasXDaFile(const std::string& percorso, BloccoParametri& blocco);
// Moves block 9's axis onto the measured pressure (reloaded first from the
// configuration file of the ECU's system configuration, when there is one).
void CentraCompensazionePressioneGas(int32_t pressione, BloccoParametri& blocco);
// The outcome text of a failed run's code.
std::string TestoEsito(int32_t codice);

} // namespace ModTaratura
