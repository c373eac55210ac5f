// SPDX-License-Identifier: MIT
#pragma once

#include "AviWriter.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct WriteFaults;

// What the recorder needs of the control that drives it. All calls come on the control's
// window thread, from inside the recorder's own calls.
class CaptureRecorderHost
{
public:
    virtual ~CaptureRecorderHost() = default;
    // Text for the status bar's recording pane (61446).
    virtual void ShowRecordStatus(const QString &text) = 0;
    // Indicator icon `icon` (one of CaptureRecorder::kIcon*) in slot 0 (JPEG) or 1 (AVI) of
    // the pane that shows the newest picture.
    virtual void ShowIndicator(int slot, int icon) = 0;
    // New text of the "Image Recording..." menu item.
    virtual void SetRecordMenuText(const QString &text) = 0;
    // A warning box to show once the current picture has been handled: the host stores it
    // and shows it later (a queued call to itself), never from inside this call.
    virtual void PostWarning(const QString &caption, const QString &text) = 0;
};

// Result of a property put: accepted, or refused with the error text to report (an empty
// text refuses silently).
struct PropertyResult {
    bool ok = true;
    QString error;
    static PropertyResult Accepted() { return {}; }
    static PropertyResult Refused(QString text = {}) { return {false, std::move(text)}; }
};

// Records the control's pictures as JPEG files and Motion-JPEG AVI files, each kind with its
// own limit (pictures, data, time) and interval, from the JPEG bytes as received. Limits are
// set and read in the operator's units (KBytes, seconds) and kept in bytes and milliseconds.
// File names: folder/prefix "_" FileTimeStamp ".jpg"|".avi"; from the 5001st file of a
// recording on, in the sub-folder prefix k (k = files already written / 5000), created when
// missing. Recording failures never interrupt the pictures: the failed kind stops and a
// warning follows through the host.
//
// Window thread only; not thread-safe.
class CaptureRecorder
{
public:
    static constexpr int kIconAvi = 450;
    static constexpr int kIconStop = 451;
    static constexpr int kIconJpeg = 452;
    static constexpr int kFilesPerFolder = 5000;

    using ClockMs = std::function<int64_t()>;
    using StampFn = std::function<QString()>;

    // `clock` gives milliseconds of a monotonic clock and `stamp` the file time stamp; both
    // default to the real ones and are replaced by tests.
    explicit CaptureRecorder(CaptureRecorderHost &host, ClockMs clock = {}, StampFn stamp = {});
    // The AVI file in progress is written by the writer under its "End" name.
    ~CaptureRecorder();
    CaptureRecorder(const CaptureRecorder &) = delete;
    CaptureRecorder &operator=(const CaptureRecorder &) = delete;

    // Every picture shown, after it was shown; every audio block (8 kHz 16-bit mono PCM).
    void RecordPicture(const uint8_t *jpeg, size_t size);
    void RecordAudio(const uint8_t *pcm, size_t size);

    // Writes the current AVI file under its next name; 0 or the errno of the failure.
    int CloseAviFile();
    void StopJpeg();
    void StopAvi();

    // The recording dialog's start button (after it stored its settings) and the menu item
    // "Image Recording..." while recording.
    void StartFromDialog(bool jpeg, bool avi);
    void StopFromMenu();
    bool IsRecording() const { return m_recording; }
    QString RecordMenuText() const;

    // Writes `jpeg` unchanged to `fileName`, creating missing folders on the way. 0 on
    // success, 1 when a folder or the file cannot be made.
    static int SaveCurrentJpg(const QString &fileName, const uint8_t *jpeg, size_t size);

    // Properties. Limits in KBytes and seconds.
    PropertyResult SetDownload(bool on);
    bool Download() const { return m_download; }
    PropertyResult SetDownType(int type);
    int DownType() const { return m_downType; }
    PropertyResult SetDownloadNum(int num);
    int DownloadNum() const { return m_downloadNum; }
    PropertyResult SetDownloadSize(int kbytes);
    int DownloadSize() const { return int(m_downloadSizeBytes / 1024); }
    PropertyResult SetDownloadTime(int seconds);
    int DownloadTime() const { return int(m_downloadTimeMs / 1000); }
    PropertyResult SetSaveIntervalNum(int n);
    int SaveIntervalNum() const { return m_saveIntervalNum; }
    void SetDownloadPath(const QString &path) { m_downloadPath = path; }
    QString DownloadPath() const { return m_downloadPath; }
    void SetDownloadPrefix(const QString &prefix) { m_downloadPrefix = prefix; }
    QString DownloadPrefix() const { return m_downloadPrefix; }

