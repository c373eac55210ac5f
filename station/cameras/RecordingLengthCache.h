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
//
// What is kept can be saved to a file and loaded again, so a timeline shown for the first time
// since the station started reads only the headers of recordings written since it was last
// shown. A length loaded is trusted only while its file keeps its size and last-write time, as
// one kept in memory is.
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

    // Adds the lengths saved in `file` to those kept; false when it cannot be read or is not
    // such a file (nothing is added then).
    bool load(const QString &file);
    // Saves what is kept when it changed since the last load or save (written whole under a
    // temporary name, then renamed). False when it could not be written.
    bool saveIfChanged(const QString &file);

private:
    struct Entry {
        File file;
        qint64 lengthMs = 0;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_kept;
    QHash<QString, Entry> m_seen;
    bool m_changed = false; // since the last load or save
};
