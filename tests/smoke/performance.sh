#!/usr/bin/env bash
# A performance on the real program under Xvfb, driven by xdotool (keys, typing, the mouse, a
# window resize) and xclip (the clipboard of a paste):
#   record  a live session recorded with --record-session (full screen, and in a --window that is
#           resized) replays through glyphorama-replay to the same exports: the same names (the
#           same ticks) and the same bytes;
#   killed  a session killed with SIGKILL leaves a script glyphorama-replay runs, holding what was
#           played up to a second before the kill; a recording that cannot be written is told in
#           one line, the session goes on, and the exit code is 1;
#   play    --play of a script in a --window writes the exports glyphorama-replay writes for it
#           at that size, byte for byte (named from the live clock; each is taken where the
#           picture has come to rest, as a message may come a frame late live), and ends by
#           itself; keys typed meanwhile do nothing; with --loop it starts again until Escape;
#           --display names a display there is.
# Usage: performance.sh record|killed|play GLYPHORAMA GLYPHORAMA-REPLAY WORKDIR
set -euo pipefail
mode=$1
program=$(realpath "$2")
replay=$(realpath "$3")
work=$4
source "$(dirname "$0")/program_window.sh"  # start, finish
rm -rf "$work" && mkdir -p "$work" && cd "$work"
export XDG_RUNTIME_DIR="$work" SDL_AUDIODRIVER=dummy

app=
fail() { echo "performance $mode: $*" >&2; exit 1; }

exec 3> >(cat > display.txt)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 > xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "$app" ] && kill -KILL $app 2>/dev/null; true' EXIT
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 display.txt)"

ctrl_s() { xdotool key ctrl+s; sleep 0.2; }

# The exports of directory $1 against those of $2: the same names and the same bytes.
same_exports() {
  [ "$(find "$1" -name '*.ai' | wc -l)" -ge "$3" ] || fail "$1 holds fewer than $3 exports"
  diff -r "$1" "$2" > diff.txt || fail "$1 and $2 differ: $(head -c 300 diff.txt)"
}

case $mode in
record)
  mkdir live
  start --record-session session.replay --save-dir live
  sleep 1.3
  ctrl_s                                   # the title
  xdotool key 1                            # the launch piece, after the slide
  sleep 1
  xdotool type --delay 60 "hello there"
  printf 'caf\xc3\xa9 au lait\n' | xclip -selection clipboard 2>/dev/null  # it stays, serving the text, until Xvfb ends
  xdotool key ctrl+v
  sleep 0.4
  ctrl_s
  xdotool key 7                            # the grid recorder replays the rhythm of the words
  sleep 0.9
  xdotool type --delay 110 "a rhythm of words "
  xdotool mousemove 300 200 click 1
  sleep 1.5
  ctrl_s
  xdotool key Escape
  finish
  grep -qx 'clipboard caf\\xE9 au lait\\r\\n' session.replay || fail "no clipboard line for the paste"
  grep -A1 -x 'clipboard caf.*' session.replay | tail -n1 | grep -qx 'down v' || fail "the clipboard line is not before the V"
  head -n1 session.replay | grep -qE '^# args: --size 1024x768 --start-tick [0-9]+$' || fail "first line: $(head -n1 session.replay)"
  "$replay" --out replayed session.replay 2> replay.err || fail "glyphorama-replay: $(cat replay.err)"
  same_exports live replayed 3

  # A window, resized while it is played.
  mkdir window
  start --window 400x300 --record-session window.replay --save-dir window
  sleep 0.8
  xdotool search --pid "$app" --name Glyphorama windowsize 500 350
  sleep 0.3
  xdotool key 0
  sleep 1
  xdotool type --delay 70 "a window"
  sleep 0.5
  ctrl_s
  xdotool key Escape
  finish
  head -n1 window.replay | grep -qE '^# args: --size 400x300 ' || fail "first line: $(head -n1 window.replay)"
  grep -qx 'resize 500 350' window.replay || fail "no resize line"
  "$replay" --out window-replayed window.replay 2> replay.err || fail "glyphorama-replay: $(cat replay.err)"
  same_exports window window-replayed 1
  ;;

