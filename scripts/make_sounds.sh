#!/bin/sh
# Regenerates the game's sounds with sox: the cannon and its shot, the UI click, the player's jump, hit and death,
# the win, the ad reward, a downed helicopter, one short music loop per level and the menu's loop. The
# results are committed; run this only to change them. Repeatable mode (-R) keeps the noise, and so the files, identical run to run.
# Stereo sounds play the same wherever the listener is (music, UI, rewards); mono ones are placed at
# their object in the level.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/assets/sounds"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Cannon: a low noise burst over a falling thump, sharp attack, long fade. Mono 16-bit 22050 Hz, 0.6 s.
sox -R -n -r 22050 -c 1 -b 16 "$out/CannonS.wav" \
    synth 0.6 brownnoise synth 0.6 sine mix 90-30 \
    gain -6 highpass 25 lowpass 900 fade l 0.004 0.6 0.55 norm -1

# UI click: a short bright tick, 0.05 s.
sox -R -n -r 22050 -c 1 -b 16 "$tmp/click.wav" \
    synth 0.05 square 1800 synth 0.05 whitenoise mix \
    gain -12 highpass 800 fade l 0.001 0.05 0.045 norm -3
sox "$tmp/click.wav" -c 2 "$out/click.wav"

# Jump: a quick rising chirp, 0.18 s.
sox -R -n -r 22050 -c 1 -b 16 "$tmp/jump.wav" \
    synth 0.18 sine 320-880 synth 0.18 square mix 320-880 \
    gain -3 lowpass 3000 fade l 0.004 0.18 0.1 norm -4
sox "$tmp/jump.wav" -c 2 "$out/jump.wav"

# Hit: a short dull knock where the player stands, 0.2 s, mono.
sox -R -n -r 22050 -c 1 -b 16 "$out/hit.wav" \
    synth 0.2 square 170-70 synth 0.2 brownnoise mix \
    gain -3 lowpass 1200 fade l 0.002 0.2 0.17 norm -2

# Death: a long falling buzz into the lava, 0.9 s, mono.
sox -R -n -r 22050 -c 1 -b 16 "$out/death.wav" \
    synth 0.9 sawtooth 420-55 synth 0.9 brownnoise mix \
    gain -3 lowpass 1600 fade l 0.01 0.9 0.6 norm -2

# Win: a rising arpeggio that rings out, 0.9 s.
sox -R -n -r 22050 -c 1 -b 16 "$tmp/win.wav" \
    synth 0.12 pluck C5 : synth 0.12 pluck E5 : synth 0.12 pluck G5 : synth 0.54 pluck C6 \
    fade l 0 0.54 0.3 norm -3
sox "$tmp/win.wav" -c 2 "$out/win.wav"

# Ad reward: two bright coin notes, 0.4 s.
sox -R -n -r 22050 -c 1 -b 16 "$tmp/reward.wav" \
    synth 0.1 square B5 : synth 0.3 square E6 fade l 0 0.3 0.25 gain -4 lowpass 4000 norm -6
sox "$tmp/reward.wav" -c 2 "$out/reward.wav"

# Music: one four-second loop per level, a plucked bass under an arpeggio, in Ogg Vorbis to stay
# small. Each argument is one eighth note: BASS/LEAD.
music() {
    file="$1"
    shift
    chain=""
    for step in "$@"; do
        bass="${step%/*}"
        lead="${step#*/}"
        chain="$chain synth 0.25 pluck $bass synth 0.25 pluck mix $lead :"
    done
    # shellcheck disable=SC2086
    sox -R -n -r 22050 -c 1 -b 16 "$tmp/music.wav" ${chain% :} gain -8 norm -6
    sox -R "$tmp/music.wav" -c 2 -C 0 "$out/$file.ogg"
}
music music01 C3/E4 C3/G4 C3/C5 C3/G4 A2/E4 A2/A4 A2/C5 A2/A4 \
              F2/F4 F2/A4 F2/C5 F2/A4 G2/D4 G2/G4 G2/B4 G2/D5
music music02 D3/F4 D3/A4 D3/D5 D3/A4 A#2/F4 A#2/A#4 A#2/D5 A#2/A#4 \
              G2/G4 G2/A#4 G2/D5 G2/A#4 A2/E4 A2/A4 A2/C#5 A2/E5
music music03 E3/G4 E3/B4 E3/E5 E3/B4 C3/G4 C3/C5 C3/E5 C3/C5 \
              A2/A4 A2/C5 A2/E5 A2/C5 B2/F#4 B2/B4 B2/D#5 B2/F#5
music music04 G2/B3 G2/D4 G2/G4 G2/D4 E2/B3 E2/E4 E2/G4 E2/E4 \
              C3/C4 C3/E4 C3/G4 C3/E4 D3/F#4 D3/A4 D3/C5 D3/D5

# The main menu's loop: slower and softer than a level's, eight seconds.
sox -R -n -r 22050 -c 1 -b 16 "$tmp/menu.wav" \
    synth 1 pluck C3 synth 1 pluck mix E4 : synth 1 pluck A2 synth 1 pluck mix C4 : \
    synth 1 pluck F2 synth 1 pluck mix A4 : synth 1 pluck G2 synth 1 pluck mix B3 : \
    synth 1 pluck C3 synth 1 pluck mix G4 : synth 1 pluck A2 synth 1 pluck mix E4 : \
    synth 1 pluck F2 synth 1 pluck mix C4 : synth 1 pluck G2 synth 1 pluck mix D4 \
    gain -10 norm -8
sox -R "$tmp/menu.wav" -c 2 -C 0 "$out/menu.ogg"

# A helicopter brought down: a burst of noise over a deep falling boom, 1.1 s, mono.
sox -R -n -r 22050 -c 1 -b 16 "$out/boom.wav" \
    synth 1.1 brownnoise synth 1.1 sine mix 110-30 \
    gain -4 lowpass 1800 fade p 0.003 1.1 0.9 norm -1

# Cannon shot, on the cannons' sound copies: a sharper crack over a deep boom that rolls off, so
# shots of a fast cannon overlap. Mono 16-bit 22050 Hz, 0.9 s.
sox -R -n -r 22050 -c 1 -b 16 "$out/cannon_shot.wav" \
    synth 0.9 pinknoise synth 0.9 sine mix 70-25 \
    gain -6 highpass 30 lowpass 1400 fade p 0.002 0.9 0.8 norm -2
