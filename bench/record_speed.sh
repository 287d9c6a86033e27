#!/usr/bin/env bash
# The speed of --record: the same performance replayed at 640x480, 1920x1080 and 3840x2160
# without a recording and into a GIF, an MP4 and a WebM. For each: the wall time and the
# processor time (user and system, all threads), each the least of RUNS runs; the frames in the
# file (counted by ffprobe) and those frames per second of wall time; the wall time the recording
# added to the replay; the file's size.
# Usage: bench/record_speed.sh REPLAY-PROGRAM [SCRIPT] [RUNS]
set -euo pipefail
program=$(realpath "$1")
script=$(realpath "${2:-$(dirname "$0")/../docs/pictures/performance.replay}")
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "WALL CPU": the least wall time and the least processor time of the runs, in seconds.
measure() {
  local wall="" cpu="" TIMEFORMAT='%R %U %S'
  for _ in $(seq "$runs"); do
    local times
    times=$({ time "$program" "$@" >/dev/null 2>&1; } 2>&1)
    read -r wall cpu <<<"$(awk -v w="$wall" -v c="$cpu" -v t="$times" 'BEGIN {
      split(t, f, " "); u = f[2] + f[3]
      printf "%s %s\n", (w == "" || f[1] < w) ? f[1] : w, (c == "" || u < c) ? u : c }')"
  done
  echo "$wall $cpu"
}

printf '| size | output | wall s | processor s | frames | frames/s of wall time | wall s added | bytes |\n'
printf '|---|---|---:|---:|---:|---:|---:|---:|\n'
for size in 640x480 1920x1080 3840x2160; do
  read -r plain plainCpu <<<"$(measure --size "$size" --out "$work" "$script")"
  printf '| %s | none | %.2f | %.2f | | | | |\n' "$size" "$plain" "$plainCpu"
  for format in gif mp4 webm; do
    read -r wall cpu <<<"$(measure --size "$size" --out "$work" --record "clip.$format" "$script")"
    frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$work/clip.$format")
    awk -v size="$size" -v format="$format" -v wall="$wall" -v cpu="$cpu" -v plain="$plain" -v frames="$frames" \
      -v bytes="$(stat -c %s "$work/clip.$format")" \
      'BEGIN { printf "| %s | %s | %.2f | %.2f | %d | %.1f | %.2f | %d |\n", size, format, wall, cpu, frames, frames / wall, wall - plain, bytes }'
  done
done
