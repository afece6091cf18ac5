#!/bin/sh
# Lets the unit test binary write the sixteen-note MIDI file, then checks it with mido.
# Usage: run_midi_file_check.sh UNIT_TEST_BINARY CHECK_SCRIPT
set -eu

binary=$1
script=$2

# Debian's python3-mido lives with the system interpreter, which need not be first on the PATH.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import mido" >/dev/null 2>&1; then
        python=$candidate
        break
    fi
done

if [ -z "$python" ]; then
    echo "run_midi_file_check: no python3 with mido (scripts/setup.sh installs python3-mido)" >&2
    exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
file="$folder/sixteen-notes.mid"

ZARVEL_MIDI_CHECK_FILE="$file" "$binary" --gtest_filter='MidiFileCheck.WritesSixteenNoteFile' --gtest_brief=1

if [ ! -s "$file" ]; then
    echo "run_midi_file_check: the unit test wrote no file" >&2
    exit 1
fi

"$python" "$script" "$file"
