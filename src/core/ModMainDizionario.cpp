/*
 * Looks up numbered entries of the current language and puts them into message boxes and dialog
 * labels. TestoVoce gives the raw 8-bit text and CharsetCorrente the charset to decode it with;
 * both ask the dictionary on each call, so a language change needs no refresh here. Notices raised
 * while AvvisiRinviati is set are queued, and MostraAvvisiRinviati later turns them into boxes.
 * Without a dictionary the lookups give empty text instead of failing.
 */
#include "core/ModMainDizionario.h"

#include "platform/Charset.h"
#include "platform/Dialoghi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ModMain {

std::string TestoVoce(int16_t n) {
    if (!Dizionario) return {};
    return Dizionario->VoceDizionario(Dizionario->IdLingua(), n);
}

int16_t CharsetCorrente() {
    if (!Dizionario) return 1;
    return Dizionario->CharsetLingua(Dizionario->IdLingua());
}

QString VoceEDettagli(int16_t n, const QString& dettagli) {
    const std::string voce = TestoVoce(n);
    if (voce.empty()) return dettagli;
    return Piattaforma::TestoDaCharset(voce, CharsetCorrente()) + QStringLiteral("\r\n") + dettagli;
}

// Counts the characters since the last blank and puts a space before every second one: "010203"
// becomes "01 02 03", and "0102 03" gives the same because the count restarts at the blank. A word
// of odd length ends with a single character.
QString TramaNelBox(const QString& testo) {
    const qsizetype mostrati = std::min(testo.size(), CaratteriTramaNelBox);
    QString t;
    qsizetype nellaParola = 0;
    for (qsizetype i = 0; i < mostrati; ++i) {
        const QChar c = testo[i];
        // The increment at the end of the loop turns -1 into 0, so the character after a blank
        // starts a new pair and gets no second space.
        if (c.isSpace()) nellaParola = -1;
        else if (nellaParola > 0 && nellaParola % 2 == 0) t += QLatin1Char(' ');
        t += c;
        ++nellaParola;
    }
    if (testo.size() > mostrati)
        t += QStringLiteral(" \u2026 (%1 ").arg(testo.size()) +
             Piattaforma::TestoDaCharset(TestoVoce(VoceCaratteriInTutto), CharsetCorrente()) + QLatin1Char(')');
    return t;
}

namespace {

std::vector<std::pair<int16_t, QString>>& AvvisiInAttesa() {
    static std::vector<std::pair<int16_t, QString>> avvisi;
    return avvisi;
}

void MostraCritico(int16_t n, const QString& dettagli) {
    Piattaforma::MostraMessaggio(VoceEDettagli(n, dettagli), QString(), Piattaforma::IconaMessaggio::Critica,
                                 Piattaforma::PulsantiMessaggio::Ok);
}

} // namespace

void MostraVoceEDettagli(int16_t n, const QString& dettagli) {
    // Queues the entry number, not its text, so the lookup uses the language in force when the box
    // appears.
    if (AvvisiRinviati) AvvisiInAttesa().emplace_back(n, dettagli);
    else MostraCritico(n, dettagli);
}

void MostraAvvisiRinviati() {
    // Cleared first, so a notice raised while these boxes stand is shown at once. Moving the queue
    // into a local keeps the loop off a vector that could change under it.
    AvvisiRinviati = false;
    auto avvisi = std::move(AvvisiInAttesa());
    AvvisiInAttesa().clear();
    for (const auto& [n, dettagli] : avvisi) MostraCritico(n, dettagli);
}

// The path is decoded in the system's local encoding, since the language's charset would have to
// come from the dictionary reported here.
void AvvisaDizionarioIlleggibile(const std::string& percorso) {
    Piattaforma::MostraMessaggio(
        QStringLiteral("The dictionary could not be read (missing, damaged or too large): texts stay blank.\r\n") +
            QString::fromLocal8Bit(percorso.c_str()),
        {}, Piattaforma::IconaMessaggio::Critica,
        Piattaforma::PulsantiMessaggio::Ok);
}

void MostraVoce(int16_t n) { MostraVoci({n}); }

void MostraVoci(const std::vector<int16_t>& voci, const std::string& testa, const std::string& coda,
                const std::vector<int16_t>& vociInChiusura) {
    const auto testo = [&](const std::vector<int16_t>& elenco) {
        std::string t;
        // The separator depends on the text so far, so an empty first entry leaves no leading
        // space. testa goes in front with no separator of its own, and both testa and coda are
        // decoded in the language's charset.
        for (const int16_t n : elenco) t += (t.empty() ? "" : " ") + TestoVoce(n);
        t.insert(0, testa);
        if (!coda.empty()) t += "\r\n\r\n" + coda;
        return Piattaforma::TestoDaCharset(t, CharsetCorrente());
    };
    Piattaforma::MostraMessaggio(testo(voci), {}, Piattaforma::IconaMessaggio::Nessuna,
                                 Piattaforma::PulsantiMessaggio::Ok,
                                 vociInChiusura.empty() ? QString() : testo(vociInChiusura));
}

QString TestoDeiDialoghi(Piattaforma::TestoDialogo testo) {
    using T = Piattaforma::TestoDialogo;
    int16_t n = 0;
    switch (testo) {
    case T::Ok: n = VocePulsanteOk; break;
    case T::Annulla: n = 43; break;
    case T::Si: n = 860; break;
    case T::No: n = 861; break;
    case T::Interrompi: n = 862; break;
    case T::Riprova: n = 863; break;
    case T::Ignora: n = 864; break;
    case T::DomandaSostituzione: n = VoceDomandaSostituzione; break;
    case T::CercaIn: n = VoceCercaIn; break;
    case T::NomeFile: n = VoceNomeFile; break;
    case T::TipoFile: n = VoceTipoFile; break;
    case T::Apri: n = VoceApri; break;
    case T::Salva: n = VoceSalva; break;
    case T::FileNonTrovato: n = VoceFileNonTrovato; break;
    case T::Computer: n = VoceComputer; break;
    case T::NuovaCartella: n = VoceNuovaCartella; break;
    case T::Elimina: n = VoceElimina; break;
    case T::DomandaEliminazione: n = VoceDomandaEliminazione; break;
    case T::DomandaEliminazioneProtetto: n = VoceDomandaEliminazioneProtetto; break;
    case T::CartellaNonEliminata: n = VoceCartellaNonEliminata; break;
    case T::CartellaNonTrovata: n = VoceCartellaNonTrovata; break;
    case T::CodiceLingua: n = VoceCodiceLingua; break;
    }
    return Piattaforma::TestoDaCharset(TestoVoce(n), CharsetCorrente());
}

void AvvisaSeLinguaNonSalvata() {
    if (!Dizionario || Dizionario->LinguaSalvata() || AvvisoLinguaMostrato) return;
    // Set before the box opens, so a second call while it stands shows nothing.
    AvvisoLinguaMostrato = true;
    MostraVoce(VoceLinguaNonSalvata);
}

} // namespace ModMain
