// SPDX-License-Identifier: MIT
#pragma once

#include <QFileDevice>
#include <QString>

// Replaces a file in one step: the new content goes to a file beside the target, is flushed to
// disk and then renamed over the target. A crash or a full disk leaves the old file whole.
namespace AtomicFileWriter
{

bool write(const QString &path, const char *data, std::size_t sizeBytes);
// As above, and the new file gets exactly these permissions before it becomes visible.
bool write(const QString &path, const char *data, std::size_t sizeBytes,
           QFileDevice::Permissions permissions);

// Test hook: the next n writes stop after writing and flushing but before the rename, as a crash
// at that moment would, and report failure.
void failBeforeRenameForTests(int count);

} // namespace AtomicFileWriter
