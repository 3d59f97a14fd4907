#!/usr/bin/env bash
# Builds the benchmark, makes the large database when the folder has none (about 20 minutes)
# and prints the table of the daily screens on it.
#
#   bench/run.sh [FOLDER] [pnx_bench options: --runs N, --only WORD,...]
#
# FOLDER defaults to bench-data/ in the repository; PNX_BENCH_BUILD names the build folder
# (build-bench/ by default), so that another build can be timed on the same database. The run is pinned to two processors, the
# size the targets are set for; PNX_BENCH_CPUS=all runs it unpinned, PNX_BENCH_CPUS=0,1 on
# those. Other work on the machine moves the figures: the table prints the load beside them.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${PNX_BENCH_BUILD:-$repo/build-bench}"
folder="$repo/bench-data"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
  folder="$1"
  shift
fi
"$repo/tools/configure.sh" "$build"
cmake --build "$build" -j"${PNX_BENCH_JOBS:-3}" --target pnx_seed pnx_bench pnxadmin
if [ ! -f "$folder/PNX_MORVA.fdb" ]; then
  echo "making the benchmark database in $folder (about 20 minutes)"
  "$build/bench/pnx_seed" "$folder"
else
  # A database seeded by an older checkout gets the schema steps added since.
  "$build/bin/pnxadmin" upgrade-db --dir "$folder"
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/xdg-runtime}"
cpus="${PNX_BENCH_CPUS:-}"
if [ -z "$cpus" ] && command -v taskset >/dev/null && [ "$(nproc)" -gt 2 ]; then
  cpus="$(( $(nproc) - 2 )),$(( $(nproc) - 1 ))"
fi
if [ -n "$cpus" ] && [ "$cpus" != all ]; then
  exec taskset -c "$cpus" "$build/bench/pnx_bench" "$folder" "$@"
fi
exec "$build/bench/pnx_bench" "$folder" "$@"
