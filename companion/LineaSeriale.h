#pragma once
// The serial line to a real ECU adapter: raw 8N1 at the configured speed.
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
    void Chiudi();
    bool Aperta() const { return fd_ >= 0; }
    // Drops whatever waits in both directions.
    void Svuota();
    // Writes the request frame as it is and waits for a whole, well-formed
    // reply frame to its command (see EstraiRisposta) up to `attesaMs`,
    // counted from when the request is written and has had its time on the
    // line at the line's speed, as far as the probes' share of the program's
    // margin left unused allows (see SondeMassime); a late reply to an
    // earlier request is skipped and the wait goes on; empty when none came
    // in time or the line failed (`guasta` then true: the device is gone or
    // unusable).
    // The ECU answers in order, so the reply to a command with no request
    // outstanding also ends every earlier exchange. The command byte cannot
    // tell a late reply from the reply to a request with the same command (the
    // chunks of a map): while a request with this frame's command is
    // outstanding, probes (harmless reads) go first; without one that brings
    // the line in step the frame is not sent and the exchange brings no reply.
    // A request stays outstanding, however long ago it went out and whatever
    // port was opened since, until a reply proves it over.
    std::string Scambia(const std::string& trama, int32_t attesaMs, bool* guasta = nullptr);
    // Probes per exchange, and the wait of each (the exchange's own when
    // shorter). The program's pipe time-out stands 1 s above its longest ECU
    // wait: the probes, then the exchange, stay within it. Each probe ends
    // within its own wait and those of the probes before it, the exchange
    // within those and its own wait, all from when the exchange began,
    // whatever the speed, the request's length or a pause before a write:
    // the time the probes leave unused is all a request's time on the line
    // and such a pause may take (with no probe, 800 ms in the long wait and
    // twice the wait in a wait under 400 ms).
    static constexpr int32_t SondeMassime = 2;
    static constexpr int32_t AttesaSondaMassimaMs = 400;

    // The reply frame to the request with command byte `comando` (-1: any) in
    // the bytes received so far: 42 01, a length L of at least 4, L + 2 bytes
    // in all, XOR of every byte 0, and `comando` in byte 3. Of candidates that
    // overlap, the one that starts first wins, so a frame inside a reply's data
    // is never taken for the reply; a later start is taken only once every
    // earlier one has failed, so the result is the same whether the bytes
    // arrive one by one or at once. With `finito` (no more bytes will come) a
    // start still waiting for its bytes no longer holds back a whole frame
    // after it. A frame that answers another command (a late reply) is skipped
    // like noise. Bytes that can no longer begin the reply are dropped from
    // `ricevuti`; empty while no frame is taken.
    static std::string EstraiRisposta(std::string& ricevuti, int32_t comando, bool finito = false);

private:
    // Requests sent since the line was last known in step and not proven
    // answered, in the order they went out: a command byte (-1: a frame too
    // short to carry one) and how many requests in a row had it, or had it
    // or `altro` in an order not kept (the probes of a dead line).
    struct Richieste {
        int32_t comando;
        uint32_t volte;
        int32_t altro;
    };
    using InSospeso = std::vector<Richieste>;
    // What a device's line owes: its outstanding requests, and the probe
    // commands sent in vain since a reply last came on it (one bit each, in
    // the order of the probe commands).
    struct Debiti {
        InSospeso sospese;
        uint32_t sondeSenzaRisposta = 0;
        // The command of the last probe.
        uint8_t ultimaSonda = 0;
    };

    // One request and its reply: `attesaMs` the ECU's wait, never ending
    // after `limite` (AdessoMs time) unless the wait counted from before the
    // write does.
    std::string ScambiaTrama(const std::string& trama, int32_t attesaMs, double limite, bool* guasta);
    // One probe with this wait, ending by `limite`; true when its reply came.
    bool Sonda(int32_t attesaMs, double limite, bool* guasta);
    // The command of the next probe; `alterna` true when every candidate has
    // gone unanswered (its request then joins a run of either alternate).
    uint8_t ComandoSonda(bool& alterna) const;
    // True while a request with this command may still be answered.
    bool Incerto(int32_t comando) const;
    void Annota(int32_t comando, bool alterna = false);
    // A reply to `comando` has come: it answers the first outstanding request
    // with that command or a later one, and the ECU answers in order, so every
    // request before that one is over.
    void Risposto(int32_t comando);
    Debiti& Stato() { return debiti_[dispositivo_]; }
    const Debiti& Stato() const;

    int fd_ = -1;
    // The device open, and what the line of each device owes: a late reply
    // may still come on a device closed and opened again.
    std::string dispositivo_;
    // The speed the line was set to, bits per second.
    int32_t baud_ = 19200;
    std::map<std::string, Debiti> debiti_;
};
