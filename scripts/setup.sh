#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive:
# when nothing is missing it touches neither apt's lists nor the network.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkgconf ccache
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libqt6sql6-psql libpq-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev pxlib-dev libcurl4-openssl-dev libssl-dev libsodium-dev
  postgresql xvfb xauth imagemagick poppler-utils python3 python3-aiosmtpd fonts-liberation
  desktop-file-utils dpkg-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
