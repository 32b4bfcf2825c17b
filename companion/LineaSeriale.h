#pragma once
// The serial line to a real ECU adapter: raw 8N1 at the configured speed.
#include <cstdint>
#include <map>
#include <string>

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
    // Writes the request frame as it is and waits up to `attesaMs` for a whole,
    // well-formed reply frame to its command (see EstraiRisposta); a late reply
    // to an earlier request is skipped and the wait goes on; empty when none came in time
    // or the line failed (`guasta` then true: the device is gone or unusable).
    // The ECU answers in order, so the reply to a command with no request
    // outstanding also ends every earlier exchange. The command byte cannot
    // tell a late reply from the reply to a request with the same command (the
    // chunks of a map): while a request with this frame's command went
    // unanswered, a probe (a harmless read whose command has no request
    // outstanding) goes first and everything before its reply is dropped;
    // without a probe's reply the frame is not sent and the exchange brings
    // no reply.
    std::string Scambia(const std::string& trama, int32_t attesaMs, bool* guasta = nullptr);
    // Probes per exchange, and the wait of each (the exchange's own when
    // shorter). The program's pipe time-out stands 1 s above its longest ECU
    // wait: the probes, then the wait, stay within it.
    static constexpr int32_t SondeMassime = 2;
    static constexpr int32_t AttesaSondaMassimaMs = 400;
    // A request unanswered this long is taken as never answered.
    static constexpr int32_t RitardoMassimoMs = 5000;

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
    std::string ScambiaTrama(const std::string& trama, int32_t attesaMs, bool* guasta);
    // True once a probe's reply has come: every earlier reply is then behind us.
    bool Risincronizza(int32_t attesaMs, bool* guasta);
    // True while a request with this command may still be answered.
    bool Incerto(int32_t comando);

    int fd_ = -1;
    // Command bytes of the requests that went unanswered since the last reply
    // taken, each with when it was sent.
    std::map<int32_t, double> inSospeso_;
};
