// The library's exported functions: argument checks, the last error, the
// lifetime of the output, and bringing a system device's output back on the
// default device when its device goes away. The functions that bring
// outputs up and down, and the output's watch, hold one lock; the stream
// and volume functions hold another, so that they never wait while the
// watch opens a device. The audio thread takes neither. No exception leaves
// this file.
#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "DeviceList.h"
#include "Mixer.h"
#include "OutputWatch.h"
#include "PulseOutput.h"
#include "ScopeExit.h"
#include "SdlOutput.h"
#include "SilentOutput.h"
#include "bass.h"
#include "bass_internal.h"

namespace {

constexpr DWORD kVersion = (BASS_INTERFACE_VERSION << 16) | 0x0001u;

enum class OutputKind { None, Offline, Device };

struct Library {
  // The output, the device list, the watch: never held across a device open
  // by the watch, so that no control call waits for one.
  std::mutex lock;
  // SDL and the devices: one thread at a time opens, lists, stops, starts or
  // closes. Taken after `lock` where both are held, never the other way.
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

// Opens the system device at `device` (already known to exist); null when it
// cannot be opened. A sink of a PulseAudio-protocol server, or the default
// while such a server answers, goes through libpulse, and `throughPulse`
// (where given) tells so: SDL is then kept out, as it would reach the same
// server, and SDL 2.26 crashes starting against one that has no sink.
std::unique_ptr<bass::Output> OpenSystemDevice(Library& lib, int device, DWORD freq, bool* throughPulse = nullptr,
                                               bool openStopped = false) {
  const bool isDefault = device == BASS_DEVICE_DEFAULT;
  const auto position = static_cast<std::size_t>(device);
  const char* sink = isDefault ? nullptr : lib.devices.PulseSinkName(position);
  bool serverAnswered = false;
  std::unique_ptr<bass::Output> output;
  if (sink != nullptr || (isDefault && bass::PulseWanted())) {
    output = bass::PulseOutput::Open(sink, freq, lib.mixer, serverAnswered, openStopped);
  }
  const bool pulse = sink != nullptr || serverAnswered;
  if (throughPulse != nullptr) *throughPulse = pulse;
  if (pulse) return output;
  return bass::SdlOutput::Open(isDefault ? nullptr : lib.devices.Name(position), freq, lib.mixer, openStopped);
}

// Opens the output at `device` (already known to exist) or gives the error.
int OpenDevice(Library& lib, int device, DWORD freq) {
  if (device == BASS_DEVICE_NOSOUND) {
    lib.output = std::make_unique<bass::SilentOutput>(lib.mixer, freq);
    return BASS_OK;
  }
  bool throughPulse = false;
  lib.output = OpenSystemDevice(lib, device, freq, &throughPulse);
  if (!lib.output && !throughPulse && bass::SdlAudioFellBack()) {
    // The sound server missing when SDL chose its driver may be up now. On
    // its first driver a restart would change nothing, and SDL 2.26 crashes
    // starting against a PulseAudio server that has no sink at all.
    bass::RestartSdlAudio();
    lib.output = OpenSystemDevice(lib, device, freq);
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

// The watch's check: a system device's output whose device went away (the
// sound server removed it) is replaced by one on the system's default output,
// where the server plays now, with the same rate, mixer and streams. False
// while none can be opened; the watch tries again later. The open runs with
// the library's lock given back, so that no control call, BASS_Free
// included, waits for it; the replacement plays only once it is in place.
bool KeepOutputPlaying(Library& lib, const std::stop_token& stop) {
  std::unique_lock guard(lib.lock);
  // BASS_Free requests the stop under the lock as it takes the output away:
  // from then on there is nothing to look after.
  if (stop.stop_requested()) return true;
  FinishClosing(lib);  // SDL is used by one thread at a time
  const DWORD rate = lib.rate;
  const bass::ReplacementSteps steps{
      .stop = [&lib](bass::Output& lost) { StopOutput(lib, lost); },
      .reopen = [&]() -> std::unique_ptr<bass::Output> {
        std::unique_ptr<bass::Output> replacement;
        {
          guard.unlock();
          // Taken again however the open ends, after the device lock is
          // given back: `lock` is never taken while holding it.
          const ScopeExit relock([&guard] { guard.lock(); });
          const std::lock_guard device(lib.deviceLock);
          replacement = OpenSystemDevice(lib, BASS_DEVICE_DEFAULT, rate, nullptr, /*openStopped=*/true);
        }
        if (!stop.stop_requested()) return replacement;
        // BASS_Free came meanwhile: the replacement never rendered, and goes.
        if (replacement) CloseInBackground(lib, std::move(replacement));
        return nullptr;
      },
      .retire = [&lib](std::unique_ptr<bass::Output> lost) { CloseInBackground(lib, std::move(lost)); },
      .start =
          [&lib](bass::Output& replacement) {
            const std::lock_guard device(lib.deviceLock);
            replacement.Start();
          },
  };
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
    if (device == 0) {
      // Where SDL lists the devices, only a restart of its audio finds a
      // sound server started since, and SDL allows that while none of its
      // devices is open.
      lib.devices.Refresh(lib.output ? bass::DeviceList::kKeepSdl : bass::DeviceList::kRestartSdl);
    } else {
      lib.devices.EnsureListed();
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
    lib.devices.EnsureListed();
    if (static_cast<std::size_t>(device) >= lib.devices.Count()) return Fail(BASS_ERROR_DEVICE);
    if (const int error = OpenDevice(lib, device, freq); error != BASS_OK) return Fail(error);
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
