#!/usr/bin/env bash
# Installs the build to a scratch prefix and runs the installed programs as a user with a
# fresh home would: nothing may be written into the prefix, the desktop entries must validate,
# and the operations program must start on a data folder and connect to it.
# Usage: test_install.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
home=$scratch/home
mkdir -p "$home"

cmake --install "$build" --prefix "$prefix" > /dev/null
chmod -R a-w "$prefix"
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset WG_TEST_PG_URI

desktop-file-validate "$prefix"/share/applications/*.desktop
for program in wingldgr wgdutil WGAccess wgcli; do
  "$prefix/bin/$program" --version > /dev/null
done

# Ends a program as a session end does and expects it to close cleanly.
close() {
  local pid=$1 name=$2 status=0
  kill -TERM "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  wait "$pid" || status=$?
  [[ $status == 0 ]] || { echo "install: $name did not close cleanly ($status)"; cat "$scratch/$name.log"; exit 1; }
}

# The operations program on a new data folder: it makes and fills the folder, connects (its
# presence file appears) and closes, leaving no presence behind.
"$prefix/bin/wingldgr" --data "$home/data" > "$scratch/wingldgr.log" 2>&1 &
pid=$!
connected=no
for _ in $(seq 1 300); do
  if compgen -G "$home/data/wgusers/*.lck" > /dev/null; then connected=yes; break; fi
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.2
done
[[ $connected == yes ]] || { echo "install: wingldgr did not build and open its data"; cat "$scratch/wingldgr.log"; exit 1; }
close "$pid" wingldgr
test -f "$home/data/wingldgr.db"
! compgen -G "$home/data/wgusers/*.lck" > /dev/null || { echo "install: wingldgr left its presence file"; exit 1; }
"$prefix/bin/wgcli" --data "$home/data" export AIRPORTS > "$scratch/airports.csv"
grep -q KDEN "$scratch/airports.csv"

# The data manager and the access administrator start from the installed files and close.
for program in wgdutil WGAccess; do
  "$prefix/bin/$program" --data "$home/data" > "$scratch/$program.log" 2>&1 &
  pid=$!
  sleep 2
  kill -0 "$pid" 2> /dev/null || { echo "install: $program ended at once"; cat "$scratch/$program.log"; exit 1; }
  close "$pid" "$program"
done

test -f "$XDG_CONFIG_HOME/wingledger/ads.ini" && grep -q "$home/data" "$XDG_CONFIG_HOME/wingledger/ads.ini" \
  && { echo "install: --data registered its folder"; exit 1; }
after=$(snapshot)
chmod -R u+w "$prefix"
if [[ "$before" != "$after" ]]; then
  echo "install: the programs wrote into their installation:"; diff <(echo "$before") <(echo "$after") || true; exit 1
fi
echo "install: the installed programs ran without writing to $prefix"
