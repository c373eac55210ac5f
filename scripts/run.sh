#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Varnex and starts the station.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEX_BUILD_TESTS=OFF \
      -DVARNEX_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"
exec build/run/bin/varnex "$@"
