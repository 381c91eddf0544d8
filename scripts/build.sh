#!/bin/sh
# Configures and builds into build/ (Ninja, ccache).
set -eu
cd "$(dirname "$0")/.."
BUILD=${ZORV_BUILD_DIR:-build}
[ -f "$BUILD/build.ninja" ] || cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZORV_BUILD_TYPE:-Release} "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
