#!/usr/bin/env bash
# The README's commands as a new user runs them, in the order written, in a fresh clone of the
# checkout (its last commit: what is not committed is not in the clone):
#   - `scripts/run`, read from the README's first block: it builds and starts the program full
#     screen, here on Xvfb, where Escape must end it with exit code 0;
#   - then every command of the fenced blocks of the Installing section, from the clone's top,
#     without touching the system: `sudo cmake --install ...` runs without sudo into a scratch
#     prefix (the README's `--prefix DIR`), `sudo apt install ...` runs with --simulate; any
#     other `sudo` fails this test until it knows how to run it;
#   - the scratch prefix must then hold the programs, the desktop entry, the icon and the pages.
# Usage: check_readme.sh SOURCE_DIR WORK_DIR (exit code 77: the source is not a git checkout)
set -euo pipefail
source=$(realpath "$1")
work=$(realpath -m "$2")
fail() { echo "README commands: $*" >&2; exit 1; }

git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || { echo "$source is not a git checkout: skipped"; exit 77; }
[ -z "$(git -C "$source" status --porcelain --untracked-files=no)" ] ||
  echo "README commands: note: the checkout has uncommitted changes, which this test does not see"
rm -rf "$work" && mkdir -p "$work"
clone=$work/clone prefix=$work/prefix
git clone --quiet --no-checkout "$source" "$clone"
git -C "$clone" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"
readme=$clone/README.md

# The lines of the fenced blocks of the part of the README from the line matching $1 to the
# next heading of its level, their comments taken off.
Commands() {
  awk -v start="$1" '
    $0 ~ start { inside = 1; next }
    inside && /^## / { exit }
    inside && /^```/ { fenced = !fenced; next }
    inside && fenced { sub(/[ \t]+#.*$/, ""); if ($0 != "") print }' "$readme"
}

# scripts/run as the README's first block names it, on a virtual screen.
run=$(awk '/^```/ { if (++fences == 2) exit; next } fences == 1 { sub(/[ \t]+#.*$/, ""); print }' "$readme" |
  grep -x 'scripts/run') || fail "the README's first block has no line scripts/run"

export XDG_RUNTIME_DIR=$work SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY  # the program's window on the virtual screen only
exec 3> >(cat > "$work/display.txt")
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 > "$work/xvfb.log" 2>&1 &
xvfb=$! app=
trap 'kill $xvfb 2>/dev/null; [ -n "$app" ] && kill $app 2>/dev/null; true' EXIT
for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
[ -s "$work/display.txt" ] || fail "Xvfb did not start"
display=$(head -n1 "$work/display.txt")
export DISPLAY=":$display"

echo "\$ $run"
(cd "$clone" && exec bash -c "$run") > "$work/run.log" 2>&1 &
app=$!
# The build comes first: wait as long as it goes on.
until xdotool search --name Glyphorama >/dev/null 2>&1; do
  kill -0 $app 2>/dev/null || { tail -n 30 "$work/run.log" >&2; fail "$run ended before a window appeared"; }
  sleep 0.5
done
sleep 1
xdotool key Escape
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "$run still running 5 s after Escape"
code=0
wait $app || code=$?
app=
[ "$code" -eq 0 ] || { tail -n 30 "$work/run.log" >&2; fail "$run ended with exit code $code after Escape"; }

# The Installing section's commands, in order.
mapfile -t commands < <(Commands '^## Installing$')
[ ${#commands[@]} -gt 0 ] || fail "the README's Installing section has no commands"
ran=""
for command in "${commands[@]}"; do
  case $command in
    "sudo cmake --install "*) command="${command#sudo } --prefix \"$prefix\"" ran+=" install" ;;
    "sudo apt install "*) command="apt install --simulate ${command#sudo apt install }" ran+=" apt" ;;
    sudo*) fail "this test does not know how to run '$command' without touching the system" ;;
    *cpack*) ran+=" cpack" ;;
  esac
  echo "\$ $command"
  (cd "$clone" && bash -c "$command") > "$work/command.log" 2>&1 ||
    { cat "$work/command.log" >&2; fail "'$command' failed"; }
  case $command in
    "apt install"*) grep -q '^Inst glyphorama ' "$work/command.log" ||
      { cat "$work/command.log" >&2; fail "apt would not install glyphorama"; } ;;
  esac
done
for step in install cpack apt; do [[ " $ran " == *" $step "* ]] || fail "the Installing section no longer has the $step step"; done

installed=(
  bin/glyphorama
  bin/glyphorama-replay
  share/applications/glyphorama.desktop
  share/icons/hicolor/scalable/apps/glyphorama.svg
  share/man/man6/glyphorama.6.gz
  share/man/man1/glyphorama-replay.1.gz
)
for f in "${installed[@]}"; do [ -e "$prefix/$f" ] || fail "$f not installed"; done
echo "README commands: ok ($run, then the ${#commands[@]} commands of Installing)"
