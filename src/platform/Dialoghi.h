#pragma once
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Domanda.h"

class QDialog;
class QWidget;

// Every modal dialog, the clipboard and the beep go through here. In the
// program they are the real Qt dialogs; a test switches to scripted mode, in
// which nothing modal is ever shown: answers come from a queue and every call
// is recorded. A real dialog gives the keyboard back, once closed, to the
// window and control that held it before.
namespace Piattaforma {

enum class IconaMessaggio { Nessuna, Critica, Domanda, Esclamazione, Informazione };

// A box with the buttons of `domanda`: the real one presses its default on
// Enter and gives its safe answer on Esc and on the close box (and when the
// program's end closes it, or it is asked for after that).
// `testoInChiusura`, when given, is what the box says instead once the main
// window's close has been asked while it stands under `ChiusuraSottoIBox`.
RispostaMessaggio MostraMessaggio(const QString& testo, const QString& titolo,
                                  IconaMessaggio icona = IconaMessaggio::Nessuna,
                                  Domanda domanda = PulsantiMessaggio::Ok, const QString& testoInChiusura = {});

// While one lives (a change being written, its box included), the boxes
// `MostraMessaggio` shows hold the program's input as a modal box does but
// let the main window's close through: the toolkit drops a window's close
// under a modal box without a word, and a close asked while a change ends
// must reach the program, which ends once the change has.
class ChiusuraSottoIBox {
public:
    ChiusuraSottoIBox();
    ~ChiusuraSottoIBox();
    ChiusuraSottoIBox(const ChiusuraSottoIBox&) = delete;
    ChiusuraSottoIBox& operator=(const ChiusuraSottoIBox&) = delete;
};

// A box with OK alone that the caller does not wait for: shown, and the call
// returns. While it stands, the same text shown again brings it to the front
// instead of opening a second one. For a word to the user from a handler that
// runs inside another one's wait (a close asked for while a firmware update
// waits for the ECU), which a modal box would hold until it is answered.
void AvvisaSenzaAttendere(const QString& testo, const QString& titolo,
                          IconaMessaggio icona = IconaMessaggio::Informazione);

// A dialog of the program's own, modal: its result (QDialog's). Every modal
// dialog the program opens runs here; scripted, nothing is shown and the
// result is "rejected".
int EseguiDialogo(QDialog& dialogo);

// Input box: the typed text, or nothing when the user cancels.
std::optional<QString> ChiediTesto(const QString& domanda, const QString& titolo,
                                   const QString& predefinito = {});

// Open and save dialogs: the chosen path, or nothing when cancelled. Both are
// the toolkit's own widget dialog, listing names only, with the texts of
// `ImpostaTesti`; the open dialog tells, and stays open, when the typed file
// does not exist.
// `filtro` uses Qt's form, for example "Configuration (*.qdl)". A name typed
// into the save dialog that does not end with an extension of the chosen
// filter (the first one unless the user picks another) gets its extension, so
// that the open dialog with the same filter lists the file; the dialog asks
// before replacing the file so named.
std::optional<QString> ScegliFileDaAprire(const QString& titolo, const QString& cartella,
                                          const QString& filtro);
std::optional<QString> ScegliFileDaSalvare(const QString& titolo, const QString& percorso,
                                           const QString& filtro);

// The name patterns of every filter in `filtro` ("*.vfl", "*.txt" ...).
QStringList ModelliFiltro(const QString& filtro);
// `percorso` with "." and the extension of the first pattern of the first
// filter in `filtro` unless its file name already ends with one of that
// filter's extensions (in either case); as it is when the first pattern names
// no single extension ("*.*").
QString ConEstensioneDelFiltro(const QString& percorso, const QString& filtro);

void ImpostaAppunti(const QString& testo);
QString LeggiAppunti();

// A tone of the given frequency (Hz) and length (ms); silent where no sound
// output exists.
void Suona(int frequenzaHz, int durataMs);

// The window and the control that hold the keyboard when this is made get it
// back when it goes: a dialog or a screen that took the keyboard, or that
// disabled the window behind it, leaves the keys where they were.
class FuocoConservato {
public:
    FuocoConservato();
    ~FuocoConservato();
    FuocoConservato(const FuocoConservato&) = delete;
    FuocoConservato& operator=(const FuocoConservato&) = delete;

private:
    QPointer<QWidget> finestra_;
    QPointer<QWidget> controllo_;
};

// The waits for the user: every box and dialog shown here, and each window
// of the program's own that a handler waits on with a loop of its own
// (registered with `AttesaUtente`). When the program ends, `ChiudiAttese`
// closes them all: each answers as nobody's answer (a box its safe answer; no
// text, no file, "rejected"), and any asked for later answers so at once,
// showing nothing, so that every waiting handler unwinds and none opens again. What must not happen under a handler parked in a wait
// (its page freed, the event loop ended) waits for the last one to end
// (`DopoLeAttese`).
class AttesaUtente {
public:
    // `chiudi` ends the wait as the user's cancel would; it runs at once when
    // the waits are closed already.
    explicit AttesaUtente(std::function<void()> chiudi);
    ~AttesaUtente();
    AttesaUtente(const AttesaUtente&) = delete;
    AttesaUtente& operator=(const AttesaUtente&) = delete;
    // True once the wait was closed by `ChiudiAttese`, not by the user.
    bool Chiusa() const { return chiusa_; }

private:
    friend void ChiudiAttese();
    std::function<void()> chiudi_;
    bool chiusa_ = false;
};

// The waits open now, on either stack.
int AtteseAperte();
// Every open wait closed, and every later one refused, until `AmmettiAttese`.
void ChiudiAttese();
bool AtteseChiuse();
// Waits allowed again (a new main window: the program runs).
void AmmettiAttese();
// `azione` run once no wait is open: at once when none is, otherwise as the
// last one ends, on the stack of the handler that waited in it (before that
// handler goes on).
void DopoLeAttese(std::function<void()> azione);

// The main window, once it exists: the dialogs open on it (or on the window
// of the program that holds the keyboard, when another one does).
void ImpostaFinestraPadre(QWidget* padre);

// A window that never owns a dialog (the start-up splash, which ends when
// one opens): a dialog that opens while it holds the keyboard opens on the
// window that owns it.
void NessunDialogoSu(QWidget* finestra);

// The title of every message and input box whose caller gives none: the one
// place that decides the program's box title (only the boxes with fixed
// titles of their own give one); until it is set, or when empty, the
// toolkit's own.
void ImpostaTitoloPredefinito(const QString& titolo);

// The texts the real dialogs show of their own, beside the caller's.
enum class TestoDialogo {
    // Buttons of the message and input boxes; Annulla also of the file dialogs.
    Ok,
    Annulla,
    Si,
    No,
    Interrompi,
    Riprova,
    Ignora,
    // Follows the file's name in the save dialog's question before it replaces the file.
    DomandaSostituzione,
    // The file dialogs' labels.
    CercaIn,
    NomeFile,
    TipoFile,
    // The open and save buttons (Apri also while a folder is chosen, which it
    // opens), and the file dialogs' titles when the caller gives none.
    Apri,
    Salva,
    // Follows the typed name when the open dialog finds no such file.
    FileNonTrovato,
    // The place that holds every folder, in the file dialogs' side list.
    Computer,
    // The name the file dialogs give a folder they make.
    NuovaCartella,
    // The title of the file dialogs' questions before they delete a file or folder.
    Elimina,
    // Follow the name of the file or folder in those questions: an ordinary
    // one, and one that is write-protected.
    DomandaEliminazione,
    DomandaEliminazioneProtetto,
    // The box when a folder cannot be deleted.
    CartellaNonEliminata,
    // Follows the typed name when the file dialogs find no such folder.
    CartellaNonTrovata,
    // Not shown: the language's code ("it"), which names the toolkit's own
    // translations (its catalogue qtbase_<code>) of every text of its own that
    // none above gives (the file dialogs' context menu, tooltips, column
    // headers and file types, the text fields' menu).
    CodiceLingua,
};
// The texts above in the program's language, asked for each time a dialog
// shows one (so that a language change holds at once); an empty text, or no
// function, leaves the toolkit's own.
void ImpostaTesti(std::function<QString(TestoDialogo)> testo);

namespace Copione {

enum class Tipo { Messaggio, Testo, Apri, Salva, Suono, Dialogo };

// How a box is answered without a button being named: Enter (its default),
// Esc, its close box, or the program's end while it stands, which runs
// `ChiudiAttese` as the real exit path does (the test admits the waits again
// with `AmmettiAttese`); the last three give its safe answer.
enum class Gesto { Invio, Esc, Chiusura, FineDelProgramma };

struct Evento {
    Tipo tipo = Tipo::Messaggio;
    QString testo;
    QString titolo;
    QString filtro; // file dialogs
    // testo and titolo of a Dialogo: its window title and class name
    IconaMessaggio icona = IconaMessaggio::Nessuna;
    // A box's buttons, its safe answer and its default, and the answer it gave.
    PulsantiMessaggio pulsanti = PulsantiMessaggio::Ok;
    RispostaMessaggio sicura = RispostaMessaggio::Ok;
    RispostaMessaggio predefinita = RispostaMessaggio::Ok;
    RispostaMessaggio risposta = RispostaMessaggio::Ok;
    // True for a box the caller did not wait for (`AvvisaSenzaAttendere`).
    bool senzaAttesa = false;
    int frequenzaHz = 0;
    int durataMs = 0;
};

// Scripted mode on (and every queue, record and hook cleared) or off.
void Attiva(bool attivo = true);
bool Attivo();
// Answers for the next message boxes, a button or a gesture; without one the
// box is answered by Enter.
void AccodaRisposta(RispostaMessaggio r);
void AccodaRisposta(Gesto g);
// Answers for input boxes and file dialogs; nothing means "cancelled".
void AccodaTesto(std::optional<QString> t);
void AccodaFile(std::optional<QString> percorso);
// What the test does while each scripted box or dialog stands open, where
// the real one runs its own event loop (for example events until something
// has happened); the answer follows. Nothing: the answer comes at once.
void ImpostaFinestraAperta(std::function<void()> aperta);
const std::vector<Evento>& Eventi();
std::vector<Evento> Messaggi(); // only the message boxes
// Queues, record and the open-window hook cleared.
void Azzera();

} // namespace Copione
} // namespace Piattaforma
