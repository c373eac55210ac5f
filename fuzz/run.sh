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
shopt -s nullglob
for target in "$build"/bin/fuzz_*; do
    name="$(basename "$target")"
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    echo "fuzzing $name for $seconds s"
    # An input that takes longer than this is a finding: camera input must cost bounded work
    # (the JPEG seeds include a progressive picture with hundreds of scans).
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
