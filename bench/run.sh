#!/usr/bin/env bash
# Runs every benchmark of a build: bench/run.sh [build dir]. Each prints its figures as
# ratios to a reference measured in the same run. Speech benchmarks need audio:
# scripts/with-audio.sh bench/run.sh build-test
set -euo pipefail
dir=${1:-build-test}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in "$dir"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
