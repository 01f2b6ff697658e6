#!/usr/bin/env bash
# Installs what is missing, builds into build/ (the same build as ./test.sh, so nothing is rebuilt
# after it) and starts the player.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
(
    cd "$here"
    scripts/install-deps.sh
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$(nproc)" --target zevra
)
# Started from the caller's folder, so a relative movie path still names the same file.
exec "$here/build/bin/zevra" "$@"
