// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One file found by FileSysUtil::searchFiles. Times are file times (see FileSysUtil::FileTime):
// 100-nanosecond ticks of local wall-clock time since 1601-01-01 00:00.
struct FileInfo {
    QString Name;               // file name without folder
    QString Path;               // the folder searched, without a trailing "/" ("/" for the root)
    quint32 FileAttributes = 0; // the file's mode bits
    qint64 CreationTime = 0;    // the file's status change time; Linux keeps no birth time
    qint64 LastAccessTime = 0;
    qint64 LastWriteTime = 0; // the time every condition and sort looks at
    quint32 FileSizeHigh = 0;
    quint32 FileSizeLow = 0;
    // Present for callers that know them from other systems; the search leaves them 0.
    quint32 VolumeSerialNumber = 0;
    quint32 NumberOfLinks = 0;
    quint32 FileIndexHigh = 0;
    quint32 FileIndexLow = 0;

    quint64 sizeBytes() const { return (quint64(FileSizeHigh) << 32) | FileSizeLow; }
    QString filePath() const
    {
        return Path.endsWith(QLatin1Char('/')) ? Path + Name : Path + QLatin1Char('/') + Name;
    }
};
