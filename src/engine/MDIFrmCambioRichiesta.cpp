#include "engine/MDIFrmCambioRichiesta.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCollegamento.h"
#include "engine/ModMainCollegamento.h"
#include "engine/MDIFrmInitObd.h"
#include "engine/ModMainIdentitaEcu.h"
#include "engine/ModMainOrigineDati.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ComandiPipe.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"

namespace MDIFrm {

using ModBlck::EsitoPasso;

namespace {

// What the box says of a change whose later frame failed: the frames written
// before it put back, or not all of them.
constexpr int16_t VoceAssiRipristinati = 1048;
constexpr int16_t VoceAssiMisti = 1049;
constexpr int16_t VoceMappaRipristinata = 1050;
constexpr int16_t VoceMappaMista = 1051;
constexpr int16_t VoceModificaRipristinata = 1052;
constexpr int16_t VoceModificaMista = 1053;
// The result table's load put back, the gas table it cleared left cleared.
constexpr int16_t VoceRipristinataTranneAzzerate = 1062;
// What the ECU holds after the cut could not be read back (no record kept).
constexpr int16_t VoceCambioNonRiletto = 1063;
// A change found in its record at a connect: every part of it in the ECU,
// kept; a part changed since (or another ECU), left; not put back now, its
// record kept for the next connect.
constexpr int16_t VoceCambioTrovatoIntero = 1074;
constexpr int16_t VoceCambioEstraneo = 1075;
constexpr int16_t VoceCambioDaRitentare = 1076;
// The same before a request, the calibration or a firmware update, which
// then write at once.
constexpr int16_t VoceCambioDaRitentareOra = 1092;
// Not tried: a newer change of the same bytes waits to be put back first.
constexpr int16_t VoceCambioDietroAUnPiuNuovo = 1109;
// The record could not be written before a later frame or for a check
// reply, or at the commit: heads the change's box, with the folder.
constexpr int16_t VoceRegistroNonScrittoDopo = 1077;
constexpr int16_t VoceConfermaNonScritta = 1116;
// The change cut while the program runs on, its record kept for the next connect.
constexpr int16_t VoceCambioTenuto = 1078;
// Ends the box of a restore that wrote anything back before a request made
// from the page's values: that request was not made.
constexpr int16_t VoceRichiestaNonFatta = 1090;
// Follows a part changed since: what still held the change was put back.
constexpr int16_t VoceRestoRipristinato = 1079;
// Follows the box of a change put back or mixed that cleared acquisition tables.
constexpr int16_t VoceTabelleAzzerate = 1064;
// Every frame of the change taken, the read that checks them failed.
constexpr int16_t VoceScrittoNonRiletto = 1065;
// What cut the change, said first: a part refused by the ECU, not answered,
// not sent because another operation held the line, refused before it was
// sent (made on other data than memory's).
constexpr int16_t VoceCausaRifiutata = 1066;
constexpr int16_t VoceCausaSenzaRisposta = 1067;
constexpr int16_t VoceCausaLineaOccupata = 1069;
constexpr int16_t VoceCausaNonInviata = 1070;
// Why the read that checks the change failed, said first: refused, not
// answered, not sent because another operation held the line.
constexpr int16_t VoceVerificaRifiutata = 1071;
constexpr int16_t VoceVerificaSenzaRisposta = 1072;
constexpr int16_t VoceVerificaNonInviata = 1073;
// The read that checks the change answered twice, each time with other data.
constexpr int16_t VoceVerificaDiscorde = 1093;
// Every frame taken, parts read back twice alike without some of what the
// change asked (the ECU keeps other values there): heads the box that names them.
constexpr int16_t VoceCambioNonTenuto = 1095;
// A change a record keeps, none of which is found in the ECU.
constexpr int16_t VoceNienteDaRiportare = 1098;
constexpr int16_t VoceForseEseguito = 1099;
// The names of the parts a change writes.
constexpr int16_t VoceNomiMappe[3] = {882, 883, 884};
constexpr int16_t VoceNomeSoglie = 885;
constexpr int16_t VoceNomeBlocco = 1010;
constexpr int16_t VoceNomeVettori = 1012;
constexpr int16_t VoceNomeTabellaRisultato = 1013;

// The request the executor runs now.
RichiestaInCorso* richiesta = nullptr;

// Requests whose writes are not put back when a later step fails, as their
// row says (`Procedura`): a configuration load keeps its own record of what
// it wrote; a save sends one frame (the name) and its box tells what a
// failed file leaves in the ECU.
bool SenzaRipristino(int32_t codice) {
    return ModMain::TipoDellaRichiesta(codice) == ModMain::TipoRichiesta::Procedura;
}

/// Whether `trame` switch the OBD function off for the OBD start.
bool ConObdSpento(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(), [](const ModBlck::TramaDelCambio& t) {
        return t.genere == ModBlck::GenereParte::Comando && t.indice == CMD_WRITE_BLK2;
    });
}


// What a change whose frames the ECU all took and whose check read failed
// for `causa` says: why it failed, then that nothing was put back.
std::vector<int16_t> VociCambioNonRiletto(EsitoPasso causa) {
    const int16_t perche = causa.Perche() == EsitoPasso::RifiutatoDallaCentralina ? VoceVerificaRifiutata
                           : causa.Perche() == EsitoPasso::NonInviato          ? VoceVerificaNonInviata
                           : causa.Perche() == EsitoPasso::Discordi            ? VoceVerificaDiscorde
                                                                                : VoceVerificaSenzaRisposta;
    return {perche, VoceScrittoNonRiletto};
}
void MostraCambioNonRiletto(EsitoPasso causa) { ModMain::MostraVoci(VociCambioNonRiletto(causa)); }

// The name of part `t` in a box.
std::string NomeParte(const ModBlck::TramaDelCambio& t) {
    using ModBlck::GenereParte;
    switch (t.genere) {
    case GenereParte::PezzoMappa:
        if (t.indice < 3) return ModMain::TestoVoce(VoceNomiMappe[t.indice]);
        break;
    case GenereParte::Soglie: return ModMain::TestoVoce(VoceNomeSoglie);
    case GenereParte::MezzoVettore: return ModMain::TestoVoce(VoceNomeVettori);
    case GenereParte::TabellaRisultato: return ModMain::TestoVoce(VoceNomeTabellaRisultato);
    case GenereParte::Blocco:
    case GenereParte::Azzeramento:
    case GenereParte::Comando: break;
    }
    return ModMain::TestoVoce(VoceNomeBlocco) + " " + std::to_string(t.indice);
}

// The parts `parti` the ECU keeps otherwise than a change asked, under the
// head that says so: one a line, a map or the vectors once.
std::string TestoNonTenute(const std::vector<ModBlck::TramaDelCambio>& parti) {
    std::vector<std::string> nomi;
    for (const ModBlck::TramaDelCambio& t : parti)
        if (std::string n = NomeParte(t); std::find(nomi.begin(), nomi.end(), n) == nomi.end()) nomi.push_back(std::move(n));
    std::string testo = ModMain::TestoVoce(VoceCambioNonTenuto);
    for (const std::string& n : nomi) testo += "\r\n" + n;
    return testo;
}

// The box of a change the ECU took whole that keeps other values than were
// asked in some parts: it names them, then, when a read that checks the
// change failed, says that too. It says the page shows what the ECU holds:
// memory took what the checks read, and every page shown is reloaded from it
// before the box, whichever row made the change.
void MostraCambioNonTenuto(const ModBlck::CambioInTrame& c) {
    AggiornaSchedaDopoModifiche(ModMain::PaginaCorrente);
    std::string testa = TestoNonTenute(c.NonTenute());
    std::vector<int16_t> voci;
    if (c.Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto) {
        testa += "\r\n\r\n";
        voci = VociCambioNonRiletto(c.CausaVerifica());
    }
    ModMain::MostraVoci(voci, testa);
}

} // namespace

