// What a test run by server_on_request.sh asks of its sound server: start,
// stop (a stand-in then counts the clients that ask), stop with SIGSTOP,
// continue. Each request waits until the script has carried it out.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BassTestSupport.h"

namespace server_requests {

// Starting PipeWire with its session bus and WirePlumber takes a few
// seconds on a loaded machine.
inline constexpr std::chrono::seconds kRequestTimeout{30};

// Asks for `request` ("start", "stop", "pause", "resume"); true once it is
// carried out. False when the test was not run by server_on_request.sh.
inline bool AskServer(const std::string& request) {
  static int number = 0;
  const char* folder = std::getenv("SINEFOLD_SERVER_REQUESTS");
  if (folder == nullptr) return false;
  const std::filesystem::path requests(folder);
  const std::string name = std::to_string(++number);
  std::ofstream(requests / (name + ".part")) << request << '\n';
  std::filesystem::rename(requests / (name + ".part"), requests / name);
  const std::filesystem::path done = requests / (name + ".done");
  if (!bass_test::WaitFor([&] { return std::filesystem::exists(done); }, kRequestTimeout)) return false;
  std::string outcome;
  std::ifstream(done) >> outcome;
  return outcome == "ok";
}

// How many connections the stand-in put up by "stop" has taken so far.
inline int StandInConnections() {
  const char* file = std::getenv("SINEFOLD_STAND_IN_COUNT");
  int count = 0;
  if (file != nullptr) std::ifstream(file) >> count;
  return count;
}

}  // namespace server_requests
