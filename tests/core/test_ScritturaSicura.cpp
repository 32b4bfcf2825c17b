// The safe writer beside another program saving in the same folder: each
// process writes its own temporary, and a save removes only temporaries
// provably abandoned, never one another process is writing.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ModBlckFile.h"
#include "support/SupportoTest.h"

namespace {

namespace fs = std::filesystem;

// A child process that saves `percorso` through the safe writer and stops
// just before the rename (its temporary written whole), saying so on a pipe.
// It then goes on when told (`Prosegui`), or is killed (`Uccidi`).
class SalvataggioInAltroProcesso {
public:
    SalvataggioInAltroProcesso(const std::string& percorso, const std::string& testo) {
        int fermo[2], via[2];
        if (::pipe(fermo) != 0 || ::pipe(via) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fermo[0]);
            ::close(via[1]);
            ModBlck::PrimaDiChiamataFile = [&](std::string_view chiamata, const std::string&) {
                if (chiamata != "rename") return;
                char c = 0;
                if (::write(fermo[1], &c, 1) != 1 || ::read(via[0], &c, 1) != 1) ::_exit(3);
            };
            ::_exit(ModBlck::ScriviFileSicuro(percorso, testo) ? 0 : 1);
        }
        ::close(fermo[1]);
        ::close(via[0]);
        fermo_ = fermo[0];
        via_ = via[1];
    }
    ~SalvataggioInAltroProcesso() {
        if (pid_ > 0) Uccidi();
        ::close(fermo_);
        ::close(via_);
    }
    // True once the child stands before its rename.
    bool Fermo() {
        char c;
        return pid_ > 0 && ::read(fermo_, &c, 1) == 1;
    }
    // The child's exit status once it has gone on and ended.
    int Prosegui() {
        char c = 0;
        if (::write(via_, &c, 1) != 1) return -1;
        return Attendi();
    }
    void Uccidi() {
        ::kill(pid_, SIGKILL);
        Attendi();
    }
    pid_t Pid() const { return pid_; }

private:
    int Attendi() {
        int stato = 0;
        if (::waitpid(pid_, &stato, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
    }
    pid_t pid_ = -1;
    int fermo_ = -1, via_ = -1;
};

std::string Temporaneo(const std::string& cartella, const std::string& nome, long pid) {
    return cartella + "/." + nome + "." + std::to_string(pid) + ".tmp";
}

TEST(ScritturaSicura, IlTemporaneoDiUnAltroProcessoVivoResta) {
    // Two programs save records in one folder: the other one's temporary,
    // written and about to be renamed, stays through this one's save and
    // cleanup, and its save then ends as it began.
    SupportoTest::CartellaBase base(false);
    const std::string cartella = base.File("Tune");
    fs::create_directories(cartella);
    SalvataggioInAltroProcesso altro(cartella + "/Cambio_A.txt", "other");
    ASSERT_TRUE(altro.Fermo());
    const std::string suo = Temporaneo(cartella, "Cambio_A.txt", altro.Pid());
    ASSERT_TRUE(fs::exists(suo));

    EXPECT_TRUE(ModBlck::ScriviFileSicuro(cartella + "/Cambio_B.txt", "ours"));
    ModBlck::RimuoviTemporanei(cartella);
    EXPECT_TRUE(fs::exists(suo));

    EXPECT_EQ(altro.Prosegui(), 0);
    EXPECT_EQ(SupportoTest::LeggiFile(cartella + "/Cambio_A.txt"), "other");
    EXPECT_EQ(SupportoTest::LeggiFile(cartella + "/Cambio_B.txt"), "ours");
    EXPECT_FALSE(fs::exists(suo));
}

TEST(ScritturaSicura, SoloITemporaneiAbbandonatiSiRimuovono) {
    // Left by a process killed inside its save, by an ended process of
    // another id or of this one: nobody holds them, the next save of a file
    // of that kind removes them. Names of other forms (an earlier version's,
    // which held no lock) and temporaries of other kinds stay.
    SupportoTest::CartellaBase base(false);
    const std::string cartella = base.File("Tune");
    fs::create_directories(cartella);
    SalvataggioInAltroProcesso ucciso(cartella + "/Cambio_A.txt", "cut");
    ASSERT_TRUE(ucciso.Fermo());
    const std::string suo = Temporaneo(cartella, "Cambio_A.txt", ucciso.Pid());
    ucciso.Uccidi();
    const std::string via[] = {suo, Temporaneo(cartella, "Ripristino_A.txt", 4194305),
                               Temporaneo(cartella, "Cambio_C.txt", ::getpid())};
    const std::string resta[] = {cartella + "/.Cambio_D.txt.tmp", cartella + "/Cambio_E.txt.tmp~",
                                 Temporaneo(cartella, "Cambio_F.ini", 4194305), cartella + "/.Cambio_G.txt.x.tmp"};
    for (const auto& f : via) {
        if (f != suo) SupportoTest::ScriviFile(f, "x");
        ASSERT_TRUE(fs::exists(f)) << f;
    }
    for (const auto& f : resta) SupportoTest::ScriviFile(f, "x");

    EXPECT_TRUE(ModBlck::ScriviFileSicuro(cartella + "/Cambio_B.txt", "ours"));
    for (const auto& f : via) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : resta) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists(Temporaneo(cartella, "Cambio_B.txt", ::getpid())));
}

} // namespace