RichiestaInCorso* RichiestaAttuale() { return richiesta; }

// The sentence that says what cut a change, none when the step told it.
std::optional<int16_t> VoceCausa(EsitoPasso causa) {
    switch (causa.Perche()) {
    case EsitoPasso::RifiutatoDallaCentralina: return VoceCausaRifiutata;
    case EsitoPasso::SenzaRisposta: return VoceCausaSenzaRisposta;
    case EsitoPasso::NonInviato: return VoceCausaLineaOccupata;
    case EsitoPasso::FuoriOrigine: return VoceCausaNonInviata;
    case EsitoPasso::Fatto:
    case EsitoPasso::Detto:
    case EsitoPasso::NonRiuscito:
    case EsitoPasso::Discordi: return std::nullopt;
    }
    return std::nullopt;
}


// Whether `trame` clear a table the ECU fills again itself.
bool ConAzzeramenti(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(),
                       [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Azzeramento; });
}

// Whether `trame` send a command that stays done (no image to put back).
bool ConComandi(const std::vector<ModBlck::TramaDelCambio>& trame) {
    return std::any_of(trame.begin(), trame.end(),
                       [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Comando; });
}

// The box of the request's change cut part way. While the program ends, a
// change the ECU holds in part, or whose state could not be read, keeps its
// record: the box says it will be put back at the next connect. The box says
// what the page shows: memory holds what the reads back found, and every page
// shown is reloaded from it before the box.
// A cut change's box, its record kept: what it says once a close is asked
// while it stands, that the next connect puts the change back, as a close
// asked before it would. Empty where it says the same either way.
std::vector<int16_t> VociInChiusura(const std::vector<int16_t>& voci, bool tenuto) {
    std::vector<int16_t> inChiusura;
    if (tenuto && ModMain::UscitaRichiesta != 1) {
        inChiusura = voci;
        std::replace(inChiusura.begin(), inChiusura.end(), VoceCambioTenuto,
                     ModMain::VoceCambioAlProssimoCollegamento);
    }
    return inChiusura;
}

