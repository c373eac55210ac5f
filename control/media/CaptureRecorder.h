// SPDX-License-Identifier: MIT
#pragma once

#include "AviWriter.h"
#include "RecordLimits.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavlin
{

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
    bool Download() const { return m_jpeg.on; }
    PropertyResult SetDownType(int type);
    int DownType() const { return m_jpeg.limits.type; }
    PropertyResult SetDownloadNum(int num);
    int DownloadNum() const { return m_jpeg.limits.number; }
    PropertyResult SetDownloadSize(int kbytes);
    int DownloadSize() const { return int(m_jpeg.limits.sizeBytes / 1024); }
    PropertyResult SetDownloadTime(int seconds);
    int DownloadTime() const { return int(m_jpeg.limits.timeMs / 1000); }
    PropertyResult SetSaveIntervalNum(int n);
    int SaveIntervalNum() const { return m_jpeg.limits.interval; }
    void SetDownloadPath(const QString &path) { m_jpeg.folder = path; }
    QString DownloadPath() const { return m_jpeg.folder; }
    void SetDownloadPrefix(const QString &prefix) { m_jpeg.prefix = prefix; }
    QString DownloadPrefix() const { return m_jpeg.prefix; }

    PropertyResult SetAvi(bool on);
    bool Avi() const { return m_avi.on; }
    PropertyResult SetDownAviType(int type);
    int DownAviType() const { return m_avi.limits.type; }
    PropertyResult SetAviDownNum(int num);
    int AviDownNum() const { return m_avi.limits.number; }
    PropertyResult SetAviTotalSize(int kbytes);
    int AviTotalSize() const { return int(m_avi.limits.sizeBytes / 1024); }
    PropertyResult SetAviTotalTime(int seconds);
    int AviTotalTime() const { return int(m_avi.limits.timeMs / 1000); }
    PropertyResult SetAviFrame(int rate);
    int AviFrame() const { return m_aviFrame; }
    void SetAutoFrame(bool on) { m_autoFrame = on; }
    bool AutoFrame() const { return m_autoFrame; }
    PropertyResult SetAviSaveIntervalNum(int n);
    int AviSaveIntervalNum() const { return m_avi.limits.interval; }
    PropertyResult SetJpgNumInAvi(int n);
    int JpgNumInAvi() const { return m_jpgNumInAvi; }
    void SetAviPath(const QString &path) { m_avi.folder = path; }
    QString AviPath() const { return m_avi.folder; }
    void SetAviPre(const QString &prefix) { m_avi.prefix = prefix; }
    QString AviPre() const { return m_avi.prefix; }

    // Progress, for the status and for tests.
    int JpegCount() const { return m_jpeg.progress.count; }
    int64_t JpegBytes() const { return m_jpeg.progress.bytes; }
    int AviFilesCompleted() const { return m_aviFiles; }
    float MeasuredRate() const { return m_measuredRate; }

    void SetWriteFaults(std::shared_ptr<WriteFaults> faults);
    // Finished files still being copied to another file system, for tests.
    bool WaitForMoves(std::chrono::milliseconds wait) { return m_writer.WaitForMoves(wait); }

    // True when `prefix` holds none of \ / : * ? " < > | (it must name a file in the folder).
    static bool IsValidPrefix(const QString &prefix);

private:
    // One kind of recording: JPEG series or AVI files.
    struct Kind {
        int slot;                 // indicator slot: 0 JPEG, 1 AVI
        const char *diskFullText; // the warning when the disk is full
        const char *terminated;   // status after a failure
        const char *over;         // status after a normal stop
        bool on = false;
        RecordLimits limits;
        RecordProgress progress;
        QString folder;
        QString prefix;
        QString text; // progress text in the status pane
    };

    void RecordJpeg(const uint8_t *jpeg, size_t size);
    void RecordAvi(const uint8_t *jpeg, size_t size);
    // Counts the picture against the kind's interval and limit: false when it is not to be
    // taken; `allowed` false when the limit is reached.
    static bool Admit(Kind &kind, int64_t length, int64_t elapsedMs, bool &allowed);
    void UpdateMeasuredRate(int64_t now);
    bool AddToAvi(const uint8_t *jpeg, size_t size, int64_t now);
    bool WriteJpeg(const uint8_t *jpeg, size_t size);
    QString JpegText(int64_t elapsedMs) const;
    QString AviText(int64_t elapsedMs) const;
    void ResetAviCounters();
    void Start(Kind &kind);
    void Stop(Kind &kind);
    void Failed(Kind &kind, int error, bool folderFailed);
    void Warn(const Kind &kind, int error, bool folderFailed);
    void ReportMoveFailures();
    void Warn(const QString &caption, const QString &text);
    QString CreateFileText(const QString &folder, const QString &prefix) const;
    void ShowStatus(const QString &text);
    void ShowTexts();
    void SetRecording(bool on);
    Kind &Other(const Kind &kind) { return &kind == &m_jpeg ? m_avi : m_jpeg; }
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

    // JPEG: progress.count is the pictures written, progress.bytes their data (size limit
    // and time limit only).
    Kind m_jpeg{0,
                "Can't save image to disk!\nPlease check disk free space, maybe the disk is "
                "full.",
                "Save JPEG terminate.", "Save JPEG over."};
    // AVI: progress.count is the pictures recorded (number limit only), progress.bytes the
    // pictures (size limit only) and sound recorded.
    Kind m_avi{1,
               "Can't save avi file to disk!\nPlease check disk free space, maybe the disk "
               "is full.",
               "Save AVI terminate.", "Save avi over."};
    int m_aviFrame = 6;
    bool m_autoFrame = true;
    int m_jpgNumInAvi = 500;
    int m_aviInFile = 0;
    int m_aviFiles = 0;
    int64_t m_aviFileStartMs = 0;
    int64_t m_aviSinceFileStart = 0;
    float m_measuredRate = 1.0F;
};

} // namespace tavlin
