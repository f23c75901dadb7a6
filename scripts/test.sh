#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
"$root/scripts/bootstrap.sh" test
# VANTREL_CMAKE_ARGS: more configure options (scripts/sanitize.sh uses it).
# shellcheck disable=SC2086
"$root/scripts/build.sh" -DVANTREL_BUILD_TESTS=ON ${VANTREL_CMAKE_ARGS:-}

# Services the tests use, started here because a fresh machine runs none.
runtime=$(mktemp -d /tmp/vantrel-test-runtime.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=offscreen
# Every test must run here: one that lacks something of the machine (user
# namespaces, a peer program) fails instead of skipping.
export VANTREL_TESTS_STRICT=1
cleanup() {
  HOME=$runtime/pulse-home pulseaudio --kill >/dev/null 2>&1 || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# The sound server keeps its own home in the runtime folder, and lets in the
# test processes, which each run with a home of their own.
if command -v pulseaudio >/dev/null; then
  mkdir -p "$runtime/pulse-home"
  HOME=$runtime/pulse-home pulseaudio -n --daemonize=yes --exit-idle-time=-1 --system=false \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    >/dev/null 2>&1 || echo "warning: no PulseAudio server; playback tests will report it" >&2
fi

cd "$build"
# VANTREL_TEST_RUNNER: a command that runs in this environment instead of the
# whole suite (scripts/sanitize.sh tsan runs chosen test programs).
if [[ -n "${VANTREL_TEST_RUNNER:-}" ]]; then
  "$VANTREL_TEST_RUNNER"
  exit
fi
ctest --output-on-failure --no-tests=error -j "${VANTREL_TEST_JOBS:-2}" --timeout 600
