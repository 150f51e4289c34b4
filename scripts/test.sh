#!/usr/bin/env bash
# Builds Talvaro and runs every test headless: formatting, the normal build with warnings as
# errors and its tests, the desktop install and the Debian package (scripts/check-package.sh),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer (a clang build that also
# makes the fuzz targets), and a short fuzzing run of every reader of outside input
# (scripts/fuzz.sh; longer runs on demand there). The clang build runs beside the first tests
# and the fuzzers beside the second, both at the lowest priority. Each stage's time is printed
# at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
stages=()
stage_start=$SECONDS
stage() { # stage NAME: closes the stage before, opens NAME
  if [ -n "${current_stage:-}" ]; then stages+=("$current_stage: $((SECONDS - stage_start)) s"); fi
  current_stage=$1
  stage_start=$SECONDS
  if [ -n "$1" ]; then echo "== $1"; fi
}
report() {
  stage ""
  printf 'stage times:\n'
  printf '  %s\n' "${stages[@]}"
}
trap report EXIT

# A compiler cache, when one is installed, makes a second run of this script quick.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi

stage "clang-format"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${sources[@]}"

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}
# Most tests wait on speech played in real time and use little of a core, so more of them run
# at once than there are cores (TALVARO_TEST_JOBS changes it).
test_jobs=${TALVARO_TEST_JOBS:-$((jobs * 3))}
run_tests() {
  scripts/with-audio.sh ctest --test-dir "$1" --output-on-failure -j "$test_jobs" --timeout 600
}

# The normal build without debug information: the tests need none, and it halves the time
# the compiler and the linker spend.
stage "build"
configure build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
cmake --build build-test

sanitizers=$([ "${TALVARO_SKIP_SANITIZERS:-0}" = 1 ] && echo 0 || echo 1)
fuzzing=$([ "${TALVARO_SKIP_FUZZ:-0}" = 1 ] && echo 0 || echo 1)
fuzz_seconds=${TALVARO_FUZZ_SECONDS:-20}
# A finding is printed and kept in the build's findings/ for someone to look at; ctest replays
# the committed regression inputs, which is what gates the run.
export TALVARO_FUZZ_REPORT_ONLY=1
asan_build=""
if [ "$sanitizers" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # One clang build serves the sanitizers and the fuzzers: its libraries carry the fuzzers'
  # coverage too, so the fuzz stage below only links its targets. Line tables are all the
  # sanitizers' reports need; full debug information would double the compile.
  configure build-asan -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" -DTALVARO_SANITIZE=ON -DTALVARO_FUZZ=ON \
    -DTALVARO_BENCH=OFF
  # Most of the tests wait on speech in real time and leave the cores idle: the sanitizer build
  # runs beside them at the lowest priority, so it takes only what they leave and cannot slow
  # the speech they time. Its output is kept and shown if it fails.
  setsid nice -n 19 cmake --build build-asan >build-asan/build.log 2>&1 &
  asan_build=$!
  trap 'kill -- "-$asan_build" 2>/dev/null || true; report' EXIT
fi

stage "test"
run_tests build-test

stage "desktop install and Debian package"
scripts/check-package.sh build-test

if [ "$sanitizers" = 1 ]; then
  stage "sanitizer build (the rest of it)"
  if ! wait "$asan_build"; then
    tail -n 100 build-asan/build.log
    echo "The sanitizer build failed (whole log: build-asan/build.log)" >&2
    exit 1
  fi
  export TALVARO_FUZZ_BUILD=build-asan
  fuzzer=""
  if [ "$fuzzing" = 1 ]; then
    # The fuzzers run beside the sanitizer tests, again at the lowest priority, so they use what
    # the tests leave idle; an input gets more time to count as too slow, as a busy core is
    # shared.
    TALVARO_FUZZ_TIMEOUT=${TALVARO_FUZZ_TIMEOUT:-15} setsid nice -n 19 \
      scripts/fuzz.sh --all "$fuzz_seconds" >build-asan/fuzz.log 2>&1 &
    fuzzer=$!
    trap 'kill -- "-$fuzzer" 2>/dev/null || true; report' EXIT
  fi
  stage "test with sanitizers"
  run_tests build-asan
  if [ -n "$fuzzer" ]; then
    stage "fuzz every reader for $fuzz_seconds s (the rest of it)"
    fuzz_status=0
    wait "$fuzzer" || fuzz_status=$?
    cat build-asan/fuzz.log
    [ "$fuzz_status" = 0 ] || exit 1
  fi
elif [ "$fuzzing" = 1 ]; then
  stage "fuzz every reader for $fuzz_seconds s"
  scripts/fuzz.sh --all "$fuzz_seconds"
fi
