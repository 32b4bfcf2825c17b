#include "core/ModMainCodiceOperatore.h"

#include <algorithm>
#include <cstdlib>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "core/Conversioni.h"
#include "core/FrmOPEnterSecret.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainPercorsi.h"
#include "core/ModMainSchermo.h"
#include "platform/AttesaChiusura.h"
#include "platform/Dialoghi.h"

namespace ModCustom {

void CaricaTabellaCustom() {
    StringheCodiciOperatore.assign(NumeroStringheCodici, std::string());
    auto righe = ModBlck::LeggiFileTesto(ModMain::PercorsoBase + "/bin/CodiciOp.dat");
    if (!righe) return;
    const size_t n = std::min(righe->size(), StringheCodiciOperatore.size());
    for (size_t i = 0; i < n; ++i) StringheCodiciOperatore[i] = std::move((*righe)[i]);
}

} // namespace ModCustom

namespace ModMain {

namespace {

std::vector<std::optional<int32_t>> tabellaCodici;
// Set when the texts were read and the table not yet built from them.
bool tabellaDaCostruire = false;

void CostruisciTabellaCodici() {
    auto& tabella = tabellaCodici;
    tabella.assign(NumeroCodiciOperatore, std::nullopt);

    // The texts joined in order, cut at every "|": the first piece must decode
    // to the marker; piece k + 1 is entry k. The pieces are gathered across the
    // texts as they come, without building the joined text (over a megabyte).
    std::string grezzo;
    int32_t pezzo = 0;
    // False once the table is complete or the marker is wrong.
    auto chiudiPezzo = [&]() -> bool {
        const auto testo = ModBlck::DecodificaRiga(grezzo, false);
        grezzo.clear();
        if (pezzo == 0) {
            if (!testo || Conv::Trim(*testo) != ModBlck::MarcatoreCodificato) return false;
        } else if (testo) {
            tabella[static_cast<size_t>(pezzo - 1)] = Conv::CLng(*testo);
        }
        return ++pezzo <= NumeroCodiciOperatore;
    };
    for (const auto& s : ModCustom::StringheCodiciOperatore) {
        size_t inizio = 0;
        for (size_t fine; (fine = s.find('|', inizio)) != std::string::npos; inizio = fine + 1) {
            grezzo.append(s, inizio, fine - inizio);
            if (!chiudiPezzo()) return;
        }
        grezzo.append(s, inizio, std::string::npos);
    }
    chiudiPezzo();
}

} // namespace

void CaricaDatiCustom() {
    ModCustom::CaricaTabellaCustom();
    tabellaCodici.clear();
    tabellaDaCostruire = true;
}

const std::vector<std::optional<int32_t>>& TabellaCodiciOperatore() {
    if (tabellaDaCostruire) {
        tabellaDaCostruire = false;
        CostruisciTabellaCodici();
    }
    return tabellaCodici;
}

namespace {
// Where the screen's frame stands centred on the main window's frame. Until
// the screen was first shown the window manager has not framed it: the main
// window's frame (the same decorations) stands for its own.
QPoint AngoloCentrato(const QWidget& forma, const QWidget& principale) {
    const auto cornice = [](const QWidget& w) { return w.frameGeometry().size() - w.size(); };
    QSize fuori = cornice(forma);
    if (fuori.isNull()) fuori = cornice(principale);
    fuori += forma.size();
    const QRect attorno = principale.frameGeometry();
    return attorno.topLeft() +
           QPoint((attorno.width() - fuori.width()) / 2, (attorno.height() - fuori.height()) / 2);
}
} // namespace

void ApriCodiceOperatore() {
    if (Piattaforma::AtteseChiuse()) return;
    // The generator is re-seeded at every page switch.
    const double caso = static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0);
    const auto r = static_cast<size_t>(caso * NumeroCodiciOperatore);

    if (!IstanzaFrmOPEnterSecret) {
        auto* forma = new FrmOPEnterSecret(FinestraPrincipale);
        IstanzaFrmOPEnterSecret = forma;
        forma->Form_Load();
    }
    FrmOPEnterSecret* forma = IstanzaFrmOPEnterSecret;
    forma->CloseMe = false;
    // The program's end closes the screen as Esc would.
    const Piattaforma::AttesaUtente attesa([aperta = QPointer(forma)] { if (aperta) aperta->CloseMe = true; });
    // Taken before the main window is disabled, which drops its focus.
    const Piattaforma::FuocoConservato fuoco;
    if (QWidget* principale = FinestraPrincipale) {
        principale->setEnabled(false);
        forma->move(AngoloCentrato(*forma, *principale));
    }

    const auto& tabella = TabellaCodiciOperatore();
    const auto voce = r < tabella.size() ? tabella[r] : std::nullopt;
    forma->LAB_SecretKey_VAL->setText(voce ? QString::number(*voce) : QString());
    forma->TxtValue->clear();

    // Kept above before it shows: a window flag changed on a shown window
    // hides it and shows it again, and a window manager may then refuse it
    // the keyboard it asks for.
    PrimoPianoSeSistema(forma, true);
    forma->show();
    forma->setEnabled(true);
    forma->raise();
    forma->activateWindow();
    forma->Form_Activate();

    const bool chiusa = Piattaforma::AttendiChiusura(forma->CloseMe);
    if (QWidget* principale = FinestraPrincipale) principale->setEnabled(true);
    if (!chiusa || !IstanzaFrmOPEnterSecret) return; // the program closed meanwhile
    ModGlobFunct::AttendiMicrosecondi(200000);
    if (IstanzaFrmOPEnterSecret) forma->hide();
}

} // namespace ModMain
