#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Varnex and runs its tests.
#   scripts/test.sh              normal build (warnings as errors)
#   scripts/test.sh address      AddressSanitizer + UndefinedBehaviorSanitizer build
#   scripts/test.sh thread       ThreadSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

sanitize="${1:-}"
build="build/test${sanitize:+-$sanitize}"
jobs="$(nproc)"

# Line tables are all a failing test's stack trace needs, and sanitizer builds run best at -O1;
# full debug information and -O2 under a sanitizer would double the compile time.
flags="-O2 -g1 -DNDEBUG"
[ -n "$sanitize" ] && flags="-O1 -g1 -DNDEBUG"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" \
      -DVARNEX_WERROR=ON -DVARNEX_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
ctest --test-dir "$build" --output-on-failure -j "$jobs" ${sanitize:+-LE no-$sanitize}
