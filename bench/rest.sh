#!/usr/bin/env bash
# What the program costs at rest, beside a plain client: on a private
# PulseAudio and a private PipeWire (through pipewire-pulse), each with one
# null sink, four phases of SECONDS (default 20) each, from WARMUP seconds
# (default 5) after a client's start:
#   none     no client, for the server's own cost with the keep-alive reader
#   program  build/sinefold with its eight start-up tones, window untouched
#   pacat    pacat playing a stereo file of the same tones at the program's
#            target, 20 ms
#   both     the two side by side, for their ratio under the same load from
#            the rest of the machine (alone, a run varies by a third)
# For each it prints the CPU (the time run, per cent of one core) and the
# wake-ups per second of the client, per thread, and of the server; then the
# ratios the program is held to: the program against pacat, alone and side
# by side, and the server's cost for each client over its cost with none.
# ROUNDS (default 1) repeats the phases and prints each round.
#
# usage: bench/rest.sh [SECONDS [WARMUP]]       e.g. ROUNDS=3 bench/rest.sh 20 5
#        SERVERS="pulseaudio" bench/rest.sh      one server only
#        PROGRAM=/elsewhere/sinefold bench/rest.sh    another build, as it is
set -uo pipefail
cd "$(dirname "$0")/.."
MEASURED=${1:-20}
WARMUP=${2:-5}
ROUNDS=${ROUNDS:-1}
SERVERS=${SERVERS:-pulseaudio pipewire}
scripts/install-deps.sh
if [ -z "${PROGRAM:-}" ]; then
  scripts/build.sh >/dev/null
  PROGRAM=$(pwd)/build/sinefold
fi
TONES=$(mktemp /tmp/sinefold-rest-tones.XXXXXX)
trap 'rm -f "$TONES"' EXIT

# Enough of the start-up tones for pacat's two phases (harmonics 1 to 8 of
# 110 Hz, 16-bit stereo at 48 kHz): one second repeats exactly.
python3 - "$TONES" $((3 * (WARMUP + MEASURED))) <<'EOF'
import math, struct, sys
rate, second = 48000, bytearray()
for n in range(rate):
    value = sum(math.sin(2 * math.pi * 110 * k * n / rate) for k in range(1, 9)) * 3000
    second += struct.pack('<hh', int(value), int(value))
with open(sys.argv[1], 'wb') as out:
    out.write(bytes(second) * int(sys.argv[2]))
EOF

# One line per thread of the processes given as LABEL=PID,PID...:
# LABEL TID NANOSECONDS RUNS NAME, from the scheduler's own account
# (schedstat: the time run, exact, and the times the thread was put on a
# processor, which for a thread that sleeps between its turns counts its
# wake-ups). The user and system times of stat are sampled at the clock's
# tick and charge a thread that wakes briefly a whole tick or nothing.
snapshot() {
  local group label pid task
  for group in "$@"; do
    label=${group%%=*}
    for pid in ${group#*=}; do
      for task in /proc/"$pid"/task/*; do
        read -r run _ runs <"$task/schedstat" 2>/dev/null || continue
        echo "$label ${task##*/} $run $runs $(tr ' ' _ <"$task/comm")"
      done
    done
  done
}

