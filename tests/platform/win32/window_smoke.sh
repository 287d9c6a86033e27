#!/usr/bin/env bash
# The real .exe in a real window, under Wine and Xvfb:
#   - its window covers the 1024 x 768 screen and shows the title's cursor pixel for pixel as the
#     replay tool draws it (so the present copies the surface black on white, the right way up);
#   - a digit, typing and Ctrl+V of the X clipboard (which Wine offers as CF_TEXT) reach the
#     pieces: the glyphs of the export that Ctrl+S then writes are those of the same keys replayed;
#   - that export's header, colour line and trailer are byte for byte the Linux program's, and
#     its border is the one of a 1024 x 768 screen;
#   - the window shows the program's icon: each image that Wine hands to X for it (the large and
#     the small one) is the image of that size in ICON;
#   - Escape ends the program with exit code 0, and so does the system's close command (Alt+F4).
# Usage: window_smoke.sh PROGRAM REPLAY WINE_RUN WINEPREFIX LINUX_EXPORT WORKDIR ICON
#   WINE_RUN runs a console .exe with no display; LINUX_EXPORT is an export made on Linux; ICON
#   is the program's .ico.
set -euo pipefail
program=$(realpath "$1")
replay=$(realpath "$2")
wineRun=$(realpath "$3")
export WINEPREFIX=$(realpath -m "$4")
linuxExport=$(realpath "$5")
work=$6
icon=$(realpath "$7")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$work" && mkdir -p "$work/run" "$work/replay" && cd "$work"

fail() { echo "windows window smoke: $*" >&2; exit 1; }
xvfb= app= clipboard=
cleanup() {
  for pid in $app $clipboard $xvfb; do kill "$pid" 2>/dev/null || true; done
  # Leave no Wine session of this display behind for the tests that follow.
  timeout 30 wineserver -w 2>/dev/null || true
}
trap cleanup EXIT

# What the replay tool makes of the same start and the same keys, at the same size.
cat > title.replay <<'SCRIPT'
wait 1020
snapshot cursor-filled.pbm
wait 480
snapshot cursor-outline.pbm
SCRIPT
cat > keys.replay <<'SCRIPT'
wait 1000
press 0
wait 1500
type Hello, W!
clipboard ab\r\ncd
down ctrl
press v
press s
up ctrl
SCRIPT
"$wineRun" "$replay" --size 1024x768 --out replay title.replay || fail "the replay tool failed on the title"
"$wineRun" "$replay" --size 1024x768 --out replay keys.replay || fail "the replay tool failed on the keys"
replayExport=$(compgen -G "replay/glphrm*.ai" | head -n1) || fail "the replay tool wrote no export"

exec 3> >(cat > display.txt)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 > xvfb.log 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 display.txt)"

# A Wine session that began without a display (the replays above, the other tests') cannot open
# windows: wait for it to end.
timeout 30 wineserver -w || fail "the prefix's Wine session did not end"
# The clipboard is set before Wine starts, so that Wine finds it there.
printf 'ab\ncd' > clipboard.txt
xclip -selection clipboard -quiet -i clipboard.txt > xclip.log 2>&1 &
clipboard=$!

# Starts the program and waits for its window, which must cover the screen and show the title's
# cursor, filled or an outline, before the title's texts start growing at three seconds.
Start() {
  (cd run && exec wine "$program") >> app.out 2>> app.err &
  app=$!
  local window= shown=
  for _ in $(seq 300); do window=$(xdotool search --name '^w$' 2>/dev/null | head -n1) && [ -n "$window" ] && break; sleep 0.1; done
  [ -n "$window" ] || fail "no window appeared"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$X,$Y,$WIDTH,$HEIGHT" = "0,0,1024,768" ] || fail "the window is at $X,$Y, $WIDTH x $HEIGHT, not the whole screen"
  for _ in $(seq 25); do
    xwd -root -silent | xwdtopnm 2>/dev/null | ppmtopgm | pgmtopbm -threshold > title.pbm
    if cmp -s title.pbm replay/cursor-filled.pbm || cmp -s title.pbm replay/cursor-outline.pbm; then shown=1; break; fi
    sleep 0.1
  done
  [ -n "$shown" ] || fail "the screen never showed the title's cursor as the replay draws it (title.pbm)"
}
# Waits for the program to end (5 s at most): it must end with exit code 0.
Ended() {
  for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
  kill -0 $app 2>/dev/null && fail "still running 5 s after $1"
  local code=0
  wait $app || code=$?
  app=
  [ "$code" -eq 0 ] || fail "exit code $code after $1"
}

