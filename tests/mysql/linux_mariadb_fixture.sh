#!/bin/sh
# The Windows build's MySQL tests use Linux's MariaDB server: the Linux build's mariadb_fixture
# starts and stops it. It listens on a loopback TCP port, which the Windows server under wine
# reaches (a Unix socket is not reachable from Windows programs).
#   linux_mariadb_fixture.sh start|stop STATE
# The Linux programs are in $DROVAK_LINUX_BIN_DIR, by default build/bin of this checkout.
top=$(cd "$(dirname "$0")/../.." && pwd)
fixture="${DROVAK_LINUX_BIN_DIR:-$top/build/bin}/mariadb_fixture"
if [ ! -x "$fixture" ]; then
  echo "The Windows build's MySQL tests need the Linux build's $fixture (make build; make test-windows sets DROVAK_LINUX_BIN_DIR)." >&2
  exit 1
fi
# exec: the fixture watches the test runner that started it, not this script.
exec "$fixture" "$@"