# LABEL=PID... (PIDs apart by spaces) for each group of processes measured
# over the same SECONDS: the CPU and wake-ups of each group, in total and per
# thread, as a table, and as "RESULT LABEL CPU WAKEUPS" lines on stderr.
measure() {
  local before after start end
  before=$(snapshot "$@") start=$(date +%s.%N)
  sleep "$MEASURED"
  after=$(snapshot "$@") end=$(date +%s.%N)
  awk -v wall="$(echo "$end - $start" | bc -l)" '
    NR == FNR { ticks[$2] = $3; switches[$2] = $4; next }
    ($2 in ticks) {
      if (!($1 in cpu)) order[++groups] = $1
      thread_cpu = 100 * ($3 - ticks[$2]) / 1e9 / wall; thread_wakes = ($4 - switches[$2]) / wall
      cpu[$1] += thread_cpu; wakes[$1] += thread_wakes
      if (thread_cpu > 0 || thread_wakes >= 1) rows[$1] = rows[$1] sprintf("    %-18s %6.2f %%  %7.1f/s\n", $5, thread_cpu, thread_wakes)
    }
    END {
      for (i = 1; i <= groups; i++) {
        g = order[i]
        printf "  %-14s %6.2f %% of a core, %7.1f wake-ups/s\n%s", g, cpu[g], wakes[g], rows[g]
        printf "RESULT %s %.4f %.1f\n", g, cpu[g], wakes[g] > "/dev/stderr"
      }
    }' <(echo "$before") <(echo "$after")
}

# pacat at the program's target, 20 ms on both servers, playing the tones.
start_pacat() {
  pacat --playback --raw --latency-msec=20 --rate=48000 --channels=2 --format=s16le <"$TONES" &
}

# LABEL: the client $client and the servers, from WARMUP seconds on.
measure_beside() {
  sleep "$WARMUP"
  measure "$1=$client" "server-$1=${servers[*]}" 2>>"$RESULTS.$round"
}

run_server() {
  export SINEFOLD_SOUND_SERVER=$1
  (
    # shellcheck source=../tests/support/sound_server.sh
    source tests/support/sound_server.sh
    client=
    finish() { stop_process "$client"; stop_sound_server; }
    trap finish EXIT
    start_sound_server || exit 1
    servers=("$PULSE_PID")
    [ "$SOUND_SERVER" = pipewire ] && servers+=("$PIPEWIRE_PID")
    for round in $(seq "$ROUNDS"); do
      echo "== $SOUND_SERVER, round $round, $MEASURED s each"
      sleep "$WARMUP"
      measure "server=${servers[*]}" 2>>"$RESULTS.$round"

      "$PROGRAM" >/dev/null 2>&1 &
      client=$!
      measure_beside program
      stop_process "$client"

      start_pacat
      client=$!
      measure_beside pacat

      # Both at once, under the same load from the rest of the machine.
      "$PROGRAM" >/dev/null 2>&1 &
      program=$!
      sleep "$WARMUP"
      measure "together-program=$program" "together-pacat=$client" 2>>"$RESULTS.$round"
      stop_process "$program"
      stop_process "$client"
      client=
      ratios "$RESULTS.$round"
      rm -f "$RESULTS.$round"
    done
  )
}

# The ratios of one round's RESULT lines.
ratios() {
  awk '$1 == "RESULT" { cpu[$2] = $3; wakes[$2] = $4 }
    END {
      own_program = cpu["server-program"] - cpu["server"]; own_pacat = cpu["server-pacat"] - cpu["server"]
      printf "  program %.2f %%, pacat %.2f %%: program / pacat = %.2f\n", cpu["program"], cpu["pacat"], cpu["program"] / cpu["pacat"]
      printf "  server for the program %+.2f %%, for pacat %+.2f %% (alone %.2f %%): ratio %.2f\n",
        own_program, own_pacat, cpu["server"], (own_pacat > 0 ? own_program / own_pacat : 0)
      printf "  side by side: program %.2f %%, pacat %.2f %%: program / pacat = %.2f\n",
        cpu["together-program"], cpu["together-pacat"], cpu["together-program"] / cpu["together-pacat"]
      printf "  wake-ups/s: program %.0f, pacat %.0f; server with the program %.0f, with pacat %.0f, alone %.0f\n",
        wakes["program"], wakes["pacat"], wakes["server-program"], wakes["server-pacat"], wakes["server"]
    }' "$1"
}

RESULTS=$(mktemp /tmp/sinefold-rest-results.XXXXXX)
trap 'rm -f "$TONES" "$RESULTS"*' EXIT
for server in $SERVERS; do run_server "$server"; done
