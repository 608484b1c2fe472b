// The library's exported functions: argument checks, the last error, the
// lifetime of the output, and bringing a system device's output back when
// its device goes away. The functions that bring outputs up and down, and
// the output's watch, hold one lock; the stream and volume functions hold
// another, so that they never wait while the watch opens a device, and
// neither does BASS_Free. BASS_GetDeviceInfo and BASS_Init may wait for a
// device SDL is opening for the watch (they use SDL too), never for a
// server the watch waits for: the watch's stream on a server takes no
// device lock, and a stop request ends its waits for the server. No call
// waits for the server beyond one AnswerLimit (PulseServer.h). The audio
// thread takes no lock. No exception leaves this file.
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "DeviceList.h"
#include "Mixer.h"
#include "OutputRoute.h"
#include "OutputWatch.h"
#include "PulseOutput.h"
#include "ScopeExit.h"
#include "SdlOutput.h"
#include "SilentOutput.h"
#include "WaitingOutput.h"
#include "bass.h"
#include "bass_internal.h"

namespace {

constexpr DWORD kVersion = (BASS_INTERFACE_VERSION << 16) | 0x0001u;

enum class OutputKind { None, Offline, Device };

struct Library {
  // The way to the server, and the attempt it keeps while the server does
  // not answer. First, so that it goes last.
  bass::ServerLink server;
  // The output, the device list, the watch: never held across a device open
  // by the watch.
  std::mutex lock;
  // SDL and the devices: one thread at a time opens, lists, stops, starts,
  // asks after or closes them. Taken after `lock` where both are held, never
  // the other way. A device open by the watch holds it only where SDL opens
  // the device, never while a server is waited for.
  std::mutex deviceLock;
  // The mixer's control side and what the stream functions read (`kind`'s
  // writes, `rate`): taken alone by the functions that reach only the
  // mixer, and inside `lock` by those that change the output.
  std::mutex mixerLock;
  bass::Mixer mixer;
  bass::DeviceList devices;
  std::unique_ptr<bass::Output> output;
  // Destroys the output BASS_Free stopped; joined before SDL is used again.
  // Declared after `output`, so the library's end waits for it first.
  std::jthread closing;
  // Written under both locks; read under either, and without them by
  // BASS_OfflineRender.
  std::atomic<OutputKind> kind{OutputKind::None};
  DWORD rate = 0;
  // Looks after a system device's output; ended by BASS_Free. After the
  // rest, so the library's end stops it before anything it uses goes.
  std::unique_ptr<bass::OutputWatch> watch;
  // The watch BASS_Free stopped, which may still be opening a device: joined
  // outside every lock by the next BASS_Init, or at the library's end.
  std::unique_ptr<bass::OutputWatch> stoppedWatch;
};

Library& Lib() {
  static Library library;
  return library;
}

thread_local int lastError = BASS_OK;

BOOL Fail(int code) {
  lastError = code;
  return FALSE;
}

BOOL Succeed() {
  lastError = BASS_OK;
  return TRUE;
}

// Runs the body of an exported function, which must not throw: a C caller
// cannot catch. The library throws only std::bad_alloc, and
// std::system_error when a thread cannot start, so whatever escapes becomes
// BASS_ERROR_RESOURCES. Each body leaves the library as it was when it
// throws.
template <class Body>
auto WithoutThrowing(Body body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return static_cast<decltype(body())>(Fail(BASS_ERROR_RESOURCES));
  }
}

// What opening a system device asks for.
struct SystemOpen {
  int device;  // already known to exist
  DWORD freq;
  bass::AnswerLimit limit;
  // Where only a server will do: the output to replace was a server's.
  bool serverOnly = false;
  // Opened stopped, for a replacement put in place later.
  bool openStopped = false;
  // Taken around the use of SDL, when the caller holds no device lock.
  std::mutex* sdlLock = nullptr;
};

