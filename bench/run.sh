#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (optimised, no sanitizer) and runs every benchmark program: each CMake
# target named bench_<folder>_<what>. Google Benchmark programs get this script's arguments;
# the measurement programs run with short settings of their own (see their sources for the
# full runs that bench/RESULTS.md keeps). A program this script does not know runs without
# arguments, so a new one is never left out.
#   bench/run.sh [extra Google Benchmark arguments]
set -uo pipefail
cd "$(dirname "$0")/.."
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
    -DVARNEX_BUILD_BENCH=ON >/dev/null || exit 1
mapfile -t targets < <(cmake --build "$build" --target help |
    sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | grep -v _autogen)
[ "${#targets[@]}" -gt 0 ] || { echo "no benchmark targets" >&2; exit 1; }
cmake --build "$build" --target "${targets[@]}" varnex-sim tavlin -j "$(nproc)" || exit 1

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
failed=()
for target in "${targets[@]}"; do
    bench="$build/bin/$target"
    echo "== $target"
    case "$target" in
    bench_media_audio_cpu) "$bench" 5 ;;
    bench_shell_grid) "$bench" --seconds 10 ;;
    bench_station) bash bench/station/run.sh "$build" 20 ;;
    bench_media_avi | bench_station_playback) "$bench" ;;
    *) "$bench" "$@" ;;
    esac || failed+=("$target")
done
if [ "${#failed[@]}" -gt 0 ]; then
    echo "failed: ${failed[*]}" >&2
    exit 1
fi
