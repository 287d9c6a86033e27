#!/usr/bin/env bash
# The Windows .zip as a user gets it, made by CPack from the build:
#   - one folder holding glyphorama.exe, glyphorama-replay.exe and README.txt, and nothing else;
#   - the readme in Windows' line ends, naming the keys and the replay tool;
#   - each program with the program's icon as its first icon group (the one Explorer shows),
#     every image of ICON inside it byte for byte.
# Usage: package.sh BUILD_DIR ICON OBJDUMP WORK_DIR
set -euo pipefail
build=$(realpath "$1")
icon=$(realpath "$2")
objdump=$3
work=$(realpath -m "$4")
rm -rf "$work" && mkdir -p "$work/unpacked"
fail() { echo "windows package: $*" >&2; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
zips=("$work"/package/*.zip)
[ -f "${zips[0]}" ] || fail "CPack made no .zip"
top=$(basename "${zips[0]}" .zip)
listed=$(unzip -Z1 "${zips[0]}" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/README.txt" "$top/glyphorama-replay.exe" "$top/glyphorama.exe" | sort)
[ "$listed" = "$expected" ] || fail "the .zip holds $(paste -sd' ' <<<"$listed"), not $(paste -sd' ' <<<"$expected")"
unzip -q "${zips[0]}" -d "$work/unpacked"
folder=$work/unpacked/$top

readme=$folder/README.txt
if grep -q $'[^\r]$\|^$' "$readme" || [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
  fail "README.txt has a line not ended by CR LF"
fi
! grep -q '@' "$readme" || fail "README.txt has a placeholder left: $(grep '@' "$readme")"
for words in '0 to 9' 'Ctrl+S' 'glphrmNNNNNNNNNN.ai' 'Ctrl+V' 'Escape' 'glyphorama-replay.exe'; do
  grep -qF "$words" "$readme" || fail "README.txt does not name $words"
done

for program in glyphorama.exe glyphorama-replay.exe; do
  exe=$folder/$program
  # The resource directory's first level is the resource types, its second their numbers.
  firstGroup=$("$objdump" -p "$exe" | awk '
    /^The .rsrc Resource Directory/ { inside = 1 }
    inside && /^[0-9a-f]+   Entry: ID:/ { type = $4 }
    inside && /^[0-9a-f]+     Entry: ID:/ && type == "0x00000e," { print $4; exit }')
  [ "$firstGroup" = "0x000001," ] || fail "$program's first icon group is '${firstGroup%,}', not 1"
  perl -e '
    local $/;
    open(my $in, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!"; my $ico = <$in>;
    open($in, "<:raw", $ARGV[1]) or die "$ARGV[1]: $!"; my $exe = <$in>;
    my (undef, undef, $count) = unpack("v3", $ico);
    for my $i (0 .. $count - 1) {
      my ($width, undef, undef, undef, undef, undef, $size, $offset) = unpack("C4 v2 V2", substr($ico, 6 + 16 * $i, 16));
      index($exe, substr($ico, $offset, $size)) >= 0 or die "the icon image " . ($width || 256) . " wide is not in $ARGV[1]\n";
    }' "$icon" "$exe" || fail "$program lacks the program's icon"
done
echo "windows package: ok ($(basename "${zips[0]}"): $(paste -sd' ' <<<"$listed"))"
