#!/usr/bin/env bash
# make test-sanitize: every ctest test on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (-DHEXCOLOR_SANITIZE=ON) in build-sanitize/.
# - The first report of undefined behaviour ends its process (halt_on_error), as an ASan report
#   does, so the test that ran it fails.
# - ASan's leak check runs when each sanitized process exits. Leaks inside Qt and the system's
#   libraries, which the program cannot free, are left out by tests/sanitizers/lsan.supp, each
#   with its reason; nothing of the program's own is suppressed.
# - Every ASan and LeakSanitizer report also goes to a file of its own in
#   build-sanitize/sanitizer-reports/, also those of a process a test ends or whose status it
#   does not read (the real program under X). UBSan's runtime (a library of its own beside ASan's
#   with GCC) writes to standard error whatever its log_path says, so its reports are looked for
#   in the output of every test, passed or failed. Any report fails the run and is printed.
# SANITIZE_BUILD: the build folder (default build-sanitize); CTEST_ARGS: more ctest arguments
# (-L unit, -R Name).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SANITIZE_BUILD:-build-sanitize}
suppressions=$PWD/tests/sanitizers

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEXCOLOR_SANITIZE=ON \
  -DBUILD_TESTING=ON >/dev/null
cmake --build "$build"

reports=$PWD/$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

status=0
# shellcheck disable=SC2086
(cd "$build" && ctest --output-on-failure --timeout 1200 ${CTEST_ARGS:-}) || status=1
found=("$reports"/*)
if [[ -e ${found[0]} ]]; then
  for report in "${found[@]}"; do
    echo "== sanitizer report ${report#$PWD/}"
    cat "$report"
  done
  echo "test-sanitize: ${#found[@]} sanitizer report file(s), see $reports"
  status=1
fi
# ctest's log holds every test's output, the passed ones' too.
log=$build/Testing/Temporary/LastTest.log
if grep -q 'runtime error:' "$log"; then
  echo "== UndefinedBehaviorSanitizer reports in ${log}"
  grep -A2 'runtime error:' "$log"
  echo "test-sanitize: $(grep -c 'runtime error:' "$log") UndefinedBehaviorSanitizer report(s)"
  status=1
fi
exit $status
