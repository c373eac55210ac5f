// SPDX-License-Identifier: MIT
#include "RecordingLengthCache.h"

void RecordingLengthCache::beginPass()
{
    const std::lock_guard lock(m_mutex);
    m_seen.clear();
}

std::optional<qint64> RecordingLengthCache::find(const QString &path, const File &file)
{
    const std::lock_guard lock(m_mutex);
    const auto kept = m_kept.constFind(path);
    if (kept == m_kept.constEnd() || !(kept->file == file))
        return std::nullopt;
    m_seen.insert(path, *kept);
    return kept->lengthMs;
}

void RecordingLengthCache::store(const QString &path, const File &file, qint64 lengthMs)
{
    const std::lock_guard lock(m_mutex);
    m_seen.insert(path, Entry{file, lengthMs});
}

void RecordingLengthCache::finishPass()
{
    const std::lock_guard lock(m_mutex);
    m_kept = std::move(m_seen);
    m_seen = {};
}
