// Device enumeration.
#include "DeviceList.h"

#include <SDL.h>

#include <utility>

#include "PulseOutput.h"
#include "SdlOutput.h"

namespace bass {

void DeviceList::Refresh(SdlRestart sdl) {
  // Read into a list of its own, so that running out of memory halfway keeps
  // the list read before.
  std::vector<Device> devices{{"No sound", {}}, {"Default", {}}};
  std::vector<PulseSink> sinks;
  if (PulseWanted() && ListPulseSinks(sinks)) {
    for (PulseSink& sink : sinks) devices.push_back({std::move(sink.description), std::move(sink.name)});
  } else if (sdl == kRestartSdl ? RestartSdlAudio() : EnsureSdlAudio()) {
    const int count = SDL_GetNumAudioDevices(0);
    for (int index = 0; index < count; ++index) {
      const char* name = SDL_GetAudioDeviceName(index, 0);
      if (name != nullptr) devices.push_back({name, {}});
    }
  }
  devices_ = std::move(devices);
}

void DeviceList::EnsureListed() {
  if (devices_.empty()) Refresh();
}

const char* DeviceList::PulseSinkName(std::size_t position) const {
  const std::string& sink = devices_[position].pulseSink;
  return sink.empty() ? nullptr : sink.c_str();
}

}  // namespace bass
