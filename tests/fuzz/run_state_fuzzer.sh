#!/usr/bin/env bash
# Builds the state-blob fuzzer with clang (libFuzzer and AddressSanitizer; JUCE is compiled with
# them too, so it has a build folder of its own), writes a seed corpus of real states and fuzzes
# for a short while. A crash, a broken invariant or a state that does not load back stops it with
# a non-zero exit and leaves the input in the build folder.
#
#   ZARVEL_FUZZ_BUILD    build folder (default build-fuzz)
#   ZARVEL_FUZZ_SECONDS  fuzzing time (default 30)
#   ZARVEL_FUZZ_JOBS     build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${ZARVEL_FUZZ_BUILD:-build-fuzz}
seconds=${ZARVEL_FUZZ_SECONDS:-30}
jobs=${ZARVEL_FUZZ_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DZARVEL_FUZZERS=ON -DZARVEL_TESTS=OFF -DZARVEL_BENCHMARKS=OFF > /dev/null
cmake --build "$build" --target StateBlobFuzzer --parallel "$jobs"

fuzzer="$PWD/$build/tests/fuzz/StateBlobFuzzer"
corpus="$PWD/$build/state-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
ZARVEL_WRITE_SEEDS="$corpus" "$fuzzer"

cd "$build"
# Leak checks are left to the unit tests under AddressSanitizer: the instance keeps what one input
# posted until the next delivery, which the per-input leak check would count every time. Inputs up
# to 256 KB can nest elements some 80,000 deep, past the depth that overflowed the parser's stack.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -max_len=262144 -print_final_stats=1 \
          -dict="$OLDPWD/tests/fuzz/state.dict" "$corpus"
