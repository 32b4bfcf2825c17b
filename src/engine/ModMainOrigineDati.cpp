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
#include "link/ModBlckDatiLive.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMainStatoLinea.h"

using ModPipe::EsitoTransazione;

namespace ModMain {

namespace {

// A change made before any ECU was connected, dropped when one is found.
constexpr int16_t VoceModificaSenzaCentralina = 955;
// A change made on the values of another ECU (or of this one before a write
// of unknown outcome), refused.
constexpr int16_t VoceModificaAltraCentralina = 956;
// A saved trace not opened: an ECU was connected before it was shown.
constexpr int16_t VoceTracciaNonAperta = 1045;
// A change made before a search that stopped while it read the ECU found.
constexpr int16_t VoceModificaRicercaInterrotta = 1046;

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

constexpr ListaModifiche* ListeModifiche[] = {
    &ModBlck::ModificheBlocco2,  &ModBlck::ModificheBlocco3,  &ModBlck::ModificheBlocco11,
    &ModBlck::ModificheBlocco12, &ModBlck::ModificheBlocco14, &ModBlck::ModificheBlocco15,
    &ModBlck::ModificheBlocco16, &ModBlck::ModificheBlocco18, &ModBlck::ModificheBlocco19};

// What was staged on the data of a generation that is no longer memory's.
void ScartaPreparati() {
    for (ListaModifiche* l : ListeModifiche) *l = ModBlck::ListaVuota();
    for (std::string* t : {&ModBlck::FrameTabellaTemp, &ModBlck::FrameComTGasX, &ModBlck::FrameBlocco7,
                           &ModBlck::FrameComPGasX, &ModBlck::FrameComPBenX, &ModBlck::FrameComSMag})
        t->clear();
    MatSoglieModificata = MatSoglie;
}

} // namespace

ImprontaDati ImprontaMemoria() {
    ImprontaDati d;
    d.Generazione = GenerazioneDati;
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

void AvanzaGenerazione() { GenerazioneDati = NuovaGenerazione(); }

namespace {

// What a connect took from the slot and the marks, all made on data memory
// no longer holds.
struct Scartate {
    std::optional<uint32_t> generazione; // the one to tell, when any change was dropped
    bool salvataggio = false;            // the slot held a save
};

// Every mark of another generation than memory's dropped, and a change of
// another generation waiting in the slot taken from it, unless `resta` keeps
// its code there.
Scartate ScartaModificheAltre(bool (*resta)(int32_t)) {
    Scartate s;
    if (const uint32_t g = MarcaModifica::ScartaDiAltreGenerazioni(); g != 0) s.generazione = g;
    const int32_t c = RichiestaPendente;
    if (c != 0 && !RichiestaSenzaModifiche(c) && GenerazioneDellaRichiesta() != GenerazioneDati &&
        !(resta && resta(c))) {
        const uint32_t generazione = GenerazioneDellaRichiesta();
        RichiestaPendente.Svuota();
        s.generazione = s.generazione ? DaDire(*s.generazione, generazione) : generazione;
        s.salvataggio = c == REQ_SAVE_CONFIG_FILE;
    }
    return s;
}

void RifiutaScartate(const Scartate& s, uint32_t generazione) {
    RifiutaModifica(generazione);
    if (s.salvataggio) ConcludiSalvataggio();
}

// A saved trace waiting to be shown shows only offline, once its
// configuration went into memory: at a connect that found an ECU it is not
// opened, and its configuration's load leaves the slot unsent (loaded now,
// it would put the file's values over those just read from the ECU).
void AnnullaTracciaInAttesa() {
    if (ApriLoggerRichiesto != 1) return;
    ApriLoggerRichiesto = 0;
    ConfigurazioneLoggerInAttesa.clear();
    if (RichiestaPendente == REQ_LOAD_CONFIG_FILE && PercorsoCaricamento == ConfigurazioneLogger) {
        RichiestaPendente.Svuota();
        PercorsoCaricamento.clear();
    }
    ConfigurazioneLogger.clear();
    MostraVoce(VoceTracciaNonAperta);
}

// What a connect cut short leaves in the slot for the offline step: a load of
// a whole file into memory, which replaces what memory holds whatever it is,
// and a save, which the offline step drops with its own word.
bool PerIlPassoOffline(int32_t c) {
    return c == REQ_LOAD_CONFIG_FILE || c == REQ_LOAD_CONFIG_COMP || c == REQ_SAVE_CONFIG_FILE;
}

} // namespace

void RegistraConnessione(const ImprontaDati& prima, bool connessa) {
    AnnullaTracciaInAttesa();
    const bool stessa = connessa && prima.Generazione != GenerazioneNessuna &&
                        prima.Generazione != GenerazioneSenzaCentralina && !ModBlck::ScritturaForseInEcu &&
                        StessiDati(prima, ImprontaMemoria());
    ModBlck::ScritturaForseInEcu = false;
    if (stessa) {
        // A recording started while the download ran started on these same data.
        if (ModBlck::GenerazioneRegistrazione == GenerazioneDati) ModBlck::GenerazioneRegistrazione = prima.Generazione;
        GenerazioneDati = prima.Generazione;
    } else if (GenerazioneDati == prima.Generazione) {
        AvanzaGenerazione();
    }
    ContestoDati contesto(GenerazioneDati);
    if (!stessa) {
        ScartaPreparati();
    } else {
        // Lists staged while the link was offline were for memory alone.
        for (ListaModifiche* l : ListeModifiche)
            if (l->Generazione != GenerazioneDati) *l = ModBlck::ListaVuota();
    }
    // A change waiting in the slot, or marked on a page or window to be
    // posted later, made on other data (or offline, for memory alone) is
    // refused at once, all of them in one box: the ECU found may take no
    // request (its boot loader), and a save must not wait for one.
    if (const Scartate s = ScartaModificheAltre(nullptr); s.generazione) RifiutaScartate(s, *s.generazione);
    ModBlck::ChiudiRegistrazioneDiAltriDati();
    if (!stessa) MDIFrm::Interfaccia().GenerazioneCambiata();
}

void RegistraConnessioneInterrotta(const ImprontaDati& prima) {
    if (GenerazioneDati == prima.Generazione) return;
    ContestoDati contesto(GenerazioneDati);
    ScartaPreparati();
    if (const Scartate s = ScartaModificheAltre(&PerIlPassoOffline); s.generazione) {
        // Told here: no ECU is connected to be named.
        RifiutaScartate(s, GenerazioneScartata);
        if (!RifiutoGiaDetto(*s.generazione)) MostraVoce(VoceModificaRicercaInterrotta);
    }
    ModBlck::ChiudiRegistrazioneDiAltriDati();
    MDIFrm::Interfaccia().GenerazioneCambiata();
}

void AzzeraOrigine() {
    AzzeraGenerazione();
    ModBlck::GenerazioneRegistrazione = GenerazioneDati;
    RichiestaPendente.Svuota();
    MarcaModifica::TogliTutte();
    ContestoDati contesto(GenerazioneDati);
    ScartaPreparati();
}

void RifiutaModifica(uint32_t generazione) {
    PercorsoCaricamento.clear();
    MostraLaCentralina();
    if (!RifiutoGiaDetto(generazione))
        MostraVoce(generazione == GenerazioneSenzaCentralina ? VoceModificaSenzaCentralina : VoceModificaAltraCentralina);
}

void MostraLaCentralina(bool pagineOra) {
    ContestoDati contesto(GenerazioneDati);
    auto& ui = MDIFrm::Interfaccia();
    // Edits made in place on memory's copies go back to the ECU's: each map
    // to what its last read or read-back gave (not to its undo copy, which
    // holds the page before its last edit).
    for (int k = 0; k < 3; ++k) PaginaMappaK(k) = PaginaEcuK(k);
    ScartaPreparati();
    // The axes editor sets the vectors in memory before it posts: on the
    // link the executor holds, they are read again from the ECU.
    if (StatoConnessione == STATO_ESECUZIONE && !NonLette.Vettori) {
        ModBlck::VettoreGiri giri{};
        ModBlck::VettoreTempi tempi{};
        if (ModBlck::LeggiScriviVettori(giri, tempi, 0) == EsitoTransazione::Fatta) {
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
    if (pagineOra) MDIFrm::AggiornaSchedaDopoModifiche(PaginaCorrente);
}

} // namespace ModMain
