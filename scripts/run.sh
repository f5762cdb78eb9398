#!/usr/bin/env bash
# Builds Gleanfold and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DGLEANFOLD_BUILD_TESTS=OFF -DGLEANFOLD_BUILD_BENCH=OFF >/dev/null
cmake --build build
if [ -x build/app/gleanfold ]; then
  exec build/app/gleanfold
else
  echo "The conversion engine is built; the wizard window arrives in a later version."
fi
