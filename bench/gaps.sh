#!/usr/bin/env bash
# The gap measurement at full length: the program's start-up tones on a
# private null sink for IDLE seconds idle, BACKGROUND seconds beside a busy
# core and BUSY seconds with a busy loop per core (60 each unless given),
# every departure from the tones' exact period counted, and the latency the
# server reports. ROUTE chooses the sound server and the program's way to it:
#   pulseaudio      PulseAudio, the library's libpulse output (the default)
#   pipewire-pulse  PipeWire through pipewire-pulse, the same output
#   pipewire        PipeWire, SDL's own PipeWire driver (SDL_AUDIODRIVER)
# and ROUTE-sdl (pulseaudio-sdl, pipewire-pulse-sdl) SDL's PulseAudio driver
# on the first two, as the program took them before it had its own output.
# The processors idle as they would unless IDLE_PROCESSORS=awake (see
# tests/e2e/gaps.sh).
#
# usage: bench/gaps.sh [ROUTE [IDLE [BACKGROUND [BUSY]]]]   e.g. bench/gaps.sh pipewire-pulse 600 600 0
set -uo pipefail
ROUTE=${1:-pulseaudio}
IDLE=${2:-60}
BACKGROUND=${3:-60}
BUSY=${4:-60}
case "$ROUTE" in
  pulseaudio) ;;
  pulseaudio-sdl) export SDL_AUDIODRIVER=pulseaudio ;;
  pipewire-pulse) export SINEFOLD_SOUND_SERVER=pipewire ;;
  pipewire-pulse-sdl) export SINEFOLD_SOUND_SERVER=pipewire SDL_AUDIODRIVER=pulseaudio ;;
  pipewire) export SINEFOLD_SOUND_SERVER=pipewire SDL_AUDIODRIVER=pipewire ;;
  *) echo "unknown route $ROUTE (pulseaudio[-sdl], pipewire-pulse[-sdl] or pipewire)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
tests/e2e/gaps.sh build/sinefold build/tests/e2e/recording_check "$IDLE" "$BACKGROUND" "$BUSY"