void MostraCambioInterrotto() {
    AggiornaSchedaDopoModifiche(ModMain::PaginaCorrente);
    const ModBlck::CambioInTrame& c = *ModBlck::CambioInTrame::Attuale();
    const bool tenuto = ModMain::RegistroCambioInCorso() && ModMain::RegistroTenuto(c);
    // A record that could not be written stopped it: named first, with its folder.
    std::string testa;
    if (const std::string cartella = ModMain::RegistroNonScrittoIn(); !cartella.empty())
        testa = ModMain::TestoVoce(c.ConfermaNonScritta() ? VoceConfermaNonScritta : VoceRegistroNonScrittoDopo) +
                "\r\n" + cartella + "\r\n\r\n";
    const bool azzerate = ConAzzeramenti(c.Trame());
    const bool obdSpento = ObdLasciatoSpento() && c.Codice() == REQ_START_OBD;
    // What cut it, then what its undo did, as a restore at a connect says it;
    // parts holding other values than the change left there were kept, and
    // are named under the box.
    const ModBlck::RipristinoDaRegistro& r = c.Ripristino();
    std::vector<int16_t> voci;
    if (const auto perche = VoceCausa(c.Causa())) voci.push_back(*perche);
    if (tenuto && r.estranee) voci.push_back(VoceCambioEstraneo);
    const std::vector<int16_t> resto =
        tenuto ? VociCambioInterrotto(c.Codice(), c.Esito(), ModBlck::EsitoPasso::NonRiuscito, azzerate, true, obdSpento)
               : VociAnnullamento(c.Codice(), r, azzerate, obdSpento);
    voci.insert(voci.end(), resto.begin(), resto.end());
    ModMain::MostraVoci(voci, testa, ModMain::ElencoCambiateDopo(r.cambiateDopo), VociInChiusura(voci, tenuto));
}

// Whether the request's change was cut after some of its frames went out.
bool CambioTagliato() {
    const ModBlck::CambioInTrame* c = ModBlck::CambioInTrame::Attuale();
    if (!c) return false;
    switch (c->Esito()) {
    case ModBlck::EsitoCambio::Ripristinato:
    case ModBlck::EsitoCambio::RipristinatoTranneAzzerate:
    case ModBlck::EsitoCambio::Misto:
    case ModBlck::EsitoCambio::NonRiletto: return true;
    case ModBlck::EsitoCambio::Scritto:
    case ModBlck::EsitoCambio::ScrittoNonRiletto:
    case ModBlck::EsitoCambio::NonScritto:
    case ModBlck::EsitoCambio::TrovatoIntero: return false;
    }
    return false;
}

namespace {

// Changes being written now, on either stack: the close reads it on the main one.
int cambiInScrittura = 0;

} // namespace

ValoriDellePagine ValoriDellePagine::Ora() {
    ValoriDellePagine v;
    for (int k = 0; k < 3; ++k) v.mappe[static_cast<size_t>(k)] = ModMain::PaginaMappaK(k);
    v.soglie = ModMain::MatSoglie;
    v.soglieModificate = ModMain::MatSoglieModificata;
    v.giri = ModBlck::VettoreRpm;
    v.tempi = ModBlck::VettoreTinj;
    v.asseGiri = ModMain::AsseRpmLavoro;
    v.asseTempi = ModMain::AsseTinjLavoro;
    return v;
}

