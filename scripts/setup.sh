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

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's Noto Sans CJK (fonts-noto-cjk), the Chinese font most Debian
# desktops have besides ours: the print tests run once more with it
# (tests/CMakeLists.txt). It is unpacked into a private folder, not installed,
# so that the machine's fonts, and every other test, stay as they are.
NOTO_DIR="${SALON_NOTO_DIR:-$HOME/.cache/salon/fonts-noto-cjk}"
if [ ! -f "$NOTO_DIR/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc" ] &&
   [ ! -f /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ]; then
  tmp="$(mktemp -d)"
  fetch() { (cd "$tmp" && apt-get download -qq fonts-noto-cjk >/dev/null 2>&1); }
  if fetch || { $SUDO apt-get update -qq && fetch; }; then
    mkdir -p "$NOTO_DIR"
    dpkg -x "$tmp"/fonts-noto-cjk_*.deb "$NOTO_DIR"
  else
    echo "setup: fonts-noto-cjk could not be fetched; the print tests run without it" >&2
  fi
  rm -rf "$tmp"
fi
