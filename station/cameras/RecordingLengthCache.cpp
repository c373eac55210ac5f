// SPDX-License-Identifier: MIT
#include "RecordingLengthCache.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
// "VXLC" and the layout's version: a file of another layout is not read.
constexpr quint32 kMagic = 0x56584C43;
constexpr quint32 kVersion = 1;
// More entries than any camera's folders hold: a damaged count reads as a foreign file.
constexpr quint32 kMaxEntries = 10'000'000;
} // namespace

// A pass starts with nothing seen: only find hits and stores enter m_seen, so finishPass keeps
// just the paths this pass touched.
void RecordingLengthCache::beginPass()
{
    const std::lock_guard lock(m_mutex);
    m_seen.clear();
}

std::optional<qint64> RecordingLengthCache::find(const QString &path, const File &file)
{
    const std::lock_guard lock(m_mutex);
    const auto kept = m_kept.constFind(path);
    // A hit needs both the path and an equal File (same write time and size); a changed file gets
    // nullopt, so the caller reads its header again and calls store.
    if (kept == m_kept.constEnd() || !(kept->file == file))
        return std::nullopt;
    // Copying the hit into m_seen is what keeps it alive past finishPass.
    m_seen.insert(path, *kept);
    return kept->lengthMs;
}

void RecordingLengthCache::store(const QString &path, const File &file, qint64 lengthMs)
{
    const std::lock_guard lock(m_mutex);
    // Overwrites any entry this pass already has for the path; m_changed is set even when the
    // length is the same.
    m_seen.insert(path, Entry{file, lengthMs});
    m_changed = true;
}

void RecordingLengthCache::finishPass()
{
    const std::lock_guard lock(m_mutex);
    // Without a store, m_seen holds only paths already in m_kept, so a smaller count means some
    // recording went unseen; a store has already set m_changed.
    if (m_seen.size() != m_kept.size())
        m_changed = true; // recordings deleted since
    m_kept = std::move(m_seen);
    // Leaves m_seen a defined empty hash after the move.
    m_seen = {};
}

bool RecordingLengthCache::load(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDataStream stream(&in);
    stream.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    stream >> magic >> version >> count;
    // A count over kMaxEntries is refused before reserve can ask for that much memory.
    if (stream.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        count > kMaxEntries)
        return false;
    // The folders once, then each file as its folder's number and its name.
    QList<QString> folders;
    stream >> folders;
    if (stream.status() != QDataStream::Ok || quint32(folders.size()) > kMaxEntries)
        return false;
    QHash<QString, Entry> loaded;
    loaded.reserve(qsizetype(count));
    // Every entry is parsed into a local hash first, so a read that fails part-way adds nothing to
    // m_kept.
    for (quint32 i = 0; i < count; ++i) {
        quint32 folder = 0;
        QByteArray name;
        Entry entry;
        stream >> folder >> name >> entry.file.writtenNs >> entry.file.sizeBytes >> entry.lengthMs;
        if (stream.status() != QDataStream::Ok || folder >= quint32(folders.size()))
            return false;
        // Saved folders keep their trailing '/', so plain concatenation rebuilds the path.
        loaded.insert(folders[qsizetype(folder)] + QString::fromUtf8(name), entry);
    }
    const std::lock_guard lock(m_mutex);
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it)
        m_kept.insert(it.key(), it.value());
    return true;
}

bool RecordingLengthCache::saveIfChanged(const QString &file)
{
    QHash<QString, Entry> kept;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_changed)
            return true;
        // The copy lets the disk writes run without holding the mutex.
        kept = m_kept;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&out);
    stream.setVersion(QDataStream::Qt_6_0);
    QHash<QString, quint32> folderNumbers;
    QList<QString> folders;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        // The folder keeps its trailing slash: "/v/cam1/a.avi" gives "/v/cam1/"; a path with no
        // '/' gives "" and the whole path as its name.
        const QString folder = it.key().left(it.key().lastIndexOf(QLatin1Char('/')) + 1);
        if (!folderNumbers.contains(folder)) {
            folderNumbers.insert(folder, quint32(folders.size()));
            folders.append(folder);
        }
    }
    stream << kMagic << kVersion << quint32(kept.size()) << folders;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        const qsizetype cut = it.key().lastIndexOf(QLatin1Char('/')) + 1;
        stream << folderNumbers.value(it.key().left(cut)) << it.key().mid(cut).toUtf8()
               << it->file.writtenNs << it->file.sizeBytes << it->lengthMs;
    }
    // Without commit, QSaveFile discards its temporary file, so a failed write leaves the old
    // cache file whole.
    if (stream.status() != QDataStream::Ok || !out.commit())
        return false;
    const std::lock_guard lock(m_mutex);
    m_changed = false;
    return true;
}
