// Stream and application names from the environment.
#include "ProgramNames.h"

#include <cerrno>
#include <cstdlib>

namespace bass {

namespace {

const char* NameFromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so a variable set to nothing still yields the fallback.
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

// The fallback is the program's invocation name without its directory, a glibc variable declared
// through <cerrno>.
const char* ApplicationName() { return NameFromEnvironment("SDL_AUDIO_DEVICE_APP_NAME", program_invocation_short_name); }

const char* StreamName() { return NameFromEnvironment("SDL_AUDIO_DEVICE_STREAM_NAME", "Playback"); }

}  // namespace bass
