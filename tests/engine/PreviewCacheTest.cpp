// The preview cache against the plain computation: the same points in the
// same order and the same phases left behind, over sequences of requests that
// grow, shrink and change the inputs; and no recomputation when nothing
// changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "PreviewCache.h"

namespace {

// One call of the sink flattened into a record of trace index, x and y; the defaulted == compares
// all three exactly, so the cache must give the plain computation's points value for value, with
// no tolerance.
struct Point {
  std::size_t trace;
  double x;
  double y;
  bool operator==(const Point&) const = default;
};

using Points = std::vector<Point>;
using Phases = std::array<double, kGeneratorCount>;

Phases PhasesOf(const GeneratorArray& bank) {
  Phases phases{};
  for (std::size_t k = 0; k < kGeneratorCount; ++k) phases[k] = bank[k].Phase.load(kBankOrder);
  return phases;
}

// Before every request each generator gets a distinct phase (generator 0 at 0.0, generator 7 at
// about 3.0247) and a frequency that is a multiple of the base (base 110 gives 110, 220, ... 880
// Hz), so a result that depended on the incoming phases would differ between the two banks.
void ScrambleAndSet(GeneratorArray& bank, double frequencyBase, double amplitude) {
  for (std::size_t k = 0; k < kGeneratorCount; ++k) {
    bank[k].Phase.store(0.4321 * static_cast<double>(k), kBankOrder);  // as the audio leaves it
    bank[k].Frequency.store(frequencyBase * static_cast<double>(k + 1), kBankOrder);
    bank[k].Amplitude.store(amplitude, kBankOrder);
  }
}

// A change between two requests, applied to the bank before the request.
struct Request {
  const char* name;
  int32_t n;
  double frequencyBase;  // generator k plays frequencyBase * k
  double amplitude;
};

// Each parameter is a whole sequence run against one cache, so every request after the first may
// be served from what the earlier ones left cached.
class PreviewCacheSequence : public testing::TestWithParam<std::vector<Request>> {};

TEST_P(PreviewCacheSequence, GivesWhatThePlainComputationGives) {
  PreviewCache cache;
  GeneratorArray cached;
  GeneratorArray plain;
  // Both banks are set identically before each request: the cached bank goes through the one
  // PreviewCache kept across the sequence, and the plain bank goes through ComputePreviewTraces
  // afresh every time.
  for (const Request& request : GetParam()) {
    ScrambleAndSet(cached, request.frequencyBase, request.amplitude);
    ScrambleAndSet(plain, request.frequencyBase, request.amplitude);
    Points fromCache, expected;
    cache.Compute(cached, request.n, [&](std::size_t t, PreviewPoint p) { fromCache.push_back({t, p.x, p.y}); });
    ComputePreviewTraces(plain, request.n, [&](std::size_t t, PreviewPoint p) { expected.push_back({t, p.x, p.y}); });
    // ASSERT stops this sequence on a length mismatch, before the element comparison runs on
    // traces of different lengths.
    ASSERT_EQ(fromCache.size(), expected.size()) << request.name;
    EXPECT_TRUE(fromCache == expected) << request.name;
    // Bit for bit, so that a -0.0 left for +0.0 would show.
    const Phases left = PhasesOf(cached), want = PhasesOf(plain);
    EXPECT_EQ(std::memcmp(left.data(), want.data(), sizeof left), 0) << request.name;
  }
}

// The first sequence grows, shrinks to a prefix, repeats, then changes the level and then the
// frequency with a longer request; the second covers zero and negative step counts; the third
// covers negative frequencies, then zero followed by negative zero, which are equal under == but
// differ in their bits.
INSTANTIATE_TEST_SUITE_P(Requests, PreviewCacheSequence,
                         testing::Values(std::vector<Request>{{"start", 1024, 110.0, 16384.0},
                                                              {"drag right", 1025, 110.0, 16384.0},
                                                              {"drag further", 4000, 110.0, 16384.0},
                                                              {"drag back", 64, 110.0, 16384.0},
                                                              {"same again", 64, 110.0, 16384.0},
                                                              {"level changed", 64, 110.0, 100.0},
                                                              {"frequency changed, longer", 32768, 97.25, 100.0}},
                                         std::vector<Request>{{"nothing", 0, 440.0, 32767.0},
                                                              {"negative", -5, 440.0, 32767.0},
                                                              {"one step", 1, 440.0, 32767.0},
                                                              {"none again", 0, 440.0, 32767.0}},
                                         std::vector<Request>{{"negative frequencies", 300, -12000.0, 32767.0},
                                                              {"zero", 300, 0.0, 32767.0},
                                                              {"negative zero", 300, -0.0, 32767.0}}),
                         [](const auto& param) { return "sequence" + std::to_string(param.index); });

// After 2048 steps are computed, a request for 100 is a prefix and leaves 2048 held; changing one
// generator's amplitude makes the next request replace the held steps with just the 100 asked for.
TEST(PreviewCache, RequestWithUnchangedInputsComputesNothing) {
  PreviewCache cache;
  GeneratorArray bank;
  ScrambleAndSet(bank, 110.0, 16384.0);
  const auto ignore = [](std::size_t, PreviewPoint) {};
  cache.Compute(bank, 2048, ignore);
  EXPECT_EQ(cache.CachedSteps(), 2048);
  cache.Compute(bank, 100, ignore);  // a prefix
  EXPECT_EQ(cache.CachedSteps(), 2048);
  bank[6].Amplitude.store(1.0, kBankOrder);
  cache.Compute(bank, 100, ignore);  // new inputs: only what is asked for
  EXPECT_EQ(cache.CachedSteps(), 100);
}

// NaN compares unequal to itself, so a plain == check would see every request here as changed; the
// held count staying at 10 shows identical NaN inputs are taken as unchanged.
TEST(PreviewCache, NanInputsAreRecognisedAsUnchanged) {
  PreviewCache cache;
  GeneratorArray bank;
  ScrambleAndSet(bank, std::numeric_limits<double>::quiet_NaN(), 16384.0);
  cache.Compute(bank, 10, [](std::size_t, PreviewPoint) {});
  cache.Compute(bank, 5, [](std::size_t, PreviewPoint) {});
  EXPECT_EQ(cache.CachedSteps(), 10);
  EXPECT_TRUE(std::isnan(bank[0].Phase.load()));
}

// One step past the limit: every point still reaches the sink, kPreviewTraceCount per step
// (counted in int64_t), none are kept, and generator 0's phase, which started at zero, has still
// been moved on.
TEST(PreviewCache, RequestsBeyondTheLimitAreComputedWithoutBeingKept) {
  PreviewCache cache;
  GeneratorArray bank;
  ScrambleAndSet(bank, 1.0, 1.0);
  int64_t points = 0;
  cache.Compute(bank, PreviewCache::kMaxCachedSteps + 1, [&](std::size_t, PreviewPoint) { ++points; });
  EXPECT_EQ(points, int64_t{PreviewCache::kMaxCachedSteps + 1} * int64_t{kPreviewTraceCount});
  EXPECT_EQ(cache.CachedSteps(), 0);
  EXPECT_NE(bank[0].Phase.load(), 0.0);
}

}  // namespace
