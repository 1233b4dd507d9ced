#!/usr/bin/env bash
# Builds the file-reader fuzzers with clang's libFuzzer under AddressSanitizer and runs them
# for ${FUZZ_SECONDS:-60} seconds each on average (the whole run takes three times that) from
# their seed corpora, with inputs up to 64 KiB. Any crash, leak, or an input that takes more
# than four seconds (a reader slower than linear) fails.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${BUILD_DIR:-build-fuzz}
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)
declare -A sources=(
  [store]="src/engine/storefile.cpp"
  [map]="src/engine/mapfile.cpp"
  [sketch]="src/engine/sketch.cpp src/engine/mapfile.cpp"
  [json]="src/level/jsonread.cpp"
)
names=(store map sketch json)
seconds=$(( ${FUZZ_SECONDS:-60} * 3 / ${#names[@]} ))
for name in "${names[@]}"; do
  # shellcheck disable=SC2086
  clang++ "${flags[@]}" "fuzz/fuzz_$name.cpp" ${sources[$name]} -o "$out/fuzz_$name"
done
for name in "${names[@]}"; do
  work="$out/corpus_$name"
  rm -rf "$work"
  cp -r "fuzz/corpus/$name" "$work"
  echo "fuzzing the $name reader for $seconds s"
  if ! "$out/fuzz_$name" -max_total_time="$seconds" -timeout=4 -max_len=65536 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work" >"$out/$name.log" 2>&1; then
    cat "$out/$name.log"
    exit 1
  fi
  tail -n 4 "$out/$name.log"
done
