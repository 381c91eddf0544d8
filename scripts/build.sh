#!/bin/sh
# Configures and builds into build/ (Ninja, ccache). Arguments are CMake options (-DNAME=VALUE);
# given to a build already configured, they are applied to it.
set -eu
cd "$(dirname "$0")/.."
BUILD=${ZORV_BUILD_DIR:-build}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZORV_BUILD_TYPE:-Release} "$@"
elif [ $# -gt 0 ]; then
  cmake "$BUILD" "$@"
fi
cmake --build "$BUILD" --parallel "$(nproc)"
