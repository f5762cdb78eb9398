#!/usr/bin/env bash
# Builds Gleanfold with its tests and runs every test.
# BUILD_DIR and CMAKE_ARGS (extra configure flags) let CI reuse it for sanitizer builds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${TEST_PACKAGES[@]}"
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DGLEANFOLD_BUILD_TESTS=ON ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
