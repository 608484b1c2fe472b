// The loop libpulse runs on, and the pace of its writer.
#include "PulseLoop.h"

#include <pthread.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace bass {

// What every kind of event libpulse asks for holds.
template <class Callback, class Destroy>
struct LoopEvent {
  PulseLoop* loop;
  Callback callback;
  void* userdata;
  Destroy destroy = nullptr;
  bool dead = false;
};

struct PulseLoop::IoEvent : LoopEvent<pa_io_event_cb_t, pa_io_event_destroy_cb_t> {
  int fd;
  pa_io_event_flags_t events;
};

struct PulseLoop::TimeEvent : LoopEvent<pa_time_event_cb_t, pa_time_event_destroy_cb_t> {
  bool enabled = false;
  timeval when{};  // as libpulse gave it, for its callback
  pa_usec_t at = 0;  // on the monotonic clock
};

struct PulseLoop::DeferEvent : LoopEvent<pa_defer_event_cb_t, pa_defer_event_destroy_cb_t> {
  bool enabled = true;
};

namespace {

// libpulse gives a loop other than its own its times on the wall clock; the
// loop waits on the monotonic one, which no change of the time of day
// moves.
pa_usec_t MonotonicUsec(const timeval& when) {
  timeval wall{};
  gettimeofday(&wall, nullptr);
  const pa_usec_t now = pa_rtclock_now();
  const pa_usec_t wallNow = pa_timeval_load(&wall);
  const pa_usec_t wanted = pa_timeval_load(&when);
  return wanted >= wallNow ? now + (wanted - wallNow) : now - std::min(now, wallNow - wanted);
}

short PollEvents(pa_io_event_flags_t flags) {
  return static_cast<short>(((flags & PA_IO_EVENT_INPUT) != 0 ? POLLIN : 0) |
                            ((flags & PA_IO_EVENT_OUTPUT) != 0 ? POLLOUT : 0) |
                            ((flags & PA_IO_EVENT_ERROR) != 0 ? POLLERR : 0) |
                            ((flags & PA_IO_EVENT_HANGUP) != 0 ? POLLHUP : 0));
}

pa_io_event_flags_t EventFlags(short revents) {
  return static_cast<pa_io_event_flags_t>(((revents & POLLIN) != 0 ? PA_IO_EVENT_INPUT : 0) |
                                          ((revents & POLLOUT) != 0 ? PA_IO_EVENT_OUTPUT : 0) |
                                          ((revents & (POLLERR | POLLNVAL)) != 0 ? PA_IO_EVENT_ERROR : 0) |
                                          ((revents & POLLHUP) != 0 ? PA_IO_EVENT_HANGUP : 0));
}

timespec ToTimespec(int64_t usec) {
  return {static_cast<time_t>(usec / 1'000'000), static_cast<long>((usec % 1'000'000) * 1000)};
}

// How many passes in a row the loop may make without looking at its
// descriptors while work of its own is pending.
constexpr int kPassesWithoutPoll = 4;
// How many paces in a row a paced loop may leave the server's messages
// unread.
constexpr int kPacesPerRead = 5;

// The pace after one that came at `now`: a period after the last, or a
// period after now when the loop fell a whole period behind, so that a late
// loop never writes several paces' worth in a row.
PulseLoop::Clock::time_point NextPace(PulseLoop::Clock::time_point last, PulseLoop::Clock::time_point now,
                                      std::chrono::nanoseconds period) {
  const auto next = last + period;
  return next > now ? next : now + period;
}

}  // namespace

// libpulse's interface to a loop, called under the loop's lock: on the
// loop's thread from its callbacks, or by a caller holding the lock.
// Nothing here makes a system call; a caller's change is seen to when it
// unlocks (Unlock wakes the loop).
struct LoopApi {
  template <class Event, class Handle>
  static Event* Of(Handle* handle) {
    return reinterpret_cast<Event*>(handle);
  }

