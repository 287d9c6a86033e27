#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests run in (or brings an existing one up to date):
# wine_prefix.sh PREFIX
# Full-screen windows are left unmanaged, so that destroying one does not wait two seconds for a
# window manager that is not there.
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$(dirname "$WINEPREFIX")"
log="$WINEPREFIX.log"
# Wine's background services keep the standard output and error of the process that starts
# them: they get a file, never the caller's pipe.
if ! { wineboot --init && wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f; } > "$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
echo "Wine prefix ready: $WINEPREFIX"