// Opens a system device by the route the system offers now; null when it
// cannot be opened, and `route` tells why. A server's sink, or the default
// while a server answers, goes through libpulse: SDL is then kept out, as it
// would reach the same server, and SDL 2.26 crashes starting against one
// that has no sink. While a server is there and does not answer, the default
// output waits for it (WaitingOutput) and SDL is kept out as well.
std::unique_ptr<bass::Output> OpenSystemDevice(Library& lib, const SystemOpen& open, bass::Route& route) {
  const bool isDefault = open.device == BASS_DEVICE_DEFAULT;
  const auto position = static_cast<std::size_t>(open.device);
  const char* sink = isDefault ? nullptr : lib.devices.PulseSinkName(position);
  std::unique_ptr<bass::PulseConnection> connection;
  route = bass::ChooseRoute(lib.server, open.limit, connection);
  switch (route) {
    case bass::Route::Server:
      if (isDefault || sink != nullptr) {
        return bass::PulseOutput::Open(std::move(connection), sink, open.freq, lib.mixer, open.limit,
                                       open.openStopped);
      }
      break;  // a device of SDL's, from a list read while no server answered
    case bass::Route::AwaitServer:
      if (!isDefault || open.serverOnly) return nullptr;
      return std::make_unique<bass::WaitingOutput>();
    case bass::Route::Sdl:
    case bass::Route::SdlToServer:
      break;
  }
  // A server's sink with no server to play it, or a server's output that
  // only a server may replace.
  if (sink != nullptr || (open.serverOnly && route == bass::Route::Sdl)) return nullptr;
  std::unique_lock<std::mutex> sdl;
  if (open.sdlLock != nullptr) sdl = std::unique_lock(*open.sdlLock);
  return bass::SdlOutput::Open(isDefault ? nullptr : lib.devices.Name(position), open.freq, lib.mixer,
                               open.openStopped);
}

// Opens the output at `device` (already known to exist) or gives the error.
// Called under both locks.
int OpenDevice(Library& lib, int device, DWORD freq, const bass::AnswerLimit& limit) {
  if (device == BASS_DEVICE_NOSOUND) {
    lib.output = std::make_unique<bass::SilentOutput>(lib.mixer, freq);
    return BASS_OK;
  }
  bass::Route route = bass::Route::Sdl;
  lib.output = OpenSystemDevice(lib, {.device = device, .freq = freq, .limit = limit}, route);
  const bool throughSdl = route == bass::Route::Sdl || route == bass::Route::SdlToServer;
  if (!lib.output && throughSdl && bass::SdlAudioFellBack()) {
    // The sound server missing when SDL chose its driver may be up now. On
    // its first driver a restart would change nothing, and SDL 2.26 crashes
    // starting against a PulseAudio server that has no sink at all.
    bass::RestartSdlAudio();
    lib.output = OpenSystemDevice(lib, {.device = device, .freq = freq, .limit = limit}, route);
  }
  return lib.output ? BASS_OK : BASS_ERROR_OPEN;
}

// Checks shared by both ways of initialising.
int CheckInit(const Library& lib, DWORD freq) {
  if (lib.kind != OutputKind::None) return BASS_ERROR_ALREADY;
  if (freq < BASS_FREQ_MIN || freq > BASS_FREQ_MAX) return BASS_ERROR_FREQ;
  return BASS_OK;
}

// Waits until the output BASS_Free handed over is closed, so that nothing
// else uses SDL meanwhile and an exclusive device is free again. Never
// called holding the device lock: the closing thread takes it.
void FinishClosing(Library& lib) {
  if (lib.closing.joinable()) lib.closing.join();
}

// Destroys a stopped output on a thread of its own: closing a device waits
// for SDL's device thread, which plays out up to two buffers first.
void CloseInBackground(Library& lib, std::unique_ptr<bass::Output> output) {
  FinishClosing(lib);
  // The thread takes the output over only once it runs: when none can be
  // started, the output is still here and is closed here instead, under the
  // device lock all the same. BASS_Free succeeds then too, only slower.
  bass::Output* const stopped = output.get();
  try {
    lib.closing = std::jthread([&lib, stopped] {
      const std::lock_guard device(lib.deviceLock);
      delete stopped;
    });
  } catch (...) {
    const std::lock_guard device(lib.deviceLock);
    output.reset();
    return;
  }
  static_cast<void>(output.release());  // the thread's now
}

// Stops an output, unless it renders the mixer no more already: an output
// the watch stopped when its device went away needs no device call, so
// BASS_Free does not wait for a device the watch is opening meanwhile.
void StopOutput(Library& lib, bass::Output& output) {
  if (output.Stopped()) return;
  const std::lock_guard device(lib.deviceLock);
  output.Stop();
}

// How the watch brings back the library's output, with the library's locks.
// Made afresh for each check, on the stack: a check allocates nothing
// unless it finds the output lost.
class LibraryReplacementSteps final : public bass::ReplacementSteps {
 public:
  LibraryReplacementSteps(Library& lib, std::unique_lock<std::mutex>& guard, const std::stop_token& stop)
      : lib_(lib), guard_(guard), stop_(stop) {}

