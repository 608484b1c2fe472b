// Outputs with an audio thread of their own: streams are called while they
// play, BASS_Free waits for a call under way (held until BASS_Free sleeps
// waiting for it), a freed stream is never called
// again, and a paused one is not called while the others play on. Every
// negative is judged against the output's own progress (another stream's
// calls), never against the wall clock. At both ends of the rate range the
// outputs play, and a stream freed with its output is not called again.
// How quickly BASS_Free returns is measured in bench/ (BM_FreeWhilePlaying).
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <tuple>

#include "BassTestSupport.h"

namespace {

using namespace bass_test;

// A stream whose routine, once the test is about to free the output, holds
// the audio thread inside one call until the test lets it go. The test lets
// it go once BASS_Free has returned (it did not wait: the fault) or sleeps in
// the kernel, as a BASS_Free waiting for the call does.
struct HeldStream {
  std::atomic<uint64_t> calls{0};
  std::atomic<bool> freeing{false};   // the next call is to be held
  std::atomic<bool> holding{false};   // a call is held, or was
  std::atomic<bool> letGo{false};     // the held call may end
  std::atomic<bool> released{false};  // the held call has ended
  uint64_t callsAtFree = 0;           // test thread only
};

DWORD HoldingProc(HSTREAM, void* buffer, DWORD length, void* user) {
  auto& stream = *static_cast<HeldStream*>(user);
  std::memset(buffer, 0, length);
  stream.calls.fetch_add(1);
  if (stream.freeing.load() && !stream.holding.exchange(true)) {
    WaitFor([&] { return stream.letGo.load(); }, std::chrono::minutes(5));
    stream.released.store(true);
  }
  return length;
}

// Whether thread `tid` of this process sleeps in the kernel (state S).
bool Sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

class OutputThread : public LibraryTest, public testing::WithParamInterface<int> {
 protected:
  static constexpr int kRounds = 4;
  std::array<HeldStream, kRounds> streams_;
};

TEST_P(OutputThread, FreeWaitsForTheCallUnderWayAndAFreedStreamIsNeverCalledAgain) {
  auto& streams = streams_;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    HeldStream& stream = streams[static_cast<std::size_t>(round)];
    ASSERT_TRUE(BASS_Init(GetParam(), kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    const HSTREAM handle = BASS_StreamCreate(kRate, 2, 0, HoldingProc, &stream);
    ASSERT_TRUE(BASS_ChannelPlay(handle, FALSE));
    ASSERT_TRUE(WaitForCount(stream.calls, 3)) << "the output does not play";
    if (round > 0) {
      // The new output has rendered three passes without the last round's
      // stream, whose slot BASS_Free released.
      const HeldStream& previous = streams[static_cast<std::size_t>(round - 1)];
      EXPECT_EQ(previous.calls.load(), previous.callsAtFree);
    }
    stream.freeing = true;
    ASSERT_TRUE(WaitFor([&] { return stream.holding.load(); }));
    std::atomic<pid_t> freer{0};
    std::atomic<bool> releasedBeforeReturn{false};
    // Whatever fails below, the held call ends before `freed` is waited for.
    struct LetGo {
      HeldStream& stream;
      ~LetGo() { stream.letGo = true; }
    };
    auto freed = std::async(std::launch::async, [&] {
      freer = gettid();
      const bool result = BASS_Free();
      releasedBeforeReturn = stream.released.load();
      return result;
    });
    const LetGo letGo{stream};
    const auto returned = [&] { return freed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    ASSERT_TRUE(WaitFor([&] { return returned() || (freer.load() != 0 && Sleeping(freer.load())); }));
    stream.letGo = true;
    ASSERT_TRUE(freed.get());
    EXPECT_TRUE(releasedBeforeReturn) << "BASS_Free returned while a fill routine ran";
    stream.callsAtFree = stream.calls.load();
  }
}

TEST_P(OutputThread, PausedStreamIsNotCalledWhileTheOthersPlayOnAndResumes) {
  std::atomic<uint64_t>& paused = NewCounter();
  std::atomic<uint64_t>& playing = NewCounter();
  ASSERT_TRUE(BASS_Init(GetParam(), kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  const HSTREAM toPause = BASS_StreamCreate(kRate, 2, 0, CountingProc, &paused);
  const HSTREAM other = BASS_StreamCreate(kRate, 2, 0, CountingProc, &playing);
  ASSERT_TRUE(BASS_ChannelPlay(toPause, FALSE));
  ASSERT_TRUE(BASS_ChannelPlay(other, FALSE));
  ASSERT_TRUE(WaitForCount(paused, 1));
  ASSERT_TRUE(BASS_ChannelPause(toPause));
  const uint64_t pausedAtPause = paused.load();
  constexpr uint64_t kPassesAfterPause = 5;
  ASSERT_TRUE(WaitForCount(playing, playing.load() + kPassesAfterPause));
  // A call under way when the stream was paused may still have finished.
  EXPECT_LE(paused.load(), pausedAtPause + 1);
  ASSERT_TRUE(BASS_ChannelPlay(toPause, FALSE));
  EXPECT_TRUE(WaitForCount(paused, paused.load() + kPassesAfterPause));
}

std::string DeviceName(int device) { return device == BASS_DEVICE_NOSOUND ? "NoSound" : "SystemDefault"; }

INSTANTIATE_TEST_SUITE_P(Devices, OutputThread, testing::Values(BASS_DEVICE_NOSOUND, -1),
                         [](const testing::TestParamInfo<int>& p) { return DeviceName(p.param); });

class RateEdges : public LibraryTest, public testing::WithParamInterface<std::tuple<int, DWORD>> {};

// SDL closes a device only after playing out two of its buffers; BASS_Free
// leaves that to the background, so the stream must be out of reach first.
// The next output, at the same rate, is the clock: it plays five passes while
// the freed stream's count stands still.
TEST_P(RateEdges, StreamsPlayAndAFreedOneIsNotCalledWhileTheNextOutputPlays) {
  const auto [device, rate] = GetParam();
  std::atomic<uint64_t>& freed = NewCounter();
  std::atomic<uint64_t>& next = NewCounter();
  ASSERT_TRUE(BASS_Init(device, rate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(rate, 2, 0, CountingProc, &freed), FALSE));
  ASSERT_TRUE(WaitForCount(freed, 3)) << "the output does not play";
  ASSERT_TRUE(BASS_Free());
  const uint64_t callsAtFree = freed.load();
  ASSERT_TRUE(BASS_Init(device, rate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(rate, 2, 0, CountingProc, &next), FALSE));
  ASSERT_TRUE(WaitForCount(next, 5)) << "the next output does not play";
  EXPECT_EQ(freed.load(), callsAtFree);
}

INSTANTIATE_TEST_SUITE_P(Devices, RateEdges,
                         testing::Combine(testing::Values(BASS_DEVICE_NOSOUND, -1),
                                          testing::Values(BASS_FREQ_MIN, BASS_FREQ_MAX)),
                         [](const testing::TestParamInfo<std::tuple<int, DWORD>>& p) {
                           return DeviceName(std::get<0>(p.param)) + "At" + std::to_string(std::get<1>(p.param));
                         });

}  // namespace