killed)
  start --window 320x240 --record-session killed.replay
  sleep 1
  xdotool type --delay 50 "abc"
  sleep 0.3
  xdotool type --delay 50 "xyz"
  sleep 0.6
  # Written as it goes: what was typed a second ago is in the file already.
  grep -qx 'down a' killed.replay || fail "the file does not grow as the session goes"
  sleep 0.8
  kill -KILL "$app"
  wait "$app" 2>/dev/null || true
  app=
  # Whole lines only, and what was played up to a second before the kill.
  [ "$(tail -c 1 killed.replay | od -An -c | tr -d ' ')" = '\n' ] || fail "the file ends inside a line"
  for key in a b c x y z; do grep -qx "up $key" killed.replay || fail "'$key', typed over a second before the kill, is missing"; done
  "$replay" --out killed-replayed killed.replay 2> replay.err || fail "glyphorama-replay refuses it: $(cat replay.err)"

  if [ -w /dev/full ]; then
    start --window 320x240 --record-session /dev/full
    sleep 1.5
    xdotool key 3
    sleep 1
    kill -0 "$app" 2>/dev/null || fail "a full disk ended the session"
    xdotool key Escape
    code=0
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    wait "$app" || code=$?
    app=
    [ $code -eq 1 ] || fail "a recording onto a full disk ended with code $code"
    [ "$(cat stderr.txt)" = "glyphorama: cannot write the recording /dev/full: No space left on device (the session goes on unrecorded)" ] ||
      fail "a full disk said: $(cat stderr.txt)"
  fi
  ;;

play)
  cat > show.replay <<'SCRIPT'
wait 1200
down ctrl
press s
up ctrl
wait 300
press 1
wait 700
type hello there
clipboard  and a paste\x21
down ctrl
press v
up ctrl
wait 1000
down ctrl
press s
up ctrl
press 8
wait 700
type chars in their places
wait 2000
down ctrl
press s
up ctrl
wait 100
SCRIPT
  "$replay" --size 320x240 --out replayed show.replay 2> replay.err || fail "glyphorama-replay: $(cat replay.err)"
  mkdir live
  start --window 320x240 --play show.replay --save-dir live
  xdotool type --delay 40 "9 visitors type"   # not the performance's: does nothing
  finish
  # The same drawings in the same order; the names are the live clock's.
  live=(live/*.ai) replayed=(replayed/*.ai)
  [ ${#live[@]} -eq 3 ] && [ ${#replayed[@]} -eq 3 ] || fail "${#live[@]} exports live, ${#replayed[@]} replayed"
  for i in 0 1 2; do cmp -s "${live[i]}" "${replayed[i]}" || fail "${live[i]} is not ${replayed[i]}"; done

  # --loop: again and again, until Escape.
  printf 'wait 200\ndown ctrl\npress s\nup ctrl\nwait 300\n' > short.replay
  mkdir loop
  start --window 320x240 --play short.replay --loop --save-dir loop
  sleep 2
  xdotool key Escape
  finish
  exports=(loop/*.ai)
  [ ${#exports[@]} -ge 3 ] || fail "--loop played ${#exports[@]} rounds in 2 s"
  for f in "${exports[@]}"; do cmp -s "$f" "${exports[0]}" || fail "$f differs from ${exports[0]}"; done

  # The displays there are.
  code=0
  "$program" --display 7 > stdout.txt 2> stderr.txt || code=$?
  [ $code -eq 2 ] && [ "$(cat stderr.txt)" = "glyphorama: --display 7: there is 1 display (0)" ] ||
    fail "--display 7: exit code $code, said $(cat stderr.txt)"
  ;;
*)
  fail "no such mode"
  ;;
esac
echo "performance $mode: ok"
