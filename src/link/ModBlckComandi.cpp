#include "link/ModBlckComandi.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/ModBlckBlocchi.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainPercorsi.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckModifiche.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"

namespace ModBlck {
namespace {

using Esito = EsitoTransazione;

constexpr double MezzoSecondoUs = 500'000;
constexpr double PausaSondaUs = 250'000;
constexpr double PausaIniettoreUs = 150'000;
constexpr int SondeCommutazione = 8;
constexpr int LettureStatoIniettore = 22;
constexpr int PassateCilindri = 21;
// The state the ECU reports once an injector change has taken effect.
constexpr int32_t StatoConfermato = 3;

// Value k of a block; -1 when the block has no such value (matches no state).
int32_t Valore(const BloccoParametri& b, int64_t k) {
    if (k < 0 || static_cast<size_t>(k) >= b.Valori.size()) return -1;
    return b.Valori[static_cast<size_t>(k)];
}

void Imposta(BloccoParametri& b, int64_t k, int32_t v) {
    if (k >= 0 && static_cast<size_t>(k) < b.Valori.size()) b.Valori[static_cast<size_t>(k)] = v;
}

// Reads a block with its plain read command (no data) into a copy.
Esito LeggiCopia(ComandoDiLettura comando, BloccoParametri& copia) {
    const Esito r = InviaComandoEcu(comando);
    if (r == Esito::Fatta) DecodificaBlocco(ModPipe::DatiRispostaPipe, copia);
    return r;
}

// Block n read into the table when the ECU answered its read with status 0.
Esito LeggiBloccoAccettato(size_t n) {
    BloccoParametri letto = TabellaBlocchi[n];
    const Esito r = LeggiBloccoEcu(n, letto, true);
    if (r != Esito::Fatta) return r;
    if (!RichiestaEseguita()) return Esito::RifiutataDallaCentralina;
    TabellaBlocchi[n] = std::move(letto);
    return Esito::Fatta;
}

// Blocks 2 and 3 read into their copies.
Esito LeggiCopie(BloccoParametri& b2, BloccoParametri& b3) {
    if (const Esito r = LeggiCopia(CMD_READ_BLK2, b2); r != Esito::Fatta) return r;
    return LeggiCopia(CMD_READ_BLK3, b3);
}

// The switch press's write of block 2 with `b`'s values, over `letto` (block 2
// as just read); `seguono`: more writes of the press follow.
Esito ScriviCommutazione(const BloccoParametri& b, const BloccoParametri& letto, bool seguono) {
    std::string prima;
    CodificaBlocco(prima, letto);
    return ScriviStrettaDiMano(StrettaDiMano::Commutazione, TramaDiBlocco(b, CMD_WRITE_BLK2), prima, seguono);
}

} // namespace

EsitoPasso EseguiCommutazione() {
    if (TabellaBlocchi.size() < 4) return EsitoPasso::NonRiuscito;
    BloccoParametri b2 = TabellaBlocchi[2];
    BloccoParametri b3 = TabellaBlocchi[3];
    ModoLineaDue modo;
    auto fine = [&](Esito r) { return EsitoPasso::Di(modo.Fine(r)); };
    // Each write over block 2 as last read.
    BloccoParametri letto;
    auto scrivi2 = [&](bool seguono) { return ScriviCommutazione(b2, letto, seguono); };
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return fine(r);
    if (const Esito r = LeggiCopie(b2, b3); r != Esito::Fatta) return fine(r);
    letto = b2;

    const int32_t v0 = Valore(b2, 0), v1 = Valore(b2, 1);
    const int32_t obiettivo = ((v0 == 0 && v1 == 0) || (v0 == 3 && v1 == 0 && Valore(b3, 16) == 1)) ? 3 : 0;

    const int32_t bitRicordato = Valore(b2, 2) & 1;
    if (bitRicordato == 0) {
        Imposta(b2, 2, Valore(b2, 2) ^ 1);
        if (const Esito r = scrivi2(true); r != Esito::Fatta) return fine(r);
    }
    ModGlobFunct::AttendiMicrosecondi(MezzoSecondoUs);
    if (const Esito r = LeggiCopie(b2, b3); r != Esito::Fatta) return fine(r);
    letto = b2;
    Imposta(b2, 0, obiettivo);
    // The flag ours to lower follows the target.
    const bool abbassa = (Valore(b2, 2) & 1) != bitRicordato;
    if (const Esito r = scrivi2(abbassa); r != Esito::Fatta) return fine(r);
    ModGlobFunct::AttendiMicrosecondi(MezzoSecondoUs);
    if (!abbassa) return fine(Esito::Fatta);

    // The switch-command flag is ours: wait for the ECU to report the target, then lower it.
    for (int i = 0; i < SondeCommutazione; ++i) {
        ModGlobFunct::AttendiMicrosecondi(PausaSondaUs);
        if (const Esito r = LeggiCopia(CMD_READ_BLK2, b2); r != Esito::Fatta) return fine(r);
        letto = b2;
        if (Valore(b2, 1) == obiettivo) break;
    }
    ModGlobFunct::AttendiMicrosecondi(MezzoSecondoUs);
    Imposta(b2, 2, Valore(b2, 2) ^ 1);
    if (const Esito r = scrivi2(false); r != Esito::Fatta) return fine(r);
    return fine(Esito::Fatta);
}

EsitoPasso ScriviSelezioneCilindri() {
    if (CambioConfigIniettori.Tipo == 0 || TabellaBlocchi.size() < 4) return EsitoPasso::NonRiuscito;
    const int32_t tipo = CambioConfigIniettori.Tipo;
    const int32_t modoCambio = CambioConfigIniettori.Modo;
    const int32_t v = CambioConfigIniettori.Valore;

    BloccoParametri b2 = TabellaBlocchi[2];
    BloccoParametri w = TabellaBlocchi[3];
    ModoLineaDue modo;
    auto fine = [&](Esito r) {
        CambioConfigIniettori.Tipo = 0;
        CambioConfigIniettori.Modo = -1;
        return EsitoPasso::Di(modo.Fine(r));
    };
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return fine(r);
    if (const Esito r = LeggiCopie(b2, w); r != Esito::Fatta) return fine(r);
    const BloccoParametri r = w;

    if (tipo == 2) {
        auto daTabella = [&](int64_t k) {
            if (k >= 0 && static_cast<size_t>(k) < TabellaCilindri.size())
                Imposta(w, k, TabellaCilindri[static_cast<size_t>(k)]);
        };
        daTabella(0);
        daTabella(1);
        daTabella(3);
        for (int64_t n = 0; n <= 7; ++n) {
            daTabella(16 - n);
            daTabella(24 - n);
        }
    }
    // State of injector n: block-3 value 16 - n.
    auto s = [&](int64_t n) { return Valore(w, 16 - n); };
    auto imposta = [&](int64_t n, int32_t stato) { Imposta(w, 16 - n, stato); };
    // The data of the last block-3 frame the ECU took, for the read that checks it.
    std::optional<std::string> scritti;
    auto scrivi = [&] {
        std::string dati;
        CodificaBlocco(dati, w);
        const Esito r = ScriviStrettaDiMano(StrettaDiMano::SelezioneCilindri, TramaComando(CMD_WRITE_BLK3, dati));
        if (r == Esito::Fatta) scritti = std::move(dati);
        return r;
    };
    const int32_t precedente = Valore(r, 16 - v);

    if (Valore(b2, 1) == 3) {
        if (modoCambio == 0) {
            if (precedente == 3 || precedente == 4) {
                imposta(v, 0);
                if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
            }
        } else if (modoCambio == 3 && tipo == 1) {
            if (precedente == 0) {
                imposta(v, 1);
                if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
                ModGlobFunct::AttendiMicrosecondi(PausaIniettoreUs);
                imposta(v, 2);
                if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
                for (int i = 0; i < LettureStatoIniettore; ++i) {
                    ModGlobFunct::AttendiMicrosecondi(PausaIniettoreUs);
                    if (const Esito r = LeggiCopia(CMD_READ_BLK3, w); r != Esito::Fatta) return fine(r);
                    if (s(v) == StatoConfermato) break;
                }
            } else if (precedente == 4) {
                imposta(v, StatoConfermato);
                if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
            }
        } else if (modoCambio == 3 && tipo == 2) {
            for (int passata = 0; passata < PassateCilindri; ++passata) {
                bool cambiato = false;
                for (int64_t n = 0; n < v; ++n) {
                    const int32_t st = s(n);
                    const int32_t nuovo = st == 0 ? 1 : st == 1 ? 2 : st == 4 ? 3 : st;
                    if (nuovo != st) {
                        imposta(n, nuovo);
                        cambiato = true;
                    }
                }
                ModGlobFunct::AttendiMicrosecondi(PausaIniettoreUs);
                if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
                if (!cambiato) break;
            }
        }
    } else {
        const bool motoreInMoto = TabellaBlocchi.size() > 1 && (Valore(TabellaBlocchi[1], 37) & 1) != 0 &&
                                  Valore(TabellaBlocchi[1], 37) != -1;
        if (!(Valore(b2, 1) != 0 && motoreInMoto)) {
            if (modoCambio == 0) {
                if (s(v) == 1) imposta(v, 0);
            } else if (modoCambio == 3 && tipo == 1) {
                if (s(v) == 0) imposta(v, 1);
            } else if (modoCambio == 3 && tipo == 2) {
                for (int64_t n = 0; n < v; ++n)
                    if (s(n) == 0) imposta(n, 1);
            }
            if (const Esito r = scrivi(); r != Esito::Fatta) return fine(r);
        }
    }

    CambioConfigIniettori.Tipo = 0;
    CambioConfigIniettori.Modo = -1;
    // With no frame taken there is nothing to compare: the read refreshes
    // block 3, or leaves it as it was.
    if (!scritti) {
        ModGlobFunct::AttendiMicrosecondi(PausaSondaUs);
        LetturaDiVerifica([] { return LeggiBloccoAccettato(3); });
        return fine(Esito::Fatta);
    }
    // The read that checks it, under the one rule, right after it: the
    // states are the ECU's to report, and what it answers is what memory
    // takes, a state moved on by the ECU included; unanswered or refused,
    // block 3 stays as written.
    TabellaBlocchi[3] = w;
    std::string prima;
    CodificaBlocco(prima, r);
    ModGlobFunct::AttendiMicrosecondi(PausaSondaUs);
    RileggiBloccoScritto(3, prima, *scritti);
    return fine(Esito::Fatta);
}

EsitoPasso CancellaErroriEcu() {
    if (TabellaBlocchi.size() < 5) return EsitoPasso::NonRiuscito;
    ModoLineaDue modo;
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return EsitoPasso::Di(r);
    // A frame of its request's change: a reply lost on the line may leave
    // the list cleared, and what the ECU reports is read back then.
    if (const Esito r = ScriviComandoDelCambio(TramaComando(CMD_CLEAR_ERRORS)); r != Esito::Fatta) {
        if (ModPipe::EsitoIncerto(r)) {
            ModGlobFunct::AttendiMicrosecondi(PausaSondaUs);
            LetturaDiVerifica([] { return LeggiBloccoAccettato(4); });
        }
        return EsitoPasso::Di(r);
    }
    // Memory holds what the clear wrote, no error, then the read that checks
    // it, under the shared rule, right after it. Its reply is not compared
    // with the clear: the error list is the ECU's own (all of block 4 is in
    // `ParteEcu`), and an error still present is listed again at once.
    std::fill(TabellaBlocchi[4].Valori.begin(), TabellaBlocchi[4].Valori.end(), 0);
    ModGlobFunct::AttendiMicrosecondi(PausaSondaUs);
    LetturaDiVerifica([] { return LeggiBloccoAccettato(4); });
    return EsitoPasso::Di(modo.Fine(Esito::Fatta));
}

EsitoPasso InviaEdAggiorna(const std::string& trama, size_t blocco) {
    if (blocco >= TabellaBlocchi.size() || trama.size() < 6) return EsitoPasso::NonRiuscito;
    // What it overwrote: the block as the ECU last answered it.
    const std::string prima = DatiUltimaRisposta(blocco);
    // 41 02 L command data XOR.
    const std::string dati = trama.substr(4, trama.size() - 5);
    const TramaDelCambio parte{GenereParte::Blocco, static_cast<uint16_t>(blocco), 0, prima};
    if (TramaDellaParte(parte, dati) != trama) return EsitoPasso::NonRiuscito;
    if (const Esito r = ScriviTramaDelCambio(parte, dati, false); r != Esito::Fatta) return EsitoPasso::Di(r);
    // The read that checks it, under the one rule, right after it: what the
    // ECU answers is the block memory takes; unanswered, the write stands as
    // the ECU took it, and memory as written.
    RileggiBloccoScritto(blocco, prima, dati);
    return EsitoPasso::Fatto;
}

EsitoPasso ScriviTabellaTemperatura() { return InviaEdAggiorna(FrameTabellaTemp, 6); }

EsitoPasso ScriviTabelleCompensazione() {
    struct Tabella {
        const std::string* trama;
        size_t blocco;
    } const tabelle[5] = {{&FrameComTGasX, 8}, {&FrameBlocco7, 7}, {&FrameComPGasX, 9}, {&FrameComPBenX, 17},
                          {&FrameComSMag, 13}};
    const auto scelta = [](int32_t k) { return TabellaCompensazioneSel == k || TabellaCompensazioneSel == 255; };
    for (int32_t k = 0; k < 5; ++k) {
        if (!scelta(k)) continue;
        if (const EsitoPasso r = InviaEdAggiorna(*tabelle[k].trama, tabelle[k].blocco); !r) return r;
    }
    return EsitoPasso::Fatto;
}

void ApplicaMascheraCilindri() {
    uint8_t& banchi = ModMain::MatSoglie[14];
    if (banchi == 0 || TabellaBlocchi.size() < 4) return;
    const int32_t c = Valore(TabellaBlocchi[3], 1);
    if (c >= 1 && c <= 7) banchi &= static_cast<uint8_t>((1u << c) - 1);
}

EsitoPasso InviaComando69() {
    return EsitoPasso::Di(InviaComandoCheCambia(ComandoCheCambia::Comando69, TramaComando(CMD_69)));
}

EsitoPasso AvviaAcquisizione(uint8_t dato, std::string& risposta) {
    if (TabellaBlocchi.size() < 16) return EsitoPasso::NonRiuscito;
    ModoLineaDue modo;
    if (const Esito r = modo.Impostato(); r != Esito::Fatta) return EsitoPasso::Di(r);
    // The normal wait goes back on every way out after the long one was asked.
    auto guasto = [&](Esito r) {
        ImpostaAttesaEcu(AttesaEcuMs(false));
        return EsitoPasso::Di(r);
    };
    if (const Esito r = ImpostaAttesaEcu(AttesaEcuMs(true)); r != Esito::Fatta) return guasto(r);
    if (const Esito r = InviaComandoCheCambia(ComandoCheCambia::AvvioAcquisizione,
                                              TramaComando(CMD_START_ACQUISITION, std::string(1, static_cast<char>(dato))));
        r != Esito::Fatta)
        return guasto(r);
    risposta = ModPipe::DatiRispostaPipe;
    if (const Esito r = ImpostaAttesaEcu(AttesaEcuMs(false)); r != Esito::Fatta) return guasto(r);
    if (const Esito r = LeggiBloccoEcu(15, TabellaBlocchi[15], true); r != Esito::Fatta) return guasto(r);
    ModificheBlocco15 = ListaVuota();
    return EsitoPasso::Di(modo.Fine(Esito::Fatta));
}

std::string CercaConfigurazionePredefinita() {
    int64_t trovata = -1;
    if (TabellaBlocchi.size() > 15) {
        const int32_t id = Valore(TabellaBlocchi[15], 47);
        const auto& elenco = ModMain::ConfigurazioniPredefinite;
        for (size_t i = 0; i < elenco.size(); ++i)
            if (elenco[i].Identificativo && *elenco[i].Identificativo == id) trovata = static_cast<int64_t>(i);
    }
    if (trovata >= 0) {
        const std::string& p = ModMain::ConfigurazioniPredefinite[static_cast<size_t>(trovata)].Percorso;
        if (ModGlobFunct::EsisteFile(p)) return p;
    }
    return ModMain::PercorsoConfigDefault;
}

} // namespace ModBlck
