// The loop libpulse runs on: the events libpulse asks for run as it expects,
// on the loop's thread, and a paced loop still sees at once to a caller that
// uses it from another thread or waits for an answer. The pace is an hour
// long in the tests where it must not be what wakes the loop.
#include <gtest/gtest.h>
#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <memory>
#include <thread>

#include "BassTestSupport.h"
#include "PulseLoop.h"

namespace {

using bass::LoopLock;
using bass::PulseLoop;
using namespace std::chrono_literals;

constexpr auto kHour = std::chrono::hours(1);

// A pipe whose read end the loop watches.
class Pipe {
 public:
  Pipe() { ok_ = pipe(ends_.data()) == 0; }
  ~Pipe() {
    if (!ok_) return;
    close(ends_[0]);
    close(ends_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Made() const { return ok_; }
  int ReadEnd() const { return ends_[0]; }
  bool Send() const { return write(ends_[1], "x", 1) == 1; }

 private:
  std::array<int, 2> ends_{-1, -1};
  bool ok_ = false;
};

// Counts its calls and the thread they came on; drains the pipe it watches.
struct Calls {
  std::atomic<int> count{0};
  std::atomic<bool> onOtherThread{false};
  std::thread::id caller = std::this_thread::get_id();
  void Note() {
    if (std::this_thread::get_id() == caller) onOtherThread = false;
    else onOtherThread = true;
    ++count;
  }
};

void Drained(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* calls) {
  char byte;
  [[maybe_unused]] const ssize_t read_ = read(fd, &byte, 1);
  static_cast<Calls*>(calls)->Note();
}

// A writer that tops up nothing and counts the paces that came.
class CountingWriter : public PulseLoop::Writer {
 public:
  bool TopUp(bool due) override {
    if (due) ++paces;
    return false;
  }
  bool AwaitsAnswer() const override { return awaitsAnswer; }
  std::atomic<int> paces{0};
  std::atomic<bool> awaitsAnswer{false};
};

std::unique_ptr<PulseLoop> StartedLoop() {
  std::unique_ptr<PulseLoop> loop = PulseLoop::Create();
  if (loop != nullptr && !loop->Start()) return nullptr;
  return loop;
}

TEST(PulseLoop, RunsTheEventsLibpulseAsksForOnItsThread) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Made());
  Calls io, monotonic, wall, deferred, later;
  const std::unique_ptr<PulseLoop> loop = StartedLoop();
  ASSERT_NE(loop, nullptr);
  pa_mainloop_api* api = loop->Api();
  {
    const LoopLock locked(*loop);
    api->io_new(api, pipe.ReadEnd(), PA_IO_EVENT_INPUT, Drained, &io);
    // A time as libpulse sets its own timers, and one given directly.
    pa_context* context = pa_context_new(api, "loop test");
    ASSERT_NE(context, nullptr);
    const auto note = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* calls) {
      static_cast<Calls*>(calls)->Note();
    };
    pa_context_rttime_new(context, pa_rtclock_now() + 20 * PA_USEC_PER_MSEC, note, &monotonic);
    // Times an hour off on either clock, which must not come now.
    pa_context_rttime_new(context, pa_rtclock_now() + 3600 * PA_USEC_PER_SEC, note, &later);
    pa_context_unref(context);  // its timer stays the loop's
    timeval soon{};
    gettimeofday(&soon, nullptr);
    timeval hourAway = soon;
    pa_timeval_add(&soon, 20 * PA_USEC_PER_MSEC);
    pa_timeval_add(&hourAway, 3600 * PA_USEC_PER_SEC);
    api->time_new(api, &soon, note, &wall);
    api->time_new(api, &hourAway, note, &later);
    // A defer runs at every pass while it is on: this one turns itself off.
    api->defer_new(
        api,
        [](pa_mainloop_api* a, pa_defer_event* e, void* calls) {
          static_cast<Calls*>(calls)->Note();
          a->defer_enable(e, 0);
        },
        &deferred);
    ASSERT_TRUE(pipe.Send());
  }
  EXPECT_TRUE(bass_test::WaitFor([&] { return io.count == 1 && monotonic.count == 1 && wall.count == 1; }))
      << "io " << io.count << ", libpulse's timer " << monotonic.count << ", a timer given " << wall.count;
  EXPECT_EQ(deferred.count, 1) << "a defer turned off ran again";
  EXPECT_EQ(later.count, 0) << "a time an hour off came now";
  EXPECT_TRUE(io.onOtherThread && monotonic.onOtherThread && wall.onOtherThread && deferred.onOtherThread);
}

