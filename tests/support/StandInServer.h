// A stand-in for a sound server at a socket path: it accepts every
// connection and either holds it without a word (a server stopped with
// SIGSTOP, or wedged, looks the same to a client) or closes it at once (a
// server that went away, for a client that keeps asking). It counts the
// connections it took. Header-only, for the unit tests and the stand-in
// program of the end-to-end tests.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace stand_in {

enum class Answer { Never, Closes };

class StandInServer {
 public:
  // `taken` runs on the accepting thread after each connection is taken,
  // with the count so far.
  StandInServer(const std::string& path, Answer answer, std::function<void(int)> taken = {})
      : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)), answer_(answer), taken_(std::move(taken)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 8) == 0;
    if (listening_) acceptor_ = std::thread([this] { AcceptAll(); });
  }
  ~StandInServer() {
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);  // ends the accept under way
    if (acceptor_.joinable()) acceptor_.join();
    for (const int held : held_) close(held);
    if (fd_ >= 0) close(fd_);
  }
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;
  bool Listening() const { return listening_; }
  int Connections() const { return connections_.load(); }

 private:
  void AcceptAll() {
    for (int accepted; (accepted = accept(fd_, nullptr, nullptr)) >= 0;) {
      if (answer_ == Answer::Closes) {
        close(accepted);
      } else {
        held_.push_back(accepted);
      }
      const int count = ++connections_;
      if (taken_) taken_(count);
    }
  }

  int fd_;
  Answer answer_;
  std::function<void(int)> taken_;
  bool listening_ = false;
  std::vector<int> held_;  // the acceptor's until it is joined
  std::atomic<int> connections_{0};
  std::thread acceptor_;
};

}  // namespace stand_in
