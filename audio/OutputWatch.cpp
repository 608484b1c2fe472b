// Replacing a lost output, and the output watch's thread and its pace.
#include "OutputWatch.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace bass {

bool ReplaceLostOutput(std::unique_ptr<Output>& output, ReplacementSteps& steps) {
  if (!output || !steps.Lost(*output)) return true;
  steps.Stop(*output);
  std::unique_ptr<Output> replacement = steps.Reopen();
  if (!replacement) return false;  // `output` may be gone too: not touched
  try {
    steps.Start(*replacement);
  } catch (...) {
    // The lost output stays in place; the replacement never played.
    steps.Retire(std::move(replacement));
    throw;
  }
  // The lost output is handed over after the start, so that the start never
  // waits for the lost device's close (both take the device lock) while the
  // library's lock is held; it is stopped already, so the mixer has one
  // renderer throughout.
  steps.Retire(std::exchange(output, std::move(replacement)));
  return true;
}

std::chrono::milliseconds NextWatchWait(std::chrono::milliseconds lastWait, bool playing) {
  if (playing) return kWatchInterval;
  return std::clamp(lastWait * 2, kWatchInterval, kLongestRetryWait);
}

OutputWatch::OutputWatch(Check check, Wait wait)
    : check_(std::move(check)), wait_(std::move(wait)), thread_([this](std::stop_token stop) { Run(stop); }) {}

void OutputWatch::Run(std::stop_token stop) {
  pthread_setname_np(pthread_self(), kWatchThreadName);
  for (auto wait = kWatchInterval;;) {
    if (!WaitWithoutThrowing(wait, stop) || stop.stop_requested()) return;
    wait = NextWatchWait(wait, CheckWithoutThrowing(stop));
  }
}

bool OutputWatch::WaitWithoutThrowing(std::chrono::milliseconds wait, const std::stop_token& stop) noexcept {
  try {
    return wait_ ? wait_(wait, stop) : stoppableWait_.For(wait, stop);
  } catch (...) {
    return false;  // never a spin: the watch ends
  }
}

bool OutputWatch::CheckWithoutThrowing(const std::stop_token& stop) noexcept {
  try {
    return check_(stop);
  } catch (...) {
    return false;
  }
}

bool StoppableWait::For(std::chrono::milliseconds wait, std::stop_token stop) {
  std::unique_lock lock(lock_);
  // Nothing but a stop request ends the wait early; a spurious wake-up waits
  // on for the rest.
  wake_.wait_for(lock, stop, wait, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace bass
