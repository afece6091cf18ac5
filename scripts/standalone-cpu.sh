#!/usr/bin/env bash
# Measures the built Standalone's CPU use with its window open over 20 s (ZARVEL_CPU_SECONDS to
# change it), on a virtual X server: at rest with no audio device, playing four busy riffs through
# ALSA's null device paced to real time, and an empty JUCE window for comparison. The figure is the
# whole process's user and system time over the wall time, with the busiest threads named; run it
# on a quiet machine (the load average is printed beside each figure).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build --parallel "$(nproc)" --target StandaloneCpuBench

xvfb-run -a build/bench/StandaloneCpuBench "$@"
