#!/usr/bin/env bash
# Plays the program's start-up tones into a private sound server's null sink
# (see sound_server.sh) and counts the gaps in what reaches the sink, as a
# desktop runs it: IDLE seconds with the machine otherwise idle, BACKGROUND
# seconds beside another program busy on one core, then BUSY seconds with a
# busy loop on every core. A length of 0 leaves that part out.
# A steady reference plays beside the program into the same sink, on a
# channel of its own (see ReferenceTone.h): a gap the reference shares is the
# sound server's or the recorder's, not the program's, and is listed apart
# without counting.
# Prints the gaps, the counts and the latency the sound server reports for
# the program's stream, sampled through the run; exits 0 when that latency
# stayed within 25 ms in all but one sample in 50 (where the server reports
# it: pipewire-pulse reports none), the program had no long gap of its own
# (a stall) and no more brief ones than correct code has by chance in a
# measurement as long (recording_check gaps: 2 in the suite's 20 s, at the
# worst rate measured here), each recording had the length asked and the
# tones at their start-up levels, and at the end the program still ran with
# its stream on the sink.
#
# IDLE_PROCESSORS=awake keeps a virtual machine's processors from halting
# while the idle part records (see keep_processors_awake); by default they
# idle as they would.
#
# BRIEF_GAPS_PER_MINUTE is the rate of brief gaps of its own that correct
# code has on the route measured, from which the run's allowance follows
# (1 unless given: the libpulse routes' worst).
#
# usage: gaps.sh PATH/TO/sinefold PATH/TO/recording_check IDLE BACKGROUND BUSY
set -uo pipefail
SINEFOLD=$1
RECORDING_CHECK=$2
IDLE=$3
BACKGROUND=$4
BUSY=$5
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/sound_server.sh
source "$HERE/../support/sound_server.sh"
# The reference's channel: one that the program's stereo stream never reaches
# and that the server carries from player to recorder untouched. PulseAudio
# fills top-center from the front pair, so there it is aux0; PipeWire (0.3.65)
# loses an aux channel between player and recorder (the links stand, the
# recording holds silence there) and leaves top-center alone, so there it is
# top-center. recording_check gaps fails a recording whose reference is missing or
# mixed with other sound.
case "$SOUND_SERVER" in
  pipewire) REFERENCE_CHANNEL=top-center ;;
  *) REFERENCE_CHANNEL=aux0 ;;
esac
SINK_CHANNEL_MAP=front-left,front-right,$REFERENCE_CHANNEL

