// Bringing back a lost output, and the output watch: how its pace follows
// what the check finds, that a stop ends the thread wherever it is, and that
// no check runs after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "BassTestSupport.h"
#include "OutputWatch.h"

namespace {

using namespace std::chrono_literals;
using bass::kLongestRetryWait;
using bass::kWatchInterval;
using bass::NextWatchWait;
using bass::Output;
using bass::OutputWatch;
using bass::ReplaceLostOutput;
using bass::StoppableWait;
using bass_test::WaitFor;

// An output that writes down what is done to it in a log it shares with
// the test.
class FakeOutput final : public Output {
 public:
  FakeOutput(std::string name, bool lost, std::vector<std::string>& log)
      : name_(std::move(name)), lost_(lost), log_(log) {}
  ~FakeOutput() override { log_.push_back(name_ + " closed"); }
  void Stop() override { log_.push_back(name_ + " stopped"); }
  void Start() override { log_.push_back(name_ + " started"); }
  bool Stopped() const override { return false; }
  uint32_t BufferFrames() const override { return 0; }
  bool DeviceLost() const override { return lost_; }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  bool lost_;
  std::vector<std::string>& log_;
};

struct ReplaceCase {
  const char* name;
  bool lost;
  enum { Opens, Fails, RunsOutOfMemory, StartThrows } reopen;
  bool playing;                  // what ReplaceLostOutput returns
  bool throws;                   // whether it passes an exception on
  const char* outputAfterwards;  // which output is in place
  std::vector<std::string> log;  // in order; "retired" when handed to be closed
};

// Steps that do what the case says and write it down.
class LoggedSteps final : public bass::ReplacementSteps {
 public:
  LoggedSteps(const ReplaceCase& replace, std::vector<std::string>& log) : case_(replace), log_(log) {}
  bool Lost(const Output& output) override { return output.DeviceLost(); }
  void Stop(Output& lost) override { lost.Stop(); }
  std::unique_ptr<Output> Reopen() override {
    log_.push_back("reopen");
    if (case_.reopen == ReplaceCase::RunsOutOfMemory) throw std::bad_alloc();
    if (case_.reopen == ReplaceCase::Fails) return nullptr;
    return std::make_unique<FakeOutput>("new", false, log_);
  }
  void Retire(std::unique_ptr<Output> output) override {
    log_.push_back(static_cast<FakeOutput&>(*output).Name() + " retired");
  }
  void Start(Output& replacement) override {
    if (case_.reopen == ReplaceCase::StartThrows) throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    replacement.Start();
  }

 private:
  const ReplaceCase& case_;
  std::vector<std::string>& log_;
};

// The replacement starts before it is put in place, and the lost output,
// stopped before the reopen, is handed over to be closed after that start.
// Whatever fails on the way leaves the stopped lost output in place for the
// next try, and what failed is passed on to the watch.
TEST(ReplaceLostOutput, StopsTheLostOutputBeforeReopeningAndKeepsItUntilAReplacementStarts) {
  const ReplaceCase cases[] = {
      {"playing", false, ReplaceCase::Opens, true, false, "old", {}},
      {"lost, reopened",
       true,
       ReplaceCase::Opens,
       true,
       false,
       "new",
       {"old stopped", "reopen", "new started", "old retired", "old closed"}},
      {"lost, nothing to open", true, ReplaceCase::Fails, false, false, "old", {"old stopped", "reopen"}},
      {"lost, out of memory", true, ReplaceCase::RunsOutOfMemory, false, true, "old", {"old stopped", "reopen"}},
      {"lost, the start fails",
       true,
       ReplaceCase::StartThrows,
       false,
       true,
       "old",
       {"old stopped", "reopen", "new retired", "new closed"}},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    std::unique_ptr<Output> output = std::make_unique<FakeOutput>("old", c.lost, log);
    LoggedSteps steps(c, log);
    bool playing = false;
    bool threw = false;
    try {
      playing = ReplaceLostOutput(output, steps);
    } catch (...) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(playing, c.playing);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(static_cast<FakeOutput&>(*output).Name(), c.outputAfterwards);
    EXPECT_EQ(log, c.log);
    output.reset();
  }
}

TEST(NextWatchWait, SteadyWhilePlayingDoublingUpToTheBoundWhileLost) {
  const struct {
    std::chrono::milliseconds last;
    bool playing;
    std::chrono::milliseconds expected;
  } cases[] = {
      {kWatchInterval, true, kWatchInterval}, {kLongestRetryWait, true, kWatchInterval},  // back at once after a reopen
      {kWatchInterval, false, 200ms},         {400ms, false, 800ms},
      {800ms, false, kLongestRetryWait},      {kLongestRetryWait, false, kLongestRetryWait},
      {0ms, false, kWatchInterval},  // never a spin
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextWatchWait(c.last, c.playing).count(), c.expected.count())
        << c.last.count() << " ms, " << (c.playing ? "playing" : "lost");
  }
}

