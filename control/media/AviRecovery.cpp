// SPDX-License-Identifier: MIT
#include "AviRecovery.h"

#include "AviLayout.h"
#include "AviPartInfo.h"
#include "AviWriter.h"
#include "CaptureRecorder.h"
#include "FileTimeStamp.h"
#include "MediaFile.h"
#include "MediaLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tavlin
{

namespace
{

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

bool SameFile(const MediaFile &file, const std::string &path)
{
    struct stat mine {
    };
    struct stat named {
    };
    return ::fstat(file.Fd(), &mine) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
}

// The picture chunks from the header block on, up to the first one that is not whole.
std::vector<AviLayout::IndexEntry> CompletePictures(MediaFile &file, int64_t size,
                                                    uint64_t &moviEnd)
{
    std::vector<AviLayout::IndexEntry> pictures;
    uint64_t at = AviLayout::kHeaderBytes;
    while (at + 10 <= uint64_t(size) && pictures.size() < 9999) {
        uint8_t head[10];
        if (file.ReadAt(off_t(at), head, sizeof head) != 0 || std::memcmp(head, "00db", 4) != 0)
            break;
        const uint32_t length = AviLayout::Get32(head + 4);
        if (length < 2 || at + 8 + length > uint64_t(size) || head[8] != 0xFF || head[9] != 0xD8)
            break;
        pictures.push_back({uint32_t(at - AviLayout::kMoviBase), length});
        at += 8 + length + (length & 1);
    }
    moviEnd = at;
    return pictures;
}

// The prefix the recovered file is named with. The companion file is outside input (anyone who
// can write the folder can write one): a prefix that live recording would refuse, or that
// could lead out of the folder, put control characters into a name or not fit one, gives way
// to the control's own default.
QString SafePrefix(const QString &prefix)
{
    static const QString kFallback = QStringLiteral("webcam");
    const bool control = std::any_of(prefix.begin(), prefix.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // The stamp and ".avi" need about 30 bytes of a name.
    const bool tooLong = QFile::encodeName(prefix).size() > NAME_MAX - 32;
    if (control || tooLong || prefix.contains(QLatin1String("..")) ||
        !CaptureRecorder::IsValidPrefix(prefix)) {
        qCWarning(lcMedia) << "recording prefix" << prefix.toUtf8().toPercentEncoding()
                           << "cannot name a file; recovered as" << kFallback;
        return kFallback;
    }
    return prefix;
}

// A name for the recovered file that is not taken yet.
std::string FreeName(const std::string &folder, const QString &prefix, QDateTime when)
{
    for (int i = 0; i < 1000; ++i, when = when.addMSecs(1)) {
        const std::string path =
            folder + "/" +
            Native(prefix + QLatin1Char('_') + FileTimeStamp(when) + QStringLiteral(".avi"));
        struct stat st {
        };
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            return path;
    }
    return {};
}

QString ErrorText(const std::string &path, int err)
{
    return QStringLiteral("%1: %2").arg(QFile::decodeName(path.c_str()),
                                        QString::fromLocal8Bit(std::strerror(err)));
}

// Removes `path` unless someone holds its lock.
void RemoveUnheld(const std::string &path)
{
    MediaFile file;
    if (file.OpenExisting(path) == 0 && file.TryLock() == 0 && SameFile(file, path))
        ::unlink(path.c_str());
}

} // namespace

int AviRecovery::RecoverPart(const std::string &partPath, QString *error)
{
    auto fail = [&](int err) {
        if (error != nullptr)
            *error = ErrorText(partPath, err);
        qCWarning(lcMedia) << "recording" << partPath.c_str()
                           << "not recovered:" << std::strerror(err);
        return -1;
    };
    MediaFile part;
    if (const int err = part.OpenExisting(partPath))
        return err == ENOENT ? 0 : fail(err);
    // A writer holds its file locked for as long as it writes it.
    if (part.TryLock() != 0 || !SameFile(part, partPath))
        return 0;
    struct stat st {
    };
    if (::fstat(part.Fd(), &st) != 0)
        return fail(errno);
    const std::string auxPath = AviPartInfo::AuxPathOf(partPath);

    uint64_t moviEnd = 0;
    std::vector<AviLayout::IndexEntry> pictures = CompletePictures(part, st.st_size, moviEnd);
    if (pictures.empty()) {
        ::unlink(partPath.c_str());
        ::unlink(auxPath.c_str());
        return 0;
    }

    AviPartInfo info;
    MediaFile aux;
    uint64_t audioBytes = 0;
    bool haveInfo = false;
    if (aux.OpenExisting(auxPath) == 0) {
        std::vector<uint8_t> block(AviPartInfo::kBlockBytes);
        const int64_t auxSize = aux.Size();
        if (auxSize >= int64_t(block.size()) && aux.ReadAt(0, block.data(), block.size()) == 0 &&
            AviPartInfo::Decode(block.data(), block.size(), info)) {
            haveInfo = true;
            audioBytes = uint64_t(auxSize - int64_t(block.size())) & ~uint64_t(1);
        }
    }
    if (!haveInfo) {
        // No companion: the size the writer would have taken from the first picture.
        std::vector<uint8_t> first(std::min<uint32_t>(pictures[0].length, 65536));
        int width = 0;
        int height = 0;
        if (part.ReadAt(off_t(AviLayout::kHeaderBytes + 8), first.data(), first.size()) == 0 &&
            AviWriter::FindPictureSize(first.data(), first.size(), width, height) &&
            width != info.width && height != info.height) {
            info.width = width;
            info.height = height;
        }
    }

    if (const int err = part.Truncate(off_t(moviEnd)))
        return fail(err);
    AviLayout::Tail tail;
    tail.frameRate = info.frameRate;
    tail.width = info.width;
    tail.height = info.height;
    tail.audioBytes = audioBytes;
    int err = AviLayout::WriteTail(
        part, moviEnd, pictures, tail, [&aux](uint64_t from, uint8_t *out, size_t size) {
            return aux.ReadAt(off_t(AviPartInfo::kBlockBytes + from), out, size);
        });
    if (err == 0)
        err = part.Sync();
    if (err != 0)
        return fail(err);

    // Named like a file closed after its last picture.
    const QDateTime lastWrite = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                               st.st_mtim.tv_nsec / 1000000);
    const std::string target = FreeName(FolderOf(partPath), SafePrefix(info.prefix), lastWrite);
    if (target.empty())
        return fail(EEXIST);
    if (::rename(partPath.c_str(), target.c_str()) != 0)
        return fail(errno);
    SyncFolderOf(target);
    ::unlink(auxPath.c_str());
    qCInfo(lcMedia) << "recovered" << pictures.size() << "pictures into" << target.c_str();
    return 1;
}

int AviRecovery::RecoverFolder(const QString &folder, QString *error)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        if (error != nullptr)
            *error = QStringLiteral("%1: no such folder").arg(folder);
        return -1;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int recovered = 0;
    for (const QString &name : names) {
        if (!AviPartInfo::IsPartName(name))
            continue;
        QString failure;
        if (const int r = RecoverPart(Native(dir.filePath(name)), &failure); r > 0)
            recovered += r;
        else if (r < 0 && error != nullptr)
            *error = failure;
    }
    for (const QString &name : names) {
        const std::string path = Native(dir.filePath(name));
        if (AviPartInfo::IsCopyName(name)) {
            RemoveUnheld(path);
        } else if (AviPartInfo::IsAuxName(name)) {
            // A companion whose file is gone (completed just before a crash).
            const std::string part = path.substr(0, path.size() - 4);
            struct stat st {
            };
            if (::lstat(part.c_str(), &st) != 0 && errno == ENOENT)
                ::unlink(path.c_str());
        }
    }
    return recovered;
}

} // namespace tavlin