# shellcheck source=../support/program_run.sh
source "$HERE/../support/program_run.sh"
LOAD_PIDS=()
REFERENCE_PID=
SAMPLER_PID=
# The most latency the program's stream may have, as the server reports it:
# the time a change of level or frequency takes to be heard at most.
MOST_LATENCY_USEC=25000
stop_reference() {
  [ -n "$REFERENCE_PID" ] && kill "$REFERENCE_PID" 2>/dev/null
  REFERENCE_PID=
}
stop_load() {
  [ ${#LOAD_PIDS[@]} -gt 0 ] && kill "${LOAD_PIDS[@]}" 2>/dev/null
  LOAD_PIDS=()
}
stop_sampler() {
  [ -n "$SAMPLER_PID" ] && kill "$SAMPLER_PID" 2>/dev/null
  SAMPLER_PID=
}
trap 'stop_load; stop_reference; stop_sampler; cleanup_program_run' EXIT

# The latency the server reports for the program's stream, buffer and sink
# together, in microseconds; nothing when the stream is not listed.
program_latency_usec() {
  pactl list sink-inputs | awk '
    /^Sink Input #/ { buffer = ""; sink = "" }
    $1 == "Buffer" && $2 == "Latency:" { buffer = $3 }
    $1 == "Sink" && $2 == "Latency:" { sink = $3 }
    /application.process.binary = "sinefold"/ && buffer != "" && sink != "" { print buffer + sink }'
}

start_sound_server || fail "could not start Xvfb and the sound server"
start_program "$SINEFOLD"
# A stand-in that never opens one need not be waited for as long as the
# program (STREAM_WAIT_SECONDS, 10 unless given).
STREAM_WAIT_SECONDS=${STREAM_WAIT_SECONDS:-10}
poll_for $((STREAM_WAIT_SECONDS * 10)) has_stream || fail "no stream reached the sink within $STREAM_WAIT_SECONDS s"
stream_takes_route_asked || fail "the stream did not come the way SDL_AUDIODRIVER='${SDL_AUDIODRIVER:-}' asks"
# The window shows once the start-up (and its phase reset by the preview) is
# over; from then on the output is the tones' exact period.
has_window() { xdotool search --onlyvisible --name '^Sinefold' >/dev/null; }
poll_for 100 has_window || fail "no window within 10 s"

# NAME SECONDS, recorded as a program that measures the output records it,
# with a 20 ms buffer (a 500 ms one hides gaps that this one sees); judged
# with the others at the end, as one measurement.
PARTS=()
record() {
  timeout "$2" parec --latency-msec=20 -d "$SINK.monitor" --rate=48000 --channels=3 --channel-map="$SINK_CHANNEL_MAP" \
    --format=s16le >"$WORK/$1.raw"
  PARTS+=("$1" "$WORK/$1.raw" "$2")
}

# On a virtual machine an idle processor halts, and the host may take many
# milliseconds to run it again when a timer fires: measured here, a real-time
# thread waking every 5.3 ms woke up to 96 ms late while the machine idled
# (8 ms under load), and the sound servers lose frames of every stream then
# (the reference shows them as the server's). Asked for, a spinner per core
# at the idle scheduling class keeps the processors from halting while the
# idle part records; it runs only when nothing else wants the processor, so
# the program and the servers never wait for it.
keep_processors_awake() {
  grep -qw hypervisor /proc/cpuinfo || return 0
  for _ in $(seq "$(nproc)"); do
    chrt --idle 0 sh -c 'while :; do :; done' &
    LOAD_PIDS+=($!)
  done
}

# COUNT busy loops at normal priority, until stop_load. Each is a shell of
# its own: a subshell of this one, killed before it has reset the traps it
# inherits, would run this script's exit trap and kill the program.
start_busy_loops() {
  for _ in $(seq "$1"); do
    sh -c 'while :; do :; done' &
    LOAD_PIDS+=($!)
  done
}

# NAME SECONDS LOOPS: the part NAME with LOOPS busy loops beside it; a length
# of 0 leaves it out, load and all.
run_part() {
  [ "$2" = 0 ] && return 0
  start_busy_loops "$3"
  record "$1" "$2"
  stop_load
}

# The reference, from here to the end: one second of it over and over, into a
# plain player at a 20 ms latency, no longer than the program's, so that a
# stall of the server that a client at that latency cannot bridge shows in
# both. It starts after the program's stream, so the stream checks and the
# stand-ins that act on the first stream find the program's.
"$RECORDING_CHECK" write-reference "$WORK/reference.raw" 1 || fail "could not write the reference"
while cat "$WORK/reference.raw"; do :; done |
  pacat --playback --latency-msec=20 --rate=48000 --channels=1 --channel-map="$REFERENCE_CHANNEL" --format=s16le &
REFERENCE_PID=$!
reference_plays() { [ "$(pactl list short sink-inputs | wc -l)" -gt 1 ]; }
poll_for 100 reference_plays || fail "the reference did not reach the sink"

# Five samples a second of the program's latency, through all the parts.
(
  trap - EXIT
  while :; do program_latency_usec; sleep 0.2; done
) >"$WORK/latency.txt" 2>/dev/null &
SAMPLER_PID=$!

[ "${IDLE_PROCESSORS:-halt}" = awake ] && keep_processors_awake
run_part idle "$IDLE" 0
stop_load  # the spinners, also when the idle part was left out
run_part background "$BACKGROUND" 1
run_part busy "$BUSY" "$(nproc)"
stop_reference
stop_sampler

program_ended && fail "the program is no longer running at the end of the measurement"
has_stream || fail "the program's stream is no longer on the sink at the end of the measurement"
# The latency stays within MOST_LATENCY_USEC but for rare moments: the
# listing reads the buffer and the sink at two instants, and a stall of the
# server leaves the stream ahead until the output next asks it where it is
# (28.8 ms at most in 4,926 samples of a 20-minute run). More than one
# sample in 50 above it is an output that keeps too much queued.
judge_latency() {
  local samples most over
  samples=$(grep -c . "$WORK/latency.txt")
  most=$(sort -n "$WORK/latency.txt" | tail -1)
  over=$(awk -v most="$MOST_LATENCY_USEC" '$1 > most' "$WORK/latency.txt" | grep -c .)
  if [ "$SOUND_SERVER" = pipewire ] && [ "${most:-0}" -eq 0 ]; then
    echo "latency: not reported by pipewire-pulse ($samples samples of 0)"
    return 0
  fi
  [ "$samples" -ge 5 ] || fail "only $samples samples of the program's latency"
  echo "latency: at most $most usec in $samples samples, $over over $MOST_LATENCY_USEC (the server's, buffer and sink)"
  [ $((over * 50)) -le "$samples" ] || fail "the program's latency was over $MOST_LATENCY_USEC usec in $over of $samples samples"
}
# The gaps are printed whatever the latency was.
"$RECORDING_CHECK" gaps --reference --brief-gaps-per-minute="${BRIEF_GAPS_PER_MINUTE:-1}" "${PARTS[@]}"
gaps_judged=$?
judge_latency
[ "$gaps_judged" = 0 ] ||
  fail "the program stalled or had more brief gaps than chance gives, or a recording was off its length, the tones' levels or the reference (see above)"
echo "PASS: no stall, no more brief gaps than chance gives, the length asked and the start-up levels in ${IDLE} s idle, ${BACKGROUND} s beside a busy core and ${BUSY} s with every core busy"
