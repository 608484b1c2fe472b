// The library's device positions: 0 "No sound", 1 "Default", then the
// system's output devices by name: a PulseAudio-protocol server's sinks
// where one answers (PulseOutput.h), else SDL's devices. Used under the
// library's lock and its device lock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "PulseServer.h"

namespace bass {

class DeviceList {
 public:
  enum SdlRestart { kKeepSdl, kRestartSdl };
  // Looks the system's output devices up afresh by the route the system
  // offers now (ChooseRoute), waiting for the server until `limit` at most:
  // the server's sinks, or SDL's devices from SDL restarted first when `sdl`
  // asks for it (see RestartSdlAudio). While a server is there and does not
  // answer, neither: only the first two positions. Throws std::bad_alloc
  // when memory runs out, and then keeps the list it had.
  void Refresh(ServerLink& server, const AnswerLimit& limit, SdlRestart sdl = kKeepSdl);
  // Refreshes once if never done, so positions mean something.
  void EnsureListed(ServerLink& server, const AnswerLimit& limit);
  std::size_t Count() const { return devices_.size(); }
  const char* Name(std::size_t position) const { return devices_[position].name.c_str(); }
  // The sink a stream connects to for the device at `position`; null for a
  // device of SDL's (and for the first two).
  const char* PulseSinkName(std::size_t position) const;

 private:
  struct Device {
    std::string name;
    std::string pulseSink;  // empty for SDL's devices
  };
  // Adds SDL's devices, from SDL restarted first when `sdl` asks for it.
  static void AddSdlDevices(std::vector<Device>& devices, SdlRestart sdl);
  std::vector<Device> devices_;
};

}  // namespace bass
