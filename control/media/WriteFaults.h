// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>

// A seam for tests of the disk-full paths: counts the writes of the files that share it and
// makes the Nth one, and every later one, fail with `error` (a full disk stays full).
struct WriteFaults {
    int failFromWrite = 0; // 1-based; 0 = never fail
    int error = ENOSPC;
    int writes = 0;

    // Returns the error for this write, or 0 when it may go ahead.
    int Next()
    {
        ++writes;
        return failFromWrite > 0 && writes >= failFromWrite ? error : 0;
    }
};
