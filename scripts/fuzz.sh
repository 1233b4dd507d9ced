#!/usr/bin/env bash
# Builds the file-reader fuzzers with clang's libFuzzer under AddressSanitizer and runs each
# for ${FUZZ_SECONDS:-60} seconds from its seed corpus. Any crash, hang or leak fails.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${BUILD_DIR:-build-fuzz}
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)
declare -A sources=(
  [store]="src/engine/storefile.cpp"
  [map]="src/engine/mapfile.cpp"
  [sketch]="src/engine/sketch.cpp src/engine/mapfile.cpp"
)
for name in store map sketch; do
  # shellcheck disable=SC2086
  clang++ "${flags[@]}" "fuzz/fuzz_$name.cpp" ${sources[$name]} -o "$out/fuzz_$name"
done
for name in store map sketch; do
  work="$out/corpus_$name"
  rm -rf "$work"
  cp -r "fuzz/corpus/$name" "$work"
  echo "fuzzing the $name reader for ${FUZZ_SECONDS:-60} s"
  if ! "$out/fuzz_$name" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" >"$out/$name.log" 2>&1; then
    cat "$out/$name.log"
    exit 1
  fi
  tail -n 4 "$out/$name.log"
done
