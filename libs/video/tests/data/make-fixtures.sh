#!/usr/bin/env bash
# Makes the decoder's fixtures with Debian's ffmpeg. Run from anywhere; the
# files land beside this script. The tests only read them.
set -euo pipefail
cd "$(dirname "$0")"
ff=(ffmpeg -hide_banner -loglevel error -y -bitexact)

# H.264 with B-frames: 2 s of a moving test picture, 64 x 36 at 10 fps, a
# key frame every 10 frames (closed groups), two B-frames between references.
"${ff[@]}" -f lavfi -i "testsrc2=s=64x36:r=10:d=2" -pix_fmt yuv420p \
  -c:v libx264 -preset veryfast -g 10 -keyint_min 10 -sc_threshold 0 -bf 2 -x264-params open-gop=0 \
  bframes.mp4

# A tall narrow picture, 64 x 720 (the BT.709 height), two frames.
"${ff[@]}" -f lavfi -i "testsrc2=s=64x720:r=10:d=0.2" -pix_fmt yuv420p -c:v libx264 -preset veryfast tall.mp4

# Solid R 0x30, G 0x50, B 0xC0, 64 x 36, five frames, BT.601 video range.
"${ff[@]}" -f lavfi -i "color=c=0x3050C0:s=64x36:r=10:d=0.5" -pix_fmt yuv420p \
  -c:v libx264 -preset veryfast -qp 0 solid.mp4

# Full range: frames of Y 0, 128 and 255 (grey, 4:2:0 full range), lossless.
"${ff[@]}" -f lavfi -i "color=c=0x000000:s=64x36:r=10:d=0.1" \
  -f lavfi -i "color=c=0x808080:s=64x36:r=10:d=0.1" -f lavfi -i "color=c=0xFFFFFF:s=64x36:r=10:d=0.1" \
  -filter_complex "[0][1][2]concat=n=3:v=1,scale=out_range=full,format=yuvj420p" \
  -c:v libx264 -preset veryfast -qp 0 -color_range pc full-range.mp4

# HEVC, 8-bit and 10-bit, three frames each of the moving test picture.
for depth in 8 10; do
  format=yuv420p; [[ $depth == 10 ]] && format=yuv420p10le
  "${ff[@]}" -f lavfi -i "testsrc2=s=64x36:r=10:d=0.3" -pix_fmt $format \
    -c:v libx265 -preset veryfast -x265-params log-level=error -tag:v hvc1 hevc$depth.mp4
done

# The benchmark's clip: 3 s of 1920 x 1080 at 30 fps, B-frames, index first.
"${ff[@]}" -f lavfi -i "testsrc2=s=1920x1080:r=30:d=3" -pix_fmt yuv420p \
  -c:v libx264 -preset veryfast -crf 34 -g 30 -bf 2 -movflags +faststart bench-1080p.mp4
