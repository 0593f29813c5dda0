#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: returns at once when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-l10n-tools
  qt6-serialport-dev qt6-multimedia-dev qt6-speech-dev qt6-charts-dev
  qt6-declarative-dev libqt6opengl6-dev libgl-dev
  qt6-translations-l10n qt6-qpa-plugins
  libsqlite3-dev libsodium-dev libxlsxwriter-dev libminizip-dev libfreexl-dev zlib1g-dev
  fonts-wqy-microhei tango-icon-theme xvfb xauth
  unicode-data python3
  python3-openpyxl poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
