#!/usr/bin/env bash
# Runs check_package.sh inside a fresh Debian 12 root made by debootstrap, so that nothing but
# the package's own dependencies is there to help it. Needs root and the Debian mirror; says
# so and exits 3 when either is missing, so that the caller can check on this machine instead.
#   dist/check_package_fresh.sh PACKAGE.deb WORK_DIR
# WORK_DIR keeps the downloaded packages between runs; the root itself is made anew each time.
set -euo pipefail
deb=$(realpath "$1")
work=$(realpath -m "$2")
here=$(dirname "$(realpath "$0")")
mirror=http://deb.debian.org/debian
fail() { echo "check_package_fresh: $*" >&2; exit 1; }
cannot() { echo "check_package_fresh: $*" >&2; exit 3; }

[ "$(id -u)" -eq 0 ] || cannot "a fresh root needs root"
command -v debootstrap >/dev/null || cannot "debootstrap is not installed"
mkdir -p "$work/debootstrap" "$work/apt"
# A root left by a run that was killed outright goes first, its /proc unmounted.
for stale in "$work"/root.*; do
  [ -d "$stale" ] || continue
  if mountpoint -q "$stale/proc"; then umount "$stale/proc" || umount -l "$stale/proc" || true; fi
  mountpoint -q "$stale/proc" || rm -rf --one-file-system "$stale"
done
root=$(mktemp -d "$work/root.XXXXXX")
chmod 755 "$root"
# /proc is the one mount, and rm never crosses into it: on any way out the root goes, or
# stays with a line saying why.
cleanup() {
  local status=$?
  if mountpoint -q "$root/proc" 2>/dev/null; then
    umount "$root/proc" 2>/dev/null || umount -l "$root/proc" 2>/dev/null || true
  fi
  if mountpoint -q "$root/proc" 2>/dev/null; then
    echo "check_package_fresh: $root/proc is still mounted; $root is left" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "check_package_fresh: debootstrap bookworm into $root"
timeout 600 debootstrap --variant=minbase --cache-dir="$work/debootstrap" bookworm "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || {
  tail -n 5 "$work/debootstrap.log" >&2
  cannot "debootstrap failed (no mirror?)"
}
mount -t proc proc "$root/proc" || cannot "cannot mount /proc in the root"
cp "$work"/apt/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$here/check_package.sh" "$root/tmp/"
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
in_root timeout 300 apt-get update -qq || fail "apt-get update in the root failed"
# What the check itself uses; the package must bring everything else.
in_root timeout 600 apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends xvfb xauth x11-utils >/dev/null ||
  fail "the check's own tools did not install in the root"
in_root timeout 900 bash /tmp/check_package.sh "/tmp/$(basename "$deb")"
cp "$root"/var/cache/apt/archives/*.deb "$work/apt/" 2>/dev/null || true
echo "check_package_fresh: passed in a fresh Debian 12 root"
