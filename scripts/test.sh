#!/bin/sh
# Installs what is missing, builds (a compiler warning is an error here), starts a throw-away
# PostgreSQL on loopback and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh -DZORV_WERROR=ON
ZORV_TEST_PG=$(scripts/pg.sh start)
export ZORV_TEST_PG
rc=0
(cd build && ctest --output-on-failure -j "$(nproc)" "$@") || rc=$?
scripts/pg.sh stop || true
exit $rc
