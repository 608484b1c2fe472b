#!/usr/bin/env bash
# Runs a test binary beside the sound server chosen (see sound_server.sh),
# which the test starts, stops, stops with SIGSTOP and continues on request.
# It starts with no server at the socket PULSE_SERVER names ("absent"), or
# with the server up ("running").
#
# A request is a file in $SINEFOLD_SERVER_REQUESTS named by its number (1, 2,
# ...) holding one word; once it is carried out, the file NUMBER.done holds
# "ok" or "failed" (ServerRequests.h writes and waits for them):
#   start   starts the server (after a stop, or when started absent)
#   stop    stops it, and puts at its socket a stand-in that takes each
#           connection and closes it at once, counting them into
#           $SINEFOLD_STAND_IN_COUNT: how often a client asked meanwhile
#   pause   stops the server with SIGSTOP: it takes connections and answers none
#   resume  continues it
# Everything started is stopped by its PID; the test's exit code is returned.
#
# usage: server_on_request.sh absent|running STAND_IN_SERVER TEST_BINARY [ARGUMENTS...]
set -uo pipefail
INITIAL=$1
STAND_IN_SERVER=$2
shift 2
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/sound_server.sh
source "$HERE/../support/sound_server.sh"

TEST_PID=
STAND_IN_PID=
stop_stand_in() {
  stop_process "$STAND_IN_PID"
  STAND_IN_PID=
}
cleanup() {
  [ -n "$TEST_PID" ] && kill -KILL "$TEST_PID" 2>/dev/null
  stop_stand_in
  stop_sound_server
}
trap cleanup EXIT

point_at_absent_sound_server
if [ "$INITIAL" = running ]; then
  start_pulse_server || { echo "could not start the sound server"; exit 1; }
fi
SOCKET=${PULSE_SERVER#unix:}
export SINEFOLD_SERVER_REQUESTS="$SOUND_DIR/requests" SINEFOLD_STAND_IN_COUNT="$SOUND_DIR/stand-in-count"
mkdir -p "$SINEFOLD_SERVER_REQUESTS"

carry_out() {
  case "$1" in
    start) stop_stand_in && start_pulse_server ;;
    stop)
      stop_pulse_server
      "$STAND_IN_SERVER" closing "$SOCKET" "$SINEFOLD_STAND_IN_COUNT" &
      STAND_IN_PID=$!
      stand_in_listens() { [ -S "$SOCKET" ] && [ -s "$SINEFOLD_STAND_IN_COUNT" ]; }
      poll_for 100 stand_in_listens
      ;;
    pause) kill -STOP "$PULSE_PID" ;;
    resume) kill -CONT "$PULSE_PID" ;;
    *)
      echo "server_on_request.sh: unknown request '$1'" >&2
      return 1
      ;;
  esac
}

"$@" &
TEST_PID=$!
next=1
test_runs() { kill -0 "$TEST_PID" 2>/dev/null; }
while test_runs; do
  if [ ! -e "$SINEFOLD_SERVER_REQUESTS/$next" ]; then
    sleep 0.1
    continue
  fi
  if carry_out "$(cat "$SINEFOLD_SERVER_REQUESTS/$next")"; then
    echo ok >"$SINEFOLD_SERVER_REQUESTS/$next.part"
  else
    echo failed >"$SINEFOLD_SERVER_REQUESTS/$next.part"
  fi
  mv "$SINEFOLD_SERVER_REQUESTS/$next.part" "$SINEFOLD_SERVER_REQUESTS/$next.done"
  next=$((next + 1))
done
wait "$TEST_PID"
status=$?
TEST_PID=
exit $status
