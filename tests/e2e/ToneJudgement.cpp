// Judging the tones of a recording, stretch by stretch.
#include "ToneJudgement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "ToneMeasure.h"

namespace tones {

namespace {

// Frames at the start of the recording that neither the silence check nor the tone check looks at.
// At 48000 Hz, a step of 4800 frames starts each stretch a tenth of a second after the one before.
constexpr std::size_t kSkipFrames = kRecorderStartFrames;
constexpr std::size_t kWindowStep = 4800;
constexpr double kMinToneAmplitude = 1000.0;  // a quiet tone is still 3277 (16384 at 20 % volume)
constexpr double kMaxAbsentAmplitude = 30.0;  // -40 dB below that
constexpr int kMaxSilentSample = 0;
constexpr double kFrequencyTolerance = 0.1;  // Hz
constexpr double kPeakSearchSpan = 1.5;      // Hz either side: inside the main lobe of a 2 Hz bin

using Block = std::vector<double>;

// Splits on commas and reads each item with strtod, so an item that is not a number counts as 0
// Hz. An empty list gives no frequencies.
std::vector<double> Frequencies(const std::string& list) {
  std::vector<double> frequencies;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) frequencies.push_back(std::strtod(item.c_str(), nullptr));
  return frequencies;
}

// Replaces both present and levels. Words are applied in order, so a later present= replaces the
// tones but leaves these levels in place.
void ExpectStartUpTones(Expectations& e, double masterVolume) {
  const auto frequencies = StartUpFrequencies();
  const auto levels = StartUpLevels(masterVolume);
  e.present.assign(frequencies.begin(), frequencies.end());
  e.levels.assign(levels.begin(), levels.end());
}

}  // namespace

// When a key appears more than once, the last one wins, and unknown words are ignored. With no
// words at all, the start-up tones are expected at any level. The absent list is extended with the
// midpoint of each neighbouring pair of present tones: present=440,880 adds 660 to whatever
// absent= gave.
Expectations ParseExpectations(std::span<const std::string> words) {
  Expectations e;
  double level = 0.0;
  for (const std::string& arg : words) {
    if (arg.rfind("present=", 0) == 0) e.present = Frequencies(arg.substr(8));
    if (arg.rfind("absent=", 0) == 0) e.absent = Frequencies(arg.substr(7));
    if (arg.rfind("level=", 0) == 0) level = std::strtod(arg.c_str() + 6, nullptr);
    if (arg.rfind("startup=", 0) == 0) ExpectStartUpTones(e, std::strtod(arg.c_str() + 8, nullptr));
    if (arg == "silent") e.silent = true;
  }
  if (words.empty()) {
    const auto frequencies = StartUpFrequencies();
    e.present.assign(frequencies.begin(), frequencies.end());
  }
  // This runs after the loop, so level= overrides the start-up levels no matter which word came
  // first.
  if (level > 0.0) e.levels.assign(e.present.size(), level);
  std::vector<double> sorted = e.present;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 1; i < sorted.size(); ++i) e.absent.push_back((sorted[i - 1] + sorted[i]) / 2);
  return e;
}

