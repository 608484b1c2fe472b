// The preview traces: shape, values, the mix, and what they do to the phases.
#include <gtest/gtest.h>

#include <vector>

#include "PreviewTraces.h"

namespace {

// Each test gets a fresh bank of kGeneratorCount generators.
class PreviewTracesTest : public testing::Test {
 protected:
  // Every generator at the same setting, phases off zero as audio leaves them.
  void SetAll(double frequency, double amplitude) {
    // The phase 0.37 is off zero, so tests can tell that a computation resets the phases before
    // stepping.
    for (GeneratorState& g : bank) {
      g.Phase.store(0.37, kBankOrder);
      g.Frequency.store(frequency, kBankOrder);
      g.Amplitude.store(amplitude, kBankOrder);
    }
  }

  GeneratorArray bank;
};

// Zero, negative and the most negative 16-bit counts all give empty traces, and they still leave
// every phase at zero rather than at 0.37.
TEST_F(PreviewTracesTest, NoStepsGiveEmptyTracesAndPhasesAtZero) {
  for (int32_t n : {0, -1, -32768}) {
    SetAll(440.0, 16384.0);
    const PreviewTraces traces = ComputePreviewTraces(bank, n);
    for (const auto& trace : traces) EXPECT_TRUE(trace.empty()) << "N = " << n;
    for (const GeneratorState& g : bank) EXPECT_EQ(g.Phase.load(), 0.0) << "N = " << n;
  }
}

// x is the step index as a double; y at step 0 is 0 because each trace starts from phase zero, not
// from 0.37.
TEST_F(PreviewTracesTest, EveryTraceHasNPointsAtStepIndices) {
  SetAll(440.0, 16384.0);
  const PreviewTraces traces = ComputePreviewTraces(bank, 64);
  for (const auto& trace : traces) {
    ASSERT_EQ(trace.size(), 64u);
    for (std::size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].x, static_cast<double>(i));
    EXPECT_EQ(trace[0].y, 0.0);  // every trace starts at phase zero
  }
}

// A step of 12000 / 48000 = 0.25 moves the phase a quarter of a half cycle (the fill tests' sin(pi
// * phase)), so there are 8 points a cycle and 32767 * sin(pi / 4) = 23169.7679 keeps its
// fraction; 16 steps give two cycles, and the zeros get a tight tolerance because sin(pi * k) is
// not exactly 0 in floating point.
TEST_F(PreviewTracesTest, QuarterCycleStepKeepsTheFractionTheAudioPathTruncates) {
  SetAll(0.0, 0.0);
  bank[0].Frequency = 12000.0;
  bank[0].Amplitude = 32767.0;
  const PreviewTraces traces = ComputePreviewTraces(bank, 16);
  const auto& trace = traces[0];
  const double expected[] = {0, 23169.7679, 32767, 23169.7679, 0, -23169.7679, -32767, -23169.7679};
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const double want = expected[i % 8];
    EXPECT_NEAR(trace[i].y, want, want == 0 ? 1e-10 : 1e-4) << "step " << i;
  }
}

// Compared with ==: eight identical generators must give a mix exactly equal to each of them.
TEST_F(PreviewTracesTest, MixOfIdenticalGeneratorsIsExactlyEachOfThem) {
  SetAll(777.7, 30001.0);
  const PreviewTraces traces = ComputePreviewTraces(bank, 500);
  for (std::size_t i = 0; i < 500; ++i) EXPECT_EQ(traces[kMixTrace][i].y, traces[0][i].y) << "step " << i;
}

// Only generator index 5 sounds, yet the mix is its trace divided by 8, not by the count of
// sounding generators.
TEST_F(PreviewTracesTest, MixDividesByEightWhateverIsSilent) {
  SetAll(300.0, 0.0);
  bank[5].Amplitude = 12345.0;
  const PreviewTraces traces = ComputePreviewTraces(bank, 500);
  for (std::size_t i = 0; i < 500; ++i) EXPECT_EQ(traces[kMixTrace][i].y, traces[5][i].y / 8) << "step " << i;
}

