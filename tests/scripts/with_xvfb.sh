#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# with_xvfb.sh COMMAND [ARGS...]: runs COMMAND under an X server of its own (Xvfb, 1024 x 768 x
# 24) and ends the server after it, passing on COMMAND's exit status.
#
# The server chooses a free display itself (-displayfd) and says which once it accepts clients.
# `xvfb-run -a` probes lock files instead, so two X server tests that ctest starts at the same
# moment can both pick one display, and one of them fails before it has run.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with_xvfb.sh COMMAND [ARGS...]" >&2; exit 2; }

work="$(mktemp -d)"
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
display=""
for _ in $(seq 300); do
    # The number arrives with its newline once the server listens.
    if [ "$(tail -c 1 "$work/display" 2>/dev/null | wc -l)" = 1 ]; then
        display="$(tr -dc '0-9' <"$work/display")"
        break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$display" ]; then
    echo "with_xvfb.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display"
status=0
"$@" || status=$?
exit "$status"
