// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <string>

namespace tavlin
{

// Crash recovery of RTSP recordings: each ".mkv-XXXXXX.part" that no live writer holds becomes
// prefix "_" stamp ".mkv" in its folder, stamped with the time of its last write, holding every
// packet that reached the disk (copied into a fresh Matroska file, so that it has its index and
// length). The prefix comes from the ".part.aux" file beside it; one live recording would refuse
// gives way to "webcam". A partial file without a whole picture is removed.
class MatroskaRecovery
{
public:
    // Files recovered, or -1 when the folder cannot be read (`error` says why). A partial file
    // that cannot be recovered now stays and is named in `error`.
    static int RecoverFolder(const QString &folder, QString *error);
    // True for ".mkv-XXXXXX.part".
    static bool IsPartName(const QString &name);

private:
    // 1 recovered, 0 nothing to recover (held, or dropped as empty), -1 failed.
    static int RecoverPart(const std::string &partPath, QString *error);
};

} // namespace tavlin
