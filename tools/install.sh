#!/usr/bin/env bash
# Installs the Debian 12 packages pnx needs to build, run and test (tools/packages.txt),
# plus any packages named as arguments. Quick when they are all there already; the one
# install step of tools/run.sh, tools/test.sh and .ci/run.
set -euo pipefail
cd "$(dirname "$0")/.."
wanted=$(cat tools/packages.txt)
wanted="$wanted $*"
missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "Installing:$missing" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >/dev/null
