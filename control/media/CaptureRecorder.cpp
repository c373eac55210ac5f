// SPDX-License-Identifier: MIT
#include "CaptureRecorder.h"

#include "FileTimeStamp.h"
#include "MediaFile.h"
#include "MediaLog.h"
#include "WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{

const QString kMenuStart = QStringLiteral("Image Recording...");
const QString kMenuStop = QStringLiteral("Stop Image Recording");
const QString kSaveFileError = QStringLiteral("Save file error");
const QString kCreateFileError = QStringLiteral("Create file error");

bool IsDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

CaptureRecorder::CaptureRecorder(CaptureRecorderHost &host, ClockMs clock, StampFn stamp)
    : m_host(host), m_clock(clock ? std::move(clock) : ClockMs(SteadyMs)),
      m_stamp(stamp ? std::move(stamp) : StampFn([] { return FileTimeStamp(); })),
      m_downloadPath(QDir::currentPath()), m_aviPath(QDir::currentPath())
{
}

CaptureRecorder::~CaptureRecorder() = default;

void CaptureRecorder::SetWriteFaults(std::shared_ptr<WriteFaults> faults)
{
    m_faults = faults;
    m_writer.SetWriteFaults(std::move(faults));
}

bool CaptureRecorder::IsValidPrefix(const QString &prefix)
{
    // The characters no file name may hold on the cameras' original platform; "/" would also
    // take the file out of its folder.
    static const QString kBad = QStringLiteral("\\/:*?\"<>|");
    return std::none_of(prefix.begin(), prefix.end(), [](QChar c) { return kBad.contains(c); });
}

// ---- properties -------------------------------------------------------------------------