    PropertyResult SetAvi(bool on);
    bool Avi() const { return m_avi; }
    PropertyResult SetDownAviType(int type);
    int DownAviType() const { return m_downAviType; }
    PropertyResult SetAviDownNum(int num);
    int AviDownNum() const { return m_aviDownNum; }
    PropertyResult SetAviTotalSize(int kbytes);
    int AviTotalSize() const { return int(m_aviTotalSizeBytes / 1024); }
    PropertyResult SetAviTotalTime(int seconds);
    int AviTotalTime() const { return int(m_aviTotalTimeMs / 1000); }
    PropertyResult SetAviFrame(int rate);
    int AviFrame() const { return m_aviFrame; }
    void SetAutoFrame(bool on) { m_autoFrame = on; }
    bool AutoFrame() const { return m_autoFrame; }
    PropertyResult SetAviSaveIntervalNum(int n);
    int AviSaveIntervalNum() const { return m_aviSaveIntervalNum; }
    PropertyResult SetJpgNumInAvi(int n);
    int JpgNumInAvi() const { return m_jpgNumInAvi; }
    void SetAviPath(const QString &path) { m_aviPath = path; }
    QString AviPath() const { return m_aviPath; }
    void SetAviPre(const QString &prefix) { m_aviPre = prefix; }
    QString AviPre() const { return m_aviPre; }

    // Progress, for the status and for tests.
    int JpegCount() const { return m_jpgCount; }
    int64_t JpegBytes() const { return m_jpgBytes; }
    int AviFilesCompleted() const { return m_aviFiles; }
    float MeasuredRate() const { return m_measuredRate; }

    void SetWriteFaults(std::shared_ptr<WriteFaults> faults);
    // Finished files still being copied to another file system, for tests.
    bool WaitForMoves(std::chrono::milliseconds wait) { return m_writer.WaitForMoves(wait); }

    // True when `prefix` holds none of \ / : * ? " < > | (it must name a file in the folder).
    static bool IsValidPrefix(const QString &prefix);

private:
    void RecordJpeg(const uint8_t *jpeg, size_t size);
    void RecordAvi(const uint8_t *jpeg, size_t size);
    bool WriteJpeg(const uint8_t *jpeg, size_t size);
    void ResetJpegCounters();
    void ResetAviCounters();
    void StartJpeg();
    void StartAvi();
    void JpegFailed(int error, bool folderFailed);
    void AviFailed(int error, bool folderFailed);
    void WarnAvi(int error, bool folderFailed);
    void ReportMoveFailures();
    void Warn(const QString &caption, const QString &text);
    QString CreateFileText(const QString &folder, const QString &prefix) const;
    void ShowStatus(const QString &text);
    void ShowTexts();
    void SetRecording(bool on);
    // The folder for the next file: `folder`, or its sub-folder prefix k from file 5001 on.
    // False when that sub-folder cannot be created.
    static bool FolderFor(const QString &folder, const QString &prefix, int filesDone,
                          QString &result);

    CaptureRecorderHost &m_host;
    ClockMs m_clock;
    StampFn m_stamp;
    AviWriter m_writer;
    std::shared_ptr<WriteFaults> m_faults;
    std::vector<uint8_t> m_jpegCopy;

    bool m_recording = false;
    QString m_jpgText;
    QString m_aviText;

    // JPEG
    bool m_download = false;
    int m_downType = 0;
    int m_downloadNum = 100;
    int64_t m_downloadSizeBytes = 1000 * 1024;
    int64_t m_downloadTimeMs = 10 * 1000;
    int m_saveIntervalNum = 1;
    QString m_downloadPath;
    QString m_downloadPrefix = QStringLiteral("webcam");
    int m_jpgCount = 0;
    int64_t m_jpgBytes = 0;
    int64_t m_jpgInterval = 0;
    int64_t m_jpgStartMs = 0;

    // AVI
    bool m_avi = false;
    int m_downAviType = 0;
    int m_aviDownNum = 500;
    int64_t m_aviTotalSizeBytes = 100 * 1024;
    int64_t m_aviTotalTimeMs = 10 * 1000;
    int m_aviFrame = 6;
    bool m_autoFrame = true;
    int m_aviSaveIntervalNum = 1;
    int m_jpgNumInAvi = 500;
    QString m_aviPath;
    QString m_aviPre = QStringLiteral("webcam");
    int64_t m_aviStartMs = 0;
    int m_aviRecorded = 0;
    int64_t m_aviBytes = 0;
    int64_t m_aviInterval = 0;
    int m_aviInFile = 0;
    int m_aviFiles = 0;
    int64_t m_aviFileStartMs = 0;
    int64_t m_aviSinceFileStart = 0;
    float m_measuredRate = 1.0F;
};
