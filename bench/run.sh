#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (optimised, no sanitizer) and runs every bench_* binary.
#   bench/run.sh [extra Google Benchmark arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
    -DVARNEX_BUILD_BENCH=ON >/dev/null
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | grep -v _autogen)
[ "${#targets[@]}" -gt 0 ] && cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"
shopt -s nullglob
for bench in "$build"/bin/bench_*; do
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
