#!/usr/bin/env bash
# Frames shown a second against the movie's rate, in a 1280 x 1000 window and in full screen on
# a 1920 x 1080 screen. Builds the measuring program into the build folder, then runs it under
# xvfb-run with a screen that size.
#
#   bench/frames_on_time.sh [build folder, default build] [seconds, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_frames_on_time >/dev/null
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_frames_on_time" "$seconds"