void ValoriDellePagine::Rimetti() const {
    for (int k = 0; k < 3; ++k) ModMain::PaginaMappaK(k) = mappe[static_cast<size_t>(k)];
    ModMain::MatSoglie = soglie;
    ModMain::MatSoglieModificata = soglieModificate;
    ModBlck::VettoreRpm = giri;
    ModBlck::VettoreTinj = tempi;
    ModMain::AsseRpmLavoro = asseGiri;
    ModMain::AsseTinjLavoro = asseTempi;
}

ScritturaCambio::ScritturaCambio() { ++cambiInScrittura; }
ScritturaCambio::~ScritturaCambio() { --cambiInScrittura; }
bool CambioInScrittura() { return cambiInScrittura > 0; }

namespace {

// The restore of the newest record left for the connected ECU, told in one
// box. `richiesta`: the restore comes before a request (or the calibration,
// a firmware update) that writes as soon as it has ended, so a restore that
// fails says that it is tried again at the next connect without the advice
// that nothing is written before then. Every page shows what the ECU then
// holds. The parts it sent a write back to (none when no record of this
// ECU's was read, or nothing needed writing).
std::vector<ModBlck::TramaDelCambio> RiportaRegistroTrovato(bool richiesta) {
    const ModMain::RegistroCambioTrovato trovato = ModMain::TrovaRegistroCambio();
    switch (trovato.stato) {
    case ModMain::RegistroCambioTrovato::Stato::Nessuno: return {};
    case ModMain::RegistroCambioTrovato::Stato::AltraGemella:
        // Nothing of it is read or written here: it waits for its ECU.
        ModMain::MostraVoce(ModMain::VoceRegistroDiUnaGemella);
        return {};
    case ModMain::RegistroCambioTrovato::Stato::Illeggibile: {
        const std::string daParte = ModMain::MettiDaParteRegistro(trovato.percorso);
        ModMain::MostraVoceEDettagli(ModMain::VoceRegistroCambioDanneggiato, QString::fromLocal8Bit(daParte.c_str()));
        // Not moved: named once for this connect.
        if (daParte == trovato.percorso) ModMain::RipristinoNonRiuscito(trovato.percorso);
        return {};
    }
    case ModMain::RegistroCambioTrovato::Stato::Presente: break;
    }
    const ModMain::CambioRegistrato& cambio = trovato.cambio;
    // What cut it the box's head says: a cut whose box said the record was
    // kept (the record says so, whatever ended the program after), or the
    // program's end while the change was being written.
    const int16_t voceTesta = cambio.tagliato || ModMain::TenutoInQuestaEsecuzione(trovato.percorso)
                                  ? ModMain::VoceCambioTenutoPrima
                                  : ModMain::VoceCambioDopoLaFine;
    const std::string testa = ModMain::TestoVoce(voceTesta) + "\r\n" +
                              ModMain::TestoVoce(ModMain::VoceNomeCambio(cambio.codice)) + "\r\n\r\n";
    // A newer change of the same bytes still waits: undone before it, this
    // one would take the newer's values for bytes changed since, and the
    // newer's undo would then write this one's back. Nothing read or written.
    if (trovato.dietroAUnPiuNuovo) {
        ModMain::MostraVoci({VoceCambioDietroAUnPiuNuovo}, testa);
        ModMain::RipristinoNonRiuscito(trovato.percorso);
        return {};
    }
    // A close asked meanwhile lets it end and tell what it did.
    const ScritturaCambio scrittura;
    // Nothing is read or written unless the line mode is set: the record
    // waits for the next connect. A committed change has nothing to put
    // back: it is kept whole and its record goes, whatever its reads do.
    ModBlck::RipristinoDaRegistro r;
    r.daRitentare = true;
    {
        const ModBlck::ModoLineaDue modo;
        if (modo.Impostato() == ModPipe::EsitoTransazione::Fatta) {
            r = ModBlck::RiportaIndietroLetto(cambio.trame, cambio.confermato, cambio.tagliato);
        } else if (cambio.confermato) {
            r.daRitentare = false;
            r.esito = ModBlck::EsitoCambio::TrovatoIntero;
            r.inviate = cambio.trame.size();
        }
    }
    // The page shown shows what the ECU now holds under the box, and again
    // once the slot is free; the maps' axes are drawn from the vectors read
    // back.
    if (std::any_of(cambio.trame.begin(), cambio.trame.end(),
                    [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::MezzoVettore; }))
        AssiDaiVettori();
    AggiornaSchedaDopoModifiche(ModMain::PaginaCorrente);
    MDIFrm::RicaricaQuandoSlotLibero();
    const std::vector<int16_t> voci =
        VociRipristinoDaRegistro(cambio.codice, r, ConAzzeramenti(r.fatte), ConObdSpento(r.fatte), richiesta);
    std::string coda = ModMain::ElencoCambiateDopo(r.cambiateDopo);
    // Nothing of it found to put back, while bytes it wrote that later writes
    // took hold other than before it: those parts are named, not 1098.
    if (r.nienteEntrato && !r.scrittiDopo.empty())
        coda = ModMain::ElencoCambiateDopo(r.scrittiDopo, ModMain::VoceScrittiDopo) + (coda.empty() ? "" : "\r\n\r\n" + coda);
    // Found whole, parts its checks found kept otherwise than asked and
    // still holding what they found: named here, whatever ended the program
    // before its own box. One holding something else since is named once,
    // as changed since.
    if (r.esito == ModBlck::EsitoCambio::TrovatoIntero) {
        std::vector<ModBlck::TramaDelCambio> parti;
        for (const size_t k : cambio.nonTenute)
            if (std::none_of(r.cambiateDopo.begin(), r.cambiateDopo.end(),
                             [&](const ModBlck::TramaDelCambio& t) { return t.StessaParte(cambio.trame.at(k)); }))
                parti.push_back(cambio.trame.at(k));
        if (!parti.empty()) coda = TestoNonTenute(parti) + (coda.empty() ? "" : "\r\n\r\n" + coda);
    }
    // Nothing to say before the parts named: they follow the head at once.
    if (voci.empty()) ModMain::MostraVoci({}, testa + coda);
    else ModMain::MostraVoci(voci, testa, coda);
    // Committed: what it wrote is the technician's, and no older record of
    // this ECU puts it back.
    if (r.esito == ModBlck::EsitoCambio::TrovatoIntero)
        ModMain::TogliDaiRegistriPiuVecchi(cambio.trame, cambio.ordine, trovato.percorso);
    // Told: the record goes once nothing of the change can be put back any
    // more; otherwise the next connect tries again, and until then every
    // change is made as asked. It keeps only the frames known sent: those
    // after them never went out, and their parts may be written since.
    if (!r.daRitentare) {
        // Kept whole, or left mixed by a part no try can put back: what it
        // wrote stands, and no undo of an older change writes over it.
        ModMain::RimuoviRegistroCambio(trovato.percorso, r.esito == ModBlck::EsitoCambio::TrovatoIntero ||
                                                             r.esito == ModBlck::EsitoCambio::Misto);
    } else {
        if (r.inviate > 0 && r.inviate < cambio.trame.size()) {
            ModMain::CambioRegistrato inviato = cambio;
            inviato.trame.resize(r.inviate);
            std::erase_if(inviato.nonTenute, [&](size_t k) { return k >= r.inviate; });
            ModMain::RiscriviRegistroCambio(trovato.percorso, inviato);
        }
        ModMain::RipristinoNonRiuscito(trovato.percorso);
    }
    return r.riscritte;
}

// Every record this ECU keeps put back, newest first, each told in its box:
// one whose restore fails waits for the next connect and holds back neither
// the older ones nor what comes after. The parts a write back was sent to.
std::vector<ModBlck::TramaDelCambio> RiportaRegistri(bool richiesta) {
    std::vector<ModBlck::TramaDelCambio> riscritte;
    // A firmware update's finish still to be done loads back a configuration
    // saved while the change was in the ECU: the change waits for it, its
    // record kept, and is put back after the finish that loads it.
    if (ModMain::AggiornamentoDaFinire) return riscritte;
    // Each pass removes a record or sets it aside for this connect; the bound
    // only guards against a folder that changes under it. A close asked under
    // a restore's box leaves the records after it for the next start.
    for (int n = 0; n < 64 && ModMain::RegistroCambioInAttesa() && !ModMain::ProgrammaInChiusura(); ++n) {
        const std::vector<ModBlck::TramaDelCambio> fatte = RiportaRegistroTrovato(richiesta);
        riscritte.insert(riscritte.end(), fatte.begin(), fatte.end());
    }
    return riscritte;
}

} // namespace

