#!/usr/bin/env bash
# Installs what is missing and builds everything, or only the targets named
# (scripts/build.sh salon salon-newshop); ccache keeps rebuilds quick.
# "--preset NAME" first picks the CMake preset (default: "default" into
# build/; "asan" builds into build-asan/, "release" into build-release/).
# SALON_JOBS, when set, limits the parallel jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
if [ "${1:-}" = --preset ]; then
  preset="$2"
  shift 2
fi
dir=build
[ "$preset" = default ] || dir="build-$preset"
bash scripts/setup.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths inside the checkout are hashed relative to it, so that another
# checkout of the same code (a second work tree, a fresh clone) reuses the
# cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
[ -f "$dir/build.ninja" ] || cmake --preset "$preset" >/dev/null
# Qt's moc step of an existing build can miss a header that has just been
# added; forgetting its stamps makes it look again (it only reruns moc on
# headers that changed).
find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
if [ "$#" -gt 0 ]; then
  cmake --build --preset "$preset" -j"${SALON_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build --preset "$preset" -j"${SALON_JOBS:-$(nproc)}"
fi
