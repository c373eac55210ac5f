// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The station's hold on its configuration file: the file kept open under an exclusive lock, so
// a second station (or any tool that honours locks) cannot take it while this one runs. Opening
// creates the file, empty, when it does not exist.
class ConfigHold
{
public:
    ConfigHold() = default;
    ~ConfigHold() { release(); }
    ConfigHold(const ConfigHold &) = delete;
    ConfigHold &operator=(const ConfigHold &) = delete;

    // Does nothing when the hold is taken already. A failure (no file, locked elsewhere) leaves
    // no hold.
    bool take(const QString &path);
    void release();
    bool isTaken() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
