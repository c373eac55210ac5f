// SPDX-License-Identifier: MIT
#pragma once

#include "AviWriter.h"
#include "PreRecordBuffer.h"
#include "RecordLimits.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavlin
{

class BackgroundRecordWriter;
struct RecordFailure;
struct WriteFaults;

// What the recorder needs of the control that drives it. The calls come from inside the
// recorder's own calls, on the thread that made them: the control's window thread, or (with
// background writing) the thread that hands in a picture through RecordPictureInBackground.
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
// The control's window thread drives it. With background writing on, the file work runs on a
// writer thread of the recorder's own, and pictures may also come from another thread through
// RecordPictureInBackground; every member takes the recorder's lock.
class CaptureRecorder
{
public:
    static constexpr int kIconAvi = 450;
    static constexpr int kIconStop = 451;
    static constexpr int kIconJpeg = 452;
    static constexpr int kFilesPerFolder = 5000;

    using ClockMs = std::function<int64_t()>;
    using StampFn = std::function<QString()>;
    // Runs a call on the window thread, later (the control's mailbox).
    using PostFn = std::function<void(std::function<void()>)>;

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

    // Background writing: pictures are written, and files completed, by a writer thread with a
    // bounded queue, in the order they come; while the disk does not keep up, pictures are
    // dropped and counted (PicturesDropped) and the caller never waits for the disk. Failures
    // reach `post` and are handled on the window thread with the same warnings as before.
    // Off by default; a change while a recording runs takes effect once none runs.
    void SetWriteInBackground(bool on, PostFn post);
    bool WriteInBackground() const;
    // A received picture, shared rather than copied: it is never changed once received.
    using SharedPicture = std::shared_ptr<const std::vector<uint8_t>>;
    // Any thread: records the picture as RecordPicture does when background writing is in
    // force, and returns true; false (nothing done) otherwise. The writer thread keeps the
    // picture itself until it is on disk, without a copy.
    bool RecordPictureInBackground(const SharedPicture &picture);
    uint64_t PicturesDropped() const;
    // The control is about to go: the wait for the writer thread at destruction ends at most
    // WriterThread::kCloseWait from now, however many controls wait one after the other.
    void BeginClose();

    // Writes the current AVI file under its next name; 0 or the errno of the failure.
    int CloseAviFile();
    void StopJpeg();
    void StopAvi();

    // The recording dialog's start button (after it stored its settings) and the menu item
    // "Image Recording..." while recording.
    void StartFromDialog(bool jpeg, bool avi);
    void StopFromMenu();
    bool IsRecording() const
    {
        const Lock lock(m_mutex);
        return m_recording;
    }
    QString RecordMenuText() const;

    // Writes `jpeg` unchanged to `fileName`, creating missing folders on the way. 0 on
    // success, 1 when a folder or the file cannot be made.
    static int SaveCurrentJpg(const QString &fileName, const uint8_t *jpeg, size_t size);

    // Properties. Limits in KBytes and seconds.
    PropertyResult SetDownload(bool on);
    bool Download() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.on;
    }
    PropertyResult SetDownType(int type);
    int DownType() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.limits.type;
    }
    PropertyResult SetDownloadNum(int num);
    int DownloadNum() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.limits.number;
    }
    PropertyResult SetDownloadSize(int kbytes);
    int DownloadSize() const
    {
        const Lock lock(m_mutex);
        return int(m_jpeg.limits.sizeBytes / 1024);
    }
    PropertyResult SetDownloadTime(int seconds);
    int DownloadTime() const
    {
        const Lock lock(m_mutex);
        return int(m_jpeg.limits.timeMs / 1000);
    }
    PropertyResult SetSaveIntervalNum(int n);
    int SaveIntervalNum() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.limits.interval;
    }
    void SetDownloadPath(const QString &path)
    {
        const Lock lock(m_mutex);
        m_jpeg.folder = path;
    }
    QString DownloadPath() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.folder;
    }
    void SetDownloadPrefix(const QString &prefix)
    {
        const Lock lock(m_mutex);
        m_jpeg.prefix = prefix;
    }
    QString DownloadPrefix() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.prefix;
    }

    PropertyResult SetAvi(bool on);
    bool Avi() const
    {
        const Lock lock(m_mutex);
        return m_avi.on;
    }
    PropertyResult SetDownAviType(int type);
    int DownAviType() const
    {
        const Lock lock(m_mutex);
        return m_avi.limits.type;
    }
    PropertyResult SetAviDownNum(int num);
    int AviDownNum() const
    {
        const Lock lock(m_mutex);
        return m_avi.limits.number;
    }
    PropertyResult SetAviTotalSize(int kbytes);
    int AviTotalSize() const
    {
        const Lock lock(m_mutex);
        return int(m_avi.limits.sizeBytes / 1024);
    }
    PropertyResult SetAviTotalTime(int seconds);
    int AviTotalTime() const
    {
        const Lock lock(m_mutex);
        return int(m_avi.limits.timeMs / 1000);
    }
    PropertyResult SetAviFrame(int rate);
    int AviFrame() const
    {
        const Lock lock(m_mutex);
        return m_aviFrame;
    }
    void SetAutoFrame(bool on)
    {
        const Lock lock(m_mutex);
        m_autoFrame = on;
    }
    bool AutoFrame() const
    {
        const Lock lock(m_mutex);
        return m_autoFrame;
    }
    PropertyResult SetAviSaveIntervalNum(int n);
    int AviSaveIntervalNum() const
    {
        const Lock lock(m_mutex);
        return m_avi.limits.interval;
    }
    PropertyResult SetJpgNumInAvi(int n);
    int JpgNumInAvi() const
    {
        const Lock lock(m_mutex);
        return m_jpgNumInAvi;
    }
    void SetAviPath(const QString &path)
    {
        const Lock lock(m_mutex);
        m_avi.folder = path;
    }
    QString AviPath() const
    {
        const Lock lock(m_mutex);
        return m_avi.folder;
    }
    void SetAviPre(const QString &prefix)
    {
        const Lock lock(m_mutex);
        m_avi.prefix = prefix;
    }
    QString AviPre() const
    {
        const Lock lock(m_mutex);
        return m_avi.prefix;
    }

    // Pre-record. While no AVI recording runs and PreRecordSeconds is above 0, the pictures
    // that would be recorded (as received, never decoded) and, with AutoFrame, the sound are
    // kept for that many seconds, at most PreRecordBytes bytes of them, oldest dropped first.
    // An AVI recording started while PreRecordSeconds is above 0 begins with them, in order,
    // and the file's rate counts them; its limits (number, size, time) measure the recording
    // from its start, so the kept pictures come on top. PreRecordSeconds 0 drops what is kept:
    // a host that wants one recording without them puts 0, starts it, and puts its value
    // back (nothing is kept while a recording runs). JPEG series never use them: a series
    // (a snapshot above all) is of the pictures from its start on.
    static constexpr int kMaxPreRecordSeconds = 600;
    static constexpr int kDefaultPreRecordBytes = 8 << 20;
    PropertyResult SetPreRecordSeconds(int seconds);
    int PreRecordSeconds() const
    {
        const Lock lock(m_mutex);
        return int(m_kept.KeepMs() / 1000);
    }
    PropertyResult SetPreRecordBytes(int bytes);
    int PreRecordBytes() const
    {
        const Lock lock(m_mutex);
        return int(m_kept.MaxBytes());
    }
    // What is kept now, in bytes and pictures.
    size_t PreRecordHeldBytes() const
    {
        const Lock lock(m_mutex);
        return m_kept.Bytes();
    }
    size_t PreRecordHeldPictures() const
    {
        const Lock lock(m_mutex);
        return m_kept.Pictures();
    }
    // Whether sound blocks are of any use now: an AVI recording or the kept sound takes them.
    bool WantsSound() const;

    // Progress, for the status and for tests.
    int JpegCount() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.progress.count;
    }
    int64_t JpegBytes() const
    {
        const Lock lock(m_mutex);
        return m_jpeg.progress.bytes;
    }
    int AviFilesCompleted() const
    {
        const Lock lock(m_mutex);
        return m_aviFiles;
    }
    float MeasuredRate() const
    {
        const Lock lock(m_mutex);
        return m_measuredRate;
    }

    // Applies to the background writer from the next time it is made (setting it while no
    // recording runs makes it afresh).
    void SetWriteFaults(std::shared_ptr<WriteFaults> faults);
    // Finished files still being copied to another file system, and the writer thread's
    // queue, for tests.
    bool WaitForMoves(std::chrono::milliseconds wait);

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
        uint32_t generation = 0; // recordings started, so late failures find their own
    };
    // What became of a picture handed to the files.
    enum class Taken { Yes, Dropped, Failed };
    using Lock = std::lock_guard<std::recursive_mutex>;

    // `shared`, when set, holds the picture's bytes and goes to the writer thread as it is.
    void RecordJpeg(const uint8_t *jpeg, size_t size, const SharedPicture &shared);
    void RecordAvi(const uint8_t *jpeg, size_t size, const SharedPicture &shared);
    // Counts the picture against the kind's interval and limit: false when it is not to be
    // taken; `allowed` false when the limit is reached.
    static bool Admit(Kind &kind, int64_t length, int64_t elapsedMs, bool &allowed);
    // Counts `pictures` more (or fewer) since the file started, and the rate they make.
    void UpdateMeasuredRate(int64_t now, int64_t pictures);
    Taken AddToAvi(const uint8_t *jpeg, size_t size, int64_t now, const SharedPicture &shared);
    Taken WriteJpeg(const uint8_t *jpeg, size_t size, const SharedPicture &shared);
    void RecordPictureLocked(const uint8_t *jpeg, size_t size, const SharedPicture &shared);
    bool Keeping() const { return !m_avi.on && m_kept.KeepMs() > 0; }
    // Begins the AVI recording just started with the kept pictures and sound.
    void RecordKept();
    void RecordKeptPicture(const PreRecordBuffer::Entry &picture);
    void RecordKeptSound(const PreRecordBuffer::Entry &sound);
    int AviPicturesInFile() const;
    // Makes or drops the background writer as asked, when no recording runs.
    void ApplyWriteMode();
    void OnWriterFailure(const RecordFailure &failure);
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

    mutable std::recursive_mutex m_mutex;
    CaptureRecorderHost &m_host;
    ClockMs m_clock;
    StampFn m_stamp;
    AviWriter m_writer;
    std::shared_ptr<WriteFaults> m_faults;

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
    PreRecordBuffer m_kept;

    bool m_wantBackground = false;
    PostFn m_post;
    std::unique_ptr<BackgroundRecordWriter> m_background;
    std::shared_ptr<WriteFaults> m_backgroundFaults; // those m_background was made with
    int m_aviQueuedInFile = 0; // pictures handed to m_background for the file in progress
    std::chrono::steady_clock::time_point m_closeBy{};
    // Lets a failure posted by the writer thread find out that the recorder is gone.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace tavlin
