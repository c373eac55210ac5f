#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Live view against what people would run instead, in one go on the same camera streams.
#
# varnex-sim serves sixteen cameras cycling through a folder of photo-like 640 x 480 pictures at
# 30 pictures/s on loopback. Each contestant then watches all sixteen streams in turn, and its
# CPU (user + system, from /proc) is sampled over the same window after the same warm-up:
#   - the control in a 4 x 4 grid of 320 x 240 panes, decoding at full size on the window thread
#     (its default), and the same with DecodeInBackground;
#   - the same two with DecodeAtShownSize on;
#   - the station's layout 4 (four controls at 640 x 480, twelve hidden) and sixteen hidden
#     controls (what one hidden viewer costs), both set up as the station's viewers are;
#   - ffmpeg decoding every picture and scaling it to the pane size, one process a camera;
#   - Motion (installed here for the benchmark only when missing and run as root), one thread a
#     camera, picture and movie output, web control and stream off;
#   - the control watching the same pictures from sixteen MJPEG-over-HTTP cameras (a second
#     varnex-sim with --mjpeg, from PORT + 50; CameraKind 1): the 4 x 4 grid at full size, the
#     grid as the station's viewers decode (DecodeAtShownSize, DecodeInBackground), and all
#     sixteen hidden, each compared with the same contestant on the push-stream cameras.
# The contestants run in rounds (ROUNDS, default 4), every other one in the reverse order. This
# machine's speed drifts by a fifth within minutes, so ffmpeg runs three times a round, before,
# between and after the four grids, and each grid is compared with the mean of the two ffmpeg
# windows around it; every round's figures and ratios are reported, with the median ratio over
# the rounds. Then the delay from a picture's last byte to its paint, with the same pictures
# (bench_shell_grid's own feeders): sixteen cameras at 30/s decoding on the window thread (the
# control's default), with DecodeInBackground, and as the station's viewers (DecodeAtShownSize
# and DecodeInBackground), each with the cameras in phase (all sixteen send at the same moment:
# the worst case) and with their phases spread (as independent cameras send); then one camera at
# 2/s and at 1/s.
#
#   bench/live/run.sh            builds what it needs in build/bench, prints a Markdown report
# Environment: BUILD (build folder, default build/bench), PICTURES (default
# ../shared/pictures/seq640 beside the repository), PORT (first camera port, default 47100),
# WARMUP and WINDOW (seconds, default 5 and 15), ROUNDS (default 4), NO_INSTALL=1 (never install
# Motion).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/live/sim.sh
build=${BUILD:-build/bench}
pictures=$(live_pictures)
port=${PORT:-47100}
warmup=${WARMUP:-5}
window=${WINDOW:-15}
rounds=${ROUNDS:-4}
cameras=16
work=$(mktemp -d /tmp/varnex-live-bench.XXXXXX)
hz=$(getconf CLK_TCK)

started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

[ -n "$pictures" ] && [ -d "$pictures" ] || { echo "run.sh: no picture folder $pictures (set PICTURES)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "run.sh: ffmpeg is needed (apt-get install ffmpeg)" >&2; exit 2; }
if ! command -v motion >/dev/null && [ "${NO_INSTALL:-0}" != 1 ] && [ "$(id -u)" = 0 ]; then
    echo "Installing Motion for this benchmark (not a dependency of Varnex) ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq motion >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 &&
          DEBIAN_FRONTEND=noninteractive apt-get install -y -qq motion >/dev/null 2>&1; } || true
fi

if [ ! -x "$build/bin/bench_shell_grid" ] || [ ! -x "$build/bin/varnex-sim" ]; then
    launcher=()
    command -v ccache >/dev/null &&
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
        -DVARNEX_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$build" --target varnex-sim bench_shell_grid -j 2 >/dev/null
export QT_QPA_PLATFORM=offscreen

# Sum of user + system clock ticks of the given processes (all their threads).
ticks() {
    local pid stat rest fields sum=0
    for pid in "$@"; do
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
        rest=${stat##*) }
        read -r -a fields <<<"$rest"
        sum=$((sum + fields[11] + fields[12]))
    done
    echo "$sum"
}
now() { date +%s.%N; }

# Samples the processes over the window after the warm-up; prints "% of one core per camera".
declare -A cpu
sample() {
    local name=$1
    shift
    sleep "$warmup"
    local t0 c0 t1 c1
    t0=$(now)
    c0=$(ticks "$@")
    sleep "$window"
    t1=$(now)
    c1=$(ticks "$@")
    cpu[$name]=$(awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v n="$cameras" \
        'BEGIN { printf "%.2f", 100 * c / hz / (t1 - t0) / n }')
}
stop() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
}

