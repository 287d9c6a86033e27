#!/usr/bin/env bash
# A script's first line "# args: OPTIONS" gives glyphorama-replay the options the script was made
# for; the command line's own win; a bad option in it is a script error on line 1 (exit code 2,
# nothing run). What applied shows in the files: the snapshot's size in its PBM header, the start
# tick in the export's name (Ctrl+S comes 102 turns after the start).
# Usage: replay_args.sh GLYPHORAMA-REPLAY WORKDIR
set -euo pipefail
replay=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "replay args: $*" >&2; exit 1; }

body=$'wait 100\ndown ctrl\npress s\nup ctrl\nsnapshot s.pbm\n'

# first line | command line options (- reads the script from standard input) | exit code |
# files written (sorted, blank-separated) | the snapshot's size | standard error (exactly)
cases=(
  "# args: --size 64x48 --start-tick 1000||0|glphrm0000001102.ai s.pbm|64 48|"
  "# args: --size 64x48 --start-tick 1000|--size 32x24|0|glphrm0000001102.ai s.pbm|32 24|"
  "# args: --size 64x48 --start-tick 1000|--start-tick 0 -|0|glphrm0000000102.ai s.pbm|64 48|"
  "# args:   --svg  --size 16x8||0|glphrm0000000102.ai glphrm0000000102.svg s.pbm|16 8|"
  "# args:||0|glphrm0000000102.ai s.pbm|1024 768|"
  "# a note, not options|--size 8x8|0|glphrm0000000102.ai s.pbm|8 8|"
  "# args: --out elsewhere||2|||glyphorama-replay: x.replay:1: # args: --out is not taken from a script: give it on the command line"
  "# args: --size big||2|||glyphorama-replay: x.replay:1: # args: --size needs WxH, for example 1024x768"
  "# args: --size 40000x10||2|||glyphorama-replay: x.replay:1: # args: --size 40000x10: the width and the height go from 0 to 32767"
  "# args: --start-tick -5||2|||glyphorama-replay: x.replay:1: # args: --start-tick needs a number from 0 to 4294967295"
  "# args: --start-tick||2|||glyphorama-replay: x.replay:1: # args: --start-tick needs a value"
  "# args: --frob||2|||glyphorama-replay: x.replay:1: # args: unknown option --frob"
  "# args: --size 8x8 other.replay||2|||glyphorama-replay: x.replay:1: # args: unexpected word other.replay"
)
for row in "${cases[@]}"; do
  IFS='|' read -r first options code files size err <<<"$row"
  rm -rf out && printf '%s\n%s' "$first" "$body" > x.replay
  actual=0
  if [[ $options == *- ]]; then
    # shellcheck disable=SC2086
    "$replay" --out out ${options%-} - < x.replay > stdout 2> stderr || actual=$?
  else
    # shellcheck disable=SC2086
    "$replay" --out out $options x.replay > stdout 2> stderr || actual=$?
  fi
  [ "$actual" -eq "$code" ] || fail "'$first' '$options': exit code $actual, expected $code: $(cat stderr)"
  [ "$(cat stderr)" = "$err" ] || fail "'$first' '$options' said on standard error: $(cat stderr)"
  written=$( (ls out 2>/dev/null || true) | sort | xargs)
  [ "$written" = "$files" ] || fail "'$first' '$options' wrote '$written', expected '$files'"
  if [ -n "$size" ]; then
    [ "$(sed -n 2p out/s.pbm | tr -d '\r')" = "$size" ] || fail "'$first' '$options': snapshot of $(sed -n 2p out/s.pbm)"
  fi
done
echo "replay args: ok"
