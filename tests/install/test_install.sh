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

# A new data folder, built headless from the installed program's shipped files.
"$prefix/bin/wgcli" --data "$home/data" init > /dev/null
test -f "$home/data/wingldgr.db"

# The operations program on it: it connects (its presence file appears) and is stopped.
"$prefix/bin/wingldgr" --data "$home/data" > "$scratch/wingldgr.log" 2>&1 &
pid=$!
connected=no
for _ in $(seq 1 150); do
  if compgen -G "$home/data/wgusers/*.lck" > /dev/null; then connected=yes; break; fi
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.2
done
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
if [[ $connected != yes ]]; then
  echo "install: wingldgr did not connect to its data"; cat "$scratch/wingldgr.log"; exit 1
fi

# The data manager and the access administrator start from the installed files.
for program in wgdutil WGAccess; do
  "$prefix/bin/$program" > "$scratch/$program.log" 2>&1 &
  pid=$!
  sleep 2
  if ! kill -0 "$pid" 2> /dev/null; then echo "install: $program ended at once"; cat "$scratch/$program.log"; exit 1; fi
  kill "$pid"; wait "$pid" 2> /dev/null || true
done

test -f "$XDG_CONFIG_HOME/wingledger/ads.ini" && grep -q "$home/data" "$XDG_CONFIG_HOME/wingledger/ads.ini" \
  && { echo "install: --data registered its folder"; exit 1; }
after=$(snapshot)
chmod -R u+w "$prefix"
if [[ "$before" != "$after" ]]; then
  echo "install: the programs wrote into their installation:"; diff <(echo "$before") <(echo "$after") || true; exit 1
fi
echo "install: the installed programs ran without writing to $prefix"
