#!/usr/bin/env bash
# Builds the Debian package, checks that this Debian 12 machine provides everything it
# depends on, installs it with dpkg into a scratch root (whose own package list is empty, so
# the dependencies checked here are forced there) and starts its programs from there.
# Usage: test_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -B "$scratch/out" > "$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
package=$(ls "$scratch"/out/wingledger_*.deb)
depends=$(dpkg-deb -f "$package" Depends)
for dependency in $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  status=$(dpkg-query -W -f='${Status}' "$dependency" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || { echo "package: $dependency is not installed here"; exit 1; }
done

mkdir -p "$scratch/root/var/lib/dpkg/info" "$scratch/root/var/lib/dpkg/updates"
touch "$scratch/root/var/lib/dpkg/status"
dpkg --root="$scratch/root" --force-depends --force-script-chrootless -i "$package" > "$scratch/dpkg.log" 2>&1 \
  || { cat "$scratch/dpkg.log"; exit 1; }
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/home/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
for program in wingldgr wgdutil WGAccess wgcli; do
  "$scratch/root/usr/bin/$program" --version > /dev/null || { echo "package: $program does not start"; exit 1; }
done
test -f "$scratch/root/usr/lib/wingledger/help/contents.html"
test -f "$scratch/root/usr/share/applications/wingledger.desktop"
echo "package: $(basename "$package") installs its programs and they start"
