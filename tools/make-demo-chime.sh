#!/usr/bin/env bash
# Makes the demo game's start-up chime, the logo's system voice: two plucked
# notes (E6, then C6), 2.4 s of 44100 Hz stereo, encoded as Ogg Vorbis.
# Needs sox and oggenc (vorbis-tools).  Run from the repository root; the
# result is committed.
set -euo pipefail
out=${1:-demo/game/sysv/aoi_logo.ogg}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 -b 16 "$tmp/ding.wav" synth 1.0 pluck E6 fade 0 1.0 0.6
sox -n -r 44100 -c 1 -b 16 "$tmp/dong.wav" synth 1.4 pluck C6 fade 0 1.4 1.0
sox "$tmp/ding.wav" "$tmp/dong.wav" -c 2 -b 16 -e signed-integer "$tmp/chime.wav" highpass 40 gain -n -3
mkdir -p "$(dirname "$out")"
oggenc -Q -q 3 "$tmp/chime.wav" -o "$out"
