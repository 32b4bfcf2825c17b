// OBD start: run-flag wait, OBD off pause, protocol direct try and family
// search, car-ECU slots, and the block-12 and block-2 writes.
#include "engine/MDIFrmInitObd.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "core/Conversioni.h"
#include "core/ModBlckBlocchi.h"
#include "core/ModBlckSetCom.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ServiziInterfaccia.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModBlckTrame.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"


namespace MDIFrm {

namespace {

constexpr int32_t Verde = 0x00FF00, VerdeChiaro = 0xC0FFC0, Rosso = 0xFF0000, RossoChiaro = 0xFF8080;
constexpr int16_t VoceAttesaMotore = 27, VoceObdSpento = 26, VoceRicercaCentraline = 28, VoceObdAttivo = 33;
constexpr int16_t VoceAnnulla = 43, VoceChiudi = 34, VocePid03 = 57;
// The start stopped at a transaction refused unsent: another operation held the line.
constexpr uint8_t EsitoLineaOccupata = 4;
constexpr double PassoAttesaUs = 250'000, PassoPausaUs = 100'000, PausaObdSpentoUs = 5'000'000;

// Ends the run at its closing step with the outcome as it stands.
struct FineInitObd {};

// The last start's OBD off went out, and its OBD on did not.
bool lasciatoSpento = false;

class Avvio {
public:
    bool Esegui() {
        auto& ui = Interfaccia();
        lasciatoSpento = false;
        ModEvoObd::AnnullaInitObd = false;
        ModMain::EsitoInitObd = 255;
        f_.ColoreBack = Verde;
        f_.ColoreStato = VerdeChiaro;
        f_.LblTitolo = ModMain::TestoVoce(VoceAttesaMotore);
        f_.CmdAnnulla = ModMain::TestoVoce(VoceAnnulla);
        Mostra();
        const int32_t modoSalvato = ModPipe::ModoLinea;
        try {
            Passi();
        } catch (const FineInitObd&) {
        } catch (const std::exception&) {
        }

        std::string r;
        ModPipe::InviaComandoPipe(PIPE_SET_ECU_WAIT, Attesa(static_cast<long>(Conv::ArrotondaPari(ModBlck::AttesaGlobale / 1000.0))),
                                  ModBlck::AttesaPipe, r);
        ModPipe::InviaComandoPipe(PIPE_SET_MODE, std::string(1, static_cast<char>(modoSalvato)), ModBlck::AttesaPipe, r);

        // The start's work has ended, its last read included; what follows
        // waits for the technician (its window, a box): its change is
        // committed first, so that nothing from here on undoes it.
        if (risultato_)
            if (ModBlck::CambioInTrame* cambio = ModBlck::CambioInTrame::Attuale()) {
                cambio->Compiuto();
                // Undone there instead (its record could not take the commit
                // or a check reply): the start has not taken place.
                if (cambio->Fase() == ModBlck::FaseCambio::Chiuso) risultato_ = false;
            }
        if (risultato_) {
            f_.ColoreBack = Verde;
            f_.ColoreStato = VerdeChiaro;
            f_.LblTitolo = ModMain::TestoVoce(VoceObdAttivo);
            f_.ColoreTitolo = Rosso;
            Mostra();
            if (pid03Mancante_)
                Piattaforma::MostraMessaggio(
                    Piattaforma::TestoDaCharset(ModMain::TestoVoce(VocePid03), ModMain::CharsetCorrente()),
                    {});
            ModEvoObd::AnnullaInitObd = true;
        } else {
            f_.ColoreBack = Rosso;
            f_.ColoreStato = RossoChiaro;
            const uint8_t e = ModMain::EsitoInitObd;
            f_.LblTitolo = ModMain::TestoVoce(e == 1                    ? 29
                                              : e == 2                  ? 30
                                              : e == 3                  ? 31
                                              : e == EsitoLineaOccupata ? ModMain::VoceLineaOccupata
                                                                        : 32);
            f_.ColoreTitolo = Rosso;
            ModEvoObd::AnnullaInitObd = false;
        }
        f_.StatoVisibile = true;
        f_.CmdAnnulla = ModMain::TestoVoce(VoceChiudi);
        Mostra();
        // The window stays, its lamp blinking, until its button is pressed;
        // without a window nobody could press it.
        do {
            if (!finestra_) break;
            ModGlobFunct::AttendiMicrosecondi(PassoAttesaUs);
            f_.StatoVisibile = !f_.StatoVisibile;
            Mostra();
        } while (!ModEvoObd::AnnullaInitObd);
        ui.FrmInitObd_Scarica();
        return risultato_;
    }

private:
    void Mostra() { finestra_ = Interfaccia().FrmInitObd_Mostra(f_); }

