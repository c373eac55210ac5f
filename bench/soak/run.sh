#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/soak/run.sh BUILD_DIR [--minutes N] [--seed S] [--timing judge|report]: the long run of
# the whole station, measured.
#
# The real varnex (from BUILD_DIR/bin) runs under its own Xvfb in a station folder on a tmpfs of
# DISK_MB (default 1400) megabytes with a free-space threshold of THRESHOLD_MB (default 300):
# sixteen cameras of varnex-sim at 30 pictures/s serving the photo-like pictures (PICTURES, else
# shared/pictures/seq640 beside the checkout), every camera recording from its connection in
# 200-picture files, continuous recording on, cameras 15 and 16 sharing a folder, a few foreign files
# planted in every folder, and the simulator playing a seeded schedule of faults (stalls, drops,
# cameras going away and coming back, restarts). The login is typed as admin/admin with xdotool.
# Every second the recording folders, the free space and the station's memory and CPU are read;
# every finished recording goes to ffprobe; every 15 s the station's playback search (soak_tool)
# must find every finished recording. At 30 % of the run the station is killed with -9 and
# started again: every interrupted file must be recovered. At the end: SIGTERM must leave no
# partial file, and with the disk filled to the last byte admin/admin must still log in. The
# window thread's heartbeat (VARNEX_HEARTBEAT_LOG) must show, in steady running, no stall of its
# own over 100 ms (time spent waiting for a processor left out) and no freeze over 500 ms at all;
# the simulator and the searches run at nice 10, as other machines' load. With --timing report
# (CI's short run on a shared machine) those two are reported, not judged. Prints each check with
# PASS or FAIL and a summary block for bench/RESULTS.md; exits 1 when a check failed, 2 when the
# run could not be set up.
#
# Needs root (to mount the tmpfs), Xvfb, xdotool, ffprobe and python3; without root it says so
# and skips (exit 0). Everything talks on 127.0.0.1 only: ports PORT (default 47600) to PORT+15,
# or another free block of sixteen when those are taken.
# The logs (station, simulator, heartbeat, fault schedule) stay in BUILD_DIR/soak.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
usage="usage: run.sh BUILD_DIR [--minutes N] [--seed S] [--timing judge|report]"
build="$(cd "${1:?$usage}" && pwd)"
shift
minutes=3
seed=20
timing=judge
while [ $# -gt 0 ]; do
    case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --timing) timing="$2"; shift 2 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done

if [ "$(id -u)" != 0 ]; then
    echo "SKIP soak: it needs root to mount a size-limited tmpfs for the recordings"
    exit 0
fi
for tool in Xvfb xdotool ffprobe python3; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed" >&2; exit 2; }
done
for program in varnex libtavlin.so varnex-sim soak_tool; do
    [ -e "$build/bin/$program" ] || { echo "run.sh: $build/bin/$program is not built" >&2; exit 2; }
done
cd "$root"
source bench/live/sim.sh
pictures="$(live_pictures)"
[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "run.sh: no picture folder (set PICTURES)" >&2; exit 2; }

out="$build/soak"
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d /tmp/varnex-soak.XXXXXX)"
disk="$work/disk"
disk_mb="${DISK_MB:-1400}"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    mountpoint -q "$disk" && umount "$disk"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$disk"
mount -t tmpfs -o "size=${disk_mb}m,mode=0755" varnex-soak "$disk"

source bench/soak/display.sh
start_xvfb "$out" || exit 2

echo "soak: $minutes minutes, $disk_mb MB tmpfs, display $DISPLAY, logs in $out"
python3 -B bench/soak/soak.py --build "$build" --disk "$disk" --disk-mb "$disk_mb" \
    --threshold-mb "${THRESHOLD_MB:-300}" --pictures "$pictures" --minutes "$minutes" \
    --port "${PORT:-47600}" --seed "$seed" --timing "$timing" --out "$out"
