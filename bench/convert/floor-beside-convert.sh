#!/usr/bin/env bash
# The conversion (convert_bench, against cp -a) and its floor (convert_floor)
# on the same sizes, one right after the other, so that their figures compare.
#   bench/convert/floor-beside-convert.sh [BOOKMARKS:FOLDERS ...]   (default 10000:1000)
# BUILD_DIR (build), RUNS (5) and THREADS (1,8: the floor's thread counts) may be set.
# Prefix it with `taskset -c 0,1` to measure on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000:1000)
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target convert_bench convert_floor >/dev/null
echo "== cores: $(nproc); sizes: ${sizes[*]}; runs: ${RUNS:-5}"
echo "== the conversion, without worker threads"
"$build/bench/convert/convert_bench" --runs "${RUNS:-5}" --walk-threads 0 "${sizes[@]}"
echo "== the conversion, on worker threads"
"$build/bench/convert/convert_bench" --runs "${RUNS:-5}" "${sizes[@]}"
echo "== the floor"
"$build/bench/convert/convert_floor" --runs "${RUNS:-5}" --threads "${THREADS:-1,8}" "${sizes[@]}"
