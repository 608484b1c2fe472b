// Judges a recording of the program's start-up output (interleaved 48000 Hz
// stereo s16le) as the gap measurement takes it: it must be as long as
// asked, hold the eight start-up tones at the start-up mix's levels in every
// half-second stretch, and follow their exact period without a gap. A
// recording of nothing, of silence or of the wrong sound has no gap, so
// length and levels are what tell it from a good one. A measurement of
// several recordings is judged as a whole: it may hold as many brief gaps
// of the program's own as correct code has by chance, and no longer one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "GapDetector.h"
#include "ToneMeasure.h"

namespace gaps {

inline constexpr std::size_t kSkippedFrames = tones::kRecorderStartFrames;
// A recording timed by the caller comes out a few milliseconds short of
// what was asked; a recorder or sink that stalled loses far more.
inline constexpr double kLengthToleranceSeconds = 0.2;
// PipeWire's null sink does not make up a cycle it misses, so each loss of
// the server's (a gap the reference shares) leaves the recording that much
// shorter: 1 to 6 quanta of 256 frames each, up to 32 ms, measured here. A
// recording made with the reference may be this much shorter again per such
// loss.
inline constexpr double kServerLossSeconds = 0.05;
inline constexpr double kLevelToleranceDb = tones::kLevelToleranceDb;

// What besides gaps fails a recording.
enum class Fault {
  Length,            // longer than asked, or shorter than the tolerances allow
  NothingToMeasure,  // no whole stretch after the skipped start
  Levels,            // start-up tones off their levels in some stretch
  Reference,         // the reference missing, off its level or not alone
};

// A start-up tone off its level: its frequency, the channel (0 left, 1
// right) and by how much, in dB (-inf for a tone that is not there).
struct ToneOff {
  double frequency = 0.0;
  std::size_t channel = 0;
  double errorDb = 0.0;
};

// How long the fault behind a gap in `program` (interleaved stereo) lasted:
// what the gap departs for beyond the one whole period every gap spans
// (GapDetector.h), or the silence that began in it, whichever is longer. A
// stall longer than a period shows as two gaps, where the sound stopped and
// where it came back, with silence between that departs from nothing.
std::size_t FaultFrames(std::span<const int16_t> program, const Gap& gap);

// An output that plays as it should still has a gap of its own now and then
// on this kind of machine, a quantum or a request long: a server cycle it
// was left out of, a wake-up the virtual machine's host ran late (255 to
// 1023 frames measured, none longer; docs/benchmarks.md). A longer fault is
// a stall, which no run may have.
inline constexpr std::size_t kLongestBriefFaultFrames = 2400;  // 50 ms
// The worst rate of such brief gaps of the program's own measured on this
// kind of machine through libpulse (one a minute, in 60 s runs; none to 1
// in 5 minutes in longer runs), and how often a run of correct code may
// fail by chance. SDL's PipeWire driver, a node of its own in the graph,
// has more (2.5 a minute measured); its runs say so.
inline constexpr double kBriefGapsPerMinute = 1.0;
inline constexpr double kChanceFailures = 1.0 / 200.0;

// How many brief gaps of its own a run judged for `seconds` may have: the
// fewest that correct code, at `perMinute`, exceeds in no more than
// kChanceFailures of its runs (a Poisson tail). 2 for the suite's 20 s at
// one a minute, 4 at three.
std::size_t BriefGapsAllowed(double seconds, double perMinute = kBriefGapsPerMinute);

struct Verdict {
  std::vector<Gap> gaps;            // frames counted from the recording's start
  std::vector<std::size_t> gapFaultFrames;  // FaultFrames of each of `gaps`
  std::vector<Gap> serverGaps;      // the program's gaps the reference shared
  std::vector<Gap> referenceGaps;   // all of the reference's
  std::vector<std::string> faults;  // length and levels, one line each
  std::vector<Fault> faultKinds;    // what each line of `faults` names
  // For a Levels fault: how many stretches were judged and off, and the
  // tones off in the first that was.
  std::size_t levelStretches = 0;
  std::size_t levelStretchesOff = 0;
  std::vector<ToneOff> firstTonesOff;
  double seconds = 0.0;             // the recording's length
  double judgedSeconds = 0.0;       // what follows the skipped start
  bool Passed() const { return gaps.empty() && faults.empty(); }
  bool Found(Fault fault) const;
};

// A whole measurement, one verdict per part: it passes when no part has a
// fault besides gaps, no gap of the program's own is longer than brief, and
// the brief ones are no more than BriefGapsAllowed for the time judged.
struct RunVerdict {
  std::size_t briefGaps = 0;
  std::size_t longGaps = 0;
  std::size_t briefGapsAllowed = 0;
  bool partsFaultless = true;  // no fault of length, levels or reference
  bool Passed() const { return partsFaultless && longGaps == 0 && briefGaps <= briefGapsAllowed; }
};
RunVerdict JudgeRun(std::span<const Verdict> parts, double briefGapsPerMinute = kBriefGapsPerMinute);

// `samples` recorded for `expectedSeconds`, with the program's master volume
// at its start-up value.
Verdict JudgeRecording(std::span<const int16_t> samples, double expectedSeconds);

// The same for a three-channel recording made with the reference playing
// beside the program (see ReferenceTone.h): the program's part is judged,
// and its gaps that the reference shared are the server's, kept apart from
// `gaps`; each of them excuses kServerLossSeconds of length. The reference
// must be in its channel at its level and alone, or the recording fails: its
// gaps would tell nothing.
Verdict JudgeRecordingWithReference(std::span<const int16_t> samples, double expectedSeconds);

}  // namespace gaps
