#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test: the Release build, the
# unit, host and editor tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# unit tests (with the thread stress test) under ThreadSanitizer, and a short run of the state-blob
# fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
start=$SECONDS

stage() { echo "== $1 ($((SECONDS - start)) s)"; }

# configure_and_build DIR "TARGETS" CMAKE-ARGS...: empty TARGETS builds everything.
configure_and_build() {
    local dir=$1; shift
    local targets=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" --parallel "$jobs" ${targets:+--target $targets}
}

# Sanitizer builds are optimised lightly: they build in half the time of -O3 and report with
# readable stacks.
sanitizer_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" -DZARVEL_BENCHMARKS=OFF)

stage "Release build and tests"
configure_and_build build "" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build --output-on-failure

stage "AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests and the two plug-in formats the host tests load; the Standalone is left out.
configure_and_build build-asan "ZarvelTests ZarvelHostTests ZarvelGuiTests" "${sanitizer_build[@]}" \
    -DZARVEL_SANITIZE=address,undefined
ctest --test-dir build-asan --output-on-failure

stage "ThreadSanitizer"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
if [ -f tests/tsan.supp ]; then
    TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/tsan.supp"
fi
configure_and_build build-tsan ZarvelTests "${sanitizer_build[@]}" -DZARVEL_SANITIZE=thread
# The fuzz tests have had their full run above; a twentieth keeps this run short.
ZARVEL_FUZZ_SCALE=0.05 ctest --test-dir build-tsan --output-on-failure -R '^unit$'

stage "Coverage-guided fuzzing of the state blob (clang, libFuzzer)"
ZARVEL_FUZZ_SECONDS=${ZARVEL_FUZZ_SECONDS:-20} tests/fuzz/run_state_fuzzer.sh

stage "done"
