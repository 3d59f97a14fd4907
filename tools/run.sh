#!/usr/bin/env bash
# Installs what pnx needs on Debian 12, builds the program folder build/bin (pnx, pnxadmin,
# settings, templates, layouts, pictures, manuals; no tests), makes the database when there
# is none (asking for the first administrator) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install.sh
tools/configure.sh build
# The program folder alone (target program); tools/test.sh builds the tests in the same folder.
cmake --build build -j"$(nproc)" --target program
# Asks for the first administrator only when the database (embedded or on a server) is missing.
build/bin/pnxadmin init-db --if-missing
# A database made by an older checkout gets the schema steps added since (none: a line, no change).
build/bin/pnxadmin upgrade-db
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: pnx runs on a virtual screen (Xvfb); Ctrl+C ends it." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/bin/pnx
fi
exec build/bin/pnx
