// The libpulse route against a server that is not there or never answers:
// it must report no server, within its own time limit, so that the library
// neither hangs on it nor takes it for a server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Mixer.h"
#include "PulseOutput.h"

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

// A socket that takes connections into its backlog and never reads them: a
// server that hangs after its socket was made.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 8) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool Listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

TEST(PulseRoute, AServerThatIsAbsentOrNeverAnswersIsNoServer) {
  for (const bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "a socket that never answers" : "no socket at all");
    SocketFolder folder;
    ASSERT_TRUE(folder.Made());
    std::unique_ptr<SilentServer> server;
    if (listening) {
      server = std::make_unique<SilentServer>(folder.Socket());
      ASSERT_TRUE(server->Listening());
    }
    ASSERT_EQ(setenv("PULSE_SERVER", ("unix:" + folder.Socket()).c_str(), 1), 0);

    std::vector<bass::PulseSink> sinks{{"kept", "kept"}};
    EXPECT_FALSE(bass::ListPulseSinks(sinks));
    EXPECT_EQ(sinks.size(), 1u) << "a failed listing changed the list";
    bass::Mixer mixer;
    bool serverAnswered = true;
    EXPECT_EQ(bass::PulseOutput::Open(nullptr, 48000, mixer, serverAnswered), nullptr);
    EXPECT_FALSE(serverAnswered);
  }
}

// The target follows the server by the name it gives: pipewire-pulse grants
// a shorter queue for the same target than PulseAudio.
TEST(PulseRoute, AsksPipeWireForALongerTargetThanPulseAudio) {
  const struct {
    const char* name;
    uint32_t targetMsec;
  } cases[] = {{"PulseAudio (on PipeWire 0.3.65)", 32}, {"PulseAudio (on PipeWire 1.2.7)", 32},
               {"pulseaudio", 20}, {"", 20}, {nullptr, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name == nullptr ? "no name" : c.name);
    EXPECT_EQ(bass::ServerTargetMsec(c.name), c.targetMsec);
  }
}

// SDL's variable names the driver the user wants: SDL then takes every
// output, even where a server would answer libpulse.
TEST(PulseRoute, IsLeftToSdlWhenTheUserChoseAnSdlDriver) {
  const struct {
    const char* value;
    bool wanted;
  } cases[] = {{nullptr, true}, {"", true}, {"pipewire", false}, {"alsa", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    if (c.value == nullptr) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", c.value, 1);
    }
    EXPECT_EQ(bass::PulseWanted(), c.wanted);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
