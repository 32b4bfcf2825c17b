#include "support/SupportoTest.h"

#include "AttesaEventi.h"
#include "BaseSpedita.h"
#include "support/Lentezza.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <csignal>
#include <map>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

int32_t Lentezza::SecondiSenzaProgressi() {
    static const int32_t s = [] {
        const char* v = std::getenv("MONDARO_SENZA_PROGRESSI_S");
        const int n = v ? std::atoi(v) : 0;
        return n > 0 ? n : 300;
    }();
    return s;
}

namespace SupportoTest {

void Progresso() { AttesaEventi::Progresso(); }

std::chrono::steady_clock::time_point UltimoProgresso() { return AttesaEventi::UltimoProgresso(); }

CartellaBase::CartellaBase(bool copiaDist) {
    std::random_device rd;
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        auto p = fs::temp_directory_path() /
                 (PrefissoCartelle + std::to_string(getpid()) + "-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            radice_ = p;
            break;
        }
    }
    if (radice_.empty()) throw std::runtime_error("no temporary folder");
    if (copiaDist) {
        BaseSpedita::Copia(MONDARO_DIST, MONDARO_SORGENTI "/data", radice_);
    } else {
        for (const char* c : {"bin", "lng", "Data", "img", "Tune"}) fs::create_directories(radice_ / c);
    }
}

CartellaBase::~CartellaBase() {
    std::error_code ec;
    fs::remove_all(radice_, ec);
}

void CartellaBase::Scrivi(const std::string& relativo, const std::string& byte) const {
    const auto p = radice_ / relativo;
    fs::create_directories(p.parent_path());
    ScriviFile(p.string(), byte);
}

std::string CartellaBase::Leggi(const std::string& relativo) const { return LeggiFile(File(relativo)); }

std::string LeggiFile(const std::string& percorso) {
    // Read in one piece into a string of the file's size (a string stream
    // would copy a program of several megabytes three times over).
    std::ifstream f(percorso, std::ios::binary);
    if (!f) return {};
    f.seekg(0, std::ios::end);
    const std::streamoff dimensione = f ? static_cast<std::streamoff>(f.tellg()) : -1;
    if (dimensione <= 0) {
        // No size to go by (a device, a pipe, a file of /proc, which cannot
        // be opened at its end): opened again and read to the end.
        std::ifstream g(percorso, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(g), std::istreambuf_iterator<char>());
    }
    std::string byte(static_cast<size_t>(dimensione), '\0');
    f.seekg(0);
    f.read(byte.data(), dimensione);
    byte.resize(static_cast<size_t>(f.gcount()));
    return byte;
}

void ScriviFile(const std::string& percorso, const std::string& byte) {
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    f.write(byte.data(), static_cast<std::streamsize>(byte.size()));
}

bool Fotografa(QWidget* w, const std::string& nome, int eventi) {
    const char* cartella = std::getenv("MONDARO_SCREENSHOT_DIR");
    if (!cartella || !*cartella) return false;
    for (int i = 0; i < eventi; ++i) QCoreApplication::processEvents();
    w->grab().save(QDir(QString::fromLocal8Bit(cartella)).filePath(QString::fromStdString(nome)));
    return true;
}

QColor Pixel(QWidget& w, int x, int y) { return w.grab().toImage().pixelColor(x, y); }

char StatoProcesso(int pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    if (!std::getline(f, s)) return 0;
    const auto p = s.rfind(')');
    return p != std::string::npos && p + 2 < s.size() ? s[p + 2] : 0;
}

bool AttendiFineProcesso(int pid, AttesaEventi::Dove dove) {
    const AttesaEventi::InCorso attesa(dove);
    const auto limite = std::chrono::steady_clock::now() + Lentezza::Limite();
    for (;;) {
        const char stato = StatoProcesso(pid);
        if (stato == 0 || stato == 'Z') {
            AttesaEventi::Soddisfatta(dove);
            return true;
        }
        if (std::chrono::steady_clock::now() > limite) return false;
        ::usleep(10000);
    }
}

ssize_t LeggiDalTubo(int fd, void* dati, size_t n, AttesaEventi::Dove dove) {
    const AttesaEventi::InCorso attesa(dove);
    ssize_t r;
    do r = ::read(fd, dati, n);
    while (r < 0 && errno == EINTR);
    if (r > 0) AttesaEventi::Soddisfatta(dove);
    return r;
}

