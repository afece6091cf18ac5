#!/usr/bin/env bash
# Installs what the build needs, checks the formatting, builds everything and runs every test: the
# Release build, the engine, plug-in, host, editor and end-to-end tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the tests that start threads under ThreadSanitizer. CTest runs
# every test case as a process of its own, as many at once as there are cores. At the end it prints
# the time of each stage.
#
# The coverage-guided fuzzer is not part of this run: tests/fuzz/run_state_fuzzer.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# Wall and CPU time (of every process this script waited for) per stage, for the summary.
cpu_seconds() {
    local fields
    read -ra fields < /proc/$$/stat
    echo $(( (fields[15] + fields[16]) / $(getconf CLK_TCK) ))
}
stage_names=()
stage_walls=()
stage_cpus=()
stage_name=""
end_stage() {
    [ -z "$stage_name" ] && return 0
    stage_names+=("$stage_name")
    stage_walls+=($((SECONDS - stage_start)))
    stage_cpus+=($(($(cpu_seconds) - stage_cpu)))
    stage_name=""
}
stage() {
    end_stage
    stage_name=$1
    stage_start=$SECONDS
    stage_cpu=$(cpu_seconds)
    echo "== $1"
}
summary() {
    local status=$? failed=$stage_name
    end_stage
    echo "== Stage times on $jobs cores (wall, CPU of all processes):"
    local i total_wall=0 total_cpu=0
    for i in "${!stage_names[@]}"; do
        printf '   %-48s %5d s %6d s\n' "${stage_names[$i]}" "${stage_walls[$i]}" "${stage_cpus[$i]}"
        total_wall=$((total_wall + stage_walls[i]))
        total_cpu=$((total_cpu + stage_cpus[i]))
    done
    printf '   %-48s %5d s %6d s\n' "total" "$total_wall" "$total_cpu"
    if [ "$status" -ne 0 ]; then
        echo "== FAILED in stage \"$failed\" (exit status $status); the stages after it did not run"
    fi
}
trap summary EXIT

stage "Setup"
scripts/setup.sh

# configure_and_build DIR "TARGETS" CMAKE-ARGS...: empty TARGETS builds everything. One link runs
# at a time for every four cores, beside the compiles.
configure_and_build() {
    local dir=$1; shift
    local targets=$1; shift
    cmake -S . -B "$dir" -G Ninja -DZARVEL_LINK_JOBS=$(( (jobs + 3) / 4 )) "$@" > /dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" --parallel "$jobs" ${targets:+--target $targets}
}

# A case that fails is run once more before it counts: the editor and host cases drive real X
# windows (and JUCE's host-side embedding), whose timing a loaded machine can upset. Each failed
# attempt is still printed.
run_tests() {
    ctest --test-dir "$1" --output-on-failure --parallel "$jobs" --repeat until-pass:2 "${@:2}"
}

# Sanitizer builds are optimised lightly: they build in half the time of -O3 and report with
# readable stacks. Their test files are not optimised at all (cmake/Sanitizers.cmake).
sanitizer_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" -DZARVEL_BENCHMARKS=OFF)

stage "Formatting"
scripts/check-format.sh

stage "Release build"
configure_and_build build "" -DCMAKE_BUILD_TYPE=Release
stage "Release tests"
run_tests build

stage "AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The test programs, the two plug-in formats the host tests load and the Standalone the end-to-end
# test drives, whose leaks at quit end it with a failure.
configure_and_build build-asan "ZarvelEngineTests ZarvelTests ZarvelHostTests ZarvelGuiTests ZarvelEndToEndTests" "${sanitizer_build[@]}" \
    -DZARVEL_SANITIZE=address,undefined
stage "AddressSanitizer and UndefinedBehaviorSanitizer tests"
run_tests build-asan

stage "ThreadSanitizer build"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
if [ -f tests/tsan.supp ]; then
    TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$PWD/tests/tsan.supp"
fi
configure_and_build build-tsan "ZarvelEngineTests ZarvelTests" "${sanitizer_build[@]}" -DZARVEL_SANITIZE=thread
stage "ThreadSanitizer tests (threaded cases)"
run_tests build-tsan --label-regex '^threaded$'
