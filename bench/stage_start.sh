#!/usr/bin/env bash
# The stage's start cold and then warm, each in a process of its own:
# scenewright's headless bench sets the cinematic world of the renderer's test
# data and draws three frames; "start_ms" is the time from the settings to the
# first frame drawn. A cold start has an empty cache folder (XDG_CACHE_HOME),
# a warm one the folder the cold start left. Measured twice: with the driver's
# own shader cache off, so that the stage's pipeline cache alone makes the
# difference, and with it on, as a user's machine runs.
# Target: the warm start at most 0.1 of the cold.
# Usage: bench/stage_start.sh [build folder, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings='{"settings":{"fullscreen":false,"background":{"kind":"world","id":"cinematic"},"mirror":false,'
settings+='"nickname":{"show":false,"text":"","style":"3d","glitch":false},"battle":false,'
settings+='"layout":{"v":1,"canvas":{"w":1920,"h":1080},"elements":[]}},"assetsDir":"'"$root"'/renderer/tests/data"}'
printf '%s\n' "$settings" >"$work/lines.json"

# One start: prints its start_ms.
start() {
  local cache=$1 driver_cache=$2 out
  out=$(env XDG_CACHE_HOME="$cache" MESA_SHADER_CACHE_DISABLE="$driver_cache" \
    "$build/renderer/scenewright" --headless-bench "$work/frame.png" "$work/lines.json" 3 2>/dev/null)
  grep -o 'start_ms=[0-9.]*' <<<"$out" | cut -d= -f2 || { echo "no start line: $out" >&2; exit 1; }
}

# Cold, then warm from what the cold start left: prints both and the ratio.
cold_then_warm() {
  local name=$1 driver_cache=$2 cold warm
  rm -rf "$work/cache"
  cold=$(start "$work/cache" "$driver_cache")
  warm=$(start "$work/cache" "$driver_cache")
  ratio=$(awk -v w="$warm" -v c="$cold" 'BEGIN { printf "%.2f", w / c }')
  echo "$name: cold ${cold} ms, warm ${warm} ms" >&2
  echo "$ratio"
}

alone=$(cold_then_warm "pipeline cache alone (driver's shader cache off)" true)
both=$(cold_then_warm "pipeline cache and the driver's shader cache" false)
echo "ratio: warm start ${alone} of the cold with the pipeline cache alone, ${both} with the driver's shader cache too (target at most 0.1)"
