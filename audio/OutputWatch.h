// Bringing back an output whose device went away, and the thread that looks
// after an open output: at a steady pace it asks a check whether the output
// still plays (the check brings it back when its device went away), and
// while the check cannot, it asks again at a slower and slower pace, never
// slower than a bound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "Output.h"

namespace bass {

// The steps of bringing back a lost output, given by the library, which
// takes its locks in them. An interface rather than stored callables, so
// that the watch's steady checks allocate nothing.
class ReplacementSteps {
 public:
  virtual ~ReplacementSteps() = default;
  // Whether the output's device went away, or was never reached.
  virtual bool Lost(const Output& output) = 0;
  virtual void Stop(Output& lost) = 0;
  // A replacement opened stopped, or null when none can be had or the output
  // is no longer looked after (the library was freed meanwhile).
  virtual std::unique_ptr<Output> Reopen() = 0;
  // Closes an output handed over.
  virtual void Retire(std::unique_ptr<Output> output) = 0;
  virtual void Start(Output& replacement) = 0;
};

// When `output`'s device is lost, stops it (so the mixer never has two
// renderers), opens a replacement, starts it and puts it in place, and only
// then hands the lost one over to be closed. A replacement that cannot be
// had (null, or a step threw) leaves the stopped lost output in place for
// the next try; one that opened and could not start is handed over to be
// closed. True when `output` plays: it was not lost, or it was replaced. A
// step's exception is passed on.
bool ReplaceLostOutput(std::unique_ptr<Output>& output, ReplacementSteps& steps);

// The watch thread's name, as the system's tools (top -H, a debugger) show
// it.
inline constexpr const char* kWatchThreadName = "bass-watch";

// How often a playing output is checked: a lost device is noticed within
// this, and the wake-ups cost next to nothing.
inline constexpr std::chrono::milliseconds kWatchInterval{100};
// The longest wait between two tries to bring an output back, so that one
// comes back within this once a device can be opened again.
inline constexpr std::chrono::milliseconds kLongestRetryWait{1000};

// The wait before the next check: the steady interval after a check that
// found the output playing, twice the last wait (up to kLongestRetryWait)
// after one that could not bring it back.
std::chrono::milliseconds NextWatchWait(std::chrono::milliseconds lastWait, bool playing);

// A wait that a stop request ends at once, and nothing else does.
class StoppableWait {
 public:
  // Waits `wait` unless `stop` is requested first; false once it is.
  bool For(std::chrono::milliseconds wait, std::stop_token stop);

 private:
  std::mutex lock_;
  std::condition_variable_any wake_;
};

class OutputWatch {
 public:
  // True when the output plays, as found or as brought back. Called on the
  // watch's thread; `stop` is the watch's stop request. A check that throws
  // counts as one that could not bring the output back: the watch tries
  // again at its slower pace, and nothing leaves its thread.
  using Check = std::function<bool(std::stop_token stop)>;
  // Waits `wait` unless a stop is requested first; false once it is.
  using Wait = std::function<bool(std::chrono::milliseconds wait, std::stop_token stop)>;

  // Starts the thread, which first checks after kWatchInterval. `wait`
  // stands in for the real wait in tests; a wait that throws ends the watch,
  // as a stop would. Throws std::system_error when no thread can be started
  // and std::bad_alloc when memory runs out.
  explicit OutputWatch(Check check, Wait wait = {});
  // Requests the stop and waits for the thread to end.
  ~OutputWatch() = default;
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

  // Ends any wait at once; no check starts afterwards. A check under way
  // sees the request through its `stop` argument.
  void RequestStop() { thread_.request_stop(); }

 private:
  void Run(std::stop_token stop);
  // False when the wait ended with a stop, or could not be made.
  bool WaitWithoutThrowing(std::chrono::milliseconds wait, const std::stop_token& stop) noexcept;
  bool CheckWithoutThrowing(const std::stop_token& stop) noexcept;

  Check check_;
  Wait wait_;
  StoppableWait stoppableWait_;
  std::jthread thread_;  // last: started once everything it uses exists
};

}  // namespace bass
