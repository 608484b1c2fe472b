// The audio library on a real sound server whose device goes away while it
// plays: the output neither hangs nor crashes, opens a new stream on the
// sink the server has left, or, with none left, on the one that comes next,
// and opening the lost device again fails with an error the program can
// show. What it costs meanwhile is measured in bench/ (a spinning output
// would take a core: BM_CpuWhileTheDeviceIsGone). Run by
// with_sound_server.sh, which starts the server.
#include <cstdlib>
#include <string>
#include <vector>

#include "BassTestSupport.h"
#include "ServerListing.h"

namespace {

using namespace bass_test;
using server_listing::ServerSinkCount;
using server_listing::Stream;
using server_listing::Streams;

void UnloadNullSink() {
  ASSERT_EQ(
      std::system("pactl unload-module \"$(pactl list short modules | awk '/module-null-sink/ {print $1; exit}')\""),
      0);
}

// A null sink the lost device's name does not match.
void LoadAnotherSink() {
  ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=sinefold_later "
                        "sink_properties=device.description=Later >/dev/null"),
            0);
}

class DeviceLoss : public LibraryTest {};

TEST_F(DeviceLoss, PlayingDeviceRemovedThenTheOutputGoesOnWhereTheServerPlaysAndReopeningItFailsCleanly) {
  ASSERT_EQ(ListDevices().size(), 3u) << "expected No sound, Default and the null sink";

  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_Init(2, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));
  ASSERT_TRUE(WaitForCount(calls, 1)) << "the device never asked for sound";
  const std::vector<Stream> before = Streams();
  ASSERT_EQ(before.size(), 1u) << "the server does not list the stream";

  UnloadNullSink();
  ASSERT_TRUE(WaitFor([&] { return Streams() != before; })) << "the server kept the stream on the removed sink";
  // PulseAudio ends the stream with its sink, and has none left: the output
  // waits for one. PipeWire puts up a dummy output.
  if (ServerSinkCount() == 0) LoadAnotherSink();
  // A stream of its own, on a sink the server has now: not the old one moved.
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<Stream> now = Streams();
    return now.size() == 1 && now[0].index != before[0].index && now[0].sink != before[0].sink;
  })) << "no new stream on the sink the server has left";
  const uint64_t callsBack = calls.load();
  EXPECT_TRUE(WaitForCount(calls, callsBack + 10)) << "the new stream is not fed";
  EXPECT_TRUE(BASS_Free());

  // The program keeps the list it read at start-up, so it asks for the same
  // positions again.
  EXPECT_FALSE(BASS_Init(2, kRate, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_OPEN);
  EXPECT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  EXPECT_TRUE(BASS_Free());
  EXPECT_TRUE(BASS_Init(BASS_DEVICE_NOSOUND, kRate, 0, nullptr, nullptr));  // still usable
  EXPECT_TRUE(BASS_Free());
}

}  // namespace
