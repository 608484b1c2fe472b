// The choice of the way to the system's devices.
#include "OutputRoute.h"

#include "PulseOutput.h"
#include "SdlOutput.h"

namespace bass {

Route ChooseRoute(ServerLink& server, const AnswerLimit& limit, std::unique_ptr<PulseConnection>& connection) {
  const bool throughLibpulse = PulseWanted();
  if (!throughLibpulse && !SdlDriverMayReachServer()) return Route::Sdl;
  // SDL's own drivers would wait on a silent server for as long as libpulse
  // lets them, so the server is asked on their behalf too; only its answer
  // matters then, not the connection.
  std::unique_ptr<PulseConnection> asked;
  switch (server.Connect(limit, throughLibpulse ? connection : asked)) {
    case ServerReply::Answered:
      return throughLibpulse ? Route::Server : Route::SdlToServer;
    case ServerReply::Silent:
      return Route::AwaitServer;
    case ServerReply::Absent:
      break;
  }
  return Route::Sdl;
}

}  // namespace bass
