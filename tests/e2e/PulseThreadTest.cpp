// The audio library on a real sound server, through libpulse: the thread
// that feeds the server runs with normal scheduling (a real-time one lost
// sound where desktop players lost none), at the raised weight of nice -10
// where the system grants it, and the thread that opened the output keeps
// its own. Run by with_sound_server.sh, which starts the server.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "BassTestSupport.h"
#include "ThreadScheduling.h"

namespace {

using namespace bass_test;

// One step behind the sound servers' own threads, which run at -11.
constexpr int kFeedingNice = -10;

int OwnNice() { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }

bool SystemGrantsNice(int nice) {
  const int own = OwnNice();
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0) return false;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), own);
  return true;
}

class PulseThread : public LibraryTest {};

TEST_F(PulseThread, FeedsTheServerWithoutRealTimeAheadOfTheDesktopAndTheOpenerStaysAsItWas) {
  const int openerNice = OwnNice();
  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));
  ASSERT_TRUE(WaitForCount(calls, 1));

  EXPECT_EQ(OwnNice(), openerNice);
  const std::vector<ThreadScheduling> threads = AllThreads();
  EXPECT_TRUE(std::none_of(threads.begin(), threads.end(), IsRealTime))
      << "a thread runs with a real-time policy";
  const auto feeding = std::count_if(threads.begin(), threads.end(),
                                     [](const ThreadScheduling& t) { return t.nice == kFeedingNice; });
  if (SystemGrantsNice(kFeedingNice)) {
    EXPECT_EQ(feeding, 1) << "one thread, libpulse's, at nice " << kFeedingNice;
  } else {
    EXPECT_EQ(feeding, 0);
  }
}

}  // namespace
