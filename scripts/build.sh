#!/usr/bin/env bash
# Configures and builds into ${BUILD_DIR:-build}. SANITIZE=1 adds ASan and UBSan; CI turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/setup.sh"
build_dir=${BUILD_DIR:-build}
opts=(-DRULEGRID_SANITIZE=OFF -DRULEGRID_WERROR=OFF)
[ "${SANITIZE:-0}" = 1 ] && opts+=(-DRULEGRID_SANITIZE=ON)
if [ "${CI:-}" = true ] || [ "${WERROR:-0}" = 1 ]; then opts+=(-DRULEGRID_WERROR=ON); fi
# CI keeps only line tables (enough for a sanitizer's stack trace): full debug information
# made a build several gigabytes, more than a CI machine's disk may have free.
if [ "${CI:-}" = true ]; then opts+=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"); fi
cmake -S . -B "$build_dir" "${opts[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" "$@"
