// The names the program's streams carry in the desktop's mixers. The program
// gives them in its environment for SDL's drivers (SDL_AUDIO_DEVICE_APP_NAME,
// SDL_AUDIO_DEVICE_STREAM_NAME); the library's own outputs show the same.
#pragma once

namespace bass {

// The application's name: the environment's, else the process's.
const char* ApplicationName();
// The stream's name: the environment's, else "Playback".
const char* StreamName();

}  // namespace bass
