// The generator bank and the stream fill routine.
#include "GeneratorBank.h"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cmath>

#include "ToneFormula.h"
#include "ToneKernels.h"

GeneratorArray GeneratorBank;

namespace {

constexpr std::size_t kBlock = tone::kernels::kBlock;

// The smallest magnitude that rounds to infinity as a double: the largest
// double plus half a unit in its last place (the tie goes to the even
// neighbour, which is the infinity). Exact in extended precision.
constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p+1023L;

void StoreLittleEndian(unsigned char* out, int32_t value) {
  const auto bits = static_cast<uint16_t>(value);
  out[0] = static_cast<unsigned char>(bits & 0xFFu);
  out[1] = static_cast<unsigned char>(bits >> 8);
}

// The phases SetPhasesTogether set for GeneratorBank, and how far the fill
// routines have taken them up. The window thread writes `phases` and then
// `published` (release); the rest is the audio thread's (atomics only so
// that a replacement output's thread, which may take over, reads what the
// last one wrote).
struct PhasesSetTogether {
  std::array<std::atomic<double>, kGeneratorCount> phases{};
  std::atomic<uint64_t> published{0};
  std::atomic<std::size_t> lastCalled{kGeneratorCount};  // none yet: the first call begins a pass
  std::atomic<uint64_t> passSet{0};                       // the set the current pass takes up
  std::array<std::atomic<uint64_t>, kGeneratorCount> takenUp{};
  // The window thread's: the last set ResetPhase cancelled, per generator.
  std::array<std::atomic<uint64_t>, kGeneratorCount> cancelled{};
};

PhasesSetTogether phasesSetTogether;

}  // namespace

void SetPhasesTogether(GeneratorArray& bank, const std::array<double, kGeneratorCount>& phases) {
  for (std::size_t k = 0; k < kGeneratorCount; ++k) bank[k].Phase.store(phases[k], kBankOrder);
  if (&bank != &GeneratorBank) return;
  PhasesSetTogether& set = phasesSetTogether;
  for (std::size_t k = 0; k < kGeneratorCount; ++k) set.phases[k].store(phases[k], std::memory_order_relaxed);
  set.published.store(set.published.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void ResetPhase(GeneratorArray& bank, std::size_t index) {
  if (&bank == &GeneratorBank) {
    // Before the store: a routine that takes the set up after this sees it
    // cancelled, and one that took it up before is overwritten by the store.
    PhasesSetTogether& set = phasesSetTogether;
    set.cancelled[index].store(set.published.load(std::memory_order_relaxed), std::memory_order_release);
  }
  bank[index].Phase.store(+0.0, kBankOrder);
}

void TakeUpPhasesSetTogether(std::size_t index) noexcept {
  PhasesSetTogether& set = phasesSetTogether;
  if (index <= set.lastCalled.load(std::memory_order_relaxed)) {
    set.passSet.store(set.published.load(std::memory_order_acquire), std::memory_order_relaxed);
  }
  set.lastCalled.store(index, std::memory_order_relaxed);
  const uint64_t pass = set.passSet.load(std::memory_order_relaxed);
  if (set.takenUp[index].load(std::memory_order_relaxed) == pass) return;
  set.takenUp[index].store(pass, std::memory_order_relaxed);
  if (set.cancelled[index].load(std::memory_order_acquire) == pass) return;
  GeneratorBank[index].Phase.store(set.phases[index].load(std::memory_order_relaxed), kBankOrder);
}

std::optional<double> StorableFrequency(long double value) {
  if (std::fabs(value) >= kDoubleOverflowThreshold) return std::nullopt;
  return static_cast<double>(value);
}

uint32_t FillGeneratorStream(GeneratorState& generator, void* buffer, uint32_t length) {
  return FillGeneratorStream(generator, buffer, length, tone::kernels::Active());
}

// The fields are read and the phase stepped value by value, exactly as a
// loop computing one value at a time would; only the sines of a block are
// computed together once its phases and levels are known. Nobody can read the
// buffer before the routine returns, so the later computation of a value
// cannot be told apart from the earlier one.
uint32_t FillGeneratorStream(GeneratorState& generator, void* buffer, uint32_t length,
                             const tone::kernels::KernelSet& kernels) {
  auto* out = static_cast<unsigned char*>(buffer);
  const uint32_t values = length / 2;
  tone::PhaseStepper stepper;
  // Entries past a short last block are left from the block before (or zero)
  // and ignored.
  std::array<double, kBlock> phases{};
  std::array<double, kBlock> amplitudes{};
  std::array<double, kBlock> gaps{};
  std::array<int32_t, kBlock> samples;
  // The phase this routine stored last. Its value read back is the same
  // bits unless another thread stored since, so the stepping goes on from
  // the register and takes the value read only when it differs: the next
  // step then need not wait for its own store to come back from memory.
  double stepped = generator.Phase.load(kBankOrder);
  for (uint32_t first = 0; first < values; first += kBlock) {
    const auto count = static_cast<uint32_t>(std::min<std::size_t>(kBlock, values - first));
    for (uint32_t i = 0; i < count; ++i) {
      // All three fields are read for every value: a change made by the
      // window thread takes effect at the very next value, also within a
      // buffer.
      double phase = stepped;
      const double stored = generator.Phase.load(kBankOrder);
      if (std::bit_cast<uint64_t>(stored) != std::bit_cast<uint64_t>(stepped)) [[unlikely]] phase = stored;
      phases[i] = phase;
      gaps[i] = tone::ArgumentGap(phase);
      amplitudes[i] = generator.Amplitude.load(kBankOrder);
      stepped = stepper.Next(phase, generator.Frequency.load(kBankOrder));
      generator.Phase.store(stepped, kBankOrder);
    }
    for (uint64_t exact = kernels.samples(phases.data(), amplitudes.data(), gaps.data(), count, samples.data());
         exact != 0; exact &= exact - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(exact));
      samples[i] = tone::TruncateToSample(tone::ToneValue(phases[i], amplitudes[i]));
    }
    for (uint32_t i = 0; i < count; ++i) StoreLittleEndian(out + 2 * (std::size_t{first} + i), samples[i]);
  }
  return length;
}