void CambioNonFinito() {
    // A connect tries again what the one before could not put back.
    ModMain::RipristiniDelCollegamento();
    const bool riportati = ModMain::RegistroCambioInAttesa();
    RiportaRegistri(false);
    // None of this ECU's: another ECU's record that waits for it is told.
    if (!riportati && ModMain::TrovaRegistroCambio().stato == ModMain::RegistroCambioTrovato::Stato::AltraGemella)
        RiportaRegistroTrovato(false);
}

std::vector<ModBlck::TramaDelCambio> RipristinoPrimaDiScrivere(int32_t richiesta) {
    const bool connessa = ModMain::StatoConnessione == STATO_ESECUZIONE ||
                          ModMain::StatoConnessione == STATO_CONNESSO || ModMain::StatoConnessione == STATO_TARATURA;
    if (!connessa || ModMain::RichiestaSenzaModifiche(richiesta)) return {};
    return RiportaRegistri(true);
}

std::vector<int16_t> VociRipristinoDaRegistro(int32_t codice, const ModBlck::RipristinoDaRegistro& r, bool azzerate,
                                              bool obdSpento, bool richiesta) {
    using ModBlck::EsitoCambio;
    if (r.esito == EsitoCambio::TrovatoIntero) return {VoceCambioTrovatoIntero};
    std::vector<int16_t> voci;
    if (r.estranee && (r.daRitentare || r.nienteEntrato)) voci.push_back(VoceCambioEstraneo);
    if (r.daRitentare) {
        // Tried again at the next connect; until then every change is made
        // as asked, the request this restore came before among them.
        voci.push_back(richiesta ? VoceCambioDaRitentareOra : VoceCambioDaRitentare);
        return voci;
    }
    // Nothing of the change was found in the ECU (it never went in, or a
    // restore cut since had put it back): said where every byte it changed
    // holds what it held before, unless a part changed since, or taken by a
    // later write, says what there is to know.
    if (r.nienteEntrato) {
        if (r.forse) voci.push_back(VoceForseEseguito);
        else if (!r.estranee && r.scrittiDopo.empty()) voci.push_back(VoceNienteDaRiportare);
        return voci;
    }
    voci = VociAnnullamento(codice, r, azzerate, obdSpento);
    // Its last step sent left nothing to read back: it may have been done.
    if (r.forse) voci.push_back(VoceForseEseguito);
    return voci;
}

