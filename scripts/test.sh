#!/usr/bin/env bash
# Builds Talvaro and runs every test headless: formatting, the normal build with
# warnings as errors, the desktop install and the Debian package (scripts/check-package.sh),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing
# run of every reader of outside input (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== clang-format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${sources[@]}"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
  scripts/with-audio.sh ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

echo "== build and test"
run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== desktop install and Debian package"
scripts/check-package.sh build-test

if [ "${TALVARO_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== build and test with sanitizers"
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVARO_SANITIZE=ON -DTALVARO_BENCH=OFF
fi

if [ "${TALVARO_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== fuzz every reader for ${TALVARO_FUZZ_SECONDS:-60} s"
  TALVARO_FUZZ_REPORT_ONLY=1 scripts/fuzz.sh --all "${TALVARO_FUZZ_SECONDS:-60}"
fi
