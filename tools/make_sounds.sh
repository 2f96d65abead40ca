#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Makes the desk timer's two sounds with sox and lame (Debian packages sox,
# libsox-fmt-mp3 and lame):
#   assets/WAV/Sound.mp3  the reminder: a soft rising marimba motif, C5 E5 G5,
#                         then C6 left to ring out; about 3 s, mono 44.1 kHz
#   assets/WAV/Ding.wav   the chime: one small bell stroke, 0.8 s, 16-bit PCM
# The outputs are committed; run this again only to change them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/assets/WAV"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100

calc() { awk "BEGIN { print $1 }"; }

# partial FILE HZ SECONDS LEVEL: one sine that is struck and dies away (a
# logarithmic fade over its whole length, so it decays like a struck bar).
partial() {
    sox -n -r "$rate" -c 1 -b 32 "$1" synth "$3" sine "$2" fade l 0.004 "$3" "$3" vol "$4"
}

# bar FILE HZ SECONDS START: a marimba-like bar struck START seconds in. Its
# overtones at 4 and 10 times the pitch give the wooden knock and fade first.
bar() {
    local file=$1 hz=$2 seconds=$3 start=$4
    partial "$work/p1.wav" "$hz" "$seconds" 0.8
    partial "$work/p4.wav" "$(calc "$hz * 4")" "$(calc "$seconds / 4")" 0.12
    partial "$work/p10.wav" "$(calc "$hz * 10")" 0.06 0.04
    sox -m -v 1 "$work/p1.wav" -v 1 "$work/p4.wav" -v 1 "$work/p10.wav" "$file" pad "$start" 0
}

# The reminder.
bar "$work/n1.wav" 523.25 1.2 0.00
bar "$work/n2.wav" 659.26 1.2 0.28
bar "$work/n3.wav" 783.99 1.4 0.56
bar "$work/n4.wav" 1046.50 2.4 0.84
sox -m -v 1 "$work/n1.wav" -v 1 "$work/n2.wav" -v 1 "$work/n3.wav" -v 1 "$work/n4.wav" \
    "$work/motif.wav" trim 0 3.2 reverb 25 50 40 channels 1 fade h 0 3.2 0.8 norm -4
sox -R "$work/motif.wav" -b 16 "$work/motif16.wav" dither
lame --quiet -m m -V2 --id3v2-only --tt "Reminder" --ta "Horavel" \
    "$work/motif16.wav" "$out/Sound.mp3"

# The chime: a small bell, whose overtones sit at 2.76 and 5.40 times its
# pitch (E6) and fade faster than it does.
partial "$work/b1.wav" 1318.51 0.9 0.7
partial "$work/b2.wav" "$(calc "1318.51 * 2.76")" 0.35 0.18
partial "$work/b3.wav" "$(calc "1318.51 * 5.40")" 0.12 0.06
sox -m -v 1 "$work/b1.wav" -v 1 "$work/b2.wav" -v 1 "$work/b3.wav" "$work/bell.wav" \
    trim 0 0.8 reverb 15 50 30 channels 1 fade h 0 0.8 0.3 norm -6
sox -R "$work/bell.wav" -r "$rate" -c 1 -b 16 -e signed-integer "$out/Ding.wav" dither

for f in "$out/Sound.mp3" "$out/Ding.wav"; do
    sox --i "$f"
done
