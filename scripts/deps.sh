#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, only those missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  libgsf-1-dev libhunspell-dev hunspell-en-us libmythes-dev mythes-en-us
  libcurl4-openssl-dev libzip-dev libssl-dev
  libgtest-dev libbenchmark-dev
  python3-pyftpdlib
  chromium
  poppler-utils
  xvfb openbox x11-utils xdotool
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  e2fsprogs
)
missing=()
for p in "${PACKAGES[@]}" "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
