// SPDX-License-Identifier: MIT
#pragma once

#include "MediaFile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct WriteFaults;

// Writes camera JPEG pictures and 8 kHz 16-bit mono PCM audio as a Motion-JPEG AVI 1.0 file:
// a 2048-byte header block, the picture chunks in arrival order (each padded to an even
// length), the audio in chunks of at most 32,768 bytes after the last picture, then `idx1`.
//
// Pictures are streamed to a hidden temporary file (".avi-XXXXXX.part") in the folder given
// with the first picture of the file, so memory stays small however many pictures a file
// holds; the headers are written last and the file is renamed to its recording name when it
// is complete. A recording name therefore never shows a half-written file.
//
// Called on one thread (the control's window thread); no lock of its own.
class AviWriter
{
public:
    static constexpr int kStatusNoFrameRate = 1; // CloseFile: frame rate 0, nothing done
    static constexpr size_t kHeaderBytes = 2048;
    static constexpr size_t kAudioChunkBytes = 32768;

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
    // 32 bits), is not added.
    int AddFrame(const uint8_t *jpeg, size_t size, const QString &folder, const QString &prefix,
                 float frameRate);
    // Buffers raw PCM bytes for the current file; they are written after its last picture.
    void AddAudio(const uint8_t *pcm, size_t size);
    // Completes the file with `frameRate` pictures per second under `fileName` and starts
    // afresh whatever the result. Returns 0 (written, or no picture to write),
    // kStatusNoFrameRate (rate not a positive number: nothing done, the file stays open), or
    // the errno of the failed create or write, in which case the pictures are dropped.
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

    void SetWriteFaults(std::shared_ptr<WriteFaults> faults);

    // Searches for the baseline colour frame header FF C0 00 11 08; false when absent.
    static bool FindPictureSize(const uint8_t *jpeg, size_t size, int &width, int &height);

private:
    struct IndexEntry {
        uint32_t offset; // chunk header position minus 2044
        uint32_t length;
    };

    void ResetHeader();
    void DropFile();
    bool OpenTempFile();
    int AppendAudioChunks(std::vector<IndexEntry> &audioIndex);
    int Finalise(float frameRate, const std::string &target);
    int WriteSelfNamed(float frameRate, const char *kind);
    std::array<uint8_t, kHeaderBytes> BuildHeader(float frameRate, uint32_t moviSize,
                                                  uint32_t fileLength, uint32_t indexEntries,
                                                  uint32_t audioBytes) const;
    int SpillAudio();

    float m_frameRate = 10.0F;
    int m_width = 640;
    int m_height = 480;
    uint64_t m_writePos = kHeaderBytes;
    std::vector<IndexEntry> m_videoIndex;
    int m_error = 0;

    MediaFile m_file;
    std::string m_tempPath;

    std::vector<uint8_t> m_audio; // audio not yet spilled
    MediaFile m_audioSpill;       // unlinked file holding the audio beyond kAudioSpillBytes
    uint64_t m_audioSpilled = 0;
    uint64_t m_audioBytes = 0;
    bool m_audioBroken = false;

    QString m_folder;
    QString m_prefix;
    std::shared_ptr<WriteFaults> m_faults;
};

// folder + "/" + name, without a doubled "/"; an empty folder leaves the name relative.
QString JoinPath(const QString &folder, const QString &name);
