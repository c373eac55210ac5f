#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of bench_shell_grid on the same sixteen simulated camera streams, taking turns,
# so that a change to the control is measured against the code before it in one run (this
# machine's speed drifts too much for figures from different runs to be compared).
#
#   bench/live/compare.sh BEFORE AFTER [bench_shell_grid options ...]
# BEFORE and AFTER are bench_shell_grid programs (copy bin/ of a build before changing it; the
# control is linked in statically). Prints each round's control CPU per camera, pictures shown
# per camera and peak memory of the process, and the mean CPU ratio AFTER / BEFORE. Environment: ROUNDS (default 4), BUILD
# (for varnex-sim, default build/bench), PICTURES (default ../shared/pictures/seq640 beside the
# repository), PORT (default 47300), SECONDS_EACH (default 20).
set -euo pipefail
[ $# -ge 2 ] || { sed -n 3,13p "$0" >&2; exit 2; }
before=$1
after=$2
shift 2
rounds=${ROUNDS:-4}
cd "$(dirname "$0")/../.."
source bench/live/sim.sh
build=${BUILD:-build/bench}
pictures=$(live_pictures)
[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "compare.sh: no picture folder (set PICTURES)" >&2; exit 2; }
port=${PORT:-47300}
seconds=${SECONDS_EACH:-20}
work=$(mktemp -d /tmp/varnex-compare.XXXXXX)
export QT_QPA_PLATFORM=offscreen

start_sim "$build" "$pictures" 16 "$port" "$work/sim.out"
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work"' EXIT
wait_for_sim 16 "$work/sim.out"

row() { sed -n "s/^| $1 | \([0-9.]*\) .*/\1/p" "$2"; }
# Peak resident memory in MB, when GNU time is there to tell it.
timed=()
[ -x /usr/bin/time ] && timed=(/usr/bin/time -f %M -o "$work/peak")
peak() { [ -s "$work/peak" ] && awk '{ printf "%.0f MB", $1 / 1024 }' "$work/peak" || echo "?"; }
echo "| Round | Before: CPU per camera, % of a core / shown per s / peak memory | After | After / before, CPU |"
echo "|---|---|---|---|"
ratios=()
for round in $(seq "$rounds"); do
    declare -A cpu shown mem
    for which in before after; do
        program=$before
        [ "$which" = after ] && program=$after
        rm -f "$work/peak"
        "${timed[@]}" "$program" --base-port "$port" --seconds "$seconds" "$@" \
            >"$work/$which.txt" 2>/dev/null
        cpu[$which]=$(row "Control CPU per camera (process minus feeders)" "$work/$which.txt")
        shown[$which]=$(row "Pictures shown (decoded and painted) per camera" "$work/$which.txt")
        mem[$which]=$(peak)
    done
    r=$(awk -v a="${cpu[after]}" -v b="${cpu[before]}" 'BEGIN { printf "%.2f", a / b }')
    ratios+=("$r")
    echo "| $round | ${cpu[before]} / ${shown[before]} / ${mem[before]} |" \
        "${cpu[after]} / ${shown[after]} / ${mem[after]} | $r |"
done
printf '%s\n' "${ratios[@]}" | awk '{ s += $1 } END { printf "\nMean after / before: %.2f\n", s / NR }'
