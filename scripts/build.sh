#!/usr/bin/env bash
# Installs what is missing and builds everything (ccache keeps rebuilds quick).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"
