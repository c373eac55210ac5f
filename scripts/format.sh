#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Formats C++ sources with the repository's .clang-format, or checks that they are formatted.
#   scripts/format.sh [--check] [FILE...]
# Without files it takes those listed in scripts/formatted-files.txt (one path a line, relative
# to the repository; blank lines and lines starting with "#" are skipped): the files known to be
# in the format, which CI keeps so (.ci/run calls `scripts/format.sh --check`). Until the whole
# tree has been formatted once, only listed files are checked; a file joins the list once it
# is formatted. --check changes nothing, names every file that would change and fails if any.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
files=("$@")
if [ "${#files[@]}" -eq 0 ]; then
    mapfile -t files < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' scripts/formatted-files.txt)
fi
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }

unformatted=0
for file in "${files[@]}"; do
    [ -f "$file" ] || { echo "no such file: $file" >&2; unformatted=1; continue; }
    if [ "$check" -eq 1 ]; then
        if ! clang-format --style=file "$file" | cmp -s - "$file"; then
            echo "not formatted: $file (scripts/format.sh $file)"
            unformatted=1
        fi
    else
        clang-format --style=file -i "$file"
    fi
done
exit "$unformatted"
