#include "link/ModPipe.h"

#include <QtCore/QString>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ModBlckFile.h"
#include "core/ModMainDizionario.h"
#include "link/ModBlckTrame.h"
#include "link/ModMainPorte.h"
#include "link/RigheVirUzo.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Dialoghi.h"
#include "platform/Orologio.h"
#include "platform/PilaSeparata.h"
#include "platform/Processi.h"

extern char** environ;

namespace ModPipe {
namespace {

// The length field of a request packet is 16 bits.
constexpr size_t LunghezzaMassimaPacchetto = 0xFFFF;

int fdRichiesta = -1; // write end of the request pipe (companion's standard input)
int fdRisposta = -1;  // read end of the reply pipe (companion's standard output)
pid_t pidCompagno = 0;
// The companion died while we talked to it: reported once, then every
// transaction fails quietly as a time-out until it is started again.
bool compagnoPerso = false;
// A transaction waits for its reply: the link belongs to it until it ends.
// Its wait lets events run, and the link tick's stack and the events' take
// turns, so another transaction could begin from either; it is refused, or it
// would take this one's reply (or discard it as a stale one).
bool transazioneInCorso = false;
// The number of the last transaction, 1 to 255: sent in byte 4 of its
// request, given back by the companion in byte 4 of its reply. A reply that
// comes after its transaction's wait ran out carries an earlier number, so
// the transaction waiting now skips it instead of taking it as its own.
uint8_t numeroTransazione = 0;

uint8_t NumeroSeguente() {
    if (++numeroTransazione == 0) numeroTransazione = 1;
    return numeroTransazione;
}

// A whole reply packet numbered for another transaction. A reply with no
// number (0) comes from a companion that gives none back, and is taken.
bool RispostaDiUnAltraTransazione(const std::string& pacchetto, uint8_t numero) {
    if (pacchetto.size() < 8) return false;
    const auto suo = static_cast<uint8_t>(pacchetto[4]);
    return suo != 0 && suo != numero;
}

void Messaggio(const QString& testo, const QString& titolo = {},
               Piattaforma::IconaMessaggio icona = Piattaforma::IconaMessaggio::Nessuna) {
    Piattaforma::MostraMessaggio(testo, titolo, icona);
}

void Chiudi(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int ByteInAttesa() {
    int n = 0;
    if (fdRisposta < 0 || ::ioctl(fdRisposta, FIONREAD, &n) != 0) return 0;
    return n;
}

// Bytes left in the reply pipe by an earlier transaction (a late reply, or the
// tail of a reply that was cut short) would otherwise be read as this reply.
void ScartaByteInAttesa() {
    char buf[512];
    while (ByteInAttesa() > 0) {
        const ssize_t r = ::read(fdRisposta, buf, sizeof buf);
        if (r <= 0) break;
    }
}

bool ScriviTutto(const std::string& pacchetto, std::string& errore, bool& morto) {
    morto = false;
    if (fdRichiesta < 0) {
        errore = "the communication process is not running";
        return false;
    }
    size_t fatto = 0;
    while (fatto < pacchetto.size()) {
        const ssize_t w = ::write(fdRichiesta, pacchetto.data() + fatto, pacchetto.size() - fatto);
        if (w > 0) {
            fatto += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The companion is not reading: give it a moment, then give up.
            pollfd p{fdRichiesta, POLLOUT, 0};
            if (::poll(&p, 1, 200) > 0 && (p.revents & POLLOUT)) continue;
            errore = "the communication process does not read its input";
            return false;
        }
        // Nobody reads the request pipe any more: the companion has ended.
        morto = w < 0 && errno == EPIPE;
        errore = w < 0 ? std::strerror(errno) : "nothing written";
        return false;
    }
    return true;
}

void MessaggioTempoScaduto() {
    Messaggio(QStringLiteral("Error 007 - Time Out"), {},
              Piattaforma::IconaMessaggio::Informazione);
}

// No reply came (the companion gone, or silent past the wait): the exchange
// failed, so the link is not reported good any more; the status of the last
// reply that came would otherwise read as this exchange's success.
void AlzaFlagTempoScaduto() {
    StatoRisposta = 0;
    ModMain::LineaPersa = 1;
    ModMain::RiconnessioneRichiesta = 0;
    ModMain::UscitaRichiesta = 1;
}

// The companion ends at once on a VirUzo.ini that is there but that it cannot
// read, or that chooses no ECU, which shows here only as a lost companion at
// the first exchange: the file is named first (one over its bound by the
// reader's own box).
void AvvisaImpostazioniCompagno(const std::string& percorso) {
    struct stat st {};
    if (::stat(percorso.c_str(), &st) != 0) return; // missing: the companion's defaults
    if (!ModBlck::EntroDimensioneMassima(percorso, ModMain::DimensioneMassimaVirUzoIni)) return;
    const auto testo = ModBlck::LeggiFileIntero(percorso, ModMain::DimensioneMassimaVirUzoIni, false);
    if (!testo)
        ModMain::MostraVoceEDettagli(ModMain::VoceCompagnoSenzaImpostazioni, QString::fromLocal8Bit(percorso.c_str()));
    else if (RigheVirUzo::ModoScelto(*testo) == RigheVirUzo::Modo::NonValido)
        ModMain::MostraVoceEDettagli(ModMain::VoceCompagnoSenzaModo, QString::fromLocal8Bit(percorso.c_str()));
}

// The globals a reply leaves for its caller to read. The line's mode and the
// port found are not among them: they are the companion's state as its last
// reply told it, which a later transaction's reply tells more recently (a
// mode kept to be set again later must be the one the companion has).
struct GlobaliRisposta {
    std::string dati;
    int32_t codice, stato, stato2, stato5;
    static GlobaliRisposta Attuali() {
        return {DatiRispostaPipe, CodiceRispostaPipe, StatoRisposta, StatoRisposta2, StatoRisposta5};
    }
    void Rimetti() const {
        DatiRispostaPipe = dati;
        CodiceRispostaPipe = codice;
        StatoRisposta = stato;
        StatoRisposta2 = stato2;
        StatoRisposta5 = stato5;
    }
};

// Builds and writes one request packet; false with the reason otherwise.
bool ScriviPacchetto(int32_t codice, uint8_t h1, uint8_t h2, uint8_t h3, uint8_t h4, uint8_t h5,
                     const std::string& dati, std::string& errore, bool& morto) {
    morto = false;
    const size_t lunghezza = dati.size() + 8;
    if (lunghezza > LunghezzaMassimaPacchetto) {
        errore = "packet longer than 65535 bytes";
        return false;
    }
    std::string p;
    p.reserve(lunghezza);
    p += static_cast<char>(lunghezza & 0xFF);
    p += static_cast<char>((lunghezza >> 8) & 0xFF);
    p += static_cast<char>(codice & 0xFF);
    for (const uint8_t h : {h1, h2, h3, h4, h5}) p += static_cast<char>(h);
    p += dati;
    return ScriviTutto(p, errore, morto);
}

// The companion is gone: pipes closed, process reaped, later transactions quiet.
void SegnaCompagnoPerso() {
    TerminaProcessoCom();
    compagnoPerso = true;
}

} // namespace

void AvviaProcessoCom() { AvviaProcessoCom(Piattaforma::CartellaProgramma()); }

bool AvviaProcessoCom(const std::string& cartellaProgramma) {
    TerminaProcessoCom();
    AvvisaImpostazioniCompagno(cartellaProgramma + "/VirUzo.ini");
    // A companion that dies must turn writes into an error, not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    int richiesta[2];
    int risposta[2];
    if (::pipe2(richiesta, O_CLOEXEC) != 0) {
        Messaggio(QStringLiteral("Error 004 - CreatePipe(hPipeRead, hPipeWrite, sa, 0)"));
        return false;
    }
    if (::pipe2(risposta, O_CLOEXEC) != 0) {
        Messaggio(QStringLiteral("Error 004 - CreatePipe(hPipeRead1, hPipeWrite1, sa, 0)"));
        ::close(richiesta[0]);
        ::close(richiesta[1]);
        return false;
    }

    const std::string programma = cartellaProgramma + "/VirUzo";
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, richiesta[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&azioni, risposta[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(programma.c_str()), nullptr};
    pid_t pid = 0;
    const int esito = ::posix_spawn(&pid, programma.c_str(), &azioni, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&azioni);

    // The companion's ends live on in the companion only, so that its exit
    // shows here as a broken pipe.
    ::close(richiesta[0]);
    ::close(risposta[1]);
    if (esito != 0) {
        ::close(richiesta[1]);
        ::close(risposta[0]);
        Messaggio(QStringLiteral("Error 005 - Can't create process"));
        return false;
    }
    fdRichiesta = richiesta[1];
    fdRisposta = risposta[0];
    ::fcntl(fdRichiesta, F_SETFL, ::fcntl(fdRichiesta, F_GETFL) | O_NONBLOCK);
    ::fcntl(fdRisposta, F_SETFL, ::fcntl(fdRisposta, F_GETFL) | O_NONBLOCK);
    pidCompagno = pid;
    return true;
}

void TerminaProcessoCom() {
    compagnoPerso = false;
    Chiudi(fdRichiesta);
    Chiudi(fdRisposta);
    if (pidCompagno > 0) {
        int stato = 0;
        // End of input ends the companion; do not hang on one that ignores it.
        for (int i = 0; i < 200; ++i) {
            const pid_t r = ::waitpid(pidCompagno, &stato, WNOHANG);
            if (r == pidCompagno || r < 0) {
                pidCompagno = 0;
                return;
            }
            ::usleep(5000);
        }
        ::kill(pidCompagno, SIGKILL);
        ::waitpid(pidCompagno, &stato, 0);
        pidCompagno = 0;
    }
}

int32_t PidProcessoCom() { return static_cast<int32_t>(pidCompagno); }

namespace {

// The gate every ECU frame passes on its way to the companion: one whole
// request frame (`TramaIntera`: its start, length and check bytes), and,
// without the permission of a named write, one whose command the table names
// as a read (`TramaDiLettura`). Anything else is not sent.
bool PassaIlCancello(const std::string& trama, bool conPermesso) {
    return conPermesso ? TramaIntera(trama) : TramaDiLettura(trama);
}

bool FuoriDalCancello(int32_t codice, const std::string& dati) {
    return codice == PIPE_ECU_FRAME && !PassaIlCancello(dati, false);
}

} // namespace

EsitoTransazione WritePipe(int32_t codice, uint8_t h1, uint8_t h2, uint8_t h3, uint8_t h4, uint8_t h5,
                           const std::string& dati) {
    if (FuoriDalCancello(codice, dati)) return EsitoTransazione::RifiutataFuoriOrigine;
    std::string errore;
    bool morto = false;
    if (ScriviPacchetto(codice, h1, h2, h3, h4, h5, dati, errore, morto)) return EsitoTransazione::Fatta;
    Messaggio(QStringLiteral("WritePipe_Err: ") + QString::fromLocal8Bit(errore.c_str()));
    return EsitoTransazione::Scaduta;
}

namespace {

EsitoTransazione Transazione(int32_t codice, const std::string& dati, int32_t attesaUs, std::string& risposta);
EsitoTransazione Analizzata(const std::string& letto, std::string& risposta);

// The reply packet the companion writes for `dati`, the line's mode and port
// as the last reply left them.
std::string PacchettoRisposta(uint8_t codice, bool ecuRisponde, uint8_t numero, const std::string& dati) {
    const size_t l = dati.size() + 8;
    std::string r;
    r += static_cast<char>((l >> 8) & 0xFF);
    r += static_cast<char>(l & 0xFF);
    for (const int32_t b : {static_cast<int32_t>(codice), ecuRisponde ? 1 : 0, static_cast<int32_t>(numero), ModoLinea,
                            PortaTrovata, 0})
        r += static_cast<char>(b & 0xFF);
    return r + dati;
}

} // namespace

EsitoTransazione InviaComandoPipe(int32_t codice, const std::string& dati, int32_t attesaUs, std::string& risposta) {
    if (FuoriDalCancello(codice, dati)) {
        risposta.clear();
        return EsitoTransazione::RifiutataFuoriOrigine;
    }
    return Transazione(codice, dati, attesaUs, risposta);
}

EsitoTransazione InviaTramaCheCambiaPipe(const std::string& trama, int32_t attesaUs, std::string& risposta,
                                         const ModBlck::PermessoDiScrittura&) {
    if (!PassaIlCancello(trama, true)) {
        risposta.clear();
        return EsitoTransazione::RifiutataFuoriOrigine;
    }
    return Transazione(PIPE_ECU_FRAME, trama, attesaUs, risposta);
}

namespace {

EsitoTransazione Transazione(int32_t codice, const std::string& dati, int32_t attesaUs, std::string& risposta) {
    if (codice == PIPE_ECU_FRAME && PrimaDelloScambioEcu) PrimaDelloScambioEcu();
    risposta.clear();
    if (transazioneInCorso) {
        ++TransazioniRifiutate;
        return EsitoTransazione::RifiutataNonInviata;
    }
    // Already reported: the link-loss and exit path runs without a box per tick.
    if (compagnoPerso) {
        AlzaFlagTempoScaduto();
        return EsitoTransazione::Scaduta;
    }
    // No companion running (it could not be started, or has been ended): no
    // reply can come, which is the time-out, reported once. A packet that
    // cannot even be built fails as such below.
    if (fdRichiesta < 0 && dati.size() + 8 <= LunghezzaMassimaPacchetto) {
        // Marked before the box, so that a transaction run while it stands fails quietly.
        compagnoPerso = true;
        MessaggioTempoScaduto();
        AlzaFlagTempoScaduto();
        return EsitoTransazione::Scaduta;
    }
    // Held from the write until the reply has come or the wait has ended;
    // the boxes after it hold the link no more.
    transazioneInCorso = true;
    struct FineTransazione {
        ~FineTransazione() { transazioneInCorso = false; }
    } fine;
    const uint8_t numero = NumeroSeguente();
    if (std::string trama; codice == PIPE_ECU_FRAME && ScambioEcuSostituito && ScambioEcuSostituito(dati, trama)) {
        transazioneInCorso = false;
        return Analizzata(PacchettoRisposta(static_cast<uint8_t>(codice), !trama.empty(), numero, trama), risposta);
    }
    ScartaByteInAttesa();
    std::string errore;
    bool morto = false;
    if (!ScriviPacchetto(codice, 0, numero, 0, 0, 0, dati, errore, morto)) {
        transazioneInCorso = false;
        if (morto) {
            // A broken pipe: the companion is gone, which is reported as the time-out.
            SegnaCompagnoPerso();
            MessaggioTempoScaduto();
            AlzaFlagTempoScaduto();
        } else {
            // Any other failure ends at once with the two boxes; the flags stay as they were.
            Messaggio(QStringLiteral("WritePipe_Err: ") + QString::fromLocal8Bit(errore.c_str()));
            Messaggio(QStringLiteral("Error 008 - Pipe send error "), QStringLiteral("Comunication error"),
                      Piattaforma::IconaMessaggio::Critica);
        }
        return EsitoTransazione::Scaduta;
    }

    // The companion answers in real time, however fast the program's clock
    // runs for a test: the wait for it is kept on the real clock.
    const double scadenza = Piattaforma::MicrosecondiReali() + static_cast<double>(attesaUs);
    std::string letto;
    bool chiusa = false;
    for (;;) {
        // Read up to the length the first two bytes announce, and no further.
        const int n = ByteInAttesa();
        if (n > 0) {
            size_t voluti = 2;
            if (letto.size() >= 2)
                voluti = static_cast<size_t>(static_cast<uint8_t>(letto[0])) * 256 + static_cast<uint8_t>(letto[1]);
            ssize_t r = 0;
            if (voluti > letto.size()) {
                const size_t quanti = std::min(voluti - letto.size(), static_cast<size_t>(n));
                std::string buf(quanti, '\0');
                r = ::read(fdRisposta, buf.data(), quanti);
                if (r > 0) letto.append(buf.data(), static_cast<size_t>(r));
            }
            if (letto.size() >= 2) {
                const size_t l = static_cast<size_t>(static_cast<uint8_t>(letto[0])) * 256 + static_cast<uint8_t>(letto[1]);
                if (letto.size() >= l) {
                    // An earlier transaction's late reply: this one waits on for its own.
                    if (letto.size() == l && RispostaDiUnAltraTransazione(letto, numero)) {
                        letto.clear();
                        continue;
                    }
                    break; // complete (or announcing fewer bytes than already read)
                }
            }
            if (r > 0) continue;
        }
        if (chiusa || Piattaforma::MicrosecondiReali() > scadenza) break;

        // Wait for bytes at most 10 ms at a time, letting queued events run in between.
        const double restanteMs = std::max(0.0, scadenza - Piattaforma::MicrosecondiReali()) / 1000.0;
        const int attesaMs = static_cast<int>(std::clamp(std::ceil(restanteMs), 0.0, 10.0));
        pollfd p{fdRisposta, POLLIN, 0};
        const int pr = fdRisposta >= 0 ? ::poll(&p, 1, attesaMs) : (::usleep(attesaMs * 1000), 0);
        // Hang-up with nothing to read: the companion is gone and nothing more will come.
        if (fdRisposta < 0 || (pr > 0 && (p.revents & (POLLHUP | POLLERR)) && ByteInAttesa() == 0)) chiusa = true;
        Piattaforma::CediEventi();
    }
    transazioneInCorso = false;

    // Nothing came, or the reply pipe hung up before the reply was whole (the
    // loop ends on a whole one first): a reply cut by the companion's end is
    // none, and the companion is gone, told by the time-out's one box.
    if (letto.empty() || chiusa) {
        if (chiusa) SegnaCompagnoPerso();
        MessaggioTempoScaduto();
        AlzaFlagTempoScaduto();
        return EsitoTransazione::Scaduta;
    }

    return Analizzata(letto, risposta);
}

// A whole reply packet `letto` taken as the transaction's reply.
EsitoTransazione Analizzata(const std::string& letto, std::string& risposta) {
    const int32_t controllo = AnalizzaRispostaPipe(letto, CodiceRispostaPipe, DatiRispostaPipe);
    const int32_t s = ModMain::StatoConnessione;
    if (StatoRisposta != 1 && s != STATO_RICERCA && s != STATO_OFFLINE && s != STATO_FIRMWARE && s != STATO_TARATURA)
        ModMain::RiconnessioneRichiesta = 1;
    if (controllo != 0) {
        // The link is free while the box stands: the other stack's
        // transaction may replace the reply's globals, which are put back as
        // this reply left them once the box is answered (a wrong length sets
        // no status, so the status stays the one this reply found).
        const GlobaliRisposta propri = GlobaliRisposta::Attuali();
        Messaggio(QStringLiteral("Error 006 - Comunication error"), QStringLiteral("Comunication  error"),
                  Piattaforma::IconaMessaggio::Critica);
        propri.Rimetti();
    }
    risposta = letto;
    // Checks 1 and 2 (length, code) leave no reply to read; check 3 a reply
    // without the bytes its code carries.
    if (controllo == 0) return EsitoTransazione::Fatta;
    return controllo == 3 ? EsitoTransazione::RispostaCorta : EsitoTransazione::SenzaRisposta;
}

} // namespace

int32_t AnalizzaRispostaPipe(const std::string& risposta, int32_t& codice, std::string& dati) {
    const size_t l = risposta.size();
    auto b = [&](size_t i) { return static_cast<int32_t>(static_cast<uint8_t>(risposta[i])); };
    const bool lunghezzaErrata = l < 8 || static_cast<size_t>(b(0) * 256 + b(1)) != l;
    if (!lunghezzaErrata) {
        StatoRisposta = b(3);
        StatoRisposta2 = b(4);
        ModoLinea = b(5);
        PortaTrovata = b(6);
        StatoRisposta5 = b(7);
    }
    codice = -1;
    dati.clear();
    if (lunghezzaErrata) return 1;
    codice = b(2);
    if (codice > 17) return 2;

    switch (codice) {
    case 1: case 2: case 5: case 9:
        return 0;
    case 3:
        if (l > 8) dati = risposta.substr(8, 1);
        return 0;
    case 4:
        if (l <= 8) return 3;
        dati = risposta.substr(8, 1);
        return 0;
    case 11:
        if (l <= 9) return 3;
        dati = risposta.substr(8, 2);
        return 0;
    case 12:
        if (l != 28) return 3;
        dati = risposta.substr(8, 20);
        return 0;
    default: // 0, 6, 7, 8, 10, 13-17: everything after the header
        dati = risposta.substr(8);
        return 0;
    }
}

} // namespace ModPipe
