#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says.
# Debian 12's clang-format (14) is the one the tree is formatted with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh clang-format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