// A wait that returns at once and writes down what it was asked for, until
// `waits` were asked; then it reports a stop.
struct RecordedWaits {
  std::mutex lock;
  std::vector<long> asked;  // milliseconds
  std::size_t waits = 0;

  bool Wait(std::chrono::milliseconds wait) {
    std::lock_guard guard(lock);
    asked.push_back(static_cast<long>(wait.count()));
    return asked.size() < waits;
  }
  std::size_t Count() {
    std::lock_guard guard(lock);
    return asked.size();
  }
};

TEST(OutputWatch, WaitsAsTheChecksFindTheOutputAndEndsOnAStop) {
  // What the checks report in turn: playing, lost five times, back again.
  const std::vector<bool> found{true, false, false, false, false, false, true};
  RecordedWaits waits;
  waits.waits = found.size() + 1;
  std::atomic<std::size_t> checks{0};
  {
    const OutputWatch watch([&](std::stop_token) { return found.at(checks++); },
                            [&](std::chrono::milliseconds wait, std::stop_token) { return waits.Wait(wait); });
    ASSERT_TRUE(WaitFor([&] { return waits.Count() == waits.waits; }));
  }
  EXPECT_EQ(checks.load(), found.size()) << "a check ran after the wait reported the stop";
  EXPECT_EQ(waits.asked, (std::vector<long>{100, 100, 200, 400, 800, 1000, 1000, 100}));
}

// Memory or a lock failing inside a check must not end the process: the
// check counts as one that could not bring the output back, and the watch
// goes on at its slower pace.
TEST(OutputWatch, ACheckThatThrowsCountsAsNotPlayingAndTheWatchGoesOn) {
  RecordedWaits waits;
  waits.waits = 5;
  std::atomic<int> checks{0};
  {
    const OutputWatch watch(
        [&](std::stop_token) -> bool {
          switch (checks++) {
            case 0:
              throw std::bad_alloc();
            case 1:
              throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
            default:
              return true;
          }
        },
        [&](std::chrono::milliseconds wait, std::stop_token) { return waits.Wait(wait); });
    ASSERT_TRUE(WaitFor([&] { return waits.Count() == waits.waits; }));
  }
  EXPECT_EQ(checks.load(), 4);
  EXPECT_EQ(waits.asked, (std::vector<long>{100, 200, 400, 100, 100}));
}

// A wait that cannot be made ends the watch, rather than spinning through
// checks with no wait between them.
TEST(OutputWatch, AWaitThatThrowsEndsTheWatch) {
  std::atomic<int> checks{0};
  std::atomic<bool> waited{false};
  {
    const OutputWatch watch(
        [&](std::stop_token) {
          ++checks;
          return true;
        },
        [&](std::chrono::milliseconds, std::stop_token) -> bool {
          waited = true;
          throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        });
    ASSERT_TRUE(WaitFor([&] { return waited.load(); }));
  }
  EXPECT_EQ(checks.load(), 0);
}

TEST(OutputWatch, AStopEndsTheLongestWaitAndNoCheckFollows) {
  std::atomic<int> checks{0};
  auto watch = std::make_unique<OutputWatch>([&](std::stop_token) {
    ++checks;
    return false;  // never brought back: the waits grow to the longest
  });
  // 100 + 200 + 400 + 800 ms: the watch now waits kLongestRetryWait.
  ASSERT_TRUE(WaitFor([&] { return checks.load() >= 4; }));
  watch->RequestStop();
  const int checksAtStop = checks.load();
  watch.reset();
  EXPECT_LE(checks.load(), checksAtStop + 1);  // at most the one already under way
}

// The watch's own wait, a day long: only the stop can end it, and the test's
// timeout catches one that does not.
TEST(OutputWatch, AStopEndsAWaitOfADay) {
  StoppableWait wait;
  std::atomic<bool> waited{true};
  std::jthread waiter([&](std::stop_token stop) { waited = wait.For(std::chrono::hours(24), stop); });
  waiter.request_stop();
  waiter.join();
  EXPECT_FALSE(waited) << "the wait did not report the stop";
}

}  // namespace
