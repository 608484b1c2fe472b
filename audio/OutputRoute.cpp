// The choice of the way to the system's devices.
#include "OutputRoute.h"

#include "PulseOutput.h"
#include "SdlOutput.h"

namespace bass {

Route ChooseRoute(ServerLink& server, const AnswerLimit& limit, std::unique_ptr<PulseConnection>& connection) {
  if (PulseWanted()) {
    switch (server.Connect(limit, connection)) {
      case ServerReply::Answered:
        return Route::Server;
      case ServerReply::Silent:
        return Route::AwaitServer;
      case ServerReply::Absent:
        return Route::Sdl;
    }
  }
  if (!SdlDriverMayReachServer()) return Route::Sdl;
  // SDL's own drivers would wait on a silent server for as long as libpulse
  // lets them; only the answer matters here, not the connection.
  std::unique_ptr<PulseConnection> asked;
  switch (server.Connect(limit, asked)) {
    case ServerReply::Answered:
      return Route::SdlToServer;
    case ServerReply::Silent:
      return Route::AwaitServer;
    case ServerReply::Absent:
      break;
  }
  return Route::Sdl;
}

}  // namespace bass
