// The loop that libpulse runs on: a thread of its own, used under a lock as
// libpulse's threaded loop is, with a pace for the one writer that feeds the
// server.
//
// The loop is the library's own rather than libpulse's, for two reasons
// (docs/benchmarks.md, "At rest"). libpulse's loop writes to a pipe of its
// own and reads it back each time an event is switched on, also on its own
// thread: with one stream that was half of the 3,000 system calls a second
// the output cost. And a paced loop writes once per period and reads the
// server's messages every few periods, instead of waking at each message:
// on a server that asks for 5 ms at a time, answering every request woke
// the thread 200 times a second and more. Between two paces it sleeps on a wake of its own; a
// caller that uses the connection from another thread, or waits for an
// answer, wakes it, and while anybody waits for the server the loop reads
// every message as it comes, as an unpaced one does.
#pragma once

#include <poll.h>
#include <pulse/mainloop-api.h>
#include <pulse/sample.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace bass {

// The loop thread's name, as the system's tools (top -H, a debugger) show it.
inline constexpr const char* kPulseLoopThreadName = "bass-pulse";

class PulseLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // The writer a paced loop serves, on the loop's thread with the lock held.
  class Writer {
   public:
    virtual ~Writer() = default;
    // The loop is about to wait: the writer sends what the server asked for,
    // and when `due` (the pace's time has come) what it sends at the pace.
    // True when it sent something, which the loop then passes on first.
    virtual bool TopUp(bool due) = 0;
    // Whether the writer waits for an answer of the server, which the loop
    // should then read as soon as it comes.
    virtual bool AwaitsAnswer() const = 0;
  };

  // Null when the system gives no wake. Throws std::bad_alloc when memory
  // runs out.
  static std::unique_ptr<PulseLoop> Create();
  // Ends the thread; called unlocked, once libpulse's objects on the loop
  // are let go.
  ~PulseLoop();
  PulseLoop(const PulseLoop&) = delete;
  PulseLoop& operator=(const PulseLoop&) = delete;

  // Starts the thread, which takes the calling thread's scheduling; false
  // when the system refuses one.
  bool Start();
  pa_mainloop_api* Api() { return &api_; }

  // The lock every use of libpulse's objects on the loop holds; the loop's
  // thread holds it except while it waits. Recursive, as libpulse's own.
  void Lock() { lock_.lock(); }
  // Wakes the loop, so that what the caller asked of libpulse is seen to
  // now rather than at the next pace.
  void Unlock();
  // Locked, from another thread: waits for the next Signal. The loop reads
  // the server's messages as they come meanwhile.
  void Wait();
  // Wakes every Wait; any thread, locked.
  void Signal() { signal_.notify_all(); }

  // Locked: serves `writer` once every `period` from now on; null stops.
  void Pace(Writer* writer, std::chrono::nanoseconds period);

 private:
  struct IoEvent;
  struct TimeEvent;
  struct DeferEvent;
  friend struct LoopApi;

  PulseLoop();
  void Run();
  // One round: the events due are dispatched once each.
  void Iterate();
  // Waits for the descriptors or until `timeoutUsec` (negative: none) as
  // the pace allows, with the lock given back; the number of descriptors
  // ready.
  int Poll(int64_t timeoutUsec);
  int PollFor(std::size_t count, int64_t timeoutUsec);
  int64_t UntilNextTimer(pa_usec_t now) const;
  void RebuildPollSet();
  void DispatchIo();
  void DispatchTimers(pa_usec_t now);
  void DispatchDefers();
  // Lets go of the events libpulse freed, telling it through their destroy
  // callbacks; all of them when `all`.
  void Release(bool all);
  void WakeForCaller();
  void TakeWakes();

  pa_mainloop_api api_{};
  std::recursive_mutex lock_;
  std::condition_variable_any signal_;
  int wake_ = -1;  // an eventfd that callers use to wake the loop
  std::thread thread_;
  std::thread::id loopThread_;
  // Under lock_.
  std::vector<std::unique_ptr<IoEvent>> ios_;
  std::vector<std::unique_ptr<TimeEvent>> timers_;
  std::vector<std::unique_ptr<DeferEvent>> defers_;
  bool released_ = false;  // an event was freed since the last Release
  bool pollSetStale_ = true;
  bool quit_ = false;
  Writer* writer_ = nullptr;
  std::chrono::nanoseconds period_{0};
  Clock::time_point nextPace_{};
  int waiting_ = 0;  // callers in Wait
  int passesWithoutPoll_ = 0;
  int pacesUnread_ = 0;
  // The loop thread's, between two rounds: the wake first, then one per
  // live io event.
  std::vector<pollfd> pollSet_;
  std::vector<IoEvent*> polled_;
};

// Holds a loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(PulseLoop& loop) : loop_(loop) { loop_.Lock(); }
  ~LoopLock() { loop_.Unlock(); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  PulseLoop& loop_;
};

}  // namespace bass