PropertyResult CaptureRecorder::SetDownload(bool on)
{
    if (on && !m_download)
        StartJpeg();
    else if (!on && m_download)
        StopJpeg();
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownType(int type)
{
    if (type < 0 || type > 3)
        return PropertyResult::Refused(QStringLiteral("Down Type error"));
    m_downType = type;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadNum(int num)
{
    if (num < -1)
        return PropertyResult::Refused(QStringLiteral("DownloadNum is no less than 0 or -1"));
    m_downloadNum = num;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadSize(int kbytes)
{
    if (kbytes < 1 || kbytes > 2000000)
        return PropertyResult::Refused(
            QStringLiteral("Download Total Size is greater than 0 and less 2000000"));
    m_downloadSizeBytes = int64_t(kbytes) * 1024;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadTime(int seconds)
{
    if (seconds < 1 || seconds > 2000000)
        return PropertyResult::Refused(
            QStringLiteral("Download Total Time is greater than 0 and less 2000000"));
    m_downloadTimeMs = int64_t(seconds) * 1000;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetSaveIntervalNum(int n)
{
    if (n < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 0"));
    m_saveIntervalNum = n;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAvi(bool on)
{
    if (on && !m_avi) {
        StartAvi();
    } else if (!on && m_avi) {
        CloseAviFile();
        StopAvi();
    }
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownAviType(int type)
{
    if (type < 0 || type > 3)
        return PropertyResult::Refused(QStringLiteral("Avi Down Type error"));
    m_downAviType = type;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviDownNum(int num)
{
    if (num < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 1"));
    m_aviDownNum = num;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviTotalSize(int kbytes)
{
    if (kbytes < 1)
        return PropertyResult::Refused(QStringLiteral("Avi Total Size is greater than 0"));
    m_aviTotalSizeBytes = int64_t(kbytes) * 1024;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviTotalTime(int seconds)
{
    if (seconds < 1)
        return PropertyResult::Refused(QStringLiteral("Avi Total Time is greater than 0"));
    m_aviTotalTimeMs = int64_t(seconds) * 1000;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviFrame(int rate)
{
    if (rate < 1)
        return PropertyResult::Refused(QStringLiteral("AviFrame is greater than 0"));
    m_aviFrame = rate;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviSaveIntervalNum(int n)
{
    if (n < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 1"));
    m_aviSaveIntervalNum = n;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetJpgNumInAvi(int n)
{
    if (n < 1 || n > 9999)
        return PropertyResult::Refused();
    m_jpgNumInAvi = n;
    return PropertyResult::Accepted();
}

// ---- starting and stopping --------------------------------------------------------------

QString CaptureRecorder::RecordMenuText() const
{
    return m_recording ? kMenuStop : kMenuStart;
}

void CaptureRecorder::SetRecording(bool on)
{
    m_recording = on;
    m_host.SetRecordMenuText(RecordMenuText());
}

void CaptureRecorder::ShowStatus(const QString &text)
{
    m_host.ShowRecordStatus(text);
}

void CaptureRecorder::ShowTexts()
{
    ShowStatus(m_jpgText + m_aviText);
}

void CaptureRecorder::ResetJpegCounters()
{
    m_jpgCount = 0;
    m_jpgBytes = 0;
    m_jpgInterval = 0;
}

void CaptureRecorder::ResetAviCounters()
{
    m_aviRecorded = 0;
    m_aviBytes = 0;
    m_aviInterval = 0;
    m_aviInFile = 0;
    m_aviFiles = 0;
    m_aviSinceFileStart = 0;
    m_measuredRate = 1.0F;
}

void CaptureRecorder::StartJpeg()
{
    ResetJpegCounters();
    m_jpgStartMs = m_clock();
    m_download = true;
}

void CaptureRecorder::StartAvi()
{
    ResetAviCounters();
    m_aviStartMs = m_aviFileStartMs = m_clock();
    m_avi = true;
    SetRecording(true);
}

void CaptureRecorder::StartFromDialog(bool jpeg, bool avi)
{
    if (!jpeg && !avi)
        return;
    SetRecording(true);
    if (jpeg) {
        StartJpeg();
        m_host.ShowIndicator(0, kIconJpeg);
        ShowStatus(QStringLiteral("Save JPEG begin..."));
    }
    if (avi) {
        StartAvi();
        m_host.ShowIndicator(1, kIconAvi);
        ShowStatus(QStringLiteral("Save AVI begin..."));
    }
}

void CaptureRecorder::StopFromMenu()
{
    if (m_avi)
        CloseAviFile();
    m_download = false;
    m_avi = false;
    ResetJpegCounters();
    ResetAviCounters();
    m_jpgText.clear();
    m_aviText.clear();
    SetRecording(false);
    m_host.ShowIndicator(0, kIconStop);
    m_host.ShowIndicator(1, kIconStop);
    ShowStatus(QStringLiteral("No Image Record."));
}

void CaptureRecorder::StopJpeg()
{
    m_download = false;
    ResetJpegCounters();
    if (!m_avi)
        SetRecording(false);
    m_host.ShowIndicator(0, kIconStop);
    m_jpgText.clear();
    ShowStatus(QStringLiteral("Save JPEG over."));
}

void CaptureRecorder::StopAvi()
{
    m_avi = false;
    ResetAviCounters();
    m_aviFileStartMs = m_clock();
    if (!m_download)
        SetRecording(false);
    m_host.ShowIndicator(1, kIconStop);
    m_aviText.clear();
    ShowStatus(QStringLiteral("Save avi over."));
}

// ---- failures ---------------------------------------------------------------------------

QString CaptureRecorder::CreateFileText(const QString &folder, const QString &prefix) const
{
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Can't create file!\nPlease check the path \"") + folder +
               QStringLiteral("\".\nNow stop the current record service.");
    if (!IsValidPrefix(prefix))
        return QStringLiteral("Can't create file!\nPlease check the prefix name \"") + prefix +
               QStringLiteral("\".\nNow stop the current record service.");
    return QStringLiteral("Can't create file!\nUnknown error.\nNow stop the current record "
                          "service.");
}

void CaptureRecorder::Warn(const QString &caption, const QString &text)
{
    if (!caption.isEmpty() && !text.isEmpty())
        m_host.PostWarning(caption, text);
}

void CaptureRecorder::JpegFailed(int error, bool folderFailed)
{
    qCWarning(lcMedia) << "JPEG recording stopped:" << std::strerror(error);
    if (folderFailed)
        Warn(kSaveFileError, QStringLiteral("create directory failed!"));
    else if (IsDiskFull(error))
        Warn(kSaveFileError, QStringLiteral("Can't save image to disk!\nPlease check disk free "
                                            "space, maybe the disk is full."));
    else
        Warn(kCreateFileError, CreateFileText(m_downloadPath, m_downloadPrefix));
    m_download = false;
    m_host.ShowIndicator(0, kIconStop);
    ShowStatus(QStringLiteral("Save JPEG terminate."));
    if (!m_avi)
        SetRecording(false);
}

void CaptureRecorder::WarnAvi(int error, bool folderFailed)
{
    if (folderFailed)
        Warn(kSaveFileError, QStringLiteral("create directory failed!"));
    else if (IsDiskFull(error))
        Warn(kSaveFileError, QStringLiteral("Can't save avi file to disk!\nPlease check disk "
                                            "free space, maybe the disk is full."));
    else
        Warn(kCreateFileError, CreateFileText(m_aviPath, m_aviPre));
}

void CaptureRecorder::AviFailed(int error, bool folderFailed)
{
    qCWarning(lcMedia) << "AVI recording stopped:" << std::strerror(error);
    WarnAvi(error, folderFailed);
    m_avi = false;
    m_host.ShowIndicator(1, kIconStop);
    ShowStatus(QStringLiteral("Save AVI terminate."));
    if (!m_download)
        SetRecording(false);
}

// ---- files ------------------------------------------------------------------------------

bool CaptureRecorder::FolderFor(const QString &folder, const QString &prefix, int filesDone,
                                QString &result)
{
    if (filesDone < kFilesPerFolder) {
        result = folder;
        return true;
    }
    result = JoinPath(folder, prefix + QString::number(filesDone / kFilesPerFolder));
    // Only the sub-folder is made: a missing recording folder is the operator's to fix.
    return QFileInfo(result).isDir() || QDir().mkdir(result);
}

bool CaptureRecorder::WriteJpeg(const uint8_t *jpeg, size_t size)
{
    if (!IsValidPrefix(m_downloadPrefix)) {
        JpegFailed(EINVAL, false);
        return false;
    }
    QString folder;
    if (!FolderFor(m_downloadPath, m_downloadPrefix, m_jpgCount, folder)) {
        JpegFailed(errno, true);
        return false;
    }
    // The camera's APP1 segment becomes APP7 in the saved file; pictures shown and put into
    // AVI files keep theirs.
    m_jpegCopy.assign(jpeg, jpeg + size);
    static constexpr uint8_t kApp1[] = {0xFF, 0xE1};
    auto at = std::search(m_jpegCopy.begin(), m_jpegCopy.end(), std::begin(kApp1), std::end(kApp1));
    if (at != m_jpegCopy.end())
        at[1] = 0xE7;
    const QString name =
        JoinPath(folder, m_downloadPrefix + QLatin1Char('_') + m_stamp() + QStringLiteral(".jpg"));
    if (const int err =
            WriteWholeFile(Native(name), m_jpegCopy.data(), m_jpegCopy.size(), m_faults)) {
        JpegFailed(err, false);
        return false;
    }
    return true;
}

int CaptureRecorder::CloseAviFile()
{
    const int pending = m_writer.PendingError();
    if (m_writer.FrameCount() == 0 && pending == 0) {
        m_writer.Discard();
        return 0;
    }
    // A full disk still completes the file with the pictures written before it filled up.
    int status = IsDiskFull(pending) ? 0 : pending;
    bool folderFailed = false;
    QString folder;
    if (status == 0 && !IsValidPrefix(m_aviPre)) {
        status = EINVAL;
    } else if (status == 0 && !FolderFor(m_aviPath, m_aviPre, m_aviFiles, folder)) {
        status = errno != 0 ? errno : EIO;
        folderFailed = true;
    }
    if (status != 0) {
        m_writer.Discard();
    } else {
        const float rate = m_autoFrame ? m_measuredRate : float(m_aviFrame);
        const QString name =
            JoinPath(folder, m_aviPre + QLatin1Char('_') + m_stamp() + QStringLiteral(".avi"));
        status = m_writer.CloseFile(rate, name);
    }
    if (status != 0)
        AviFailed(status, folderFailed);
    return status;
}

void CaptureRecorder::ReportMoveFailures()
{
    // A finished file that could not be copied to its folder on another drive stays whole in
    // the recording folder; the failure counts as a failed close, reported late.
    const std::vector<AviMover::Failure> failures = m_writer.TakeMoveFailures();
    if (failures.empty())
        return;
    if (m_avi) {
        AviFailed(failures.front().error, false);
        StopAvi();
    } else {
        WarnAvi(failures.front().error, false);
    }
}

int CaptureRecorder::SaveCurrentJpg(const QString &fileName, const uint8_t *jpeg, size_t size)
{
    const QString folder = QFileInfo(fileName).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return 1;
    return WriteWholeFile(Native(fileName), jpeg, size) == 0 ? 0 : 1;
}

// ---- pictures and audio -----------------------------------------------------------------

void CaptureRecorder::RecordPicture(const uint8_t *jpeg, size_t size)
{
    if (jpeg == nullptr || size == 0)
        return;
    ReportMoveFailures();
    if (m_download)
        RecordJpeg(jpeg, size);
    if (m_avi)
        RecordAvi(jpeg, size);
}

void CaptureRecorder::RecordAudio(const uint8_t *pcm, size_t size)
{
    if (!m_autoFrame || !m_avi || size == 0)
        return;
    m_writer.AddAudio(pcm, size);
    m_aviBytes += int64_t(size);
}

void CaptureRecorder::RecordJpeg(const uint8_t *jpeg, size_t size)
{
    if (m_downType < 0 || m_downType > 3) {
        StopJpeg();
        return;
    }
    ++m_jpgInterval;
    if (m_saveIntervalNum != 1 && m_jpgInterval % m_saveIntervalNum != 1)
        return;
    const auto length = int64_t(size);
    const int64_t elapsed = m_clock() - m_jpgStartMs;
    bool allowed = true;
    switch (m_downType) {
    case 1:
        allowed = m_jpgCount < m_downloadNum;
        break;
    case 2:
        allowed = length + m_jpgBytes < m_downloadSizeBytes;
        break;
    case 3:
        allowed = elapsed < m_downloadTimeMs;
        break;
    default:
        break;
    }
    if (!allowed || !WriteJpeg(jpeg, size)) {
        StopJpeg();
        return;
    }
    ++m_jpgCount;
    if (m_downType >= 2)
        m_jpgBytes += length;
    switch (m_downType) {
    case 0:
        m_jpgText = QString::number(m_jpgCount) + QStringLiteral(" jpeg down");
        break;
    case 1:
        m_jpgText = QString::number(m_jpgCount) + QStringLiteral(" jpeg down, remain ") +
                    QString::number(m_downloadNum - m_jpgCount);
        break;
    case 2:
        m_jpgText = QString::number(m_jpgBytes / 1024) + QStringLiteral("k/") +
                    QString::number(m_downloadSizeBytes / 1024) + QStringLiteral("k jpeg down");
        break;
    default:
        m_jpgText = QString::number(elapsed / 1000) + QStringLiteral("s/") +
                    QString::number(m_downloadTimeMs / 1000) + QStringLiteral("s jpeg down");
        break;
    }
    ShowTexts();
}

void CaptureRecorder::RecordAvi(const uint8_t *jpeg, size_t size)
{
    if (m_downAviType < 0 || m_downAviType > 3) {
        StopAvi();
        return;
    }
    ++m_aviInterval;
    ++m_aviSinceFileStart;
    const int64_t now = m_clock();
    const int64_t elapsed = now - m_aviStartMs;
    const int64_t fileElapsed = now - m_aviFileStartMs;
    const double rate = fileElapsed > 0 ? double(m_aviSinceFileStart) * 1000.0 /
                                              (double(m_aviSaveIntervalNum) * double(fileElapsed))
                                        : 0.0;
    m_measuredRate = rate > 0 && std::isfinite(rate) ? float(rate) : 1.0F;

    if (m_aviSaveIntervalNum != 1 && m_aviInterval % m_aviSaveIntervalNum != 1)
        return;
    const auto length = int64_t(size);
    bool allowed = true;
    switch (m_downAviType) {
    case 1:
        allowed = m_aviRecorded < m_aviDownNum;
        break;
    case 2:
        allowed = length + m_aviBytes < m_aviTotalSizeBytes;
        break;
    case 3:
        allowed = elapsed < m_aviTotalTimeMs;
        break;
    default:
        break;
    }
    if (!allowed) {
        CloseAviFile();
        StopAvi();
        return;
    }

    m_host.ShowIndicator(1, kIconAvi);
    // A prefix that cannot name a file, or a write that failed already, stops the recording
    // now rather than after the file's last picture.
    if (!IsValidPrefix(m_aviPre)) {
        if (m_writer.FrameCount() == 0)
            AviFailed(EINVAL, false);
        else
            CloseAviFile();
        StopAvi();
        return;
    }
    const float frameRate = m_autoFrame ? m_measuredRate : float(m_aviFrame);
    m_writer.AddFrame(jpeg, size, m_aviPath, m_aviPre, frameRate);
    if (m_writer.PendingError() != 0) {
        CloseAviFile();
        StopAvi();
        return;
    }
    ++m_aviInFile;
    if (m_aviInFile >= m_jpgNumInAvi) {
        if (CloseAviFile() != 0) {
            StopAvi();
            return;
        }
        ++m_aviFiles;
        m_aviInFile = 0;
        m_aviSinceFileStart = 0;
        m_aviFileStartMs = now;
    }
    if (m_downAviType == 1)
        ++m_aviRecorded;
    else if (m_downAviType == 2)
        m_aviBytes += length;

    switch (m_downAviType) {
    case 0:
        m_aviText =
            QStringLiteral("  ") + QString::number(elapsed / 1000) + QStringLiteral("s avi down");
        break;
    case 1:
        m_aviText = QStringLiteral("  ") + QString::number(m_aviRecorded) + QLatin1Char('/') +
                    QString::number(m_aviDownNum) + QStringLiteral("jpeg to avi");
        break;
    case 2:
        m_aviText = QStringLiteral("  ") + QString::number(m_aviBytes / 1024) +
                    QStringLiteral("k/") + QString::number(m_aviTotalSizeBytes / 1024) +
                    QStringLiteral("k avi down");
        break;
    default:
        m_aviText = QStringLiteral("  ") + QString::number(elapsed / 1000) + QStringLiteral("s/") +
                    QString::number(m_aviTotalTimeMs / 1000) + QStringLiteral("s avi down");
        break;
    }
    ShowTexts();
}
