// Connections to the server through libpulse's asynchronous interface, and
// the attempt kept while the server does not answer.
#include "PulseServer.h"

#include <pulse/rtclock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace bass {

namespace {

// The nice value of libpulse's loop thread where the system grants it: ahead
// of the desktop's other programs, one step behind the sound servers' own
// threads (-11), so that it never holds up the server it feeds.
constexpr int kLoopNice = -10;

// For its lifetime the calling thread runs at kLoopNice, and then at its own
// value again, so that a thread started meanwhile keeps kLoopNice: a nice
// value is a thread's own on Linux, and a new thread takes its creator's.
// Where the system refuses (a user without a nice limit) nothing changes.
class NiceForNewThreads {
 public:
  NiceForNewThreads() {
    errno = 0;
    own_ = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    raised_ = errno == 0 && own_ > kLoopNice && setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLoopNice) == 0;
  }
  ~NiceForNewThreads() {
    if (raised_) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), own_);
  }
  NiceForNewThreads(const NiceForNewThreads&) = delete;
  NiceForNewThreads& operator=(const NiceForNewThreads&) = delete;

 private:
  int own_ = 0;
  bool raised_ = false;
};

}  // namespace

const char* EnvironmentOr(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : fallback;
}

AnswerLimit AnswerLimit::FromNow(std::stop_token stop) { return {pa_rtclock_now() + kAnswerTimeout, std::move(stop)}; }

std::unique_ptr<PulseConnection> PulseConnection::Begin() {
  std::unique_ptr<PulseConnection> connection(new PulseConnection);
  if (!connection->Start()) connection->failed_.store(true, std::memory_order_release);
  return connection;
}

bool PulseConnection::Start() {
  loop_ = PulseLoop::Create();
  if (loop_ == nullptr) return false;
  context_ = pa_context_new(loop_->Api(),
                            EnvironmentOr("SDL_AUDIO_DEVICE_APP_NAME", program_invocation_short_name));
  if (context_ == nullptr) return false;
  pa_context_set_state_callback(context_, StateChanged, this);
  // Never start a server: an absent one is the caller's to report.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  // The loop's thread keeps normal scheduling, as players on the desktop
  // have (with a real-time policy it lost sound where they lose none), at a
  // raised weight where the system grants one (docs/decisions.md, "Gaps").
  const NiceForNewThreads raised;
  return loop_->Start();
}

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  if (context_ != nullptr) {
    const LockedLoop locked(*this);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  loop_.reset();  // ends its thread first
}

void PulseConnection::StateChanged(pa_context* context, void* connection) {
  auto& self = *static_cast<PulseConnection*>(connection);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
      self.reached_.store(true, std::memory_order_release);
      break;
    case PA_CONTEXT_READY:
      self.reached_.store(true, std::memory_order_release);
      self.ready_.store(true, std::memory_order_release);
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      // libpulse's own limit for an answer ends a silent server's attempt
      // with a timeout; anything else that ends it means nothing is there
      // to wait for.
      self.timedOut_.store(pa_context_errno(context) == PA_ERR_TIMEOUT, std::memory_order_release);
      self.failed_.store(true, std::memory_order_release);
      break;
    default:
      break;
  }
  self.loop_->Signal();
}

ServerReply PulseConnection::Reply() const {
  if (Failed()) {
    const bool gaveUpWaiting = reached_.load(std::memory_order_acquire) && timedOut_.load(std::memory_order_acquire);
    return gaveUpWaiting ? ServerReply::Silent : ServerReply::Absent;
  }
  return ready_.load(std::memory_order_acquire) ? ServerReply::Answered : ServerReply::Silent;
}

ServerReply PulseConnection::AwaitReply(const AnswerLimit& limit) {
  if (loop_ != nullptr && !Failed()) {
    const StopWakes wakes(*this, limit.stop);
    const LockedLoop locked(*this);
    WaitFor(limit, [this] { return ready_.load(std::memory_order_acquire); });
  }
  return Reply();
}

PulseConnection::StopWakes::StopWakes(PulseConnection& connection, std::stop_token stop)
    : callback_(std::move(stop), Wake{&connection}) {}

void PulseConnection::StopWakes::Wake::operator()() const noexcept {
  if (connection->loop_ == nullptr) return;
  const LockedLoop locked(*connection);
  connection->loop_->Signal();
}

PulseConnection::WaitDeadline::WaitDeadline(PulseConnection& owner, pa_usec_t at) : connection(owner) {
  timer = pa_context_rttime_new(
      connection.context_, at,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* deadline) {
        auto& self = *static_cast<WaitDeadline*>(deadline);
        self.passed = true;
        self.connection.loop_->Signal();
      },
      this);
  // Without a timer nothing would end the wait: such a wait ends at once.
  passed = timer == nullptr;
}

PulseConnection::WaitDeadline::~WaitDeadline() {
  if (timer != nullptr) connection.loop_->Api()->time_free(timer);
}

ServerReply ServerLink::Connect(const AnswerLimit& limit, std::unique_ptr<PulseConnection>& ready) {
  std::unique_ptr<PulseConnection> ended;  // let go outside the lock
  {
    const std::lock_guard guard(lock_);
    if (waiting_) {
      const ServerReply reply = waiting_->Reply();
      if (reply == ServerReply::Answered) {
        ready = std::move(waiting_);
        return reply;
      }
      if (!waiting_->Failed()) return ServerReply::Silent;
      // It went away, or libpulse gave up waiting: ask afresh.
      ended = std::move(waiting_);
    }
  }
  ended.reset();
  std::unique_ptr<PulseConnection> attempt = PulseConnection::Begin();
  const ServerReply reply = attempt->AwaitReply(limit);
  if (reply == ServerReply::Answered) {
    ready = std::move(attempt);
  } else if (reply == ServerReply::Silent && !attempt->Failed()) {
    const std::lock_guard guard(lock_);
    if (!waiting_) waiting_ = std::move(attempt);
  }
  return reply;
}

}  // namespace bass