bool FinoAProgresso(const std::function<int64_t()>& conteggio, const std::function<bool()>& continua,
                    AttesaEventi::Dove dove) {
    const AttesaEventi::InCorso attesa(dove);
    int64_t visto = conteggio();
    auto limite = std::chrono::steady_clock::now() + Lentezza::Limite();
    while (continua()) {
        if (const int64_t ora = conteggio(); ora != visto) {
            visto = ora;
            AttesaEventi::Soddisfatta(dove);
            limite = std::chrono::steady_clock::now() + Lentezza::Limite();
        } else if (std::chrono::steady_clock::now() > limite) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    AttesaEventi::Soddisfatta(dove);
    return true;
}

void UccidiDuranteScritture(const std::function<void(int)>& scrivi, int dopo, std::chrono::microseconds ritardo) {
    int tubo[2];
    if (::pipe(tubo) != 0) return;
    const pid_t figlio = Biforca();
    if (figlio == 0) {
        ::close(tubo[0]);
        for (int i = 0;; ++i) {
            scrivi(i);
            const char c = 'x';
            if (::write(tubo[1], &c, 1) != 1) ::_exit(1);
        }
    }
    ::close(tubo[1]);
    char c;
    for (int letti = 0; figlio > 0 && letti < dopo && LeggiDalTubo(tubo[0], &c, 1) == 1;) ++letti;
    if (figlio > 0) {
        if (ritardo.count() > 0) std::this_thread::sleep_for(ritardo);
        ::kill(figlio, SIGKILL);
        ::waitpid(figlio, nullptr, 0);
    }
    ::close(tubo[0]);
}

pid_t Biforca() {
    const pid_t padre = ::getpid();
    const pid_t figlio = ::fork();
    if (figlio != 0) return figlio;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent gone before the signal was set: it would never come.
    if (::getppid() != padre) ::raise(SIGKILL);
    return 0;
}

namespace {

// Each process's parent, from /proc.
std::map<pid_t, std::vector<pid_t>> FigliDiOgni() {
    std::map<pid_t, std::vector<pid_t>> figli;
    std::error_code ec;
    for (fs::directory_iterator i("/proc", ec), fine; !ec && i != fine; i.increment(ec)) {
        const std::string nome = i->path().filename().string();
        if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream f(i->path() / "stat");
        std::string s;
        if (!std::getline(f, s)) continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const auto p = s.rfind(')');
        if (p == std::string::npos || p + 4 >= s.size()) continue;
        figli[static_cast<pid_t>(std::atol(s.c_str() + p + 4))].push_back(static_cast<pid_t>(std::atol(nome.c_str())));
    }
    return figli;
}

} // namespace

std::vector<pid_t> UccidiDiscendenti() {
    // Stopped, a process keeps its children its own and starts no more: the
    // tree is gathered until a look finds no process in it not yet stopped.
    std::set<pid_t> fermati;
    for (bool nuovi = true; nuovi;) {
        nuovi = false;
        const auto figli = FigliDiOgni();
        std::vector<pid_t> daVedere = {::getpid()};
        while (!daVedere.empty()) {
            const pid_t p = daVedere.back();
            daVedere.pop_back();
            const auto f = figli.find(p);
            if (f == figli.end()) continue;
            for (const pid_t c : f->second) {
                if (fermati.insert(c).second) {
                    ::kill(c, SIGSTOP);
                    nuovi = true;
                }
                daVedere.push_back(c);
            }
        }
    }
    for (const pid_t p : fermati) ::kill(p, SIGKILL);
    return {fermati.begin(), fermati.end()};
}

namespace {

// The pid a folder of ours is named by (mondaro-test-<pid>-...), 0 for any other name.
pid_t PidDellaCartella(const std::string& nome) {
    const std::string prefisso = PrefissoCartelle;
    if (nome.rfind(prefisso, 0) != 0) return 0;
    const size_t fine = nome.find('-', prefisso.size());
    const std::string cifre = nome.substr(prefisso.size(), fine == std::string::npos ? fine : fine - prefisso.size());
    if (fine == std::string::npos || cifre.empty() || cifre.size() > 9 ||
        cifre.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::atol(cifre.c_str()));
}

// Every folder of ours in the temporary folder whose pid `scegli` picks.
int RimuoviCartelle(const std::function<bool(pid_t)>& scegli) {
    int rimosse = 0;
    std::error_code ec;
    for (fs::directory_iterator i(fs::temp_directory_path(ec), ec), fine; !ec && i != fine; i.increment(ec)) {
        const pid_t pid = PidDellaCartella(i->path().filename().string());
        if (pid <= 0 || !scegli(pid)) continue;
        std::error_code e;
        if (fs::remove_all(i->path(), e) > 0 && !e) ++rimosse;
    }
    return rimosse;
}

} // namespace

void RimuoviCartelleDi(pid_t pid) {
    RimuoviCartelle([pid](pid_t p) { return p == pid; });
}

void RimuoviCartelleDi(const std::vector<pid_t>& pid) {
    const std::set<pid_t> insieme(pid.begin(), pid.end());
    RimuoviCartelle([&insieme](pid_t p) { return insieme.count(p) > 0; });
}

int RimuoviCartelleOrfane() {
    // No process has the pid, not even one not yet collected: its maker is
    // gone. A pid another process took again keeps the folder until that
    // one is gone too (a process's start, in seconds from the boot, is no
    // sure match for a folder's times once the clock has been set).
    return RimuoviCartelle([](pid_t pid) {
        std::error_code ec;
        return !fs::exists("/proc/" + std::to_string(pid), ec) && !ec;
    });
}

} // namespace SupportoTest
