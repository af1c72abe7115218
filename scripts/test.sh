#!/usr/bin/env bash
# The one test command: installs packages, builds, starts a throwaway PostgreSQL on loopback
# and runs every test. To use your own server instead, set WG_TEST_PG_URI (credentials come
# from libpq's environment or ~/.pgpass) and no local server is started.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh
scripts/build.sh

if [[ -z "${WG_TEST_PG_URI:-}" ]]; then
  scripts/pg-test-server.sh start >/dev/null
  WG_TEST_PG_URI=$(scripts/pg-test-server.sh uri)
  export PGUSER=postgres
fi
export WG_TEST_PG_URI
export WG_REQUIRE_PG=1
echo "test: PostgreSQL at $WG_TEST_PG_URI"

rc=0
ctest --test-dir build --output-on-failure -j2 --timeout 600 || rc=$?
# The short form of the fuzzing: every reader of outside input for a little while, clang-built.
# A new finding is told, with its input, but fails no run: a timed run reaches further on a
# faster machine, and third-party readers (pxlib) still yield some. Inputs once kept in
# fuzz/crashes are replayed by the tests above, and those do fail.
scripts/fuzz.sh --seconds "${WG_FUZZ_SECONDS:-15}" --seed "${WG_FUZZ_SEED:-1}" ||
  echo "test: the fuzzing found new inputs (build-fuzz/fuzz-summary.txt); they fail no run until kept" >&2
# The kept crashes once more under the sanitizers, which the normal build's replays lack: these fail.
scripts/fuzz.sh --replay || rc=1
exit "$rc"
