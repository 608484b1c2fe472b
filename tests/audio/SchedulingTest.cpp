// An SDL output's device thread runs with real-time scheduling at the
// library's own priority where the system grants it, and the thread that
// opened the device keeps its own scheduling. Where the system refuses, the
// test is skipped, and its ctest entry shows it as such. Run beside a real
// sound server (with_sound_server.sh names its process), the device thread
// must also stay below the server's own real-time threads.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BassTestSupport.h"
#include "ThreadScheduling.h"

namespace {

using namespace bass_test;

bool SystemGrantsRealTime() {
  sched_param param{};
  param.sched_priority = BASS_THREAD_PRIORITY;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) return false;
  param.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
  return true;
}

// PulseAudio runs its own threads at 5; a client must stay below.
static_assert(BASS_THREAD_PRIORITY > 0 && BASS_THREAD_PRIORITY < 5);

// The highest real-time priority among the threads of the sound server the
// test runs beside (PipeWire's, else PulseAudio's or pipewire-pulse's
// process, as sound_server.sh exports them); 0 when none runs real-time, -1
// when no server is named.
int ServerRealTimePriority() {
  for (const char* variable : {"PIPEWIRE_PID", "PULSE_PID"}) {
    const char* process = std::getenv(variable);
    if (process == nullptr || *process == '\0') continue;
    int highest = 0;
    for (const ThreadScheduling& t : AllThreads(process)) {
      if (IsRealTime(t)) highest = std::max(highest, t.realTimePriority);
    }
    return highest;
  }
  return -1;
}

class Scheduling : public LibraryTest {};

TEST_F(Scheduling, DeviceThreadRunsRealTimeBelowTheSoundServerAndTheOpenerStaysAsItWas) {
  if (!SystemGrantsRealTime()) GTEST_SKIP() << "no real-time scheduling for this user: the library falls back quietly";
  // A sanitizer's runtime starts a helper thread with the process's first
  // thread; started before the opening, it does not take the lent policy.
  std::thread([] {}).join();
  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));
  // SDL's own priority request is made as the device thread starts, so by
  // the first call it has been made.
  ASSERT_TRUE(WaitForCount(calls, 1));
  int policy = -1;
  sched_param param{};
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
  EXPECT_EQ(policy, SCHED_OTHER);
  std::vector<ThreadScheduling> realTime = AllThreads();
  std::erase_if(realTime, [](const ThreadScheduling& t) { return !IsRealTime(t); });
  ASSERT_EQ(realTime.size(), 1u) << "one real-time thread, the device's";
  EXPECT_EQ(realTime[0].policy, SCHED_FIFO);
  EXPECT_EQ(realTime[0].realTimePriority, BASS_THREAD_PRIORITY);
  const int server = ServerRealTimePriority();
  if (server > 0) {
    EXPECT_LT(realTime[0].realTimePriority, server) << "the device thread would hold up the server";
  } else if (server == 0) {
    ADD_FAILURE() << "the sound server runs without real-time threads, where this test has them";
  }
}

}  // namespace
