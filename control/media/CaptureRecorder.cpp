// SPDX-License-Identifier: MIT
#include "CaptureRecorder.h"

#include "BackgroundRecordWriter.h"
#include "FileTimeStamp.h"
#include "MediaFile.h"
#include "MediaLog.h"
#include "RecordFiles.h"
#include "WriteFaults.h"
#include "WriterThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>

namespace tavlin
{

namespace
{

// Menu texts for RecordMenuText, picked by m_recording: the stop text while any recording runs,
// the start text otherwise.
const QString kMenuStart = QStringLiteral("Image Recording...");
const QString kMenuStop = QStringLiteral("Stop Image Recording");
// Warning captions: Warn(kind, ...) uses the save caption for a failed folder or a full disk, and
// the create caption for every other error.
const QString kSaveFileError = QStringLiteral("Save file error");
const QString kCreateFileError = QStringLiteral("Create file error");

// Default clock of the recorder: a monotonic millisecond count, so elapsed times and file rates do
// not jump when the wall clock is changed.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Turns a Qt path into the local 8-bit file name encoding expected by WriteWholeFile.
std::string Native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// The latest of two deadlines, an unset one (the epoch) counting as none.
std::chrono::steady_clock::time_point Earliest(std::chrono::steady_clock::time_point a,
                                               std::chrono::steady_clock::time_point b)
{
    using TimePoint = std::chrono::steady_clock::time_point;
    // Unset a gives b; unset b gives a; both set gives the sooner one. With a at the epoch and b
    // at now + 5 s, the result is b.
    if (a == TimePoint{})
        return b;
    return b == TimePoint{} ? a : std::min(a, b);
}

} // namespace

// With no clock or stamp given, SteadyMs and a stamp lambda are used; the lambda's captured
// `previous` lives as long as the recorder, so each name it makes is checked against the one
// before.
CaptureRecorder::CaptureRecorder(CaptureRecorderHost &host, ClockMs clock, StampFn stamp)
    : m_host(host), m_clock(clock ? std::move(clock) : ClockMs(SteadyMs)),
      m_stamp(stamp ? std::move(stamp) : StampFn([previous = QDateTime()]() mutable {
          // Pictures recorded in a burst (a window thread catching up) still get a name each.
          previous = DistinctStampTime(QDateTime::currentDateTime(), previous);
          return FileTimeStamp(previous);
      }))
{
    // Both kinds start with RecordLimits::None, the current working folder and the prefix
    // "webcam"; the property setters below change each field later.
    m_jpeg.limits = {RecordLimits::None, 100, 1000 * 1024, 10 * 1000, 1};
    m_jpeg.folder = QDir::currentPath();
    m_jpeg.prefix = QStringLiteral("webcam");
    m_avi.limits = {RecordLimits::None, 500, 100 * 1024, 10 * 1000, 1};
    m_avi.folder = QDir::currentPath();
    m_avi.prefix = QStringLiteral("webcam");
    // A keep time of 0 ms makes RecordKept return at once, and WantsSound asks for sound only
    // while an AVI recording is on.
    m_kept.SetLimits(0, kDefaultPreRecordBytes);
}

// Passes the deadline that BeginClose set to the background writer before destroying it, so the
// queued work and the "End" file get a bounded wait; holding the lock keeps other calls from
// posting work meanwhile.
CaptureRecorder::~CaptureRecorder()
{
    const Lock lock(m_mutex);
    if (m_background)
        m_background->CloseBy(m_closeBy);
    m_background.reset();
}

// The foreground writer takes the faults at once. A background writer is rebuilt only while
// nothing records, because a rebuild would end the file in progress; otherwise Start picks up the
// change through ApplyWriteMode.
void CaptureRecorder::SetWriteFaults(std::shared_ptr<WriteFaults> faults)
{
    const Lock lock(m_mutex);
    m_faults = faults;
    m_writer.SetWriteFaults(std::move(faults));
    if (!m_jpeg.on && !m_avi.on)
        ApplyWriteMode();
}

// With a background writer this waits for all queued work and its copies to other drives; without
// one, only the foreground writer's copies are waited for.
bool CaptureRecorder::WaitForMoves(std::chrono::milliseconds wait)
{
    const Lock lock(m_mutex);
    if (m_background)
        return m_background->WaitIdle(wait);
    return m_writer.WaitForMoves(wait);
}

bool CaptureRecorder::IsValidPrefix(const QString &prefix)
{
    return IsValidRecordPrefix(prefix);
}

// ---- background writing ------------------------------------------------------------------

void CaptureRecorder::SetWriteInBackground(bool on, PostFn post)
{
    const Lock lock(m_mutex);
    // As with the faults, the switch is applied only while nothing records; a later Start applies
    // it otherwise.
    m_wantBackground = on;
    m_post = std::move(post);
    if (!m_jpeg.on && !m_avi.on)
        ApplyWriteMode();
}

bool CaptureRecorder::WriteInBackground() const
{
    const Lock lock(m_mutex);
    return m_wantBackground;
}

// Keeps the writer when it already runs with the current faults. Resetting it hands any file in
// progress to its destructor, which writes it under the "End" name on the writer thread.
void CaptureRecorder::ApplyWriteMode()
{
    if (!m_wantBackground) {
        m_background.reset();
        return;
    }
    if (m_background && m_backgroundFaults == m_faults)
        return;
    m_background.reset();
    // The writer thread reports a failure through the window thread's queue; by then the
    // recorder may be gone.
    BackgroundRecordWriter::FailureFn onFailure = [post = m_post, alive = std::weak_ptr(m_alive),
                                                   this](const RecordFailure &failure) {
        if (!post)
            return;
        post([alive, this, failure] {
            if (!alive.expired())
                OnWriterFailure(failure);
        });
    };
    m_background = std::make_unique<BackgroundRecordWriter>(std::move(onFailure), m_faults);
    m_backgroundFaults = m_faults;
    // A new writer holds no file yet, so the queued picture count of the old one no longer
    // applies.
    m_aviQueuedInFile = 0;
}

// False tells the caller that no background writer exists and RecordPicture is the path to use; a
// null picture still answers true and records nothing.
bool CaptureRecorder::RecordPictureInBackground(const SharedPicture &picture)
{
    const Lock lock(m_mutex);
    if (!m_background)
        return false;
    if (picture)
        RecordPictureLocked(picture->data(), picture->size(), picture);
    return true;
}

uint64_t CaptureRecorder::PicturesDropped() const
{
    const Lock lock(m_mutex);
    return m_background ? m_background->PicturesDropped() : 0;
}

void CaptureRecorder::BeginClose()
{
    const Lock lock(m_mutex);
    // Repeated calls keep the soonest deadline, so a second BeginClose never extends the wait.
    m_closeBy = Earliest(m_closeBy, std::chrono::steady_clock::now() + WriterThread::kCloseWait);
}

// Runs on the window thread through the posted closure, after the writer thread found the failure.
void CaptureRecorder::OnWriterFailure(const RecordFailure &failure)
{
    const Lock lock(m_mutex);
    Kind &kind = failure.kind == RecordFailure::Kind::Jpeg ? m_jpeg : m_avi;
    // A recording that has ended since only warns, as a failed close after a stop does.
    if (!kind.on || kind.generation != failure.generation) {
        Warn(kind, failure.error, failure.folderFailed);
        return;
    }
    // The file keeps the pictures written before the failure (its writer reports nothing
    // more for this recording).
    if (failure.fileLeftOpen)
        CloseAviFile();
    Failed(kind, failure.error, failure.folderFailed);
    Stop(kind);
}

// ---- properties -------------------------------------------------------------------------

PropertyResult CaptureRecorder::SetDownload(bool on)
{
    const Lock lock(m_mutex);
    if (on && !m_jpeg.on)
        Start(m_jpeg);
    else if (!on && m_jpeg.on)
        StopJpeg();
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownType(int type)
{
    const Lock lock(m_mutex);
    if (!RecordLimits::IsType(type))
        return PropertyResult::Refused(QStringLiteral("Down Type error"));
    m_jpeg.limits.type = type;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadNum(int num)
{
    const Lock lock(m_mutex);
    // -1 is accepted besides 0 and up.
    if (num < -1)
        return PropertyResult::Refused(QStringLiteral("DownloadNum is no less than 0 or -1"));
    m_jpeg.limits.number = num;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadSize(int kbytes)
{
    const Lock lock(m_mutex);
    if (kbytes < 1 || kbytes > 2000000)
        return PropertyResult::Refused(
            QStringLiteral("Download Total Size is greater than 0 and less 2000000"));
    // Multiplied in 64 bits, so the byte limit cannot overflow an int.
    m_jpeg.limits.sizeBytes = int64_t(kbytes) * 1024;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownloadTime(int seconds)
{
    const Lock lock(m_mutex);
    if (seconds < 1 || seconds > 2000000)
        return PropertyResult::Refused(
            QStringLiteral("Download Total Time is greater than 0 and less 2000000"));
    m_jpeg.limits.timeMs = int64_t(seconds) * 1000;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetSaveIntervalNum(int n)
{
    const Lock lock(m_mutex);
    if (n < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 0"));
    // The interval is a divisor in UpdateMeasuredRate and is passed to Takes for each picture's
    // counter.
    m_jpeg.limits.interval = n;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAvi(bool on)
{
    const Lock lock(m_mutex);
    if (on && !m_avi.on) {
        Start(m_avi);
    } else if (!on && m_avi.on) {
        // The file is completed before StopAvi resets the AVI counters, because the close request
        // reads m_aviFiles as the file number.
        CloseAviFile();
        StopAvi();
    }
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetDownAviType(int type)
{
    const Lock lock(m_mutex);
    if (!RecordLimits::IsType(type))
        return PropertyResult::Refused(QStringLiteral("Avi Down Type error"));
    m_avi.limits.type = type;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviDownNum(int num)
{
    const Lock lock(m_mutex);
    if (num < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 1"));
    m_avi.limits.number = num;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviTotalSize(int kbytes)
{
    const Lock lock(m_mutex);
    if (kbytes < 1)
        return PropertyResult::Refused(QStringLiteral("Avi Total Size is greater than 0"));
    // Unlike the JPEG size there is no upper bound here, so the 64-bit product is what keeps a
    // large kbytes value from overflowing.
    m_avi.limits.sizeBytes = int64_t(kbytes) * 1024;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviTotalTime(int seconds)
{
    const Lock lock(m_mutex);
    if (seconds < 1)
        return PropertyResult::Refused(QStringLiteral("Avi Total Time is greater than 0"));
    m_avi.limits.timeMs = int64_t(seconds) * 1000;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviFrame(int rate)
{
    const Lock lock(m_mutex);
    if (rate < 1)
        return PropertyResult::Refused(QStringLiteral("AviFrame is greater than 0"));
    // Used as the file rate only when m_autoFrame is off; otherwise the measured rate is used.
    m_aviFrame = rate;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetAviSaveIntervalNum(int n)
{
    const Lock lock(m_mutex);
    if (n < 1)
        return PropertyResult::Refused(QStringLiteral("the value should not be less than 1"));
    m_avi.limits.interval = n;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetJpgNumInAvi(int n)
{
    const Lock lock(m_mutex);
    if (n < 1 || n > 9999)
        return PropertyResult::Refused();
    // Pictures per AVI file: AddToAvi closes the file and starts a new one once this many are in
    // it.
    m_jpgNumInAvi = n;
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetPreRecordSeconds(int seconds)
{
    const Lock lock(m_mutex);
    if (seconds < 0 || seconds > kMaxPreRecordSeconds)
        return PropertyResult::Refused(QStringLiteral("PreRecordSeconds is from 0 to 600"));
    // Changes only the keep time and leaves the byte limit as it was; SetPreRecordBytes does the
    // reverse.
    m_kept.SetLimits(int64_t(seconds) * 1000, m_kept.MaxBytes());
    return PropertyResult::Accepted();
}

PropertyResult CaptureRecorder::SetPreRecordBytes(int bytes)
{
    const Lock lock(m_mutex);
    if (bytes < 0)
        return PropertyResult::Refused(QStringLiteral("PreRecordBytes is not less than 0"));
    m_kept.SetLimits(m_kept.KeepMs(), size_t(bytes));
    return PropertyResult::Accepted();
}

bool CaptureRecorder::WantsSound() const
{
    const Lock lock(m_mutex);
    // Sound is used only with the automatic frame rate (RecordAudio drops it otherwise), and only
    // while an AVI recording runs or pictures are being kept for one.
    return m_autoFrame && (m_avi.on || m_kept.KeepMs() > 0);
}

// ---- starting and stopping --------------------------------------------------------------

QString CaptureRecorder::RecordMenuText() const
{
    const Lock lock(m_mutex);
    return m_recording ? kMenuStop : kMenuStart;
}

void CaptureRecorder::SetRecording(bool on)
{
    // Called with m_mutex already held; RecordMenuText takes it again, as CloseAviFile does from
    // locked callers, so the code relies on that lock being re-entrant.
    m_recording = on;
    m_host.SetRecordMenuText(RecordMenuText());
}

void CaptureRecorder::ShowStatus(const QString &text)
{
    m_host.ShowRecordStatus(text);
}

void CaptureRecorder::ShowTexts()
{
    ShowStatus(m_jpeg.text + m_avi.text);
}

void CaptureRecorder::ResetAviCounters()
{
    m_avi.progress.count = 0;
    m_avi.progress.bytes = 0;
    m_avi.progress.counter = 0;
    m_aviInFile = 0;
    m_aviFiles = 0;
    m_aviSinceFileStart = 0;
    // 1 picture per second is the rate used until UpdateMeasuredRate has measured one.
    m_measuredRate = 1.0F;
}

// Each start gets a new generation, so late failures of the previous recording can be told apart.
// An AVI start first writes the kept pre-record entries, and those may move m_aviFileStartMs
// earlier.
void CaptureRecorder::Start(Kind &kind)
{
    // Only when the other kind is idle, since replacing the writer would end that kind's file as
    // well.
    if (!Other(kind).on)
        ApplyWriteMode(); // a change asked for while recording
    ++kind.generation;
    kind.progress.Restart(m_clock());
    kind.on = true;
    if (&kind == &m_avi) {
        ResetAviCounters();
        m_aviFileStartMs = m_avi.progress.startMs;
        SetRecording(true);
        RecordKept();
    }
}

void CaptureRecorder::StartFromDialog(bool jpeg, bool avi)
{
    const Lock lock(m_mutex);
    if (!jpeg && !avi)
        return;
    SetRecording(true);
    if (jpeg) {
        Start(m_jpeg);
        m_host.ShowIndicator(0, kIconJpeg);
        ShowStatus(QStringLiteral("Save JPEG begin..."));
    }
    if (avi) {
        Start(m_avi);
        m_host.ShowIndicator(1, kIconAvi);
        ShowStatus(QStringLiteral("Save AVI begin..."));
    }
}

void CaptureRecorder::StopFromMenu()
{
    const Lock lock(m_mutex);
    // The file is completed while m_avi.on and the counters are still intact; generations are not
    // advanced, so a late writer failure finds `on` false and only warns.
    if (m_avi.on)
        CloseAviFile();
    for (Kind *kind : {&m_jpeg, &m_avi}) {
        kind->on = false;
        kind->progress.Restart(kind->progress.startMs);
        kind->text.clear();
    }
    ResetAviCounters();
    SetRecording(false);
    m_host.ShowIndicator(0, kIconStop);
    m_host.ShowIndicator(1, kIconStop);
    ShowStatus(QStringLiteral("No Image Record."));
}

void CaptureRecorder::Stop(Kind &kind)
{
    kind.on = false;
    kind.progress.Restart(kind.progress.startMs);
    // The file clock restarts at the stop time; a later Start sets it again from its own start.
    if (&kind == &m_avi) {
        ResetAviCounters();
        m_aviFileStartMs = m_clock();
    }
    if (!Other(kind).on)
        SetRecording(false);
    m_host.ShowIndicator(kind.slot, kIconStop);
    kind.text.clear();
    ShowStatus(QLatin1String(kind.over));
}

void CaptureRecorder::StopJpeg()
{
    const Lock lock(m_mutex);
    Stop(m_jpeg);
}

void CaptureRecorder::StopAvi()
{
    const Lock lock(m_mutex);
    Stop(m_avi);
}

// ---- failures ---------------------------------------------------------------------------

QString CaptureRecorder::CreateFileText(const QString &folder, const QString &prefix) const
{
    // Guesses a cause in order: the folder is not a directory, then the prefix cannot name a file,
    // and otherwise an unknown error.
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

void CaptureRecorder::Warn(const Kind &kind, int error, bool folderFailed)
{
    // Priority: a failed folder, then a full disk (with the kind's own text), then the create-file
    // message.
    if (folderFailed)
        Warn(kSaveFileError, QStringLiteral("create directory failed!"));
    else if (IsDiskFullError(error))
        Warn(kSaveFileError, QLatin1String(kind.diskFullText));
    else
        Warn(kCreateFileError, CreateFileText(kind.folder, kind.prefix));
}

// Unlike Stop, this leaves the progress and status text as they are; OnWriterFailure still calls
// Stop after it.
void CaptureRecorder::Failed(Kind &kind, int error, bool folderFailed)
{
    qCWarning(lcMedia) << (&kind == &m_avi ? "AVI" : "JPEG")
                       << "recording stopped:" << std::strerror(error);
    Warn(kind, error, folderFailed);
    kind.on = false;
    m_host.ShowIndicator(kind.slot, kIconStop);
    ShowStatus(QLatin1String(kind.terminated));
    if (!Other(kind).on)
        SetRecording(false);
}

void CaptureRecorder::ReportMoveFailures()
{
    // A finished file that could not be copied to its folder on another drive stays whole in
    // the recording folder; the failure counts as a failed close, reported late.
    // (The background writer reports its own through OnWriterFailure.)
    const std::vector<AviMover::Failure> failures = m_writer.TakeMoveFailures();
    if (failures.empty())
        return;
    // Only the first failure is reported; a running AVI recording stops, and an idle one only
    // warns.
    if (m_avi.on) {
        Failed(m_avi, failures.front().error, false);
        StopAvi();
    } else {
        Warn(m_avi, failures.front().error, false);
    }
}

// ---- files ------------------------------------------------------------------------------

CaptureRecorder::Taken CaptureRecorder::WriteJpeg(const uint8_t *jpeg, size_t size,
                                                  const SharedPicture &shared)
{
    // An invalid prefix fails before anything is queued or written, so no file with a bad name is
    // ever tried.
    if (!IsValidPrefix(m_jpeg.prefix)) {
        Failed(m_jpeg, EINVAL, false);
        return Taken::Failed;
    }
    if (m_background) {
        // The stamp is taken here at capture time, and the picture count goes along as the file
        // number; a full queue answers Dropped and nothing is counted.
        const SharedPicture picture =
            shared ? shared : std::make_shared<const std::vector<uint8_t>>(jpeg, jpeg + size);
        return m_background->WriteJpeg(picture, m_jpeg.folder, m_jpeg.prefix, m_jpeg.progress.count,
                                       m_stamp(), m_jpeg.generation)
                   ? Taken::Yes
                   : Taken::Dropped;
    }
    bool folderFailed = false;
    if (const int err =
            WriteRecordedJpeg(jpeg, size, m_jpeg.folder, m_jpeg.prefix, m_jpeg.progress.count,
                              m_stamp(), m_faults, folderFailed)) {
        Failed(m_jpeg, err, folderFailed);
        return Taken::Failed;
    }
    return Taken::Yes;
}

int CaptureRecorder::AviPicturesInFile() const
{
    // With a background writer the file's real count lives on the writer thread, so the pictures
    // queued since the last close stand in for it.
    return m_background ? m_aviQueuedInFile : m_writer.FrameCount();
}

int CaptureRecorder::CloseAviFile()
{
    const Lock lock(m_mutex);
    // The rate is read at close time, so an automatic file gets the rate measured over all of its
    // pictures.
    const float rate = m_autoFrame ? m_measuredRate : float(m_aviFrame);
    AviCloseRequest close{rate, m_avi.folder, m_avi.prefix, m_aviFiles,
                          [this] { return m_stamp(); }};
    if (m_background) {
        // The writer thread completes the file; a failure comes back through OnWriterFailure.
        if (m_aviQueuedInFile == 0) {
            m_background->DiscardAvi();
            return 0;
        }
        // Cleared before the prefix check, so a failed close does not leave a count that a later
        // close would use.
        m_aviQueuedInFile = 0;
        if (!IsValidPrefix(m_avi.prefix)) {
            m_background->DiscardAvi();
            Failed(m_avi, EINVAL, false);
            return EINVAL;
        }
        // The stamp value is fixed here, so the writer thread never calls m_stamp and the name
        // shows when the close was asked for.
        close.stamp = [stamp = m_stamp()] { return stamp; }; // the time it was closed
        m_background->CloseAvi(std::move(close), m_avi.generation);
        return 0;
    }
    bool folderFailed = false;
    // Synchronous: the file is completed, renamed or copied before this returns, and any error
    // stops the recording through Failed.
    const int status = CloseAviAs(m_writer, close, folderFailed);
    if (status != 0)
        Failed(m_avi, status, folderFailed);
    return status;
}

int CaptureRecorder::SaveCurrentJpg(const QString &fileName, const uint8_t *jpeg, size_t size)
{
    // Creates the missing folders first; every failure, of the folder or of the write, returns 1.
    const QString folder = QFileInfo(fileName).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return 1;
    return WriteWholeFile(Native(fileName), jpeg, size) == 0 ? 0 : 1;
}

// ---- pictures and audio -----------------------------------------------------------------

void CaptureRecorder::RecordPicture(const uint8_t *jpeg, size_t size)
{
    const Lock lock(m_mutex);
    RecordPictureLocked(jpeg, size, nullptr);
}

void CaptureRecorder::RecordPictureLocked(const uint8_t *jpeg, size_t size,
                                          const SharedPicture &shared)
{
    if (jpeg == nullptr || size == 0)
        return;
    // Copy failures are looked at before this picture is added, so a failure stops the AVI
    // recording first.
    ReportMoveFailures();
    if (m_jpeg.on)
        RecordJpeg(jpeg, size, shared);
    // The same picture goes to both kinds; pre-record pictures are kept only while no AVI
    // recording runs.
    if (m_avi.on)
        RecordAvi(jpeg, size, shared);
    else if (Keeping())
        m_kept.AddPicture(jpeg, size, m_clock());
}

void CaptureRecorder::RecordAudio(const uint8_t *pcm, size_t size)
{
    const Lock lock(m_mutex);
    if (!m_autoFrame || size == 0)
        return;
    // Checked before m_avi.on, so sound that is being kept for a pre-record does not also go to a
    // file.
    if (Keeping()) {
        m_kept.AddSound(pcm, size, m_clock());
        return;
    }
    if (!m_avi.on)
        return;
    if (m_background)
        m_background->AddAudio(pcm, size);
    else
        m_writer.AddAudio(pcm, size);
    // Every sound byte counts toward progress.bytes, so a size limit covers the sound as well as
    // the pictures.
    m_avi.progress.bytes += int64_t(size);
}

bool CaptureRecorder::Admit(Kind &kind, int64_t length, int64_t elapsedMs, bool &allowed)
{
    // The counter moves on for each picture, so a false answer means this one is skipped by the
    // interval. After a true answer, `allowed` says whether the limits still allow the picture
    // with its length added.
    if (!kind.limits.Takes(++kind.progress.counter))
        return false;
    allowed = kind.limits.Allows(kind.progress.count, length + kind.progress.bytes, elapsedMs);
    return true;
}

QString CaptureRecorder::JpegText(int64_t elapsedMs) const
{
    const RecordLimits &l = m_jpeg.limits;
    const RecordProgress &p = m_jpeg.progress;
    switch (l.type) {
    case RecordLimits::None:
        return QString::number(p.count) + QStringLiteral(" jpeg down");
    case RecordLimits::Number:
        return QString::number(p.count) + QStringLiteral(" jpeg down, remain ") +
               QString::number(l.number - p.count);
    case RecordLimits::Size:
        return QString::number(p.bytes / 1024) + QStringLiteral("k/") +
               QString::number(l.sizeBytes / 1024) + QStringLiteral("k jpeg down");
    default:
        return QString::number(elapsedMs / 1000) + QStringLiteral("s/") +
               QString::number(l.timeMs / 1000) + QStringLiteral("s jpeg down");
    }
}

QString CaptureRecorder::AviText(int64_t elapsedMs) const
{
    const RecordLimits &l = m_avi.limits;
    const RecordProgress &p = m_avi.progress;
    switch (l.type) {
    case RecordLimits::None:
        return QStringLiteral("  ") + QString::number(elapsedMs / 1000) +
               QStringLiteral("s avi down");
    case RecordLimits::Number:
        return QStringLiteral("  ") + QString::number(p.count) + QLatin1Char('/') +
               QString::number(l.number) + QStringLiteral("jpeg to avi");
    case RecordLimits::Size:
        return QStringLiteral("  ") + QString::number(p.bytes / 1024) + QStringLiteral("k/") +
               QString::number(l.sizeBytes / 1024) + QStringLiteral("k avi down");
    default:
        return QStringLiteral("  ") + QString::number(elapsedMs / 1000) + QStringLiteral("s/") +
               QString::number(l.timeMs / 1000) + QStringLiteral("s avi down");
    }
}

void CaptureRecorder::RecordJpeg(const uint8_t *jpeg, size_t size, const SharedPicture &shared)
{
    if (!RecordLimits::IsType(m_jpeg.limits.type)) {
        StopJpeg();
        return;
    }
    const auto length = int64_t(size);
    const int64_t elapsed = m_clock() - m_jpeg.progress.startMs;
    bool allowed = false;
    if (!Admit(m_jpeg, length, elapsed, allowed))
        return;
    // A picture the limits refuse is treated like a failed write, and the recording stops.
    const Taken taken = allowed ? WriteJpeg(jpeg, size, shared) : Taken::Failed;
    if (taken == Taken::Failed) {
        StopJpeg();
        return;
    }
    if (taken == Taken::Dropped)
        return; // the disk does not keep up: neither written nor counted
    ++m_jpeg.progress.count;
    // Bytes are counted only for the Size type and any type that comes after it.
    if (m_jpeg.limits.type >= RecordLimits::Size)
        m_jpeg.progress.bytes += length;
    m_jpeg.text = JpegText(elapsed);
    ShowTexts();
}

// Rate = pictures × 1000 / (interval × elapsed ms). For example, 10 pictures in 1000 ms with
// interval 2 gives 10 × 1000 / (2 × 1000) = 5 fps. No elapsed time, or a non-finite result, falls
// back to 1 fps.
void CaptureRecorder::UpdateMeasuredRate(int64_t now, int64_t pictures)
{
    m_aviSinceFileStart += pictures;
    const int64_t fileElapsed = now - m_aviFileStartMs;
    const double rate = fileElapsed > 0 ? double(m_aviSinceFileStart) * 1000.0 /
                                              (double(m_avi.limits.interval) * double(fileElapsed))
                                        : 0.0;
    m_measuredRate = rate > 0 && std::isfinite(rate) ? float(rate) : 1.0F;
}

// Adds the picture to the file in progress and closes the file once it holds JpgNumInAvi
// pictures. Failed when the recording had to stop.
CaptureRecorder::Taken CaptureRecorder::AddToAvi(const uint8_t *jpeg, size_t size, int64_t now,
                                                 const SharedPicture &shared)
{
    // A prefix that cannot name a file, or a write that failed already, stops the recording
    // now rather than after the file's last picture.
    if (!IsValidPrefix(m_avi.prefix)) {
        // An empty file fails the recording at once. Otherwise CloseAviFile completes what the
        // file holds and handles the bad prefix on its own path.
        if (AviPicturesInFile() == 0)
            Failed(m_avi, EINVAL, false);
        else
            CloseAviFile();
        return Taken::Failed;
    }
    const float frameRate = m_autoFrame ? m_measuredRate : float(m_aviFrame);
    if (m_background) {
        const SharedPicture picture =
            shared ? shared : std::make_shared<const std::vector<uint8_t>>(jpeg, jpeg + size);
        if (!m_background->AddAviFrame(picture, m_avi.folder, m_avi.prefix, frameRate,
                                       m_avi.generation)) {
            // Not in the file: the file's rate counts only the pictures it holds.
            UpdateMeasuredRate(now, -1);
            return Taken::Dropped;
        }
        ++m_aviQueuedInFile;
    } else {
        m_writer.AddFrame(jpeg, size, m_avi.folder, m_avi.prefix, frameRate);
        if (m_writer.PendingError() != 0) {
            // Completes the file with the pictures written before the error; CloseFile reports
            // that error again, so CloseAviFile calls Failed.
            CloseAviFile();
            return Taken::Failed;
        }
    }
    // With m_jpgNumInAvi = 3, pictures one and two return here, and the third closes the file and
    // starts the next one.
    if (++m_aviInFile < m_jpgNumInAvi)
        return Taken::Yes;
    if (CloseAviFile() != 0)
        return Taken::Failed;
    ++m_aviFiles;
    m_aviInFile = 0;
    m_aviSinceFileStart = 0;
    // The next file's rate starts counting from this picture.
    m_aviFileStartMs = now;
    return Taken::Yes;
}

void CaptureRecorder::RecordAvi(const uint8_t *jpeg, size_t size, const SharedPicture &shared)
{
    if (!RecordLimits::IsType(m_avi.limits.type)) {
        StopAvi();
        return;
    }
    const int64_t now = m_clock();
    const int64_t elapsed = now - m_avi.progress.startMs;
    const auto length = int64_t(size);
    // Counted before Admit, so the pictures skipped by the interval still take part in the rate,
    // which then divides them by the interval.
    UpdateMeasuredRate(now, 1);
    bool allowed = false;
    if (!Admit(m_avi, length, elapsed, allowed))
        return;
    if (!allowed) {
        // The file is completed under its name before the recording stops.
        CloseAviFile();
        StopAvi();
        return;
    }
    m_host.ShowIndicator(1, kIconAvi);
    const Taken taken = AddToAvi(jpeg, size, now, shared);
    if (taken == Taken::Failed) {
        StopAvi();
        return;
    }
    if (taken == Taken::Dropped)
        return;
    // Number counts pictures and Size counts bytes; the other types need only the elapsed time.
    if (m_avi.limits.type == RecordLimits::Number)
        ++m_avi.progress.count;
    else if (m_avi.limits.type == RecordLimits::Size)
        m_avi.progress.bytes += length;
    m_avi.text = AviText(elapsed);
    ShowTexts();
}

// ---- pre-record -------------------------------------------------------------------------

void CaptureRecorder::RecordKept()
{
    if (m_kept.KeepMs() == 0)
        return;
    std::deque<PreRecordBuffer::Entry> kept = m_kept.Take(m_clock());
    if (kept.empty())
        return;
    // The file's rate counts its pictures over the time since it started. A live recording's
    // first picture comes one interval after its start; the kept ones are placed the same way,
    // or a short file would claim a rate one picture too high.
    const int64_t first = kept.front().timeMs;
    // Finds the first and last kept picture, skipping sound entries, to space the file start.
    int64_t last = first;
    int64_t pictures = 0;
    for (const PreRecordBuffer::Entry &entry : kept) {
        if (entry.kind == PreRecordBuffer::Entry::Kind::Picture) {
            last = entry.timeMs;
            ++pictures;
        }
    }
    // Kept pictures at 1000, 1200 and 1400 ms give a spacing of 200, so the file starts at 800;
    // the first picture then measures 1 × 1000 / 200 = 5 fps with interval 1. A single picture
    // gives a spacing of 0 and the 1 fps fallback.
    const int64_t spacing = pictures > 1 ? (last - first) / (pictures - 1) : 0;
    m_aviFileStartMs = first - spacing;
    for (const PreRecordBuffer::Entry &entry : kept) {
        // A failed AddToAvi stops the recording through Failed or StopAvi, which clears m_avi.on.
        if (!m_avi.on)
            return; // it failed on the way
        if (entry.kind == PreRecordBuffer::Entry::Kind::Picture)
            RecordKeptPicture(entry);
        else
            RecordKeptSound(entry);
    }
}

void CaptureRecorder::RecordKeptPicture(const PreRecordBuffer::Entry &picture)
{
    // As a live picture, but outside the recording's limits, which count from its start.
    UpdateMeasuredRate(picture.timeMs, 1);
    if (!m_avi.limits.Takes(++m_avi.progress.counter))
        return;
    // Only the interval applies here; Allows is not asked, and Number or Size progress is not
    // counted.
    if (AddToAvi(picture.bytes.data(), picture.bytes.size(), picture.timeMs, nullptr) ==
        Taken::Failed)
        StopAvi();
}

void CaptureRecorder::RecordKeptSound(const PreRecordBuffer::Entry &sound)
{
    // Kept sound goes straight to the writer and is not added to progress.bytes, so it does not
    // count toward a size limit.
    if (!m_autoFrame)
        return;
    if (m_background)
        m_background->AddAudio(sound.bytes.data(), sound.bytes.size());
    else
        m_writer.AddAudio(sound.bytes.data(), sound.bytes.size());
}

} // namespace tavlin
