# SPDX-License-Identifier: MIT
# Sourced by the soak scripts: an X server of their own.

# Starts Xvfb at 1024 x 768 on a free display above 200 (where the usual automatic picks of
# other X servers on this machine do not go; its output in $1/xvfb.log) and exports DISPLAY.
# Its process id is in `xvfb` on return, for the caller to stop it whatever happens next; fails
# when it did not start.
start_xvfb() {
    local display
    for _ in $(seq 20); do
        display=$((200 + RANDOM % 700))
        [ -e "/tmp/.X$display-lock" ] && continue
        # -noreset: the station killed with -9 is the server's last client, and a server that
        # resets then refuses the station started right after it.
        Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -noreset >>"$1/xvfb.log" 2>&1 &
        xvfb=$!
        for _ in $(seq 50); do
            # A socket file may be a stale one: only an answer shows the server is ours.
            if [ -S "/tmp/.X11-unix/X$display" ] &&
                DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
                export DISPLAY=":$display"
                return 0
            fi
            kill -0 "$xvfb" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
        xvfb=""
    done
    echo "Xvfb did not start" >&2
    cat "$1/xvfb.log" >&2
    return 1
}
