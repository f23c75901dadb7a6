#!/usr/bin/env bash
# package.sh [--check]: builds the Debian package vantrel_VERSION-1_ARCH.deb with
# CPack into build-package/ ($VANTREL_PACKAGE_BUILD_DIR changes that) and runs
# lintian on it; lintian's errors fail the script.
#   --check  also makes a fresh Debian 12 with debootstrap (in the build folder),
#            installs the package there with apt-get and starts vantrel-cli
#            --version and the program under Xvfb in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTREL_PACKAGE_BUILD_DIR:-$root/build-package}
jobs=${VANTREL_JOBS:-$(nproc)}
check=false
case ${1:-} in
  "") ;;
  --check) check=true ;;
  *)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac

"$root/scripts/bootstrap.sh" package

# Debian's own compiler and linker flags (optimisation, hardening, paths
# stripped from the debug data), as a Debian build would use.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DVANTREL_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
cmake --build "$build" -j "$jobs"
rm -f "$build"/vantrel_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/vantrel_*.deb)
echo "package: $deb"

lintian --fail-on error --display-info "$deb"

if $check; then
  "$root/scripts/check-package.sh" "$deb" "$build/fresh-debian"
fi
