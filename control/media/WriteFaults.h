// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cerrno>
#include <functional>

namespace tavlin
{

// A seam for tests of the disk-full paths: counts the writes of the files that share it and
// makes the Nth one and the following ones fail with `error`: every later one (a full disk
// stays full), or only `failWrites` of them (space freed by someone else). Files
// copied in the background share it too, so the counters are atomic; `onWrite`, when set, is
// called before every write on the thread that writes.
struct WriteFaults {
    std::atomic<int> failFromWrite{0}; // 1-based; 0 = never fail
    std::atomic<int> failWrites{0};    // how many fail from there; 0 = all
    std::atomic<int> error{ENOSPC};
    std::atomic<int> writes{0};
    std::function<void()> onWrite;

    // Returns the error for this write, or 0 when it may go ahead.
    int Next()
    {
        if (onWrite)
            onWrite();
        const int n = ++writes;
        const int from = failFromWrite.load();
        const int count = failWrites.load();
        return from > 0 && n >= from && (count == 0 || n < from + count) ? error.load() : 0;
    }
};

} // namespace tavlin
