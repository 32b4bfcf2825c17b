/*
 * Gathers helpers for waiting while events run, testing files and folders, converting hex and
 * numbers to text, reading locale and system data, and filling or reading Qt widgets. Most work
 * only on their arguments, but number texts depend on the shared SeparatoreDecimale and
 * SistemaOperativoVecchio on the shared VersioneSistema, so both must be set before those calls.
 * Failures are reported in different ways: hex conversion gives an empty text, while CreaCartella
 * and FormattaNumero throw.
 */
#include "core/ModGlobFunct.h"

#include "core/Applicazione.h"
#include "core/Conversioni.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "platform/PilaSeparata.h"
#include "platform/Processi.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTableWidget>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace ModGlobFunct {

namespace {

// Hex text limits of the original helpers: longer texts give the empty text.
constexpr size_t MassimoCoppieHex = 16383;
// Counts the bytes to encode, not the digits produced. Decoding stops at 16383 pairs, so a text of
// 20000 bytes can be encoded but its hex does not decode back.
constexpr size_t MassimoCaratteriHex = 32767;

constexpr char CifreHex[] = "0123456789ABCDEF";

// Value of a hex digit, -1 for any other character.
constexpr int ValoreHex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// `hex` read as pairs; an odd text reads as if a "0" stood in front.
std::string DecodificaHex(std::string_view hex) {
    const bool dispari = hex.size() % 2 != 0;
    const size_t coppie = (hex.size() + 1) / 2;
    if (coppie > MassimoCoppieHex) return {};
    std::string byte(coppie, '\0');
    size_t i = 0;
    for (size_t k = 0; k < coppie; ++k) {
        int alto = 0;
        // For "ABC" there are two pairs: the first takes 0 as its high digit without consuming a
        // character and gives 0x0A, the second reads "BC".
        if (!(dispari && k == 0)) alto = ValoreHex(static_cast<unsigned char>(hex[i++]));
        const int basso = ValoreHex(static_cast<unsigned char>(hex[i++]));
        // One character that is not a hex digit discards the whole result, so a caller never gets
        // a partly decoded text.
        if (alto < 0 || basso < 0) return {};
        byte[k] = static_cast<char>(alto * 16 + basso);
    }
    return byte;
}

// Takes one character where FormattaNumero inserts the whole separator text; an empty separator
// counts as a point.
char SeparatoreCarattere() { return SeparatoreDecimale.empty() ? '.' : SeparatoreDecimale[0]; }

} // namespace

double LeggiMicrosecondi() { return Piattaforma::MicrosecondiMonotoni(); }

void AttendiMicrosecondi(double us) { AttendiMicrosecondi(us, nullptr); }

// True when `finito` reports the end, false when the time runs out. Events are handled at least
// once, and `finito` is asked before the clock, so an end that arrives in the last round still
// counts. Event handlers can run inside this call, so a caller must not assume its state is
// unchanged afterwards.
bool AttendiMicrosecondi(double us, const std::function<bool()>& finito) {
    const double inizio = LeggiMicrosecondi();
    // A NaN or negative request waits for one pass only.
    const double obiettivo = inizio + (us > 0.0 ? us : 0.0);
    int cessioneMs = 0;
    for (;;) {
        Piattaforma::CediEventi(cessioneMs);
        if (finito && finito()) return true;
        const double adesso = LeggiMicrosecondi();
        if (adesso >= obiettivo) return false;
        // With only the clock to wait for, the events run as they come until
        // the last millisecond of the wait, which is slept; an end is looked
        // for at a round each millisecond.
        cessioneMs = finito ? 0 : Piattaforma::MillisecondiReali(obiettivo - adesso);
        // Reached on each round with `finito`, and without it once the remaining time converts to
        // 0 ms. The clock is read again afterwards, so a pause that ends early only costs another
        // round.
        if (cessioneMs == 0) Piattaforma::PausaBreve(obiettivo - adesso);
    }
}

bool EsisteFile(const std::string& percorso) {
    if (percorso.empty()) return false;
    // Opening also tests the permission: a file that exists but cannot be read by this process
    // gives false.
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // A folder opens for reading here, but it is not a file.
    const bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return ok;
}

