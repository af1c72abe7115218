#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer into build-fuzz/ (configured the first time;
# extra configure arguments: WG_CMAKE_ARGS) and runs each for a while on a scratch copy of its
# seeds and of the crashes found so far, so that the repository's corpus does not grow.
#   scripts/fuzz.sh [--seconds N] [--seed N] [target ...]   (default 30 seconds, every target)
#   scripts/fuzz.sh --replay [target ...]   runs each kept crash once under ASan and UBSan and
#                                            fails when any of them is a finding again
# A seed repeats a run's inputs (the same run finds the same crash); without one each run differs.
# A crash leaves its input under build-fuzz/findings/<target>/; copied into fuzz/crashes/<target>/
# it is replayed by the normal tests from then on. The summary goes to build-fuzz/fuzz-summary.txt.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=30
seed=0
replay=0
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="${2:-}"; shift 2 || shift ;;
    --seconds=*) seconds="${1#*=}"; shift ;;
    --seed) seed="${2:-}"; shift 2 || shift ;;
    --seed=*) seed="${1#*=}"; shift ;;
    --replay) replay=1; shift ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [[ ! "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz: --seconds takes a whole number of seconds" >&2
  exit 2
fi
if [[ ! "$seed" =~ ^[0-9]+$ ]]; then
  echo "fuzz: --seed takes a whole number" >&2
  exit 2
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  for source in fuzz/*_fuzz.cpp; do
    name=$(basename "$source")
    targets+=("${name%_fuzz.cpp}")
  done
fi
for name in "${targets[@]}"; do
  if [[ ! -f "fuzz/${name}_fuzz.cpp" ]]; then
    echo "fuzz: no target $name (the targets are fuzz/*_fuzz.cpp)" >&2
    exit 2
  fi
done

if [[ ! -f build-fuzz/build.ninja ]]; then
  read -r -a extra <<<"${WG_CMAKE_ARGS:-}"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWG_FUZZ=ON \
    -DWG_BUILD_TESTS=OFF -DWG_BUILD_BENCHMARKS=OFF "${extra[@]}"
fi
cmake --build build-fuzz --target fuzz_targets

# The targets' scratch files, in memory where there is a tmpfs; gone when the script ends.
scratch=$(mktemp -d /dev/shm/wgfuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export WG_FUZZ_SCRATCH="$scratch"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

if [[ $replay -eq 1 ]]; then
  failed=0
  for name in "${targets[@]}"; do
    kept=(fuzz/crashes/"$name"/[!.]*)
    [[ -e "${kept[0]}" ]] || continue
    log="build-fuzz/logs/replay-$name.log"
    mkdir -p build-fuzz/logs
    if "build-fuzz/fuzz/fuzz_$name" -runs=0 -timeout=10 -rss_limit_mb=2048 "${kept[@]}" >"$log" 2>&1; then
      echo "fuzz: $name: ${#kept[@]} kept crash(es) replayed clean"
    else
      echo "fuzz: $name: a kept crash is a finding again (log $log)" >&2
      failed=1
    fi
  done
  exit "$failed"
fi

summary=build-fuzz/fuzz-summary.txt
{
  echo "| target | executions | result |"
  echo "|---|---:|---|"
} >"$summary"
crashed=()
for name in "${targets[@]}"; do
  corpus="$scratch/corpus-$name"
  findings="build-fuzz/findings/$name"
  log="build-fuzz/logs/$name.log"
  mkdir -p "$corpus" "$findings" build-fuzz/logs
  for folder in "fuzz/corpus/$name" "fuzz/crashes/$name"; do
    if [[ -d "$folder" ]]; then
      find "$folder" -type f ! -name '.*' -exec cp -t "$corpus" {} +
    fi
  done

  echo "fuzz: $name for ${seconds}s (log $log)"
  rc=0
  "build-fuzz/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -seed="$seed" -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  [[ -n "$runs" ]] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  [[ -n "$runs" ]] || runs="?"
  if [[ $rc -eq 0 ]]; then
    result="no crash"
  else
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    kind=$(grep -m 1 -oE '==FINDING: .*|ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer): [^ ]+|runtime error: .*' "$log" || true)
    result="CRASH (${kind:-exit $rc}) ${artifact:-no artifact: see $log}"
    crashed+=("$name ${artifact:-}")
  fi
  printf '%-18s %12s runs  %s\n' "$name" "$runs" "$result"
  echo "| $name | $runs | $result |" >>"$summary"
done

if [[ ${#crashed[@]} -gt 0 ]]; then
  echo "fuzz: ${#crashed[@]} target(s) crashed. Keep each input as a test once it is understood:" >&2
  for entry in "${crashed[@]}"; do
    read -r name artifact <<<"$entry"
    echo "  cp ${artifact:-<artifact>} fuzz/crashes/$name/" >&2
  done
  exit 1
fi
