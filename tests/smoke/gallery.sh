#!/usr/bin/env bash
# The gallery on the real program, driven by xdotool; needs a display (run it through
# with_xvfb.sh):
#   attract  --attract plays its performance with no input: the screen changes and the
#            performance's own Ctrl+S exports come round after round, all alike; a visitor's keys
#            start the program afresh: the visitor's export is none of the performance's, and it
#            is the export glyphorama-replay makes of the visitor's recording (a numbered file,
#            started from the title); two seconds without a key and the performance plays again;
#   kiosk    --kiosk: Escape (here a visitor's key like the others) and Ctrl+S do nothing, the
#            performance's own Ctrl+S neither; SIGTERM ends it with exit code 143; a log line at
#            every start and end of the loop and of the visitor's session.
# Usage: gallery.sh GLYPHORAMA GLYPHORAMA-REPLAY WORKDIR
set -euo pipefail
program=$(realpath "$1")
replay=$(realpath "$2")
work=$3
source "$(dirname "$0")/program_window.sh"  # start, finish
rm -rf "$work" && mkdir -p "$work" && cd "$work"

app=
fail() { echo "gallery: $*" >&2; [ -n "$app" ] && kill -KILL "$app" 2>/dev/null; exit 1; }

screen() { xwd -root -silent | md5sum; }

# The exports of saves/ whose bytes are (or, with !, are not) those of file $1.
alike() { for f in saves/*.ai; do if cmp -s "$f" "$1"; then echo "$f"; fi; done; }
unlike() { for f in saves/*.ai; do if ! cmp -s "$f" "$1"; then echo "$f"; fi; done; }

# A round of about 2.2 s: an export of the title, annotate typed into.
cat > show.replay <<'SCRIPT'
wait 300
down ctrl
press s
up ctrl
press 2
wait 900
type round and round
wait 300
SCRIPT

# attract
mkdir saves
start --window 320x240 --attract show.replay --idle 2 --save-dir saves --record-session visitor.replay
sleep 2.8
first=$(screen)
sleep 0.4
[ "$(screen)" != "$first" ] || fail "the performance shows nothing moving"
performance=(saves/*.ai)
[ ${#performance[@]} -ge 2 ] || fail "${#performance[@]} rounds of the performance in 3 s"
[ -z "$(unlike "${performance[0]}")" ] || fail "the performance's rounds saved different frames"
xdotool key q                       # a visitor
sleep 0.3
xdotool key 1
sleep 0.9
xdotool type --delay 80 "visitors"
sleep 0.3
xdotool key ctrl+s
sleep 0.3
visitor=$(unlike "${performance[0]}")
[ "$(wc -w <<<"$visitor")" -eq 1 ] || fail "the visitor's Ctrl+S saved: $visitor"
rounds=$(alike "${performance[0]}" | wc -l)
sleep 3.5                           # the visitor has gone
[ "$(alike "${performance[0]}" | wc -l)" -gt "$rounds" ] || fail "the performance did not come back"
xdotool key Escape
finish 0
[ "$(ls visitor-*.replay)" = visitor-000001.replay ] || fail "recordings: $(ls visitor*)"
"$replay" --out replayed visitor-000001.replay 2> replay.err || fail "glyphorama-replay: $(cat replay.err)"
replayed=(replayed/*.ai)
[ ${#replayed[@]} -eq 1 ] && [ "$(basename "${replayed[0]}")" = "$(basename "$visitor")" ] && cmp -s "${replayed[0]}" "$visitor" ||
  fail "the visitor's export $visitor is not the replay's ${replayed[*]}"

# kiosk
mkdir kiosk && cd kiosk
start --window 320x240 --kiosk --attract ../show.replay
sleep 1
xdotool key Escape
sleep 0.3
xdotool key ctrl+s
sleep 0.3
xdotool key Escape
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "Escape ended the kiosk"
[ -z "$(find . -name "*.ai")" ] || fail "the kiosk saved: $(find . -name "*.ai")"
kill -TERM "$app"
finish 143
[ ! -s stderr.txt ] || fail "the kiosk said: $(cat stderr.txt)"
time='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
length='[0-9]+:[0-9]{2}:[0-9]{2}'
log=(
  "$time loop starts: \.\./show\.replay"
  "$time loop ends: \.\./show\.replay, $length, 1 round, a visitor came"
  "$time session 1 starts: the title"
  "$time session 1 ends: the title, $length, the program ended"
)
[ "$(wc -l < stdout.txt)" -eq ${#log[@]} ] || fail "the log: $(cat stdout.txt)"
for i in "${!log[@]}"; do
  sed -n "$((i + 1))p" stdout.txt | grep -qxE "${log[i]}" || fail "log line $((i + 1)): $(sed -n "$((i + 1))p" stdout.txt)"
done
echo "gallery: ok"
