#!/usr/bin/env bash
# The heaviest frames as WebAssembly beside the native build: frames_ratio of the default preset
# and of the web preset (under Node), run in turn state by state so that both share the
# machine's noise, and their medians set side by side. Both must draw the same pictures: a state
# whose last frame differs is named and fails the run.
# Usage: bench/frames_ratio.sh [--frames N] [--size WxH]   (builds both presets' frames_ratio)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null && cmake --build --preset default --target frames_ratio >/dev/null
cmake --preset web >/dev/null && cmake --build --preset web --target frames_ratio >/dev/null
native=build/default/bench/frames_ratio
wasm=(node build/web/bench/frames_ratio.js)
names=$("$native" --frames 1 --size 64x48 | cut -f1)
status=0
printf '%-16s %12s %12s %8s %12s %12s\n' state native_ms wasm_ms ratio native_draw wasm_draw
for name in $names; do
  a=$("$native" --only "$name" "$@")
  b=$("${wasm[@]}" --only "$name" "$@")
  IFS=$'\t' read -r _ frameA drawA _ hashA <<<"$a"
  IFS=$'\t' read -r _ frameB drawB _ hashB <<<"$b"
  awk -v n="$name" -v a="$frameA" -v b="$frameB" -v da="$drawA" -v db="$drawB" \
    'BEGIN { printf "%-16s %12.2f %12.2f %8.2f %12.2f %12.2f\n", n, a, b, b / a, da, db }'
  if [ "$hashA" != "$hashB" ]; then echo "frames_ratio: $name: the WebAssembly build drew another picture" >&2; status=1; fi
done
exit $status
