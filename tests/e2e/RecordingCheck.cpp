// Length, levels and gaps of a recording of the start-up output, and its reference.
#include "RecordingCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ReferenceTone.h"
#include "ToneMeasure.h"

namespace gaps {

bool Verdict::Found(Fault fault) const {
  return std::find(faultKinds.begin(), faultKinds.end(), fault) != faultKinds.end();
}

namespace {

constexpr std::size_t kChannels = tones::kProgramChannels;
constexpr std::array<const char*, kChannels> kChannelNames{"left", "right"};

// One half-second stretch of one channel of a recording of `channels`
// interleaved channels.
std::vector<double> ChannelStretch(std::span<const int16_t> samples, std::size_t channels, std::size_t channel,
                                   std::size_t firstFrame) {
  std::vector<double> stretch(tones::kWindowFrames);
  for (std::size_t i = 0; i < stretch.size(); ++i) stretch[i] = samples[(firstFrame + i) * channels + channel];
  return stretch;
}

double Seconds(std::size_t frames) { return double(frames) / tones::kRate; }

// The start-up tones of one stretch that are off their level; empty when
// every tone is at its level on both channels.
std::vector<ToneOff> TonesOffLevel(std::span<const int16_t> samples, std::size_t firstFrame,
                                   const std::array<double, tones::kStartUpToneCount>& expected) {
  const auto frequencies = tones::StartUpFrequencies();
  std::vector<ToneOff> off;
  for (std::size_t channel = 0; channel < kChannels; ++channel) {
    const std::vector<double> stretch = ChannelStretch(samples, kChannels, channel, firstFrame);
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
      const double amplitude = tones::AmplitudeAt(stretch, frequencies[k]);
      const double errorDb = 20.0 * std::log10(amplitude / expected[k]);
      if (std::fabs(errorDb) <= kLevelToleranceDb) continue;  // also false for a tone that is not there at all
      off.push_back({frequencies[k], channel, errorDb});
    }
  }
  return off;
}

// The tones off as "550 Hz left 0.0 (-inf dB), ...", with the level each
// should have had less its error.
std::string Described(const std::vector<ToneOff>& off, const std::array<double, tones::kStartUpToneCount>& expected) {
  const auto frequencies = tones::StartUpFrequencies();
  std::string text;
  for (const ToneOff& tone : off) {
    const auto k = static_cast<std::size_t>(std::find(frequencies.begin(), frequencies.end(), tone.frequency) -
                                            frequencies.begin());
    char item[80];
    std::snprintf(item, sizeof item, "%s%.0f Hz %s %.1f (%+.2f dB)", text.empty() ? "" : ", ", tone.frequency,
                  kChannelNames[tone.channel], expected[k] * std::pow(10.0, tone.errorDb / 20.0), tone.errorDb);
    text += item;
  }
  return text;
}

// The half-second stretches after the skipped start that none of
// `unjudged` overlaps, by their first frames.
std::vector<std::size_t> JudgedStretches(std::size_t frames, std::span<const Gap> unjudged) {
  std::vector<std::size_t> starts;
  for (std::size_t start = kSkippedFrames; start + tones::kWindowFrames <= frames; start += tones::kWindowFrames) {
    if (!OverlapsAny(Gap{start, start + tones::kWindowFrames - 1}, unjudged)) starts.push_back(start);
  }
  return starts;
}

// The stretches from `starts` judged by `judge`, which says what is off in
// the stretch from a frame (a container, empty when nothing is): how many
// were judged, how many were off, and the first one off and where.
template <class Found>
struct StretchCount {
  std::size_t judged = 0;
  std::size_t off = 0;
  std::size_t firstOffAt = 0;
  Found firstOff{};
};
template <class Judge>
auto CountStretches(const std::vector<std::size_t>& starts, Judge judge) {
  StretchCount<decltype(judge(std::size_t{0}))> count;
  for (const std::size_t start : starts) {
    ++count.judged;
    auto found = judge(start);
    if (found.empty() || count.off++ > 0) continue;
    count.firstOffAt = start;
    count.firstOff = std::move(found);
  }
  return count;
}

// One fault line: `what`, how many of `stretches` are off and what the first
// one off, at `firstOff`, holds.
void AddStretchFault(Fault fault, const char* what, std::size_t offStretches, std::size_t stretches,
                     std::size_t firstOff, const std::string& found, Verdict& verdict) {
  char line[256];
  std::snprintf(line, sizeof line, "%s in %zu of %zu half-second stretches; the first, at %.2f s: ", what,
                offStretches, stretches, Seconds(firstOff));
  verdict.faults.push_back(line + found);
  verdict.faultKinds.push_back(fault);
}

// The start-up tones' levels; a stretch that holds a gap, the server's or
// the program's, is not judged: its tones jump in phase there, and the gap
// is judged as a gap.
void JudgeLevels(std::span<const int16_t> samples, Verdict& verdict) {
  const std::size_t frames = samples.size() / kChannels;
  if (frames < kSkippedFrames + tones::kWindowFrames) {
    verdict.faults.push_back("no whole half-second stretch after the start to measure the tones in");
    verdict.faultKinds.push_back(Fault::NothingToMeasure);
    return;
  }
  std::vector<Gap> anyGap = verdict.gaps;
  anyGap.insert(anyGap.end(), verdict.serverGaps.begin(), verdict.serverGaps.end());
  const std::vector<std::size_t> stretches = JudgedStretches(frames, anyGap);
  const auto expected = tones::StartUpLevels(tones::kStartUpMasterVolume);
  auto count = CountStretches(stretches, [&](std::size_t start) { return TonesOffLevel(samples, start, expected); });
  verdict.levelStretches = count.judged;
  verdict.levelStretchesOff = count.off;
  verdict.firstTonesOff = std::move(count.firstOff);
  if (count.off == 0) return;
  char what[96];
  std::snprintf(what, sizeof what, "start-up tones off their levels by more than %.1f dB", kLevelToleranceDb);
  AddStretchFault(Fault::Levels, what, count.off, count.judged, count.firstOffAt,
                  Described(verdict.firstTonesOff, expected), verdict);
}

// What is off in the reference's stretch from `firstFrame`: its tone's level,
// or the level of everything in its channel, which only the tone may make
// up; as "1000 Hz 0.0 (-inf dB), channel 0.0 (-inf dB)", or empty.
std::string ReferenceOffLevel(std::span<const int16_t> samples, std::size_t firstFrame) {
  const std::vector<double> stretch = ChannelStretch(samples, kReferencedChannels, kReferenceChannel, firstFrame);
  double power = 0.0;
  for (const double x : stretch) power += x * x;
  // The amplitude of a lone sine with the stretch's power.
  const double channel = std::sqrt(2.0 * power / double(stretch.size()));
  const double tone = tones::AmplitudeAt(stretch, kReferenceFrequency);
  const double toneDb = 20.0 * std::log10(tone / kReferenceAmplitude);
  const double channelDb = 20.0 * std::log10(channel / kReferenceAmplitude);
  if (std::fabs(toneDb) <= kLevelToleranceDb && std::fabs(channelDb) <= kLevelToleranceDb) return {};
  char off[96];
  std::snprintf(off, sizeof off, "%.0f Hz %.1f (%+.2f dB), channel %.1f (%+.2f dB)", kReferenceFrequency, tone, toneDb,
                channel, channelDb);
  return off;
}

// The reference must be in its channel at its level and alone, or its gaps
// tell nothing: without it the server's gaps would count against the
// program, and with the program's sound mixed into it (a server that fills
// the channel from the others) the program's own gaps would pass for the
// server's. Stretches that hold one of its gaps are left out.
void JudgeReference(std::span<const int16_t> samples, std::span<const Gap> referenceGaps, Verdict& verdict) {
  const auto count = CountStretches(JudgedStretches(samples.size() / kReferencedChannels, referenceGaps),
                                    [&](std::size_t start) { return ReferenceOffLevel(samples, start); });
  if (count.off == 0) return;
  char what[160];
  std::snprintf(what, sizeof what,
                "the reference (%.0f Hz at %.0f) is missing, off its level by more than %.1f dB or not alone in its "
                "channel",
                kReferenceFrequency, kReferenceAmplitude, kLevelToleranceDb);
  AddStretchFault(Fault::Reference, what, count.off, count.judged, count.firstOffAt, count.firstOff, verdict);
}

// A recording longer than asked, or shorter by more than the tolerance and
// the server's losses account for, fails.
void JudgeLength(Verdict& verdict, double expectedSeconds) {
  const double serverLosses = kServerLossSeconds * double(verdict.serverGaps.size());
  const double shortBy = expectedSeconds - verdict.seconds;
  if (shortBy >= -kLengthToleranceSeconds && shortBy <= kLengthToleranceSeconds + serverLosses) return;
  char line[96];
  std::snprintf(line, sizeof line, "the recording is %.3f s long, %.3f s asked", verdict.seconds, expectedSeconds);
  verdict.faults.push_back(line);
  verdict.faultKinds.push_back(Fault::Length);
}

void JudgeGaps(std::span<const int16_t> samples, Verdict& verdict) {
  if (samples.size() <= kSkippedFrames * kChannels) return;
  verdict.gaps = FindGaps(samples.subspan(kSkippedFrames * kChannels));
  for (Gap& gap : verdict.gaps) {
    gap.firstFrame += kSkippedFrames;
    gap.lastFrame += kSkippedFrames;
  }
}

// The program's two channels judged; its gaps that overlap one of
// `reference` are the server's.
Verdict JudgeProgram(std::span<const int16_t> samples, double expectedSeconds, std::span<const Gap> reference) {
  Verdict verdict;
  const std::size_t frames = samples.size() / kChannels;
  verdict.seconds = Seconds(frames);
  verdict.judgedSeconds = frames > kSkippedFrames ? Seconds(frames - kSkippedFrames) : 0.0;
  JudgeGaps(samples, verdict);
  verdict.referenceGaps.assign(reference.begin(), reference.end());
  const auto shared = std::stable_partition(verdict.gaps.begin(), verdict.gaps.end(), [reference](const Gap& gap) {
    return !OverlapsAny(gap, reference);
  });
  verdict.serverGaps.assign(shared, verdict.gaps.end());
  verdict.gaps.erase(shared, verdict.gaps.end());
  for (const Gap& gap : verdict.gaps) verdict.gapFaultFrames.push_back(FaultFrames(samples, gap));
  JudgeLength(verdict, expectedSeconds);
  JudgeLevels(samples, verdict);
  return verdict;
}

}  // namespace

