#!/usr/bin/env bash
# Lays out a working folder from the shipped defaults (once) and starts the server in it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=${DROVAK_RUN_DIR:-$top/run}
server=$top/build/bin/server

if [ ! -x "$server" ]; then
  echo "The server is not built yet."
  exit 1
fi
if [ ! -e "$work/Drovak.ini" ]; then
  mkdir -p "$work"
  cp -rn "$top/server/defaults/." "$work/"
  mkdir -p "$work/gamemodes" "$work/clientplugins" "$work/scriptfiles" "$work/logs"
fi
cd "$work"
exec "$server"
