#!/bin/sh
# Builds and runs the benchmarks (SQLite always, PostgreSQL on the throw-away server).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
ZORV_TEST_PG=$(scripts/pg.sh start)
export ZORV_TEST_PG
rc=0
for b in build/bench/bench_*; do
  [ -x "$b" ] && { "$b" "$@" || rc=$?; }
done
scripts/pg.sh stop || true
exit $rc
