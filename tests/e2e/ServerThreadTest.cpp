// The audio library on a real sound server: how the thread that feeds the
// server is scheduled. Through libpulse (PulseAudio) it runs with normal
// scheduling (a real-time one lost sound where desktop players lost none),
// at the raised weight of nice -10 where the system grants it. On PipeWire
// the mix is rendered on PipeWire's data thread, real-time where the system
// grants it, as PipeWire's own players have it. Either way the thread that
// opened the output keeps its own scheduling. Run by with_sound_server.sh,
// which starts the server SINEFOLD_SOUND_SERVER names.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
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

bool SystemGrantsRealTime() {
  int policy = SCHED_OTHER;
  sched_param own{};
  if (pthread_getschedparam(pthread_self(), &policy, &own) != 0) return false;
  sched_param realTime{};
  realTime.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realTime) != 0) return false;
  pthread_setschedparam(pthread_self(), policy, &own);
  return true;
}

bool IsRealTime(const ThreadScheduling& t) { return t.policy == SCHED_FIFO || t.policy == SCHED_RR; }

bool OnPipeWire() {
  const char* server = std::getenv("SINEFOLD_SOUND_SERVER");
  return server != nullptr && std::string(server) == "pipewire";
}

class ServerThread : public LibraryTest {};

TEST_F(ServerThread, FeedsTheServerAsItsServerWantsAndTheOpenerStaysAsItWas) {
  const int openerNice = OwnNice();
  const ThreadScheduling opener = ReadScheduling("/proc/thread-self/stat");
  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));
  ASSERT_TRUE(WaitForCount(calls, 1));

  EXPECT_EQ(OwnNice(), openerNice);
  EXPECT_EQ(ReadScheduling("/proc/thread-self/stat").policy, opener.policy);
  const std::vector<ThreadScheduling> threads = AllThreads();
  const auto realTime = std::count_if(threads.begin(), threads.end(), IsRealTime);
  const auto atFeedingNice = std::count_if(threads.begin(), threads.end(),
                                           [](const ThreadScheduling& t) { return t.nice == kFeedingNice; });
  if (OnPipeWire()) {
    EXPECT_EQ(realTime, SystemGrantsRealTime() ? 1 : 0) << "PipeWire's data thread, and no other";
    EXPECT_EQ(atFeedingNice, 0) << "no libpulse loop is left running";
  } else {
    EXPECT_EQ(realTime, 0) << "a thread runs with a real-time policy";
    EXPECT_EQ(atFeedingNice, SystemGrantsNice(kFeedingNice) ? 1 : 0) << "one thread, libpulse's, at nice "
                                                                     << kFeedingNice;
  }
}

}  // namespace
