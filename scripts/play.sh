#!/usr/bin/env bash
# Builds the game and starts it; arguments go to rulegrid (try --help).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" --target rulegrid >/dev/null
exec "$here/${BUILD_DIR:-build}/rulegrid" "$@"
