#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every fuzz target with clang and libFuzzer and runs each for a bounded time.
#   fuzz/run.sh [seconds-per-target]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DVARNEX_BUILD_FUZZ=ON -DVARNEX_BUILD_TESTS=OFF -DVARNEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export QT_QPA_PLATFORM=offscreen
# One target a core at a time: each is single-threaded, so every target still gets its whole
# time on a core of its own.
jobs="$(nproc)"
logs="$build/logs"
mkdir -p "$logs"
running=() # "pid name" of the targets started and not yet reported, oldest first
failed=0
report_oldest() {
    local pid="${running[0]%% *}" name="${running[0]#* }"
    running=("${running[@]:1}")
    if wait "$pid"; then
        echo "fuzzing $name for $seconds s: no finding"
        tail -n 12 "$logs/$name.txt"
    else
        echo "fuzzing $name for $seconds s: FAILED"
        tail -n 80 "$logs/$name.txt"
        failed=1
    fi
}
shopt -s nullglob
for target in "$build"/bin/fuzz_*; do
    name="$(basename "$target")"
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    [ "${#running[@]}" -ge "$jobs" ] && report_oldest
    # An input that takes longer than this is a finding: camera input must cost bounded work
    # (the JPEG seeds include a progressive picture with hundreds of scans).
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="$logs/$name-" "$corpus" "${seeds[@]}" >"$logs/$name.txt" 2>&1 &
    running+=("$! $name")
done
while [ "${#running[@]}" -gt 0 ]; do
    report_oldest
done
exit "$failed"
