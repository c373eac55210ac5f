// SPDX-License-Identifier: MIT
#include "RecordFiles.h"

#include "AviWriter.h"
#include "MediaFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tavlin
{

namespace
{

constexpr int kFilesPerFolder = 5000;

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

bool IsDiskFullError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

bool IsValidRecordPrefix(const QString &prefix)
{
    // The characters no file name may hold on the cameras' original platform; "/" would also
    // take the file out of its folder.
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    return std::none_of(prefix.begin(), prefix.end(), [](QChar c) { return kBad.contains(c); });
}

bool RecordFolderFor(const QString &folder, const QString &prefix, int filesDone, QString &result)
{
    if (filesDone < kFilesPerFolder) {
        result = folder;
        return true;
    }
    result = JoinPath(folder, prefix + QString::number(filesDone / kFilesPerFolder));
    // Only the sub-folder is made: a missing recording folder is the operator's to fix.
    return QFileInfo(result).isDir() || QDir().mkdir(result);
}

int WriteRecordedJpeg(const uint8_t *jpeg, size_t size, const QString &folder,
                      const QString &prefix, int filesDone, const QString &stamp,
                      const std::shared_ptr<WriteFaults> &faults, bool &folderFailed)
{
    folderFailed = false;
    QString target;
    if (!RecordFolderFor(folder, prefix, filesDone, target)) {
        folderFailed = true;
        return errno != 0 ? errno : EIO;
    }
    // The camera's APP1 segment becomes APP7 in the saved file; pictures shown and put into
    // AVI files keep theirs.
    std::vector<uint8_t> copy(jpeg, jpeg + size);
    static constexpr uint8_t kApp1[] = {0xFF, 0xE1};
    auto at = std::search(copy.begin(), copy.end(), std::begin(kApp1), std::end(kApp1));
    if (at != copy.end())
        at[1] = 0xE7;
    const QString name =
        JoinPath(target, prefix + QLatin1Char('_') + stamp + QStringLiteral(".jpg"));
    return WriteWholeFile(Native(name), copy.data(), copy.size(), faults);
}

int CloseAviAs(AviWriter &writer, const AviCloseRequest &close, bool &folderFailed)
{
    folderFailed = false;
    const int pending = writer.PendingError();
    if (writer.FrameCount() == 0 && pending == 0) {
        writer.Discard();
        return 0;
    }
    // A full disk still completes the file with the pictures written before it filled up.
    int status = IsDiskFullError(pending) ? 0 : pending;
    QString folder;
    if (status == 0 && !IsValidRecordPrefix(close.prefix)) {
        status = EINVAL;
    } else if (status == 0 &&
               !RecordFolderFor(close.folder, close.prefix, close.filesDone, folder)) {
        status = errno != 0 ? errno : EIO;
        folderFailed = true;
    }
    if (status != 0) {
        writer.Discard();
        return status;
    }
    const QString name =
        JoinPath(folder, close.prefix + QLatin1Char('_') + close.stamp() + QStringLiteral(".avi"));
    return writer.CloseFile(close.rate, name);
}

} // namespace tavlin
