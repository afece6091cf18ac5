#!/usr/bin/env python3
"""Checks the sixteen-note MIDI file that the unit tests write with a second reader: the header
bytes by hand, the events through mido (Debian's python3-mido).

The riff: 16 steps of 1/16 at 120 BPM, every step at pitch 60, full length and volume, no shuffle.
Expected: format 0, one track, 960 ticks per quarter note, a tempo of 500000 microseconds at tick 0,
then 16 notes of 240 ticks with velocity 127 on channel 1, each note-off a real note-off (0x80)."""

import struct
import sys

import mido


def fail(message):
    print(f"check_midi_file: {message}", file=sys.stderr)
    sys.exit(1)


def check_header(path):
    with open(path, "rb") as f:
        data = f.read()

    if len(data) < 14 or data[:4] != b"MThd":
        fail("no MThd chunk at the start")

    length, fmt, tracks, division = struct.unpack(">IHHH", data[4:14])

    if (length, fmt, tracks, division) != (6, 0, 1, 960):
        fail(f"header length {length}, format {fmt}, tracks {tracks}, division {division}")

    if data[14:18] != b"MTrk":
        fail("no MTrk chunk after the header")

    (track_length,) = struct.unpack(">I", data[18:22])

    if 22 + track_length != len(data):
        fail(f"track length {track_length} does not match the file size {len(data)}")


def expected_events():
    events = [("set_tempo", 0, 500000)]

    for k in range(16):
        events.append(("note_on", 240 * k, 60, 127, 0))
        events.append(("note_off", 240 * (k + 1), 60, 0, 0))

    # The writer sorts nothing: a note-off and the next note-on at the same tick keep that order.
    events.sort(key=lambda e: (e[1], 0 if e[0] == "note_off" else 1))
    events.append(("end_of_track", 3840))
    return events


def read_events(path):
    midi = mido.MidiFile(path)

    if midi.type != 0 or midi.ticks_per_beat != 960 or len(midi.tracks) != 1:
        fail(f"type {midi.type}, ticks per beat {midi.ticks_per_beat}, tracks {len(midi.tracks)}")

    events, tick = [], 0

    for message in midi.tracks[0]:
        tick += message.time

        if message.type == "set_tempo":
            events.append(("set_tempo", tick, message.tempo))
        elif message.type in ("note_on", "note_off"):
            events.append((message.type, tick, message.note, message.velocity, message.channel))
        elif message.type == "end_of_track":
            events.append(("end_of_track", tick))
        else:
            events.append((message.type, tick))

    return events


def main():
    if len(sys.argv) != 2:
        fail("usage: check_midi_file.py FILE.mid")

    path = sys.argv[1]
    check_header(path)
    actual, expected = read_events(path), expected_events()

    if actual != expected:
        for i, (a, e) in enumerate(zip(actual, expected)):
            if a != e:
                fail(f"event {i}: got {a}, expected {e}")

        fail(f"{len(actual)} events, expected {len(expected)}")

    print(f"check_midi_file: {path}: {len(actual)} events as expected")


if __name__ == "__main__":
    main()