    [[noreturn]] void Fine(uint8_t esito) {
        ModMain::EsitoInitObd = esito;
        throw FineInitObd{};
    }

    static std::string Attesa(long ms) {
        const uint32_t v = static_cast<uint32_t>(std::clamp<long>(ms, 0, 0xFFFF));
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8), '\0', '\0'};
    }

    // One transaction of the start; a failed one ends it: a communication
    // error, or, refused unsent while another operation held the line, that.
    void Transazione(int32_t codice, const std::string& dati) {
        std::string r;
        const ModPipe::EsitoTransazione esito = ModPipe::InviaComandoPipe(codice, dati, ModBlck::AttesaPipe, r);
        if (esito == ModPipe::EsitoTransazione::RifiutataNonInviata) Fine(EsitoLineaOccupata);
        if (esito != ModPipe::EsitoTransazione::Fatta) Fine(1);
    }

    void Trasmetti(const std::string& trama) { Transazione(PIPE_ECU_FRAME, trama); }

    // Block n read into memory; a reply that is not this block's (another
    // request's, another block's) ends the start as a failed exchange: the
    // start writes blocks 2 and 12 from what it read.
    void LeggiBlocco(size_t n) {
        BloccoParametri& b = TabellaBlocchi.at(n);
        const std::string richiesta = ModGlobFunct::ConvertiHexInTesto(b.TramaRichiesta);
        Trasmetti(richiesta);
        if (!ModBlck::RispostaDellaRichiesta(richiesta) || !ComandoDelBlocco(n, ModPipe::DatiRispostaPipe)) Fine(1);
        b.UltimaRisposta = ModPipe::DatiRispostaPipe;
        ModBlck::DecodificaBlocco(b.UltimaRisposta, b);
    }

    // Block n written with `b`'s values as a frame of the start's change, like
    // any change: the write permission and the generation checked at the gate,
    // recorded with what it overwrote (`prima`: the block as memory held it,
    // the start's last read), `seguono` while more writes of the start follow.
    // A write the ECU refused is a failed step, like one it never answered;
    // one refused unsent is told as such.
    void ScriviBlocco(size_t n, const BloccoParametri& b, const std::string& prima, bool seguono) {
        Esito(ModBlck::ScriviTramaDelCambio({ModBlck::GenereParte::Blocco, static_cast<uint16_t>(n), 0, prima},
                                            Dati(b), seguono));
    }
    // Block n read back right after the start wrote `dati` over `prima`, as
    // every writer's check read is: what the ECU answers twice is what memory
    // and the change's record take, so a value the ECU keeps of its own is
    // the change's, and a kill before the commit puts the block back whole.
    // A read not answered ends the start as a failed exchange, as before.
    void RileggiScritto(size_t n, const std::string& prima, const std::string& dati) {
        if (ModBlck::RileggiBloccoScritto(n, prima, dati).riscontro == ModBlck::Riscontro::NonRiletto) Fine(1);
    }
    // The OBD function switched off in block 2 for the start: a frame of its
    // change that is never put back, since a start stopped before switching
    // it on again leaves it off (recorded as a command with no image).
    void SpegniObd(const BloccoParametri& b2) {
        Esito(ModBlck::ScriviTramaDelCambio({ModBlck::GenereParte::Comando, CMD_WRITE_BLK2, 0, {}}, Dati(b2), true));
        lasciatoSpento = true;
    }
    void Esito(ModPipe::EsitoTransazione esito) {
        if (esito == ModPipe::EsitoTransazione::RifiutataNonInviata) Fine(EsitoLineaOccupata);
        if (esito != ModPipe::EsitoTransazione::Fatta) Fine(1);
    }

