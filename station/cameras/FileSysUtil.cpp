// SPDX-License-Identifier: MIT
#include "FileSysUtil.h"

#include "AppConfigNS.h"
#include "AppPaths.h"
#include "DataFO.h"
#include "StationContext.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

// Seconds from 1601-01-01 to 1970-01-01.
constexpr qint64 kEpochOffsetSeconds = 11644473600LL;
constexpr qint64 kTicksPerSecond = 10000000LL;

FileSysUtil::FileTime stampToFileTime(const struct timespec &ts)
{
    return FileSysUtil::fileTimeOf(ts.tv_sec, ts.tv_nsec);
}

struct SpaceQueryHook : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::SpaceQuery;
    FileSysUtil::SpaceQuery query;
};

FileSysUtil::SpaceQuery &spaceQuery()
{
    return StationContext::currentPart<SpaceQueryHook>().query;
}

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// The nearest ancestor of an absolute path (itself included) that exists, with its status.
std::optional<QString> nearestExisting(const QString &path, struct stat *status)
{
    QString current = QDir::cleanPath(QDir(path).absolutePath());
    for (;;) {
        if (stat(QFile::encodeName(current).constData(), status) == 0)
            return current;
        if (current == QLatin1String("/"))
            return std::nullopt;
        current = QFileInfo(current).path();
    }
}

// Walks up while the device stays the same: the topmost folder of that file system.
QString mountPointOf(const QString &existing, dev_t device)
{
    QString current = existing;
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).path();
        struct stat status {
        };
        if (stat(QFile::encodeName(parent).constData(), &status) != 0 || status.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

std::optional<FileSysUtil::DriveSpace> statvfsQuery(const QString &path)
{
    struct stat status {
    };
    const std::optional<QString> existing = nearestExisting(path, &status);
    if (!existing)
        return std::nullopt;
    struct statvfs fs {
    };
    if (statvfs(QFile::encodeName(*existing).constData(), &fs) != 0)
        return std::nullopt;
    FileSysUtil::DriveSpace space;
    space.mountPoint = mountPointOf(*existing, status.st_dev);
    space.availableBytes = quint64(fs.f_bavail) * fs.f_frsize;
    space.totalBytes = quint64(fs.f_blocks) * fs.f_frsize;
    return space;
}

bool sortsByTime(const std::vector<FileSortCondition> *sort, bool *ascending)
{
    if (sort == nullptr)
        return false;
    for (const FileSortCondition &condition : *sort) {
        if (condition.AttrName == 3) {
            *ascending = condition.AscendingOrder;
            return true;
        }
    }
    return false;
}

bool keptByAll(const std::vector<FileSearchCondition> *conditions, FileSysUtil::FileTime t)
{
    if (conditions == nullptr)
        return true;
    return std::all_of(conditions->begin(), conditions->end(),
                       [t](const FileSearchCondition &c) { return c.keeps(t); });
}

FileInfo infoOf(const QString &folder, const char *name, const struct stat &status)
{
    FileInfo info;
    info.Name = QFile::decodeName(name);
    info.Path = folder;
    info.FileAttributes = status.st_mode;
    info.CreationTime = stampToFileTime(status.st_ctim);
    info.LastAccessTime = stampToFileTime(status.st_atim);
    info.LastWriteTime = stampToFileTime(status.st_mtim);
    info.FileSizeHigh = quint32(quint64(status.st_size) >> 32);
    info.FileSizeLow = quint32(quint64(status.st_size) & 0xFFFFFFFFU);
    return info;
}

} // namespace

bool FileSearchCondition::keeps(qint64 t) const
{
    if (AttrName != kLastWriteTime)
        return true;
    switch (Operator) {
    case Equal:
        return t == Value;
    case Greater:
        return t > Value;
    case GreaterOrEqual:
        return t >= Value;
    case Less:
        return t < Value;
    case LessOrEqual:
        return t <= Value;
    default:
        return true;
    }
}

