#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What recording every picture costs, against what people would run instead, on the same
# camera streams in one go.
#
# varnex-sim serves sixteen cameras cycling through a folder of photo-like 640 x 480 pictures at
# 30 pictures/s on loopback. In each round, taking turns:
#   - sixteen controls set up as the station's viewers (4 x 4 grid of 320 x 240 panes,
#     ShowIntervalTime 60, DecodeAtShownSize, DecodeInBackground), not recording;
#   - the same, every control recording every picture into AVI files (RecordEveryPicture,
#     WriteInBackground, as the station's viewers record);
#   - ffmpeg copying each of the sixteen streams into an AVI file (-c copy), one process a camera.
# Reported per round: CPU per camera (% of one core), what recording adds, that against ffmpeg's
# whole copy, the pictures recorded per camera and second, and the window thread's longest
# stall. Then what a viewer shown alone costs at the camera's full rate (ShowIntervalTime 35)
# against the grid's pacing (60), one camera in a 640 x 480 pane.
#
#   bench/live/record.sh          builds what it needs, prints a Markdown report
# Environment: BUILD (build folder, default build/bench), PICTURES (default
# ../shared/pictures/seq640 beside the repository), PORT (default 47500), WINDOW (seconds
# measured, default 15), ROUNDS (default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/live/sim.sh
build=${BUILD:-build/bench}
pictures=$(live_pictures)
port=${PORT:-47500}
window=${WINDOW:-15}
rounds=${ROUNDS:-3}
cameras=16
work=$(mktemp -d /tmp/varnex-record-bench.XXXXXX)
hz=$(getconf CLK_TCK)

started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "record.sh: no picture folder (set PICTURES)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "record.sh: ffmpeg is needed" >&2; exit 2; }
if [ ! -x "$build/bin/bench_shell_grid" ] || [ ! -x "$build/bin/varnex-sim" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
        -DVARNEX_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" --target varnex-sim bench_shell_grid -j 2 >/dev/null
export QT_QPA_PLATFORM=offscreen

ticks() { # user + system clock ticks of the given processes
    local pid stat rest fields sum=0
    for pid in "$@"; do
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
        rest=${stat##*) }
        read -r -a fields <<<"$rest"
        sum=$((sum + fields[11] + fields[12]))
    done
    echo "$sum"
}
row() { sed -n "s/^| $1 | \([0-9.]*\) .*/\1/p" "$2"; }

start_sim "$build" "$pictures" "$cameras" "$port" "$work/sim.out"
started+=("$sim")
wait_for_sim "$cameras" "$work/sim.out"

station=(--base-port "$port" --layout 16 --interval 60 --shown-size --background)
# bench_shell_grid with the station's settings; its own report, in $work/$1.txt.
grid() {
    local name=$1
    shift
    "$build/bin/bench_shell_grid" --seconds "$window" "$@" >"$work/$name.txt" 2>"$work/$name.err"
}
# ffmpeg copying every stream into a file; CPU per camera over the window, after 3 s to connect.
ffmpeg_copy() {
    local i ff=()
    rm -f "$work"/ff*.avi
    for i in $(seq 0 $((cameras - 1))); do
        ffmpeg -nostdin -hide_banner -loglevel error -f mjpeg \
            -i "http://admin:admin@127.0.0.1:$((port + i))/GetData.cgi?Status=1" \
            -c copy -f avi "$work/ff$i.avi" 2>"$work/ff$i.err" &
        ff+=($!)
        started+=($!)
    done
    sleep 3
    local c0 t0 c1 t1
    c0=$(ticks "${ff[@]}")
    t0=$(date +%s.%N)
    sleep "$window"
    c1=$(ticks "${ff[@]}")
    t1=$(date +%s.%N)
    for i in "${ff[@]}"; do kill -INT "$i" 2>/dev/null || true; done
    for i in "${ff[@]}"; do wait "$i" 2>/dev/null || true; done
    awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v n="$cameras" \
        'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) / n }'
}

echo "| Round | Not recording: CPU / stall | Recording every picture: CPU / stall / recorded | Recording adds | ffmpeg -c copy | Added / ffmpeg |"
echo "|---|---|---|---|---|---|"
ratios=()
for r in $(seq "$rounds"); do
    rm -rf "$work/rec"
    mkdir -p "$work/rec"
    order=(plain record ffmpeg)
    [ $((r % 2)) -eq 0 ] && order=(ffmpeg record plain)
    for which in "${order[@]}"; do
        case $which in
        plain) grid plain "${station[@]}" ;;
        record) grid record "${station[@]}" --record "$work/rec" ;;
        ffmpeg) ff=$(ffmpeg_copy) ;;
        esac
    done
    a=$(row "Control CPU per camera (process minus feeders)" "$work/plain.txt")
    b=$(row "Control CPU per camera (process minus feeders)" "$work/record.txt")
    sa=$(row "Window thread's longest stall" "$work/plain.txt")
    sb=$(row "Window thread's longest stall" "$work/record.txt")
    rec=$(sed -n 's/^| Pictures recorded per camera (AVI, every picture) | \(.*\) |$/\1/p' "$work/record.txt")
    added=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b - a }')
    ratio=$(awk -v d="$added" -v f="$ff" 'BEGIN { printf "%.2f", d / f }')
    ratios+=("$ratio")
    echo "| $r | $a % / $sa ms | $b % / $sb ms / $rec | $added % | $ff % | $ratio |"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "\nMedian added / ffmpeg: %.2f\n", m }'

echo
echo "| One viewer alone, 640 x 480 pane | CPU per camera | Pictures shown per s |"
echo "|---|---|---|"
for interval in 60 35; do
    grid alone --base-port "$port" --cameras 1 --layout 4 --interval "$interval" --shown-size \
        --background
    echo "| ShowIntervalTime $interval | $(row "Control CPU per camera (process minus feeders)" "$work/alone.txt") % |" \
        "$(row "Pictures shown (decoded and painted) per camera" "$work/alone.txt") |"
done
