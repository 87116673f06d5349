#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs each for the given number
# of seconds, starting from the seeds the project's writers make and the inputs kept in
# fuzz/corpus/<target>/ (earlier findings among them). Fails, naming the reproducer, when a
# target finds a crash, a leak, a hang or a broken check.
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
shift || true
build=${FUZZ_BUILD:-$top/build-fuzz}

cmake -S "$top" -B "$build" -DDROVAK_FUZZ=ON -DDROVAK_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

seeds=$build/fuzz-seeds
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do
    name=$(basename "$binary")
    name=${name#fuzz_}
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for name in "${targets[@]}"; do
  corpus=$build/fuzz-corpus/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$corpus" "$findings" "$seeds/$name"
  kept=$top/fuzz/corpus/$name
  [ -d "$kept" ] || kept=
  log=$build/fuzz-findings/$name.log
  scratch=$build/fuzz-scratch/$name
  mkdir -p "$scratch"
  echo "fuzzing $name for ${seconds}s"
  if ! TMPDIR=$scratch "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "$seeds/$name" ${kept:+"$kept"} >"$log" 2>&1; then
    failed=1
    echo "fuzz target $name found a problem; reproducer: $(ls -t "$findings"/* 2>/dev/null | head -n 1)"
    tail -n 40 "$log"
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
    echo
  fi
  rm -rf "$scratch"
done
exit $failed
