#!/usr/bin/env bash
# What a user gets from an install and from the .deb: installs the build into a fresh prefix,
# checks the files and that the installed replay tool runs, then makes the .deb with CPack and
# checks its files and the packages it depends on.
#   check_package.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "check_package: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=(
  bin/glyphorama
  bin/glyphorama-replay
  share/applications/glyphorama.desktop
  share/icons/hicolor/scalable/apps/glyphorama.svg
  share/man/man6/glyphorama.6.gz
  share/man/man1/glyphorama-replay.1.gz
  lib/systemd/user/glyphorama-kiosk.service
  share/doc/glyphorama/kiosk.options
)
for f in "${installed[@]}"; do [ -e "$work/prefix/$f" ] || fail "$f not installed"; done
for page in "$work"/prefix/share/man/*/*.gz; do gzip -t "$page" || fail "$page is not a gzip file"; done
grep -qx 'Exec=glyphorama' "$work/prefix/share/applications/glyphorama.desktop" || fail "the desktop entry does not start glyphorama"
printf 'wait 100\nsnapshot still.png\n' | "$work/prefix/bin/glyphorama-replay" --size 64x48 --out "$work" - ||
  fail "the installed replay tool does not run"
[ -s "$work/still.png" ] || fail "the installed replay tool wrote no still"

# The kiosk's service: it starts the installed program, and systemd finds nothing wrong with it
# (as a user unit; its runtime directory a scratch one, since none may be running here).
service="$work/prefix/lib/systemd/user/glyphorama-kiosk.service"
grep -qx "ExecStart=$work/prefix/bin/glyphorama --kiosk --options %h/.config/glyphorama/kiosk.options" "$service" ||
  fail "the service starts: $(grep ExecStart "$service")"
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no "$service" > "$work/verify.txt" 2>&1 ||
  fail "systemd-analyze verify: $(cat "$work/verify.txt")"
[ ! -s "$work/verify.txt" ] || fail "systemd-analyze verify: $(cat "$work/verify.txt")"
# The example options, with a performance that is there, are the program's (with no display it
# ends with 1, where an option refused ends with 2).
printf 'wait 100\n' > "$work/show.replay"
sed "s|^--attract .*|--attract $work/show.replay|" "$work/prefix/share/doc/glyphorama/kiosk.options" > "$work/kiosk.options"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY "$work/prefix/bin/glyphorama" --kiosk --options "$work/kiosk.options" 2> "$work/options.txt" || code=$?
[ $code -eq 1 ] || fail "the example options: exit code $code: $(cat "$work/options.txt")"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
debs=("$work"/package/*.deb)
[ -f "${debs[0]}" ] || fail "CPack made no .deb"
contents=$(dpkg-deb -c "${debs[0]}")
for f in "${installed[@]}"; do grep -q " \./usr/$f\$" <<<"$contents" || fail "the .deb lacks /usr/$f"; done
dpkg-deb --fsys-tarfile "${debs[0]}" | tar -xO ./usr/lib/systemd/user/glyphorama-kiosk.service | grep -q '^ExecStart=/usr/bin/glyphorama ' ||
  fail "the .deb's service does not start /usr/bin/glyphorama"
depends=$(dpkg-deb -f "${debs[0]}" Depends)
for package in libsdl2 libpng libgif libavcodec libavformat; do grep -q "$package" <<<"$depends" || fail "the .deb does not depend on $package ($depends)"; done
