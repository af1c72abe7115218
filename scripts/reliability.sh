#!/usr/bin/env bash
# The long forms of the fault, load and hostile-input tests, from one command: a thousand kills
# of each kind, a ten-thousand-edit soak on both engines and ten minutes of fuzzing per reader.
# Takes a few hours on two cores; the short forms run with every `scripts/test.sh`.
#   WG_KILL_ROUNDS (1000), WG_SOAK_EDITS (10000) and WG_FUZZ_SECONDS (600) change the lengths.
# The figures go to build/reliability-long.txt and build-fuzz/fuzz-summary.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh
scripts/build.sh

if [[ -z "${WG_TEST_PG_URI:-}" ]]; then
  scripts/pg-test-server.sh start >/dev/null
  WG_TEST_PG_URI=$(scripts/pg-test-server.sh uri)
  export PGUSER=postgres
fi
export WG_TEST_PG_URI WG_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen
export WG_KILL_ROUNDS="${WG_KILL_ROUNDS:-1000}" WG_SOAK_EDITS="${WG_SOAK_EDITS:-10000}"

rc=0
build/bin/test_faults 2>&1 | tee build/reliability-long.txt || rc=1
grep '\[ figures  \]' build/reliability-long.txt || true
scripts/fuzz.sh --seconds "${WG_FUZZ_SECONDS:-600}" || rc=1
exit "$rc"
