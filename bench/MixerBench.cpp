// The audio library: one second of the eight generator streams mixed, the
// buffer a real device grants, how long BASS_Free keeps its caller while
// the device plays, what an output costs while its device is gone, and how
// long the start-up waits for a server that does not answer.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "GeneratorBank.h"
#include "Polling.h"
#include "StandInServer.h"
#include "bass.h"
#include "bass_internal.h"

namespace {

constexpr DWORD kRate = 48000;

// The eight generators' streams at the output's `rate`, playing; false when
// any of them could not be created or started.
bool PlayEightGenerators(DWORD rate) {
  for (std::size_t k = 0; k < GeneratorBank.size(); ++k) {
    GeneratorBank[k].Frequency = 110.0 * static_cast<double>(k + 1);
    GeneratorBank[k].Amplitude = 16384.0;
  }
  for (auto* proc : GeneratorStreamProcs) {
    if (!BASS_ChannelPlay(BASS_StreamCreate(rate, 2, 0, proc, nullptr), FALSE)) return false;
  }
  return true;
}

void BM_MixOneSecondOfEightStreams(benchmark::State& state) {
  if (!BASS_OfflineInit(kRate)) {
    state.SkipWithError("offline output could not be initialised");
    return;
  }
  if (!PlayEightGenerators(kRate)) {
    BASS_Free();
    state.SkipWithError("the eight streams could not be started");
    return;
  }
  BASS_SetVolume(0.5f);
  constexpr DWORD kBlock = 256;
  std::vector<int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (DWORD done = 0; done < kRate; done += kBlock) BASS_OfflineRender(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  BASS_Free();
}
BENCHMARK(BM_MixOneSecondOfEightStreams)->Unit(benchmark::kMillisecond);

// Opening and closing the default device; reports the buffer it granted.
void BM_DefaultDeviceOpenAndClose(benchmark::State& state) {
  DWORD granted = 0;
  for (auto _ : state) {
    if (!BASS_Init(-1, kRate, 0, nullptr, nullptr)) {
      state.SkipWithError("no default device (is a sound server running?)");
      return;
    }
    granted = BASS_OutputBufferFrames();
    BASS_Free();
  }
  state.counters["granted_frames"] = granted;
  state.counters["granted_ms"] = 1000.0 * granted / kRate;
}
BENCHMARK(BM_DefaultDeviceOpenAndClose)->Unit(benchmark::kMillisecond)->Iterations(20);

DWORD CountingProc(HSTREAM, void* buffer, DWORD length, void* user) {
  std::fill_n(static_cast<char*>(buffer), length, 0);
  static_cast<std::atomic<int>*>(user)->fetch_add(1);
  return length;
}

// BASS_Free on the default device while the eight generators play (and a
// stream that counts the output's passes), at the lowest and the highest
// rate. Closing an SDL device plays out up to two of its buffers (64 ms at
// 8000 Hz); the caller, the window when the user picks another device, must
// not wait for that. Target: under 50 ms, the worst included.
void BM_FreeWhilePlaying(benchmark::State& state) {
  const auto rate = static_cast<DWORD>(state.range(0));
  double worstMs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::atomic<int> calls{0};
    if (!BASS_Init(-1, rate, 0, nullptr, nullptr)) {
      state.SkipWithError("no default device (is a sound server running?)");
      return;
    }
    if (!PlayEightGenerators(rate) || !BASS_ChannelPlay(BASS_StreamCreate(rate, 2, 0, CountingProc, &calls), FALSE)) {
      BASS_Free();
      state.SkipWithError("the eight streams and the counting one could not be started");
      return;
    }
    if (!polling::PollUntil([&] { return calls.load() >= 3; })) {
      BASS_Free();
      state.SkipWithError("the output does not play");
      return;
    }
    const auto before = std::chrono::steady_clock::now();
    BASS_Free();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - before;
    worstMs = std::max(worstMs, took.count());
    state.SetIterationTime(took.count() / 1000.0);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_FreeWhilePlaying)
    ->Arg(BASS_FREQ_MIN)
    ->Arg(BASS_FREQ_MAX)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The whole process's share of one core while the default output's device
// is gone: the sound server's only sink is unloaded while it plays, and the
// library waits for one (PulseAudio) or plays on the server's stand-in
// output (PipeWire). The sink comes back afterwards. A spinning output takes
// a whole core; the target is 1 %. Needs the private server of bench/run.sh
// (its sink is unloaded and loaded again).
void BM_CpuWhileTheDeviceIsGone(benchmark::State& state) {
  std::atomic<int> calls{0};
  if (!BASS_Init(-1, kRate, 0, nullptr, nullptr) ||
      !BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE) ||
      !polling::PollUntil([&] { return calls.load() >= 3; })) {
    BASS_Free();
    state.SkipWithError("the default device does not play (is bench/run.sh's server running?)");
    return;
  }
  if (std::system("pactl unload-module module-null-sink") != 0) {
    BASS_Free();
    state.SkipWithError("no null sink to unload");
    return;
  }
  double share = 0.0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    share = (ProcessCpuSeconds() - cpuBefore) / wall.count();
  }
  state.counters["cpu_percent"] = 100.0 * share;
  BASS_Free();
  [[maybe_unused]] const int reloaded = std::system(
      "pactl load-module module-null-sink sink_name=sinefold_test rate=48000 channels=2 >/dev/null && "
      "pactl set-default-sink sinefold_test");
}
BENCHMARK(BM_CpuWhileTheDeviceIsGone)->Unit(benchmark::kMillisecond)->Iterations(3);

// The calls of the program's start-up beside a server that takes every
// connection and answers none (stopped, or wedged), and a restart on
// "Default" after it: the first contact waits for the server once, for
// kAnswerTimeout at most, and nothing after it waits again. One iteration,
// the first contact; seconds per call as counters.
void BM_StartUpBesideASilentServer(benchmark::State& state) {
  char folder[] = "/tmp/sinefold-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no folder for the stand-in's socket");
    return;
  }
  const std::string socket = std::string(folder) + "/native";
  const char* userServer = std::getenv("PULSE_SERVER");
  const std::string savedServer = userServer != nullptr ? userServer : "";
  {
    const stand_in::StandInServer server(socket, stand_in::Answer::Never);
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point since) {
      return std::chrono::duration<double>(Clock::now() - since).count();
    };
    for (auto _ : state) {
      const auto started = Clock::now();
      BASS_DEVICEINFO info{};
      for (DWORD device = 0; BASS_GetDeviceInfo(device, &info); ++device) {
      }
      const double listed = seconds(started);
      auto step = Clock::now();
      const bool initialised = BASS_Init(-1, kRate, 0, nullptr, nullptr) && PlayEightGenerators(kRate);
      const double init = seconds(step);
      step = Clock::now();
      const bool restarted = BASS_Free() && BASS_Init(BASS_DEVICE_DEFAULT, kRate, 0, nullptr, nullptr);
      const double restart = seconds(step);
      BASS_Free();
      state.SetIterationTime(seconds(started));
      if (!initialised || !restarted) state.SkipWithError("the default output did not open beside the silent server");
      state.counters["list_s"] = listed;
      state.counters["init_and_play_s"] = init;
      state.counters["restart_s"] = restart;
      state.counters["connections"] = server.Connections();
    }
  }
  if (savedServer.empty()) {
    unsetenv("PULSE_SERVER");
  } else {
    setenv("PULSE_SERVER", savedServer.c_str(), 1);
  }
  unlink(socket.c_str());
  rmdir(folder);
}
BENCHMARK(BM_StartUpBesideASilentServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
