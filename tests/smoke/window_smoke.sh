#!/usr/bin/env bash
# The real program in a real window: under Xvfb, wait for the title, save with Ctrl+S (and an SVG
# beside it), take a screenshot, quit with Escape; the export must be there with its header and
# trailer and its path printed, the screenshot must not be blank, and the program must end with
# code 0 soon after Escape.
# Usage: window_smoke.sh PROGRAM WORKDIR
set -euo pipefail
program=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work/run" && cd "$work"
export XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy

fail() { echo "window smoke: $*" >&2; exit 1; }

exec 3> >(cat > display.txt)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 > xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${app:-}" ] && kill $app 2>/dev/null; true' EXIT
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 display.txt)"

(cd run && exec "$program" --svg > ../stdout.txt) &
app=$!
for _ in $(seq 100); do xdotool search --name Glyphorama >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name Glyphorama >/dev/null || fail "no window appeared"
sleep 2  # the title's cursor blinks; its texts start growing at three seconds

xdotool key ctrl+s
for _ in $(seq 50); do compgen -G "run/glphrm*.ai" >/dev/null && break; sleep 0.1; done
export_file=$(compgen -G "run/glphrm*.ai" | head -n1) || fail "Ctrl+S wrote no file"
[[ $(basename "$export_file") =~ ^glphrm-?[0-9]{9,10}\.ai$ ]] || fail "bad file name $export_file"
head -c 83 "$export_file" | cmp -s - <(printf '%%!PS-Adobe-1.0\r\n%%%%Creator: Adobe Illustrator\r\n%%%%BoundingBox: 0 0 0 0\r\n%%%%EndProlog\r\n') ||
  fail "bad header"
tail -c 24 "$export_file" | cmp -s - <(printf '\r\n%%%%PageTrailer\r\n%%%%EOF\r\n') || fail "bad trailer"
svg_file=${export_file%.ai}.svg
for _ in $(seq 50); do grep -q svg stdout.txt && break; sleep 0.1; done
[ "$(cat stdout.txt)" = "$(basename "$export_file")"$'\n'"$(basename "$svg_file")" ] || fail "printed: $(cat stdout.txt)"
grep -q '<svg' "$svg_file" || fail "no SVG beside the export"

xwd -root -silent > screen.xwd
xwdtopnm screen.xwd 2>/dev/null | ppmtopgm | pnmtopng > screen.png
histogram=$(xwdtopnm screen.xwd 2>/dev/null | ppmtopgm | pgmhist -machine)
grep -q '^0 ' <<<"$histogram" && grep -q '^255 ' <<<"$histogram" || fail "screenshot is blank"

xdotool key Escape
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "still running 5 s after Escape"
wait $app && code=0 || code=$?
app=
[ "$code" -eq 0 ] || fail "exit code $code"
echo "window smoke: ok ($export_file)"
