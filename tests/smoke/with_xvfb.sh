#!/usr/bin/env bash
# Runs a command with DISPLAY naming a fresh Xvfb server of its own, stopped afterwards; the
# command's exit code is the script's.
# Usage: with_xvfb.sh WORKDIR COMMAND [ARGUMENT...]
set -euo pipefail
work=$1
shift
rm -rf "$work" && mkdir -p "$work"
export XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy

exec 3> >(cat > "$work/display.txt")
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; true' EXIT
for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
[ -s "$work/display.txt" ] || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display.txt")"
"$@"