std::vector<int16_t> VociAnnullamento(int32_t codice, const ModBlck::RipristinoDaRegistro& r, bool azzerate,
                                      bool obdSpento) {
    using ModBlck::EsitoCambio;
    std::vector<int16_t> voci;
    if (r.estranee) voci.push_back(VoceCambioEstraneo);
    // What still held the change was put back (when anything did): said as a
    // cut says it, unless a part changed since says it itself and nothing is
    // left mixed.
    if (r.estranee && r.esito != EsitoCambio::Misto && r.esito != EsitoCambio::NonRiletto) {
        if (r.riscritto) voci.push_back(VoceRestoRipristinato);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
    } else {
        const std::vector<int16_t> resto =
            VociCambioInterrotto(codice, r.esito, ModBlck::EsitoPasso::NonRiuscito, azzerate, false, obdSpento);
        voci.insert(voci.end(), resto.begin(), resto.end());
    }
    return voci;
}

std::vector<int16_t> VociCambioInterrotto(int32_t codice, ModBlck::EsitoCambio esito, ModBlck::EsitoPasso causa,
                                          bool azzerate, bool tenuto, bool obdSpento) {
    using ModBlck::EsitoCambio;
    std::vector<int16_t> voci;
    if (const auto perche = VoceCausa(causa)) voci.push_back(*perche);
    if (tenuto) {
        // Nothing the technician could do now is advised, only that the next
        // connect puts the change back: the program ends, or runs on with
        // the ECU holding part of the change, or not read.
        voci.push_back(ModMain::UscitaRichiesta == 1 ? ModMain::VoceCambioAlProssimoCollegamento : VoceCambioTenuto);
        if (azzerate && esito == EsitoCambio::Misto) voci.push_back(VoceTabelleAzzerate);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
        return voci;
    }
    if (esito == EsitoCambio::NonRiletto) {
        voci.push_back(VoceCambioNonRiletto);
        if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
        return voci;
    }
    const bool misto = esito == EsitoCambio::Misto;
    switch (codice) {
    case REQ_WRITE_MAP_AXES: voci.push_back(misto ? VoceAssiMisti : VoceAssiRipristinati); break;
    case REQ_WRITE_MAP0:
    case REQ_WRITE_MAP1:
    case REQ_WRITE_MAP2:
    case REQ_WRITE_MAP0_LINE:
    case REQ_WRITE_MAP0_RESET_ACQ:
        voci.push_back(misto ? VoceMappaMista : VoceMappaRipristinata);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
        break;
    default:
        // The OBD start that switched the OBD function off says that it stays
        // off: its settings are not as before.
        if (!misto && obdSpento) break;
        if (!misto) {
            // The result table's load tells its own; any other change its
            // settings put back, then the tables it cleared.
            if (azzerate && codice == REQ_LOAD_RESULT_TABLE) {
                voci.push_back(VoceRipristinataTranneAzzerate);
                break;
            }
            voci.push_back(VoceModificaRipristinata);
            if (azzerate) voci.push_back(VoceTabelleAzzerate);
            break;
        }
        voci.push_back(VoceModificaMista);
        if (azzerate) voci.push_back(VoceTabelleAzzerate);
    }
    if (obdSpento) voci.push_back(VoceObdLasciatoSpento);
    return voci;
}


