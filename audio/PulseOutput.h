// An output on a sound server that speaks the PulseAudio protocol
// (PulseAudio itself, or PipeWire through pipewire-pulse), through libpulse's
// asynchronous interface, and the list of the server's sinks.
//
// The output does not wake for each of the server's requests: its loop is
// paced (PulseLoop), and once a pace it renders the mix straight into the
// block libpulse hands out until the latency the server reports, as
// libpulse follows it from the server's timing, is back at its target
// (ServerTiming). So the thread wakes once a pace, and a late wake-up has
// the target less a pace to bridge (docs/decisions.md, "Gaps" and "At
// rest").
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Mixer.h"
#include "Output.h"
#include "PulseLoop.h"
#include "PulseServer.h"

namespace bass {

// What the output asks of the server, the same of PulseAudio and of
// pipewire-pulse. Both derive the sink's latency (the block the server
// renders ahead, pipewire-pulse's graph period) from the stream's target
// and request size, as half of what the target leaves beside two requests,
// so the target asked for is two requests and two sink latencies.
//
// The sink's latency is what a plain client gets at a 20 ms target (5
// ms): the server's work stays as it would for such a client. The requests
// are long, as the server asks for each block it plays in requests of at
// least this size however far ahead the output writes, and each costs the
// output two reads. Once a pace the output brings the latency, by the
// server's timing (PulseOutput), back up to its target: the latency the
// server reports stays near the target, and a pace that comes late has
// the target less a pace and the sink's block, 8 ms, to come before the
// sink runs dry: about what a plain client at a 20 ms target has when it
// answers each request at once (10 ms). The latency PulseAudio reports
// came out up to 3.4 ms above the target (docs/decisions.md, "At rest").
inline constexpr pa_usec_t kSinkLatency = 5 * PA_USEC_PER_MSEC;
inline constexpr pa_usec_t kRequestSize = 20 * PA_USEC_PER_MSEC;
inline constexpr pa_usec_t kLatencyTarget = 21 * PA_USEC_PER_MSEC;
inline constexpr std::chrono::milliseconds kPace{8};
// SDL's PulseAudio driver is given a 20 ms target: the longest whose
// latency, as PulseAudio reports it, stays within 25 ms when each request
// is answered as it comes.
inline constexpr uint32_t kServerTargetMsec = 20;
// How often the output asks the server where its sink reads in the stream;
// in between the output follows the sink by the system's clock, which
// drifts from a sound card's by a few frames a second at most. A sink that
// stops with its server and does not make up the time afterwards
// (PipeWire's) has the output a little ahead until the next answer.
inline constexpr pa_usec_t kTimingInterval = 250 * PA_USEC_PER_MSEC;
// How much later than that an answer may come before the output stops
// following the clock and sends only what the server asks for: a server
// that answers nothing for so long has stopped, and its sink with it.
inline constexpr pa_usec_t kTimingGrace = 100 * PA_USEC_PER_MSEC;
// The latency the user gave libpulse (PULSE_LATENCY_MSEC), which then
// replaces the attributes the output asks for with its own, prebuffer
// included: the output keeps that latency up instead of its target, or the
// server would wait for ever for a prebuffer it never reaches.
std::optional<pa_usec_t> UserLatency();

// Whether the outputs should go through libpulse: unless the user chose one
// of SDL's drivers (SDL_AUDIODRIVER), when SDL takes every output.
bool PulseWanted();

struct PulseSink {
  std::string description;  // what the desktop shows
  std::string name;         // what a stream connects to
};

// The sinks of the server on `connection`, in the server's order, into
// `sinks` when it answers; Silent when it does not by `limit`, Absent when
// the connection ends first. Throws std::bad_alloc when memory runs out;
// `sinks` is then as it was.
ServerReply ListPulseSinks(PulseConnection& connection, const AnswerLimit& limit, std::vector<PulseSink>& sinks);

class PulseOutput final : public Output, private PulseLoop::Writer {
 public:
  // Connects a 16-bit stereo stream at `rate` on `connection`, which the
  // server answered, to the sink `sinkName` (null: the server's default,
  // which the stream then follows) and starts it; null when the sink cannot
  // take the stream or the server does not answer by `limit`. A stream on a
  // named sink ends with its sink: DeviceLost tells it. Throws
  // std::bad_alloc when memory runs out.
  static std::unique_ptr<PulseOutput> Open(std::unique_ptr<PulseConnection> connection, const char* sinkName,
                                           uint32_t rate, Mixer& mixer, const AnswerLimit& limit,
                                           bool openStopped = false);
  // Disconnects at once; nothing is played out.
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Waits only for a render under way; later requests are answered with
  // silence.
  void Stop() override;
  void Start() override;
  bool Stopped() const override { return stopped_; }
  uint32_t BufferFrames() const override { return paceFrames_; }
  // The stream or the connection ended (its sink removed, the server gone).
  bool DeviceLost() const override { return lost_.load(std::memory_order_acquire) || connection_->Failed(); }
  bool ServersOutput() const override { return true; }

 private:
  PulseOutput(std::unique_ptr<PulseConnection> connection, Mixer& mixer)
      : mixer_(mixer), connection_(std::move(connection)) {}
  bool ConnectStream(const char* sinkName, uint32_t rate, const AnswerLimit& limit);
  bool TopUp(bool due) override;
  bool AwaitsAnswer() const override;
  // Where the sink plays in the stream at `now`, in bytes, by the server's
  // last answer and the system's clock.
  int64_t PlayedBy(pa_usec_t now) const;
  // Asks where the server is, once an interval or `now`; true when it did.
  bool AskForTiming(bool now);
  static void Told(pa_stream* stream, int success, void* output);
  // Renders `bytes` (whole frames) and sends them, the first `skipped`
  // bytes further on; true when any went.
  bool Send(size_t bytes, int64_t skipped);
  static void StreamStateChanged(pa_stream* stream, void* output);
  static void Underflowed(pa_stream* stream, void* output);

  Mixer& mixer_;
  std::unique_ptr<PulseConnection> connection_;  // never null
  pa_stream* stream_ = nullptr;
  pa_sample_spec format_{};
  size_t latencyTarget_ = 0;  // in bytes
  uint32_t paceFrames_ = 0;
  // On the loop's thread, which keeps them so as to ask libpulse as little
  // as it can: every call of libpulse's makes a system call.
  bool ready_ = false;              // the stream is ready
  pa_operation* timing_ = nullptr;  // a request for the server's place
  bool timingAnswered_ = true;
  pa_usec_t askedAt_ = 0;           // when it was last sent
  pa_usec_t toldAt_ = 0;            // when the server last told its place
  int64_t playedWhenTold_ = 0;      // the place played then, in bytes
  int64_t sinkAhead_ = 0;           // how far the sink read ahead of it
  int64_t written_ = 0;             // the bytes sent, and skipped
  std::vector<int16_t> block_;      // the mix is rendered here
  bool underflowed_ = false;        // since the last request
  // Written under libpulse's loop lock, which every callback holds, by calls
  // made under the library's lock, where Stopped reads it.
  bool stopped_ = false;
  std::atomic<bool> lost_{false};
};

}  // namespace bass
