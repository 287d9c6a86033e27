#!/usr/bin/env bash
# SIGTERM and SIGINT end the real program cleanly: sent once its window is up and its loop has
# turned idle for a while, each ends it within 5 s by returning 128 + the signal's number (not by
# the signal itself), with nothing on stderr. Needs a display (run it through with_xvfb.sh).
# Usage: quit_signals.sh PROGRAM WORKDIR
set -euo pipefail
program=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"

pid=
fail() { echo "quit signals: $*" >&2; [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; exit 1; }

# Starts the program with SIGINT and SIGTERM at their defaults (a script's background job would
# otherwise ignore SIGINT), writes its process id to FILE.pid and, when it ends, how it ended to
# FILE.end: "exit N" or "signal N".
start() {
  perl -e '
    my ($name, @command) = @ARGV;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) { $SIG{INT} = $SIG{TERM} = "DEFAULT"; exec(@command) or exit 127; }
    open(my $f, ">", "$name.pid") or die; print $f $pid; close $f;
    waitpid($pid, 0);
    open($f, ">", "$name.end") or die;
    print $f (($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8)); close $f;
  ' "$@" &
}

for row in "TERM 15" "INT 2"; do
  read -r name number <<<"$row"
  start "$name" "$program" 2> "$name.err"
  for _ in $(seq 100); do [ -s "$name.pid" ] && break; sleep 0.1; done
  pid=$(cat "$name.pid")
  for _ in $(seq 100); do xdotool search --pid "$pid" --name Glyphorama >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool search --pid "$pid" --name Glyphorama >/dev/null || fail "SIG$name: no window appeared"
  sleep 1  # a thousand turns or so, most of them idle
  kill -s "$name" "$pid"
  for _ in $(seq 50); do [ -s "$name.end" ] && break; sleep 0.1; done
  [ -s "$name.end" ] || fail "SIG$name: still running 5 s after it"
  ended=$(cat "$name.end")
  [ "$ended" = "exit $((128 + number))" ] || fail "SIG$name: $ended, not exit $((128 + number))"
  [ ! -s "$name.err" ] || fail "SIG$name: said $(head -c 300 "$name.err")"
  pid=
done
echo "quit signals: ok"
