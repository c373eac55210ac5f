// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace tavlin
{

// How far one kind of recording (the JPEG series or the AVI files) may go, in the units it
// keeps: a limit kind with its value, and the interval of pictures it takes.
struct RecordLimits {
    enum Type : int { None = 0, Number = 1, Size = 2, Time = 3 };

    int type = None;
    int number = 0;        // pictures
    int64_t sizeBytes = 0; // bytes
    int64_t timeMs = 0;    // milliseconds
    int interval = 1;      // every Nth picture

    static bool IsType(int value) { return value >= None && value <= Time; }

    // Whether picture `counter` (counted from 1) is one to take: 1, 1 + N, 1 + 2N ...
    bool Takes(int64_t counter) const { return interval == 1 || counter % interval == 1; }

    // Whether one more picture may go in after `count` pictures, with `bytesAfter` bytes
    // recorded once it is in, `elapsedMs` after the start.
    bool Allows(int count, int64_t bytesAfter, int64_t elapsedMs) const
    {
        switch (type) {
        case Number:
            return count < number;
        case Size:
            return bytesAfter < sizeBytes;
        case Time:
            return elapsedMs < timeMs;
        default:
            return true;
        }
    }
};

// The progress of one kind of recording since it started.
struct RecordProgress {
    int count = 0;       // pictures recorded
    int64_t bytes = 0;   // data recorded
    int64_t counter = 0; // pictures seen, for the interval
    int64_t startMs = 0;

    void Restart(int64_t nowMs)
    {
        *this = {};
        startMs = nowMs;
    }
};

} // namespace tavlin
