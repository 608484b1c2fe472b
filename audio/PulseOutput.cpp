// Outputs and sink lists through libpulse's asynchronous interface.
#include "PulseOutput.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace bass {

namespace {

constexpr uint32_t kFrameBytes = kOutputChannels * uint32_t{sizeof(int16_t)};

}  // namespace

std::optional<pa_usec_t> UserLatency() {
  const char* value = std::getenv("PULSE_LATENCY_MSEC");
  if (value == nullptr) return std::nullopt;
  char* end = nullptr;
  const unsigned long msec = std::strtoul(value, &end, 10);
  // libpulse reads the value the same way, and ignores one it cannot read.
  if (end == value || *end != '\0' || msec == 0 || msec > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<pa_usec_t>(msec) * PA_USEC_PER_MSEC;
}

bool PulseWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0';
}

ServerReply ListPulseSinks(PulseConnection& connection, const AnswerLimit& limit, std::vector<PulseSink>& sinks) {
  if (connection.Reply() != ServerReply::Answered) return connection.Reply();
  struct Listing {
    PulseLoop* loop;
    std::vector<PulseSink> sinks;
    bool done = false;
    bool failed = false;
    bool outOfMemory = false;
  } listing{&connection.Loop(), {}};
  const PulseConnection::StopWakes wakes(connection, limit.stop);
  const LockedLoop locked(connection);
  pa_operation* operation = pa_context_get_sink_info_list(
      connection.Context(),
      [](pa_context*, const pa_sink_info* info, int last, void* data) {
        auto& listed = *static_cast<Listing*>(data);
        if (last != 0) {
          listed.done = true;
          listed.failed = listed.failed || last < 0;
        } else if (!listed.failed) {
          // Nothing may be thrown through libpulse's C frames.
          try {
            const char* shown = info->description != nullptr ? info->description : info->name;
            listed.sinks.push_back({shown, info->name});
          } catch (const std::bad_alloc&) {
            listed.failed = listed.outOfMemory = true;
          }
        }
        listed.loop->Signal();
      },
      &listing);
  const bool answered = connection.Await(limit, operation, [&listing] { return listing.done; });
  if (listing.outOfMemory) throw std::bad_alloc();
  if (!answered) return connection.Failed() || operation == nullptr ? ServerReply::Absent : ServerReply::Silent;
  if (listing.failed) return ServerReply::Absent;
  sinks = std::move(listing.sinks);
  return ServerReply::Answered;
}

std::unique_ptr<PulseOutput> PulseOutput::Open(std::unique_ptr<PulseConnection> connection, const char* sinkName,
                                               uint32_t rate, Mixer& mixer, const AnswerLimit& limit, bool openStopped) {
  std::unique_ptr<PulseOutput> output(new PulseOutput(std::move(connection), mixer));
  output->stopped_ = openStopped;  // before the stream's first request
  if (!output->ConnectStream(sinkName, rate, limit)) return nullptr;
  return output;
}

bool PulseOutput::ConnectStream(const char* sinkName, uint32_t rate, const AnswerLimit& limit) {
  if (connection_->Reply() != ServerReply::Answered) return false;
  format_ = {PA_SAMPLE_S16NE, rate, static_cast<uint8_t>(kOutputChannels)};
  const pa_sample_spec& format = format_;
  pa_channel_map stereo;
  pa_channel_map_init_stereo(&stereo);
  const PulseConnection::StopWakes wakes(*connection_, limit.stop);
  const LockedLoop locked(*connection_);
  stream_ = pa_stream_new(connection_->Context(), EnvironmentOr("SDL_AUDIO_DEVICE_STREAM_NAME", "Playback"),
                          &format, &stereo);
  if (stream_ == nullptr) return false;
  pa_stream_set_state_callback(stream_, StreamStateChanged, this);
  pa_stream_set_underflow_callback(stream_, Underflowed, this);
  // The server derives the sink's latency from the target and the requests
  // (kSinkLatency). It starts playing at once, without waiting for a
  // prebuffer, and never stops for one: the stream's place then moves on
  // with the sink's clock whatever the output sends, which is what the
  // output's writes follow. A latency the user gives libpulse
  // (PULSE_LATENCY_MSEC) replaces these, and is what the output keeps up.
  constexpr uint32_t kServerChooses = static_cast<uint32_t>(-1);
  const auto bytes = [&format](pa_usec_t usec) { return static_cast<uint32_t>(pa_usec_to_bytes(usec, &format)); };
  pa_buffer_attr attributes{};
  attributes.maxlength = kServerChooses;
  attributes.tlength = bytes(2 * kRequestSize + 2 * kSinkLatency);
  attributes.prebuf = 0;
  attributes.minreq = bytes(kRequestSize);
  attributes.fragsize = kServerChooses;
  latencyTarget_ = pa_usec_to_bytes(UserLatency().value_or(kLatencyTarget), &format);
  latencyTarget_ -= latencyTarget_ % kFrameBytes;
  // The block the mix is rendered into: a whole target at once, up to a
  // second (a longer target the user gave is written in several).
  block_.resize(std::clamp<size_t>(latencyTarget_, kFrameBytes, pa_usec_to_bytes(PA_USEC_PER_SEC, &format)) /
                sizeof(int16_t));
  // A named sink is the device the caller chose: the stream ends with it
  // (the library then plays on the default), instead of being moved
  // elsewhere behind the caller's back. A stream on the default follows it.
  pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
  if (sinkName != nullptr) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_playback(stream_, sinkName, &attributes, flags, nullptr, nullptr) < 0) return false;
  const bool ready =
      connection_->WaitFor(limit, [this] { return pa_stream_get_state(stream_) == PA_STREAM_READY || DeviceLost(); });
  if (!ready || DeviceLost()) return false;
  paceFrames_ = bytes(std::chrono::microseconds(kPace).count()) / kFrameBytes;
  connection_->Loop().Pace(this, kPace);
  return true;
}

