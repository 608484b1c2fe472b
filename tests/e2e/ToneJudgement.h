// Whether a recording of the program's output (48000 Hz, stereo, 16-bit)
// holds the tones asked for: each present one standing out on both
// channels, at its level within kLevelToleranceDb and its spectral peak
// within 0.1 Hz where a level is asked; each absent one, and the point
// halfway between two neighbouring present tones (where mixing tones that
// are multiples of a common base puts nothing, clipped or not), holding next
// to nothing; or nothing but zeros after the recorder's start.
//
// Tones are judged in half-second stretches, and one stretch that meets
// everything is enough: a dropout of the output smears every tone over the
// spectrum, and dropouts are the gap detector's to judge. Silence is not
// judged that way: a stretch of sound in a recording that should be silent
// is a fault of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tones {

struct Expectations {
  std::vector<double> present;
  std::vector<double> levels;  // one per present tone; empty: any amplitude above the presence threshold
  std::vector<double> absent;
  bool silent = false;
};

// From the command's words: present=F,F,... absent=F,F,... level=A
// startup=V (the eight start-up tones at the levels the start-up mix has at
// master volume V, clipping included) and silent. No words: the eight
// start-up tones present, at any level.
Expectations ParseExpectations(std::span<const std::string> words);

// What the best stretch showed, a line per measurement, and how many of
// them failed.
struct Judgement {
  std::string report;
  int failures = 0;
  bool Passed() const { return failures == 0; }
};

// `samples` interleaved, left first.
Judgement JudgeTones(std::span<const int16_t> samples, const Expectations& expectations);

}  // namespace tones
