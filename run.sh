#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the player.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target zevra
exec build/bin/zevra "$@"
