// Outputs through PipeWire's stream interface.
#include "PipeWireOutput.h"

#include <spa/param/audio/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ProgramNames.h"

namespace bass {

namespace {

constexpr uint32_t kFrameBytes = kOutputChannels * uint32_t{sizeof(int16_t)};
// How long the server may take to have the stream playing: one that accepts
// the connection and then hangs must not hold the library.
constexpr int64_t kAnswerTimeoutNsec = int64_t{3} * SPA_NSEC_PER_SEC;

// Holds the loop's lock for a scope.
class LockedLoop {
 public:
  explicit LockedLoop(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~LockedLoop() { pw_thread_loop_unlock(loop_); }
  LockedLoop(const LockedLoop&) = delete;
  LockedLoop& operator=(const LockedLoop&) = delete;

 private:
  pw_thread_loop* loop_;
};

// The libraries' global set-up, once per process; never undone, as other
// code in the process may use them too.
void EnsurePipeWire() {
  static const bool initialised = [] {
    pw_init(nullptr, nullptr);
    return true;
  }();
  (void)initialised;
}

}  // namespace

std::unique_ptr<PipeWireOutput> PipeWireOutput::Open(const char* sinkName, uint32_t rate, Mixer& mixer) {
  std::unique_ptr<PipeWireOutput> output(new PipeWireOutput(mixer));
  if (!output->Connect(sinkName, rate)) return nullptr;
  return output;
}

bool PipeWireOutput::Connect(const char* sinkName, uint32_t rate) {
  EnsurePipeWire();
  loop_ = pw_thread_loop_new("sinefold-pipewire", nullptr);
  if (loop_ == nullptr) return false;
  // The configuration for clients whose data thread runs with a real-time
  // policy, as PipeWire's own players run theirs, where the system grants
  // it; where it does not, the thread runs with normal scheduling.
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
  if (context_ == nullptr || pw_thread_loop_start(loop_) < 0) return false;
  const LockedLoop locked(loop_);
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) return false;  // no server listens
  static const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = CoreError;
    return events;
  }();
  pw_core_add_listener(core_, &coreListener_, &coreEvents, this);

  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_APP_NAME, ApplicationName(),
      PW_KEY_MEDIA_NAME, StreamName(), PW_KEY_NODE_NAME, ApplicationName(), nullptr);
  if (properties == nullptr) return false;
  pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%u/%u", kNodeLatencyFrames, kNodeLatencyRate);
  if (sinkName != nullptr) {
    // A named sink is the device the caller chose: the stream ends with it
    // (the library then plays on the default), instead of being moved
    // elsewhere behind the caller's back. A stream on the default follows it.
    pw_properties_set(properties, PW_KEY_TARGET_OBJECT, sinkName);
    pw_properties_set(properties, PW_KEY_NODE_DONT_RECONNECT, "true");
  }
  static const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = StateChanged;
    events.process = Process;
    return events;
  }();
  stream_ = pw_stream_new(core_, StreamName(), properties);  // takes `properties`
  if (stream_ == nullptr) return false;
  pw_stream_add_listener(stream_, &streamListener_, &streamEvents, this);

  spa_audio_info_raw format{};
  format.format = SPA_AUDIO_FORMAT_S16;
  format.rate = rate;
  format.channels = kOutputChannels;
  format.position[0] = SPA_AUDIO_CHANNEL_FL;
  format.position[1] = SPA_AUDIO_CHANNEL_FR;
  uint8_t podSpace[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(podSpace, sizeof(podSpace));
  const spa_pod* parameters[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
  // The data thread calls Process itself, with no hop through the loop
  // above: the mix is rendered within the cycle that asks for it.
  const auto flags =
      static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) < 0) return false;
  bufferFrames_ = static_cast<uint32_t>(uint64_t{kNodeLatencyFrames} * rate / kNodeLatencyRate);
  return WaitForState(PW_STREAM_STATE_STREAMING);
}

bool PipeWireOutput::WaitForState(pw_stream_state state) {
  timespec deadline{};
  if (pw_thread_loop_get_time(loop_, &deadline, kAnswerTimeoutNsec) < 0) return false;
  while (state_.load(std::memory_order_acquire) != state) {
    if (DeviceLost()) return false;
    // The deadline passed; a signal ends the wait early.
    if (pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT) return state_.load() == state;
  }
  return true;
}

PipeWireOutput::~PipeWireOutput() {
  if (loop_ == nullptr) return;
  {
    const LockedLoop locked(loop_);
    if (stream_ != nullptr) {
      spa_hook_remove(&streamListener_);
      pw_stream_destroy(stream_);  // waits for the data thread to let go
    }
    if (core_ != nullptr) {
      spa_hook_remove(&coreListener_);
      pw_core_disconnect(core_);
    }
  }
  pw_thread_loop_stop(loop_);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

void PipeWireOutput::Stop() {
  stopped_.store(true, std::memory_order_seq_cst);
  // A render under way lasts a fraction of a cycle.
  while (rendering_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

// PipeWire's data thread, once per cycle: renders what the server asks for
// into the stream's next buffer. Real-time safe.
void PipeWireOutput::Process(void* output) {
  auto& self = *static_cast<PipeWireOutput*>(output);
  pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream_);
  if (buffer == nullptr) return;
  spa_data& data = buffer->buffer->datas[0];
  // A buffer without memory goes back empty: one kept would be one less.
  const uint32_t room = data.data != nullptr ? data.maxsize / kFrameBytes : 0;
  const uint32_t frames = buffer->requested != 0 ? static_cast<uint32_t>(std::min<uint64_t>(buffer->requested, room)) : room;
  auto* samples = static_cast<int16_t*>(data.data);
  if (frames > 0) {
    self.rendering_.store(true, std::memory_order_seq_cst);
    if (self.stopped_.load(std::memory_order_seq_cst)) {
      std::memset(samples, 0, size_t{frames} * kFrameBytes);
    } else {
      self.mixer_.Render(samples, frames);
    }
    self.rendering_.store(false, std::memory_order_release);
  }
  data.chunk->offset = 0;
  data.chunk->stride = static_cast<int32_t>(kFrameBytes);
  data.chunk->size = frames * kFrameBytes;
  pw_stream_queue_buffer(self.stream_, buffer);
}

void PipeWireOutput::StateChanged(void* output, pw_stream_state /*old*/, pw_stream_state state, const char* /*error*/) {
  auto& self = *static_cast<PipeWireOutput*>(output);
  const pw_stream_state before = self.state_.exchange(state, std::memory_order_acq_rel);
  // An error, or a connected stream let go by the server (its sink removed).
  if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && before != state)) {
    self.lost_.store(true, std::memory_order_release);
  }
  pw_thread_loop_signal(self.loop_, false);
}

void PipeWireOutput::CoreError(void* output, uint32_t id, int /*seq*/, int res, const char* /*message*/) {
  auto& self = *static_cast<PipeWireOutput*>(output);
  // The connection itself broke: the server went away.
  if (id == PW_ID_CORE && res == -EPIPE) self.lost_.store(true, std::memory_order_release);
  pw_thread_loop_signal(self.loop_, false);
}

}  // namespace bass
