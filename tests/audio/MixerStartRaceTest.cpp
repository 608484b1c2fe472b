// The mixer's group start against a start that lands inside a render call,
// at the one moment that can split a group: just before the call reads the
// held set. The mixer's hook puts the start there, every time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "Mixer.h"

namespace {

// Counts the frames a stream was asked for.
DWORD FrameCountingProc(HSTREAM, void* buffer, DWORD length, void* user) {
  *static_cast<uint64_t*>(user) += length / (2 * sizeof(int16_t));
  std::memset(buffer, 0, length);
  return length;
}

struct StartInsideARender {
  bass::Mixer* mixer;
  HSTREAM stream;
  bool started = false;
};

// Streams started one call at a time, with a render call between two
// starts, begin on one frame. Here the second start comes as the render
// call is about to read the held set: the call must see it as a start, and
// hold both, or the first would begin a call ahead of the second.
TEST(MixerGroupStart, AStartJustBeforeACallReadsTheHeldSetKeepsTheGroupTogether) {
  bass::Mixer mixer;
  std::array<uint64_t, 3> frames{};
  const HSTREAM first = mixer.Create(2, FrameCountingProc, &frames[0]);
  const HSTREAM second = mixer.Create(2, FrameCountingProc, &frames[1]);
  ASSERT_NE(mixer.Create(2, FrameCountingProc, &frames[2]), 0u);  // never started: the group stays open
  std::array<int16_t, 2 * 256> out{};

  ASSERT_TRUE(mixer.SetPlaying(first, true));
  mixer.Render(out.data(), 256);  // sees the first start
  StartInsideARender start{&mixer, second};
  mixer.SetHeldReadHook(
      [](void* context) {
        auto& inside = *static_cast<StartInsideARender*>(context);
        if (inside.started) return;
        inside.started = inside.mixer->SetPlaying(inside.stream, true);
      },
      &start);
  mixer.Render(out.data(), 256);
  ASSERT_TRUE(start.started);
  mixer.SetHeldReadHook(nullptr, nullptr);
  mixer.Render(out.data(), 256);
  mixer.Render(out.data(), 256);

  EXPECT_GT(frames[0], 0u) << "the held streams never began";
  EXPECT_EQ(frames[0], frames[1]) << "the group began split";
  EXPECT_EQ(frames[2], 0u);
}

}  // namespace
