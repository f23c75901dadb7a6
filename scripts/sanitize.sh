#!/usr/bin/env bash
# scripts/sanitize.sh asan|tsan
# Builds the project with a sanitizer into its own folder and runs the tests
# with the environment scripts/test.sh sets up; the first report of the
# sanitizer ends the test that made it, so the run fails.
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer (GCC), the whole suite,
#         in build-asan/.
#   tsan: ThreadSanitizer (clang: GCC's TSan cannot start the APE filter's
#         function clones), in build-tsan/: the tests of the folders with
#         threads (engines, burn, player, browser), without the few that
#         start programs through QProcess (see scripts/tsan-exclude.txt).
# Suppressions (scripts/tsan.supp) name only code inside Qt, FFmpeg or libburn.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${VANTREL_SANITIZE_STEP:-${1:-}}
case "$mode" in
asan)
  export VANTREL_BUILD_DIR=${VANTREL_BUILD_DIR:-$root/build-asan}
  export VANTREL_CMAKE_ARGS="-DVANTREL_SANITIZE=ON"
  # Leak checking stays off: Qt, FFmpeg and the sound server's client keep
  # process-lifetime allocations that LeakSanitizer reports at exit.
  export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  ;;
tsan)
  export VANTREL_BUILD_DIR=${VANTREL_BUILD_DIR:-$root/build-tsan}
  export CC=clang CXX=clang++
  export VANTREL_CMAKE_ARGS="-DVANTREL_TSAN=ON"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"
  export VANTREL_TEST_RUNNER="$root/scripts/sanitize.sh"
  export VANTREL_SANITIZE_STEP=tsan-tests
  ;;
tsan-tests)
  # Run by scripts/test.sh in the build folder, with its environment.
  # Tests that start a program through QProcess are left out: clang 14's
  # ThreadSanitizer stops the whole process ("CHECK failed ... ForkAfter")
  # when Qt's forkfd clones it. Each test left out, with its reason, is in
  # scripts/tsan-exclude.txt.
  excluded=$(grep -v '^#' "$root/scripts/tsan-exclude.txt" | grep -v '^$' | paste -sd':')
  status=0
  for binary in tests/engines/*/*_tests tests/burn/burn_tests tests/player/player_tests \
    tests/browser/browser_tests; do
    [[ -x $binary ]] || continue
    echo "== $binary"
    "$binary" --gtest_filter="-${excluded}" --gtest_brief=1 || status=1
  done
  exit $status
  ;;
*)
  echo "usage: scripts/sanitize.sh asan|tsan" >&2
  exit 2
  ;;
esac
start=$(date +%s)
status=0
"$root/scripts/test.sh" || status=$?
echo "sanitize.sh $mode: exit $status after $(($(date +%s) - start)) s"
exit $status
