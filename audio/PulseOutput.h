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
#include <vector>

#include "Mixer.h"
#include "Output.h"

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

// The server's sinks, in the server's order; false when no server answers
// (none runs, or it did not answer within a few seconds). Throws
// std::bad_alloc when memory runs out.
bool ListPulseSinks(std::vector<PulseSink>& sinks);

// libpulse's loop on a thread of its own, with normal scheduling, and a
// connection to the server on it. Every call but the destructor is made with
// the loop locked (LockedLoop).
class PulseConnection {
 public:
  PulseConnection() = default;
  // Disconnects and ends the loop's thread; call with the loop unlocked.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Starts the loop and connects; false when no server answers in time.
  // Called before the loop runs, so unlocked.
  bool Open();
  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }
  // Waits until `done` holds, waking at each callback; false when the
  // connection fails or a few seconds pass first.
  template <class Done>
  bool WaitFor(Done done) {
    WaitDeadline deadline(*this);
    while (!done()) {
      if (deadline.passed || Failed()) return false;
      pa_threaded_mainloop_wait(loop_);
    }
    return true;
  }
  // Waits for `operation` (null when libpulse could not start it) until
  // `done` holds, as WaitFor does, cancels it if that does not come, and
  // lets it go; false when it did not come.
  template <class Done>
  bool Await(pa_operation* operation, Done done) {
    if (operation == nullptr) return false;
    const bool answered = WaitFor(done);
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
  }
  // The connection ended after it was made (the server went away).
  bool Failed() const { return failed_.load(std::memory_order_acquire); }

 private:
  // A timer that wakes WaitFor once its time is up.
  struct WaitDeadline {
    explicit WaitDeadline(PulseConnection& connection);
    ~WaitDeadline();
    WaitDeadline(const WaitDeadline&) = delete;
    WaitDeadline& operator=(const WaitDeadline&) = delete;
    PulseConnection& connection;
    pa_time_event* timer = nullptr;
    bool passed = false;
  };
  static void StateChanged(pa_context* context, void* connection);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::atomic<bool> failed_{false};
};

// Holds libpulse's loop lock for a scope.
class LockedLoop {
 public:
  explicit LockedLoop(const PulseConnection& connection) : loop_(connection.Loop()) {
    pa_threaded_mainloop_lock(loop_);
  }
  ~LockedLoop() { pa_threaded_mainloop_unlock(loop_); }
  LockedLoop(const LockedLoop&) = delete;
  LockedLoop& operator=(const LockedLoop&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

class PulseOutput final : public Output {
 public:
  // Connects a 16-bit stereo stream at `rate` to the sink `sinkName` (null:
  // the server's default, which the stream then follows) and starts it; null
  // when no server answers or the sink cannot take the stream, and
  // `serverAnswered` tells which. A stream on a named sink ends with its
  // sink: DeviceLost tells it.
  static std::unique_ptr<PulseOutput> Open(const char* sinkName, uint32_t rate, Mixer& mixer, bool& serverAnswered,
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
  bool DeviceLost() const override { return lost_.load(std::memory_order_acquire) || connection_.Failed(); }

 private:
  explicit PulseOutput(Mixer& mixer) : mixer_(mixer) {}
  bool Connect(const char* sinkName, uint32_t rate);
  // The server's name, or "" when it does not answer.
  std::string ServerName();
  static void Write(pa_stream* stream, size_t bytes, void* output);
  static void StreamStateChanged(pa_stream* stream, void* output);

  Mixer& mixer_;
  PulseConnection connection_;
  pa_stream* stream_ = nullptr;
  uint32_t requestFrames_ = 0;
  // Written under libpulse's loop lock, which every callback holds, by calls
  // made under the library's lock, where Stopped reads it.
  bool stopped_ = false;
  std::atomic<bool> lost_{false};
};

}  // namespace bass
