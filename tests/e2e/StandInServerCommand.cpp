// A stand-in sound server for the end-to-end scripts: listens at PATH until
// SIGTERM, holding every connection without a word ("silent") or closing it
// at once ("closing"), and writes the number of connections taken so far
// into COUNT_FILE after each one (it starts at 0).
//
// usage: stand_in_server silent|closing PATH COUNT_FILE
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "StandInServer.h"

namespace {

void WriteCount(const std::string& file, int count) {
  // Through a file of its own and a rename, so a reader never sees half.
  const std::string part = file + ".part";
  std::ofstream(part) << count << '\n';
  std::rename(part.c_str(), file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "silent") != 0 && std::strcmp(argv[1], "closing") != 0)) {
    std::fprintf(stderr, "usage: stand_in_server silent|closing PATH COUNT_FILE\n");
    return 2;
  }
  const std::string countFile = argv[3];
  // Blocked before the acceptor starts, so that only sigwait takes SIGTERM.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  unlink(argv[2]);  // a socket left by a server that was killed
  WriteCount(countFile, 0);
  const stand_in::Answer answer = std::strcmp(argv[1], "silent") == 0 ? stand_in::Answer::Never
                                                                     : stand_in::Answer::Closes;
  {
    const stand_in::StandInServer server(argv[2], answer, [&](int count) { WriteCount(countFile, count); });
    if (!server.Listening()) {
      std::perror("stand_in_server: listen");
      return 1;
    }
    int signal = 0;
    sigwait(&ending, &signal);
  }
  unlink(argv[2]);
  return 0;
}
