#!/usr/bin/env bash
# Installs what is needed on Debian 12, builds pnx and runs every test (Qt offscreen, each
# test on its own embedded database). Tests labelled "server" also run against a Firebird server when PNX_TEST_SERVER names its
# host (see .ci/run); without it they skip.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install.sh
tools/configure.sh build
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure -j"$(nproc)" "$@"
