#!/usr/bin/env bash
# Fuzzes the readers of outside input with libFuzzer (clang, AddressSanitizer, UBSan).
#   scripts/fuzz.sh NAME SECONDS     runs fuzz/<layer>/NAME.cpp for SECONDS
#   scripts/fuzz.sh --all SECONDS    runs every target for SECONDS each, one per core at a time (CI does this
#                                    after the tests)
#   scripts/fuzz.sh --list           names the targets
# The targets are built with clang in build-fuzz (or in TALVARO_FUZZ_BUILD, a build folder the
# caller configured with TALVARO_FUZZ, as scripts/test.sh does with its sanitizer build). A run
# starts from fuzz/seeds/NAME/ and fuzz/regressions/NAME/ and keeps what it learns in
# BUILD/corpus/NAME/. An input that
# crashes, breaks a promise the target checks, takes more than 5 seconds (targets read at most a
# few megabytes, which a linear reader handles well within that even under the sanitizers;
# TALVARO_FUZZ_TIMEOUT changes it on a loaded machine) or allocates more than 300 MB at once is
# written to BUILD/findings/NAME/: once the reader is fixed, commit it to
# fuzz/regressions/NAME/ (with a name that says what it is) and the ordinary ctest run replays it.
# With TALVARO_FUZZ_REPORT_ONLY=1 (as scripts/test.sh runs it) no finding fails the run: they are
# printed and kept in BUILD/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t all < <(find fuzz -mindepth 2 -maxdepth 2 -name '*.cpp' -exec basename {} .cpp \; | sort)

usage() {
  echo "usage: $0 NAME SECONDS | --all SECONDS | --list (targets: ${all[*]})" >&2
  exit 2
}

[ $# -ge 1 ] || usage
if [ "$1" = --list ]; then
  printf '%s\n' "${all[@]}"
  exit 0
fi
[ $# -eq 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
if [ "$1" = --all ]; then
  targets=("${all[@]}")
else
  [[ " ${all[*]} " == *" $1 "* ]] || usage
  targets=("$1")
fi
seconds=$2

build=${TALVARO_FUZZ_BUILD:-build-fuzz}
if [ -z "${TALVARO_FUZZ_BUILD:-}" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVARO_FUZZ=ON -DTALVARO_TESTS=OFF -DTALVARO_BENCH=OFF "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# Each fuzzer uses one core: as many run at once as the machine has cores
# (TALVARO_FUZZ_JOBS changes it).
fuzz_one() { # fuzz_one NAME: runs one target, its output in BUILD/fuzz-NAME.log
  local name=$1 corpus=$build/corpus/$1 findings=$build/findings/$1 dict
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus" "fuzz/seeds/$name")
  [ -d "fuzz/regressions/$name" ] && inputs+=("fuzz/regressions/$name")
  local options=(-max_total_time="$seconds" -timeout="${TALVARO_FUZZ_TIMEOUT:-5}" -malloc_limit_mb=300
                 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
  dict=$(find fuzz -mindepth 2 -maxdepth 2 -name "$name.dict" | head -n 1)
  [ -n "$dict" ] && options+=(-dict="$dict")
  "$build/bin/fuzz_$name" "${options[@]}" "${inputs[@]}" >"$build/fuzz-$name.log" 2>&1
}

jobs=${TALVARO_FUZZ_JOBS:-$(nproc)}
declare -A running=() # pid -> target
declare -A status=()  # target -> exit status
collect() { # waits for one running target to end
  local pid code=0
  wait -n -p pid "${!running[@]}" || code=$?
  status[${running[$pid]}]=$code
  unset "running[$pid]"
}
for name in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do collect; done
  echo "== fuzz $name for ${seconds} s"
  fuzz_one "$name" &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do collect; done

failed=()
summary=()
for name in "${targets[@]}"; do
  log=$build/fuzz-$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  summary+=("$name: ${runs:-0} inputs, ${rate:-0} per second")
  if [ "${status[$name]}" -ne 0 ]; then
    echo "== findings of $name"
    grep -E -A 30 'ERROR|broken promise|Test unit written' "$log" | head -n 60 || tail -n 40 "$log"
    failed+=("$name")
  fi
done

printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in $build/findings/, logs in $build/fuzz-*.log)" >&2
  # The test run gates on the committed regression inputs, which ctest replays; a new finding
  # is reported there for someone to look at rather than failing the whole run at random.
  [ "${TALVARO_FUZZ_REPORT_ONLY:-0}" = 1 ] || exit 1
fi
