# SPDX-License-Identifier: MIT
# Sourced by the live-view scripts, from the repository's root: the picture folder and the
# simulated cameras they share.

# The photo-like pictures: $PICTURES, else shared/pictures/seq640 beside the checkout (or beside
# its worktree folder); empty when there is none.
live_pictures() {
    local up
    if [ -n "${PICTURES:-}" ]; then
        echo "$PICTURES"
        return
    fi
    for up in .. ../..; do
        [ -d "$up/shared/pictures/seq640" ] && { (cd "$up/shared/pictures/seq640" && pwd); return; }
    done
}

# Starts varnex-sim from build folder $1 serving $3 cameras of the pictures in $2 at 30/s from
# port $4, its output in $5, with further options of varnex-sim after those (--mjpeg). Its
# process id is in `sim` on return, for the caller to stop it whatever happens next.
start_sim() {
    "$1/bin/varnex-sim" --pictures "$2" --cameras "$3" --base-port "$4" --rate 30 "${@:6}" \
        >"$5" 2>&1 &
    sim=$!
}
# Waits until all $1 cameras are served (the simulator's output in $2); fails if it ended first.
wait_for_sim() {
    for _ in $(seq 100); do
        [ "$(grep -c '^camera ' "$2" 2>/dev/null)" = "$1" ] && return 0
        kill -0 "$sim" 2>/dev/null || { cat "$2" >&2; return 1; }
        sleep 0.1
    done
}
