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
)
for f in "${installed[@]}"; do [ -e "$work/prefix/$f" ] || fail "$f not installed"; done
for page in "$work"/prefix/share/man/*/*.gz; do gzip -t "$page" || fail "$page is not a gzip file"; done
grep -qx 'Exec=glyphorama' "$work/prefix/share/applications/glyphorama.desktop" || fail "the desktop entry does not start glyphorama"
printf 'wait 100\nsnapshot still.png\n' | "$work/prefix/bin/glyphorama-replay" --size 64x48 --out "$work" - ||
  fail "the installed replay tool does not run"
[ -s "$work/still.png" ] || fail "the installed replay tool wrote no still"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
debs=("$work"/package/*.deb)
[ -f "${debs[0]}" ] || fail "CPack made no .deb"
contents=$(dpkg-deb -c "${debs[0]}")
for f in "${installed[@]}"; do grep -q " \./usr/$f\$" <<<"$contents" || fail "the .deb lacks /usr/$f"; done
depends=$(dpkg-deb -f "${debs[0]}" Depends)
for package in libsdl2 libpng libgif libavcodec libavformat; do grep -q "$package" <<<"$depends" || fail "the .deb does not depend on $package ($depends)"; done
