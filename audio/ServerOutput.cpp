// Choosing between PipeWire's stream interface and libpulse.
#include "ServerOutput.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "PipeWireOutput.h"
#include "PulseOutput.h"

namespace bass {

bool ReachesPipeWireNatively(const char* serverName, const char* pulseServer) {
  if (serverName == nullptr || std::strstr(serverName, "PipeWire") == nullptr) return false;
  if (pulseServer == nullptr || *pulseServer == '\0') return true;
  return std::strncmp(pulseServer, "unix:", 5) == 0 || *pulseServer == '/';
}

std::unique_ptr<Output> OpenServerOutput(const char* sinkName, uint32_t rate, Mixer& mixer, bool& serverAnswered) {
  auto connection = std::make_unique<PulseConnection>();
  serverAnswered = connection->Open();
  if (!serverAnswered) return nullptr;
  std::string serverName;
  {
    const LockedLoop locked(*connection);
    serverName = PulseServerName(*connection);
  }
  if (ReachesPipeWireNatively(serverName.c_str(), std::getenv("PULSE_SERVER"))) {
    // pipewire-pulse's sink names are PipeWire's node names. Where PipeWire
    // itself does not take the stream, pipewire-pulse may still.
    if (auto output = PipeWireOutput::Open(sinkName, rate, mixer)) return output;
  }
  return PulseOutput::Open(std::move(connection), ServerTargetMsec(serverName.c_str()), sinkName, rate, mixer);
}

}  // namespace bass
