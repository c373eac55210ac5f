// SPDX-License-Identifier: MIT
#pragma once

#include "AviLayout.h"
#include "AviMover.h"
#include "MediaFile.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavlin
{

struct WriteFaults;

// Writes camera JPEG pictures and 8 kHz 16-bit mono PCM audio as a Motion-JPEG AVI 1.0 file:
// a 2048-byte header block, the picture chunks in arrival order (each padded to an even
// length), the audio in chunks of at most 32,768 bytes after the last picture, then `idx1`.
//
// A file in progress lives in the folder given with its first picture as a locked hidden
// ".part" file with its ".aux" companion (see AviPartInfo): the pictures reach the disk as
// they arrive and the sound at every picture, so memory stays small however long a file is
// and a crash leaves something AviRecovery turns into a playable file. When the file is
// complete its headers are written, the data and then the folder entry flushed, and it takes
// its recording name; a recording name therefore never shows a half-written file. A file
// whose name is on another file system is copied there by a background thread (AviMover).
//
// When the disk fills up, the pictures already written are kept: the file is completed with
// what it holds (giving up the sound, then the last pictures, if even the index does not fit)
// and the error is still reported.
//
// Called on one thread (the control's window thread); no lock of its own.
class AviWriter
{
public:
    static constexpr int kStatusNoFrameRate = 1; // CloseFile: frame rate 0, nothing done
    static constexpr size_t kHeaderBytes = AviLayout::kHeaderBytes;
    static constexpr size_t kAudioChunkBytes = AviLayout::kAudioChunkBytes;
    // Sound waiting for the first picture of a file: only the newest this many bytes are
    // kept (10 s), so a camera that sends sound but no pictures does not fill the memory.
    static constexpr size_t kAudioWaitBytes = 160000;
    // Sound of a file in progress is handed to the disk at every picture, and at the latest
    // when this much has gathered (1 s).
    static constexpr size_t kAudioFlushBytes = 16000;

    AviWriter();
    // Writes a file still in progress as folder/prefix "End" stamp ".avi".
    ~AviWriter();
    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    // Appends one picture and returns the number of pictures in the current file. A picture
    // whose width and height both differ from the file's first writes the pictures so far
    // as folder/prefix "ResChange" stamp ".avi" (with `frameRate`) and starts a new file.
    // Pictures without a baseline colour frame header (grey, progressive) keep the current
    // size. An empty picture, or one that would take the file past 4 GiB (the RIFF sizes are
    // 32 bits), is not added; nor is one that could not be written (see PendingError).
    int AddFrame(const uint8_t *jpeg, size_t size, const QString &folder, const QString &prefix,
                 float frameRate);
    // Takes raw PCM bytes for the current file; they are written after its last picture.
    void AddAudio(const uint8_t *pcm, size_t size);
    // Completes the file with `frameRate` pictures per second under `fileName` and starts
    // afresh whatever the result. Returns 0 (written, or no picture to write),
    // kStatusNoFrameRate (rate not a positive number: nothing done, the file stays open), or
    // the errno of a failed create or write. On a full disk the pictures written before are
    // still completed under `fileName` (or left for recovery when even that fails); on any
    // other error they are dropped.
    int CloseFile(float frameRate, const QString &fileName);

    // Drops the file in progress and its audio without writing anything.
    void Discard();

    // errno of the first failed write of the file in progress (it is reported by CloseFile
    // too); lets the recorder stop at once instead of at the end of the file.
    int PendingError() const { return m_error; }
    int FrameCount() const { return int(m_videoIndex.size()); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint64_t AudioBytes() const { return m_audioBytes; }
    // Sound held in memory rather than on disk.
    size_t BufferedAudioBytes() const { return m_audio.size(); }

    // Copies to another file system that failed since the last call (the file stays,
    // complete, in its recording folder).
    std::vector<AviMover::Failure> TakeMoveFailures() { return m_mover.TakeFailures(); }
    bool WaitForMoves(std::chrono::milliseconds wait) { return m_mover.WaitIdle(wait); }

    void SetWriteFaults(std::shared_ptr<WriteFaults> faults);

    // Searches for the baseline colour frame header FF C0 00 11 08; false when absent.
    static bool FindPictureSize(const uint8_t *jpeg, size_t size, int &width, int &height);

private:
    void ResetHeader();
    void DropFile(bool keepForRecovery = false);
    bool OpenPart(float frameRate);
    void WriteRate(float frameRate);
    int FlushAudio();
    int ReadAudio(uint64_t from, uint8_t *out, size_t size);
    int Finalise(float frameRate, const std::string &target);
    int Complete(float frameRate, bool &shortened);
    int GiveName(const std::string &target);
    int WriteSelfNamed(float frameRate, const char *kind);

    float m_frameRate = 10.0F;
    float m_rateOnDisk = 0.0F;
    int m_width = 640;
    int m_height = 480;
    uint64_t m_writePos = kHeaderBytes;
    uint64_t m_unsyncedFrom = kHeaderBytes;
    std::vector<AviLayout::IndexEntry> m_videoIndex;
    int m_error = 0;

    MediaFile m_file; // the ".part", locked while open
    std::string m_partPath;
    MediaFile m_aux; // the ".part.aux": info block, then the sound
    std::string m_auxPath;

    std::vector<uint8_t> m_audio; // sound not yet on disk
    uint64_t m_audioOnDisk = 0;
    uint64_t m_audioBytes = 0;

    QString m_folder;
    QString m_prefix;
    std::shared_ptr<WriteFaults> m_faults;
    AviMover m_mover;
};

// folder + "/" + name, without a doubled "/"; an empty folder leaves the name relative.
QString JoinPath(const QString &folder, const QString &name);

} // namespace tavlin
