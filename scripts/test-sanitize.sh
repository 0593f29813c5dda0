#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", folder build-asan/) and runs every
# test under them. Any sanitizer report ends its test with a failure, so it
# fails the run; leak checks are off (Qt keeps memory to the end on purpose).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --preset asan
ctest --preset asan -j"${SALON_JOBS:-$(nproc)}" "$@"
