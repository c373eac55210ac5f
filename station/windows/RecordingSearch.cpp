// SPDX-License-Identifier: MIT
#include "RecordingSearch.h"

#include "CameraFO.h"
#include "CameraNS.h"
#include "FileSysUtil.h"

#include <QDir>

namespace
{
constexpr qint64 kTicksPerSecond = 10'000'000;
}

qint32 RecordingRow::length() const
{
    return lengthSeconds == kLengthUnknown ? CameraNS::getAviLength(path) : lengthSeconds;
}

qint64 RecordingRow::startFileTime() const
{
    return lastWrite - qint64(length()) * kTicksPerSecond;
}

namespace RecordingSearch
{

std::vector<RecordingRow> searchVideos(const QString &folder, qint16 cameraNum,
                                       const QDateTime &start, const QDateTime &end,
                                       const std::function<bool()> &cancelled, bool readLengths)
{
    const std::vector<FileSearchCondition> conditions{
        {FileSearchCondition::kLastWriteTime, FileSearchCondition::GreaterOrEqual,
         FileSysUtil::toFileTime(start)},
        {FileSearchCondition::kLastWriteTime, FileSearchCondition::Less,
         FileSysUtil::toFileTime(end)},
    };
    const std::vector<FileSortCondition> newestFirst{{FileSearchCondition::kLastWriteTime, false}};
    const std::vector<FileInfo> files =
        FileSysUtil::searchFiles(folder + QStringLiteral("/*.avi"), 0, &conditions, &newestFirst);

    std::vector<RecordingRow> rows;
    rows.reserve(files.size());
    for (const FileInfo &file : files) {
        if (cancelled && cancelled()) {
            break;
        }
        RecordingRow row;
        row.cameraNum = cameraNum;
        row.path = file.filePath();
        row.lastWrite = file.LastWriteTime;
        if (readLengths) {
            row.lengthSeconds = CameraNS::getAviLength(row.path);
        }
        if (const auto parsed = CameraFO::parseVideoFileName(file.Name)) {
            row.flags = parsed->flags;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList listFolder(const QString &folder, const QString &pattern)
{
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace RecordingSearch