namespace FileSysUtil
{

namespace
{

std::vector<FileInfo> search(const QString &pattern, int maxCount,
                             const std::vector<FileSearchCondition> *conditions,
                             const std::vector<FileSortCondition> *sort,
                             std::vector<FileInfo> result, const DeleteFilter &filter)
{
    if (pattern.isEmpty())
        return result;
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    QString folder = slash < 0 ? QStringLiteral(".") : pattern.left(slash);
    if (slash == 0)
        folder = QStringLiteral("/");
    const QByteArray wildcard = QFile::encodeName(pattern.mid(slash + 1));
    const QByteArray folderName = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(opendir(folderName.constData()));
    if (!dir)
        return result;
    bool ascending = true;
    const bool ordered = sortsByTime(sort, &ascending);
    const int dirFd = dirfd(dir.get());
    while (const struct dirent *entry = readdir(dir.get())) {
        if (fnmatch(wildcard.constData(), entry->d_name, FNM_PERIOD) != 0)
            continue;
        struct stat status {
        };
        if (fstatat(dirFd, entry->d_name, &status, 0) != 0 || S_ISDIR(status.st_mode))
            continue;
        if (!keptByAll(conditions, stampToFileTime(status.st_mtim)))
            continue;
        if (!ordered && maxCount > 0 && result.size() >= std::size_t(maxCount))
            break;
        FileInfo info = infoOf(folder, entry->d_name, status);
        if (filter && !filter(info))
            continue;
        result.push_back(std::move(info));
    }
    if (!ordered)
        return result;
    const auto byTime = [ascending](const FileInfo &a, const FileInfo &b) {
        return ascending ? a.LastWriteTime < b.LastWriteTime : a.LastWriteTime > b.LastWriteTime;
    };
    if (maxCount > 0 && result.size() > std::size_t(maxCount)) {
        std::partial_sort(result.begin(), result.begin() + maxCount, result.end(), byTime);
        result.resize(std::size_t(maxCount));
    } else {
        std::sort(result.begin(), result.end(), byTime);
    }
    return result;
}

} // namespace

std::vector<FileInfo> searchFiles(const QString &pattern, int maxCount,
                                  const std::vector<FileSearchCondition> *searchConditions,
                                  const std::vector<FileSortCondition> *sortConditions,
                                  std::vector<FileInfo> result)
{
    return search(pattern, maxCount, searchConditions, sortConditions, std::move(result), {});
}

std::vector<FileInfo> findOldestFiles(const QString &folder, const QString &pattern, int count,
                                      const DeleteFilter &filter)
{
    const std::vector<FileSortCondition> oldestFirst{{3, true}};
    return search(folder + QLatin1Char('/') + pattern, count, nullptr, &oldestFirst, {}, filter);
}

std::optional<std::vector<FileInfo>> deleteOldestFiles(const QString &folder,
                                                       const QString &pattern, int count,
                                                       const DeleteFilter &filter)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    std::vector<FileInfo> oldest = findOldestFiles(folder, pattern, count, filter);
    for (const FileInfo &file : oldest)
        ::unlink(QFile::encodeName(file.filePath()).constData());
    return oldest;
}

void setSpaceQuery(SpaceQuery query)
{
    spaceQuery() = std::move(query);
}

SpaceQuery spaceQueryInUse()
{
    return spaceQuery() ? spaceQuery() : SpaceQuery(statvfsQuery);
}

std::optional<DriveSpace> driveSpace(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    return spaceQuery() ? spaceQuery()(path) : statvfsQuery(path);
}

SpaceThresholds SpaceThresholds::fromConfig()
{
    const AppConfig &config = AppConfigNS::appConfig();
    return {config.FreeSpaceAlertPercent, config.FreeSpaceAlertSize};
}

bool hasFreeSpace(const QString &path)
{
    return hasFreeSpace(path, SpaceThresholds::fromConfig());
}

bool hasFreeSpace(const QString &path, const SpaceThresholds &thresholds)
{
    const std::optional<DriveSpace> space = driveSpace(path);
    return !space || hasFreeSpace(*space, thresholds);
}

bool hasFreeSpace(const DriveSpace &space)
{
    return hasFreeSpace(space, SpaceThresholds::fromConfig());
}

bool hasFreeSpace(const DriveSpace &space, const SpaceThresholds &thresholds)
{
    if (space.totalBytes == 0)
        return true;
    const quint64 percent = space.availableBytes * 100 / space.totalBytes;
    const qint64 megabytes = DataFO::toMegabytes(space.availableBytes);
    return qint64(percent) >= thresholds.percent && megabytes >= thresholds.megabytes;
}

bool makeDirs(const QString &path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return true;
}

bool isValidDrive(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    struct stat status {
    };
    return nearestExisting(path, &status).has_value() && S_ISDIR(status.st_mode);
}

QString getSpecialFolder(int folderNumber)
{
    switch (folderNumber) {
    case 0:
        return AppPaths::desktopFolder();
    case 32:
        return AppPaths::tempFolder();
    default:
        return {};
    }
}

FileTime fileTimeOf(qint64 seconds, qint64 nanoseconds)
{
    return (seconds + kEpochOffsetSeconds) * kTicksPerSecond + nanoseconds / 100;
}

FileTime toFileTime(const QDateTime &localTime)
{
    const qint64 seconds = localTime.toSecsSinceEpoch();
    return (seconds + kEpochOffsetSeconds) * kTicksPerSecond;
}

QDateTime fromFileTime(FileTime fileTime)
{
    const qint64 msecs = fileTime / (kTicksPerSecond / 1000) - kEpochOffsetSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
}

} // namespace FileSysUtil
