#!/bin/sh
# Makes voice.wav, the intro greeting "Korvane'ye hoş geldiniz.", from Debian's
# espeak-ng and sox. The output is reproducible: the same tools give the same
# bytes (no dither, no time stamps).
#
#   client/resources/make_voice.sh [OUT.wav]     (default: voice.wav beside this script)
#
# Needs: espeak-ng, sox, python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/voice.wav}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The apostrophe of "Korvane'ye" makes espeak-ng pause mid-word, so it gets the
# word without it. The breathy female variant at a calm pace sounds the least
# mechanical of the Turkish voices.
text="Korvaneye hoş geldiniz."
espeak-ng -v tr+f3 -s 135 -p 48 -g 3 -w "$work/spoken.wav" "$text"

# Trim espeak's own silence, take out rumble and DC, soften the synthetic hiss,
# add a little warmth, resample to 44.1 kHz, fade both ends last so the filters
# cannot undo them (the fade-out is a fade-in of the reversed sound, since the
# trimmed length is not known ahead) and bring the peak to -1 dBFS.
# -D: no dither, so the result is repeatable and the fades reach exact zero.
sox "$work/spoken.wav" -D -t raw -e signed-integer -b 16 -c 1 -r 44100 -L "$work/voice.pcm" \
  silence 1 0.005 -55d reverse silence 1 0.005 -55d reverse \
  highpass 70 lowpass 9000 bass +2 200 rate -v 44100 \
  reverse fade q 0.08 reverse fade q 0.015 norm -1

python3 "$here/wav_layout.py" "$work/voice.pcm" "$out" --silence 0.05
sox "$out" -n stats 2>&1 | grep -E "Pk lev|RMS lev|Length s|Flat factor|Pk count"
