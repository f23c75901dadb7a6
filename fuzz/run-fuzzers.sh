#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/, seeds
# each from the test suite's generated corpus and runs it for SECONDS (default
# 180). Crashing inputs land in build-fuzz/artifacts/; logs in build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzbuild=${VANTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}
testbuild=${VANTREL_BUILD_DIR:-$root/build}
seconds=${1:-180}
targets=(id3v1_read id3v1_update id3v2_read id3v2_update)

CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DVANTREL_FUZZ=ON \
  -DVANTREL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzzbuild" -j "${VANTREL_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

# The seed corpus comes from the tests, which write it when asked.
cmake --build "$testbuild" -j "${VANTREL_JOBS:-2}" --target id3_tests
VANTREL_FUZZ_CORPUS="$fuzzbuild/seeds" QT_QPA_PLATFORM=offscreen \
  "$testbuild/tests/id3/id3_tests" --gtest_filter='FuzzSeeds.*' >/dev/null

mkdir -p "$fuzzbuild/artifacts" "$fuzzbuild/logs"
for target in "${targets[@]}"; do
  mkdir -p "$fuzzbuild/corpus/$target"
  cp -n "$fuzzbuild/seeds/"* "$fuzzbuild/corpus/$target/"
  "$fuzzbuild/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$fuzzbuild/artifacts/$target-" "$fuzzbuild/corpus/$target" \
    >"$fuzzbuild/logs/$target.log" 2>&1 || echo "fuzz_$target stopped with a finding" >&2
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$fuzzbuild/logs/$target.log" |
    sed "s/^/$target /" || true
done
ls -l "$fuzzbuild/artifacts"