// After N steps a phase stands at N * frequency / 48000: exactly where the
// step is a short binary fraction (375 Hz times a power of two), within the
// rounding of the steps elsewhere.
TEST_F(PreviewTracesTest, EachPhaseIsLeftNStepsOn) {
  struct PhaseCase {
    const char* name;
    double frequency;
    double phaseAfter;  // after kSteps steps
    double tolerance;
  };
  constexpr int32_t kSteps = 1024;
  // Each phase starts at 0.37 and must end at 1024 * f / 48000 from zero, e.g. 375 Hz gives 1024 /
  // 128 = 8 exactly and 440 Hz gives 9.38666...; the tolerance is zero where the step is a short
  // binary fraction.
  const PhaseCase cases[kGeneratorCount] = {
      {"quarter cycle", 12000.0, 256.0, 0.0},
      {"binary fraction", 375.0, 8.0, 0.0},
      {"negative", -6000.0, -128.0, 0.0},
      {"silent", 0.0, 0.0, 0.0},
      {"a440", 440.0, 9.386666666666667, 1e-9},
      {"start-up 110 Hz", 110.0, 2.3466666666666667, 1e-9},
      {"one hertz", 1.0, 0.021333333333333333, 1e-12},
      {"near nyquist", 23999.9, 511.9978666666667, 1e-9},
  };
  for (std::size_t k = 0; k < bank.size(); ++k) {
    bank[k].Phase = 0.37;
    bank[k].Frequency = cases[k].frequency;
    bank[k].Amplitude = 16384.0;
  }
  // The traces are discarded; only the phases left behind are checked.
  ComputePreviewTraces(bank, kSteps);
  for (std::size_t k = 0; k < bank.size(); ++k) {
    EXPECT_NEAR(bank[k].Phase.load(), cases[k].phaseAfter, cases[k].tolerance) << cases[k].name;
  }
}

// Generator 0 gets amplitude 0 and the others 4000 * k; moving phase 7 to 123 between the two runs
// changes neither the phase the second run leaves nor any sample.
TEST_F(PreviewTracesTest, RepeatedComputationsAreIdenticalBecauseEachStartsFromZero) {
  for (std::size_t k = 0; k < bank.size(); ++k) {
    bank[k].Frequency = 97.3 * static_cast<double>(k + 1);
    bank[k].Amplitude = 4000.0 * static_cast<double>(k);
  }
  const PreviewTraces first = ComputePreviewTraces(bank, 2048);
  const double phaseAfterFirst = bank[7].Phase.load();
  bank[7].Phase = 123.0;  // what the audio thread would have moved meanwhile
  const PreviewTraces second = ComputePreviewTraces(bank, 2048);
  EXPECT_EQ(bank[7].Phase.load(), phaseAfterFirst);
  for (std::size_t t = 0; t < kPreviewTraceCount; ++t) {
    for (std::size_t i = 0; i < 2048; ++i) ASSERT_EQ(first[t][i].y, second[t][i].y) << t << "/" << i;
  }
}

// For 3 steps the sink must receive every generator trace in index order and then the mix, each
// with x equal to the step, so there are 3 * kPreviewTraceCount calls.
TEST_F(PreviewTracesTest, SinkReceivesGeneratorsInOrderThenTheMixForEachStep) {
  SetAll(1000.0, 1000.0);
  std::vector<std::size_t> order;
  std::vector<double> xs;
  ComputePreviewTraces(bank, 3, [&](std::size_t trace, PreviewPoint point) {
    order.push_back(trace);
    xs.push_back(point.x);
  });
  std::vector<std::size_t> expected;
  std::vector<double> expectedX;
  for (int step = 0; step < 3; ++step) {
    for (std::size_t t = 0; t < kPreviewTraceCount; ++t) {
      expected.push_back(t);
      expectedX.push_back(step);
    }
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(xs, expectedX);
}

}  // namespace
