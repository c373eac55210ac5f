// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

// The lengths of one camera's recordings read at the last pass over its folders, by path, each
// valid while its file keeps the size and last-write time it had: a second pass opens only the
// files that are new or changed. A pass replaces what is kept with what it saw, so a deleted
// recording is forgotten. One pass at a time; any thread.
class RecordingLengthCache
{
public:
    struct File {
        qint64 writtenNs = 0;
        qint64 sizeBytes = 0;
        bool operator==(const File &) const = default;
    };

    // Starts a pass: what it does not see is forgotten when it finishes.
    void beginPass();
    // The length kept for the file if it is unchanged; kept for the pass either way when known.
    std::optional<qint64> find(const QString &path, const File &file);
    void store(const QString &path, const File &file, qint64 lengthMs);
    // Keeps only what the pass saw. A pass that did not finish (cancelled) calls nothing and
    // leaves the earlier lengths in place.
    void finishPass();

private:
    struct Entry {
        File file;
        qint64 lengthMs = 0;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_kept;
    QHash<QString, Entry> m_seen;
};
