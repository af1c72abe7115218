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
# The short form of the fuzzing: every reader of outside input for a little while, clang-built,
# with a fixed seed so that a run here repeats a run that passed on the developer's machine.
scripts/fuzz.sh --seconds "${WG_FUZZ_SECONDS:-15}" --seed "${WG_FUZZ_SEED:-1}" || rc=1
exit "$rc"
