// The software mix of all playing streams.
#include "Mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bass {

namespace {

// A handle carries its slot in the low bits and a serial number above them,
// so a handle freed by ReleaseAll is never mistaken for a later stream.
constexpr unsigned kSlotBits = 6;
static_assert((1u << kSlotBits) == kMaxStreams);
constexpr uint32_t kSerialMask = (1u << (32 - kSlotBits)) - 1;

std::size_t SlotOf(HSTREAM handle) { return handle & (kMaxStreams - 1); }

SlotMask BitOf(std::size_t slot) { return SlotMask{1} << slot; }

int16_t ClampToSample(float value) { return static_cast<int16_t>(std::lrint(std::clamp(value, -32768.0f, 32767.0f))); }

}  // namespace

HSTREAM Mixer::Create(uint32_t channels, STREAMPROC* proc, void* user) {
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    Slot& slot = slots_[index];
    if (slot.handle.load(std::memory_order_relaxed) != 0) continue;
    serial_ = (serial_ % kSerialMask) + 1;  // 1 .. kSerialMask: never a zero handle
    slot.proc = proc;
    slot.user = user;
    slot.channels = channels;
    neverStarted_ |= BitOf(index);
    const HSTREAM handle = (serial_ << kSlotBits) | static_cast<HSTREAM>(index);
    slot.handle.store(handle, std::memory_order_release);
    return handle;
  }
  return 0;
}

Mixer::Slot* Mixer::Find(HSTREAM handle) {
  if (handle == 0) return nullptr;
  Slot& slot = slots_[SlotOf(handle)];
  return slot.handle.load(std::memory_order_relaxed) == handle ? &slot : nullptr;
}

bool Mixer::SetPlaying(HSTREAM handle, bool playing) {
  Slot* slot = Find(handle);
  if (slot == nullptr) return false;
  const SlotMask bit = BitOf(SlotOf(handle));
  if (!playing) {
    requested_ &= ~bit;
    held_ &= ~bit;
  } else {
    requested_ |= bit;
    if (neverStarted_ & bit) {
      neverStarted_ &= ~bit;
      held_ |= bit;
    }
  }
  if (neverStarted_ == 0) held_ = 0;  // the set is complete: it starts now
  Publish();
  return true;
}

// The playing streams go out in one store, so a renderer never sees part of
// a set. Playing is stored first: a renderer that sees a stream no longer
// held then also sees it playing.
void Mixer::Publish() {
  playing_.store(requested_ & ~held_, std::memory_order_release);
  publishedHeld_.store(held_, std::memory_order_release);
}

void Mixer::ReleaseAll() {
  for (Slot& slot : slots_) {
    slot.handle.store(0, std::memory_order_relaxed);
    slot.proc = nullptr;
    slot.user = nullptr;
    slot.channels = 0;
  }
  requested_ = 0;
  neverStarted_ = 0;
  held_ = 0;
  Publish();
  lastHeld_ = 0;
  released_ = 0;
}

void Mixer::Render(int16_t* out, uint32_t frames) noexcept {
  ReleaseHeldStreams();
  while (frames > 0) {
    const uint32_t block = std::min(frames, kBufferFrames);
    RenderBlock(out, block, StreamsToRender());
    out += std::size_t{block} * kOutputChannels;
    frames -= block;
  }
}

void Mixer::RenderBlock(int16_t* out, uint32_t frames, SlotMask streams) noexcept {
  const std::size_t values = std::size_t{frames} * kOutputChannels;
  std::fill_n(mixBlock_.begin(), values, 0.0f);
  for (; streams != 0; streams &= streams - 1) AddStream(slots_[std::countr_zero(streams)], frames);
  const float volume = volume_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < values; ++i) out[i] = ClampToSample(mixBlock_[i] * volume);
}

// Once per render call: the held streams that waited through the whole of
// the last call with no start after theirs play from now on. A start shows
// as a stream in the held set that the last call did not see: one load, so
// the set and the starts it holds are always seen together. A held stream
// leaves the set only as its set completes (it then plays), as it is paused
// or stopped, or as every stream is released, so a stream new in the set is
// a new start.
void Mixer::ReleaseHeldStreams() noexcept {
  if (heldReadHook_ != nullptr) heldReadHook_(heldReadHookContext_);
  const SlotMask held = publishedHeld_.load(std::memory_order_acquire);
  const bool newStart = (held & ~lastHeld_) != 0;
  if (!newStart) released_ |= held & lastHeld_;
  released_ &= held;
  lastHeld_ = held;
}

// Before each block: the streams playing now, and the released ones still
// held (neither paused nor stopped since). Held is read first: a renderer
// that sees a stream no longer held also sees it playing (Publish).
SlotMask Mixer::StreamsToRender() noexcept {
  const SlotMask held = publishedHeld_.load(std::memory_order_acquire);
  const SlotMask playing = playing_.load(std::memory_order_acquire);
  return playing | (released_ & held);
}

void Mixer::AddStream(Slot& slot, uint32_t frames) noexcept {
  const uint32_t values = frames * slot.channels;
  const uint32_t bytes = values * sizeof(int16_t);
  const HSTREAM handle = slot.handle.load(std::memory_order_relaxed);
  // A routine that writes less than asked for leaves silence in the rest.
  const uint32_t written = std::min(slot.proc(handle, streamBlock_.data(), bytes, slot.user), bytes);
  std::fill(streamBlock_.begin() + written / sizeof(int16_t), streamBlock_.begin() + values, int16_t{0});
  // The routines write little-endian samples, which is this machine's order.
  if (slot.channels == kOutputChannels) {
    for (uint32_t i = 0; i < values; ++i) mixBlock_[i] += streamBlock_[i];
  } else {
    for (uint32_t frame = 0; frame < frames; ++frame) {
      mixBlock_[2 * frame] += streamBlock_[frame];
      mixBlock_[2 * frame + 1] += streamBlock_[frame];
    }
  }
}

}  // namespace bass
