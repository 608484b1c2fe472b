// The connection to a sound server that speaks the PulseAudio protocol
// (PulseAudio itself, or PipeWire through pipewire-pulse): libpulse's loop on
// a thread of its own, what the server has answered, and the one attempt
// kept while a server that is there does not answer.
//
// A server that accepts the connection and then never answers (stopped with
// SIGSTOP, or wedged) is not "no server": it is told apart here, so that the
// library never hands it to a route that would wait for it without a bound
// (SDL's drivers and ALSA's plugin wait 30 s a step). Every wait here ends
// at an AnswerLimit: a point in time that all the steps of one library call
// share, or the caller's stop request, whichever comes first.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>

#include "PulseLoop.h"

namespace bass {

// The value of the environment's `variable`, or `fallback` where it is unset
// or empty. The program names itself there for SDL's drivers; streams
// through libpulse show the same names in the desktop's mixers.
const char* EnvironmentOr(const char* variable, const char* fallback);

// The longest one library call waits for the server in all, whatever the
// server does: long enough for a loaded server to answer, short enough that
// the program's window never waits long for a server that will not.
inline constexpr pa_usec_t kAnswerTimeout = 3 * PA_USEC_PER_SEC;

// Where the waits of one call for the server end: at `deadline` (libpulse's
// monotonic clock), or once `stop` is requested.
struct AnswerLimit {
  pa_usec_t deadline = 0;
  std::stop_token stop;
  // kAnswerTimeout from now.
  static AnswerLimit FromNow(std::stop_token stop = {});
};

// What became of an attempt to reach the server.
enum class ServerReply {
  Answered,  // the connection is ready for use
  Absent,    // nothing is there: refused, no socket, or the connection ended
  Silent,    // something is there and has not answered (or libpulse gave up
             // waiting for it): nothing may wait on it without a bound
};

// libpulse's loop on a thread of its own (PulseLoop), with normal
// scheduling, and one connection to the server on it. Loop, Context, WaitFor and Await are used
// with the loop locked (LockedLoop); the rest without.
class PulseConnection {
 public:
  // Starts connecting and returns at once; never starts a server. An attempt
  // that libpulse cannot even begin counts as Absent. Throws std::bad_alloc
  // when memory runs out.
  static std::unique_ptr<PulseConnection> Begin();
  // Disconnects and ends the loop's thread; never waits for the server.
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // What the server has answered so far, without waiting. Any thread.
  ServerReply Reply() const;
  // Whether the attempt has ended: it failed, or the connection was lost
  // after it was made. Any thread.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // Waits until the server answers, the attempt ends or `limit` is reached,
  // and tells which.
  ServerReply AwaitReply(const AnswerLimit& limit);

  PulseLoop& Loop() const { return *loop_; }
  pa_context* Context() const { return context_; }
  // Waits until `done` holds, waking at each callback; false when the
  // connection fails or `limit` is reached first. A stop request wakes it
  // only within the scope of a StopWakes.
  template <class Done>
  bool WaitFor(const AnswerLimit& limit, Done done) {
    WaitDeadline deadline(*this, limit.deadline);
    while (!done()) {
      if (deadline.passed || Failed() || limit.stop.stop_requested()) return false;
      loop_->Wait();
    }
    return true;
  }
  // Waits for `operation` (null when libpulse could not start it) until
  // `done` holds, as WaitFor does, cancels it if that does not come, and
  // lets it go; false when it did not come.
  template <class Done>
  bool Await(const AnswerLimit& limit, pa_operation* operation, Done done) {
    if (operation == nullptr) return false;
    const bool answered = WaitFor(limit, done);
    if (!answered) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return answered;
  }

  // For its lifetime a stop request wakes the connection's waits. It takes
  // the loop's lock to wake them, so it is made and destroyed with the loop
  // unlocked: declared before the LockedLoop of the waits.
  class StopWakes {
   public:
    StopWakes(PulseConnection& connection, std::stop_token stop);

   private:
    struct Wake {
      PulseConnection* connection;
      void operator()() const noexcept;
    };
    std::stop_callback<Wake> callback_;
  };

 private:
  PulseConnection() = default;
  // A timer that wakes WaitFor once its time is up.
  struct WaitDeadline {
    WaitDeadline(PulseConnection& connection, pa_usec_t at);
    ~WaitDeadline();
    WaitDeadline(const WaitDeadline&) = delete;
    WaitDeadline& operator=(const WaitDeadline&) = delete;
    PulseConnection& connection;
    pa_time_event* timer = nullptr;
    bool passed = false;
  };
  // False when libpulse could not begin; the attempt is then Failed.
  bool Start();
  static void StateChanged(pa_context* context, void* connection);

  std::unique_ptr<PulseLoop> loop_;
  pa_context* context_ = nullptr;
  // Written by libpulse's thread as the state changes.
  std::atomic<bool> ready_{false};
  std::atomic<bool> reached_{false};   // the server took the connection
  std::atomic<bool> timedOut_{false};  // libpulse gave up waiting for it
  std::atomic<bool> failed_{false};
};

// Holds the connection's loop lock for a scope.
class LockedLoop : public LoopLock {
 public:
  explicit LockedLoop(const PulseConnection& connection) : LoopLock(connection.Loop()) {}
};

// The library's way to the server. A server that is there and does not
// answer is waited for once: the attempt is kept, and while it stays
// unanswered the next calls learn so at once instead of waiting again. Once
// the server answers, the attempt is the next caller's connection. Any
// thread.
class ServerLink {
 public:
  // A connection the server answered (in `ready`), or why there is none.
  // Waits until `limit` at most, and not at all while the attempt kept is
  // still unanswered. Throws std::bad_alloc when memory runs out.
  ServerReply Connect(const AnswerLimit& limit, std::unique_ptr<PulseConnection>& ready);

 private:
  std::mutex lock_;
  std::unique_ptr<PulseConnection> waiting_;  // under lock_
};

}  // namespace bass
