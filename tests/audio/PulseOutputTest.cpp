// The libpulse route against a server that is not there or never answers:
// the two are told apart, a silent one is waited for once and never longer
// than the caller allows, so that the library neither hangs on it nor takes
// it for no server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "BassTestSupport.h"
#include "Mixer.h"
#include "PulseOutput.h"
#include "PulseServer.h"
#include "SdlOutput.h"
#include "StandInServer.h"

namespace {

// A folder of its own for the socket, removed with everything in it.
class SocketFolder {
 public:
  SocketFolder() {
    char pattern[] = "/tmp/sinefold-pulse-test.XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~SocketFolder() {
    if (path_.empty()) return;
    unlink(Socket().c_str());
    rmdir(path_.c_str());
  }
  SocketFolder(const SocketFolder&) = delete;
  SocketFolder& operator=(const SocketFolder&) = delete;
  std::string Socket() const { return path_ + "/native"; }
  bool Made() const { return !path_.empty(); }

 private:
  std::string path_;
};

// Points libpulse at a socket in a folder of its own.
class PulseRoute : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    ASSERT_EQ(setenv("PULSE_SERVER", ("unix:" + folder_.Socket()).c_str(), 1), 0);
  }
  SocketFolder folder_;
};

// Nothing at the address: no server, and nothing to wait for. The listing
// and the output on such a connection fail without asking it anything.
TEST_F(PulseRoute, NothingAtTheAddressIsNoServer) {
  bass::ServerLink link;
  std::unique_ptr<bass::PulseConnection> connection;
  EXPECT_EQ(link.Connect(bass::AnswerLimit::FromNow(), connection), bass::ServerReply::Absent);
  EXPECT_EQ(connection, nullptr);

  const std::unique_ptr<bass::PulseConnection> absent = bass::PulseConnection::Begin();
  ASSERT_EQ(absent->AwaitReply(bass::AnswerLimit::FromNow()), bass::ServerReply::Absent);
  std::vector<bass::PulseSink> sinks{{"kept", "kept"}};
  EXPECT_EQ(bass::ListPulseSinks(*absent, bass::AnswerLimit::FromNow(), sinks), bass::ServerReply::Absent);
  EXPECT_EQ(sinks.size(), 1u) << "a failed listing changed the list";
}

// A server that takes the connection and never answers is told apart from
// none, and waited for once: the attempt is kept, and the next callers learn
// at once that it is still unanswered, without a connection of their own.
TEST_F(PulseRoute, ASilentServerIsWaitedForOnce) {
  stand_in::StandInServer server(folder_.Socket(), stand_in::Answer::Never);
  ASSERT_TRUE(server.Listening());
  bass::ServerLink link;
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(testing::Message() << "call " << call);
    std::unique_ptr<bass::PulseConnection> connection;
    EXPECT_EQ(link.Connect(bass::AnswerLimit::FromNow(), connection), bass::ServerReply::Silent);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(server.Connections(), 1);
  }
}

// A wait for a silent server ends at the caller's stop request, however far
// its deadline: the library's watch is stopped so by BASS_Free, and the next
// BASS_Init must not wait for its attempt. The test's timeout catches a wait
// that goes on.
TEST_F(PulseRoute, AStopEndsAWaitForASilentServer) {
  stand_in::StandInServer server(folder_.Socket(), stand_in::Answer::Never);
  ASSERT_TRUE(server.Listening());
  std::stop_source stop;
  const bass::AnswerLimit anHourAway{bass::AnswerLimit::FromNow().deadline + 3600 * PA_USEC_PER_SEC, stop.get_token()};
  bass::ServerLink link;
  auto connecting = std::async(std::launch::async, [&] {
    std::unique_ptr<bass::PulseConnection> connection;
    return link.Connect(anHourAway, connection);
  });
  ASSERT_TRUE(bass_test::WaitFor([&] { return server.Connections() == 1; })) << "the server was never asked";
  stop.request_stop();
  ASSERT_TRUE(bass_test::WaitFor([&] { return connecting.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the wait went on after the stop";
  EXPECT_EQ(connecting.get(), bass::ServerReply::Silent);
}

// A latency the user gives libpulse replaces the stream's attributes, and is
// what the output keeps up; one libpulse cannot read changes nothing, as in
// libpulse itself.
TEST(UserLatency, IsTakenWhereLibpulseTakesIt) {
  const struct {
    const char* value;
    std::optional<pa_usec_t> latency;
  } cases[] = {{nullptr, std::nullopt},
               {"", std::nullopt},
               {"40", 40 * PA_USEC_PER_MSEC},
               {"1", PA_USEC_PER_MSEC},
               {"0", std::nullopt},
               {"40ms", std::nullopt},
               {"-5", std::nullopt},
               {"4294967295", pa_usec_t{4294967295} * PA_USEC_PER_MSEC},
               {"4294967296", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    if (c.value == nullptr) {
      ASSERT_EQ(unsetenv("PULSE_LATENCY_MSEC"), 0);
    } else {
      ASSERT_EQ(setenv("PULSE_LATENCY_MSEC", c.value, 1), 0);
    }
    EXPECT_EQ(bass::UserLatency(), c.latency);
  }
  unsetenv("PULSE_LATENCY_MSEC");
}

// SDL's variable names the driver the user wants: SDL then takes every
// output, even where a server would answer libpulse; the server is still
// asked first wherever that driver could reach it, so that a silent one is
// never handed to it.
TEST(RouteChoice, IsLeftToSdlWhenTheUserChoseAnSdlDriver) {
  const struct {
    const char* value;
    bool pulseWanted;
    bool mayReachServer;
  } cases[] = {{nullptr, true, true},       {"", true, true},         {"pipewire", false, true},
               {"pulseaudio", false, true}, {"alsa", false, true},    {"dummy", false, false},
               {"disk", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    if (c.value == nullptr) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", c.value, 1);
    }
    EXPECT_EQ(bass::PulseWanted(), c.pulseWanted);
    EXPECT_EQ(bass::SdlDriverMayReachServer(), c.mayReachServer);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
