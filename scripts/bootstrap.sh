#!/usr/bin/env bash
# bootstrap.sh [run|test|package]: installs the Debian packages the project
# needs. One list for the whole project, grouped by what needs them:
#   run      building and running the program (scripts/run.sh)
#   test     run, plus the test suite's peers and tools (scripts/test.sh; the default)
#   package  run, plus building and checking the Debian package (scripts/package.sh)
# Add new dependencies to the group that needs them, with a reason.
set -euo pipefail

group=${1:-test}

run_packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # user interface, sound output, power-off over D-Bus; the SVG plugins draw
  # the icons, the platform plugins fit the program into the desktop
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  # decoding and encoding
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libmp3lame-dev
  # compressed ID3v2 frames are inflated with zlib
  zlib1g-dev
  # even loudness: EBU R128 / BS.1770 loudness and true peak of each track
  libebur128-dev
  # disc writing
  libburn-dev libisofs-dev
)

test_packages=(
  # formatting checks
  clang-format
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
  # the install test: validators of the desktop entry and the metainfo, the
  # manual page renderer, col to read its output
  desktop-file-utils appstream man-db groff-base bsdextrautils
  # the install test: the tracks list's MIME type as a desktop sees it
  # (xdg-mime asking gio), and vantrel-cli's completion as bash-completion
  # loads it
  shared-mime-info xdg-utils libglib2.0-bin bash-completion
)

package_packages=(
  # CPack's Debian generator works out dependencies with dpkg-shlibdeps and file
  dpkg-dev file
  # the package's policy check
  lintian
  # a fresh Debian 12 to install the package into (scripts/package.sh --check)
  debootstrap
)

case $group in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  *)
    echo "usage: $0 [run|test|package]" >&2
    exit 2
    ;;
esac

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
