#!/usr/bin/env bash
# Throwaway PostgreSQL server on loopback for the tests.
#   pg-test-server.sh start   start it (harmless when already running), print its URI
#   pg-test-server.sh stop    stop it (the data folder is kept)
#   pg-test-server.sh status  report whether it runs
#   pg-test-server.sh uri     print postgresql://127.0.0.1:PORT/wgtest
# Env: WG_PG_PORT (default 55432), WG_PG_DIR (default /tmp/wingledger-pg-PORT).
# The server runs as the `postgres` user with trust authentication: for tests only.
# Progress goes to stderr; only the URI goes to stdout.
set -euo pipefail

port=${WG_PG_PORT:-55432}
datadir=${WG_PG_DIR:-/tmp/wingledger-pg-$port}
dbname=wgtest
uri="postgresql://127.0.0.1:$port/$dbname"

log() { echo "pg-test-server: $*" >&2; }
die() { log "$*"; exit 1; }

find_bindir() {
  local d
  d=$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  [[ -n "$d" && -x "$d/initdb" ]] || die "no PostgreSQL server binaries under /usr/lib/postgresql (run scripts/setup.sh)"
  echo "$d"
}

# Runs a command as the postgres user, from a folder that user can enter.
as_postgres() {
  if [[ $(id -un) == postgres ]]; then
    (cd /tmp && "$@")
  elif [[ $(id -u) -eq 0 ]]; then
    (cd /tmp && runuser -u postgres -- "$@")
  else
    (cd /tmp && sudo runuser -u postgres -- "$@")
  fi
}

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

is_running() {
  [[ -f "$datadir/PG_VERSION" ]] && as_postgres "$bindir/pg_ctl" -D "$datadir" status >/dev/null 2>&1
}

ensure_database() {
  local exists
  exists=$("$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -XtAq \
    -c "select 1 from pg_database where datname = '$dbname'")
  if [[ "$exists" != 1 ]]; then
    "$bindir/createdb" -h 127.0.0.1 -p "$port" -U postgres "$dbname"
    log "created database $dbname"
  fi
}

start() {
  if is_running; then
    log "already running on port $port ($datadir)"
  else
    if [[ ! -f "$datadir/PG_VERSION" ]]; then
      log "initialising $datadir"
      if [[ -d "$datadir" && -n "$(as_root ls -A "$datadir")" ]]; then
        die "$datadir exists but holds no database cluster; remove it or set WG_PG_DIR"
      fi
      as_root install -d -m 700 -o postgres -g postgres "$datadir"
      if ! as_postgres "$bindir/initdb" -D "$datadir" -A trust -U postgres -E UTF8 --no-locale \
          >"/tmp/wingledger-pg-initdb-$port.log" 2>&1; then
        cat "/tmp/wingledger-pg-initdb-$port.log" >&2
        die "initdb failed"
      fi
    fi
    log "starting on 127.0.0.1:$port"
    if ! as_postgres "$bindir/pg_ctl" -D "$datadir" -l "$datadir/server.log" -w -t 60 start \
        -o "-p $port -k $datadir -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null; then
      as_root tail -n 30 "$datadir/server.log" >&2 || true
      die "pg_ctl start failed (is port $port taken? set WG_PG_PORT)"
    fi
  fi
  "$bindir/pg_isready" -q -h 127.0.0.1 -p "$port" -t 30 || die "server not accepting connections on port $port"
  ensure_database
  echo "$uri"
}

stop() {
  if is_running; then
    as_postgres "$bindir/pg_ctl" -D "$datadir" -m fast -w stop >/dev/null
    log "stopped"
  else
    log "not running"
  fi
}

case "${1:-}" in
  start)  bindir=$(find_bindir); start ;;
  stop)   bindir=$(find_bindir); stop ;;
  status) bindir=$(find_bindir); if is_running; then log "running: $uri"; else log "not running"; exit 3; fi ;;
  uri)    echo "$uri" ;;
  *)      echo "usage: $0 start|stop|status|uri" >&2; exit 2 ;;
esac
