#!/usr/bin/env bash
# Configures a build folder (build/ unless named) with Ninja, RelWithDebInfo; further
# arguments go to cmake. A folder configured before keeps its generator: CMake cannot change it.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$repo/build}"
[ $# -gt 0 ] && shift
generator=(-G Ninja)
[ -f "$dir/CMakeCache.txt" ] && generator=()
cmake -S "$repo" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
