// The stream slots of the audio library and the mix that feeds the output.
//
// Thread rules: Create, SetPlaying, ReleaseAll and SetVolume run on the
// control thread under the library's lock; Render runs on the audio thread
// and takes no lock. A slot's routine, user value and channel count are
// written before its handle and its start are published (release) and are
// read only after the stream is seen playing (acquire). ReleaseAll may only
// run while nothing renders, which the output guarantees by stopping first.
//
// Streams created together start together. The output runs while a caller
// creates its streams and starts them one call at a time, so a block could
// fall between two starts and the streams would begin a block apart, out of
// the phase relation the caller set up. A stream's first start is therefore
// held while any stream that was created has never been started (the set
// being started); once none is left, the set is published in one store and
// begins on one frame. The hold lasts only while starts keep coming: a held
// stream plays from the first render call before which a whole call went by
// with no new start, so a start beside a stream that is never started is
// late by one device buffer at most, at any rate. A render call tells a new
// start by the held set itself, read once: a stream in it that the last call
// did not see. So a start can never be seen in the set and missed as a start.
//
// Which streams play is read again before each block of a call: a pause or
// stop that has returned is obeyed from the next block on, however many
// blocks one call renders (a device asking for much at once after a stall,
// or at a high rate).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "bass.h"

namespace bass {

inline constexpr std::size_t kMaxStreams = 64;
inline constexpr uint32_t kOutputChannels = 2;

// The most frames one call of the mixer renders, and the block the "No
// sound" output renders at a time (21.3 ms at 48000 Hz), so that such a call
// calls every fill routine once. A device asks for shorter callbacks (see
// SdlOutput.cpp); the mixer renders any count, in blocks of at most this.
inline constexpr uint32_t kBufferFrames = 1024;

// Render takes no lock, so what it shares with the control thread must be
// real atomic instructions, never the library's lock-based fallback.
static_assert(std::atomic<HSTREAM>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free &&
                  std::atomic<float>::is_always_lock_free,
              "the stream slots and the volume are shared with the audio thread");
// One bit per slot: which streams play is published in a single store.
using SlotMask = uint64_t;
static_assert(kMaxStreams == 8 * sizeof(SlotMask));

class Mixer {
 public:
  // Takes a free slot for a paused stream; 0 when every slot is taken.
  HSTREAM Create(uint32_t channels, STREAMPROC* proc, void* user);
  // Starts or halts a stream; false for a handle that is not a live stream.
  bool SetPlaying(HSTREAM handle, bool playing);
  // Forgets every stream; their handles become unknown.
  void ReleaseAll();
  // The master volume, 1.0 until set. ReleaseAll keeps it: it belongs to
  // the library, and the next output plays at it.
  void SetVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }

  // Audio thread: mixes `frames` stereo frames of every playing stream into
  // `out`, applies the volume and clamps to full scale, a block of
  // kBufferFrames at a time. Real-time safe.
  void Render(int16_t* out, uint32_t frames) noexcept;

  // Tests only: `hook` runs on the audio thread at the start of each render
  // call, just before the call reads the held set, so that a test can put a
  // start exactly there. Set while nothing renders; null in the library.
  using RenderHook = void (*)(void* context);
  void SetHeldReadHook(RenderHook hook, void* context) {
    heldReadHook_ = hook;
    heldReadHookContext_ = context;
  }

 private:
  struct Slot {
    std::atomic<HSTREAM> handle{0};
    STREAMPROC* proc = nullptr;
    void* user = nullptr;
    uint32_t channels = 0;
  };

  Slot* Find(HSTREAM handle);
  void Publish();
  void ReleaseHeldStreams() noexcept;
  SlotMask StreamsToRender() noexcept;
  void RenderBlock(int16_t* out, uint32_t frames, SlotMask streams) noexcept;
  void AddStream(Slot& slot, uint32_t frames) noexcept;

  std::array<Slot, kMaxStreams> slots_;
  std::atomic<float> volume_{1.0f};
  uint32_t serial_ = 0;
  // Control thread: what callers asked to play, the streams created and
  // never started, and the first starts held until none of those is left.
  SlotMask requested_ = 0;
  SlotMask neverStarted_ = 0;
  SlotMask held_ = 0;
  // The renderer's view of the control thread's state: the streams that
  // play, and `held_` as last published.
  std::atomic<SlotMask> playing_{0};
  std::atomic<SlotMask> publishedHeld_{0};
  // Audio thread only: the held set the last render call saw, and the held
  // streams it plays on its own since their burst of starts ended.
  SlotMask lastHeld_ = 0;
  SlotMask released_ = 0;
  RenderHook heldReadHook_ = nullptr;
  void* heldReadHookContext_ = nullptr;
  std::array<int16_t, kBufferFrames * kOutputChannels> streamBlock_{};
  std::array<float, kBufferFrames * kOutputChannels> mixBlock_{};
};

}  // namespace bass
