#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the Release build, the
# unit and host tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the unit tests
# (with the thread stress test) under ThreadSanitizer, and a short run of the state-blob fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
start=$SECONDS

stage() { echo "== $1 ($((SECONDS - start)) s)"; }

configure_and_build() {
    local dir=$1; shift
    local target=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
    cmake --build "$dir" --parallel "$jobs" ${target:+--target "$target"}
}

stage "Release build and tests"
configure_and_build build "" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build --output-on-failure

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure_and_build build-asan "" -DCMAKE_BUILD_TYPE=Release \
    -DZARVEL_SANITIZE=address,undefined -DZARVEL_BENCHMARKS=OFF
ctest --test-dir build-asan --output-on-failure

stage "ThreadSanitizer"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
if [ -f tests/tsan.supp ]; then
    TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/tsan.supp"
fi
configure_and_build build-tsan ZarvelTests -DCMAKE_BUILD_TYPE=Release \
    -DZARVEL_SANITIZE=thread -DZARVEL_BENCHMARKS=OFF
# The fuzz tests have had their full run above; a twentieth keeps this run short.
ZARVEL_FUZZ_SCALE=0.05 ctest --test-dir build-tsan --output-on-failure -R '^unit$'

stage "Coverage-guided fuzzing of the state blob (clang, libFuzzer)"
ZARVEL_FUZZ_SECONDS=${ZARVEL_FUZZ_SECONDS:-20} tests/fuzz/run_state_fuzzer.sh

stage "done"
