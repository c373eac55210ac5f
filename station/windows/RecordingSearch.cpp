// SPDX-License-Identifier: MIT
#include "RecordingSearch.h"

#include "CameraFO.h"
#include "CameraNS.h"
#include "FileSysUtil.h"
#include "RecordingLength.h"
#include "RecordingOwner.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr qint64 kTicksPerSecond = 10'000'000;

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// A video recording's name: ending in ".avi" or ".mkv" (RTSP cameras), not starting with a dot.
bool isVideoName(const char *name, std::size_t length)
{
    return length >= 4 && name[0] != '.' &&
           (std::memcmp(name + length - 4, ".avi", 4) == 0 ||
            std::memcmp(name + length - 4, ".mkv", 4) == 0);
}
} // namespace

qint32 RecordingRow::length() const
{
    return lengthSeconds == kLengthUnknown ? RecordingLength::seconds(path) : lengthSeconds;
}

qint64 RecordingRow::startFileTime() const
{
    return lastWrite - qint64(length()) * kTicksPerSecond;
}

namespace
{

// The video recordings of one folder within the bounds, appended to rows; false once cancelled.
bool searchFolder(const QString &folder, qint16 cameraNum, FileSysUtil::FileTime from,
                  FileSysUtil::FileTime until, const std::function<bool()> &cancelled,
                  std::size_t &seen, std::vector<RecordingRow> &rows)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir) {
        return true;
    }
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const int dirFd = dirfd(dir.get());
    while (const struct dirent *entry = readdir(dir.get())) {
        if ((++seen & 255) == 0 && cancelled && cancelled()) {
            return false;
        }
        const std::size_t length = std::strlen(entry->d_name);
        if (!isVideoName(entry->d_name, length)) {
            continue;
        }
        struct stat status {
        };
        if (fstatat(dirFd, entry->d_name, &status, 0) != 0 || S_ISDIR(status.st_mode)) {
            continue;
        }
        const FileSysUtil::FileTime written =
            FileSysUtil::fileTimeOf(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        if (written < from || written >= until) {
            continue;
        }
        const QString name =
            QFile::decodeName(QByteArray::fromRawData(entry->d_name, qsizetype(length)));
        RecordingRow row;
        row.cameraNum = cameraNum;
        row.path = prefix + name;
        row.lastWrite = written;
        if (const auto parsed = CameraFO::parseVideoFileName(name)) {
            row.flags = parsed->flags;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

namespace RecordingSearch
{

// The file search of the file store with two conditions on the last-write time and a sort on
// it, newest first, done in one pass over each folder: a recording outside the bounds costs its
// status only, and no text is made of it.
std::vector<RecordingRow> searchVideos(const QString &folder, qint16 cameraNum,
                                       const QDateTime &start, const QDateTime &end,
                                       const std::function<bool()> &cancelled, bool readLengths)
{
    std::vector<RecordingRow> rows;
    const FileSysUtil::FileTime from = FileSysUtil::toFileTime(start);
    const FileSysUtil::FileTime until = FileSysUtil::toFileTime(end);
    std::size_t seen = 0;
    // A camera without a folder has no recordings (an empty folder must not become the current
    // one or the root).
    for (const QString &searched : RecordingOwner::videosOf(cameraNum, folder).folders()) {
        if (!searchFolder(searched, cameraNum, from, until, cancelled, seen, rows)) {
            return {};
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RecordingRow &a, const RecordingRow &b) {
        return a.lastWrite > b.lastWrite;
    });
    if (readLengths) {
        for (RecordingRow &row : rows) {
            if (cancelled && cancelled()) {
                return {};
            }
            row.lengthSeconds = RecordingLength::seconds(row.path);
        }
    }
    return rows;
}

QStringList listRecordings(const RecordingOwner &owner, const QString &pattern)
{
    const QStringList folders = owner.folders();
    if (folders.isEmpty()) {
        return {};
    }
    struct Listed {
        QString name;
        QString path;
    };
    std::vector<Listed> listed;
    const QDir top(folders.front());
    for (const QString &folder : folders) {
        const QDir dir(folder);
        const QString relative =
            folder == folders.front() ? QString() : top.relativeFilePath(folder);
        for (const QString &name :
             dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
            listed.push_back(
                {name, relative.isEmpty() ? name : relative + QLatin1Char('/') + name});
        }
    }
    std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.name != b.name ? a.name < b.name : a.path < b.path;
    });
    QStringList paths;
    paths.reserve(qsizetype(listed.size()));
    for (Listed &file : listed) {
        paths << std::move(file.path);
    }
    return paths;
}

} // namespace RecordingSearch
