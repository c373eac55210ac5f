#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Varnex and runs the station against four simulated cameras.
#
# The demo station lives in a folder of its own (build/run/demo: program, control plugin, skin,
# language file, and its own etc/, recordings and access log), configured for the bundled
# simulator's cameras. A real configuration elsewhere is never read or touched. Log in as
# admin / admin. Closing the station ends the simulator.
#
# VARNEX_SIM_PORT sets the simulator's first port (default 8101; the four cameras take four).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
      -DVARNEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target varnex tavlin varnex-sim

exec bash scripts/demo-station.sh "$build/bin" "$build/demo" "${VARNEX_SIM_PORT:-8101}" "$@"