  bool Lost(const bass::Output& output) override {
    const std::lock_guard device(lib_.deviceLock);
    return output.DeviceLost();
  }
  void Stop(bass::Output& lost) override {
    serverOnly_ = lost.ServersOutput();
    StopOutput(lib_, lost);
  }
  // The open runs with the library's lock given back, so that no control
  // call waits for a server meanwhile; a stop request (BASS_Free) ends its
  // waits for the server at once.
  std::unique_ptr<bass::Output> Reopen() override {
    const DWORD rate = lib_.rate;
    std::unique_ptr<bass::Output> replacement;
    {
      guard_.unlock();
      // Taken again however the open ends.
      const ScopeExit relock([this] { guard_.lock(); });
      bass::Route route = bass::Route::Sdl;
      replacement = OpenSystemDevice(lib_,
                                     {.device = BASS_DEVICE_DEFAULT,
                                      .freq = rate,
                                      .limit = bass::AnswerLimit::FromNow(stop_),
                                      .serverOnly = serverOnly_,
                                      .openStopped = true,
                                      .sdlLock = &lib_.deviceLock},
                                     route);
    }
    if (!stop_.stop_requested()) return replacement;
    // BASS_Free came meanwhile: the replacement never rendered, and goes.
    if (replacement) CloseInBackground(lib_, std::move(replacement));
    return nullptr;
  }
  void Retire(std::unique_ptr<bass::Output> output) override { CloseInBackground(lib_, std::move(output)); }
  void Start(bass::Output& replacement) override {
    const std::lock_guard device(lib_.deviceLock);
    replacement.Start();
  }

 private:
  Library& lib_;
  std::unique_lock<std::mutex>& guard_;
  const std::stop_token& stop_;
  bool serverOnly_ = false;
};

// The watch's check: a system device's output whose device went away (the
// sound server removed it, or went away itself), or that waits for a server
// that did not answer, is replaced by one on the system's default output,
// with the same rate, mixer and streams. A server's output is replaced only
// by a server's: while none answers the streams stay silent, rather than
// going to a device of SDL's that may be the card the server needs. False
// while none can be opened; the watch tries again later.
bool KeepOutputPlaying(Library& lib, const std::stop_token& stop) {
  std::unique_lock guard(lib.lock);
  // BASS_Free requests the stop under the lock as it takes the output away:
  // from then on there is nothing to look after.
  if (stop.stop_requested()) return true;
  FinishClosing(lib);  // SDL is used by one thread at a time
  LibraryReplacementSteps steps(lib, guard, stop);
  return bass::ReplaceLostOutput(lib.output, steps);
}

// Waits for the watch the last BASS_Free stopped to end, outside every lock
// (it may be waiting for `lock`), before a new output is opened.
void JoinStoppedWatch(Library& lib) {
  std::unique_ptr<bass::OutputWatch> stopped;
  {
    const std::lock_guard guard(lib.lock);
    stopped = std::move(lib.stoppedWatch);
  }
  stopped.reset();
}

// Starts the watch of the system device BASS_Init just opened. On failure the
// output is closed again and the exception passed on, so the library is left
// as before the call.
void WatchOutput(Library& lib) {
  try {
    lib.watch =
        std::make_unique<bass::OutputWatch>([&lib](std::stop_token stop) { return KeepOutputPlaying(lib, stop); });
  } catch (...) {
    lib.output.reset();
    throw;
  }
}

// The mixer keeps the volume across outputs, so a new one plays at the
// volume last set, even one set while there was no output. Called under
// `lock`.
void MarkInitialised(Library& lib, OutputKind kind, DWORD freq) {
  std::lock_guard guard(lib.mixerLock);
  lib.kind = kind;
  lib.rate = freq;
}

}  // namespace

