// The vectorised arithmetic against the exact formula: every fill sample
// identical, every preview value within one unit in the last place, with each
// kernel version the processor runs.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "NonFinite.h"
#include "PreviewTraces.h"
#include "ToneReference.h"

namespace {

using tone::kernels::KernelSet;
using tone_test::ExactFill;
using tone_test::KernelFill;
using tone_test::kPi;
using tone_test::ReferenceNextPhase;
using tone_test::ReferenceValue;
using tone_test::UlpDistance;

class ToneKernels : public testing::TestWithParam<const KernelSet*> {
 protected:
  const KernelSet& kernels() const { return *GetParam(); }

  void ExpectFillIsExact(double phase, double frequency, double amplitude, std::size_t count) {
    const tone_test::ExactStream want = ExactFill(phase, frequency, amplitude, count);
    const tone_test::ExactStream got = KernelFill(kernels(), phase, frequency, amplitude, count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(got.samples[i], want.samples[i])
          << "value " << i << " of phase " << phase << ", frequency " << frequency << ", level " << amplitude;
    }
    EXPECT_EQ(std::bit_cast<uint64_t>(got.phaseAfter), std::bit_cast<uint64_t>(want.phaseAfter));
  }
};

// Streams as the program plays them, from start phases up to 10^12 (about
// 290 days of play at 20 kHz), each checked value by value against sinl.
TEST_P(ToneKernels, FillEqualsTheExactFormulaOnRandomStreams) {
  std::mt19937_64 random(20261210);
  std::uniform_real_distribution<double> frequency(-24000.0, 24000.0);
  std::uniform_int_distribution<int> level(0, 32767);
  std::uniform_real_distribution<double> uniformPhase(-1e12, 1e12);
  std::uniform_real_distribution<double> logPhase(0.0, 12.0);
  constexpr int kStreams = 1000;
  constexpr std::size_t kValues = 1000;
  for (int stream = 0; stream < kStreams; ++stream) {
    const double f = std::round(frequency(random) * 1000.0) / 1000.0;
    const double a = level(random);
    const double start = stream % 2 == 0 ? uniformPhase(random) : std::pow(10.0, logPhase(random));
    ASSERT_NO_FATAL_FAILURE(ExpectFillIsExact(start, f, a, kValues));
  }
}

// Products that lie within 1e-9 of a non-zero integer, where the slightest
// error of a fast sine changes the truncation: sin(pi * phase) = n / level
// solved near a chosen phase, then the phase nudged by units in the last
// place; where a phase's unit moves the product too far (large phases), the
// level is solved for the phase instead and nudged.
TEST_P(ToneKernels, FillEqualsTheExactFormulaNextToEveryStepOfTheTruncation) {
  struct Target {
    double n;
    double level;
  };
  const double magnitudes[] = {0.0, 1e3, 1e6, 0x1p30, 1e9, 3.3e10, 1e12, -1e12};
  const Target targets[] = {{32767, 32767}, {32766, 32767},  {1, 32767}, {-1, 32767},
                            {23169, 32767}, {-16384, 32767}, {7, 10},    {-12345, 20000}};
  int cases = 0, adversarial = 0;
  for (const double magnitude : magnitudes) {
    for (const Target& target : targets) {
      for (const bool secondRoot : {false, true}) {
        const long double root = asinl(static_cast<long double>(target.n) / target.level) / kPi;
        const double base = 2.0 * std::round(magnitude / 2.0) + static_cast<double>(secondRoot ? 1.0L - root : root);
        for (int phaseNudge = -3; phaseNudge <= 3; ++phaseNudge) {
          double phase = base;
          for (int i = 0; i < std::abs(phaseNudge); ++i) phase = std::nextafter(phase, phaseNudge * kInf);
          const long double sine = sinl(kPi * static_cast<long double>(phase));
          const bool solveLevel = std::fabs(static_cast<double>(sine * target.level) - target.n) > 1e-9;
          double level = solveLevel ? static_cast<double>(target.n / sine) : target.level;
          for (int levelNudge = -3; levelNudge <= 3; ++levelNudge) {
            double a = level;
            for (int i = 0; i < std::abs(levelNudge); ++i) a = std::nextafter(a, levelNudge * kInf);
            const long double product = sine * static_cast<long double>(a);
            if (std::fabs(static_cast<double>(product) - target.n) <= 1e-9) ++adversarial;
            ++cases;
            SCOPED_TRACE("phase " + std::to_string(phase) + ", level " + std::to_string(a));
            ASSERT_NO_FATAL_FAILURE(ExpectFillIsExact(phase, 0.0, a, 1));
          }
        }
      }
    }
  }
  // The construction must keep producing what the test is about.
  EXPECT_GT(adversarial, cases / 2) << adversarial << " of " << cases;
}

// States the record allows but the controls never write, and phases no
// stream reaches in a lifetime: the fill still gives the exact formula's
// samples, saturated as TruncateToSample saturates.
TEST_P(ToneKernels, FillEqualsTheExactFormulaForUnusualStates) {
  struct State {
    const char* name;
    double phase;
    double frequency;
    double amplitude;
  };
  const double subnormal = std::numeric_limits<double>::denorm_min();
  const State states[] = {
      {"zero level", 0.3, 440.0, 0.0},
      {"negative zero level", 0.3, 440.0, -0.0},
      {"subnormal level", 0.3, 1234.5, subnormal},
      {"small subnormal level", 0.3, 1234.5, 1e-310},
      {"negative level", 0.1, 440.0, -1000.0},
      {"level above full scale", 0.1, 440.0, 40000.0},
      {"level far above full scale", 0.1, 440.0, 1e300},
      {"infinite level", 0.1, 440.0, kInf},
      {"NaN level", 0.1, 440.0, kNaN},
      {"negative zero phase backwards", -0.0, -12000.0, 32767.0},
      {"subnormal phase", subnormal, 0.0, 32767.0},
      {"phase near 2^52", 0x1p52 - 10.0, 12345.678, 32767.0},
      {"phase at 2^53", 0x1p53, 440.0, 32767.0},
      {"phase far beyond", 1e17, 440.0, 32767.0},
      {"negative phase far back", -1e12 - 0.3, -440.0, 32767.0},
      {"infinite phase", kInf, 1.0, 32767.0},
      {"NaN phase", kNaN, 1.0, 32767.0},
      {"NaN frequency", 0.5, kNaN, 32767.0},
      {"frequency that runs to infinity", 0.0, 1e308, 32767.0},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    ASSERT_NO_FATAL_FAILURE(ExpectFillIsExact(state.phase, state.frequency, state.amplitude, 200));
  }
}

// Random phases and levels of every kind the preview meets, a block at a
// time: each value within one unit in the last place of the exact one, few
// of them a unit apart at all, and the same bits from every kernel version.
TEST_P(ToneKernels, PreviewValuesAreWithinOneUlpOfTheExactFormula) {
  std::mt19937_64 random(1210);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> level(0, 32767);
  std::uniform_int_distribution<int> kind(0, 5);
  const auto randomPhase = [&]() -> double {
    switch (kind(random)) {
      case 0: return 16384.0 * unit(random);  // N x frequency / 48000 at the longest preview
      case 1: return -std::ldexp(unit(random), static_cast<int>(60 * unit(random)) - 30);
      case 2: return std::floor(64.0 * unit(random) * 2048.0) / 64.0;  // steps of short binary fractions
      case 3: {
        // a few units from a whole or half phase
        double p = std::round(2.0 * 10000.0 * unit(random)) / 2.0;
        for (int i = static_cast<int>(8 * unit(random)); i > 0; --i) p = std::nextafter(p, kInf);
        return p;
      }
      case 4: return 0x1p30 * unit(random);
      default: return std::ldexp(unit(random), -static_cast<int>(600 * unit(random)));
    }
  };
  preview_detail::Block phases{}, amplitudes{}, values{}, others{};
  int64_t apart = 0, checked = 0;
  for (int block = 0; block < 15625; ++block) {
    const std::size_t count = block % 8 == 0 ? 1 + block % phases.size() : phases.size();
    for (std::size_t i = 0; i < count; ++i) {
      phases[i] = randomPhase();
      amplitudes[i] = i % 8 == 7 ? unit(random) * 1e5 : level(random);
    }
    preview_detail::BlockValues(phases, amplitudes, count, values, kernels());
    for (std::size_t i = 0; i < count; ++i) {
      const int64_t distance = UlpDistance(values[i], ReferenceValue(phases[i], amplitudes[i]));
      ASSERT_LE(distance, 1) << "phase " << phases[i] << ", level " << amplitudes[i];
      apart += distance;
      ++checked;
    }
    preview_detail::BlockValues(phases, amplitudes, count, others, tone::kernels::Portable());
    ASSERT_EQ(std::memcmp(values.data(), others.data(), count * sizeof(double)), 0) << "block " << block;
  }
  // Computed to 2^-58 relative or better, the kernel's value is a unit from
  // the exact one only next to a rounding boundary: 229 of the 931,562 values
  // here, 0.03 % of 10^8 in bench/SineAgreementBench.cpp. A kernel that lost
  // bits of its precision still stays within one unit, but is a unit apart
  // far more often (17 % without pi's second part in the reduced argument).
  EXPECT_LE(apart * 1000, checked) << apart << " of " << checked << " values a unit apart";
}

// Values computed with MPFR: the preview's within one unit of each, the
// fill's sample its truncation.
TEST_P(ToneKernels, GiveTheKnownValues) {
  for (const tone_test::KnownValue& known : tone_test::kKnownValues) {
    preview_detail::Block phases{}, amplitudes{}, values{};
    phases[0] = known.phase;
    amplitudes[0] = known.amplitude;
    preview_detail::BlockValues(phases, amplitudes, 1, values, kernels());
    EXPECT_LE(UlpDistance(values[0], known.value), 1) << "phase " << known.phase;
    EXPECT_EQ(KernelFill(kernels(), known.phase, 0.0, known.amplitude, 1).samples[0],
              tone_test::ReferenceSample(known.value))
        << "phase " << known.phase;
  }
}

// Preview traces as the window computes them, among them tones whose phase
// lands on whole and half cycles, where the value is the tiny sine of the
// rounded argument and only its correction gets it right.
TEST_P(ToneKernels, PreviewTracesFollowTheExactFormula) {
  const double frequencies[kGeneratorCount] = {12000.0, 6000.0, 24000.0, -12000.0, 375.0, 440.0, 23999.9, 0.001};
  for (const double amplitude : {32767.0, 1.0, 0.0}) {
    std::array<double, kGeneratorCount> phases{};
    preview_detail::Block blockPhases{}, amplitudes{}, values{};
    amplitudes.fill(amplitude);
    for (int step = 0; step < 32768; step += static_cast<int>(preview_detail::kBlockSteps)) {
      for (std::size_t i = 0; i < blockPhases.size(); ++i) {
        const std::size_t k = i % kGeneratorCount;
        blockPhases[i] = phases[k];
        phases[k] = ReferenceNextPhase(phases[k], frequencies[k]);
      }
      preview_detail::BlockValues(blockPhases, amplitudes, blockPhases.size(), values, kernels());
      for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_LE(UlpDistance(values[i], ReferenceValue(blockPhases[i], amplitude)), 1)
            << frequencies[i % kGeneratorCount] << " Hz at phase " << blockPhases[i];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ToneKernels, testing::ValuesIn(tone_test::AvailableKernels()),
                         [](const testing::TestParamInfo<const KernelSet*>& p) { return std::string(p.param->name); });

// The quotient is kept per frequency, in two parts; a change of any bit, the
// sign of a zero or a NaN's payload included, must take effect at the very
// next step, and zeros, infinities and quotients below the double range must
// come back from the two parts as they were.
TEST(PhaseStepper, FollowsEveryChangeOfFrequencyAtTheNextStep) {
  struct Step {
    double phase;
    double frequency;
  };
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Step steps[] = {
      {0.25, 440.0}, {0.25, 440.0}, {0.25, -440.0},
      {-0.0, 0.0},   {-0.0, -0.0},  {-0.0, 0.0},
      {0.5, kNaN},   {0.5, 440.0},  {0.5, std::nextafter(440.0, kInf)},
      {0.0, tiny},   {tiny, tiny},  {1.0, 1e308},
      {1.0, -kInf},  {1.0, kInf},
  };
  tone::PhaseStepper stepper;  // one stepper through all steps, as in a fill
  for (const Step& step : steps) {
    EXPECT_EQ(std::bit_cast<uint64_t>(stepper.Next(step.phase, step.frequency)),
              std::bit_cast<uint64_t>(ReferenceNextPhase(step.phase, step.frequency)))
        << step.phase << " + " << step.frequency << " / 48000";
  }
}

// Kept in two parts, the quotient must add to the phase as the whole
// extended-precision quotient does: streams of steps at frequencies as the
// spin box writes them, from phases up to 10^12.
TEST(PhaseStepper, StepsAsTheExtendedPrecisionQuotientDoes) {
  std::mt19937_64 random(48000);
  std::uniform_real_distribution<double> frequency(-24000.0, 24000.0);
  std::uniform_real_distribution<double> logPhase(-3.0, 12.0);
  for (int stream = 0; stream < 1000; ++stream) {
    const double f = std::round(frequency(random) * 1000.0) / 1000.0;
    double phase = std::pow(10.0, logPhase(random)), want = phase;
    tone::PhaseStepper stepper;
    for (int step = 0; step < 100; ++step) {
      phase = stepper.Next(phase, f);
      want = ReferenceNextPhase(want, f);
      ASSERT_EQ(std::bit_cast<uint64_t>(phase), std::bit_cast<uint64_t>(want)) << f << " Hz, step " << step;
    }
  }
}

// Most steps are taken as a double added within the phase's binade; every
// place where that addition stops being the extended-precision step must be
// found: a binade's edge crossed upwards, downwards and through zero, a phase
// that lands on an edge, quotients that round to a tie between two doubles
// (directly, or only after their rounding to the 64-bit grid), a quotient
// too small to move the phase, the top binade and the denormals.
TEST(PhaseStepper, StepsExactlyAcrossBinadesTiesAndEdges) {
  struct Stream {
    const char* name;
    double start;
    double frequency;
    int steps;
  };
  const double u20 = std::ldexp(1.0, 20 - 52);  // spacing of the doubles in [2^20, 2^21)
  const Stream streams[] = {
      {"up through 1, 2 and 4", 0.75, 1234.567, 300},
      {"down through 1 and 0.5 to below zero", 1.2, -1234.567, 300},
      {"up from below zero", -0.3, 440.0, 100},
      {"negative phases growing", -0.9, -987.654, 200},
      {"onto 2^20 from above, then below it", 0x1p20 + 10 * u20, 48000.0 * -1.4 * u20, 20},
      // From a phase with an odd last bit the first tie goes down, every
      // later one up.
      {"tie between two doubles", 0x1p20 + u20, 48000.0 * 5.5 * u20, 100},
      {"tie after the 64-bit grid", 0x1p20 + u20, 48000.0 * (5.5 * u20 + std::ldexp(u20, -12)), 100},
      {"just off the tie", 0x1p20 + u20, 48000.0 * (5.5 * u20 + std::ldexp(u20, -10)), 100},
      {"too small to move the phase", 1e12, 1e-6, 50},
      {"top binade into infinity", 0x1.ffffffffffff0p1023, 1e308, 10},
      {"denormal phases", std::numeric_limits<double>::denorm_min(), 1e-310, 20},
  };
  for (const Stream& stream : streams) {
    tone::PhaseStepper stepper;
    double phase = stream.start, want = stream.start;
    for (int step = 0; step < stream.steps; ++step) {
      phase = stepper.Next(phase, stream.frequency);
      want = ReferenceNextPhase(want, stream.frequency);
      ASSERT_EQ(std::bit_cast<uint64_t>(phase), std::bit_cast<uint64_t>(want)) << stream.name << ", step " << step;
    }
  }
  // Phases stored by another thread between steps, each just outside the
  // binade of the step before, or back in the binade of a step that left it.
  struct Jumps {
    double frequency;
    std::vector<double> phases;
  };
  const Jumps jumpSets[] = {
      {48000.0 * 5.3 * u20,
       {0x1p20 + u20, 0x1p20 - u20 / 2, 0x1p21 + 8 * u20, 0x1p20 + u20, -(0x1p20 + 100 * u20), -0x1p21}},
      {48000.0 * -5.3 * u20, {0x1p20 + 100 * u20, 0x1p21, -(0x1p20 + u20), -(0x1p20 - u20 / 2)}},
      {48000.0 * 3.7 * u20, {0x1p21 - 3 * u20, 0x1p20 + u20}},
  };
  for (const Jumps& jumps : jumpSets) {
    tone::PhaseStepper stepper;
    for (const double phase : jumps.phases) {
      EXPECT_EQ(std::bit_cast<uint64_t>(stepper.Next(phase, jumps.frequency)),
                std::bit_cast<uint64_t>(ReferenceNextPhase(phase, jumps.frequency)))
          << phase << " + " << jumps.frequency << " / 48000";
    }
  }
}

}  // namespace
