#!/usr/bin/env bash
# Compiles every public header (each library's include/) alone, with the
# include paths and flags of the code that uses it; fails on any error or
# warning, on a header the build does not know of, and on a public header that
# is reached only with some library's private folder on the path.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build-headers}"
cmake -S . -B "$build_dir" -G Ninja -DGLEANFOLD_CHECK_HEADERS=ON >/dev/null
cmake --build "$build_dir" --target check_headers -j "${JOBS:-$(nproc)}"

# Every include/ header of the tree must be one the build compiled alone.
missing="$(comm -23 \
  <(git ls-files --cached --others --exclude-standard -- '*/include/*.h' | sed "s|^|$PWD/|" | sort) \
  <(sort "$build_dir/checked-headers.txt"))"
if [[ -n "$missing" ]]; then
  echo "public headers that no library's check compiles:" >&2
  echo "$missing" >&2
  exit 1
fi
# Whoever links a library sees only include/ folders of ours, never the
# private headers beside a library's sources.
private="$(grep -o -- '"command": .*header-check[^"]*"' "$build_dir/compile_commands.json" |
  grep -o -- "-I$PWD/[^ ]*" | sort -u | grep -v -- '/include$' || true)"
if [[ -n "$private" ]]; then
  echo "private folders on the path of code that only links libraries:" >&2
  echo "$private" >&2
  exit 1
fi
echo "every public header compiles alone ($(wc -l <"$build_dir/checked-headers.txt") headers)"
