// Comparing each frame with the frame one period earlier.
#include "GapDetector.h"

#include <algorithm>
#include <cstdlib>

#include "ToneMeasure.h"

namespace gaps {

namespace {

// True when any channel of the frame differs by more than kTolerance from that channel
// kPeriodFrames earlier; frame must be at least kPeriodFrames, or the earlier index wraps.
bool Departs(std::span<const int16_t> samples, std::size_t frame) {
  for (std::size_t c = 0; c < tones::kProgramChannels; ++c) {
    const int now = samples[frame * tones::kProgramChannels + c];
    const int before = samples[(frame - kPeriodFrames) * tones::kProgramChannels + c];
    if (std::abs(now - before) > kTolerance) return true;
  }
  return false;
}

}  // namespace

bool OverlapsAny(const Gap& gap, std::span<const Gap> others) {
  return std::any_of(others.begin(), others.end(), [&gap](const Gap& other) {
    // Both ends are inclusive, so a gap over frames 10..20 overlaps one over 20..30.
    return gap.firstFrame <= other.lastFrame && other.firstFrame <= gap.lastFrame;
  });
}

std::vector<Gap> FindGaps(std::span<const int16_t> samples) {
  // The division drops any trailing partial frame.
  return GroupDepartures(samples.size() / tones::kProgramChannels,
                         [samples](std::size_t frame) { return Departs(samples, frame); });
}

}  // namespace gaps