namespace {

void Add(Judgement& judgement, const char* channel, const std::string& what, bool ok) {
  judgement.report += std::string(channel) + ": " + what + "\n";
  judgement.failures += ok ? 0 : 1;
}

std::string Measured(double frequency, double amplitude, const char* verdict) {
  char line[64];
  std::snprintf(line, sizeof line, "%7.1f Hz %8.1f %s", frequency, amplitude, verdict);
  return line;
}

std::string PeakAndLevel(double peak, bool frequencyOk, double errorDb, double level, bool levelOk) {
  char line[96];
  std::snprintf(line, sizeof line, "  peak at %.3f Hz%s, %+.3f dB from %.1f%s", peak, frequencyOk ? "" : " WRONG",
                errorDb, level, levelOk ? "" : " WRONG");
  return line;
}

// Every measurement adds one line to the report, and every miss adds one failure. The peak and
// level line is only judged when levels were asked for and the tone was found.
void CheckChannel(const char* name, const Block& block, const Expectations& e, Judgement& verdict) {
  for (std::size_t i = 0; i < e.present.size(); ++i) {
    const double f = e.present[i];
    const double amplitude = AmplitudeAt(block, f);
    const bool present = amplitude >= kMinToneAmplitude;
    Add(verdict, name, Measured(f, amplitude, present ? "present" : "MISSING"), present);
    if (e.levels.empty() || !present) continue;
    const double peak = PeakFrequency(block, f, kPeakSearchSpan);
    // The level is read at the peak that was found, not at f. A tone that sits slightly off f is
    // therefore judged by its own height, and the frequency error is judged on its own. For
    // example, 2000 measured against a level of 1000 gives +6.02 dB.
    const double errorDb = 20.0 * std::log10(AmplitudeAt(block, peak) / e.levels[i]);
    const bool levelOk = std::fabs(errorDb) <= kLevelToleranceDb;
    const bool frequencyOk = std::fabs(peak - f) <= kFrequencyTolerance;
    Add(verdict, name, PeakAndLevel(peak, frequencyOk, errorDb, e.levels[i], levelOk), levelOk && frequencyOk);
  }
  for (double f : e.absent) {
    const double amplitude = AmplitudeAt(block, f);
    const bool absent = amplitude <= kMaxAbsentAmplitude;
    Add(verdict, name, Measured(f, amplitude, absent ? "absent" : "PRESENT"), absent);
  }
}

// Silence over the whole recording after its start, both channels.
Judgement CheckSilence(const Block& left, const Block& right) {
  // Takes the largest absolute sample of both channels after the skip. With a limit of 0, a single
  // nonzero sample fails, and this check adds at most one failure.
  double peak = 0.0;
  for (const Block* channel : {&left, &right}) {
    for (std::size_t i = kSkipFrames; i < channel->size(); ++i) peak = std::max(peak, std::fabs((*channel)[i]));
  }
  Judgement verdict;
  const bool quiet = peak <= kMaxSilentSample;
  Add(verdict, "both ", "peak " + std::to_string(int(peak)) + (quiet ? " silent" : " NOT SILENT"), quiet);
  return verdict;
}

// The stretch that met most of the expectations.
Judgement CheckTones(const Block& left, const Block& right, const Expectations& expectations) {
  Judgement best;
  // A value of -1 means no stretch has been chosen yet, so the first stretch is always taken. On a
  // tie the earlier stretch is kept, and the search stops at the first stretch with no failures.
  // JudgeTones checks the length first, so at least one stretch is judged.
  best.failures = -1;
  for (std::size_t start = kSkipFrames; start + kWindowFrames <= left.size(); start += kWindowStep) {
    const auto stretch = [start](const Block& channel) {
      return Block(channel.begin() + static_cast<std::ptrdiff_t>(start),
                   channel.begin() + static_cast<std::ptrdiff_t>(start + kWindowFrames));
    };
    Judgement verdict;
    verdict.report = "stretch from " + std::to_string(start) + " frames\n";
    CheckChannel("left ", stretch(left), expectations, verdict);
    CheckChannel("right", stretch(right), expectations, verdict);
    if (best.failures < 0 || verdict.failures < best.failures) best = verdict;
    if (best.failures == 0) break;
  }
  return best;
}

}  // namespace

Judgement JudgeTones(std::span<const int16_t> samples, const Expectations& expectations) {
  Block left, right;
  // Frames are interleaved, and the first two samples of each frame become left and right. The i +
  // 1 bound drops a last sample that has no partner.
  for (std::size_t i = 0; i + 1 < samples.size(); i += kProgramChannels) {
    left.push_back(samples[i]);
    right.push_back(samples[i + 1]);
  }
  // A recording too short for one stretch after the skip counts as a single failure.
  if (left.size() < kSkipFrames + kWindowFrames) {
    return Judgement{"recording too short: " + std::to_string(left.size()) + " frames\n", 1};
  }
  // Silence and tones can both be asked for, and in that case their reports and failure counts add
  // together.
  Judgement judgement = expectations.silent ? CheckSilence(left, right) : Judgement{};
  if (!expectations.present.empty() || !expectations.absent.empty()) {
    const Judgement tones = CheckTones(left, right, expectations);
    judgement.report += tones.report;
    judgement.failures += tones.failures;
  }
  return judgement;
}

}  // namespace tones
