#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# One list for the whole project: add new dependencies here, with a reason.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # user interface, sound output, power-off over D-Bus
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  # decoding and encoding
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmp3lame-dev
  # compressed ID3v2 frames are inflated with zlib
  zlib1g-dev
  # disc writing
  libburn-dev libisofs-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # independent oracles and peers used by tests and benchmarks
  ffmpeg lame python3 python3-mutagen xorriso genisoimage libjmac-java default-jre-headless
  # a sound server with a null sink for playback tests; Xvfb for screenshots
  pulseaudio xvfb xauth dbus
  # fuzzing and sanitizer builds
  clang libclang-rt-14-dev
  # fonts so offscreen and Xvfb rendering has glyphs
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
