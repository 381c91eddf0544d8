#!/bin/sh
# Installs what is missing, builds and starts the program on the embedded SQLite default.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/src/app/zorv "$@"
