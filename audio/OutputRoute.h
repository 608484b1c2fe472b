// Which way the system's devices are reached at this moment: the one
// decision that both the device list and the opening of a device follow.
#pragma once

#include <memory>

#include "PulseServer.h"

namespace bass {

enum class Route {
  Server,       // through libpulse to the server, which answered
  SdlToServer,  // through the SDL driver the user chose, to a server that answered
  Sdl,          // through SDL's drivers: no server is there, or SDL's driver cannot reach one
  AwaitServer,  // a server is there and does not answer: nothing may wait on it
};

// Asks the server, waiting until `limit` at most (ServerLink), unless the
// SDL driver the user chose cannot reach a server. With Route::Server, the
// server's connection is in `connection`. Throws std::bad_alloc when memory
// runs out.
Route ChooseRoute(ServerLink& server, const AnswerLimit& limit, std::unique_ptr<PulseConnection>& connection);

}  // namespace bass
