#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/soak/cost.sh BUILD_DIR [--seconds N]: what recording costs the whole station, in one
# run on the same sixteen streams (varnex-sim, 30 pictures/s of the photo-like pictures in
# PICTURES, else shared/pictures/seq640 beside the checkout, pictures only, ports PORT, default
# 47700, to PORT+15 on 127.0.0.1, or another free block): the real varnex under its own Xvfb in layout 16 with no
# camera recording, then with every camera recording (no free-space threshold, so nothing is
# deleted), then ffmpeg -c copy of each stream into a file, one process a camera. Each is
# measured over N seconds (default 60) after its warm-up: CPU of its processes, resident memory,
# and for the station the longest window-thread stall from its heartbeat log. Prints a table for
# bench/RESULTS.md; exits 1 when recording costs more CPU than ffmpeg's copy or stalls the
# window thread over 100 ms. The recordings go to a temporary folder on /tmp (about 1.5 GB a
# minute) and are removed; the logs stay in BUILD_DIR/soak-cost.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: cost.sh BUILD_DIR [--seconds N]}" && pwd)"
shift
seconds=60
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    *) echo "cost.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
for tool in Xvfb xdotool ffmpeg python3; do
    command -v "$tool" >/dev/null || { echo "cost.sh: $tool is needed" >&2; exit 2; }
done
cd "$root"
source bench/live/sim.sh
source bench/soak/display.sh
pictures="$(live_pictures)"
[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "cost.sh: no picture folder (set PICTURES)" >&2; exit 2; }

out="$build/soak-cost"
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d /tmp/varnex-cost.XXXXXX)"
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb "$out" || exit 2

python3 -B bench/soak/cost.py --build "$build" --work "$work" --pictures "$pictures" \
    --port "${PORT:-47700}" --seconds "$seconds" --out "$out"
