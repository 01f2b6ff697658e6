#!/usr/bin/env bash
# Processor time of the running player while a movie plays (its 1 ms pollers included).
# Builds zevra and the measuring program into the build folder, then runs the measurement,
# under xvfb-run when no display is set.
#
#   bench/cpu_while_playing.sh [build folder, default build] [seconds, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-10}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target zevra bench_cpu_while_playing >/dev/null
run=("$build/bench/bench_cpu_while_playing" --zevra "$build/bin/zevra" --seconds "$seconds")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
fi
exec "${run[@]}"
