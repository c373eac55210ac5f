// SPDX-License-Identifier: MIT
#include "AtomicFileWriter.h"

#include "CoreLog.h"

#include <QSaveFile>

#include <atomic>

namespace
{
// The number of writes still to fail before the rename, set by failBeforeRenameForTests. It is
// atomic so that writes on several threads each take one.
std::atomic<int> g_failBeforeRename{0};

bool writeImpl(const QString &path, const char *data, std::size_t sizeBytes,
               const QFileDevice::Permissions *permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcCore) << "cannot write" << path << file.errorString();
        return false;
    }
    // The permissions are set on the temporary file, so the target never appears with wider ones.
    if (permissions != nullptr && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(data, qint64(sizeBytes)) != qint64(sizeBytes) || !file.flush()) {
        qCWarning(lcCore) << "write failed" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    int pending = g_failBeforeRename.load();
    // Takes one from the count only while it is above zero; when it loses a race,
    // compare_exchange_weak reloads pending and the loop tries again. pending keeps the value seen
    // before the decrement: with a count of 2, the next two writes cancel and the third commits.
    while (pending > 0 && !g_failBeforeRename.compare_exchange_weak(pending, pending - 1)) {
    }
    if (pending > 0) {
        // cancelWriting discards the temporary file and leaves the target as it was.
        file.cancelWriting();
        return false;
    }
    // commit() syncs the new file to disk before it renames it over the target.
    if (!file.commit()) {
        qCWarning(lcCore) << "cannot replace" << path << file.errorString();
        return false;
    }
    return true;
}
} // namespace

namespace AtomicFileWriter
{

bool write(const QString &path, const char *data, std::size_t sizeBytes)
{
    return writeImpl(path, data, sizeBytes, nullptr);
}

bool write(const QString &path, const char *data, std::size_t sizeBytes,
           QFileDevice::Permissions permissions)
{
    return writeImpl(path, data, sizeBytes, &permissions);
}

void failBeforeRenameForTests(int count)
{
    g_failBeforeRename.store(count);
}

} // namespace AtomicFileWriter
