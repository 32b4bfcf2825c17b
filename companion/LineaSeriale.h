#pragma once
// The serial line to a real ECU adapter: raw 8N1 at the configured speed.
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LineaSeriale {
public:
    LineaSeriale() = default;
    LineaSeriale(const LineaSeriale&) = delete;
    LineaSeriale& operator=(const LineaSeriale&) = delete;
    ~LineaSeriale() { Chiudi(); }

    bool Apri(const std::string& dispositivo, int32_t baud);
    // Reads what came on the line first: it stays with the device's debts
    // for its next opening, its late replies ending the requests they answer;
    // a frame's start first read then with its bytes not all there is
    // dropped, its tail being lost while the port is closed.
    void Chiudi();
    bool Aperta() const { return fd_ >= 0; }
    // Drops what waits to go out; what came in is read and never taken for a
    // reply (a late reply whole in it still ends the requests it answers).
    void Svuota();
    // Writes the request frame as it is and waits for a whole, well-formed
    // reply frame to its command (see EstraiRisposta) up to `attesaMs`,
    // counted from when the request is written and has had its time on the
    // line at the line's speed, as far as the probes' share of the program's
    // margin left unused allows (see SondeMassime), longer while replies
    // come late (see ProrogaMassimaMs); a late reply to an earlier request,
    // or bytes left from one, are skipped and the wait goes on; empty when
    // none came in time or the line failed (`guasta` then
    // true: the device is gone or unusable).
    // The ECU answers in order, so any reply, a late one included, also ends
    // every exchange before the one it answers. The command byte cannot
    // tell a late reply from the reply to a request with the same command (the
    // chunks of a map): while a request with this frame's command is
    // outstanding, probes (harmless reads) go first; without one that brings
    // the line in step the frame is not sent and the exchange brings no reply.
    // A request stays outstanding, however long ago it went out and whatever
    // port was opened since, until a reply proves it over.
    std::string Scambia(const std::string& trama, int32_t attesaMs, bool* guasta = nullptr);
    // The time the last `Scambia` gave itself on this process's clock, in ms:
    // from its start to its reply, or to the last deadline it set when none
    // came. A stall of this process past that deadline is not in it.
    double TempoUltimoScambioMs() const { return tempoUltimoScambioMs_; }
    // When it ended so, in ms of the steady clock.
    double FineUltimoScambioMs() const { return fineScambio_; }
    // Probes per exchange, and the wait of each (the exchange's own when
    // shorter). The program's pipe time-out stands 1 s above its longest ECU
    // wait: the probes, then the exchange, stay within it. Unless replies
    // come late, each probe ends within its own wait and those of the probes
    // before it, the exchange within those and its own wait, all from when
    // the exchange began, whatever the speed, the request's length or a
    // pause before a write: the time the probes leave unused is all a
    // request's time on the line and such a pause may take (with no probe,
    // 800 ms in the long wait and twice the wait in a wait under 400 ms).
    static constexpr int32_t SondeMassime = 2;
    static constexpr int32_t AttesaSondaMassimaMs = 400;
    // While replies come late the ECU takes a request up only once it has
    // sent the replies before it, so an exchange waits past its own wait:
    // for a late reply still expected (a request outstanding when it went
    // out, at the lateness the line's last late reply had), then its own
    // wait again from when a late reply has come; a reply whose bytes are
    // on their way when the wait ends gets their time on the line. The
    // probes and such prolongations end within the probes' share of the
    // margin, `SondeMassime` x `AttesaSondaMassimaMs` from the exchange's
    // start, each probe leaving those after it their waits; the exchange
    // within that and its own wait. An exchange with no reply and no late
    // reply still lasts its own wait only, but for one prolonged in vain
    // for a late reply, after which the lateness is forgotten.
    static constexpr int32_t ProrogaMassimaMs = SondeMassime * AttesaSondaMassimaMs;

    // Bytes received on the line and not used yet. The first `vecchi` came
    // before the request in course went out: no frame starting there is its
    // reply. `tardive` gathers the command bytes of the well-formed frames
    // skipped as not the reply (late replies), in the order they came.
    struct Ricezione {
        std::string byte;
        size_t vecchi = 0;
        std::vector<uint8_t> tardive{};
    };
    // Command bytes whose late replies may still come (one bit each).
    using Attese = std::bitset<256>;
    // The reply frame to the request with command byte `comando` (-1: any)
    // among the bytes received: 42 01, a length L of at least 4, L + 2 bytes in
    // all, XOR of every byte 0, `comando` in byte 3, and a start after the
    // request went out. Candidates are taken in the order they start; a
    // well-formed frame that is not the reply is skipped whole, so no byte
    // inside a frame ever starts a reply, whatever its data hold. A start
    // whose L + 2 bytes are there but whose XOR fails skips its length too
    // when it may be the reply or a late reply (its command in `attese`): a
    // frame that lost or changed a byte cannot be told from noise by one
    // check byte, and a frame inside it may be its data; one that can be
    // neither is noise. A start still waiting for its bytes holds back
    // everything after it, so the result is the same whether the bytes
    // arrive one by one or at once; with `finito` (no more bytes will come)
    // one that can be neither the reply nor a late reply is noise. Bytes that
    // can no longer begin a frame are dropped; empty while no reply is taken.
    static std::string EstraiRisposta(Ricezione& ricevuti, int32_t comando, const Attese& attese = {},
                                      bool finito = false);

private:
    // Requests sent since the line was last known in step and not proven
    // answered, in the order they went out: a command byte (-1: a frame too
    // short to carry one) and how many requests in a row had it, or had it
    // or `altro` in an order not kept (the probes of a dead line).
    struct Richieste {
        int32_t comando;
        uint32_t volte;
        int32_t altro;
        // When the last of them had had its time on the line (AdessoMs time).
        double inviata = 0;
    };
    using InSospeso = std::vector<Richieste>;
    // What a device's line owes: its outstanding requests, the probe
    // commands sent in vain since a reply last came on it (one bit each, in
    // the order of the probe commands), and those it answers in time.
    struct Debiti {
        InSospeso sospese;
        uint32_t sondeSenzaRisposta = 0;
        // The probe commands whose last reply came in time, as the reply to
        // the request in course (one bit each, in the same order), and
        // those whose last reply came late.
        uint32_t sondeATempo = 0;
        uint32_t sondeInRitardo = 0;
        // The command of the last probe.
        uint8_t ultimaSonda = 0;
        // What had come and was not used yet when the port was closed.
        Ricezione ricevuti;
        // How long after its request had had its time on the line the last
        // late reply that could be told to its request came, in ms (0: none,
        // or its lateness not seen again since).
        double ritardo = 0;
    };

    // One request and its reply: `attesaMs` the ECU's wait, never ending
    // after `limite` (AdessoMs time) unless the wait counted from before the
    // write does, prolonged while replies come late up to `proroga` (see
    // ProrogaMassimaMs); `alterna` as for Annota.
    std::string ScambiaTrama(const std::string& trama, bool alterna, int32_t attesaMs, double limite, double proroga,
                             bool* guasta);
    // Reads what waits on the line, without waiting; false when the line has
    // failed. The late replies whole among the bytes end the requests they
    // answer. `letti`, when given, grows by the bytes read.
    bool Raccogli(size_t* letti = nullptr);
    // The reply to `comando` among the bytes received (see EstraiRisposta);
    // it, and every late reply before it, end the requests they answer.
    // `inCorso`: a request is in course, the last one noted; `tardive`
    // true when a late reply was among the bytes.
    std::string Estrai(int32_t comando, bool finito, bool inCorso, bool* tardive = nullptr);
    // One probe with this wait, ending by `limite` and `proroga` as for
    // ScambiaTrama; true when its reply came.
    bool Sonda(int32_t attesaMs, double limite, double proroga, bool* guasta);
    // The command of the next probe; `alterna` true when every candidate has
    // gone unanswered (its request then joins a run of either alternate).
    uint8_t ComandoSonda(bool& alterna) const;
    // True while a request with this command may still be answered.
    bool Incerto(int32_t comando) const;
    // The commands of the requests that may still be answered; `inCorso`:
    // leaving out the request in course (the last noted).
    Attese Sospese(bool inCorso) const;
    void Annota(int32_t comando, bool alterna = false);
    // A reply to `comando` has come: the line answers, so every probe command
    // may be tried anew; the reply answers the first outstanding request with
    // that command or a later one, and the ECU answers in order, so every
    // request before that one is over. `primaDellInCorso`: a late reply that
    // came while a request was in course (the last noted), which it cannot answer.
    // `tardiva`: a late reply, whose lateness is noted when its request is known.
    void Risposto(int32_t comando, bool primaDellInCorso = false, bool tardiva = false);
    Debiti& Stato() { return debiti_[dispositivo_]; }
    const Debiti& Stato() const;

    int fd_ = -1;
    // The device open, and what the line of each device owes: a late reply
    // may still come on a device closed and opened again.
    std::string dispositivo_;
    // The speed the line was set to, bits per second.
    int32_t baud_ = 19200;
    std::map<std::string, Debiti> debiti_;
    // What came on the open line and is not used yet; kept with the device's
    // debts while its port is closed, so a late reply split by closing and
    // opening the port again is still skipped whole.
    Ricezione ricezione_;
    // See TempoUltimoScambioMs; `fineScambio_` the end of the last frame's
    // exchange as ScambiaTrama counts it (AdessoMs time).
    double tempoUltimoScambioMs_ = 0;
    double fineScambio_ = 0;
};