bool EsisteCartella(const std::string& percorso) {
    if (percorso.empty()) return false;
    struct stat st {};
    return ::stat(percorso.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only, so a missing parent throws, as does a file already standing under that
// name. An existing folder is left alone.
void CreaCartella(const std::string& percorso) {
    if (EsisteCartella(percorso)) return;
    if (::mkdir(percorso.c_str(), 0777) != 0)
        throw std::runtime_error("cannot create folder " + percorso + ": " + std::strerror(errno));
}

// Cuts the path before its last slash: "/opt/app/bin" gives "/opt/app". With fewer than two
// slashes, as in "/app", the result is empty.
std::string CalcolaCartellaBase(const std::string& percorso) {
    size_t barre = 0;
    size_t ultima = 0;
    for (size_t i = 0; i < percorso.size(); ++i) {
        if (percorso[i] == '/') {
            ++barre;
            ultima = i;
        }
    }
    if (barre < 2) return {};
    return percorso.substr(0, ultima);
}

// Chosen for a modifiable string, and changes it: the caller's "ABC" becomes "0ABC", even when the
// decoding then fails. A const or temporary argument goes to the overload below, which gives the
// same result without touching the text.
std::string ConvertiHexInTesto(std::string& hex) {
    if (hex.size() % 2 != 0) hex.insert(hex.begin(), '0');
    return DecodificaHex(hex);
}

std::string ConvertiHexInTesto(const std::string& hex) { return DecodificaHex(hex); }

std::string ConvertiTestoInHex(const std::string& byte) {
    if (byte.size() > MassimoCaratteriHex) return {};
    std::string hex(byte.size() * 2, '\0');
    for (size_t i = 0; i < byte.size(); ++i) {
        // Without the unsigned cast a byte such as 0xE9 could be negative, and the shift would
        // index outside the digit table.
        const auto b = static_cast<unsigned char>(byte[i]);
        hex[2 * i] = CifreHex[b >> 4];
        hex[2 * i + 1] = CifreHex[b & 0x0F];
    }
    return hex;
}

// An empty text returns false and leaves `byte` as it was, unlike the reverse conversion, which
// clears its output.
bool ConvertiTestoInByte(const std::string& testo, std::vector<uint8_t>& byte) {
    if (testo.empty()) return false;
    byte.assign(testo.begin(), testo.end());
    return true;
}

bool ConvertiByteInTesto(const std::vector<uint8_t>& byte, std::string& testo) {
    if (byte.empty()) {
        testo.clear();
        return false;
    }
    testo.assign(byte.begin(), byte.end());
    return true;
}

// Scales to a whole number, pads with zeros, then inserts the separator: 3.14 with 2 decimals and
// 2 minimum digits goes 314, "0314", "03.14" with a point as separator. Out-of-range counts are
// corrected in the caller's variables too.
std::string FormattaNumero(double valore, int32_t& decimali, int32_t& cifreMinime) {
    if (cifreMinime < 1) cifreMinime = 1;
    if (decimali < 0) decimali = 0;
    const double n = Conv::ArrotondaPari(valore * std::pow(10.0, decimali));
    // The limit applies to the scaled value: 2147484 passes with 2 decimals but throws with 3. NaN
    // and infinity must be stopped before the cast, which has no defined result for them.
    if (!std::isfinite(n) || std::fabs(n) > 2147483647.0)
        throw std::overflow_error("number outside the formatter's range");
    const auto unita = static_cast<int64_t>(n);
    std::string cifre = std::to_string(unita < 0 ? -unita : unita);
    const size_t lunghezza = static_cast<size_t>(decimali) + static_cast<size_t>(cifreMinime);
    if (cifre.size() < lunghezza) cifre.insert(0, lunghezza - cifre.size(), '0');
    if (decimali > 0) cifre.insert(cifre.size() - static_cast<size_t>(decimali), SeparatoreDecimale);
    // The sign goes in last so that the padding zeros stay behind it. It follows the rounded
    // number, so -0.001 with 2 decimals gives "0.00" without a minus.
    if (unita < 0) cifre.insert(cifre.begin(), '-');
    return cifre;
}

// Digits beyond `decimali` are cut, not rounded: 12999 with 1 decimal gives "12.9". The caller's
// `decimali` is brought into 0..3.
std::string FormattaNumeroZeri(int32_t millesimi, int32_t& decimali) {
    if (decimali < 0) decimali = 0;
    if (decimali > 3) decimali = 3;
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t v = millesimi;
    std::string s = std::to_string(v < 0 ? -v : v);
    // Four digits guarantee one before the separator: 5 becomes "0005" and, with 3 decimals,
    // "0.005".
    if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
    std::string r = s.substr(0, s.size() - 3);
    if (decimali > 0) r += SeparatoreDecimale + s.substr(s.size() - 3, static_cast<size_t>(decimali));
    if (v < 0) r.insert(r.begin(), '-');
    return r;
}

std::string LeggiInfoLocale(int32_t locale, int32_t tipo) {
    // Only the decimal separator (type 14) is asked for; the locale id 0 means
    // the user's settings, here the current numeric locale.
    constexpr int32_t TipoSeparatoreDecimale = 14;
    if (tipo != TipoSeparatoreDecimale) return {};
    // Follows the process's numeric locale, which is "C" until setlocale changes it. The text is
    // copied because later calls may overwrite the library's buffer.
    const char* s = ::nl_langinfo(RADIXCHAR);
    return s ? std::string(s) : std::string();
}

std::string LeggiVersioneSistema(RecordVersioneSistema& v) {
    struct utsname u {};
    if (::uname(&u) != 0) return {};
    // The platform id has no meaning on this system and is left as it is.
    v.NomeSistemaOperativo = u.sysname;
    // Release "6.1.0-18-amd64": version "6.1", build "0"; the kernel's build
    // text stands in the service-pack field.
    const std::string rilascio = u.release;
    std::vector<std::string> numeri(3);
    size_t k = 0;
    for (char c : rilascio) {
        if (c >= '0' && c <= '9') numeri[k] += c;
        else if (c == '.' && k < 2) ++k;
        else break;
    }
    v.Versione = (numeri[0].empty() ? "0" : numeri[0]) + "." + (numeri[1].empty() ? "0" : numeri[1]);
    v.Build = numeri[2].empty() ? "0" : numeri[2];
    v.ServicePack = u.version;
    return {};
}

std::vector<std::string> ElencaProcessi() {
    std::vector<std::string> nomi;
    for (auto& p : Piattaforma::ElencaProcessiInEsecuzione()) nomi.push_back(std::move(p.nome));
    return nomi;
}

void RiempiComboDaLista(const std::string& lista, QComboBox* combo, int32_t divisore, int32_t charset) {
    if (!combo) return;
    // Cleared before the list is checked, so an empty list empties the combo. The first item added
    // then becomes current, and slots connected to that change run during the filling.
    combo->clear();
    if (lista.empty()) return;
    for (const auto& voce : Conv::Split(lista, "|")) {
        std::string testo = voce;
        // A divisor of 0 means the items are shown as written. Otherwise "125" with divisor 10
        // becomes 12.5 with the current separator, and an item that is not a number keeps its
        // text.
        if (divisore != 0)
            if (const auto v = Conv::CDbl(voce))
                testo = Conv::NumeroGenerale(*v / divisore, SeparatoreCarattere());
        combo->addItem(Piattaforma::TestoDaCharset(testo, charset));
    }
}

// An empty list leaves `valori` untouched. Unreadable items become 0 and keep their place:
// "10|x|30" gives 10, 0, 30.
void DividiLista(const std::string& lista, std::vector<int32_t>& valori) {
    if (lista.empty()) return;
    const auto voci = Conv::Split(lista, "|");
    valori.assign(voci.size(), 0);
    for (size_t i = 0; i < voci.size(); ++i) valori[i] = Conv::CLng(voci[i]).value_or(0);
}

void MostraErrore(const std::string& testo, const std::string& parteTitolo, bool erroreSistema,
                  int32_t codice, const std::string& descrizione) {
    // 3146 is a data-access error of the original toolkit that is not reported
    // as a run-time error here.
    constexpr int32_t ErroreEscluso = 3146;
    std::string messaggio = parteTitolo + "Error" + testo + ":\r";
    if (codice != 0 && (codice != ErroreEscluso || erroreSistema)) {
        messaggio += '\r';
        // Codes outside 0..99999 are written as eight hex digits of their 32-bit pattern:
        // -2147467259 appears as "-2147467259 = &H80004005" without its decimal part, that is " =
        // &H80004005".
        if (codice >= 0 && codice < 100000) {
            messaggio += std::to_string(codice);
        } else {
            const auto u = static_cast<uint32_t>(codice);
            messaggio += " = &H";
            for (int s = 28; s >= 0; s -= 4) messaggio += CifreHex[(u >> s) & 0x0F];
        }
        messaggio += " - ";
        if (!erroreSistema) messaggio += descrizione;
    }
    // Override cursors need a GUI application and form a stack, so the arrow shown over a busy
    // cursor must be matched by one restore after the box closes.
    const bool cursore = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursore) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(messaggio, 1),
                                 QString::fromLatin1(Applicazione::TitoloApplicazione) + QStringLiteral(": Error"),
                                 Piattaforma::IconaMessaggio::Esclamazione, Piattaforma::PulsantiMessaggio::Ok);
    if (cursore) QGuiApplication::restoreOverrideCursor();
}

