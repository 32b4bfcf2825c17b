#pragma once
// The program's one dictionary, created at start-up, and the two helpers that
// read and show an entry of the current language.
#include <cstdint>
#include <string>
#include <vector>

#include <QtCore/QString>

#include "core/ClsLingue.h"
#include "platform/Dialoghi.h"

namespace ModMain {

// Created once at start-up and kept until exit; nullptr before that.
inline ClsLingue* Dizionario = nullptr;

// Entry n of the current language; empty when there is no dictionary.
std::string TestoVoce(int16_t n);
// Charset of the current language (1 when there is no dictionary).
int16_t CharsetCorrente();
// Entry n of the current language, then a new line and `dettagli` (file
// names, numbers: the same in every language); `dettagli` alone when there is
// no such entry (no dictionary, or its own file is the one reported).
QString VoceEDettagli(int16_t n, const QString& dettagli);
// Entry n and `dettagli` (as `VoceEDettagli`) in a box with the critical
// icon and an OK button. While `AvvisiRinviati` is set (the start-up before
// its dictionary is loaded) the box waits, to be shown by
// `MostraAvvisiRinviati` in the language then chosen.
void MostraVoceEDettagli(int16_t n, const QString& dettagli);
inline bool AvvisiRinviati = false;
// Clears `AvvisiRinviati` and shows the boxes that waited, in their order.
void MostraAvvisiRinviati();
// A frame's hex text (a SetCom.ini line, a typed frame) as a box shows it:
// two characters at a time with a space between, so that a long frame wraps
// within the box, blanks already in it kept. A text past the longest whole
// frame shows its start, then "…" and its length (`VoceCaratteriInTutto`).
QString TramaNelBox(const QString& testo);
inline constexpr qsizetype CaratteriTramaNelBox = 2 * (0xFF + 2);
inline constexpr int16_t VoceCaratteriInTutto = 1104;
// Shows entry n of the current language in a box with an OK button only,
// under the program's default title. The text is looked up now, so a language
// change takes effect at once.
void MostraVoce(int16_t n);
// Entries `voci` of the current language one after another, a space between
// them, in one box as MostraVoce's, after `testa` and before `coda` when given
// (`coda` on lines of its own). `vociInChiusura`, when given, stand for
// `voci` once the window's close is asked while the box stands
// (`Piattaforma::ChiusuraSottoIBox`).
void MostraVoci(const std::vector<int16_t>& voci, const std::string& testa = {}, const std::string& coda = {},
                const std::vector<int16_t>& vociInChiusura = {});

// The dialogs' own texts (their buttons and labels, the save dialog's
// question before replacing a file) in the current language; empty when
// there is no such entry.
QString TestoDeiDialoghi(Piattaforma::TestoDialogo testo);
// Entry of the OK button's caption.
inline constexpr int16_t VocePulsanteOk = 905;
// Follows the file's name in the save dialog's question before replacing it.
inline constexpr int16_t VoceDomandaSostituzione = 906;
// The file dialogs' labels "Look in:", "File name:", "Files of type:", their
// open and save buttons (also their titles when the caller gives none), what
// follows a typed name the open dialog does not find, and the side list's
// place that holds every folder.
inline constexpr int16_t VoceCercaIn = 907;
inline constexpr int16_t VoceNomeFile = 908;
inline constexpr int16_t VoceTipoFile = 909;
inline constexpr int16_t VoceApri = 910;
inline constexpr int16_t VoceSalva = 911;
inline constexpr int16_t VoceFileNonTrovato = 912;
inline constexpr int16_t VoceComputer = 913;
// The file dialogs' own: the name of a folder they make, the title of their
// questions before a delete, what follows a name in those questions (an
// ordinary file or folder, a write-protected one), the box when a folder
// cannot be deleted, and what follows a typed folder they do not find.
inline constexpr int16_t VoceNuovaCartella = 960;
inline constexpr int16_t VoceElimina = 961;
inline constexpr int16_t VoceDomandaEliminazione = 962;
inline constexpr int16_t VoceDomandaEliminazioneProtetto = 963;
inline constexpr int16_t VoceCartellaNonEliminata = 964;
inline constexpr int16_t VoceCartellaNonTrovata = 965;
// The language's code ("en", "it"), which names the toolkit's own translations
// of its texts.
inline constexpr int16_t VoceCodiceLingua = 922;

// Entry that says a file was too large to read; the file and its bound follow it.
inline constexpr int16_t VoceFileTroppoGrande = 827;
// Entry that says a row of the flash table lies outside the flash; the file and the row follow it.
inline constexpr int16_t VoceSettoreFuoriFlash = 828;
// Entries that name a settings file that is missing or cannot be read, each
// followed by the file: ConfigScale.ini (the lists stay empty), SetCom.ini
// (the ECU cannot be read), VirUzo.ini (the companion does not start).
inline constexpr int16_t VoceImpostazioniIlleggibili = 925;
inline constexpr int16_t VoceSetComIlleggibile = 926;
inline constexpr int16_t VoceCompagnoSenzaImpostazioni = 927;
// A VirUzo.ini that chooses no ECU (no valid Modo line), followed by the file:
// the companion does not start.
inline constexpr int16_t VoceCompagnoSenzaModo = 918;
// A dictionary that gives no language has no text to say so: this box is
// fixed, in English, and names the file.
void AvvisaDizionarioIlleggibile(const std::string& percorso);
// Entry that says a language choice could not be saved (read-only base folder).
inline constexpr int16_t VoceLinguaNonSalvata = 65;
// After a language choice: when the dictionary could not save it, says so
// once per session (the choice still holds until the program ends).
void AvvisaSeLinguaNonSalvata();
inline bool AvvisoLinguaMostrato = false;

} // namespace ModMain
