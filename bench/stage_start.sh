#!/usr/bin/env bash
# The stage's start cold and then warm, each in a process of its own:
# scenewright's headless bench sets the cinematic world of the renderer's test
# data and draws three frames; "start_ms" is the time from the settings to the
# first frame drawn, "warmup_ms" the program's warm-up before them (the
# renderer made and the nickname scene warmed, which builds the cinematic
# pipeline set, until the GPU is idle). A cold start has an empty cache
# folder (XDG_CACHE_HOME), a warm one the folder the cold start left.
# Measured with the driver's own shader cache off, so that the stage's
# pipeline cache alone makes the difference, and with it on, as a user's
# machine runs; each pair as many rounds as asked.
# Target: the warm start at most 0.1 of the cold.
# Usage: bench/stage_start.sh [build folder, default build/release] [rounds, default 1]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
rounds=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings='{"settings":{"fullscreen":false,"background":{"kind":"world","id":"cinematic"},"mirror":false,'
settings+='"nickname":{"show":false,"text":"","style":"3d","glitch":false},"battle":false,'
settings+='"layout":{"v":1,"canvas":{"w":1920,"h":1080},"elements":[]}},"assetsDir":"'"$root"'/renderer/tests/data"}'
printf '%s\n' "$settings" >"$work/lines.json"

# One start: prints its start_ms and warmup_ms.
start() {
  local cache=$1 driver_cache=$2 out
  out=$(env -u MESA_SHADER_CACHE_DIR XDG_CACHE_HOME="$cache" MESA_SHADER_CACHE_DISABLE="$driver_cache" \
    "$build/renderer/scenewright" --headless-bench "$work/frame.png" "$work/lines.json" 3 2>/dev/null)
  local line
  line=$(grep -o 'start_ms=[0-9.]* set_ms=[0-9.]* warmup_ms=[0-9.]*' <<<"$out") ||
    { echo "no start line: $out" >&2; exit 1; }
  awk '{ split($1, s, "="); split($3, w, "="); print s[2], w[2] }' <<<"$line"
}

# Cold, then warm from what the cold start left: prints both and the ratio
# of the starts (and, beside it, of the warm-up and start together).
cold_then_warm() {
  local name=$1 driver_cache=$2 cold warm
  rm -rf "$work/cache"
  cold=$(start "$work/cache" "$driver_cache")
  warm=$(start "$work/cache" "$driver_cache")
  awk -v c="$cold" -v w="$warm" -v name="$name" 'BEGIN {
    split(c, cs, " "); split(w, ws, " ")
    printf "%s: cold %.0f ms (warm-up %.0f ms), warm %.0f ms (warm-up %.0f ms)\n", name, cs[1], cs[2], ws[1], ws[2] > "/dev/stderr"
    printf "%.2f (%.2f with the warm-up)\n", ws[1] / cs[1], (ws[1] + ws[2]) / (cs[1] + cs[2])
  }'
}

for ((round = 1; round <= rounds; ++round)); do
  alone=$(cold_then_warm "pipeline cache alone (driver's shader cache off)" true)
  both=$(cold_then_warm "pipeline cache and the driver's shader cache" false)
  echo "ratio: warm start ${alone} of the cold with the pipeline cache alone, ${both} with the driver's shader cache too (target at most 0.1)"
done
