#!/usr/bin/env bash
# Runs a Windows program under wine, headless, in a wine prefix of its own (never ~/.wine):
# $DROVAK_WINEPREFIX, by default build-windows/wine of this checkout. The first run creates it.
#   scripts/wine_run.sh program.exe [arguments ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${DROVAK_WINEPREFIX:-$top/build-windows/wine}
export WINEDEBUG=-all
# No Mono or Gecko: nothing here is .NET or HTML, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

if [ ! -e "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Several tests may start at once; one of them creates the prefix while the others wait.
  (
    flock 9
    if [ ! -e "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      /usr/lib/wine/wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
