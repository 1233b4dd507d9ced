#!/usr/bin/env bash
# Builds the game and starts it; arguments go to rulegrid (try --help). The build's progress
# shows on standard error, so the first build (a minute or two) is not a silent wait.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir=${BUILD_DIR:-build}
case $build_dir in /*) ;; *) build_dir="$here/$build_dir" ;; esac
if [ ! -x "$build_dir/rulegrid" ]; then
  echo "Building rulegrid; this takes a minute or two the first time." >&2
fi
# Only the lines of work being done: an up-to-date build prints nothing.
"$here/scripts/build.sh" --target rulegrid | awk '/^\[ *[0-9]+%\] (Building|Linking)/ { print; fflush() }' >&2
exec "$build_dir/rulegrid" "$@"
