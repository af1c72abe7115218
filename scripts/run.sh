#!/usr/bin/env bash
# Installs packages, builds, and starts the operations program (wingldgr) with any given arguments.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/setup.sh
scripts/build.sh

prog=build/bin/wingldgr
[[ -x "$prog" ]] || { echo "run: $prog was not built" >&2; exit 1; }

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display found; running under a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a -s '-screen 0 1280x1024x24' "$prog" "$@"
fi
exec "$prog" "$@"
