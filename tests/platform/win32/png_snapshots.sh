#!/usr/bin/env bash
# PNG snapshots of the Windows replay tool, written without libpng: each must decode (netpbm's
# reader checks every CRC and the Adler-32) to exactly the pixels of the PBM snapshot taken at
# the same moment. At an odd width, and at a size whose rows fill several stored deflate blocks.
# Usage: png_snapshots.sh WINE_RUN REPLAY WORKDIR
set -euo pipefail
wineRun=$(realpath "$1")
replay=$(realpath "$2")
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
cat > snapshots.replay <<'SCRIPT'
wait 1020
snapshot cursor.png
snapshot cursor.pbm
resize 333 71
wait 4000
snapshot texts.png
snapshot texts.pbm
SCRIPT
"$wineRun" "$replay" --size 1024x768 snapshots.replay
for name in cursor texts; do
  pngtopnm "$name.png" | cmp -s - "$name.pbm" || { echo "$name.png does not hold the pixels of $name.pbm" >&2; exit 1; }
done
echo "png snapshots: ok"
