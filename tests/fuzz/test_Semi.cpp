// Every seed of fuzz/corpus/<entry>/ runs through its fuzz entry as its fuzzer
// runs it: no reader may crash, hang or throw on them.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Entrate.h"
#include "support/SupportoTest.h"

namespace fs = std::filesystem;

// Each entry runs in a process of its own, as each has a fuzzer of its own:
// the empty input first, as the fuzzer begins, then every seed of its corpus,
// with no application object and no scripted dialogs unless the entry sets
// them up itself (this executable makes neither). A crash, a trap of the
// entry's own checks or an exception fails the entry.
TEST(SemiFuzz, OgniSemeAttraversaLaSuaEntrata) {
    const fs::path corpus = fs::path(MONDARO_SORGENTI) / "fuzz" / "corpus";
    ASSERT_FALSE(Fuzz::Registro().empty());
    for (const auto& e : Fuzz::Registro()) {
        SCOPED_TRACE(e.nome);
        std::vector<fs::path> semi;
        const fs::path cartella = corpus / e.nome;
        if (fs::is_directory(cartella))
            for (const auto& f : fs::directory_iterator(cartella))
                if (f.is_regular_file()) semi.push_back(f.path());
        std::sort(semi.begin(), semi.end());
        EXPECT_FALSE(semi.empty()) << "no seeds for fuzz entry " << e.nome;
        // The child names each input before it runs it; the last name read is the one it stopped on.
        int nomi[2];
        ASSERT_EQ(::pipe(nomi), 0);
        std::fflush(nullptr);
        const pid_t figlio = SupportoTest::Biforca();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            ::close(nomi[0]);
            auto nomina = [&](const std::string& n) {
                const std::string riga = n + "\n";
                (void)!::write(nomi[1], riga.data(), riga.size());
            };
            int esito = 0;
            try {
                nomina("the empty input");
                e.funzione(nullptr, 0);
                for (const auto& s : semi) {
                    nomina(s.string());
                    const std::string d = SupportoTest::LeggiFile(s.string());
                    e.funzione(reinterpret_cast<const uint8_t*>(d.data()), d.size());
                }
                nomina("");
            } catch (const std::exception& x) {
                std::fprintf(stderr, "exception: %s\n", x.what());
                esito = 3;
            } catch (...) {
                esito = 3;
            }
            std::error_code ec;
            fs::remove_all(Fuzz::CartellaLavoro(), ec);
            std::fflush(nullptr);
            ::_exit(esito);
        }
        ::close(nomi[1]);
        std::string letti;
        char buf[4096];
        for (ssize_t n; (n = ::read(nomi[0], buf, sizeof buf)) != 0;)
            if (n > 0) letti.append(buf, static_cast<size_t>(n));
        ::close(nomi[0]);
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        if (!letti.empty()) letti.pop_back();
        const std::string ultimo = letti.substr(letti.rfind('\n') == std::string::npos ? 0 : letti.rfind('\n') + 1);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0)
            << "fuzz entry " << e.nome << " failed on " << ultimo << " ("
            << (WIFSIGNALED(stato) ? "signal " + std::to_string(WTERMSIG(stato)) : "exit " + std::to_string(WEXITSTATUS(stato)))
            << ")";
    }
}

// Readers of data from outside the program that must each have an entry.
TEST(SemiFuzz, OgniLettoreEsternoHaLaSuaEntrata) {
    for (const char* nome : {"richieste_pipe", "trame_centralina", "porte_viruzo", "porta_ricordata",
                             "codici_operatore", "costruttori", "com_pgasx", "identificazione",
                             "risposte_trasferimenti", "impostazioni_viruzo", "setcom", "estrazione_risposta",
                             "risposta_pipe"}) {
        const auto& r = Fuzz::Registro();
        EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const Fuzz::Entrata& e) { return e.nome == nome; }))
            << "no fuzz entry " << nome;
    }
}

// The entries run as their fuzzers run them: no application object and no
// scripted dialogs (the other tests' entry makes both).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
