#!/usr/bin/env bash
# Instructions per processBlock at 32 samples, counted by callgrind so that machine load cannot
# move them: four empty riffs, four riffs with a note every sixteenth, and the cost of one more
# output event (four busy riffs against the same riffs muted). Only processBlock is counted (the
# host's play head it asks included). Each figure is the difference of two runs, 3,000 and 6,000
# blocks (one bar at 120 BPM and 48 kHz), so set-up and warm-up cancel out.
#
# Usage: scripts/block-instructions.sh [build dir]   (default: build, a Release build)
set -euo pipefail
cd "$(dirname "$0")/.."

bench="${1:-build}/bench/ProcessorBench"
[ -x "$bench" ] || { echo "No $bench: build the ProcessorBench target first." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count RIFFS BLOCKS: prints "instructions events" of the measured blocks.
count() {
    local out="$work/$1-$2"
    XDG_CONFIG_HOME="$work/home" valgrind --tool=callgrind --callgrind-out-file="$out.cg" \
        --toggle-collect='zarvel::Processor::processBlock(*' "$bench" --riffs="$1" --blocks="$2" > "$out.txt" 2> "$out.log"
    local instructions events
    instructions=$(awk '/^summary:/ { print $2 }' "$out.cg")
    events=$(awk '/^events/ { print $2 }' "$out.txt")
    echo "$instructions $events"
}

# per_block RIFFS: prints "instructions-per-block events-in-the-bar".
per_block() {
    local a b
    read -ra a <<< "$(count "$1" 3000)"
    read -ra b <<< "$(count "$1" 6000)"
    awk -v i0="${a[0]}" -v i1="${b[0]}" -v e0="${a[1]}" -v e1="${b[1]}" \
        'BEGIN { printf "%.1f %d\n", (i1 - i0) / 3000, e1 - e0 }'
}

read -ra empty <<< "$(per_block empty)"
read -ra sixteenths <<< "$(per_block sixteenths)"
read -ra busy <<< "$(per_block busy)"
read -ra muted <<< "$(per_block muted)"

printf 'Instructions per processBlock, 32 samples, 48 kHz, 120 BPM (callgrind):\n'
printf '  four empty riffs                      %8.1f\n' "${empty[0]}"
printf '  four riffs, a note every sixteenth    %8.1f   (%d events a bar)\n' "${sixteenths[0]}" "${sixteenths[1]}"
printf '  four busy riffs                       %8.1f   (%d events a bar)\n' "${busy[0]}" "${busy[1]}"
printf '  the same riffs muted                  %8.1f\n' "${muted[0]}"
awk -v b="${busy[0]}" -v m="${muted[0]}" -v e="${busy[1]}" \
    'BEGIN { printf "  per extra output event                %8.1f\n", (b - m) * 3000 / e }'
