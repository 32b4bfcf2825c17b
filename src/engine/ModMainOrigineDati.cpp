#include "engine/ModMainOrigineDati.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "core/ModBlckBlocchi.h"
#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRichieste.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckComandi.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"

namespace ModMain {

namespace {

// A change made before any ECU was connected, dropped when one is found.
constexpr int16_t VoceModificaSenzaCentralina = 955;
// A change made on the values of another ECU (or of this one before a write
// of unknown outcome), refused.
constexpr int16_t VoceModificaAltraCentralina = 956;

// Of two changes refused together, the one whose box is shown: one that
// carries a generation before one that carries none (told as of another ECU),
// before one a connect dropped (told already); of two generations the oldest,
// so that a change made before any ECU was connected is told as such.
uint32_t DaDire(uint32_t a, uint32_t b) {
    auto peso = [](uint32_t g) { return RifiutoGiaDetto(g) ? 2 : g == GenerazioneNessuna ? 1 : 0; };
    if (peso(a) != peso(b)) return peso(a) < peso(b) ? a : b;
    return a < b ? a : b;
}

bool PartiLette(const PartiNonLette& n) {
    for (bool b : n.Mappa)
        if (b) return false;
    return !n.Soglie && !n.Vettori;
}

// What was staged on the data of a generation that is no longer memory's.
void ScartaPreparati() {
    for (ListaModifiche* l : {&ModBlck::ModificheBlocco2, &ModBlck::ModificheBlocco3, &ModBlck::ModificheBlocco11,
                              &ModBlck::ModificheBlocco12, &ModBlck::ModificheBlocco14, &ModBlck::ModificheBlocco15,
                              &ModBlck::ModificheBlocco16, &ModBlck::ModificheBlocco18, &ModBlck::ModificheBlocco19})
        *l = ModBlck::ListaVuota();
    for (std::string* t : {&ModBlck::FrameTabellaTemp, &ModBlck::FrameComTGasX, &ModBlck::FrameBlocco7,
                           &ModBlck::FrameComPGasX, &ModBlck::FrameComPBenX, &ModBlck::FrameComSMag})
        t->clear();
    MatSoglieModificata = MatSoglie;
}

} // namespace

ImprontaDati ImprontaMemoria() {
    ImprontaDati d;
    // The identity as memory holds it; the name block and the maps are
    // compared below, with every other block and part.
    d.Identita = IdentitaCorrente(false);
    for (const auto& b : TabellaBlocchi) d.Risposte.push_back(b.UltimaRisposta);
    d.Mappe = {PaginaEcu0, PaginaEcu1, PaginaEcu2};
    d.Soglie = MatSoglie;
    d.Giri = ModBlck::VettoreRpm;
    d.Tempi = ModBlck::VettoreTinj;
    d.NonLette = NonLette;
    return d;
}

bool StessiDati(const ImprontaDati& prima, const ImprontaDati& dopo) {
    if (!StessaCentralina(prima.Identita, dopo.Identita) || prima.Identita.Parti.size() != dopo.Identita.Parti.size())
        return false;
    if (prima.Risposte.size() != dopo.Risposte.size()) return false;
    for (size_t n = 0; n < prima.Risposte.size(); ++n)
        if (!ModBlck::RisposteConcordi(n, prima.Risposte[n], dopo.Risposte[n])) return false;
    return PartiLette(prima.NonLette) && PartiLette(dopo.NonLette) && prima.Mappe == dopo.Mappe &&
           prima.Soglie == dopo.Soglie && prima.Giri == dopo.Giri && prima.Tempi == dopo.Tempi;
}

void RegistraConnessione(const ImprontaDati& prima, bool connessa) {
    const bool stessa = connessa && GenerazioneDati != GenerazioneSenzaCentralina && !ModBlck::ScritturaForseInEcu &&
                        StessiDati(prima, ImprontaMemoria());
    ModBlck::ScritturaForseInEcu = false;
    if (stessa) return;
    ++GenerazioneDati;
    ContestoDati contesto(GenerazioneDati);
    ScartaPreparati();
    // A change waiting in the slot, or marked on a page or window to be
    // posted later, is refused at once, all of them in one box: the ECU
    // found may take no request (its boot loader), and a save must not wait
    // for one.
    std::optional<uint32_t> rifiutata;
    if (const uint32_t g = MarcaModifica::ScartaDiAltreGenerazioni(); g != 0) rifiutata = g;
    const int32_t c = RichiestaPendente;
    if (c != 0 && !RichiestaSenzaModifiche(c) && GenerazioneDellaRichiesta() != GenerazioneDati) {
        const uint32_t generazione = std::exchange(GenerazioneRichiesta, GenerazioneNessuna);
        RichiestaPendente = 0;
        rifiutata = rifiutata ? DaDire(*rifiutata, generazione) : generazione;
        if (c == REQ_SAVE_CONFIG_FILE) {
            RifiutaModifica(*rifiutata);
            ConcludiSalvataggio();
            MDIFrm::Interfaccia().GenerazioneCambiata();
            return;
        }
    }
    if (rifiutata) RifiutaModifica(*rifiutata);
    MDIFrm::Interfaccia().GenerazioneCambiata();
}

void AzzeraOrigine() {
    AzzeraGenerazione();
    GenerazioneRichiesta = GenerazioneNessuna;
    MarcaModifica::TogliTutte();
    ContestoDati contesto(GenerazioneDati);
    ScartaPreparati();
}

void RifiutaModifica(uint32_t generazione) {
    ContestoDati contesto(GenerazioneDati);
    auto& ui = MDIFrm::Interfaccia();
    // Edits made in place on memory's copies go back to the ECU's: each map
    // to what its last read or read-back gave (not to its undo copy, which
    // holds the page before its last edit).
    for (int k = 0; k < 3; ++k) PaginaMappaK(k) = PaginaEcuK(k);
    ScartaPreparati();
    PercorsoCaricamento.clear();
    // The axes editor sets the vectors in memory before it posts: on the
    // link the executor holds, they are read again from the ECU.
    if (StatoConnessione == STATO_ESECUZIONE && !NonLette.Vettori) {
        ModBlck::VettoreGiri giri{};
        ModBlck::VettoreTempi tempi{};
        if (ModBlck::LeggiScriviVettori(giri, tempi, 0) == 0) {
            ModBlck::VettoreRpm = giri;
            ModBlck::VettoreTinj = tempi;
        }
    }
    ui.CalcolaVettoriAssi(ModBlck::VettoreRpm, ModBlck::VettoreTinj, AsseRpmLavoro, AsseTinjLavoro, true);
    ui.LeggiNomeConfigurazione(NomeConfigurazione, NotaConfigurazione);
    ui.ImpostaTitolo(MDIFrm::TitoloConnesso());
    // The map editors show the ECU's axes and maps again, with the buttons a
    // write waiting in the slot held.
    for (int k = 0; k < 3; ++k) {
        ui.FrmMatrix_CaricaAssiInMatrice(k);
        ui.FrmMatrix_ColoraMatriceGradiente(k);
        ui.FrmMatrix_CaricaMatriceInGriglia(k);
        ui.FrmMatrix_AbilitaTasti(k);
        ui.FRM_ZEBCarburazione_CaricaAssiInMatrice(k);
        ui.FRM_ZEBCarburazione_ColoraMatriceGradiente2(k);
        ui.FRM_ZEBCarburazione_CaricaMatriceInGriglia(k);
        ui.FRM_ZEBCarburazione_AbilitaTasti(k);
    }
    MDIFrm::AggiornaSchedaDopoModifiche(PaginaCorrente);
    if (!RifiutoGiaDetto(generazione))
        MostraVoce(generazione == GenerazioneSenzaCentralina ? VoceModificaSenzaCentralina : VoceModificaAltraCentralina);
}

} // namespace ModMain
