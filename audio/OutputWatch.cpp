// Replacing a lost output, and the output watch's thread and its pace.
#include "OutputWatch.h"

#include <algorithm>
#include <new>
#include <utility>

#include "ScopeExit.h"

namespace bass {

bool ReplaceLostOutput(std::unique_ptr<Output>& output, const ReplacementSteps& steps) {
  if (!output || !output->DeviceLost()) return true;
  steps.stop(*output);
  std::unique_ptr<Output> replacement;
  try {
    replacement = steps.reopen();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!replacement) return false;  // `output` may be gone too: not touched
  std::unique_ptr<Output> lost = std::exchange(output, std::move(replacement));
  // Handed over after the start, so that the start never waits for the lost
  // device's close (both take the device lock) while the library's lock is
  // held; it is stopped already, so the mixer still has one renderer.
  const ScopeExit handOver([&] { steps.retire(std::move(lost)); });
  steps.start(*output);
  return true;
}

std::chrono::milliseconds NextWatchWait(std::chrono::milliseconds lastWait, bool playing) {
  if (playing) return kWatchInterval;
  return std::clamp(lastWait * 2, kWatchInterval, kLongestRetryWait);
}

OutputWatch::OutputWatch(Check check, Wait wait)
    : check_(std::move(check)), wait_(std::move(wait)), thread_([this](std::stop_token stop) { Run(stop); }) {}

void OutputWatch::Run(std::stop_token stop) {
  for (auto wait = kWatchInterval;;) {
    const bool waited = wait_ ? wait_(wait, stop) : stoppableWait_.For(wait, stop);
    if (!waited || stop.stop_requested()) return;
    wait = NextWatchWait(wait, check_(stop));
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
