#!/usr/bin/env bash
# End to end: the real program started while no sound server answers, under
# a private X server.
#
# Started while none is reachable, its start-up shows three error boxes (the
# initialisation, stream 1's creation, stream 1's start):
#   terminate-at-box: SIGTERM while the first box is up ends the program
#     within a few seconds with exit code 0.
#   late-server: a person dismisses the boxes with Return; a sound server
#     with its null sink then comes up, and choosing "Default" in the device list plays the
#     eight start-up tones into it at the level of master volume 50 %, the
#     level a program started with the server up plays (the start-up
#     volume was refused while there was no output).
#   late-server-muted: the same with Mute pressed before the server comes
#     up: the output that starts is silent from its start, and releasing
#     Mute brings the tones at the level of master volume 50 %.
#
# Started while a server is there and does not answer, nothing fails: the
# window comes up without a box, after one wait for the server:
#   silent-server: a stand-in takes every connection and answers none. The
#     program asks it once before its window shows; choosing "Default" asks
#     nothing more (but once after libpulse's own 30 s), and the window
#     answers (Mute goes down).
#   stopped-server: the sound server is stopped with SIGSTOP as the program
#     starts; once it is continued, the eight start-up tones play at 50 %.
# Neither waits for ever; the polls' generous timeouts (20 s, where the
# program used to take 130 s) catch one that waits on the server.
#
# usage: no_sound_server.sh CASE PATH/TO/sinefold PATH/TO/recording_check PATH/TO/screen_check
#          [PATH/TO/stand_in_server]
set -uo pipefail
CASE=$1
SINEFOLD=$2
RECORDING_CHECK=$3
SCREEN_CHECK=$4
STAND_IN_SERVER=${5:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/sound_server.sh
source "$HERE/../support/sound_server.sh"

# shellcheck source=../support/program_run.sh
source "$HERE/../support/program_run.sh"

# No window manager runs, so the program's top-level windows are the root
# window's children: its main window, named "Sinefold ...", and its message
# boxes, named after the application (and so are the main window's native
# child widgets, one level further down).
BOX_TITLE="BASS - Tonwerk"
visible_windows() { xdotool search --maxdepth 1 --onlyvisible --classname '^sinefold$' 2>/dev/null; }
main_window() { xdotool search --maxdepth 1 --onlyvisible --name '^Sinefold' 2>/dev/null | head -1; }
# The box on screen, if any. A box has no WM_NAME, which xdotool's --name
# searches, only the title every window of the program shows.
box_on_screen() {
  local window
  for window in $(visible_windows); do
    [ "$(xdotool getwindowname "$window")" = "$BOX_TITLE" ] && { echo "$window"; return 0; }
  done
  return 1
}
has_box() { BOX=$(box_on_screen); }
box_or_window() { has_box || [ -n "$(main_window)" ]; }

# Real input events at the main window's client coordinates; the Mix group
# is at (729, 274), the Mute button at (16, 32) in it.
find_window() {
  local window
  window=$(main_window)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  OX=$X OY=$Y
}
click() { xdotool mousemove --sync $((OX + $1)) $((OY + $2)) click 1; }
click_mute() { click $((729 + 16 + 28)) $((274 + 32 + 10)); }
# Down, with the pointer on it, its face is the muted orange.
mute_down() { "$SCREEN_CHECK" pixel $((OX + 729 + 16 + 3)) $((OY + 274 + 32 + 3)) 255 128 0; }
# The device list is at (8, 8) in the window; its popup takes the keyboard.
choose_default() {
  click $((8 + 300)) $((8 + 10))
  popup_open() { [ "$(visible_windows | wc -l)" -gt 1 ]; }
  poll_for 50 popup_open || fail "the device list did not open"
  xdotool type D
  xdotool key Return
}

seconds_since() { awk -v since="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - since }'; }

# The cases where a server is there and does not answer.
run_silent_server_case() {
  if [ "$CASE" = silent-server ]; then
    [ -x "$STAND_IN_SERVER" ] || fail "no stand-in server given"
    "$STAND_IN_SERVER" silent "${PULSE_SERVER#unix:}" "$WORK/connections" &
    STAND_IN_PID=$!
    trap 'kill "$STAND_IN_PID" 2>/dev/null; cleanup_program_run' EXIT
    stand_in_listens() { [ -s "$WORK/connections" ]; }
    poll_for 50 stand_in_listens || fail "the stand-in server did not start"
  else
    start_pulse_server || fail "could not start the sound server"
    kill -STOP "$PULSE_PID"
  fi
  local started
  started=$(date +%s.%N)
  start_program "$SINEFOLD"
  poll_for 200 box_or_window || fail "neither window nor box within 20 s of a start with a silent server"
  local shown
  shown=$(seconds_since "$started")
  has_box && fail "an error box, where nothing failed"
  find_window
  if [ "$CASE" = silent-server ]; then
    [ "$(cat "$WORK/connections")" -eq 1 ] || fail "the server was asked $(cat "$WORK/connections") times before the window showed"
    choose_default
    click_mute
    poll_for 200 mute_down || fail "the window did not answer within 20 s of choosing Default"
    has_box && fail "an error box after choosing Default"
    # libpulse gives up on an attempt after 30 s of its own and the library
    # then asks afresh, so a slow run may ask once more; the route that waited
    # on the server asked it seven times.
    local asked
    asked=$(cat "$WORK/connections")
    [ "$asked" -le 2 ] || fail "the server was asked $asked times by the time Default was chosen"
    verdict="asked once, window in $shown s, Default chosen without a wait"
  else
    kill -CONT "$PULSE_PID"
    poll_for 100 has_stream || fail "no stream reached the sink within 10 s of the server answering"
    expect_sound tones startup=0.5 || fail "the eight start-up tones are not all at the level of 50 %"
    verdict="window in $shown s, the start-up tones once it answered"
  fi
  end_program
  [ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with exit code $EXIT_STATUS after SIGTERM"
  echo "PASS: a silent server ($CASE): no box, $verdict"
}

point_at_absent_sound_server
start_display || fail "could not start Xvfb"
case "$CASE" in
  silent-server | stopped-server)
    run_silent_server_case
    exit 0
    ;;
esac
start_program "$SINEFOLD"
poll_for 200 has_box || fail "no error box within 20 s of a start without a sound server"

if [ "$CASE" = terminate-at-box ]; then
  end_program
  [ "$EXIT_STATUS" -eq 0 ] || fail "SIGTERM during an error box ended the program with exit code $EXIT_STATUS"
  echo "PASS: SIGTERM during the first start-up error box ended the program with exit code 0"
  exit 0
fi

# A person reads each box and presses Return, which its OK button takes; the
# next box or the window follows.
boxes=0
box_gone() { ! visible_windows | grep -qx "$BOX"; }
while has_box; do
  boxes=$((boxes + 1))
  [ "$boxes" -le 3 ] || fail "more than three error boxes"
  xdotool key Return
  poll_for 50 box_gone || fail "box $boxes did not go on Return"
  poll_for 100 box_or_window || fail "neither another box nor the window after box $boxes"
done
[ "$boxes" -eq 3 ] || fail "$boxes error boxes instead of three"

find_window

if [ "$CASE" = late-server-muted ]; then
  click_mute
  poll_for 100 mute_down || fail "Mute did not go down"
fi

start_pulse_server || fail "could not start the sound server"

# With Mute down, everything the sink receives from before the choice of
# the device until well after its stream runs must be silence: not even a
# blip before the volume comes. A reader besides the keep-alive one on the
# monitor is the recording.
recording() { [ "$(pactl list short source-outputs | wc -l)" -gt 1 ]; }
if [ "$CASE" = late-server-muted ]; then
  timeout 4 parec --latency-msec=20 -d "$SINK.monitor" --rate=48000 --channels=2 --format=s16le >"$WORK/muted.raw" &
  recorder=$!
  poll_for 50 recording || fail "the recording did not start"
fi

choose_default

poll_for 100 has_stream || fail "no stream reached the sink within 10 s of choosing Default"
# The level of the eight start-up tones at master volume 50 %, clipping
# included: what play_tones.sh hears from a program started with the server
# up.
AT_START_UP_LEVEL=startup=0.5

if [ "$CASE" = late-server-muted ]; then
  stream_runs() { pactl list sink-inputs | grep -q 'Corked: no'; }
  poll_for 30 stream_runs || fail "the stream did not start within 3 s"
  recording || fail "the recording ended before the stream started"
  wait "$recorder"
  "$RECORDING_CHECK" tones "$WORK/muted.raw" silent >"$WORK/muted.txt" ||
    { cat "$WORK/muted.txt"; fail "with Mute down, the output that started once the server came up is not silent"; }
  click_mute
  expect_sound unmuted "$AT_START_UP_LEVEL" || fail "releasing Mute did not bring the tones at the level of 50 %"
  verdict="Mute pressed before the server came up kept the output silent; releasing it played the tones at 50 %"
else
  expect_sound tones "$AT_START_UP_LEVEL" || fail "the eight start-up tones are not all at the level of 50 %"
  verdict="Default chosen once a server came up plays the eight tones at 50 %"
fi

end_program
[ "$EXIT_STATUS" -eq 0 ] || fail "the program ended with exit code $EXIT_STATUS after SIGTERM"
echo "PASS: three error boxes without a sound server; $verdict"