mjpeg_port=$((port + 50))
start_sim "$build" "$pictures" "$cameras" "$mjpeg_port" "$work/mjpeg-sim.out" --mjpeg
mjpeg_sim=$sim
started+=("$sim")
wait_for_sim "$cameras" "$work/mjpeg-sim.out"
start_sim "$build" "$pictures" "$cameras" "$port" "$work/sim.out"
started+=("$sim")
wait_for_sim "$cameras" "$work/sim.out"

# The control, in one of bench_shell_grid's layouts.
control() {
    local name=$1
    shift
    "$build/bin/bench_shell_grid" --base-port "$port" --seconds $((warmup + window)) "$@" \
        >"$work/$name.txt" 2>"$work/$name.err" &
    local pid=$!
    started+=("$pid")
    sample "$name" "$pid"
    wait "$pid" || true
    shown[$name]=$(sed -n 's/^| Pictures shown (decoded and painted) per camera | \([0-9.]*\) .*/\1/p' \
        "$work/$name.txt")
    cut[$name]=$(sed -n 's/^| Valid pictures cut by the session per camera | \([0-9.]*\) .*/\1/p' \
        "$work/$name.txt")
}
declare -A shown cut

# ffmpeg: every picture decoded and scaled to the 320 x 240 pane in the painter's byte order.
ffmpeg_all() {
    local name=$1 i
    local ff=()
    rm -f "$work"/ff*.progress
    for i in $(seq 0 $((cameras - 1))); do
        ffmpeg -nostdin -hide_banner -loglevel error -f mjpeg \
            -i "http://admin:admin@127.0.0.1:$((port + i))/GetData.cgi?Status=1" \
            -vf "scale=320:240,format=bgr0" -f null -progress "$work/ff$i.progress" - \
            2>"$work/ff$i.err" &
        ff+=($!)
        started+=($!)
    done
    sleep "$warmup"
    local saved=$warmup
    warmup=0
    local f0 t0 f1 t1
    f0=$(frames)
    t0=$(now)
    sample "$name" "${ff[@]}"
    f1=$(frames)
    t1=$(now)
    warmup=$saved
    shown[$name]=$(awk -v f="$((f1 - f0))" -v t0="$t0" -v t1="$t1" -v n="$cameras" \
        'BEGIN { printf "%.2f", f / (t1 - t0) / n }')
    stop "${ff[@]}"
}
frames() { # pictures ffmpeg reported so far, all cameras
    local f sum=0 n
    for f in "$work"/ff*.progress; do
        n=$(grep '^frame=' "$f" 2>/dev/null | tail -1 | cut -d= -f2)
        sum=$((sum + ${n:-0}))
    done
    echo "$sum"
}

# Motion, one camera section a stream.
motion_all() {
    local name=$1 i
    command -v motion >/dev/null || { cpu[$name]=""; return; }
    rm -rf "$work/motion"
    mkdir -p "$work/motion"
    {
        echo "daemon off"
        echo "setup_mode off"
        echo "log_level 4"
        echo "log_file $work/motion/motion.log"
        echo "target_dir $work/motion"
        echo "picture_output off"
        echo "movie_output off"
        echo "webcontrol_port 0"
        echo "stream_port 0"
        echo "framerate 30"
        for i in $(seq 0 $((cameras - 1))); do
            {
                echo "camera_id $((i + 1))"
                echo "netcam_url http://127.0.0.1:$((port + i))/GetData.cgi?Status=1"
                echo "netcam_userpass admin:admin"
            } >"$work/motion/camera$i.conf"
            echo "camera $work/motion/camera$i.conf"
        done
    } >"$work/motion/motion.conf"
    motion -n -c "$work/motion/motion.conf" >"$work/motion/out.txt" 2>&1 &
    local mpid=$!
    started+=("$mpid")
    sample "$name" "$mpid"
    stop "$mpid"
}

