#!/usr/bin/env bash
# Installs what is missing and builds everything, or only the targets named
# (scripts/build.sh salon salon-newshop); ccache keeps rebuilds quick.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
# Qt's moc step of an existing build can miss a header that has just been
# added; forgetting its stamps makes it look again (it only reruns moc on
# headers that changed).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
if [ "$#" -gt 0 ]; then
  cmake --build --preset default -j"$(nproc)" --target "$@"
else
  cmake --build --preset default -j"$(nproc)"
fi
