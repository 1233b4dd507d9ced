#!/usr/bin/env bash
# Which functions of the game the player journeys reach: builds with coverage into its own
# build folder, runs the journeys only (tests/journeys), and lists per folder of src/ how many
# functions they reached and which they did not. A tool to read, not a gate.
# Usage: scripts/coverage.sh [--list]   (--list also names every function not reached)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${COVERAGE_DIR:-build-coverage}
list=0
[ "${1:-}" = "--list" ] && list=1
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="--coverage -O0" -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
nice cmake --build "$build" -j4 >/dev/null
find "$build" -name '*.gcda' -delete
"$build/rulegrid_tests" --gtest_filter='Journey*:MenuWalk*' >/dev/null || echo "coverage: some journeys failed; the figures are of what ran" >&2
# gcov's records of the game's own objects (the binary the journeys run), as JSON: one file
# per object, so that the four gcov runs side by side do not mix their output.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
find "$build/CMakeFiles/rulegrid_core.dir" "$build/CMakeFiles/rulegrid.dir" -name '*.gcda' |
  nl -ba | xargs -r -P 4 -L 1 sh -c 'gcov --json-format --stdout "$2" >"$0/$1.json" 2>/dev/null' \
  "$out" || true
cat "$out"/*.json |
  python3 -c '
import json, os, sys
root, listall = sys.argv[1], sys.argv[2] == "1"
reached = {}  # (file, line, name) -> reached
def documents(text):
    # gcov writes one JSON document per object file, one after the other
    dec, i = json.JSONDecoder(), 0
    while True:
        i = text.find("{", i)
        if i < 0:
            return
        doc, i = dec.raw_decode(text, i)
        yield doc
for doc in documents(sys.stdin.read()):
    for f in doc.get("files", []):
        path = os.path.relpath(os.path.normpath(os.path.join(root, f["file"])), root)
        if not path.startswith("src/"):
            continue
        for fn in f.get("functions", []):
            key = (path, fn["start_line"], fn.get("demangled_name", fn["name"]))
            reached[key] = reached.get(key, False) or fn["execution_count"] > 0
folders = {}
for (path, line, name), hit in reached.items():
    folders.setdefault(os.path.dirname(path), []).append((hit, path, line, name))
print("%-16s %8s %8s %6s" % ("folder", "reached", "of", "%"))
for folder in sorted(folders):
    fns = folders[folder]
    hit = sum(1 for f in fns if f[0])
    print("%-16s %8d %8d %5.0f%%" % (folder, hit, len(fns), 100.0 * hit / len(fns)))
if listall:
    for folder in sorted(folders):
        for hit, path, line, name in sorted(folders[folder]):
            if not hit:
                print("%s:%d: %s" % (path, line, name))
' "$root" "$list"
