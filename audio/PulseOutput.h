// An output on a sound server that speaks the PulseAudio protocol
// (PulseAudio itself, or PipeWire through pipewire-pulse), through libpulse's
// asynchronous interface, and the list of the server's sinks.
//
// The server keeps a queue for the stream (ServerTargetMsec) and asks for
// more as it plays; each request is answered at once, in full, by rendering
// the mix straight into the block libpulse hands out, on libpulse's own
// thread. So the queue stays at its target and a late wake-up has all of it
// to bridge (docs/decisions.md, "Gaps").
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Mixer.h"
#include "Output.h"
#include "PulseServer.h"

namespace bass {

// The target length of the server's queue for the stream that the output
// asks for, the longest whose latency, as the server reports it, stays
// within 25 ms: PulseAudio grants the target less its sink's latency (19.7
// ms reported at most at 20 ms), pipewire-pulse three quarters of it (24.0
// ms at most at 32 ms). The longer the queue, the later a wake-up of the
// output's thread may come without a gap. SDL's PulseAudio driver is given
// kServerTargetMsec too.
inline constexpr uint32_t kServerTargetMsec = 20;
inline constexpr uint32_t kPipeWireTargetMsec = 32;
// The target for a server, by the name it gives. A target the user gives
// libpulse (PULSE_LATENCY_MSEC) wins over it.
uint32_t ServerTargetMsec(const char* serverName);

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

class PulseOutput final : public Output {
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
  uint32_t BufferFrames() const override { return requestFrames_; }
  // The stream or the connection ended (its sink removed, the server gone).
  bool DeviceLost() const override { return lost_.load(std::memory_order_acquire) || connection_->Failed(); }
  bool ServersOutput() const override { return true; }

 private:
  PulseOutput(std::unique_ptr<PulseConnection> connection, Mixer& mixer)
      : mixer_(mixer), connection_(std::move(connection)) {}
  bool ConnectStream(const char* sinkName, uint32_t rate, const AnswerLimit& limit);
  // The server's name, or "" when it does not answer by `limit`.
  std::string ServerName(const AnswerLimit& limit);
  static void Write(pa_stream* stream, size_t bytes, void* output);
  static void StreamStateChanged(pa_stream* stream, void* output);

  Mixer& mixer_;
  std::unique_ptr<PulseConnection> connection_;  // never null
  pa_stream* stream_ = nullptr;
  uint32_t requestFrames_ = 0;
  // Written under libpulse's loop lock, which every callback holds, by calls
  // made under the library's lock, where Stopped reads it.
  bool stopped_ = false;
  std::atomic<bool> lost_{false};
};

}  // namespace bass
