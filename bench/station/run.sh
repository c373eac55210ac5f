#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bench/station/run.sh BUILD_DIR [SECONDS] [ROUNDS]: the whole station against the same sixteen
# controls alone in a grid, in one run. varnex-sim serves sixteen cameras cycling through the
# photo-like 640 x 480 pictures of PICTURES (default: ../shared/pictures/seq640 beside the
# checkout) at 30 pictures/s on loopback ports from PORT (default 47400); bench_station then
# measures, under Xvfb at 1024 x 768, the station and the grid in turn: layout 16, layout 4 and
# layout 16 with every camera recording to AVI. ROUNDS (default 1) repeats the two layout-16
# pairs, station and grid alternating, so that a machine's drift shows. Prints one table row each, and
# the load before and after.
set -euo pipefail
build="$1"
seconds="${2:-60}"
rounds="${3:-1}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
pictures="${PICTURES:-}"
if [ -z "$pictures" ]; then
    for up in .. ../.. ../../..; do
        if [ -d "$root/$up/shared/pictures/seq640" ]; then
            pictures="$(cd "$root/$up/shared/pictures/seq640" && pwd)"
            break
        fi
    done
fi
[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "no picture folder (set PICTURES)" >&2; exit 2; }
port="${PORT:-47400}"

"$build/bin/varnex-sim" --pictures "$pictures" --cameras 16 --base-port "$port" --rate 30 \
    >/dev/null 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
sleep 1

measure() {
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
        "$build/bin/bench_station" --base-port "$port" --seconds "$seconds" "$@" 2>/dev/null |
        grep '^|'
}

echo "load before: $(uptime)"
echo "| Run | Layout | Recording | Cameras | CPU | CPU per camera | VmRSS | VmHWM | Cameras shown | Paints per shown camera per s | Fewest paints of a shown camera per s |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for _ in $(seq 1 "$rounds"); do
    measure --mode station --layout 16
    measure --mode grid --layout 16
done
measure --mode station --layout 4
measure --mode grid --layout 4
for _ in $(seq 1 "$rounds"); do
    measure --mode station --layout 16 --record
    measure --mode grid --layout 16 --record
done
echo "load after: $(uptime)"
