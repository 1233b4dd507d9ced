#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}. SANITIZE=1 adds ASan and UBSan; CI turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/setup.sh"
build_dir=${BUILD_DIR:-build}
opts=(-DRULEGRID_SANITIZE=OFF -DRULEGRID_WERROR=OFF)
[ "${SANITIZE:-0}" = 1 ] && opts+=(-DRULEGRID_SANITIZE=ON)
if [ "${CI:-}" = true ] || [ "${WERROR:-0}" = 1 ]; then opts+=(-DRULEGRID_WERROR=ON); fi
cmake -S . -B "$build_dir" "${opts[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" "$@"
