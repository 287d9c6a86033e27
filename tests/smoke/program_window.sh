# Sourced by the smoke tests that drive the real program in a window (bash): `start OPTIONS...`
# runs $program in the background, its output in stdout.txt and stderr.txt, its process id in
# $app, and waits for its window; `finish [CODE]` waits at most 10 s for it to end with CODE
# (0 if not given). Both call the sourcing script's `fail` when it does not happen.

start() {
  "$program" "$@" > stdout.txt 2> stderr.txt &
  app=$!
  for _ in $(seq 100); do xdotool search --pid "$app" --name Glyphorama >/dev/null 2>&1 && return; sleep 0.1; done
  fail "no window appeared"
}

finish() {
  local want=${1:-0} code=0
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "still running 10 s later"
  wait "$app" || code=$?
  app=
  [ "$code" -eq "$want" ] || fail "exit code $code, not $want: $(cat stderr.txt)"
}
