#!/usr/bin/env bash
# Exports onto a full disk and onto a read-only one (a small tmpfs, so this needs root; skipped
# otherwise): the program goes on and says in one line why the file was not saved (exit 1), no
# file is left claiming to be complete, no partial file stays behind, and the same export onto a
# good disk is whole.
# Usage: export_bad_disk.sh REPLAY WORKDIR
set -euo pipefail
replay=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work/disk" "$work/good"
fail() { echo "export on a bad disk: $*" >&2; exit 1; }
mount -t tmpfs -o size=16k tmpfs "$work/disk" 2>/dev/null || { echo "no small disk can be mounted here: skipped"; exit 77; }
trap 'umount "$work/disk" 2>/dev/null || true' EXIT

# The chain piece with a few thousand characters: an export of about 300 KB.
text=$(printf 'the quick brown fox %.0s' $(seq 200))
cat > "$work/export.replay" <<SCRIPT
wait 100
press 0
wait 700
clipboard $text
down ctrl
press v
up ctrl
wait 120
down ctrl
press s
up ctrl
wait 120
SCRIPT

# The replay must end with exit 1 and exactly the one line that says why.
expect_refusal() {  # REASON
  local code=0
  "$replay" --out "$work/disk" "$work/export.replay" > "$work/stdout" 2> "$work/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "exit code $code on a disk that fails with '$1'"
  grep -qx "glyphorama-replay: cannot save $work/disk/glphrm[0-9]*\.ai: $1" "$work/stderr" && [ "$(wc -l < "$work/stderr")" -eq 1 ] ||
    fail "not told why: $(cat "$work/stderr")"
  [ ! -s "$work/stdout" ] || fail "a failed save was reported as saved: $(cat "$work/stdout")"
}

expect_refusal "No space left on device"
[ -z "$(ls -A "$work/disk")" ] || fail "a full disk kept: $(ls "$work/disk")"

mount -o remount,ro "$work/disk"
expect_refusal "Read-only file system"
[ -z "$(ls -A "$work/disk")" ] || fail "a read-only disk holds: $(ls "$work/disk")"

"$replay" --out "$work/good" "$work/export.replay" > "$work/stdout" || fail "the replay failed on a good disk"
file=$(ls "$work/good"/glphrm*.ai) || fail "no export on a good disk"
[ "$(cat "$work/stdout")" = "$file" ] || fail "the saved file's path was not printed: $(cat "$work/stdout")"
[ "$(stat -c %s "$file")" -gt 16384 ] || fail "the export is too small to have filled the small disk"
tail -c 24 "$file" | cmp -s - <(printf '\r\n%%%%PageTrailer\r\n%%%%EOF\r\n') || fail "the export on a good disk is not whole"
echo "export on a bad disk: ok"
