#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test on the offscreen platform;
# then runs the damaged-movie test and the test of frames drawn off the window's thread again
# under AddressSanitizer and UndefinedBehaviorSanitizer (set ZEVRA_NO_SANITIZE=1 to leave that
# out).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRA_WERROR=ON
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j"$(nproc)" "$@") | tee build/ctest.log

if [ -z "${ZEVRA_NO_SANITIZE:-}" ]; then
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRA_SANITIZE=ON
    cmake --build build-asan -j"$(nproc)" --target tst_movie_fuzz_movies tst_movie_render_async
    (cd build-asan && ctest --output-on-failure -R '^tst_movie_(fuzz_movies|render_async)$')
    # The whole run's summary stays the last thing printed.
    echo "Summary of the full test run:"
    tail -n 4 build/ctest.log
fi
