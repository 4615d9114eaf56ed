#!/bin/sh
# Regenerates the game's small sound effects with sox. The results are committed; run this only
# to change them. Repeatable mode (-R) keeps the noise, and so the files, identical run to run.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/assets/sounds"
mkdir -p "$out"

# Cannon: a low noise burst over a falling thump, sharp attack, long fade. Mono 16-bit 22050 Hz, 0.6 s.
sox -R -n -r 22050 -c 1 -b 16 "$out/CannonS.wav" \
    synth 0.6 brownnoise synth 0.6 sine mix 90-30 \
    gain -6 highpass 25 lowpass 900 fade l 0.004 0.6 0.55 norm -1

# UI click: a short bright tick, 0.05 s.
sox -R -n -r 22050 -c 1 -b 16 "$out/click.wav" \
    synth 0.05 square 1800 synth 0.05 whitenoise mix \
    gain -12 highpass 800 fade l 0.001 0.05 0.045 norm -3

# Cannon shot, on the cannons' sound copies: a sharper crack over a deep boom that rolls off, so
# shots of a fast cannon overlap. Mono 16-bit 22050 Hz, 0.9 s.
sox -R -n -r 22050 -c 1 -b 16 "$out/cannon_shot.wav" \
    synth 0.9 pinknoise synth 0.9 sine mix 70-25 \
    gain -6 highpass 30 lowpass 1400 fade p 0.002 0.9 0.8 norm -2
