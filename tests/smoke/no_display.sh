#!/usr/bin/env bash
# The real program where no window can be shown: it must end at once with code 1 and one line on
# stderr saying so, never run on a driver that shows nothing.
# Usage: no_display.sh PROGRAM WORKDIR
set -euo pipefail
program=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work/runtime" && cd "$work"
unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER XDG_RUNTIME_DIR

failed=0
# Each row: the environment it starts in, then the reason the line must give. Where XDG_RUNTIME_DIR
# is not set, libwayland would write a line of its own if SDL tried Wayland.
while IFS='|' read -r environment reason; do
  code=0
  env $environment timeout 5 "$program" > out.txt 2> err.txt || code=$?
  lines=$(wc -l < err.txt)
  if [ "$code" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qxF "glyphorama: cannot open a window: $reason" err.txt; then
    echo "no display: with '$environment': exit $code, $lines lines on stderr:" >&2
    head -c 600 err.txt >&2
    failed=1
  fi
done <<EOF_ROWS
XDG_RUNTIME_DIR=$work/runtime|no display (DISPLAY is not set)
|no display (DISPLAY is not set)
DISPLAY=:99999|no display (cannot connect to display :99999)
WAYLAND_DISPLAY=nowhere XDG_RUNTIME_DIR=$work/runtime|no display (DISPLAY is not set; cannot connect to Wayland display nowhere)
SDL_VIDEODRIVER=offscreen|the offscreen video driver shows nothing (SDL_VIDEODRIVER=offscreen)
SDL_VIDEODRIVER=dummy|the dummy video driver shows nothing (SDL_VIDEODRIVER=dummy)
SDL_VIDEODRIVER=x11,offscreen|the offscreen video driver shows nothing (SDL_VIDEODRIVER=x11,offscreen)
EOF_ROWS
[ "$failed" -eq 0 ] && echo "no display: ok"
exit "$failed"
