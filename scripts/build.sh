#!/usr/bin/env bash
# Configures (first time only) and builds into build/. Extra configure arguments: WG_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [[ ! -f build/build.ninja ]]; then
  read -r -a extra <<<"${WG_CMAKE_ARGS:-}"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
fi
cmake --build build