CambioDellaRichiesta::CambioDellaRichiesta(int32_t codice, uint32_t generazione)
    : codice_(codice), generazione_(generazione), pagine_(ValoriDellePagine::Ora()) {
    // A change an earlier cut left in part in this ECU, its record kept, is
    // put back before anything else is written to it. Then the request runs
    // on what its page showed (the restore's read backs set memory's copies
    // of the pages to the ECU's): one made from a page's values sends nothing
    // to a part the restore wrote back (its page showed other values than the
    // ECU now holds), and is not made, said so; once it has ended, every page
    // shows the ECU.
    riscritte_ = RipristinoPrimaDiScrivere(codice);
    ModMain::ScrittureFuoriDaCapo();
    const bool suValoriMostrati = ModMain::RichiestaSuValoriMostrati(codice);
    suPagineRiscritte_ = !riscritte_.empty() && suValoriMostrati;
    // The threshold table the restore wrote back, as its read back left it:
    // the request sends nothing to it, so memory takes it again once the
    // request has ended.
    if (std::any_of(riscritte_.begin(), riscritte_.end(),
                    [](const ModBlck::TramaDelCambio& t) { return t.genere == ModBlck::GenereParte::Soglie; }) &&
        !ModMain::NonLette.Soglie)
        soglieRiscritte_ = ModMain::MatSoglie;
    // Whatever the restore's reads left in memory's copies (it may have
    // written nothing back), the request is made on what its page showed.
    if (suValoriMostrati) pagine_.Rimetti();
    precedente_ = std::exchange(richiesta, &questa_);
    // The request is one change for the technician, however many frames it
    // sends: the first that fails ends it, and what went out before is put
    // back.
    if (!SenzaRipristino(codice)) cambio_.emplace(codice);
    if (cambio_ && suValoriMostrati) cambio_->Vieta(riscritte_);
    // The request runs on the data it was asked on: a change asked on the
    // data of another generation, or with none, is refused before anything
    // is sent, and every writer it reaches refuses it too. A request that
    // only reads runs with no context: it may read, never write.
    const bool lettura = ModMain::RichiestaSenzaModifiche(codice);
    if (cambio_ && !lettura) scrittura_.emplace();
    if (generazione != ModMain::GenerazioneDati && !lettura) {
        questa_.fuoriOrigine = true;
        ModMain::UltimaRichiestaRiuscita = false;
    }
    contesto_.emplace(lettura ? ModMain::GenerazioneNessuna : generazione);
}

CambioDellaRichiesta::~CambioDellaRichiesta() { richiesta = precedente_; }

void CambioDellaRichiesta::Compiuto() {
    if (!cambio_) return;
    // A change cut during its row (a failed frame, a veto) is told by the
    // row's own box; here only one the commit itself undid.
    const bool giaTagliato = CambioTagliato();
    cambio_->Compiuto();
    // Undone there, its commit or a check reply not entered in its record
    // and nothing of it sent since: one box says so and what the ECU holds.
    if (!giaTagliato && CambioTagliato() && !std::exchange(questa_.detta, true)) {
        ModMain::UltimaRichiestaRiuscita = false;
        MDIFrm::RicaricaQuandoSlotLibero();
        MostraCambioInterrotto();
    }
}

