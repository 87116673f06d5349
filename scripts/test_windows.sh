#!/usr/bin/env bash
# Runs the Windows build's tests under wine, then the cross-platform tests of the Linux build,
# which start the Windows programs; says how many ran. Stops the build's wine server afterwards.
#   scripts/test_windows.sh [windows build folder] [linux build folder] [jobs]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows_build=$(cd "${1:-$top/build-windows}" && pwd)
linux_build=$(cd "${2:-$top/build}" && pwd)
jobs=${3:-8}
export DROVAK_WINEPREFIX=$windows_build/wine
export DROVAK_WINDOWS_BIN_DIR=$windows_build/bin
export DROVAK_LINUX_BIN_DIR=$linux_build/bin
trap 'WINEPREFIX=$DROVAK_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
# One wine server for the whole run, started apart from every test's output: a server that a
# test's program starts inherits that test's output and holds it open until it quits, seconds
# after the program has gone. The prefix is made first and its server ended (a run that was cut
# short may have left a lasting one); then wine's services start under the new lasting one.
"$top/scripts/wine_run.sh" cmd /c exit </dev/null >/dev/null 2>&1 || true
WINEPREFIX=$DROVAK_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
WINEPREFIX=$DROVAK_WINEPREFIX /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true
"$top/scripts/wine_run.sh" cmd /c exit </dev/null >/dev/null 2>&1 || true

status=0
echo "== Windows tests under wine ($windows_build)"
if ! (cd "$windows_build" && ctest --output-on-failure -j "$jobs" --no-tests=ignore); then
  # On a busy machine wine now and then fails to start a program at all (the test ends in
  # milliseconds with no output); the failed ones run once more, on their own, and must pass.
  echo "== Once more, the Windows tests that failed"
  (cd "$windows_build" && ctest --output-on-failure --rerun-failed) || status=1
fi
echo "== Cross-platform tests ($linux_build, Windows programs from $DROVAK_WINDOWS_BIN_DIR)"
(cd "$linux_build" && ctest --output-on-failure -j "$jobs" -L cross_platform --no-tests=ignore) || status=1
exit $status
