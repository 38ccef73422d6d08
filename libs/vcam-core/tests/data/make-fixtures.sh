#!/usr/bin/env bash
# Makes the file decoder's fixtures with Debian's ffmpeg. Run from anywhere;
# the files land beside this script.
set -euo pipefail
cd "$(dirname "$0")"
ff=(ffmpeg -hide_banner -loglevel error -y -bitexact)

# 2.5 s of one colour (R 0x30, G 0x50, B 0xC0), 64 x 48 at 10 fps, H.264 with a
# key frame every 5 frames, index first.
"${ff[@]}" -f lavfi -i "color=c=0x3050C0:s=64x48:r=10:d=2.5" -c:v libx264 -preset veryfast -g 5 \
  -pix_fmt yuv420p -movflags +faststart colour-2.5s.mp4

# Sound only.
"${ff[@]}" -f lavfi -i "sine=frequency=440:duration=0.05" -c:a pcm_s16le tone.wav

# A moving test picture cut off part way through its frames (its index, at
# the front, still lists them all), and a clip cut off inside its header.
"${ff[@]}" -f lavfi -i "testsrc=s=64x48:r=10:d=2.5" -c:v libx264 -preset veryfast -g 5 \
  -pix_fmt yuv420p -movflags +faststart pattern.mp4
size=$(stat -c %s pattern.mp4)
head -c $((size * 6 / 10)) pattern.mp4 > truncated.mp4
rm pattern.mp4
head -c 200 colour-2.5s.mp4 > truncated-header.mp4
