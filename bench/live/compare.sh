#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of shell_grid_measure on the same sixteen simulated camera streams, taking turns,
# so that a change to the control is measured against the code before it in one run (this
# machine's speed drifts too much for figures from different runs to be compared).
#
#   bench/live/compare.sh BEFORE AFTER [shell_grid_measure options ...]
# BEFORE and AFTER are shell_grid_measure programs (copy bin/ of a build before changing it; the
# control is linked in statically). Prints each round's control CPU per camera and pictures
# shown per camera, and the mean ratio AFTER / BEFORE. Environment: ROUNDS (default 4), BUILD
# (for varnex-sim, default build/bench), PICTURES (default ../shared/pictures/seq640 beside the
# repository), PORT (default 47300), SECONDS_EACH (default 20).
set -euo pipefail
[ $# -ge 2 ] || { sed -n 3,13p "$0" >&2; exit 2; }
before=$1
after=$2
shift 2
rounds=${ROUNDS:-4}
cd "$(dirname "$0")/../.."
build=${BUILD:-build/bench}
pictures=${PICTURES:-$(cd .. && pwd)/shared/pictures/seq640}
[ -d "$pictures" ] || pictures=$(cd ../.. && pwd)/shared/pictures/seq640
port=${PORT:-47300}
seconds=${SECONDS_EACH:-20}
work=$(mktemp -d /tmp/varnex-compare.XXXXXX)
export QT_QPA_PLATFORM=offscreen

"$build/bin/varnex-sim" --pictures "$pictures" --cameras 16 --base-port "$port" --rate 30 \
    >"$work/sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ "$(grep -c '^camera ' "$work/sim.out" 2>/dev/null)" = 16 ] && break
    sleep 0.1
done

row() { sed -n "s/^| $1 | \([0-9.]*\) .*/\1/p" "$2"; }
echo "| Round | Before: CPU per camera, % of a core / shown per s | After | After / before |"
echo "|---|---|---|---|"
ratios=()
for round in $(seq "$rounds"); do
    for which in before after; do
        program=$before
        [ "$which" = after ] && program=$after
        "$program" --base-port "$port" --seconds "$seconds" "$@" >"$work/$which.txt" 2>/dev/null
    done
    b=$(row "Control CPU per camera (process minus feeders)" "$work/before.txt")
    a=$(row "Control CPU per camera (process minus feeders)" "$work/after.txt")
    bs=$(row "Pictures shown (decoded and painted) per camera" "$work/before.txt")
    as=$(row "Pictures shown (decoded and painted) per camera" "$work/after.txt")
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
    ratios+=("$r")
    echo "| $round | $b / $bs | $a / $as | $r |"
done
printf '%s\n' "${ratios[@]}" | awk '{ s += $1 } END { printf "\nMean after / before: %.2f\n", s / NR }'