  static pa_io_event* IoNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events, pa_io_event_cb_t callback,
                            void* userdata) {
    auto* loop = static_cast<PulseLoop*>(api->userdata);
    loop->ios_.push_back(std::make_unique<PulseLoop::IoEvent>(PulseLoop::IoEvent{{loop, callback, userdata}, fd, events}));
    loop->pollSetStale_ = true;
    return reinterpret_cast<pa_io_event*>(loop->ios_.back().get());
  }
  static void IoEnable(pa_io_event* handle, pa_io_event_flags_t events) {
    auto* event = Of<PulseLoop::IoEvent>(handle);
    if (event->events == events) return;
    event->events = events;
    event->loop->pollSetStale_ = true;
  }
  static void IoFree(pa_io_event* handle) {
    auto* event = Of<PulseLoop::IoEvent>(handle);
    event->dead = true;
    event->loop->pollSetStale_ = true;
    event->loop->released_ = true;
  }
  static void IoSetDestroy(pa_io_event* handle, pa_io_event_destroy_cb_t destroy) {
    Of<PulseLoop::IoEvent>(handle)->destroy = destroy;
  }

  static pa_time_event* TimeNew(pa_mainloop_api* api, const timeval* when, pa_time_event_cb_t callback,
                                void* userdata) {
    auto* loop = static_cast<PulseLoop*>(api->userdata);
    loop->timers_.push_back(std::make_unique<PulseLoop::TimeEvent>(PulseLoop::TimeEvent{{loop, callback, userdata}}));
    auto* handle = reinterpret_cast<pa_time_event*>(loop->timers_.back().get());
    TimeRestart(handle, when);
    return handle;
  }
  static void TimeRestart(pa_time_event* handle, const timeval* when) {
    auto* event = Of<PulseLoop::TimeEvent>(handle);
    event->enabled = when != nullptr;
    if (when != nullptr) {
      event->when = *when;
      event->at = MonotonicUsec(*when);
    }
  }
  static void TimeFree(pa_time_event* handle) {
    auto* event = Of<PulseLoop::TimeEvent>(handle);
    event->dead = true;
    event->loop->released_ = true;
  }
  static void TimeSetDestroy(pa_time_event* handle, pa_time_event_destroy_cb_t destroy) {
    Of<PulseLoop::TimeEvent>(handle)->destroy = destroy;
  }

  static pa_defer_event* DeferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata) {
    auto* loop = static_cast<PulseLoop*>(api->userdata);
    loop->defers_.push_back(std::make_unique<PulseLoop::DeferEvent>(PulseLoop::DeferEvent{{loop, callback, userdata}}));
    return reinterpret_cast<pa_defer_event*>(loop->defers_.back().get());
  }
  static void DeferEnable(pa_defer_event* handle, int enabled) {
    Of<PulseLoop::DeferEvent>(handle)->enabled = enabled != 0;
  }
  static void DeferFree(pa_defer_event* handle) {
    auto* event = Of<PulseLoop::DeferEvent>(handle);
    event->dead = true;
    event->loop->released_ = true;
  }
  static void DeferSetDestroy(pa_defer_event* handle, pa_defer_event_destroy_cb_t destroy) {
    Of<PulseLoop::DeferEvent>(handle)->destroy = destroy;
  }

  static void Quit(pa_mainloop_api* api, int) { static_cast<PulseLoop*>(api->userdata)->quit_ = true; }
};

PulseLoop::PulseLoop() {
  api_.userdata = this;
  api_.io_new = LoopApi::IoNew;
  api_.io_enable = LoopApi::IoEnable;
  api_.io_free = LoopApi::IoFree;
  api_.io_set_destroy = LoopApi::IoSetDestroy;
  api_.time_new = LoopApi::TimeNew;
  api_.time_restart = LoopApi::TimeRestart;
  api_.time_free = LoopApi::TimeFree;
  api_.time_set_destroy = LoopApi::TimeSetDestroy;
  api_.defer_new = LoopApi::DeferNew;
  api_.defer_enable = LoopApi::DeferEnable;
  api_.defer_free = LoopApi::DeferFree;
  api_.defer_set_destroy = LoopApi::DeferSetDestroy;
  api_.quit = LoopApi::Quit;
}