extern "C" {

DWORD BASS_GetVersion(void) noexcept {
  Succeed();
  return kVersion;
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info) noexcept {
  if (info == nullptr) return Fail(BASS_ERROR_PARAM);
  return WithoutThrowing([&] {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    FinishClosing(lib);  // before the device lock, which the closing thread takes
    const std::lock_guard deviceGuard(lib.deviceLock);
    const bass::AnswerLimit limit = bass::AnswerLimit::FromNow();
    if (device == 0) {
      // Where SDL lists the devices, only a restart of its audio finds a
      // sound server started since, and SDL allows that while none of its
      // devices is open.
      lib.devices.Refresh(lib.server, limit, lib.output ? bass::DeviceList::kKeepSdl : bass::DeviceList::kRestartSdl);
    } else {
      lib.devices.EnsureListed(lib.server, limit);
    }
    if (device >= lib.devices.Count()) return Fail(BASS_ERROR_DEVICE);
    info->name = lib.devices.Name(device);
    return Succeed();
  });
}

BOOL BASS_Init(int device, DWORD freq, DWORD /*flags*/, void* /*window*/, void* /*clsid*/) noexcept {
  return WithoutThrowing([&] {
    Library& lib = Lib();
    JoinStoppedWatch(lib);
    std::lock_guard guard(lib.lock);
    if (const int error = CheckInit(lib, freq); error != BASS_OK) return Fail(error);
    if (device == -1) device = BASS_DEVICE_DEFAULT;
    if (device < 0) return Fail(BASS_ERROR_DEVICE);
    FinishClosing(lib);  // before the device lock, which the closing thread takes
    const std::lock_guard deviceGuard(lib.deviceLock);
    // One limit for the listing and the open: a server that does not answer
    // is waited for once.
    const bass::AnswerLimit limit = bass::AnswerLimit::FromNow();
    lib.devices.EnsureListed(lib.server, limit);
    if (static_cast<std::size_t>(device) >= lib.devices.Count()) return Fail(BASS_ERROR_DEVICE);
    if (const int error = OpenDevice(lib, device, freq, limit); error != BASS_OK) return Fail(error);
    if (device != BASS_DEVICE_NOSOUND) WatchOutput(lib);
    MarkInitialised(lib, OutputKind::Device, freq);
    return Succeed();
  });
}

BOOL BASS_Free(void) noexcept {
  return WithoutThrowing([] {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    if (lib.kind == OutputKind::None) return Fail(BASS_ERROR_INIT);
    if (lib.watch) {
      // Not joined here: it may be opening a device, which must not hold
      // BASS_Free up. It drops what it opens once it sees the stop.
      lib.watch->RequestStop();
      lib.stoppedWatch = std::move(lib.watch);
    }
    if (lib.output) {
      // A close the watch started (of an output whose device went away)
      // ends first: SDL is used by one thread at a time.
      FinishClosing(lib);
      StopOutput(lib, *lib.output);  // before the slots are released
      CloseInBackground(lib, std::move(lib.output));
    }
    std::lock_guard mixerGuard(lib.mixerLock);
    lib.mixer.ReleaseAll();
    lib.kind = OutputKind::None;
    lib.rate = 0;
    return Succeed();
  });
}

HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD /*flags*/, STREAMPROC* proc, void* user) noexcept {
  return WithoutThrowing([&]() -> HSTREAM {
    Library& lib = Lib();
    std::lock_guard guard(lib.mixerLock);
    if (lib.kind == OutputKind::None) return Fail(BASS_ERROR_INIT);
    if (proc == nullptr) return Fail(BASS_ERROR_PARAM);
    if ((chans != 1 && chans != 2) || freq != lib.rate) return Fail(BASS_ERROR_FORMAT);
    const HSTREAM handle = lib.mixer.Create(chans, proc, user);
    if (handle == 0) return Fail(BASS_ERROR_SLOTS);
    Succeed();
    return handle;
  });
}

static BOOL SetPlaying(DWORD handle, bool playing) noexcept {
  return WithoutThrowing([&] {
    Library& lib = Lib();
    std::lock_guard guard(lib.mixerLock);
    if (!lib.mixer.SetPlaying(handle, playing)) return Fail(BASS_ERROR_HANDLE);
    return Succeed();
  });
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL /*restart*/) noexcept { return SetPlaying(handle, true); }
BOOL BASS_ChannelPause(DWORD handle) noexcept { return SetPlaying(handle, false); }
BOOL BASS_ChannelStop(DWORD handle) noexcept { return SetPlaying(handle, false); }

BOOL BASS_SetVolume(float volume) noexcept {
  if (!(volume >= 0.0f && volume <= 1.0f)) return Fail(BASS_ERROR_PARAM);  // NaN fails here too
  return WithoutThrowing([&] {
    Library& lib = Lib();
    std::lock_guard guard(lib.mixerLock);
    // Kept without an output too: the next one plays at it, so a change
    // refused while no device could be opened is not lost.
    lib.mixer.SetVolume(volume);
    if (lib.kind == OutputKind::None) return Fail(BASS_ERROR_INIT);
    return Succeed();
  });
}

int BASS_ErrorGetCode(void) noexcept { return lastError; }

BOOL BASS_OfflineInit(DWORD freq) noexcept {
  return WithoutThrowing([&] {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    if (const int error = CheckInit(lib, freq); error != BASS_OK) return Fail(error);
    MarkInitialised(lib, OutputKind::Offline, freq);
    return Succeed();
  });
}

BOOL BASS_OfflineRender(int16_t* out, DWORD frames) noexcept {
  // No lock: this stands in for the audio thread. The output kind changes
  // only while nothing renders.
  Library& lib = Lib();
  if (lib.kind != OutputKind::Offline) return Fail(BASS_ERROR_INIT);
  if (out == nullptr) return Fail(BASS_ERROR_PARAM);
  lib.mixer.Render(out, frames);
  return Succeed();
}

DWORD BASS_OutputBufferFrames(void) noexcept {
  return WithoutThrowing([]() -> DWORD {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Succeed();
    return lib.output ? lib.output->BufferFrames() : 0;
  });
}

}  // extern "C"
