#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on a shop folder
# (default: ./shop), making the shop the first time. Without a display the
# program runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the program and the new-shop tool: the test programs are built by
# scripts/test.sh.
bash scripts/build.sh salon salon-newshop
shop="$(realpath -m "${1:-shop}")"
mkdir -p "$shop"
export SALON_HOME="$shop"
if [ ! -f "$shop/Data/Veve.db" ] && [ -x build/bin/salon-newshop ]; then
  if [ -t 0 ]; then
    build/bin/salon-newshop "$shop"
  else
    # No terminal: a demo shop, administrator "admin" with password "admin".
    printf '%s\n' "示范美发店" "" "" "admin" "admin" | build/bin/salon-newshop "$shop"
  fi
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/salon
fi
exec build/bin/salon
