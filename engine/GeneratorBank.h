// The eight generators' shared state and the fill routines of their audio
// streams.
//
// Thread rules: the window thread writes Frequency, Amplitude and Phase
// resets; each stream's fill routine runs on the audio library's thread and
// reads all three fields of its own generator afresh for every value and
// writes its Phase back. Every access is one relaxed atomic load or store of a
// whole double: no lock, no ordering between fields, last store wins. The
// phase step is a load and a store, never a read-modify-write, so a reset that
// lands between the two is overwritten; that is accepted. The preview's
// eight phases are set together (SetPhasesTogether), so that the eight
// generators stay in step.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace tone::kernels {
struct KernelSet;
}

inline constexpr int kGeneratorCount = 8;

// The audio thread may not lock, so the fields below must be real atomic
// instructions, never the library's fallback that hides a lock behind them.
static_assert(std::atomic<double>::is_always_lock_free, "the generator state is shared with the audio thread");
// The one order every access to the fields below uses (the thread rules above).
inline constexpr auto kBankOrder = std::memory_order_relaxed;

struct GeneratorState {
  std::atomic<double> Phase{0.0};      // half-cycles: the waveform is sin(pi * Phase)
  std::atomic<double> Frequency{0.0};  // Hz, any value; nothing here checks it
  std::atomic<double> Amplitude{0.0};  // 16-bit sample units, 0 to 32767
};

using GeneratorArray = std::array<GeneratorState, kGeneratorCount>;

// The one conversion of a frequency read from text (extended precision) to
// the double a GeneratorState keeps, for every path that stores one. Rounds to
// nearest; a value that would round to an infinity (a magnitude of at least
// the largest double plus half a unit in its last place, infinities
// included) cannot be stored and gives nothing. A NaN stays a NaN.
std::optional<double> StorableFrequency(long double value);
// What the user is shown for a frequency StorableFrequency refuses: the
// runtime's message for a floating-point overflow.
inline constexpr const char* kFrequencyOverflowMessage = "Floating point overflow";

// Generator k (1 to 8) is GeneratorBank[k - 1]. Static storage: it outlives
// the window, so a fill routine still running during shutdown never reaches
// freed memory.
extern GeneratorArray GeneratorBank;

// Sets all eight phases of `bank` at once, as the preview leaves them. Each
// is stored at once, and for the program's own bank (GeneratorBank) the
// fill routines take the eight up again together, at the start of the
// audio library's next pass over the streams. A pass calls the routines one
// after another, so a store that fell inside one found some routines
// already past it (they rendered their block from the old phases) and the
// rest not yet: the generators came out of step by up to a block, which
// changes the mix wherever it clips (measured: 240 frames between
// generators 1-4 and 6-8 after the start-up's preview, in about one start
// in 60). Taken up at a pass's start, the phases are in step again from
// that pass on. Window thread.
void SetPhasesTogether(GeneratorArray& bank, const std::array<double, kGeneratorCount>& phases);

// Stores phase 0 for generator `index` (0 to 7) of `bank`, as the program
// does when a generator starts or its frequency changes. Phases set
// together before, and not yet taken up, are no longer taken up for it: a
// set left from before a restart (computed for other frequencies, some of
// them 0) must not overwrite the phases the restart starts from. Window
// thread.
void ResetPhase(GeneratorArray& bank, std::size_t index);

// Audio thread, at the start of generator `index`'s fill routine (0 to 7):
// takes up the phases SetPhasesTogether set since the pass began, unless
// ResetPhase came after them. A pass
// begins where a routine is called that is not after the last one called in
// generator order: the library calls the playing streams' routines in the
// order their streams were created, which is the generators' order.
// Real-time safe: a few atomic loads and stores.
void TakeUpPhasesSetTogether(std::size_t index) noexcept;

// Fills `length` bytes of `buffer` with interleaved 16-bit little-endian
// values of `generator` (an odd last byte stays as it is) and returns
// `length`. Every value is TruncateToSample(ToneValue(...)) of ToneFormula.h,
// bit for bit. Real-time safe: no allocation, no lock, no call but the sine.
uint32_t FillGeneratorStream(GeneratorState& generator, void* buffer, uint32_t length);
// The same with a chosen version of the vectorised arithmetic (tests and
// measurements run each one the processor has).
uint32_t FillGeneratorStream(GeneratorState& generator, void* buffer, uint32_t length,
                             const tone::kernels::KernelSet& kernels);

// The fill routine of generator K's stream, with the audio library's stream
// callback contract: handle and user value are ignored, the whole buffer is
// filled and its length returned.
template <int K>
uint32_t GeneratorStreamProc(uint32_t /*handle*/, void* buffer, uint32_t length, void* /*user*/) {
  static_assert(K >= 1 && K <= kGeneratorCount, "generators are numbered 1 to 8");
  TakeUpPhasesSetTogether(K - 1);
  return FillGeneratorStream(GeneratorBank[K - 1], buffer, length);
}

using GeneratorStreamProcType = uint32_t(uint32_t, void*, uint32_t, void*);

namespace generator_detail {
template <std::size_t... I>
constexpr std::array<GeneratorStreamProcType*, kGeneratorCount> StreamProcs(std::index_sequence<I...>) {
  return {&GeneratorStreamProc<int(I) + 1>...};
}
}  // namespace generator_detail

// GeneratorStreamProcs[k - 1] is GeneratorStreamProc<k>, for code that walks
// the generators in a loop.
inline constexpr auto GeneratorStreamProcs = generator_detail::StreamProcs(std::make_index_sequence<kGeneratorCount>{});