std::size_t FaultFrames(std::span<const int16_t> program, const Gap& gap) {
  const std::size_t departing = gap.lastFrame - gap.firstFrame + 1;
  std::size_t longest = departing > kPeriodFrames ? departing - kPeriodFrames : 0;
  const std::size_t frames = program.size() / kChannels;
  const auto silent = [&](std::size_t frame) { return program[2 * frame] == 0 && program[2 * frame + 1] == 0; };
  for (std::size_t frame = gap.firstFrame; frame <= gap.lastFrame && frame < frames;) {
    std::size_t end = frame;
    while (end < frames && silent(end)) ++end;
    longest = std::max(longest, end - frame);
    frame = end + 1;
  }
  return longest;
}

std::size_t BriefGapsAllowed(double seconds, double perMinute) {
  const double mean = perMinute / 60.0 * std::max(seconds, 0.0);
  double term = std::exp(-mean);  // P(N = allowed)
  double atMost = term;           // P(N <= allowed)
  std::size_t allowed = 0;
  while (1.0 - atMost > kChanceFailures) {
    ++allowed;
    term *= mean / double(allowed);
    atMost += term;
  }
  return allowed;
}

RunVerdict JudgeRun(std::span<const Verdict> parts, double briefGapsPerMinute) {
  RunVerdict run;
  double judgedSeconds = 0.0;
  for (const Verdict& part : parts) {
    judgedSeconds += part.judgedSeconds;
    run.partsFaultless = run.partsFaultless && part.faults.empty();
    for (const std::size_t fault : part.gapFaultFrames) ++(fault <= kLongestBriefFaultFrames ? run.briefGaps : run.longGaps);
  }
  run.briefGapsAllowed = BriefGapsAllowed(judgedSeconds, briefGapsPerMinute);
  return run;
}

Verdict JudgeRecording(std::span<const int16_t> samples, double expectedSeconds) {
  return JudgeProgram(samples, expectedSeconds, {});
}

Verdict JudgeRecordingWithReference(std::span<const int16_t> samples, double expectedSeconds) {
  // Judged from the same frame on as the program: the recorder's start
  // holds a moment of silence in every channel.
  std::vector<Gap> referenceGaps = FindReferenceGaps(samples);
  std::erase_if(referenceGaps, [](const Gap& gap) { return gap.lastFrame < kSkippedFrames; });
  Verdict verdict = JudgeProgram(ProgramPart(samples), expectedSeconds, referenceGaps);
  JudgeReference(samples, referenceGaps, verdict);
  return verdict;
}

}  // namespace gaps
