#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own (build-sanitize/ unless PNX_SANITIZE_BUILD names another) and runs the
# whole suite there; further arguments go to ctest. Exits 0 only when every test passes and no
# sanitizer reported anything: in a test, in a program a test or the build started, at exit
# (leaks) or before.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${PNX_SANITIZE_BUILD:-$repo/build-sanitize}"
"$repo/tools/install.sh"

# Every report of every process lands in a file of its own here, so that a report of a child
# (pnx, pnxadmin, a crash child) or of a program the build runs is counted too.
reports="$dir/sanitizer-reports"
rm -rf "$reports" "$dir/Testing/Temporary/LastTest.log"
mkdir -p "$reports"
# intercept_tls_get_addr=0: GCC 12's runtime takes some thread-local blocks of glibc 2.36 for an
# older layout, and its leak check then dies at exit ("Tracer caught signal 11") reporting nothing.
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
# Combined with AddressSanitizer, this runtime writes its reports to standard error whatever the
# log path says: they are looked for in the build's and the tests' output below as well.
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$repo/tools/sanitize.supp:print_suppressions=0"

"$repo/tools/configure.sh" "$dir" -DPNX_SANITIZE=ON
status=0
cmake --build "$dir" -j"$(nproc)" 2>&1 | tee "$dir/sanitize-build.log" || status=$?
if [ "$status" -eq 0 ]; then
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
fi

# Reports that reached standard error: the build's programs, and every test (LastTest.log holds
# each test's whole output, passed or failed).
stderr_reports=$(grep -hE "runtime error:|==[0-9]+==ERROR: |LeakSanitizer has encountered" \
  "$dir/sanitize-build.log" "$dir/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true)
if [ -n "$stderr_reports" ]; then
  echo "Sanitizer reports in the build's or the tests' output:"
  echo "$stderr_reports"
  status=1
fi
found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  echo "Sanitizer reports ($(wc -l <<<"$found") files):"
  for f in $found; do
    echo "==== $f"
    cat "$f"
  done
  status=1
fi
[ "$status" -eq 0 ] && echo "Sanitized suite: every test passed, no sanitizer report."
exit "$status"
