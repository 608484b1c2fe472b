#!/usr/bin/env bash
# The gap measurement at full length: the program's start-up tones on a
# private null sink for IDLE seconds idle, BACKGROUND seconds beside a busy
# core and BUSY seconds with a busy loop per core (60 each unless given),
# every departure from the tones' exact period counted, and the latency the
# server reports. ROUTE chooses the sound server and the program's way to it:
#   pulseaudio      PulseAudio, the library's libpulse output (the default)
#   pipewire        PipeWire, the library's own PipeWire output
#   pipewire-sdl    PipeWire, SDL's own PipeWire driver (SDL_AUDIODRIVER)
# and pulseaudio-sdl, pipewire-pulse-sdl: SDL's PulseAudio driver on
# PulseAudio and on pipewire-pulse, as the program took them before it had
# outputs of its own.
# The processors idle as they would unless IDLE_PROCESSORS=awake (see
# tests/e2e/gaps.sh).
#
# usage: bench/gaps.sh [ROUTE [IDLE [BACKGROUND [BUSY]]]]   e.g. bench/gaps.sh pipewire 600 600 0
set -uo pipefail
ROUTE=${1:-pulseaudio}
IDLE=${2:-60}
BACKGROUND=${3:-60}
BUSY=${4:-60}
case "$ROUTE" in
  pulseaudio) ;;
  pulseaudio-sdl) export SDL_AUDIODRIVER=pulseaudio ;;
  pipewire) export SINEFOLD_SOUND_SERVER=pipewire ;;
  pipewire-sdl) export SINEFOLD_SOUND_SERVER=pipewire SDL_AUDIODRIVER=pipewire ;;
  pipewire-pulse-sdl) export SINEFOLD_SOUND_SERVER=pipewire SDL_AUDIODRIVER=pulseaudio ;;
  *) echo "unknown route $ROUTE (pulseaudio[-sdl], pipewire[-sdl] or pipewire-pulse-sdl)" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
tests/e2e/gaps.sh build/sinefold build/tests/e2e/gap_check "$IDLE" "$BACKGROUND" "$BUSY"
