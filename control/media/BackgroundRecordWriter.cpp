// SPDX-License-Identifier: MIT
#include "BackgroundRecordWriter.h"

#include "AviWriter.h"
#include "WriterThread.h"

#include <algorithm>
#include <atomic>

namespace tavlin
{

// What the writer thread works on. Only the writer thread touches it (the jobs own it), so an
// owner that goes while the disk hangs leaves it whole for the thread.
struct BackgroundRecordWriter::Files {
    FailureFn onFailure;
    std::shared_ptr<WriteFaults> faults;
    AviWriter avi;
    // The last recording of each kind that failed: 0 none (generations start at 1).
    uint32_t failedJpeg = 0;
    uint32_t failedAvi = 0;
    std::atomic<uint64_t> dropped{0};

    void Fail(const RecordFailure &failure)
    {
        (failure.kind == RecordFailure::Kind::Jpeg ? failedJpeg : failedAvi) = failure.generation;
        if (onFailure)
            onFailure(failure);
    }
    // A finished file that could not be copied to its folder on another drive counts as a
    // failed close of the recording it came from.
    void ReportMoveFailures(uint32_t generation)
    {
        for (const AviMover::Failure &f : avi.TakeMoveFailures()) {
            if (onFailure)
                onFailure({RecordFailure::Kind::Avi, generation, f.error, false, false});
        }
    }
};

BackgroundRecordWriter::BackgroundRecordWriter(FailureFn onFailure,
                                               std::shared_ptr<WriteFaults> faults,
                                               size_t queueBytes)
    // The files are whole before the writer thread starts: its start orders everything written
    // here before whatever the thread does with them.
    : m_files([&onFailure, &faults] {
          auto files = std::make_shared<Files>();
          files->onFailure = std::move(onFailure);
          files->faults = faults;
          files->avi.SetWriteFaults(std::move(faults));
          return files;
      }()),
      m_thread(
          std::make_unique<WriterThread>(queueBytes != 0 ? queueBytes : WriterThread::kQueueBytes))
{
}

BackgroundRecordWriter::~BackgroundRecordWriter()
{
    // The AVI writer goes with the last job that holds it, on the writer thread: its file in
    // progress (the "End" file) is written there too, never on the owner's thread.
    m_thread->Post([files = std::move(m_files)] { (void)files; });
    m_thread.reset();
}

bool BackgroundRecordWriter::AddAviFrame(const uint8_t *jpeg, size_t size, const QString &folder,
                                         const QString &prefix, float frameRate,
                                         uint32_t generation)
{
    return AddAviFrame(std::make_shared<const std::vector<uint8_t>>(jpeg, jpeg + size), folder,
                       prefix, frameRate, generation);
}

bool BackgroundRecordWriter::AddAviFrame(SharedBytes picture, const QString &folder,
                                         const QString &prefix, float frameRate,
                                         uint32_t generation)
{
    const size_t size = picture ? picture->size() : 0;
    const bool queued = m_thread->TryPost(
        [files = m_files, picture = std::move(picture), folder, prefix, frameRate, generation] {
            if (files->failedAvi == generation || !picture)
                return;
            files->avi.AddFrame(picture->data(), picture->size(), folder, prefix, frameRate);
            if (const int error = files->avi.PendingError(); error != 0)
                files->Fail({RecordFailure::Kind::Avi, generation, error, false, true});
            files->ReportMoveFailures(generation);
        },
        size);
    if (!queued)
        m_files->dropped.fetch_add(1);
    return queued;
}

void BackgroundRecordWriter::AddAudio(const uint8_t *pcm, size_t size)
{
    // Sound that does not fit while the disk lags is let go, as the pictures are.
    m_thread->TryPost(
        [files = m_files, pcm = std::vector<uint8_t>(pcm, pcm + size)] {
            files->avi.AddAudio(pcm.data(), pcm.size());
        },
        size);
}

void BackgroundRecordWriter::CloseAvi(AviCloseRequest close, uint32_t generation)
{
    m_thread->Post([files = m_files, close = std::move(close), generation] {
        bool folderFailed = false;
        const int status = CloseAviAs(files->avi, close, folderFailed);
        // A recording that failed already has been reported.
        if (status != 0 && files->failedAvi != generation)
            files->Fail({RecordFailure::Kind::Avi, generation, status, folderFailed, false});
        files->ReportMoveFailures(generation);
    });
}

void BackgroundRecordWriter::DiscardAvi()
{
    m_thread->Post([files = m_files] { files->avi.Discard(); });
}

bool BackgroundRecordWriter::WriteJpeg(const uint8_t *jpeg, size_t size, const QString &folder,
                                       const QString &prefix, int filesDone, const QString &stamp,
                                       uint32_t generation)
{
    return WriteJpeg(std::make_shared<const std::vector<uint8_t>>(jpeg, jpeg + size), folder,
                     prefix, filesDone, stamp, generation);
}

bool BackgroundRecordWriter::WriteJpeg(SharedBytes picture, const QString &folder,
                                       const QString &prefix, int filesDone, const QString &stamp,
                                       uint32_t generation)
{
    const size_t size = picture ? picture->size() : 0;
    const bool queued = m_thread->TryPost(
        [files = m_files, picture = std::move(picture), folder, prefix, filesDone, stamp,
         generation] {
            if (files->failedJpeg == generation || !picture)
                return;
            bool folderFailed = false;
            const int error = WriteRecordedJpeg(picture->data(), picture->size(), folder, prefix,
                                                filesDone, stamp, files->faults, folderFailed);
            if (error != 0)
                files->Fail({RecordFailure::Kind::Jpeg, generation, error, folderFailed, false});
        },
        size);
    if (!queued)
        m_files->dropped.fetch_add(1);
    return queued;
}

bool BackgroundRecordWriter::WaitIdle(std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    if (!m_thread->WaitIdle(wait))
        return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    // The copier is the writer's own; asking it from here is what it is made for.
    return m_files->avi.WaitForMoves(std::max(left, std::chrono::milliseconds(0)));
}

void BackgroundRecordWriter::CloseBy(std::chrono::steady_clock::time_point deadline)
{
    m_thread->CloseBy(deadline);
}

uint64_t BackgroundRecordWriter::PicturesDropped() const
{
    return m_files->dropped.load();
}

} // namespace tavlin
