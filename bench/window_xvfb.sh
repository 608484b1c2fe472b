#!/usr/bin/env bash
# The window's preview refresh (bench/WindowBench.cpp) on a real X server:
# Xvfb at 24 bits, so the copy of the chart to the screen is counted too.
# Extra arguments go to the benchmark, e.g. --benchmark_filter=32768.
#
# usage: bench/window_xvfb.sh [BENCHMARK ARGUMENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/bench/sinefold_window_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
