#!/usr/bin/env bash
# Runs the disk tests on a small filesystem of their own (a tmpfs, which
# needs root), with the home folder on it too, and removes it afterwards.
#
#   disks.sh DISKS_TEST
set -uo pipefail
test=$1
mnt=$(mktemp -d)
if ! mount -t tmpfs -o size=256k,mode=0700 zirk-robust "$mnt" 2>/dev/null; then
  rmdir "$mnt"
  echo "SKIP: cannot mount a small filesystem here (needs root)"
  exit 77
fi
cleanup() {
  mount -o remount,rw "$mnt" 2>/dev/null
  umount "$mnt" && rmdir "$mnt"
}
trap cleanup EXIT
mkdir -p "$mnt/home"
HOME="$mnt/home" ZIRK_ROBUST_DISK="$mnt" "$test"
