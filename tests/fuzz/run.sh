#!/usr/bin/env bash
# run.sh BUILD_DIR SECONDS [WORKERS [TARGET...]]: fuzzes each target (default:
# all six) for SECONDS, side by side, each with WORKERS processes (default 1),
# starting from a copy of its seed corpus. Fails when any target finds an input that breaks it; the
# input is kept as BUILD_DIR/tests/fuzz/findings/<target>/crash-*.
set -euo pipefail
build=$1
seconds=$2
workers=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$build/tests/fuzz" && pwd)

declare -A corpus=(
  [fuzz_favorites_reader]=favorites
  [fuzz_attribute_reader]=attributes
  [fuzz_export_naming]=naming
  [fuzz_netscape_reader]=netscape
  [fuzz_hotlist_reader]=hotlist
  [fuzz_xbel_reader]=xbel
)
# Seed folders besides corpus/<name>, relative to this folder.
declare -A moreSeeds=(
  [fuzz_netscape_reader]=../formats/netscape/fixtures
  [fuzz_hotlist_reader]=../formats/opera/fixtures
  [fuzz_xbel_reader]=../formats/xbel/fixtures
)
# Favorites files are read no further than 1024 bytes: longer inputs still matter.
declare -A maxlen=(
  [fuzz_favorites_reader]=3000
  [fuzz_attribute_reader]=4096
  [fuzz_export_naming]=1024
  [fuzz_netscape_reader]=16384
  [fuzz_hotlist_reader]=8192
  [fuzz_xbel_reader]=8192
)

targets=("${@:4}")
[ ${#targets[@]} -gt 0 ] || targets=("${!corpus[@]}")

pids=()
for target in "${targets[@]}"; do
  work="$out/work/${corpus[$target]}"
  findings="$out/findings/$target"
  logs="$out/logs/$target"
  rm -rf "$work" "$logs" "$findings"
  mkdir -p "$work" "$findings" "$logs"
  cp "$here/corpus/${corpus[$target]}"/* "$work/"
  if [ -n "${moreSeeds[$target]:-}" ]; then
    cp "$here/${moreSeeds[$target]}"/* "$work/"
  fi
  (
    cd "$logs"
    args=(-max_total_time="$seconds" -max_len="${maxlen[$target]}" -dict="$here/gleanfold.dict"
          -artifact_prefix="$findings/" -print_final_stats=1 -timeout=30)
    if [ "$workers" -gt 1 ]; then
      "$out/$target" "${args[@]}" -jobs="$workers" -workers="$workers" \
        "$work" >"$logs/main.log" 2>&1
    else
      "$out/$target" "${args[@]}" "$work" >"$logs/fuzz-0.log" 2>&1
    fi
  ) &
  pids+=("$!:$target")
done

failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then status=ok; else status=FAILED; fi
  # A job's finding must fail the run even where the jobs' parent exits 0.
  if compgen -G "$out/findings/$target/*" >/dev/null; then status=FAILED; fi
  [ "$status" = ok ] || failed=1
  runs=$(grep -h '^Done [0-9]* runs' "$out/logs/$target"/fuzz-*.log | awk '{s += $2} END {print s + 0}')
  echo "$target: $status, $runs executions in ${seconds}s with $workers process(es)"
  if [ "$status" = FAILED ]; then
    grep -h -B2 -A30 -E 'INVARIANT BROKEN|ERROR: (Address|Undefined|Leak)Sanitizer|runtime error|deadly signal' \
      "$out/logs/$target"/*.log | head -80 || true
    ls "$out/findings/$target"
  fi
done
exit "$failed"
