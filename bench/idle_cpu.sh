#!/usr/bin/env bash
# Processor use while the program idles on its title: the real program under Xvfb at the given
# size, its user and system time read from /proc over SECONDS seconds once the title has been
# up for WARMUP seconds, as a percentage of one core.
# Usage: bench/idle_cpu.sh PROGRAM [WIDTHxHEIGHT] [SECONDS] [WARMUP]
set -euo pipefail
program=$(realpath "$1")
size=${2:-1920x1080}
seconds=${3:-10}
warmup=${4:-9}
work=$(mktemp -d)
export XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy

exec 3> >(cat > "$work/display.txt")
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${app:-}" ] && kill $app 2>/dev/null; rm -rf "$work"; true' EXIT
for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display.txt")"

(cd "$work" && exec "$program") &
app=$!
sleep "$warmup"  # past the title's growth: its texts turn for ever
ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" \
  'BEGIN { printf "idle_cpu_percent %.2f (%d ticks of 1/%d s in %.1f s)\n", 100 * t / hz / (e - s), t, hz, e - s }'