Start

# The window's icons as Wine gives them to X (_NET_WM_ICON: a width, a height and as many
# pixels in alpha, red, green, blue, for each size), one PAM file each.
window=$(xdotool search --name '^w$' | head -n1)
xprop -id "$window" -notype 32c _NET_WM_ICON | perl -e '
  my $line = <STDIN>; $line =~ s/^[^=]*= // or exit;
  my @values = split /,\s*/, $line;
  while (@values >= 2) {
    my ($width, $height) = splice(@values, 0, 2);
    open(my $out, ">:raw", "shown-${width}x$height.pam") or die;
    print $out "P7\nWIDTH $width\nHEIGHT $height\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    print $out pack("C4", ($_ >> 16) & 255, ($_ >> 8) & 255, $_ & 255, ($_ >> 24) & 255) for splice(@values, 0, $width * $height);
  }'
shownIcons=(shown-*.pam)
[ ${#shownIcons[@]} -ge 2 ] && [ -f "${shownIcons[0]}" ] || fail "the window shows ${#shownIcons[@]} icon images, not a large and a small one"
winicontopam -allimages "$icon" 2>/dev/null | pamsplit - icon-%d.pam
for shown in "${shownIcons[@]}"; do
  match=
  for image in icon-*.pam; do cmp -s "$shown" "$image" && match=1 && break; done
  size=${shown#shown-}
  [ -n "$match" ] || fail "the window's ${size%.pam} icon is not the program's (${shown})"
done

xdotool key 0
sleep 1.5  # the slide and the digit take 0.6 s; keys within 50 ms after them are dropped
xdotool type 'Hello, W!'
xdotool key ctrl+v ctrl+s
exportFile=
for _ in $(seq 50); do exportFile=$(compgen -G "run/glphrm*.ai" | head -n1) && break; sleep 0.1; done
[ -n "$exportFile" ] || fail "Ctrl+S wrote no file"
[[ $(basename "$exportFile") =~ ^glphrm-?[0-9]{9,10}\.ai$ ]] || fail "bad file name $exportFile"

# Header, colour line and trailer as the Linux program writes them; the border of 1024 x 768.
cmp -s <(head -c 83 "$exportFile") <(head -c 83 "$linuxExport") || fail "the header differs from the Linux program's"
colourLine=$'\r\n0.8706 0 0.28 0 K\r\n'
trailer=$'\r\n%%PageTrailer\r\n%%EOF\r\n'
grep -qF "$colourLine" "$linuxExport" && cmp -s <(tail -c ${#trailer} "$linuxExport") <(printf '%s' "$trailer") ||
  fail "the Linux program's export no longer has the colour line and trailer this test expects"
border=' u -629.016 224 m -629.016 -543.227 l B -629.016 -543.227 m 394.992 -543.227 l B 394.992 -543.227 m 394.992 224 l B 394.992 224 m -629.016 224 l B  U '
cmp -s <(tail -c $((${#colourLine} + ${#border} + ${#trailer})) "$exportFile") <(printf '%s' "$colourLine$border$trailer") ||
  fail "colour line, border or trailer differ"

# The glyphs: the strokes of each glyph group, in order, as the same keys give in the replay.
Glyphs() { tr -d '\r' < "$1" | sed -n 5p | grep -o ' u [^uU]* U' | awk '{ print gsub(/ l B/, "") }' | paste -sd' '; }
[ "$(Glyphs "$exportFile")" = "$(Glyphs "$replayExport")" ] ||
  fail "the typed and pasted glyphs differ: $(Glyphs "$exportFile") where the replay has $(Glyphs "$replayExport")"

xdotool key Escape
Ended Escape

# The system's close command, through the default window procedure, ends it as well.
Start
xdotool key alt+F4
Ended Alt+F4
echo "windows window smoke: ok ($exportFile, glyph strokes $(Glyphs "$exportFile"))"