// What libpulse frees goes with its destroy callback, in the loop's next
// pass or when the loop ends: nothing of libpulse's is left behind.
TEST(PulseLoop, TellsLibpulseOfEveryEventItLetsGo) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Made());
  Calls freed, leftOver;
  const auto noted = [](pa_mainloop_api*, pa_io_event*, void* calls) { static_cast<Calls*>(calls)->Note(); };
  {
    const std::unique_ptr<PulseLoop> loop = StartedLoop();
    ASSERT_NE(loop, nullptr);
    pa_mainloop_api* api = loop->Api();
    {
      const LoopLock locked(*loop);
      pa_io_event* gone = api->io_new(api, pipe.ReadEnd(), PA_IO_EVENT_INPUT, Drained, &freed);
      api->io_set_destroy(gone, noted);
      api->io_free(gone);
      pa_io_event* kept = api->io_new(api, pipe.ReadEnd(), PA_IO_EVENT_NULL, Drained, &leftOver);
      api->io_set_destroy(kept, noted);
    }
    EXPECT_TRUE(bass_test::WaitFor([&] { return freed.count == 1; })) << "a freed event was kept";
    EXPECT_EQ(leftOver.count, 0) << "a live event was let go";
  }
  EXPECT_EQ(freed.count, 1);
  EXPECT_EQ(leftOver.count, 1) << "the loop ended without letting go of an event";
}

// A paced loop sleeps to its pace, but a caller who used libpulse from
// another thread is seen to at once: here a defer it switched on.
TEST(PulseLoop, ACallerWakesAPacedLoop) {
  CountingWriter writer;
  Calls deferred;
  const std::unique_ptr<PulseLoop> loop = StartedLoop();
  ASSERT_NE(loop, nullptr);
  {
    const LoopLock locked(*loop);
    loop->Pace(&writer, kHour);
  }
  ASSERT_TRUE(bass_test::WaitFor([&] { return writer.paces == 1; })) << "the first pace comes at once";
  {
    const LoopLock locked(*loop);
    loop->Api()->defer_new(
        loop->Api(),
        [](pa_mainloop_api* a, pa_defer_event* e, void* calls) {
          static_cast<Calls*>(calls)->Note();
          a->defer_free(e);
        },
        &deferred);
  }
  EXPECT_TRUE(bass_test::WaitFor([&] { return deferred.count == 1; })) << "the loop slept on to its pace";
  EXPECT_EQ(writer.paces, 1);
  const LoopLock locked(*loop);
  loop->Pace(nullptr, {});
}

// While a caller waits for an answer, or the writer does, the loop reads
// what comes as it comes, pace or none; otherwise it still reads it, a few
// paces later at most.
TEST(PulseLoop, ReadsWhatComesWhileAnAnswerIsAwaitedAndAtThePaceOtherwise) {
  Pipe pipe;
  ASSERT_TRUE(pipe.Made());
  CountingWriter writer;
  struct Watched {
    Calls calls;
    PulseLoop* loop = nullptr;
  } io;
  const std::unique_ptr<PulseLoop> loop = StartedLoop();
  ASSERT_NE(loop, nullptr);
  io.loop = loop.get();
  pa_mainloop_api* api = loop->Api();
  {
    const LoopLock locked(*loop);
    api->io_new(
        api, pipe.ReadEnd(), PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t flags, void* data) {
          auto& watched = *static_cast<Watched*>(data);
          Drained(nullptr, nullptr, fd, flags, &watched.calls);
          watched.loop->Signal();
        },
        &io);
    loop->Pace(&writer, kHour);
  }
  ASSERT_TRUE(bass_test::WaitFor([&] { return writer.paces == 1; }));

  // A caller that waits for the answer is woken by it. A watchdog ends the
  // wait should the loop never read it.
  bool gaveUp = false;  // under the loop's lock
  std::jthread watchdog([&](std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any stopped;
    std::unique_lock held(lock);
    stopped.wait_for(held, stop, bass_test::kGenerousTimeout, [] { return false; });
    if (stop.stop_requested()) return;
    const LoopLock inner(*loop);
    gaveUp = true;
    loop->Signal();
  });
  {
    const LoopLock locked(*loop);
    ASSERT_TRUE(pipe.Send());
    while (io.calls.count < 1 && !gaveUp) loop->Wait();
    EXPECT_EQ(io.calls.count, 1) << "the loop did not read while a caller waited";
  }
  watchdog.request_stop();
  auto& calls = io.calls;

  // The writer that awaits an answer.
  writer.awaitsAnswer = true;
  {
    const LoopLock locked(*loop);  // wakes the loop, which sees the writer wait
  }
  ASSERT_TRUE(pipe.Send());
  EXPECT_TRUE(bass_test::WaitFor([&] { return calls.count == 2; })) << "the loop did not read while the writer waited";

  // Nobody waits: read by the pace, here a short one.
  writer.awaitsAnswer = false;
  {
    const LoopLock locked(*loop);
    loop->Pace(&writer, 1ms);
  }
  ASSERT_TRUE(pipe.Send());
  EXPECT_TRUE(bass_test::WaitFor([&] { return calls.count == 3; })) << "a paced loop left what came unread";
  EXPECT_GT(writer.paces, 1);
  const LoopLock locked(*loop);
  loop->Pace(nullptr, {});
}

}  // namespace
