// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The single-station lock: an exclusive lock on a file of its own beside the configuration, held
// from start-up to the end of the run. Saves replace the configuration file, so a lock on that
// file would be dropped by every save; this one stays, and a second station is refused even
// while the first one saves. The lock is the kernel's (flock): it ends with the process, so a
// station that crashed leaves nothing in the way.
class StationLock
{
public:
    StationLock() = default;
    ~StationLock() { release(); }
    StationLock(const StationLock &) = delete;
    StationLock &operator=(const StationLock &) = delete;

    // Creates the lock file (owner read and write) when missing and takes the lock without
    // waiting. False when another station holds it or the file cannot be opened. Does nothing
    // and answers true when this object holds it already.
    bool take(const QString &path);
    void release();
    bool isTaken() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
