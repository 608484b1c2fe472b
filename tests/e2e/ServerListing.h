// What the sound server lists, read with pactl, for the tests that drive the
// audio library against a real server.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace server_listing {

// The lines `pactl list short WHAT` prints, each split at its tabs; empty when
// pactl fails.
inline std::vector<std::vector<std::string>> ServerList(const char* what) {
  const std::string command = std::string("pactl list short ") + what + " 2>/dev/null";
  std::vector<std::vector<std::string>> lines;
  FILE* listing = popen(command.c_str(), "r");
  if (listing == nullptr) return lines;
  std::vector<std::string> line(1);
  for (int c = std::fgetc(listing); c != EOF; c = std::fgetc(listing)) {
    if (c == '\n') {
      lines.push_back(std::move(line));
      line.assign(1, "");
    } else if (c == '\t') {
      line.emplace_back();
    } else {
      line.back() += static_cast<char>(c);
    }
  }
  if (pclose(listing) != 0) lines.clear();
  return lines;
}

// The server's playback streams, each as its index and its sink's index.
struct Stream {
  std::string index;
  std::string sink;
  bool operator==(const Stream&) const = default;
};
inline std::vector<Stream> Streams() {
  std::vector<Stream> streams;
  for (const auto& line : ServerList("sink-inputs")) {
    if (line.size() > 1) streams.push_back({line[0], line[1]});
  }
  return streams;
}

inline std::size_t ServerSinkCount() { return ServerList("sinks").size(); }

}  // namespace server_listing
