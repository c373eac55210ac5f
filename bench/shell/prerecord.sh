#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What pre-record costs in memory: varnex-sim serves sixteen cameras cycling through a folder of
# photo-like 640 x 480 pictures at 30 pictures/s on loopback; shell_prerecord_measure watches
# them with sixteen controls set as the station's viewers, once keeping 5 s and once keeping
# nothing, and prints what each kept and the process's resident memory.
#
#   bench/shell/prerecord.sh
# Environment: BUILD (build folder, default build/bench), PICTURES (default
# ../shared/pictures/seq640 beside the repository), PORT (default 47600), SECONDS_RUN (seconds
# before measuring, default 10).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/live/sim.sh
build=${BUILD:-build/bench}
pictures=$(live_pictures)
port=${PORT:-47600}
run=${SECONDS_RUN:-10}
cameras=16
log=$(mktemp /tmp/varnex-prerecord.XXXXXX)
sim=
cleanup() {
    [ -n "$sim" ] && { kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; }
    rm -f "$log"
}
trap cleanup EXIT

[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "prerecord.sh: no picture folder (set PICTURES)" >&2; exit 2; }
if [ ! -x "$build/bin/shell_prerecord_measure" ] || [ ! -x "$build/bin/varnex-sim" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
        -DVARNEX_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target varnex-sim shell_prerecord_measure -j 2 >/dev/null
export QT_QPA_PLATFORM=offscreen

start_sim "$build" "$pictures" "$cameras" "$port" "$log"
wait_for_sim "$cameras" "$log"
for seconds in 0 5; do
    echo "== pre-record $seconds s"
    "$build/bin/shell_prerecord_measure" --base-port "$port" --cameras "$cameras" \
        --seconds "$run" --pre-record "$seconds"
done
