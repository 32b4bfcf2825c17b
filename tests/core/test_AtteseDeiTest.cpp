// Every wait of a test comes from the one shared place (support/Lentezza.h):
// the tests' sources are read, and a bounded wait whose bound does not come
// from it, or a fixed time a test keeps of its own, is named with its line.
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Sorgente {
    std::string nome;
    std::string testo;
};

std::vector<Sorgente> SorgentiDeiTest() {
    std::vector<Sorgente> v;
    for (const auto& voce : fs::recursive_directory_iterator(fs::path(MONDARO_SORGENTI) / "tests")) {
        const auto est = voce.path().extension();
        if (!voce.is_regular_file() || (est != ".cpp" && est != ".h")) continue;
        std::ifstream in(voce.path(), std::ios::binary);
        v.push_back({fs::relative(voce.path(), MONDARO_SORGENTI).string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return v;
}

size_t Riga(const std::string& testo, size_t pos) {
    return 1 + static_cast<size_t>(std::count(testo.begin(), testo.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// True when `pos` lies in a line comment.
bool InCommento(const std::string& testo, size_t pos) {
    const size_t inizio = testo.rfind('\n', pos);
    const size_t commento = testo.find("//", inizio == std::string::npos ? 0 : inizio);
    return commento < pos;
}

// The call's text from `apertura` (its opening parenthesis) to the matching one.
std::string Chiamata(const std::string& testo, size_t apertura) {
    int livello = 0;
    for (size_t i = apertura; i < testo.size(); ++i) {
        if (testo[i] == '(') ++livello;
        if (testo[i] == ')' && --livello == 0) return testo.substr(apertura, i - apertura + 1);
    }
    return testo.substr(apertura);
}

// The waits whose bound is an argument: the bound comes from Lentezza.
const char* const AtteseConLimite[] = {"AttendiFinche(",         "qWaitFor(",     "qWaitForWindowActive(",
                                       "qWaitForWindowExposed(", "waitForStarted(", "waitForFinished(",
                                       "waitForBytesWritten("};

// A fixed time a test keeps of its own: a wait or a guard bounded by a
// literal, a total-time bound, a sleep that waits for something.
const struct {
    const char* cosa;
    const char* espressione;
} TempiPropri[] = {
    {"a loop bounded by a literal time", R"(elapsed\(\)\s*[<>]=?\s*[0-9])"},
    {"a bound in minutes", R"(std::chrono::minutes\()"},
    {"a poll bounded by a literal of a second or more", R"(::poll\([^;]*,\s*[0-9][0-9']{3,}\))"},
    {"a timer guard of a literal second or more", R"(\.start\([0-9][0-9']{3,}\))"},
    {"a fixed wait of the test library", R"(QTest::qWait\()"},
    {"a wait bound of a fixture's own", R"(constexpr\s+(int|int32_t|qint64)\s+Limite\w*\s*=)"},
};

} // namespace

TEST(AtteseDeiTest, OgniAttesaVieneDalPuntoComune) {
    const auto sorgenti = SorgentiDeiTest();
    ASSERT_FALSE(sorgenti.empty()) << MONDARO_SORGENTI;
    for (const Sorgente& s : sorgenti) {
        if (s.nome.find("test_AtteseDeiTest") != std::string::npos) continue;
        for (const char* nome : AtteseConLimite) {
            for (size_t pos = s.testo.find(nome); pos != std::string::npos; pos = s.testo.find(nome, pos + 1)) {
                if (InCommento(s.testo, pos)) continue;
                const std::string chiamata = Chiamata(s.testo, pos + std::string(nome).size() - 1);
                if (chiamata.find("Lentezza::") == std::string::npos)
                    ADD_FAILURE() << s.nome << ":" << Riga(s.testo, pos) << ": " << nome << chiamata.substr(1)
                                  << " is bounded by a time of its own, not by Lentezza";
            }
        }
        // The toolkit's expressions: the standard library's take seconds over
        // every test source in the sanitized build. Read as Latin-1, one
        // character a byte, so a match's position is the byte's.
        const QString testo = QString::fromLatin1(s.testo);
        for (const auto& t : TempiPropri) {
            const QRegularExpression re(QString::fromLatin1(t.espressione));
            for (auto it = re.globalMatch(testo); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const auto pos = static_cast<size_t>(m.capturedStart());
                if (InCommento(s.testo, pos)) continue;
                ADD_FAILURE() << s.nome << ":" << Riga(s.testo, pos) << ": " << t.cosa << ": "
                              << m.captured().toStdString();
            }
        }
    }
}
