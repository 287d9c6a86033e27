#!/usr/bin/env bash
# The program's command line, answered before any window opens (so no display is needed): --help
# and --version on standard output with exit 0, a refused option in one line on standard error
# with exit 2; the manual page and the README name every option that --help names.
# Usage: command_line.sh PROGRAM SOURCE_DIR WORKDIR
set -euo pipefail
program=$(realpath "$1")
source=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
touch a-file
printf 'wait 10\nfly 2\n' > bad.replay
printf 'wait 10\n' > good.replay
fail() { echo "command line: $*" >&2; exit 1; }

# arguments | exit code | standard output (a pattern for grep -E) | standard error (exactly)
cases=(
  "--help|0|^usage: glyphorama |"
  "-h|0|^usage: glyphorama |"
  "--version|0|^glyphorama [0-9]+\.[0-9]+$|"
  "--frob|2||glyphorama: unknown option --frob (see --help)"
  "extra|2||glyphorama: unknown argument extra (see --help)"
  "--save-dir|2||glyphorama: --save-dir needs a directory (see --help)"
  "--save-dir a-file|2||glyphorama: cannot save into a-file: Not a directory"
  "--svg --save-dir a-file/below|2||glyphorama: cannot save into a-file/below: Not a directory"
  "--record-session|2||glyphorama: --record-session needs a file (see --help)"
  "--record-session a-file|2||glyphorama: --record-session a-file: the file exists (a recording never replaces one)"
  "--record-session .|2||glyphorama: --record-session .: Is a directory"
  "--play|2||glyphorama: --play needs a script (see --help)"
  "--play missing.replay|2||glyphorama: cannot read missing.replay: No such file or directory"
  "--play bad.replay --record-session new.replay|2||glyphorama: bad.replay:2: unknown command 'fly'"
  "--loop|2||glyphorama: --loop plays again what --play plays: give --play FILE"
  "--play good.replay --loop --record-session new.replay|2||glyphorama: --record-session cannot record a --loop: a script cannot start the program again"
  "--display|2||glyphorama: --display needs a display's number: 0, 1, ... (see --help)"
  "--display -1|2||glyphorama: --display needs a display's number: 0, 1, ... (see --help)"
  "--window 640|2||glyphorama: --window needs WxH, for example 1280x720 (see --help)"
  "--window 0x480|2||glyphorama: --window 0x480: the width and the height go from 1 to 16384"
  "--window 20000x480|2||glyphorama: --window 20000x480: the width and the height go from 1 to 16384"
  "--idle 30|2||glyphorama: --idle is how long a visitor's session waits for a key: give --attract FILE"
  "--attract good.replay --idle 0|2||glyphorama: --idle needs a number of seconds from 1 to 86400 (see --help)"
  "--options missing.options|2||glyphorama: cannot read missing.options: No such file or directory"
)
for row in "${cases[@]}"; do
  IFS='|' read -r arguments code out err <<<"$row"
  actual=0
  # shellcheck disable=SC2086
  timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$program" $arguments > stdout 2> stderr || actual=$?
  [ "$actual" -eq "$code" ] || fail "'$arguments': exit code $actual, expected $code"
  if [ -n "$out" ]; then grep -qE "$out" stdout || fail "'$arguments' printed: $(cat stdout)"; else [ ! -s stdout ] || fail "'$arguments' printed: $(cat stdout)"; fi
  [ "$(cat stderr)" = "$err" ] || fail "'$arguments' said on standard error: $(cat stderr)"
done

[ ! -e new.replay ] || fail "a refused command line left a recording behind"

# Every option of --help is in the manual page and in the README.
"$program" --help > help.txt
for option in $(grep -oE '^  --[a-z-]+' help.txt); do
  grep -q -- "${option//-/\\\\-}" "$source/packaging/glyphorama.6" || fail "the manual page does not name $option"
  grep -q -- "$option" "$source/README.md" || fail "the README does not name $option"
done
echo "command line: ok"
