#!/usr/bin/env bash
# fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/, seeds
# each one and runs it for SECONDS (default 180) or, with VANTREL_FUZZ_RUNS,
# that many inputs. Seeds: the tag corpus the id3 tests write, and files made
# here the way the program and its peers make them (lists, a settings store,
# FastDirs, PathHistory, Notes, the translation file, MP3 frames by ffmpeg, disc
# images by xorriso). Crashing inputs land in build-fuzz/artifacts/, logs in
# build-fuzz/logs/. Exits 1 when any target stops with a finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzzbuild=${VANTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}
testbuild=${VANTREL_BUILD_DIR:-$root/build}
seconds=${1:-180}
shift || true
all=(id3v1_read id3v1_update id3v2_read id3v2_update list_file settings_store favourites
  path_history notes translation mpeg_frames verify_image)
[[ $# -gt 0 ]] && targets=("$@") || targets=("${all[@]}")

CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja -DVANTREL_FUZZ=ON \
  -DVANTREL_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzzbuild" -j "${VANTREL_JOBS:-2}" --target "${targets[@]/#/fuzz_}"

seeds=$fuzzbuild/seeds
mkdir -p "$seeds/id3" "$seeds/list_file" "$seeds/settings_store" "$seeds/favourites" \
  "$seeds/path_history" "$seeds/notes" "$seeds/translation" "$seeds/mpeg_frames" \
  "$seeds/verify_image"
# The tag corpus comes from the tests, which write it when asked.
if [[ " ${targets[*]} " == *" id3v"* ]]; then
  cmake --build "$testbuild" -j "${VANTREL_JOBS:-2}" --target id3_tests
  VANTREL_FUZZ_CORPUS="$seeds/id3" QT_QPA_PLATFORM=offscreen \
    "$testbuild/tests/id3/id3_tests" --gtest_filter='FuzzSeeds.*' >/dev/null
fi
printf '/music/a.mp3\r\n/music/b b.wav\r\n' >"$seeds/list_file/crlf.abp"
printf '/music/a.mp3\n\n/music/\xe9t\xe9.ogg\n' >"$seeds/list_file/latin1.abp"
printf 'C:\\Music\\a.mp3\r\n' >"$seeds/list_file/windows.abp"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvara]\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kelvara\\Vantrel\\General]\r\n"txtTempDIr"="/tmp/x/"\r\n"Count"=dword:0000002a\r\n"Raw"=hex:01,02,ff\r\n"Multi"=hex(7):61,00,00,00,00,00\r\n"Quote"="a \\"b\\" \\\\ c"\r\n\r\n' \
  >"$seeds/settings_store/store.reg"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n@="default"\r\n' >"$seeds/settings_store/old.reg"
printf 'T:Music\r\nHome#/home/user\r\nMain#main\r\nDesktop#[0]\r\n' >"$seeds/favourites/FastDirs"
printf '/home/user/Music\r\n/tmp\r\n' >"$seeds/path_history/PathHistory"
printf 'first line\r\nsecond\r\n\r\nlast' >"$seeds/notes/Notes"
head -c 20000 "$root/resources/trans/eng.txt" >"$seeds/translation/eng.txt" 2>/dev/null || true
if command -v ffmpeg >/dev/null; then
  ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=0.3 -c:a libmp3lame -b:a 32k \
    -id3v2_version 0 "$seeds/mpeg_frames/cbr.mp3"
  ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=0.3:sample_rate=8000 -c:a libmp3lame \
    -q:a 7 -id3v2_version 0 -write_xing 0 "$seeds/mpeg_frames/vbr8k.mp3"
fi
if command -v xorriso >/dev/null; then
  source=$(mktemp -d)
  mkdir -p "$source/sub"
  printf 'hello' >"$source/sub/a.txt"
  printf 'x' >"$source/b.txt"
  ln "$source/b.txt" "$source/c.txt"
  rm -f "$seeds/verify_image/"*.iso
  xorriso -outdev "$seeds/verify_image/small.iso" -md5 on -hardlinks on -map "$source" / \
    -commit >/dev/null 2>&1
  rm -rf "$source"
fi

mkdir -p "$fuzzbuild/artifacts" "$fuzzbuild/logs"
limit=(-max_total_time="$seconds")
[[ -n "${VANTREL_FUZZ_RUNS:-}" ]] && limit=(-runs="$VANTREL_FUZZ_RUNS")
# One target per core by default; CI runs two at a time.
parallel=${VANTREL_FUZZ_PARALLEL:-1}

fuzz_one() {
  local target=$1 corpus=$fuzzbuild/corpus/$1 maxlen=8192
  mkdir -p "$corpus"
  case $target in
  id3v*) cp -n "$seeds/id3/"* "$corpus/" ;;
  *) cp -n "$seeds/$target/"* "$corpus/" 2>/dev/null || true ;;
  esac
  [[ $target == verify_image ]] && maxlen=131072
  if ! "$fuzzbuild/fuzz/fuzz_$target" "${limit[@]}" -max_len=$maxlen -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$fuzzbuild/artifacts/$target-" \
    "$corpus" >"$fuzzbuild/logs/$target.log" 2>&1; then
    echo "fuzz_$target stopped with a finding (build-fuzz/logs/$target.log):" >&2
    grep -E 'ERROR|SUMMARY|^[a-z_]+: |Test unit written' "$fuzzbuild/logs/$target.log" | head -5 >&2
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$fuzzbuild/logs/$target.log" |
    sed "s/^/$target /" || true
}

status=0
running=0
for target in "${targets[@]}"; do
  if ((running >= parallel)); then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
