// Device enumeration.
#include "DeviceList.h"

#include <SDL.h>

#include <utility>

#include "OutputRoute.h"
#include "PulseOutput.h"
#include "SdlOutput.h"

namespace bass {

void DeviceList::Refresh(ServerLink& server, const AnswerLimit& limit, SdlRestart sdl) {
  // Read into a list of its own, so that running out of memory halfway keeps
  // the list read before.
  std::vector<Device> devices{{"No sound", {}}, {"Default", {}}};
  std::unique_ptr<PulseConnection> connection;
  // Only the server route lists sinks, over the connection ChooseRoute hands back; any other reply
  // leaves just the two fixed positions.
  switch (ChooseRoute(server, limit, connection)) {
    case Route::Server: {
      std::vector<PulseSink> sinks;
      const ServerReply reply = ListPulseSinks(*connection, limit, sinks);
      if (reply == ServerReply::Answered) {
        for (PulseSink& sink : sinks) devices.push_back({std::move(sink.description), std::move(sink.name)});
      } else if (reply == ServerReply::Absent) {
        AddSdlDevices(devices, sdl);  // the server went away meanwhile
      }
      break;
    }
    case Route::SdlToServer:
    case Route::Sdl:
      AddSdlDevices(devices, sdl);
      break;
    // A server that is there but silent keeps SDL out, so only the two fixed positions are listed.
    case Route::AwaitServer:
      break;
  }
  devices_ = std::move(devices);
}

void DeviceList::AddSdlDevices(std::vector<Device>& devices, SdlRestart sdl) {
  // When SDL audio cannot be brought up, no SDL devices are added.
  if (!(sdl == kRestartSdl ? RestartSdlAudio() : EnsureSdlAudio())) return;
  const int count = SDL_GetNumAudioDevices(0);
  for (int index = 0; index < count; ++index) {
    const char* name = SDL_GetAudioDeviceName(index, 0);
    // Unnamed devices are skipped, so a position need not match SDL's index; opens go by name.
    if (name != nullptr) devices.push_back({name, {}});
  }
}

void DeviceList::EnsureListed(ServerLink& server, const AnswerLimit& limit) {
  // Refresh always leaves the two fixed entries, so only the first call lists.
  if (devices_.empty()) Refresh(server, limit);
}

const char* DeviceList::PulseSinkName(std::size_t position) const {
  // `position` must be below Count; it is not checked here.
  const std::string& sink = devices_[position].pulseSink;
  return sink.empty() ? nullptr : sink.c_str();
}

}  // namespace bass
