#!/usr/bin/env bash
# Makes the stage's video fixtures with Debian's ffmpeg. Run from anywhere; the
# files land in the assets folder beside this script.
set -euo pipefail
cd "$(dirname "$0")"
ff=(ffmpeg -hide_banner -loglevel error -y -bitexact)

# A background loop at phone size: 2 s of 1080 x 1920 at 10 fps, the left half
# (columns below 540) R 0x30, G 0x50, B 0xC0 and the rest R 0xC0, G 0x50,
# B 0x30, with a time mark (columns 600 to 999, rows 700 to 799) in the right
# half's colour for the first 0.5 s, then 0x30C050, 0xF0F0F0 and 0x101010 for
# 0.5 s each. H.264 4:2:0 in BT.709 video range with its index first.
mark="drawbox=x=600:y=700:w=400:h=100:t=fill"
"${ff[@]}" -f lavfi \
  -i "color=c=0x3050C0:s=1080x1920:r=10:d=2,format=rgb24,drawbox=x=540:y=0:w=1080:h=1920:color=0xC05030:t=fill,\
$mark:color=0x30C050:enable='between(t,0.5,0.99)',$mark:color=0xF0F0F0:enable='between(t,1.0,1.49)',\
$mark:color=0x101010:enable='gte(t,1.5)',scale=out_color_matrix=bt709:out_range=tv,format=yuv420p" \
  -c:v libx264 -preset veryfast -g 10 -colorspace bt709 -color_primaries bt709 -color_trc bt709 \
  -movflags +faststart loops/halves.mp4

# A shield: 2 s of 320 x 240 at 10 fps, R 0xC0, G 0x30, B 0xC0 for the first
# second and R 0xE0, G 0xE0, B 0x40 for the next, BT.601 video range.
mkdir -p shields
"${ff[@]}" -f lavfi -i "color=c=0xC030C0:s=320x240:r=10:d=1" -f lavfi -i "color=c=0xE0E040:s=320x240:r=10:d=1" \
  -filter_complex "[0][1]concat=n=2:v=1,format=rgb24,scale=out_color_matrix=bt601:out_range=tv,format=yuv420p" \
  -c:v libx264 -preset veryfast -g 10 -movflags +faststart shields/flag.mp4
