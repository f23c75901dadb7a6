#!/usr/bin/env bash
# check-package.sh DEB FOLDER: makes a fresh Debian 12 (minbase) with
# debootstrap in FOLDER, installs DEB there with `apt-get install ./DEB` as a
# user would, and starts `vantrel-cli --version` and the program under Xvfb.
# Needs root (debootstrap, chroot). The Debian mirror is the one this
# machine's apt uses, or $VANTREL_DEBIAN_MIRROR.
set -euo pipefail
if (($# != 2)); then
  echo "usage: $0 DEB FOLDER" >&2
  exit 2
fi
deb=$(realpath "$1")
target=$(realpath -m "$2")
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh: debootstrap and chroot need root" >&2; exit 1; }

mirror=${VANTREL_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  # The first bookworm (not security) source of apt's configuration.
  mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v RS= '
    /Suites:[^\n]*bookworm/ && !/security/ && /Components:[^\n]*main/ {
      if (match($0, /URIs:[ \t]*[^ \t\n]+/)) { split(substr($0, RSTART, RLENGTH), f, /[ \t]+/); print f[2]; exit }
    }')
fi
if [ -z "$mirror" ]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
fi
[ -n "$mirror" ] || { echo "check-package.sh: no Debian mirror found; set VANTREL_DEBIAN_MIRROR" >&2; exit 1; }

rm -rf "$target"
mkdir -p "$target"
echo "== debootstrap bookworm (minbase) into $target"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.debootstrap.log" 2>&1 ||
  { tail -20 "$target.debootstrap.log" >&2; exit 1; }
cp "$deb" "$target/root/"
cp /etc/resolv.conf "$target/etc/resolv.conf"

# In a mount namespace of its own, so /proc and /dev of the fresh system go
# away with it.
unshare --mount --fork bash -s "$target" "$(basename "$deb")" <<'INNER'
set -euo pipefail
target=$1 deb=$2
mount -t proc proc "$target/proc"
mount --rbind /dev "$target/dev"
mount -t tmpfs tmpfs "$target/tmp"
chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive \
  bash -s "$deb" <<'CHROOT'
set -euo pipefail
deb=$1
cd /root
echo "== apt-get install ./$deb"
apt-get update -qq
apt-get install -y -q "./$deb" >/root/install.log 2>&1 || { tail -30 /root/install.log; exit 1; }
grep -E '^(Setting up|The following NEW packages)' /root/install.log | tail -3
echo "== installed: $(dpkg-query -W -f='${Package} ${Version} ${Status}' vantrel)"
echo "== vantrel-cli --version"
vantrel-cli --version
echo "== the program under Xvfb (Xvfb installed only for this check)"
apt-get install -y -q --no-install-recommends xvfb xauth >/root/xvfb.log 2>&1 || { tail -30 /root/xvfb.log; exit 1; }
mkdir -m 700 /tmp/runtime
XDG_RUNTIME_DIR=/tmp/runtime VANTREL_HOME=/tmp/home VANTREL_NO_POWEROFF=1 VANTREL_ANSWER_MESSAGES=ok \
  VANTREL_EXIT_AFTER_START=1000 timeout 120 xvfb-run -a vantrel 2>&1 | tee /tmp/vantrel.log
grep -q '^vantrel: started, main window shown$' /tmp/vantrel.log
ls -l /tmp/home/sound/notify.wav
echo "== the package installs and runs on a fresh Debian 12"
CHROOT
INNER
