// SPDX-License-Identifier: MIT
#include "RecordingSpanReader.h"

#include "AviHeaderReader.h"
#include "CameraFO.h"
#include "MatroskaHeaderReader.h"
#include "RecordingLengthCache.h"
#include "RecordingOwner.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Our headers fit in the small read; another writer's header may need the large one.
constexpr qsizetype kSmallReadBytes = 4 * 1024;
constexpr qsizetype kHeaderReadBytes = 64 * 1024;
// A header that claims more than this is damaged: its start would cover the whole timeline
// (and the product of its numbers need not even fit a 64-bit millisecond count).
constexpr double kLongestPlausibleMs = 7.0 * 24 * 3600 * 1000;

// The alert flag the station sets in the names of recordings that motion started.
constexpr qint32 kMotionFlag = 1;

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QByteArray readHead(int fd, qsizetype bytes)
{
    QByteArray head(bytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(bytes - got), off_t(got));
        if (n <= 0)
            break;
        got += n;
    }
    head.truncate(got);
    return head;
}

qint64 aviLengthMs(int fd)
{
    QByteArray head = readHead(fd, kSmallReadBytes);
    auto timing = AviHeaderReader::parse(head);
    if (!timing && head.size() == kSmallReadBytes)
        timing = AviHeaderReader::parse(readHead(fd, kHeaderReadBytes));
    if (!timing || timing->rate == 0)
        return -1;
    const double ms =
        double(timing->length) * double(timing->scale) * 1000.0 / double(timing->rate);
    return ms >= 0 && ms <= kLongestPlausibleMs ? qint64(std::llround(ms)) : -1;
}

// An RTSP camera's Matroska file: its Info, with the Duration, follows the header and the seek
// head at the start of the file.
qint64 mkvLengthMs(int fd)
{
    const std::optional<double> ms = MatroskaHeaderReader::lengthMs(readHead(fd, kSmallReadBytes));
    return ms && *ms <= kLongestPlausibleMs ? qint64(std::llround(*ms)) : -1;
}

// The kinds of recording the timeline places, by extension: a new kind (the Matroska files of
// stream cameras) is one more row.
struct RecordingKind {
    const char *extension;
    qint64 (*lengthMs)(int fd);
};
constexpr RecordingKind kKinds[] = {{".avi", aviLengthMs}, {".mkv", mkvLengthMs}};

const RecordingKind *kindOf(const char *name, std::size_t length)
{
    for (const RecordingKind &kind : kKinds) {
        const std::size_t extension = std::strlen(kind.extension);
        if (length > extension &&
            std::memcmp(name + length - extension, kind.extension, extension) == 0)
            return &kind;
    }
    return nullptr;
}

QDateTime instant(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC);
}

// The length the header of the named file gives; -1 when it gives none. Opened without
// blocking: a pipe given a recording's name must not hold the reader.
qint64 readLength(int dirFd, const char *name, const RecordingKind &kind)
{
    const FdCloser file{::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    return file.fd < 0 ? -1 : kind.lengthMs(file.fd);
}

// One folder's recordings of the owner, appended to spans; false once cancelled.
bool readFolder(const QString &folder, const QString &cameraNum,
                const std::function<bool()> &cancelled, RecordingLengthCache *lengths,
                RecordingSpans &spans)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const int dirFd = dirfd(dir.get());
    std::size_t seen = 0;
    while (const struct dirent *entry = readdir(dir.get())) {
        if ((++seen & 255) == 0 && cancelled && cancelled())
            return false;
        const std::size_t length = std::strlen(entry->d_name);
        const RecordingKind *kind = kindOf(entry->d_name, length);
        if (kind == nullptr || entry->d_name[0] == '.')
            continue;
        const QString name =
            QFile::decodeName(QByteArray::fromRawData(entry->d_name, qsizetype(length)));
        // The owner's own test, with the name parsed once for its flags as well.
        const auto parsed = CameraFO::parseVideoFileName(name);
        if (!parsed || parsed->cameraNum != cameraNum)
            continue;
        struct stat status {
        };
        if (::fstatat(dirFd, entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        const RecordingLengthCache::File file{qint64(status.st_mtim.tv_sec) * 1000000000 +
                                                  qint64(status.st_mtim.tv_nsec),
                                              qint64(status.st_size)};
        const qint64 endMs = file.writtenNs / 1000000;
        QString path = prefix + name;
        std::optional<qint64> lengthMs = lengths ? lengths->find(path, file) : std::nullopt;
        if (!lengthMs) {
            lengthMs = readLength(dirFd, entry->d_name, *kind);
            if (lengths)
                lengths->store(path, file, *lengthMs);
        }
        RecordingSpan span;
        span.path = std::move(path);
        span.end = instant(endMs);
        span.start = *lengthMs > 0 ? instant(endMs - *lengthMs) : span.end;
        span.motion = (parsed->flags & kMotionFlag) != 0;
        spans.push_back(std::move(span));
    }
    return true;
}

} // namespace

namespace RecordingSpanReader
{

RecordingSpans spansOf(int cameraNum, const QString &folder, const std::function<bool()> &cancelled,
                       RecordingLengthCache *lengths)
{
    const RecordingOwner owner = RecordingOwner::videosOf(cameraNum, folder);
    RecordingSpans spans;
    const QString num = QString::number(cameraNum);
    if (lengths)
        lengths->beginPass();
    for (const QString &searched : owner.folders()) {
        if (!readFolder(searched, num, cancelled, lengths, spans))
            return {};
    }
    if (lengths)
        lengths->finishPass();
    std::sort(spans.begin(), spans.end(), [](const RecordingSpan &a, const RecordingSpan &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return spans;
}

} // namespace RecordingSpanReader
