#include "core/ModMainDizionario.h"

#include "core/Applicazione.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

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
    if (AvvisiRinviati) AvvisiInAttesa().emplace_back(n, dettagli);
    else MostraCritico(n, dettagli);
}

void MostraAvvisiRinviati() {
    AvvisiRinviati = false;
    auto avvisi = std::move(AvvisiInAttesa());
    AvvisiInAttesa().clear();
    for (const auto& [n, dettagli] : avvisi) MostraCritico(n, dettagli);
}

void AvvisaDizionarioIlleggibile(const std::string& percorso) {
    Piattaforma::MostraMessaggio(
        QStringLiteral("The dictionary could not be read (missing, damaged or too large): texts stay blank.\r\n") +
            QString::fromLocal8Bit(percorso.c_str()),
        QString::fromLatin1(Applicazione::TitoloApplicazione), Piattaforma::IconaMessaggio::Critica,
        Piattaforma::PulsantiMessaggio::Ok);
}

void MostraVoce(int16_t n) {
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(TestoVoce(n), CharsetCorrente()),
                                 QString::fromLatin1(Applicazione::TitoloApplicazione),
                                 Piattaforma::IconaMessaggio::Nessuna, Piattaforma::PulsantiMessaggio::Ok);
}

QString TestoPulsante(Piattaforma::RispostaMessaggio pulsante) {
    using R = Piattaforma::RispostaMessaggio;
    int16_t n = 0;
    switch (pulsante) {
    case R::Ok: n = VocePulsanteOk; break;
    case R::Annulla: n = 43; break;
    case R::Si: n = 860; break;
    case R::No: n = 861; break;
    case R::Interrompi: n = 862; break;
    case R::Riprova: n = 863; break;
    case R::Ignora: n = 864; break;
    }
    return Piattaforma::TestoDaCharset(TestoVoce(n), CharsetCorrente());
}

QString DomandaSostituzione(const QString& nome) {
    return nome + Piattaforma::TestoDaCharset(TestoVoce(VoceDomandaSostituzione), CharsetCorrente());
}

void AvvisaSeLinguaNonSalvata() {
    if (!Dizionario || Dizionario->LinguaSalvata() || AvvisoLinguaMostrato) return;
    AvvisoLinguaMostrato = true;
    MostraVoce(VoceLinguaNonSalvata);
}

} // namespace ModMain
