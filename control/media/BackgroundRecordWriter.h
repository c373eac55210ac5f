// SPDX-License-Identifier: MIT
#pragma once

#include "RecordFiles.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavlin
{

class WriterThread;
struct WriteFaults;

// A failed piece of file work, as the writer thread found it.
struct RecordFailure {
    enum class Kind { Jpeg, Avi };
    Kind kind = Kind::Jpeg;
    uint32_t generation = 0; // the recording it belongs to (see BackgroundRecordWriter)
    int error = 0;
    bool folderFailed = false;
    // An AVI picture could not be written: the file is still to be completed with the pictures
    // it holds.
    bool fileLeftOpen = false;
};

// Capture recording's file work on a writer thread of its own: the JPEG files and the AVI file
// in progress (its own AviWriter), in the order it is handed in. Every call returns at once;
// pictures are dropped and counted while the queue is full (the disk does not keep up). A
// steady stream of pictures is written in gathers (WriterThread::kGatherWait), so a file in
// progress trails its camera by that much at most; a close or WaitIdle writes what is queued
// at once.
//
// Each piece of work carries the generation of the recording it belongs to (a kind's count of
// starts). Once a piece fails, `onFailure` is called on the writer thread and the later
// pictures of that recording are skipped; its close still completes what the file holds, and
// reports nothing more.
//
// Called on one thread at a time (the recorder's lock); `onFailure` may be called on the writer
// thread until this object is gone, and must touch only what it owns.
class BackgroundRecordWriter
{
public:
    using FailureFn = std::function<void(const RecordFailure &)>;
    using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit BackgroundRecordWriter(FailureFn onFailure,
                                    std::shared_ptr<WriteFaults> faults = nullptr,
                                    size_t queueBytes = 0);
    // Waits a bounded time for the queued work; the AVI file still in progress is then written
    // by the writer under its "End" name, when the disk takes it.
    ~BackgroundRecordWriter();
    BackgroundRecordWriter(const BackgroundRecordWriter &) = delete;
    BackgroundRecordWriter &operator=(const BackgroundRecordWriter &) = delete;

    // False when the picture was dropped. The shared forms keep the picture as it is handed
    // in until it is written; the others copy it.
    bool AddAviFrame(const uint8_t *jpeg, size_t size, const QString &folder, const QString &prefix,
                     float frameRate, uint32_t generation);
    bool AddAviFrame(SharedBytes picture, const QString &folder, const QString &prefix,
                     float frameRate, uint32_t generation);
    void AddAudio(const uint8_t *pcm, size_t size);
    void CloseAvi(AviCloseRequest close, uint32_t generation);
    void DiscardAvi();
    // False when the picture was dropped.
    bool WriteJpeg(const uint8_t *jpeg, size_t size, const QString &folder, const QString &prefix,
                   int filesDone, const QString &stamp, uint32_t generation);
    bool WriteJpeg(SharedBytes picture, const QString &folder, const QString &prefix, int filesDone,
                   const QString &stamp, uint32_t generation);

    // True once the work handed in so far is done, and the finished files copied to their
    // folders on other file systems.
    bool WaitIdle(std::chrono::milliseconds wait);
    // See WriterThread::CloseBy.
    void CloseBy(std::chrono::steady_clock::time_point deadline);
    // Pictures dropped because the queue was full.
    uint64_t PicturesDropped() const;

private:
    struct Files;
    std::shared_ptr<Files> m_files;
    std::unique_ptr<WriterThread> m_thread;
};

} // namespace tavlin
