// The audio library against a real sound server that goes away and comes
// back, or stops answering and answers again (server_on_request.sh carries
// out the test's requests). SDL's device calls are interposed for the whole
// process: a device of SDL's opens as a card that plays for ever and never
// reports a loss, as ALSA's hardware device would where ALSA's default is
// the card itself, while a test here runs. A server's output must never end
// up there.
#include <SDL.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "BassTestSupport.h"
#include "Interposition.h"
#include "ServerListing.h"
#include "ServerRequests.h"

namespace {

// A device number SDL never gives out.
constexpr SDL_AudioDeviceID kCard = 1000;
std::atomic<int> sdlOpens{0};
// While a test here runs; the other tests of the program meet SDL as it is.
std::atomic<bool> sdlDevicesAreCards{false};

using interposition::Next;

}  // namespace

extern "C" {
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int capture, const SDL_AudioSpec* wanted,
                                      SDL_AudioSpec* granted, int changes) {
  static const auto next = Next<decltype(&SDL_OpenAudioDevice)>("SDL_OpenAudioDevice");
  if (!sdlDevicesAreCards) return next(device, capture, wanted, granted, changes);
  ++sdlOpens;
  *granted = *wanted;
  return kCard;
}

SDL_AudioStatus SDL_GetAudioDeviceStatus(SDL_AudioDeviceID device) {
  static const auto next = Next<decltype(&SDL_GetAudioDeviceStatus)>("SDL_GetAudioDeviceStatus");
  return device == kCard ? SDL_AUDIO_PLAYING : next(device);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID device) {
  static const auto next = Next<decltype(&SDL_CloseAudioDevice)>("SDL_CloseAudioDevice");
  if (device != kCard) next(device);
}

void SDL_LockAudioDevice(SDL_AudioDeviceID device) {
  static const auto next = Next<decltype(&SDL_LockAudioDevice)>("SDL_LockAudioDevice");
  if (device != kCard) next(device);
}

void SDL_UnlockAudioDevice(SDL_AudioDeviceID device) {
  static const auto next = Next<decltype(&SDL_UnlockAudioDevice)>("SDL_UnlockAudioDevice");
  if (device != kCard) next(device);
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID device, int pause) {
  static const auto next = Next<decltype(&SDL_PauseAudioDevice)>("SDL_PauseAudioDevice");
  if (device != kCard) next(device, pause);
}
}

namespace {

using namespace bass_test;
using server_requests::AskServer;

bool ServerHasAStream() { return !server_listing::Streams().empty(); }

// Runs `call` on a thread of its own and waits for it with the generous
// timeout: a call that waits on the server without a bound is caught, not
// waited for.
template <class Call>
auto Returns(Call call, decltype(call())& result) -> bool {
  auto pending = std::async(std::launch::async, call);
  if (!WaitFor([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; })) {
    std::thread([waiting = std::move(pending)]() mutable { waiting.wait(); }).detach();
    return false;
  }
  result = pending.get();
  return true;
}

class ServerLoss : public LibraryTest {
 protected:
  void SetUp() override { sdlDevicesAreCards = true; }
  void TearDown() override {
    LibraryTest::TearDown();
    sdlDevicesAreCards = false;
  }
};

// The server goes away while it plays: the watch keeps asking the server
// (the stand-in at its socket counts the asks) and opens nothing else, and
// once the server is back the output plays there again.
TEST_F(ServerLoss, AServersOutputComesBackOnTheServerAloneNeverOnACardOfSdls) {
  ASSERT_EQ(ListDevices().size(), 3u) << "expected No sound, Default and the null sink";
  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));
  ASSERT_TRUE(WaitForCount(calls, 3)) << "the server never asked for sound";

  ASSERT_TRUE(AskServer("stop"));
  EXPECT_TRUE(WaitFor([] { return server_requests::StandInConnections() >= 2; }))
      << "the watch stopped asking the server";
  ASSERT_TRUE(AskServer("start"));
  EXPECT_TRUE(WaitFor(ServerHasAStream)) << "the output did not come back on the server";
  const uint64_t callsBack = calls.load();
  EXPECT_TRUE(WaitForCount(calls, callsBack + 3)) << "the server does not ask for sound";
  EXPECT_EQ(sdlOpens.load(), 0) << "a device of SDL's took the server's output";
}

// The server stops answering (SIGSTOP) before the program looks: the list
// and the start-up return, without the server's devices, the default output
// opens without sound, and plays once the server answers again.
TEST_F(ServerLoss, AServerThatDoesNotAnswerHoldsNoCallAndPlaysOnceItAnswers) {
  ASSERT_TRUE(AskServer("pause"));
  std::vector<std::string> devices;
  ASSERT_TRUE(Returns(ListDevices, devices)) << "the listing waited on the server";
  EXPECT_EQ(devices, (std::vector<std::string>{"No sound", "Default"}));
  BOOL initialised = FALSE;
  ASSERT_TRUE(Returns([] { return BASS_Init(-1, kRate, 0, nullptr, nullptr); }, initialised))
      << "BASS_Init waited on the server";
  ASSERT_TRUE(initialised) << BASS_ErrorGetCode();
  std::atomic<uint64_t>& calls = NewCounter();
  ASSERT_TRUE(BASS_ChannelPlay(BASS_StreamCreate(kRate, 2, 0, CountingProc, &calls), FALSE));

  ASSERT_TRUE(AskServer("resume"));
  EXPECT_TRUE(WaitForCount(calls, 3)) << "the output did not play once the server answered";
  EXPECT_TRUE(ServerHasAStream());
  EXPECT_EQ(sdlOpens.load(), 0) << "a device of SDL's was opened";
}

}  // namespace