void ImpostaColoreStato(QWidget* forma, int32_t stato) {
    if (!forma) return;
    QColor bordo;
    QColor riempimento;
    switch (stato) {
    case 0: bordo = QColor(128, 0, 0); riempimento = QColor(255, 0, 0); break;
    case 1: bordo = QColor(128, 128, 0); riempimento = QColor(255, 255, 0); break;
    case 2: bordo = QColor(0, 128, 0); riempimento = QColor(0, 255, 0); break;
    default: return;
    }
    QPalette tavolozza = forma->palette();
    bool cambiata = false;
    const auto imposta = [&](QPalette::ColorRole ruolo, const QColor& colore) {
        // The comparison looks at each group, but setColor without a group sets all three, so the
        // first difference settles the role and ends the lambda.
        for (auto gruppo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (tavolozza.color(gruppo, ruolo) != colore) {
                tavolozza.setColor(ruolo, colore);
                cambiata = true;
                return;
            }
        }
    };
    imposta(QPalette::WindowText, bordo);
    imposta(QPalette::Window, riempimento);
    // Writing the palette repaints the lamp: only when a colour changed.
    if (cambiata) forma->setPalette(tavolozza);
}

void CentraControllo(QWidget* figlio, QWidget* contenitore) {
    if (!figlio || !contenitore) return;
    // 450 twips above the middle, at 15 twips per pixel.
    constexpr int Rialzo = 450 / 15;
    // In a 400x300 container a 100x100 child lands at x 150 and y 100 - 30 = 70. The position
    // counts from the child's parent, so `contenitore` is expected to be that parent.
    int x = (contenitore->width() - figlio->width()) / 2;
    int y = (contenitore->height() - figlio->height()) / 2 - Rialzo;
    // A child larger than the container, or pushed above it by the raise, keeps its top left
    // corner visible.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    figlio->move(x, y);
}

