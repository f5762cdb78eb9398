#!/usr/bin/env bash
# Builds Gleanfold, lays out the sample stores under samples/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DGLEANFOLD_BUILD_TESTS=OFF -DGLEANFOLD_BUILD_BENCH=OFF >/dev/null
cmake --build build
scripts/make-samples.sh
echo "Sample stores to try: $(pwd)/samples/Favorites (Explorer), $(pwd)/samples/NetPositive (NetPositive);"
echo "export into $(pwd)/samples/Converted."
exec build/app/gleanfold