PulseOutput::~PulseOutput() {
  if (stream_ == nullptr) return;
  const LockedLoop locked(*connection_);
  connection_->Loop().Pace(nullptr, {});
  if (timing_ != nullptr) {
    pa_operation_cancel(timing_);
    pa_operation_unref(timing_);
  }
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
}

void PulseOutput::Stop() {
  const LockedLoop locked(*connection_);
  stopped_ = true;
}

void PulseOutput::Start() {
  const LockedLoop locked(*connection_);
  stopped_ = false;
}

// The loop's thread, locked, at each pace: the latency back to its target
// by the server's timing, or while that is not at hand what the server
// asked for.
bool PulseOutput::TopUp(bool due) {
  if (!ready_ || !due) return false;
  bool sent = AskForTiming(underflowed_);
  const pa_usec_t now = pa_rtclock_now();
  if (toldAt_ == 0 || now - toldAt_ > kTimingInterval + kTimingGrace) {
    // Without a recent place of the server's, only what it asked for.
    const size_t asked = pa_stream_writable_size(stream_);
    if (asked != static_cast<size_t>(-1)) sent = Send(std::min(asked, latencyTarget_), 0) || sent;
    return sent;
  }
  const int64_t latency = written_ - PlayedBy(now);
  // Well behind (the sink played past the last byte sent, silence in its
  // place): the next bytes go where the sink reads now. A little behind is
  // as likely the clock's error as the sink's: the server drops what came
  // too late itself, and a skip of the output's own would be a gap.
  const int64_t skipped = latency < -static_cast<int64_t>(paceFrames_ * kFrameBytes) ? sinkAhead_ - latency : 0;
  const int64_t shortOf = static_cast<int64_t>(latencyTarget_) - std::max<int64_t>(latency, 0);
  if (shortOf > 0) sent = Send(static_cast<size_t>(shortOf), skipped) || sent;
  return sent;
}

bool PulseOutput::AwaitsAnswer() const { return !timingAnswered_; }

int64_t PulseOutput::PlayedBy(pa_usec_t now) const {
  const auto frames = static_cast<int64_t>((now - toldAt_) * format_.rate / PA_USEC_PER_SEC);
  return playedWhenTold_ + frames * kFrameBytes;
}

bool PulseOutput::AskForTiming(bool now) {
  if (!timingAnswered_) return false;
  const pa_usec_t time = pa_rtclock_now();
  if (!now && askedAt_ != 0 && time - askedAt_ < kTimingInterval) return false;
  if (timing_ != nullptr) pa_operation_unref(timing_);
  timing_ = pa_stream_update_timing_info(stream_, Told, this);
  askedAt_ = time;
  underflowed_ = false;
  timingAnswered_ = timing_ == nullptr;
  return timing_ != nullptr;
}

// The server told where the sink reads in the stream: from here on the sink
// reads at its rate, which the system's clock follows closely enough until
// the next answer.
void PulseOutput::Told(pa_stream* stream, int success, void* output) {
  auto& self = *static_cast<PulseOutput*>(output);
  self.timingAnswered_ = true;
  const pa_timing_info* timing = success != 0 ? pa_stream_get_timing_info(stream) : nullptr;
  if (timing == nullptr || timing->read_index_corrupt != 0) return;
  const pa_usec_t now = pa_rtclock_now();
  // The server read its place about half the round trip ago.
  self.toldAt_ = now - std::min(now, timing->transport_usec);
  // Where the sink plays, not where it reads: it reads a block ahead at a
  // time, and that place moves in steps; the played one moves with the
  // clock.
  self.sinkAhead_ = static_cast<int64_t>(pa_usec_to_bytes(timing->sink_usec, &self.format_));
  self.sinkAhead_ -= self.sinkAhead_ % kFrameBytes;
  self.playedWhenTold_ = timing->read_index - self.sinkAhead_;
}

bool PulseOutput::Send(size_t bytes, int64_t skipped) {
  bool sent = false;
  while (bytes >= kFrameBytes) {
    const size_t length = std::min(bytes - bytes % kFrameBytes, block_.size() * sizeof(int16_t));
    if (stopped_) {
      std::fill_n(block_.begin(), length / sizeof(int16_t), int16_t{0});
    } else {
      mixer_.Render(block_.data(), static_cast<uint32_t>(length / kFrameBytes));
    }
    // libpulse copies the block: one call instead of two for a block of its
    // own to render into.
    if (pa_stream_write(stream_, block_.data(), length, nullptr, skipped, PA_SEEK_RELATIVE) < 0) return sent;
    written_ += skipped + static_cast<int64_t>(length);
    skipped = 0;
    sent = true;
    bytes -= length;
  }
  return sent;
}

// The server ran out of the stream: the output's account of where the sink
// plays may be off, and the server is asked again at the next pace.
void PulseOutput::Underflowed(pa_stream*, void* output) { static_cast<PulseOutput*>(output)->underflowed_ = true; }

void PulseOutput::StreamStateChanged(pa_stream* stream, void* output) {
  auto& self = *static_cast<PulseOutput*>(output);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  self.ready_ = state == PA_STREAM_READY;
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self.lost_.store(true, std::memory_order_release);
  self.connection_->Loop().Signal();
}

}  // namespace bass
