#!/usr/bin/env bash
# Makes the stage's video fixtures with Debian's ffmpeg. Run from anywhere; the
# files land in the assets folder beside this script.
set -euo pipefail
cd "$(dirname "$0")"
ff=(ffmpeg -hide_banner -loglevel error -y -bitexact)

# A background loop at phone size: 2 s of 1080 x 1920 at 10 fps, the left half
# (columns below 540) R 0x30, G 0x50, B 0xC0 and the rest R 0xC0, G 0x50,
# B 0x30, H.264 4:2:0 with its index first.
"${ff[@]}" -f lavfi \
  -i "color=c=0x3050C0:s=1080x1920:r=10:d=2,format=yuv420p,drawbox=x=540:y=0:w=1080:h=1920:color=0xC05030:t=fill" \
  -c:v libx264 -preset veryfast -g 10 -movflags +faststart loops/halves.mp4
