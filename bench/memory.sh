#!/usr/bin/env bash
# How much memory the three programs hold, from /proc/<pid>/status: the peak
# so far (VmHWM) and the steady size (the median of VmRSS sampled every half
# second over a phase). First the studio with its pretend webcam
# (bench/memory_bench: idle, the webcam live with one camera reader, a clip
# playing, once it has ended, the stage on; the camera daemon, lensport,
# beside it), then the stage renderer on its own in its window with the
# cinematic world of the renderer's test data, measured once it has answered
# ready and settled.
# Needs DISPLAY and ffmpeg, and a release build configured with
# -DZZ_TEST_DEVICES=ON. The last line gives the steady sizes.
# Usage: bench/memory.sh [build folder, default build/release] [seconds a phase, default 15]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-15}
settle=20  # the renderer's warm-up and first cinematic frames after it is ready
work=$(mktemp -d)
renderer=
# Ends the stage renderer, if it still runs.
stop_renderer() {
  if [[ -n $renderer ]]; then
    kill "$renderer" 2>/dev/null || true
    wait "$renderer" 2>/dev/null || true
    renderer=
  fi
}
cleanup() {
  stop_renderer
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/memory_bench/memory_bench" "$seconds" | tee "$work/studio.txt"
studio=$(tail -n 1 "$work/studio.txt")

# kB of one VmHWM or VmRSS line of a process.
field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

settings='{"settings":{"fullscreen":false,"background":{"kind":"world","id":"cinematic"},"mirror":false,'
settings+='"nickname":{"show":false,"text":"","style":"3d","glitch":false},"battle":false,'
settings+='"layout":{"v":1,"canvas":{"w":1920,"h":1080},"elements":[]}},"assetsDir":"'"$root"'/renderer/tests/data"}'
mkfifo "$work/lines"
XDG_CACHE_HOME="$work/cache" "$build/renderer/scenewright" <"$work/lines" >"$work/replies.txt" 2>"$work/log.txt" &
renderer=$!
exec 3>"$work/lines"  # held open: the renderer runs until its input ends
printf '%s\n' "$settings" >&3
for ((i = 0; i < 1200; ++i)); do
  grep -q '"ready"' "$work/replies.txt" && break
  kill -0 "$renderer" 2>/dev/null || { echo "scenewright ended: $(tail -n 3 "$work/log.txt")" >&2; exit 1; }
  sleep 0.1
done
grep -q '"ready"' "$work/replies.txt" || { echo "scenewright never answered ready" >&2; exit 1; }
sleep "$settle"
sizes=()
for ((i = 0; i < seconds * 2; ++i)); do
  sizes+=("$(field "$renderer" VmRSS)")
  sleep 0.5
done
peak=$(field "$renderer" VmHWM)
steady=$(printf '%s\n' "${sizes[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }')
echo "scenewright, cinematic world in its window: steady $((steady / 1024)) MB (peak $((peak / 1024)) MB)"
exec 3>&-
stop_renderer
echo "${studio}; scenewright (cinematic world) steady $((steady / 1024)) MB, peak $((peak / 1024)) MB"