    static std::string Dati(const BloccoParametri& b) {
        std::string dati;
        ModBlck::CodificaBlocco(dati, b);
        return dati;
    }

    // Value k of a block; a value the block does not have reads 0 and takes no write.
    int32_t& Valore(BloccoParametri& b, size_t k) {
        if (k < b.Valori.size()) return b.Valori[k];
        nessuno_ = 0;
        return nessuno_;
    }

    // One CMD_OBD_INIT exchange; the reply's bytes, at least 9 of them.
    std::vector<uint8_t> Inizializza(const std::string& dati) {
        Trasmetti(ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama, CMD_OBD_INIT, dati));
        std::vector<uint8_t> b;
        ModGlobFunct::ConvertiTestoInByte(ModPipe::DatiRispostaPipe, b);
        if (b.size() <= 8) Fine(1);
        return b;
    }

    static bool Trovato(const std::vector<uint8_t>& b) { return !(b[6] == 0xFF && b[7] == 0xFF); }

    void Passi() {
        Transazione(PIPE_SET_MODE, std::string(1, '\x02'));

        // Run-flag wait: eleven passes with the flag, each pass without it paid back by one more.
        int32_t contatore = 0;
        for (;;) {
            if (ModEvoObd::AnnullaInitObd) Fine(0);
            LeggiBlocco(1);
            LeggiBlocco(2);
            if ((Valore(TabellaBlocchi.at(1), 37) & 0x01) == 0) ++contatore;
            else --contatore;
            if (contatore > 10) {
                f_.LblTitolo = ModMain::TestoVoce(VoceAttesaMotore);
                f_.StatoVisibile = !f_.StatoVisibile;
                Mostra();
            } else if (contatore < -10) {
                break;
            }
            ModGlobFunct::AttendiMicrosecondi(PassoAttesaUs);
        }

        // OBD on: switched off for five seconds first.
        f_.StatoVisibile = true;
        Mostra();
        BloccoParametri& b2 = TabellaBlocchi.at(2);
        if (Valore(b2, 2) & 0x04) {
            Valore(b2, 2) ^= 0x04;
            SpegniObd(b2);
            f_.LblTitolo = ModMain::TestoVoce(VoceObdSpento);
            Mostra();
            const double scadenza = ModGlobFunct::LeggiMicrosecondi() + PausaObdSpentoUs;
            while (!(ModGlobFunct::LeggiMicrosecondi() > scadenza)) {
                if (ModEvoObd::AnnullaInitObd) Fine(0);
                LeggiBlocco(1);
                LeggiBlocco(2);
                ModGlobFunct::AttendiMicrosecondi(PassoPausaUs);
                f_.StatoVisibile = !f_.StatoVisibile;
                Mostra();
            }
        }

        f_.StatoVisibile = true;
        Mostra();
        const long attesaLungaMs = static_cast<long>(
            Conv::ArrotondaPari(ModBlck::AttesaGlobale / 1000.0 * static_cast<double>(ModBlck::MoltiplicatoreAttesa)));
        Transazione(PIPE_SET_ECU_WAIT, Attesa(attesaLungaMs));

        ModMain::ProtocolloObdCorrente = 255;
        BloccoParametri copia = TabellaBlocchi.at(12);
        const int32_t p = Valore(copia, 1);
        int32_t famigliaIniziale = 0;
        std::vector<uint8_t> init;
        bool trovato = false;
        if ((p >= 0 && p < 4) || (p >= 4 && p <= 8)) {
            ModMain::ProtocolloObdCorrente = static_cast<uint8_t>(p);
            famigliaIniziale = p < 4 ? 1 : 4;
            const std::string dati{'\0', static_cast<char>(famigliaIniziale), static_cast<char>(p), '\x02'};
            f_.LblTitolo = ModEvoObd::NomeProtocolloObd(ModMain::ProtocolloObdCorrente);
            Mostra();
            init = Inizializza(dati);
            trovato = Trovato(init);
        } else if (p == 11) {
            famigliaIniziale = 11;
        } else {
            Fine(2);
        }

        if (!trovato) {
            uint8_t& c = ModMain::ProtocolloObdCorrente;
            c = 255;
            if (famigliaIniziale == 4) c = 3;
            if (famigliaIniziale == 1) c = 8;
            for (;;) {
                const std::string dati = std::string(1, '\0') + ModEvoObd::ProssimoProtocolloObd(c);
                f_.LblTitolo = ModEvoObd::NomeProtocolloObd(c);
                Mostra();
                init = Inizializza(dati);
                if (Trovato(init)) break;
                if ((c == 3 && famigliaIniziale == 1) || (c == 8 && famigliaIniziale == 4) ||
                    (c == 3 && famigliaIniziale == 11))
                    Fine(2);
            }
        }

        // The lambda PID as the image held it before the chosen car ECU's values
        // 18-25 are cleared: a valid one is kept.
        const int32_t v24 = Valore(copia, 24);
        // Car ECUs: the first slot whose PID map reports PID 0x06.
        ModMain::EsitoInitObd = 0;
        f_.LblTitolo = ModMain::TestoVoce(VoceRicercaCentraline);
        Mostra();
        init.resize(std::max<size_t>(init.size(), 61), 0);
        std::vector<uint8_t> pid;
        size_t scelta = 0;
        for (size_t k = 0;; ++k) {
            std::string dati{'\x01', '\0'};
            for (size_t i = 9 + 4 * k; i <= 12 + 4 * k; ++i) dati += static_cast<char>(init[i]);
            Trasmetti(ModBlck::CostruisciTrama(ModBlck::InizioTrama, ModBlck::DirezioneTrama, CMD_OBD_INIT, dati));
            ModGlobFunct::ConvertiTestoInByte(ModPipe::DatiRispostaPipe, pid);
            pid.resize(12, 0);
            const bool accettata = !(pid[6] == 0xFF && pid[7] == 0xFF) && pid[5] != 0x7F &&
                                   (pid[5] == 0x41 || pid[6] == 0x00);
            if (accettata) {
                for (size_t v = 18; v <= 25; ++v) Valore(copia, v) = 0;
                pid03Mancante_ = (pid[7] & 0x20) == 0;
                if (!pid03Mancante_) Valore(copia, 18) = 3;
                if (pid[7] & 0x04) {
                    scelta = k;
                    break;
                }
            }
            if (k + 1 > init[8] || k == 2) Fine(3);
        }

        Valore(copia, 1) = init[7];
        for (size_t i = 0; i < 4; ++i) Valore(copia, 14 + i) = init[9 + 4 * scelta + i];
        Valore(copia, 19) = 6;
        Valore(copia, 20) = (pid[7] & 0x02) ? 7 : 0;
        Valore(copia, 21) = (pid[7] & 0x01) ? 8 : 0;
        Valore(copia, 22) = (pid[8] & 0x80) ? 9 : 0;
        Valore(copia, 23) = ModEvoObd::PidPressioneRailScelto;
        Valore(copia, 24) = (v24 == 0x15 || v24 == 0x19 || (v24 >= 0x34 && v24 <= 0x3B)) ? v24 : 0;
        Valore(copia, 25) = 0;
        for (size_t i = 0; i < 4; ++i) Valore(copia, 84 + i) = pid[7 + i];
        const std::string prima12 = Dati(TabellaBlocchi.at(12));
        ScriviBlocco(12, copia, prima12, true);
        RileggiScritto(12, prima12, Dati(copia));
        LeggiBlocco(2);
        const std::string prima2 = Dati(b2);
        Valore(b2, 2) |= 0x04;
        Valore(b2, 2) |= 0x08;
        ScriviBlocco(2, b2, prima2, false);
        lasciatoSpento = false;
        RileggiScritto(2, prima2, Dati(b2));
        risultato_ = true;
    }

    FinestraInitObd f_;
    bool finestra_ = false;
    bool risultato_ = false;
    bool pid03Mancante_ = false;
    int32_t nessuno_ = 0;
};

} // namespace

bool InizializzaObd() { return Avvio().Esegui(); }

bool ObdLasciatoSpento() { return lasciatoSpento; }

} // namespace MDIFrm