contestant() { # kind and round
    case $1 in
    full) control "full$2" --layout 16 ;;
    fullbg) control "fullbg$2" --layout 16 --background ;;
    shown) control "shown$2" --layout 16 --shown-size ;;
    shownbg) control "shownbg$2" --layout 16 --shown-size --background ;;
    layout4) control "layout4$2" --layout 4 --shown-size --background ;;
    hidden) control "hidden$2" --layout 0 --shown-size --background ;;
    ffmpeg) ffmpeg_all "ffmpeg$2" ;;
    motion) motion_all "motion$2" ;;
    mfull) control "mfull$2" --layout 16 --base-port "$mjpeg_port" --mjpeg ;;
    mshownbg) control "mshownbg$2" --layout 16 --shown-size --background --base-port "$mjpeg_port" --mjpeg ;;
    mhidden) control "mhidden$2" --layout 0 --shown-size --background --base-port "$mjpeg_port" --mjpeg ;;
    esac
}
mean() { # of the figures given; empty when one of them is missing
    printf '%s\n' "$@" | awk '$0 == "" { missing = 1 } { s += $1 }
        END { if (!missing && NR) printf "%.2f", s / NR }'
}
reversed() { # the words given, last first
    local i
    for ((i = $#; i >= 1; i--)); do printf '%s\n' "${!i}"; done
}
declare -A bracket # grid and round: the two ffmpeg windows around it
grids=(full shown fullbg shownbg)
others=(layout4 hidden motion mfull mshownbg mhidden)
for r in $(seq 1 "$rounds"); do
    g=("${grids[@]}") o=("${others[@]}")
    if [ $((r % 2)) = 0 ]; then
        mapfile -t g < <(reversed "${grids[@]}")
        mapfile -t o < <(reversed "${others[@]}")
    fi
    contestant ffmpeg "${r}a"
    for i in 0 1; do contestant "${g[i]}" "$r" && bracket[${g[i]}$r]="${r}a ${r}b"; done
    contestant ffmpeg "${r}b"
    for i in 2 3; do contestant "${g[i]}" "$r" && bracket[${g[i]}$r]="${r}b ${r}c"; done
    contestant ffmpeg "${r}c"
    for k in "${o[@]}"; do contestant "$k" "$r"; done
    # The round's ffmpeg figures: the mean of its three windows.
    cpu[ffmpeg$r]=$(mean "${cpu[ffmpeg${r}a]:-}" "${cpu[ffmpeg${r}b]:-}" "${cpu[ffmpeg${r}c]:-}")
    shown[ffmpeg$r]=$(mean "${shown[ffmpeg${r}a]:-}" "${shown[ffmpeg${r}b]:-}" "${shown[ffmpeg${r}c]:-}")
done
stop "$sim" "$mjpeg_sim"

# Last byte to paint, with the same pictures from feeders inside bench_shell_grid.
delay() {
    "$build/bin/bench_shell_grid" --pictures "$pictures" "$@" 2>/dev/null |
        sed -n 's/^| Last byte sent to first paint: median \/ 99 % \/ max | \(.*\) |$/\1/p'
}
declare -A delay16
for phases in "" --spread; do
    delay16[window$phases]=$(delay --cameras 16 --rate 30 --seconds "$window" $phases)
    delay16[background$phases]=$(delay --cameras 16 --rate 30 --seconds "$window" --background $phases)
    delay16[station$phases]=$(delay --cameras 16 --rate 30 --seconds "$window" --shown-size --background $phases)
done
delay2=$(delay --cameras 1 --rate 2 --seconds "$window")
delay1=$(delay --cameras 1 --rate 1 --seconds $((window + 10)))

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }
pics=$(find "$pictures" -maxdepth 1 -iname '*.jpg' | wc -l)
bytes=$(find "$pictures" -maxdepth 1 -iname '*.jpg' -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / NR / 1024 }')
echo "Run $(date -u '+%Y-%m-%d %H:%M UTC'), load average at the end: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores."
echo "Streams: $cameras simulated cameras, 30 pictures/s, cycling $pics pictures of about $bytes KiB from $(basename "$pictures"). CPU sampled over ${window} s after ${warmup} s; $rounds rounds, the even ones in reverse order."
echo
perpic() { awk -v c="$1" -v p="$2" 'BEGIN { if (c == "" || p == "" || p + 0 == 0) print "n/a"; else printf "%.2f", 10 * c / p }'; }
each() { # what, kind: that figure of every round, separated by " / "
    local out="" r v
    for r in $(seq 1 "$rounds"); do
        case $1 in
        cpu) v=${cpu[$2$r]:-} ;;
        shown) v=${shown[$2$r]:-} ;;
        cut) v=${cut[$2$r]:-} ;;
        perpic) v=$(perpic "${cpu[$2$r]:-}" "${shown[$2$r]:-}") ;;
        esac
        out+="${out:+ / }${v:-n/a}"
    done
    echo "$out"
}
# a, b: a / b in every round, then the median over the rounds. A grid compared with ffmpeg is
# divided by the mean of the two ffmpeg windows around it.
ratios() {
    local out="" r v values=() b1 b2
    for r in $(seq 1 "$rounds"); do
        if [ "$2" = ffmpeg ] && [ -n "${bracket[$1$r]:-}" ]; then
            read -r b1 b2 <<<"${bracket[$1$r]}"
            v=$(ratio "${cpu[$1$r]:-}" "$(mean "${cpu[ffmpeg$b1]:-}" "${cpu[ffmpeg$b2]:-}")")
        else
            v=$(ratio "${cpu[$1$r]:-}" "${cpu[$2$r]:-}")
        fi
        out+="${out:+ / }$v"
        [ "$v" != n/a ] && values+=("$v")
    done
    local median=n/a
    [ ${#values[@]} -gt 0 ] && median=$(printf '%s\n' "${values[@]}" | sort -g |
        awk '{ v[NR] = $1 } END { printf "%.2f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    echo "$out | $median"
}
echo "| Contestant | CPU per camera (% of one core), each round | Pictures decoded per camera per s | CPU per decoded picture (ms) |"
echo "|---|---|---|---|"
echo "| Control, 4 x 4 grid, full-size decoding | $(each cpu full) | $(each shown full) | $(each perpic full) |"
echo "| same, DecodeInBackground | $(each cpu fullbg) | $(each shown fullbg) | $(each perpic fullbg) |"
echo "| Control, 4 x 4 grid, DecodeAtShownSize | $(each cpu shown) | $(each shown shown) | $(each perpic shown) |"
echo "| same, DecodeInBackground | $(each cpu shownbg) | $(each shown shownbg) | $(each perpic shownbg) |"
echo "| Control, layout 4 (4 shown at 640 x 480, 12 hidden), as the station's viewers | $(each cpu layout4) | $(each shown layout4) (all 16 cut $(each cut layout4)) | |"
echo "| Control, all 16 hidden | $(each cpu hidden) | $(each shown hidden) (cut $(each cut hidden)) | |"
echo "| ffmpeg, decode + scale to 320 x 240 (mean of the round's three windows) | $(each cpu ffmpeg) | $(each shown ffmpeg) | $(each perpic ffmpeg) |"
windows() { # ffmpeg's three windows of every round
    local out="" r
    for r in $(seq 1 "$rounds"); do
        out+="${out:+ / }${cpu[ffmpeg${r}a]:-n/a}, ${cpu[ffmpeg${r}b]:-n/a}, ${cpu[ffmpeg${r}c]:-n/a}"
    done
    echo "$out"
}
echo "| ffmpeg, its three windows in each round | $(windows) | | |"
echo "| Motion 4.5 | $(each cpu motion) | not reported | |"
echo "| Control on MJPEG-over-HTTP cameras, 4 x 4 grid, full-size decoding | $(each cpu mfull) | $(each shown mfull) | $(each perpic mfull) |"
echo "| same, DecodeAtShownSize and DecodeInBackground | $(each cpu mshownbg) | $(each shown mshownbg) | $(each perpic mshownbg) |"
echo "| Control on MJPEG-over-HTTP cameras, all 16 hidden | $(each cpu mhidden) | $(each shown mhidden) (cut $(each cut mhidden)) | |"
echo
echo "| Ratio | Each round | Median | Aim |"
echo "|---|---|---|---|"
echo "| control full-size / ffmpeg | $(ratios full ffmpeg) | at most 0.8 |"
echo "| same, DecodeInBackground | $(ratios fullbg ffmpeg) | at most 0.8 |"
echo "| control DecodeAtShownSize / ffmpeg | $(ratios shown ffmpeg) | at most 0.6 |"
echo "| same, DecodeInBackground | $(ratios shownbg ffmpeg) | at most 0.6 |"
echo "| hidden control / shown control (full-size) | $(ratios hidden full) | at most 0.1 |"
echo "| control full-size / Motion | $(ratios full motion) | |"
echo "| MJPEG-over-HTTP cameras / push-stream cameras, full-size grid | $(ratios mfull full) | about 1 |"
echo "| same, DecodeAtShownSize and DecodeInBackground | $(ratios mshownbg shownbg) | about 1 |"
echo "| same, all hidden | $(ratios mhidden hidden) | about 1 |"
echo
echo "| Last byte to paint, median / 99 % / max | Cameras in phase | Phases spread |"
echo "|---|---|---|"
echo "| 16 cameras, 30/s, decoding on the window thread | ${delay16[window]} | ${delay16[window--spread]} |"
echo "| 16 cameras, 30/s, DecodeInBackground | ${delay16[background]} | ${delay16[background--spread]} |"
echo "| 16 cameras, 30/s, as the station's viewers (DecodeAtShownSize, DecodeInBackground) | ${delay16[station]} | ${delay16[station--spread]} |"
echo
echo "| Last byte to paint, one camera | median / 99 % / max |"
echo "|---|---|"
echo "| 1 camera, 2/s | $delay2 |"
echo "| 1 camera, 1/s | $delay1 |"
