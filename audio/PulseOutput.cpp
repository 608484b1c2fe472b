// Outputs and sink lists through libpulse's asynchronous interface.
#include "PulseOutput.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace bass {

namespace {

constexpr uint32_t kFrameBytes = kOutputChannels * uint32_t{sizeof(int16_t)};

}  // namespace

uint32_t ServerTargetMsec(const char* serverName) {
  // pipewire-pulse names itself "PulseAudio (on PipeWire x.y.z)".
  return serverName != nullptr && std::strstr(serverName, "PipeWire") != nullptr ? kPipeWireTargetMsec
                                                                                  : kServerTargetMsec;
}

bool PulseWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0';
}

ServerReply ListPulseSinks(PulseConnection& connection, const AnswerLimit& limit, std::vector<PulseSink>& sinks) {
  if (connection.Reply() != ServerReply::Answered) return connection.Reply();
  struct Listing {
    pa_threaded_mainloop* loop;
    std::vector<PulseSink> sinks;
    bool done = false;
    bool failed = false;
    bool outOfMemory = false;
  } listing{connection.Loop(), {}};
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
        pa_threaded_mainloop_signal(listed.loop, 0);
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

std::string PulseOutput::ServerName(const AnswerLimit& limit) {
  struct Asked {
    pa_threaded_mainloop* loop;
    std::string name;
    bool done = false;
  } asked{connection_->Loop(), {}};
  pa_operation* operation = pa_context_get_server_info(
      connection_->Context(),
      [](pa_context*, const pa_server_info* info, void* data) {
        auto& self = *static_cast<Asked*>(data);
        // Nothing may be thrown through libpulse's C frames; a name that
        // does not fit in memory is left empty, and the default target
        // taken.
        try {
          if (info != nullptr && info->server_name != nullptr) self.name = info->server_name;
        } catch (const std::bad_alloc&) {
        }
        self.done = true;
        pa_threaded_mainloop_signal(self.loop, 0);
      },
      &asked);
  connection_->Await(limit, operation, [&asked] { return asked.done; });
  return asked.name;
}

bool PulseOutput::ConnectStream(const char* sinkName, uint32_t rate, const AnswerLimit& limit) {
  if (connection_->Reply() != ServerReply::Answered) return false;
  const pa_sample_spec format{PA_SAMPLE_S16NE, rate, static_cast<uint8_t>(kOutputChannels)};
  pa_channel_map stereo;
  pa_channel_map_init_stereo(&stereo);
  const PulseConnection::StopWakes wakes(*connection_, limit.stop);
  const LockedLoop locked(*connection_);
  const uint32_t targetMsec = ServerTargetMsec(ServerName(limit).c_str());
  stream_ = pa_stream_new(connection_->Context(), EnvironmentOr("SDL_AUDIO_DEVICE_STREAM_NAME", "Playback"),
                          &format, &stereo);
  if (stream_ == nullptr) return false;
  pa_stream_set_state_callback(stream_, StreamStateChanged, this);
  pa_stream_set_write_callback(stream_, Write, this);
  // The target is the server's queue for the stream; the server chooses how
  // much of it to ask for at a time and how much to hold before it starts.
  constexpr uint32_t kServerChooses = static_cast<uint32_t>(-1);
  pa_buffer_attr attributes{};
  attributes.maxlength = kServerChooses;
  attributes.tlength = static_cast<uint32_t>(pa_usec_to_bytes(targetMsec * PA_USEC_PER_MSEC, &format));
  attributes.prebuf = kServerChooses;
  attributes.minreq = kServerChooses;
  attributes.fragsize = kServerChooses;
  // A named sink is the device the caller chose: the stream ends with it
  // (the library then plays on the default), instead of being moved
  // elsewhere behind the caller's back. A stream on the default follows it.
  pa_stream_flags_t flags = PA_STREAM_ADJUST_LATENCY;
  if (sinkName != nullptr) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_playback(stream_, sinkName, &attributes, flags, nullptr, nullptr) < 0) return false;
  const bool ready =
      connection_->WaitFor(limit, [this] { return pa_stream_get_state(stream_) == PA_STREAM_READY || DeviceLost(); });
  if (!ready || DeviceLost()) return false;
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) requestFrames_ = granted->minreq / kFrameBytes;
  return true;
}

PulseOutput::~PulseOutput() {
  if (stream_ == nullptr) return;
  const LockedLoop locked(*connection_);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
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

// libpulse's thread, with its loop locked: the server asks for `bytes`; all
// of it is rendered and sent at once, so the queue is back at its target.
void PulseOutput::Write(pa_stream* stream, size_t bytes, void* output) {
  auto& self = *static_cast<PulseOutput*>(output);
  while (bytes >= kFrameBytes) {
    void* block = nullptr;
    size_t length = bytes;
    if (pa_stream_begin_write(stream, &block, &length) < 0 || block == nullptr) return;
    length -= length % kFrameBytes;
    if (length == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    if (self.stopped_) {
      std::memset(block, 0, length);
    } else {
      self.mixer_.Render(static_cast<int16_t*>(block), static_cast<uint32_t>(length / kFrameBytes));
    }
    if (pa_stream_write(stream, block, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= length;
  }
}

void PulseOutput::StreamStateChanged(pa_stream* stream, void* output) {
  auto& self = *static_cast<PulseOutput*>(output);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self.lost_.store(true, std::memory_order_release);
  pa_threaded_mainloop_signal(self.connection_->Loop(), 0);
}

}  // namespace bass
