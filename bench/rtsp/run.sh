#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# RTSP cameras: the control's CPU per camera against ffmpeg on the same streams. Four cameras of
# the test RTSP camera (1280 x 720 H.264 at 25/s, from the photo-like pictures) in 320 x 240
# panes: shown, hidden, shown while recording, and watching for software motion shown and
# hidden, against `ffmpeg -vf scale=320:240 -f null`
# and `ffmpeg -c copy` of the same streams. Prints a Markdown table for bench/RESULTS.md.
#
#   bench/rtsp/run.sh [BUILD]      (BUILD: a build folder with shell_rtsp_measure; build/bench)
# Environment: SECONDS_EACH (default 20), CAMERAS (default 4), PICTURES.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/live/sim.sh
build=${1:-build/bench}
seconds=${SECONDS_EACH:-20}
cameras=${CAMERAS:-4}
pictures=$(live_pictures || true)
work=$(mktemp -d /tmp/varnex-rtsp-bench.XXXXXX)
export QT_QPA_PLATFORM=offscreen

args=(--width 1280 --height 720 --rate 25)
[ -n "$pictures" ] && args+=(--pictures "$pictures")
/usr/bin/python3 sim/rtsp/varnex-rtsp-sim.py "${args[@]}" >"$work/sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q READY "$work/sim.out" && break; sleep 0.1; done
url="rtsp://127.0.0.1:$(awk '/READY/ { print $2 }' "$work/sim.out")/video"
# The server encodes once for every client; a first client starts the encoder.
timeout 10 ffprobe -v error -rtsp_transport tcp "$url" >/dev/null || true

# CPU of a set of ffmpeg processes, per process, in % of a core.
ffmpeg_cpu() {
    local pids=() start end
    for i in $(seq "$cameras"); do
        /usr/bin/time -f "%U %S" -o "$work/ff.$i" \
            ffmpeg -nostdin -v error -rtsp_transport tcp -i "$url" -t "$seconds" "$@" \
            "$work/out.$i.mkv" >/dev/null 2>&1 &
        pids+=($!)
    done
    wait "${pids[@]}" || true
    cat "$work"/ff.* | awk -v n="$cameras" -v s="$seconds" \
        '{ cpu += $1 + $2 } END { printf "%.1f", 100 * cpu / n / s }'
    rm -f "$work"/ff.* "$work"/out.*
}

decode=$(ffmpeg_cpu -vf scale=320:240 -f null)
copy=$(ffmpeg_cpu -c copy -f matroska)
mkdir -p "$work/rec"
shown=$("$build/bin/shell_rtsp_measure" "$url" "$cameras" "$seconds" shown 2>/dev/null)
hidden=$("$build/bin/shell_rtsp_measure" "$url" "$cameras" "$seconds" hidden 2>/dev/null)
record=$("$build/bin/shell_rtsp_measure" "$url" "$cameras" "$seconds" record "$work/rec" \
    2>/dev/null)
motionShown=$("$build/bin/shell_rtsp_measure" "$url" "$cameras" "$seconds" motion-shown 2>/dev/null)
motionHidden=$("$build/bin/shell_rtsp_measure" "$url" "$cameras" "$seconds" motion-hidden \
    2>/dev/null)
field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }'; }

echo "| Run ($cameras cameras, ${seconds} s each) | CPU per camera, % of a core | Shown per camera per s | Packet to pane, median / 99 % |"
echo "|---|---|---|---|"
echo "| ffmpeg -rtsp_transport tcp -vf scale=320:240 -f null | $decode | | |"
echo "| control, shown | $(field "$shown" cpu_per_camera_pct) | $(field "$shown" shown_per_camera_per_s) | $(field "$shown" delay_ms_p50) / $(field "$shown" delay_ms_p99) ms |"
echo "| control, hidden | $(field "$hidden" cpu_per_camera_pct) | $(field "$hidden" shown_per_camera_per_s) | |"
echo "| control, shown and recording | $(field "$record" cpu_per_camera_pct) | $(field "$record" shown_per_camera_per_s) | $(field "$record" delay_ms_p50) / $(field "$record" delay_ms_p99) ms |"
echo "| control, shown, software motion 50 | $(field "$motionShown" cpu_per_camera_pct) | $(field "$motionShown" shown_per_camera_per_s) | |"
echo "| control, hidden, software motion 50 | $(field "$motionHidden" cpu_per_camera_pct) | $(field "$motionHidden" shown_per_camera_per_s) | |"
echo "| ffmpeg -rtsp_transport tcp -c copy (Matroska) | $copy | | |"
