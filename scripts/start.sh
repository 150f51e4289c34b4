#!/usr/bin/env bash
# Builds Talvaro (installing what it needs first) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVARO_TESTS=OFF -DTALVARO_BENCH=OFF >/dev/null
cmake --build build --target talvaro
exec build/bin/talvaro "$@"