std::unique_ptr<PulseLoop> PulseLoop::Create() {
  std::unique_ptr<PulseLoop> loop(new PulseLoop);
  loop->wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (loop->wake_ < 0) return nullptr;
  return loop;
}

PulseLoop::~PulseLoop() {
  if (thread_.joinable()) {
    {
      const std::lock_guard locked(lock_);
      quit_ = true;
      writer_ = nullptr;
    }
    WakeForCaller();
    thread_.join();
  }
  const std::lock_guard locked(lock_);
  Release(true);
  if (wake_ >= 0) close(wake_);
}

bool PulseLoop::Start() {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void PulseLoop::Run() {
  pthread_setname_np(pthread_self(), kPulseLoopThreadName);
  const std::lock_guard locked(lock_);
  loopThread_ = std::this_thread::get_id();
  while (!quit_) Iterate();
}

void PulseLoop::Unlock() {
  const bool caller = std::this_thread::get_id() != loopThread_;
  lock_.unlock();
  if (caller) WakeForCaller();
}

void PulseLoop::Wait() {
  ++waiting_;
  WakeForCaller();
  signal_.wait(lock_);
  --waiting_;
}

void PulseLoop::Pace(Writer* writer, std::chrono::nanoseconds period) {
  writer_ = writer;
  period_ = period;
  nextPace_ = Clock::now();
}

void PulseLoop::WakeForCaller() {
  const uint64_t one = 1;
  // A full counter still wakes the loop; nothing else can fail here.
  [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
}

void PulseLoop::TakeWakes() {
  uint64_t wakes = 0;
  [[maybe_unused]] const ssize_t read_ = read(wake_, &wakes, sizeof wakes);
}

void PulseLoop::Iterate() {
  if (released_) Release(false);
  if (pollSetStale_) RebuildPollSet();
  const pa_usec_t now = pa_rtclock_now();
  const bool deferred = std::any_of(defers_.begin(), defers_.end(), [](const auto& e) { return e->enabled && !e->dead; });
  const int ready = Poll(deferred ? 0 : UntilNextTimer(now));
  if (ready > 0) DispatchIo();
  DispatchTimers(pa_rtclock_now());
  DispatchDefers();
}

// With nothing left to do but wait: the writer tops the server's queue up
// first, and a paced loop then sleeps to the next pace instead of waking at
// the server's messages.
int PulseLoop::Poll(int64_t timeoutUsec) {
  bool paced = false;
  if (writer_ != nullptr && timeoutUsec != 0) {
    const Clock::time_point clock = Clock::now();
    const bool due = clock >= nextPace_;
    if (due) nextPace_ = NextPace(nextPace_, clock, period_);
    if (writer_->TopUp(due)) {
      // What it sent goes out before anything else.
      return 0;
    }
    paced = waiting_ == 0 && !writer_->AwaitsAnswer();
    const int64_t untilPace =
        std::max<int64_t>(std::chrono::ceil<std::chrono::microseconds>(nextPace_ - clock).count(), 0);
    timeoutUsec = timeoutUsec < 0 ? untilPace : std::min(timeoutUsec, untilPace);
  }
  // With work of its own pending the loop does it first, and looks at the
  // descriptors once in a while meanwhile.
  if (timeoutUsec == 0 && ++passesWithoutPoll_ < kPassesWithoutPoll) return 0;
  passesWithoutPoll_ = 0;
  if (pollSetStale_) RebuildPollSet();
  lock_.unlock();
  if (paced) {
    // Only a caller ends the sleep before the pace. What the server sent
    // meanwhile is read every few paces: its requests are answered by the
    // pace anyway, and a stream that ended is noticed soon enough.
    const bool woken = PollFor(1, timeoutUsec) > 0;
    if (!woken && ++pacesUnread_ < kPacesPerRead) {
      lock_.lock();
      return 0;
    }
    pacesUnread_ = 0;
    timeoutUsec = 0;
  }
  int ready = PollFor(pollSet_.size(), timeoutUsec);
  lock_.lock();
  if (ready > 0 && pollSet_[0].revents != 0) {
    TakeWakes();
    --ready;
  }
  return ready;
}

int PulseLoop::PollFor(std::size_t count, int64_t timeoutUsec) {
  const timespec timeout = ToTimespec(std::max<int64_t>(timeoutUsec, 0));
  const int ready = ppoll(pollSet_.data(), count, timeoutUsec < 0 ? nullptr : &timeout, nullptr);
  return ready < 0 ? 0 : ready;
}

int64_t PulseLoop::UntilNextTimer(pa_usec_t now) const {
  int64_t until = -1;
  for (const auto& timer : timers_) {
    if (!timer->enabled || timer->dead) continue;
    const int64_t left = timer->at > now ? static_cast<int64_t>(timer->at - now) : 0;
    until = until < 0 ? left : std::min(until, left);
  }
  return until;
}

void PulseLoop::RebuildPollSet() {
  pollSet_.assign(1, pollfd{wake_, POLLIN, 0});
  polled_.assign(1, nullptr);
  for (const auto& io : ios_) {
    if (io->dead) continue;
    pollSet_.push_back(pollfd{io->fd, PollEvents(io->events), 0});
    polled_.push_back(io.get());
  }
  pollSetStale_ = false;
}

void PulseLoop::DispatchIo() {
  for (std::size_t i = 1; i < pollSet_.size() && !quit_; ++i) {
    const short revents = pollSet_[i].revents;
    pollSet_[i].revents = 0;
    IoEvent* event = polled_[i];
    if (revents == 0 || event->dead) continue;
    event->callback(&api_, reinterpret_cast<pa_io_event*>(event), event->fd, EventFlags(revents), event->userdata);
  }
}

void PulseLoop::DispatchTimers(pa_usec_t now) {
  // By index: a callback may add timers.
  for (std::size_t i = 0; i < timers_.size() && !quit_; ++i) {
    TimeEvent* timer = timers_[i].get();
    if (!timer->enabled || timer->dead || timer->at > now) continue;
    timer->enabled = false;
    const timeval when = timer->when;
    timer->callback(&api_, reinterpret_cast<pa_time_event*>(timer), &when, timer->userdata);
  }
}

void PulseLoop::DispatchDefers() {
  for (std::size_t i = 0; i < defers_.size() && !quit_; ++i) {
    DeferEvent* defer = defers_[i].get();
    if (!defer->enabled || defer->dead) continue;
    defer->callback(&api_, reinterpret_cast<pa_defer_event*>(defer), defer->userdata);
  }
}

void PulseLoop::Release(bool all) {
  released_ = false;
  const auto release = [all](auto& events, auto destroyed) {
    // A destroy callback may free further events: they are let go in the
    // next round.
    std::vector<std::unique_ptr<typename std::decay_t<decltype(events)>::value_type::element_type>> gone;
    for (auto& event : events) {
      if (all || event->dead) gone.push_back(std::move(event));
    }
    std::erase(events, nullptr);
    for (auto& event : gone) {
      if (event->destroy != nullptr) destroyed(*event);
    }
  };
  release(ios_, [this](IoEvent& e) { e.destroy(&api_, reinterpret_cast<pa_io_event*>(&e), e.userdata); });
  release(timers_, [this](TimeEvent& e) { e.destroy(&api_, reinterpret_cast<pa_time_event*>(&e), e.userdata); });
  release(defers_, [this](DeferEvent& e) { e.destroy(&api_, reinterpret_cast<pa_defer_event*>(&e), e.userdata); });
  pollSetStale_ = true;
}

}  // namespace bass