void CambioDellaRichiesta::Errore() {
    // What its frames wrote is put back as after a failed frame. The user
    // is told once instead of losing the action without notice: the box of
    // a first step left waiting is not shown beside it.
    questa_.rinviata.reset();
    ModBlck::CambioFallito(EsitoPasso::NonRiuscito);
    // A first frame the ECU took with its reply lost was waiting for a
    // later one to show that more was meant: the error shows it.
    ModBlck::RiportaIndietroSeFallito();
    if (!CambioTagliato()) {
        ModMain::MostraVoce(VoceFallimento);
    } else {
        MDIFrm::RicaricaQuandoSlotLibero();
        if (!std::exchange(questa_.detta, true)) MostraCambioInterrotto();
    }
    ModMain::UltimaRichiestaRiuscita = false;
}

bool CambioDellaRichiesta::Concludi() {
    bool svuota = false;
    if (const std::optional<int16_t> voce = std::exchange(questa_.rinviata, std::nullopt); voce && !questa_.detta) {
        questa_.detta = true;
        // A lone frame of unknown outcome: what cut it is said, not the bare failure.
        const std::optional<int16_t> perche = cambio_ ? VoceCausa(cambio_->Causa()) : std::nullopt;
        if (*voce == VoceFallimento && perche) ModMain::MostraVoci({*perche, VoceEsitoIncerto});
        else if (*voce != 0) ModMain::MostraVoce(*voce);
    }
    const bool preso = cambio_ && (cambio_->Esito() == ModBlck::EsitoCambio::Scritto ||
                                   cambio_->Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto);
    // Every frame taken, and parts the ECU keeps otherwise than asked: memory
    // and the page hold what it answered; one box names them.
    if (preso && !cambio_->NonTenute().empty() && !questa_.detta) {
        questa_.detta = true;
        MostraCambioNonTenuto(*cambio_);
    }
    // Every frame taken, a read that checks them failed: nothing was put
    // back, and what the ECU holds is not known for certain. Said once.
    if (cambio_ && cambio_->Esito() == ModBlck::EsitoCambio::ScrittoNonRiletto && !std::exchange(questa_.detta, true)) {
        ModMain::UltimaRichiestaRiuscita = false;
        MostraCambioNonRiletto(cambio_->CausaVerifica());
    }
    if (questa_.fuoriOrigine) {
        ModMain::UltimaRichiestaRiuscita = false;
        svuota = true;
        if (cambio_ && cambio_->Vietata()) {
            // Made on what a page showed of parts a restore has since put
            // back: one box says it was not made (after what the ECU holds,
            // when frames of it went out first).
            if (!std::exchange(questa_.detta, true)) {
                std::vector<int16_t> voci;
                const bool tenuto = CambioTagliato() && ModMain::RegistroCambioInCorso() &&
                                    ModMain::RegistroTenuto(*cambio_);
                if (CambioTagliato())
                    voci = VociCambioInterrotto(codice_, cambio_->Esito(), cambio_->Causa(),
                                                ConAzzeramenti(cambio_->Trame()), tenuto);
                voci.push_back(VoceRichiestaNonFatta);
                ModMain::MostraVoci(voci, {}, {}, VociInChiusura(voci, tenuto));
            }
        } else {
            ModMain::RifiutaModifica(generazione_);
        }
    }
    // A change made from a page's values refused, or of which nothing went
    // in, whatever stopped it (its record not written, the ECU's refusal, a
    // busy line): every page shows what the ECU holds, controls live, its
    // edits and what was staged for it dropped, so that the next step is made
    // from what the ECU holds (the pages shown reloaded once the slot is
    // empty, as the failed step asked).
    const bool nienteEntrato = cambio_ && ModMain::RichiestaSuValoriMostrati(codice_) &&
                               cambio_->Esito() == ModBlck::EsitoCambio::NonScritto &&
                               !ModMain::UltimaRichiestaRiuscita && !questa_.fuoriOrigine;
    if (suPagineRiscritte_) {
        if (soglieRiscritte_ && !ModMain::NonLette.Soglie) ModMain::MatSoglie = ModMain::MappaTaratura = *soglieRiscritte_;
        ModMain::MostraLaCentralina();
    } else if (nienteEntrato) {
        ModMain::MostraLaCentralina(false);
    }
    return svuota;
}

} // namespace MDIFrm
