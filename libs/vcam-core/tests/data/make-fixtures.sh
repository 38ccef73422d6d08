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

# Three frames at 10 fps in each of the sizes whose rows end where a scaler's
# vector blocks do not: left half R 0x30, G 0x50, B 0xC0, right half (from
# column width / 2) R 0xC0, G 0x50, B 0x30. Odd sizes cannot be 4:2:0, so
# they are H.264 4:4:4.
split() {
  local w=$1 h=$2 format=$3 frames=$4 rate=$5 out=$6
  "${ff[@]}" -f lavfi \
    -i "color=c=0x3050C0:s=${w}x${h}:r=${rate},format=${format},drawbox=x=$((w / 2)):y=0:w=${w}:h=${h}:color=0xC05030:t=fill" \
    -frames:v "$frames" -c:v libx264 -preset veryfast -g 30 -movflags +faststart "$out"
}
split 1080 1920 yuv420p 3 10 split-1080x1920.mp4
split 540 960 yuv420p 3 10 split-540x960.mp4
split 1920 1080 yuv420p 3 10 split-1920x1080.mp4
split 17 9 yuv444p 3 10 split-17x9.mp4
split 1 1 yuv444p 3 10 split-1x1.mp4

# The clip a new user plays first: 3 s of 1080 x 1920 at 30 fps.
split 1080 1920 yuv420p 90 30 portrait-3s.mp4

# A power clip that the green key takes out whole: 3 s of pure green,
# 1080 x 1920 at 30 fps.
"${ff[@]}" -f lavfi -i "color=c=0x00FF00:s=1080x1920:r=30:d=3" -c:v libx264 -preset veryfast -g 30 \
  -pix_fmt yuv420p -movflags +faststart green-3s.mp4

# A clip with sound: the split picture at 540 x 960, 3 s at 10 fps, with a
# 440 Hz tone in AAC, for the sound the pages play beside the picture. Cut by
# time, not by a count of video frames: that count ends the file before the
# sound's packets are written, and a media engine takes a track of 46 ms for
# a preview and drops it.
"${ff[@]}" -f lavfi -i "color=c=0x3050C0:s=540x960:r=10,format=yuv420p,drawbox=x=270:y=0:w=540:h=960:color=0xC05030:t=fill" \
  -f lavfi -i "sine=frequency=440:duration=3:sample_rate=22050" -t 3 -c:v libx264 -preset veryfast -g 30 \
  -c:a aac -b:a 24k -ac 1 -movflags +faststart split-sound-3s.mp4
