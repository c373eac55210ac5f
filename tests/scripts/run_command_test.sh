#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run_command_test.sh BIN DEMO_SCRIPT: run inside an X server of 1024x768 (with_xvfb.sh). Runs the
# demo station the way scripts/run.sh does after building, as a newcomer would meet it: an empty
# home and data folder, the login typed as admin/admin into the real login window, four live
# cameras expected in layout 4 (each pane's pixels change between screenshots), a motion alarm
# from the simulator's schedule, the station closed with its exit button, and the simulator
# expected to end with it.
set -euo pipefail
bin="$1"
demo_script="$2"

work="$(mktemp -d)"
run=""
cleanup() {
    if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
        # The station and the simulator first: the script waits for the station.
        for child in $(pgrep -P "$run" || true); do
            kill "$child" 2>/dev/null || true
        done
        kill "$run" 2>/dev/null || true
        wait "$run" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL $*"
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.3
    done
}

# A newcomer: nothing configured anywhere.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb

# Four loopback ports in a row that nothing listens on, for the simulated cameras.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for _ in $(seq 1 100); do
    base=$((20000 + RANDOM % 40000))
    if ! listening "$base" && ! listening $((base + 1)) && ! listening $((base + 2)) &&
        ! listening $((base + 3)); then
        port="$base"
        break
    fi
done
[ -n "$port" ] || fail "no free ports"

bash "$demo_script" "$bin" "$work/demo" "$port" &
run=$!

wait_for 60 xdotool search --onlyvisible --name '^Login Authentication$' ||
    fail "the login window did not come up"
login="$(xdotool search --onlyvisible --name '^Login Authentication$' | head -n 1)"
sim="$(pgrep -P "$run" -x varnex-sim || true)"
[ -n "$sim" ] || fail "the simulator is not running"
echo "ok   login window shown, simulator running"

# Type the account as a person would: the login ID field has the focus first.
xdotool windowfocus --sync "$login"
sleep 0.5
xdotool type --delay 60 admin
xdotool key Tab
xdotool type --delay 60 admin
xdotool key Return
wait_for 30 xdotool search --onlyvisible --name '^Varnex$' || fail "no main window after the login"
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Login Authentication$'" ||
    fail "the login window stayed"
echo "ok   logged in as admin"

# The four panes of layout 4 on a 1024x768 screen (inside each viewer, clear of its edges).
panes=("360x260+50+90" "360x260+510+90" "360x260+50+430" "360x260+510+430")
live=(0 0 0 0)
changed=(- - - -)
import -window root "$work/before.png"
deadline=$((SECONDS + 90))
while :; do
    sleep 1
    import -window root "$work/now.png"
    all=1
    for i in 0 1 2 3; do
        if [ "${live[$i]}" -eq 0 ]; then
            # The street's light sensor noise changes every picture by a few levels; the passer-by
            # only crosses after a motion event. Either shows a live picture, a frozen one neither.
            differing="$(compare -metric AE -fuzz 1% "$work/before.png[${panes[$i]}]" \
                "$work/now.png[${panes[$i]}]" null: 2>&1 || true)"
            changed[$i]="$differing"
            # At least 1 % of the pane's pixels moved.
            if [ "${differing%%.*}" -gt 936 ] 2>/dev/null; then
                live[$i]=1
            fi
        fi
        [ "${live[$i]}" -eq 1 ] || all=0
    done
    [ "$all" -eq 1 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "panes live: ${live[*]} (pixels changed last: ${changed[*]})"
    cp "$work/now.png" "$work/before.png"
done
echo "ok   live pictures in all four panes"

# The simulator's motion schedule (every 20 s) raises the station's alarm window.
wait_for 90 xdotool search --onlyvisible --name '^Alarm Messages$' ||
    fail "no motion alarm from the simulated cameras"
echo "ok   a motion alarm arrived"

# The exit button at the bottom left of the main window.
xdotool mousemove --sync 40 746 click 1
for _ in $(seq 1 200); do
    kill -0 "$run" 2>/dev/null || break
    sleep 0.3
done
kill -0 "$run" 2>/dev/null && fail "the station did not end after its exit button"
status=0
wait "$run" || status=$?
run=""
[ "$status" -eq 0 ] || fail "the run ended with status $status"
kill -0 "$sim" 2>/dev/null && fail "the simulator outlived the station"
echo "ok   the station closed and the simulator ended"

# The demo kept its data in its own folder and left the user's data folder alone.
[ -f "$work/demo/access.log" ] || fail "no access log in the demo folder"
[ ! -e "$XDG_DATA_HOME/varnex" ] || fail "the demo wrote into the user's data folder"
echo "ok   the demo kept its data in its own folder"
