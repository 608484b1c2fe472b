// An output on PipeWire's own stream interface, for when the server behind
// the PulseAudio protocol is PipeWire (ServerOutput.h chooses).
//
// The stream's node is part of PipeWire's graph: each cycle the server wakes
// the stream's real-time data thread, which renders the mix straight into
// the buffer the server hands out, as native PipeWire players do. Through
// pipewire-pulse the same sound passed a queue in another process, whose
// own scheduling left the stream out of a cycle now and then
// (docs/decisions.md, "Gaps").
#pragma once

#include <pipewire/pipewire.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "Mixer.h"
#include "Output.h"

namespace bass {

// The node latency the stream asks for, in frames at kNodeLatencyRate:
// PipeWire runs its graph in cycles of the shortest latency its nodes ask
// for, and each cycle the stream has one cycle's time to answer.
inline constexpr uint32_t kNodeLatencyFrames = 512;
inline constexpr uint32_t kNodeLatencyRate = 48000;

class PipeWireOutput final : public Output {
 public:
  // Connects a 16-bit stereo stream at `rate` to the sink node `sinkName`
  // (null: the default, which the stream then follows) and waits until it
  // plays; null when no PipeWire server answers there, the sink does not
  // take the stream, or nothing plays within a few seconds. A stream on a
  // named sink ends with its sink: DeviceLost tells it.
  static std::unique_ptr<PipeWireOutput> Open(const char* sinkName, uint32_t rate, Mixer& mixer);
  // Disconnects at once; nothing is played out.
  ~PipeWireOutput() override;
  PipeWireOutput(const PipeWireOutput&) = delete;
  PipeWireOutput& operator=(const PipeWireOutput&) = delete;

  // Waits only for a render under way; later cycles are answered with
  // silence.
  void Stop() override;
  uint32_t BufferFrames() const override { return bufferFrames_; }
  // The stream or the connection ended (its sink removed, the server gone).
  bool DeviceLost() const override { return lost_.load(std::memory_order_acquire); }

 private:
  explicit PipeWireOutput(Mixer& mixer) : mixer_(mixer) {}
  bool Connect(const char* sinkName, uint32_t rate);
  // Waits, with the loop locked, until `state` is reached or the stream is
  // lost; false when it is lost or a few seconds pass first.
  bool WaitForState(pw_stream_state state);
  static void Process(void* output);
  static void StateChanged(void* output, pw_stream_state old, pw_stream_state state, const char* error);
  static void CoreError(void* output, uint32_t id, int seq, int res, const char* message);

  Mixer& mixer_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook coreListener_{};
  spa_hook streamListener_{};
  uint32_t bufferFrames_ = 0;
  std::atomic<pw_stream_state> state_{PW_STREAM_STATE_UNCONNECTED};
  std::atomic<bool> lost_{false};
  // Stop and the data thread meet through these two, without a lock: the
  // thread marks a render under way before it looks at `stopped_`, and Stop
  // sets `stopped_` before it looks for a render under way.
  std::atomic<bool> stopped_{false};
  std::atomic<bool> rendering_{false};
};

}  // namespace bass