// Returns the text and does not touch the clipboard itself. Row 0 and column 0 serve as headings:
// rows 2 to 3 of columns 1 to 2 give a line with a leading tab and the two column headings, then
// each row's heading and cells, parted by tabs. The last row ends with a tab instead of a line
// break.
QString CopiaGrigliaInAppunti(const QTableWidget* griglia) {
    if (!griglia) return {};
    int riga = griglia->currentRow();
    int colonna = griglia->currentColumn();
    int riga1 = riga, riga2 = riga, colonna1 = colonna, colonna2 = colonna;
    const auto selezioni = griglia->selectedRanges();
    if (!selezioni.isEmpty()) {
        const auto& s = selezioni.front();
        if (riga < 0 || colonna < 0) {
            riga1 = s.topRow();
            riga2 = s.bottomRow();
            colonna1 = s.leftColumn();
            colonna2 = s.rightColumn();
        } else {
            // The current cell stretches the first selected range: cell (5,1) with rows 1 to 2 and
            // columns 3 to 4 copies rows 1 to 5 of columns 1 to 4. Further ranges are ignored.
            riga1 = std::min(riga, s.topRow());
            riga2 = std::max(riga, s.bottomRow());
            colonna1 = std::min(colonna, s.leftColumn());
            colonna2 = std::max(colonna, s.rightColumn());
        }
    }
    if (riga1 < 0 || colonna1 < 0) return {};
    const auto cella = [griglia](int r, int c) {
        // A cell that was never filled has no item; the empty text keeps the columns aligned.
        const QTableWidgetItem* it = griglia->item(r, c);
        return it ? it->text() : QString();
    };
    const QString tab = QStringLiteral("\t");
    const QString crlf = QStringLiteral("\r\n");
    QString t = tab;
    for (int c = colonna1; c <= colonna2; ++c) {
        t += cella(0, c);
        t += c < colonna2 ? tab : crlf;
    }
    for (int r = riga1; r <= riga2; ++r) {
        t += cella(r, 0);
        t += tab;
        for (int c = colonna1; c <= colonna2; ++c) {
            t += cella(r, c);
            if (c < colonna2) t += tab;
        }
        t += r < riga2 ? crlf : tab;
    }
    return t;
}

// An exact, case-sensitive match on the stored name; a name taken from uname, such as "Linux",
// gives false.
bool SistemaOperativoVecchio() {
    const std::string& nome = VersioneSistema.NomeSistemaOperativo;
    return nome == "Windows 95" || nome == "Windows 98" || nome == "Win32s";
}

} // namespace ModGlobFunct
