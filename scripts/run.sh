#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Varnex and starts the station with the bundled simulated cameras.
#
# The station's windows are still to come: for now the station starts (single instance, data
# folder, configuration) and, so that there is something to watch, the Vistrel control is shown
# in its test container against the first simulated camera. Close its window to end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
      -DVARNEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target varnex tavlin varnex-sim tavlin-view

base_port="${VARNEX_SIM_PORT:-8101}"
"$build/bin/varnex-sim" --cameras 4 --base-port "$base_port" --motion-period 20000 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
sleep 0.5

"$build/bin/varnex" "$@" || echo "varnex ended with $?"
"$build/bin/tavlin-view" --set "URL=http://admin:admin@127.0.0.1:$base_port" --set Layout=1
