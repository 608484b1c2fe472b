// The tone judgement on recordings made here: tones at known levels and
// frequencies, with one thing wrong at a time, and silence with and
// without a sound in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "ToneJudgement.h"
#include "ToneMeasure.h"

namespace {

struct Tone {
  double frequency;
  double amplitude;
};

constexpr double kSeconds = 1.5;

// Interleaved stereo, the same tones on both channels.
std::vector<int16_t> RecordingOf(const std::vector<Tone>& tones) {
  const auto frames = static_cast<std::size_t>(kSeconds * tones::kRate);
  std::vector<int16_t> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    double value = 0.0;
    for (const Tone& tone : tones) {
      value += tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.frequency * static_cast<double>(i) / tones::kRate);
    }
    const auto sample = static_cast<int16_t>(std::lround(value));
    samples.push_back(sample);
    samples.push_back(sample);
  }
  return samples;
}

tones::Judgement Judge(const std::vector<int16_t>& samples, const std::vector<std::string>& words) {
  return tones::JudgeTones(samples, tones::ParseExpectations(words));
}

struct ToneCase {
  const char* name;
  std::vector<Tone> played;
  std::vector<std::string> words;
  bool passes;
  const char* shown;  // a word the report must hold
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class Tones : public testing::TestWithParam<ToneCase> {};

TEST_P(Tones, AreJudgedAsPlayed) {
  const ToneCase& c = GetParam();
  const tones::Judgement judgement = Judge(RecordingOf(c.played), c.words);
  EXPECT_EQ(judgement.Passed(), c.passes) << judgement.report;
  EXPECT_NE(judgement.report.find(c.shown), std::string::npos) << judgement.report;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tones,
    testing::Values(
        ToneCase{"present_at_their_level", {{440, 8000}, {1000, 8000}}, {"present=440,1000", "level=8000"}, true,
                 "present"},
        // 7000 against 8000: 1.16 dB low.
        ToneCase{"too_quiet", {{440, 7000}, {1000, 7000}}, {"present=440,1000", "level=8000"}, false, "WRONG"},
        ToneCase{"one_missing", {{440, 8000}}, {"present=440,1000"}, false, "MISSING"},
        ToneCase{"off_its_frequency", {{440.3, 8000}}, {"present=440", "level=8000"}, false, "WRONG"},
        ToneCase{"an_absent_one_sounds", {{440, 8000}, {500, 100}}, {"present=440", "absent=500"}, false, "PRESENT"},
        // Halfway between two present tones stays quiet unless something sounds there.
        ToneCase{"between_two_tones", {{400, 8000}, {500, 200}, {600, 8000}}, {"present=400,600"}, false,
                 "PRESENT"}),
    [](const testing::TestParamInfo<ToneCase>& p) { return p.param.name; });

// The recorder's own start is not judged; after it, a single sample of 1 is
// not silence.
TEST(Silence, HoldsOnlyForZerosAfterTheRecordersStart) {
  std::vector<int16_t> samples = RecordingOf({});
  EXPECT_TRUE(Judge(samples, {"silent"}).Passed());
  samples[2 * (tones::kRecorderStartFrames - 1)] = 1000;
  EXPECT_TRUE(Judge(samples, {"silent"}).Passed());
  samples[2 * tones::kRecorderStartFrames + 1] = 1;
  const tones::Judgement judgement = Judge(samples, {"silent"});
  EXPECT_FALSE(judgement.Passed());
  EXPECT_NE(judgement.report.find("NOT SILENT"), std::string::npos) << judgement.report;
}

// A dropout in one stretch does not fail tones that another stretch shows
// whole; a recording shorter than one stretch after the start fails.
TEST(Stretches, OneWholeStretchIsEnoughAndTooShortFails) {
  std::vector<int16_t> samples = RecordingOf({{440, 8000}});
  std::fill(samples.begin() + 2 * 13000, samples.begin() + 2 * 13100, 0);
  EXPECT_TRUE(Judge(samples, {"present=440", "level=8000"}).Passed());
  samples.resize(2 * (tones::kRecorderStartFrames + tones::kWindowFrames - 1));
  const tones::Judgement shortOne = Judge(samples, {"present=440"});
  EXPECT_FALSE(shortOne.Passed());
  EXPECT_NE(shortOne.report.find("too short"), std::string::npos) << shortOne.report;
}

}  // namespace
